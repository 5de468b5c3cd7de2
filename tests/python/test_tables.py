"""Rule.evaluate over tables: every column type with nulls against scalar calls, the forms of
the answer, errors both ways, threads, Python functions called from the rows, pickling."""

import datetime
import pickle
import re
import threading
import uuid

import pytest

np = pytest.importorskip("numpy")
pd = pytest.importorskip("pandas")

import zanengine as zan  # noqa: E402

ROWS = 12


def typed_frame():
    """A frame with a column of each type the batch reads, each with nulls in other rows."""
    def nulls_at(values, every, offset):
        return [None if i % every == offset else v for i, v in enumerate(values)]

    ids = [uuid.UUID(int=i * 7919 + 1) for i in range(ROWS)]
    days = [datetime.datetime(2024, 2, 27, 6) + datetime.timedelta(days=i, minutes=i) for i in range(ROWS)]
    return pd.DataFrame({
        "i": pd.array(nulls_at([i * 3 - 7 for i in range(ROWS)], 4, 1), dtype="Int32"),
        "n": pd.array(nulls_at([2**40 + i for i in range(ROWS)], 5, 2), dtype="Int64"),
        "u": pd.array(nulls_at([2**63 + i for i in range(ROWS)], 3, 0), dtype="UInt64"),
        "f": pd.array(nulls_at([i / 4 - 1 for i in range(ROWS)], 4, 3), dtype="Float64"),
        "b": pd.array(nulls_at([i % 3 == 0 for i in range(ROWS)], 5, 4), dtype="boolean"),
        "s": pd.array(nulls_at([f"ab{i}é" for i in range(ROWS)], 3, 2), dtype="string"),
        "d": pd.Series(nulls_at(days, 4, 0), dtype="datetime64[ns]"),
        "g": pd.Series(nulls_at(ids, 3, 1), dtype=object),
        "plain": np.linspace(-2.0, 3.0, ROWS),
    })


TYPES = dict(i=zan.Integer, n=zan.Int64, u=zan.UInt64, f=zan.Float, b=zan.Boolean, s=zan.String,
             d=zan.DateTime, g=zan.GUID, plain=zan.Float)

RULES = [
    "i * 2 + 1",
    "n - i",
    "u + 1",
    "f * plain",
    "Not b",
    "UpperCase(s) + '!'",
    "IncDay(d, 1)",
    "CastString(g)",
    "IIF(b, s, CastString(i))",
    "IsNull(f) Or IsNull(d)",
    "IIF(IsNull(n), plain, f)",
]


def scalar_value(value):
    if value is None or value is pd.NA or value is pd.NaT:
        return None
    if isinstance(value, pd.Timestamp):
        return value.to_pydatetime()
    if isinstance(value, np.generic):
        return value.item()
    return value


def table_value(value):
    if value is pd.NA or value is pd.NaT:
        return None
    return scalar_value(value)


@pytest.mark.parametrize("text", RULES)
def test_every_column_type_with_nulls_matches_scalar_calls(text):
    frame = typed_frame()
    rule = zan.compile(text, **TYPES)
    result = rule.evaluate(frame)
    assert isinstance(result, pd.Series) and list(result.index) == list(frame.index)
    for row in range(ROWS):
        values = {name: scalar_value(frame[name].iloc[row]) for name in frame.columns}
        assert table_value(result.iloc[row]) == rule(**values), f"row {row}"


def test_types_are_told_by_the_columns_as_by_first_values():
    frame = typed_frame()
    declared = zan.compile("IIF(b, s, CastString(n + i))", **TYPES).evaluate(frame)
    inferred = zan.compile("IIF(b, s, CastString(n + i))")
    assert inferred.evaluate(frame).equals(declared)
    # A table leaves the rule's own types as they were.
    assert set(inferred.variables.values()) == {None}


