"""Writes the bundled sample data under data/: hourly candles of four symbols with a reference
index and derivatives columns (one CSV per symbol), order books and trades per symbol, and a
market-wide cross-section, all from a fixed seed.

    python tools/make_sample_data.py [DATA_DIR]
"""

import csv
import math
import random
import sys
from pathlib import Path

import pyarrow as pa
import pyarrow.parquet as pq

SYMBOLS = {"ADA": 0.45, "BTC": 42000.0, "ETH": 2300.0, "SOL": 95.0}
CANDLES = 360
START_MS = 1_704_067_200_000  # 2024-01-01T00:00:00Z
STEP_MS = 3_600_000
DERIVS = ("funding_rate", "mark_price", "index_price", "futures_price", "open_interest", "long_size", "short_size",
          "taker_buy_volume", "taker_sell_volume", "long_liquidation", "short_liquidation")


def sig(x, digits=6):
    """x with `digits` significant digits, so the files stay short."""
    if x == 0:
        return 0.0
    return round(x, digits - 1 - int(math.floor(math.log10(abs(x)))))


def index_series(rnd):
    """The reference: a market index that every symbol partly follows."""
    level, out = 1000.0, []
    for _ in range(CANDLES):
        level *= math.exp(rnd.gauss(0.0001, 0.006))
        out.append(level)
    return out


def symbol_rows(rnd, symbol, start_price, index):
    beta = rnd.uniform(0.6, 1.4)
    price, funding, oi = start_price, 0.0001, start_price * 5e3
    candles, books, trades = [], [], []
    for i in range(CANDLES):
        ts = START_MS + i * STEP_MS
        market = math.log(index[i] / index[i - 1]) if i else 0.0
        # A slow cycle on top of the market gives trends and reversals to look at.
        drift = 0.002 * math.sin(i / 40 + len(symbol))
        o = price
        c = o * math.exp(beta * market + drift + rnd.gauss(0, 0.008))
        h = max(o, c) * (1 + abs(rnd.gauss(0, 0.004)))
        low = min(o, c) * (1 - abs(rnd.gauss(0, 0.004)))
        v = rnd.uniform(200, 2000) * (1 + 20 * abs(c / o - 1))
        price = c
        funding = 0.8 * funding + 0.2 * rnd.gauss(0.0001, 0.0003)
        oi *= math.exp(rnd.gauss(0, 0.01))
        buy = v * rnd.uniform(0.3, 0.7)
        row = {"ts": ts, "open": sig(o), "high": sig(h), "low": sig(low), "close": sig(c), "volume": round(v, 1),
               "reference": sig(index[i]),
               "funding_rate": sig(funding, 4), "mark_price": sig(c * (1 + rnd.gauss(0, 3e-4))),
               "index_price": sig(c * (1 + rnd.gauss(0, 2e-4))), "futures_price": sig(c * 1.0012),
               "open_interest": round(oi, 1), "long_size": round(rnd.uniform(40, 60), 2),
               "short_size": round(rnd.uniform(40, 60), 2), "taker_buy_volume": round(buy, 1),
               "taker_sell_volume": round(v - buy, 1), "long_liquidation": round(rnd.expovariate(1) * 3, 2),
               "short_liquidation": round(rnd.expovariate(1) * 3, 2)}
        candles.append(row)
        tick = sig(c * 2e-4, 2)
        mid = sig(c)
        for level in range(3):
            books.append((symbol, ts, "bid", sig(mid - tick * (level + 0.5)), round(rnd.uniform(0.5, 20), 2)))
        for level in range(3):
            books.append((symbol, ts, "ask", sig(mid + tick * (level + 0.5)), round(rnd.uniform(0.5, 20), 2)))
        for k in range(rnd.randint(1, 4)):
            side = rnd.choice(("buy", "sell"))
            p = sig(mid + tick * 0.5) if side == "buy" else sig(mid - tick * 0.5)
            trades.append((symbol, ts, p, round(rnd.uniform(0.01, 5), 3), side, ts + 60_000 * (k + 1)))
    return candles, books, trades


def sections(rnd, index):
    """One cross-section of twelve market members per hour, shared by every symbol."""
    rows = []
    for i in range(CANDLES):
        ts = START_MS + i * STEP_MS
        market = math.log(index[i] / index[i - 1]) if i else 0.0
        for _ in range(12):
            change = market + rnd.gauss(0, 0.01)
            rows.append((ts, ts, sig(change, 4), round(rnd.uniform(100, 5000), 1), rnd.random() < 0.06 + 4 * max(change, 0),
                         rnd.random() < 0.06 + 4 * max(-change, 0)))
    return rows


def main(out=Path(__file__).resolve().parent.parent / "data"):
    rnd = random.Random(20240101)
    index = index_series(rnd)
    (out / "candles").mkdir(parents=True, exist_ok=True)
    books, trades = [], []
    for symbol, start in SYMBOLS.items():
        candles, b, t = symbol_rows(rnd, symbol, start, index)
        books += b
        trades += t
        with open(out / "candles" / f"{symbol}.csv", "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=list(candles[0]), lineterminator="\n")
            w.writeheader()
            w.writerows(candles)
    columns = lambda rows, names: {n: [r[k] for r in rows] for k, n in enumerate(names)}  # noqa: E731
    pq.write_table(pa.table(columns(books, ("symbol", "ts", "side", "price", "size"))), out / "books.parquet",
                   compression="zstd")
    pq.write_table(pa.table(columns(trades, ("symbol", "ts", "price", "size", "side", "timestamp"))),
                   out / "trades.parquet", compression="zstd")
    pq.write_table(pa.table(columns(sections(rnd, index),
                                    ("ts", "timestamp", "change", "volume", "new_high", "new_low"))),
                   out / "sections.parquet", compression="zstd")


if __name__ == "__main__":
    main(*(Path(a) for a in sys.argv[1:]))
