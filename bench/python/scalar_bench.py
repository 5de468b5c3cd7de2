"""One scalar call of a compiled rule against Python's own eval of a compiled code object.

    ./run python bench/python/scalar_bench.py [--repeat N] [--number N]
    taskset -c 3 ./run python bench/python/scalar_bench.py     # pinned to one CPU

Both evaluate a * b + c with the keyword values a=1.0, b=2.0, c=3.0: the rule as
rule(a=1.0, b=2.0, c=3.0), Python as eval(code, globals, dict(a=1.0, b=2.0, c=3.0)). The two
are timed alternately in one run, each the best of --repeat rounds of --number calls, and the
ratio is rule / eval (the target is at most 2).
"""

import argparse
import timeit

import zanengine as zan


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--number", type=int, default=500_000)
    args = parser.parse_args()

    rule = zan.compile("a * b + c", a=zan.Float, b=zan.Float, c=zan.Float)
    code = compile("a * b + c", "<rule>", "eval")
    assert rule(a=1.0, b=2.0, c=3.0) == eval(code, {}, dict(a=1.0, b=2.0, c=3.0)) == 5.0

    cases = {
        "rule(a=1.0, b=2.0, c=3.0)": timeit.Timer("rule(a=1.0, b=2.0, c=3.0)", globals={"rule": rule}),
        "eval(code, g, dict(a=1.0, b=2.0, c=3.0))": timeit.Timer(
            "eval(code, g, dict(a=1.0, b=2.0, c=3.0))", globals={"code": code, "g": {}}),
    }
    best = {name: float("inf") for name in cases}
    for _ in range(args.repeat):
        for name, timer in cases.items():
            best[name] = min(best[name], timer.timeit(args.number) / args.number)
    for name, seconds in best.items():
        print(f"{name:44} {seconds * 1e9:8.1f} ns")
    rule_time, eval_time = best.values()
    print(f"{'ratio rule / eval':44} {rule_time / eval_time:8.2f}   (target: at most 2)")


if __name__ == "__main__":
    main()