def test_columns_of_numpy_arrays_masked_arrays_and_lists_read_alike():
    floats = [0.5, None, 2.0, -1.0, None]
    masked = np.ma.MaskedArray([0.5, 99.0, 2.0, -1.0, 99.0], mask=[v is None for v in floats])
    texts = ["a", "b", None, "dd", "e"]
    rule = zan.compile("IIF(IsNull(x), Length(t), x * 10)", x=zan.Float, t=zan.String)
    expected = [rule(x=x, t=t) for x, t in zip(floats, texts)]
    for table in (
        {"x": masked, "t": np.array(texts, dtype=object)},
        {"x": floats, "t": texts},
        pd.DataFrame({"x": pd.array(floats, dtype="Float64"), "t": pd.array(texts, dtype="string")}),
        pd.DataFrame({"x": floats, "t": texts}),  # float64 with NaN: a value, not a null
    ):
        result = rule.evaluate(table)
        got = [table_value(v) for v in result]
        if isinstance(table, pd.DataFrame) and table["x"].dtype == np.float64:
            assert np.isnan(got[1]) and got[:1] + got[2:4] == expected[:1] + expected[2:4]
        else:
            assert got == expected


def test_numeric_columns_of_other_widths_or_strides_are_converted_to_the_declared_type():
    rule = zan.compile("x + y", x=zan.Float, y=zan.Int64)
    table = {"x": np.array([1, 2, 3], dtype=np.int16), "y": np.array([10, 20, 30], dtype=np.uint32)}
    assert rule.evaluate(table).tolist() == [11.0, 22.0, 33.0]
    strided = {"x": np.arange(6.0)[::2], "y": np.arange(12, dtype=np.int64).reshape(3, 4)[:, 1]}
    assert rule.evaluate(strided).tolist() == [1.0, 7.0, 13.0]


@pytest.mark.parametrize("text, numpy_dtype, pandas_dtype", [
    ("x + 1", np.int32, "Int32"),
    ("CastInt64(x) * 2", np.int64, "Int64"),
    ("CastUInt64(x) + 1", np.uint64, "UInt64"),
    ("x / 2", np.float64, "Float64"),
    ("x > 1", np.bool_, "boolean"),
    ("IntToStr(x)", object, "string"),
    ("IncDay(EncodeDate(2024, 1, 1), x)", "datetime64[ms]", "datetime64[ns]"),
    ("List(x, x + 1)", object, "object"),
])
def test_results_have_their_type_s_dtype(text, numpy_dtype, pandas_dtype):
    rule = zan.compile(text, x=zan.Integer)
    column = np.array([1, 2, 3], dtype=np.int32)
    from_numpy = rule.evaluate({"x": column})
    assert isinstance(from_numpy, np.ndarray) and not isinstance(from_numpy, np.ma.MaskedArray)
    assert from_numpy.dtype == np.dtype(numpy_dtype)
    assert str(rule.evaluate(pd.DataFrame({"x": column})).dtype) == pandas_dtype
    # A null row is masked, or NA (NaT), whatever the type.
    nulls = zan.compile(f"IIF(x = 2, Null, {text})", x=zan.Integer)
    masked = nulls.evaluate({"x": column})
    assert isinstance(masked, np.ma.MaskedArray) and list(masked.mask) == [False, True, False]
    assert nulls.evaluate(pd.DataFrame({"x": column})).isna().tolist() == [False, True, False]


def test_a_date_time_result_reads_back_to_the_millisecond():
    rule = zan.compile("d + 0.25", d=zan.DateTime)
    days = np.array(["1899-12-29T00:00:00.000", "1970-01-01T00:00:00.001", "9000-05-06T07:08:09.010"],
                    dtype="datetime64[ms]")
    got = rule.evaluate({"d": days})
    assert got.tolist() == [rule(d=d) for d in days.tolist()]
    with pytest.raises(zan.ZanError, match="datetime64\\[ns\\]") as error:
        rule.evaluate(pd.DataFrame({"d": pd.Series(days.astype(object), dtype=object)}))
    assert error.value.row == 2


