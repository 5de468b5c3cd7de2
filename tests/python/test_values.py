"""The type table: Python values into declared variables and back out as results."""

import datetime as dt
import math
import uuid

import pytest

import zanengine as zan

GUID = uuid.UUID("6f9619ff-8b86-d011-b42d-00c04fc964ff")


def identity(type_, value):
    """value through a variable of type_ and back as the result."""
    return zan.compile("x", x=type_)(x=value)


ROUND_TRIPS = [
    (zan.Integer, [0, -2**31, 2**31 - 1, None]),
    (zan.Int64, [-2**63, 2**63 - 1, 9007199254740993, None]),
    (zan.UInt64, [0, 2**64 - 1, None]),
    (zan.Float, [0.5, -1e300, math.inf, 5e-324, None]),
    (zan.String, ["abc", "it's", "日本語", "emoji 😀 here", "line\nbreak", None]),
    (zan.Boolean, [True, False, None]),
    (zan.DateTime, [dt.datetime(2019, 1, 1), dt.datetime(2024, 2, 29, 13, 45, 30, 123000),
                    dt.datetime(1, 1, 1),
                    dt.datetime(9999, 12, 31, 23, 59, 59, 999000), dt.datetime(1899, 12, 29, 6, 0),
                    dt.datetime(1899, 12, 30), None]),
    (zan.GUID, [GUID, uuid.UUID(int=0), uuid.UUID(int=2**128 - 1), None]),
    (zan.Blob, [b"\x00\x01abc\xff", b"", None]),
    (zan.IntegerList, [[1, None, 3], [-2**31], None]),
    (zan.Int64List, [[2**40, None], None]),
    (zan.UInt64List, [[2**64 - 1, 0], None]),
    (zan.FloatList, [[0.5, None, -2.0], None]),
    (zan.StringList, [["a", None, "ü"], None]),
    (zan.BooleanList, [[True, None, False], None]),
    (zan.DateTimeList, [[dt.datetime(2019, 1, 1, 12), None], None]),
    (zan.GUIDList, [[GUID, None], None]),
]


@pytest.mark.parametrize("type_, values", ROUND_TRIPS, ids=[t.name for t, _ in ROUND_TRIPS])
def test_values_round_trip(type_, values):
    rule = zan.compile("x", x=type_)
    assert rule.result_type == type_
    for value in values:
        answer = rule(x=value)
        assert answer == value
        assert type(answer) is type(value)


@pytest.mark.parametrize("type_, given, expected", [
    (zan.Float, 3, 3.0),                                       # an int is a float
    (zan.DateTime, dt.date(2019, 1, 1), dt.datetime(2019, 1, 1)),  # a date reads back at midnight
    (zan.DateTime, dt.datetime(2020, 6, 1, 8, 30, 15, 123456),      # to the millisecond
     dt.datetime(2020, 6, 1, 8, 30, 15, 123000)),
    (zan.DateTime, dt.datetime(2020, 6, 1, 23, 59, 59, 999600), dt.datetime(2020, 6, 2)),
    (zan.Blob, bytearray(b"xy"), b"xy"),
    (zan.Blob, memoryview(b"xy"), b"xy"),
    (zan.IntegerList, (1, 2), [1, 2]),                         # a tuple is a list
    (zan.FloatList, [1, 2.5], [1.0, 2.5]),
    (zan.String, "", None),                                    # the empty text is null
    (zan.StringList, ["a", ""], ["a", None]),                  # so is an empty text item
    (zan.IntegerList, [], None),                               # and an empty list
], ids=lambda v: repr(v) if not isinstance(v, zan.DataType) else v.name)
def test_values_that_change_on_the_way(type_, given, expected):
    answer = identity(type_, given)
    assert answer == expected
    assert type(answer) is type(expected)


def test_nan_round_trips():
    assert math.isnan(identity(zan.Float, math.nan))


