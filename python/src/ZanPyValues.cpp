/*
 * Converts single values and lists between Python objects and the engine's data values, in both
 * directions. Going in, store picks a strict conversion for the declared type and writes the
 * result through a typed setter or, for the remaining types, as a variant built by toVariant;
 * coming out, toPython reads by type and builds a new Python object. A table of types drives the
 * messages, the list handling and the inference of a type from a value. Input that does not fit is
 * thrown as a ValueFault, while a failing Python allocation or call on the way out gives a null
 * pointer. Everything here uses the Python C API, so the caller must hold the GIL, and initValues
 * must have run first.
 */
#include "ZanPyValues.h"

#include <zan/common/KoConvert.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <datetime.h>

#include <QDate>

#include <cmath>
#include <limits>

namespace T = ZANDataTypes;

namespace zanpy {

namespace {

PyObject* g_uuidClass = nullptr; // uuid.UUID, held for the life of the process

// One row per type that a Python value can be given for; itemType links a list type to the type
// its items are converted as.
struct TypeInfo {
    unsigned char id;
    unsigned char itemType; // 0 unless a list
    const char* accepts;    // what Python gives a value of the type, for messages
};

// Lookups scan this table from the top. Each item type belongs to one list type, so inferType can
// also search it backwards, from item type to list type. Blob has no list row, which is why lists
// of byte strings are turned down there.
constexpr TypeInfo typeInfos[] = {
    {T::Integer, 0, "int"},
    {T::Float, 0, "float or int"},
    {T::String, 0, "str"},
    {T::Boolean, 0, "bool"},
    {T::DateTime, 0, "datetime.datetime or datetime.date"},
    {T::Int64, 0, "int"},
    {T::Blob, 0, "bytes"},
    {T::GUID, 0, "uuid.UUID"},
    {T::UInt64, 0, "int"},
    {T::IntegerList, T::Integer, "a list of int"},
    {T::FloatList, T::Float, "a list of float"},
    {T::StringList, T::String, "a list of str"},
    {T::BooleanList, T::Boolean, "a list of bool"},
    {T::DateTimeList, T::DateTime, "a list of datetime"},
    {T::Int64List, T::Int64, "a list of int"},
    {T::GUIDList, T::GUID, "a list of uuid.UUID"},
    {T::UInt64List, T::UInt64, "a list of int"},
};

// Null means the type has no row: isDeclarableType answers false for it, and wrongKind prints "?"
// in place of the accepted kinds.
const TypeInfo* typeInfoOf(unsigned char type)
{
    for (const TypeInfo& info : typeInfos) {
        if (info.id == type)
            return &info;
    }
    return nullptr;
}

QString pythonTypeName(PyObject* value)
{
    return QString::fromUtf8(Py_TYPE(value)->tp_name);
}

// Never returns, so callers can end a branch with it and need no value to return after it.
[[noreturn]] void wrongKind(PyObject* value, unsigned char type)
{
    const TypeInfo* info = typeInfoOf(type);
    throw ValueFault{QStringLiteral("%1 takes %2, not %3")
                         .arg(zanDataTypeName(type), QString::fromLatin1(info ? info->accepts : "?"), pythonTypeName(value))};
}

// The text of a Python object for a message; empty when it has none.
QString reprOf(PyObject* value)
{
    PyObject* text = PyObject_Repr(value);
    if (!text) {
        // The message is built without the text, and no error from a failing __repr__ may stay
        // pending while a ValueFault travels up.
        PyErr_Clear();
        return QString();
    }
    QString answer = toQString(text);
    Py_DECREF(text);
    return answer;
}

// A pending Python error (an overflow, a failing __index__) as a fault: its text is the detail.
[[noreturn]] void faultFromPythonError()
{
    PyObject *type, *value, *traceback;
    // Fetching clears Python's error indicator and hands over the three references, any of which
    // may be null. The text has to be taken from value before the references are dropped.
    PyErr_Fetch(&type, &value, &traceback);
    QString detail = value ? reprOf(value) : QStringLiteral("conversion failed");
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    throw ValueFault{detail};
}

// Takes int and objects with __index__, such as NumPy integers. Floats are refused even when
// whole: 3 passes, 3.0 and True do not.
bool isIntegral(PyObject* value)
{
    // bool is an int to Python, but a truth value is no number here.
    return !PyBool_Check(value) && (PyLong_Check(value) || (!PyFloat_Check(value) && PyIndex_Check(value)));
}

constexpr qint64 oleDayZero = 2415019; // QDate(1899, 12, 30).toJulianDay()
constexpr double microsecondsPerDay = 86400.0 * 1e6;
constexpr double millisecondsPerDay = 86400.0 * 1e3;

// Days since 1899-12-30 with the time of day as the fraction. 1900-01-01 12:00 is day 2 and gives
// 2.5; 1899-12-29 06:00 is day -1 and gives -1 - 0.25 = -1.25, not -0.75.
double oleDate(int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    const qint64 days = QDate(year, month, day).toJulianDay() - oleDayZero;
    const double time = ((hour * 3600.0 + minute * 60.0 + second) * 1e6 + microsecond) / microsecondsPerDay;
    // Before day 0 the fraction is still the time after midnight of the day the whole part names.
    return days < 0 ? double(days) - time : double(days) + time;
}

// The inverse of oleDate, coarser by design: microseconds go in, but only whole milliseconds come
// back. The finite test comes first because NaN and infinity have no day to convert to an integer.
PyObject* pythonDateTime(double value)
{
    if (!std::isfinite(value) || !isDateTimeInRange(value))
        throw ValueFault{QStringLiteral("the date-time number %1 is outside 0001-01-01 to 9999-12-31")
                             .arg(floatToStr(value))};
    // To the millisecond, the engine's own precision (a day number near year 9999 holds no finer).
    const double whole = std::trunc(value);
    // Truncation goes toward zero, which matches how oleDate writes days before day 0: -1.25
    // splits into day -1 and 0.25 of a day, 1899-12-29 06:00. Rounding down would name day -2.
    qint64 day = qint64(whole);
    // The absolute value makes the time count forward from midnight on both sides of day 0. A
    // value such as 1.9999999999 rounds to 86400000 ms, which is no time of day, so the next step
    // turns it into day 2 at 0 ms.
    qint64 milliseconds = std::llround(std::fabs(value - whole) * millisecondsPerDay);
    if (milliseconds >= qint64(millisecondsPerDay)) { // rounded up to the next midnight
        milliseconds -= qint64(millisecondsPerDay);
        day += 1;
    }
    const QDate date = QDate::fromJulianDay(oleDayZero + day);
    // Checked again after the range test above, since the rounding can carry the last moment of
    // 9999-12-31 into a year that Python's datetime cannot hold.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw ValueFault{QStringLiteral("the date-time number %1 is outside 0001-01-01 to 9999-12-31")
                             .arg(floatToStr(value))};
    const int seconds = int(milliseconds / 1000);
    return PyDateTime_FromDateAndTime(date.year(), date.month(), date.day(), seconds / 3600, seconds / 60 % 60,
                                      seconds % 60, int(milliseconds % 1000) * 1000);
}

// Writes the fields most significant byte first, the order uuid.UUID expects for its bytes
// argument: Data1 0x00112233 becomes 00 11 22 33. toGUID reads the same layout back, so the two
// must change together.
PyObject* pythonGUID(const GUID& value)
{
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value.Data1 >> (24 - 8 * i));
    bytes[4] = uint8_t(value.Data2 >> 8);
    bytes[5] = uint8_t(value.Data2);
    bytes[6] = uint8_t(value.Data3 >> 8);
    bytes[7] = uint8_t(value.Data3);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = value.Data4[i];
    PyObject* raw = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes), 16);
    if (!raw)
        return nullptr;
    // UUID's first positional parameter is a hex string, so the bytes go in by keyword. Each step
    // runs only if the one before succeeded; on a failure the answer is null with the Python error
    // left pending for the caller.
    PyObject* noArgs = PyTuple_New(0);
    PyObject* keywords = noArgs ? Py_BuildValue("{s:O}", "bytes", raw) : nullptr;
    PyObject* answer = keywords ? PyObject_Call(g_uuidClass, noArgs, keywords) : nullptr;
    Py_XDECREF(keywords);
    Py_XDECREF(noArgs);
    Py_DECREF(raw);
    return answer;
}

