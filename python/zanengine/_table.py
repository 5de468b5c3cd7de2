"""Rule.evaluate over tables: a pandas DataFrame, a dict of NumPy arrays, of pandas columns or of
lists.

Each variable's column is handed to the engine's batch evaluation as buffers: NumPy arrays of
the variable's type in place (no copy), masks of pandas' nullable dtypes and of masked arrays as
validity bitmaps (Arrow's: a set bit is a row with a value, the opposite of a mask), pandas'
Arrow-backed text as Arrow's own buffers, and anything else (objects, lists) converted once,
row by row, by the package's type table. The result comes back the same way: NumPy arrays the
engine writes into, and the bitmaps.
"""

import datetime as _datetime
import uuid as _uuid

import numpy as _np

from . import _zanengine as _native

# The data type ids the engine uses (zanengine.DataType).
_INTEGER, _FLOAT, _STRING, _BOOLEAN, _DATETIME, _INT64, _BLOB, _GUID, _UINT64 = 10, 11, 12, 13, 14, 17, 18, 19, 70

# Column layouts the extension takes (the batch's own, and a sequence of Python objects).
_VALUES, _BITS, _UTF8, _LARGE_UTF8, _OBJECTS = 1, 2, 3, 4, 100

# The NumPy dtype of each type's values in a column and in a result.
_VALUE_DTYPES = {
    _INTEGER: _np.int32, _INT64: _np.int64, _UINT64: _np.uint64, _FLOAT: _np.float64,
    _DATETIME: _np.float64, _BOOLEAN: _np.bool_,
}

_INT_RANGES = {
    _INTEGER: (-2**31, 2**31 - 1), _INT64: (-2**63, 2**63 - 1), _UINT64: (0, 2**64 - 1),
}

# DateTime values are day numbers from 1899-12-30, the fraction the time of day (before day 0,
# the fraction still counts forward from midnight); 0001-01-01 and 9999-12-31 are its ends.
_UNIX_DAY = 25569
_DAY_US = 86_400_000_000
_DAY_MS = 86_400_000
_FIRST_DAY, _LAST_DAY = -657434, 2958465

try:
    import pandas as _pd
except ImportError:  # NumPy input needs no pandas
    _pd = None


def _error(message, row=None, text=None):
    from . import ZanError
    return ZanError(message, None, row, text)


def _null_markers():
    if _pd is None:
        return ()
    return (_pd.NA, _pd.NaT)


def _is_missing(item):
    return (item is None or any(item is marker for marker in _null_markers())
            or (isinstance(item, float) and item != item))


def _type_of_object(item):
    """The type a column of objects gets from its first value (as a variable from its first value)."""
    if isinstance(item, (bool, _np.bool_)):
        return _BOOLEAN
    if isinstance(item, (int, _np.integer)):
        return _UINT64 if item > 2**63 - 1 else _INT64
    if isinstance(item, (float, _np.floating)):
        return _FLOAT
    if isinstance(item, str):
        return _STRING
    if isinstance(item, _datetime.date):
        return _DATETIME
    if isinstance(item, _uuid.UUID):
        return _GUID
    if isinstance(item, (bytes, bytearray)):
        return _BLOB
    return None


def _type_of_dtype(dtype):
    """The type a NumPy dtype's values are; None for objects (told by their values)."""
    kind, size = dtype.kind, dtype.itemsize
    if kind == "f":
        return _FLOAT
    if kind == "b":
        return _BOOLEAN
    if kind == "i":
        return _INT64 if size == 8 else _INTEGER
    if kind == "u":
        return _UINT64 if size == 8 else (_INT64 if size == 4 else _INTEGER)
    if kind == "M":
        return _DATETIME
    if kind == "U":
        return _STRING
    return None


def _type_name(type_id):
    from . import DataType
    return DataType(type_id).name


