/*
 * Splits CSV bytes into one text buffer a column and turns each column into typed rows for the
 * batch evaluation. The constructor's single pass fills the header, field offsets, record lines
 * and misfits, and the other methods look fields up there by column and row. Inference and typed
 * conversion read a field in two steps: quick byte readers answer yes, no or unsure, and a ZANData
 * value of the type settles what they leave open. The pointers given to a ZANColumn lead into
 * memory this table owns, so the table must outlive those columns.
 */
#include "ZanCsvTable.h"

#include "ZanHost.h"

#include <zan/ZANBatch.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace {

namespace dt = ZANDataTypes;

// The field's text without the characters the runtime layer's trim drops (codes up to 32).
void trimmed(const char*& bytes, int64_t& size)
{
    // The cast matters: where char is signed, a UTF-8 byte from 0x80 up would be negative, compare
    // as at most 32 and be trimmed away.
    while (size > 0 && static_cast<unsigned char>(*bytes) <= 32) {
        ++bytes;
        --size;
    }
    while (size > 0 && static_cast<unsigned char>(bytes[size - 1]) <= 32)
        --size;
}

// How a field reads as a number or truth value, told from its bytes where that is certain.
enum class Reads { yes, no, unsure };

// An optional sign and decimal digits: what the integer setters read, in base 10.
Reads readInteger(const char* bytes, int64_t size, int64_t* value)
{
    trimmed(bytes, size);
    int64_t i = 0;
    bool negative = false;
    if (size > 0 && (bytes[0] == '+' || bytes[0] == '-')) {
        negative = bytes[0] == '-';
        i = 1;
    }
    if (i >= size)
        return Reads::no;
    // Eighteen digits stay below the int64 limit of about 9.2e18, so the loop needs no overflow
    // check. Longer texts, leading zeros included, go to the value's own reading.
    if (size - i > 18)
        return Reads::unsure;
    int64_t v = 0;
    for (; i < size; ++i) {
        const char c = bytes[i];
        // A letter leaves the question open, as in "12a", while "1.5" or "1 2" is certainly no
        // integer. The output is written only for yes.
        if (c < '0' || c > '9')
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? Reads::unsure : Reads::no;
        v = v * 10 + (c - '0');
    }
    *value = negative ? -v : v;
    return Reads::yes;
}

// Decimal digits with an optional point and minus sign, read to the nearest double as the
// Float setter reads them; any other form of the characters it reads is left to it.
Reads readFloat(const char* bytes, int64_t size, double* value)
{
    trimmed(bytes, size);
    if (size == 0)
        return Reads::no;
    bool plain = size <= 40;
    int points = 0;
    // The scan goes on after plain is lost, because a later character can still turn unsure into a
    // certain no: "1e5" is unsure, "1e5/" is no.
    for (int64_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.') {
            // A point counts as plain only once and with a digit on both sides: "1.5" passes,
            // while ".5", "5.", "-.5" and "1.2.3" are left to the setter.
            plain = plain && ++points == 1 && i > 0 && i + 1 < size && bytes[i - 1] != '-';
            continue;
        }
        if (c == '-' && i == 0) {
            plain = plain && size > 1;
            continue;
        }
        if (c == '+' || c == '-' || c == 'e' || c == 'E')
            plain = false;
        else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return Reads::no; // nan and inf are all the words it reads
        else
            plain = false;
    }
    if (!plain)
        return Reads::unsure;
    const std::from_chars_result read = std::from_chars(bytes, bytes + size, *value);
    // The whole text must be consumed without a range error; otherwise the number is not taken
    // from here.
    return read.ec == std::errc() && read.ptr == bytes + size ? Reads::yes : Reads::unsure;
}

