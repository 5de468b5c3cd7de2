#include "ZANComparisonOperators.h"

#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <cstdint>
#include <iterator>

namespace {

namespace dt = ZANDataTypes;

using Test = bool (*)(IZANNode* left, IZANNode* right);

// Typed policies: how an operand is read and how two readings compare.

template <class T, T (IZANNode::*Read)()>
struct ExactTests {
    static T read(IZANNode* node) { return (node->*Read)(); }
    static bool same(T a, T b) { return a == b; }
    static bool lessEqualSame(T a, T b) { return a == b; }
    static bool greater(T a, T b) { return a > b; }
    static bool less(T a, T b) { return a < b; }
};

using IntegerTests = ExactTests<int32_t, &IZANNode::asInteger>;
using Int64Tests = ExactTests<int64_t, &IZANNode::asInt64>;
using UInt64Tests = ExactTests<uint64_t, &IZANNode::asUInt64>;
using BooleanTests = ExactTests<bool, &IZANNode::asBoolean>;

constexpr double floatTolerance = 1e-12;

struct FloatTests {
    static double read(IZANNode* node) { return node->asFloat(); }
    static bool same(double a, double b) { return sameValue(a, b, floatTolerance); }
    static bool lessEqualSame(double a, double b) { return same(a, b); }
    static bool greater(double a, double b) { return compareValue(a, b, floatTolerance) == vrGreaterThan; }
    static bool less(double a, double b) { return compareValue(a, b, floatTolerance) == vrLessThan; }
};

// Day numbers ordered as Floats; = and >= see them equal to the millisecond, <= within the
// Float tolerance.
struct DateTimeTests : FloatTests {
    static bool same(double a, double b) { return sameDateTime(a, b); }
};

// Case-sensitive except for <, which compares upper-cased text.
struct StringTests {
    static KoString read(IZANNode* node) { return node->asString(); }
    static bool same(const KoString& a, const KoString& b) { return sameStr(a, b); }
    static bool lessEqualSame(const KoString& a, const KoString& b) { return compareStr(a, b) == 0; }
    static bool greater(const KoString& a, const KoString& b) { return compareStr(a, b) > 0; }
    static bool less(const KoString& a, const KoString& b) { return compareText(a, b) < 0; }
};

// Compare applied to the operands' readings, the left operand read first.
template <class Tests, auto Compare>
bool onOperands(IZANNode* left, IZANNode* right)
{
    const auto a = Tests::read(left);
    const auto b = Tests::read(right);
    return Compare(a, b);
}

struct TypedTests {
    Test same;          // null: no typed test (N)
    Test lessEqualSame;
    Test greater;       // null: no order (B, N)
    Test less;
};

template <class Tests>
constexpr TypedTests orderedTests()
{
    return {onOperands<Tests, &Tests::same>, onOperands<Tests, &Tests::lessEqualSame>,
            onOperands<Tests, &Tests::greater>, onOperands<Tests, &Tests::less>};
}

enum class MatchRule : unsigned char {
    // Both operands through the data type center against the declared type.
    declared,
    // As declared for =; for the other families by the operands' own types: both of the
    // 64-bit type exact; that type with an Integer, or two Integers, convertible (widening).
    sixtyFour,
    // Exact when either operand's own type is the untyped Null.
    anyNull,
};

struct OperandRow {
    const char* letter; // in the class name
    unsigned char type;
    MatchRule rule;
    TypedTests tests;
};

// Indexed by ZANCompareOperand.
constexpr OperandRow operandRows[] = {
    {"I", dt::Integer, MatchRule::declared, orderedTests<IntegerTests>()},
    {"Int64", dt::Int64, MatchRule::sixtyFour, orderedTests<Int64Tests>()},
    {"UInt64", dt::UInt64, MatchRule::sixtyFour, orderedTests<UInt64Tests>()},
    {"F", dt::Float, MatchRule::declared, orderedTests<FloatTests>()},
    {"S", dt::String, MatchRule::declared, orderedTests<StringTests>()},
    {"B", dt::Boolean, MatchRule::declared,
     {onOperands<BooleanTests, &BooleanTests::same>, onOperands<BooleanTests, &BooleanTests::same>, nullptr, nullptr}},
    {"D", dt::DateTime, MatchRule::declared, orderedTests<DateTimeTests>()},
    {"N", dt::Null, MatchRule::anyNull, {nullptr, nullptr, nullptr, nullptr}},
};
static_assert(std::size(operandRows) == static_cast<size_t>(ZANCompareOperand::count), "one row per operand type");

struct FamilyRow {
    const char* name;
    const char* alias; // null: none
    const char* descriptionKey;
    const char* word;  // in the class name
};

// Indexed by ZANCompareFamily.
constexpr FamilyRow familyRows[] = {
    {"=", "==", "Equal", "Equal"},
    {"<>", "!=", "Not Equal", "NotEqual"},
    {">", nullptr, "More than", "GreaterThan"},
    {">=", nullptr, "More or Equal than", "GreaterEqual"},
    {"<", nullptr, "Less than", "LessThan"},
    {"<=", nullptr, "Less or Equal than", "LessEqual"},
};
static_assert(std::size(familyRows) == static_cast<size_t>(ZANCompareFamily::count), "one row per family");

const OperandRow& rowOf(ZANCompareOperand operand)
{
    return operandRows[static_cast<int>(operand)];
}

const FamilyRow& rowOf(ZANCompareFamily family)
{
    return familyRows[static_cast<int>(family)];
}

// The sixtyFour rule on the operands' own types.
ZANDataMatchType matchOwnTypes(unsigned char wide, unsigned char left, unsigned char right)
{
    if (left == wide && right == wide)
        return dmtExact;
    const bool leftFits = left == wide || left == dt::Integer;
    const bool rightFits = right == wide || right == dt::Integer;
    return leftFits && rightFits ? dmtConvertible : dmtNoMatch;
}

} // namespace

