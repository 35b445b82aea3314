"""Wraps the engine's result buffers as pandas, Arrow, polars or numpy frames without copying
the value columns."""

from __future__ import annotations

import numpy as np


def _values(result):
    columns, symbol_rows, data = result
    rows = sum(r[0] for r in symbol_rows)
    values = np.frombuffer(data, dtype=np.float64)
    # Column-major rows x columns: the transpose of a C-ordered (columns, rows) block.
    block = values.reshape(len(columns), rows)
    return list(columns), symbol_rows, block


def _index_arrays(batches, symbol_rows):
    """The symbol codes and the caller's ts values of every row."""
    counts = [r[0] for r in symbol_rows]
    codes = np.repeat(np.arange(len(batches), dtype=np.int32), counts)
    parts = []
    for b, (n, start, steps) in zip(batches, symbol_rows):
        parts.append(b.ts_values[start:start + n] if steps is None else b.ts_values[np.frombuffer(steps, np.int64)])
    ts = parts[0] if len(parts) == 1 else (np.concatenate(parts) if parts else np.array([], dtype=np.int64))
    return codes, ts


def _time_zone(batches):
    zones = {str(b.ts_tz) for b in batches if b.ts_tz is not None}
    if len(zones) > 1:
        raise ValueError(f"ts columns in several time zones: {', '.join(sorted(zones))}")
    return next((b.ts_tz for b in batches if b.ts_tz is not None), None)


def assemble(batches, result, output):
    columns, symbol_rows, block = _values(result)
    codes, ts = _index_arrays(batches, symbol_rows)
    names = [b.symbol for b in batches]
    if output == "numpy":
        return {"symbol": np.array(names, dtype=object)[codes], "ts": ts, "columns": columns, "values": block.T}
    if output == "pandas":
        import pandas as pd

        index = _multi_index(names, codes, _pandas_ts(batches, ts))
        return pd.DataFrame(block.T, index=index, columns=columns, copy=False)
    import pyarrow as pa

    symbols = pa.DictionaryArray.from_arrays(pa.array(codes), pa.array(names, type=pa.string())).cast(pa.string())
    arrays = [symbols, _arrow_ts(batches, ts)]
    arrays += [pa.array(block[c], type=pa.float64()) for c in range(len(columns))]
    table = pa.Table.from_arrays(arrays, names=["symbol", "ts", *columns])
    if output == "arrow":
        return table
    import polars as pl

    return pl.from_arrow(table)


def _multi_index(names, codes, ts):
    """The (symbol, ts) index, without hashing a million timestamps when they are already in
    order: each symbol's stamps strictly increase in the usual case."""
    import pandas as pd

    ts_index = pd.Index(ts)
    if len(names) == 1 and ts_index.is_monotonic_increasing and ts_index.is_unique:
        return pd.MultiIndex(levels=[pd.Index(names), ts_index], codes=[codes, np.arange(len(ts))],
                             names=["symbol", "ts"], verify_integrity=False)
    raw = ts_index.asi8 if isinstance(ts_index, pd.DatetimeIndex) else np.asarray(ts)
    _, first, inverse = np.unique(raw, return_index=True, return_inverse=True)
    level = ts_index[first]
    return pd.MultiIndex(levels=[pd.Index(names), level], codes=[codes, inverse], names=["symbol", "ts"],
                         verify_integrity=False)


def _pandas_ts(batches, ts):
    import pandas as pd

    tz = _time_zone(batches)
    if tz is None:
        return ts
    return pd.DatetimeIndex(ts).tz_localize("UTC").tz_convert(tz)


def _arrow_ts(batches, ts):
    import pyarrow as pa

    tz = _time_zone(batches)
    if tz is None:
        return pa.array(ts)
    unit = np.datetime_data(ts.dtype)[0]
    return pa.array(ts.view(np.int64), type=pa.timestamp(unit, tz=str(tz)))
