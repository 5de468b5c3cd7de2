#include "ZANConditionalFunctions.h"

#include <zan/ZANCustomListData.h>
#include <zan/ZANCustomNode.h>
#include <zan/ZANNodeList.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

namespace dt = ZANDataTypes;

namespace {

const char* const iifGenericProposal =
    "Condition1: Boolean-logic expressions 1, ItemA: SomeType-value of 1, ItemB: SomeType-default values ??....";

// What a kind declares: its data type id and the parameter proposal of its IIF overload.
struct KindInfo {
    unsigned char type;
    const char* iifProposal;
};

constexpr KindInfo kindInfo(ZANChoiceKind kind)
{
    switch (kind) {
    case ZANChoiceKind::I:
        return {dt::Integer, iifGenericProposal};
    case ZANChoiceKind::Int64:
        return {dt::Int64, iifGenericProposal};
    case ZANChoiceKind::UInt64:
        return {dt::UInt64, iifGenericProposal};
    case ZANChoiceKind::F:
        return {dt::Float, "Condition1: Boolean, Value1: Float, ValueN: Float"};
    case ZANChoiceKind::S:
        return {dt::String, "Condition1: Boolean, Value1: string, ValueN: string"};
    case ZANChoiceKind::Blob:
        return {dt::Blob, "Condition1: Boolean, Value1: blob, ValueN: blob"};
    case ZANChoiceKind::B:
        return {dt::Boolean, "Condition1: Boolean, Value1: Boolean, ValueN: Boolean"};
    case ZANChoiceKind::D:
        return {dt::DateTime, "Condition1: Boolean, Value1: DateTime, ValueN: DateTime"};
    case ZANChoiceKind::ListI:
        return {dt::IntegerList, ""};
    case ZANChoiceKind::ListInt64:
        return {dt::Int64List, ""};
    case ZANChoiceKind::ListUInt64:
        return {dt::UInt64List, ""};
    case ZANChoiceKind::ListF:
        return {dt::FloatList, ""};
    case ZANChoiceKind::ListD:
        return {dt::DateTimeList, ""};
    case ZANChoiceKind::ListS:
        return {dt::StringList, ""};
    case ZANChoiceKind::ListBlob:
        // An id without a value class: creating a result of it raises.
        return {28, ""};
    case ZANChoiceKind::ListB:
        return {dt::BooleanList, ""};
    }
    return {dt::Unknown, ""};
}

// The items of source into result, read as the list kind K reads them; an invalid item
// leaves result an empty, invalid list.
template <ZANChoiceKind K>
void copyList(CZANCustomData* result, CZANCustomData* source)
{
    auto* to = dynamic_cast<CZANCustomListData*>(result);
    auto* from = dynamic_cast<CZANCustomListData*>(source);
    if (!to)
        return;
    to->clear();
    const int32_t count = from ? from->count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (from->invalidValues(i)) {
            to->clear();
            to->setIsInvalid(true);
            return;
        }
        if (from->nullValues(i)) {
            to->add(QVariant());
            continue;
        }
        switch (K) {
        case ZANChoiceKind::ListI:
            to->add(QVariant(int(from->integerValues(i))));
            break;
        case ZANChoiceKind::ListInt64:
            to->add(QVariant(qlonglong(from->int64Values(i))));
            break;
        case ZANChoiceKind::ListUInt64:
            to->add(QVariant(qulonglong(from->uint64Values(i))));
            break;
        case ZANChoiceKind::ListF:
        case ZANChoiceKind::ListD:
            to->add(QVariant(from->floatValues(i)));
            break;
        case ZANChoiceKind::ListS:
            to->add(QVariant(from->stringValues(i)));
            break;
        case ZANChoiceKind::ListB:
            to->add(QVariant(from->booleanValues(i)));
            break;
        default:
            to->add(from->values(i));
            break;
        }
    }
}

// result set from source with the accessor of the kind K.
template <ZANChoiceKind K>
void copyAs(CZANCustomData* result, CZANCustomData* source)
{
    if (K >= ZANChoiceKind::ListI)
        copyList<K>(result, source);
    else
        zanCopyAs(kindInfo(K).type, result, source);
}

