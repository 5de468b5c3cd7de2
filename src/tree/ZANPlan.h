// The compiled evaluation of a bound tree: the tree flattened once into a linear program whose
// steps call the overloads' typed bodies on the nodes' own value objects. It leaves every
// observable as the tree walk leaves it: the values and flags of every node, the host calls
// in their order, the errors and the node recorded as raising.
#pragma once

#include "ZANOperatorNodes.h"
#include "ZANTreeEdits.h"
#include "values/ZANPlanAccess.h"
#include "values/ZANValueFlags.h"

#include <zan/ZANInterfaces.h>
#include <zan/ZANVariableTable.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

struct ZANPlanCall;
class ZANVarValueSource;


// Raised by ZANPlan::run when a step that called the host finds that the host edited the
// plan's tree, or dropped the plan: the rest of the plan may name nodes that are gone, so the
// evaluation starts again on the walk.
struct ZANPlanStale {};

class ZANPlan {
public:
    // The plan of the bound tree of root. Variable nodes whose value source is source ask event
    // (with info) for their values; when event is a variable table, the variables bound to host
    // storage are read from it directly. The plan holds no references: it is run only while
    // no tree has been edited since it was compiled.
    // nodes: about how many nodes the tree has (0 when not known), for the room made at once.
    static std::unique_ptr<ZANPlan> compile(CZANCustomNode* root, ZANVarValueSource* source,
                                            IZANQueryVarValueEvent* event, void* info, size_t nodes = 0);
    ~ZANPlan();

    // Whether the plan still describes the tree and its host: no tree was edited, the value
    // callback is the same and the variable table has not changed.
    bool isCurrent(IZANQueryVarValueEvent* event, void* info) const
    {
        return m_edits == zanTreeEdits() && event == m_event && info == m_info
               && (!m_table || m_table->generation() == m_tableGeneration);
    }

    // The root's value made valid, then the tree evaluated as zanEvaluateTree(root) would, or
    // as root->evaluate() for a leaf root. Raises ZANPlanStale when a host call edits a tree on
    // the way.
    void run()
    {
        if (m_rootValue) {
            if (m_rootCode != zrcVirtual)
                ZANPlanAccess::markValid(*m_rootValue);
            else
                m_rootValue->setIsInvalid(false);
        }
        if (m_kernelAlone)
            runKernelAlone();
        else if (m_hostFree)
            runWhole();
        else
            runSteps<EditWatch>(0);
    }

    int stepCount() const;

    // Whether an evaluation calls nothing of the host's (so cannot see the plan dropped).
    bool hostFree() const { return m_hostFree; }

    // Marks the plan as dropped by its parser while it runs (a host call set another
    // expression, say): the run stops at its next look.
    void drop() { m_dropped = true; }

    enum Kind : uint8_t;
    struct Step;
    struct Kernel;
    struct KernelOp;
    struct KernelInput;
    // A node whose evaluation encloses steps: when one of them raises, the node is recorded as
    // raising (unless an inner one is) and marked invalid, as its own evaluation would.
    struct Frame {
        CZANCustomNode* node;
        int32_t up; // the next enclosing frame, or -1
        bool records;
        bool marks;
    };
    // The running state of one And or Or.
    struct Logic {
        CZANFunctionBase* function;
        bool ansiNulls;
        bool nullTerm;
        bool decisive; // the left value that settles the result: false for And, true for Or
        // The operands' and the result's value objects with their read codes.
        uint8_t leftCode;
        uint8_t rightCode;
        uint8_t resultCode;
        CZANCustomData* left;
        CZANCustomData* right;
    };

private:
    ZANPlan() = default;
    class Compiler;
    class EditWatch;
    // The watch of a plan whose steps call nothing of the host's: nothing to see.
    struct NoWatch {};
    // Fuses the runs of steps that compute from doubles alone into kernels.
    void fuse();
    bool callsNoHost() const;
    // Runs a kernel; answers the step to go on from. When a host call in it raises, raising is
    // the step of the variable asked.
    template <class Watch>
    int32_t runKernel(const Kernel& kernel, Watch& watch, int32_t& raising);
    template <bool Lazy, class Watch>
    int32_t runOps(const Kernel& kernel, Watch& watch, int32_t& raising);
    bool readInputs(int32_t from, int32_t count);
    static double loadHost(const KernelOp& op, int side);
    // After a host call: whether the plan was dropped or the host edited its tree.
    bool ownTreeEdited(EditWatch& watch) const;
    bool ownTreeEdited(NoWatch&) const { return false; }
    // The same, raising ZANPlanStale.
    void checkEdits(EditWatch& watch) const;
    void checkEdits(NoWatch&) const {}
    template <class Watch>
    void runSteps(int32_t from);
    // A plan that calls nothing of the host's: no edit to watch for.
    void runWhole();
    // The same for a plan that is one kernel.
    void runKernelAlone();

    std::vector<Step> m_steps;
    std::vector<ZANPlanCall> m_calls;
    std::vector<Frame> m_frames;
    std::vector<Logic> m_logic;
    // The running state of one function call.
    struct CallState {
        CZANCustomFunction* function;
        int count;
        bool nullsStop;
        int32_t call; // its body's call in m_calls
    };
    std::vector<CallState> m_callStates;
    std::vector<Kernel> m_kernels;
    std::vector<KernelOp> m_kernelOps;
    std::vector<KernelInput> m_kernelInputs;
    std::vector<double> m_registers;
    CZANCustomNode* m_root = nullptr;
    CZANCustomData* m_rootValue = nullptr;
    uint8_t m_rootCode = 0;
    IZANQueryVarValueEvent* m_event = nullptr;
    void* m_info = nullptr;
    ZANVariableTable* m_table = nullptr;
    uint64_t m_tableGeneration = 0;
    uint64_t m_edits = 0;
    bool m_dropped = false;
    bool m_hostFree = false;
    bool m_kernelAlone = false;
    int32_t m_stepCount = 0;
    // The nodes and parameter lists of the tree, gathered when a host call first edits
    // something while the plan runs.
    mutable std::unordered_set<const void*> m_members;
};