class _Column:
    """One variable's rows, read from the table: what the engine is given for them."""

    def __init__(self, name, data, rows):
        self.name = name
        self.rows = rows
        # One of: a NumPy array with mask (True: null) or None; a sequence of objects; Arrow
        # buffers (layout, values, offsets, validity, bit offset).
        self.array = None
        self.mask = None
        self.objects = None
        self.arrow = None
        self._read(data)

    def _read(self, data):
        if _pd is not None and isinstance(data, (_pd.Series, _pd.Index)):
            # A NumPy dtype's column is its array, in place; another's is its extension array.
            data = data.to_numpy(copy=False) if isinstance(data.dtype, _np.dtype) else data.array
        if _pd is not None and isinstance(data, _pd.api.extensions.ExtensionArray):
            self._read_extension(data)
        elif isinstance(data, _np.ma.MaskedArray):
            self.array = _np.ma.getdata(data)
            mask = _np.ma.getmaskarray(data)
            self.mask = mask if mask.any() else None
        elif isinstance(data, _np.ndarray):
            self.array = data
        elif isinstance(data, (list, tuple)):
            self.objects = data
        else:
            self.array = _np.asarray(data)
        if self.array is not None:
            if self.array.ndim != 1:
                raise _error(f"Column [{self.name}] is not one-dimensional")
            if self.array.dtype.kind in "OU":
                self.objects = _np.ascontiguousarray(self.array, dtype=object)
                self.array = None

    def _read_extension(self, data):
        dtype = data.dtype
        if hasattr(data, "_data") and hasattr(data, "_mask") and isinstance(data._mask, _np.ndarray):
            # pandas' nullable numbers and booleans: the values and the mask, in place.
            self.array = data._data
            self.mask = data._mask if data._mask.any() else None
        elif getattr(dtype, "storage", None) == "pyarrow" and self._read_arrow(data):
            pass
        elif isinstance(dtype, _pd.DatetimeTZDtype):
            raise _error(f"Column [{self.name}] has a time zone ({dtype}); a DateTime is a wall-clock time "
                         "without one (tz_localize(None) or tz_convert(None) first)")
        elif hasattr(data, "_ndarray") and data._ndarray.dtype.kind == "M":
            self.array = data._ndarray  # datetime64 in a pandas array
        elif hasattr(data, "_ndarray") and data._ndarray.dtype == object:
            self.objects = _np.ascontiguousarray(data._ndarray)  # pandas' own text: str and NA
        else:
            self.objects = _np.ascontiguousarray(_np.asarray(data, dtype=object))

    def _read_arrow(self, data):
        chunked = getattr(data, "_pa_array", None)
        if chunked is None:
            chunked = getattr(data, "_data", None)
        if chunked is None or not hasattr(chunked, "combine_chunks"):
            return False
        import pyarrow
        array = chunked.combine_chunks() if chunked.num_chunks != 1 else chunked.chunk(0)
        if pyarrow.types.is_string(array.type):
            layout, offset_dtype = _UTF8, _np.int32
        elif pyarrow.types.is_large_string(array.type):
            layout, offset_dtype = _LARGE_UTF8, _np.int64
        else:
            return False
        validity, offsets, values = array.buffers()
        start = array.offset
        offsets = _np.frombuffer(offsets, dtype=offset_dtype)[start:start + len(array) + 1]
        values = values if values is not None else b""
        self.arrow = (layout, values, offsets, validity if array.null_count else None, start)
        return True

    def type(self):
        """The type the column's values are (None when it cannot be told)."""
        if self.arrow is not None:
            return _STRING
        if self.array is not None:
            return _type_of_dtype(self.array.dtype)
        for item in self.objects:
            if not _is_missing(item):
                return _type_of_object(item)
        return None

    def describe(self, type_id, rule_text):
        """The description the extension takes for the column as type_id."""
        if self.arrow is not None:
            if type_id != _STRING:
                raise _error(f"Column [{self.name}] holds text, which {_type_name(type_id)} does not take",
                             text=rule_text)
            layout, values, offsets, validity, start = self.arrow
            return (self.name, type_id, layout, values, offsets, validity, start)
        if self.objects is not None:
            return (self.name, type_id, _OBJECTS, self.objects, None, None, 0)
        values, mask = self._values_as(type_id, rule_text)
        validity = None
        if mask is not None:
            validity = _np.packbits(~mask, bitorder="little")
        return (self.name, type_id, _VALUES, values, None, validity, 0)

    def _values_as(self, type_id, rule_text):
        """The array as the values of type_id (itself when it is of that dtype) and its mask."""
        array, mask = self.array, self.mask
        kind = array.dtype.kind
        if type_id == _DATETIME and kind == "M":
            return _day_numbers(array, mask)
        target = _VALUE_DTYPES.get(type_id)
        fits = (
            (type_id == _FLOAT and kind in "fiu")
            or (type_id == _BOOLEAN and kind == "b")
            or (type_id in _INT_RANGES and kind in "iu")
        )
        if target is None or not fits:
            raise _error(f"Column [{self.name}] holds {array.dtype}, which {_type_name(type_id)} does not take",
                         text=rule_text)
        if type_id in _INT_RANGES and array.dtype != target:
            self._check_range(array, mask, type_id, rule_text)
        if array.dtype != target or not array.flags.c_contiguous:
            array = _np.ascontiguousarray(array, dtype=target)
        return array, mask

    def _check_range(self, array, mask, type_id, rule_text):
        low, high = _INT_RANGES[type_id]
        info = _np.iinfo(array.dtype)
        if info.min >= low and info.max <= high:
            return
        outside = (array < low) if info.min < low else _np.zeros(len(array), bool)
        if info.max > high:
            outside |= array > high
        if mask is not None:
            outside &= ~mask
        if outside.any():
            row = int(_np.argmax(outside))
            raise _error(f"Column [{self.name}] row {row}: {array[row]} is out of the range of "
                         f"{_type_name(type_id)} ({low} to {high})", row, rule_text)