// Whether two non-null values are equal as the compare kind C. ViaVariant: texts compared as
// their variants' bytes (the Blob results of the text compare).
template <ZANChoiceKind C, bool ViaVariant>
bool equalAs(CZANCustomData* a, CZANCustomData* b)
{
    switch (C) {
    case ZANChoiceKind::I:
        return a->asInteger() == b->asInteger();
    case ZANChoiceKind::Int64:
        return a->asInt64() == b->asInt64();
    case ZANChoiceKind::UInt64:
        return a->asUInt64() == b->asUInt64();
    case ZANChoiceKind::F:
        return sameValue(a->asFloat(), b->asFloat(), 1e-12);
    case ZANChoiceKind::D:
        return sameDateTime(a->asFloat(), b->asFloat());
    case ZANChoiceKind::S:
        if (ViaVariant)
            return sameText(QString::fromUtf8(a->asVariant().toByteArray()),
                            QString::fromUtf8(b->asVariant().toByteArray()));
        return sameText(a->asString(), b->asString());
    case ZANChoiceKind::B:
        return a->asBoolean() == b->asBoolean();
    default:
        return false;
    }
}

void evaluate(CZANCustomNode* node)
{
    static_cast<IZANNode*>(node)->evaluate();
}

CZANCustomNode* paramAt(CZANNodeList* params, int32_t index)
{
    return params->itemObjs(index);
}

} // namespace

void zanCopyAs(unsigned char type, CZANCustomData* result, CZANCustomData* source)
{
    switch (type) {
    case dt::Integer:
        result->setAsInteger(source->asInteger());
        break;
    case dt::Int64:
        result->setAsInt64(source->asInt64());
        break;
    case dt::UInt64:
        result->setAsUInt64(source->asUInt64());
        break;
    case dt::Float:
    case dt::DateTime:
        result->setAsFloat(source->asFloat());
        break;
    case dt::String:
        result->setAsString(source->asString());
        break;
    case dt::Boolean:
        result->setAsBoolean(source->asBoolean());
        break;
    default:
        result->setAsVariant(source->asVariant());
        break;
    }
}

// CZANChoiceCustomFunc

KoString CZANChoiceCustomFunc::catalog()
{
    return getZANEnginei18nStr("Logical Functions");
}

void CZANChoiceCustomFunc::takeValue(CZANCustomNode* source, CZANCustomData* result)
{
    evaluate(source);
    if (source->isInvalid())
        result->setIsInvalid(true);
    else if (source->isNull())
        result->setIsNull(true);
    else
        copyValue(result, source);
}

ZANDataMatchType CZANChoiceCustomFunc::matchChoices(int32_t count, CZANNodeList* params, int32_t head,
                                                    unsigned char keyType, bool keysConvert,
                                                    unsigned char valueType, bool exactValues)
{
    if (!params || count < head + 3 || (count - head) % 2 == 0)
        return dmtNoMatch;
    ZANDataMatchType answer = dmtExact;
    for (int32_t i = 0; i < count; ++i) {
        CZANCustomNode* param = paramAt(params, i);
        if (!param)
            return dmtNoMatch;
        const bool key = i < head || ((i - head) % 2 == 0 && i < count - 1);
        const ZANDataMatchType match = matchOne(param->dataType(), key ? keyType : valueType);
        if (match == dmtNoMatch || (!key && exactValues && match != dmtExact))
            return dmtNoMatch;
        if (match == dmtConvertible && (!key || keysConvert))
            answer = dmtConvertible;
    }
    return answer;
}

// IIF

template <ZANChoiceKind R>
KoString CZANIIFFuncT<R>::name()
{
    return QStringLiteral("IIF");
}

template <ZANChoiceKind R>
KoString CZANIIFFuncT<R>::description()
{
    return getZANEnginei18nStr(
        "if function (iFF (Boolean, ItemA, ItemB)), as iFF (BooleanA, ItemA, BooleanB, ItemB, ItemC) returns the "
        "first item to True behind Bool value, otherwise return the default ItemC");
}

template <ZANChoiceKind R>
KoString CZANIIFFuncT<R>::paramProposal()
{
    const char* key = kindInfo(R).iifProposal;
    return *key ? getZANEnginei18nStr(key) : KoString();
}

