#include "ZanBatch.h"

#include "ZanOutput.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

QByteArray zanResultLine(IZANData* value, ZanResultForm form)
{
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
    m_buffer += '\n';
    if (m_buffer.size() >= (1 << 16))
        flush();
}

void ZanSink::flush()
{
    if (m_buffer.isEmpty())
        return;
    std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_stream);
    std::fflush(m_stream);
    m_buffer.clear();
}

namespace {

// Prints the error of one line or row: its short form on out in the run's order, and with
// where (and its caret under text, when it has a position) on err.
void reportError(ZanSink& out, FILE* err, const KOLException& error, const QString& where, const QString& text,
                 ZanResultForm form)
{
    if (form == ZanResultForm::Json) {
        out.line(zanErrorJson(error));
        return;
    }
    out.line((QStringLiteral("error: ") + error.message).toUtf8());
    out.flush(); // the result lines before it first, so that the two streams interleave in order
    zanWriteLine(err, where + QStringLiteral(": ") + zanErrorText(error, text));
}

} // namespace

int zanEvalLines(ZanHost& host, const QString& text, const ZanEvalOptions& options, FILE* out, FILE* err)
{
    ZanSink sink(out);
    int status = 0;
    int number = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        QString expression = line.toString();
        if (expression.endsWith(QLatin1Char('\r')))
            expression.chop(1);
        if (expression.trimmed().isEmpty())
            continue;
        try {
            sink.line(zanResultLine(host.evaluate(expression, options.simplify), options.form));
        } catch (const KOLException& e) {
            reportError(sink, err, e, QStringLiteral("line %1").arg(number), expression, options.form);
            status = std::max(status, zanErrorStatus(e));
        }
    }
    return status;
}

bool ZanCsvReader::next(QVector<QString>* fields)
{
    fields->clear();
    const int size = m_data.size();
    const char* data = m_data.constData();
    // Skip empty lines.
    while (m_at < size && (data[m_at] == '\n' || data[m_at] == '\r'))
        ++m_at;
    if (m_at >= size)
        return false;
    for (;;) {
        m_field.clear();
        if (m_at < size && data[m_at] == '"') {
            // A quoted field: up to the lone closing quotation mark, "" standing for one.
            ++m_at;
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
        fields->append(QString::fromUtf8(m_field));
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
    ZanCsvReader reader(csv);
    QVector<QString> fields;
    if (!reader.next(&fields)) {
        *fault = QStringLiteral("the CSV file has no header line");
        return 2;
    }
    // Each column's variable: declared ones keep their type, others are Strings.
    QVector<int> columnSlots;
    QSet<QString> seen;
    for (const QString& field : fields) {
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
        if (host.slotOf(name) < 0) {
            QString ignored;
            host.declare({name, ZANDataTypes::String, QString()}, &ignored);
        }
    }
    for (const QString& field : fields)
        columnSlots.append(host.slotOf(field));
    const QStringList names = QStringList(fields.begin(), fields.end());

    ZanSink sink(out);
    KoComPtr<IZANParser> parser;
    try {
        parser = host.parse(expression, true);
        if (options.simplify)
            parser->simplify();
    } catch (const KOLException& e) {
        if (options.form == ZanResultForm::Json)
            sink.line(zanErrorJson(e));
        else
            zanWriteLine(err, zanErrorText(e, expression));
        return zanErrorStatus(e);
    }

    int status = 0;
    int row = 0;
    while (reader.next(&fields)) {
        ++row;
        QString column;
        try {
            if (fields.size() != columnSlots.size())
                zanError(QStringLiteral("the row has %1 fields where the header has %2")
                             .arg(fields.size())
                             .arg(columnSlots.size()));
            for (int i = 0; i < columnSlots.size(); ++i) {
                column = names.at(i);
                host.setText(columnSlots.at(i), fields.at(i));
            }
            column.clear();
            sink.line(zanResultLine(ZanHost::evaluate(parser), options.form));
        } catch (const KOLException& e) {
            // A value that does not read names its column; an evaluation error points into
            // the expression.
            const KOLException named = column.isEmpty() ? e : KOLException(column + QStringLiteral(": ") + e.message, -1);
            reportError(sink, err, named, QStringLiteral("row %1").arg(row), expression, options.form);
            status = std::max(status, zanErrorStatus(e));
        }
    }
    if (reader.unterminated()) {
        sink.flush();
        zanWriteLine(err, QStringLiteral("zan eval: the CSV file ends inside a quoted field"));
        status = 1;
    }
    return status;
}
