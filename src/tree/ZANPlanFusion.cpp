// Kernel fusion: after compiling, runs of instructions that compute from doubles alone become
// kernels (see zan_plan::Kernel). Three passes: which instructions a kernel can take (markFusible),
// the kernels built over the runs of such instructions and put in front of them (buildKernels), and
// the jumps of the instructions moved to their new places (relinkJumps).
#include "ZANPlan.h"

#include "ZANConstNode.h"
#include "ZANPointerTable.h"
#include "functions/ZANRows.h"

#include <algorithm>
#include <utility>

using namespace zan_plan;

namespace {

// How a body computes from doubles alone, for a kernel; fits false when it does not.
struct DoubleForm {
    bool fits = false;
    KernelForm form = fromHost;
    int arity = 0;
};

bool readsAsDouble(uint8_t code)
{
    return code == zrcFloat || code == zrcInteger || code == zrcInt64;
}

// The test a body computes from two doubles that are not null, or null. The values a kernel
// holds are plain, so a test that also reads null flags answers as its plain form.
bool (*testOf(const ZANPlanCall& call))(double, double)
{
    return call.body->doubleTest ? call.body->doubleTest : call.body->plainTest[call.ansiNulls];
}

// The form of a call of body with count operands read as reads say, writing a value of
// resultCode.
DoubleForm doubleForm(const ZANPlanCall& call, int count)
{
    const ZANBody* body = call.body;
    DoubleForm form;
    if (!body)
        return form;
    if (body->doubleUnary && call.resultCode == zrcFloat)
        form = {true, ofOne, 1};
    else if (body->doubleBinary && call.resultCode == zrcFloat)
        form = {true, ofTwo, 2};
    else if (testOf(call) && call.resultCode == zrcBoolean)
        form = {true, testing, 2};
    if (form.arity != count)
        return DoubleForm{};
    for (int i = 0; i < count; ++i) {
        if (!call.loads[i] && !readsAsDouble(call.reads[i]))
            return DoubleForm{};
    }
    return form;
}

// The computations from which a run that asks the host is fused: below, its instructions cost less.
constexpr int longAskingRun = 16;

} // namespace

class ZANPlan::Fusion {
public:
    explicit Fusion(ZANPlan& plan) : m_plan(plan), m_count(plan.m_instructions.size()) {}

    void run()
    {
        markFusible();
        buildKernels();
        relinkJumps();
    }

private:
    // Pass 1: which instructions a kernel can take (m_fits): variables bound to host doubles or
    // asked of the host for a Float, operators with bodies of doubles, and whole function calls and
    // Ands and Ors whose every part fits (an And or Or over truths computed in the run).
    void markFusible()
    {
        m_fits.assign(m_count, 0);
        struct Group {
            size_t begin;
            std::vector<size_t> params;
        };
        std::vector<Group> open;
        size_t spoiled = 0; // the open groups below this depth hold an instruction that does not fit
        const auto reject = [&](size_t i) {
            m_fits[i] = 0;
            spoiled = open.size();
        };
        // The last instruction i of the innermost open call or And/Or: the group fits whole when
        // nothing in it spoiled it and its own computation fits, or not at all.
        const auto close = [&](size_t i, bool computes) {
            const Group group = std::move(open.back());
            open.pop_back();
            const bool whole = spoiled <= open.size() && computes;
            spoiled = std::min(spoiled, open.size());
            m_fits[group.begin] = whole;
            for (size_t part : group.params)
                m_fits[part] = whole;
            if (whole)
                m_fits[i] = 1;
            else
                reject(i);
        };
        for (size_t i = 0; i < m_count; ++i) {
            const Instruction& instruction = m_plan.m_instructions[i];
            switch (instruction.opcode) {
            case kVarDouble:
                m_fits[i] = 1;
                break;
            case kVarAskFloat:
                // A call around a host question is not fused: going on from its first instruction
                // would ask the host again.
                m_fits[i] = 1;
                spoiled = open.size();
                break;
            case kTyped:
            case kTypedLoading: {
                const ZANPlanCall& call = m_plan.m_calls[size_t(instruction.index.call)];
                if (doubleForm(call, operandCount(call)).fits)
                    m_fits[i] = 1;
                else
                    reject(i);
                break;
            }
            case kCallBegin:
            case kLogicBegin:
                open.push_back({i, {}});
                break;
            case kCallParam:
                open.back().params.push_back(i);
                break;
            case kLogicLeft:
            case kLogicRight: {
                // An And or Or whose operands are truths computed in the run, each by the
                // instruction right before.
                const Logic& logic = m_plan.m_logic[size_t(instruction.index.logic)];
                const bool left = instruction.opcode == kLogicLeft;
                const bool computed = i > 0 && m_fits[i - 1]
                                      && computesTruth(m_plan.m_instructions[i - 1], left ? logic.left : logic.right);
                if (!computed)
                    spoiled = open.size();
                if (left)
                    open.back().params.push_back(i);
                else
                    close(i, true);
                break;
            }
            case kCallBody: {
                const CallState& state = m_plan.m_callStates[size_t(instruction.index.state)];
                close(i, doubleForm(m_plan.m_calls[size_t(state.call)], state.count).fits);
                break;
            }
            default:
                reject(i);
                break;
            }
        }
    }

