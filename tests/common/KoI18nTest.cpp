// The shipped translation catalogues: loaded through the lookups, an English and a Chinese entry
// for every key in use, every placeholder of a key kept by its translations.
#include "frame/ZANEngine.h"

#include <zan/ZANEngine.h>
#include <zan/common/KoI18n.h>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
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

// The message keys of the sources: literals (one, or adjacent ones joined) handed to a lookup or
// to a file's raise or hint helper, and the key constants (kName / g_Name = "...").
QSet<QString> messageKeys()
{
    static const QRegularExpression literal(QStringLiteral(
        R"re(\b(?:get(?:ZANEngine|VUN|KOL)i18nStr|raise\w*|hint)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)|)re"
        R"re(const\s+char\s*\*\s*const\s+(?:k|g_)[A-Z]\w*\s*=\s*"((?:[^"\\]|\\.)*)"\s*;)re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> keys;
    for (const char* folder : {"common", "frame", "language", "builtins/functions", "builtins/operators", "batch"}) {
        QDirIterator files(QStringLiteral(ZAN_SOURCE_DIR "/src/%1").arg(QLatin1String(folder)),
                           {QStringLiteral("*.cpp")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = literal.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (match.captured(1).isNull()) {
                    keys.insert(match.captured(2));
                    continue;
                }
                QString key;
                for (auto pieces = piece.globalMatch(match.captured(1)); pieces.hasNext();)
                    key += pieces.next().captured(1);
                keys.insert(key);
            }
        }
    }
    return keys;
}

TEST(KoI18n, ShippedCataloguesAgreeWithTheirKeys)
{
    const QJsonObject english = catalogue(QStringLiteral("en"));
    const QJsonObject chinese = catalogue(QStringLiteral("zh_CN"));
    ASSERT_FALSE(english.isEmpty());
    // Both translate the same keys.
    EXPECT_EQ(chinese.keys(), english.keys());
    for (const QJsonObject& each : {english, chinese}) {
        for (auto it = each.constBegin(); it != each.constEnd(); ++it) {
            EXPECT_FALSE(it.value().toString().isEmpty()) << it.key().toStdString();
            // %s and %1 fill alike, and so do %d and %s with a number: the count must match.
            EXPECT_EQ(placeholders(it.value().toString()).size(), placeholders(it.key()).size())
                << it.key().toStdString() << " -> " << it.value().toString().toStdString();
        }
    }
}

// Every text the registered overloads show and every message the sources raise has its entries
// in both catalogues: a key without a translation fails here.
TEST(KoI18n, CataloguesCoverEveryKeyInUse)
{
    const QJsonObject english = catalogue(QStringLiteral("en"));
    const QJsonObject chinese = catalogue(QStringLiteral("zh_CN"));
    setTranslationCatalogue({}); // untranslated, the texts are the keys
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANFunctionCenter> center(engine->functionCenter(), true);
    const KOLVector<KoComPtr<IZANCustomFunction>> functions = zanRegisteredFunctions(center);
    ASSERT_GT(functions.size(), 100);
    QSet<QString> keys = messageKeys();
    ASSERT_GT(keys.size(), 50);
    for (const KoComPtr<IZANCustomFunction>& function : functions) {
        keys << function->catalog() << function->description();
        if (KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(function).query<IZANFunction>())
            keys << asFunction->paramProposal();
    }
    keys.remove(QString());
    for (const QString& key : keys) {
        EXPECT_TRUE(english.contains(key)) << "en lacks: " << key.toStdString();
        EXPECT_TRUE(chinese.contains(key)) << "zh_CN lacks: " << key.toStdString();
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
