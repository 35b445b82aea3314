"""Turns DataFrames and Arrow tables into the per-symbol column buffers the engine reads.

The engine reads contiguous float64 and int64 columns in place; anything else (another
dtype, a strided slice, rows of a symbol that are not adjacent) is converted once here.
"""

from __future__ import annotations

from collections.abc import Mapping
from dataclasses import dataclass, field
from typing import Any

import numpy as np

CANDLE_COLUMNS = ("ts", "open", "high", "low", "close", "volume")
DERIV_COLUMNS = (
    "funding_rate", "mark_price", "index_price", "futures_price", "open_interest", "long_size", "short_size",
    "taker_buy_volume", "taker_sell_volume", "long_liquidation", "short_liquidation",
)


def _pandas():
    try:
        import pandas
    except ImportError as e:  # pragma: no cover - exercised only without the extra
        raise ImportError("this input form needs pandas: pip install 'ostrel-feature-store[pandas]'") from e
    return pandas


def _is_arrow_like(data) -> bool:
    mod = type(data).__module__.split(".")[0]
    return mod in ("pyarrow", "polars") or hasattr(data, "__arrow_c_stream__")


def to_pandas(data):
    """Any supported tabular input as a pandas DataFrame; Arrow-backed columns are not copied
    when they are single-chunk and null-free."""
    pd = _pandas()
    if isinstance(data, pd.DataFrame):
        return data
    mod = type(data).__module__.split(".")[0]
    if mod == "polars":
        data = data.to_arrow()
        mod = "pyarrow"
    if mod != "pyarrow" and hasattr(data, "__arrow_c_stream__"):
        import pyarrow as pa
        data = pa.RecordBatchReader.from_stream(data)
        mod = "pyarrow"
    if mod == "pyarrow":
        import pyarrow as pa
        if isinstance(data, pa.RecordBatchReader):
            data = data.read_all()
        if isinstance(data, pa.RecordBatch):
            data = pa.Table.from_batches([data])
        if isinstance(data, pa.Table):
            return _arrow_to_pandas(data)
    raise ValueError(f"unsupported input of type {type(data).__name__}: expected a pandas DataFrame, a mapping of "
                     "symbol to DataFrame, a pyarrow Table or RecordBatchReader, a polars DataFrame or an object "
                     "with __arrow_c_stream__")


def _arrow_to_pandas(table):
    pd = _pandas()
    cols = {}
    for name, col in zip(table.column_names, table.columns):
        if col.num_chunks > 1:
            col = col.combine_chunks()
        else:
            col = col.chunk(0) if col.num_chunks == 1 else col.combine_chunks()
        typ = col.type
        import pyarrow as pa
        if (pa.types.is_floating(typ) or pa.types.is_integer(typ)) and col.null_count == 0:
            cols[name] = col.to_numpy(zero_copy_only=False)
        elif pa.types.is_timestamp(typ) and col.null_count == 0:
            cols[name] = pd.Series(col.to_pandas(), copy=False)
        else:
            cols[name] = col.to_pandas()
    return pd.DataFrame(cols, copy=False)


@dataclass
class SymbolData:
    """One symbol's columns, each a contiguous array, and its feed columns."""

    symbol: str
    ts_values: Any  # the caller's ts values as numpy (for the output index), one per candle
    ts_tz: Any = None  # their time zone when they were zone-aware datetimes
    columns: dict = field(default_factory=dict)  # ts (int64 ms) and the five prices, float64
    reference: Any = None
    derivs: tuple | None = None
    books: tuple | None = None
    trades: tuple | None = None
    sections: tuple | None = None

    def native(self):
        c = self.columns
        return (self.symbol, c["ts"], c["open"], c["high"], c["low"], c["close"], c["volume"], self.reference,
                self.derivs, self.books, self.trades, self.sections)


