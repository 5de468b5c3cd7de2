// The range operator To (1 To 3 is the IntegerList 1, 2, 3) and the text concatenation +.
#pragma once

#include "ZANArithmeticOperators.h"

// The integers from the left operand up to the right one, inclusive and in increasing order,
// as an IntegerList. A left bound above the right one gives an empty, null list.
class CZANToOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANToOperator();
};

// The left text followed by the right one; a null operand contributes the empty text. The
// String result then makes an empty concatenation null when ANSI nulls are off.
class CZANConcatOperator : public CZANRowT<CZANCustomBinaryOperator> {
public:
    CZANConcatOperator();
};
