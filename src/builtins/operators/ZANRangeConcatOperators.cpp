#include "ZANRangeConcatOperators.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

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

KoString concat(KoString left, KoString right)
{
    return left + right;
}

constexpr ZANRow toRow = ZANRow("To", zanStep(rangeStep))
                             .inCatalog("List Operators")
                             .describedAs("List of integer range operators, such as 1 To 3 equals List (1,2,3)")
                             .withPriority(50)
                             .taking(dt::Integer, dt::Integer)
                             .returning(dt::IntegerList);

constexpr ZANRow concatRow = ZANRow("+", zanTyped<&concat>())
                                 .inCatalog("String Operator")
                                 .describedAs("String concatenation operator, such as str1 + str2")
                                 .withPriority(30);

} // namespace

CZANToOperator::CZANToOperator() : CZANRowT(toRow) {}

CZANConcatOperator::CZANConcatOperator() : CZANRowT(concatRow) {}