def test_errors_raise_at_the_first_row_or_make_rows_null():
    rows = 20_000
    b = np.ones(rows, dtype=np.int64)
    b[[7000, 15000, 15001]] = 0
    rule = zan.compile("a div b", a=zan.Int64, b=zan.Int64)
    table = {"a": np.arange(rows, dtype=np.int64), "b": b}
    for threads in (1, 4):
        with pytest.raises(zan.ZanError) as error:
            rule.evaluate(table, threads=threads)
        assert (error.value.row, error.value.position, error.value.message) == (7000, 2, "Divide by Zero")
        assert str(error.value) == "Divide by Zero\na div b\n  ^"

        result, errors = rule.evaluate(table, errors="null", threads=threads, return_errors=True)
        assert list(np.flatnonzero(result.mask)) == [7000, 15000, 15001]
        assert result[6999] == 6999 and result[15002] == 15002
        assert list(errors.columns) == ["row", "message", "position"]
        assert errors["row"].tolist() == [7000, 15000, 15001]
        assert set(errors["message"]) == {"Divide by Zero"} and set(errors["position"]) == {2}
    ok, none = rule.evaluate({"a": np.arange(3), "b": np.ones(3, np.int64)}, errors="null", return_errors=True)
    assert ok.tolist() == [0, 1, 2] and len(none) == 0


@pytest.mark.parametrize("text, types, table, message, row", [
    ("x + 1", dict(x=zan.Float), {"x": ["1.5", "2"]}, "Column [x] row 0: Float takes float or int, not str", 0),
    ("x + 1", dict(x=zan.Float), {"x": np.array([True, False])}, "Column [x] holds bool, which Float does not take", None),
    ("x + 1", dict(x=zan.Integer), {"x": np.array([1, 2**31, 3])}, "Column [x] row 1: 2147483648 is out of the range", 1),
    ("x + 1", dict(x=zan.UInt64), {"x": np.array([1, -1])}, "Column [x] row 1: -1 is out of the range", 1),
    ("x + 1", dict(x=zan.Integer), {"x": [1, 2**31]}, "Column [x] row 1: 2147483648 is out of the range", 1),
    ("x + y", dict(x=zan.Float), {"x": np.ones(2)}, "Variable [y] has no column", None),
    ("Amount + 1", {}, {"amount": np.ones(2), "AMOUNT": np.ones(2)}, "matches several columns", None),
    ("x + y", {}, {"x": [1.0, 2.0], "y": [None, None]}, "Variable [y] has a column (y) whose type cannot be told", None),
    ("x + y", {}, {"x": np.ones(2), "y": np.ones(3)}, "The columns have different lengths (2, 3)", None),
    ("Length(x)", {}, {"x": [b"ab"]}, "A column of data type [Blob] cannot be evaluated in a batch", None),
    ("d", {}, {"d": pd.Series(pd.to_datetime(["2024-01-01"]).tz_localize("UTC"))}, "has a time zone", None),
])
def test_columns_that_do_not_fit_raise_before_any_row(text, types, table, message, row):
    with pytest.raises(zan.ZanError, match=re.escape(message)) as error:
        zan.compile(text, **types).evaluate(table)
    assert error.value.row == row


def test_arguments_are_checked():
    rule = zan.compile("x", x=zan.Float)
    with pytest.raises(ValueError, match="errors is 'raise' or 'null'"):
        rule.evaluate({"x": np.ones(1)}, errors="ignore")
    with pytest.raises(ValueError, match="threads"):
        rule.evaluate({"x": np.ones(1)}, threads=-1)
    with pytest.raises(TypeError, match="a table is"):
        rule.evaluate([1.0, 2.0])


# Texts of every width of str Python keeps (ASCII, Latin-1, two and four bytes a character),
# nulls of each kind, and rows repeating one object; over several blocks of rows, the last one
# partial.
TEXTS = ["MOW", "Zoë", "€uro", "a😀b", "", None, float("nan"), pd.NA, "MOW"]
MANY_ROWS = 100_000
OBJECT_FORMS = [list, lambda texts: np.array(texts, dtype=object)]


