/*
 * Evaluates expressions in bulk, one per line of a text or one over the records of a CSV, and
 * turns values and errors into output lines and an exit status. zanEvalLines parses and evaluates
 * line by line; zanEvalCsv first offers the work to zanEvalCsvBatch and walks the records itself
 * with ZanCsvReader only when that declines. Results collect in a ZanSink, and lines waiting there
 * are flushed before a message goes to the error stream, which keeps the two in order. The first
 * failure is remembered apart from the last result and decides the status.
 */
#include "ZanBatch.h"

#include "ZanCsvBatch.h"
#include "ZanHints.h"
#include "ZanI18n.h"
#include "ZanOutput.h"

#include <zan/common/KoI18n.h>

#include <QSet>
#include <QStringList>

QByteArray zanResultLine(IZANData* value, ZanResultForm form)
{
    // Text leaves the switch and is handled after it, so the function has a result for a value
    // outside the enumerators too.
    switch (form) {
    case ZanResultForm::Json:
        return zanResultJson(value);
    case ZanResultForm::Raw:
        return zanRawText(value).toUtf8();
    case ZanResultForm::Text:
        break;
    }
    return zanResultText(value).toUtf8();
}

void ZanSink::line(const QByteArray& text)
{
    m_buffer += text;
    endLine();
}

void ZanSink::endLine()
{
    m_buffer += '\n';
    // Tested at the end of a line, so this flush writes whole lines. The limit is 65536 bytes:
    // with lines of 20 bytes, break included, it is reached by the 3277th.
    if (m_buffer.size() >= (1 << 16))
        flush();
}

void ZanSink::flush()
{
    if (m_buffer.isEmpty())
        return;
    std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_stream);
    // Empties the stream's own buffer too; without it a message on the error stream could overtake
    // lines already handed to fwrite.
    std::fflush(m_stream);
    m_buffer.clear();
}

bool zanIsOutOfMemory(const KOLException& error)
{
    // The error is known by its message alone, either as getVUNi18nStr gives it or as the literal
    // English text.
    return error.message == getVUNi18nStr("Out of memory") || error.message == QLatin1String("Out of memory");
}

int zanStatusOf(const KOLException& error)
{
    // Tested before the class, so that a ZanRuntimeError carrying this message still counts as
    // memory that ran out.
    if (zanIsOutOfMemory(error))
        return zanStatusOutOfMemory;
    return dynamic_cast<const ZanRuntimeError*>(&error) ? zanStatusRuntime : zanStatusExpression;
}

int zanResultStatus(IZANData* value, const ZanEvalOptions& options)
{
    if (!options.exitStatus || !value)
        return zanStatusOk;
    // The Boolean is read only after null and invalid are ruled out. Other types count by null
    // alone: an Integer 0 gives zanStatusOk even with -e.
    const bool falseOrNull = value->isNull() || (value->dataType() == ZANDataTypes::Boolean && !value->isInvalid()
                                                 && !value->asBoolean());
    return falseOrNull ? zanStatusFalse : zanStatusOk;
}

void zanReportError(ZanSink& out, FILE* err, const KOLException& error, const QString& where, const QString& text,
                    const ZanEvalOptions& options, const ZanHintContext& hints, int number)
{
    // With Json the error object in the results is the whole report, and nothing goes to err.
    if (options.form == ZanResultForm::Json) {
        out.line(zanErrorJson(error, number));
        return;
    }
    out.line(zanErrorLine(error).toUtf8());
    out.flush(); // the result lines before it first, so that the two streams interleave in order
    zanWriteLine(err, where + QStringLiteral(": ") + zanErrorReport(error, text, hints));
}

void zanWriteHints(ZanSink& out, FILE* err, const QStringList& hints, const QString& where)
{
    // Returns before the flush, so that lines without hints stay buffered and are written
    // together.
    if (hints.isEmpty())
        return;
    out.flush();
    for (const QString& hint : hints)
        zanWriteLine(err, where.isEmpty() ? hint : where + QStringLiteral(": ") + hint);
}


