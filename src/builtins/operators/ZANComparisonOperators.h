// The comparison operators = (alias ==), <> (alias !=), >, >=, < and <=. An overload is its
// family (a class template below, which owns the null rules) applied to an operand type (data:
// the declared type, the matching rule and the typed tests, kept in the source file).
#pragma once

#include <zan/ZANFunctionBase.h>

#include <optional>

// Base of every operator answering a truth value: catalog "Compare operator", priority 10,
// result Boolean.
class CZANCustomCompareOperator : public CZANCustomBinaryOperator {
public:
    KoString catalog() override;
    unsigned char priority() override;
    unsigned char resultDataType() override;
};

enum class ZANCompareFamily : unsigned char {
    equal,
    notEqual,
    greaterThan,
    greaterEqual,
    lessThan,
    lessEqual,
    count
};

// The operand types, named by the letter each overload's class carries.
enum class ZANCompareOperand : unsigned char {
    I,      // Integer
    Int64,
    UInt64,
    F,      // Float
    S,      // String
    B,      // Boolean; = and <> only
    D,      // DateTime
    N,      // the untyped Null, for operands no typed overload takes; = and <> only
    count
};

// Whether the operand type has an order (the families other than = and <> need one).
constexpr bool zanCompareOrdered(ZANCompareOperand operand)
{
    return operand != ZANCompareOperand::B && operand != ZANCompareOperand::N;
}

// One overload: the metadata of its family, the matching of its operand type, and its typed
// tests. The class name ("CZANEqualIOperator", …) is set at construction, for find by class.
class CZANTypedCompareOperator : public CZANCustomCompareOperator {
public:
    ZANCompareFamily family() const { return m_family; }
    ZANCompareOperand operand() const { return m_operand; }

    KoString name() override;
    KoString aliasName() override;
    KoString description() override;
    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override;

protected:
    CZANTypedCompareOperator(ZANCompareFamily family, ZANCompareOperand operand);

    // When an operand is null: whether both are. Empty when neither is.
    static std::optional<bool> nullEquality(IZANNode* left, IZANNode* right);

    // The typed tests, left operand read first; a null operand reads as the zero of its type.
    // The N operand type has none; B has no order.
    bool hasEqualTest() const;
    bool equalTest(IZANNode* left, IZANNode* right) const;
    // Equality as the <= family sees it: DateTimes within 1e-12 days, Strings by compareStr.
    bool lessEqualSameTest(IZANNode* left, IZANNode* right) const;
    bool greaterTest(IZANNode* left, IZANNode* right) const;
    bool lessTest(IZANNode* left, IZANNode* right) const;

private:
    ZANCompareFamily m_family;
    ZANCompareOperand m_operand;
};

// = and <>: with ANSI nulls off a null operand decides (two nulls are equal, one null is
// unequal); otherwise the typed equality, negated for <>. The N overloads have no typed test
// and leave the result as it is (null) with ANSI nulls on.
template <bool Negated>
class CZANEqualityOperatorT : public CZANTypedCompareOperator {
public:
    static constexpr bool needsOrder = false;

    // The typed equality of the operands.
    virtual bool sameOperands(IZANNode* left, IZANNode* right);
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;

protected:
    explicit CZANEqualityOperatorT(ZANCompareOperand operand)
        : CZANTypedCompareOperator(Negated ? ZANCompareFamily::notEqual : ZANCompareFamily::equal, operand)
    {
    }
};

// > and <: the typed order alone; null operands read as zero in either ANSI-nulls mode.
template <bool Greater>
class CZANStrictCompareOperatorT : public CZANTypedCompareOperator {
public:
    static constexpr bool needsOrder = true;

    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;

protected:
    explicit CZANStrictCompareOperatorT(ZANCompareOperand operand)
        : CZANTypedCompareOperator(Greater ? ZANCompareFamily::greaterThan : ZANCompareFamily::lessThan, operand)
    {
    }
};

// >= and <=: true when the strict order holds; else, whatever the ANSI-nulls setting, a null
// operand decides as for = with ANSI nulls off; else the equality part.
template <bool Greater>
class CZANOrEqualCompareOperatorT : public CZANTypedCompareOperator {
public:
    static constexpr bool needsOrder = true;

    // The equality part.
    virtual bool sameOperands(IZANNode* left, IZANNode* right);
    // The strict part.
    virtual bool orderedOperands(IZANNode* left, IZANNode* right);
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;

protected:
    explicit CZANOrEqualCompareOperatorT(ZANCompareOperand operand)
        : CZANTypedCompareOperator(Greater ? ZANCompareFamily::greaterEqual : ZANCompareFamily::lessEqual, operand)
    {
    }
};

