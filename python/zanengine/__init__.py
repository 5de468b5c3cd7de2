"""Typed expressions with SQL-style nulls, exact 64-bit integers, dates, GUIDs and lists.

    >>> import zanengine as zan
    >>> zan.evaluate("1 + 2 * 3")
    7
    >>> rule = zan.compile("price * (1 + rate)", price=zan.Float, rate=zan.Float)
    >>> rule(price=12.5, rate=0.2)
    15.0

compile() binds an expression to its variables' types once; the Rule it gives is called with
the variables' values, or evaluated over a table with rule.evaluate(frame). Every error is a
ZanError (a ValueError). docs/python.md has the whole story: the type table, host functions
written in Python, threads, tables and Dask (zanengine.dask).
"""

import enum as _enum
from typing import Any, Callable, Iterator, NamedTuple, Optional, Sequence, Tuple, Union

from . import _zanengine as _native
from ._zanengine import Rule

__all__ = [
    "DataType", "Function", "Node", "Rule", "ZanError",
    "compile", "evaluate", "function", "functions",
]

DataType = _enum.IntEnum("DataType", _native.type_names(), module=__name__)
DataType.__doc__ = """The engine's data types; the members are also the package's own names
(zanengine.Float is DataType.Float)."""
for _type in DataType:
    globals()[_type.name] = _type
    __all__.append(_type.name)
del _type

_TYPES_BY_LOWER_NAME = {t.name.lower(): t for t in DataType}


class ZanError(ValueError):
    """An error of the engine or of a value given to it.

    Parse errors, binding errors (no overload fits the operand types), errors while evaluating
    (a division by zero, an exception raised by a Python function the expression calls, which
    is then the __cause__) and values that do not fit their variable's type.

    Attributes:
        message: the engine's text of the error.
        position: where in the expression's text it is (an index into text), or None.
        row: the row of a table the error happened in; None for a scalar call.
        text: the expression's text.

    str() of an error at a position shows the line of text with a caret under it.
    """

    def __init__(self, message: str, position: Optional[int] = None, row: Optional[int] = None,
                 text: Optional[str] = None) -> None:
        super().__init__(message, position, row, text)
        self.message = message
        self.position = position
        self.row = row
        self.text = text

    def __str__(self) -> str:
        if self.position is None or self.text is None:
            return self.message
        return f"{self.message}\n{_native.caret_lines(self.text, self.position)}"


class Node:
    """A node of a rule's bound syntax tree (Rule.tree()).

    Attributes:
        kind: "const", "var", "prefix", "postfix", "binary" or "function".
        token: the node's text: the literal, the variable's name, the operator or the function.
        type: the DataType of its value (for an operator or function, its overload's result).
        position: where in the rule's text the node starts, or None.
        children: the operands or parameters, a tuple of Node.

    str() writes the tree one node a line, indented two spaces a level.
    """

    __slots__ = ("kind", "token", "type", "position", "children")

    def __init__(self, kind: str, token: str, type: DataType, position: Optional[int],
                 children: Tuple["Node", ...]) -> None:
        self.kind = kind
        self.token = token
        self.type = type
        self.position = position
        self.children = children

    def walk(self) -> Iterator[Tuple[int, "Node"]]:
        """(depth, node) for this node and every node below it, in pre-order."""
        stack = [(0, self)]
        while stack:
            depth, node = stack.pop()
            yield depth, node
            stack.extend((depth + 1, child) for child in reversed(node.children))

    def __str__(self) -> str:
        return "\n".join(f"{'  ' * depth}{node.kind} {node.token} : {node.type.name}"
                         for depth, node in self.walk())

    def __repr__(self) -> str:
        return (f"Node({self.kind!r}, {self.token!r}, {self.type.name}, position={self.position}, "
                f"children={len(self.children)})")


class Function(NamedTuple):
    """One registered operator or function overload (functions())."""

    name: str
    kind: str  # "function", "binary", "prefix" or "postfix"
    result_type: DataType
    parameters: str  # the parameter proposal, "Float, Integer"
    description: str
    catalog: str
    alias: str


_native._set_classes(ZanError, Node, Function, DataType)

TypeSpec = Union[DataType, int, str]


def _type_id(declared: Optional[TypeSpec], what: str) -> Optional[int]:
    if declared is None:
        return None
    if isinstance(declared, str):
        found = _TYPES_BY_LOWER_NAME.get(declared.strip().lower())
        if found is None:
            raise ValueError(f"{what}: no data type is named {declared!r}")
        return int(found)
    if isinstance(declared, int) and not isinstance(declared, bool):
        return int(declared)
    raise TypeError(f"{what}: a data type is a DataType, its name or its id, not {type(declared).__name__}")


