"""Wraps the engine's result buffers as pandas, Arrow, polars or numpy frames without copying
the value columns."""

from __future__ import annotations

import numpy as np


def _values(result):
    columns, counts, positions, data = result
    rows = int(sum(counts))
    values = np.frombuffer(data, dtype=np.float64)
    # Column-major rows x columns: the transpose of a C-ordered (columns, rows) block.
    block = values.reshape(len(columns), rows) if rows else np.empty((len(columns), 0))
    return list(columns), counts, np.frombuffer(positions, dtype=np.int64), block


def _index_arrays(batches, counts, positions):
    symbols = np.repeat(np.array([b.symbol for b in batches], dtype=object), counts)
    parts = []
    start = 0
    for b, n in zip(batches, counts):
        parts.append(b.ts_values[positions[start:start + n]])
        start += n
    ts = np.concatenate(parts) if parts else np.array([], dtype=np.int64)
    return symbols, ts


def _time_zone(batches):
    zones = {str(b.ts_tz) for b in batches if b.ts_tz is not None}
    if len(zones) > 1:
        raise ValueError(f"ts columns in several time zones: {', '.join(sorted(zones))}")
    return next((b.ts_tz for b in batches if b.ts_tz is not None), None)


def assemble(batches, result, output):
    columns, counts, positions, block = _values(result)
    symbols, ts = _index_arrays(batches, counts, positions)
    if output == "numpy":
        return {"symbol": symbols, "ts": ts, "columns": columns, "values": block.T}
    if output == "pandas":
        import pandas as pd

        ts_index = _pandas_ts(batches, ts)
        index = pd.MultiIndex.from_arrays([symbols, ts_index], names=["symbol", "ts"])
        return pd.DataFrame(block.T, index=index, columns=columns, copy=False)
    import pyarrow as pa

    arrays = [pa.array(symbols, type=pa.string()), _arrow_ts(batches, ts)]
    arrays += [pa.array(block[c], type=pa.float64(), from_pandas=False) for c in range(len(columns))]
    table = pa.Table.from_arrays(arrays, names=["symbol", "ts", *columns])
    if output == "arrow":
        return table
    import polars as pl

    return pl.from_arrow(table)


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
