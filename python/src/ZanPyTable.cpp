#include "ZanPyTable.h"

#include "ZanPyErrors.h"
#include "ZanPyValues.h"

#include <zan/ZANClient.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace py = pybind11;
namespace T = ZANDataTypes;

namespace zanpy {

namespace {

// How a column description from the package's Python part lays out its rows: the batch's own
// layouts, or a sequence of Python objects converted here by the type table.
enum Layout : int {
    layoutValues = int(ZANColumnLayout::Values),
    layoutBits = int(ZANColumnLayout::Bits),
    layoutUtf8 = int(ZANColumnLayout::Utf8),
    layoutLargeUtf8 = int(ZANColumnLayout::LargeUtf8),
    layoutObjects = 100,
};

// Rows a slice of a table evaluated on one thread holds a multiple of: whole chunks of the
// batch's, so that slices share no byte of the bitmaps and each runs full chunks.
constexpr int64_t sliceRows = 4096;

// A fault in a column, found as its rows are read: raised as ZanError with the row.
struct ColumnFault {
    QString message;
    int64_t row = -1;
};

// A contiguous buffer of a Python object (a NumPy array, bytes, an Arrow buffer), held for as
// long as the batch reads or writes it. Made and released with the GIL.
class BufferView {
public:
    BufferView(PyObject* object, bool writable, const QString& what)
    {
        if (PyObject_GetBuffer(object, &m_view, PyBUF_C_CONTIGUOUS | (writable ? PyBUF_WRITABLE : 0)) < 0) {
            PyErr_Clear();
            throw ColumnFault{QStringLiteral("%1 is no contiguous%2 buffer").arg(what, writable ? QStringLiteral(" writable") : QString())};
        }
    }
    ~BufferView() { PyBuffer_Release(&m_view); }
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;

    void* data() const { return m_view.buf; }
    int64_t size() const { return int64_t(m_view.len); }

private:
    Py_buffer m_view{};
};

int64_t valueSize(unsigned char type)
{
    switch (type) {
    case T::Integer:
        return 4;
    case T::Int64:
    case T::UInt64:
    case T::Float:
    case T::DateTime:
        return 8;
    case T::Boolean:
        return 1;
    case T::GUID:
        return int64_t(sizeof(GUID));
    default:
        return 0;
    }
}

int64_t bitmapBytes(int64_t bits)
{
    return (bits + 7) / 8;
}

// Whether an item of a sequence is a null: None, one of the package's null markers (pandas'
// NA and NaT) or, for a column of any type but Float, a float NaN (pandas' marker of a
// missing value in a column of objects).
bool isNullItem(PyObject* item, PyObject* nulls, bool nanIsNull)
{
    if (item == Py_None)
        return true;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(nulls); ++i) {
        if (item == PyTuple_GET_ITEM(nulls, i))
            return true;
    }
    if (!nanIsNull)
        return false;
    // An int or a str is no float (their layouts exclude it), which spares the walk of the
    // type's bases PyFloat_Check makes for any other type.
    const bool notFloat = !PyFloat_CheckExact(item)
        && (PyType_HasFeature(Py_TYPE(item), Py_TPFLAGS_LONG_SUBCLASS | Py_TPFLAGS_UNICODE_SUBCLASS)
            || !PyFloat_Check(item));
    return !notFloat && std::isnan(PyFloat_AS_DOUBLE(item));
}

// The items of a column of objects: a list or tuple, or a contiguous NumPy array of objects
// (read through its array interface, without a list made of it); kept alive by hold.
PyObject* const* objectItems(const QString& name, PyObject* values, int64_t rows, py::object& hold)
{
    if (PyList_Check(values) || PyTuple_Check(values)) {
        hold = py::reinterpret_borrow<py::object>(values);
        if (PySequence_Fast_GET_SIZE(values) < rows)
            throw ColumnFault{QStringLiteral("Column [%1] has fewer rows than the table").arg(name)};
        return PySequence_Fast_ITEMS(values);
    }
    hold = py::reinterpret_borrow<py::object>(values);
    const py::dict interface = hold.attr("__array_interface__");
    const auto shape = interface["shape"].cast<py::tuple>();
    if (interface["typestr"].cast<std::string>() != "|O" || !interface["strides"].is_none() || shape.size() != 1
        || shape[0].cast<int64_t>() < rows)
        throw ColumnFault{QStringLiteral("Column [%1] is no contiguous array of the table's rows of objects").arg(name)};
    return reinterpret_cast<PyObject* const*>(interface["data"].cast<py::tuple>()[0].cast<uintptr_t>());
}

// Growing room for the UTF-8 bytes of a column's rows, kept from one block of rows to the next.
class TextBuffer {
public:
    void clear() { m_size = 0; }
    size_t size() const { return m_size; }
    const char* data() const { return m_bytes.empty() ? "" : m_bytes.data(); }
    // Room for count more bytes, to be written at the pointer answered and then kept by grow.
    char* reserve(size_t count)
    {
        if (m_bytes.size() - m_size < count)
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + count));
        return m_bytes.data() + m_size;
    }
    void grow(size_t count) { m_size += count; }

