#include "ZANMathFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoMath.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

namespace dt = ZANDataTypes;

constexpr double piValue = 3.141592653589793;

[[noreturn]] void raiseKey(const char* key)
{
    zanError(getZANEnginei18nStr(key));
}

// x rounded to single precision, without the undefined conversion of a value beyond the float
// range: from the midpoint between the largest float and 2^128 on, the rounding is infinite.
float single(double x)
{
    constexpr double overflowsSingle = 0x1.ffffffp127;
    if (std::fabs(x) >= overflowsSingle)
        return static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), x));
    return static_cast<float>(x);
}

// The domain tests are made on the single-precision rounding of the argument; the computation
// then takes the argument as given, clamped to [-1, 1] where only the rounding brought it in.
void requireUnit(double x)
{
    const float f = single(x);
    if (f < -1.0f || f > 1.0f)
        raiseKey("X domain of [-1, 1]");
}

double clampedUnit(double x)
{
    requireUnit(x);
    return x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x;
}

// An angle that is an odd multiple of 90 degrees has no tangent. fmod is exact, so the test
// holds for angles of any size.
void requireNoPole(double degrees)
{
    const double r = std::fmod(degrees, 180.0);
    if (r == 90.0 || r == -90.0)
        raiseKey("X is defined domain (-90, 90)");
}

// Absolute values: the sign bit cleared, or the integer negated in wrapping arithmetic (the
// smallest value stays what it is).
double absFloat(double x) noexcept
{
    return std::fabs(x);
}

template <class T>
T absInteger(T x) noexcept
{
    using Bits = std::make_unsigned_t<T>;
    return x < 0 ? static_cast<T>(static_cast<Bits>(Bits(0) - static_cast<Bits>(x))) : x;
}

uint64_t absUnsigned(uint64_t x) noexcept
{
    return x;
}

// One-argument Float computations.
double expOf(double x) noexcept { return std::exp(x); }
double fracOf(double x) noexcept { return frac(x); }
double sqrOf(double x) noexcept { return sqr(x); }
double sinOf(double x) noexcept { return std::sin(x); }
double cosOf(double x) noexcept { return std::cos(x); }
double arcTanOf(double x) noexcept { return arctan(x); }
double sindOf(double x) noexcept { return std::sin(degToRad(x)); }
double cosdOf(double x) noexcept { return std::cos(degToRad(x)); }
double arcTandOf(double x) noexcept { return radToDeg(arctan(x)); }
double radToDegOf(double x) noexcept { return radToDeg(x); }
double degToRadOf(double x) noexcept { return degToRad(x); }

double lnOf(double x)
{
    if (single(x) <= 0.0f)
        raiseKey("The natural log log >0");
    return ln(x);
}

double lgOf(double y)
{
    if (single(y) <= 0.0f)
        raiseKey("Constant log >0");
    return logN(y, 10.0);
}

// The logarithm of y to the base x.
double logOf(double x, double y)
{
    const float base = single(x);
    if (base <= 0.0f || base == 1.0f || single(y) <= 0.0f)
        raiseKey("Logarithms to be> 0 and ≠ 1 real numbers> 0");
    return logN(y, x);
}

double sqrtOf(double x)
{
    // This message is raised as it stands, without the translation lookup.
    if (x < 0)
        zanError(QStringLiteral("Invalid floating point operation"));
    return std::sqrt(x);
}

// Sqrt over a column: when no row to compute is negative, every row at once; else row by row,
// as the body raises.
void sqrtColumn(const ZANColumnCall& call)
{
    if (zanAnyFloatRow(call, 0, [](double x) { return x < 0; })) {
        zanTypedColumn<&sqrtOf>(call);
        return;
    }
    // A row outside the mask may be negative: its root is NaN, no error.
    const auto* KO_RESTRICT x = static_cast<const double*>(call.values[0]);
    const int32_t rows = call.rows;
    auto* KO_RESTRICT out = static_cast<double*>(call.result);
    uint8_t* KO_RESTRICT nulls = call.resultNulls;
    for (int32_t i = 0; i < rows; ++i) {
        out[i] = std::sqrt(x[i]);
        nulls[i] = 0;
    }
}

double tanOf(double x)
{
    requireNoPole(radToDeg(x));
    return std::tan(x);
}

double tandOf(double x)
{
    requireNoPole(x);
    return std::tan(degToRad(x));
}

double arcSinOf(double x) { return arcSin(clampedUnit(x)); }
double arcCosOf(double x) { return arcCos(clampedUnit(x)); }
double arcSindOf(double x) { return radToDeg(arcSin(clampedUnit(x))); }
double arcCosdOf(double x) { return radToDeg(arcCos(clampedUnit(x))); }

double piOf()
{
    return piValue;
}

double fRoundOf(double x, int32_t scale)
{
    if (scale < 0 || scale > 8)
        raiseKey("The scale must be between 0-8");
    return fRound(x, scale, 1e-12);
}

