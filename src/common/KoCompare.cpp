/*
 * Compares numbers within a tolerance and strings by UTF-16 code unit, with string order reduced
 * to -1, 0 or 1.
 */
#include "KoCompareInline.h"

#include <cmath>

namespace {

inline int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

bool sameValue(double a, double b, double epsilon)
{
    return koSameValue(a, b, epsilon);
}

KOLValueRelationship compareValue(double a, double b, double epsilon)
{
    return koCompareValue(a, b, epsilon);
}

bool isZero(double x, double epsilon)
{
    // An epsilon of 0 becomes 1e-12 here, so 1e-13 counts as zero; sameValue uses 0 as given.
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
    // Both sides are upper-cased first, so "abc" and "ABC" give 0, which sameText relies on.
    return sign(QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive));
}

bool sameText(const KoString& a, const KoString& b)
{
    return compareText(a, b) == 0;
}
