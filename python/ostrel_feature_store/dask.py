"""Feature frames built on Dask: each partition holds whole symbols and goes through the
columnar engine; scaling pools its statistics over every partition as one build pools them.

    from ostrel_feature_store.dask import build
    out = build(ddf, spec)            # a dask DataFrame in, a dask DataFrame out

Needs the ``dask`` extra: ``pip install 'ostrel-feature-store[dask]'``.
"""

from __future__ import annotations

import json

import numpy as np

try:
    import dask.bag as db
    import dask.dataframe as dd
    from dask import delayed
except ImportError as e:  # pragma: no cover - exercised only without the extra
    raise ImportError("ostrel_feature_store.dask needs Dask: pip install 'ostrel-feature-store[dask]'") from e
import pandas as pd

from .features import Features, _threads

# Input position of every row, so that candles with equal (symbol, ts) keep their input order
# whatever order the shuffle delivers them in.
_PART = "__ostrel_partition"
_ROW = "__ostrel_row"


def build(ddf, spec, *, symbol_column="symbol", columns=None, threads=1):
    """The feature frame of the long candle frame `ddf`, built partition by partition.

    `ddf` holds one row per candle with a symbol column (`symbol_column`, or the index of that
    name) and the columns `Features.build` reads; `columns` renames them as there. Each symbol's
    candles are built whole, in ts order: when `ddf` is not already indexed by symbol with known
    divisions, Dask's ``set_index`` moves every symbol into one partition (it skips the shuffle
    when the partitions already hold disjoint, ordered symbol ranges; computing the divisions
    reads the input once). `threads` is the engine's thread count per partition: Dask already
    runs partitions in parallel.

    The result has the columns ``symbol`` and ``ts`` followed by exactly the frame's columns,
    rows in (symbol, ts) order across partitions, the same values as ``Features(spec).build``
    over the whole input (warm-up policy, window and labels per symbol). Scaling pools every
    partition: min-max exactly; z-score with the engine's running sums in row order, carried
    from partition to partition, so values match the single build to the last bit. A spec error
    raises ``ValueError`` here; a data error raises the build's ``ValueError`` on compute.
    """
    if not isinstance(ddf, dd.DataFrame):
        raise TypeError(f"build takes a dask DataFrame, not {type(ddf).__name__}")
    features = Features(spec)
    _threads(threads)
    doc = json.loads(features._text)
    scaling = doc.pop("scaling", None)
    plain = json.dumps(doc)
    ts_name = (columns or {}).get("ts", "ts")

    frame = _by_symbol(ddf, symbol_column)
    meta = _meta(frame, features, symbol_column, ts_name)
    unscaled = frame.map_partitions(_build_partition, plain, symbol_column, ts_name, columns, threads, meta,
                                    meta=meta, enforce_metadata=False, clear_divisions=True)
    if scaling is None:
        return unscaled
    return _scaled(unscaled, scaling, len(features.feature_columns), meta)


# ---- partitions of whole symbols --------------------------------------------------------------

def _by_symbol(ddf, name):
    if ddf.index.name == name and ddf.known_divisions:
        return ddf
    if name not in ddf.columns:
        if ddf.index.name != name:
            raise ValueError(f"missing column {name!r}")
        ddf = ddf.reset_index()
    if isinstance(ddf[name].dtype, pd.CategoricalDtype):
        # Categories sort in category order; the engine orders symbols by their text.
        ddf = ddf.assign(**{name: ddf[name].astype(str)})
    ddf = ddf.map_partitions(_tag_rows, meta=ddf._meta.assign(**{_PART: np.int64(0), _ROW: np.int64(0)}))
    return ddf.set_index(name)


def _tag_rows(df, partition_info=None):
    number = partition_info["number"] if partition_info else 0
    return df.assign(**{_PART: np.full(len(df), number, dtype=np.int64), _ROW: np.arange(len(df), dtype=np.int64)})


def _ts_dtype(dtype):
    if isinstance(dtype, pd.DatetimeTZDtype) or (isinstance(dtype, np.dtype) and dtype.kind in "Miu"):
        return dtype
    return np.dtype(np.int64)


def _meta(frame, features, symbol_column, ts_name):
    cols = frame._meta
    symbol_dtype = cols.index.dtype if cols.index.name == symbol_column else cols[symbol_column].dtype
    ts_dtype = _ts_dtype(cols[ts_name].dtype) if ts_name in cols.columns else np.dtype(np.int64)
    names = features.columns
    meta = pd.DataFrame({0: pd.Series(dtype=symbol_dtype), 1: pd.Series(dtype=ts_dtype),
                         **{2 + i: pd.Series(dtype=np.float64) for i in range(len(names))}})
    meta.columns = ["symbol", "ts", *names]
    return meta


def _build_partition(part, spec_text, symbol_column, ts_name, columns, threads, meta):
    part = part.reset_index()
    # The engine reads each symbol's candles in the order given: ts order, ties in input order.
    if ts_name in part.columns:
        keys = [symbol_column, ts_name, *(c for c in (_PART, _ROW) if c in part.columns)]
        if _ROW not in part.columns:
            part[_ROW] = np.arange(len(part), dtype=np.int64)
            keys.append(_ROW)
        part = part.sort_values(keys, ignore_index=True)
    part = part.drop(columns=[c for c in (_PART, _ROW) if c in part.columns])
    if symbol_column != "symbol":
        part = part.drop(columns=["symbol"], errors="ignore").rename(columns={symbol_column: "symbol"})
    out = Features(spec_text).build(part, columns=columns, threads=threads).reset_index()
    return _like(out, meta)