def null_rows(result):
    return [row for row, value in enumerate(result.tolist()) if value is None or value is pd.NA]


@pytest.mark.parametrize("form", OBJECT_FORMS + [
    lambda texts: pd.array([t if isinstance(t, str) else None for t in texts], dtype="string")])
def test_text_columns_of_many_rows_read_as_their_values(form):
    texts = [TEXTS[i % len(TEXTS)] for i in range(MANY_ROWS)]
    rule = zan.compile("IIF(IsNull(s), -1, Length(s) * 10 + IIF(s = 'a😀b', 1, 0))", s=zan.String)
    expected = {str(t): rule(s=t if isinstance(t, str) else None) for t in TEXTS}
    assert expected[str(TEXTS[3])] == 41  # four UTF-16 units, and equal to the constant
    assert rule.evaluate({"s": form(texts)}).tolist() == [expected[str(t)] for t in texts]


@pytest.mark.parametrize("threads", [1, 3])
@pytest.mark.parametrize("form", OBJECT_FORMS)
def test_rows_of_many_blocks_raise_at_their_rows(form, threads):
    texts = [TEXTS[i % len(TEXTS)] for i in range(MANY_ROWS)]
    numbers = np.ones(MANY_ROWS, np.int64)
    numbers[[40_004, 65_540]] = 0
    rule = zan.compile("IIF(Length(s) > 0, 1 div n, 0)", s=zan.String, n=zan.Int64)
    table = {"s": form(texts), "n": numbers}
    with pytest.raises(zan.ZanError) as error:
        rule.evaluate(table, threads=threads)
    assert error.value.row == 40_004
    result, errors = rule.evaluate(table, errors="null", threads=threads, return_errors=True)
    assert errors["row"].tolist() == [40_004, 65_540] and null_rows(result) == [40_004, 65_540]

    # A value that does not fit is raised at its row, before the row errors of earlier rows.
    for row, value, message in ((70_001, "lone \ud800", "holds a lone surrogate"),
                                (99_000, 5, "String takes str, not int")):
        bad = list(texts)
        bad[row] = value
        for errors in ("raise", "null"):
            with pytest.raises(zan.ZanError, match=message) as error:
                rule.evaluate({"s": form(bad), "n": numbers}, errors=errors, threads=threads)
            assert error.value.row == row


def test_threads_split_the_rows_and_agree():
    rows = 100_003  # not a whole number of chunks
    rng = np.random.default_rng(7)
    table = pd.DataFrame({
        "a": rng.normal(size=rows),
        "k": pd.array(np.where(rng.random(rows) < 0.1, None, rng.integers(-50, 50, rows)), dtype="Int64"),
        "s": pd.array(rng.choice(["MOW", "LED", None, "RU"], rows), dtype="string"),
    })
    rule = zan.compile("IIF((s = 'MOW') Or (k > 10), a * k, Length(s))")
    single = rule.evaluate(table)
    for threads in (0, 2, 7):
        assert rule.evaluate(table, threads=threads).equals(single)


def test_tables_are_evaluated_from_several_python_threads_at_once():
    rule = zan.compile("a * 2 + b", a=zan.Float, b=zan.Float)
    tables = [{"a": np.full(50_000, float(i)), "b": np.arange(50_000.0)} for i in range(6)]
    results = [None] * len(tables)

    def work(index):
        for _ in range(5):
            results[index] = rule.evaluate(tables[index], threads=2)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(tables))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for i, result in enumerate(results):
        assert np.array_equal(result, 2.0 * i + np.arange(50_000.0))


