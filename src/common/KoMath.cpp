#include <zan/common/KoMath.h>

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <cmath>

int64_t iround(double x)
{
    const double rounded = std::round(x);
    // The bounds are exact doubles: -2^63 is representable, 2^63 is the first value beyond.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        zanError(getZANEnginei18nStr("The results overflow"));
    return static_cast<int64_t>(rounded);
}

double fRound(double x, int digits, double epsilon)
{
    if (!std::isfinite(x))
        return x;
    const double scale = std::pow(10.0, digits);
    const double scaled = x * scale;
    if (!std::isfinite(scaled))
        return x;
    const double whole = std::trunc(scaled);
    const double fraction = std::fabs(scaled - whole);
    // A fraction within epsilon (relative to the scaled value's size) of one half is the half.
    const double tolerance = epsilon * std::max(1.0, std::fabs(scaled));
    const double away = fraction + tolerance >= 0.5 ? 1.0 : 0.0;
    const double result = (whole + std::copysign(away, x)) / scale;
    return result == 0.0 ? std::copysign(0.0, x) : result;
}