    // Whether instruction computes value as a truth a kernel holds: a test, or an And or Or.
    bool computesTruth(const Instruction& instruction, const CZANCustomData* value) const
    {
        if (instruction.opcode == kLogicRight)
            return instruction.value == value;
        if (instruction.opcode != kTyped && instruction.opcode != kTypedLoading)
            return false;
        const ZANPlanCall& call = m_plan.m_calls[size_t(instruction.index.call)];
        return call.result == value && call.body && testOf(call);
    }

    // Pass 2: each longest run of fitting instructions with at least one computation worth a kernel
    // becomes a kernel instruction followed by the run's own instructions; the others are kept as
    // they are.
    void buildKernels()
    {
        m_instructions.reserve(m_count);
        // At most an op for each instruction; room for a short expression's at once.
        m_plan.m_kernelOps.reserve(std::min<size_t>(m_count, 64));
        m_plan.m_kernelInputs.reserve(8);
        m_moved.assign(m_count + 1, 0);
        // Room for the runs of a short expression at once; a longer run grows the tables.
        const size_t expected = std::min<size_t>(m_count, 64);
        m_registerOf.reserve(expected);
        m_values.reserve(expected);
        for (size_t i = 0; i < m_count;) {
            const size_t end = scanRun(i);
            if (!worthFusing() || m_shared) {
                // Nothing fused: what was noted for the run is dropped, its instructions kept as
                // they are.
                m_plan.m_kernelOps.resize(size_t(m_firstOp));
                m_plan.m_kernelInputs.resize(size_t(m_firstInput));
                m_plan.m_kernelLoads.resize(size_t(m_firstLoad));
                m_registers = m_firstRegister;
                for (const size_t stop = std::max(end, i + 1); i < stop; ++i)
                    keep(i);
                continue;
            }
            addKernel(i, end);
            // The run's first instruction is reached through the kernel's.
            m_moved[i] = m_kernelIndex;
            m_instructions.push_back(m_plan.m_instructions[i]);
            while (++i < end)
                keep(i);
        }
    }

    // The ops of the run of fitting instructions from first on; answers its end. Sets
    // m_computations, m_asks and m_shared.
    size_t scanRun(size_t first)
    {
        m_registerOf.clear();
        m_truthOf.clear();
        m_openLogic.clear();
        m_values.clear();
        m_begins.clear();
        m_firstOp = int32_t(m_plan.m_kernelOps.size());
        m_firstInput = int32_t(m_plan.m_kernelInputs.size());
        m_firstLoad = int32_t(m_plan.m_kernelLoads.size());
        m_firstRegister = m_registers;
        m_kernelIndex = int32_t(m_instructions.size());
        m_computations = 0;
        m_asks = false;
        m_shared = false;
        size_t end = first;
        for (; end < m_count && m_fits[end]; ++end) {
            const Instruction& instruction = m_plan.m_instructions[end];
            // The instruction's new index: after the kernel's own instruction.
            const int32_t at = m_kernelIndex + 1 + int32_t(end - first);
            switch (instruction.opcode) {
            case kVarDouble:
            case kVarAskFloat:
                addVariable(instruction, at);
                break;
            case kTyped:
            case kTypedLoading: {
                const ZANPlanCall& call = m_plan.m_calls[size_t(instruction.index.call)];
                addComputation(call, operandCount(call), instruction.node, at);
                break;
            }
            case kCallBegin:
            case kLogicBegin:
                m_begins.push_back(at);
                break;
            case kLogicLeft:
            case kLogicRight:
                addLogic(instruction);
                break;
            case kCallBody: {
                const CallState& state = m_plan.m_callStates[size_t(instruction.index.state)];
                addComputation(m_plan.m_calls[size_t(state.call)], state.count, instruction.node, at);
                m_begins.pop_back();
                break;
            }
            default: // kCallParam: nothing to compute
                break;
            }
        }
        return end;
    }

