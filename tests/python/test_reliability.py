"""Reliability at the boundary: memory over a million commands and a hundred thousand stores,
failed commands interleaved with valid ones against a model that applies only the valid ones,
unusual columnar and streaming inputs, and memory exhaustion under a lowered address-space limit."""

import ctypes
import gc
import json
import os
import resource
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest
from hypothesis import HealthCheck, event, given, settings, strategies as st

from market import rounded
from ostrel_feature_store import Features, FeatureStore
from ostrel_feature_store import _ostrel_feature_store as native

# ---- memory figures -----------------------------------------------------------------------


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]


_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = _MallInfo2


def native_heap():
    """Bytes in use on the C heap, every arena: the stores' allocations and Python's larger objects."""
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def peak_rss():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


MiB = 1 << 20

SPEC = {
    "universe": ["A", "B"],
    "features": [{"kind": "price", "field": "close"}, {"kind": "indicator", "name": "Sma", "params": [3]},
                 {"kind": "indicator", "name": "Rsi", "params": [2]},
                 {"kind": "indicator", "name": "BollingerBands", "params": [3, 2], "field": "lower"}],
    "labels": [{"kind": "forward_return", "horizon": 1}],
}
OTHER_SPEC = dict(SPEC, warmup="skip", window=2, scaling="z_score")


def dumps(value):
    return json.dumps(value, separators=(",", ":"))


def candle(ts, close):
    return [ts, close, close + 1, close - 1, close, 10]


# One cycle of commands: (text, whether it fails). The store never holds more than a few candles.
CYCLE = [
    (dumps({"cmd": "push", "symbol": "A", "candle": candle(1, 100)}), False),
    (dumps({"cmd": "push", "symbol": "A", "candle": candle(2, 101)}), False),
    (dumps({"cmd": "push", "symbol": "B", "candle": candle(1, 50)}), False),
    (dumps({"cmd": "push_batch", "symbol": "A", "candles": [candle(3, 102), candle(4, 99), candle(5, 98)]}), False),
    ('{"cmd":"version"}', False),
    ('{"cmd":"build"}', False),
    ('{"cmd":"build","format":"csv"}', False),
    ('{"cmd":"labels"}', False),
    (dumps({"cmd": "build_batch", "data": {"C": [candle(1, 5), candle(2, 6)]}}), False),
    ("x", True),
    ('{"cmd":"nope"}', True),
    (dumps({"cmd": "push", "candle": candle(6, 1)}), True),
    (dumps({"cmd": "push", "symbol": "A", "candle": candle(6, 1),
            "feeds": {"trades": [{"price": 1, "size": 1, "side": "BUY"}]}}), True),
    (dumps({"cmd": "push_batch", "symbol": "A", "candles": [candle(6, 1), [1, 2, 3], candle(7, 1)]}), True),
    (dumps({"cmd": "set_spec", "spec": dict(SPEC, features=[])}), True),
    (dumps({"cmd": "set_spec", "spec": dict(SPEC, features=[{"kind": "indicator", "name": "NoSuchThing"}])}), True),
    (dumps({"cmd": "set_spec", "spec": OTHER_SPEC}), False),
    ('{"cmd":"build"}', False),
    (dumps({"cmd": "set_spec", "spec": SPEC}), False),
    ('{"cmd":"build","format":"CSV"}', True),
    (dumps({"cmd": "build_batch", "data": {"C": {}}}), True),
    ('{"cmd":"reset"}', False),
]


def run_cycle(store, count):
    for i in range(count):
        text, fails = CYCLE[i % len(CYCLE)]
        if fails:
            try:
                store.command(text)
            except ValueError:
                continue
            raise AssertionError(f"{text} did not fail")
        store.command(text)