// A list value's item read as itemType; None for a null item.
PyObject* listItem(IZANListData* list, int32_t index, unsigned char itemType)
{
    if (list->nullValues(index))
        Py_RETURN_NONE;
    switch (itemType) {
    case T::Integer:
        return PyLong_FromLong(list->integerValues(index));
    case T::Int64:
        return PyLong_FromLongLong(list->int64Values(index));
    case T::UInt64:
        return PyLong_FromUnsignedLongLong(list->uint64Values(index));
    case T::Float:
        return PyFloat_FromDouble(list->floatValues(index));
    // A date-time is held as its day number, so it is read as a float and then converted. This
    // case can throw as well as return null, and pythonList handles both.
    case T::DateTime:
        return pythonDateTime(list->floatValues(index));
    case T::String:
        return fromQString(list->stringValues(index));
    case T::Boolean:
        return PyBool_FromLong(list->booleanValues(index));
    case T::GUID:
        return pythonGUID(list->GUIDValues(index));
    default:
        throw ValueFault{QStringLiteral("%1 items have no Python form").arg(zanDataTypeName(itemType))};
    }
}

PyObject* pythonList(IZANData* value, unsigned char type)
{
    // Asks the value for its list interface instead of trusting the type passed in, so a mismatch
    // ends in a fault and not in calls on a null pointer.
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(value).query<IZANListData>();
    if (!list)
        throw ValueFault{QStringLiteral("the %1 value is no list").arg(zanDataTypeName(value->dataType()))};
    const int32_t count = list->count();
    PyObject* answer = PyList_New(count);
    if (!answer)
        return nullptr;
    const unsigned char itemType = itemTypeOf(type);
    try {
        for (int32_t i = 0; i < count; ++i) {
            PyObject* item = listItem(list.get(), i, itemType);
            if (!item) {
                // Dropping the list also releases the items already placed in it; slots not yet
                // filled are null, which Python accepts when it frees a list.
                Py_DECREF(answer);
                return nullptr;
            }
            // Takes over the reference to item, so it must not be released here afterwards.
            PyList_SET_ITEM(answer, i, item);
        }
    } catch (...) {
        Py_DECREF(answer);
        throw;
    }
    return answer;
}

