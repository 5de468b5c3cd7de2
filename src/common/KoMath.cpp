#include <zan/common/KoMath.h>

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

namespace {

// The bounds are exact doubles: -2^63 is representable, 2^63 and 2^64 are the first values beyond.
constexpr double two63 = 9223372036854775808.0;
constexpr double two64 = 18446744073709551616.0;
constexpr double pi = 3.14159265358979323846;

[[noreturn]] void raiseOverflow()
{
    zanError(getZANEnginei18nStr("The results overflow"));
}

} // namespace

int64_t checkedInt64(double x)
{
    const double whole = std::trunc(x);
    // Written so that a NaN fails the test too.
    if (!(whole >= -two63 && whole < two63))
        raiseOverflow();
    return static_cast<int64_t>(whole);
}

uint64_t checkedUInt64(double x)
{
    if (x >= two63 && x < two64)
        return static_cast<uint64_t>(x);
    return static_cast<uint64_t>(checkedInt64(x));
}

int64_t iround(double x)
{
    return checkedInt64(std::round(x));
}

int64_t itrunc(double x)
{
    return checkedInt64(x);
}

double fRound(double x, int digits, double epsilon)
{
    if (!std::isfinite(x))
        return x;
    // Scaling by an exact power of ten (up to 10^22) and dividing back rounds once each way, so
    // the result is the double nearest to the rounded decimal.
    // (In double: the magnitude of the most negative int is no int.)
    const double scale = std::pow(10.0, std::fabs(double(digits)));
    const double scaled = digits >= 0 ? x * scale : x / scale;
    // From 2^53 on every double is an integer: nothing to round at this scale.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0)
        return x;
    const double whole = std::trunc(scaled);
    const double fraction = std::fabs(scaled - whole);
    const double ulp = std::nextafter(std::fabs(scaled), HUGE_VAL) - std::fabs(scaled);
    const double tolerance = std::max(epsilon * (digits >= 0 ? scale : 1.0 / scale), 4.0 * ulp);
    const double rounded = whole + (fraction + tolerance >= 0.5 ? std::copysign(1.0, x) : 0.0);
    const double result = digits >= 0 ? rounded / scale : rounded * scale;
    return result == 0.0 ? std::copysign(0.0, x) : result;
}

double frac(double x)
{
    double whole;
    return std::modf(x, &whole);
}

double sqr(double x)
{
    return x * x;
}

double ln(double x)
{
    return std::log(x);
}

double logN(double x, double base)
{
    if (base == 10.0)
        return std::log10(x);
    if (base == 2.0)
        return std::log2(x);
    const double quotient = std::log(x) / std::log(base);
    // The quotient of two rounded logarithms can miss an exact integer by an ulp or two.
    const double nearest = std::round(quotient);
    if (std::isfinite(quotient) && quotient != nearest && std::fabs(quotient - nearest) <= 4e-16 * std::fabs(nearest)
        && std::pow(base, nearest) == x)
        return nearest;
    return quotient;
}

double degToRad(double degrees)
{
    return degrees * (pi / 180.0);
}

double radToDeg(double radians)
{
    return radians * (180.0 / pi);
}

double arcSin(double x)
{
    return std::asin(x);
}

double arcCos(double x)
{
    return std::acos(x);
}

double arctan(double x)
{
    return std::atan(x);
}

namespace {

// The process's generator and its lock. Seeded from the entropy source mixed with the clock, so
// a platform whose random_device is deterministic still gets a different sequence per run.
struct RandomSource {
    std::mutex lock;
    std::mt19937_64 engine;

    RandomSource()
    {
        std::random_device device;
        const auto now = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(now),
                           static_cast<unsigned>(now >> 32)};
        engine.seed(seed);
    }

    static RandomSource& instance()
    {
        static RandomSource source;
        return source;
    }

    // Uniform in [0, span), span > 0.
    uint64_t below(uint64_t span)
    {
        std::uniform_int_distribution<uint64_t> distribution(0, span - 1);
        std::lock_guard<std::mutex> guard(lock);
        return distribution(engine);
    }

    uint64_t bits()
    {
        std::lock_guard<std::mutex> guard(lock);
        return engine();
    }
};

} // namespace

int32_t random(int32_t n)
{
    if (n <= 0)
        return 0;
    return static_cast<int32_t>(RandomSource::instance().below(static_cast<uint64_t>(n)));
}

int32_t randomRange(int32_t from, int32_t to)
{
    const int64_t low = std::min(from, to);
    const int64_t high = std::max(from, to);
    if (low == high)
        return from;
    return static_cast<int32_t>(low + static_cast<int64_t>(RandomSource::instance().below(static_cast<uint64_t>(high - low))));
}

double drandom()
{
    return static_cast<double>(RandomSource::instance().bits() >> 11) * 0x1.0p-53;
}