def test_a_million_commands_through_one_store_keep_their_memory():
    store = FeatureStore(dumps(SPEC))
    warm = 50 * len(CYCLE)  # free lists and caches settle first
    total = -(-1_000_000 // len(CYCLE)) * len(CYCLE)  # whole cycles, at least a million commands
    run_cycle(store, warm)
    gc.collect()
    heap, rss = native_heap(), peak_rss()
    run_cycle(store, total - warm)
    gc.collect()
    # A leak of one byte per command would show as a megabyte.
    assert native_heap() - heap < MiB
    assert peak_rss() - rss < 8 * MiB
    assert json.loads(store.command('{"cmd":"build"}'))["rows"] == 0  # the cycle ends with a reset


def test_a_hundred_thousand_stores_come_and_go_without_growth():
    spec, bad = dumps(SPEC), dumps(dict(SPEC, universe=[]))
    push = dumps({"cmd": "push", "symbol": "A", "candle": candle(1, 100)})

    def churn(count):
        for i in range(count):
            if i % 10 == 9:
                with pytest.raises(ValueError):
                    FeatureStore(bad)
                continue
            store = FeatureStore(spec)
            store.command(push)

    churn(5_000)
    gc.collect()
    heap, rss = native_heap(), peak_rss()
    churn(95_000)
    gc.collect()
    assert native_heap() - heap < MiB
    assert peak_rss() - rss < 8 * MiB


# ---- failing commands interleaved with valid ones, against a model ----------------------------

MODEL_SPECS = [
    SPEC,
    dict(SPEC, warmup="skip", window=3, scaling="min_max", output="csv"),
    {"universe": ["A"], "features": [{"kind": "indicator", "name": "Beta", "params": [3]},
                                     {"kind": "indicator", "name": "FundingRate"},
                                     {"kind": "indicator", "name": "SignedVolume"},
                                     {"kind": "indicator", "name": "Microprice"},
                                     {"kind": "indicator", "name": "AdvanceDecline"}],
     "labels": [{"kind": "triple_barrier", "horizon": 2, "up": 0.01, "down": 0.01}]},
    {"universe": ["B"], "features": [{"kind": "price", "field": "volume"},
                                     {"kind": "indicator", "name": "Macd", "params": [2, 3, 2], "field": "signal"}],
     "scaling": "z_score"},
]

BAD_SPECS = [
    (dict(SPEC, universe=[]), "bad spec: universe is empty"),
    (dict(SPEC, features=[]), "bad spec: features is empty"),
    (dict(SPEC, labels=[{"kind": "forward_return", "horizon": 0}]), "bad spec: label horizon must be > 0"),
    (dict(SPEC, window=0), "bad spec: window must be > 0"),
    (dict(SPEC, features=[{"kind": "indicator", "name": "Sma", "params": [0]}]),
     "unknown indicator: Sma: invalid parameters for indicator Sma: parameter #0 must be a positive integer, got 0"),
    ({"universe": ["A"]}, "parse: missing field `features`"),
]

symbols = st.sampled_from(["A", "B", "AB", "a"])
prices = st.sampled_from([0.5, 1.0, 2.0, 99.5, 100.0, 100.25, 101.0, 1e6])
stamps = st.integers(0, 12)  # small: out of order and repeated stamps come often


@st.composite
def candles(draw):
    o, c = draw(prices), draw(prices)
    if draw(st.integers(0, 9)) == 0:  # a candle the indicators reject (high below low)
        return [draw(stamps), o, min(o, c) - 1, max(o, c) + 1, c, 1]
    return [draw(stamps), o, max(o, c) + 0.5, min(o, c) / 2, c, draw(st.sampled_from([0, 1, 250.5]))]


def deriv(p):
    return {"funding_rate": 0.0001, "mark_price": p, "index_price": p, "futures_price": p, "open_interest": 10,
            "long_size": 1, "short_size": 2, "taker_buy_volume": 3, "taker_sell_volume": 4, "long_liquidation": 0,
            "short_liquidation": 0}


@st.composite
def step_feeds(draw):
    p = draw(prices)
    bids = [[p, 1], [p / 2, 2]] if draw(st.integers(0, 7)) else [[p / 2, 1], [p, 2]]  # sometimes ascending: invalid
    every = {"reference": p / 3, "deriv": deriv(p), "orderbook": {"bids": bids, "asks": [[p * 2, 1]]},
             "trades": [{"price": p, "size": 1, "side": "buy"}] * draw(st.integers(0, 2)),
             "cross_section": {"members": [{"change": 0.01, "volume": 5, "new_high": True}]}}
    which = draw(st.sampled_from(["none", "all", "all", "some"]))
    if which == "none":
        return None
    if which == "all":
        return every
    return {k: v for k, v in every.items() if draw(st.booleans())}


class Model:
    """The store as the valid commands alone leave it."""

    def __init__(self, spec):
        self.spec = spec
        self.series = {}

    def push(self, symbol, candle, feeds):
        s = self.series.setdefault(symbol, {"candles": []})
        s["candles"].append(candle)
        for key, batch_key in (("reference", "reference"), ("deriv", "derivs"), ("orderbook", "books"),
                               ("trades", "trades"), ("cross_section", "sections")):
            if feeds and key in feeds:
                v = feeds[key]
                s.setdefault(batch_key, []).append([candle[0], v, v, v, v, 0] if key == "reference" else v)

    def frame(self, fmt):
        """The build of the held series, by "build_batch" of a fresh store: text, or the error text."""
        cmd = {"cmd": "build_batch", "data": self.series}
        if fmt is not None:
            cmd["format"] = fmt
        try:
            return FeatureStore(dumps(self.spec)).command(dumps(cmd))
        except ValueError as e:
            return f"error: {e}"


def outcome(store, text):
    try:
        return store.command(text)
    except ValueError as e:
        return f"error: {e}"


# Each operation: (kind, command, payload); the failing ones carry their exact message.
def op(kind, command, payload=None):
    return (kind, dumps(command) if not isinstance(command, str) else command, payload)


valid_ops = st.one_of(
    st.builds(lambda s, c, f: op("push", {"cmd": "push", "symbol": s, "candle": c, **({"feeds": f} if f else {})},
                                 (s, c, f)), symbols, candles(), step_feeds()),
    st.builds(lambda s, cs: op("push_batch", {"cmd": "push_batch", "symbol": s, "candles": cs}, (s, cs)),
              symbols, st.lists(candles(), max_size=5)),
    st.builds(lambda spec: op("set_spec", {"cmd": "set_spec", "spec": spec}, spec), st.sampled_from(MODEL_SPECS)),
    st.just(op("reset", {"cmd": "reset"})),
    st.sampled_from([None, "json", "csv", 3]).map(
        lambda f: op("build", {"cmd": "build", **({} if f is None else {"format": f})}, f)),
    st.just(op("labels", {"cmd": "labels"})),
)

failing_ops = st.one_of(
    st.builds(lambda s, c: op("fail", {"cmd": "push", "symbol": s, "candle": c,
                                       "feeds": {"trades": [{"price": 1, "size": 1, "side": "BUY"}]}},
                              "parse: unknown variant `BUY`, expected one of `buy`, `sell`"), symbols, candles()),
    st.builds(lambda s, c: op("fail", {"cmd": "push", "symbol": s, "candle": c, "feeds": {"orderbook": {"bids": []}}},
                              "parse: missing field `asks`"), symbols, candles()),
    st.builds(lambda c: op("fail", {"cmd": "push", "symbol": 5, "candle": c}, 'bad spec: missing string field "symbol"'),
              candles()),
    st.builds(lambda s, cs, k: op("fail", {"cmd": "push_batch", "symbol": s, "candles": cs[:k] + [[1, 2, 3]] + cs[k:]},
                                  "parse: invalid length 3, expected struct CandleInput with 6 elements"),
              symbols, st.lists(candles(), max_size=4), st.integers(0, 4)),
    st.builds(lambda bad: op("fail", {"cmd": "set_spec", "spec": bad[0]}, bad[1]), st.sampled_from(BAD_SPECS)),
    st.just(op("fail", '{"cmd":"build","format":"CSV"}', "output: unsupported format over FFI: CSV")),
    st.just(op("fail", {"cmd": "build_batch", "data": {"A": {}}},
               "parse: data did not match any variant of untagged enum SymbolInputDoc")),
    st.just(op("fail", '{"cmd":"push","symbol":"A","candle":[1,1,2,0.5,1,1]', "parse: EOF while parsing an object "
               "at line 1 column 51")),
    st.just(op("fail", '{"cmd":"RESET"}', "bad spec: unknown cmd: RESET")),
    st.just(op("fail", "[]", 'bad spec: missing "cmd"')),
)


@settings(max_examples=400, deadline=None, database=None, derandomize=True,
          suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
@given(st.sampled_from(MODEL_SPECS), st.lists(st.one_of(valid_ops, failing_ops), min_size=4, max_size=40))
def test_every_build_equals_a_model_that_applies_only_the_valid_commands(spec, ops):
    store = FeatureStore(dumps(spec))
    model = Model(spec)
    for kind, text, payload in ops + [op("build", {"cmd": "build"}), op("labels", {"cmd": "labels"})]:
        if kind == "fail":
            with pytest.raises(ValueError) as info:
                store.command(text)
            assert str(info.value) == payload
        elif kind == "push":
            assert store.command(text) == '{"ok":true}'
            model.push(*payload)
        elif kind == "push_batch":
            assert store.command(text) == '{"ok":true}'
            for c in payload[1]:
                model.push(payload[0], c, None)
        elif kind == "set_spec":
            assert store.command(text) == '{"ok":true}'
            model.spec = payload
        elif kind == "reset":
            assert store.command(text) == '{"ok":true}'
            model.series = {}
        elif kind == "build":
            want = model.frame(payload if isinstance(payload, str) else None)
            event("build: " + (want.split(":")[1] if want.startswith("error: ") else "frame"))
            assert outcome(store, text) == want
        elif kind == "labels":
            got, want = outcome(store, text), model.frame("json")
            if want.startswith("error: ") or got.startswith("error: "):
                assert got == want
            else:
                f = len(model.spec["features"])
                got, want = json.loads(got), json.loads(want)
                assert got["columns"] == want["columns"][f:] and got["index"] == want["index"]
                assert got["data"] == [row[f:] for row in want["data"]] and got["rows"] == want["rows"]


def test_an_empty_push_batch_gives_its_symbol_no_series():
    # One push per candle: no candle, no push, so no series that would then lack a feed.
    store = FeatureStore(dumps(MODEL_SPECS[2]))
    store.command(dumps({"cmd": "push_batch", "symbol": "A", "candles": []}))
    assert json.loads(store.command('{"cmd":"build","format":"json"}'))["rows"] == 0
    store.command(dumps({"cmd": "push_batch", "symbol": "B", "candles": [candle(1, 100)]}))
    with pytest.raises(ValueError, match="Beta needs the reference feed"):
        store.command('{"cmd":"build"}')


# ---- columnar and streaming inputs ------------------------------------------------------------

SMA = {"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]},
                                       {"kind": "price", "field": "close"}],
       "labels": [{"kind": "forward_return", "horizon": 1}]}


def frame(n=6, **changes):
    close = 100.0 + np.arange(n, dtype=float)
    df = pd.DataFrame({"ts": np.arange(1, n + 1, dtype=np.int64), "open": close, "high": close + 1,
                       "low": close - 1, "close": close, "volume": 1.0})
    return df.assign(**changes)


def command_build(spec, df):
    """The frame "build_batch" gives for the rows of `df` as one symbol, in their order."""
    rows = df[["ts", "open", "high", "low", "close", "volume"]].itertuples(index=False)
    data = {"A": [[int(r[0]), *map(float, r[1:])] for r in rows]}
    return json.loads(FeatureStore(dumps(spec)).command(dumps({"cmd": "build_batch", "data": data})))


def assert_matches_command(got, want):
    assert list(got.columns) == want["columns"] and len(got) == want["rows"]
    assert [e["ts"] for e in want["index"]] == got.index.get_level_values("ts").tolist()
    for row, expected in zip(got.itertuples(index=False), want["data"]):
        assert [rounded(v) for v in row] == [None if e is None else pytest.approx(e, abs=1e-9) for e in expected]


@pytest.mark.parametrize("ts", [
    [5, 3, 4, 1, 2, 6],   # unsorted
    [1, 1, 2, 2, 2, 3],   # repeated
    [6, 5, 4, 3, 2, 1],   # descending
    [-(2 ** 63), 2 ** 63 - 1, 0, -1, 1, 0],  # the ends of int64
], ids=["unsorted", "repeated", "descending", "int64-ends"])
def test_timestamps_in_any_order_build_and_stream_as_the_command_interface_does(ts):
    df = frame(ts=np.array(ts, dtype=np.int64))
    fx = Features(SMA)
    got = fx.build(df, symbol="A")
    assert_matches_command(got, command_build(SMA, df))
    streamed = fx.stream().push_many(df, symbol="A")
    assert np.array_equal(streamed.to_numpy(), got[fx.feature_columns].to_numpy(), equal_nan=True)


COLUMNAR_FAILURES = [
    ("complex-close", lambda: frame(close=np.full(6, 1 + 2j)), "column 'close' is not numeric"),
    ("object-close", lambda: frame(close=[1.0, None, "x", 2.0, 3.0, 4.0]), "column 'close' is not numeric"),
    ("timedelta-close", lambda: frame(close=pd.to_timedelta(np.arange(6), unit="s")), "column 'close' is not numeric"),
    ("datetime-volume", lambda: frame(volume=pd.to_datetime(np.arange(6), unit="s")), "column 'volume' is not numeric"),
    ("string-ts", lambda: frame(ts=[str(i) for i in range(6)]), "column 'ts' must be int64 milliseconds"),
    ("fractional-ts", lambda: frame(ts=np.arange(6) + 0.5), "column 'ts' must hold whole milliseconds"),
    ("nan-ts", lambda: frame(ts=[1.0, 2.0, np.nan, 4.0, 5.0, 6.0]), "column 'ts' holds a missing timestamp (NaN)"),
    ("inf-ts", lambda: frame(ts=[1.0, 2.0, np.inf, 4.0, 5.0, 6.0]), "column 'ts' must hold whole milliseconds"),
    ("nat-ts", lambda: frame(ts=pd.to_datetime([1, 2, None, 4, 5, 6], unit="ms")),
     "column 'ts' holds a missing timestamp (NaT)"),
    ("huge-float-ts", lambda: frame(ts=np.full(6, 1e19)), "column 'ts' must hold whole milliseconds"),
    ("uint64-ts", lambda: frame(ts=np.full(6, 2 ** 63, dtype=np.uint64)),
     "column 'ts' holds a timestamp beyond the int64 range"),
    ("symbol-none", lambda: frame(symbol=["A", None, "A", "A", "A", "A"]), "column 'symbol' holds a missing value"),
]


@pytest.mark.parametrize("make, message", [c[1:] for c in COLUMNAR_FAILURES], ids=[c[0] for c in COLUMNAR_FAILURES])
def test_columnar_inputs_of_the_wrong_kind_are_refused_with_their_column(make, message):
    fx = Features(SMA)
    with pytest.raises(ValueError) as info:
        fx.build(make())
    assert message in str(info.value)
    assert len(fx.build(frame())) == 6  # the spec still builds
    stream = fx.stream()
    with pytest.raises(ValueError) as info:
        stream.push_many(make())
    assert message in str(info.value)
    assert repr(stream) == "Stream(2 columns, 0 symbols)"  # nothing was pushed


def native_batch(n=4, **changes):
    """One symbol's tuple as the native build reads it."""
    cols = {"ts": np.arange(n, dtype=np.int64), "open": np.ones(n), "high": np.full(n, 2.0), "low": np.full(n, 0.5),
            "close": np.ones(n), "volume": np.ones(n)}
    cols.update(changes)
    return ("A", cols["ts"], cols["open"], cols["high"], cols["low"], cols["close"], cols["volume"],
            cols.get("reference"), cols.get("derivs"), cols.get("books"), cols.get("trades"), cols.get("sections"))


def trades_tuple(offsets, n_items=2):
    return (np.array(offsets, dtype=np.int64), np.ones(n_items), np.ones(n_items), np.ones(n_items, dtype=np.uint8),
            np.zeros(n_items, dtype=np.int64))


NATIVE_FAILURES = [
    ("short-close", native_batch(close=np.ones(3)), "column 'close' of symbol 'A' has 3 values where 4 are expected"),
    ("long-volume", native_batch(volume=np.ones(5)), "column 'volume' of symbol 'A' has 5 values where 4 are expected"),
    ("int-close", native_batch(close=np.ones(4, dtype=np.int64)), "must be a one-dimensional float64 array"),
    ("float32-open", native_batch(open=np.ones(4, dtype=np.float32)), "must be a one-dimensional float64 array"),
    ("float-ts", native_batch(ts=np.arange(4, dtype=np.float64)), "must be a one-dimensional int64 array"),
    ("two-dimensional", native_batch(high=np.ones((2, 2))), "must be a one-dimensional float64 array"),
    ("strided", native_batch(low=np.ones(8)[::2]), "must be a contiguous array"),
    ("list-close", native_batch(close=[1.0, 1.0, 1.0, 1.0]), "must be a contiguous array"),
    ("short-reference", native_batch(reference=np.ones(2)), "column 'reference' of symbol 'A' has 2 values"),
    ("offsets-not-from-0", native_batch(trades=trades_tuple([1, 1, 2, 2, 2])), "must start at 0"),
    ("offsets-decreasing", native_batch(trades=trades_tuple([0, 2, 1, 2, 2])), "must not decrease"),
    ("offsets-huge", native_batch(trades=trades_tuple([0, 0, 0, 0, 2 ** 62])),
     f"column 'trade price' of symbol 'A' has 2 values where {2 ** 62} are expected"),
    ("offsets-short", native_batch(trades=trades_tuple([0, 1, 2])), "column 'trade offsets' of symbol 'A' has 3 values"),
    ("trades-tuple", native_batch(trades=(np.zeros(5, dtype=np.int64),)), "trades must be a tuple of 5 arrays"),
    ("entry-count", ("A", np.arange(2, dtype=np.int64)), "each symbol's input must be a tuple of 12 entries"),
]


@pytest.mark.parametrize("batch, message", [c[1:] for c in NATIVE_FAILURES], ids=[c[0] for c in NATIVE_FAILURES])
def test_native_column_buffers_of_wrong_type_or_length_are_refused(batch, message):
    fx = native._Features(dumps(SMA))
    with pytest.raises(ValueError) as info:
        fx.build([batch], 2, False)
    assert message in str(info.value)
    columns, rows, data = fx.build([native_batch()], 2, False)  # still builds
    assert rows == ((4, 0, None),)


def test_huge_inputs_build_and_stream_whole():
    n = 2_000_000
    fx = Features(SMA)
    got = fx.build(frame(n), symbol="A", output="numpy")
    assert got["values"].shape == (n, 3)
    assert got["values"][-1, 0] == (100.0 + n - 2 + 100.0 + n - 1) / 2
    streamed = fx.stream(history=False).push_many(frame(n), symbol="A", output="numpy")
    assert np.array_equal(streamed["values"], got["values"][:, :2], equal_nan=True)
    # 20 000 symbols of three rows each: per-symbol work stays per symbol.
    many = pd.DataFrame({"symbol": np.repeat([f"S{i:05d}" for i in range(20_000)], 3),
                         "ts": np.tile(np.arange(3, dtype=np.int64), 20_000), "open": 1.0, "high": 4.0, "low": 0.5,
                         "close": np.tile([1.0, 2.0, 3.0], 20_000), "volume": 1.0})
    built = Features(SMA).build(many)
    assert len(built) == 60_000
    assert built.xs("S19999", level="symbol")["Sma(2)"].tolist()[1:] == [1.5, 2.5]


STREAM_FAILURES = [
    ("candle-str", ("A", "1,2,3"), "candle must be a tuple"),
    ("candle-short", ("A", (1, 1.0, 2.0)), "candle must have 6 values"),
    ("ts-float", ("A", (1.5, 1.0, 2.0, 0.5, 1.0, 1.0)), "candle: ts must be an integer"),
    ("ts-bool", ("A", (True, 1.0, 2.0, 0.5, 1.0, 1.0)), "candle: ts must be an integer"),
    ("ts-huge", ("A", (2 ** 70, 1.0, 2.0, 0.5, 1.0, 1.0)), "candle: ts is beyond the int64 range"),
    ("close-str", ("A", (1, 1.0, 2.0, 0.5, "1", 1.0)), "candle: close must be a number"),
    ("close-huge-int", ("A", (1, 1.0, 2.0, 0.5, 10 ** 400, 1.0)), "candle: close must be a number"),
    ("symbol-int", (5, (1, 1.0, 2.0, 0.5, 1.0, 1.0)), "symbol must be a str"),
    ("reference-str", ("A", (1, 1.0, 2.0, 0.5, 1.0, 1.0), "x"), "reference must be a number"),
]


@pytest.mark.parametrize("args, message", [c[1:] for c in STREAM_FAILURES], ids=[c[0] for c in STREAM_FAILURES])
def test_stream_pushes_of_the_wrong_kind_change_nothing(args, message):
    fx = Features(SMA)
    good = [(t, 100.0 + t, 101.0 + t, 99.0 + t, 100.0 + (t % 3), 5.0) for t in (3, 1, 1, 7)]  # any ts order
    reference = fx.stream()
    want = [reference.push("A", c) for c in good]
    stream = fx.stream()
    got = [stream.push("A", good[0]), stream.push("A", good[1])]
    with pytest.raises(ValueError) as info:
        stream.push(*args)
    assert message in str(info.value)
    got += [stream.push("A", c) for c in good[2:]]
    assert np.array_equal(np.array(got), np.array(want), equal_nan=True)


def test_stream_takes_nan_and_extreme_values_as_a_build_does():
    closes = [1.0, float("nan"), 1e308, -1e308, 0.0, float("inf"), 5.0, 6.0]
    df = frame(len(closes), close=closes, high=1e308, low=-1e308, open=1.0)
    batch = Features(SMA).build(df, symbol="A", output="numpy")["values"][:, :2]
    stream = Features(SMA).stream()
    streamed = np.array([stream.push("A", (int(r.ts), r.open, r.high, r.low, r.close, r.volume))
                         for r in df.itertuples()])
    assert np.array_equal(streamed, batch, equal_nan=True)


# ---- memory exhaustion -----------------------------------------------------------------------

def run_limited(scenario):
    """The outcomes of tests/python/memory_limited.py's scenario, run in a child process."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    child = os.path.join(os.path.dirname(__file__), "memory_limited.py")
    done = subprocess.run([sys.executable, child, scenario], capture_output=True, text=True, env=env, timeout=600)
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout.strip().splitlines()[-1])


@pytest.mark.parametrize("scenario, outcomes", [
    ("commands", {"build": "MemoryError", "labels": "MemoryError", "push_batch": "MemoryError", "held_after": True}),
    ("columnar", {"build": "MemoryError", "rows_after": 200_000, "stream": "MemoryError", "threads": "ok"}),
    ("book_push", {"last": "ok", "failed": True, "changed": []}),
])
def test_what_cannot_get_its_memory_raises_memory_error_and_changes_nothing(scenario, outcomes):
    assert run_limited(scenario) == outcomes
