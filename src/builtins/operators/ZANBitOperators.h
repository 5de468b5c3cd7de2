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

const ZANRow& zanRowOf(ZANBitOverload which);

// Family bases: Integer and Int64 operands and results. Two operands whose own type is Null
// match nothing (so Null And Null stays logical); otherwise the declared pair.
class CZANBitFamilyOperator : public CZANRowT<CZANMathCustomOperator> {
public:
    using CZANRowT::CZANRowT;
};

class CZANBitOperator : public CZANBitFamilyOperator {
public:
    using CZANBitFamilyOperator::CZANBitFamilyOperator;
};

class CZAN64BitOperator : public CZANBitFamilyOperator {
public:
    using CZANBitFamilyOperator::CZANBitFamilyOperator;
};

// Not and 64Not: an operand whose own type is Null matches nothing; otherwise the declared type.
class CZANBitComplementOperator : public CZANRowT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowT::CZANRowT;
};

using CZANBitAndOperator = CZANOverloadT<CZANBitOperator, ZANBitOverload::bitAnd>;
using CZANBitOrOperator = CZANOverloadT<CZANBitOperator, ZANBitOverload::bitOr>;
using CZANBitXorOperator = CZANOverloadT<CZANBitOperator, ZANBitOverload::bitXor>;
using CZANBitNotOperator = CZANOverloadT<CZANBitComplementOperator, ZANBitOverload::bitNot>;
using CZANBitShlOperator = CZANOverloadT<CZANBitOperator, ZANBitOverload::bitShl>;
using CZANBitShrOperator = CZANOverloadT<CZANBitOperator, ZANBitOverload::bitShr>;
using CZAN64BitAndOperator = CZANOverloadT<CZAN64BitOperator, ZANBitOverload::bit64And>;
using CZAN64BitOrOperator = CZANOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Or>;
using CZAN64BitXorOperator = CZANOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Xor>;
using CZAN64BitNotOperator = CZANOverloadT<CZANBitComplementOperator, ZANBitOverload::bit64Not>;
using CZAN64BitShlOperator = CZANOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Shl>;
using CZAN64BitShrOperator = CZANOverloadT<CZAN64BitOperator, ZANBitOverload::bit64Shr>;
