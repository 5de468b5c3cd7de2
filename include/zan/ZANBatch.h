// Batch evaluation: one bound expression over many rows of typed columns in one call.
//
// A host hands the engine its own column buffers (numbers as arrays, text as UTF-8 bytes and
// offsets or as QStrings, each column with an optional validity bitmap) and gets back one
// typed result column. Each row's result is what evaluating that row alone gives: the value,
// whether it is null or invalid, and the error it raised.
//
//   ZANColumns columns;
//   columns.bind("a", a.data(), n);
//   columns.bind("b", b.data(), n);
//   columns.bind("c", c.data(), n);
//   const double* values = columns.compile("a * b + c").evaluate(columns).floats();
#pragma once

#include "ZANClientClasses.h"
#include "ZANException.h"

#include <QPair>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// How a column's rows lie in the host's memory.
enum class ZANColumnLayout : int32_t {
    None = 0,
    // One value a row in an array of the type's own C++ type: int32_t (Integer), int64_t
    // (Int64), uint64_t (UInt64), double (Float; DateTime as a day number), bool or a byte of
    // 0 or 1 (Boolean), GUID (GUID).
    Values = 1,
    // Boolean: one bit a row, least significant bit first (Arrow's boolean layout), starting
    // at bit bitOffset.
    Bits = 2,
    // String: UTF-8 bytes and length + 1 offsets, row i the bytes [offsets[i], offsets[i + 1])
    // (Arrow's string layout: int32_t offsets; LargeUtf8: int64_t ones).
    Utf8 = 3,
    LargeUtf8 = 4,
    // String: one QString a row.
    Strings = 5,
    // The same value on every row (constant).
    Constant = 6,
};

// One variable's rows: the host's buffers, read in place and never copied as a whole, kept
// alive by the host while an evaluation reads them. Row i of a column with a validity bitmap
// is null when bit bitOffset + i of the bitmap is clear (Arrow's validity layout: least
// significant bit first); without one no row is null. A null row's value is not read.
struct ZANColumn {
    unsigned char dataType = ZANDataTypes::Unknown;
    ZANColumnLayout layout = ZANColumnLayout::None;
    // Values and Bits: the array; Utf8: the bytes; Strings: const QString*.
    const void* values = nullptr;
    // Utf8: const int32_t*, LargeUtf8: const int64_t*, length + 1 of them.
    const void* offsets = nullptr;
    const uint8_t* validity = nullptr;
    // The bit of row 0 in validity (and in values for Bits): Arrow's array offset.
    int64_t bitOffset = 0;
    // The rows there are (a constant has as many as asked for).
    int64_t length = 0;
    // Constant: the value, read as the variable table reads a defined value (a text by the
    // type's rules, "2019-01-01" for a DateTime; anything else converted as setAsVariant
    // converts it; a null variant: null).
    KoVariant constant;