def compile(text: str, /, **types: Optional[TypeSpec]) -> Rule:
    """Parses text and binds it to its variables' types: a Rule to call with their values.

    Declare each variable's type by keyword (zanengine.Float, the name "Float" or the id 11).
    A variable that is not declared, or declared None, takes its type from its first value:
    bool Boolean, int Int64, float Float, str String, datetime or date DateTime, uuid.UUID
    GUID, bytes Blob, a list the list type of its items.

        >>> rule = compile("price * (1 + rate)", price=Float, rate=Float)
        >>> rule.result_type
        <DataType.Float: 11>

    Raises ZanError for text that does not parse or bind (with its position in text).
    """
    declarations = [(name, _type_id(declared, f"variable {name!r}")) for name, declared in types.items()]
    return _native.compile(text, declarations)


def evaluate(text: str, /, **values: Any) -> Any:
    """Evaluates text once with the variables' values given by keyword (types from the values).

        >>> evaluate("1 + 2 * 3")
        7
        >>> evaluate("UpperCase(name) + '!'", name="ann")
        'ANN!'
    """
    return compile(text)(**values)


def function(name: str, result: TypeSpec, params: Sequence[TypeSpec] = (), *, repeat: bool = False,
             description: Optional[str] = None) -> Callable[[Callable[..., Any]], Callable[..., Any]]:
    """Registers the decorated callable as the engine function name(params) -> result.

    Expressions compiled afterwards call it like any built-in: its arguments arrive as the
    Python values of the parameter types (None for a null), and its answer is taken as the
    result type (None is a null). With repeat, the parameter list repeats any number of times.
    An exception it raises fails the evaluation with a ZanError naming the function, the
    exception being its __cause__. A later function of the same name and parameter types
    replaces it for expressions compiled after it. The callable is returned unchanged.

        >>> @function("Tax", Float, [Float, Integer])
        ... def tax(amount, percent):
        ...     return amount * (1 + percent / 100)
        >>> evaluate("Tax(100, 5)")
        105.0
    """
    result_id = _type_id(result, f"function {name!r}")
    param_ids = [_type_id(param, f"function {name!r}") for param in params]
    if result_id is None or None in param_ids:
        raise TypeError(f"function {name!r}: every type must be given")

    def register(callable_: Callable[..., Any]) -> Callable[..., Any]:
        text = description
        if text is None:
            text = (getattr(callable_, "__doc__", None) or "").strip().split("\n", 1)[0]
        _native.define_function(name, result_id, param_ids, repeat, callable_, text)
        return callable_

    return register


def functions(name: Optional[str] = None) -> list:
    """The registered operator and function overloads as Function tuples, in the order they
    were registered; with name, those of that name or alias (ignoring letter case)."""
    listed = _native.functions()
    if name is None:
        return listed
    wanted = name.strip().lower()
    return [f for f in listed if f.name.lower() == wanted or f.alias.lower() == wanted]


def _evaluate_table(self: Rule, table: Any, *, errors: str = "raise", threads: int = 1,
                    return_errors: bool = False) -> Any:
    """Evaluates the rule on every row of a table: a pandas DataFrame, or a dict of NumPy arrays,
    pandas columns or lists, a column for each variable the rule reads (names match ignoring
    letter case).

    The columns go to the engine in place: NumPy arrays of the variables' types are not copied,
    the masks of pandas' nullable dtypes (Int64, boolean, string, ...) and of NumPy masked
    arrays give the null rows. A variable whose type the rule does not know takes its column's.

    Answers a pandas Series of the result type's nullable dtype (nulls are pd.NA; NaT for
    DateTime), or for a table of NumPy arrays only a NumPy array (a masked array when a row is
    null). errors="raise" raises ZanError for the first row that raises (with .row);
    errors="null" makes such rows null and, with return_errors, answers (result, errors), the
    errors a DataFrame of row, message and position. The GIL is let go while the rows are
    evaluated, split over threads threads (0: one a core).

        >>> rule = compile("a * b + c", a=Float, b=Float, c=Float)
        >>> import numpy
        >>> rule.evaluate({"a": numpy.array([1.0, 2.0]), "b": numpy.array([3.0, 4.0]), "c": numpy.array([0.5, 0.5])})
        array([3.5, 8.5])
    """
    from . import _table
    return _table.evaluate(self, table, errors=errors, threads=threads, return_errors=return_errors)


Rule.evaluate = _evaluate_table
Rule.__dask_tokenize__ = lambda self: ("zanengine.Rule", self.__reduce__()[1])

# Rules unpickled in this process, by their pickled state: a rule shipped to a worker process
# with every partition is compiled there once. Only rules whose types are all known are kept,
# since a first call fixes the others.
_RESTORED: dict = {}


def _restore_rule(text: str, declarations: list) -> Rule:
    """Makes a pickled Rule again (the same one for the same state, once its types are known)."""
    key = (text, tuple((name, type_id) for name, type_id in declarations))
    rule = _RESTORED.get(key)
    if rule is None:
        rule = _native.compile(text, declarations)
        if all(type_id is not None for _, type_id in declarations):
            _RESTORED[key] = rule
    return rule
