"""Builds on a Dask cluster against the single-process columnar frame of the same candles."""

import numpy as np
import pandas as pd
import pytest

pytest.importorskip("pyarrow")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
import dask  # noqa: E402
from dask import delayed  # noqa: E402

from ostrel_feature_store import Features  # noqa: E402
from ostrel_feature_store import dask as ostrel_dask  # noqa: E402

# Symbols whose byte order differs from a case-folded or locale order, a few hundred in all.
SYMBOLS = [f"S{k:03d}" for k in range(300)] + ["a", "Z", "é", "ß", "日本", "AB", "A"]

FEATURES = [
    {"kind": "price", "field": "close"},
    {"kind": "price", "field": "volume"},
    {"kind": "indicator", "name": "Sma", "params": [10]},
    {"kind": "indicator", "name": "Rsi", "params": [14]},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "lower"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "no_such_output"},
    {"kind": "indicator", "name": "Sma", "params": [10]},
]
LABELS = [{"kind": "forward_return", "horizon": 5},
          {"kind": "triple_barrier", "horizon": 10, "up": 0.02, "down": 0.01}]


def spec(**extra):
    return {"universe": ["A"], "features": FEATURES, "labels": LABELS, **extra}


def candles(symbols=SYMBOLS, seed=5):
    """Random-walk candles, 1 to 80 per symbol, so some symbols never finish warming up."""
    rng = np.random.default_rng(seed)
    parts = []
    for sym in symbols:
        n = int(rng.integers(1, 81))
        close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
        spread = np.abs(rng.normal(0, 0.004, n)) * close
        open_ = np.concatenate(([close[0]], close[:-1]))
        parts.append(pd.DataFrame({
            "symbol": sym, "ts": 1_700_000_000_000 + 60_000 * np.arange(n, dtype=np.int64), "open": open_,
            "high": np.maximum(open_, close) + spread, "low": np.minimum(open_, close) - spread, "close": close,
            "volume": rng.uniform(1, 100, n)}))
    return pd.concat(parts, ignore_index=True)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as c:
            yield c


@pytest.fixture(scope="module")
def frame():
    return candles()


def rounded(values):
    """Values as the text writers round them (half away from zero at eight decimals); NaN stays."""
    with np.errstate(invalid="ignore"):
        q = values / 1e-8
        r = np.trunc(q)
        r = np.where(np.abs(q - r) >= 0.5, r + np.copysign(1.0, q), r)
    return np.where(np.isfinite(values), r * 1e-8, np.nan)


def assert_same_frame(out, ref):
    """`out` (symbol and ts columns) holds the rows, order and rounded values of `ref`."""
    assert list(out.columns) == ["symbol", "ts", *ref.columns]
    assert out["symbol"].tolist() == ref.index.get_level_values("symbol").tolist()
    assert out["ts"].tolist() == ref.index.get_level_values("ts").tolist()
    assert str(out["ts"].dtype) == str(ref.index.get_level_values("ts").dtype)
    got, want = out.iloc[:, 2:].to_numpy(), ref.to_numpy()
    assert np.array_equal(rounded(got), rounded(want), equal_nan=True)
    # The scaling statistics are the engine's own sums, so not even a last bit differs.
    assert np.array_equal(got, want, equal_nan=True)


def partition_symbols(ddf):
    return ddf.map_partitions(lambda p: pd.Series([tuple(pd.unique(p["symbol"]))]), meta=(None, object)).compute()


def shuffled(df, parts=7):
    return dd.from_pandas(df.sample(frac=1, random_state=3).reset_index(drop=True), npartitions=parts)


def in_symbol_partitions(df, parts=5):
    """Partitioned by symbol in order, the symbol a column, divisions unknown: no shuffle needed."""
    order = sorted(df["symbol"].unique(), key=str.encode)
    chunks = np.array_split(np.array(order, dtype=object), parts)
    return dd.from_delayed([delayed(df[df["symbol"].isin(list(c))]) for c in chunks], meta=df.iloc[:0],
                           verify_meta=False)


def with_volume(kind):
    def change(df):
        df = df.copy()
        if kind == "global":
            df["volume"] = 0.1  # equal everywhere, its mean inexact: the flat rule gives 0
        else:
            codes = pd.factorize(df["symbol"])[0]
            df["volume"] = 0.1 * (1 + codes % 3)  # flat within each symbol, not across them
        return df
    return change


def renamed(df):
    df = df.rename(columns={"symbol": "ticker", "ts": "time"})
    df["time"] = pd.to_datetime(df["time"], unit="ms").dt.tz_localize("UTC").dt.tz_convert("Europe/Paris")
    return df


def with_gaps(df):
    df = df.copy()
    rows = df.index[::97]
    df.loc[rows[0::3], "close"] = np.inf  # non-finite values are neither counted nor changed
    df.loc[rows[1::3], "close"] = -np.inf
    df.loc[rows[2::3], "close"] = np.nan
    return df


def categorical(df):
    df = df.copy()
    # Categories in reverse order: the frame still orders symbols by their text.
    df["symbol"] = pd.Categorical(df["symbol"], categories=sorted(df["symbol"].unique(), reverse=True))
    return df