// Integer parts. Whole gives the integral double (ceil, floor, round halves away from zero,
// trunc); the checked conversion to the 64-bit intermediate I raises "The results overflow"
// for a NaN, an infinity or a value beyond I; the result R keeps the low bits of I.
double wholeCeil(double x) { return std::ceil(x); }
double wholeFloor(double x) { return std::floor(x); }
double wholeRound(double x) { return std::round(x); }
double wholeTrunc(double x) { return std::trunc(x); }

template <class I>
I checkedWhole(double whole)
{
    if constexpr (std::is_signed_v<I>)
        return checkedInt64(whole);
    else
        return checkedUInt64(whole);
}

template <class R, class I, double (*Whole)(double)>
R integerPart(double x)
{
    const I value = checkedWhole<I>(Whole(x));
    if constexpr (sizeof(R) < sizeof(I))
        return static_cast<R>(static_cast<std::make_unsigned_t<R>>(value));
    else
        return static_cast<R>(value);
}

// Int, Int64, UInt64: the integer part stored as a Float.
template <class R, class I>
double integerPartAsFloat(double x)
{
    return static_cast<double>(integerPart<R, I, &wholeTrunc>(x));
}

// Random numbers. The 64-bit forms pass the low 32 bits of each argument, as a signed 32-bit
// integer, and sign-extend the 32-bit draw.
template <class T>
int32_t low32(T value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

template <class T>
T widened(int32_t draw)
{
    return static_cast<T>(static_cast<int64_t>(draw));
}

template <class T>
T randomBelow(T range)
{
    return widened<T>(random(low32(range)));
}

template <class T>
T randomBetween(T from, T to)
{
    return widened<T>(randomRange(low32(from), low32(to)));
}

double randomFloat()
{
    return drandom();
}

constexpr const char* floatX = "X: Float";

constexpr ZANRow math(const char* name, const char* description, const char* proposal, ZANBody body)
{
    return ZANRow(name, body).inCatalog("Math Functions").describedAs(description).proposing(proposal);
}

// A function of one Float argument X.
constexpr ZANRow floatOfX(const char* name, const char* description, ZANBody body)
{
    return math(name, description, floatX, body);
}

// One row per ZANMathOverload, each beside its enumerator.
using O = ZANMathOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::absF, math("Abs", "Return absolute value", "X:Float [X:Integer] - Integer or Float", zanTyped<&absFloat>())},
    {O::absI, math("Abs", "Return absolute value", "X:Integer", zanTyped<&absInteger<int32_t>>())},
    {O::absInt64, math("Abs", "Return absolute value", "X:Int64", zanTyped<&absInteger<int64_t>>())},
    {O::absUInt64, math("Abs", "Return absolute value", "X:UInt64", zanTyped<&absUnsigned>())},
    {O::exp, floatOfX("Exp", "Returns e raised to the power of X", zanTyped<&expOf>())},
    {O::ln, floatOfX("Ln", "Returns the natural logarithm of X", zanTyped<&lnOf>())},
    {O::log, math("Log", "The Y's logarithm with the bottom of x", "X:Float", zanTyped<&logOf>())},
    {O::lg, math("Lg", "The logarithm to the base 10 of the Y's", "Y: Float", zanTyped<&lgOf>())},
    {O::frac, floatOfX("Frac", "Returns the fractional part of a real number", zanTyped<&fracOf>())},
    // An operand whose own type is the untyped Null is left to the casts of the same names.
    {O::intF,
     floatOfX("Int", "Returns the integer part of a real number", zanTyped<&integerPartAsFloat<int32_t, int64_t>>())},
    {O::int64F,
     floatOfX("Int64", "Returns the 64-bit integer part of a real number",
              zanTyped<&integerPartAsFloat<int64_t, int64_t>>())
         .matching(zanMatchDeclaredNotNull)},
    {O::uint64F,
     floatOfX("UInt64", "Returns the 64-bit unsigned integer part of a real number",
              zanTyped<&integerPartAsFloat<uint64_t, uint64_t>>())
         .matching(zanMatchDeclaredNotNull)},
    {O::ceil,
     floatOfX("Ceil", "Get the minimum integer greater than or equal to X",
              zanTyped<&integerPart<int32_t, int64_t, &wholeCeil>>())},
    {O::ceilInt64,
     floatOfX("CeilInt64", "Get the minimum 64-bit integer greater than or equal to X",
              zanTyped<&integerPart<int64_t, int64_t, &wholeCeil>>())},
    {O::ceilUInt64,
     floatOfX("CeilUInt64", "Get the minimum 64-bit unsigned integer greater than or equal to X",
              zanTyped<&integerPart<uint64_t, uint64_t, &wholeCeil>>())},
    {O::floor,
     floatOfX("Floor", "Get the greatest integer in integers who are less than or equal to X",
              zanTyped<&integerPart<int32_t, int64_t, &wholeFloor>>())},
    {O::floorInt64,
     floatOfX("FloorInt64", "Get the greatest 64-bit integer in integers who are less than or equal to X",
              zanTyped<&integerPart<int64_t, int64_t, &wholeFloor>>())},
    {O::floorUInt64,
     floatOfX("FloorUInt64", "Get the greatest 64-bit unsigned integer in those who are less than or equal to X",
              zanTyped<&integerPart<uint64_t, uint64_t, &wholeFloor>>())},
    // Rounding and truncation go through the signed 64-bit value; the unsigned forms take its bits.
    {O::round,
     floatOfX("Round", "Get integer by Rounding real number", zanTyped<&integerPart<int32_t, int64_t, &wholeRound>>())},
    {O::int64Round,
     floatOfX("Int64Round", "Get 64-bit integer by Rounding real number",
              zanTyped<&integerPart<int64_t, int64_t, &wholeRound>>())},
    {O::uint64Round,
     floatOfX("UInt64Round", "Get 64-bit unsigned integer by Rounding real number",
              zanTyped<&integerPart<uint64_t, int64_t, &wholeRound>>())},
    {O::fRound, floatOfX("fRound", "Get integer by Rounding real number by a specified number", zanTyped<&fRoundOf>())},
    {O::sqr, floatOfX("Sqr", "X squared", zanTyped<&sqrOf>())},
    {O::sqrt, floatOfX("Sqrt", "X Sqrt", zanWithColumn(zanTyped<&sqrtOf>(), &sqrtColumn, {zlFloat}, zlFloat))},
    {O::trunc,
     floatOfX("Trunc", "Turn the real number into integers", zanTyped<&integerPart<int32_t, int64_t, &wholeTrunc>>())},
    {O::sin, floatOfX("Sin", "Returns the sine of X radians", zanTyped<&sinOf>())},
    {O::cos, floatOfX("Cos", "Returns the cosine of X radians", zanTyped<&cosOf>())},
    {O::tan, floatOfX("Tan", "Returns the tangent of X radians", zanTyped<&tanOf>())},
    {O::arcSin, floatOfX("ArcSin", "Return the X arcsine (in radians) value", zanTyped<&arcSinOf>())},
    {O::arcCos, floatOfX("ArcCos", "Return the X inverse cosine (in radians) value", zanTyped<&arcCosOf>())},
    {O::arcTan, floatOfX("ArcTan", "Return the X arctangent (in radians) value", zanTyped<&arcTanOf>())},
    {O::sind, floatOfX("Sind", "Returns the sine of the angle X", zanTyped<&sindOf>())},
    {O::cosd, floatOfX("Cosd", "Returns the cosine of X radians", zanTyped<&cosdOf>())},
    {O::tand, floatOfX("Tand", "Returns the tangent of the angle X", zanTyped<&tandOf>())},
    {O::arcSind, floatOfX("ArcSind", "Return the X arcsine (angle) value", zanTyped<&arcSindOf>())},
    {O::arcCosd, floatOfX("ArcCosd", "Return the X inverse cosine (angle) values", zanTyped<&arcCosdOf>())},
    {O::arcTand, floatOfX("ArcTand", "Returns the inverse cosine of X (angle) values", zanTyped<&arcTandOf>())},
    {O::pi, math("Pi", "π", "", zanTyped<&piOf>())},
    {O::radToDeg, floatOfX("RadToDeg", "Radian translates into angle", zanTyped<&radToDegOf>()).aliased("rtod")},
    {O::degToRad, floatOfX("DegToRad", "Angle translates into radian", zanTyped<&degToRadOf>()).aliased("dtor")},
    {O::randomI,
     math("Random", "Return of not more than x random integer", "ARange: Integer", zanTyped<&randomBelow<int32_t>>())},
    {O::randomInt64,
     math("RandomInt64", "Return of not more than x random 64-bit integer", "ARange: Int64",
          zanTyped<&randomBelow<int64_t>>())},
    {O::randomUInt64,
     math("RandomUInt64", "Return of not more than x random 64-bit unsigned integer", "ARange: UInt64",
          zanTyped<&randomBelow<uint64_t>>())},
    {O::randomF,
     math("Random", "Returns a random floating point number is not greater than X", "", zanTyped<&randomFloat>())},
    {O::randomRange,
     math("RandomRange", "Returns a random number within the given range", "AFrom: Integer-Start, ATo: Integer-End",
          zanTyped<&randomBetween<int32_t>>())},
    {O::randomRangeInt64,
     math("RandomRangeInt64", "Return the random number in a given range(64 bit integer)",
          "AFrom: Int64-Start, ATo: Int64-End", zanTyped<&randomBetween<int64_t>>())},
    {O::randomRangeUInt64,
     math("RandomRangeUInt64", "Return the random number in a given range(64 bit unsigned integer)",
          "AFrom: UInt64-Start, ATo: UInt64-End", zanTyped<&randomBetween<uint64_t>>())},
    {O::int64Trunc,
     floatOfX("Int64Trunc", "Turn the real number into a 64-bit integer",
              zanTyped<&integerPart<int64_t, int64_t, &wholeTrunc>>())},
    {O::uint64Trunc,
     floatOfX("UInt64Trunc", "Turn the real number into a 64-bit unsigned integer",
              zanTyped<&integerPart<uint64_t, int64_t, &wholeTrunc>>())},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANMathOverload which)
{
    return zanRowIn(rows, which);
}