def _float_column(frame, name, where):
    if name not in frame.columns:
        raise ValueError(f"{where}missing column {name!r}")
    values = frame[name]
    arr = values.to_numpy(copy=False) if hasattr(values, "to_numpy") else np.asarray(values)
    # numpy would take the real part of complex values and the count of a duration or time.
    if arr.dtype.kind in "cmMV":
        raise ValueError(f"{where}column {name!r} is not numeric (dtype {values.dtype})")
    if arr.dtype == np.float64:
        return np.ascontiguousarray(arr)
    if arr.dtype.kind in "iub":
        return arr.astype(np.float64)
    if arr.dtype.kind == "f":
        return arr.astype(np.float64)
    try:
        return np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{where}column {name!r} is not numeric (dtype {values.dtype})") from None


def _ts_column(frame, name, where):
    """The ts column as int64 milliseconds, its values as a numpy array (int64 or datetime64 in
    UTC) for the output index, and its time zone (None when naive or not a datetime)."""
    pd = _pandas()
    if name not in frame.columns:
        raise ValueError(f"{where}missing column {name!r}")
    values = frame[name]
    dtype = values.dtype
    tz = None
    if isinstance(dtype, pd.DatetimeTZDtype):
        tz = dtype.tz
        values = values.dt.tz_convert("UTC").dt.tz_localize(None)
        dtype = values.dtype
    if getattr(dtype, "kind", None) == "M":
        raw = values.to_numpy()
        if np.isnat(raw).any():
            raise ValueError(f"{where}column {name!r} holds a missing timestamp (NaT)")
        unit = np.datetime_data(raw.dtype)[0]
        ints = raw.view(np.int64)
        per_ms = {"s": -1000, "ms": 1, "us": 1000, "ns": 1_000_000}.get(unit)
        if per_ms is None:
            ints = raw.astype("datetime64[ms]").view(np.int64)
        elif per_ms < 0:
            ints = ints * 1000
        elif per_ms > 1:
            ints = np.floor_divide(ints, per_ms)
        return np.ascontiguousarray(ints, dtype=np.int64), raw, tz
    arr = values.to_numpy()
    if arr.dtype.kind in "iu":
        if arr.dtype.kind == "u" and arr.size and arr.max() > np.iinfo(np.int64).max:
            raise ValueError(f"{where}column {name!r} holds a timestamp beyond the int64 range")
        return np.ascontiguousarray(arr, dtype=np.int64), arr, None
    if arr.dtype.kind == "f":
        if np.isnan(arr).any():
            raise ValueError(f"{where}column {name!r} holds a missing timestamp (NaN)")
        if (arr != np.trunc(arr)).any() or (np.abs(arr) >= 2.0 ** 63).any():
            raise ValueError(f"{where}column {name!r} must hold whole milliseconds or datetimes")
        return arr.astype(np.int64), arr.astype(np.int64), None
    raise ValueError(f"{where}column {name!r} must be int64 milliseconds or datetime64 (dtype {arr.dtype})")


def _rename(frame, columns):
    if not columns:
        return frame
    # `columns` maps our name to the caller's: {"ts": "time"} reads ts from "time".
    inverse = {theirs: ours for ours, theirs in columns.items() if theirs != ours}
    missing = [theirs for theirs in inverse if theirs not in frame.columns]
    if missing:
        raise ValueError(f"missing column {missing[0]!r} (renamed from {inverse[missing[0]]!r})")
    return frame.rename(columns=inverse)


