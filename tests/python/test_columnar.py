"""The columnar API against the command interface: same rows, columns and values."""

import json

import numpy as np
import pandas as pd
import pytest

import market
from ostrel_feature_store import Features, FeatureStore

pa = pytest.importorskip("pyarrow")


def command_frame(spec, universe):
    store = FeatureStore(json.dumps(spec))
    return json.loads(store.command(json.dumps({"cmd": "build_batch", "data": universe})))


def pushed_store(spec, universe):
    """A store holding the universe, pushed one step at a time with every feed."""
    store = FeatureStore(json.dumps(spec))
    for sym, s in universe.items():
        for i, candle in enumerate(s["candles"]):
            feeds = {"reference": s["reference"][i][4], "deriv": s["derivs"][i], "orderbook": s["books"][i],
                     "trades": s["trades"][i], "cross_section": s["sections"][i]}
            store.command(json.dumps({"cmd": "push", "symbol": sym, "candle": candle, "feeds": feeds}))
    return store


# ---- the market data of market.py in the columnar forms -------------------------------------

def candle_frame(universe, symbols=True):
    parts = []
    for sym, s in universe.items():
        c = np.array(s["candles"], dtype=float)
        df = pd.DataFrame({"ts": c[:, 0].astype(np.int64), "open": c[:, 1], "high": c[:, 2], "low": c[:, 3],
                           "close": c[:, 4], "volume": c[:, 5]})
        df["reference"] = [r[4] for r in s["reference"]]
        for name in market_deriv_columns():
            df[name] = [d[name] for d in s["derivs"]]
        if symbols:
            df.insert(0, "symbol", sym)
        parts.append(df)
    return pd.concat(parts, ignore_index=True)


def market_deriv_columns():
    return ["funding_rate", "mark_price", "index_price", "futures_price", "open_interest", "long_size", "short_size",
            "taker_buy_volume", "taker_sell_volume", "long_liquidation", "short_liquidation"]


def side_tables(universe):
    books, trades, sections = [], [], []
    for sym, s in universe.items():
        for (ts, *_), book, step_trades, section in zip(s["candles"], s["books"], s["trades"], s["sections"]):
            for side, levels in (("bid", book["bids"]), ("ask", book["asks"])):
                books += [{"symbol": sym, "ts": ts, "side": side, "price": p, "size": q} for p, q in levels]
            trades += [{"symbol": sym, "ts": ts, **t} for t in step_trades]
            sections += [{"symbol": sym, "ts": ts, "timestamp": section["timestamp"], **m}
                         for m in section["members"]]
    return {"books": pd.DataFrame(books), "trades": pd.DataFrame(trades), "sections": pd.DataFrame(sections)}


@pytest.fixture(scope="module")
def universe():
    return market.universe(("A", "B", "C"), n=150)


@pytest.fixture(scope="module")
def columnar(universe):
    return candle_frame(universe), side_tables(universe)


def assert_same_frame(frame, reference):
    """A columnar frame equals a command-interface JSON frame after the writers' rounding."""
    assert list(frame.columns) == reference["columns"]
    assert [(s, int(t)) for s, t in frame.index] == [(e["symbol"], e["ts"]) for e in reference["index"]]
    got = [[market.rounded(v) for v in row] for row in frame.to_numpy().tolist()]
    want = [[None if v is None else float(v) for v in row] for row in reference["data"]]
    assert got == want


DEFINED = [f for f in market.WIDE_FEATURES if f.get("field") != "no_such_output"]

VARIANTS = [
    ({}, market.WIDE_FEATURES),
    ({"labels": market.LABELS}, market.WIDE_FEATURES),
    ({"labels": market.LABELS, "warmup": "skip"}, DEFINED),
    ({"labels": market.LABELS, "window": 40}, market.WIDE_FEATURES),
    ({"labels": market.LABELS, "warmup": "skip", "window": 30, "scaling": "z_score"}, DEFINED),
    ({"scaling": "min_max"}, market.WIDE_FEATURES),
]


