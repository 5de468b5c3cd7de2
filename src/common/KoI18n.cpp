/*
 * Turns English keys into text of the chosen language and fills strings or a number into such
 * text. The three lookups share one process-wide hash, read under a shared lock and replaced as a
 * whole under an exclusive one. Choosing a language parses its JSON resource outside the lock and
 * then installs the new hash; while the hash is empty, a lookup answers its own key.
 */
#include <zan/common/KoI18n.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>
#include <shared_mutex>

const char* const g_InvalidInteger = "'%s' is not a valid integer value";

namespace {

// The catalogue shared by the three lookups. Function-local statics so that lookups made
// during static initialisation of other units find them constructed.
std::shared_mutex& catalogueLock()
{
    static std::shared_mutex lock;
    return lock;
}

QHash<KoString, KoString>& catalogue()
{
    static QHash<KoString, KoString> entries;
    return entries;
}

KoString translate(const char* key)
{
    const KoString english = QString::fromUtf8(key);
    // Held until the return value is made, since the iterator points into the shared hash.
    std::shared_lock<std::shared_mutex> locker(catalogueLock());
    const QHash<KoString, KoString>& entries = catalogue();
    if (entries.isEmpty())
        return english;
    const auto it = entries.constFind(english);
    return it == entries.constEnd() ? english : it.value();
}

} // namespace

KoString getVUNi18nStr(const char* key)
{
    return translate(key);
}

KoString getZANEnginei18nStr(const char* key)
{
    return translate(key);
}

KoString getKOLi18nStr(const char* key)
{
    return translate(key);
}

void setTranslationCatalogue(const QHash<KoString, KoString>& entries)
{
    std::unique_lock<std::shared_mutex> locker(catalogueLock());
    catalogue() = entries;
}

// The catalogues are resources of the library (src/common/i18n): one JSON object a language,
// English key -> text.
static void initCatalogueResources()
{
    // The macro declares a function at the point of use, so it has to stay outside any namespace.
    Q_INIT_RESOURCE(i18n);
}

QStringList translationLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("zh_CN")};
}

bool setTranslationLanguage(const KoString& language)
{
    // Both spellings of a locale are accepted: " zh-cn " becomes "zh_cn" and matches zh_CN without
    // regard to case, while "zh" alone matches nothing and leaves the catalogue as it was.
    QString wanted = language.trimmed();
    wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const QString& shipped : translationLanguages()) {
        if (shipped.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        initCatalogueResources();
        // Built from the shipped spelling, as resource paths are case-sensitive.
        QFile file(QStringLiteral(":/zan/i18n/%1.json").arg(shipped));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        QHash<KoString, KoString> entries;
        entries.reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            entries.insert(it.key(), it.value().toString());
        setTranslationCatalogue(entries);
        return true;
    }
    return false;
}

// One left-to-right pass: substituted values are appended to the result and never scanned,
// so a placeholder inside a or b stays as it is.
KoString format(const KoString& text, const KoString& a, const KoString& b)
{
    KoString result;
    result.reserve(text.size() + a.size() + b.size());
    int filled = 0;
    int copyFrom = 0;
    const int size = text.size();
    for (int i = 0; i + 1 < size && filled < 2; ++i) {
        if (text.at(i) != QLatin1Char('%'))
            continue;
        const QChar next = text.at(i + 1);
        // The next placeholder is %s or the number whose turn it is: "%s of %2" takes a, then b,
        // but a %2 met before a was used stays as text.
        const QChar numbered = QLatin1Char(filled == 0 ? '1' : '2');
        if (next != QLatin1Char('s') && next != numbered)
            continue;
        result += QStringView(text).mid(copyFrom, i - copyFrom);
        result += filled == 0 ? a : b;
        ++filled;
        copyFrom = i + 2;
        // The loop's ++i then lands on copyFrom, the first character after the placeholder.
        i = copyFrom - 1;
    }
    result += QStringView(text).mid(copyFrom);
    return result;
}

KoString format(const KoString& text, int64_t n)
{
    const int size = text.size();
    for (int i = 0; i + 1 < size; ++i) {
        if (text.at(i) != QLatin1Char('%'))
            continue;
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('d') || next == QLatin1Char('s') || next == QLatin1Char('1')) {
            KoString result = text;
            // Only the first placeholder is filled: "%d of %d" with 3 gives "3 of %d".
            return result.replace(i, 2, QString::number(static_cast<qlonglong>(n)));
        }
    }
    return text;
}