def _symbol_groups(frame, symbol, default_symbol):
    """(symbol, row positions or slice) per symbol of a long frame, in byte order of the name."""
    if "symbol" not in frame.columns:
        name = symbol if symbol is not None else default_symbol
        return [(name, slice(0, len(frame)))]
    pd = _pandas()
    col = frame["symbol"]
    if not (pd.api.types.is_string_dtype(col.dtype) or pd.api.types.is_object_dtype(col.dtype)
            or isinstance(col.dtype, pd.CategoricalDtype)):
        raise ValueError(f"column 'symbol' must hold strings (dtype {col.dtype})")
    runs = _arrow_runs(col)
    if runs is not None:
        names, ends = runs
        if len(set(names)) == len(names):
            starts = np.concatenate(([0], ends[:-1]))
            groups = [(name, slice(int(a), int(b))) for name, a, b in zip(names, starts, ends)]
            groups.sort(key=lambda g: g[0].encode())
            return groups
    codes, uniques = pd.factorize(col, sort=False)
    if (codes < 0).any():
        raise ValueError("column 'symbol' holds a missing value")
    names = [u for u in uniques]
    for u in names:
        if not isinstance(u, str):
            raise ValueError(f"column 'symbol' must hold strings, found {type(u).__name__} {u!r}")
    # Adjacent rows of each symbol are read as slices, in place; otherwise gathered once.
    starts = np.flatnonzero(np.diff(codes)) + 1 if len(codes) else np.array([], dtype=np.int64)
    bounds = np.concatenate(([0], starts, [len(codes)])) if len(codes) else np.array([0])
    groups = []
    if len(bounds) - 1 == len(names):
        for k in range(len(names)):
            groups.append((names[codes[bounds[k]]], slice(int(bounds[k]), int(bounds[k + 1]))))
    else:
        order = np.argsort(codes, kind="stable")
        sorted_codes = codes[order]
        cuts = np.searchsorted(sorted_codes, np.arange(len(names) + 1))
        for k in range(len(names)):
            groups.append((names[k], order[cuts[k]:cuts[k + 1]]))
    groups.sort(key=lambda g: g[0].encode())
    return groups


def _arrow_runs(col):
    """The runs of equal names of an Arrow-backed string column (pandas' default string type):
    their names and end rows, found by comparing neighbours' bytes in place. None for another
    column type, or when the runs are too many to be groups (interleaved symbols)."""
    pd = _pandas()
    if not isinstance(col.array, pd.arrays.ArrowStringArray):
        return None
    import pyarrow as pa

    from ._ostrel_feature_store import _string_runs

    arr = pa.array(col.array)
    chunks = arr.chunks if isinstance(arr, pa.ChunkedArray) else [arr]
    if any(c.null_count for c in chunks):
        raise ValueError("column 'symbol' holds a missing value")
    names, ends, base = [], [], 0
    for chunk in chunks:
        if chunk.type not in (pa.string(), pa.large_string()):
            return None
        if len(chunk) == 0:
            continue
        _, offsets, data = chunk.buffers()
        offsets = np.frombuffer(offsets, dtype=np.int64 if chunk.type == pa.large_string() else np.int32)
        offsets = offsets[chunk.offset:chunk.offset + len(chunk) + 1].astype(np.int64, copy=False)
        run_ends = np.frombuffer(_string_runs(offsets, b"" if data is None else data), dtype=np.int64)
        if len(run_ends) > 64 + len(chunk) // 16:
            return None
        values = chunk.take(np.concatenate(([0], run_ends[:-1]))).to_pylist()
        run_ends = list(run_ends + base)
        if names and names[-1] == values[0]:  # a run across the chunks' border
            ends[-1] = run_ends[0]
            values, run_ends = values[1:], run_ends[1:]
        names += values
        ends += run_ends
        base += len(chunk)
    return names, np.array(ends, dtype=np.int64)


def _take(arr, rows):
    return arr[rows] if isinstance(rows, slice) else arr.take(rows)


