"""Rules called from several Python threads at once, and from inside their own evaluation."""

import threading
import time

import zanengine as zan

THREADS = 8
CALLS = 2000


def run_threads(work):
    errors = []

    def guarded(index):
        try:
            work(index)
        except BaseException as error:  # reported below, in the test's own thread
            errors.append(error)

    threads = [threading.Thread(target=guarded, args=(i,)) for i in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []


def test_threads_share_rules():
    shared = zan.compile("a * b + c", a=zan.Float, b=zan.Float, c=zan.Float)
    text = zan.compile("UpperCase(s) + IntToStr(n)", s=zan.String, n=zan.Integer)

    def work(index):
        own = zan.compile("x * 2 + index", x=zan.Int64, index=zan.Int64)
        for i in range(CALLS):
            assert shared(a=float(index), b=float(i), c=1.0) == index * i + 1.0
            assert text(s=f"t{index}", n=i) == f"T{index}{i}"
            assert own(x=i, index=index) == 2 * i + index

    run_threads(work)


def test_a_rule_busy_in_a_python_function_serves_other_threads():
    inside = threading.Event()

    @zan.function("PySlowTwice", zan.Int64, [zan.Int64])
    def slow_twice(value):
        inside.set()
        time.sleep(0.0005)  # lets the other threads in while the rule is evaluating
        return 2 * value

    rule = zan.compile("PySlowTwice(x) + 1", x=zan.Int64)

    def work(index):
        for i in range(50):
            assert rule(x=index * 1000 + i) == 2 * (index * 1000 + i) + 1

    run_threads(work)
    assert inside.is_set()


def test_a_python_function_may_call_the_rule_that_calls_it():
    depth = []

    @zan.function("PyCountDown", zan.Int64, [zan.Int64])
    def count_down(value):
        depth.append(value)
        return 0 if value == 0 else 1 + rule(n=value - 1)

    rule = zan.compile("PyCountDown(n)", n=zan.Int64)
    assert rule(n=5) == 5
    assert depth == [5, 4, 3, 2, 1, 0]
    assert rule(n=2) == 2
