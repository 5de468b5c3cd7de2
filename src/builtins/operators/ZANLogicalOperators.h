// The logical operators on Booleans: And (alias &&), Or (alias ||), Xor and prefix Not (alias !).
// And and Or evaluate their own operands, which gives them short-circuit evaluation and, with
// ANSI nulls on, three-valued logic. The bitwise operators of the same names take Integers.
//
// And and Or are handed their operands unevaluated (customExecuteParams); the left operand is
// evaluated first and the right one only when the left does not settle the result. A chain
// a And (b And (c And ...)) is evaluated in one loop rather than one nested call per term:
// while the right operand is a node bound to this same operator, its left operand is the next
// term. Every node of the chain that is reached gets its own result, as if each had been
// evaluated by itself. An invalid operand makes the result invalid without raising. ANSI nulls
// off: a null reads as false. ANSI nulls on: a null left operand gives the decisive value when
// the right one is that value, else null; a null right operand after an undecided left one
// gives null.
#pragma once

#include "ZANArithmeticOperators.h"

class CZANAndOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANAndOperator();
};

class CZANOrOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANOrOperator();
};

// Whether the two asBoolean() values differ; nulls read as false.
class CZANXorOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANXorOperator();
};

// The negation of asBoolean(): a null operand gives true.
class CZANNotOperator : public CZANRowT<CZANCustomRightParamUnaryOperator> {
public:
    CZANNotOperator();
};
