// The arithmetic operators: prefix + and -, binary +, -, *, div, /, mod (alias %), postfix %
// (per cent) and ^. Each overload is one row of data (metadata, matching rule, body); the
// classes below only give the rows their place in the class tree and their names.
#pragma once

#include "functions/ZANRows.h"

// The overloads, in registration order (^ is registered apart, with the bit operators).
enum class ZANArithmeticOverload : int {
    // Each value is the index of its row in the table of the .cpp file, so both lists must keep
    // the same order; addD is 6 and reads the seventh row. The static_assert there compares only
    // the sizes, so two swapped entries would still compile.
    plusI, plusInt64, plusF,
    // The integer forms compute 0 - a with wrapping, so the smallest value negates to itself.
    minusI, minusInt64, minusF,
    // addD takes a DateTime and a Float and returns a DateTime. Integer sums wrap: in addI,
    // 2147483647 + 1 gives -2147483648. addBlob appends the right bytes to the left ones.
    addD, addI, addInt64, addUInt64, addF, addBlob,
    // subtractD2 takes two DateTimes; subtractD1 takes a DateTime and a Float and returns a
    // DateTime.
    subtractD2, subtractD1, subtractI, subtractInt64, subtractUInt64, subtractF,
    // multiplyI computes in 64 bits and raises only beyond them, so 100000 * 100000 passes as
    // 10000000000. The Int64 and UInt64 forms wrap instead.
    multiplyI, multiplyInt64, multiplyUInt64, multiplyF,
    // The integer forms are named div and truncate, so -7 div 2 is -3; divideF is the / operator.
    divideI, divideInt64, divideUInt64, divideF,
    // Declared on Int64 operands with an Integer result; the step picks the 32-bit remainder when
    // both operands are Integers. -7 mod 2 is -1.
    mod,
    // Shares the name % with the alias of mod, but takes one operand and has priority 70 against
    // 50: 50% is 0.5.
    percent,
    power,
    // Must stay last: it is the expected number of rows, 29.
    count
};

// Indexes the table directly, so the argument must be below count. The table has static storage,
// so the reference stays valid for the whole run.
const ZANRow& zanRowOf(ZANArithmeticOverload which);

// Shared base of ^ and the bitwise operators: their catalog, "Mathematical Operators".
class CZANMathCustomOperator : public CZANCustomBinaryOperator {
public:
    // Looks the text up through the translation function on each call.
    KoString catalog() override;
};

// Family bases.
class CZANPlusOperator : public CZANRowT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowT::CZANRowT;
};

// Prefix sign with its operand on the right; binary - belongs to CZANSubtractOperator.
class CZANMinusOperator : public CZANRowT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowT::CZANRowT;
};

// Common base of the four binary families below; mod uses it directly, having no family of its
// own.
class CZANArithmeticBinaryOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    using CZANRowT::CZANRowT;
};

class CZANAddOperator : public CZANArithmeticBinaryOperator {
public:
    using CZANArithmeticBinaryOperator::CZANArithmeticBinaryOperator;
};

class CZANSubtractOperator : public CZANArithmeticBinaryOperator {
public:
    using CZANArithmeticBinaryOperator::CZANArithmeticBinaryOperator;
};

class CZANMultiplyOperator : public CZANArithmeticBinaryOperator {
public:
    using CZANArithmeticBinaryOperator::CZANArithmeticBinaryOperator;
};

// Covers both div and /.
class CZANDivideOperator : public CZANArithmeticBinaryOperator {
public:
    using CZANArithmeticBinaryOperator::CZANArithmeticBinaryOperator;
};

// The operand stands on the left, since the sign follows it.
class CZANPercentFamilyOperator : public CZANRowT<CZANCustomLeftParamUnaryOperator> {
public:
    using CZANRowT::CZANRowT;
};

// Built on CZANMathCustomOperator, so ^ is not a CZANArithmeticBinaryOperator.
class CZANPowerFamilyOperator : public CZANRowT<CZANMathCustomOperator> {
public:
    using CZANRowT::CZANRowT;
};

// The overloads by name.
using CZANPlusIOperator = CZANOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusI>;
using CZANPlusInt64Operator = CZANOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusInt64>;
using CZANPlusFOperator = CZANOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusF>;
using CZANMinusIOperator = CZANOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusI>;
using CZANMinusInt64Operator = CZANOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusInt64>;
using CZANMinusFOperator = CZANOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusF>;
using CZANAddDOperator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addD>;
using CZANAddIOperator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addI>;
using CZANAddInt64Operator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addInt64>;
using CZANAddUInt64Operator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addUInt64>;
using CZANAddFOperator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addF>;
using CZANAddBlobOperator = CZANOverloadT<CZANAddOperator, ZANArithmeticOverload::addBlob>;
using CZANSubtractD2Operator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractD2>;
using CZANSubtractD1Operator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractD1>;
using CZANSubtractIOperator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractI>;
using CZANSubtractInt64Operator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractInt64>;
using CZANSubtractUInt64Operator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractUInt64>;
using CZANSubtractFOperator = CZANOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractF>;
using CZANMultiplyIOperator = CZANOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyI>;
using CZANMultiplyInt64Operator = CZANOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyInt64>;
using CZANMultiplyUInt64Operator = CZANOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyUInt64>;
using CZANMultiplyFOperator = CZANOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyF>;
using CZANDivideIOperator = CZANOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideI>;
using CZANDivideInt64Operator = CZANOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideInt64>;
using CZANDivideUInt64Operator = CZANOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideUInt64>;
using CZANDivideFOperator = CZANOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideF>;
using CZANModOperator = CZANOverloadT<CZANArithmeticBinaryOperator, ZANArithmeticOverload::mod>;
using CZANPercentOperator = CZANOverloadT<CZANPercentFamilyOperator, ZANArithmeticOverload::percent>;
using CZANPowerOperator = CZANOverloadT<CZANPowerFamilyOperator, ZANArithmeticOverload::power>;
