// The null-tolerant comparisons: NullOrEqual, NullOrNotEqual, NullOrGreaterThan,
// NullOrGreaterEqual, NullOrLessThan, NullOrLessEqual (typed comparisons), NullOrInList,
// NullOrNotInList (an item against a list), NullOrInclude, NullOrNotInclude (a list against an
// item), NullOrIsSubStr and NullOrContainText (substring tests ignoring case).
//
// Every overload answers true when its first parameter is null, false when only the second is,
// and otherwise the typed test of its row; the ANSI-nulls setting changes nothing. An overload
// is one row (kept in the source file); the classes below give each row its class name.
#pragma once

#include <zan/ZANFunctionBase.h>

// The overloads in registration order.
enum class ZANNullOr : unsigned char {
    EqualI, EqualInt64, EqualUInt64, EqualB, EqualF, EqualD, EqualS,
    NotEqualB, NotEqualD, NotEqualF, NotEqualI, NotEqualInt64, NotEqualUInt64, NotEqualS,
    GreaterThanI, GreaterThanInt64, GreaterThanUInt64, GreaterThanF, GreaterThanD,
    GreaterEqualD, GreaterEqualF, GreaterEqualI, GreaterEqualInt64, GreaterEqualUInt64,
    LessThanD, LessThanF, LessThanI, LessThanInt64, LessThanUInt64,
    LessEqualD, LessEqualF, LessEqualI, LessEqualInt64, LessEqualUInt64,
    // Each list name starts with its registered base, which never binds.
    InList, InListI, InListInt64, InListUInt64, InListB, InListF, InListS, InListD,
    NotInList, NotInListB, NotInListD, NotInListF, NotInListI, NotInListInt64, NotInListUInt64, NotInListS,
    Include, IncludeB, IncludeD, IncludeF, IncludeI, IncludeInt64, IncludeUInt64, IncludeS,
    NotInclude, NotIncludeB, NotIncludeD, NotIncludeF, NotIncludeI, NotIncludeInt64, NotIncludeUInt64, NotIncludeS,
    IsSubStr, ContainText,
    count
};

// Base of the family: catalog "Logical Functions", result Boolean, null parameters always
// reach the body (checkAnsiNulls() is false).
class CZANNullOrCustomFunc : public CZANCustomFunction {
public:
    ZANNullOr which() const { return m_which; }

    KoString name() override;
    KoString catalog() override;
    KoString description() override;
    unsigned char resultDataType() override;
    bool checkAnsiNulls() override;
    KoString paramProposal() override;
    // The row's two declared types through the data type center; the list bases match nothing.
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;
    // A null first parameter: true; else a null second one: false; else the row's typed test.
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override;

protected:
    explicit CZANNullOrCustomFunc(ZANNullOr which) : m_which(which) {}

private:
    ZANNullOr m_which;
};

// One overload: Family built for the row Which.
template <class Family, ZANNullOr Which>
class CZANNullOrOverloadT : public Family {
public:
    static constexpr ZANNullOr which = Which;
    CZANNullOrOverloadT() : Family(Which) {}
};

// The per-test bases, one per name, told apart by the name's first row. Those of the typed
// comparisons are never registered themselves.
template <ZANNullOr First>
class CZANNullOrTestFuncT : public CZANNullOrCustomFunc {
protected:
    using CZANNullOrCustomFunc::CZANNullOrCustomFunc;
};
using CZANNullOrEqualFunc = CZANNullOrTestFuncT<ZANNullOr::EqualI>;
using CZANNullOrNotEqualFunc = CZANNullOrTestFuncT<ZANNullOr::NotEqualB>;
using CZANNullOrGreaterThanFunc = CZANNullOrTestFuncT<ZANNullOr::GreaterThanI>;
using CZANNullOrGreaterEqualFunc = CZANNullOrTestFuncT<ZANNullOr::GreaterEqualD>;
using CZANNullOrLessThanFunc = CZANNullOrTestFuncT<ZANNullOr::LessThanD>;
using CZANNullOrLessEqualFunc = CZANNullOrTestFuncT<ZANNullOr::LessEqualD>;

// The list bases are registered themselves: listed under their names with an empty proposal,
// never bound.
template <ZANNullOr Base>
class CZANNullOrListFuncT : public CZANNullOrTestFuncT<Base> {
public:
    CZANNullOrListFuncT() : CZANNullOrTestFuncT<Base>(Base) {}

protected:
    using CZANNullOrTestFuncT<Base>::CZANNullOrTestFuncT;
};
using CZANNullOrInListFunc = CZANNullOrListFuncT<ZANNullOr::InList>;
using CZANNullOrNotInListFunc = CZANNullOrListFuncT<ZANNullOr::NotInList>;
using CZANNullOrIncludeFunc = CZANNullOrListFuncT<ZANNullOr::Include>;
using CZANNullOrNotIncludeFunc = CZANNullOrListFuncT<ZANNullOr::NotInclude>;

