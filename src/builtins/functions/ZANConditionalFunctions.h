// The conditional functions IIF and Case, and the substring tests IsSubStr and ContainText.
// IIF and Case evaluate their own parameters: conditions (or candidates) up to the first that
// holds, then only the chosen value. An overload is a class template applied to value kinds
// (the result kind, and for Case the compare kind); the kinds are data, kept in the source.
#pragma once

#include <zan/ZANFunctionBase.h>

class CZANCustomNode;

// Sets result from source with the accessors of type: setAsInteger(asInteger()) for Integer,
// and so on; DateTime by its day number (asFloat); any other type by its variant.
void zanCopyAs(unsigned char type, CZANCustomData* result, CZANCustomData* source);

// The kinds a result or a compared value can have, by the letter their classes carry. The
// list kinds are those of the list results of IIF; ListBlob is the type 28, which has no
// value class.
enum class ZANChoiceKind : unsigned char {
    I,
    Int64,
    UInt64,
    F,
    S,
    Blob,
    B,
    D,
    ListI,
    ListInt64,
    ListUInt64,
    ListF,
    ListD,
    ListS,
    ListBlob,
    ListB,
};

// Catalog "Logical Functions" and the step shared by IIF and Case: take a chosen parameter
// into the result.
class CZANChoiceCustomFunc : public CZANCustomFunction {
public:
    KoString catalog() override;

    // Sets result from the evaluated parameter source with the accessor of the result type.
    virtual void copyValue(CZANCustomData* result, CZANCustomNode* source) = 0;

protected:
    // Evaluates source; an invalid one makes result invalid, a null one null; else copyValue.
    void takeValue(CZANCustomNode* source, CZANCustomData* result);
    // Parameters laid out as head keys, then (key, value) pairs, then the default: an odd
    // number of them after the head, at least three. Keys pass as keyType (their conversions
    // count only when keysConvert), values and the default as valueType (only exactly when
    // exactValues). 2 when a counted position converts, else 1; 0 at the first that fails.
    ZANDataMatchType matchChoices(int32_t count, CZANNodeList* params, int32_t head, unsigned char keyType,
                                  bool keysConvert, unsigned char valueType, bool exactValues);
};

// IIF(condition1, value1, ..., default) with the result kind R.
template <ZANChoiceKind R>
class CZANIIFFuncT : public CZANChoiceCustomFunc {
public:
    KoString name() override;
    KoString description() override;
    KoString paramProposal() override;
    unsigned char resultDataType() override;
    // An odd count of at least 3; conditions pass as Boolean, the values and the default as
    // the result type (the DateTime result: exactly).
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
    void copyValue(CZANCustomData* result, CZANCustomNode* source) override;
};

// Case(value, candidate1, value1, ..., default) comparing as the kind C, with the result kind R.
template <ZANChoiceKind C, ZANChoiceKind R>
class CZANCaseFuncT : public CZANChoiceCustomFunc {
public:
    KoString name() override;
    KoString description() override;
    KoString paramProposal() override;
    unsigned char resultDataType() override;
    // An even count of at least 4; the value and candidates pass as C, the values and the
    // default as R (the DateTime result: exactly).
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
    void copyValue(CZANCustomData* result, CZANCustomNode* source) override;
    // The data type the value and the candidates are matched against.
    virtual unsigned char compareType();
    // Whether two evaluated, non-null values are equal as C.
    virtual bool candidateEquals(CZANCustomNode* value, CZANCustomNode* candidate);

private:
    // The null rules of the ANSI-nulls setting, then candidateEquals.
    bool matches(CZANCustomNode* value, CZANCustomNode* candidate);
};

// IsSubStr(subStr, str) and ContainText(str, subStr): whether the one text occurs in the
// other, ignoring case.
template <bool SubFirst>
class CZANSubStrFuncT : public CZANCustomFunction {
public:
    KoString name() override;
    KoString catalog() override;
    KoString description() override;
    KoString paramProposal() override;
    unsigned char resultDataType() override;
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;
};

