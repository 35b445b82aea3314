"""Candles per second of the Dask build on a LocalCluster of one and of two worker processes
(one thread each), with and without scaling, beside the single-process columnar build.

    PYTHONPATH=build/python python bench/dask_bench.py [--symbols 200] [--candles 100000]

The input is made on the workers and persisted before the clock starts: partitioned by symbol
with known divisions (no shuffle), and partitioned by time (every partition holds a stretch of
every symbol, so the build shuffles first). The output is consumed partition by partition
(rows counted), as a writer would.
"""

import argparse
import time

import numpy as np
import pandas as pd

from columnar_bench import COMMON

SPEC = {"universe": ["S0000"], "features": COMMON, "labels": [{"kind": "forward_return", "horizon": 10}]}


def symbol_name(k):
    return f"S{k:04d}"


def symbol_candles(k, n, start=0, stop=None):
    """Candles start..stop of symbol k's random walk of n candles, the same whatever the slice:
    each quantity has its own generator, drawn only up to `stop`."""
    stop = n if stop is None else stop
    close = 100 * np.exp(np.cumsum(np.random.default_rng([k, 0]).normal(0, 0.001, stop)))
    spread = np.abs(np.random.default_rng([k, 1]).normal(0, 0.002, stop)) * close
    volume = np.random.default_rng([k, 2]).uniform(100, 1000, stop)
    open_ = np.concatenate((close[:1], close[:-1]))
    s = slice(start, stop)
    return pd.DataFrame({
        "symbol": symbol_name(k), "ts": 1_600_000_000_000 + 60_000 * np.arange(start, stop, dtype=np.int64),
        "open": open_[s], "high": (np.maximum(open_, close) + spread)[s], "low": (np.minimum(open_, close) - spread)[s],
        "close": close[s], "volume": volume[s]})


def by_symbol(symbols, n):
    return pd.concat([symbol_candles(k, n) for k in symbols], ignore_index=True).set_index("symbol")


def by_time(span, symbols, n):
    return pd.concat([symbol_candles(k, n, *span) for k in range(symbols)], ignore_index=True)


def inputs(symbols, n, partitions):
    import dask.dataframe as dd

    groups = [list(g) for g in np.array_split(np.arange(symbols), partitions)]
    divisions = [symbol_name(g[0]) for g in groups] + [symbol_name(symbols - 1)]
    symbol_parts = dd.from_map(by_symbol, groups, args=[n], meta=by_symbol([0], 0), divisions=divisions)
    bounds = np.linspace(0, n, partitions + 1).astype(int)
    time_parts = dd.from_map(by_time, list(zip(bounds[:-1], bounds[1:])), args=[symbols, n],
                             meta=by_time((0, 0), 1, 0))
    return {"partitioned by symbol": symbol_parts, "partitioned by time (shuffle)": time_parts}


def timed(fn):
    t = time.perf_counter()
    out = fn()
    return time.perf_counter() - t, out


def single_process(symbols, n, report):
    from ostrel_feature_store import Features

    df = by_symbol(range(symbols), n).reset_index()
    for threads in (1, 2):
        for scaling in (None, "z_score", "min_max"):
            spec = dict(SPEC, scaling=scaling) if scaling else SPEC
            secs, frame = timed(lambda: Features(spec).build(df, threads=threads))
            report(f"single process, threads={threads}", scaling, secs, len(frame), None)
            del frame


SCALING_TASKS = ("_partial_stats", "_pool", "_running_sums", "_running_squares", "_mean", "_min_max_params",
                 "_z_score_params", "_apply")


def task_share(stream):
    """The scaling tasks' share of the compute time of all tasks."""
    total = scaling = 0.0
    for task in stream:
        secs = sum(s["stop"] - s["start"] for s in task["startstops"] if s["action"] == "compute")
        total += secs
        key = task["key"][0] if isinstance(task["key"], tuple) else task["key"]
        if str(key).startswith(SCALING_TASKS):
            scaling += secs
    return scaling / total if total else 0.0


def on_cluster(workers, symbols, n, partitions, repeat, report):
    from dask.distributed import Client, LocalCluster, get_task_stream, wait

    from ostrel_feature_store.dask import build

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        for name, ddf in inputs(symbols, n, partitions).items():
            ddf = ddf.persist()
            wait(ddf)
            for scaling in (None, "z_score", "min_max"):
                spec = dict(SPEC, scaling=scaling) if scaling else SPEC
                best = None
                for _ in range(repeat):
                    with get_task_stream() as stream:
                        secs, count = timed(lambda: build(ddf, spec).map_partitions(len).sum().compute())
                    if best is None or secs < best[0]:
                        best = (secs, task_share(stream.data))
                report(f"dask, {workers} worker{'s' if workers > 1 else ''}, {name}", scaling, best[0], count,
                       best[1] if scaling else None)
            del ddf
            client.run(lambda: __import__("gc").collect())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--symbols", type=int, default=200)
    parser.add_argument("--candles", type=int, default=100_000, help="per symbol")
    parser.add_argument("--partitions", type=int, default=20)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--no-single", action="store_true")
    args = parser.parse_args()
    total = args.symbols * args.candles
    print(f"{args.symbols} symbols x {args.candles} candles = {total} candles, {len(COMMON)} feature columns and "
          f"one label, {args.partitions} partitions")
    plain = {}
    print(f"{'run':<47}  scaling   seconds  candles/s   scaling share: of wall time, of task time", flush=True)

    def report(name, scaling, secs, count, task_part):
        assert count == total, (name, scaling, count)
        if scaling is None:
            plain[name] = secs
        share = "" if scaling is None else f"{100 * max(0.0, secs - plain[name]) / secs:5.1f} %"
        if task_part is not None:
            share += f"   {100 * task_part:5.1f} %"
        print(f"{name:<47}  {scaling or 'none':<8} {secs:8.2f}  {total / secs:10,.0f}   {share}", flush=True)

    if not args.no_single:
        single_process(args.symbols, args.candles, report)
    for workers in (1, 2):
        on_cluster(workers, args.symbols, args.candles, args.partitions, args.repeat, report)

if __name__ == "__main__":
    main()
