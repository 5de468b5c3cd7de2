// The membership operators: In (is the left operand an item of the list on the right) and Is
// (x Is Null, x Is Not Null). Both see their null operands: checkAnsiNulls() is false.
#pragma once

#include "ZANComparisonOperators.h"

// In: one body for every list type; the overloads differ only in the types they accept.
class CZANInOperator : public CZANCustomCompareOperator {
public:
    // How an overload accepts its operands.
    enum class Rule : unsigned char {
        // Through the data type center: the item type and the list type as declared.
        declared,
        // By the operands' own types: the item type with its list exact, an Integer with that
        // list convertible (it widens). Never through the center, so Null never matches.
        ownTypes,
    };

    CZANInOperator(unsigned char itemType, unsigned char listType, Rule rule);

    KoString name() override;
    KoString description() override;
    bool checkAnsiNulls() override;
    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override;
    // A null left operand asks the list for a null item; otherwise a null list, or a right
    // operand that is no list at all (the untyped Null), holds nothing.
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;

private:
    unsigned char m_itemType;
    unsigned char m_listType;
    Rule m_rule;
};

// One overload: items of ItemType in lists of ListType.
template <unsigned char ItemType, unsigned char ListType,
          CZANInOperator::Rule Accepts = CZANInOperator::Rule::declared>
class CZANInOverloadT : public CZANInOperator {
public:
    CZANInOverloadT() : CZANInOperator(ItemType, ListType, Accepts) {}
};

// The overloads by name, in registration order.
using CZANInBOperator = CZANInOverloadT<ZANDataTypes::Boolean, ZANDataTypes::BooleanList>;
using CZANInDOperator = CZANInOverloadT<ZANDataTypes::DateTime, ZANDataTypes::DateTimeList>;
using CZANInFOperator = CZANInOverloadT<ZANDataTypes::Float, ZANDataTypes::FloatList>;
using CZANInIOperator = CZANInOverloadT<ZANDataTypes::Integer, ZANDataTypes::IntegerList>;
using CZANInInt64Operator =
    CZANInOverloadT<ZANDataTypes::Int64, ZANDataTypes::Int64List, CZANInOperator::Rule::ownTypes>;
using CZANInUInt64Operator =
    CZANInOverloadT<ZANDataTypes::UInt64, ZANDataTypes::UInt64List, CZANInOperator::Rule::ownTypes>;
using CZANInSOperator = CZANInOverloadT<ZANDataTypes::String, ZANDataTypes::StringList>;

// Is: the right operand is Null or Not Null (the prefix Not over a Null constant); it is
// evaluated like any operand but only its shape counts. Any left operand is taken.
class CZANIsOperator : public CZANCustomCompareOperator {
public:
    KoString name() override;
    KoString description() override;
    bool checkAnsiNulls() override;
    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override;
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;
};
