// The range operator To (1 To 3 is the IntegerList 1, 2, 3) and the text concatenation +.
#pragma once

#include "ZANArithmeticOperators.h"

// The integers from the left operand up to the right one, inclusive and in increasing order,
// as an IntegerList. A left bound above the right one gives an empty, null list.
class CZANToOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANToOperator();
};

// A bound of To as the 32-bit integer it must be: a 64-bit operand outside that range raises
// "The results overflow" rather than wrap to its low 32 bits.
int32_t zanRangeBound(IZANNode* node);

// The left text followed by the right one; a null operand contributes the empty text. The
// String result then makes an empty concatenation null when ANSI nulls are off.
class CZANConcatOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANConcatOperator();
};