    // A value object the run reads or writes; met twice (a host gave two nodes one value), the
    // run is left as it is.
    void meet(const CZANCustomData* value) { m_shared = m_shared || !m_values.set(value, true); }

    void addVariable(const Instruction& instruction, int32_t at)
    {
        KernelOp op{};
        op.result = m_registers++;
        op.instruction = at;
        op.value = instruction.value;
        if (instruction.opcode == kVarDouble) {
            op.code.bits = KernelCode::of(fromHost);
            op.host = static_cast<const double*>(instruction.storage);
        } else {
            m_asks = true;
            op.code.bits = KernelCode::of(fromAsk);
            op.asked = static_cast<CZANVarNode*>(instruction.node);
        }
        m_registerOf.set(instruction.node, op.result);
        meet(instruction.value);
        m_plan.m_kernelOps.push_back(op);
    }

    // The operand registers of a computation: host doubles read first, results of the run, or
    // values from outside it.
    void operandsOf(const ZANPlanCall& call, int arity, KernelOp& op)
    {
        int32_t operands[2] = {-1, -1};
        bool loads[2] = {false, false};
        op.input = int32_t(m_plan.m_kernelInputs.size());
        op.loads = int32_t(m_plan.m_kernelLoads.size());
        for (int k = 0; k < arity; ++k) {
            if (call.loads[k]) {
                loads[k] = true;
                m_plan.m_kernelLoads.push_back({call.loads[k], call.operands[k]});
                operands[k] = m_registers++;
                meet(call.operands[k]);
            } else if (const int32_t* found = m_registerOf.find(static_cast<CZANCustomNode*>(call.nodes[k])); found && call.reads[k] == zrcFloat) {
                operands[k] = *found;
            } else {
                operands[k] = m_registers++;
                m_plan.m_kernelInputs.push_back({call.operands[k], operands[k], call.reads[k]});
                ++op.inputCount;
                meet(call.operands[k]);
            }
        }
        op.code.bits = KernelCode::of(KernelForm(op.code.bits), loads[0], loads[1]);
        op.left = operands[0];
        op.right = operands[1];
    }

    // A raising body goes on from its own instruction, or inside function calls and Ands and Ors
    // from the first instruction of the outermost one (their checks must run): what runs again
    // computes the same values.
    void addComputation(const ZANPlanCall& call, int arity, CZANCustomNode* node, int32_t at)
    {
        const DoubleForm form = doubleForm(call, arity);
        KernelOp op{};
        op.code.bits = form.form;
        operandsOf(call, arity, op);
        op.result = m_registers++;
        op.instruction = m_begins.empty() ? at : m_begins.front();
        op.value = call.result;
        switch (form.form) {
        case ofOne:
            op.unary = call.body->doubleUnary;
            break;
        case ofTwo:
            op.binary = call.body->doubleBinary;
            break;
        default:
            op.test = testOf(call);
            break;
        }
        if (form.form != testing)
            m_registerOf.set(node, op.result);
        else
            m_truthOf.set(call.result, op.result);
        meet(call.result);
        m_plan.m_kernelOps.push_back(op);
        ++m_computations;
    }

