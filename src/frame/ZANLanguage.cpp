// The engine's language: which shipped translation catalogue its messages, catalogs,
// descriptions and parameter proposals are looked up in.
#include <zan/ZANEngine.h>
#include <zan/common/KoI18n.h>

QStringList zanLanguages()
{
    return translationLanguages();
}

// Every engine of a process shares the one catalogue the lookups read.
void zanSetLanguage([[maybe_unused]] IZANEngine* engine, const KoString& language)
{
    if (!setTranslationLanguage(language))
        zanError(format(getZANEnginei18nStr("Unknown language %s (the languages are %s)"), language,
                        zanLanguages().join(QStringLiteral(", "))));
}