@pytest.mark.parametrize("text, values, expected", [
    # The engine's own reading of what Python gave.
    ("CastString(g)", {"g": GUID}, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
    ("CastString(d)", {"d": dt.datetime(2024, 2, 29, 13, 45, 30)}, "2024-02-29 13:45:30"),
    ("CastString(d)", {"d": dt.datetime(1899, 12, 29, 6, 0)}, "1899-12-29 06:00:00"),
    ("YearOf(d) * 100 + MonthOf(d)", {"d": dt.date(1, 2, 3)}, 102),
    ("Length(s)", {"s": "😀"}, 2),                      # UTF-16 code units, as the engine counts
    ("b + 1", {"b": 2**62}, 2**62 + 1),                 # exact 64-bit integers
    # Results of every kind of the engine.
    ("Null", {}, None),
    ("NullInteger", {}, None),
    ("[1, Null]", {}, [1, None]),
    ('"2019-01-01 12:00"', {}, dt.datetime(2019, 1, 1, 12)),
    ("IntToStr(5)", {}, "5"),
    ("1 / 4", {}, 0.25),
])
def test_engine_values(text, values, expected):
    answer = zan.compile(text)(**values)
    assert answer == expected
    assert type(answer) is type(expected)


@pytest.mark.parametrize("type_, value, words", [
    (zan.Integer, 2**31, "2147483648 is out of the range of Integer (-2147483648 to 2147483647)"),
    (zan.Integer, -2**31 - 1, "out of the range of Integer"),
    (zan.Int64, 2**63, "out of the range of Int64"),
    (zan.UInt64, -1, "-1 is out of the range of UInt64 (0 to 18446744073709551615)"),
    (zan.UInt64, 2**64, "out of the range of UInt64"),
    (zan.Float, 10**400, "too large"),
    (zan.Integer, 1.5, "Integer takes int, not float"),
    (zan.Integer, "1", "not str"),
    (zan.Integer, True, "not bool"),
    (zan.Float, "1.0", "Float takes float or int, not str"),
    (zan.Float, False, "not bool"),
    (zan.String, 1, "String takes str, not int"),
    (zan.String, "\ud800", "lone surrogate"),
    (zan.Boolean, 1, "Boolean takes bool, not int"),
    (zan.DateTime, "2019-01-01", "not str"),
    (zan.DateTime, dt.datetime(2019, 1, 1, tzinfo=dt.timezone.utc), "has a time zone"),
    (zan.GUID, str(GUID), "GUID takes uuid.UUID, not str"),
    (zan.Blob, "abc", "Blob takes bytes, not str"),
    (zan.IntegerList, 5, "IntegerList takes a list of int, not int"),
    (zan.IntegerList, [1, "a"], "item 1: Integer takes int, not str"),
    (zan.IntegerList, [2**31], "item 0: 2147483648 is out of the range of Integer"),
])
def test_values_that_do_not_fit(type_, value, words):
    rule = zan.compile("x", x=type_)
    with pytest.raises(zan.ZanError) as caught:
        rule(x=value)
    assert caught.value.message.startswith("Variable [x]: ")
    assert words in caught.value.message
    assert caught.value.position is None and caught.value.row is None
    assert rule(x=None) is None  # the rule is still good


@pytest.mark.parametrize("value, type_", [
    (True, zan.Boolean), (1, zan.Int64), (2**63, zan.UInt64), (1.5, zan.Float), ("a", zan.String),
    (dt.date(2019, 1, 1), zan.DateTime), (dt.datetime(2019, 1, 1, 1), zan.DateTime),
    (GUID, zan.GUID), (b"a", zan.Blob), (bytearray(b"a"), zan.Blob),
    ([1, None, 2], zan.Int64List), ([1, 2.5], zan.FloatList), ([2**64 - 1, 1], zan.UInt64List),
    (["a"], zan.StringList), ([True], zan.BooleanList), ([dt.date(2019, 1, 1)], zan.DateTimeList),
    ([GUID], zan.GUIDList),
])
def test_types_inferred_from_first_values(value, type_):
    rule = zan.compile("x")
    assert rule.variables == {"x": None} and rule.result_type is None
    rule(x=value)
    assert rule.variables == {"x": type_}
    assert rule.result_type == type_


@pytest.mark.parametrize("value", [None, [], [None], [1, "a"], [[1]], object(), {"a": 1}])
def test_types_that_cannot_be_inferred(value):
    rule = zan.compile("x + 1")
    with pytest.raises(zan.ZanError, match=r"Variable \[x\]: its type cannot be told"):
        rule(x=value)
    assert rule(x=1) == 2  # a later call can still tell it


def test_inferred_types_stay_for_later_calls():
    rule = zan.compile("a + b", a=zan.Float)
    assert rule(a=1, b=2) == 3.0
    assert rule.variables == {"a": zan.Float, "b": zan.Int64}
    with pytest.raises(zan.ZanError, match="not str"):
        rule(a=1, b="x")
