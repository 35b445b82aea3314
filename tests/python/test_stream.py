"""Live streaming against the batch build: the same bits at every step."""

import json
import math
import pickle

import numpy as np
import pandas as pd
import pytest

import market
from test_columnar import candle_frame, side_tables
from ostrel_feature_store import Features

SPEC = market.spec()


@pytest.fixture(scope="module")
def universe():
    return market.universe(("A", "B"), n=120)


def step_feeds(s, i):
    return {"reference": s["reference"][i][4], "deriv": s["derivs"][i], "orderbook": s["books"][i],
            "trades": s["trades"][i], "cross_section": s["sections"][i]}


def push_all(stream, universe, steps=None):
    """Rows of pushing every symbol's steps one at a time (symbol by symbol)."""
    rows = {}
    for sym, s in universe.items():
        for i in range(len(s["candles"]) if steps is None else steps):
            rows.setdefault(sym, []).append(stream.push(sym, tuple(s["candles"][i]), **step_feeds(s, i)))
    return rows


def same_bits(a, b):
    return np.asarray(a, dtype=np.float64).tobytes() == np.asarray(b, dtype=np.float64).tobytes()


def test_one_step_at_a_time_equals_the_batch_build(universe):
    fx = Features(SPEC)
    assert fx.stream().columns == fx.feature_columns
    batch = fx.build(candle_frame(universe), **side_tables(universe))
    rows = push_all(fx.stream(), universe)
    for sym in universe:
        assert same_bits(rows[sym], batch.loc[sym].to_numpy()), sym


def test_push_many_in_chunks_equals_single_pushes(universe):
    fx = Features(SPEC)
    frame, tables = candle_frame(universe), side_tables(universe)
    want = push_all(fx.stream(), universe)
    st = fx.stream(threads=2)
    parts = []
    for lo, hi in ((0, 1), (1, 50), (50, 120)):
        chunk = frame[(frame.ts >= frame.ts.min() + lo * 60_000) & (frame.ts < frame.ts.min() + hi * 60_000)]
        keep = {k: t[t.ts.isin(chunk.ts)] for k, t in tables.items()}
        parts.append(st.push_many(chunk, **keep))
    got = pd.concat(parts).sort_index(level="symbol", sort_remaining=False, kind="stable")
    for sym in universe:
        assert same_bits(got.loc[sym].to_numpy(), want[sym]), sym


def test_snapshot_mid_stream_continues_exactly(universe):
    fx = Features(SPEC)
    whole = push_all(fx.stream(), universe)
    st = fx.stream()
    push_all(st, universe, steps=70)
    for restored in (pickle.loads(pickle.dumps(st)), Features(SPEC).stream_from(st.snapshot())):
        for sym, s in universe.items():
            for i in range(70, 120):
                row = restored.push(sym, tuple(s["candles"][i]), **step_feeds(s, i))
                assert same_bits(row, whole[sym][i]), (sym, i)


def test_foreign_or_corrupt_snapshots_are_refused(universe):
    fx = Features(SPEC)
    st = fx.stream()
    push_all(st, universe, steps=10)
    blob = st.snapshot()
    cases = {
        b"": "not a stream snapshot",
        b"garbage": "not a stream snapshot",
        blob[:-7]: "corrupt stream snapshot",
        blob + b"x": "corrupt stream snapshot",
        blob.replace(b"0.2.0", b"9.9.9"): "stream snapshot of version 9.9.9",
    }
    for bad, message in cases.items():
        with pytest.raises(ValueError, match=message):
            fx.stream_from(bad)
    other = Features(market.spec(features=market.WIDE_FEATURES[:3]))
    with pytest.raises(ValueError, match="another feature spec"):
        other.stream_from(blob)
    with pytest.raises(ValueError, match="keeps no history"):
        fx.stream(history=False).snapshot()


def test_bad_records_change_nothing(universe):
    fx = Features(SPEC)
    s = universe["A"]
    want = push_all(fx.stream(), {"A": s})["A"]
    st = fx.stream()
    bad_book = {"bids": [[100, 1], [101, 1]], "asks": [[102, 1]]}
    failures = [
        (dict(step_feeds(s, 5), orderbook=bad_book),
         "data: A: malformed feed entry: invalid order book: bids must be strictly descending in price"),
        (dict(step_feeds(s, 5), trades=None), "SignedVolume needs the trades feed, which this build does not supply"),
        (dict(step_feeds(s, 5), deriv={"funding_rate": 1}), "parse: missing field `mark_price`"),
        (dict(step_feeds(s, 5), trades=[{"price": 1, "size": 1, "side": "BUY"}]),
         "parse: unknown variant `BUY`, expected one of `buy`, `sell`"),
    ]
    got = []
    for i in range(len(s["candles"])):
        if i == 5:
            for feeds, message in failures:
                with pytest.raises(ValueError) as info:
                    st.push("A", tuple(s["candles"][i]), **feeds)
                assert str(info.value) == message
            with pytest.raises(ValueError, match="candle: ts must be an integer"):
                st.push("A", (1.5, 1, 1, 1, 1, 1), **step_feeds(s, i))
        got.append(st.push("A", tuple(s["candles"][i]), **step_feeds(s, i)))
    assert same_bits(got, want)


def test_a_symbol_outside_the_universe_and_warm_up():
    fx = Features({"universe": ["A"], "features": [{"kind": "indicator", "name": "Sma", "params": [2]},
                                                   {"kind": "price", "field": "close"}]})
    st = fx.stream()
    first = st.push("ZZZ", (1, 1.0, 2.0, 0.5, 1.0, 10.0))
    assert math.isnan(first[0]) and first[1] == 1.0
    assert st.push("ZZZ", (2, 1.0, 2.0, 0.5, 3.0, 10.0)) == (2.0, 3.0)