template <ZANChoiceKind R>
unsigned char CZANIIFFuncT<R>::resultDataType()
{
    return kindInfo(R).type;
}

template <ZANChoiceKind R>
ZANDataMatchType CZANIIFFuncT<R>::matchParamObj(int32_t count, CZANNodeList* params)
{
    return matchChoices(count, params, 0, dt::Boolean, false, kindInfo(R).type, R == ZANChoiceKind::D);
}

template <ZANChoiceKind R>
void CZANIIFFuncT<R>::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    if (!params || !result || count < 3)
        return;
    // Conditions from the first on, each evaluated only when the ones before it were false;
    // a null condition is a false one.
    for (int32_t i = 0;; i += 2) {
        if (i == count - 1) {
            takeValue(paramAt(params, i), result);
            return;
        }
        CZANCustomNode* condition = paramAt(params, i);
        evaluate(condition);
        if (condition->isInvalid()) {
            result->setIsInvalid(true);
            return;
        }
        if (condition->asBoolean()) {
            takeValue(paramAt(params, i + 1), result);
            return;
        }
    }
}

template <ZANChoiceKind R>
void CZANIIFFuncT<R>::copyValue(CZANCustomData* result, CZANCustomNode* source)
{
    copyAs<R>(result, source->dataObj());
}

// Case

template <ZANChoiceKind C, ZANChoiceKind R>
KoString CZANCaseFuncT<C, R>::name()
{
    return QStringLiteral("Case");
}

template <ZANChoiceKind C, ZANChoiceKind R>
KoString CZANCaseFuncT<C, R>::description()
{
    return getZANEnginei18nStr("The case function (case (condition, condition 1, value 1, default value), if condition "
                               "equals condition 1, return value 1 otherwise returns default value)");
}

template <ZANChoiceKind C, ZANChoiceKind R>
KoString CZANCaseFuncT<C, R>::paramProposal()
{
    return getZANEnginei18nStr("Condtion: SomeType-condition, Condtion1: SomeType-condition 1, Item1: SomeType-value 1, "
                               "Condtion2: SomeType-condition 2,value 2.....,ItemN: SomeType-default value");
}

template <ZANChoiceKind C, ZANChoiceKind R>
unsigned char CZANCaseFuncT<C, R>::resultDataType()
{
    return kindInfo(R).type;
}

template <ZANChoiceKind C, ZANChoiceKind R>
unsigned char CZANCaseFuncT<C, R>::compareType()
{
    return kindInfo(C).type;
}

template <ZANChoiceKind C, ZANChoiceKind R>
ZANDataMatchType CZANCaseFuncT<C, R>::matchParamObj(int32_t count, CZANNodeList* params)
{
    return matchChoices(count, params, 1, compareType(), true, kindInfo(R).type, R == ZANChoiceKind::D);
}

template <ZANChoiceKind C, ZANChoiceKind R>
bool CZANCaseFuncT<C, R>::candidateEquals(CZANCustomNode* value, CZANCustomNode* candidate)
{
    return equalAs<C, R == ZANChoiceKind::Blob>(value->dataObj(), candidate->dataObj());
}

template <ZANChoiceKind C, ZANChoiceKind R>
bool CZANCaseFuncT<C, R>::matches(CZANCustomNode* value, CZANCustomNode* candidate)
{
    const bool valueNull = value->isNull();
    const bool candidateNull = candidate->isNull();
    if (valueNull || candidateNull)
        return !checkAnsiNulls() && valueNull && candidateNull;
    return candidateEquals(value, candidate);
}

template <ZANChoiceKind C, ZANChoiceKind R>
void CZANCaseFuncT<C, R>::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    if (!params || !result || count < 4)
        return;
    CZANCustomNode* value = paramAt(params, 0);
    evaluate(value);
    if (value->isInvalid()) {
        result->setIsInvalid(true);
        return;
    }
    // Candidates from the first on, each evaluated only when the ones before it did not match.
    for (int32_t i = 1;; i += 2) {
        if (i == count - 1) {
            takeValue(paramAt(params, i), result);
            return;
        }
        CZANCustomNode* candidate = paramAt(params, i);
        evaluate(candidate);
        if (candidate->isInvalid()) {
            result->setIsInvalid(true);
            return;
        }
        if (matches(value, candidate)) {
            takeValue(paramAt(params, i + 1), result);
            return;
        }
    }
}

