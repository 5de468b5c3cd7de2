// The tool's own texts: every text it passes to zanTr has its Chinese translation, with the
// same placeholders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

// The texts of zanTr("...") calls in the tool's sources, adjacent literals joined, escapes read.
QSet<QString> toolTexts()
{
    // Group 1 takes the whole run of adjacent literals. The closing parenthesis must follow it
    // directly, so a call whose argument is a variable, or that has a further argument, does not
    // match. The \\. branch keeps an escaped quotation mark from ending a literal.
    static const QRegularExpression call(QStringLiteral(R"re(\bzanTr\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> texts;
    const QDir dir(QStringLiteral(ZAN_SOURCE_DIR "/tools/zan"));
    for (const QString& name : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = call.globalMatch(source); it.hasNext();) {
            QString escaped;
            for (auto pieces = piece.globalMatch(it.next().captured(1)); pieces.hasNext();)
                escaped += pieces.next().captured(1);
            // Unescaping is done after joining: \n becomes a line break, and another escaped
            // character stands for itself, as in \" and \\.
            QString text;
            for (int i = 0; i < escaped.size(); ++i) {
                if (escaped.at(i) == QLatin1Char('\\') && i + 1 < escaped.size()) {
                    ++i;
                    text += escaped.at(i) == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : escaped.at(i);
                } else {
                    text += escaped.at(i);
                }
            }
            texts.insert(text);
        }
    }
    return texts;
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%[0-9]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorted, so a translation may reorder its placeholders: "%2 of %1" and "%1: %2" both give %1,
    // %2. Repeats stay, so their number must agree too.
    found.sort();
    return found;
}

TEST(ZanI18n, EveryToolTextIsTranslated)
{
    QFile file(QStringLiteral(ZAN_SOURCE_DIR "/tools/zan/i18n/zh_CN.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject chinese = QJsonDocument::fromJson(file.readAll()).object();
    const QSet<QString> texts = toolTexts();
    // Without this floor, a pattern or directory that matched nothing would let the loop below
    // pass.
    ASSERT_GT(texts.size(), 50);
    for (const QString& text : texts) {
        EXPECT_TRUE(chinese.contains(text)) << "zh_CN lacks: " << text.toStdString();
        // A missing key reads as an empty string here.
        EXPECT_EQ(placeholders(chinese.value(text).toString()), placeholders(text)) << text.toStdString();
    }
    // Also covers entries that no zanTr call uses.
    for (auto it = chinese.constBegin(); it != chinese.constEnd(); ++it)
        EXPECT_FALSE(it.value().toString().isEmpty()) << it.key().toStdString();
}

} // namespace
