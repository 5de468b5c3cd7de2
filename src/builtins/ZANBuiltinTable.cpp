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

// What the registration check below knows of a built-in class: for an overload of a family
// with a table of rows (a CZANOverloadT whose enumeration has zanRowOf), that enumeration, the
// overload's enumerator and the enumeration's count; nothing for any other class.
struct ZANRegistration {
    const void* enumeration;
    int which;
    int count;
};

template <class Which>
constexpr char zanEnumerationTag = 0;

template <class Class, class = void>
constexpr bool zanIsRowOverload = false;
template <class Class>
constexpr bool zanIsRowOverload<Class, std::void_t<decltype(zanRowOf(Class::which))>> = true;

template <class Class>
constexpr ZANRegistration zanRegistrationOf()
{
    if constexpr (zanIsRowOverload<Class>) {
        using Which = std::remove_const_t<decltype(Class::which)>;
        return {&zanEnumerationTag<Which>, static_cast<int>(Class::which), static_cast<int>(Which::count)};
    } else {
        return {nullptr, 0, 0};
    }
}

#define ZAN_BUILTIN(Class) zanRegistrationOf<Class>(),
constexpr ZANRegistration registered[] = {
#include "ZANBuiltinList.inc"
};
#undef ZAN_BUILTIN

// The index of the first class registered a second time, or -1.
template <std::size_t N>
constexpr int zanRegisteredAgain(const ZANRegistration (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (rows[i].enumeration && rows[i].enumeration == rows[j].enumeration && rows[i].which == rows[j].which)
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
        bool first = rows[i].enumeration != nullptr;
        for (std::size_t j = 0; j < i && first; ++j)
            first = rows[j].enumeration != rows[i].enumeration;
        if (!first)
            continue;
        bool seen[most] = {};
        for (std::size_t j = i; j < N; ++j) {
            if (rows[j].enumeration == rows[i].enumeration && rows[j].which < most)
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
template struct ZANRegisteredOnce<zanRegisteredAgain(registered)>;

template <int IndexTimes1000PlusEnumerator>
struct ZANEveryOverloadRegistered {
    static_assert(IndexTimes1000PlusEnumerator == -1,
                  "an overload of the family of the class at Index has no line in ZANBuiltinList.inc: the "
                  "enumerator numbered Enumerator");
};
template struct ZANEveryOverloadRegistered<zanUnregisteredOverload(registered)>;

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