using CZANIIFIFunc = CZANIIFFuncT<ZANChoiceKind::I>;
using CZANIIFInt64Func = CZANIIFFuncT<ZANChoiceKind::Int64>;
using CZANIIFUInt64Func = CZANIIFFuncT<ZANChoiceKind::UInt64>;
using CZANIIFFFunc = CZANIIFFuncT<ZANChoiceKind::F>;
using CZANIIFSFunc = CZANIIFFuncT<ZANChoiceKind::S>;
using CZANIIFBlobFunc = CZANIIFFuncT<ZANChoiceKind::Blob>;
using CZANIIFBFunc = CZANIIFFuncT<ZANChoiceKind::B>;
using CZANIIFDFunc = CZANIIFFuncT<ZANChoiceKind::D>;
using CZANIIFListIFunc = CZANIIFFuncT<ZANChoiceKind::ListI>;
using CZANIIFListInt64Func = CZANIIFFuncT<ZANChoiceKind::ListInt64>;
using CZANIIFListUInt64Func = CZANIIFFuncT<ZANChoiceKind::ListUInt64>;
using CZANIIFListFFunc = CZANIIFFuncT<ZANChoiceKind::ListF>;
using CZANIIFListDFunc = CZANIIFFuncT<ZANChoiceKind::ListD>;
using CZANIIFListSFunc = CZANIIFFuncT<ZANChoiceKind::ListS>;
using CZANIIFListBlobFunc = CZANIIFFuncT<ZANChoiceKind::ListBlob>;
using CZANIIFListBFunc = CZANIIFFuncT<ZANChoiceKind::ListB>;

// CZANCase<C><R>Func (C the compare kind, R the result kind), in registration order.
using CZANCaseIIFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::I>;
using CZANCaseFIFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::I>;
using CZANCaseSIFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::I>;
using CZANCaseBIFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::I>;
using CZANCaseDIFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::I>;
using CZANCaseInt64Int64Func = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::Int64>;
using CZANCaseFInt64Func = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::Int64>;
using CZANCaseSInt64Func = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::Int64>;
using CZANCaseBInt64Func = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::Int64>;
using CZANCaseDInt64Func = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::Int64>;
using CZANCaseUInt64UInt64Func = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::UInt64>;
using CZANCaseFUInt64Func = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::UInt64>;
using CZANCaseSUInt64Func = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::UInt64>;
using CZANCaseBUInt64Func = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::UInt64>;
using CZANCaseDUInt64Func = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::UInt64>;
using CZANCaseIFFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::F>;
using CZANCaseInt64FFunc = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::F>;
using CZANCaseUInt64FFunc = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::F>;
using CZANCaseFFFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::F>;
using CZANCaseSFFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::F>;
using CZANCaseBFFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::F>;
using CZANCaseDFFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::F>;
using CZANCaseIDFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::D>;
using CZANCaseInt64DFunc = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::D>;
using CZANCaseUInt64DFunc = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::D>;
using CZANCaseFDFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::D>;
using CZANCaseSDFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::D>;
using CZANCaseBDFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::D>;
using CZANCaseDDFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::D>;
using CZANCaseISFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::S>;
using CZANCaseInt64SFunc = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::S>;
using CZANCaseUInt64SFunc = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::S>;
using CZANCaseFSFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::S>;
using CZANCaseSSFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::S>;
using CZANCaseBSFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::S>;
using CZANCaseDSFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::S>;
using CZANCaseIBlobFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::Blob>;
using CZANCaseInt64BlobFunc = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::Blob>;
using CZANCaseUInt64BlobFunc = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::Blob>;
using CZANCaseFBlobFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::Blob>;
using CZANCaseSBlobFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::Blob>;
using CZANCaseBBlobFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::Blob>;
using CZANCaseDBlobFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::Blob>;
using CZANCaseIBFunc = CZANCaseFuncT<ZANChoiceKind::I, ZANChoiceKind::B>;
using CZANCaseInt64BFunc = CZANCaseFuncT<ZANChoiceKind::Int64, ZANChoiceKind::B>;
using CZANCaseUInt64BFunc = CZANCaseFuncT<ZANChoiceKind::UInt64, ZANChoiceKind::B>;
using CZANCaseFBFunc = CZANCaseFuncT<ZANChoiceKind::F, ZANChoiceKind::B>;
using CZANCaseSBFunc = CZANCaseFuncT<ZANChoiceKind::S, ZANChoiceKind::B>;
using CZANCaseBBFunc = CZANCaseFuncT<ZANChoiceKind::B, ZANChoiceKind::B>;
using CZANCaseDBFunc = CZANCaseFuncT<ZANChoiceKind::D, ZANChoiceKind::B>;

using CZANIsSubStrFunc = CZANSubStrFuncT<true>;
using CZANContainTextFunc = CZANSubStrFuncT<false>;
