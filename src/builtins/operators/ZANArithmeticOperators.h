// The arithmetic operators: prefix + and -, binary +, -, *, div, /, mod (alias %), postfix %
// (per cent) and ^. Each overload is one row of data (metadata, matching rule, body); the
// classes below only give the rows their place in the class tree and their names.
#pragma once

#include <zan/ZANFunctionBase.h>

// How an overload decides whether it accepts its operands.
enum class ZANOperandRule : unsigned char {
    // Through the data type center against the declared types: one for a unary operator;
    // for a binary one doMatchParams, exact only when both positions are.
    declared,
    // By the operands' own types (never through the center, so Null never matches): both of
    // the declared 64-bit type exact; that type with an Integer, or two Integers, convertible.
    // Passing an Integer to a 64-bit position widens, so nothing is reported as narrowing.
    wide,
    // As wide, except that two Integers are exact too.
    wideOrInteger,
    // Through the center: exact when the left operand is exactly of the declared left type
    // and the right one passes to the declared right type at all; otherwise no match.
    exactLeft,
    // Through the center: exact when both operands are exactly of their declared types.
    exactBoth,
};

using ZANUnaryBody = void (*)(IZANNode* operand, IZANData* result);
using ZANBinaryBody = void (*)(IZANNode* left, IZANNode* right, IZANData* result);

// One overload as data. Keys are translated with getZANEnginei18nStr when answered; names
// are fixed text.
struct ZANOperatorRow {
    const char* name;
    const char* alias;          // null: none
    const char* catalogKey;
    const char* descriptionKey;
    unsigned char priority;
    unsigned char resultType;
    ZANOperandRule rule;
    unsigned char leftType;     // the operand's type for a unary operator
    unsigned char rightType;
    ZANUnaryBody unaryBody;     // set for unary operators
    ZANBinaryBody binaryBody;   // set for binary operators
};

// The overloads, in registration order (^ is registered apart, with the bit operators).
enum class ZANArithmeticOverload : int {
    plusI, plusInt64, plusF,
    minusI, minusInt64, minusF,
    addD, addI, addInt64, addUInt64, addF, addBlob,
    subtractD2, subtractD1, subtractI, subtractInt64, subtractUInt64, subtractF,
    multiplyI, multiplyInt64, multiplyUInt64, multiplyF,
    divideI, divideInt64, divideUInt64, divideF,
    mod,
    percent,
    power,
    count
};

const ZANOperatorRow& zanArithmeticRow(ZANArithmeticOverload which);

// Answers the metadata of its row.
template <class Base>
class CZANRowOperatorT : public Base {
public:
    explicit CZANRowOperatorT(const ZANOperatorRow& row) : m_row(row) {}

    const ZANOperatorRow& row() const { return m_row; }

    KoString name() override;
    KoString aliasName() override;
    KoString catalog() override;
    KoString description() override;
    unsigned char priority() override;
    unsigned char resultDataType() override;

protected:
    const ZANOperatorRow& m_row;
};

// A prefix or postfix operator that matches and computes as its row says.
template <class Base>
class CZANRowUnaryOperatorT : public CZANRowOperatorT<Base> {
public:
    using CZANRowOperatorT<Base>::CZANRowOperatorT;

    ZANDataMatchType matchParamObj(IZANNode* param) override;
    // Runs the row's body; the operand is read as it stands (a null one reads as zero).
    void executeExcludeParams(IZANNode* param, IZANData* result) override;
};

// A binary operator that matches and computes as its row says.
template <class Base>
class CZANRowBinaryOperatorT : public CZANRowOperatorT<Base> {
public:
    using CZANRowOperatorT<Base>::CZANRowOperatorT;

    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override;
    // Runs the row's body; operands are read as they stand (null ones read as zero).
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;
};

// Shared base of ^ and the bitwise operators: their catalog, "Mathematical Operators".
class CZANMathCustomOperator : public CZANCustomBinaryOperator {
public:
    KoString catalog() override;
};