// The items of a list or tuple as the variant list a list value's setAsVariant takes.
KoVariant listVariant(PyObject* value, unsigned char type)
{
    // With a list or tuple assured, the PySequence_Fast macros below can read the object directly.
    // Other sequences and iterators, a str among them, are refused.
    if (!PyList_Check(value) && !PyTuple_Check(value))
        wrongKind(value, type);
    const unsigned char itemType = itemTypeOf(type);
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(value);
    PyObject** items = PySequence_Fast_ITEMS(value);
    QVariantList answer;
    answer.reserve(int(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        try {
            // None becomes an empty variant here because toVariant has no case for it and would
            // report a wrong kind.
            answer.append(items[i] == Py_None ? KoVariant() : toVariant(items[i], itemType));
        } catch (const ValueFault& fault) {
            // Adds the position, counted from 0, to the item's own message, so a bad third item
            // reads "item 2: ...".
            throw ValueFault{QStringLiteral("item %1: %2").arg(i).arg(fault.detail)};
        }
    }
    return answer;
}

} // namespace

bool isDeclarableType(unsigned char type)
{
    return typeInfoOf(type) != nullptr;
}

// Gives 0 for a scalar type in the table and T::Unknown for a type without a row. Callers test for
// a list with != T::Unknown, which relies on the two being the same value.
unsigned char itemTypeOf(unsigned char listType)
{
    const TypeInfo* info = typeInfoOf(listType);
    return info ? info->itemType : T::Unknown;
}

