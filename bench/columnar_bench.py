"""The common feature set on 1,000,000 candles: DataFrame to DataFrame through the columnar API,
side by side in one process with TA-Lib's functions on the same numpy arrays and with the JSON
command path. Prints best-of-N wall times and ratios.

    PYTHONPATH=build/python python bench/columnar_bench.py [--candles N] [--repeat R] [--no-json]

TA-Lib (PyPI `ta-lib`) is a bench-only dependency; without it those rows are skipped.
"""

import argparse
import json
import os
import time

# numpy's BLAS threads would spin on the cores the builds are timed on.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np
import pandas as pd

from ostrel_feature_store import Features, FeatureStore

COMMON = [
    {"kind": "indicator", "name": "Sma", "params": [20]},
    {"kind": "indicator", "name": "Ema", "params": [20]},
    {"kind": "indicator", "name": "Rsi", "params": [14]},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "upper"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "middle"},
    {"kind": "indicator", "name": "BollingerBands", "params": [20, 2], "field": "lower"},
    {"kind": "indicator", "name": "Atr", "params": [14]},
    {"kind": "indicator", "name": "MacdIndicator", "params": [12, 26, 9], "field": "macd"},
    {"kind": "indicator", "name": "MacdIndicator", "params": [12, 26, 9], "field": "signal"},
    {"kind": "indicator", "name": "MacdIndicator", "params": [12, 26, 9], "field": "histogram"},
    {"kind": "indicator", "name": "Stochastic", "params": [14, 3, 3], "field": "k"},
    {"kind": "indicator", "name": "Stochastic", "params": [14, 3, 3], "field": "d"},
    {"kind": "indicator", "name": "Cci", "params": [20]},
    {"kind": "indicator", "name": "Mfi", "params": [14]},
    {"kind": "indicator", "name": "WilliamsR", "params": [14]},
]


def candles(n, symbols=("A",), seed=7):
    rng = np.random.default_rng(seed)
    parts = []
    for k, sym in enumerate(symbols):
        close = 100 * np.exp(np.cumsum(rng.normal(0, 0.001, n)))
        spread = np.abs(rng.normal(0, 0.002, n)) * close
        open_ = np.concatenate(([close[0]], close[:-1]))
        parts.append(pd.DataFrame({
            "symbol": sym, "ts": 1_600_000_000_000 + 60_000 * np.arange(n, dtype=np.int64), "open": open_,
            "high": np.maximum(open_, close) + spread, "low": np.minimum(open_, close) - spread, "close": close,
            "volume": rng.uniform(100, 1000, n)}))
    return pd.concat(parts, ignore_index=True) if len(parts) > 1 else parts[0].drop(columns="symbol")


def best(fn, repeat):
    return race({None: fn}, repeat)[None]


def race(fns, repeat):
    """Best wall time of each function, run in turns (one call of each per round), so that a
    burst of other work on the shared machine slows every contender alike."""
    times = {name: float("inf") for name in fns}
    for _ in range(repeat):
        for name, fn in fns.items():
            t = time.perf_counter()
            fn()
            times[name] = min(times[name], time.perf_counter() - t)
    return times


