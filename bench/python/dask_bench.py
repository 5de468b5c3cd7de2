"""zanengine.dask.evaluate of one rule over a 20-million-row frame on LocalClusters of 1, 2 and
4 worker processes (one thread each).

    ./run python bench/python/dask_bench.py [--rows N] [--partitions N] [--repeat N]

The frame's partitions are made on the workers and kept there (persist), so that what is timed
is the evaluation: the rule's result persisted on the cluster, the best of --repeat rounds. The
rule is the peer harness's pred over two text and two integer columns. The figure is the
4-worker time over the 1-worker time (target: at most 0.4). Nothing is pinned: each cluster's
processes use whatever CPUs the machine gives them.
"""

import argparse
import os
import pathlib
import time
import warnings

import numpy as np
import pandas as pd
import dask
import dask.dataframe as dd
import distributed

import zanengine as zan
import zanengine.dask

PRED = "((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 1.5) Or (c < 2))"


def partition(index, rows):
    """One partition, made where it is computed (its texts share four str objects)."""
    rng = np.random.default_rng(index)
    return pd.DataFrame({
        "s1": rng.choice(np.array(["MOW", "LED", "KZN", "SVO"], dtype=object), rows),
        "s2": rng.choice(np.array(["RU", "DE", "FR"], dtype=object), rows),
        "a": rng.integers(0, 4, rows),
        "c": rng.integers(0, 4, rows),
    }, index=pd.RangeIndex(index * rows, (index + 1) * rows))


def run(workers, args):
    per_partition = args.rows // args.partitions
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        meta = partition(0, 0)
        parts = [dask.delayed(partition)(i, per_partition) for i in range(args.partitions)]
        frame = dd.from_delayed(parts, meta=meta).persist()
        distributed.wait(frame)
        # A round before the timed ones brings the package into the workers.
        best = float("inf")
        for round_ in range(args.repeat + 1):
            # Each round's rule is its own (the text padded with blanks), so that no round finds
            # the result of one before it still on the cluster.
            rule = zan.compile(PRED + " " * round_, s1=zan.String, s2=zan.String, a=zan.Int64, c=zan.Int64)
            start = time.perf_counter()
            result = zanengine.dask.evaluate(frame, rule).persist()
            distributed.wait(result)
            if round_ > 0:
                best = min(best, time.perf_counter() - start)
            true_rows = int(result.sum().compute())
            del result
        assert 0 < true_rows < args.rows
        return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=20_000_000)
    parser.add_argument("--partitions", type=int, default=32)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    # The worker processes import the package from where this one does.
    package = str(pathlib.Path(zan.__file__).resolve().parents[1])
    os.environ["PYTHONPATH"] = os.pathsep.join([package] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])
    times = {workers: run(workers, args) for workers in (1, 2, 4)}
    print(f"pred over {args.rows:,} rows in {args.partitions} partitions")
    for workers, seconds in times.items():
        print(f"  {workers} worker process(es)   {seconds * 1e3:9.1f} ms   ratio to 1 worker {seconds / times[1]:5.2f}")
    print(f"  ratio 4 workers / 1 worker {times[4] / times[1]:.2f}   (target: at most 0.4)")


if __name__ == "__main__":
    main()
