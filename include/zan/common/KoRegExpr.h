// Regular-expression replacement on QRegularExpression (PCRE2 syntax).
#pragma once

#include "../ZANGlobal.h"

// Replaces every match of pattern in text by replacement, in which $n or \n (n one or two
// digits, the longest that names a group) stands for group n, $0 or \0 for the whole match,
// $$ for $ and \\ for \; any other character is copied. A group that did not take part gives
// the empty text. Raises "Invalid regular expression[%s]" for a pattern that does not compile
// and "Regular expression[%s] exceeds the matching limit" when the engine gives up on a match
// (catastrophic backtracking), both with the pattern.
ZAN_API KoString regExprReplace(const KoString& text, const KoString& pattern,
                                const KoString& replacement);

// The number of compiled patterns kept for reuse; the least recently used goes first.
constexpr int kRegExprCacheSize = 64;