def _like(frame, meta):
    """`frame` with the column names and index dtypes of `meta`; the value columns are the
    engine's doubles already."""
    for i in (0, 1):
        if frame.dtypes.iloc[i] != meta.dtypes.iloc[i]:
            frame.isetitem(i, frame.iloc[:, i].astype(meta.dtypes.iloc[i]))
    frame.columns = meta.columns
    return frame


# ---- scaling pooled over partitions -----------------------------------------------------------

def _scaled(unscaled, mode, features, meta):
    # One graph over the same partition tasks: each partition is built once and read by every
    # statistic and by the rewrite.
    parts = unscaled.to_delayed()
    stats = (db.from_delayed([delayed(_partial_stats)(p, features) for p in parts])
             .reduction(_pool, _pool, split_every=8).to_delayed(optimize_graph=False))
    if mode == "min_max":
        params = delayed(_min_max_params)(stats)
    else:
        # The engine sums in row order without compensation; partition k continues the running
        # sum where partition k - 1 left it, the only order that gives its bits (sums pooled
        # per partition change about one value in 30,000 at the eighth decimal).
        sums = delayed(np.zeros)(features)
        for p in parts:
            sums = delayed(_running_sums)(p, features, sums)
        mean = delayed(_mean)(stats, sums)
        squares = delayed(np.zeros)(features)
        for p in parts:
            squares = delayed(_running_squares)(p, features, mean, squares)
        params = delayed(_z_score_params)(stats, mean, squares)
    scaled = [delayed(_apply)(p, features, params) for p in parts]
    return dd.from_delayed(scaled, meta=meta, verify_meta=False)


def _values(part):
    """The value columns as one (columns, rows) array, each column contiguous (a view when the
    partition holds them in one block)."""
    return part.iloc[:, 2:].to_numpy(dtype=np.float64).T


def _finite(v):
    finite = np.isfinite(v)
    return v.copy() if finite.all() else v[finite]


def _partial_stats(part, features):
    """[(count, lo, hi)] of each feature column's finite values, which pool in any order. The
    finite values are all equal exactly when lo == hi."""
    count = np.zeros(features, dtype=np.int64)
    lo = np.full(features, np.inf)
    hi = np.full(features, -np.inf)
    for j, v in enumerate(_values(part)[:features]):
        v = _finite(v)
        count[j] = len(v)
        if len(v):
            lo[j], hi[j] = v.min(), v.max()
    return [(count, lo, hi)]


def _pool(partials):
    partials = list(partials)
    count, lo, hi = (a.copy() for a in partials[0])
    for c, l, h in partials[1:]:
        count += c
        lo = np.minimum(lo, l)
        hi = np.maximum(hi, h)
    return count, lo, hi


def _carry_on(terms, carry):
    """carry + terms[0] + terms[1] + ... added one by one, left to right, as a running sum."""
    terms[0] += carry
    return np.cumsum(terms, out=terms)[-1]


def _running_sums(part, features, carry):
    out = carry.copy()
    for j, v in enumerate(_values(part)[:features]):
        v = _finite(v)
        if len(v):
            out[j] = _carry_on(v, carry[j])
    return out


def _running_squares(part, features, mean, carry):
    out = carry.copy()
    for j, v in enumerate(_values(part)[:features]):
        v = _finite(v)
        if len(v):
            v -= mean[j]
            v *= v
            out[j] = _carry_on(v, carry[j])
    return out


def _mean(stats, sums):
    with np.errstate(invalid="ignore", divide="ignore"):
        return sums / stats[0].astype(np.float64)


def _min_max_params(stats):
    count, lo, hi = stats
    span = hi - lo
    return count > 0, span == 0, lo, span


def _z_score_params(stats, mean, squares):
    count, lo, hi = stats
    with np.errstate(invalid="ignore", divide="ignore"):
        variance = squares / count.astype(np.float64)
    # Equal values have no spread even when their mean is inexact.
    return count > 0, (lo == hi) | (variance == 0), mean, np.sqrt(variance)


def _apply(part, features, params):
    used, zero, offset, scale = params
    # A column without finite values passes through; so does every non-finite value.
    offset = np.where(used & ~zero, offset, 0.0)
    scale = np.where(used & ~zero, scale, 1.0)
    values = _values(part)
    out = np.empty(values.shape)  # the rewrite never touches the input partition
    f = features
    with np.errstate(invalid="ignore", over="ignore"):
        np.subtract(values[:f], offset[:, None], out=out[:f])
        np.divide(out[:f], scale[:, None], out=out[:f])
    finite = np.isfinite(values[:f])
    out[:f][zero & used] = 0.0
    np.copyto(out[:f], values[:f], where=~finite)
    out[f:] = values[f:]
    frame = pd.DataFrame(out.T, columns=part.columns[2:], copy=False)
    frame.insert(0, "ts", part.iloc[:, 1].to_numpy(), allow_duplicates=True)
    frame.insert(0, "symbol", part.iloc[:, 0].array, allow_duplicates=True)
    return frame