    // The left operand of an And or Or (which may settle it and skip the right one's ops), or
    // its right one (which settles it otherwise).
    void addLogic(const Instruction& instruction)
    {
        const Logic& logic = m_plan.m_logic[size_t(instruction.index.logic)];
        const bool left = instruction.opcode == kLogicLeft;
        const int32_t* operand = m_truthOf.find(left ? logic.left : logic.right);
        if (!operand) {
            m_shared = true; // not as the fits said: left as it is
            return;
        }
        KernelOp op{};
        op.code.bits = KernelCode::of(left ? truthLeft : truthRight);
        op.decisive = logic.decisive;
        op.left = *operand;
        op.result = m_registers++;
        op.instruction = m_begins.front();
        op.value = instruction.value;
        std::vector<KernelOp>& ops = m_plan.m_kernelOps;
        if (left) {
            m_openLogic.push_back(ops.size());
            ops.push_back(op);
            return;
        }
        ops.push_back(op);
        ops[m_openLogic.back()].right = int32_t(ops.size());
        ops[m_openLogic.back()].result = op.result;
        m_openLogic.pop_back();
        m_truthOf.set(instruction.value, op.result);
        meet(instruction.value);
        m_begins.pop_back();
        ++m_computations;
    }

    // A single computation that reads values from outside costs less as its own instruction, and so
    // does a short run that asks the host: around host calls a kernel's ops cost about what the
    // instructions' do, and its entry comes on top. A long one pays that entry once and reads far
    // less memory than the instructions (its ops instead of the instructions and their calls).
    bool worthFusing() const
    {
        if (m_asks)
            return m_computations >= longAskingRun;
        return m_computations > 1
               || (m_computations == 1 && m_plan.m_kernelInputs.size() == size_t(m_firstInput));
    }

    void addKernel(size_t first, size_t end)
    {
        Instruction head{};
        head.opcode = kKernel;
        head.frame = -1;
        head.index.kernel = int32_t(m_plan.m_kernels.size());
        head.jump = m_kernelIndex + 1 + int32_t(end - first);
        head.node = m_plan.m_instructions[first].node;
        m_plan.m_kernels.push_back({m_firstOp, int32_t(m_plan.m_kernelOps.size()), m_firstInput,
                                    int32_t(m_plan.m_kernelInputs.size()), m_kernelIndex + 1, head.jump, m_asks});
        m_instructions.push_back(head);
    }

    // Instruction i kept in the new order.
    void keep(size_t i)
    {
        m_moved[i] = int32_t(m_instructions.size());
        m_instructions.push_back(m_plan.m_instructions[i]);
    }

    // Pass 3: the jumps of the instructions made to name their new places, the new instructions put
    // in.
    void relinkJumps()
    {
        if (m_plan.m_kernels.empty()) {
            // Nothing fused: the room made for kernels goes.
            std::vector<KernelOp>().swap(m_plan.m_kernelOps);
            std::vector<KernelInput>().swap(m_plan.m_kernelInputs);
            std::vector<KernelLoad>().swap(m_plan.m_kernelLoads);
            return;
        }
        m_moved[m_count] = int32_t(m_instructions.size());
        for (Instruction& instruction : m_instructions) {
            if (instruction.opcode != kKernel && instruction.jump >= 0)
                instruction.jump = m_moved[size_t(instruction.jump)];
        }
        m_plan.m_instructions = std::move(m_instructions);
        m_plan.m_registers.assign(size_t(m_registers), 0.0);
    }

    ZANPlan& m_plan;
    const size_t m_count;
    std::vector<uint8_t> m_fits;
    // The instructions in their new order, and the new index of each old one (a kernel's for the
    // first instruction of its run), and of the end.
    std::vector<Instruction> m_instructions;
    std::vector<int32_t> m_moved;
    int32_t m_registers = 0;
    int32_t m_firstRegister = 0; // m_registers when the run being scanned began
    // The run being scanned: where its ops and inputs start and where its kernel instruction goes.
    int32_t m_firstOp = 0;
    int32_t m_firstInput = 0;
    int32_t m_firstLoad = 0;
    int32_t m_kernelIndex = 0;
    int m_computations = 0;
    bool m_asks = false;
    bool m_shared = false;
    ZANPointerTable<int32_t> m_registerOf; // of the run's Float results, by node
    ZANPointerTable<int32_t> m_truthOf;    // of its tests, Ands and Ors, by value object
    std::vector<size_t> m_openLogic;        // the truthLeft ops of the Ands and Ors open in the run
    ZANPointerTable<bool> m_values;         // the value objects read or written by the run
    std::vector<int32_t> m_begins;          // the first instructions of the calls and logic open in the run
};

void ZANPlan::fuse()
{
    Fusion(*this).run();
}
