#include "ZANConditionalFunctions.h"

#include "functions/ZANOverloadRows.h"
#include "values/ZANListData.h"

#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoText.h>

#include <iterator>
#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// The data types, by the letters the class names carry.
constexpr unsigned char I = dt::Integer;
constexpr unsigned char Int64 = dt::Int64;
constexpr unsigned char UInt64 = dt::UInt64;
constexpr unsigned char F = dt::Float;
constexpr unsigned char S = dt::String;
constexpr unsigned char Blob = dt::Blob;
constexpr unsigned char B = dt::Boolean;
constexpr unsigned char D = dt::DateTime;
// The result type of the Blob list IIF: an id with no value class, so that creating its result
// raises "Data type [28] has not been registered".
constexpr unsigned char BlobList = 28;

constexpr bool isListType(unsigned char type)
{
    return (type >= dt::IntegerList && type <= dt::GUIDList) || type == dt::UInt64List;
}

// The items of source into result, each read with the getter of the list type Type; an invalid
// item leaves result an empty, invalid list.
template <unsigned char Type>
void copyList(IZANData* result, IZANNode* source)
{
    const KoComPtr<IZANListData> to = KoComPtr<IZANData>(result).query<IZANListData>();
    const KoComPtr<IZANData> value(source->data(), true);
    const KoComPtr<IZANListData> from = value ? value.query<IZANListData>() : KoComPtr<IZANListData>();
    if (!to)
        return;
    to->clear();
    // Between two engine lists of one class (no item of which is invalid), a copy of the cells.
    CZANCustomListData* own = zanlist::ownList(to.get());
    CZANCustomListData* items = zanlist::ownList(from.get());
    if (own && items && typeid(*own) == typeid(*items)) {
        to->copyFrom(from.get(), 0, from->count());
        return;
    }
    const int32_t count = from ? from->count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (from->invalidValues(i)) {
            // Cleared first: clearing makes the list null, which would drop the invalid flag.
            to->clear();
            result->setIsInvalid(true);
            return;
        }
        if (from->nullValues(i))
            to->add(QVariant());
        else if constexpr (Type == dt::IntegerList)
            to->add(QVariant(int(from->integerValues(i))));
        else if constexpr (Type == dt::Int64List)
            to->add(QVariant(qlonglong(from->int64Values(i))));
        else if constexpr (Type == dt::UInt64List)
            to->add(QVariant(qulonglong(from->uint64Values(i))));
        else if constexpr (Type == dt::FloatList || Type == dt::DateTimeList)
            to->add(QVariant(from->floatValues(i)));
        else if constexpr (Type == dt::StringList)
            to->add(QVariant(from->stringValues(i)));
        else if constexpr (Type == dt::BooleanList)
            to->add(QVariant(from->booleanValues(i)));
        else
            to->add(from->values(i));
    }
}

template <unsigned char Type>
void copyValue(IZANData* result, IZANNode* source)
{
    if constexpr (isListType(Type))
        copyList<Type>(result, source);
    else
        zanCopyAs<Type>(result, source);
}

// Evaluates the chosen parameter into result: invalid makes it invalid, null null.
template <unsigned char R>
void take(IZANNode* chosen, IZANData* result)
{
    chosen->evaluate();
    if (chosen->isInvalid())
        result->setIsInvalid(true);
    else if (chosen->isNull())
        result->setIsNull(true);
    else
        copyValue<R>(result, chosen);
}

// Whether two evaluated, non-null values are equal as the compare type C. Texts ignore case;
// with a Blob result they are compared as their variants' bytes.
template <unsigned char C, unsigned char R>
bool candidateEquals(IZANNode* value, IZANNode* candidate)
{
    if constexpr (C == I)
        return value->asInteger() == candidate->asInteger();
    else if constexpr (C == Int64)
        return value->asInt64() == candidate->asInt64();
    else if constexpr (C == UInt64)
        return value->asUInt64() == candidate->asUInt64();
    else if constexpr (C == F)
        return sameValue(value->asFloat(), candidate->asFloat(), 1e-12);
    else if constexpr (C == D)
        return sameDateTime(value->asFloat(), candidate->asFloat());
    else if constexpr (C == S && R == Blob)
        return sameText(QString::fromUtf8(value->asVariant().toByteArray()),
                        QString::fromUtf8(candidate->asVariant().toByteArray()));
    else if constexpr (C == S)
        return sameText(value->asString(), candidate->asString());
    else
        return value->asBoolean() == candidate->asBoolean();
}

