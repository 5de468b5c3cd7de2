// The membership operators: In (is the left operand an item of the list on the right) and Is
// (x Is Null, x Is Not Null). Both see their null operands: checkAnsiNulls() is false.
#pragma once

#include "ZANComparisonOperators.h"

// The In overloads, in registration order, by item type.
enum class ZANInOverload : int { B, D, F, I, Int64, UInt64, S, count };

const ZANRow& zanRowOf(ZANInOverload which);

// In: one body for every list type; the overloads differ only in the types they accept. A null
// left operand asks the list for a null item; otherwise a null list, or a right operand that
// is no list at all (the untyped Null), holds nothing. In evaluates its operands itself, so
// that a range on the right (a To b) is answered from its bounds without making its list.
class CZANInOperator : public CZANRowT<CZANCustomCompareOperator> {
public:
    using CZANRowT::CZANRowT;
};

// The overloads by name, in registration order.
using CZANInBOperator = CZANOverloadT<CZANInOperator, ZANInOverload::B>;
using CZANInDOperator = CZANOverloadT<CZANInOperator, ZANInOverload::D>;
using CZANInFOperator = CZANOverloadT<CZANInOperator, ZANInOverload::F>;
using CZANInIOperator = CZANOverloadT<CZANInOperator, ZANInOverload::I>;
using CZANInInt64Operator = CZANOverloadT<CZANInOperator, ZANInOverload::Int64>;
using CZANInUInt64Operator = CZANOverloadT<CZANInOperator, ZANInOverload::UInt64>;
using CZANInSOperator = CZANOverloadT<CZANInOperator, ZANInOverload::S>;

// Is: the right operand is Null or Not Null (the prefix Not over a Null constant); it is
// evaluated like any operand but only its shape counts. Any left operand is taken.
class CZANIsOperator : public CZANRowT<CZANCustomCompareOperator> {
public:
    CZANIsOperator();
};
