"""zanengine.dask on a distributed cluster of worker processes, against pandas."""

import os
import pathlib

import pytest

np = pytest.importorskip("numpy")
pd = pytest.importorskip("pandas")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import zanengine as zan  # noqa: E402
import zanengine.dask  # noqa: E402

ROWS = 2_000_000
PARTITIONS = 8
PRED = "((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 15) Or (c < 2))"


def frame(rows, seed=11):
    rng = np.random.default_rng(seed)
    return pd.DataFrame({
        "s1": pd.array(rng.choice(["MOW", "LED", "KZN", None], rows), dtype="string"),
        "s2": rng.choice(np.array(["RU", "DE", "FR"], dtype=object), rows),
        "a": rng.integers(0, 30, rows),
        "c": pd.array(np.where(rng.random(rows) < 0.05, None, rng.integers(0, 5, rows)), dtype="Int64"),
    })


def pandas_pred(df):
    """The rule in pandas, with the engine's nulls: a null text equals nothing, a null integer
    reads as 0 (the engine's default, ANSI nulls off)."""
    c = df.c.fillna(0)
    return (((df.s1 == "MOW").fillna(False) | (df.s2 == "RU")) & ((df.a >= 15) | (c < 2))).astype(bool)


@pytest.fixture(scope="module")
def client():
    # The worker processes import the package from where this one does.
    package = str(pathlib.Path(zan.__file__).resolve().parents[1])
    paths = [package] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    os.environ["PYTHONPATH"] = os.pathsep.join(dict.fromkeys(paths))
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=40) as cluster, distributed.Client(cluster) as client:
        yield client


def test_a_rule_over_partitions_on_worker_processes_matches_pandas(client):
    df = frame(ROWS)
    ddf = dd.from_pandas(df, npartitions=PARTITIONS)
    rule = zan.compile(PRED)
    result = zanengine.dask.evaluate(ddf, rule)
    assert str(result.dtype) == "boolean" and result.npartitions == PARTITIONS
    computed = result.compute()
    assert computed.index.equals(df.index)
    expected = pandas_pred(df)
    assert not computed.isna().any()
    assert (computed.astype(bool) == expected).all()
    assert computed.equals(rule.evaluate(df))
    # Each worker process compiled the rule once, whatever the number of its partitions.
    compiled = client.run(lambda: len(__import__("zanengine")._RESTORED))
    assert sorted(compiled.values()) == [1, 1]


def test_row_errors_reach_the_caller_or_become_nulls(client):
    df = pd.DataFrame({"a": np.arange(100, dtype=np.int64), "b": np.where(np.arange(100) == 63, 0, 1)})
    ddf = dd.from_pandas(df, npartitions=4)
    rule = zan.compile("a div b", a=zan.Int64, b=zan.Int64)
    with pytest.raises(zan.ZanError) as error:
        zanengine.dask.evaluate(ddf, rule).compute()
    assert (error.value.message, error.value.row, error.value.position) == ("Divide by Zero", 63 - 50, 2)
    nulls = zanengine.dask.evaluate(ddf, rule, errors="null").compute()
    assert nulls.isna().tolist() == [i == 63 for i in range(100)]


def test_types_come_from_the_meta():
    ddf = dd.from_pandas(pd.DataFrame({"x": [1.0, 2.0], "s": ["a", "b"]}), npartitions=1)
    assert str(zanengine.dask.evaluate(ddf, zan.compile("x * 2")).dtype) == "Float64"
    assert str(zanengine.dask.evaluate(ddf, zan.compile("s + '!'")).dtype) == "string"
    with pytest.raises(zan.ZanError, match=r"Variable \[y\] has no column"):
        zanengine.dask.evaluate(ddf, zan.compile("x + y"))
