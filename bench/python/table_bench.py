"""Rule.evaluate over tables against NumPy's and pandas' own ways of computing the same rows.

    taskset -c 3 ./run python bench/python/table_bench.py [--repeat N] [--rows N] [--pred-rows N]

Two cases, each timed alternately with its peers in one run, each the best of --repeat rounds:

- "a * b + c" on three float64 columns of --rows rows (10 million): rule.evaluate of a dict of
  NumPy arrays and of a DataFrame, numexpr.evaluate("a * b + c") and pandas.eval(..., engine=
  "python"). Targets: rule / numexpr at most 1, pandas.eval / rule at least 3. Where the
  process may use more than one CPU, rule.evaluate(..., threads=N) too, N one a CPU (pandas'
  operators then use numexpr's threads as well, when pandas is set to use numexpr).
- the peer harness's pred, "((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 1.5) Or (c < 2))", over a
  DataFrame of two text and two int64 columns of --pred-rows rows (1 million): rule.evaluate
  against pandas' vectorised comparisons combined with & and | (on the Series, and on their
  NumPy arrays; the faster counts). Target: rule / pandas at most 1.
"""

import argparse
import os
import time

import numpy as np
import numexpr
import pandas as pd

import zanengine as zan


def best_of(cases, repeat):
    """The best time of each case over repeat rounds, the cases run in turn in each round."""
    best = {name: float("inf") for name in cases}
    for _ in range(repeat):
        for name, work in cases.items():
            start = time.perf_counter()
            work()
            best[name] = min(best[name], time.perf_counter() - start)
    return best


def report(title, best):
    print(title)
    for name, seconds in best.items():
        print(f"  {name:58} {seconds * 1e3:9.2f} ms")


def float_case(rows, repeat):
    rng = np.random.default_rng(1)
    a, b, c = (rng.random(rows) for _ in range(3))
    frame = pd.DataFrame({"a": a, "b": b, "c": c})
    arrays = {"a": a, "b": b, "c": c}
    rule = zan.compile("a * b + c", a=zan.Float, b=zan.Float, c=zan.Float)
    expected = a * b + c
    assert np.array_equal(rule.evaluate(arrays), expected)
    assert np.array_equal(rule.evaluate(frame).to_numpy(float), expected)
    assert np.array_equal(numexpr.evaluate("a * b + c"), expected)
    series = {"a": frame.a, "b": frame.b, "c": frame.c}
    cases = {
        "rule.evaluate(dict of numpy arrays)": lambda: rule.evaluate(arrays),
        "rule.evaluate(DataFrame)": lambda: rule.evaluate(frame),
        f"numexpr.evaluate (threads {numexpr.get_num_threads()})": lambda: numexpr.evaluate("a * b + c", local_dict=arrays),
        f"pandas.eval(engine='python') (numexpr: {pd.get_option('compute.use_numexpr')})":
            lambda: pd.eval("a * b + c", engine="python", local_dict=series),
        "DataFrame.eval(engine='python')": lambda: frame.eval("a * b + c", engine="python"),
    }
    cpus = len(os.sched_getaffinity(0))
    if cpus > 1:
        cases[f"rule.evaluate(dict of numpy arrays, threads={cpus})"] = lambda: rule.evaluate(arrays, threads=cpus)
    best = best_of(cases, repeat)
    report(f"a * b + c, {rows:,} float64 rows", best)
    rule_time, frame_time, numexpr_time, pandas_time, frame_eval_time = list(best.values())[:5]
    print(f"  {'ratio rule / numexpr':58} {rule_time / numexpr_time:9.2f}   (target: at most 1)")
    print(f"  {'ratio pandas.eval / rule':58} {pandas_time / rule_time:9.2f}   (target: at least 3)")
    print(f"  {'ratio pandas.eval / rule.evaluate(DataFrame)':58} {pandas_time / frame_time:9.2f}")
    print(f"  {'ratio DataFrame.eval / rule.evaluate(DataFrame)':58} {frame_eval_time / frame_time:9.2f}")
    if cpus > 1:
        threaded_time = list(best.values())[5]
        print(f"  {f'ratio pandas.eval / rule (threads={cpus})':58} {pandas_time / threaded_time:9.2f}")
        print(f"  {f'ratio numexpr / rule (threads={cpus})':58} {numexpr_time / threaded_time:9.2f}")


def pred_case(rows, repeat):
    rng = np.random.default_rng(2)
    frame = pd.DataFrame({
        "s1": rng.choice(np.array(["MOW", "LED", "KZN", "SVO"], dtype=object), rows),
        "s2": rng.choice(np.array(["RU", "DE", "FR"], dtype=object), rows),
        "a": rng.integers(0, 4, rows),
        "c": rng.integers(0, 4, rows),
    })
    rule = zan.compile("((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 1.5) Or (c < 2))",
                       s1=zan.String, s2=zan.String, a=zan.Int64, c=zan.Int64)
    s1, s2, a, c = (frame[name].to_numpy() for name in ("s1", "s2", "a", "c"))

    def with_series():
        return ((frame.s1 == "MOW") | (frame.s2 == "RU")) & ((frame.a >= 1.5) | (frame.c < 2))

    def with_arrays():
        return ((s1 == "MOW") | (s2 == "RU")) & ((a >= 1.5) | (c < 2))

    expected = with_arrays()
    assert np.array_equal(rule.evaluate(frame).to_numpy(bool), expected)
    assert np.array_equal(with_series().to_numpy(), expected)
    best = best_of({
        "rule.evaluate(DataFrame)": lambda: rule.evaluate(frame),
        "pandas: Series comparisons with & and |": with_series,
        "pandas: their NumPy arrays' comparisons with & and |": with_arrays,
    }, repeat)
    report(f"pred, {rows:,} rows of two object text and two int64 columns", best)
    rule_time, series_time, arrays_time = best.values()
    print(f"  {'ratio rule / pandas (Series)':58} {rule_time / series_time:9.2f}")
    print(f"  {'ratio rule / pandas (NumPy arrays)':58} {rule_time / arrays_time:9.2f}")
    print(f"  {'ratio rule / fastest pandas':58} {rule_time / min(series_time, arrays_time):9.2f}   (target: at most 1)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--pred-rows", type=int, default=1_000_000)
    args = parser.parse_args()
    print(f"CPUs this process may use: {sorted(os.sched_getaffinity(0))}")
    float_case(args.rows, args.repeat)
    pred_case(args.pred_rows, args.repeat)


if __name__ == "__main__":
    main()