CASES = [
    # (spec extras, change to the pandas input, dask input from it, build keywords, reference keywords)
    ({}, None, shuffled, {}, {}),
    ({"scaling": "z_score"}, None, shuffled, {}, {}),
    ({"scaling": "min_max"}, None, shuffled, {}, {}),
    ({"scaling": "z_score", "warmup": "skip", "window": 30}, None, in_symbol_partitions, {}, {}),
    ({"scaling": "min_max", "warmup": "skip"}, None,
     lambda df: dd.from_pandas(df.set_index("symbol"), npartitions=6), {}, {}),
    ({"scaling": "z_score"}, with_volume("global"), shuffled, {}, {}),
    ({"scaling": "z_score"}, with_volume("per symbol"), in_symbol_partitions, {}, {}),
    ({"scaling": "min_max"}, with_volume("per symbol"), in_symbol_partitions, {}, {}),
    ({"scaling": "min_max"}, categorical, shuffled, {}, {}),
    ({"scaling": "z_score"}, with_gaps, shuffled, {}, {}),
    ({"scaling": "min_max"}, with_gaps, in_symbol_partitions, {}, {}),
    ({"scaling": "z_score", "window": 12}, renamed, shuffled,
     {"symbol_column": "ticker", "columns": {"ts": "time"}}, {"columns": {"ts": "time", "symbol": "ticker"}}),
]


@pytest.mark.parametrize("extra,change,to_dask,kwargs,ref_kwargs", CASES)
def test_equals_the_single_build(client, frame, extra, change, to_dask, kwargs, ref_kwargs):
    df = change(frame) if change else frame
    ref = Features(spec(**extra)).build(df, **ref_kwargs)
    out = ostrel_dask.build(to_dask(df), spec(**extra), **kwargs)
    assert_same_frame(out.compute(), ref)
    # Every symbol sits whole in one output partition, partitions in symbol order.
    seen = [s for part in partition_symbols(out) for s in part]
    assert seen == sorted(set(seen), key=str.encode)


def test_candles_come_in_ts_order_ties_in_input_order(client):
    df = candles(["A", "B", "C"], seed=9)
    df.loc[df.index[5], "ts"] = df["ts"].iloc[6]  # two candles of A share a ts
    order = df.sample(frac=1, random_state=1).reset_index(drop=True)
    ordered = order.sort_values(["symbol", "ts"], kind="stable")
    ref = Features(spec(scaling="z_score")).build(ordered)
    assert_same_frame(ostrel_dask.build(dd.from_pandas(order, npartitions=4), spec(scaling="z_score")).compute(),
                      ref)


@pytest.mark.parametrize("scaling", [None, "z_score", "min_max"])
def test_each_partition_is_built_once(frame, monkeypatch, scaling):
    calls = []
    build_partition = ostrel_dask._build_partition
    monkeypatch.setattr(ostrel_dask, "_build_partition", lambda *a: calls.append(1) or build_partition(*a))
    extra = {"scaling": scaling} if scaling else {}
    # In this process, so the calls can be counted: no worker, so no peer-to-peer shuffle.
    with dask.config.set({"dataframe.shuffle.method": "tasks"}):
        ddf = ostrel_dask.build(shuffled(frame), spec(**extra))
        ddf.compute(scheduler="sync")
    assert len(calls) == ddf.npartitions


def deriv_frame():
    df = candles(["A", "B", "C", "D"], seed=2)
    for name in ("funding_rate", "open_interest", "long_size", "short_size", "taker_buy_volume",
                 "taker_sell_volume", "long_liquidation", "short_liquidation"):
        df[name] = 1.0
    for name in ("mark_price", "index_price", "futures_price"):
        df[name] = df["close"]
    return df


def test_a_failing_partition_raises_the_build_error(client):
    df = deriv_frame()
    df.loc[df.index[df["symbol"] == "C"][3], "mark_price"] = 0.0
    features = {"universe": ["A"], "features": [{"kind": "indicator", "name": "FundingRate"}]}
    with pytest.raises(ValueError) as single:
        Features(features).build(df)
    assert "C" in str(single.value)
    out = ostrel_dask.build(shuffled(df, 3), features)  # nothing runs yet
    with pytest.raises(ValueError) as raised:
        out.compute()
    assert str(raised.value) == str(single.value)


@pytest.mark.parametrize("spec_doc,kwargs,error,message", [
    ({"universe": [], "features": FEATURES}, {}, ValueError, "bad spec: universe is empty"),
    (spec(), {"symbol_column": "ticker"}, ValueError, "missing column 'ticker'"),
    (spec(), {"threads": 0}, ValueError, "threads must be a positive integer, got 0"),
])
def test_errors_before_any_task(frame, spec_doc, kwargs, error, message):
    with pytest.raises(error) as raised:
        ostrel_dask.build(shuffled(frame), spec_doc, **kwargs)
    assert str(raised.value) == message


def test_takes_only_a_dask_frame(frame):
    with pytest.raises(TypeError, match="dask DataFrame"):
        ostrel_dask.build(frame, spec())