    static ZANColumn of(unsigned char dataType, ZANColumnLayout layout, const void* values, int64_t length,
                        const uint8_t* validity = nullptr, int64_t bitOffset = 0)
    {
        ZANColumn column;
        column.dataType = dataType;
        column.layout = layout;
        column.values = values;
        column.length = length;
        column.validity = validity;
        column.bitOffset = bitOffset;
        return column;
    }
    static ZANColumn integers(const int32_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::Integer, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn int64s(const int64_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::Int64, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn uint64s(const uint64_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::UInt64, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn floats(const double* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::Float, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn dateTimes(const double* days, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::DateTime, ZANColumnLayout::Values, days, length, validity);
    }
    static ZANColumn booleans(const bool* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::Boolean, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn booleanBits(const uint8_t* bits, int64_t length, const uint8_t* validity = nullptr,
                                 int64_t bitOffset = 0)
    {
        return of(ZANDataTypes::Boolean, ZANColumnLayout::Bits, bits, length, validity, bitOffset);
    }
    static ZANColumn guids(const GUID* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::GUID, ZANColumnLayout::Values, values, length, validity);
    }
    static ZANColumn strings(const QString* values, int64_t length, const uint8_t* validity = nullptr)
    {
        return of(ZANDataTypes::String, ZANColumnLayout::Strings, values, length, validity);
    }
    static ZANColumn utf8(const char* bytes, const int32_t* offsets, int64_t length, const uint8_t* validity = nullptr,
                          int64_t bitOffset = 0)
    {
        ZANColumn column = of(ZANDataTypes::String, ZANColumnLayout::Utf8, bytes, length, validity, bitOffset);
        column.offsets = offsets;
        return column;
    }
    static ZANColumn utf8(const char* bytes, const int64_t* offsets, int64_t length, const uint8_t* validity = nullptr,
                          int64_t bitOffset = 0)
    {
        ZANColumn column = of(ZANDataTypes::String, ZANColumnLayout::LargeUtf8, bytes, length, validity, bitOffset);
        column.offsets = offsets;
        return column;
    }
    static ZANColumn constantOf(unsigned char dataType, const KoVariant& value)
    {
        ZANColumn column = of(dataType, ZANColumnLayout::Constant, nullptr, 0);
        column.constant = value;
        return column;
    }
};

// What an evaluation does with a row that raises.
enum class ZANBatchErrors : int32_t {
    // Raise ZANBatchException for the first such row; the rows before it hold their results.
    Stop = 0,
    // Make the row invalid (neither a value nor null), note the error and go on.
    Collect = 1,
};

// The error of one row: the message as evaluating the row alone raises it, and the position in
// the text of the node that raised (-1 when there is none, as zanErrorPosition answers).
struct ZANBatchError {
    int64_t row = -1;
    KoString message;
    int32_t position = -1;
};

// The first row that raised in an evaluation that stops there: message as the row raised it,
// position where in the text the node that raised starts (-1 without one; code stays -1, as
// for an evaluation error of the variable table), row its index in the columns.
class ZAN_API ZANBatchException : public ZANException {
public:
    ZANBatchException(int64_t row, const KoString& message, int32_t position);
    ZANBatchException(const ZANBatchException&) = default;
    ZANBatchException& operator=(const ZANBatchException&) = default;
    ~ZANBatchException() override;

    int64_t row = -1;
};

class ZANBatch;
namespace zanbatch {
class ResultRows;
}

// A typed result column: one value a row (of the expression's result type), Arrow's validity
// bitmap (bit i set: row i has a value, neither null nor invalid), which rows are invalid (a
// bitmap of the same form) and the errors collected. Copies share the rows.
class ZAN_API ZANBatchResult {
public:
    ZANBatchResult();
    // Room for rows rows of dataType, every one null.
    ZANBatchResult(unsigned char dataType, int64_t rows);
    // A result whose rows are written into the host's arrays: values (rows of dataType's C++
    // type as values() answers them: double for Float, QString for String, ...) and, where
    // given, the two bitmaps ((rows + 7) / 8 bytes each; else the result's own). The host keeps
    // them alive while the result is used; rows no evaluation wrote hold what they held.
    // Only the types with values() have such a result.
    static ZANBatchResult over(unsigned char dataType, int64_t rows, void* values, uint8_t* validity = nullptr,
                               uint8_t* invalidRows = nullptr);
    ~ZANBatchResult();
    ZANBatchResult(const ZANBatchResult&);
    ZANBatchResult& operator=(const ZANBatchResult&);

    unsigned char dataType() const;
    int64_t rowCount() const;

    // The values, by the result type: int32_t for Integer (asInteger), int64_t, uint64_t,
    // double for Float and DateTime, uint8_t (0 or 1) for Boolean, GUID, QString for String;
    // null for any other type (see value). A row without a value holds the zero of its type.
    const void* values() const;
    const int32_t* integers() const { return static_cast<const int32_t*>(valuesOf(ZANDataTypes::Integer)); }
    const int64_t* int64s() const { return static_cast<const int64_t*>(valuesOf(ZANDataTypes::Int64)); }
    const uint64_t* uint64s() const { return static_cast<const uint64_t*>(valuesOf(ZANDataTypes::UInt64)); }
    const double* floats() const { return static_cast<const double*>(valuesOf(ZANDataTypes::Float)); }
    const uint8_t* booleans() const { return static_cast<const uint8_t*>(valuesOf(ZANDataTypes::Boolean)); }
    const GUID* guids() const { return static_cast<const GUID*>(valuesOf(ZANDataTypes::GUID)); }
    const QString* strings() const { return static_cast<const QString*>(valuesOf(ZANDataTypes::String)); }
    // The String rows in Arrow's string layout: UTF-8 bytes and rowCount() + 1 offsets.
    void toUtf8(QByteArray& bytes, std::vector<int64_t>& offsets) const;

    // (rowCount() + 7) / 8 bytes each.
    const uint8_t* validity() const;
    const uint8_t* invalidRows() const;
    bool isNull(int64_t row) const;
    bool isInvalid(int64_t row) const;
    // Row row's result as a value object of the result type (for any type).
    ZANData value(int64_t row) const;
    // The errors of the rows made invalid, by row.
    QVector<ZANBatchError> errors() const;

private:
    friend class ZANBatch;
    const void* valuesOf(unsigned char dataType) const;
    std::shared_ptr<zanbatch::ResultRows> m_data;
};

class ZANBatchProgram;
class ZANColumns;

// One expression parsed, bound to its variables' data types and compiled for columns. A
// compiled batch never changes: copies share it, and any number of threads may evaluate it at
// once, each on rows of its own (of the same or other columns, into the same or other
// results).
class ZAN_API ZANBatch {
public:
    ZANBatch();
    // Parses and binds text on engine with the variables' data types (name, type id; names
    // match ignoring case and surrounding blanks, as in the language). Raises the parse and
    // binding errors, with their positions, as IZANParser::setExpression does.
    ZANBatch(IZANEngine* engine, const KoString& text, const QVector<QPair<KoString, unsigned char>>& variables);
    ~ZANBatch();
    ZANBatch(const ZANBatch&);
    ZANBatch& operator=(const ZANBatch&);

    bool isNull() const { return !m_program; }
    KoString text() const;
    unsigned char resultDataType() const;
    // The variables the expression reads, in the order they first appear in it: the order of
    // the columns the positional evaluate takes.
    QStringList variables() const;

    // Every row of the columns (as many as the shortest has).
    ZANBatchResult evaluate(const ZANColumns& columns, ZANBatchErrors errors = ZANBatchErrors::Stop) const;
    // Rows [first, first + count) of the columns into the same rows of result, which has room
    // for them (evaluations of other rows of one result may run at the same time).
    void evaluate(const ZANColumns& columns, int64_t first, int64_t count, ZANBatchResult& result,
                  ZANBatchErrors errors = ZANBatchErrors::Stop) const;
    // The same with one column for each of variables(), in that order: no names are looked up.
    void evaluate(const ZANColumn* columns, int32_t columnCount, int64_t first, int64_t count, ZANBatchResult& result,
                  ZANBatchErrors errors = ZANBatchErrors::Stop) const;
    // Every row of the columns split into threads slices of whole chunks, each evaluated on a
    // thread of its own (threads 0: as many as the machine has cores). With Stop, raises for
    // the first row that raised (each slice stops at its own first one).
    ZANBatchResult evaluateOnThreads(const ZANColumns& columns, int threads,
                                     ZANBatchErrors errors = ZANBatchErrors::Stop) const;
    // The same into the rows of result (those both it and the columns have).
    void evaluateOnThreads(const ZANColumns& columns, ZANBatchResult& result, int threads,
                           ZANBatchErrors errors = ZANBatchErrors::Stop) const;

private:
    std::shared_ptr<ZANBatchProgram> m_program;
};

// Named columns: the short way to give a batch its variables, as the variable table does for
// one row. Names match ignoring case and surrounding blanks; a later column of a name replaces
// the earlier one. The table holds the description of each column, not its rows.
class ZAN_API ZANColumns {
public:
    ZANColumns();
    ~ZANColumns();
    ZANColumns(const ZANColumns&);
    ZANColumns& operator=(const ZANColumns&);

    void set(const KoString& name, const ZANColumn& column);
    // A column of the host's array of length values (of a numeric type, bool or QString: the
    // data type is the type's own, as the variable table's bind says; a DateTime column of
    // day numbers: bind(name, ZANColumn::dateTimes(...))).
    void bind(const KoString& name, const double* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::floats(values, length, validity));
    }
    void bind(const KoString& name, const int32_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::integers(values, length, validity));
    }
    void bind(const KoString& name, const int64_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::int64s(values, length, validity));
    }
    void bind(const KoString& name, const uint64_t* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::uint64s(values, length, validity));
    }
    void bind(const KoString& name, const bool* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::booleans(values, length, validity));
    }
    void bind(const KoString& name, const QString* values, int64_t length, const uint8_t* validity = nullptr)
    {
        set(name, ZANColumn::strings(values, length, validity));
    }
    void bind(const KoString& name, const ZANColumn& column) { set(name, column); }
    // A variable whose value is the same on every row (ZANColumn::constant).
    void define(const KoString& name, unsigned char dataType, const KoVariant& value = KoVariant())
    {
        set(name, ZANColumn::constantOf(dataType, value));
    }
    bool remove(const KoString& name);
    // The column of that name, or null; valid until the table changes.
    const ZANColumn* find(const KoString& name) const;
    // The names, in the order first set.
    QStringList names() const;
    // The rows every column has: the shortest length among those that are not constants
    // (0 when there are none).
    int64_t rowCount() const;

    // Parses and binds text for these columns' data types on engine (the library's engine
    // when none is given); raises as ZANBatch's constructor does.
    ZANBatch compile(const KoString& text) const;
    ZANBatch compile(IZANEngine* engine, const KoString& text) const;

private:
    int indexOf(const KoString& name) const;
    QVector<QPair<KoString, ZANColumn>> m_columns;
};
