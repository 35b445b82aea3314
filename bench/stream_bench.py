"""Live streaming with the common feature set: single pushes per second from Python for one
symbol and for 500, push_many candles per second, memory per symbol, and talipp (PyPI,
bench-only) side by side for the members it has.

    PYTHONPATH=build/python python bench/stream_bench.py [--pushes N]
"""

import argparse
import os
import time

# numpy's BLAS threads would spin on the cores the builds are timed on.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np

from columnar_bench import COMMON, candles
from ostrel_feature_store import Features


def heap_bytes():
    """Bytes in use on the C heap (glibc's mallinfo2), where the native state lives."""
    import ctypes

    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                     "keepcost")]

    libc = ctypes.CDLL("libc.so.6")
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def pushes(fx, symbols, n, history):
    df = candles(n)
    rows = list(zip(df.ts.tolist(), df.open.tolist(), df.high.tolist(), df.low.tolist(), df.close.tolist(),
                    df.volume.tolist()))
    st = fx.stream(history=history)
    names = [f"S{k}" for k in range(symbols)]
    push = st.push
    t = time.perf_counter()
    for i, row in enumerate(rows):
        push(names[i % symbols], row)
    return len(rows) / (time.perf_counter() - t)


def talipp_rate(n):
    try:
        from talipp.indicators import EMA, SMA
    except ImportError:
        return None
    closes = candles(n).close.tolist()
    sma, ema = SMA(20), EMA(20)
    t = time.perf_counter()
    for c in closes:
        sma.add(c)
        ema.add(c)
    return n / (time.perf_counter() - t)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pushes", type=int, default=500_000)
    args = parser.parse_args()
    fx = Features({"universe": ["S0"], "features": COMMON})
    two = Features({"universe": ["S0"], "features": COMMON[:2]})
    n = args.pushes
    print(f"common set of {len(COMMON)} columns")
    print(f"single pushes, 1 symbol:    {pushes(fx, 1, n, True):12,.0f} /s")
    print(f"single pushes, 500 symbols: {pushes(fx, 500, n, True):12,.0f} /s")
    print(f"single pushes, no history:  {pushes(fx, 1, n, False):12,.0f} /s")
    print(f"Sma(20)+Ema(20) pushes:     {pushes(two, 1, n, False):12,.0f} /s")
    rate = talipp_rate(min(n, 200_000))
    if rate:
        print(f"talipp Sma(20)+Ema(20):     {rate:12,.0f} candles/s")

    big = candles(1_000_000)
    st = fx.stream(history=False)
    t = time.perf_counter()
    for lo in range(0, len(big), 100_000):
        st.push_many(big.iloc[lo:lo + 100_000], symbol="S0")
    print(f"push_many, chunks of 100,000: {len(big) / (time.perf_counter() - t):12,.0f} candles/s")

    for history in (False, True):
        before = heap_bytes()
        st = fx.stream(history=history)
        row = (1_600_000_000_000, 100.0, 101.0, 99.0, 100.5, 10.0)
        for k in range(2000):
            for _ in range(100):
                st.push(f"M{k}", row)
        per = (heap_bytes() - before) / 2000
        print(f"memory per symbol after 100 steps, history={history}: {per / 1024:.1f} KiB"
              + (" (history grows by 49 bytes per candle-only step)" if history else ""))


if __name__ == "__main__":
    main()
