#include "ZANRangeConcatOperators.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <cstdint>

namespace {

namespace dt = ZANDataTypes;

// A range of more items than this raises instead of exhausting memory (each item is a
// separately allocated cell of a list value).
constexpr int64_t maxRangeItems = int64_t(1) << 24;

void rangeBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    const int32_t first = left->asInteger();
    const int32_t last = right->asInteger();
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(result).query<IZANListData>();
    if (!list)
        zanErrorFmt(getVUNi18nStr("Fail to implement method[%s]"), QStringLiteral("add"));
    const int64_t count = int64_t(last) - int64_t(first) + 1;
    if (count > maxRangeItems)
        zanErrorFmt(getZANEnginei18nStr("The range of %s items is too large"), KoString::number(count));
    list->clear();
    // Counted in 64 bits, so that a range ending at the largest Integer stops there.
    for (int64_t i = first; i <= last; ++i)
        list->add(QVariant(static_cast<int>(i)));
}

void concatBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    const KoString text = left->asString();
    result->setAsString(text + right->asString());
}

constexpr ZANOperatorRow toRow = {"To", nullptr, "List Operators",
                                  "List of integer range operators, such as 1 To 3 equals List (1,2,3)", 50,
                                  dt::IntegerList, ZANOperandRule::declared, dt::Integer, dt::Integer, nullptr,
                                  rangeBody};
constexpr ZANOperatorRow concatRow = {"+", nullptr, "String Operator",
                                      "String concatenation operator, such as str1 + str2", 30, dt::String,
                                      ZANOperandRule::declared, dt::String, dt::String, nullptr, concatBody};

} // namespace

CZANToOperator::CZANToOperator() : CZANRowBinaryOperatorT(toRow) {}

CZANConcatOperator::CZANConcatOperator() : CZANRowBinaryOperatorT(concatRow) {}