@pytest.mark.parametrize("extra,features", VARIANTS)
def test_equals_the_command_interface(universe, columnar, extra, features):
    spec = market.spec(features=features, **extra)
    frame, tables = columnar
    got = Features(spec).build(frame, threads=2, **tables)
    assert_same_frame(got, command_frame(spec, universe))


def test_labels_equal_the_labels_command(universe, columnar):
    spec = market.spec(features=DEFINED, labels=market.LABELS, warmup="skip")
    frame, tables = columnar
    got = Features(spec).labels(frame, **tables)
    assert_same_frame(got, json.loads(pushed_store(spec, universe).command('{"cmd":"labels"}')))


class ArrowStream:
    """Any object that offers the Arrow C stream interface and nothing else."""

    def __init__(self, table):
        self._table = table

    def __arrow_c_stream__(self, requested_schema=None):
        return self._table.__arrow_c_stream__(requested_schema)


def test_input_forms_give_one_frame(universe, columnar):
    spec = market.spec(features=[f for f in DEFINED if f.get("kind") == "price" or f.get("name") in
                                 ("Sma", "Rsi", "BollingerBands", "Beta", "FundingRate")], labels=market.LABELS)
    fx = Features(spec)
    frame, _ = columnar
    want = fx.build(frame)
    mapping = {s: g.drop(columns="symbol").reset_index(drop=True) for s, g in frame.groupby("symbol")}
    shuffled = frame.sample(frac=1.0, random_state=3).sort_values("ts", kind="stable")  # symbols interleaved
    forms = {
        "mapping": mapping,
        "arrow": pa.Table.from_pandas(frame, preserve_index=False),
        "reader": pa.Table.from_pandas(frame, preserve_index=False).to_reader(max_chunksize=97),
        "interleaved": shuffled,
        "categorical": frame.astype({"symbol": "category"}),
        "arrow stream": ArrowStream(pa.Table.from_pandas(frame, preserve_index=False)),
    }
    try:
        import polars as pl
        forms["polars"] = pl.from_pandas(frame)
    except ImportError:
        pass
    for name, data in forms.items():
        got = fx.build(data)
        pd.testing.assert_frame_equal(got, want, check_exact=True, obj=name)


def test_outputs(columnar):
    spec = market.spec(features=DEFINED[:6], labels=market.LABELS[:1])
    frame, _ = columnar
    fx = Features(spec)
    want = fx.build(frame)
    table = fx.build(frame, output="arrow")
    assert table.column_names == ["symbol", "ts", *fx.columns]
    assert table.to_pandas().set_index(["symbol", "ts"]).equals(want)
    try:
        import polars as pl
    except ImportError:
        return
    pl_frame = fx.build(frame, output="polars")
    assert isinstance(pl_frame, pl.DataFrame) and pl_frame.columns == table.column_names
    assert want.dtypes.eq(np.float64).all()


def test_threads_do_not_change_a_bit(columnar):
    frame, tables = columnar
    fx = Features(market.spec(labels=market.LABELS, scaling="z_score"))
    one = fx.build(frame, threads=1, **tables).to_numpy()
    for threads in (2, 5):
        other = fx.build(frame, threads=threads, **tables).to_numpy()
        assert one.tobytes() == other.tobytes()


