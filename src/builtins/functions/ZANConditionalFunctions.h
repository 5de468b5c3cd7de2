// The conditional functions IIF and Case, and the substring tests IsSubStr and ContainText.
// IIF and Case evaluate their own parameters: the conditions (or candidates) in order up to
// the first that holds, then only the value it chooses, so a value not chosen is never
// evaluated. An overload is one row: IIF of its result type, Case of its compare type and
// result type; the rows are kept in the source.
#pragma once

#include "functions/ZANRows.h"

// The overloads, in registration order: IIF by result type, IIF of lists, Case by result
// type and then compare type (caseSI compares Strings and answers an Integer), IsSubStr,
// ContainText.
enum class ZANConditionalOverload : int {
    iifI, iifInt64, iifUInt64, iifF, iifS, iifBlob, iifB, iifD,
    iifListI, iifListInt64, iifListUInt64, iifListF, iifListD, iifListS, iifListBlob, iifListB,
    caseII, caseFI, caseSI, caseBI, caseDI,
    caseInt64Int64, caseFInt64, caseSInt64, caseBInt64, caseDInt64,
    caseUInt64UInt64, caseFUInt64, caseSUInt64, caseBUInt64, caseDUInt64,
    caseIF, caseInt64F, caseUInt64F, caseFF, caseSF, caseBF, caseDF,
    caseID, caseInt64D, caseUInt64D, caseFD, caseSD, caseBD, caseDD,
    caseIS, caseInt64S, caseUInt64S, caseFS, caseSS, caseBS, caseDS,
    caseIBlob, caseInt64Blob, caseUInt64Blob, caseFBlob, caseSBlob, caseBBlob, caseDBlob,
    caseIB, caseInt64B, caseUInt64B, caseFB, caseSB, caseBB, caseDB,
    isSubStr, containText,
    count
};

const ZANRow& zanRowOf(ZANConditionalOverload which);

// Sets result from the evaluated source with the accessors of the scalar type Type:
// setAsInteger(asInteger()) for Integer, and so on; a DateTime by its day number, a Blob (and
// any other type) by its variant.
template <unsigned char Type>
void zanCopyAs(IZANData* result, IZANNode* source)
{
    namespace dt = ZANDataTypes;
    if constexpr (Type == dt::Integer)
        result->setAsInteger(source->asInteger());
    else if constexpr (Type == dt::Int64)
        result->setAsInt64(source->asInt64());
    else if constexpr (Type == dt::UInt64)
        result->setAsUInt64(source->asUInt64());
    else if constexpr (Type == dt::Float || Type == dt::DateTime)
        result->setAsFloat(source->asFloat());
    else if constexpr (Type == dt::String)
        result->setAsString(source->asString());
    else if constexpr (Type == dt::Boolean)
        result->setAsBoolean(source->asBoolean());
    else
        result->setAsVariant(source->asVariant());
}

// IIF(condition1, value1, ..., default): an odd count of at least three parameters. The
// conditions pass as Boolean, the values and the default as the result type (the DateTime
// result: exactly). A null condition is a false one; an invalid condition, or an invalid
// chosen value, makes the result invalid; a null chosen value makes it null. A list result
// is copied item by item; an invalid item leaves it an empty, invalid list.
class CZANIIFFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// Case(value, candidate1, value1, ..., default): an even count of at least four parameters.
// The value and the candidates pass as the compare type, the values and the default as the
// result type (the DateTime result: exactly). With ANSI nulls off a null value matches the
// null candidates only; with them on a null matches nothing. Texts match ignoring case,
// Floats within 1e-12, DateTimes to the millisecond.
class CZANCaseFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// IsSubStr(subStr, str) and ContainText(str, subStr): whether the one text occurs in the
// other, ignoring case; the empty text occurs nowhere.
class CZANSubStrFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// The overloads by name, in registration order.
using CZANIIFIFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifI>;
using CZANIIFInt64Func = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifInt64>;
using CZANIIFUInt64Func = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifUInt64>;
using CZANIIFFFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifF>;
using CZANIIFSFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifS>;
using CZANIIFBlobFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifBlob>;
using CZANIIFBFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifB>;
using CZANIIFDFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifD>;
using CZANIIFListIFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListI>;
using CZANIIFListInt64Func = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListInt64>;
using CZANIIFListUInt64Func = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListUInt64>;
using CZANIIFListFFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListF>;
using CZANIIFListDFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListD>;
using CZANIIFListSFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListS>;
using CZANIIFListBlobFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListBlob>;
using CZANIIFListBFunc = CZANOverloadT<CZANIIFFunc, ZANConditionalOverload::iifListB>;
using CZANCaseIIFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseII>;
using CZANCaseFIFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFI>;
using CZANCaseSIFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSI>;
using CZANCaseBIFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBI>;
using CZANCaseDIFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDI>;
using CZANCaseInt64Int64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64Int64>;
using CZANCaseFInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFInt64>;
using CZANCaseSInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSInt64>;
using CZANCaseBInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBInt64>;
using CZANCaseDInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDInt64>;
using CZANCaseUInt64UInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64UInt64>;
using CZANCaseFUInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFUInt64>;
using CZANCaseSUInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSUInt64>;
using CZANCaseBUInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBUInt64>;
using CZANCaseDUInt64Func = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDUInt64>;
using CZANCaseIFFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseIF>;
using CZANCaseInt64FFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64F>;
using CZANCaseUInt64FFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64F>;
using CZANCaseFFFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFF>;
using CZANCaseSFFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSF>;
using CZANCaseBFFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBF>;
using CZANCaseDFFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDF>;
using CZANCaseIDFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseID>;
using CZANCaseInt64DFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64D>;
using CZANCaseUInt64DFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64D>;
using CZANCaseFDFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFD>;
using CZANCaseSDFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSD>;
using CZANCaseBDFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBD>;
using CZANCaseDDFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDD>;
using CZANCaseISFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseIS>;
using CZANCaseInt64SFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64S>;
using CZANCaseUInt64SFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64S>;
using CZANCaseFSFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFS>;
using CZANCaseSSFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSS>;
using CZANCaseBSFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBS>;
using CZANCaseDSFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDS>;
using CZANCaseIBlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseIBlob>;
using CZANCaseInt64BlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64Blob>;
using CZANCaseUInt64BlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64Blob>;
using CZANCaseFBlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFBlob>;
using CZANCaseSBlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSBlob>;
using CZANCaseBBlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBBlob>;
using CZANCaseDBlobFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDBlob>;
using CZANCaseIBFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseIB>;
using CZANCaseInt64BFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseInt64B>;
using CZANCaseUInt64BFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseUInt64B>;
using CZANCaseFBFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseFB>;
using CZANCaseSBFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseSB>;
using CZANCaseBBFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseBB>;
using CZANCaseDBFunc = CZANOverloadT<CZANCaseFunc, ZANConditionalOverload::caseDB>;
using CZANIsSubStrFunc = CZANOverloadT<CZANSubStrFunc, ZANConditionalOverload::isSubStr>;
using CZANContainTextFunc = CZANOverloadT<CZANSubStrFunc, ZANConditionalOverload::containText>;
