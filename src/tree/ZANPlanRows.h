// The rows behind the function objects a compilation meets, looked up once for each object (a
// long chain holds the same few thousands of times).
#pragma once

#include "ZANPlanStamp.h"
#include "ZANPointerTable.h"
#include "functions/ZANRows.h"

class ZANPlanRows {
public:
    explicit ZANPlanRows(ZANPlanStamp& stamp) : m_stamp(stamp) {}

    // The row of a built-in overload whose ANSI-nulls answer the compiled form takes once (the
    // stamp checks its setting), or null for another object.
    const ZANRow* rowBehind(CZANFunctionBase* function)
    {
        if (const ZANRow* const* known = m_rows.find(function))
            return *known;
        const ZANRow* row = zanRowBehind(function);
        if (row && !m_stamp.takeNullsOf(function))
            row = nullptr;
        m_rows.set(function, row);
        return row;
    }

private:
    ZANPlanStamp& m_stamp;
    ZANPointerTable<const ZANRow*> m_rows;
};
