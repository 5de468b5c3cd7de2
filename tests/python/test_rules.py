"""Compiled rules: calls, errors with their positions, the rule's views, pickling."""

import pickle

import pytest

import zanengine as zan


def test_a_rule_is_evaluated_again_and_again():
    rule = zan.compile("price * (1 + rate)", price=zan.Float, rate="float")
    assert [rule(price=p, rate=0.5) for p in (2.0, 4.0, 6.0)] == [3.0, 6.0, 9.0]
    assert rule(rate=0.2, price=12.5) == 15.0  # keywords in any order
    assert rule(PRICE=12.5, Rate=0.2) == 15.0  # names match ignoring case, as in the text
    assert rule(**{"pri" + "ce": 12.5, "rate": 0.2}) == 15.0  # keys made at run time


def test_null_values_switch_on_and_off():
    rule = zan.compile("IsNull(x)", x=zan.Float)
    assert [rule(x=v) for v in (1.0, None, 2.0, None, None, 3.0)] == [False, True, False, True, True, False]
    text = zan.compile("IsNull(s)", s=zan.String)
    assert [text(s=v) for v in ("a", None, "b")] == [False, True, False]


def test_rule_views():
    rule = zan.compile("Round(price * qty) > limit", price=zan.Float, qty=zan.Integer)
    assert rule.text == "Round(price * qty) > limit"
    assert rule.variables == {"price": zan.Float, "qty": zan.Integer, "limit": None}
    assert rule.result_type is None
    assert repr(rule) == "Rule('Round(price * qty) > limit', price=Float, qty=Integer, limit=?)"
    assert rule(price=1.25, qty=3, limit=3) is True  # Round(3.75) is 4
    assert rule.result_type == zan.Boolean
    assert repr(rule) == "Rule('Round(price * qty) > limit', price=Float, qty=Integer, limit=Int64)"


def test_declared_variables_the_text_does_not_use_are_still_asked_for():
    rule = zan.compile("1 + 1", unused=zan.Integer)
    assert rule(unused=5) == 2
    with pytest.raises(TypeError, match="no value is given for the variable 'unused'"):
        rule()


@pytest.mark.parametrize("call, message", [
    (lambda r: r(1.0, 2.0), "takes the values of its variables by keyword"),
    (lambda r: r(a=1.0), "no value is given for the variable 'b'"),
    (lambda r: r(a=1.0, b=2.0, c=3.0), r"the rule has no variable 'c' \(it has a, b\)"),
    (lambda r: r(a=1.0, A=2.0, b=1.0), "the variable 'a' is given more than once"),
])
def test_call_signature_errors(call, message):
    rule = zan.compile("a + b", a=zan.Float, b=zan.Float)
    with pytest.raises(TypeError, match=message):
        call(rule)
    assert rule(a=1.0, b=2.0) == 3.0


@pytest.mark.parametrize("text, types, message, position, caret", [
    ("1 + * 2", {}, "Invalid identifier[2]", 6, "1 + * 2\n      ^"),
    ("(1 + 2", {}, None, None, None),
    ("x * True", {"x": zan.DateTime}, "Function [*] parameter does not match", 2, "x * True\n  ^"),
    # Positions count Python characters (the emoji is one); the caret counts columns (two).
    ("'😀' + * 1", {}, "Invalid identifier[1]", 8, "'😀' + * 1\n         ^"),
    ("a +\nb * True", {"a": zan.Integer, "b": zan.DateTime}, "Function [*] parameter does not match", 6,
     "b * True\n  ^"),
])
def test_errors_of_compiling(text, types, message, position, caret):
    with pytest.raises(zan.ZanError) as caught:
        zan.compile(text, **types)
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.text == text and error.row is None
    if message is not None:
        assert (error.message, error.position) == (message, position)
        assert str(error) == f"{message}\n{caret}"
    assert error.position is None or text[error.position:] or error.position == len(text)


@pytest.mark.parametrize("text", ["", "   "])
def test_empty_text_is_refused(text):
    with pytest.raises(zan.ZanError, match="The expression is empty"):
        zan.compile(text)


def test_errors_while_evaluating_point_at_the_node():
    rule = zan.compile("a + b div c", a=zan.Integer, b=zan.Integer, c=zan.Integer)
    assert rule(a=1, b=6, c=3) == 3
    with pytest.raises(zan.ZanError) as caught:
        rule(a=1, b=6, c=0)
    assert (caught.value.message, caught.value.position) == ("Divide by Zero", 6)
    assert str(caught.value) == "Divide by Zero\na + b div c\n      ^"
    assert rule(a=1, b=6, c=2) == 4  # and the rule goes on