class _SideTable:
    """A long side table (books, trades or sections) indexed by symbol and candle ts."""

    def __init__(self, name, frame):
        self.name = name
        frame = to_pandas(frame)
        self.frame = frame
        where = f"{name}: "
        if "ts" not in frame.columns:
            raise ValueError(f"{where}missing column 'ts'")
        self.ts, _, _ = _ts_column(frame, "ts", where)
        self.by_symbol = "symbol" in frame.columns

    def rows_for(self, symbol, candle_ts):
        """Row positions of the table grouped per candle (offsets of len(candle_ts) + 1), in table order
        within each candle; a row matching no candle is an error."""
        if self.by_symbol:
            mask = self.frame["symbol"].to_numpy() == symbol
            positions = np.flatnonzero(mask)
        else:
            positions = np.arange(len(self.ts))
        ts = self.ts[positions]
        slot = np.searchsorted(candle_ts, ts) if _is_sorted(candle_ts) else None
        if slot is None:
            order = np.argsort(candle_ts, kind="stable")
            found = np.searchsorted(candle_ts[order], ts)
            ok = found < len(candle_ts)
            ok[ok] = candle_ts[order][found[ok]] == ts[ok]
            slot = np.where(ok, order[np.minimum(found, len(candle_ts) - 1)] if len(candle_ts) else 0, -1)
        else:
            ok = slot < len(candle_ts)
            ok[ok] = candle_ts[slot[ok]] == ts[ok]
            slot = np.where(ok, slot, -1)
        if (slot < 0).any():
            bad = int(ts[np.flatnonzero(slot < 0)[0]])
            who = f" of symbol {symbol!r}" if self.by_symbol else ""
            raise ValueError(f"{self.name}: a row at ts {bad}{who} matches no candle")
        order = np.argsort(slot, kind="stable")
        slot = slot[order]
        return positions[order], slot, _offsets(slot, len(candle_ts))


def _offsets(slot, n):
    offsets = np.zeros(n + 1, dtype=np.int64)
    np.cumsum(np.bincount(slot, minlength=n), out=offsets[1:])
    return offsets


def _is_sorted(a):
    return len(a) < 2 or bool((a[1:] >= a[:-1]).all())


def _books(table, symbol, candle_ts):
    f = table.frame
    for col in ("side", "price", "size"):
        if col not in f.columns:
            raise ValueError(f"books: missing column {col!r}")
    rows, slot, _ = table.rows_for(symbol, candle_ts)
    side = f["side"].to_numpy()[rows]
    price = _float_column(f, "price", "books: ")[rows]
    size = _float_column(f, "size", "books: ")[rows]
    bad = ~np.isin(side, ["bid", "ask"])
    if bad.any():
        raise ValueError(f"books: column 'side' must hold 'bid' or 'ask', found {side[np.flatnonzero(bad)[0]]!r}")
    out = []
    for which in ("bid", "ask"):
        keep = side == which
        out += [_offsets(slot[keep], len(candle_ts)), np.ascontiguousarray(price[keep]),
                np.ascontiguousarray(size[keep])]
    return tuple(out)


def _trades(table, symbol, candle_ts):
    f = table.frame
    for col in ("price", "size", "side"):
        if col not in f.columns:
            raise ValueError(f"trades: missing column {col!r}")
    rows, _, offsets = table.rows_for(symbol, candle_ts)
    side = f["side"].to_numpy()[rows]
    bad = ~np.isin(side, ["buy", "sell"])
    if bad.any():
        raise ValueError(f"trades: column 'side' must hold 'buy' or 'sell', found {side[np.flatnonzero(bad)[0]]!r}")
    if "timestamp" in f.columns:
        stamp, _, _ = _ts_column(f, "timestamp", "trades: ")
        stamp = np.ascontiguousarray(stamp[rows])
    else:
        stamp = np.zeros(len(rows), dtype=np.int64)
    return (offsets, np.ascontiguousarray(_float_column(f, "price", "trades: ")[rows]),
            np.ascontiguousarray(_float_column(f, "size", "trades: ")[rows]),
            np.ascontiguousarray(side == "buy", dtype=np.uint8), stamp)


def _flag(f, name, rows):
    if name not in f.columns:
        return np.zeros(len(rows), dtype=np.uint8)
    arr = f[name].to_numpy()
    if arr.dtype != np.bool_:
        raise ValueError(f"sections: column {name!r} must hold booleans (dtype {arr.dtype})")
    return np.ascontiguousarray(arr[rows], dtype=np.uint8)


