// What a compiled evaluation reads of a host that keeps its variables in storage of its own:
// where each variable's value is stored, so that the plan reads it without asking. The
// variable table (ZANVariableTable) is such a host; the plan finds it through its
// _QueryInterface, asked for zanPlanVariablesIID, which only a host whose value callback is
// the table's own answers. Such a host counts every change to its variables with
// zanNoteVariablesChange (ZANTreeEdits.h), after which what it answered may be gone.
#pragma once

#include <zan/ZANInterfaces.h>
#include <zan/ZANVariableSource.h>

#include <cstdint>

// A variable's storage: the host's own variable of the source's type (storage null: none).
struct ZANBoundStorage {
    ZANVariableSource source = ZANVariableSource::Value;
    const void* storage = nullptr;
};

class ZANPlanVariables {
public:
    // The storage the value of node's variable is read from at each evaluation.
    virtual ZANBoundStorage storageOf(IZANVarNode* node) = 0;

protected:
    ~ZANPlanVariables() = default;
};

// The engine's own identity for ZANPlanVariables, not an interface of the public headers: the
// answer is the host's ZANPlanVariables, no reference added (such hosts are not counted).
inline constexpr GUID zanPlanVariablesIID = {0x7C2E914A, 0x53B0, 0x4D1F, {0x9A, 0x66, 0x0B, 0xE8, 0x31, 0xF2, 0x5C, 0x47}};

// The plan variables of the host behind a value callback, or null.
inline ZANPlanVariables* zanPlanVariablesOf(IZANQueryVarValueEvent* event)
{
    void* answer = nullptr;
    if (!event || event->QueryInterface(zanPlanVariablesIID, &answer) != koSOk)
        return nullptr;
    return static_cast<ZANPlanVariables*>(answer);
}