int zanEvalLines(ZanHost& host, const QString& text, const ZanEvalOptions& options, FILE* out, FILE* err)
{
    ZanSink sink(out);
    const ZanHintContext hints{&host, false};
    int failed = zanStatusOk;
    int last = zanStatusOk;
    int number = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Counted before blank lines and comments are skipped, so the number is that of the line
        // in the text.
        ++number;
        QString expression = line.toString();
        if (expression.endsWith(QLatin1Char('\r')))
            expression.chop(1);
        // Only the test uses the trimmed copy. The parser gets the line with its leading blanks,
        // so that error positions fit the text shown with the caret.
        const QString trimmed = expression.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QString where = zanTr("line %1").arg(number);
        try {
            KoComPtr<IZANParser> parser = host.parse(expression, true);
            if (options.simplify)
                parser->simplify();
            KoComPtr<IZANData> result = ZanHost::evaluate(parser);
            sink.line(zanResultLine(result, options.form));
            zanWriteHints(sink, err, zanTreeHintLines(parser, expression, hints), where);
            last = zanResultStatus(result, options);
        } catch (const KOLException& e) {
            zanReportError(sink, err, e, where, expression, options, hints, number);
            if (failed == zanStatusOk)
                failed = zanStatusOf(e);
        }
    }
    return failed != zanStatusOk ? failed : last;
}

bool ZanCsvReader::next(QVector<QString>* fields)
{
    fields->clear();
    const int size = m_data.size();
    const char* data = m_data.constData();
    // Skip empty lines.
    while (m_at < size && (data[m_at] == '\n' || data[m_at] == '\r'))
        ++m_at;
    // A line end after the last record has been skipped by now, so it makes no extra empty record.
    if (m_at >= size)
        return false;
    for (;;) {
        m_field.clear();
        // A quotation mark opens a quoted field only as its first byte; in ab"c it is plain text.
        if (m_at < size && data[m_at] == '"') {
            // A quoted field: up to the lone closing quotation mark, "" standing for one.
            ++m_at;
            // For "a""b"x the first round appends a and one quotation mark, the second appends b
            // and leaves the loop, and the x is added below, which makes a"bx.
            for (;;) {
                const int quote = m_data.indexOf('"', m_at);
                if (quote < 0) {
                    m_field.append(data + m_at, size - m_at);
                    m_at = size;
                    m_unterminated = true;
                    break;
                }
                m_field.append(data + m_at, quote - m_at);
                m_at = quote + 1;
                if (m_at < size && data[m_at] == '"') {
                    m_field += '"';
                    ++m_at;
                    continue;
                }
                break;
            }
            // Anything between the closing mark and the separator belongs to the field.
            const int from = m_at;
            while (m_at < size && data[m_at] != ',' && data[m_at] != '\n' && data[m_at] != '\r')
                ++m_at;
            m_field.append(data + from, m_at - from);
        } else {
            const int from = m_at;
            while (m_at < size && data[m_at] != ',' && data[m_at] != '\n' && data[m_at] != '\r')
                ++m_at;
            m_field.append(data + from, m_at - from);
        }
        // Decoded once the field is complete. The scan may go by bytes because in UTF-8 a
        // separator, quotation mark or line end never occurs inside a longer character.
        fields->append(QString::fromUtf8(m_field));
        // A comma promises another field, even at the end of the data: "a," gives two fields, the
        // second empty.
        if (m_at < size && data[m_at] == ',') {
            ++m_at;
            continue;
        }
        if (m_at < size && data[m_at] == '\r')
            ++m_at;
        if (m_at < size && data[m_at] == '\n')
            ++m_at;
        return true;
    }
}

