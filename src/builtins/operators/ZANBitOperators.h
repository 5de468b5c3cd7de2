// The bitwise operators: And, Or, Xor, prefix Not, Shl (alias <<) and Shr (alias >>) on 32-bit
// Integers, and 64And, 64Or, 64Xor, prefix 64Not, 64Shl, 64Shr on Int64s. They share their
// names with the logical operators; the operand types choose between them. Shift counts are
// taken modulo the width and Shr shifts arithmetically (the sign bit is copied in).
#pragma once

#include "ZANArithmeticOperators.h"

// The overloads, in registration order.
enum class ZANBitOverload : int {
    bitAnd, bitOr, bitXor, bitNot, bitShl, bitShr,
    bit64And, bit64Or, bit64Xor, bit64Not, bit64Shl, bit64Shr,
    count
};

const ZANOperatorRow& zanBitRow(ZANBitOverload which);

// Shared matching of the binary bit operators: two operands whose own type is Null match
// nothing (so Null And Null stays logical); otherwise the declared pair.
class CZANBitFamilyOperator : public CZANRowBinaryOperatorT<CZANMathCustomOperator> {
public:
    using CZANRowBinaryOperatorT::CZANRowBinaryOperatorT;

    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override;
};

// Family bases: Integer and Int64 operands and results.
class CZANBitOperator : public CZANBitFamilyOperator {
public:
    using CZANBitFamilyOperator::CZANBitFamilyOperator;
};

class CZAN64BitOperator : public CZANBitFamilyOperator {
public:
    using CZANBitFamilyOperator::CZANBitFamilyOperator;
};

// Not and 64Not: an operand whose own type is Null matches nothing; otherwise the declared type.
class CZANBitComplementOperator : public CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowUnaryOperatorT::CZANRowUnaryOperatorT;

    ZANDataMatchType matchParamObj(IZANNode* param) override;
};

// One overload: Family given the row of Which.
template <class Family, ZANBitOverload Which>
class CZANBitOverloadT : public Family {
public:
    CZANBitOverloadT() : Family(zanBitRow(Which)) {}
};

using CZANBitAndOperator = CZANBitOverloadT<CZANBitOperator, ZANBitOverload::bitAnd>;
using CZANBitOrOperator = CZANBitOverloadT<CZANBitOperator, ZANBitOverload::bitOr>;
using CZANBitXorOperator = CZANBitOverloadT<CZANBitOperator, ZANBitOverload::bitXor>;
using CZANBitNotOperator = CZANBitOverloadT<CZANBitComplementOperator, ZANBitOverload::bitNot>;
using CZANBitShlOperator = CZANBitOverloadT<CZANBitOperator, ZANBitOverload::bitShl>;
using CZANBitShrOperator = CZANBitOverloadT<CZANBitOperator, ZANBitOverload::bitShr>;
using CZAN64BitAndOperator = CZANBitOverloadT<CZAN64BitOperator, ZANBitOverload::bit64And>;
using CZAN64BitOrOperator = CZANBitOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Or>;
using CZAN64BitXorOperator = CZANBitOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Xor>;
using CZAN64BitNotOperator = CZANBitOverloadT<CZANBitComplementOperator, ZANBitOverload::bit64Not>;
using CZAN64BitShlOperator = CZANBitOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Shl>;
using CZAN64BitShrOperator = CZANBitOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Shr>;
