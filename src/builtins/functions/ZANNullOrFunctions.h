// The null-tolerant comparisons: NullOrEqual, NullOrNotEqual, NullOrGreaterThan,
// NullOrGreaterEqual, NullOrLessThan, NullOrLessEqual (typed comparisons), NullOrInList,
// NullOrNotInList (an item against a list), NullOrInclude, NullOrNotInclude (a list against an
// item), NullOrIsSubStr and NullOrContainText (substring tests ignoring case).
//
// Every overload answers true when its first parameter is null, false when only the second is,
// and otherwise the typed test of its row; the ANSI-nulls setting changes nothing. An overload
// is one row (kept in the source file); the classes below give each row its class name.
#pragma once

#include "functions/ZANRows.h"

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

const ZANRow& zanRowOf(ZANNullOr which);

// Base of the family: catalog "Logical Functions", result Boolean; null parameters always reach
// the shared body (checkAnsiNulls() is false), which answers true for a null first parameter,
// false for a null second one, and otherwise the row's typed test.
class CZANNullOrCustomFunc : public CZANRowT<CZANCustomFunction> {
public:
    using CZANRowT::CZANRowT;
};

// The per-test bases, one per name, told apart by the name's first row. Those of the typed
// comparisons are never registered themselves.
template <ZANNullOr First>
class CZANNullOrTestFuncT : public CZANNullOrCustomFunc {
public:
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
    static constexpr auto which = Base; // the overload it registers, as CZANOverloadT says
    CZANNullOrListFuncT() : CZANNullOrTestFuncT<Base>(Base) {}
    using CZANNullOrTestFuncT<Base>::CZANNullOrTestFuncT;
};
using CZANNullOrInListFunc = CZANNullOrListFuncT<ZANNullOr::InList>;
using CZANNullOrNotInListFunc = CZANNullOrListFuncT<ZANNullOr::NotInList>;
using CZANNullOrIncludeFunc = CZANNullOrListFuncT<ZANNullOr::Include>;
using CZANNullOrNotIncludeFunc = CZANNullOrListFuncT<ZANNullOr::NotInclude>;

// The overloads by name, in registration order.
using CZANNullOrEqualIFunc = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualI>;
using CZANNullOrEqualInt64Func = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualInt64>;
using CZANNullOrEqualUInt64Func = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualUInt64>;
using CZANNullOrEqualBFunc = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualB>;
using CZANNullOrEqualFFunc = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualF>;
using CZANNullOrEqualDFunc = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualD>;
using CZANNullOrEqualSFunc = CZANOverloadT<CZANNullOrEqualFunc, ZANNullOr::EqualS>;
using CZANNullOrNotEqualBFunc = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualB>;
using CZANNullOrNotEqualDFunc = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualD>;
using CZANNullOrNotEqualFFunc = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualF>;
using CZANNullOrNotEqualIFunc = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualI>;
using CZANNullOrNotEqualInt64Func = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualInt64>;
using CZANNullOrNotEqualUInt64Func = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualUInt64>;
using CZANNullOrNotEqualSFunc = CZANOverloadT<CZANNullOrNotEqualFunc, ZANNullOr::NotEqualS>;
using CZANNullOrGreaterThanIFunc = CZANOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanI>;
using CZANNullOrGreaterThanInt64Func = CZANOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanInt64>;
using CZANNullOrGreaterThanUInt64Func = CZANOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanUInt64>;
using CZANNullOrGreaterThanFFunc = CZANOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanF>;
using CZANNullOrGreaterThanDFunc = CZANOverloadT<CZANNullOrGreaterThanFunc, ZANNullOr::GreaterThanD>;
using CZANNullOrGreaterEqualDFunc = CZANOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualD>;
using CZANNullOrGreaterEqualFFunc = CZANOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualF>;
using CZANNullOrGreaterEqualIFunc = CZANOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualI>;
using CZANNullOrGreaterEqualInt64Func = CZANOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualInt64>;
using CZANNullOrGreaterEqualUInt64Func =
    CZANOverloadT<CZANNullOrGreaterEqualFunc, ZANNullOr::GreaterEqualUInt64>;
using CZANNullOrLessThanDFunc = CZANOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanD>;
using CZANNullOrLessThanFFunc = CZANOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanF>;
using CZANNullOrLessThanIFunc = CZANOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanI>;
using CZANNullOrLessThanInt64Func = CZANOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanInt64>;
using CZANNullOrLessThanUInt64Func = CZANOverloadT<CZANNullOrLessThanFunc, ZANNullOr::LessThanUInt64>;
using CZANNullOrLessEqualDFunc = CZANOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualD>;
using CZANNullOrLessEqualFFunc = CZANOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualF>;
using CZANNullOrLessEqualIFunc = CZANOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualI>;
using CZANNullOrLessEqualInt64Func = CZANOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualInt64>;
using CZANNullOrLessEqualUInt64Func = CZANOverloadT<CZANNullOrLessEqualFunc, ZANNullOr::LessEqualUInt64>;
using CZANNullOrInListIFunc = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListI>;
using CZANNullOrInListInt64Func = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListInt64>;
using CZANNullOrInListUInt64Func = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListUInt64>;
using CZANNullOrInListBFunc = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListB>;
using CZANNullOrInListFFunc = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListF>;
using CZANNullOrInListSFunc = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListS>;
using CZANNullOrInListDFunc = CZANOverloadT<CZANNullOrInListFunc, ZANNullOr::InListD>;
using CZANNullOrNotInListBFunc = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListB>;
using CZANNullOrNotInListDFunc = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListD>;
using CZANNullOrNotInListFFunc = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListF>;
using CZANNullOrNotInListIFunc = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListI>;
using CZANNullOrNotInListInt64Func = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListInt64>;
using CZANNullOrNotInListUInt64Func = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListUInt64>;
using CZANNullOrNotInListSFunc = CZANOverloadT<CZANNullOrNotInListFunc, ZANNullOr::NotInListS>;
using CZANNullOrIncludeBFunc = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeB>;
using CZANNullOrIncludeDFunc = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeD>;
using CZANNullOrIncludeFFunc = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeF>;
using CZANNullOrIncludeIFunc = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeI>;
using CZANNullOrIncludeInt64Func = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeInt64>;
using CZANNullOrIncludeUInt64Func = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeUInt64>;
using CZANNullOrIncludeSFunc = CZANOverloadT<CZANNullOrIncludeFunc, ZANNullOr::IncludeS>;
using CZANNullOrNotIncludeBFunc = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeB>;
using CZANNullOrNotIncludeDFunc = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeD>;
using CZANNullOrNotIncludeFFunc = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeF>;
using CZANNullOrNotIncludeIFunc = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeI>;
using CZANNullOrNotIncludeInt64Func = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeInt64>;
using CZANNullOrNotIncludeUInt64Func = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeUInt64>;
using CZANNullOrNotIncludeSFunc = CZANOverloadT<CZANNullOrNotIncludeFunc, ZANNullOr::NotIncludeS>;
using CZANNullOrIsSubStrFunc = CZANOverloadT<CZANNullOrCustomFunc, ZANNullOr::IsSubStr>;
using CZANNullOrContainTextFunc = CZANOverloadT<CZANNullOrCustomFunc, ZANNullOr::ContainText>;