int zanEvalCsv(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
               FILE* out, FILE* err, QString* fault)
{
    // A negative answer means the batch declined before it declared or wrote anything, so the work
    // can start afresh here. Anything else is the final status, with fault already set if need be.
    const int batched = zanEvalCsvBatch(host, expression, csv, options, out, err, fault);
    if (batched >= 0)
        return batched;
    if (options.output != ZanCsvOutput::Values) {
        *fault = zanTr("--output csv and jsonl take no list, Blob, GUID or UInt64 variables, nor --simplify");
        return 2;
    }
    ZanCsvReader reader(csv);
    QVector<QString> fields;
    if (!reader.next(&fields)) {
        *fault = zanTr("the CSV file has no header line");
        return 2;
    }
    // Each column's variable: declared ones keep their type, others are Strings.
    QVector<int> columnSlots;
    QSet<QString> seen;
    for (QString& field : fields) {
        // Written back into fields, so the slots and names taken from it below are the renamed
        // ones.
        field = options.renames.value(field.trimmed().toCaseFolded(), field.trimmed());
        const QString name = field;
        if (name.isEmpty()) {
            *fault = zanTr("the CSV header has an empty column name");
            return 2;
        }
        if (seen.contains(name.toCaseFolded())) {
            *fault = zanTr("the CSV header names column '%1' twice").arg(name);
            return 2;
        }
        seen.insert(name.toCaseFolded());
        if (host.slotOf(name) < 0) {
            QString ignored;
            host.declare({name, ZANDataTypes::String, QString()}, &ignored);
        }
    }
    for (const QString& field : fields)
        columnSlots.append(host.slotOf(field));
    // Kept apart because reader.next overwrites fields with each row's texts, while errors still
    // need the column names.
    const QStringList names = QStringList(fields.begin(), fields.end());

    ZanSink sink(out);
    const ZanHintContext hints{&host, true};
    KoComPtr<IZANParser> parser;
    try {
        // Parsed once, after the columns are declared; the rows below only change the variables'
        // values and evaluate the same parser again.
        parser = host.parse(expression, true);
        if (options.simplify)
            parser->simplify();
    } catch (const KOLException& e) {
        if (options.form == ZanResultForm::Json)
            sink.line(zanErrorJson(e));
        else
            zanWriteLine(err, zanErrorReport(e, expression, hints));
        return zanStatusOf(e);
    }
    zanWriteHints(sink, err, zanTreeHintLines(parser, expression, hints), QString());

    int failed = zanStatusOk;
    int last = zanStatusOk;
    int row = 0;
    while (reader.next(&fields)) {
        ++row;
        // Tells the handler what failed: setText throwing on the third field leaves 2 here, and
        // names.at(2) starts the message, while a wrong field count or a failed evaluation leaves
        // -1.
        int column = -1;
        try {
            if (fields.size() != columnSlots.size())
                throw ZanRuntimeError(zanTr("the row has %1 fields where the header has %2")
                                          .arg(fields.size())
                                          .arg(columnSlots.size()));
            for (column = 0; column < columnSlots.size(); ++column)
                host.setText(columnSlots.at(column), fields.at(column));
            column = -1;
            KoComPtr<IZANData> result = ZanHost::evaluate(parser);
            sink.line(zanResultLine(result, options.form));
            last = zanResultStatus(result, options);
        } catch (const KOLException& e) {
            // A value that does not read names its column (and the forms of a date-time);
            // an evaluation error points into the expression.
            const bool field = column >= 0 && column < names.size();
            const QString where = zanTr("row %1").arg(row);
            if (field)
                zanReportError(sink, err, ZanRuntimeError(names.at(column) + QStringLiteral(": ") + e.message, -1), where,
                            expression, options, hints);
            else
                zanReportError(sink, err, e, where, expression, options, hints);
            if (field && host.variables().value(columnSlots.at(column)).dataType == ZANDataTypes::DateTime
                && options.form != ZanResultForm::Json)
                zanWriteLine(err, zanTr("hint: %1").arg(zanDateTimeForms()));
            if (failed == zanStatusOk)
                failed = field ? zanStatusRuntime : zanStatusOf(e);
        }
    }
    // Asked after the loop, since the open field ends the data; the record holding it has been
    // evaluated like the others.
    if (reader.unterminated()) {
        sink.flush();
        zanWriteLine(err, zanTr("zan eval: the CSV file ends inside a quoted field"));
        if (failed == zanStatusOk)
            failed = zanStatusRuntime;
    }
    return failed != zanStatusOk ? failed : last;
}
