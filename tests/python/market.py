"""Deterministic market data with every feed, and a feature set that reads each of them.

Shared by the end-to-end tests: the same series go through the command interface, the
columnar API and the stream, so their frames can be compared cell for cell.
"""

import math
import random

# One feature per input kind and feed, named outputs, aliases, price and microstructure features.
WIDE_FEATURES = [
    {"kind": "price", "field": "close"},
    {"kind": "price", "field": "volume"},
    {"kind": "indicator", "name": "Sma", "params": [10]},
    {"kind": "indicator", "name": "Ema", "params": [10]},
    {"kind": "indicator", "name": "Kama", "params": [10, 2, 30]},
    {"kind": "indicator", "name": "MedianMa", "params": [5]},
    {"kind": "indicator", "name": "Rsi", "params": [14]},
    {"kind": "indicator", "name": "KRatio", "params": [5]},
    {"kind": "indicator", "name": "Mama", "params": [0.5, 0.05], "field": "fama"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "upper"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "lower"},
    {"kind": "indicator", "name": "Bollinger", "params": [20, 2], "field": "stddev"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "no_such_output"},
    {"kind": "indicator", "name": "MacdIndicator", "params": [12, 26, 9]},
    {"kind": "indicator", "name": "Macd", "params": [12, 26, 9], "field": "histogram"},
    {"kind": "indicator", "name": "Atr", "params": [14]},
    {"kind": "indicator", "name": "Vwap"},
    {"kind": "indicator", "name": "Stochastic", "params": [14, 3], "field": "k"},
    {"kind": "indicator", "name": "Stochastic", "params": [14, 3], "field": "d"},
    {"kind": "indicator", "name": "Adx", "params": [14], "field": "adx"},
    {"kind": "indicator", "name": "Cci", "params": [20]},
    {"kind": "indicator", "name": "Mfi", "params": [14]},
    {"kind": "indicator", "name": "WilliamsR", "params": [14]},
    {"kind": "indicator", "name": "Kvo", "params": [5, 10]},
    {"kind": "indicator", "name": "SuperTrend", "params": [10, 3], "field": "direction"},
    {"kind": "indicator", "name": "TdSequential", "params": [4, 9, 2, 13], "field": "setup"},
    {"kind": "indicator", "name": "Beta", "params": [20]},
    {"kind": "indicator", "name": "PearsonCorrelation", "params": [20]},
    {"kind": "indicator", "name": "SpreadBollingerBands", "params": [20, 2], "field": "percent_b"},
    {"kind": "indicator", "name": "EstimatedLeverageRatio"},
    {"kind": "indicator", "name": "FundingRate"},
    {"kind": "indicator", "name": "FundingRateZScore", "params": [10]},
    {"kind": "indicator", "name": "OpenInterestDelta"},
    {"kind": "indicator", "name": "Microprice"},
    {"kind": "indicator", "name": "OrderBookImbalanceTopN", "params": [3]},
    {"kind": "indicator", "name": "QuotedSpread"},
    {"kind": "indicator", "name": "SignedVolume"},
    {"kind": "indicator", "name": "CumulativeVolumeDelta"},
    {"kind": "indicator", "name": "Vpin", "params": [5, 4]},
    {"kind": "indicator", "name": "TradeImbalance", "params": [10]},
    {"kind": "microstructure", "metric": "KylesLambda", "params": [10]},
    {"kind": "microstructure", "metric": "EffectiveSpread"},
    {"kind": "indicator", "name": "AdvanceDecline"},
    {"kind": "indicator", "name": "Trin"},
    {"kind": "indicator", "name": "McClellanOscillator"},
]

LABELS = [
    {"kind": "forward_return", "horizon": 5},
    {"kind": "forward_return", "horizon": 3, "log": True},
    {"kind": "triple_barrier", "horizon": 10, "up": 0.02, "down": 0.02},
]


def spec(features=WIDE_FEATURES, universe=("A",), **extra):
    return {"universe": list(universe), "features": list(features), **extra}


