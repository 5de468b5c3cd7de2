#include "ZANBuiltinTable.h"

#include "functions/ZANDateTimeFunctions.h"
#include "functions/ZANMathFunctions.h"
#include "operators/ZANArithmeticOperators.h"
#include "operators/ZANBitOperators.h"
#include "operators/ZANLogicalOperators.h"
#include "operators/ZANRangeConcatOperators.h"
#include "operators/ZANComparisonOperators.h"
#include "operators/ZANLikeOperator.h"
#include "operators/ZANMembershipOperators.h"
#include "functions/ZANCastFunctions.h"
#include "functions/ZANConditionalFunctions.h"
#include "functions/ZANListFunctions.h"
#include "functions/ZANNullOrFunctions.h"
#include "functions/ZANStatisticalFunctions.h"
#include "functions/ZANStringFunctions.h"

#include <iterator>
#include <type_traits>

namespace {

// The registration check. What it knows of a built-in class: for an overload of a family with a
// table of rows (a class whose enumerator `which` has a zanRowOf), that enumeration; nothing
// (void) for any other class.
template <class Class, class = void>
struct ZANEnumerationOf {
    using type = void;
};
template <class Class>
struct ZANEnumerationOf<Class, std::void_t<decltype(zanRowOf(Class::which))>> {
    using type = std::remove_const_t<decltype(Class::which)>;
};

// One class of the list: its family (the position of the first class of its enumeration, -1
// for a class of none), its enumerator and the enumeration's count. Families are told apart by
// position because the compiler may not compare addresses in a constant expression (GCC's
// sanitizers forbid it).
struct ZANRegistration {
    int family;
    int which;
    int count;
};

template <class... Classes>
struct ZANRegistrations {
    template <class Enumeration>
    static constexpr int firstOf()
    {
        // An array, not a fold expression: a fold over the whole list nests too deep for clang.
        constexpr bool ofIt[] = {std::is_same_v<Enumeration, typename ZANEnumerationOf<Classes>::type>...};
        for (int position = 0; position < int(sizeof...(Classes)); ++position) {
            if (ofIt[position])
                return position;
        }
        return -1;
    }

    template <class Class>
    static constexpr ZANRegistration of()
    {
        using Enumeration = typename ZANEnumerationOf<Class>::type;
        if constexpr (std::is_void_v<Enumeration>) {
            return {-1, 0, 0};
        } else {
            return {firstOf<Enumeration>(), static_cast<int>(Class::which), static_cast<int>(Enumeration::count)};
        }
    }

    static constexpr ZANRegistration rows[] = {of<Classes>()...};
};

// The list's classes (and a closing void for its last comma).
#define ZAN_BUILTIN(Class) Class,
using ZANListed = ZANRegistrations<
#include "ZANBuiltinList.inc"
    void>;
#undef ZAN_BUILTIN

// The index of the first class registered a second time, or -1.
template <std::size_t N>
constexpr int zanRegisteredAgain(const ZANRegistration (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (rows[i].family >= 0 && rows[i].family == rows[j].family && rows[i].which == rows[j].which)
                return int(i);
        }
    }
    return -1;
}

// For the first overload of a family's enumeration that is not registered: the index of a
// registered overload of that enumeration times 1000 plus the missing enumerator; else -1.
template <std::size_t N>
constexpr int zanUnregisteredOverload(const ZANRegistration (&rows)[N])
{
    constexpr int most = 256;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].family != int(i))
            continue; // not the first of a family, or of none
        bool seen[most] = {};
        for (std::size_t j = i; j < N; ++j) {
            if (rows[j].family == rows[i].family && rows[j].which < most)
                seen[rows[j].which] = true;
        }
        for (int which = 0; which < rows[i].count; ++which) {
            if (which >= most || !seen[which])
                return int(i) * 1000 + which;
        }
    }
    return -1;
}

// The checks, with what they found in the compiler's message: the instantiation the assertion
// fails in names the index (from 0, comments not counted) of the line at fault.
template <int Index>
struct ZANRegisteredOnce {
    static_assert(Index == -1, "the class at Index of ZANBuiltinList.inc is registered twice");
};
template struct ZANRegisteredOnce<zanRegisteredAgain(ZANListed::rows)>;

template <int IndexTimes1000PlusEnumerator>
struct ZANEveryOverloadRegistered {
    static_assert(IndexTimes1000PlusEnumerator == -1,
                  "an overload of the family of the class at Index has no line in ZANBuiltinList.inc: the "
                  "enumerator numbered Enumerator");
};
template struct ZANEveryOverloadRegistered<zanUnregisteredOverload(ZANListed::rows)>;

} // namespace

// One row per built-in class, in registration order (ZANBuiltinList.inc). The order is checked
// against the catalogue by a test over the whole table.
const ZANBuiltinFactoryTable& zanBuiltinFactories()
{
#define ZAN_BUILTIN(Class) {#Class, factoryOf<Class>()},
    // A function-local table: initialised once, on first use, safely under concurrent calls.
    static const ZANBuiltinFactory table[] = {
#include "ZANBuiltinList.inc"
    };
#undef ZAN_BUILTIN
    static_assert(std::size(table) == zanBuiltinFactoryCount, "the built-in list has one row per built-in class");
    return table;
}