// Four words are known, compared without regard to ASCII case, so "TRUE" and " 1 " read as true.
// This reader never answers unsure.
Reads readBoolean(const char* bytes, int64_t size, bool* value)
{
    trimmed(bytes, size);
    auto is = [&](const char* word) {
        const int64_t length = int64_t(std::strlen(word));
        if (size != length)
            return false;
        for (int64_t i = 0; i < size; ++i) {
            const char c = bytes[i] >= 'A' && bytes[i] <= 'Z' ? char(bytes[i] + 32) : bytes[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (is("true") || is("1")) {
        *value = true;
        return Reads::yes;
    }
    if (is("false") || is("0")) {
        *value = false;
        return Reads::yes;
    }
    return Reads::no;
}

// A field without a value (a number, truth value or date-time of it is null): white space
// alone, as the tool's host reads a text it is given (QString::trimmed).
bool blank(const char* bytes, int64_t size)
{
    // A visible ASCII character settles the answer at once. Only a text made of white space and
    // bytes from 0x80 up pays for the Unicode trim, which is how a lone no-break space counts as
    // blank. An empty field is blank too.
    bool ascii = true;
    for (int64_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            ascii = false;
        else if (c > 32)
            return false;
    }
    return ascii || QString::fromUtf8(bytes, int(size)).trimmed().isEmpty();
}

// A field read as a value of type reads text: the slow way, for forms the readers above leave.
// Answers the message of a text that does not read, else an empty text.
QString readThroughValue(const ZANData& value, const char* bytes, int64_t size)
{
    try {
        // On success value holds the reading, and typedColumn fetches the result from it before
        // the next field overwrites it.
        value.setAsString(QString::fromUtf8(bytes, int(size)));
        return QString();
    } catch (const KOLException& e) {
        // An empty text means success to the callers, so a failure without a message needs this
        // mark to stay a failure.
        return e.message.isEmpty() ? QStringLiteral("?") : e.message;
    }
}

// A field's value as the fast readers give it.
struct Field {
    int64_t integer = 0;
    double number = 0;
    bool truth = false;
};

// A field read as type by the fast readers: unsure for the forms they leave to the value's
// reading (an Integer out of range among them, so that the value gives its message).
Reads readFast(unsigned char type, const char* bytes, int64_t size, Field& field)
{
    switch (type) {
    case dt::Integer:
    case dt::Int64: {
        const Reads reads = readInteger(bytes, size, &field.integer);
        // "3000000000" reads as an integer but exceeds 2147483647, so as Integer it turns unsure,
        // and as Int64 it stays yes. When the reader did not answer yes, the field still holds 0
        // and the test changes nothing.
        const bool wide = field.integer < INT32_MIN || field.integer > INT32_MAX;
        return reads == Reads::yes && type == dt::Integer && wide ? Reads::unsure : reads;
    }
    case dt::Float:
        return readFloat(bytes, size, &field.number);
    case dt::Boolean:
        return readBoolean(bytes, size, &field.truth);
    // DateTime ends up here, so each of its fields that is not blank is read through a value.
    default:
        return Reads::unsure;
    }
}

// Row 10 is bit 2 of byte 1, a mask of 4. Bits are only ever set, so the buffer has to start
// zeroed.
void setValid(std::vector<uint8_t>& bits, int64_t row, bool valid)
{
    if (valid)
        bits[size_t(row >> 3)] |= uint8_t(1u << (row & 7));
}

} // namespace

ZanCsvTable::ZanCsvTable(const QByteArray& csv)
{
    read(csv);
}

void ZanCsvTable::read(const QByteArray& csv)
{
    const char* data = csv.constData();
    const int64_t size = csv.size();
    int64_t at = 0;
    int64_t line = 1;
    int64_t lineStart = 0;
    QByteArray field;
    bool header = true;
    for (;;) {
        // Line ends are skipped before each record, so empty lines make no row. Only LF advances
        // the count, which makes CRLF one line; a CR alone ends a record without starting a new
        // line number.
        while (at < size && (data[at] == '\n' || data[at] == '\r')) {
            if (data[at] == '\n') {
                ++line;
                lineStart = at + 1;
            }
            ++at;
        }
        if (at >= size)
            return;
        // Taken before the fields are read, since a quoted field with line breaks moves line on.
        const int64_t recordLine = line;
        int fields = 0;
        QStringList headerFields;
        for (;;) {
            field.clear();
            // Reading at this position is within bounds: the check above covers the first field,
            // and the trailing separator branch below covers the later ones.
            if (data[at] == '"') {
                // A quoted field: up to the lone closing quotation mark, "" standing for one.
                const int64_t openLine = line;
                // Counted in bytes from the start of the line, so a character of several UTF-8
                // bytes counts several times.
                const int64_t openColumn = at - lineStart + 1;
                ++at;
                bool closed = false;
                while (at < size) {
                    const char c = data[at];
                    if (c == '"') {
                        // The text "a""b" in quotation marks becomes a"b; testing the next byte
                        // first keeps the pair from closing the field.
                        if (at + 1 < size && data[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        closed = true;
                        break;
                    }
                    if (c == '\n') {
                        ++line;
                        lineStart = at + 1;
                    }
                    field += c;
                    ++at;
                }
                if (!closed) {
                    // Reported where it opens; the record it starts is not read.
                    m_openLine = openLine;
                    m_openColumn = openColumn;
                    // Columns before the open field may already hold one offset more than the
                    // finished records need. rowCount() goes by m_lines, which has no entry for
                    // this record, so that surplus is not reached.
                    return;
                }
                // Anything between the closing mark and the separator belongs to the field.
                const int64_t from = at;
                while (at < size && data[at] != ',' && data[at] != '\n' && data[at] != '\r')
                    ++at;
                field.append(data + from, int(at - from));
                if (header)
                    headerFields << QString::fromUtf8(field);
                else if (fields < columnCount())
                    m_columns[size_t(fields)].bytes += field;
            } else {
                const int64_t from = at;
                while (at < size && data[at] != ',' && data[at] != '\n' && data[at] != '\r')
                    ++at;
                if (header)
                    headerFields << QString::fromUtf8(data + from, int(at - from));
                else if (fields < columnCount())
                    m_columns[size_t(fields)].bytes.append(data + from, int(at - from));
            }
            // Each field stores its end, and offsets starts with 0, so row r spans offsets[r] to
            // offsets[r + 1]. Texts "ab", "" and "c" give 0, 2, 2, 3. Every column needs one entry
            // a record or its later rows would shift.
            if (!header && fields < columnCount())
                m_columns[size_t(fields)].offsets.push_back(m_columns[size_t(fields)].bytes.size());
            // Fields beyond the header are counted but their texts are dropped; the count is what
            // reveals the misfit.
            ++fields;
            if (at < size && data[at] == ',') {
                ++at;
                // "1,2," has three fields. Handling it here also keeps the loop from reading past
                // the end of the data.
                if (at >= size || data[at] == '\n' || data[at] == '\r') {
                    // A trailing separator: one more, empty field.
                    if (header)
                        headerFields << QString();
                    else if (fields < columnCount())
                        m_columns[size_t(fields)].offsets.push_back(m_columns[size_t(fields)].bytes.size());
                    ++fields;
                    break;
                }
                continue;
            }
            break;
        }
        // Until this point columnCount() is 0; the header fixes the number of columns for the
        // records that follow.
        if (header) {
            m_header = headerFields;
            m_columns.resize(size_t(m_header.size()));
            header = false;
            continue;
        }
        // Missing fields are empty.
        for (int c = fields; c < columnCount(); ++c)
            m_columns[size_t(c)].offsets.push_back(m_columns[size_t(c)].bytes.size());
        // The row number is the size of m_lines before this record's line is added, so the two
        // steps must stay in this order. Rows are noted in ascending order, which fieldCountOf
        // relies on.
        if (fields != columnCount())
            m_misfits.emplace_back(int64_t(m_lines.size()), fields);
        m_lines.push_back(recordLine);
    }
}

int ZanCsvTable::fieldCountOf(int64_t row) const
{
    // A binary search over ascending rows. A record has at least one field, so the pair (row, 0)
    // sorts just before the entry of that row, if there is one.
    auto it = std::lower_bound(m_misfits.begin(), m_misfits.end(), std::make_pair(row, 0));
    return it != m_misfits.end() && it->first == row ? it->second : -1;
}

const char* ZanCsvTable::fieldBytes(int column, int64_t row) const
{
    const Column& c = m_columns[size_t(column)];
    // The text is not terminated at its end: the next row's text follows directly, so use it
    // together with fieldSize.
    return c.bytes.constData() + c.offsets[size_t(row)];
}

int64_t ZanCsvTable::fieldSize(int column, int64_t row) const
{
    const Column& c = m_columns[size_t(column)];
    return c.offsets[size_t(row) + 1] - c.offsets[size_t(row)];
}

QString ZanCsvTable::field(int column, int64_t row) const
{
    return QString::fromUtf8(fieldBytes(column, row), int(fieldSize(column, row)));
}

unsigned char ZanCsvTable::inferType(int column) const
{
    const KoComPtr<IZANEngine> engine = zanEngine();
    ZANDataTypeCenter center(engine->dataTypeCenter(), true);
    // The order decides between types that both fit. A column of 1 and 0 is Integer, 1 and
    // 3000000000 is Int64, 1 and 2.5 is Float, 1 and true is Boolean. Each type scans again from
    // the first row and stops at the first field that does not fit.
    for (const unsigned char type : {dt::Integer, dt::Int64, dt::Float, dt::Boolean, dt::DateTime}) {
        const ZANData value = center.createData(type);
        bool fits = true;
        bool any = false;
        for (int64_t row = 0; row < rowCount() && fits; ++row) {
            const char* bytes = fieldBytes(column, row);
            const int64_t size = fieldSize(column, row);
            if (blank(bytes, size))
                continue;
            any = true;
            Field field;
            Reads reads = readFast(type, bytes, size, field);
            if (reads == Reads::unsure)
                reads = readThroughValue(value, bytes, size).isEmpty() ? Reads::yes : Reads::no;
            fits = reads == Reads::yes;
        }
        // A column of blanks alone fits every type without evidence for one, so it falls through
        // to String.
        if (fits && any)
            return type;
    }
    return dt::String;
}

ZANColumn ZanCsvTable::typedColumn(int column, unsigned char type, bool ansiNulls, std::vector<ZanFieldError>& errors)
{
    const int64_t rows = rowCount();
    // Blank fields stay texts here, with no validity bits and no errors.
    if (type == dt::String) {
        // The texts as they stand, in the UTF-8 layout.
        const Column& c = m_columns[size_t(column)];
        return ZANColumn::utf8(c.bytes.constData(), c.offsets.data(), rows);
    }
    // Held by pointer so that a growing m_rows does not move the Rows that earlier typed columns
    // point into.
    m_rows.push_back(std::make_unique<Rows>());
    Rows& out = *m_rows.back();
    // Rounded up to whole bytes, so 9 rows take 2. All bits start clear, meaning null, until a
    // field is read.
    out.validity.assign(size_t((rows + 7) / 8), 0);
    const KoComPtr<IZANEngine> engine = zanEngine();
    ZANDataTypeCenter center(engine->dataTypeCenter(), true);
    const ZANData value = center.createData(type);
    value.setAnsiNulls(ansiNulls);
    auto fail = [&](int64_t row, const QString& message) {
        // The first column converted with a fault in this row keeps the entry. errors must already
        // have an element for each row.
        if (errors[size_t(row)].column < 0)
            errors[size_t(row)] = {column, message};
    };
    switch (type) {
    case dt::Integer:
        out.integers.assign(size_t(rows), 0);
        break;
    case dt::Int64:
        out.int64s.assign(size_t(rows), 0);
        break;
    case dt::Float:
    case dt::DateTime:
        out.floats.assign(size_t(rows), 0.0);
        break;
    case dt::Boolean:
        out.booleans.assign(size_t(rows), 0);
        break;
    default:
        break;
    }
    for (int64_t row = 0; row < rows; ++row) {
        const char* bytes = fieldBytes(column, row);
        const int64_t size = fieldSize(column, row);
        // The row keeps its zero and its clear validity bit, which makes it null.
        if (blank(bytes, size))
            continue;
        Field field;
        const Reads reads = readFast(type, bytes, size, field);
        // Unlike inferType, a quick no is read again through the value, because the message for
        // the error comes from there.
        if (reads == Reads::unsure || reads == Reads::no) {
            const QString message = readThroughValue(value, bytes, size);
            if (!message.isEmpty()) {
                fail(row, message);
                continue;
            }
            // A text may read without a fault and still give null; the row then stays null and no
            // error is noted.
            if (value.isNull())
                continue;
            if (type == dt::Integer || type == dt::Int64)
                field.integer = value.asInt64();
            else if (type == dt::Float || type == dt::DateTime)
                field.number = value.asFloat();
            else if (type == dt::Boolean)
                field.truth = value.asBoolean();
        }
        setValid(out.validity, row, true);
        switch (type) {
        case dt::Integer:
            // The narrowing loses nothing for quick readings, since readFast passes on only those
            // within the 32-bit range.
            out.integers[size_t(row)] = int32_t(field.integer);
            break;
        case dt::Int64:
            out.int64s[size_t(row)] = field.integer;
            break;
        case dt::Float:
        case dt::DateTime:
            out.floats[size_t(row)] = field.number;
            break;
        case dt::Boolean:
            out.booleans[size_t(row)] = field.truth;
            break;
        default:
            break;
        }
    }
    switch (type) {
    case dt::Integer:
        return ZANColumn::integers(out.integers.data(), rows, out.validity.data());
    case dt::Int64:
        return ZANColumn::int64s(out.int64s.data(), rows, out.validity.data());
    case dt::Float:
        return ZANColumn::floats(out.floats.data(), rows, out.validity.data());
    case dt::DateTime:
        return ZANColumn::dateTimes(out.floats.data(), rows, out.validity.data());
    default:
        // The truth values are kept as bytes of 0 or 1 because std::vector<bool> packs its bits
        // and offers no bool array to point at.
        return ZANColumn::booleans(reinterpret_cast<const bool*>(out.booleans.data()), rows, out.validity.data());
    }
}
