/*
 * Evaluates one expression over all records of a CSV together. zanEvalCsvBatch settles the column
 * names, turns each column into typed values, compiles the expression over them and evaluates it
 * once, then walks the rows to write results and errors in file order. The types must be settled
 * before the expression is parsed, because the host's declarations are what the parse sees. The
 * helpers append bytes directly to the ZanSink's buffer, so that common types need no value object
 * or string per row. An answer of -1 leaves the work to the caller.
 */
#include "ZanCsvBatch.h"

#include "ZanCsvTable.h"
#include "ZanHints.h"
#include "ZanI18n.h"
#include "ZanNumberText.h"
#include "ZanOutput.h"

#include <zan/ZANBatch.h>
#include <zan/ZANDiagnostics.h>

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
        // One variable of another type, even one the expression does not use, makes
        // zanEvalCsvBatch decline.
        return false;
    }
}

void appendJsonString(QByteArray& out, const char* bytes, int64_t size)
{
    out += '"';
    for (int64_t i = 0; i < size; ++i) {
        // Unsigned, because a byte from 0x80 up could be negative as a plain char and would then
        // pass for a control character; such UTF-8 bytes are copied as they are.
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
    // A field without special characters, the usual case, is appended in one piece.
    if (!quote) {
        out.append(bytes, int(size));
        return;
    }
    out += '"';
    for (int64_t i = 0; i < size; ++i) {
        // A quotation mark inside is doubled: a"b becomes "a""b".
        if (bytes[i] == '"')
            out += '"';
        out += bytes[i];
    }
    out += '"';
}

bool validAt(const ZANColumn& column, int64_t row)
{
    // No bitmap means that every row is valid. Otherwise bits count from the lowest of each byte:
    // bitOffset 3 and row 7 give bit 10, which is bit 2 of byte 1.
    return !column.validity || ((column.validity[(column.bitOffset + row) >> 3] >> ((column.bitOffset + row) & 7)) & 1);
}

void appendJsonNumber(QByteArray& out, double value)
{
    // JSON has no number for NaN or the infinities, so they are written as strings.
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
    // Strings come before the validity test, so an empty field is written as "" and not as null.
    if (column.dataType == dt::String) {
        appendJsonString(out, table.fieldBytes(index, row), table.fieldSize(index, row));
        return;
    }
    if (!validAt(column, row)) {
        out += "null";
        return;
    }
    // The values pointer carries no type of its own, so each cast must match the dataType of its
    // case.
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
        // A date-time keeps the text it has in the file.
        appendJsonString(out, table.fieldBytes(index, row), table.fieldSize(index, row));
        break;
    }
}

// A result row as --output values writes it, the commonest types without a value object.
void appendValueLine(QByteArray& out, const ZANBatchResult& result, int64_t row, ZanResultForm form)
{
    const unsigned char type = result.dataType();
    // Null, invalid and Json take the slower way through a value object, so the branches for plain
    // values need no such tests.
    const bool plain = form != ZanResultForm::Json && !result.isNull(row) && !result.isInvalid(row);
    const bool text = form == ZanResultForm::Text;
    if (plain && type == dt::Float) {
        // The Text form needs a literal that reads back as a Float, the Raw form just the number.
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
        // zanResultLine has already added the type where the form wants it, so the suffix below
        // must be skipped.
        return;
    }
    if (text) {
        out += " : ";
        out += zanDataTypeName(type).toUtf8();
    }
}

// A result row as a JSON value (--output jsonl).
void appendJsonResult(QByteArray& out, const ZANBatchResult& result, int64_t row)
{
    // Tested first, since the arrays read below are only meaningful for rows that have a value.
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
        // Types without a case, such as String and DateTime, become JSON strings of their raw
        // text.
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
    // The names taken are case-folded and the candidates are lower case, so a plain lookup is
    // enough. Columns Result and result_1 lead to result_2.
    for (int n = 1; taken.contains(name); ++n)
        name = QStringLiteral("result_%1").arg(n);
    return name;
}

} // namespace