extern template class CZANEqualityOperatorT<false>;
extern template class CZANEqualityOperatorT<true>;
extern template class CZANStrictCompareOperatorT<true>;
extern template class CZANStrictCompareOperatorT<false>;
extern template class CZANOrEqualCompareOperatorT<true>;
extern template class CZANOrEqualCompareOperatorT<false>;

// Family bases.
class CZANEqualOperator : public CZANEqualityOperatorT<false> {
public:
    using CZANEqualityOperatorT::CZANEqualityOperatorT;
};

class CZANNotEqualOperator : public CZANEqualityOperatorT<true> {
public:
    using CZANEqualityOperatorT::CZANEqualityOperatorT;
};

class CZANGreaterThanOperator : public CZANStrictCompareOperatorT<true> {
public:
    using CZANStrictCompareOperatorT::CZANStrictCompareOperatorT;
};

class CZANGreaterEqualOperator : public CZANOrEqualCompareOperatorT<true> {
public:
    using CZANOrEqualCompareOperatorT::CZANOrEqualCompareOperatorT;
};

class CZANLessThanOperator : public CZANStrictCompareOperatorT<false> {
public:
    using CZANStrictCompareOperatorT::CZANStrictCompareOperatorT;
};

class CZANLessEqualOperator : public CZANOrEqualCompareOperatorT<false> {
public:
    using CZANOrEqualCompareOperatorT::CZANOrEqualCompareOperatorT;
};

// One overload: Family on operands of type Operand.
template <class Family, ZANCompareOperand Operand>
class CZANCompareOverloadT : public Family {
    static_assert(!Family::needsOrder || zanCompareOrdered(Operand), "the family needs an ordered operand type");

public:
    CZANCompareOverloadT() : Family(Operand) {}
};

// The overloads by name, in registration order.
using CZANEqualIOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::I>;
using CZANEqualInt64Operator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::Int64>;
using CZANEqualUInt64Operator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::UInt64>;
using CZANEqualFOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::F>;
using CZANEqualSOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::S>;
using CZANEqualBOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::B>;
using CZANEqualDOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::D>;
using CZANEqualNOperator = CZANCompareOverloadT<CZANEqualOperator, ZANCompareOperand::N>;
using CZANNotEqualIOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::I>;
using CZANNotEqualInt64Operator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::Int64>;
using CZANNotEqualUInt64Operator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::UInt64>;
using CZANNotEqualFOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::F>;
using CZANNotEqualSOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::S>;
using CZANNotEqualBOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::B>;
using CZANNotEqualDOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::D>;
using CZANNotEqualNOperator = CZANCompareOverloadT<CZANNotEqualOperator, ZANCompareOperand::N>;
using CZANGreaterThanIOperator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::I>;
using CZANGreaterThanInt64Operator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::Int64>;
using CZANGreaterThanUInt64Operator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::UInt64>;
using CZANGreaterThanFOperator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::F>;
using CZANGreaterThanDOperator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::D>;
using CZANGreaterThanSOperator = CZANCompareOverloadT<CZANGreaterThanOperator, ZANCompareOperand::S>;
using CZANGreaterEqualIOperator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::I>;
using CZANGreaterEqualInt64Operator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::Int64>;
using CZANGreaterEqualUInt64Operator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::UInt64>;
using CZANGreaterEqualFOperator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::F>;
using CZANGreaterEqualDOperator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::D>;
using CZANGreaterEqualSOperator = CZANCompareOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::S>;
using CZANLessThanIOperator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::I>;
using CZANLessThanInt64Operator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::Int64>;
using CZANLessThanUInt64Operator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::UInt64>;
using CZANLessThanFOperator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::F>;
using CZANLessThanDOperator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::D>;
using CZANLessThanSOperator = CZANCompareOverloadT<CZANLessThanOperator, ZANCompareOperand::S>;
using CZANLessEqualIOperator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::I>;
using CZANLessEqualInt64Operator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::Int64>;
using CZANLessEqualUInt64Operator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::UInt64>;
using CZANLessEqualFOperator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::F>;
using CZANLessEqualDOperator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::D>;
using CZANLessEqualSOperator = CZANCompareOverloadT<CZANLessEqualOperator, ZANCompareOperand::S>;