// The (key, value) pairs from position first on, the default last: each key evaluated only
// when those before it did not hold (holds decides), then only the value chosen. An invalid
// key makes the result invalid.
template <unsigned char R, class Holds>
void choose(const ZANCall& call, int first, Holds holds)
{
    IZANData* result = call.result();
    const int count = call.count();
    for (int i = first;; i += 2) {
        if (i == count - 1) {
            take<R>(call.operand(i), result);
            return;
        }
        IZANNode* key = call.operand(i);
        key->evaluate();
        if (key->isInvalid()) {
            result->setIsInvalid(true);
            return;
        }
        if (holds(key)) {
            take<R>(call.operand(i + 1), result);
            return;
        }
    }
}

// IIF: the conditions at even positions before the last; a null condition reads false.
template <unsigned char R>
void iif(const ZANCall& call)
{
    if (call.result() && call.operands().complete() && call.count() >= 3)
        choose<R>(call, 0, [](IZANNode* condition) { return condition->asBoolean(); });
}

// Case: the value, then the candidates at odd positions before the last.
template <unsigned char C, unsigned char R>
void caseOf(const ZANCall& call)
{
    IZANData* result = call.result();
    if (!result || !call.operands().complete() || call.count() < 4)
        return;
    IZANNode* value = call.operand(0);
    value->evaluate();
    if (value->isInvalid()) {
        result->setIsInvalid(true);
        return;
    }
    const bool ansiNulls = call.ansiNulls();
    choose<R>(call, 1, [value, ansiNulls](IZANNode* candidate) {
        const bool valueNull = value->isNull();
        const bool candidateNull = candidate->isNull();
        if (valueNull || candidateNull)
            return !ansiNulls && valueNull && candidateNull;
        return candidateEquals<C, R>(value, candidate);
    });
}

// The parameters as head keys, (key, value) pairs and a default: an odd number after the
// head, at least three. Keys pass as keyType (their conversions count only when
// keysConvert); values and the default as the result type, exactly for a DateTime result.
ZANDataMatchType matchChoices(const ZANMatch& match, int head, unsigned char keyType, bool keysConvert)
{
    const int count = match.count();
    if (count < head + 3 || (count - head) % 2 == 0)
        return dmtNoMatch;
    const unsigned char valueType = match.row().resultType;
    const bool exactValues = valueType == dt::DateTime;
    ZANDataMatchType answer = dmtExact;
    for (int i = 0; i < count; ++i) {
        const bool key = i < head || ((i - head) % 2 == 0 && i < count - 1);
        const ZANDataMatchType one = match.to(i, key ? keyType : valueType);
        if (one == dmtNoMatch || (!key && exactValues && one != dmtExact))
            return dmtNoMatch;
        if (one == dmtConvertible && (!key || keysConvert))
            answer = dmtConvertible;
    }
    return answer;
}

// IIF: conditions Boolean; their conversions do not make the answer convertible.
ZANDataMatchType matchIIF(const ZANMatch& match)
{
    return matchChoices(match, 0, dt::Boolean, false);
}

// Case: the value and the candidates as the declared compare type.
ZANDataMatchType matchCase(const ZANMatch& match)
{
    return matchChoices(match, 1, match.declared(0), true);
}

constexpr const char* iifDescription =
    "if function (iFF (Boolean, ItemA, ItemB)), as iFF (BooleanA, ItemA, BooleanB, ItemB, ItemC) returns the first "
    "item to True behind Bool value, otherwise return the default ItemC";
constexpr const char* iifGeneric =
    "Condition1: Boolean-logic expressions 1, ItemA: SomeType-value of 1, ItemB: SomeType-default values ??....";

constexpr ZANRow logicalFunction(const char* name, ZANBody body, const char* description, const char* proposal)
{
    return ZANRow(name, body).inCatalog("Logical Functions").describedAs(description).proposing(proposal);
}

template <unsigned char R>
constexpr ZANRow iifRow(const char* proposal)
{
    return logicalFunction("IIF", zanInBatchAs(zanOwnBody(&iif<R>), ZANBatchRole::choice), iifDescription, proposal)
        .returning(R)
        .matching(matchIIF)
        .shownAs("Boolean, %R[, Boolean, %R]..., %R");
}

template <unsigned char C, unsigned char R>
constexpr ZANRow caseRow()
{
    return logicalFunction(
               "Case", zanInBatchAs(zanOwnBody(&caseOf<C, R>), ZANBatchRole::caseChoice),
               "The case function (case (condition, condition 1, value 1, default value), if condition equals "
               "condition 1, return value 1 otherwise returns default value)",
               "Condtion: SomeType-condition, Condtion1: SomeType-condition 1, Item1: SomeType-value 1, Condtion2: "
               "SomeType-condition 2,value 2.....,ItemN: SomeType-default value")
        .taking(C)
        .returning(R)
        .matching(matchCase)
        .shownAs("%0, %0, %R[, %0, %R]..., %R");
}

bool isSubStr(KoString part, KoString text)
{
    return containsText(text, part);
}

bool containText(KoString text, KoString part)
{
    return containsText(text, part);
}

