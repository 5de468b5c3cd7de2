// The tolerant comparisons of numbers (KoCompare.h), inline where the engine compares many
// numbers in one loop.
#pragma once

#include <zan/common/KoCompare.h>

#include <cmath>

// a == b first so that equal infinities are the same value (their difference is NaN).
inline bool koSameValue(double a, double b, double epsilon)
{
    return a == b || std::fabs(a - b) <= epsilon;
}

inline KOLValueRelationship koCompareValue(double a, double b, double epsilon)
{
    if (koSameValue(a, b, epsilon))
        return vrEqualsValue;
    return a < b ? vrLessThan : vrGreaterThan;
}
