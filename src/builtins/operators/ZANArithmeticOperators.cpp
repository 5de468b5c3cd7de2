#include "ZANArithmeticOperators.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <type_traits>

namespace {

namespace dt = ZANDataTypes;

[[noreturn]] void raiseKey(const char* key)
{
    zanError(getZANEnginei18nStr(key));
}

// Arithmetic. Integers combine through their unsigned counterpart, so that overflow wraps
// (modulo the width) instead of being undefined.

// Numbers raise nothing here: their bodies are noexcept, which lets a batch compute them for
// every row of a chunk.
template <class T>
constexpr bool numeric = std::is_arithmetic_v<T>;

template <class Combine, class T>
T wrapped(T a, T b) noexcept(numeric<T>)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::make_unsigned_t<T>;
        return static_cast<T>(Combine()(static_cast<Unsigned>(a), static_cast<Unsigned>(b)));
    } else {
        return Combine()(a, b);
    }
}

template <class T>
T identity(T a) noexcept
{
    return a;
}

double percent(double a) noexcept
{
    return a / 100.0;
}

template <class T>
T negate(T a) noexcept
{
    // A Float flips its sign, so 0.0 gives -0.0.
    if constexpr (std::is_integral_v<T>)
        return wrapped<std::minus<>>(T(0), a);
    else
        return -a;
}

template <class T>
T add(T a, T b) noexcept(numeric<T>)
{
    return wrapped<std::plus<>>(a, b);
}

template <class T>
T subtract(T a, T b) noexcept(numeric<T>)
{
    return wrapped<std::minus<>>(a, b);
}

// A date time moved by a number of days: raises, as the date functions do, when the result
// leaves the calendar's range (also for a NaN or an infinity), rather than hand on a value
// that no date function reads and no text writes.
double addDays(double day, double days)
{
    return checkDateTime(day + days);
}

double subtractDays(double day, double days)
{
    return checkDateTime(day - days);
}

template <class T>
T multiply(T a, T b) noexcept(numeric<T>)
{
    return wrapped<std::multiplies<>>(a, b);
}

// Whether a * b leaves the signed 64-bit range; the divisions truncate and never trap.
bool productOverflows(int64_t a, int64_t b)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr int64_t least = std::numeric_limits<int64_t>::min();
    if (a == 0 || b == 0)
        return false;
    if (a > 0 && b > 0)
        return most / a < b;
    if (a < 0 && b < 0)
        return most / a > b;
    if (a > 0)
        return least / a > b;
    return a != -1 && least / a < b;
}

// The Integer product: computed in 64 bits, kept whole by the Integer result, raising when
// it leaves the 64-bit range.
int64_t checkedMultiply(int64_t a, int64_t b)
{
    if (productOverflows(a, b))
        raiseKey("The results overflow");
    return a * b;
}

// An integer divisor is tested in the operand's own width, a Float one within the common
// tolerance. The smallest signed value by -1 has no representable quotient: it raises
// rather than trap.
template <class T>
void checkDivision(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        if (b == 0)
            raiseKey("Divide by Zero");
        if constexpr (std::is_signed_v<T>) {
            if (b == -1 && a == std::numeric_limits<T>::min())
                raiseKey("The results overflow");
        }
    } else if (isZero(b, 0.0)) {
        raiseKey("Divide by Zero");
    }
}

// The quotient truncates toward zero, the remainder takes the sign of the left operand.
template <class T>
T quotient(T a, T b)
{
    checkDivision(a, b);
    return a / b;
}

template <class T>
T remainder(T a, T b)
{
    checkDivision(a, b);
    return a % b;
}

// Float division over a column: when no row to compute has a divisor of zero (within the
// tolerance), every row is divided at once; else row by row, as the body raises.
void floatDivisionColumn(const ZANColumnCall& call)
{
    if (zanAnyFloatRow(call, 1, [](double divisor) { return std::fabs(divisor) <= 1e-12; })) {
        zanTypedColumn<&quotient<double>>(call);
        return;
    }
    // Rows outside the mask may hold anything: dividing them raises no error either.
    const auto* KO_RESTRICT divisors = static_cast<const double*>(call.values[1]);
    const int32_t rows = call.rows;
    const auto* KO_RESTRICT dividends = static_cast<const double*>(call.values[0]);
    auto* KO_RESTRICT out = static_cast<double*>(call.result);
    uint8_t* KO_RESTRICT nulls = call.resultNulls;
    // A constant divisor that is a power of two: the product with its reciprocal is the same
    // number (both are the exact quotient, rounded once), and far cheaper than the quotient.
    int exponent = 0;
    const double divisor = divisors[0];
    if (call.constants[1] && std::fabs(std::frexp(divisor, &exponent)) == 0.5 && exponent > -1020 && exponent < 1020) {
        const double reciprocal = 1.0 / divisor;
        for (int32_t i = 0; i < rows; ++i) {
            out[i] = dividends[i] * reciprocal;
            nulls[i] = 0;
        }
        return;
    }
    for (int32_t i = 0; i < rows; ++i) {
        out[i] = dividends[i] / divisors[i];
        nulls[i] = 0;
    }
}

// 0 ^ 0 is 1. A square is the product, which is correctly rounded where pow is one unit in
// the last place off for about 1 in 1,200 operands (and costs a fraction of it).
double power(double a, double b) noexcept
{
    if (b == 2.0)
        return a * a;
    return std::pow(a, b);
}

