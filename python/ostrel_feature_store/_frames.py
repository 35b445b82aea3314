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


def _code_dtype(n):
    """The code dtype pandas keeps for a level of n values (a wider one is copied down)."""
    for dtype in (np.int8, np.int16, np.int32):
        if n < np.iinfo(dtype).max:
            return dtype
    return np.int64


def _index_arrays(batches, symbol_rows):
    """The symbol codes of every row, and each symbol's ts values (the caller's type)."""
    counts = [r[0] for r in symbol_rows]
    codes = np.repeat(np.arange(len(batches), dtype=_code_dtype(len(batches))), counts)
    parts = []
    for b, (n, start, steps) in zip(batches, symbol_rows):
        parts.append(b.ts_values[start:start + n] if steps is None else b.ts_values[np.frombuffer(steps, np.int64)])
    return codes, parts


def _joined(parts):
    return parts[0] if len(parts) == 1 else (np.concatenate(parts) if parts else np.array([], dtype=np.int64))


def _time_zone(batches):
    zones = {str(b.ts_tz) for b in batches if b.ts_tz is not None}
    if len(zones) > 1:
        raise ValueError(f"ts columns in several time zones: {', '.join(sorted(zones))}")
    return next((b.ts_tz for b in batches if b.ts_tz is not None), None)


def assemble(batches, result, output):
    columns, symbol_rows, block = _values(result)
    codes, parts = _index_arrays(batches, symbol_rows)
    names = [b.symbol for b in batches]
    if output == "numpy":
        return {"symbol": np.array(names, dtype=object)[codes], "ts": _joined(parts), "columns": columns,
                "values": block.T}
    if output == "pandas":
        import pandas as pd

        index = _multi_index(names, codes, parts, _time_zone(batches))
        return pd.DataFrame(block.T, index=index, columns=columns, copy=False)
    import pyarrow as pa

    symbols = pa.DictionaryArray.from_arrays(pa.array(codes), pa.array(names, type=pa.string())).cast(pa.string())
    arrays = [symbols, _arrow_ts(batches, _joined(parts))]
    arrays += [pa.array(block[c], type=pa.float64()) for c in range(len(columns))]
    table = pa.Table.from_arrays(arrays, names=["symbol", "ts", *columns])
    if output == "arrow":
        return table
    import polars as pl

    return pl.from_arrow(table)


def _multi_index(names, codes, parts, tz):
    """The (symbol, ts) index from each symbol's stamps. Its ts level is the union of the
    stamps; when the longest symbol's stamps strictly increase and every other symbol's are a
    stretch of them (one time grid, the usual case), that level is those stamps and no
    timestamp is hashed or sorted."""
    import pandas as pd

    raw = [p.view(np.int64) for p in parts]
    grid = max(raw, key=len) if raw else np.array([], dtype=np.int64)
    if np.all(grid[1:] > grid[:-1]):
        dtype = _code_dtype(len(grid))
        level_codes = []
        for part in raw:
            at = int(np.searchsorted(grid, part[0])) if len(part) else 0
            if not np.array_equal(grid[at:at + len(part)], part):
                break
            level_codes.append(np.arange(at, at + len(part), dtype=dtype))
        else:
            level = _pandas_level(max(parts, key=len) if parts else grid, tz)
            return pd.MultiIndex(levels=[pd.Index(names), level], codes=[codes, _joined(level_codes)],
                                 names=["symbol", "ts"], verify_integrity=False)
    joined = _joined(parts)
    _, first, inverse = np.unique(joined.view(np.int64), return_index=True, return_inverse=True)
    return pd.MultiIndex(levels=[pd.Index(names), _pandas_level(joined[first], tz)], codes=[codes, inverse],
                         names=["symbol", "ts"], verify_integrity=False)


def _pandas_level(ts, tz):
    import pandas as pd

    if tz is None:
        return pd.Index(ts, copy=False)
    return pd.DatetimeIndex(ts).tz_localize("UTC").tz_convert(tz)


def _arrow_ts(batches, ts):
    import pyarrow as pa

    tz = _time_zone(batches)
    if tz is None:
        return pa.array(ts)
    unit = np.datetime_data(ts.dtype)[0]
    return pa.array(ts.view(np.int64), type=pa.timestamp(unit, tz=str(tz)))
