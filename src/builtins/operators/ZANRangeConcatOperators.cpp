#include "ZANRangeConcatOperators.h"

#include <algorithm>

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include "values/ZANListData.h"
#include "values/ZANScalarData.h"

#include <cstdint>

namespace {

namespace dt = ZANDataTypes;

} // namespace

int32_t zanRangeBound(IZANNode* node)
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

namespace {

void checkRangeSize(const ZANCall& call, int64_t count)
{
    if (count > call.maxListItems())
        zanErrorFmt(getZANEnginei18nStr("The range of %s items is too large"), KoString::number(count));
}

void rangeBody(const ZANCall& call)
{
    const int32_t first = zanRangeBound(call.operand(0));
    const int32_t last = zanRangeBound(call.operand(1));
    // Counted in 64 bits, so that a range ending at the largest Integer stops there.
    const int64_t count = int64_t(last) - int64_t(first) + 1;
    // The engine's own list: the cells made in one run.
    if (CZANIntegerListData* own = CZANIntegerListData::exactly(call.result())) {
        checkRangeSize(call, count);
        own->clear();
        own->appendCells(static_cast<int32_t>(std::max<int64_t>(count, 0)), [first](int32_t i, int32_t& cell) {
            cell = static_cast<int32_t>(int64_t(first) + i);
            return true;
        });
        return;
    }
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(call.result()).query<IZANListData>();
    if (!list)
        zanErrorFmt(getVUNi18nStr("Fail to implement method[%s]"), QStringLiteral("add"));
    checkRangeSize(call, count);
    list->clear();
    for (int64_t i = first; i <= last; ++i)
        list->add(QVariant(static_cast<int>(i)));
}

// The left operand's value when the operand is itself a concatenation bound to this operator
// (a chain a + b + c + ...), whose text is taken over rather than copied, its own value left
// null: each link appends in place, so a chain costs time and memory linear in its result.
CZANStringData* chainLink(IZANNode* left, CZANFunctionBase& function)
{
    if (left->nodeType() != ntBinaryOperator)
        return nullptr;
    auto* self = static_cast<IZANBinaryOperator*>(static_cast<CZANCustomBinaryOperator*>(&function));
    const KoComPtr<IZANBinaryOperatorNode> link = KoComPtr<IZANNode>(left).query<IZANBinaryOperatorNode>();
    if (!link || KoComPtr<IZANBinaryOperator>(link->Operator(), true).get() != self)
        return nullptr;
    const KoComPtr<IZANData> value(left->data(), true);
    return dynamic_cast<CZANStringData*>(CZANCustomData::fromInterface(value));
}

void concatBody(const ZANCall& call)
{
    CZANStringData* link = chainLink(call.operand(0), call.function());
    KoString text = link ? link->takeString() : call.operand(0)->asString();
    text += call.operand(1)->asString();
    call.result()->setAsString(text);
}

// The same in a compiled evaluation. A result value of the engine's own class keeps its text's
// storage from one evaluation to the next when nothing else shares it and it is large enough.
void concatPlan(const ZANPlanCall& call)
{
    using Read = zan_detail::PlanRead<KoString>;
    // The left operand is read before the right one, as the body function reads them.
    if (CZANStringData* link = chainLink(call.nodes[0], *call.function)) {
        KoString text = link->takeString();
        text += Read::read(call.operands[1], call.reads[1]);
        call.result->setAsString(text);
        return;
    }
    // The operands' texts read in place where their values are of the engine's own class (no
    // count of shared text changes hands), as asString reads them.
    KoString leftCopy;
    KoString rightCopy;
    const KoString& left = zan_detail::planText(call, 0, leftCopy);
    const KoString& right = zan_detail::planText(call, 1, rightCopy);
    const int size = left.size() + right.size();
    // An operand whose value object is the result's own (a host may give two nodes one value)
    // is read before the result is written, as by the body function.
    const bool shared = call.operands[0] == call.result || call.operands[1] == call.result;
    if (call.resultCode != zrcString || size == 0 || shared) {
        KoString text = left;
        text += right;
        call.result->setAsString(text);
        return;
    }
    // As setAsString with the text: non-empty, so never null.
    KoString& out = ZANPlanAccess::stored(static_cast<CZANStringData&>(*call.result));
    if (!out.isDetached() || out.capacity() < size) {
        out = KoString();
        out.reserve(size + size / 2);
    }
    if (out.size() != size)
        out.resize(size);
    QChar* at = out.data();
    std::copy_n(left.constData(), left.size(), at);
    std::copy_n(right.constData(), right.size(), at + left.size());
    ZANPlanAccess::markSet(*call.result);
}

// Whether row i of a text operand can be joined as UTF-8 bytes (it decodes one for one).
bool joinsAsBytes(const ZANTextOperand& operand, int32_t i, bool constantRoundTrips)
{
    if (operand.isUtf8())
        return zanUtf8Exact(operand.bytes(i), operand.size(i));
    return operand.constant() && constantRoundTrips;
}

// Concatenation over columns: where every row of both operands is UTF-8 that decodes one for
// one (or a constant whose UTF-8 does), the rows are joined as bytes, which spell the joined
// texts; else the texts are joined as the body function joins them.
void concatColumn(const ZANColumnCall& call)
{
    const ZANTextOperand left(call, 0);
    const ZANTextOperand right(call, 1);
    QByteArray constants[2];
    bool roundTrips[2] = {false, false};
    const ZANTextOperand* sides[2] = {&left, &right};
    for (int k = 0; k < 2; ++k) {
        if (sides[k]->constant() && !sides[k]->isUtf8()) {
            roundTrips[k] = zanUtf8RoundTrips(sides[k]->text(0));
            constants[k] = sides[k]->text(0).toUtf8();
        }
    }
    bool byBytes = call.utf8Result && (left.isUtf8() || right.isUtf8());
    for (int32_t i = 0; byBytes && i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        byBytes = joinsAsBytes(left, i, roundTrips[0]) && joinsAsBytes(right, i, roundTrips[1]);
    }
    if (byBytes) {
        std::vector<char>& bytes = *call.utf8Result->bytes;
        int64_t* offsets = call.utf8Result->offsets;
        bytes.clear();
        offsets[0] = 0;
        auto append = [&](const ZANTextOperand& side, int k, int32_t i) {
            if (side.isUtf8())
                bytes.insert(bytes.end(), side.bytes(i), side.bytes(i) + side.size(i));
            else
                bytes.insert(bytes.end(), constants[k].constData(), constants[k].constData() + constants[k].size());
        };
        for (int32_t i = 0; i < call.rows; ++i) {
            if (!call.active || call.active[i]) {
                const size_t before = bytes.size();
                append(left, 0, i);
                append(right, 1, i);
                call.resultNulls[i] = call.textNulls && bytes.size() == before;
            }
            offsets[i + 1] = int64_t(bytes.size());
        }
        call.utf8Result->written = true;
        return;
    }
    auto* out = static_cast<KoString*>(call.result);
    for (int32_t i = 0; i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        KoString text = left.decoded(i);
        text += right.decoded(i);
        call.resultNulls[i] = call.textNulls && text.isEmpty();
        out[i] = std::move(text);
    }
}

constexpr ZANRow toRow = ZANRow("To", zanBody(rangeBody))
                             .inCatalog("List Operators")
                             .describedAs("List of integer range operators, such as 1 To 3 equals List (1,2,3)")
                             .withPriority(50)
                             .taking(dt::Integer, dt::Integer)
                             .returning(dt::IntegerList);

constexpr ZANRow concatRow = ZANRow("+", zanWithColumn(zanJoiningTexts(zanBodyWithPlan(concatBody, concatPlan)),
                                                       &concatColumn, {zlText, zlText}, zlText, true))
                                 .inCatalog("String Operator")
                                 .describedAs("String concatenation operator, such as str1 + str2")
                                 .withPriority(30)
                                 .taking(dt::String, dt::String)
                                 .returning(dt::String);

} // namespace

CZANToOperator::CZANToOperator() : CZANRowT(toRow) {}

CZANConcatOperator::CZANConcatOperator() : CZANRowT(concatRow) {}
