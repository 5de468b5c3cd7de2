#include "ZANArithmeticOperators.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoI18n.h>

#include <QByteArray>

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

// Typed policies: how an operand is read as one type and a result of that type written.

template <class T, T (IZANNode::*Read)(), void (IZANData::*Write)(T)>
struct ScalarOps {
    static T read(IZANNode* node) { return (node->*Read)(); }
    static void write(IZANData* result, T value) { (result->*Write)(value); }
};

using IntegerOps = ScalarOps<int32_t, &IZANNode::asInteger, &IZANData::setAsInteger>;
using Int64Ops = ScalarOps<int64_t, &IZANNode::asInt64, &IZANData::setAsInt64>;
using UInt64Ops = ScalarOps<uint64_t, &IZANNode::asUInt64, &IZANData::setAsUInt64>;
// Also the DateTime operands and results: a date-time reads and writes its day number.
using FloatOps = ScalarOps<double, &IZANNode::asFloat, &IZANData::setAsFloat>;

// Byte content; a null operand gives no bytes, and no bytes make the result null.
struct BlobOps {
    static QByteArray read(IZANNode* node) { return node->asVariant().toByteArray(); }
    static void write(IZANData* result, const QByteArray& value)
    {
        result->setAsVariant(value.isEmpty() ? KoVariant() : KoVariant(value));
    }
};

// Arithmetic. Integers combine through their unsigned counterpart, so that overflow wraps
// (modulo the width) instead of being undefined.

template <class T, class Combine>
T wrapped(T a, T b, Combine combine)
{
    if constexpr (std::is_integral_v<T>) {
        using Unsigned = std::make_unsigned_t<T>;
        return static_cast<T>(combine(static_cast<Unsigned>(a), static_cast<Unsigned>(b)));
    } else {
        return combine(a, b);
    }
}

struct Identity {
    template <class T>
    static T apply(T a) { return a; }
};

struct Percent {
    static double apply(double a) { return a / 100.0; }
};

// a and b combined by Combine, wrapping.
template <class Combine>
struct Wrapping {
    template <class T>
    static T apply(const T& a, const T& b) { return wrapped(a, b, Combine()); }
};

using Add = Wrapping<std::plus<>>;
using Subtract = Wrapping<std::minus<>>;
using Multiply = Wrapping<std::multiplies<>>;

struct Negate {
    template <class T>
    static T apply(T a)
    {
        // A Float flips its sign, so 0.0 gives -0.0.
        if constexpr (std::is_integral_v<T>)
            return Subtract::apply(T(0), a);
        else
            return -a;
    }
};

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
struct CheckedMultiply {
    static int64_t apply(int64_t a, int64_t b)
    {
        if (productOverflows(a, b))
            raiseKey("The results overflow");
        return a * b;
    }
};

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

// a and b combined by Combine once the divisor passed: the quotient truncates toward zero,
// the remainder takes the sign of the left operand.
template <class Combine>
struct Division {
    template <class T>
    static T apply(T a, T b)
    {
        checkDivision(a, b);
        return Combine()(a, b);
    }
};

using Quotient = Division<std::divides<>>;
using Remainder = Division<std::modulus<>>;

// 0 ^ 0 is 1.
struct Power {
    static double apply(double a, double b) { return std::pow(a, b); }
};

// Bodies.

template <class Ops, class Op>
void unaryBody(IZANNode* operand, IZANData* result)
{
    Ops::write(result, Op::apply(Ops::read(operand)));
}

template <class Ops, class Op>
void binaryBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    // Left first: its accessor's error wins.
    const auto a = Ops::read(left);
    const auto b = Ops::read(right);
    Ops::write(result, Op::apply(a, b));
}

// Two Integers take the 32-bit remainder; any other pair the 64-bit one, kept by the Integer
// result. The divisor is first tested as a Float.
void modBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (isZero(right->asFloat(), 0.0))
        raiseKey("Divide by Zero");
    if (left->dataType() == dt::Integer && right->dataType() == dt::Integer)
        binaryBody<IntegerOps, Remainder>(left, right, result);
    else
        binaryBody<Int64Ops, Remainder>(left, right, result);
}

// The rows.

constexpr const char* arithmeticCatalog = "RandomRange Function";

constexpr ZANOperatorRow unary(const char* name, const char* description, unsigned char priority,
                               unsigned char type, ZANUnaryBody body)
{
    return {name, nullptr, arithmeticCatalog, description, priority, type,
            ZANOperandRule::declared, type, 0, body, nullptr};
}

