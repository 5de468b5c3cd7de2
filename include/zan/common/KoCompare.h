// Comparisons with tolerance and of text.
#pragma once

#include "../ZANGlobal.h"

enum KOLValueRelationship : int32_t {
    vrLessThan = -1,
    vrEqualsValue = 0,
    vrGreaterThan = 1,
};

// |a - b| <= epsilon.
ZAN_API bool sameValue(double a, double b, double epsilon = 0.0);
// Equal within epsilon, else the sign of a - b.
ZAN_API KOLValueRelationship compareValue(double a, double b, double epsilon = 0.0);
// |x| <= epsilon; an epsilon of 0 means 1e-12.
ZAN_API bool isZero(double x, double epsilon = 0.0);

// UTF-16 code units, case-sensitive.
ZAN_API bool sameStr(const KoString& a, const KoString& b);
// -1, 0 or 1 by UTF-16 code units, case-sensitive.
ZAN_API int compareStr(const KoString& a, const KoString& b);
// -1, 0 or 1 by upper-cased UTF-16 code units.
ZAN_API int compareText(const KoString& a, const KoString& b);
ZAN_API bool sameText(const KoString& a, const KoString& b);
