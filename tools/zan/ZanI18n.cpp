/*
 * Translates texts by looking up their English form in one table for the whole process, filled
 * from a JSON resource. zanTr and the translator installed for Qt read the same table, so both
 * change together when zanSetToolLanguage refills it; while it is empty, texts stay English.
 * zanEnvironmentLanguage only picks a language and changes nothing.
 */
#include "ZanI18n.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

namespace {

QHash<QString, QString>& catalogue()
{
    static QHash<QString, QString> entries;
    return entries;
}

// Answers Qt's own texts (QCommandLineParser's usage and errors) from the tool's catalogue.
class CatalogueTranslator : public QTranslator {
public:
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // The context is ignored. A missing entry gives a null string, on which Qt falls back to
        // its source text.
        return catalogue().value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return catalogue().isEmpty(); }
};

} // namespace

// Outside any namespace, as the resource's initialiser is declared there.
static void initToolResources()
{
    Q_INIT_RESOURCE(zan_i18n);
}

QString zanTr(const char* text)
{
    const QString english = QString::fromUtf8(text);
    const auto it = catalogue().constFind(english);
    return it == catalogue().constEnd() ? english : it.value();
}

void zanSetToolLanguage(const QString& language)
{
    // Cleared before the file is tried, so a language without one returns to English even after
    // another was set.
    catalogue().clear();
    initToolResources();
    QFile file(QStringLiteral(":/zan/tool-i18n/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return; // English is the tool's own
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        catalogue().insert(it.key(), it.value().toString());
    // Static because Qt keeps the pointer without owning the translator.
    static CatalogueTranslator translator;
    QCoreApplication::installTranslator(&translator);
}

QString zanEnvironmentLanguage(const QStringList& languages)
{
    // "zh_CN.UTF-8@cjk" -> "zh_CN"; "zh" alone names the first language of that tongue.
    auto shipped = [&languages](QString name) -> QString {
        name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).replace(QLatin1Char('-'), QLatin1Char('_'));
        if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
            return QString();
        // Exact names go first. The second pass takes only names without a region, so "zh_TW" does
        // not settle for zh_CN.
        for (const QString& language : languages) {
            if (language.compare(name, Qt::CaseInsensitive) == 0)
                return language;
        }
        for (const QString& language : languages) {
            if (!name.contains(QLatin1Char('_')) && language.section(QLatin1Char('_'), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
                return language;
        }
        return QString();
    };
    QString locale;
    // The first variable that is set decides, even if it names no listed language; the later ones
    // are then not consulted.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = QString::fromLocal8Bit(qgetenv(variable));
        if (!locale.isEmpty())
            break;
    }
    // As gettext does: LANGUAGE, a list, counts unless the locale is C.
    const QString base = locale.section(QLatin1Char('.'), 0, 0);
    if (base != QLatin1String("C") && base != QLatin1String("POSIX")) {
        // Entries that name no listed language are passed over, so "xx:zh" can still give zh_CN.
        for (const QString& entry : QString::fromLocal8Bit(qgetenv("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QString found = shipped(entry);
            if (!found.isEmpty())
                return found;
        }
    }
    return shipped(locale);
}
