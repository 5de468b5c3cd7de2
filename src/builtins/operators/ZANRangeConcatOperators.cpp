#include "ZANRangeConcatOperators.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include "values/ZANScalarData.h"

#include <cstdint>

namespace {

namespace dt = ZANDataTypes;

// A bound as the 32-bit integer it must be: a 64-bit operand outside that range raises rather
// than wrap to its low 32 bits.
int32_t rangeBound(IZANNode* node)
{
    const unsigned char type = node->dataType();
    if (type != dt::Int64 && type != dt::UInt64)
        return node->asInteger();
    bool fits = false;
    int64_t value = 0;
    if (type == dt::UInt64) {
        const uint64_t bits = node->asUInt64();
        fits = bits <= uint64_t(INT32_MAX);
        value = static_cast<int64_t>(bits & 0x7fffffff);
    } else {
        value = node->asInt64();
        fits = value >= INT32_MIN && value <= INT32_MAX;
    }
    if (!fits)
        zanError(getZANEnginei18nStr("The results overflow"));
    return static_cast<int32_t>(value);
}

void rangeStep(const ZANCall& call)
{
    const int32_t first = rangeBound(call.operand(0));
    const int32_t last = rangeBound(call.operand(1));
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
