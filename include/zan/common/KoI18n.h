// Translation lookups and placeholder filling. Every message of the engine is an English key
// that passes through one of the lookups before its placeholders are filled.
#pragma once

#include "../ZANGlobal.h"

#include <QHash>
#include <QStringList>

// Key of the message raised for text that is not an integer.
ZAN_API extern const char* const g_InvalidInteger;

// Each answers the translation of key in the loaded catalogue, or the key itself (as UTF-8)
// when no catalogue is loaded or it has no entry. Placeholders are kept.
ZAN_API KoString getVUNi18nStr(const char* key);
ZAN_API KoString getZANEnginei18nStr(const char* key);
ZAN_API KoString getKOLi18nStr(const char* key);

// Installs a translation catalogue (English key -> text) for all three lookups; an empty
// catalogue restores the English keys. Safe to call while other threads look up.
ZAN_API void setTranslationCatalogue(const QHash<KoString, KoString>& catalogue);

// The languages of the translation catalogues the library ships, "en" first.
ZAN_API QStringList translationLanguages();

// Installs the shipped catalogue of language (one of translationLanguages(), matched
// ignoring case and with '-' for '_'); answers false, changing nothing, for another.
ZAN_API bool setTranslationLanguage(const KoString& language);

// Puts a for the first placeholder of text and b for the second. A placeholder is %s or %1
// (second: %s or %2); placeholders beyond the second are left as they stand.
ZAN_API KoString format(const KoString& text, const KoString& a, const KoString& b);

// Puts the decimal text of n for the first placeholder (%d, %s or %1) of text.
ZAN_API KoString format(const KoString& text, int64_t n);