def test_single_symbol_and_timestamps():
    spec = {"universe": ["BTC", "ETH"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]}]}
    fx = Features(spec)
    base = pd.DataFrame({"ts": [1_700_000_000_000 + 60_000 * i for i in range(4)], "open": 1.0, "high": 2.0,
                         "low": 0.5, "close": [1.0, 2.0, 3.0, 5.0], "volume": 1.0})
    got = fx.build(base)
    assert list(got.index.get_level_values("symbol")) == ["BTC"] * 4  # the universe's first member
    assert list(got["Sma(2)"].iloc[1:]) == [1.5, 2.5, 4.0]
    assert fx.build(base, symbol="X").index.get_level_values("symbol")[0] == "X"
    for unit in ("s", "ms", "us", "ns"):
        dated = base.assign(ts=pd.to_datetime(base.ts, unit="ms").astype(f"datetime64[{unit}]"))
        out = fx.build(dated)
        assert out.index.get_level_values("ts").dtype == dated.ts.dtype
        assert out["Sma(2)"].equals(got["Sma(2)"].set_axis(out.index))
    aware = base.assign(ts=pd.to_datetime(base.ts, unit="ms", utc=True).dt.tz_convert("Asia/Tokyo"))
    out = fx.build(aware)
    assert str(out.index.get_level_values("ts").tz) == "Asia/Tokyo"
    assert out.index.get_level_values("ts")[0] == aware.ts[0]
    renamed = base.rename(columns={"ts": "time", "close": "last"})
    assert fx.build(renamed, columns={"ts": "time", "close": "last"}).equals(got)


def test_contiguous_inputs_are_read_in_place():
    from ostrel_feature_store import _columnar

    n = 1000
    frame = pd.DataFrame({"ts": np.arange(n, dtype=np.int64), "open": np.ones(n), "high": np.full(n, 2.0),
                          "low": np.full(n, 0.5), "close": np.linspace(1, 2, n), "volume": np.ones(n)})
    [batch] = _columnar.symbol_batches(frame, default_symbol="A")
    for name in ("ts", "open", "high", "low", "close", "volume"):
        assert np.shares_memory(batch.columns[name], frame[name].to_numpy()), name
    table = pa.Table.from_pandas(frame, preserve_index=False)
    [batch] = _columnar.symbol_batches(table, default_symbol="A")
    buffer_address = table.column("close").chunk(0).buffers()[1].address
    assert batch.columns["close"].__array_interface__["data"][0] == buffer_address


def test_value_columns_come_back_without_a_copy(columnar):
    frame, _ = columnar
    out = Features(market.spec(features=DEFINED[:4])).build(frame)
    values = out.to_numpy()
    assert values.flags.f_contiguous
    owner = values
    while getattr(owner, "base", None) is not None:
        owner = owner.base
    assert type(owner).__name__ == "_Column"  # the engine's own result buffer