private:
    std::vector<char> m_bytes;
    size_t m_size = 0;
};

// Copies count bytes; a short run (a code, a word) by a few moves of fixed size, without a call.
inline void copyBytes(char* to, const char* from, size_t count)
{
    if (count > 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Writes the UTF-8 form of a compact str's code points (of PyUnicode_KIND kind) into out, which
// has room for 4 bytes a code point; answers the bytes written, or -1 at a surrogate (a lone
// one in a str, which has no UTF-8 form).
template <typename Unit>
int64_t encodeUtf8(const Unit* units, Py_ssize_t length, char* out)
{
    char* at = out;
    for (Py_ssize_t i = 0; i < length; ++i) {
        const uint32_t code = units[i];
        if (code < 0x80) {
            *at++ = char(code);
        } else if (code < 0x800) {
            *at++ = char(0xC0 | (code >> 6));
            *at++ = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            if (code >= 0xD800 && code < 0xE000)
                return -1;
            *at++ = char(0xE0 | (code >> 12));
            *at++ = char(0x80 | ((code >> 6) & 0x3F));
            *at++ = char(0x80 | (code & 0x3F));
        } else {
            *at++ = char(0xF0 | (code >> 18));
            *at++ = char(0x80 | ((code >> 12) & 0x3F));
            *at++ = char(0x80 | ((code >> 6) & 0x3F));
            *at++ = char(0x80 | (code & 0x3F));
        }
    }
    return at - out;
}

// Appends the UTF-8 bytes of a str by the type table: a compact str's are read from its own
// code points (ASCII copied as it is) without the UTF-8 copy Python would keep in the object;
// any other str (a subclass's) through Python. A lone surrogate is refused.
void appendUtf8(PyObject* value, TextBuffer& text)
{
    if (PyUnicode_CheckExact(value) && PyUnicode_IS_COMPACT(value)) {
        const Py_ssize_t length = PyUnicode_GET_LENGTH(value);
        const void* units = PyUnicode_DATA(value);
        if (PyUnicode_IS_ASCII(value)) {
            copyBytes(text.reserve(size_t(length)), static_cast<const char*>(units), size_t(length));
            text.grow(size_t(length));
            return;
        }
        char* out = text.reserve(size_t(length) * 4);
        int64_t written = -1;
        switch (PyUnicode_KIND(value)) {
        case PyUnicode_1BYTE_KIND:
            written = encodeUtf8(static_cast<const Py_UCS1*>(units), length, out);
            break;
        case PyUnicode_2BYTE_KIND:
            written = encodeUtf8(static_cast<const Py_UCS2*>(units), length, out);
            break;
        default:
            written = encodeUtf8(static_cast<const Py_UCS4*>(units), length, out);
            break;
        }
        if (written >= 0) {
            text.grow(size_t(written));
            return;
        }
    }
    // Python's own encoding, which also raises the fault of a lone surrogate.
    std::string scratch;
    toUtf8(value, scratch);
    std::memcpy(text.reserve(scratch.size()), scratch.data(), scratch.size());
    text.grow(scratch.size());
}

// A column of Python objects converted into the column's rows by the type table (the
// conversions of a variable's value), nulls into the validity bitmap: all rows at once, or a
// block at a time into buffers kept from one block to the next.
class ObjectRows {
public:
    ObjectRows(const QString& name, unsigned char type, PyObject* values, int64_t rows, PyObject* nulls)
        : m_name(name), m_type(type), m_nulls(nulls)
    {
        if (type != T::String && valueSize(type) == 0)
            throw ColumnFault{QStringLiteral("Column [%1]: a column of %2 cannot be evaluated as a table")
                                  .arg(name, zanDataTypeName(type))};
        m_items = objectItems(name, values, rows, m_hold);
    }

    // Rows [first, first + count) (first a multiple of 8), as a column whose row 0 is row
    // first; valid until the next call. With the GIL.
    ZANColumn convert(int64_t first, int64_t count)
    {
        m_validity.assign(size_t(bitmapBytes(count)), 0);
        if (m_type == T::String)
            return convertText(first, count);
        const int64_t size = valueSize(m_type);
        m_values.assign(size_t(count * size), 0);
        unsigned char* values = m_values.data();
        for (int64_t row = 0; row < count; ++row) {
            PyObject* value = m_items[first + row];
            if (isNullItem(value, m_nulls, m_type != T::Float))
                continue;
            m_validity[size_t(row >> 3)] |= uint8_t(1u << (row & 7));
            try {
                switch (m_type) {
                case T::Integer: {
                    const int32_t number = int32_t(toInteger(value, m_type));
                    std::memcpy(values + row * 4, &number, 4);
                    break;
                }
                case T::Int64: {
                    const int64_t number = toInteger(value, m_type);
                    std::memcpy(values + row * 8, &number, 8);
                    break;
                }
                case T::UInt64: {
                    const uint64_t number = toUInt64(value);
                    std::memcpy(values + row * 8, &number, 8);
                    break;
                }
                case T::Float:
                case T::DateTime: {
                    const double number = m_type == T::Float ? toFloat(value) : toDateTime(value);
                    std::memcpy(values + row * 8, &number, 8);
                    break;
                }
                case T::Boolean:
                    values[row] = toBoolean(value) ? 1 : 0;
                    break;
                case T::GUID: {
                    const GUID guid = toGUID(value);
                    std::memcpy(values + row * size, &guid, sizeof(GUID));
                    break;
                }
                }
            } catch (const ValueFault& fault) {
                throw rowFault(first + row, fault);
            }
        }
        return ZANColumn::of(m_type, ZANColumnLayout::Values, values, count, m_validity.data());
    }

private:
    ZANColumn convertText(int64_t first, int64_t count)
    {
        m_offsets.resize(size_t(count) + 1);
        m_offsets[0] = 0;
        m_text.clear();
        for (int64_t row = 0; row < count; ++row) {
            PyObject* value = m_items[first + row];
            // A str is read before the null markers are looked for: it is none of them.
            if (PyUnicode_Check(value)) {
                try {
                    appendUtf8(value, m_text);
                } catch (const ValueFault& fault) {
                    throw rowFault(first + row, fault);
                }
                m_validity[size_t(row >> 3)] |= uint8_t(1u << (row & 7));
            } else if (!isNullItem(value, m_nulls, true)) {
                std::string scratch;
                try {
                    toUtf8(value, scratch); // raises the fault of a value of another kind
                } catch (const ValueFault& fault) {
                    throw rowFault(first + row, fault);
                }
            }
            m_offsets[size_t(row) + 1] = int64_t(m_text.size());
        }
        return ZANColumn::utf8(m_text.data(), m_offsets.data(), count, m_validity.data());
    }

    ColumnFault rowFault(int64_t row, const ValueFault& fault) const
    {
        return ColumnFault{QStringLiteral("Column [%1] row %2: %3").arg(m_name).arg(row).arg(fault.detail), row};
    }

    QString m_name;
    unsigned char m_type;
    PyObject* m_nulls;
    py::object m_hold;
    PyObject* const* m_items = nullptr;
    std::vector<unsigned char> m_values;
    TextBuffer m_text;
    std::vector<int64_t> m_offsets;
    std::vector<uint8_t> m_validity;
};

// The buffers and the columns of objects of one evaluation, released with the GIL.
struct ColumnStore {
    std::vector<std::unique_ptr<BufferView>> views;
    std::vector<std::unique_ptr<ObjectRows>> objects;
    // By column described: its converter, or null for a column read in place.
    std::vector<ObjectRows*> converted;

    const BufferView& view(PyObject* object, bool writable, const QString& what)
    {
        views.push_back(std::make_unique<BufferView>(object, writable, what));
        return *views.back();
    }
};

// One column as the package's Python part describes it: (name, type id, layout, values,
// offsets, validity, bit offset). values, offsets and validity are buffers (None where the
// layout has none); for the layout of objects, values is a list, a tuple or a NumPy array of
// objects (the description holds it while the rows are read), converted later by the
// converter store notes for the column (its column answered meanwhile is empty). Every buffer
// is checked to hold the rows it is to give.
ZANColumn describeColumn(const py::handle& description, int64_t rows, PyObject* nulls, ColumnStore& store)
{
    store.converted.push_back(nullptr);
    const auto entry = description.cast<py::tuple>();
    if (entry.size() != 7)
        throw ColumnFault{QStringLiteral("A column is described by 7 items")};
    const QString name = toQString(entry[0].ptr());
    const int typeId = entry[1].cast<int>();
    const int layout = entry[2].cast<int>();
    const int64_t bitOffset = entry[6].cast<int64_t>();
    if (typeId < 0 || typeId > 255 || bitOffset < 0)
        throw ColumnFault{QStringLiteral("Column [%1] is described wrongly").arg(name)};
    const auto type = static_cast<unsigned char>(typeId);
    const auto fault = [&name](const char* what) {
        return ColumnFault{QStringLiteral("Column [%1]: %2").arg(name, QString::fromLatin1(what))};
    };

    if (layout == layoutObjects) {
        store.objects.push_back(std::make_unique<ObjectRows>(name, type, entry[3].ptr(), rows, nulls));
        store.converted.back() = store.objects.back().get();
        return ZANColumn();
    }
    const uint8_t* validity = nullptr;
    if (!entry[5].is_none()) {
        const BufferView& bits = store.view(entry[5].ptr(), false, QStringLiteral("Column [%1]'s validity").arg(name));
        if (bits.size() < bitmapBytes(bitOffset + rows))
            throw fault("its validity bitmap has fewer rows than the table");
        validity = static_cast<const uint8_t*>(bits.data());
    }
    const BufferView& values = store.view(entry[3].ptr(), false, QStringLiteral("Column [%1]'s values").arg(name));
    switch (layout) {
    case layoutValues:
        if (valueSize(type) == 0)
            throw fault("its type has no array of values");
        if (values.size() < rows * valueSize(type))
            throw fault("it has fewer rows than the table");
        return ZANColumn::of(type, ZANColumnLayout::Values, values.data(), rows, validity);
    case layoutBits:
        if (type != T::Boolean || values.size() < bitmapBytes(bitOffset + rows))
            throw fault("its bits do not hold the table's rows");
        return ZANColumn::booleanBits(static_cast<const uint8_t*>(values.data()), rows, validity, bitOffset);
    case layoutUtf8:
    case layoutLargeUtf8: {
        const bool large = layout == layoutLargeUtf8;
        const BufferView& offsets = store.view(entry[4].ptr(), false, QStringLiteral("Column [%1]'s offsets").arg(name));
        if (type != T::String || offsets.size() < (rows + 1) * (large ? 8 : 4))
            throw fault("its offsets do not hold the table's rows");
        int64_t first = 0;
        int64_t last = 0;
        if (large) {
            first = static_cast<const int64_t*>(offsets.data())[0];
            last = static_cast<const int64_t*>(offsets.data())[rows];
        } else {
            first = static_cast<const int32_t*>(offsets.data())[0];
            last = static_cast<const int32_t*>(offsets.data())[rows];
        }
        if (first < 0 || last < first || last > values.size())
            throw fault("its offsets point outside its bytes");
        const char* bytes = static_cast<const char*>(values.data());
        return large ? ZANColumn::utf8(bytes, static_cast<const int64_t*>(offsets.data()), rows, validity, bitOffset)
                     : ZANColumn::utf8(bytes, static_cast<const int32_t*>(offsets.data()), rows, validity, bitOffset);
    }
    default:
        throw fault("its layout is not known");
    }
}

// Rows [first, first + count) of a table, evaluated on one thread: how that ended, and the
// exception of a Python function that made a row raise there.
struct Slice {
    int64_t first = 0;
    int64_t count = 0;
    std::exception_ptr failure;
    HostError host;
};

// Raises the first failure of the slices (in row order) as the pending Python exception, with
// the exception of the Python function behind it as its cause, or a KeyboardInterrupt or
// SystemExit a Python function raised on any row (whose row may have been collected as an
// error); drops what the slices kept. Answers whether there was one.
bool raiseFirstFailure(std::vector<Slice>& slices, const QString& text)
{
    bool raised = false;
    for (Slice& slice : slices)
        raised = raised || raiseInterrupt(slice.host);
    for (Slice& slice : slices) {
        if (slice.failure && !raised) {
            raised = true;
            restoreHostError(std::move(slice.host));
            try {
                std::rethrow_exception(slice.failure);
            } catch (const ZANBatchException& error) {
                setRowError(error, text);
            } catch (const KOLException& error) {
                setEngineError(error, text, nullptr);
            } catch (const std::bad_alloc&) {
                dropHostError();
                PyErr_NoMemory();
            } catch (const std::exception& error) {
                dropHostError();
                setZanError(QString::fromLocal8Bit(error.what()), -1, text);
            }
        }
        dropHostError(slice.host);
    }
    return raised;
}

// The rows of a result of a type without an array of values (String, GUID, lists, Blob) as
// Python objects, None where a row has no value.
py::list resultObjects(const ZANBatchResult& result)
{
    const int64_t rows = result.rowCount();
    PyObject* list = PyList_New(Py_ssize_t(rows));
    if (!list)
        throw py::error_already_set();
    py::list answer = py::reinterpret_steal<py::list>(list);
    const QString* strings = result.dataType() == T::String ? result.strings() : nullptr;
    const uint8_t* validity = result.validity();
    for (int64_t row = 0; row < rows; ++row) {
        PyObject* item = nullptr;
        if (!(validity[row >> 3] & (1u << (row & 7)))) {
            item = Py_NewRef(Py_None);
        } else if (strings) {
            item = fromQString(strings[row]);
        } else {
            ZANData value = result.value(row);
            try {
                item = toPython(value.get(), result.dataType());
            } catch (const ValueFault& fault) {
                throw ColumnFault{QStringLiteral("The result row %1: %2").arg(row).arg(fault.detail), row};
            }
        }
        if (!item)
            throw py::error_already_set();
        PyList_SET_ITEM(list, Py_ssize_t(row), item);
    }
    return answer;
}

// Drops what the slices kept of Python functions' exceptions; with the GIL.
void dropSlices(std::vector<Slice>& slices)
{
    for (Slice& slice : slices)
        dropHostError(slice.host);
}

// Evaluates each slice's rows of the columns into result, the first slice on this thread and
// the others on threads of their own, with the GIL let go. Answers the failure to start a
// thread, if there was one (the slices started are evaluated all the same).
std::exception_ptr evaluateSlices(const ZANBatch& batch, const std::vector<ZANColumn>& columns, ZANBatchErrors mode,
                                  ZANBatchResult& result, std::vector<Slice>& slices)
{
    py::gil_scoped_release released;
    const auto run = [&](Slice& slice) {
        try {
            batch.evaluate(columns.data(), int32_t(columns.size()), slice.first, slice.count, result, mode);
        } catch (...) {
            slice.failure = std::current_exception();
        }
        slice.host = takeHostError();
    };
    std::exception_ptr startFailure;
    std::vector<std::thread> workers;
    try {
        for (size_t s = 1; s < slices.size(); ++s)
            workers.emplace_back(run, std::ref(slices[s]));
        run(slices[0]);
    } catch (...) {
        startFailure = std::current_exception();
    }
    for (std::thread& worker : workers)
        worker.join();
    return startFailure;
}

// Rows a block holds when a table's columns of objects are converted a block at a time: whole
// chunks, few enough that a block's converted rows stay in the core's cache until the batch
// reads them.
constexpr int64_t blockRows = 8 * sliceRows;

// A column's rows from row first on (first a multiple of 8), as a column of their own.
ZANColumn rowsFrom(ZANColumn column, int64_t first)
{
    const int64_t bit = column.bitOffset + first;
    if (column.validity)
        column.validity += bit / 8;
    switch (column.layout) {
    case ZANColumnLayout::Values:
        column.values = static_cast<const unsigned char*>(column.values) + first * valueSize(column.dataType);
        break;
    case ZANColumnLayout::Bits:
        column.values = static_cast<const uint8_t*>(column.values) + bit / 8;
        break;
    case ZANColumnLayout::Utf8:
        column.offsets = static_cast<const int32_t*>(column.offsets) + first;
        break;
    case ZANColumnLayout::LargeUtf8:
        column.offsets = static_cast<const int64_t*>(column.offsets) + first;
        break;
    default:
        break;
    }
    column.bitOffset = bit % 8;
    column.length -= first;
    return column;
}

// The caller's arrays a result is written into.
struct BlockTarget {
    unsigned char type;
    void* values;
    uint8_t* validity;
    uint8_t* invalid;
};

// Evaluates the rows a block at a time, lanes blocks at once (the first on this thread, the
// others on threads of their own): the columns of objects converted with the GIL, on this
// thread, into buffers each lane keeps from one block to the next (in the cache, and no new
// memory), the blocks then evaluated with the GIL let go, into the same rows of target. The
// errors collected go to errors, by the table's rows; slices ends with the blocks of the round
// where a block raised or a Python function was interrupted (the rows after them are still
// converted, so that a value that does not fit is raised whichever row comes first, as when
// every row is converted first).
void evaluateByBlocks(const ZANBatch& batch, const std::vector<ZANColumn>& columns, ColumnStore& store, int64_t rows,
                      ZANBatchErrors mode, const BlockTarget& target, int lanes, std::vector<Slice>& slices,
                      QVector<ZANBatchError>& errors)
{
    // Each lane's converters (lane 0's are the store's own) and columns.
    std::vector<std::vector<std::unique_ptr<ObjectRows>>> laneConverters(static_cast<size_t>(lanes));
    std::vector<std::vector<ZANColumn>> laneColumns(static_cast<size_t>(lanes), std::vector<ZANColumn>(columns.size()));
    const auto converter = [&](int lane, size_t c) -> ObjectRows* {
        if (lane == 0 || !store.converted[c])
            return store.converted[c];
        auto& own = laneConverters[size_t(lane)];
        if (own.empty())
            own.resize(columns.size());
        if (!own[c])
            own[c] = std::make_unique<ObjectRows>(*store.converted[c]);
        return own[c].get();
    };
    const int64_t size = valueSize(target.type);
    std::vector<ZANBatchResult> parts(static_cast<size_t>(lanes));
    int64_t first = 0;
    bool stopped = false;
    for (; first < rows && !stopped; first += lanes * blockRows) {
        const size_t round = slices.size();
        for (int lane = 0; lane < lanes && first + lane * blockRows < rows; ++lane) {
            const int64_t start = first + lane * blockRows;
            const int64_t count = std::min(blockRows, rows - start);
            for (size_t c = 0; c < columns.size(); ++c) {
                ObjectRows* rowsOf = converter(lane, c);
                laneColumns[size_t(lane)][c] = rowsOf ? rowsOf->convert(start, count) : rowsFrom(columns[c], start);
            }
            parts[size_t(lane)] = ZANBatchResult::over(target.type, count,
                                                       static_cast<unsigned char*>(target.values) + start * size,
                                                       target.validity + start / 8, target.invalid + start / 8);
            slices.push_back({start, count, nullptr, {}});
        }
        const auto run = [&](size_t lane) {
            Slice& slice = slices[round + lane];
            const std::vector<ZANColumn>& block = laneColumns[lane];
            try {
                batch.evaluate(block.data(), int32_t(block.size()), 0, slice.count, parts[lane], mode);
            } catch (ZANBatchException& error) {
                error.row += slice.first;
                slice.failure = std::current_exception();
            } catch (...) {
                slice.failure = std::current_exception();
            }
            slice.host = takeHostError();
        };
        {
            py::gil_scoped_release released;
            std::vector<std::thread> workers;
            size_t started = 1;
            try {
                for (; round + started < slices.size(); ++started)
                    workers.emplace_back(run, started);
            } catch (const std::system_error&) {
                // The lanes no thread could be started for run on this thread.
            }
            for (size_t lane = started; round + lane < slices.size(); ++lane)
                run(lane);
            run(0);
            for (std::thread& worker : workers)
                worker.join();
        }
        for (size_t lane = 0; round + lane < slices.size(); ++lane) {
            Slice& slice = slices[round + lane];
            for (ZANBatchError error : parts[lane].errors()) {
                error.row += slice.first;
                errors.append(error);
            }
            // An interruption of a Python function ends the evaluation whatever became of its row.
            stopped = stopped || slice.failure || hasInterrupt(slice.host);
        }
        if (stopped)
            break;
        for (size_t lane = 0; round + lane < slices.size(); ++lane)
            dropHostError(slices[round + lane].host);
    }
    for (first += lanes * blockRows; first < rows; first += blockRows) {
        for (ObjectRows* rowsOf : store.converted) {
            if (rowsOf)
                rowsOf->convert(first, std::min(blockRows, rows - first));
        }
    }
}

// batch.evaluate(columns, rows, collect, threads, values, validity, invalid, nulls): the rows
// of the columns (one description for each of the batch's variables, in their order) into
// the result buffers: values (an array of the result type's values, or None for a type
// without one, whose rows are answered as objects), validity and invalid ((rows + 7) / 8
// bytes each, Arrow's bitmaps). The GIL is let go while the rows are evaluated, on threads
// slices of whole chunks (0: one a core). Answers (the objects or None, the errors as
// (row, message, position) with collect; raises ZanError for the first row that raises without).
py::tuple evaluateBatch(const ZANBatch& batch, const py::sequence& columns, int64_t rows, bool collect, int threads,
                        const py::object& values, const py::object& validity, const py::object& invalid,
                        const py::tuple& nulls)
{
    const QString text = batch.text();
    ColumnStore store;
    std::vector<Slice> slices;
    try {
        if (rows < 0)
            throw ColumnFault{QStringLiteral("A table has no negative number of rows")};
        std::vector<ZANColumn> described;
        for (const py::handle& description : columns)
            described.push_back(describeColumn(description, rows, nulls.ptr(), store));

        const unsigned char type = batch.resultDataType();
        const BufferView& validityOut = store.view(validity.ptr(), true, QStringLiteral("The result's validity"));
        const BufferView& invalidOut = store.view(invalid.ptr(), true, QStringLiteral("The result's invalid rows"));
        if (validityOut.size() < bitmapBytes(rows) || invalidOut.size() < bitmapBytes(rows))
            throw ColumnFault{QStringLiteral("The result's bitmaps have fewer rows than the table")};
        ZANBatchResult result;
        void* valuesData = nullptr;
        if (values.is_none()) {
            result = ZANBatchResult(type, rows);
        } else {
            const BufferView& valuesOut = store.view(values.ptr(), true, QStringLiteral("The result's values"));
            if (valueSize(type) == 0 || valuesOut.size() < rows * valueSize(type))
                throw ColumnFault{QStringLiteral("The result's values do not hold the table's rows")};
            valuesData = valuesOut.data();
            result = ZANBatchResult::over(type, rows, valuesData, static_cast<uint8_t*>(validityOut.data()),
                                          static_cast<uint8_t*>(invalidOut.data()));
        }

        if (threads <= 0)
            threads = int(std::max(1u, std::thread::hardware_concurrency()));
        const int64_t chunks = (rows + sliceRows - 1) / sliceRows;
        const int64_t sliceCount = std::max<int64_t>(1, std::min<int64_t>(threads, chunks));
        const ZANBatchErrors mode = collect ? ZANBatchErrors::Collect : ZANBatchErrors::Stop;
        // A table with columns of objects goes a block at a time, a block a thread; the errors
        // of its blocks are collected here.
        const bool byBlocks = !store.objects.empty() && valuesData && rows > blockRows;
        QVector<ZANBatchError> blockErrors;
        std::exception_ptr startFailure;
        if (byBlocks) {
            const BlockTarget target{type, valuesData, static_cast<uint8_t*>(validityOut.data()),
                                     static_cast<uint8_t*>(invalidOut.data())};
            const int lanes = int(std::min<int64_t>(threads, (rows + blockRows - 1) / blockRows));
            evaluateByBlocks(batch, described, store, rows, mode, target, lanes, slices, blockErrors);
        } else {
            for (size_t c = 0; c < described.size(); ++c) {
                if (store.converted[c])
                    described[c] = store.converted[c]->convert(0, rows);
            }
            const int64_t perSlice = (chunks + sliceCount - 1) / sliceCount * sliceRows;
            for (int64_t first = 0; slices.empty() || first < rows; first += perSlice)
                slices.push_back({first, std::min(rows, first + perSlice) - first, nullptr, {}});
            startFailure = evaluateSlices(batch, described, mode, result, slices);
        }
        if (raiseFirstFailure(slices, text))
            throw py::error_already_set();
        if (startFailure)
            std::rethrow_exception(startFailure);

        py::object objects = py::none();
        if (values.is_none()) {
            std::memcpy(validityOut.data(), result.validity(), size_t(bitmapBytes(rows)));
            std::memcpy(invalidOut.data(), result.invalidRows(), size_t(bitmapBytes(rows)));
            objects = resultObjects(result);
        }
        py::list errors;
        if (collect) {
            const PythonIndexes indexes(text);
            for (const ZANBatchError& error : byBlocks ? blockErrors : result.errors()) {
                PyObject* message = fromQString(error.message);
                if (!message)
                    throw py::error_already_set();
                errors.append(py::make_tuple(error.row, py::reinterpret_steal<py::object>(message),
                                             error.position >= 0 ? py::object(py::int_(indexes(error.position)))
                                                                 : py::none()));
            }
        }
        return py::make_tuple(objects, errors);
    } catch (const ColumnFault& fault) {
        setZanError(fault.message, -1, text, fault.row);
    } catch (const KOLException& error) {
        setEngineError(error, text, nullptr);
    } catch (const std::system_error& error) {
        setZanError(QStringLiteral("A thread cannot be started: %1").arg(QString::fromLocal8Bit(error.what())), -1,
                    text);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const py::error_already_set&) {
        dropSlices(slices);
        throw;
    }
    dropSlices(slices);
    throw py::error_already_set();
}

} // namespace

void defineTables(py::module_& module)
{
    py::class_<ZANBatch>(module, "Batch", "A rule compiled for columns of given types (Rule._batch).")
        .def_property_readonly("variables", [](const ZANBatch& batch) {
            py::list names;
            for (const QString& name : batch.variables()) {
                PyObject* text = fromQString(name);
                if (!text)
                    throw py::error_already_set();
                names.append(py::reinterpret_steal<py::object>(text));
            }
            return names;
        }, "The variables the rule reads, in the order the columns are given.")
        .def_property_readonly("result_type", [](const ZANBatch& batch) { return int(batch.resultDataType()); },
                               "The result's data type id.")
        .def("evaluate", &evaluateBatch, py::arg("columns"), py::arg("rows"), py::arg("collect"), py::arg("threads"),
             py::arg("values"), py::arg("validity"), py::arg("invalid"), py::arg("nulls"),
             "Evaluates the rows of the columns into the result's buffers (see zanengine/_table.py).");
}

} // namespace zanpy