// CZANCustomCompareOperator

KoString CZANCustomCompareOperator::catalog()
{
    return getZANEnginei18nStr("Compare operator");
}

unsigned char CZANCustomCompareOperator::priority()
{
    return 10;
}

unsigned char CZANCustomCompareOperator::resultDataType()
{
    return dt::Boolean;
}

// CZANTypedCompareOperator

CZANTypedCompareOperator::CZANTypedCompareOperator(ZANCompareFamily family, ZANCompareOperand operand)
    : m_family(family), m_operand(operand)
{
    setClassName(QStringLiteral("CZAN%1%2Operator")
                     .arg(QLatin1String(rowOf(family).word), QLatin1String(rowOf(operand).letter)));
}

KoString CZANTypedCompareOperator::name()
{
    return KoString::fromLatin1(rowOf(m_family).name);
}

KoString CZANTypedCompareOperator::aliasName()
{
    const char* alias = rowOf(m_family).alias;
    return alias ? KoString::fromLatin1(alias) : KoString();
}

KoString CZANTypedCompareOperator::description()
{
    return getZANEnginei18nStr(rowOf(m_family).descriptionKey);
}

ZANDataMatchType CZANTypedCompareOperator::matchParamObj(IZANNode* left, IZANNode* right)
{
    if (!left || !right)
        return dmtNoMatch;
    const OperandRow& row = rowOf(m_operand);
    switch (row.rule) {
    case MatchRule::anyNull:
        return left->dataType() == dt::Null || right->dataType() == dt::Null ? dmtExact : dmtNoMatch;
    case MatchRule::sixtyFour:
        if (m_family != ZANCompareFamily::equal)
            return matchOwnTypes(row.type, left->dataType(), right->dataType());
        break;
    case MatchRule::declared:
        break;
    }
    return doMatchParams(row.type, row.type, left, right);
}

std::optional<bool> CZANTypedCompareOperator::nullEquality(IZANNode* left, IZANNode* right)
{
    const bool leftNull = left->isNull();
    const bool rightNull = right->isNull();
    if (!leftNull && !rightNull)
        return std::nullopt;
    return leftNull && rightNull;
}

bool CZANTypedCompareOperator::hasEqualTest() const
{
    return rowOf(m_operand).tests.same != nullptr;
}

bool CZANTypedCompareOperator::equalTest(IZANNode* left, IZANNode* right) const
{
    return rowOf(m_operand).tests.same(left, right);
}

bool CZANTypedCompareOperator::lessEqualSameTest(IZANNode* left, IZANNode* right) const
{
    return rowOf(m_operand).tests.lessEqualSame(left, right);
}

bool CZANTypedCompareOperator::greaterTest(IZANNode* left, IZANNode* right) const
{
    return rowOf(m_operand).tests.greater(left, right);
}

bool CZANTypedCompareOperator::lessTest(IZANNode* left, IZANNode* right) const
{
    return rowOf(m_operand).tests.less(left, right);
}

// CZANEqualityOperatorT

template <bool Negated>
bool CZANEqualityOperatorT<Negated>::sameOperands(IZANNode* left, IZANNode* right)
{
    return equalTest(left, right);
}

template <bool Negated>
void CZANEqualityOperatorT<Negated>::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (!left || !right || !result)
        return;
    if (!this->checkAnsiNulls()) {
        if (const std::optional<bool> same = nullEquality(left, right)) {
            result->setAsBoolean(*same != Negated);
            return;
        }
    }
    if (hasEqualTest())
        result->setAsBoolean(sameOperands(left, right) != Negated);
}

// CZANStrictCompareOperatorT

template <bool Greater>
void CZANStrictCompareOperatorT<Greater>::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (left && right && result)
        result->setAsBoolean(Greater ? greaterTest(left, right) : lessTest(left, right));
}

// CZANOrEqualCompareOperatorT

template <bool Greater>
bool CZANOrEqualCompareOperatorT<Greater>::sameOperands(IZANNode* left, IZANNode* right)
{
    return Greater ? equalTest(left, right) : lessEqualSameTest(left, right);
}

template <bool Greater>
bool CZANOrEqualCompareOperatorT<Greater>::orderedOperands(IZANNode* left, IZANNode* right)
{
    return Greater ? greaterTest(left, right) : lessTest(left, right);
}

template <bool Greater>
void CZANOrEqualCompareOperatorT<Greater>::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (!left || !right || !result)
        return;
    if (orderedOperands(left, right))
        result->setAsBoolean(true);
    else if (const std::optional<bool> same = nullEquality(left, right))
        result->setAsBoolean(*same);
    else
        result->setAsBoolean(sameOperands(left, right));
}

template class CZANEqualityOperatorT<false>;
template class CZANEqualityOperatorT<true>;
template class CZANStrictCompareOperatorT<true>;
template class CZANStrictCompareOperatorT<false>;
template class CZANOrEqualCompareOperatorT<true>;
template class CZANOrEqualCompareOperatorT<false>;
