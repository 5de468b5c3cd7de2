// The shipped translation catalogues: loaded through the lookups, the same keys in each, every
// placeholder of a key kept by its translations.
#include <zan/common/KoI18n.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace {

QJsonObject catalogue(const QString& language)
{
    QFile file(QStringLiteral(ZAN_SOURCE_DIR "/src/common/i18n/%1.json").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The placeholders of text in order: %s, %d, %1, %2.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%[sd12]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

TEST(KoI18n, ShippedCataloguesAgreeWithTheirKeys)
{
    const QJsonObject english = catalogue(QStringLiteral("en"));
    const QJsonObject chinese = catalogue(QStringLiteral("zh_CN"));
    ASSERT_FALSE(english.isEmpty());
    EXPECT_EQ(english.keys(), chinese.keys());
    for (const QJsonObject& each : {english, chinese}) {
        for (auto it = each.constBegin(); it != each.constEnd(); ++it) {
            EXPECT_FALSE(it.value().toString().isEmpty()) << it.key().toStdString();
            // %s and %1 fill alike, and so do %d and %s with a number: the count must match.
            EXPECT_EQ(placeholders(it.value().toString()).size(), placeholders(it.key()).size())
                << it.key().toStdString() << " -> " << it.value().toString().toStdString();
        }
    }
}

TEST(KoI18n, LanguagesLoadThroughTheLookups)
{
    EXPECT_EQ(translationLanguages(), (QStringList{QStringLiteral("en"), QStringLiteral("zh_CN")}));
    ASSERT_TRUE(setTranslationLanguage(QStringLiteral("zh-cn")));
    EXPECT_EQ(getZANEnginei18nStr("Divide by Zero"), QStringLiteral("除数为零"));
    EXPECT_EQ(getKOLi18nStr("no such key"), QStringLiteral("no such key"));
    ASSERT_TRUE(setTranslationLanguage(QStringLiteral("en")));
    EXPECT_EQ(getVUNi18nStr("RandomRange Function"), QStringLiteral("Arithmetic Operators"));
    // An unknown language changes nothing.
    EXPECT_FALSE(setTranslationLanguage(QStringLiteral("fr")));
    EXPECT_EQ(getVUNi18nStr("RandomRange Function"), QStringLiteral("Arithmetic Operators"));
    setTranslationCatalogue({});
    EXPECT_EQ(getVUNi18nStr("RandomRange Function"), QStringLiteral("RandomRange Function"));
}

} // namespace
