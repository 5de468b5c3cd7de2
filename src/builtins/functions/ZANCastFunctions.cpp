#include "ZANCastFunctions.h"
#include "ZANConditionalFunctions.h"

#include <zan/ZANCustomNode.h>
#include <zan/ZANException.h>
#include <zan/ZANNodeList.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoMath.h>
#include <zan/common/KoText.h>

namespace dt = ZANDataTypes;

namespace {

// What each cast kind names: its data type, the type cast's name and description key, the
// length cast's, and the Coalesce proposal (literal text, except where translated).
struct CastInfo {
    unsigned char type;
    const char* typeCast;
    const char* typeCastKey;
    const char* lengthCast;
    const char* lengthCastKey;
    bool takesLength;
    const char* coalesceProposal;
    bool coalesceProposalTranslated;
};

constexpr CastInfo castInfo(ZANCastKind kind)
{
    switch (kind) {
    case ZANCastKind::I:
        return {dt::Integer, "Integer", "Cast to Integer type value function", "CastInteger",
                "Cast to Integer type value functions, such as castIngeter (100,1) is equal to n: byte = 100", true,
                "item1: Integer, item2: Integer, ...", false};
    case ZANCastKind::Int64:
        return {dt::Int64, "Int64", "Cast to Int64 type value function", "CastInt64",
                "Type cast to Int64 value functions, such as castInt64 (100,1) equal to n: byte = 100", true,
                "item1: Int64, item2: Int64, ...", false};
    case ZANCastKind::UInt64:
        return {dt::UInt64, "UInt64", "Cast to UInt64 type value function", "CastUInt64",
                "Cast UInt64 type value functions, such as castUInt64 (100,1) equal to n: byte = 100", true,
                "item1: UInt64, item2: UInt64, ...", false};
    case ZANCastKind::F:
        return {dt::Float, "Float", "Cast to Float type value function", "CastFloat",
                "Cast Float type value function, parameter length-Specifies the number of decimal places, or not to "
                "add",
                true, "item1: Float, item2: Float, ...", false};
    case ZANCastKind::S:
        return {dt::String, "String", "Cast to String type value function", "CastString",
                "Cast to the String type value function, parameter length-Specifies the length of the string to "
                "convert, or not to add",
                true, "item1: string, item2: string, ...", false};
    case ZANCastKind::B:
        return {dt::Boolean, "Boolean", "Cast to Boolean type value function", "CastBoolean", "Cast Boolean Function",
                false, "item1: Boolean, item2: Boolean, ...", false};
    case ZANCastKind::D:
        return {dt::DateTime, "DateTime", "Cast to DateTime type value function", "CastDateTime",
                "Cast as DateTime type value function", false, "item1: SomeType", true};
    }
    return {};
}

const char* const someTypeProposal = "value: SomeType";

CZANCustomNode* paramAt(CZANNodeList* params, int32_t index)
{
    return params->itemObjs(index);
}

void evaluate(CZANCustomNode* node)
{
    static_cast<IZANNode*>(node)->evaluate();
}

// Evaluates parameters 0 to count - 1 in order; answers the first invalid one, else null.
CZANCustomNode* firstInvalidAfterEvaluating(int32_t count, CZANNodeList* params)
{
    for (int32_t i = 0; i < count; ++i) {
        CZANCustomNode* param = paramAt(params, i);
        evaluate(param);
        if (param->isInvalid())
            return param;
    }
    return nullptr;
}

// The length error: the length is the code, and the message is not translated.
[[noreturn]] void lengthError(int32_t length)
{
    zanErrorFmt(QString::fromUtf8("非法整数长度[%d]"), int(length), int(length));
}

// value cut to its low bytes: length 0 and 4 keep it (64-bit values: 4 keeps the low 32 bits),
// 1 and 2 keep the low 8 and 16 bits; any other raises.
template <class T>
T cutToLength(T value, int64_t length, bool wide)
{
    switch (length) {
    case 0:
        return value;
    case 1:
        return static_cast<T>(static_cast<uint64_t>(value) & 0xFFu);
    case 2:
        return static_cast<T>(static_cast<uint64_t>(value) & 0xFFFFu);
    case 4:
        return wide ? static_cast<T>(static_cast<uint64_t>(value) & 0xFFFFFFFFu) : value;
    default:
        lengthError(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(length))));
    }
}

} // namespace

KoString CZANCastCatalogFunc::catalog()
{
    return getZANEnginei18nStr("Function catalog missing");
}

// IsNull, IsInvalid

