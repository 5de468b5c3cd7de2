// A family's table of rows, each beside the enumerator of the overload it is. The enumeration
// (the family's header) and the table (its source file) are two lists of one order; naming
// the enumerator in each row lets the compiler check that they agree:
//
//   using O = ZANMathOverload;
//   constexpr ZANOverloadRow<O> rows[] = {
//       {O::absF, math("Abs", ...)},
//       ...
//   };
//   ZAN_CHECK_OVERLOAD_ROWS(rows);
//
//   const ZANRow& zanRowOf(ZANMathOverload which) { return zanRowIn(rows, which); }
#pragma once

#include "ZANRows.h"

#include <cstddef>
#include <iterator>

template <class Which>
struct ZANOverloadRow {
    Which which;
    ZANRow row;
};

// The index of the first row that is not its enumerator's, or the table's length when every
// row is in its place. A row is a ZANOverloadRow, or a family's own struct that names its
// enumerator as `which` beside its `row` and whatever else the family keeps per overload.
template <class Row, std::size_t N>
constexpr std::size_t zanFirstMisplacedRow(const Row (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].which) != i)
            return i;
    }
    return N;
}

// The row of which in a table checked by ZAN_CHECK_OVERLOAD_ROWS.
template <class Row, std::size_t N>
constexpr const ZANRow& zanRowIn(const Row (&rows)[N], decltype(Row::which) which)
{
    return rows[static_cast<std::size_t>(which)].row;
}

// One row per enumerator of the family's enumeration (up to its count), each at its enumerator's
// place. The compiler names the first misplaced row: "the comparison reduces to (12 == 49)".
#define ZAN_CHECK_OVERLOAD_ROWS(rows)                                                                      \
    static_assert(std::size(rows) == static_cast<std::size_t>(decltype(rows[0].which)::count),             \
                  "one row per enumerator");                                              \
    static_assert(zanFirstMisplacedRow(rows) == std::size(rows), "each row stands at its enumerator's place")