constexpr ZANOperatorRow binary(const char* name, const char* description, unsigned char priority,
                                unsigned char result, ZANOperandRule rule, unsigned char left,
                                unsigned char right, ZANBinaryBody body)
{
    return {name, nullptr, arithmeticCatalog, description, priority, result, rule, left, right, nullptr, body};
}

constexpr ZANOperatorRow withAlias(ZANOperatorRow row, const char* alias)
{
    row.alias = alias;
    return row;
}

constexpr ZANOperatorRow withCatalog(ZANOperatorRow row, const char* catalog)
{
    row.catalogKey = catalog;
    return row;
}

using R = ZANOperandRule;

// Indexed by ZANArithmeticOverload.
constexpr ZANOperatorRow rows[] = {
    unary("+", "Plus Function", 80, dt::Integer, unaryBody<IntegerOps, Identity>),
    unary("+", "Plus Function", 80, dt::Int64, unaryBody<Int64Ops, Identity>),
    unary("+", "Plus Function", 80, dt::Float, unaryBody<FloatOps, Identity>),
    unary("-", "Minus Function", 80, dt::Integer, unaryBody<IntegerOps, Negate>),
    unary("-", "Minus Function", 80, dt::Int64, unaryBody<Int64Ops, Negate>),
    unary("-", "Minus Function", 80, dt::Float, unaryBody<FloatOps, Negate>),

    binary("+", "Add Function", 30, dt::DateTime, R::exactLeft, dt::DateTime, dt::Float, binaryBody<FloatOps, Add>),
    binary("+", "Add Function", 30, dt::Integer, R::declared, dt::Integer, dt::Integer, binaryBody<IntegerOps, Add>),
    binary("+", "Add Function", 30, dt::Int64, R::wide, dt::Int64, dt::Int64, binaryBody<Int64Ops, Add>),
    binary("+", "Add Function", 30, dt::UInt64, R::wide, dt::UInt64, dt::UInt64, binaryBody<UInt64Ops, Add>),
    binary("+", "Add Function", 30, dt::Float, R::declared, dt::Float, dt::Float, binaryBody<FloatOps, Add>),
    binary("+", "Add Function", 30, dt::Blob, R::exactBoth, dt::Blob, dt::Blob, binaryBody<BlobOps, Add>),

    binary("-", "Subtract Function", 30, dt::Float, R::exactBoth, dt::DateTime, dt::DateTime, binaryBody<FloatOps, Subtract>),
    binary("-", "Subtract Function", 30, dt::DateTime, R::exactLeft, dt::DateTime, dt::Float, binaryBody<FloatOps, Subtract>),
    binary("-", "Subtract Function", 30, dt::Integer, R::declared, dt::Integer, dt::Integer, binaryBody<IntegerOps, Subtract>),
    binary("-", "Subtract Function", 30, dt::Int64, R::wide, dt::Int64, dt::Int64, binaryBody<Int64Ops, Subtract>),
    binary("-", "Subtract Function", 30, dt::UInt64, R::wide, dt::UInt64, dt::UInt64, binaryBody<UInt64Ops, Subtract>),
    binary("-", "Subtract Function", 30, dt::Float, R::declared, dt::Float, dt::Float, binaryBody<FloatOps, Subtract>),

    binary("*", "Exp Function", 50, dt::Integer, R::declared, dt::Integer, dt::Integer, binaryBody<Int64Ops, CheckedMultiply>),
    binary("*", "Exp Function", 50, dt::Int64, R::declared, dt::Int64, dt::Int64, binaryBody<Int64Ops, Multiply>),
    binary("*", "Exp Function", 50, dt::UInt64, R::declared, dt::UInt64, dt::UInt64, binaryBody<UInt64Ops, Multiply>),
    binary("*", "Exp Function", 50, dt::Float, R::declared, dt::Float, dt::Float, binaryBody<FloatOps, Multiply>),

    binary("div", "Frac Function", 50, dt::Integer, R::declared, dt::Integer, dt::Integer, binaryBody<IntegerOps, Quotient>),
    binary("div", "64 bit integer division", 50, dt::Int64, R::wide, dt::Int64, dt::Int64, binaryBody<Int64Ops, Quotient>),
    binary("div", "64 bit unsigned integer division", 50, dt::UInt64, R::wide, dt::UInt64, dt::UInt64,
           binaryBody<UInt64Ops, Quotient>),
    binary("/", "Divide Function", 50, dt::Float, R::declared, dt::Float, dt::Float, binaryBody<FloatOps, Quotient>),

    withAlias(binary("mod", "Mod Function", 50, dt::Integer, R::wideOrInteger, dt::Int64, dt::Int64, modBody), "%"),

    unary("%", "Percent Function", 70, dt::Float, unaryBody<FloatOps, Percent>),

    withCatalog(binary("^", "Exponent (a ^ b a b-th)", 60, dt::Float, R::declared, dt::Float, dt::Float,
                       binaryBody<FloatOps, Power>),
                "Mathematical Operators"),
};
static_assert(std::size(rows) == static_cast<size_t>(ZANArithmeticOverload::count), "one row per overload");