def _day_numbers(array, mask):
    """datetime64 values as the engine's day numbers (to the microsecond), NaT null."""
    us = array.astype("datetime64[us]").view(_np.int64)
    nat = _np.isnat(array)
    if nat.any():
        mask = nat if mask is None else (mask | nat)
    days, rest = _np.divmod(us, _DAY_US)
    ole = (days + _UNIX_DAY).astype(_np.float64)
    fraction = rest / _DAY_US
    return _np.where(ole >= 0, ole + fraction, ole - fraction), mask


def _datetimes(days, valid, unit, text):
    """The engine's day numbers as datetime64[unit] (to the millisecond, its precision)."""
    days = _np.where(valid, days, 0.0)
    outside = ~(_np.isfinite(days) & (days >= _FIRST_DAY) & (days < _LAST_DAY + 1))
    if outside.any():
        row = int(_np.argmax(outside))
        raise _error(f"The result row {row}: the date-time number {days[row]!r} is outside 0001-01-01 to "
                     "9999-12-31", row, text)
    whole = _np.trunc(days)
    ms = _np.rint(_np.abs(days - whole) * _DAY_MS).astype(_np.int64)
    unix_ms = (whole.astype(_np.int64) - _UNIX_DAY) * _DAY_MS + ms
    if unit == "ns":
        limit = _np.iinfo(_np.int64).max // 1_000_000
        too_far = valid & (_np.abs(unix_ms) > limit)
        if too_far.any():
            row = int(_np.argmax(too_far))
            raise _error(f"The result row {row}: {unix_ms[row].astype('datetime64[ms]')} is outside the "
                         "range of pandas' datetime64[ns]", row, text)
        stamps = (unix_ms * 1_000_000).view("datetime64[ns]")
    else:
        stamps = unix_ms.view("datetime64[ms]")
    stamps[~valid] = _np.datetime64("NaT")
    return stamps


def _pandas_datetime_unit():
    """pandas 2 keeps datetime64[ms]; earlier versions have nanoseconds only."""
    return "ms" if int(_pd.__version__.split(".")[0]) >= 2 else "ns"


