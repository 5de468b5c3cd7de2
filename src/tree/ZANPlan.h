// The compiled evaluation of a bound tree: the tree flattened once into a linear program whose
// instructions call the overloads' typed bodies on the nodes' own value objects. It leaves every
// observable as the tree walk leaves it: the values and flags of every node, the host calls
// in their order, the errors and the node recorded as raising.
//
// Its stages, one file each: the instruction set (ZANPlanCode.h), the compiler
// (ZANPlanCompiler.cpp), kernel fusion (ZANPlanFusion.cpp), the interpreters (ZANPlanRun.cpp)
// and the tree-edit log (ZANPlanEdits.h).
#pragma once

#include "ZANOperatorNodes.h"
#include "ZANPlanCode.h"
#include "ZANPlanEdits.h"
#include "ZANPlanStamp.h"
#include "ZANTreeEdits.h"
#include "values/ZANPlanAccess.h"
#include "values/ZANValueFlags.h"

#include <zan/ZANInterfaces.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class ZANVarValueSource;

// Raised by ZANPlan::run when an instruction that called the host finds that the host edited the
// plan's tree, or dropped the plan: the rest of the plan may name nodes that are gone, so the
// evaluation starts again on the walk.
struct ZANPlanStale {};

class ZANPlan {
public:
    // The plan of the bound tree of root. Variable nodes whose value source is source ask event
    // (with info) for their values; when event answers ZANPlanVariables (a variable table), the
    // variables bound to host storage are read from it directly. The plan holds no references: it is run only while
    // no tree has been edited since it was compiled.
    // nodes: about how many nodes the tree has (0 when not known), for the room made at once.
    static std::unique_ptr<ZANPlan> compile(CZANCustomNode* root, ZANVarValueSource* source,
                                            IZANQueryVarValueEvent* event, void* info, size_t nodes = 0);
    ~ZANPlan();

    // Whether the plan still describes the tree and its host: no tree was edited, the value
    // callback is the same, the host's variables have not changed and the overloads' ANSI-nulls
    // setting is the one the plan was compiled with.
    bool isCurrent(IZANQueryVarValueEvent* event, void* info) const { return m_stamp.current(event, info); }
    // The count of changes (zanTreeEdits) the plan was compiled at.
    uint64_t stampedAt() const { return m_stamp.edits; }

    // The root's value made valid, then the tree evaluated as zanEvaluateTree(root) would, or
    // as root->evaluate() for a leaf root. Raises ZANPlanStale when a host call edits a tree on
    // the way.
    void run()
    {
        // A kernel alone writes the root's value last, flags and all: the root is marked valid
        // only when the instructions take over.
        if (m_kernelAlone) {
            runKernelAlone();
            return;
        }
        markRootValid();
        if (m_hostFree)
            runWhole();
        else
            runInstructions<ZANEditWatch>(0);
    }

    int instructionCount() const { return int(m_instructions.size()); }

    // Whether an evaluation calls nothing of the host's (so cannot see the plan dropped).
    bool hostFree() const { return m_hostFree; }

    // Marks the plan as dropped by its parser while it runs (a host call set another
    // expression, say): the run stops at its next look.
    void drop() { m_dropped = true; }

private:
    ZANPlan() = default;
    class Compiler;
    class Fusion;
    // Kernel fusion (ZANPlanFusion.cpp): runs of instructions that compute from doubles alone fused
    // into kernels.
    void fuse();
    // Gives back the room the tables' growth left.
    void fit();

    void markRootValid()
    {
        if (m_rootValue) {
            if (m_rootCode != zrcVirtual)
                ZANPlanAccess::markValid(*m_rootValue);
            else
                m_rootValue->setIsInvalid(false);
        }
    }

    // Whether every instruction runs the engine's own code on its own nodes and value classes.
    bool callsNoHost() const;

    // The interpreters (ZANPlanRun.cpp). runInstructions runs the instructions from one on; a
    // kernel instruction runs its kernel, which answers the instruction to go on from (raising: the
    // instruction of the variable asked when a host call in it raises).
    template <class Watch>
    void runInstructions(int32_t from);
    // A plan that calls nothing of the host's: no edit to watch for.
    void runWhole();
    // The same for a plan that is one kernel.
    void runKernelAlone();
    template <class Watch>
    int32_t runKernel(const zan_plan::Kernel& kernel, Watch& watch, int32_t& raising);
    template <bool Lazy, class Watch>
    int32_t runOps(const zan_plan::KernelOp* op, const zan_plan::KernelOp* end, int32_t next, Watch& watch,
                   int32_t& raising);
    bool readInputs(const zan_plan::KernelInput* input, const zan_plan::KernelInput* end);

    // After a host call: whether the plan was dropped or the host edited its tree
    // (ZANPlanEdits.cpp); checkEdits raises ZANPlanStale then.
    bool ownTreeEdited(ZANEditWatch& watch) const;
    bool ownTreeEdited(ZANNoWatch&) const { return false; }
    void checkEdits(ZANEditWatch& watch) const
    {
        if ((m_dropped || !watch.unchanged()) && ownTreeEdited(watch))
            throw ZANPlanStale();
    }
    void checkEdits(ZANNoWatch&) const {}

    std::vector<zan_plan::Instruction> m_instructions;
    std::vector<ZANPlanCall> m_calls;
    std::vector<zan_plan::Frame> m_frames;
    std::vector<zan_plan::Logic> m_logic;
    std::vector<zan_plan::CallState> m_callStates;
    std::vector<zan_plan::Kernel> m_kernels;
    std::vector<zan_plan::KernelOp> m_kernelOps;
    std::vector<zan_plan::KernelInput> m_kernelInputs;
    std::vector<zan_plan::KernelLoad> m_kernelLoads;
    std::vector<double> m_registers;
    CZANCustomNode* m_root = nullptr;
    CZANCustomData* m_rootValue = nullptr;
    uint8_t m_rootCode = 0;
    ZANPlanStamp m_stamp;
    bool m_dropped = false;
    bool m_hostFree = false;
    bool m_kernelAlone = false;
    // The nodes and parameter lists of the tree, gathered when a host call first edits
    // something while the plan runs.
    mutable std::unordered_set<const void*> m_members;
};