SPEC = {"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]}]}


def small(**changes):
    df = pd.DataFrame({"ts": [1, 2, 3], "open": 1.0, "high": 2.0, "low": 0.5, "close": [1.0, 2.0, 3.0],
                       "volume": 1.0})
    return df.assign(**changes)


@pytest.mark.parametrize("spec,build,message", [
    ({"universe": [], "features": [{"kind": "price", "field": "close"}]}, None, "bad spec: universe is empty"),
    ({"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [0]}]}, None,
     "unknown indicator: Sma: invalid parameters for indicator Sma: parameter #0 must be a positive integer, got 0"),
    ('{"universe":["A"]}', None, "parse: missing field `features` at line 1 column 18"),
    ({"universe": ["A"], "features": [{"kind": "indicator", "name": "Vpin", "params": [5, 4]}]},
     lambda fx: fx.build(small()), "Vpin needs the trades feed, which this build does not supply"),
    (SPEC, lambda fx: fx.build(small().drop(columns="volume")), "missing column 'volume'"),
    (SPEC, lambda fx: fx.build(small(close=["a", "b", "c"])), "column 'close' is not numeric"),
    (SPEC, lambda fx: fx.build(small(ts=[1.0, float("nan"), 3.0])), "column 'ts' holds a missing timestamp"),
    (SPEC, lambda fx: fx.build(small(symbol=[1, 2, 3])), "column 'symbol' must hold strings"),
    (SPEC, lambda fx: fx.build(small(), output="xml"), "output must be one of"),
    (SPEC, lambda fx: fx.build(small(), columns={"ts": "time"}), "missing column 'time'"),
    (SPEC, lambda fx: fx.build([1, 2]), "unsupported input of type list"),
    ({"universe": ["A"], "features": [{"kind": "indicator", "name": "Microprice"}]},
     lambda fx: fx.build(small(), books=pd.DataFrame({
         "ts": [1, 1, 1, 2, 2, 3, 3], "side": ["bid", "bid", "ask", "bid", "ask", "bid", "ask"],
         "price": [100.0, 101.0, 102.0, 100.0, 102.0, 100.0, 102.0], "size": 1.0})),
     "data: A: malformed feed entry: invalid order book: bids must be strictly descending in price"),
    ({"universe": ["A"], "features": [{"kind": "indicator", "name": "Microprice"}]},
     lambda fx: fx.build(small(), books=pd.DataFrame({"ts": [9], "side": ["bid"], "price": [1.0], "size": [1.0]})),
     "books: a row at ts 9 matches no candle"),
])
def test_errors(spec, build, message):
    with pytest.raises(ValueError) as info:
        fx = Features(spec)
        if build:
            build(fx)
    assert message in str(info.value)
    if not build:  # the spec texts are those of the command interface
        with pytest.raises(ValueError) as same:
            FeatureStore(spec if isinstance(spec, str) else json.dumps(spec))
        assert str(same.value) == str(info.value)


@pytest.mark.parametrize("grids", [
    {"A": range(10), "B": range(3, 8)},                    # one time grid: B on a stretch of A's
    {"A": range(10), "B": range(3, 8), "C": range(20, 25)},  # C off the grid
    {"A": range(0, 10, 2), "B": range(1, 10, 2)},          # interleaved grids
])
@pytest.mark.parametrize("dtype", ["str", object, "category"])
def test_index_over_symbols_on_different_time_grids(grids, dtype):
    fx = Features({"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]}]})
    parts = [pd.DataFrame({"symbol": sym, "ts": [60_000 * t for t in ts], "open": 1.0, "high": 2.0, "low": 0.5,
                           "close": [float(t) for t in ts], "volume": 1.0}) for sym, ts in grids.items()]
    long = pd.concat(parts, ignore_index=True).astype({"symbol": dtype})
    for data in (long, long.sort_values("ts", kind="stable")):
        got = fx.build(data)
        want = [(sym, 60_000 * t) for sym, ts in grids.items() for t in ts]
        assert list(got.index) == want
        assert got.index.equals(pd.MultiIndex.from_tuples(want))
        assert list(got.index.levels[1]) == sorted({t for _, t in want})
        sym, t = want[-1]
        assert got.loc[(sym, t), "Sma(2)"] == (grids[sym][-1] + grids[sym][-2]) / 2


def test_missing_symbol_in_an_arrow_string_column():
    frame = pd.DataFrame({"symbol": pd.array(["A", None], dtype="str"), "ts": [0, 1], "open": 1.0, "high": 1.0,
                          "low": 1.0, "close": 1.0, "volume": 1.0})
    with pytest.raises(ValueError, match="^column 'symbol' holds a missing value$"):
        Features({"universe": ["A"], "features": [{"kind": "price", "field": "close"}]}).build(frame)


def test_string_runs_refuses_offsets_outside_its_data():
    from ostrel_feature_store._ostrel_feature_store import _string_runs

    assert list(np.frombuffer(_string_runs(np.array([0, 1, 2, 4, 6], np.int64), b"AABBB!"), np.int64)) == [2, 3, 4]
    assert np.frombuffer(_string_runs(np.array([3], np.int64), b"abc"), np.int64).size == 0
    for offsets, data, message in [
        ([0, 1, 9], b"AB", "points outside the data"),
        ([-1, 1], b"AB", "points outside the data"),
        ([0, 2, 1, 2], b"AB", "must not decrease"),
    ]:
        with pytest.raises(ValueError, match=message):
            _string_runs(np.array(offsets, np.int64), data)
    with pytest.raises(ValueError, match="column 'offsets'"):
        _string_runs(np.array([0.0, 1.0]), b"A")