def _sections(table, symbol, candle_ts):
    f = table.frame
    for col in ("change", "volume"):
        if col not in f.columns:
            raise ValueError(f"sections: missing column {col!r}")
    rows, _, offsets = table.rows_for(symbol, candle_ts)
    if "timestamp" in f.columns:
        stamp_rows, _, _ = _ts_column(f, "timestamp", "sections: ")
        stamp_rows = stamp_rows[rows]
        # A cross-section's timestamp is its first row's; a candle without rows gets 0.
        stamps = np.zeros(len(candle_ts), dtype=np.int64)
        nonempty = offsets[:-1] < offsets[1:]
        stamps[nonempty] = stamp_rows[offsets[:-1][nonempty]]
    else:
        stamps = np.zeros(len(candle_ts), dtype=np.int64)
    return (offsets, stamps, np.ascontiguousarray(_float_column(f, "change", "sections: ")[rows]),
            np.ascontiguousarray(_float_column(f, "volume", "sections: ")[rows]), _flag(f, "new_high", rows),
            _flag(f, "new_low", rows))


def _symbol_data(symbol, frame, rows, books, trades, sections):
    where = ""
    cols = {}
    ts_full, ts_values_full, tz = _ts_column(frame, "ts", where)
    cols["ts"] = np.ascontiguousarray(_take(ts_full, rows))
    for name in CANDLE_COLUMNS[1:]:
        cols[name] = np.ascontiguousarray(_take(_float_column(frame, name, where), rows))
    data = SymbolData(symbol, _take(ts_values_full, rows), ts_tz=tz, columns=cols)
    if "reference" in frame.columns:
        data.reference = np.ascontiguousarray(_take(_float_column(frame, "reference", where), rows))
    present = [c for c in DERIV_COLUMNS if c in frame.columns]
    if present:
        if len(present) != len(DERIV_COLUMNS):
            missing = next(c for c in DERIV_COLUMNS if c not in frame.columns)
            raise ValueError(f"missing column {missing!r} (a derivatives tick needs all of {', '.join(DERIV_COLUMNS)})")
        data.derivs = tuple(np.ascontiguousarray(_take(_float_column(frame, c, where), rows)) for c in DERIV_COLUMNS) \
            + (cols["ts"],)
    if books is not None:
        data.books = _books(books, symbol, cols["ts"])
    if trades is not None:
        data.trades = _trades(trades, symbol, cols["ts"])
    if sections is not None:
        data.sections = _sections(sections, symbol, cols["ts"])
    return data


def symbol_batches(data, *, symbol=None, columns=None, default_symbol="", books=None, trades=None,
                   sections=None) -> list[SymbolData]:
    """The input as one SymbolData per symbol, in byte order of the symbol."""
    tables = {
        "books": _SideTable("books", books) if books is not None else None,
        "trades": _SideTable("trades", trades) if trades is not None else None,
        "sections": _SideTable("sections", sections) if sections is not None else None,
    }
    if isinstance(data, Mapping):
        if symbol is not None:
            raise ValueError("symbol= names the single symbol of a frame; a mapping names its own symbols")
        out = []
        for name, frame in data.items():
            if not isinstance(name, str):
                raise ValueError(f"mapping keys must be symbol strings, found {type(name).__name__} {name!r}")
            frame = _rename(to_pandas(frame), columns)
            out.append(_symbol_data(name, frame, slice(0, len(frame)), **tables))
        out.sort(key=lambda d: d.symbol.encode())
        return out
    frame = _rename(to_pandas(data), columns)
    if symbol is not None and "symbol" in frame.columns:
        raise ValueError("symbol= names the single symbol of a frame without a 'symbol' column")
    return [_symbol_data(name, frame, rows, **tables) for name, rows in _symbol_groups(frame, symbol, default_symbol)]
