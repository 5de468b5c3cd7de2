// zan eval --csv, in the tool's own code: every row's result is the one that row gives alone,
// for values of every type with blank fields (and fields of empty quotation marks) between
// full ones, in both ANSI-nulls modes.
#include "ZanBatch.h"
#include "ZanTypes.h"

#include <zan/ZANCustomData.h>

#include "../support/RowCases.h"
#include "../support/TestSupport.h"

#include <cstdio>

namespace {

// The field of a value: in quotation marks, its own doubled.
QByteArray csvField(const char* text)
{
    QByteArray field(text);
    field.replace("\"", "\"\"");
    return "\"" + field + "\"";
}

// The result lines of expression over csv for a variable v of type (and a column x).
QStringList evaluated(unsigned char type, bool ansiNulls, const QString& expression, const QByteArray& csv)
{
    ZanHost host;
    host.setAnsiNulls(ansiNulls);
    QString fault;
    EXPECT_TRUE(host.declare({QStringLiteral("v"), type, QString()}, &fault)) << fault.toStdString();
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ZanEvalOptions options;
    options.form = ZanResultForm::Json;
    zanEvalCsv(host, expression, csv, options, out, err, &fault);
    std::rewind(out);
    QByteArray written;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        written.append(buffer, int(n));
    std::fclose(out);
    std::fclose(err);
    return QString::fromUtf8(written).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ZanCsv, NoRowSeesAnotherRowsData)
{
    for (const RowType& t : rowTypes()) {
        const QByteArray rows[] = {
            csvField(t.first), "", csvField(t.second), "\"\"", csvField(t.first), "", "",
        };
        QByteArray table = "v,x\n";
        for (const QByteArray& row : rows)
            table += row + ",1\n";
        for (bool ansiNulls : {false, true}) {
            for (const char* reader : t.readers) {
                const QString expression = QString::fromLatin1(reader);
                SCOPED_TRACE(QStringLiteral("%1 %2%3").arg(zanDataTypeName(t.type), expression,
                                                          ansiNulls ? QStringLiteral(" (ANSI nulls on)") : QString())
                                 .toStdString());
                const QStringList together = evaluated(t.type, ansiNulls, expression, table);
                ASSERT_EQ(together.size(), int(std::size(rows)));
                for (int i = 0; i < int(std::size(rows)); ++i) {
                    const QStringList alone = evaluated(t.type, ansiNulls, expression, "v,x\n" + rows[i] + ",1\n");
                    ASSERT_EQ(alone.size(), 1);
                    EXPECT_EQ(together.at(i), alone.first()) << "row " << i + 1 << ": " << rows[i].constData();
                }
            }
        }
    }
}

} // namespace