template <ZANChoiceKind C, ZANChoiceKind R>
void CZANCaseFuncT<C, R>::copyValue(CZANCustomData* result, CZANCustomNode* source)
{
    copyAs<R>(result, source->dataObj());
}

// IsSubStr, ContainText

template <bool SubFirst>
KoString CZANSubStrFuncT<SubFirst>::name()
{
    return SubFirst ? QStringLiteral("IsSubStr") : QStringLiteral("ContainText");
}

template <bool SubFirst>
KoString CZANSubStrFuncT<SubFirst>::catalog()
{
    return getZANEnginei18nStr("Logical Functions");
}

template <bool SubFirst>
KoString CZANSubStrFuncT<SubFirst>::description()
{
    return getZANEnginei18nStr(SubFirst ? "Determine whether a string is a substring of another string"
                                        : "To determine whether a string contains another string");
}

template <bool SubFirst>
KoString CZANSubStrFuncT<SubFirst>::paramProposal()
{
    return getZANEnginei18nStr(SubFirst ? "subStr: KoString-sub string, str: KoString-source string"
                                        : "str: KoString-source, subStr: KoString-sub");
}

template <bool SubFirst>
unsigned char CZANSubStrFuncT<SubFirst>::resultDataType()
{
    return dt::Boolean;
}

template <bool SubFirst>
ZANDataMatchType CZANSubStrFuncT<SubFirst>::matchParamObj(int32_t count, CZANNodeList* params)
{
    return doMatchParams({dt::String, dt::String}, count, params);
}

template <bool SubFirst>
void CZANSubStrFuncT<SubFirst>::executeExcludeParamsObj(int32_t, CZANNodeList* params, CZANCustomData* result)
{
    const KoString first = paramAt(params, 0)->asString();
    const KoString second = paramAt(params, 1)->asString();
    result->setAsBoolean(SubFirst ? containsText(second, first) : containsText(first, second));
}

template class CZANIIFFuncT<ZANChoiceKind::I>;
template class CZANIIFFuncT<ZANChoiceKind::Int64>;
template class CZANIIFFuncT<ZANChoiceKind::UInt64>;
template class CZANIIFFuncT<ZANChoiceKind::F>;
template class CZANIIFFuncT<ZANChoiceKind::S>;
template class CZANIIFFuncT<ZANChoiceKind::Blob>;
template class CZANIIFFuncT<ZANChoiceKind::B>;
template class CZANIIFFuncT<ZANChoiceKind::D>;
template class CZANIIFFuncT<ZANChoiceKind::ListI>;
template class CZANIIFFuncT<ZANChoiceKind::ListInt64>;
template class CZANIIFFuncT<ZANChoiceKind::ListUInt64>;
template class CZANIIFFuncT<ZANChoiceKind::ListF>;
template class CZANIIFFuncT<ZANChoiceKind::ListD>;
template class CZANIIFFuncT<ZANChoiceKind::ListS>;
template class CZANIIFFuncT<ZANChoiceKind::ListBlob>;
template class CZANIIFFuncT<ZANChoiceKind::ListB>;

// Every Case overload: the compare kinds of each result kind.
#define ZAN_CASE_SHORT(R)                                                                          \
    template class CZANCaseFuncT<ZANChoiceKind::R, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::R>;
#define ZAN_CASE_FULL(R)                                                                           \
    template class CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::R>;                         \
    template class CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::R>;                        \
    template class CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::R>;                             \
    template class CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::R>;
ZAN_CASE_SHORT(I)
ZAN_CASE_SHORT(Int64)
ZAN_CASE_SHORT(UInt64)
ZAN_CASE_FULL(F)
ZAN_CASE_FULL(D)
ZAN_CASE_FULL(S)
ZAN_CASE_FULL(Blob)
ZAN_CASE_FULL(B)
#undef ZAN_CASE_FULL
#undef ZAN_CASE_SHORT

template class CZANSubStrFuncT<true>;
template class CZANSubStrFuncT<false>;
