/*
 * Orders and matches doubles within the caller's tolerance and strings by UTF-16 code unit, the
 * text variants after upper-casing both sides; string orderings come out as -1, 0 or 1.
 */
#include <zan/common/KoCompare.h>

#include <cmath>

namespace {

inline int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

// a == b first so that equal infinities are the same value (their difference is NaN).
bool sameValue(double a, double b, double epsilon)
{
    return a == b || std::fabs(a - b) <= epsilon;
}

KOLValueRelationship compareValue(double a, double b, double epsilon)
{
    if (sameValue(a, b, epsilon))
        return vrEqualsValue;
    // A NaN on either side fails both tests and comes out as vrGreaterThan.
    return a < b ? vrLessThan : vrGreaterThan;
}

bool isZero(double x, double epsilon)
{
    // Zero selects a default tolerance, so 1e-13 still counts as zero.
    if (epsilon == 0.0)
        epsilon = 1e-12;
    return std::fabs(x) <= epsilon;
}

bool sameStr(const KoString& a, const KoString& b)
{
    return a == b;
}

int compareStr(const KoString& a, const KoString& b)
{
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

int compareText(const KoString& a, const KoString& b)
{
    return sign(QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive));
}

bool sameText(const KoString& a, const KoString& b)
{
    return compareText(a, b) == 0;
}
