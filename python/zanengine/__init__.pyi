# Type hints of the zanengine package (the extension module's part included).
import enum
from typing import Any, Callable, Iterator, Literal, NamedTuple, Optional, Sequence, Tuple, Union

class DataType(enum.IntEnum):
    Unknown = 0
    Null = 1
    NullList = 2
    Integer = 10
    Float = 11
    String = 12
    Boolean = 13
    DateTime = 14
    Interface = 15
    Int64 = 17
    Blob = 18
    GUID = 19
    UInt64 = 70
    IntegerList = 20
    FloatList = 21
    StringList = 22
    BooleanList = 23
    DateTimeList = 24
    InterfaceList = 25
    Int64List = 27
    GUIDList = 29
    UInt64List = 71

Unknown = DataType.Unknown
Null = DataType.Null
NullList = DataType.NullList
Integer = DataType.Integer
Float = DataType.Float
String = DataType.String
Boolean = DataType.Boolean
DateTime = DataType.DateTime
Interface = DataType.Interface
Int64 = DataType.Int64
Blob = DataType.Blob
GUID = DataType.GUID
UInt64 = DataType.UInt64
IntegerList = DataType.IntegerList
FloatList = DataType.FloatList
StringList = DataType.StringList
BooleanList = DataType.BooleanList
DateTimeList = DataType.DateTimeList
InterfaceList = DataType.InterfaceList
Int64List = DataType.Int64List
GUIDList = DataType.GUIDList
UInt64List = DataType.UInt64List

TypeSpec = Union[DataType, int, str]

class ZanError(ValueError):
    message: str
    position: Optional[int]
    row: Optional[int]
    text: Optional[str]
    def __init__(self, message: str, position: Optional[int] = ..., row: Optional[int] = ...,
                 text: Optional[str] = ...) -> None: ...

class Node:
    kind: str
    token: str
    type: DataType
    position: Optional[int]
    children: Tuple[Node, ...]
    def __init__(self, kind: str, token: str, type: DataType, position: Optional[int],
                 children: Tuple[Node, ...]) -> None: ...
    def walk(self) -> Iterator[Tuple[int, Node]]: ...

class Function(NamedTuple):
    name: str
    kind: str
    result_type: DataType
    parameters: str
    description: str
    catalog: str
    alias: str

class Rule:
    @property
    def text(self) -> str: ...
    @property
    def result_type(self) -> Optional[DataType]: ...
    @property
    def variables(self) -> dict[str, Optional[DataType]]: ...
    def __call__(self, **values: Any) -> Any: ...
    def simplify(self) -> Rule: ...
    def tree(self) -> Node: ...
    # A pandas Series, a NumPy array (masked where a row is null) for a table of NumPy arrays,
    # and with return_errors a pair (result, errors DataFrame).
    def evaluate(self, table: Any, *, errors: Literal["raise", "null"] = ..., threads: int = ...,
                 return_errors: bool = ...) -> Any: ...

def compile(text: str, /, **types: Optional[TypeSpec]) -> Rule: ...
def evaluate(text: str, /, **values: Any) -> Any: ...
def function(name: str, result: TypeSpec, params: Sequence[TypeSpec] = ..., *, repeat: bool = ...,
             description: Optional[str] = ...) -> Callable[[Callable[..., Any]], Callable[..., Any]]: ...
def functions(name: Optional[str] = ...) -> list[Function]: ...