// The wide and wideOrInteger rules on the operands' own types.
ZANDataMatchType matchWide(unsigned char wide, bool integersExact, unsigned char left, unsigned char right)
{
    if (left == wide && right == wide)
        return dmtExact;
    const bool leftFits = left == wide || left == dt::Integer;
    const bool rightFits = right == wide || right == dt::Integer;
    if (!leftFits || !rightFits)
        return dmtNoMatch;
    return integersExact && left == dt::Integer && right == dt::Integer ? dmtExact : dmtConvertible;
}

} // namespace

const ZANOperatorRow& zanArithmeticRow(ZANArithmeticOverload which)
{
    return rows[static_cast<int>(which)];
}

// CZANRowOperatorT

template <class Base>
KoString CZANRowOperatorT<Base>::name()
{
    return KoString::fromLatin1(m_row.name);
}

template <class Base>
KoString CZANRowOperatorT<Base>::aliasName()
{
    return m_row.alias ? KoString::fromLatin1(m_row.alias) : KoString();
}

template <class Base>
KoString CZANRowOperatorT<Base>::catalog()
{
    return getZANEnginei18nStr(m_row.catalogKey);
}

template <class Base>
KoString CZANRowOperatorT<Base>::description()
{
    return getZANEnginei18nStr(m_row.descriptionKey);
}

template <class Base>
unsigned char CZANRowOperatorT<Base>::priority()
{
    return m_row.priority;
}

template <class Base>
unsigned char CZANRowOperatorT<Base>::resultDataType()
{
    return m_row.resultType;
}

// CZANRowUnaryOperatorT

template <class Base>
ZANDataMatchType CZANRowUnaryOperatorT<Base>::matchParamObj(IZANNode* param)
{
    return param ? this->matchOne(param->dataType(), this->m_row.leftType) : dmtNoMatch;
}

template <class Base>
void CZANRowUnaryOperatorT<Base>::executeExcludeParams(IZANNode* param, IZANData* result)
{
    if (param && result)
        this->m_row.unaryBody(param, result);
}

// CZANRowBinaryOperatorT

template <class Base>
ZANDataMatchType CZANRowBinaryOperatorT<Base>::matchParamObj(IZANNode* left, IZANNode* right)
{
    if (!left || !right)
        return dmtNoMatch;
    const ZANOperatorRow& row = this->m_row;
    switch (row.rule) {
    case ZANOperandRule::declared:
        return this->doMatchParams(row.leftType, row.rightType, left, right);
    case ZANOperandRule::wide:
    case ZANOperandRule::wideOrInteger:
        return matchWide(row.leftType, row.rule == ZANOperandRule::wideOrInteger, left->dataType(), right->dataType());
    case ZANOperandRule::exactLeft:
        return this->matchOne(left->dataType(), row.leftType) == dmtExact
                       && this->matchOne(right->dataType(), row.rightType) != dmtNoMatch
                   ? dmtExact
                   : dmtNoMatch;
    case ZANOperandRule::exactBoth:
        return this->matchOne(left->dataType(), row.leftType) == dmtExact
                       && this->matchOne(right->dataType(), row.rightType) == dmtExact
                   ? dmtExact
                   : dmtNoMatch;
    }
    return dmtNoMatch;
}

template <class Base>
void CZANRowBinaryOperatorT<Base>::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (left && right && result)
        this->m_row.binaryBody(left, right, result);
}

KoString CZANMathCustomOperator::catalog()
{
    return getZANEnginei18nStr("Mathematical Operators");
}

template class CZANRowOperatorT<CZANCustomRightParamUnaryOperator>;
template class CZANRowOperatorT<CZANCustomLeftParamUnaryOperator>;
template class CZANRowOperatorT<CZANCustomBinaryOperator>;
template class CZANRowOperatorT<CZANMathCustomOperator>;
template class CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator>;
template class CZANRowUnaryOperatorT<CZANCustomLeftParamUnaryOperator>;
template class CZANRowBinaryOperatorT<CZANCustomBinaryOperator>;
template class CZANRowBinaryOperatorT<CZANMathCustomOperator>;