int zanEvalCsvBatch(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
                    FILE* out, FILE* err, QString* fault)
{
    // Both ways to decline stand before any declaration, output or fault, so the caller can begin
    // again from the same host.
    if (options.simplify)
        return -1;
    for (const ZanVariable& variable : host.variables()) {
        if (!batchType(variable.dataType))
            return -1;
    }
    ZanCsvTable table(csv);
    if (table.header().isEmpty()) {
        *fault = zanTr("the CSV file has no header line");
        return zanStatusUsage;
    }
    QStringList names;
    QSet<QString> seen;
    for (const QString& field : table.header()) {
        const QString name = options.renames.value(field.trimmed().toCaseFolded(), field.trimmed());
        if (name.isEmpty()) {
            *fault = zanTr("the CSV header has an empty column name");
            return zanStatusUsage;
        }
        if (seen.contains(name.toCaseFolded())) {
            *fault = zanTr("the CSV header names column '%1' twice").arg(name);
            return zanStatusUsage;
        }
        seen.insert(name.toCaseFolded());
        // Names stay in header order, so one index serves names, typed and the table's columns.
        names << name;
    }
    std::vector<int> kept;
    for (const QString& wanted : options.keep) {
        const QString name = wanted.trimmed();
        // An unmatched name gives the distance to the end, names.size(), which the next test
        // catches.
        const int index = int(std::find_if(names.begin(), names.end(),
                                           [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; })
                              - names.begin());
        if (index >= names.size()) {
            *fault = zanTr("--keep: the CSV header has no column '%1'").arg(name);
            return zanStatusUsage;
        }
        // The output follows the order of --keep, and a column named twice there is written twice.
        kept.push_back(index);
    }
    if (options.keep.isEmpty()) {
        for (int c = 0; c < names.size(); ++c)
            kept.push_back(c);
    }

    // Each column's data type: the declared one, else what its texts read as (declared to the
    // host too, whose parse gives the errors and hints of the expression).
    const int64_t rows = table.rowCount();
    // One entry for each row, shared by all columns; typedColumn notes there a field that does not
    // read as its type.
    std::vector<ZanFieldError> fieldErrors(static_cast<size_t>(rows));
    std::vector<ZANColumn> typed;
    QStringList inferred;
    ZANColumns columns;
    for (int c = 0; c < names.size(); ++c) {
        int slot = host.slotOf(names[c]);
        if (slot < 0) {
            const unsigned char type = table.inferType(c);
            inferred << names[c] + QLatin1Char(' ') + zanDataTypeName(type);
            QString ignored;
            host.declare({names[c], type, QString()}, &ignored);
            // Looked up again after the declaration, so that declared and inferred columns both
            // take their type from the host below.
            slot = host.slotOf(names[c]);
        }
        typed.push_back(table.typedColumn(c, host.variables().value(slot).dataType, host.ansiNulls(), fieldErrors));
        columns.set(names[c], typed.back());
    }
    // Goes to err, so that the results on out stay free of it.
    if (!inferred.isEmpty())
        zanWriteLine(err, zanTr("zan eval: column types inferred: %1").arg(inferred.join(QStringLiteral(", "))));
    // Declared variables that are no column: the same value on every row.
    for (const ZanVariable& variable : host.variables()) {
        // A variable without text is defined as null, while an empty text still counts as a value.
        if (!columns.find(variable.name))
            columns.define(variable.name, variable.dataType, variable.text.isNull() ? KoVariant() : KoVariant(variable.text));
    }

    ZanSink sink(out);
    const ZanHintContext hints{&host, true};
    ZANBatch batch;
    try {
        // This parse serves the hints and the errors of the expression; the rows are evaluated by
        // the batch compiled after it.
        const KoComPtr<IZANParser> parser = host.parse(expression, true);
        zanWriteHints(sink, err, zanTreeHintLines(parser, expression, hints), QString());
        batch = columns.compile(zanEngine().get(), expression);
    } catch (const KOLException& e) {
        // An error object belongs among the results only with Values; the csv and jsonl outputs
        // keep to their own format, so the error goes to err.
        if (options.form == ZanResultForm::Json && options.output == ZanCsvOutput::Values)
            sink.line(zanErrorJson(e));
        else
            zanWriteLine(err, zanErrorReport(e, expression, hints));
        return zanStatusOf(e);
    }
    // Collect lets the evaluation go on past failing rows and hand their errors back with the
    // result.
    const ZANBatchResult result = batch.evaluate(columns, ZANBatchErrors::Collect);
    // Keyed by row for the lookup in the loop; emplace keeps the first error if a row has several.
    std::map<int64_t, ZANBatchError> errors;
    for (const ZANBatchError& error : result.errors())
        errors.emplace(error.row, error);

    const QString resultColumn = resultName(names);
    // Written only once the expression has compiled, so that a bad expression leaves no lone
    // header. Keeping a and b gives a,b,result.
    if (options.output == ZanCsvOutput::Csv) {
        for (int c : kept) {
            const QByteArray name = names[c].toUtf8();
            appendCsvField(sink.buffer(), name.constData(), name.size());
            sink.buffer() += ',';
        }
        sink.buffer() += resultColumn.toUtf8();
        sink.endLine();
    }
    int failed = zanStatusOk;
    for (int64_t row = 0; row < rows; ++row) {
        // The error of the row: its record, a field, or the evaluation.
        std::optional<ZanRuntimeError> failure;
        // Not negative only for a record whose field count differs from the header's.
        const int fields = table.fieldCountOf(row);
        const ZanFieldError& field = fieldErrors[size_t(row)];
        // The earliest cause wins: a row with a missing or unreadable field is reported for that,
        // whatever the evaluation said of it.
        if (fields >= 0) {
            failure = ZanRuntimeError(
                zanTr("the row has %1 fields where the header has %2").arg(fields).arg(names.size()));
        } else if (field.column >= 0) {
            failure = ZanRuntimeError(names[field.column] + QStringLiteral(": ") + field.message, -1);
        } else if (const auto error = errors.find(row); error != errors.end()) {
            failure = ZanRuntimeError(error->second.message, error->second.position);
        }
        if (failure) {
            // Every failure of a row has this one status, so there is no need to remember which
            // came first.
            failed = zanStatusRuntime;
            // The row counts records after the header from 1, while the line is the file's; they
            // drift apart when quoted fields hold line breaks.
            const QString where = zanTr("row %1 (line %2)").arg(row + 1).arg(table.lineOf(row));
            if (options.output == ZanCsvOutput::Values) {
                zanReportError(sink, err, *failure, where, expression, options, hints);
            } else {
                sink.flush(); // the lines before it first, so that the two streams interleave in order
                zanWriteLine(err, where + QStringLiteral(": ") + zanErrorReport(*failure, expression, hints));
            }
            if (fields < 0 && field.column >= 0 && typed[size_t(field.column)].dataType == dt::DateTime
                && options.form != ZanResultForm::Json)
                zanWriteLine(err, zanTr("hint: %1").arg(zanDateTimeForms()));
            // Values has already printed the error in place of the result. The other outputs still
            // write the row, so that its input columns are not lost.
            if (options.output == ZanCsvOutput::Values)
                continue;
        }
        // Nothing may flush the sink between here and endLine, or a message could land in the
        // middle of a line.
        QByteArray& line = sink.buffer();
        switch (options.output) {
        case ZanCsvOutput::Values:
            appendValueLine(line, result, row, options.form);
            break;
        case ZanCsvOutput::Csv:
            for (int c : kept) {
                appendCsvField(line, table.fieldBytes(c, row), table.fieldSize(c, row));
                line += ',';
            }
            // After a failure the line ends with the comma before the result, which leaves that
            // field empty, just as a null result does.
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
            // The message takes the place of the result under the key "error", so a reader can
            // tell a failed row from a null result.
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
    // Reported after the rows, with the place where the field opens, since the end of the file
    // would not help to find it.
    if (table.openQuoteLine() > 0) {
        sink.flush();
        zanWriteLine(err, zanTr("zan eval: line %1, column %2: a quoted field opens here and never closes")
                              .arg(table.openQuoteLine())
                              .arg(table.openQuoteColumn()));
        failed = zanStatusRuntime;
    }
    // Without rows there is no last result to ask, and rows - 1 would be no valid index; with a
    // failure the last result does not matter.
    if (failed != zanStatusOk || rows == 0)
        return failed;
    return zanResultStatus(result.value(rows - 1).get(), options);
}
