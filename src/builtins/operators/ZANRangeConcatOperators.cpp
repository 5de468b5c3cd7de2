#include "ZANRangeConcatOperators.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include "values/ZANScalarData.h"

#include <cstdint>

namespace {

namespace dt = ZANDataTypes;

void rangeStep(const ZANCall& call)
{
    const int32_t first = call.operand(0)->asInteger();
    const int32_t last = call.operand(1)->asInteger();
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(call.result()).query<IZANListData>();
    if (!list)
        zanErrorFmt(getVUNi18nStr("Fail to implement method[%s]"), QStringLiteral("add"));
    const int64_t count = int64_t(last) - int64_t(first) + 1;
    if (count > zanMaxListItems)
        zanErrorFmt(getZANEnginei18nStr("The range of %s items is too large"), KoString::number(count));
    list->clear();
    // Counted in 64 bits, so that a range ending at the largest Integer stops there.
    for (int64_t i = first; i <= last; ++i)
        list->add(QVariant(static_cast<int>(i)));
}

// The text of the left operand. When it is itself a concatenation bound to this operator (a
// chain a + b + c + ...), its text is taken over rather than copied and its own value is left
// null: each link appends in place, so a chain costs time and memory linear in its result.
KoString leftText(const ZANCall& call)
{
    IZANNode* left = call.operand(0);
    if (left->nodeType() == ntBinaryOperator) {
        auto* self = static_cast<IZANBinaryOperator*>(static_cast<CZANCustomBinaryOperator*>(&call.function()));
        const KoComPtr<IZANBinaryOperatorNode> link = KoComPtr<IZANNode>(left).query<IZANBinaryOperatorNode>();
        if (link && KoComPtr<IZANBinaryOperator>(link->Operator(), true).get() == self) {
            const KoComPtr<IZANData> value(left->data(), true);
            if (auto* text = dynamic_cast<CZANStringData*>(CZANCustomData::fromInterface(value)))
                return text->takeString();
        }
    }
    return left->asString();
}

void concatStep(const ZANCall& call)
{
    KoString text = leftText(call);
    text += call.operand(1)->asString();
    call.result()->setAsString(text);
}

constexpr ZANRow toRow = ZANRow("To", zanStep(rangeStep))
                             .inCatalog("List Operators")
                             .describedAs("List of integer range operators, such as 1 To 3 equals List (1,2,3)")
                             .withPriority(50)
                             .taking(dt::Integer, dt::Integer)
                             .returning(dt::IntegerList);

constexpr ZANRow concatRow = ZANRow("+", zanStep(concatStep))
                                 .inCatalog("String Operator")
                                 .describedAs("String concatenation operator, such as str1 + str2")
                                 .withPriority(30)
                                 .taking(dt::String, dt::String)
                                 .returning(dt::String);

} // namespace

CZANToOperator::CZANToOperator() : CZANRowT(toRow) {}

CZANConcatOperator::CZANConcatOperator() : CZANRowT(concatRow) {}
