// The batch against the row alone: random typed columns (every scalar type, every layout, with
// nulls), one expression evaluated over them as a batch and row by row on a parser of its own
// for each row, every row compared (value bit for bit, null and invalid, error text and
// position). Shared by the batch tests and the fuzz target's batch mode.
#pragma once

#include "functions/ZANRows.h"
#include "tree/ZANConstNode.h"
#include "tree/ZANTreeWalk.h"

#include <zan/ZANBatch.h>
#include <zan/ZANEngine.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoText.h>

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace batchdiff {

namespace dt = ZANDataTypes;

// One column of a table: its variable, its rows in every layout it can take, the one it is
// given in, and its validity.
struct Column {
    // Has to be stored already trimmed: Table::find trims the name it is asked for but not this
    // one.
    QString name;
    unsigned char type = 0;
    ZANColumnLayout layout = ZANColumnLayout::Values;
    // Only the vectors that the type needs are filled, one entry a row. They are filled even for a
    // Constant column, where isNull, column and set look at constant first and never reach them.
    std::vector<int32_t> integers;
    std::vector<int64_t> int64s;
    std::vector<uint64_t> uint64s;
    // Holds both Float and DateTime rows, so code that means only one of the two must test type as
    // well.
    std::vector<double> floats;
    // One byte a row, 0 or 1, kept also when the layout is Bits, because set reads the row's value
    // from here. A std::vector<bool> would not do: it has no array of bool to hand to
    // ZANColumn::booleans.
    std::vector<uint8_t> booleans;
    std::vector<uint8_t> bits;
    std::vector<GUID> guids;
    std::vector<QString> texts;
    QByteArray utf8;
    std::vector<int32_t> offsets32;
    // Filled with the same positions as offsets32, so set can decode a row of either UTF-8 layout
    // through this one alone.
    std::vector<int64_t> offsets64;
    std::vector<uint8_t> validity; // empty: no nulls
    // The bit at which row 0 stands, in validity and in bits alike. The two share it, so neither
    // can be moved without the other.
    int64_t bitOffset = 0;
    KoVariant constant;

    bool isNull(int64_t row) const
    {
        if (layout == ZANColumnLayout::Constant)
            return constant.isNull();
        if (validity.empty())
            return false;
        // A set bit means the row holds a value, hence the negation. With bitOffset 3, row 6 is
        // bit 9: byte 1 (9 >> 3), bit 1 in it (9 & 7), counted from the lowest.
        const int64_t bit = bitOffset + row;
        return !((validity[size_t(bit >> 3)] >> (bit & 7)) & 1);
    }

    ZANColumn column(int64_t rows) const
    {
        // The column is built from pointers into this object's vectors, so it has to be taken anew
        // after a change that replaces one of them, as setBitOffset replaces validity.
        ZANColumn c;
        switch (layout) {
        // Returns before the validity and bit offset are set below: a constant says by itself
        // whether it is null.
        case ZANColumnLayout::Constant:
            return ZANColumn::constantOf(type, constant);
        case ZANColumnLayout::Bits:
            c = ZANColumn::booleanBits(bits.data(), rows, nullptr, bitOffset);
            break;
        case ZANColumnLayout::Utf8:
            c = ZANColumn::utf8(utf8.constData(), offsets32.data(), rows);
            break;
        case ZANColumnLayout::LargeUtf8:
            c = ZANColumn::utf8(utf8.constData(), offsets64.data(), rows);
            break;
        case ZANColumnLayout::Strings:
            c = ZANColumn::strings(texts.data(), rows);
            break;
        // What is left is one array of the type's own kind, so here the type decides, not the
        // layout. A type without a case leaves the column as it was constructed.
        default:
            switch (type) {
            case dt::Integer:
                c = ZANColumn::integers(integers.data(), rows);
                break;
            case dt::Int64:
                c = ZANColumn::int64s(int64s.data(), rows);
                break;
            case dt::UInt64:
                c = ZANColumn::uint64s(uint64s.data(), rows);
                break;
            case dt::Float:
                c = ZANColumn::floats(floats.data(), rows);
                break;
            case dt::DateTime:
                c = ZANColumn::dateTimes(floats.data(), rows);
                break;
            case dt::Boolean:
                c = ZANColumn::booleans(reinterpret_cast<const bool*>(booleans.data()), rows);
                break;
            case dt::GUID:
                c = ZANColumn::guids(guids.data(), rows);
                break;
            default:
                break;
            }
        }
        // An empty vector must become nullptr here, as it stands for a column without nulls and
        // not for a bitmap of no rows.
        c.validity = validity.empty() ? nullptr : validity.data();
        c.bitOffset = bitOffset;
        return c;
    }

    // Sets a variable node (a host's value callback) to row's value, as a host holding these
    // rows would.
    void set(IZANVarNode* node, int64_t row) const
    {
        // A text constant goes in as a string whatever the column's type: "-3" in an Integer
        // column reaches setAsString, while 5 reaches setAsVariant. A null constant takes
        // setAsVariant too, even when it is a null string.
        if (layout == ZANColumnLayout::Constant) {
            if (constant.userType() == QMetaType::QString && !constant.isNull())
                node->setAsString(constant.toString());
            else
                node->setAsVariant(constant);
            return;
        }
        // Tested before the vectors are read, since a null row still has a drawn value in them
        // that must not reach the node.
        if (isNull(row)) {
            node->setIsNull(true);
            return;
        }
        const size_t i = size_t(row);
        switch (type) {
        case dt::Integer:
            node->setAsInteger(integers[i]);
            break;
        case dt::Int64:
            node->setAsInt64(int64s[i]);
            break;
        case dt::UInt64:
            node->setAsUInt64(uint64s[i]);
            break;
        case dt::Float:
        case dt::DateTime:
            node->setAsFloat(floats[i]);
            break;
        case dt::Boolean:
            node->setAsBoolean(booleans[i] != 0);
            break;
        case dt::GUID:
            node->setAsGUID(guids[i]);
            break;
        case dt::String:
            // Row i lies between offsets64[i] and offsets64[i + 1], so there is one offset more
            // than there are rows. With offsets 0, 0, 3 row 0 is empty and row 1 is the first
            // three bytes.
            if (layout == ZANColumnLayout::Strings)
                node->setAsString(texts[i]);
            else
                node->setAsString(QString::fromUtf8(utf8.constData() + offsets64[i], int(offsets64[i + 1] - offsets64[i])));
            break;
        default:
            break;
        }
    }
};

// Columns of every scalar type, two of most, named by type letter and number (or the
// variables given).
class Table {
public:
    struct Variable {
        QString name;
        unsigned char type;
    };
    // asciiText: only ASCII texts (which the batch may read as bytes alone).
    Table(uint32_t seed, int64_t rows, bool asciiText = false)
        : Table(seed, rows,
                {{"i1", dt::Integer},  {"i2", dt::Integer},  {"w1", dt::Int64},   {"w2", dt::Int64}, {"u1", dt::UInt64},
                 {"f1", dt::Float},    {"f2", dt::Float},    {"s1", dt::String},  {"s2", dt::String}, {"b1", dt::Boolean},
                 {"b2", dt::Boolean},  {"d1", dt::DateTime}, {"d2", dt::DateTime}, {"g1", dt::GUID}},
                asciiText)
    {
    }
    Table(uint32_t seed, int64_t rows, const std::vector<Variable>& variables, bool asciiText = false)
        : m_rows(rows), m_rng(seed), m_asciiText(asciiText)
    {
        // Every draw comes from the one generator, column after column, so the same seed, row
        // count, variables and asciiText give the same table. A variable added at the end leaves
        // the columns before it as they were.
        for (const Variable& v : variables)
            m_columns.push_back(make(v.name, v.type));
    }

    int64_t rows() const { return m_rows; }
    const std::vector<Column>& columns() const { return m_columns; }
    // By the engine's rule for names: trimmed of control characters and spaces only (not of
    // Unicode's other white space), letter case ignored.
    const Column* find(const QString& name) const
    {
        // The first column that matches wins if two names differ only in case. The pointer
        // returned stays good while the table lives, as no column is added after construction.
        const QString key = trim(name);
        for (const Column& c : m_columns) {
            if (c.name.compare(key, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
    ZANColumns batchColumns() const
    {
        ZANColumns columns;
        for (const Column& c : m_columns)
            columns.set(c.name, c.column(m_rows));
        return columns;
    }
    // The generator that made the columns, going on from where they left it: a caller's draws
    // follow from the seed too, and change no column.
    std::mt19937& rng() { return m_rng; }
    // The validity bitmaps (of the columns not in the Bits layout) rewritten to start at bit
    // offset, the same rows null.
    void setBitOffset(int64_t offset)
    {
        for (Column& c : m_columns) {
            // In the Bits layout the offset also places the values in bits, which are not
            // rewritten here, so a new offset would read the wrong ones. A Constant column has no
            // bitmap and is passed over by the first test.
            if (c.validity.empty() || c.layout == ZANColumnLayout::Bits)
                continue;
            // Rounded up to whole bytes, plus one spare: 10 rows at offset 5 need bits 5 to 14, so
            // 2 bytes, and get 3. The spare byte also keeps the vector from being empty with no
            // rows, which would mean a column without nulls.
            std::vector<uint8_t> validity(size_t((m_rows + offset + 7) / 8) + 1, 0);
            for (int64_t r = 0; r < m_rows; ++r) {
                // isNull still reads the old bitmap at the old offset, so both are replaced only
                // after this loop.
                if (!c.isNull(r))
                    validity[size_t((offset + r) >> 3)] |= uint8_t(1u << ((offset + r) & 7));
            }
            c.validity = std::move(validity);
            c.bitOffset = offset;
        }
    }
    // Float rows that are infinities, NaNs or near the largest number made 2.5 (so that whole
    // blocks of arithmetic on them stay finite).
    void makeFloatsFinite()
    {
        for (Column& c : m_columns) {
            for (double& x : c.floats) {
                // Written as a negated comparison so that NaN is caught: it compares false with
                // everything, and fabs(x) >= 1e300 would let it through. The type is tested
                // because DateTime rows are in floats too.
                if (c.type == dt::Float && !(std::fabs(x) < 1e300))
                    x = 2.5;
            }
        }
    }

private:
    template <class T>
    T pick(std::initializer_list<T> values)
    {
        // The whole list is evaluated before the choice, so a list with a random entry uses up a
        // draw for it even when another entry is picked. The list must not be empty, as its size
        // is the divisor.
        return values.begin()[m_rng() % values.size()];
    }

    Column make(const QString& name, unsigned char type)
    {
        Column c;
        c.name = name;
        c.type = type;
        const size_t n = size_t(m_rows);
        // One draw from 0 to 9 settles the layout for every type, and is taken before the rows are
        // made.
        const uint32_t layoutDraw = m_rng() % 10;
        for (size_t i = 0; i < n; ++i) {
            switch (type) {
            case dt::Integer:
                c.integers.push_back(pick<int32_t>({0, 1, -1, 7, 12, 100000, std::numeric_limits<int32_t>::max(),
                                                    std::numeric_limits<int32_t>::min(), int32_t(m_rng() % 2000) - 1000}));
                break;
            case dt::Int64:
                // Holds both ends of the range, and 9007199254740993, which no double holds
                // exactly: a detour through double on one side only would show as a difference.
                c.int64s.push_back(pick<int64_t>({0, -1, 3, 9007199254740993, std::numeric_limits<int64_t>::max(),
                                                  std::numeric_limits<int64_t>::min(), int64_t(m_rng()) * 977}));
                break;
            case dt::UInt64:
                c.uint64s.push_back(pick<uint64_t>({0, 1, 5, std::numeric_limits<uint64_t>::max(), uint64_t(m_rng()) << 20}));
                break;
            case dt::Float:
                // The list has both zeros, an infinity and a NaN, which valueText tells apart by
                // their bits.
                c.floats.push_back(pick<double>({0.0, -0.0, 2.5, -1.5, 0.1, 1e308, 1e-300, 3.0,
                                                 std::numeric_limits<double>::infinity(), std::nan(""),
                                                 double(int(m_rng() % 20000) - 10000) / 64.0}));
                break;
            case dt::DateTime:
                c.floats.push_back(pick<double>({43466.0, 43890.5, 0.0, -700000.0, 2958465.0, 43466.75,
                                                 double(m_rng() % 50000)}));
                break;
            case dt::Boolean:
                c.booleans.push_back(uint8_t(m_rng() % 2));
                break;
            case dt::GUID:
                c.guids.push_back(pick<GUID>({strToGUID(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")),
                                              GUID{}, strToGUID(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))}));
                break;
            case dt::String:
                if (m_asciiText)
                    c.texts.push_back(QString::fromLatin1(pick<const char*>(
                        {"", "abc", "A%b_", "12", " x\t", "\x01y\x01", "[", "MOW", "mow", "RU", "ab", "Ab C", "3.5"})));
                else
                    c.texts.push_back(QString::fromUtf8(pick<const char*>(
                        {"", "abc", "A%b_", "12", " x ", "\xe4\xb8\xad\xe6\x96\x87", "[", "MOW", "RU", "ab",
                         "2019-01-01", "True", "3.5", "a\xffz", "\xef\xbb\xbf" "abc", "abc\xef\xbb\xbf"})));
                break;
            default:
                break;
            }
        }
        // The offsets start with a 0 and gain the running length after each text: "", "abc", "12"
        // give 0, 0, 3, 5. Both widths are filled whatever layout is chosen below. The bytes of
        // all rows together must fit in 32 bits for offsets32.
        if (type == dt::String) {
            c.offsets32.push_back(0);
            c.offsets64.push_back(0);
            for (QString& text : c.texts) {
                c.utf8 += text.toUtf8();
                c.offsets32.push_back(int32_t(c.utf8.size()));
                c.offsets64.push_back(c.utf8.size());
            }
            // The Strings layout holds what a host decodes the UTF-8 to.
            for (size_t i = 0; i < n; ++i)
                c.texts[i] = QString::fromUtf8(c.utf8.constData() + c.offsets64[i], int(c.offsets64[i + 1] - c.offsets64[i]));
            // Draws 0 to 3 give Utf8, 4 and 5 LargeUtf8, and the others Strings, of which 9 is
            // turned into Constant below.
            c.layout = layoutDraw < 4 ? ZANColumnLayout::Utf8 : layoutDraw < 6 ? ZANColumnLayout::LargeUtf8
                                                                                : ZANColumnLayout::Strings;
        } else if (type == dt::Boolean && layoutDraw < 4) {
            c.layout = ZANColumnLayout::Bits;
        }
        // Comes after the choices by type so that it overrides them: one column in ten, of any
        // type, is a constant.
        if (layoutDraw == 9)
            c.layout = ZANColumnLayout::Constant;
        // A constant gets no bitmap and keeps bit offset 0. Of the other columns about one in
        // three is left without a bitmap, and so without nulls.
        if (c.layout == ZANColumnLayout::Constant) {
            c.constant = constantOf(type);
        } else if (m_rng() % 3 != 0) {
            // A validity bitmap with about one row in six null, starting at some bit.
            c.bitOffset = m_rng() % 8;
            c.validity.assign(size_t((m_rows + c.bitOffset + 7) / 8) + 1, 0);
            for (int64_t r = 0; r < m_rows; ++r) {
                // The bitmap starts all zero, which is all null, and a row drawn as holding a
                // value sets its bit.
                if (m_rng() % 6 != 0) {
                    const int64_t bit = c.bitOffset + r;
                    c.validity[size_t(bit >> 3)] |= uint8_t(1u << (bit & 7));
                }
            }
        }
        // Has to follow the choice of bitOffset above, since the values are packed from the same
        // bit as the validity. Without a bitmap that is bit 0.
        if (c.layout == ZANColumnLayout::Bits) {
            c.bits.assign(size_t((m_rows + c.bitOffset + 7) / 8) + 1, 0);
            for (int64_t r = 0; r < m_rows; ++r) {
                if (c.booleans[size_t(r)]) {
                    const int64_t bit = c.bitOffset + r;
                    c.bits[size_t(bit >> 3)] |= uint8_t(1u << (bit & 7));
                }
            }
        }
        return c;
    }

    KoVariant constantOf(unsigned char type)
    {
        // Some constants are texts in a column of another type, such as "2.5" for Float, so that
        // the conversion is compared as well. Types without a case get an empty variant.
        switch (type) {
        case dt::Integer:
            return pick<KoVariant>({KoVariant(5), KoVariant(QStringLiteral("-3")), KoVariant()});
        case dt::Float:
            return pick<KoVariant>({KoVariant(0.25), KoVariant(QStringLiteral("2.5"))});
        case dt::String:
            return pick<KoVariant>({KoVariant(QStringLiteral("MOW")), KoVariant(QString()), KoVariant(QStringLiteral(""))});
        case dt::DateTime:
            return KoVariant(QStringLiteral("2019-01-01"));
        case dt::Boolean:
            return pick<KoVariant>({KoVariant(true), KoVariant()});
        default:
            return KoVariant();
        }
    }

    int64_t m_rows;
    std::mt19937 m_rng;
    bool m_asciiText;
    std::vector<Column> m_columns;
};

// The host of a parser that evaluates one row of a table.
class RowHost final : public KoNoRefInterfaceObject, public IZANQueryVarDataTypeEvent, public IZANQueryVarValueEvent {
public:
    // Keeps a reference only, so the table must outlive the host.
    explicit RowHost(const Table& table) : m_table(table) {}
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        // Each interface is a base of its own, so the cast picks the pointer that belongs to the
        // id asked for.
        if (iid == IID_IZANQueryVarDataTypeEvent)
            return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
        if (iid == IID_IZANQueryVarValueEvent)
            return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        // A name that is not in the table leaves the data type as the caller had it.
        // onQueryVarValue likewise leaves such a node untouched.
        if (const Column* c = m_table.find(node->varCode()))
            *dataType = c->type;
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        if (const Column* c = m_table.find(node->varCode()))
            c->set(node, row);
    }
    // Read at each value callback, so it must be set before the parser can ask for a value.
    int64_t row = 0;

private:
    const Table& m_table;
};

// A value as a text that tells apart everything compared: Floats by their bits.
inline QString valueText(unsigned char type, IZANData* value)
{
    switch (type) {
    case dt::Integer:
        return QString::number(value->asInteger());
    case dt::Int64:
        return QString::number(value->asInt64());
    case dt::UInt64:
        return QString::number(value->asUInt64());
    case dt::Float:
    case dt::DateTime: {
        // Compared as doubles, 0.0 and -0.0 would be equal and a NaN would differ from itself. As
        // bits in hex, 0.0 gives "0" and -0.0 gives "8000000000000000", while two NaNs agree when
        // their bits do.
        const double v = value->asFloat();
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return QString::number(bits, 16);
    }
    case dt::Boolean:
        return value->asBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case dt::GUID:
        return GUIDToStr(value->asGUID());
    default:
        // The type's number goes in front, so equal texts of different types still differ.
        return QStringLiteral("[%1] ").arg(type) + value->asString();
    }
}

// What evaluating one row alone (a parser of its own) leaves.
inline QString rowAlone(IZANEngine* engine, const QString& text, const Table& table, int64_t row)
{
    // Declared before the parser, and so destroyed after it: the parser holds the host's
    // callbacks.
    RowHost host(table);
    host.row = row;
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    parser->setOnQueryVarValue(&host);
    try {
        parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
    } catch (const KOLException& e) {
        return QStringLiteral("bind error %1 @%2").arg(e.message).arg(e.code);
    }
    try {
        parser->evaluate(nullptr, nullptr, nullptr);
    } catch (const KOLException& e) {
        // The position comes from the parser here, where a bind error has the exception's code.
        // The wording must stay that of batchRow, as compare sets the two texts side by side and
        // looks for "raised" at the start.
        return QStringLiteral("raised %1 @%2").arg(e.message).arg(zanErrorPosition(parser.get()));
    }
    KoComPtr<IZANData> result(parser->result(), true);
    // Invalid is asked before null, in the same order as in batchRow, so that a value that is both
    // gets the same word on either side.
    if (result->isInvalid())
        return QStringLiteral("invalid");
    if (result->isNull())
        return QStringLiteral("null");
    return QStringLiteral("value ") + valueText(parser->resultDataType(), result.get());
}

// The same row of a batch result (errors: the result's, by row).
inline QString batchRow(const ZANBatchResult& result, const std::map<int64_t, ZANBatchError>& errors, int64_t row)
{
    // The errors are looked up first: a row that raised is told by its error, whatever the result
    // holds for it.
    const auto error = errors.find(row);
    if (error != errors.end())
        return QStringLiteral("raised %1 @%2").arg(error->second.message).arg(error->second.position);
    if (result.isInvalid(row))
        return QStringLiteral("invalid");
    if (result.isNull(row))
        return QStringLiteral("null");
    ZANData value = result.value(row);
    return QStringLiteral("value ") + valueText(result.dataType(), value.get());
}

// Evaluates text over table as a batch (in slices: first a few rows, then the rest) and row by
// row, in both ANSI-nulls modes (the engine's setting is restored). Answers an empty text when
// every row agrees (or the text does not bind), else the first difference. bound is set when
// the text bound.
inline QString compare(IZANEngine* engine, const QString& text, const Table& table, bool* bound = nullptr)
{
    KoComPtr<IZANDataTypeCenter> center(engine->dataTypeCenter(), true);
    const bool setting = center->ansiNulls();
    // A destructor puts the setting back on every way out, the early returns and exceptions
    // included. It holds a bare pointer, which is good because center is declared earlier and so
    // is released later.
    struct Restore {
        IZANDataTypeCenter* center;
        bool setting;
        ~Restore() { center->setAnsiNulls(setting); }
    } restore{center.get(), setting};
    if (bound)
        *bound = false;
    const ZANColumns columns = table.batchColumns();
    for (const bool ansi : {false, true}) {
        // Set before compiling, and left alone until both sides have run: rowAlone makes its
        // parsers on the same engine, so they work under the same mode.
        center->setAnsiNulls(ansi);
        ZANBatch batch;
        try {
            batch = columns.compile(engine, text);
        } catch (const KOLException& e) {
            // The row alone must fail to bind the same way.
            const QString alone = rowAlone(engine, text, table, 0);
            // Must be worded as in rowAlone, so that message and code are compared in one go.
            const QString expected = QStringLiteral("bind error %1 @%2").arg(e.message).arg(e.code);
            if (alone != expected)
                return QStringLiteral("%1 (ANSI nulls %2): the batch does not bind (%3), the row alone gives %4")
                    .arg(text, ansi ? QStringLiteral("on") : QStringLiteral("off"), expected, alone);
            // Failing alike counts as agreement and ends the comparison, so a mode still to come
            // is not tried. bound keeps what an earlier mode set.
            return QString();
        }
        if (bound)
            *bound = true;
        const int64_t rows = table.rows();
        ZANBatchResult result(batch.resultDataType(), rows);
        // With 12 rows the slices are rows 0 to 4 and 5 to 11; with 3 rows the first takes all and
        // the second is empty. Both write to one result, so a slice that mixed up its start with
        // row 0 would show.
        const int64_t split = std::min<int64_t>(rows, 5);
        batch.evaluate(columns, 0, split, result, ZANBatchErrors::Collect);
        batch.evaluate(columns, split, rows - split, result, ZANBatchErrors::Collect);
        std::map<int64_t, ZANBatchError> errors;
        for (const ZANBatchError& e : result.errors())
            errors[e.row] = e;
        // -1 stands for no row that raises.
        int64_t firstError = -1;
        for (int64_t row = 0; row < rows; ++row) {
            const QString alone = rowAlone(engine, text, table, row);
            const QString inBatch = batchRow(result, errors, row);
            if (alone != inBatch)
                return QStringLiteral("%1 (ANSI nulls %2) row %3:\n  batch: %4\n  alone: %5")
                    .arg(text, ansi ? QStringLiteral("on") : QStringLiteral("off"))
                    .arg(row)
                    .arg(inBatch, alone);
            // Taken from the row alone, once it is known to agree with the batch, so it can serve
            // as the measure for the stopping run below.
            if (firstError < 0 && alone.startsWith(QLatin1String("raised")))
                firstError = row;
        }
        // Stopping at the first row that raises: that row's error, the rows before it kept.
        ZANBatchResult stopped(batch.resultDataType(), rows);
        // The same compiled batch runs again, now over all rows in one slice and into a fresh
        // result, so nothing left from the collecting run can pass for its output.
        try {
            batch.evaluate(columns, 0, rows, stopped, ZANBatchErrors::Stop);
            if (firstError >= 0)
                return QStringLiteral("%1: no error where row %2 raises").arg(text).arg(firstError);
        } catch (const ZANBatchException& e) {
            // When no row raises, firstError is -1 and an exception for any row of the table is
            // reported. The error's text is compared only once the row is right.
            if (e.row != firstError || QStringLiteral("raised %1 @%2").arg(e.message).arg(e.position)
                                           != batchRow(result, errors, e.row))
                return QStringLiteral("%1: stopped at row %2 (%3) where row %4 raises first")
                    .arg(text)
                    .arg(e.row)
                    .arg(e.message)
                    .arg(firstError);
            // Rows from the stop onwards are not looked at. The rows before it raise nothing, so
            // an empty error map will do for them.
            for (int64_t row = 0; row < e.row; ++row) {
                if (batchRow(stopped, {}, row) != batchRow(result, errors, row))
                    return QStringLiteral("%1: row %2 before the stop differs").arg(text).arg(row);
            }
        }
    }
    // Reached only when the text bound and every check passed in both modes.
    return QString();
}

} // namespace batchdiff