def test_python_functions_are_called_from_the_rows_on_every_thread():
    seen = set()

    @zan.function("PyTableScale", zan.Float, [zan.Float, zan.Integer])
    def scale(value, factor):
        seen.add(threading.get_ident())
        return None if value is None else value * factor

    rule = zan.compile("PyTableScale(x, 3)", x=zan.Float)
    x = np.ma.MaskedArray(np.arange(32_768.0), mask=np.arange(32_768) % 1000 == 0)  # 4 slices of 2 chunks
    result = rule.evaluate({"x": x}, threads=4)
    assert np.array_equal(result.compressed(), 3 * x.compressed())
    assert result.mask[::1000].all()
    assert len(seen) > 1  # (a thread's id may be reused by one started after it ended)


@pytest.mark.parametrize("threads", [1, 3])
def test_an_exception_of_a_python_function_is_the_cause_of_the_row_s_error(threads):
    @zan.function("PyTableChecked", zan.Float, [zan.Float])
    def checked(value):
        if value >= 9000:
            raise ArithmeticError(f"too large: {value}")
        return value

    rule = zan.compile("1 + PyTableChecked(x)", x=zan.Float)
    table = {"x": np.arange(12_000.0)}
    with pytest.raises(zan.ZanError) as error:
        rule.evaluate(table, threads=threads)
    assert error.value.row == 9000 and error.value.position == 4
    assert error.value.message == "Function [PyTableChecked] raised ArithmeticError: too large: 9000.0"
    assert isinstance(error.value.__cause__, ArithmeticError)
    assert str(error.value.__cause__) == "too large: 9000.0"

    result, errors = rule.evaluate(table, errors="null", threads=threads, return_errors=True)
    assert result.mask.sum() == 3000 and errors["row"].tolist() == list(range(9000, 12_000))
    # Nothing of those rows is left for the next scalar call to take as its cause.
    with pytest.raises(zan.ZanError) as error:
        zan.compile("1 div x", x=zan.Integer)(x=0)
    assert error.value.__cause__ is None


@pytest.mark.parametrize("table", [{"x": np.ones(10)}, {"x": [1.0] * 40_000}])
@pytest.mark.parametrize("errors", ["raise", "null"])
def test_a_keyboard_interrupt_in_a_python_function_goes_through_a_table(table, errors):
    @zan.function("PyTableInterrupt", zan.Float, [zan.Float])
    def interrupt(value):
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        zan.compile("PyTableInterrupt(x)", x=zan.Float).evaluate(table, errors=errors)


def test_rules_pickle_and_are_compiled_once_a_process():
    rule = zan.compile("IIF(s = 'a', x, -x)", s=zan.String, x=zan.Float)
    again = pickle.loads(pickle.dumps(rule))
    assert again is pickle.loads(pickle.dumps(rule))
    assert (again.text, again.variables) == (rule.text, rule.variables)
    table = pd.DataFrame({"s": ["a", "b"], "x": [1.0, 2.0]})
    assert again.evaluate(table).tolist() == [1.0, -2.0]
    # A rule whose types a first call will tell is made anew each time.
    untyped = zan.compile("y + 1")
    assert pickle.loads(pickle.dumps(untyped)) is not pickle.loads(pickle.dumps(untyped))


def test_an_empty_table_gives_an_empty_result_of_the_type():
    rule = zan.compile("x > 0", x=zan.Float)
    assert rule.evaluate({"x": np.array([])}).dtype == np.bool_
    assert str(rule.evaluate(pd.DataFrame({"x": pd.Series([], dtype=float)})).dtype) == "boolean"


def test_arrow_text_is_read_from_its_buffers():
    pa = pytest.importorskip("pyarrow")
    texts = pa.chunked_array([["skip", "MOW", None], ["RU", "x"]])
    column = pd.Series(pd.arrays.ArrowStringArray(texts))[1:]
    rule = zan.compile("IIF(IsNull(s), 'null', s + '!')", s=zan.String)
    assert rule.evaluate(pd.DataFrame({"s": column})).tolist() == ["MOW!", "null", "RU!", "x!"]