class _Result:
    """The buffers the engine writes a result into, and the answer made of them."""

    def __init__(self, type_id, rows):
        self.type = type_id
        self.rows = rows
        dtype = _VALUE_DTYPES.get(type_id)
        self.values = _np.empty(rows, dtype) if dtype is not None else None
        self.validity = _np.zeros((rows + 7) // 8, _np.uint8)
        self.invalid = _np.zeros((rows + 7) // 8, _np.uint8)

    def valid(self):
        """The rows with a value (neither null nor invalid), as bools; None when that is every row."""
        full, rest = divmod(self.rows, 8)
        last = (1 << rest) - 1
        if (full == 0 or self.validity[:full].min() == 0xFF) and (rest == 0 or self.validity[full] & last == last):
            return None
        return _np.unpackbits(self.validity, count=self.rows, bitorder="little").view(bool)

    def as_numpy(self, objects, text):
        valid = self.valid()
        if self.values is None:
            values = _np.empty(self.rows, object)
            values[:] = objects
        elif self.type == _DATETIME:
            values = _datetimes(self.values, _np.ones(self.rows, bool) if valid is None else valid, "ms", text)
        else:
            values = self.values
        if valid is None:
            return values
        return _np.ma.MaskedArray(values, mask=~valid)

    def as_pandas(self, objects, index, text):
        valid = self.valid()
        mask = _np.zeros(self.rows, bool) if valid is None else ~valid
        arrays = _pd.arrays
        if self.type in (_INTEGER, _INT64, _UINT64):
            data = arrays.IntegerArray(self.values, mask)
        elif self.type == _FLOAT:
            data = arrays.FloatingArray(self.values, mask)
        elif self.type == _BOOLEAN:
            data = arrays.BooleanArray(self.values, mask)
        elif self.type == _DATETIME:
            data = _datetimes(self.values, ~mask, _pandas_datetime_unit(), text)
        elif self.type == _STRING:
            data = _pd.array(objects, dtype=_pd.StringDtype())
        else:
            data = _np.empty(self.rows, object)
            data[:] = objects
            data[mask] = _pd.NA
        return _pd.Series(data, index=index, copy=False)


def empty_result(type_id, text):
    """An empty Series of the dtype a result of type_id has (the meta of a Dask result)."""
    return _Result(type_id, 0).as_pandas([], None, text)


def _table_columns(table):
    """The table's columns by name, its rows, whether it is NumPy's and the index (pandas)."""
    if _pd is not None and isinstance(table, _pd.DataFrame):
        if not table.columns.is_unique:
            raise _error("The DataFrame has columns of the same name")
        return {str(name): table[name] for name in table.columns}, len(table), False, table.index
    if not hasattr(table, "keys") or not hasattr(table, "__getitem__"):
        raise TypeError(f"a table is a pandas DataFrame or a dict of columns, not {type(table).__name__}")
    columns = {str(name): table[name] for name in table.keys()}
    lengths = {len(column) for column in columns.values()}
    if len(lengths) > 1:
        raise _error(f"The columns have different lengths ({', '.join(str(n) for n in sorted(lengths))})")
    numpy_only = all(isinstance(column, _np.ndarray) for column in columns.values())
    if not numpy_only and _pd is None:
        raise ImportError("a table of lists or pandas columns needs pandas (python3-pandas)")
    index = None
    for column in columns.values():
        if _pd is not None and isinstance(column, _pd.Series):
            index = column.index
            break
    return columns, (lengths.pop() if lengths else 0), numpy_only, index


def _find(columns, name):
    """The column of a variable: of its name, else of its name in another letter case."""
    if name in columns:
        return name
    folded = [key for key in columns if key.strip().casefold() == name.casefold()]
    if len(folded) > 1:
        raise _error(f"Variable [{name}] matches several columns ({', '.join(folded)}): names match ignoring letter case")
    return folded[0] if folded else None


def evaluate(rule, table, errors="raise", threads=1, return_errors=False):
    if errors not in ("raise", "null"):
        raise ValueError(f"errors is 'raise' or 'null', not {errors!r}")
    if isinstance(threads, bool) or not isinstance(threads, int) or threads < 0:
        raise ValueError(f"threads is a number of threads (0: one a core), not {threads!r}")
    columns, rows, numpy_only, index = _table_columns(table)
    text = rule.text
    read = {}
    types = []
    for variable, declared in rule.variables.items():
        key = _find(columns, variable)
        if key is not None:
            read[variable] = _Column(key, columns[key], rows)
        type_id = int(declared) if declared is not None else None
        if type_id is None and key is not None:
            type_id = read[variable].type()
        if type_id is None:
            what = "has no column" if key is None else f"has a column ({key}) whose type cannot be told"
            raise _error(f"Variable [{variable}] {what}; declare its type (compile(text, {variable}=zanengine.Float), say)",
                         text=text)
        types.append(type_id)
    batch = rule._batch(types)
    by_name = {variable.casefold(): variable for variable in rule.variables}
    descriptions = []
    for variable in batch.variables:
        own = by_name[variable.strip().casefold()]
        if own not in read:
            raise _error(f"Variable [{own}] has no column", text=text)
        descriptions.append(read[own].describe(types[list(rule.variables).index(own)], text))
    result = _Result(batch.result_type, rows)
    objects, collected = batch.evaluate(descriptions, rows, errors == "null", threads, result.values,
                                        result.validity, result.invalid, _null_markers())
    if numpy_only:
        answer = result.as_numpy(objects, text)
    else:
        answer = result.as_pandas(objects, index, text)
    if not return_errors:
        return answer
    return answer, _error_frame(collected)


def _error_frame(collected):
    """The errors collected as a DataFrame of row, message and position (a dict without pandas)."""
    rows = [row for row, _, _ in collected]
    messages = [message for _, message, _ in collected]
    positions = [position for _, _, position in collected]
    if _pd is None:
        return {"row": _np.array(rows, _np.int64), "message": messages, "position": positions}
    return _pd.DataFrame({
        "row": _pd.array(rows, dtype="int64"),
        "message": _pd.array(messages, dtype=_pd.StringDtype()),
        "position": _pd.array(positions, dtype="Int64"),
    })