@pytest.mark.parametrize("bad", [
    {"x": "Decimal"}, {"x": 3}, {"x": zan.Interface}, {"x": zan.Null},
])
def test_declarations_that_name_no_variable_type(bad):
    with pytest.raises(ValueError):
        zan.compile("x", **bad)


def test_a_declaration_twice_in_other_letter_case():
    with pytest.raises(TypeError, match="declared twice"):
        zan.compile("x", x=zan.Float, X=zan.Integer)
    with pytest.raises(TypeError):
        zan.compile("x", x=1.5)


def test_rules_made_from_python_are_refused():
    with pytest.raises(TypeError):
        zan.Rule()


def test_simplify_folds_constants_into_a_new_rule():
    rule = zan.compile("x * (2 + 3) + Length('abc')", x=zan.Integer)
    folded = rule.simplify()
    assert folded.text == "x * 5 + 3"
    assert folded.variables == rule.variables
    assert folded(x=2) == rule(x=2) == 13
    assert rule.text == "x * (2 + 3) + Length('abc')"
    with pytest.raises(zan.ZanError, match=r"simplify\(\) needs the types of every variable; y will be told"):
        zan.compile("y + 1").simplify()


def test_tree():
    rule = zan.compile("price * (1 + rate)", price=zan.Float, rate=zan.Float)
    root = rule.tree()
    assert (root.kind, root.token, root.type, root.position) == ("binary", "*", zan.Float, 6)
    assert [(d, n.kind, n.token, n.type, n.position) for d, n in root.walk()] == [
        (0, "binary", "*", zan.Float, 6),
        (1, "var", "price", zan.Float, 0),
        (1, "binary", "+", zan.Float, 11),
        (2, "const", "1", zan.Integer, 9),
        (2, "var", "rate", zan.Float, 13),
    ]
    assert str(root) == ("binary * : Float\n  var price : Float\n  binary + : Float\n"
                         "    const 1 : Integer\n    var rate : Float")
    assert repr(root) == "Node('binary', '*', Float, position=6, children=2)"
    call = zan.compile("Max(1, 2, 3)").tree()
    assert (call.kind, [c.token for c in call.children]) == ("function", ["1", "2", "3"])


def test_long_and_deep_texts():
    terms = 100_000
    rule = zan.compile(" + ".join(["x"] * terms), x=zan.Integer)
    assert rule(x=2) == 2 * terms
    depth = sum(1 for _ in rule.tree().walk())
    assert depth == 2 * terms - 1
    long_name = "v" * 100_000
    assert zan.evaluate(f"{long_name} * 2", **{long_name: 21}) == 42


def test_rules_pickle_as_text_and_declarations():
    rule = zan.compile("a * b + c", a=zan.Float, b=zan.Float)
    copy = pickle.loads(pickle.dumps(rule))
    assert (copy.text, copy.variables) == (rule.text, rule.variables)
    assert copy(a=2.0, b=3.0, c=1.0) == 7.0
    # Types told by a first call are pickled with the declared ones.
    again = pickle.loads(pickle.dumps(copy))
    assert again.variables == {"a": zan.Float, "b": zan.Float, "c": zan.Float}


def test_errors_pickle():
    with pytest.raises(zan.ZanError) as caught:
        zan.compile("1 +* 2")
    copy = pickle.loads(pickle.dumps(caught.value))
    assert (copy.message, copy.position, copy.row, copy.text, str(copy)) == (
        caught.value.message, caught.value.position, None, "1 +* 2", str(caught.value))


def test_functions_lists_every_overload():
    listed = zan.functions()
    assert len(listed) >= 448
    rounds = zan.functions("round")
    assert rounds and all(f.name == "Round" and f.kind == "function" for f in rounds)
    assert {f.result_type for f in rounds} <= set(zan.DataType)
    plus = [f for f in listed if f.name == "+"]
    assert {f.kind for f in plus} == {"binary", "prefix"}
    assert zan.functions("NoSuchFunction") == []


def test_help_texts():
    assert "Declare each variable's type" in zan.compile.__doc__
    assert zan.Rule.__doc__.startswith("A compiled rule")
    assert zan.ZanError.__mro__[1] is ValueError
