#include "ZanCsvBatch.h"

#include "ZanCsvTable.h"
#include "ZanNumberText.h"
#include "ZanOutput.h"
#include "ZanTypes.h"

#include <zan/ZANBatch.h>

#include <QSet>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

namespace dt = ZANDataTypes;

// The types of the variables a batch takes from the command line or the columns.
bool batchType(unsigned char type)
{
    switch (type) {
    case dt::Integer:
    case dt::Int64:
    case dt::Float:
    case dt::DateTime:
    case dt::Boolean:
    case dt::String:
        return true;
    default:
        return false;
    }
}

// Lines gathered in one buffer and written a megabyte at a time.
class Output {
public:
    explicit Output(FILE* stream) : m_stream(stream) { m_buffer.reserve(1 << 20); }
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    QByteArray& buffer() { return m_buffer; }
    void endLine()
    {
        m_buffer += '\n';
        if (m_buffer.size() >= (1 << 20))
            flush();
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_stream);
        std::fflush(m_stream);
        m_buffer.clear();
    }

private:
    FILE* m_stream;
    QByteArray m_buffer;
};

void appendJsonString(QByteArray& out, const char* bytes, int64_t size)
{
    out += '"';
    for (int64_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// A field of the CSV output: in quotation marks when it holds a separator, a quotation mark
// or a line end.
void appendCsvField(QByteArray& out, const char* bytes, int64_t size)
{
    bool quote = false;
    for (int64_t i = 0; i < size && !quote; ++i)
        quote = bytes[i] == ',' || bytes[i] == '"' || bytes[i] == '\n' || bytes[i] == '\r';
    if (!quote) {
        out.append(bytes, int(size));
        return;
    }
    out += '"';
    for (int64_t i = 0; i < size; ++i) {
        if (bytes[i] == '"')
            out += '"';
        out += bytes[i];
    }
    out += '"';
}

bool validAt(const ZANColumn& column, int64_t row)
{
    return !column.validity || ((column.validity[(column.bitOffset + row) >> 3] >> ((column.bitOffset + row) & 7)) & 1);
}

void appendJsonNumber(QByteArray& out, double value)
{
    if (std::isnan(value))
        out += "\"NaN\"";
    else if (std::isinf(value))
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    else
        zanAppendFloat(out, value);
}

// An input field as a JSON value of its column's type.
void appendJsonField(QByteArray& out, const ZanCsvTable& table, int index, const ZANColumn& column, int64_t row)
{
    if (column.dataType == dt::String) {
        appendJsonString(out, table.fieldBytes(index, row), table.fieldSize(index, row));
        return;
    }
    if (!validAt(column, row)) {
        out += "null";
        return;
    }
    switch (column.dataType) {
    case dt::Integer:
        zanAppendInteger(out, static_cast<const int32_t*>(column.values)[row]);
        break;
    case dt::Int64:
        zanAppendInteger(out, static_cast<const int64_t*>(column.values)[row]);
        break;
    case dt::Float:
        appendJsonNumber(out, static_cast<const double*>(column.values)[row]);
        break;
    case dt::Boolean:
        out += static_cast<const uint8_t*>(column.values)[row] ? "true" : "false";
        break;
    default:
        appendJsonString(out, table.fieldBytes(index, row), table.fieldSize(index, row));
        break;
    }
}

// A result row as --output values writes it, the commonest types without a value object.
void appendValueLine(QByteArray& out, const ZANBatchResult& result, int64_t row, ZanResultForm form)
{
    const unsigned char type = result.dataType();
    const bool plain = form != ZanResultForm::Json && !result.isNull(row) && !result.isInvalid(row);
    const bool text = form == ZanResultForm::Text;
    if (plain && type == dt::Float) {
        if (text)
            zanAppendFloatLiteral(out, result.floats()[row]);
        else
            zanAppendFloat(out, result.floats()[row]);
    } else if (plain && type == dt::Integer) {
        zanAppendInteger(out, result.integers()[row]);
    } else if (plain && type == dt::Int64) {
        zanAppendInteger(out, result.int64s()[row]);
    } else if (plain && type == dt::Boolean) {
        out += result.booleans()[row] ? "True" : "False";
    } else {
        out += zanResultLine(result.value(row).get(), form);
        return;
    }
    if (text) {
        out += " : ";
        out += zanTypeWord(type).toUtf8();
    }
}

// A result row as a JSON value (--output jsonl).
void appendJsonResult(QByteArray& out, const ZANBatchResult& result, int64_t row)
{
    if (result.isNull(row)) {
        out += "null";
        return;
    }
    switch (result.dataType()) {
    case dt::Float:
        appendJsonNumber(out, result.floats()[row]);
        return;
    case dt::Integer:
        zanAppendInteger(out, result.integers()[row]);
        return;
    case dt::Int64:
        zanAppendInteger(out, result.int64s()[row]);
        return;
    case dt::Boolean:
        out += result.booleans()[row] ? "true" : "false";
        return;
    default: {
        const QByteArray text = zanRawText(result.value(row).get()).toUtf8();
        appendJsonString(out, text.constData(), text.size());
        return;
    }
    }
}

// A name of the result column no input column has.
QString resultName(const QStringList& names)
{
    QSet<QString> taken;
    for (const QString& name : names)
        taken.insert(name.toCaseFolded());
    QString name = QStringLiteral("result");
    for (int n = 1; taken.contains(name); ++n)
        name = QStringLiteral("result_%1").arg(n);
    return name;
}

} // namespace

int zanEvalCsvBatch(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
                    FILE* out, FILE* err, QString* fault)
{
    const ZanEvalOptions& csvOptions = options;
    if (options.simplify)
        return -1;
    const QVector<ZanVariable> declared = host.variables();
    for (const ZanVariable& variable : declared) {
        if (!batchType(variable.dataType))
            return -1;
    }
    ZanCsvTable table(csv);
    if (table.header().isEmpty()) {
        *fault = QStringLiteral("the CSV file has no header line");
        return 2;
    }
    QStringList names;
    QSet<QString> seen;
    for (const QString& field : table.header()) {
        const QString name = field.trimmed();
        if (name.isEmpty()) {
            *fault = QStringLiteral("the CSV header has an empty column name");
            return 2;
        }
        if (seen.contains(name.toCaseFolded())) {
            *fault = QStringLiteral("the CSV header names column '%1' twice").arg(name);
            return 2;
        }
        seen.insert(name.toCaseFolded());
        names << name;
    }
    std::vector<int> kept;
    for (const QString& name : csvOptions.keep) {
        const int index = int(std::find_if(names.begin(), names.end(), [&](const QString& n) {
                                  return n.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
                              }) - names.begin());
        if (index >= names.size()) {
            *fault = QStringLiteral("--keep: the CSV header has no column '%1'").arg(name.trimmed());
            return 2;
        }
        kept.push_back(index);
    }
    if (csvOptions.keep.isEmpty()) {
        for (int c = 0; c < names.size(); ++c)
            kept.push_back(c);
    }

    // Each column's data type: the declared one, else what its texts read as.
    const int64_t rows = table.rowCount();
    std::vector<QString> fieldErrors(static_cast<size_t>(rows));
    std::vector<ZANColumn> typed;
    QStringList inferred;
    ZANColumns columns;
    for (int c = 0; c < names.size(); ++c) {
        const int slot = host.slotOf(names[c]);
        const unsigned char type = slot >= 0 ? declared[slot].dataType : table.inferType(c);
        if (slot < 0)
            inferred << names[c] + QLatin1Char(' ') + zanTypeWord(type);
        typed.push_back(table.typedColumn(c, type, host.ansiNulls(), fieldErrors));
        columns.set(names[c], typed.back());
    }
    if (!inferred.isEmpty())
        zanWriteLine(err, QStringLiteral("zan eval: column types inferred: %1").arg(inferred.join(QStringLiteral(", "))));
    // Declared variables that are no column: the same value on every row.
    for (const ZanVariable& variable : declared) {
        if (!columns.find(variable.name))
            columns.define(variable.name, variable.dataType, variable.text.isNull() ? KoVariant() : KoVariant(variable.text));
    }

    Output sink(out);
    ZANBatch batch;
    try {
        batch = columns.compile(zanEngine().get(), expression);
    } catch (const KOLException& e) {
        if (options.form == ZanResultForm::Json && csvOptions.output == ZanCsvOutput::Values) {
            sink.buffer() += zanErrorJson(e);
            sink.endLine();
        } else {
            zanWriteLine(err, zanErrorText(e, expression));
        }
        return 1;
    }
    const ZANBatchResult result = batch.evaluate(columns, ZANBatchErrors::Collect);
    std::map<int64_t, ZANBatchError> errors;
    for (const ZANBatchError& error : result.errors())
        errors.emplace(error.row, error);

    const QString resultColumn = resultName(names);
    if (csvOptions.output == ZanCsvOutput::Csv) {
        for (int c : kept) {
            const QByteArray name = names[c].toUtf8();
            appendCsvField(sink.buffer(), name.constData(), name.size());
            sink.buffer() += ',';
        }
        sink.buffer() += resultColumn.toUtf8();
        sink.endLine();
    }
    int status = 0;
    for (int64_t row = 0; row < rows; ++row) {
        // The error of the row: its record, a field, or the evaluation.
        std::optional<KOLException> failure;
        const int fields = table.fieldCountOf(row);
        if (fields >= 0) {
            failure = KOLException(QStringLiteral("the row has %1 fields where the header has %2").arg(fields).arg(names.size()));
        } else if (!fieldErrors[size_t(row)].isEmpty()) {
            failure = KOLException(fieldErrors[size_t(row)]);
        } else if (const auto error = errors.find(row); error != errors.end()) {
            failure = KOLException(error->second.message, error->second.position);
        }
        if (failure) {
            status = 1;
            const QString where = QStringLiteral("row %1 (line %2)").arg(row + 1).arg(table.lineOf(row));
            if (csvOptions.output == ZanCsvOutput::Values && options.form == ZanResultForm::Json) {
                sink.buffer() += zanErrorJson(*failure);
                sink.endLine();
                continue;
            }
            if (csvOptions.output == ZanCsvOutput::Values) {
                sink.buffer() += "error: ";
                sink.buffer() += failure->message.toUtf8();
                sink.endLine();
            }
            // The lines before it first, so that the two streams interleave in order.
            sink.flush();
            zanWriteLine(err, where + QStringLiteral(": ") + zanErrorText(*failure, expression));
            if (csvOptions.output == ZanCsvOutput::Values)
                continue;
        }
        QByteArray& line = sink.buffer();
        switch (csvOptions.output) {
        case ZanCsvOutput::Values:
            appendValueLine(line, result, row, options.form);
            break;
        case ZanCsvOutput::Csv:
            for (int c : kept) {
                appendCsvField(line, table.fieldBytes(c, row), table.fieldSize(c, row));
                line += ',';
            }
            if (!failure) {
                const QByteArray text =
                    result.isNull(row) ? QByteArray() : zanRawText(result.value(row).get()).toUtf8();
                appendCsvField(line, text.constData(), text.size());
            }
            break;
        case ZanCsvOutput::JsonLines:
            line += '{';
            for (int c : kept) {
                const QByteArray name = names[c].toUtf8();
                appendJsonString(line, name.constData(), name.size());
                line += ':';
                appendJsonField(line, table, c, typed[size_t(c)], row);
                line += ',';
            }
            if (failure) {
                line += "\"error\":";
                const QByteArray message = failure->message.toUtf8();
                appendJsonString(line, message.constData(), message.size());
            } else {
                const QByteArray name = resultColumn.toUtf8();
                appendJsonString(line, name.constData(), name.size());
                line += ':';
                appendJsonResult(line, result, row);
            }
            line += '}';
            break;
        }
        sink.endLine();
    }
    if (table.openQuoteLine() > 0) {
        sink.flush();
        zanWriteLine(err, QStringLiteral("zan eval: line %1, column %2: a quoted field opens here and never closes")
                              .arg(table.openQuoteLine())
                              .arg(table.openQuoteColumn()));
        status = 1;
    }
    return status;
}
