// The logical operators on Booleans: And (alias &&), Or (alias ||), Xor and prefix Not (alias !).
// And and Or evaluate their own operands, which gives them short-circuit evaluation and, with
// ANSI nulls on, three-valued logic. The bitwise operators of the same names take Integers.
#pragma once

#include "ZANArithmeticOperators.h"

class CZANBinaryOperatorNode;
class CZANCustomNode;

// And and Or. The node hands them their operands unevaluated (customExecuteParams); the left
// operand is evaluated first and the right one only when the left does not settle the result.
//
// A chain a And (b And (c And ...)) is evaluated in one loop rather than one nested call per
// term: while the right operand is a node bound to this same operator, its left operand is the
// next term. Every node of the chain that is reached gets its own result, as if each had been
// evaluated by itself.
class CZANShortCircuitOperator : public CZANRowBinaryOperatorT<CZANCustomBinaryOperator> {
public:
    // decisive: the left value that settles the result on its own (false for And, true for Or).
    CZANShortCircuitOperator(const ZANOperatorRow& row, bool decisive);

    bool customExecuteParams() override;
    // An invalid operand makes result invalid without raising. ANSI nulls off: a null reads as
    // false. ANSI nulls on: a null left operand gives the decisive value when the right one is
    // that value, else null; a null right operand after an undecided left one gives null.
    void executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;
    // Nothing: the result is computed while the operands are evaluated.
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;

private:
    // node as the next link of a chain: a binary node bound to this operator, with both
    // operands; else null.
    CZANBinaryOperatorNode* chainLink(CZANCustomNode* node);

    const bool m_decisive;
};

class CZANAndOperator : public CZANShortCircuitOperator {
public:
    CZANAndOperator();
};

class CZANOrOperator : public CZANShortCircuitOperator {
public:
    CZANOrOperator();
};

// Whether the two asBoolean() values differ; nulls read as false.
class CZANXorOperator : public CZANRowBinaryOperatorT<CZANCustomBinaryOperator> {
public:
    CZANXorOperator();
};

// The negation of asBoolean(): a null operand gives true.
class CZANNotOperator : public CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator> {
public:
    CZANNotOperator();
};