// The overloads by name, in registration order.
using CZANNullOrEqualIFunc = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualI>;
using CZANNullOrEqualInt64Func = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualInt64>;
using CZANNullOrEqualUInt64Func = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualUInt64>;
using CZANNullOrEqualBFunc = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualB>;
using CZANNullOrEqualFFunc = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualF>;
using CZANNullOrEqualDFunc = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualD>;
using CZANNullOrEqualSFunc = CZANNullOrOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualS>;
using CZANNullOrNotEqualBFunc = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualB>;
using CZANNullOrNotEqualDFunc = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualD>;
using CZANNullOrNotEqualFFunc = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualF>;
using CZANNullOrNotEqualIFunc = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualI>;
using CZANNullOrNotEqualInt64Func = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualInt64>;
using CZANNullOrNotEqualUInt64Func = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualUInt64>;
using CZANNullOrNotEqualSFunc = CZANNullOrOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualS>;
using CZANNullOrGreaterThanIFunc = CZANNullOrOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanI>;
using CZANNullOrGreaterThanInt64Func = CZANNullOrOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanInt64>;
using CZANNullOrGreaterThanUInt64Func = CZANNullOrOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanUInt64>;
using CZANNullOrGreaterThanFFunc = CZANNullOrOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanF>;
using CZANNullOrGreaterThanDFunc = CZANNullOrOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanD>;
using CZANNullOrGreaterEqualDFunc = CZANNullOrOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualD>;
using CZANNullOrGreaterEqualFFunc = CZANNullOrOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualF>;
using CZANNullOrGreaterEqualIFunc = CZANNullOrOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualI>;
using CZANNullOrGreaterEqualInt64Func = CZANNullOrOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualInt64>;
using CZANNullOrGreaterEqualUInt64Func =
    CZANNullOrOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualUInt64>;
using CZANNullOrLessThanDFunc = CZANNullOrOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanD>;
using CZANNullOrLessThanFFunc = CZANNullOrOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanF>;
using CZANNullOrLessThanIFunc = CZANNullOrOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanI>;
using CZANNullOrLessThanInt64Func = CZANNullOrOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanInt64>;
using CZANNullOrLessThanUInt64Func = CZANNullOrOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanUInt64>;
using CZANNullOrLessEqualDFunc = CZANNullOrOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualD>;
using CZANNullOrLessEqualFFunc = CZANNullOrOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualF>;
using CZANNullOrLessEqualIFunc = CZANNullOrOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualI>;
using CZANNullOrLessEqualInt64Func = CZANNullOrOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualInt64>;
using CZANNullOrLessEqualUInt64Func = CZANNullOrOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualUInt64>;
using CZANNullOrInListIFunc = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListI>;
using CZANNullOrInListInt64Func = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListInt64>;
using CZANNullOrInListUInt64Func = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListUInt64>;
using CZANNullOrInListBFunc = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListB>;
using CZANNullOrInListFFunc = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListF>;
using CZANNullOrInListSFunc = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListS>;
using CZANNullOrInListDFunc = CZANNullOrOverloadT<CZANNullOrInListFunc, ZANNullOr::InListD>;
using CZANNullOrNotInListBFunc = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListB>;
using CZANNullOrNotInListDFunc = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListD>;
using CZANNullOrNotInListFFunc = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListF>;
using CZANNullOrNotInListIFunc = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListI>;
using CZANNullOrNotInListInt64Func = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListInt64>;
using CZANNullOrNotInListUInt64Func = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListUInt64>;
using CZANNullOrNotInListSFunc = CZANNullOrOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListS>;
using CZANNullOrIncludeBFunc = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeB>;
using CZANNullOrIncludeDFunc = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeD>;
using CZANNullOrIncludeFFunc = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeF>;
using CZANNullOrIncludeIFunc = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeI>;
using CZANNullOrIncludeInt64Func = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeInt64>;
using CZANNullOrIncludeUInt64Func = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeUInt64>;
using CZANNullOrIncludeSFunc = CZANNullOrOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeS>;
using CZANNullOrNotIncludeBFunc = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeB>;
using CZANNullOrNotIncludeDFunc = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeD>;
using CZANNullOrNotIncludeFFunc = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeF>;
using CZANNullOrNotIncludeIFunc = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeI>;
using CZANNullOrNotIncludeInt64Func = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeInt64>;
using CZANNullOrNotIncludeUInt64Func = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeUInt64>;
using CZANNullOrNotIncludeSFunc = CZANNullOrOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeS>;
using CZANNullOrIsSubStrFunc = CZANNullOrOverloadT<CZANNullOrCustomFunc, ZANNullOr::IsSubStr>;
using CZANNullOrContainTextFunc = CZANNullOrOverloadT<CZANNullOrCustomFunc, ZANNullOr::ContainText>;