def talib_set(df):
    import talib

    o, h, l, c, v = (df[k].to_numpy() for k in ("open", "high", "low", "close", "volume"))
    return {
        "Sma": lambda: talib.SMA(c, 20),
        "Ema": lambda: talib.EMA(c, 20),
        "Rsi": lambda: talib.RSI(c, 14),
        "BollingerBands": lambda: talib.BBANDS(c, 20, 2, 2),
        "Atr": lambda: talib.ATR(h, l, c, 14),
        "MacdIndicator": lambda: talib.MACD(c, 12, 26, 9),
        "Stochastic": lambda: talib.STOCH(h, l, c, 14, 3, 0, 3, 0),
        "Cci": lambda: talib.CCI(h, l, c, 20),
        "Mfi": lambda: talib.MFI(h, l, c, v, 14),
        "WilliamsR": lambda: talib.WILLR(h, l, c, 14),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--candles", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--no-json", action="store_true")
    args = parser.parse_args()
    n = args.candles
    df = candles(n)
    spec = {"universe": ["A"], "features": COMMON}
    fx = Features(spec)

    print(f"{n} candles, common set of {len(COMMON)} columns, best of {args.repeat}")
    # The engine alone: the same build with the input already converted and the output unwrapped.
    from ostrel_feature_store import _columnar
    batches = [b.native() for b in _columnar.symbol_batches(df, default_symbol="A")]
    two = candles(n // 2, symbols=("A", "B"))
    pair = f"2 symbols x {n // 2}, columnar"
    from ostrel_feature_store import _frames
    result = fx._native.build(batches, 1, False)
    rows = race({
        "columnar ends: in (DataFrame to column buffers)":
            lambda: [b.native() for b in _columnar.symbol_batches(df, default_symbol="A")],
        "columnar ends: out (result buffers to DataFrame)":
            lambda: _frames.assemble(_columnar.symbol_batches(df, default_symbol="A"), result, "pandas"),
        "columnar, threads=1": lambda: fx.build(df, threads=1),
        "columnar, threads=2": lambda: fx.build(df, threads=2),
        "engine only, threads=1": lambda: fx._native.build(batches, 1, False),
        f"{pair}, threads=1": lambda: fx.build(two, threads=1),
        f"{pair}, threads=2": lambda: fx.build(two, threads=2),
    }, args.repeat)

    per_member = {}
    try:
        funcs = talib_set(df)
        for name, fn in funcs.items():
            one = Features({"universe": ["A"], "features": [f for f in COMMON if f["name"] == name]})
            b1 = [b.native() for b in _columnar.symbol_batches(df, default_symbol="A")]
            t = race({"talib": fn, "engine": lambda: one._native.build(b1, 1, False)}, args.repeat)
            per_member[name] = [t["talib"], t["engine"]]
        rows["TA-Lib, all ten functions"] = sum(t[0] for t in per_member.values())
    except ImportError:
        print("(TA-Lib not installed: pip install ta-lib)")

    if not args.no_json:
        doc = {"cmd": "build_batch", "data": {"A": df[["ts", "open", "high", "low", "close", "volume"]]
                                              .to_numpy().tolist()}}
        for row in doc["data"]["A"]:
            row[0] = int(row[0])
        t = time.perf_counter()
        text = json.dumps(doc)
        rows["JSON: json.dumps of the command"] = time.perf_counter() - t
        store = FeatureStore(json.dumps(spec))
        t = time.perf_counter()
        out = store.command(text)
        rows["JSON: build_batch command"] = min(time.perf_counter() - t, best(lambda: store.command(text), 2))
        t = time.perf_counter()
        json.loads(out)
        rows["JSON: json.loads of the frame"] = time.perf_counter() - t

    width = max(map(len, rows))
    for name, secs in rows.items():
        print(f"{name:<{width}}  {secs * 1000:9.1f} ms")
    engine = rows["engine only, threads=1"]
    ends = rows["columnar ends: in (DataFrame to column buffers)"] + rows["columnar ends: out (result buffers to DataFrame)"]
    print(f"columnar ends (in + out) add {100 * ends / engine:.1f} % to the engine's time; "
          f"whole columnar build / engine: {100 * (rows['columnar, threads=1'] / engine - 1):+.1f} %")
    print(f"threads=2 speed-up, 1 symbol: {rows['columnar, threads=1'] / rows['columnar, threads=2']:.2f}x; "
          f"2 symbols: {rows[f'2 symbols x {n // 2}, columnar, threads=1'] / rows[f'2 symbols x {n // 2}, columnar, threads=2']:.2f}x")
    if per_member:
        print("\nper member, engine (one thread) / TA-Lib:")
        for name, (ta, ours) in per_member.items():
            print(f"  {name:<15} TA-Lib {ta * 1000:7.1f} ms  engine {ours * 1000:7.1f} ms  ratio {ours / ta:5.2f}")
        print(f"common set: engine {engine * 1000:.1f} ms / TA-Lib {rows['TA-Lib, all ten functions'] * 1000:.1f} ms"
              f" = {engine / rows['TA-Lib, all ten functions']:.2f}")
        if "JSON: build_batch command" in rows:
            print(f"build_batch end to end / TA-Lib: {rows['JSON: build_batch command'] / rows['TA-Lib, all ten functions']:.1f}")


if __name__ == "__main__":
    main()