template <bool Invalid>
KoString CZANNullTestFuncT<Invalid>::name()
{
    return Invalid ? QStringLiteral("IsInvalid") : QStringLiteral("IsNull");
}

template <bool Invalid>
KoString CZANNullTestFuncT<Invalid>::description()
{
    return getZANEnginei18nStr(Invalid ? "The return value of illegal signs" : "The return value is an empty tag");
}

template <bool Invalid>
KoString CZANNullTestFuncT<Invalid>::paramProposal()
{
    return getZANEnginei18nStr(someTypeProposal);
}

template <bool Invalid>
unsigned char CZANNullTestFuncT<Invalid>::resultDataType()
{
    return dt::Boolean;
}

template <bool Invalid>
ZANDataMatchType CZANNullTestFuncT<Invalid>::matchParamObj(int32_t count, CZANNodeList*)
{
    return count == 1 ? dmtExact : dmtNoMatch;
}

template <bool Invalid>
void CZANNullTestFuncT<Invalid>::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    if (count != 1 || !params || !result)
        return;
    CZANCustomNode* operand = paramAt(params, 0);
    evaluate(operand);
    if (Invalid)
        result->setAsBoolean(operand->isInvalid());
    else if (operand->isInvalid())
        result->setIsInvalid(true);
    else
        result->setAsBoolean(operand->isNull());
}

// Dummy

KoString CZANDummyFunc::name()
{
    return QStringLiteral("Dummy");
}

KoString CZANDummyFunc::description()
{
    return getZANEnginei18nStr("Dummy function");
}

KoString CZANDummyFunc::paramProposal()
{
    return getZANEnginei18nStr("param1: SomeType");
}

unsigned char CZANDummyFunc::resultDataType()
{
    return dt::String;
}

ZANDataMatchType CZANDummyFunc::matchParamObj(int32_t, CZANNodeList*)
{
    return dmtExact;
}

void CZANDummyFunc::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData*)
{
    for (int32_t i = 0; params && i < count; ++i)
        evaluate(paramAt(params, i));
}

// Type casts

KoString CZANTypeCastCustomFunc::paramProposal()
{
    return getZANEnginei18nStr(someTypeProposal);
}

ZANDataMatchType CZANTypeCastCustomFunc::matchParamObj(int32_t count, CZANNodeList*)
{
    return count == 1 ? dmtExact : dmtNoMatch;
}

void CZANTypeCastCustomFunc::executeExcludeParamsObj(int32_t, CZANNodeList* params, CZANCustomData* result)
{
    CZANCustomData* operand = paramAt(params, 0)->dataObj();
    zanCopyAs(resultDataType(), result, operand);
    // Also over the String's own rule that the empty text is null.
    result->setIsNull(operand->isNull());
}

template <ZANCastKind K>
KoString CZANTypeCastFuncT<K>::name()
{
    return QLatin1String(castInfo(K).typeCast);
}

template <ZANCastKind K>
KoString CZANTypeCastFuncT<K>::description()
{
    return getZANEnginei18nStr(castInfo(K).typeCastKey);
}

template <ZANCastKind K>
unsigned char CZANTypeCastFuncT<K>::resultDataType()
{
    return castInfo(K).type;
}

// Coalesce

KoString CZANCoalesceFunc::name()
{
    return QStringLiteral("Coalesce");
}

KoString CZANCoalesceFunc::description()
{
    return getZANEnginei18nStr(
        "Returns the first non-null parameter of the function, the parameter type should be consistent");
}

ZANDataMatchType CZANCoalesceFunc::matchParamObj(int32_t count, CZANNodeList* params)
{
    if (count < 1 || !params)
        return dmtNoMatch;
    const unsigned char type = resultDataType();
    ZANDataMatchType answer = dmtExact;
    for (int32_t i = 0; i < count; ++i) {
        CZANCustomNode* param = paramAt(params, i);
        const ZANDataMatchType match = param ? matchOne(param->dataType(), type) : dmtNoMatch;
        if (match == dmtNoMatch)
            return dmtNoMatch;
        if (match == dmtConvertible)
            answer = dmtConvertible;
    }
    return answer;
}

void CZANCoalesceFunc::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    if (!params || !result)
        return;
    if (firstInvalidAfterEvaluating(count, params)) {
        result->setIsInvalid(true);
        return;
    }
    result->setIsNull(true);
    for (int32_t i = 0; i < count; ++i) {
        CZANCustomNode* param = paramAt(params, i);
        if (!param->isNull()) {
            result->setAsVariant(param->dataObj()->asVariant());
            return;
        }
    }
}

