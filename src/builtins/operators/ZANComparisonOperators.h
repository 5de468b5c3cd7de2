// The comparison operators = (alias ==), <> (alias !=), >, >=, < and <=. An overload is a row:
// its family's null rules over the typed tests of its operand type.
#pragma once

#include "functions/ZANRows.h"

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

// One overload's row: family on operand type.
const ZANRow& zanCompareRow(ZANCompareFamily family, ZANCompareOperand operand);

// A comparison family: its overloads are built from their operand type, and each sets its
// class name ("CZANEqualIOperator", …), for find by class.
template <ZANCompareFamily Family>
class CZANCompareFamilyT : public CZANRowT<CZANCustomCompareOperator> {
public:
    explicit CZANCompareFamilyT(ZANCompareOperand operand);
};

extern template class CZANCompareFamilyT<ZANCompareFamily::equal>;
extern template class CZANCompareFamilyT<ZANCompareFamily::notEqual>;
extern template class CZANCompareFamilyT<ZANCompareFamily::greaterThan>;
extern template class CZANCompareFamilyT<ZANCompareFamily::greaterEqual>;
extern template class CZANCompareFamilyT<ZANCompareFamily::lessThan>;
extern template class CZANCompareFamilyT<ZANCompareFamily::lessEqual>;

// = and <>: with ANSI nulls off a null operand decides (two nulls are equal, one null is
// unequal); otherwise the typed equality, negated for <>. The N overloads have no typed test
// and leave the result as it is (null) with ANSI nulls on.
class CZANEqualOperator : public CZANCompareFamilyT<ZANCompareFamily::equal> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

class CZANNotEqualOperator : public CZANCompareFamilyT<ZANCompareFamily::notEqual> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

// > and <: the typed order alone; null operands read as zero in either ANSI-nulls mode.
class CZANGreaterThanOperator : public CZANCompareFamilyT<ZANCompareFamily::greaterThan> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

// >= and <=: true when the strict order holds; else, whatever the ANSI-nulls setting, a null
// operand decides as for = with ANSI nulls off; else the equality part.
class CZANGreaterEqualOperator : public CZANCompareFamilyT<ZANCompareFamily::greaterEqual> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

class CZANLessThanOperator : public CZANCompareFamilyT<ZANCompareFamily::lessThan> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

class CZANLessEqualOperator : public CZANCompareFamilyT<ZANCompareFamily::lessEqual> {
public:
    using CZANCompareFamilyT::CZANCompareFamilyT;
};

// The overloads by name, in registration order.
using CZANEqualIOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::I>;
using CZANEqualInt64Operator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::Int64>;
using CZANEqualUInt64Operator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::UInt64>;
using CZANEqualFOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::F>;
using CZANEqualSOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::S>;
using CZANEqualBOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::B>;
using CZANEqualDOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::D>;
using CZANEqualNOperator = CZANOverloadT<CZANEqualOperator, ZANCompareOperand::N>;
using CZANNotEqualIOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::I>;
using CZANNotEqualInt64Operator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::Int64>;
using CZANNotEqualUInt64Operator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::UInt64>;
using CZANNotEqualFOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::F>;
using CZANNotEqualSOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::S>;
using CZANNotEqualBOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::B>;
using CZANNotEqualDOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::D>;
using CZANNotEqualNOperator = CZANOverloadT<CZANNotEqualOperator, ZANCompareOperand::N>;
using CZANGreaterThanIOperator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::I>;
using CZANGreaterThanInt64Operator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::Int64>;
using CZANGreaterThanUInt64Operator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::UInt64>;
using CZANGreaterThanFOperator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::F>;
using CZANGreaterThanDOperator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::D>;
using CZANGreaterThanSOperator = CZANOverloadT<CZANGreaterThanOperator, ZANCompareOperand::S>;
using CZANGreaterEqualIOperator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::I>;
using CZANGreaterEqualInt64Operator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::Int64>;
using CZANGreaterEqualUInt64Operator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::UInt64>;
using CZANGreaterEqualFOperator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::F>;
using CZANGreaterEqualDOperator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::D>;
using CZANGreaterEqualSOperator = CZANOverloadT<CZANGreaterEqualOperator, ZANCompareOperand::S>;
using CZANLessThanIOperator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::I>;
using CZANLessThanInt64Operator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::Int64>;
using CZANLessThanUInt64Operator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::UInt64>;
using CZANLessThanFOperator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::F>;
using CZANLessThanDOperator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::D>;
using CZANLessThanSOperator = CZANOverloadT<CZANLessThanOperator, ZANCompareOperand::S>;
using CZANLessEqualIOperator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::I>;
using CZANLessEqualInt64Operator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::Int64>;
using CZANLessEqualUInt64Operator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::UInt64>;
using CZANLessEqualFOperator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::F>;
using CZANLessEqualDOperator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::D>;
using CZANLessEqualSOperator = CZANOverloadT<CZANLessEqualOperator, ZANCompareOperand::S>;
