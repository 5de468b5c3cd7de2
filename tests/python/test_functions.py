"""Functions written in Python, called by the engine like its own."""

import datetime as dt

import pytest

import zanengine as zan


@zan.function("PyTax", zan.Float, [zan.Float, zan.Integer])
def tax(amount, percent):
    """Adds a tax in percent."""
    return amount * (1 + percent / 100)


def test_a_python_function_binds_and_evaluates_like_a_built_in():
    assert tax(100.0, 5) == 105.0  # the decorator gives the callable back
    rule = zan.compile("PyTax(price, 20) * 2", price=zan.Float)
    assert rule.result_type == zan.Float
    assert [rule(price=p) for p in (10.0, 20.0)] == [24.0, 48.0]
    assert zan.evaluate("PyTax(100, 5)") == 105.0  # an Integer converts to the Float parameter
    [listed] = zan.functions("PyTax")
    assert listed == zan.Function("PyTax", "function", zan.Float, "Float, Integer", "Adds a tax in percent.",
                                  "Python Functions", "")


def test_arguments_arrive_as_the_declared_types_and_null_as_none():
    seen = []

    @zan.function("PySeen", zan.String, [zan.Float, zan.DateTime, zan.StringList, zan.Int64])
    def record(*args):
        seen.append(args)
        return "ok"

    rule = zan.compile("PySeen(a, d, l, n)", a=zan.Integer, d=zan.DateTime, l=zan.StringList, n=zan.Int64)
    assert rule(a=3, d=dt.date(2019, 1, 1), l=["x", None], n=None) == "ok"
    assert seen == [(3.0, dt.datetime(2019, 1, 1), ["x", None], None)]
    assert type(seen[0][0]) is float


def test_results_are_checked_against_the_declared_type():
    @zan.function("PyAnswer", zan.Integer, [zan.Int64])
    def answer(value):
        return value

    rule = zan.compile("1 + PyAnswer(x)", x=zan.Int64)
    assert rule(x=7) == 8
    assert zan.compile("IsNull(PyAnswer(x))", x=zan.Int64)(x=None) is True  # None is a null result
    with pytest.raises(zan.ZanError) as caught:
        rule(x=2**40)
    assert caught.value.message == ("Function [PyAnswer] result: 1099511627776 is out of the range of Integer "
                                    "(-2147483648 to 2147483647)")
    assert caught.value.position == 4


def test_repeating_parameters():
    @zan.function("PySumPairs", zan.Int64, [zan.Int64, zan.Float], repeat=True)
    def sum_pairs(*args):
        return sum(int(a * b) for a, b in zip(args[::2], args[1::2]))

    assert zan.evaluate("PySumPairs(1, 2.0, 3, 4.0)") == 14
    assert zan.evaluate("PySumPairs()") == 0
    with pytest.raises(zan.ZanError, match=r"Function \[PySumPairs\] parameter does not match"):
        zan.compile("PySumPairs(1, 2.0, 3)")


def test_an_exception_in_the_function_names_it_and_is_the_cause():
    @zan.function("PyFails", zan.Float, [zan.Float])
    def fails(value):
        if value < 0:
            raise ArithmeticError(f"negative: {value}")
        return value

    rule = zan.compile("1 + PyFails(x)", x=zan.Float)
    with pytest.raises(zan.ZanError) as caught:
        rule(x=-2.0)
    error = caught.value
    assert error.message == "Function [PyFails] raised ArithmeticError: negative: -2.0"
    assert error.position == 4
    assert isinstance(error.__cause__, ArithmeticError)
    assert error.__cause__.__traceback__ is not None
    assert rule(x=2.0) == 3.0  # the next call is clean
    with pytest.raises(zan.ZanError) as again:
        zan.evaluate("PyFails(1) + 1 div 0")
    assert again.value.message == "Divide by Zero" and again.value.__cause__ is None


def test_an_interrupt_in_the_function_is_not_turned_into_an_error():
    @zan.function("PyStops", zan.Integer, [])
    def stops():
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        zan.evaluate("1 + PyStops()")


def test_a_function_defined_again_replaces_the_earlier_one_for_new_rules():
    zan.function("PyVersion", zan.Integer)(lambda: 1)
    old = zan.compile("PyVersion()")
    zan.function("PyVersion", zan.Integer)(lambda: 2)
    assert (old(), zan.evaluate("PyVersion()")) == (1, 2)
    assert len(zan.functions("PyVersion")) == 1


def test_simplify_leaves_python_functions_alone():
    calls = []
    zan.function("PyCounted", zan.Integer)(lambda: calls.append(1) or len(calls))
    rule = zan.compile("PyCounted() + (1 + 1)").simplify()
    assert rule.text.startswith("PyCounted") and rule.text.endswith(" + 2")
    assert calls == []
    assert rule() == 3 and rule() == 4


@pytest.mark.parametrize("name, result, params, message", [
    ("1Bad", zan.Integer, [], "can only start with alpha / underscore"),
    ("Bad-Name", zan.Integer, [], "can only contain alpha / numeric / underscore"),
    ("True", zan.Integer, [], "conflict with reserved keywords"),
    ("PyIface", zan.Interface, [], "Interface results have no Python form"),
    ("PyIface", zan.Integer, [zan.InterfaceList], "InterfaceList parameters have no Python form"),
])
def test_declarations_the_engine_refuses(name, result, params, message):
    with pytest.raises(zan.ZanError, match=message):
        zan.function(name, result, params)(lambda *a: 0)


def test_types_must_be_given():
    with pytest.raises(TypeError):
        zan.function("PyNoType", None)