template <ZANCastKind K>
KoString CZANCoalesceFuncT<K>::paramProposal()
{
    const CastInfo info = castInfo(K);
    return info.coalesceProposalTranslated ? getZANEnginei18nStr(info.coalesceProposal)
                                           : QString::fromLatin1(info.coalesceProposal);
}

template <ZANCastKind K>
unsigned char CZANCoalesceFuncT<K>::resultDataType()
{
    return castInfo(K).type;
}

// Length casts

bool CZANCastFunc::checkAnsiNulls()
{
    return false;
}

KoString CZANCastFunc::paramProposal()
{
    return getZANEnginei18nStr(someTypeProposal);
}

void CZANCastFunc::executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    if (paramAt(params, 0)->isNull())
        result->setIsNull(true);
    else
        castValue(count, params, result);
}

template <ZANCastKind K>
KoString CZANCastFuncT<K>::name()
{
    return QLatin1String(castInfo(K).lengthCast);
}

template <ZANCastKind K>
KoString CZANCastFuncT<K>::description()
{
    return getZANEnginei18nStr(castInfo(K).lengthCastKey);
}

template <ZANCastKind K>
unsigned char CZANCastFuncT<K>::resultDataType()
{
    return castInfo(K).type;
}

template <ZANCastKind K>
ZANDataMatchType CZANCastFuncT<K>::matchParamObj(int32_t count, CZANNodeList* params)
{
    if (count == 1)
        return dmtExact;
    if (count == 2 && castInfo(K).takesLength && params && paramAt(params, 1)
        && paramAt(params, 1)->dataType() == dt::Integer)
        return dmtExact;
    return dmtNoMatch;
}

template <ZANCastKind K>
void CZANCastFuncT<K>::castValue(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    CZANCustomNode* value = paramAt(params, 0);
    CZANCustomNode* length = count == 2 && !paramAt(params, 1)->isNull() ? paramAt(params, 1) : nullptr;
    switch (K) {
    case ZANCastKind::I:
        result->setAsInteger(value->asInteger());
        if (length)
            result->setAsInteger(cutToLength<int32_t>(result->asInteger(), length->asInteger(), false));
        break;
    case ZANCastKind::Int64:
        result->setAsInt64(value->asInt64());
        if (length)
            result->setAsInt64(cutToLength<int64_t>(result->asInt64(), length->asInt64(), true));
        break;
    case ZANCastKind::UInt64:
        result->setAsUInt64(value->asUInt64());
        if (length)
            result->setAsUInt64(cutToLength<uint64_t>(result->asUInt64(), int64_t(length->asUInt64()), true));
        break;
    case ZANCastKind::F:
        result->setAsFloat(length ? fRound(value->asFloat(), length->asInteger(), 1e-12) : value->asFloat());
        break;
    case ZANCastKind::S:
        result->setAsString(length ? copy(value->asString(), 0, length->asInteger()) : value->asString());
        break;
    case ZANCastKind::B:
        result->setAsBoolean(value->asBoolean());
        break;
    case ZANCastKind::D:
        result->setAsFloat(value->asFloat());
        break;
    }
}

template class CZANNullTestFuncT<false>;
template class CZANNullTestFuncT<true>;
template class CZANTypeCastFuncT<ZANCastKind::I>;
template class CZANTypeCastFuncT<ZANCastKind::Int64>;
template class CZANTypeCastFuncT<ZANCastKind::UInt64>;
template class CZANTypeCastFuncT<ZANCastKind::F>;
template class CZANTypeCastFuncT<ZANCastKind::S>;
template class CZANTypeCastFuncT<ZANCastKind::B>;
template class CZANTypeCastFuncT<ZANCastKind::D>;
template class CZANCoalesceFuncT<ZANCastKind::I>;
template class CZANCoalesceFuncT<ZANCastKind::Int64>;
template class CZANCoalesceFuncT<ZANCastKind::UInt64>;
template class CZANCoalesceFuncT<ZANCastKind::F>;
template class CZANCoalesceFuncT<ZANCastKind::S>;
template class CZANCoalesceFuncT<ZANCastKind::B>;
template class CZANCoalesceFuncT<ZANCastKind::D>;
template class CZANCastFuncT<ZANCastKind::I>;
template class CZANCastFuncT<ZANCastKind::Int64>;
template class CZANCastFuncT<ZANCastKind::UInt64>;
template class CZANCastFuncT<ZANCastKind::F>;
template class CZANCastFuncT<ZANCastKind::S>;
template class CZANCastFuncT<ZANCastKind::B>;
template class CZANCastFuncT<ZANCastKind::D>;