// The argument must already be a str, as the macros do not check it. Python stores text in the
// narrowest width that fits, and each width maps to one QString constructor; the 4-byte form is
// the one that needs surrogate pairs made. Lone surrogates in the 2-byte form are copied
// unchanged.
QString toQString(PyObject* text)
{
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
    const void* data = PyUnicode_DATA(text);
    switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
        return QString::fromLatin1(static_cast<const char*>(data), int(length));
    case PyUnicode_2BYTE_KIND:
        return QString(reinterpret_cast<const QChar*>(data), int(length));
    default:
        return QString::fromUcs4(static_cast<const char32_t*>(data), int(length));
    }
}

PyObject* fromQString(const QString& text)
{
    // Naming the order also keeps a leading U+FEFF as text; with the order left open, the decoder
    // would take it for a byte order mark and drop it. "surrogatepass" lets a lone surrogate
    // through, so text taken in by toQString can come back out.
    int byteOrder = -1; // little-endian: QString's own order on the machines we build for
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text.utf16()), Py_ssize_t(text.size()) * 2,
                                 "surrogatepass", &byteOrder);
}

// Serves Integer and Int64; type selects the range and the name in messages. 2147483648 is a fault
// for Integer and a plain value for Int64. Because of this check, callers can narrow the result to
// 32 bits for Integer without loss.
int64_t toInteger(PyObject* value, unsigned char type)
{
    if (!isIntegral(value))
        wrongKind(value, type);
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    // -1 is both a valid number and the error mark, so only a pending error tells them apart. A
    // number too large for 64 bits sets overflow instead and raises nothing.
    if (number == -1 && PyErr_Occurred())
        faultFromPythonError();
    const bool narrow = type == T::Integer;
    if (overflow != 0 || (narrow && (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())))
        throw ValueFault{QStringLiteral("%1 is out of the range of %2 (%3 to %4)")
                             .arg(reprOf(value), zanDataTypeName(type))
                             .arg(narrow ? qint64(std::numeric_limits<int32_t>::min()) : std::numeric_limits<qint64>::min())
                             .arg(narrow ? qint64(std::numeric_limits<int32_t>::max()) : std::numeric_limits<qint64>::max())};
    return number;
}

uint64_t toUInt64(PyObject* value)
{
    if (!isIntegral(value))
        wrongKind(value, T::UInt64);
    // PyLong_AsUnsignedLongLong takes int objects only, so objects with __index__ are turned into
    // one first.
    PyObject* index = PyNumber_Index(value);
    if (!index)
        faultFromPythonError();
    const unsigned long long number = PyLong_AsUnsignedLongLong(index);
    Py_DECREF(index);
    // Negative numbers and those from 2^64 up end here with an OverflowError, replaced by a
    // message that names the range. 2^64 - 1 has the same bits as the error mark but no error
    // pending, so it passes.
    if (number == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        throw ValueFault{QStringLiteral("%1 is out of the range of UInt64 (0 to %2)")
                             .arg(reprOf(value))
                             .arg(std::numeric_limits<quint64>::max())};
    }
    return number;
}