// Two Integers take the 32-bit remainder; any other pair the 64-bit one, kept by the Integer
// result. The divisor is first tested as a Float.
void modBody(const ZANCall& call)
{
    IZANNode* left = call.operand(0);
    IZANNode* right = call.operand(1);
    if (isZero(right->asFloat(), 0.0))
        raiseKey("Divide by Zero");
    if (left->dataType() == dt::Integer && right->dataType() == dt::Integer)
        zanTypedBody<&remainder<int32_t>>(call);
    else
        zanTypedBody<&remainder<int64_t>>(call);
}

// The rows.

constexpr unsigned char I = dt::Integer;
constexpr unsigned char F = dt::Float;
constexpr unsigned char D = dt::DateTime;

constexpr ZANRow arithmetic(const char* name, const char* description, unsigned char priority, ZANBody body)
{
    return ZANRow(name, body).inCatalog("RandomRange Function").describedAs(description).withPriority(priority);
}

template <class T>
constexpr ZANRow plus()
{
    return arithmetic("+", "Plus Function", 80, zanTyped<&identity<T>>());
}

template <class T>
constexpr ZANRow minus()
{
    if constexpr (std::is_same_v<T, double>)
        return arithmetic("-", "Minus Function", 80, zanComputing(zanTyped<&negate<T>>(), ZANArithmetic::negate));
    else
        return arithmetic("-", "Minus Function", 80, zanTyped<&negate<T>>());
}

constexpr ZANRow addRow(ZANBody body)
{
    return arithmetic("+", "Add Function", 30, body);
}

constexpr ZANRow subtractRow(ZANBody body)
{
    return arithmetic("-", "Subtract Function", 30, body);
}

constexpr ZANRow multiplyRow(ZANBody body)
{
    return arithmetic("*", "Exp Function", 50, body);
}

// One row per ZANArithmeticOverload, each beside its enumerator.
using O = ZANArithmeticOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::plusI, plus<int32_t>()},
    {O::plusInt64, plus<int64_t>()},
    {O::plusF, plus<double>()},
    {O::minusI, minus<int32_t>()},
    {O::minusInt64, minus<int64_t>()},
    {O::minusF, minus<double>()},

    {O::addD, addRow(zanTyped<&addDays>()).taking(D, F).returning(D).matching(zanMatchExactFirst)},
    {O::addI, addRow(zanTyped<&add<int32_t>>())},
    {O::addInt64, addRow(zanTyped<&add<int64_t>>()).matching(zanMatchWide)},
    {O::addUInt64, addRow(zanTyped<&add<uint64_t>>()).matching(zanMatchWide)},
    {O::addF, addRow(zanComputing(zanTyped<&add<double>>(), ZANArithmetic::add))},
    {O::addBlob, addRow(zanTyped<&add<QByteArray>>()).matching(zanMatchExact)},

    {O::subtractD2, subtractRow(zanTyped<&subtract<double>>()).taking(D, D).matching(zanMatchExact)},
    {O::subtractD1, subtractRow(zanTyped<&subtractDays>()).taking(D, F).returning(D).matching(zanMatchExactFirst)},
    {O::subtractI, subtractRow(zanTyped<&subtract<int32_t>>())},
    {O::subtractInt64, subtractRow(zanTyped<&subtract<int64_t>>()).matching(zanMatchWide)},
    {O::subtractUInt64, subtractRow(zanTyped<&subtract<uint64_t>>()).matching(zanMatchWide)},
    {O::subtractF, subtractRow(zanComputing(zanTyped<&subtract<double>>(), ZANArithmetic::subtract))},

    {O::multiplyI, multiplyRow(zanTyped<&checkedMultiply>()).taking(I, I).returning(I)},
    {O::multiplyInt64, multiplyRow(zanTyped<&multiply<int64_t>>())},
    {O::multiplyUInt64, multiplyRow(zanTyped<&multiply<uint64_t>>())},
    {O::multiplyF, multiplyRow(zanComputing(zanTyped<&multiply<double>>(), ZANArithmetic::multiply))},

    {O::divideI, arithmetic("div", "Frac Function", 50, zanTyped<&quotient<int32_t>>())},
    {O::divideInt64,
     arithmetic("div", "64 bit integer division", 50, zanTyped<&quotient<int64_t>>()).matching(zanMatchWide)},
    {O::divideUInt64,
     arithmetic("div", "64 bit unsigned integer division", 50, zanTyped<&quotient<uint64_t>>()).matching(zanMatchWide)},
    {O::divideF,
     arithmetic("/", "Divide Function", 50,
                zanWithColumn(zanComputing(zanTyped<&quotient<double>>(), ZANArithmetic::divide), &floatDivisionColumn,
                              {zlFloat, zlFloat}, zlFloat))},

    {O::mod,
     arithmetic("mod", "Mod Function", 50, zanBody(modBody))
         .aliased("%")
         .taking(dt::Int64, dt::Int64)
         .returning(I)
         .matching(zanMatchWideOrInteger)},

    {O::percent, arithmetic("%", "Percent Function", 70, zanTyped<&percent>())},

    {O::power, arithmetic("^", "Exponent (a ^ b a b-th)", 60, zanTyped<&power>()).inCatalog("Mathematical Operators")},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANArithmeticOverload which)
{
    return zanRowIn(rows, which);
}

KoString CZANMathCustomOperator::catalog()
{
    return getZANEnginei18nStr("Mathematical Operators");
}