extern template class CZANRowOperatorT<CZANCustomRightParamUnaryOperator>;
extern template class CZANRowOperatorT<CZANCustomLeftParamUnaryOperator>;
extern template class CZANRowOperatorT<CZANCustomBinaryOperator>;
extern template class CZANRowOperatorT<CZANMathCustomOperator>;
extern template class CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator>;
extern template class CZANRowUnaryOperatorT<CZANCustomLeftParamUnaryOperator>;
extern template class CZANRowBinaryOperatorT<CZANCustomBinaryOperator>;
extern template class CZANRowBinaryOperatorT<CZANMathCustomOperator>;

// Family bases.
class CZANPlusOperator : public CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowUnaryOperatorT::CZANRowUnaryOperatorT;
};

class CZANMinusOperator : public CZANRowUnaryOperatorT<CZANCustomRightParamUnaryOperator> {
public:
    using CZANRowUnaryOperatorT::CZANRowUnaryOperatorT;
};

class CZANArithmeticBinaryOperator : public CZANRowBinaryOperatorT<CZANCustomBinaryOperator> {
public:
    using CZANRowBinaryOperatorT::CZANRowBinaryOperatorT;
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

class CZANDivideOperator : public CZANArithmeticBinaryOperator {
public:
    using CZANArithmeticBinaryOperator::CZANArithmeticBinaryOperator;
};

// One overload: Family given the row of Which.
template <class Family, ZANArithmeticOverload Which>
class CZANArithmeticOverloadT : public Family {
public:
    CZANArithmeticOverloadT() : Family(zanArithmeticRow(Which)) {}
};

// The overloads by name.
using CZANPlusIOperator = CZANArithmeticOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusI>;
using CZANPlusInt64Operator = CZANArithmeticOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusInt64>;
using CZANPlusFOperator = CZANArithmeticOverloadT<CZANPlusOperator, ZANArithmeticOverload::plusF>;
using CZANMinusIOperator = CZANArithmeticOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusI>;
using CZANMinusInt64Operator = CZANArithmeticOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusInt64>;
using CZANMinusFOperator = CZANArithmeticOverloadT<CZANMinusOperator, ZANArithmeticOverload::minusF>;
using CZANAddDOperator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addD>;
using CZANAddIOperator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addI>;
using CZANAddInt64Operator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addInt64>;
using CZANAddUInt64Operator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addUInt64>;
using CZANAddFOperator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addF>;
using CZANAddBlobOperator = CZANArithmeticOverloadT<CZANAddOperator, ZANArithmeticOverload::addBlob>;
using CZANSubtractD2Operator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractD2>;
using CZANSubtractD1Operator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractD1>;
using CZANSubtractIOperator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractI>;
using CZANSubtractInt64Operator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractInt64>;
using CZANSubtractUInt64Operator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractUInt64>;
using CZANSubtractFOperator = CZANArithmeticOverloadT<CZANSubtractOperator, ZANArithmeticOverload::subtractF>;
using CZANMultiplyIOperator = CZANArithmeticOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyI>;
using CZANMultiplyInt64Operator = CZANArithmeticOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyInt64>;
using CZANMultiplyUInt64Operator = CZANArithmeticOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyUInt64>;
using CZANMultiplyFOperator = CZANArithmeticOverloadT<CZANMultiplyOperator, ZANArithmeticOverload::multiplyF>;
using CZANDivideIOperator = CZANArithmeticOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideI>;
using CZANDivideInt64Operator = CZANArithmeticOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideInt64>;
using CZANDivideUInt64Operator = CZANArithmeticOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideUInt64>;
using CZANDivideFOperator = CZANArithmeticOverloadT<CZANDivideOperator, ZANArithmeticOverload::divideF>;
using CZANModOperator = CZANArithmeticOverloadT<CZANArithmeticBinaryOperator, ZANArithmeticOverload::mod>;
using CZANPercentOperator = CZANArithmeticOverloadT<CZANRowUnaryOperatorT<CZANCustomLeftParamUnaryOperator>, ZANArithmeticOverload::percent>;
using CZANPowerOperator = CZANArithmeticOverloadT<CZANRowBinaryOperatorT<CZANMathCustomOperator>, ZANArithmeticOverload::power>;