double toFloat(PyObject* value)
{
    if (PyFloat_CheckExact(value))
        return PyFloat_AS_DOUBLE(value);
    // Beyond floats, anything Python can turn into a float is taken, ints included. Text, bytes
    // and bool are ruled out by name, so "1.5" and True are never read as numbers.
    if (PyBool_Check(value) || PyUnicode_Check(value) || PyBytes_Check(value)
        || !(PyFloat_Check(value) || PyNumber_Check(value)))
        wrongKind(value, T::Float);
    const double number = PyFloat_AsDouble(value);
    if (number == -1.0 && PyErr_Occurred()) {
        // Some objects count as numbers yet have no float value, complex for one; their TypeError
        // becomes the usual wrong-kind message. Other errors, such as the overflow of 10**400,
        // keep Python's own text.
        if (PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            wrongKind(value, T::Float);
        }
        faultFromPythonError();
    }
    return number;
}

bool toBoolean(PyObject* value)
{
    // Only True and False pass; 0, 1 and other values with a truth value are refused.
    if (!PyBool_Check(value))
        wrongKind(value, T::Boolean);
    return value == Py_True;
}

double toDateTime(PyObject* value)
{
    // Must come before the date test: a datetime is also a date, and the branch below would
    // silently set its time to midnight.
    if (PyDateTime_Check(value)) {
        // The flag has to be tested first, since a naive datetime object has no tzinfo field to
        // read.
        if (reinterpret_cast<PyDateTime_DateTime*>(value)->hastzinfo
            && PyDateTime_DATE_GET_TZINFO(value) != Py_None)
            throw ValueFault{QStringLiteral("%1 has a time zone; a DateTime is a wall-clock time without one "
                                            "(give a naive datetime)")
                                 .arg(reprOf(value))};
        return oleDate(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value),
                       PyDateTime_DATE_GET_HOUR(value), PyDateTime_DATE_GET_MINUTE(value),
                       PyDateTime_DATE_GET_SECOND(value), PyDateTime_DATE_GET_MICROSECOND(value));
    }
    if (PyDate_Check(value))
        return oleDate(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value), 0, 0, 0, 0);
    wrongKind(value, T::DateTime);
}

GUID toGUID(PyObject* value)
{
    const int isUUID = PyObject_IsInstance(value, g_uuidClass);
    if (isUUID < 0)
        faultFromPythonError();
    if (!isUUID)
        wrongKind(value, T::GUID);
    PyObject* raw = PyObject_GetAttrString(value, "bytes");
    if (!raw)
        faultFromPythonError();
    // A subclass may supply its own bytes attribute, so its kind and length are checked before 16
    // bytes are read from it.
    if (!PyBytes_Check(raw) || PyBytes_GET_SIZE(raw) != 16) {
        Py_DECREF(raw);
        wrongKind(value, T::GUID);
    }
    const auto* b = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(raw));
    GUID answer;
    answer.Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    answer.Data2 = uint16_t(b[4] << 8 | b[5]);
    answer.Data3 = uint16_t(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i)
        answer.Data4[i] = b[8 + i];
    // b points into raw, so the reference is released only after the last byte has been read.
    Py_DECREF(raw);
    return answer;
}

QByteArray toBlob(PyObject* value)
{
    if (PyBytes_Check(value))
        return QByteArray(PyBytes_AS_STRING(value), int(PyBytes_GET_SIZE(value)));
    // Other buffer objects, such as bytearray and memoryview, are taken too. The view must be
    // contiguous: a memoryview sliced with a step fails in PyObject_GetBuffer and is reported with
    // Python's message.
    if (PyUnicode_Check(value) || !PyObject_CheckBuffer(value))
        wrongKind(value, T::Blob);
    Py_buffer view;
    if (PyObject_GetBuffer(value, &view, PyBUF_CONTIG_RO) < 0)
        faultFromPythonError();
    // Copies the bytes, so the view can be released at once and the blob does not depend on the
    // Python object afterwards.
    QByteArray answer(static_cast<const char*>(view.buf), int(view.len));
    PyBuffer_Release(&view);
    return answer;
}