def _r(x, digits=4):
    return round(x, digits)


def series(seed, n, start_ts=1_700_000_000_000, step_ms=60_000, flat_from=None, flat_len=0):
    """One symbol's SeriesDoc: candles and every feed, values rounded so their texts are short.

    A flat stretch (equal candles, zero volume) starts at `flat_from` when given.
    """
    rnd = random.Random(seed)
    close = 100.0 + seed
    ref = 50.0 + seed / 2
    candles, reference, derivs, books, trades, sections = [], [], [], [], [], []
    for i in range(n):
        ts = start_ts + i * step_ms
        flat = flat_from is not None and flat_from <= i < flat_from + flat_len
        if flat:
            o = h = low = c = close
            v = 0.0
        else:
            o = close
            c = _r(max(1.0, close * (1 + rnd.gauss(0, 0.01))))
            h = _r(max(o, c) * (1 + abs(rnd.gauss(0, 0.004))))
            low = _r(min(o, c) * (1 - abs(rnd.gauss(0, 0.004))))
            v = _r(rnd.uniform(100, 2000), 2)
        close = c
        candles.append([ts, o, h, low, c, v])
        ref = _r(max(1.0, ref * (1 + rnd.gauss(0, 0.008))))
        reference.append([ts, ref, ref, ref, ref, 0])
        mark = _r(c * (1 + rnd.gauss(0, 0.0005)))
        derivs.append({
            "funding_rate": _r(rnd.gauss(0.0001, 0.0002), 6), "mark_price": mark, "index_price": _r(c),
            "futures_price": _r(c * 1.001), "open_interest": _r(rnd.uniform(1e5, 2e5), 1),
            "long_size": _r(rnd.uniform(1, 100), 2), "short_size": _r(rnd.uniform(1, 100), 2),
            "taker_buy_volume": _r(rnd.uniform(0, 500), 2), "taker_sell_volume": _r(rnd.uniform(0, 500), 2),
            "long_liquidation": _r(rnd.uniform(0, 5), 2), "short_liquidation": _r(rnd.uniform(0, 5), 2),
            "timestamp": ts,
        })
        spread = _r(c * 0.0005 + 0.01)
        bid = _r(c - spread / 2)
        ask = _r(c + spread / 2)
        books.append({
            "bids": [[_r(bid - k * 0.05), _r(rnd.uniform(0.5, 10), 2)] for k in range(4)],
            "asks": [[_r(ask + k * 0.05), _r(rnd.uniform(0.5, 10), 2)] for k in range(4)],
        })
        step_trades = []
        for k in range(rnd.randint(0, 4)):
            side = rnd.choice(["buy", "sell"])
            step_trades.append({"price": _r(ask if side == "buy" else bid), "size": _r(rnd.uniform(0.01, 3), 3),
                                "side": side, "timestamp": ts + k})
        trades.append(step_trades)
        members = [{"change": _r(rnd.gauss(0, 0.02), 5), "volume": _r(rnd.uniform(10, 1000), 1),
                    "new_high": rnd.random() < 0.1, "new_low": rnd.random() < 0.1} for _ in range(6)]
        sections.append({"timestamp": ts, "members": members})
    return {"candles": candles, "reference": reference, "derivs": derivs, "books": books, "trades": trades,
            "sections": sections}


def universe(symbols=("A", "B"), n=120):
    """Series for several symbols; the second has a flat stretch with zero volume."""
    return {s: series(seed=11 * (k + 1), n=n, flat_from=40 if k == 1 else None, flat_len=25)
            for k, s in enumerate(symbols)}


def rounded(v):
    """A value as the text writers round it (half away from zero at eight decimals)."""
    if v is None or not math.isfinite(v):
        return None
    q = v / 1e-8
    r = math.trunc(q)
    if abs(q - r) >= 0.5:
        r += math.copysign(1.0, q)
    return r * 1e-8
