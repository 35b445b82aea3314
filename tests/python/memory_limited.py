"""Run by test_reliability.py in a child process: commands and builds under a lowered address-space
limit. `python memory_limited.py SCENARIO` prints the outcomes as JSON. Each scenario runs in a
fresh process: memory an earlier one freed would serve the next without new address space."""

import json
import resource
import sys

import numpy as np
import pandas as pd

from ostrel_feature_store import Features, FeatureStore


def vm_size():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmSize")


def limited(headroom_mib, call):
    """The outcome of `call` with only `headroom_mib` more address space than the process holds."""
    resource.setrlimit(resource.RLIMIT_AS, (vm_size() + headroom_mib * 2**20, resource.RLIM_INFINITY))
    try:
        call()
        return "ok"
    except MemoryError:
        return "MemoryError"
    except BaseException as e:  # the fault exception included: it must not be what comes
        return f"{type(e).__name__}: {e}"
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


N = 200_000
SMALL = {"universe": ["A"], "features": [{"kind": "price", "field": "close"}]}
# 400 feature columns of 200 000 rows: 640 MB of values alone.
WIDE = dict(SMALL, features=[{"kind": "indicator", "name": "Sma", "params": [k]} for k in range(2, 402)])


def commands():
    results = {}
    candles = [[t, 100.0, 101.0, 99.0, 100.0 + t % 7, 5.0] for t in range(N)]
    store = FeatureStore(json.dumps(SMALL))
    store.command(json.dumps({"cmd": "push_batch", "symbol": "A", "candles": candles}))
    held = store.command('{"cmd":"build","format":"csv"}')
    store.command(json.dumps({"cmd": "set_spec", "spec": WIDE}))
    results["build"] = limited(300, lambda: store.command('{"cmd":"build"}'))
    results["labels"] = limited(300, lambda: store.command('{"cmd":"labels"}'))
    store.command(json.dumps({"cmd": "set_spec", "spec": SMALL}))
    big_push = json.dumps({"cmd": "push_batch", "symbol": "A", "candles": candles * 20})
    results["push_batch"] = limited(300, lambda: store.command(big_push))
    results["held_after"] = store.command('{"cmd":"build","format":"csv"}') == held
    return results


def columnar():
    results = {}
    df = pd.DataFrame({"ts": np.arange(N, dtype=np.int64), "open": 100.0, "high": 101.0, "low": 99.0,
                       "close": 100.0 + np.arange(N) % 7, "volume": 5.0})
    small, wide = Features(SMALL), Features(WIDE)
    results["build"] = limited(300, lambda: wide.build(df, symbol="A", threads=2))
    results["rows_after"] = len(small.build(df, symbol="A", threads=2))
    results["stream"] = limited(300, lambda: wide.stream(history=False).push_many(df, symbol="A"))
    # No room for a worker thread's stack: the build runs on fewer threads, with the same result.
    two = pd.concat([df.head(50).assign(symbol="A"), df.head(50).assign(symbol="B")])
    one_thread = small.build(two, threads=1)
    results["threads"] = limited(2, lambda: small.build(two, threads=2).equals(one_thread) or 1 / 0)
    return results


def book_push():
    """A push whose book cannot be stored, at every limit from "not even read" to "stored": a
    failed push never leaves the candle held without its book."""
    spec = {"universe": ["A"], "features": [{"kind": "indicator", "name": "Microprice"}]}

    def book(levels):
        return {"bids": [[100.0 - k * 1e-4, 1.0] for k in range(levels)], "asks": [[101.0, 1.0]]}

    store = FeatureStore(json.dumps(spec))
    for t in range(3):
        store.command(json.dumps({"cmd": "push", "symbol": "A", "candle": [t, 100, 101, 99, 100, 1],
                                  "feeds": {"orderbook": book(2)}}))
    before = store.command('{"cmd":"build","format":"csv"}')
    big = json.dumps({"cmd": "push", "symbol": "A", "candle": [3, 100, 101, 99, 100, 1],
                      "feeds": {"orderbook": book(1_000_000)}})
    failed, changed, outcome = 0, [], None
    for headroom in range(16, 400, 4):
        outcome = limited(headroom, lambda: store.command(big))
        if outcome != "MemoryError":
            break
        failed += 1
        try:
            after = store.command('{"cmd":"build","format":"csv"}')
        except ValueError as e:
            after = str(e)
        if after != before:
            changed.append(after)
    return {"last": outcome, "failed": failed > 0, "changed": changed[:1]}


if __name__ == "__main__":
    print(json.dumps({"commands": commands, "columnar": columnar, "book_push": book_push}[sys.argv[1]]()))