void toUtf8(PyObject* value, std::string& out)
{
    if (!PyUnicode_Check(value))
        wrongKind(value, T::String);
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (!text) {
        // Cleared before reprOf runs, as Python code must not be called with an error pending. The
        // repr writes the surrogate as an escape, so the message itself stays readable.
        PyErr_Clear();
        throw ValueFault{QStringLiteral("%1 holds a lone surrogate, which has no UTF-8 form").arg(reprOf(value))};
    }
    // The text belongs to the str object, so it is copied. Giving the size keeps embedded zero
    // characters.
    out.assign(text, size_t(size));
}

// None is not handled here; store and listVariant deal with it before they call.
KoVariant toVariant(PyObject* value, unsigned char type)
{
    switch (type) {
    case T::Integer:
        return KoVariant(int(toInteger(value, type)));
    case T::Int64:
        return KoVariant(qlonglong(toInteger(value, type)));
    case T::UInt64:
        return KoVariant(qulonglong(toUInt64(value)));
    case T::Float:
        return KoVariant(toFloat(value));
    case T::DateTime:
        return KoVariant(toDateTime(value));
    case T::String:
        if (!PyUnicode_Check(value))
            wrongKind(value, type);
        return KoVariant(toQString(value));
    case T::Boolean:
        return KoVariant(toBoolean(value));
    case T::GUID:
        return GUIDToVariant(toGUID(value));
    case T::Blob:
        return KoVariant(toBlob(value));
    default:
        // listVariant calls back into toVariant for each item. The table's item types are all
        // scalars, so this goes one level deep and a list inside a list is a fault.
        if (itemTypeOf(type) != T::Unknown)
            return listVariant(value, type);
        throw ValueFault{QStringLiteral("%1 values have no Python form").arg(zanDataTypeName(type))};
    }
}

// The conversion runs before the setter is called, so a ValueFault leaves the target as it was.
// None is accepted for every type and makes the value null.
void store(IZANData* target, PyObject* value, unsigned char type)
{
    if (value == Py_None) {
        target->setIsNull(true);
        return;
    }
    switch (type) {
    case T::Integer:
        target->setAsInteger(int32_t(toInteger(value, type)));
        break;
    case T::Int64:
        target->setAsInt64(toInteger(value, type));
        break;
    case T::UInt64:
        target->setAsUInt64(toUInt64(value));
        break;
    case T::Float:
        target->setAsFloat(toFloat(value));
        break;
    case T::DateTime:
        target->setAsFloat(toDateTime(value));
        break;
    case T::Boolean:
        target->setAsBoolean(toBoolean(value));
        break;
    // String, GUID, Blob and the list types go in as variants; a type with no Python form ends as
    // a fault in toVariant.
    default:
        target->setAsVariant(toVariant(value, type));
        break;
    }
}

