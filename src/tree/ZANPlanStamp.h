// What a compiled form of a tree (a ZANPlan, a ZANResultPlan) was compiled against: it is run
// only while all of it stands.
#pragma once

#include "ZANPlanVariables.h"
#include "ZANTreeEdits.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANInterfaces.h>

#include <cstdint>

class CZANFunctionBase;

struct ZANPlanStamp {
    // The count of tree edits, changes to the host's variables and ANSI-nulls settings
    // (zanTreeEdits), the value callback with its info, the host's variables read directly (a
    // variable table's), and the center whose ANSI-nulls setting the overloads' answers were
    // taken at (a change of it moves the count).
    uint64_t edits = 0;
    IZANQueryVarValueEvent* event = nullptr;
    void* info = nullptr;
    ZANPlanVariables* variables = nullptr;
    const CZANDataTypeCenter* nullsCenter = nullptr;

    // The stamp of a compilation starting now for a host answering through event.
    static ZANPlanStamp take(IZANQueryVarValueEvent* event, void* info)
    {
        ZANPlanStamp stamp;
        stamp.edits = zanTreeEdits();
        stamp.event = event;
        stamp.info = info;
        stamp.variables = zanPlanVariablesOf(event);
        return stamp;
    }

    // Whether the compiled form still describes the tree and its host: no tree was edited, the
    // host's variables and the ANSI-nulls setting have not changed, and the value callback is
    // the same.
    bool current(IZANQueryVarValueEvent* valueEvent, void* valueInfo) const
    {
        return edits == zanTreeEdits() && valueEvent == event && valueInfo == info;
    }

    // Whether function's ANSI-nulls answer can be taken once: it has no data type center (the
    // answer is always false), or the engine's own one, the same for every overload taken so
    // (a change of its setting moves zanTreeEdits). A host's center may answer anything at any
    // time.
    bool takeNullsOf(CZANFunctionBase* function);
};