// One row per ZANConditionalOverload, each beside its enumerator.
using O = ZANConditionalOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::iifI, iifRow<I>(iifGeneric)},
    {O::iifInt64, iifRow<Int64>(iifGeneric)},
    {O::iifUInt64, iifRow<UInt64>(iifGeneric)},
    {O::iifF, iifRow<F>("Condition1: Boolean, Value1: Float, ValueN: Float")},
    {O::iifS, iifRow<S>("Condition1: Boolean, Value1: string, ValueN: string")},
    {O::iifBlob, iifRow<Blob>("Condition1: Boolean, Value1: blob, ValueN: blob")},
    {O::iifB, iifRow<B>("Condition1: Boolean, Value1: Boolean, ValueN: Boolean")},
    {O::iifD, iifRow<D>("Condition1: Boolean, Value1: DateTime, ValueN: DateTime")},
    {O::iifListI, iifRow<dt::IntegerList>("")},
    {O::iifListInt64, iifRow<dt::Int64List>("")},
    {O::iifListUInt64, iifRow<dt::UInt64List>("")},
    {O::iifListF, iifRow<dt::FloatList>("")},
    {O::iifListD, iifRow<dt::DateTimeList>("")},
    {O::iifListS, iifRow<dt::StringList>("")},
    {O::iifListBlob, iifRow<BlobList>("")},
    {O::iifListB, iifRow<dt::BooleanList>("")},
    {O::caseII, caseRow<I, I>()},
    {O::caseFI, caseRow<F, I>()},
    {O::caseSI, caseRow<S, I>()},
    {O::caseBI, caseRow<B, I>()},
    {O::caseDI, caseRow<D, I>()},
    {O::caseInt64Int64, caseRow<Int64, Int64>()},
    {O::caseFInt64, caseRow<F, Int64>()},
    {O::caseSInt64, caseRow<S, Int64>()},
    {O::caseBInt64, caseRow<B, Int64>()},
    {O::caseDInt64, caseRow<D, Int64>()},
    {O::caseUInt64UInt64, caseRow<UInt64, UInt64>()},
    {O::caseFUInt64, caseRow<F, UInt64>()},
    {O::caseSUInt64, caseRow<S, UInt64>()},
    {O::caseBUInt64, caseRow<B, UInt64>()},
    {O::caseDUInt64, caseRow<D, UInt64>()},
    {O::caseIF, caseRow<I, F>()},
    {O::caseInt64F, caseRow<Int64, F>()},
    {O::caseUInt64F, caseRow<UInt64, F>()},
    {O::caseFF, caseRow<F, F>()},
    {O::caseSF, caseRow<S, F>()},
    {O::caseBF, caseRow<B, F>()},
    {O::caseDF, caseRow<D, F>()},
    {O::caseID, caseRow<I, D>()},
    {O::caseInt64D, caseRow<Int64, D>()},
    {O::caseUInt64D, caseRow<UInt64, D>()},
    {O::caseFD, caseRow<F, D>()},
    {O::caseSD, caseRow<S, D>()},
    {O::caseBD, caseRow<B, D>()},
    {O::caseDD, caseRow<D, D>()},
    {O::caseIS, caseRow<I, S>()},
    {O::caseInt64S, caseRow<Int64, S>()},
    {O::caseUInt64S, caseRow<UInt64, S>()},
    {O::caseFS, caseRow<F, S>()},
    {O::caseSS, caseRow<S, S>()},
    {O::caseBS, caseRow<B, S>()},
    {O::caseDS, caseRow<D, S>()},
    {O::caseIBlob, caseRow<I, Blob>()},
    {O::caseInt64Blob, caseRow<Int64, Blob>()},
    {O::caseUInt64Blob, caseRow<UInt64, Blob>()},
    {O::caseFBlob, caseRow<F, Blob>()},
    {O::caseSBlob, caseRow<S, Blob>()},
    {O::caseBBlob, caseRow<B, Blob>()},
    {O::caseDBlob, caseRow<D, Blob>()},
    {O::caseIB, caseRow<I, B>()},
    {O::caseInt64B, caseRow<Int64, B>()},
    {O::caseUInt64B, caseRow<UInt64, B>()},
    {O::caseFB, caseRow<F, B>()},
    {O::caseSB, caseRow<S, B>()},
    {O::caseBB, caseRow<B, B>()},
    {O::caseDB, caseRow<D, B>()},
    {O::isSubStr,
     logicalFunction("IsSubStr", zanTyped<&isSubStr>(), "Determine whether a string is a substring of another string",
                     "subStr: KoString-sub string, str: KoString-source string")},
    {O::containText,
     logicalFunction("ContainText", zanTyped<&containText>(), "To determine whether a string contains another string",
                     "str: KoString-source, subStr: KoString-sub")},
};

ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANConditionalOverload which)
{
    return zanRowIn(rows, which);
}