// Guesses from the Python class alone and answers T::Unknown when nothing fits. Whole numbers
// become Int64 or UInt64, never Integer. bool is tested before int because it is a subclass of int
// and would otherwise come out as Int64.
unsigned char inferType(PyObject* value)
{
    if (PyBool_Check(value))
        return T::Boolean;
    if (PyLong_Check(value)) {
        int overflow = 0;
        PyLong_AsLongLongAndOverflow(value, &overflow);
        // Only the sign of the overflow is used: 2**63 gives UInt64, while a number below -2**63
        // stays Int64. Whether the value really fits is left to the conversion that follows.
        return overflow > 0 ? T::UInt64 : T::Int64;
    }
    if (PyFloat_Check(value))
        return T::Float;
    if (PyUnicode_Check(value))
        return T::String;
    if (PyDate_Check(value)) // a datetime is a date too
        return T::DateTime;
    if (PyBytes_Check(value) || PyByteArray_Check(value))
        return T::Blob;
    if (PyObject_IsInstance(value, g_uuidClass) == 1)
        return T::GUID;
    // The instance test may have failed with an error and not just answered no; that error is
    // dropped and the value goes on as no UUID.
    PyErr_Clear();
    if (!PyList_Check(value) && !PyTuple_Check(value))
        return T::Unknown;
    // A list: the one kind of its items, ints and floats making floats.
    unsigned char items = T::Unknown;
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(value);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(value, i);
        if (item == Py_None)
            continue;
        unsigned char kind = inferType(item);
        if (itemTypeOf(kind) != T::Unknown || kind == T::Blob)
            return T::Unknown; // lists of lists or of byte strings have no list type
        const bool numbers = (items == T::Int64 || items == T::UInt64 || items == T::Float)
                             && (kind == T::Int64 || kind == T::UInt64 || kind == T::Float);
        // One float makes the whole list floats: [1, None, 2.5] goes from Int64 past the None to
        // Float. Without a float the larger type id wins, so the result for Int64 beside UInt64
        // rests on their order in the enum.
        if (numbers)
            kind = (items == T::Float || kind == T::Float) ? T::Float : qMax(items, kind);
        else if (items != T::Unknown && kind != items)
            return T::Unknown;
        items = kind;
    }
    for (const TypeInfo& info : typeInfos) {
        // An empty list, or one of None only, leaves items unknown. Without the first test it
        // could match a scalar row, whose itemType is 0.
        if (items != T::Unknown && info.itemType == items)
            return info.id;
    }
    return T::Unknown;
}

// Returns a new reference, or null with a Python error pending. The state checks come before any
// typed read, and type, not the value itself, decides which reader is used.
PyObject* toPython(IZANData* value, unsigned char type)
{
    // The engine's own errors for a value that cannot be read, as its readers raise them.
    if (value->isInvalid())
        zanError(getVUNi18nStr("Data value invalid"));
    if (!value->isAssigned())
        zanError(getVUNi18nStr("Node is not assigned a value"));
    if (value->isNull()) {
        // A null of the type NullList still reads as a list, an empty one, and not as None.
        if (type == T::NullList)
            return PyList_New(0);
        Py_RETURN_NONE;
    }
    switch (type) {
    case T::Null:
        Py_RETURN_NONE;
    case T::NullList:
        return PyList_New(0);
    case T::Integer:
        return PyLong_FromLong(value->asInteger());
    case T::Int64:
        return PyLong_FromLongLong(value->asInt64());
    case T::UInt64:
        return PyLong_FromUnsignedLongLong(value->asUInt64());
    case T::Float:
        return PyFloat_FromDouble(value->asFloat());
    case T::DateTime:
        return pythonDateTime(value->asFloat());
    case T::String:
        return fromQString(value->asString());
    case T::Boolean:
        return PyBool_FromLong(value->asBoolean());
    case T::GUID:
        return pythonGUID(value->asGUID());
    case T::Blob: {
        // Held in a local so that the data pointer stays valid while Python copies it.
        const QByteArray bytes = value->asVariant().toByteArray();
        return PyBytes_FromStringAndSize(bytes.constData(), bytes.size());
    }
    default:
        if (itemTypeOf(type) != T::Unknown)
            return pythonList(value, type);
        throw ValueFault{QStringLiteral("%1 values have no Python form").arg(zanDataTypeName(type))};
    }
}

PyObject* toPython(IZANData* value)
{
    return toPython(value, value->dataType());
}

// The date checks and macros above go through PyDateTimeAPI, and the UUID conversions through
// g_uuidClass. Both are null until this has run, so it has to come before any conversion.
void initValues()
{
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI)
        throw ValueFault{QStringLiteral("the datetime module cannot be imported")};
    PyObject* module = PyImport_ImportModule("uuid");
    if (module) {
        // The reference is kept on purpose: the class must stay alive after the module reference
        // is released on the next line.
        g_uuidClass = PyObject_GetAttrString(module, "UUID");
        Py_DECREF(module);
    }
    if (!g_uuidClass)
        throw ValueFault{QStringLiteral("the uuid module cannot be imported")};
}

} // namespace zanpy
