// Text helpers.
#pragma once

#include "../ZANGlobal.h"

// Drop characters with codes up to 32 at both ends, the start, or the end.
ZAN_API KoString trim(const KoString& text);
ZAN_API KoString trimLeft(const KoString& text);
ZAN_API KoString trimRight(const KoString& text);
// UTF-16 code units.
ZAN_API int length(const KoString& text);
// 0-based index of the first occurrence, or -1 (also for an empty pattern).
ZAN_API int pos(const KoString& pattern, const KoString& text);
// count code units from the 0-based index; a negative index counts as 0, a count below 1 gives
// the empty text.
ZAN_API KoString copy(const KoString& text, int index, int count);
ZAN_API KoString copyForDelphi(const KoString& text, int index, int count);
// Encloses in apostrophes, doubling those inside; dequotedStr reverses it (text that is not
// quoted is answered unchanged).
ZAN_API KoString quotedStr(const KoString& text, QChar quote = QLatin1Char('\''));
ZAN_API KoString dequotedStr(const KoString& text, QChar quote = QLatin1Char('\''));
ZAN_API KoString upperCase(const KoString& text);
// Full Unicode case mapping (characters beyond the BMP included; the text may grow, as for ß).
ZAN_API KoString ansiUpperCase(const KoString& text);
ZAN_API KoString ansiLowerCase(const KoString& text);
// Reverses the order of grapheme clusters (user-perceived characters), so surrogate pairs and
// combining sequences stay intact.
ZAN_API KoString reverseString(const KoString& text);
// The longest text a text function builds (256 Mi code units); checkTextLength raises
// "A text of %s characters is too long" for a longer one, before it is built.
constexpr int64_t kMaxTextLength = int64_t(1) << 28;
ZAN_API void checkTextLength(int64_t length);

// Replaces every occurrence, case-sensitive; an empty pattern changes nothing. A result longer
// than kMaxTextLength raises.
ZAN_API KoString stringReplace(const KoString& text, const KoString& pattern,
                               const KoString& replacement);

// Whether part occurs in text, ignoring case (both upper-cased as ansiUpperCase does); the
// empty part occurs nowhere.
ZAN_API bool containsText(const KoString& text, const KoString& part);
