// The interpreters of the compiled evaluation: the instructions (runInstructions) and the kernels
// in front of fused runs of them (runOps), as zan_plan describes them, and the ops of the
// result-only form (ZANResultPlan::run).
#include "ZANPlan.h"
#include "ZANResultPlan.h"

#include "ZANConstNode.h"
#include "ZANTreeWalk.h"
#include "functions/ZANRows.h"

#include <zan/ZANException.h>
#include <zan/ZANVariableSource.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <string>

using namespace zan_plan;

namespace {

// text as QString::fromStdString makes it, into into's own storage when that is unshared and
// large enough and the text is ASCII (no allocation from one evaluation to the next).
void assignUtf8(QString& into, const std::string& text)
{
    // Empty text skips the in-place path and goes through fromStdString. Otherwise the buffer is
    // reused only when no other QString shares it and it has room for one unit per byte, which is
    // enough because ASCII text of n bytes makes n units.
    const size_t size = text.size();
    if (size > 0 && into.isDetached() && size_t(into.capacity()) >= size) {
        if (size_t(into.size()) != size)
            into.resize(int(size));
        QChar* out = into.data();
        const char* bytes = text.data();
        // A byte of 0x80 or more is negative as signed char and ends the loop. For the bytes 61 62
        // C3 A9 it stops at i = 2, short of size 4, so the full conversion below replaces the two
        // units already written. Only a loop that reaches size has a finished text.
        size_t i = 0;
        for (; i < size && static_cast<signed char>(bytes[i]) >= 0; ++i)
            out[i] = QLatin1Char(bytes[i]);
        if (i == size)
            return;
    }
    into = QString::fromStdString(text);
}

// The cast is unchecked, so callers may pass only a variable's node. The kernels call this for an
// asked variable, the instructions for asked and stored ones.
[[noreturn]] void raiseNotAssigned(CZANCustomNode* node)
{
    zanErrorFmt(getVUNi18nStr("Variable [%s] is not assigned a value"),
                static_cast<CZANVarNode*>(node)->varCode(), -1);
}

} // namespace

ZANPlan::~ZANPlan() = default;

namespace {

// Returns what it stored, so that a kernel's register and the tree's value get the same number in
// one step. The instructions read the value, not the register, when they take over from a kernel.
inline double storeDouble(CZANCustomData* value, double v)
{
    ZANPlanAccess::store(static_cast<CZANFloatData&>(*value), v);
    return v;
}

// Registers hold only doubles, so a truth is kept there as 1.0 or 0.0 and read back with != 0,
// while the value itself gets a real Boolean.
inline double storeTest(CZANCustomData* value, bool v)
{
    ZANPlanAccess::store(static_cast<CZANBooleanData&>(*value), v);
    return v ? 1.0 : 0.0;
}

// A host double read into its variable's value, as the variable's instruction reads it.
inline double loadHost(const KernelLoad& load)
{
    // The variable's own value is updated although the kernel needs just the number: if the
    // instructions take over later in the run, they find the variable as its own instruction would
    // have left it.
    return storeDouble(load.variable, *load.host);
}

} // namespace


// Reads values from outside the run into their registers; false when one is not plain. The
// numeric cases of PlanRead<double> without its guard, which plainness makes needless: the
// reader tests each value's guard again and has cases a kernel's inputs never take, on a path
// every evaluation of a kernel runs once per input.
inline bool ZANPlan::readInputs(const KernelInput* input, const KernelInput* end)
{
    // A false return may leave the first registers already filled. That does no harm, since the
    // caller then goes on with instructions, which work on the values, and a later kernel reads
    // its own inputs again.
    double* const registers = m_registers.data();
    for (; input != end; ++input) {
        CZANCustomData& value = *input->value;
        if (!ZANPlanAccess::isPlain(value))
            return false;
        switch (input->code) {
        case zrcFloat:
            registers[input->reg] = ZANPlanAccess::stored(static_cast<CZANFloatData&>(value));
            break;
        case zrcInteger:
            registers[input->reg] = double(ZANPlanAccess::stored(static_cast<CZANIntegerData&>(value)));
            break;
        // Every code other than Float and Integer is read as Int64, so an input may carry only
        // these three. An integer beyond 2^53 is rounded on the way: 9007199254740993 becomes
        // 9007199254740992.
        default:
            registers[input->reg] = double(ZANPlanAccess::stored(static_cast<CZANInt64Data&>(value)));
            break;
        }
    }
    return true;
}

// Returns the index of the instruction to go on with: next when all the ops ran, or an earlier one
// when the instructions must finish the work. Results of ops that did run are already in their
// values by then, so nothing before that index has to be repeated. Lazy is for runs that call the
// host; raising is set only when an asked variable's op raises.
template <bool Lazy, class Watch>
Q_ALWAYS_INLINE int32_t ZANPlan::runOps(const KernelOp* op, const KernelOp* const end, int32_t next, Watch& watch,
                                         int32_t& raising)
{
    double* const registers = m_registers.data();
    const KernelLoad* const loads = m_kernelLoads.data();
    try {
        for (; op != end; ++op) {
            // In a run that calls the host, an earlier answer or edit may change a value from
            // outside, so each op's inputs are read just before it and not at the start. When one
            // is not plain, the instructions resume at this very op.
            if constexpr (Lazy) {
                if (op->inputCount
                    && !readInputs(m_kernelInputs.data() + op->input, m_kernelInputs.data() + op->input + op->inputCount))
                    return op->instruction;
            }
            // The flags of a code say which operands come straight from the host: the first is for
            // the left one, the second for the right. So of(ofTwo, true) loads the left and takes
            // the right from a register.
            switch (op->code.bits) {
            case KernelCode::of(fromHost):
                registers[op->result] = storeDouble(op->value, *op->host);
                break;
            case KernelCode::of(fromAsk): {
                // As the variable's instruction: the value cleared and awaiting, the host asked.
                CZANCustomData& value = *op->value;
                // The reset comes before the question, so that a host which does not answer leaves
                // no number from the previous evaluation behind.
                ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
                ZANPlanAccess::markAwaiting(value);
                CZANVarNode* node = op->asked;
                if (IZANQueryVarValueEvent* event = node->valueSource()->valueEvent())
                    event->onQueryVarValue(node, node->valueSource()->valueInfo());
                // The host may have edited the tree during the call, so this check stands before
                // the value is looked at again.
                checkEdits(watch);
                // Plain implies assigned: one test in the common case.
                if (Q_UNLIKELY(!ZANPlanAccess::isPlain(value))) {
                    if (!ZANPlanAccess::isAssigned(value))
                        raiseNotAssigned(node);
                    // An answer that is assigned but not plain is left to the instructions. They
                    // resume after the variable's own instruction, because starting at it would
                    // ask the host a second time.
                    return op->instruction + 1;
                }
                registers[op->result] = ZANPlanAccess::stored(static_cast<CZANFloatData&>(value));
                break;
            }
            case KernelCode::of(ofOne):
                registers[op->result] = storeDouble(op->value, op->unary(registers[op->left]));
                break;
            case KernelCode::of(ofOne, true):
                registers[op->result] = storeDouble(op->value, op->unary(loadHost(loads[op->loads])));
                break;
            case KernelCode::of(ofTwo):
                registers[op->result] = storeDouble(op->value, op->binary(registers[op->left], registers[op->right]));
                break;
            case KernelCode::of(ofTwo, true):
                registers[op->result] = storeDouble(op->value, op->binary(loadHost(loads[op->loads]), registers[op->right]));
                break;
            case KernelCode::of(ofTwo, false, true):
                registers[op->result] = storeDouble(op->value, op->binary(registers[op->left], loadHost(loads[op->loads])));
                break;
            case KernelCode::of(ofTwo, true, true): {
                // C++ leaves the order of a call's arguments open. The local makes the left
                // variable load before the right one, in the order their own instructions would
                // run.
                const double left = loadHost(loads[op->loads]);
                registers[op->result] = storeDouble(op->value, op->binary(left, loadHost(loads[op->loads + 1])));
                break;
            }
            case KernelCode::of(testing):
                registers[op->result] = storeTest(op->value, op->test(registers[op->left], registers[op->right]));
                break;
            case KernelCode::of(truthLeft):
                // Settles And or Or from the left operand. For an And, decisive is false: a left
                // register of 0.0 gives (false) == false, so false is stored and the ops of the
                // right side are skipped. With 1.0 the run simply falls through to them.
                if ((registers[op->left] != 0) == op->decisive) {
                    registers[op->result] = storeTest(op->value, op->decisive);
                    // Here op->right is an index of an op, not a register. The loop adds one after
                    // the switch, so a target of 12 is set as 11.
                    op = m_kernelOps.data() + op->right - 1;
                }
                break;
            case KernelCode::of(truthRight):
                // With an undecided left operand the right one alone is the answer: true And x is
                // x, and so is false Or x. The register named by op->left is tested, so any
                // nonzero number is stored as exactly 1.0.
                registers[op->result] = storeTest(op->value, registers[op->left] != 0);
                break;
            case KernelCode::of(testing, true):
                registers[op->result] = storeTest(op->value, op->test(loadHost(loads[op->loads]), registers[op->right]));
                break;
            case KernelCode::of(testing, false, true):
                registers[op->result] = storeTest(op->value, op->test(registers[op->left], loadHost(loads[op->loads])));
                break;
            case KernelCode::of(testing, true, true): {
                const double left = loadHost(loads[op->loads]);
                registers[op->result] = storeTest(op->value, op->test(left, loadHost(loads[op->loads + 1])));
                break;
            }
            default:
                Q_UNREACHABLE(); // an op's code is one of the above
            }
        }
    } catch (const ZANPlanStale&) {
        // Must stay ahead of the catch-all, which would take a stale plan for a body's error and
        // send the caller on into the instructions of that plan.
        throw;
    } catch (...) {
        // A host's error (or an unassigned answer) is the variable's instruction's, which raising
        // names; a raising body's instruction runs again, as the instructions would have run it. op
        // is the op that raised.
        if (op->code.bits == KernelCode::of(fromAsk)) {
            // The index goes out by reference because the throw leaves no return value. The
            // kKernel case moves to it, so that the error is noted for the variable's node and
            // frames and not for the kernel's.
            raising = op->instruction;
            throw;
        }
        // The op that raised stored no result, and its instruction repeats the work from operands
        // that are already in their values. The host is not asked again by this, since an asked
        // variable's error has been passed on above.
        return op->instruction;
    }
    return next;
}

// Picks between the two forms of runOps and returns, as they do, the index of the instruction to
// go on with. The caller needs no other sign of whether the kernel finished.
template <class Watch>
int32_t ZANPlan::runKernel(const Kernel& kernel, Watch& watch, int32_t& raising)
{
    const KernelOp* const ops = m_kernelOps.data();
    if (kernel.asks)
        return runOps<true>(ops + kernel.firstOp, ops + kernel.endOp, kernel.next, watch, raising);
    // Nothing in the run calls the host: the values from outside are read once, first; when
    // one is not plain, the instructions run instead.
    const KernelInput* const inputs = m_kernelInputs.data();
    // No op has run at this point, so nothing is lost by starting at the first instruction of the
    // run. In the form without Lazy the ops never test their inputs, which is why all of them must
    // pass here.
    if (!readInputs(inputs + kernel.firstInput, inputs + kernel.endInput))
        return kernel.first;
    return runOps<false>(ops + kernel.firstOp, ops + kernel.endOp, kernel.next, watch, raising);
}


namespace {

// The flags and Boolean value of an operand of And or Or, as the node reads them.
bool invalidOf(CZANCustomData* value, uint8_t code)
{
    // The code must be the one that belongs to this value. Any code but zrcVirtual reads the flag
    // directly; zrcVirtual goes through the value's own method, which may have its own answer.
    return code != zrcVirtual ? ZANPlanAccess::isInvalid(*value) : value->isInvalid();
}

bool nullOf(CZANCustomData* value, uint8_t code)
{
    return code != zrcVirtual ? ZANPlanAccess::isNull(*value) : value->isNull();
}

bool booleanOf(CZANCustomData* value, uint8_t code)
{
    // Callers ask for the invalid flag first, and for null where ANSI nulls count, so that a value
    // is read as a Boolean only when its flags have not already decided the outcome.
    return zan_detail::PlanRead<bool>::read(value, code);
}

bool anyNull(const ZANPlanCall& call, int count)
{
    // Stops at the first null, and a call without operands has none. Invalid operands are not
    // looked for here: kCallParam deals with them before the body's turn.
    for (int i = 0; i < count; ++i) {
        if (nullOf(call.operands[i], call.reads[i]))
            return true;
    }
    return false;
}

// The outcome of one And or Or. In kLogicLeft isNull also serves as the mark for "not settled
// yet", which is possible because a left operand alone never makes the result null.
enum class Truth { isFalse, isTrue, isNull, isInvalid };

// The outcome stored as the operator's own evaluation stores it.
void storeTruth(CZANCustomData* result, uint8_t code, Truth truth)
{
    // Only a result of code zrcBoolean may be cast to CZANBooleanData and written directly. Every
    // other one takes the outcome through its setters.
    const bool own = code == zrcBoolean;
    switch (truth) {
    case Truth::isInvalid:
        own ? ZANPlanAccess::markInvalid(*result) : result->setIsInvalid(true);
        break;
    case Truth::isNull:
        own ? ZANPlanAccess::markNull(*result) : result->setIsNull(true);
        break;
    default:
        if (own)
            ZANPlanAccess::store(static_cast<CZANBooleanData&>(*result), truth == Truth::isTrue);
        else
            result->setAsBoolean(truth == Truth::isTrue);
        break;
    }
}

} // namespace

void ZANPlan::runWhole()
{
    runInstructions<ZANNoWatch>(0);
}

void ZANPlan::runKernelAlone()
{
    // The kernel asks nothing of the host (the plan calls nothing of it): its outside values
    // are read first, and the instructions take over only when one is not plain or a body raises.
    // The plan's one kernel has all its ops and inputs.
    int32_t from = m_kernels.front().first;
    // Instead of the bounds a kernel carries, the whole arrays are used. This holds only while the
    // plan has a single kernel, and one that asks nothing, as raising is not looked at afterwards.
    if (readInputs(m_kernelInputs.data(), m_kernelInputs.data() + m_kernelInputs.size())) {
        ZANNoWatch watch;
        int32_t raising = -1;
        // The count serves as the mark for "finished". An op can only hand back the index of an
        // existing instruction, which is lower, so equality below means that every op ran.
        const int32_t next = instructionCount();
        from = runOps<false>(m_kernelOps.data(), m_kernelOps.data() + m_kernelOps.size(), next, watch, raising);
        if (Q_LIKELY(from == next))
            return;
    }
    markRootValid();
    // Two ways lead here. With an input that was not plain, from is still the kernel's first
    // instruction and nothing has run; after a raising body it is that body's instruction, and the
    // results before it are already stored.
    runInstructions<ZANNoWatch>(from);
}

// Walks the instructions from the given index to the end. A jump sets the pointer to one before
// its target, because the loop adds one. The pointer is declared outside the try since the
// handlers need it to tell which instruction raised, so it must not be moved before the work of
// its instruction is over.
template <class Watch>
void ZANPlan::runInstructions(int32_t from)
{
    Watch watch;
    const Instruction* instruction = m_instructions.data() + from;
    const Instruction* const end = m_instructions.data() + m_instructions.size();
    try {
        for (; instruction != end; ++instruction) {
            switch (instruction->opcode) {
            case kTyped:
                instruction->body(m_calls[size_t(instruction->index.call)]);
                break;
            case kTypedLoading: {
                const ZANPlanCall& call = m_calls[size_t(instruction->index.call)];
                // Both bits can be set. The host's numbers are put into the operands' values
                // first, because the body reads its operands from there.
                if (instruction->code.loads & loadsLeft)
                    ZANPlanAccess::store(static_cast<CZANFloatData&>(*call.operands[0]), *call.loads[0]);
                if (instruction->code.loads & loadsRight)
                    ZANPlanAccess::store(static_cast<CZANFloatData&>(*call.operands[1]), *call.loads[1]);
                instruction->body(call);
                break;
            }
            case kOperator:
                static_cast<CZANOperatorNode*>(instruction->node)->evaluateExcluding();
                checkEdits(watch);
                break;
            case kOwnOperator:
                static_cast<CZANOperatorNode*>(instruction->node)->evaluateIncluding();
                checkEdits(watch);
                break;
            case kEvaluate:
                // The node runs its own evaluation, during which the host may be reached. As with
                // the two operator cases above, edits are checked before the loop reads another
                // instruction.
                instruction->node->evaluate();
                checkEdits(watch);
                break;
            case kVarAskFloat:
            case kVarAsk: {
                CZANCustomData& value = *instruction->value;
                // The two opcodes differ only in how the value is reset: the Float one does it in
                // place, the other by the read code. Asking the host and testing its answer are
                // the same for both.
                if (instruction->opcode == kVarAskFloat) {
                    ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
                    ZANPlanAccess::markAwaiting(value);
                } else {
                    zanAwaitValue(value, instruction->code.read);
                }
                auto* node = static_cast<CZANVarNode*>(instruction->node);
                if (IZANQueryVarValueEvent* event = node->valueSource()->valueEvent())
                    event->onQueryVarValue(node, node->valueSource()->valueInfo());
                checkEdits(watch);
                // Null or invalid answers pass here, unlike in a kernel, since the instructions
                // that read the value test its flags themselves. Only a missing answer is an
                // error.
                if (!ZANPlanAccess::isAssigned(value))
                    raiseNotAssigned(instruction->node);
                break;
            }
            case kVarDouble:
                // The storage is the host's and is read again at each run, so a changed variable
                // is seen without a new plan. The cast is unchecked: the opcode must match the
                // type the host keeps there, for this case and the ones below.
                ZANPlanAccess::store(static_cast<CZANFloatData&>(*instruction->value),
                                     *static_cast<const double*>(instruction->storage));
                break;
            case kVarInt64:
                ZANPlanAccess::store(static_cast<CZANInt64Data&>(*instruction->value),
                                     *static_cast<const int64_t*>(instruction->storage));
                break;
            case kVarInt32:
                ZANPlanAccess::store(static_cast<CZANIntegerData&>(*instruction->value),
                                     int64_t(*static_cast<const int32_t*>(instruction->storage)));
                break;
            case kVarBoolean:
                ZANPlanAccess::store(static_cast<CZANBooleanData&>(*instruction->value),
                                     *static_cast<const bool*>(instruction->storage));
                break;
            case kVarString: {
                // As clearing the value and setting the text: empty text is null unless the
                // value keeps ANSI nulls.
                CZANCustomData& value = *instruction->value;
                const QString& text = *static_cast<const QString*>(instruction->storage);
                KoString& stored = ZANPlanAccess::stored(static_cast<CZANStringData&>(value));
                // When both strings already share one buffer the text is the same, and the
                // assignment with its reference counting is skipped. This is the usual case for a
                // host text that did not change between evaluations.
                if (!stored.isSharedWith(text))
                    stored = text;
                // The order counts: the value is marked as set first and an empty text turned into
                // null after it, so that the null mark is the one that stays.
                ZANPlanAccess::markSet(value);
                if (!ZANPlanAccess::ansiNulls(value) && text.isEmpty())
                    ZANPlanAccess::markNull(value);
                break;
            }
            case kVarUtf8: {
                // The same from UTF-8 text, converted into the value's own text storage when
                // that is unshared and large enough.
                CZANCustomData& value = *instruction->value;
                const std::string& text = *static_cast<const std::string*>(instruction->storage);
                assignUtf8(ZANPlanAccess::stored(static_cast<CZANStringData&>(value)), text);
                ZANPlanAccess::markSet(value);
                if (!ZANPlanAccess::ansiNulls(value) && text.empty())
                    ZANPlanAccess::markNull(value);
                break;
            }
            case kVarStored: {
                CZANCustomData* value = instruction->value;
                value->clearData();
                value->setIsNull(false);
                value->setIsInvalid(false);
                // Cleared last before the store, so that an assigned value afterwards can only
                // come from zanStoreFrom. The test below relies on this to tell a variable that
                // got nothing from one that kept its old value.
                value->setIsAssigned(false);
                zanStoreFrom(value, ZANVariableSource(instruction->code.source), instruction->storage);
                checkEdits(watch);
                if (!value->isAssigned())
                    raiseNotAssigned(instruction->node);
                break;
            }
            case kLogicBegin: {
                Logic& logic = m_logic[size_t(instruction->index.logic)];
                // The flag lives in the plan, not in this call, and carries the left operand's
                // null over to kLogicRight. Without this reset, a null from an earlier evaluation
                // would still turn the result into null.
                logic.nullTerm = false;
                break;
            }
            case kLogicLeft: {
                Logic& logic = m_logic[size_t(instruction->index.logic)];
                CZANCustomData* left = logic.left;
                const uint8_t code = logic.leftCode;
                Truth settled = Truth::isNull;
                // The order of the tests is the rule: invalid wins over null, and null over the
                // value. A null left operand settles nothing, because the right one may still
                // decide: null And false is false. Without ANSI nulls the null flag is not asked
                // and the value is read as a Boolean.
                if (invalidOf(left, code))
                    settled = Truth::isInvalid;
                else if (logic.ansiNulls && nullOf(left, code))
                    logic.nullTerm = true;
                else if (booleanOf(left, code) == logic.decisive)
                    settled = logic.decisive ? Truth::isTrue : Truth::isFalse;
                if (settled != Truth::isNull) {
                    storeTruth(instruction->value, logic.resultCode, settled);
                    // Skips the instructions of the right operand, so its variables are not asked
                    // for and its errors cannot arise once the left one has settled the result.
                    instruction = m_instructions.data() + instruction->jump - 1;
                }
                break;
            }
            case kLogicRight: {
                const Logic& logic = m_logic[size_t(instruction->index.logic)];
                CZANCustomData* right = logic.right;
                const uint8_t code = logic.rightCode;
                Truth outcome = Truth::isInvalid;
                // Reached only with a left operand that did not decide. A null right operand
                // therefore makes the result null here, as in true And null, and an invalid one
                // makes it invalid whatever the left was.
                if (!invalidOf(right, code))
                    outcome = logic.ansiNulls && nullOf(right, code) ? Truth::isNull
                              : booleanOf(right, code)                ? Truth::isTrue
                                                                      : Truth::isFalse;
                // A null left term turns the undecided value (true for And, false for Or)
                // into null.
                const Truth undecided = logic.decisive ? Truth::isFalse : Truth::isTrue;
                // For null And true, decisive is false, so undecided is isTrue; the outcome equals
                // it and nullTerm is set, which gives null. For null And false the outcome is
                // isFalse, differs from undecided, and stays false.
                storeTruth(instruction->value, logic.resultCode,
                           outcome == undecided && logic.nullTerm ? Truth::isNull : outcome);
                break;
            }
            case kKernel: {
                int32_t raising = -1;
                try {
                    // The kernel names the instruction to go on with, whether it finished or gave
                    // up midway. If it throws, the assignment does not happen and the pointer
                    // still stands on the kernel's own instruction.
                    instruction = m_instructions.data()
                                  + runKernel(m_kernels[size_t(instruction->index.kernel)], watch, raising) - 1;
                } catch (...) {
                    if (raising >= 0)
                        instruction = m_instructions.data() + raising;
                    throw;
                }
                break;
            }
            // Nothing to do when run: the parameters and the body of the call have instructions of
            // their own.
            case kCallBegin:
                break;
            case kCallParam:
                // Runs once the parameter has its value. The first invalid one makes the whole
                // result invalid and jumps over what remains of the call, so later parameters are
                // not evaluated.
                if (invalidOf(instruction->value, instruction->code.read)) {
                    CZANCustomData* result = instruction->node->dataObj();
                    zanReadCodeOf(result) != zrcVirtual ? ZANPlanAccess::markInvalid(*result)
                                                        : result->setIsInvalid(true);
                    instruction = m_instructions.data() + instruction->jump - 1;
                }
                break;
            case kCallBody: {
                const CallState& state = m_callStates[size_t(instruction->index.state)];
                const ZANPlanCall& call = m_calls[size_t(state.call)];
                // When nulls stop the call, one null operand gives a null result and the break
                // leaves the switch before the body runs. Otherwise the body gets the nulls and
                // has to deal with them.
                if (state.nullsStop && anyNull(call, state.count)) {
                    call.resultCode != zrcVirtual ? ZANPlanAccess::markNull(*call.result) : call.result->setIsNull(true);
                    break;
                }
                instruction->body(call);
                break;
            }
            default:
                Q_UNREACHABLE(); // every opcode has its case: no range check before the dispatch
            }
        }
    } catch (const ZANPlanStale&) {
        // Passed on without noting a node or marking a value: the tree has changed, so the nodes
        // this plan points to may no longer be the right ones.
        throw;
    } catch (...) {
        // A host call that edited this tree and then raised may have freed the nodes around
        // the instruction (a node the host put in): the error is passed on as it is.
        if (ownTreeEdited(watch))
            throw;
        // Only an instruction that asks for it is noted. After it come the enclosing frames, so
        // that the nodes are noted from the innermost outwards.
        if (instruction->records)
            zanNoteRaisingNode(instruction->node);
        // Follows the up indices until a negative one. A frame 4 whose up is 2, with 2 leading to
        // -1, handles 4 and then 2. Marking the values invalid keeps an outer node from showing a
        // result of an earlier evaluation after the error.
        for (int32_t f = instruction->frame; f >= 0; f = m_frames[size_t(f)].up) {
            const Frame& frame = m_frames[size_t(f)];
            if (frame.records)
                zanNoteRaisingNode(frame.node);
            if (frame.marks) {
                if (CZANCustomData* value = frame.node->dataObj())
                    value->setIsInvalid(true);
            }
        }
        throw;
    }
}

// The template's body stands in this source alone, so the form that watches for edits is
// instantiated here for callers in other sources. The form without a watch comes from its uses
// above.
template void ZANPlan::runInstructions<ZANEditWatch>(int32_t);

namespace {

// left + right into out's own storage when that is unshared and large enough (no allocation
// from one evaluation to the next).
void joinInto(KoString& out, const KoString& left, const KoString& right)
{
    // Neither left nor right may be out itself: the resize would change that operand's size before
    // it is copied. An out that merely shares its buffer with one of them is fine, because it is
    // not detached and gets new storage.
    const int size = left.size() + right.size();
    if (!out.isDetached() || out.capacity() < size) {
        // Emptied first, so that reserve does not copy the old text. Half as much again is
        // reserved: a result of 20 units gets room for 30, and later results up to that length
        // need no allocation.
        out = KoString();
        out.reserve(size + size / 2);
    }
    out.resize(size);
    QChar* at = out.data();
    std::copy_n(left.constData(), left.size(), at);
    std::copy_n(right.constData(), right.size(), at + left.size());
}

inline double truth(bool value)
{
    return value ? 1.0 : 0.0;
}

// Raised in the direct form where the body would raise: the run stops.
struct ResultStop {};

// The Float division as its body computes it; a divisor that isZero stops the run.
inline double divide(double left, double right)
{
    // Where the default body would raise, this only stops the run. ZANResultPlan::runOps and
    // runDirect catch it and return false without having touched the root's value.
    if (isZero(right, 0.0))
        throw ResultStop();
    return left / right;
}

} // namespace

namespace {

// The direct form's operands, read as DirectOperand says.
template <DirectOperand Operand>
struct Read;
// Each get takes both the operand's node and its address and uses only one of them, so that leftOf
// and rightOf can call any kind alike. There is no specialization for the text kinds: using one as
// a number does not compile.
template <>
struct Read<DirectOperand::node> {
    static double get(const DirectNode* node, const void*) { return node->evaluate(node); }
};
template <>
struct Read<DirectOperand::number> {
    static double get(const DirectNode*, const void* value) { return *static_cast<const double*>(value); }
};
template <>
struct Read<DirectOperand::integer> {
    static double get(const DirectNode*, const void* value) { return double(*static_cast<const int64_t*>(value)); }
};
template <>
struct Read<DirectOperand::int32> {
    static double get(const DirectNode*, const void* value) { return double(*static_cast<const int32_t*>(value)); }
};
template <>
struct Read<DirectOperand::truth> {
    static double get(const DirectNode*, const void* value) { return truth(*static_cast<const bool*>(value)); }
};

// A text operand read in place: a constant's as it is, the host's when it is not empty (which
// makes it null: the run stops).
template <DirectOperand Operand>
inline const KoString& textOf(const void* value)
{
    // The kind is known at compile time, so the test for emptiness costs nothing for a constant,
    // whose empty text is a proper value to compare.
    const KoString& text = *static_cast<const KoString*>(value);
    if (Operand == DirectOperand::hostText && text.isEmpty())
        throw ResultStop();
    return text;
}

inline const std::string& utf8Of(const void* value)
{
    const std::string& text = *static_cast<const std::string*>(value);
    if (text.empty())
        throw ResultStop();
    return text;
}

// Whether UTF-8 text is text, as when it is converted first: an ASCII byte is the same unit,
// so a difference among the leading ASCII bytes settles it without a conversion.
bool sameText(const std::string& bytes, const KoString& text)
{
    const size_t size = bytes.size();
    const size_t units = size_t(text.size());
    const QChar* unit = text.constData();
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // From the first byte outside ASCII on, bytes and units no longer run in step: é takes two
        // bytes but one unit. The whole text is converted and compared, the leading part included.
        if (byte >= 0x80)
            return QString::fromUtf8(bytes.data(), int(size)) == text;
        // The length is tested first, so that a shorter text is never read past its end.
        if (i >= units || unit[i].unicode() != byte)
            return false;
    }
    // Catches a text that goes on after the bytes end: "ab" against "abc" passes the loop twice
    // and then fails on 2 == 3.
    return size == units;
}

bool sameUtf8(const std::string& left, const std::string& right)
{
    const auto ascii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // For pure ASCII, equal bytes and equal texts are the same thing. Other text is converted
    // before comparing, because malformed bytes turn into replacement characters, and so different
    // bytes can still make equal texts.
    if (ascii(left) && ascii(right))
        return left == right;
    return QString::fromUtf8(left.data(), int(left.size())) == QString::fromUtf8(right.data(), int(right.size()));
}

// With UTF-8 on the right only, the operands change places, which equality allows. Either way, an
// empty host text on either side stops the run before anything is compared.
template <DirectOperand L, DirectOperand R>
bool sameTexts(const DirectNode* node)
{
    if constexpr (L == DirectOperand::utf8 && R == DirectOperand::utf8)
        return sameUtf8(utf8Of(node->left), utf8Of(node->right));
    else if constexpr (L == DirectOperand::utf8)
        return sameText(utf8Of(node->left), textOf<R>(node->right));
    else if constexpr (R == DirectOperand::utf8)
        return sameText(utf8Of(node->right), textOf<L>(node->left));
    else
        return textOf<L>(node->left) == textOf<R>(node->right);
}

template <DirectOperand L>
inline double leftOf(const DirectNode* node)
{
    return Read<L>::get(node->leftNode, node->left);
}
template <DirectOperand R>
inline double rightOf(const DirectNode* node)
{
    return Read<R>::get(node->rightNode, node->right);
}

// The nodes, one template each, over how they read their operands.
template <DirectOperand L, DirectOperand R>
struct DirectAdd {
    static double evaluate(const DirectNode* node) { return leftOf<L>(node) + rightOf<R>(node); }
};
template <DirectOperand L, DirectOperand R>
struct DirectSubtract {
    static double evaluate(const DirectNode* node) { return leftOf<L>(node) - rightOf<R>(node); }
};
template <DirectOperand L, DirectOperand R>
struct DirectMultiply {
    static double evaluate(const DirectNode* node) { return leftOf<L>(node) * rightOf<R>(node); }
};
template <DirectOperand L, DirectOperand R>
struct DirectDivide {
    static double evaluate(const DirectNode* node)
    {
        // The left operand is read into a local first because the order of a call's arguments is
        // not fixed in C++. The nodes below that call a function of two operands do the same.
        const double left = leftOf<L>(node);
        return divide(left, rightOf<R>(node));
    }
};
// R is not used, and the right side is never read. It is there so that nodes of one operand have
// the same template shape as the others and directOf can take them.
template <DirectOperand L, DirectOperand R>
struct DirectNegate {
    static double evaluate(const DirectNode* node) { return -leftOf<L>(node); }
};
template <DirectOperand L, DirectOperand R>
struct DirectUnary {
    static double evaluate(const DirectNode* node) { return node->function.unary(leftOf<L>(node)); }
};
template <DirectOperand L, DirectOperand R>
struct DirectBinary {
    static double evaluate(const DirectNode* node)
    {
        const double left = leftOf<L>(node);
        return node->function.binary(left, rightOf<R>(node));
    }
};
template <DirectOperand L, DirectOperand R>
struct DirectTest {
    static double evaluate(const DirectNode* node)
    {
        const double left = leftOf<L>(node);
        return truth(node->function.test(left, rightOf<R>(node)));
    }
};
template <DirectOperand L, DirectOperand R>
struct DirectTruthUnary {
    static double evaluate(const DirectNode* node) { return truth(node->function.truthUnary(leftOf<L>(node) != 0)); }
};
template <DirectOperand L, DirectOperand R>
struct DirectTruthBinary {
    static double evaluate(const DirectNode* node)
    {
        const bool left = leftOf<L>(node) != 0;
        return truth(node->function.truthBinary(left, rightOf<R>(node) != 0));
    }
};
// An And or Or: the left operand settles it when decisive, else the right one is the result.
template <DirectOperand L, DirectOperand R>
struct DirectSettle {
    static double evaluate(const DirectNode* node)
    {
        // A settled result returns without evaluating the right side, so a division by zero there
        // does not stop the run. Null and invalid play no part here: such values have been turned
        // away before the first node runs.
        if ((leftOf<L>(node) != 0) == node->decisive)
            return truth(node->decisive);
        return rightOf<R>(node);
    }
};
// A text test: the texts' equality or its negation (the host's UTF-8 text compared as it is),
// or another test of two QStrings.
template <DirectOperand L, DirectOperand R, bool Negated>
struct DirectTextEquals {
    // For a test of inequality Negated is true: "a" and "b" are not the same, and false != true
    // gives true. One comparison thus serves both tests.
    static double evaluate(const DirectNode* node) { return truth(sameTexts<L, R>(node) != Negated); }
};
template <DirectOperand L, DirectOperand R>
struct DirectTextTest {
    static double evaluate(const DirectNode* node)
    {
        const KoString& left = textOf<L>(node->left);
        return truth(node->function.textTest(left, textOf<R>(node->right)));
    }
};

using DirectFunction = double (*)(const DirectNode*);

// The function of a text test whose operands are read as Left and right say.
template <DirectOperand Left>
DirectFunction textTestWith(DirectOperand right, uint8_t comparison)
{
    // The parameters are auto because a plain nullptr has a type of its own and no common one with
    // the functions. The declared return type turns whichever is picked into a DirectFunction.
    const auto pick = [comparison](auto equals, auto differs, auto other) -> DirectFunction {
        switch (ZANTextComparison(comparison)) {
        case ZANTextComparison::equal:
            return equals;
        case ZANTextComparison::notEqual:
            return differs;
        default:
            return other;
        }
    };
    using O = DirectOperand;
    switch (right) {
    case O::text:
        // DirectTextTest needs two QStrings, so UTF-8 on the left has no such function. The inner
        // choice of a kind replaces utf8 by text just to keep the template from being instantiated
        // with utf8, where textOf would read a std::string as a KoString; the outer choice then
        // discards it.
        return pick(&DirectTextEquals<Left, O::text, false>::evaluate, &DirectTextEquals<Left, O::text, true>::evaluate,
                    Left == O::utf8 ? nullptr : &DirectTextTest<Left == O::utf8 ? O::text : Left, O::text>::evaluate);
    case O::hostText:
        return pick(&DirectTextEquals<Left, O::hostText, false>::evaluate,
                    &DirectTextEquals<Left, O::hostText, true>::evaluate,
                    Left == O::utf8 ? nullptr : &DirectTextTest<Left == O::utf8 ? O::text : Left, O::hostText>::evaluate);
    case O::utf8:
        // With UTF-8 on the right only equality and its negation have a direct function. Any other
        // comparison gets null.
        return pick(&DirectTextEquals<Left, O::utf8, false>::evaluate, &DirectTextEquals<Left, O::utf8, true>::evaluate,
                    nullptr);
    default:
        return nullptr;
    }
}

// An operand read in place as a node (the root of a form that is one operand).
template <DirectOperand L, DirectOperand R>
struct DirectRead {
    static double evaluate(const DirectNode* node) { return leftOf<L>(node); }
};

using Operand = DirectOperand;

// F's function for the operands' kinds among those of numbers (Numbers) or of truths.
template <template <Operand, Operand> class F, Operand R>
DirectFunction withRight(Operand left)
{
    switch (left) {
    case Operand::node:
        return &F<Operand::node, R>::evaluate;
    case Operand::number:
        return &F<Operand::number, R>::evaluate;
    case Operand::integer:
        return &F<Operand::integer, R>::evaluate;
    case Operand::int32:
        return &F<Operand::int32, R>::evaluate;
    default:
        return &F<Operand::truth, R>::evaluate;
    }
}

// Turns two kinds known at run time into template arguments, the right one here and the left one
// in withRight: five by five, so 25 functions for each F. A text kind would fall into the default
// and be read as a bool, so callers must rule it out first.
template <template <Operand, Operand> class F>
DirectFunction directOf(Operand left, Operand right)
{
    switch (right) {
    case Operand::node:
        return withRight<F, Operand::node>(left);
    case Operand::number:
        return withRight<F, Operand::number>(left);
    case Operand::integer:
        return withRight<F, Operand::integer>(left);
    case Operand::int32:
        return withRight<F, Operand::int32>(left);
    default:
        return withRight<F, Operand::truth>(left);
    }
}

bool readsNumber(Operand operand)
{
    // This test and readsText go by the order of the enumerators. A kind added to DirectOperand
    // must stand on the proper side of int32 and of text, or a function will read its storage as
    // the wrong type.
    return operand <= Operand::int32;
}

bool readsText(Operand operand)
{
    return operand >= Operand::text;
}

bool readsTruth(Operand operand)
{
    // A node passes here as well as in readsNumber, since every node returns a double and a truth
    // among them is 0.0 or 1.0.
    return operand == Operand::node || operand == Operand::truth;
}

} // namespace

// Chooses the function once, so that evaluating needs no switch on codes or kinds. Null means that
// this code has no direct function for these kinds. The kinds are checked before each lookup
// because directOf itself does not refuse an unfit one.
DirectFunction zan_plan::directFunction(ResultCode code, Operand left, Operand right, uint8_t comparison)
{
    // The other side of a node of one operand is read as nothing.
    const Operand none = Operand::node;
    switch (code) {
    case rAdd:
    case rSubtract:
    case rMultiply:
    case rDivide:
    case rBinary:
    case rTest:
        if (!readsNumber(left) || !readsNumber(right))
            return nullptr;
        switch (code) {
        case rAdd:
            return directOf<DirectAdd>(left, right);
        case rSubtract:
            return directOf<DirectSubtract>(left, right);
        case rMultiply:
            return directOf<DirectMultiply>(left, right);
        case rDivide:
            return directOf<DirectDivide>(left, right);
        case rBinary:
            return directOf<DirectBinary>(left, right);
        default:
            return directOf<DirectTest>(left, right);
        }
    case rNegate:
        return readsNumber(left) ? directOf<DirectNegate>(left, none) : nullptr;
    case rUnary:
        return readsNumber(left) ? directOf<DirectUnary>(left, none) : nullptr;
    case rTruthUnary:
        return readsTruth(left) ? directOf<DirectTruthUnary>(left, none) : nullptr;
    case rTruthBinary:
        return readsTruth(left) && readsTruth(right) ? directOf<DirectTruthBinary>(left, right) : nullptr;
    case rSettle:
        return readsTruth(left) && readsTruth(right) ? directOf<DirectSettle>(left, right) : nullptr;
    case rTextTest:
        if (!readsText(left) || !readsText(right))
            return nullptr;
        switch (left) {
        case Operand::text:
            return textTestWith<Operand::text>(right, comparison);
        case Operand::hostText:
            return textTestWith<Operand::hostText>(right, comparison);
        default:
            return textTestWith<Operand::utf8>(right, comparison);
        }
    case rCheck:
        // A form that is one operand: the root just reads it. Text is refused, as the direct form
        // hands back a double.
        return readsNumber(left) || left == Operand::truth ? directOf<DirectRead>(left, none) : nullptr;
    default:
        return nullptr;
    }
}

void ZANResultPlan::storeNumber(double number)
{
    // Any root code but zrcFloat is stored as a Boolean, so a numeric result may only belong to a
    // root of one of these two types.
    if (m_rootCode == zrcFloat)
        ZANPlanAccess::store(static_cast<CZANFloatData&>(*m_rootValue), number);
    else
        ZANPlanAccess::store(static_cast<CZANBooleanData&>(*m_rootValue), number != 0);
}

// False means that there is no result and the default evaluation has to run. The ops write to
// their own results, and the root's value is written only after the last op, so a run that stops
// midway leaves it as it was.
bool ZANResultPlan::runOps()
{
    try {
        const ResultOp* op = m_ops.data();
        for (const ResultOp* const end = op + m_ops.size(); op != end; ++op) {
            switch (op->code) {
            case rCheck:
                if (!ZANPlanAccess::isPlain(*op->value))
                    return false;
                break;
            // The host's plain numbers and truths have no flags, so these three cannot stop the
            // run. The reads from values below test for plainness before they convert.
            case rHostInt32:
                *op->result = double(*static_cast<const int32_t*>(op->source));
                break;
            case rHostInt64:
                *op->result = double(*static_cast<const int64_t*>(op->source));
                break;
            case rHostBoolean:
                *op->result = truth(*static_cast<const bool*>(op->source));
                break;
            case rValueInteger:
                if (!ZANPlanAccess::isPlain(*op->value))
                    return false;
                *op->result = double(ZANPlanAccess::stored(static_cast<CZANIntegerData&>(*op->value)));
                break;
            case rValueInt64:
                if (!ZANPlanAccess::isPlain(*op->value))
                    return false;
                *op->result = double(ZANPlanAccess::stored(static_cast<CZANInt64Data&>(*op->value)));
                break;
            case rValueBoolean:
                if (!ZANPlanAccess::isPlain(*op->value))
                    return false;
                *op->result = truth(ZANPlanAccess::stored(static_cast<CZANBooleanData&>(*op->value)));
                break;
            case rHostText:
                if (op->leftText->isEmpty())
                    return false;
                break;
            case rHostUtf8: {
                const std::string& text = *static_cast<const std::string*>(op->source);
                if (text.empty())
                    return false;
                // The conversion from the last run is kept and redone only when the bytes differ.
                // seen is updated after the conversion, so one that throws is tried again next
                // time. The text is not empty here, so a seen that is still empty cannot match it.
                if (text != *op->seen) {
                    assignUtf8(*op->textResult, text);
                    *op->seen = text;
                }
                break;
            }
            case rAdd:
                *op->result = *op->left + *op->right;
                break;
            case rSubtract:
                *op->result = *op->left - *op->right;
                break;
            case rMultiply:
                *op->result = *op->left * *op->right;
                break;
            case rNegate:
                *op->result = -*op->left;
                break;
            case rDivide:
                *op->result = divide(*op->left, *op->right);
                break;
            case rUnary:
                *op->result = op->function.unary(*op->left);
                break;
            case rBinary:
                *op->result = op->function.binary(*op->left, *op->right);
                break;
            case rTest:
                *op->result = truth(op->function.test(*op->left, *op->right));
                break;
            case rTruthUnary:
                *op->result = truth(op->function.truthUnary(*op->left != 0));
                break;
            case rTruthBinary:
                *op->result = truth(op->function.truthBinary(*op->left != 0, *op->right != 0));
                break;
            case rSettle:
                if ((*op->left != 0) == op->decisive) {
                    *op->result = truth(op->decisive);
                    // The jump is an index into m_ops, less one for the loop's step. The skipped
                    // ops include the checks of the right side, so a null value there does not
                    // stop this run.
                    op = m_ops.data() + op->jump - 1;
                }
                break;
            case rTruth:
                *op->result = *op->left;
                break;
            case rTextTest:
                *op->result = truth(op->function.textTest(*op->leftText, *op->rightText));
                break;
            // The joined text goes into this op's own text, which must not be one of its operands.
            // It keeps its storage from one run to the next.
            case rJoin:
                joinInto(*op->textResult, *op->leftText, *op->rightText);
                break;
            }
        }
    } catch (...) {
        // A body raised: the default evaluation raises it again, as it would have.
        return false;
    }
    // The root's value as its own evaluation would leave it.
    if (m_number) {
        storeNumber(*m_number);
        return true;
    }
    // A text: as clearing the value and setting the text (empty text is null unless the value
    // keeps ANSI nulls).
    KoString& stored = ZANPlanAccess::stored(static_cast<CZANStringData&>(*m_rootValue));
    // As for a string variable, an unchanged text that still shares its buffer is not assigned
    // again.
    if (!stored.isSharedWith(*m_text))
        stored = *m_text;
    ZANPlanAccess::markSet(*m_rootValue);
    if (!ZANPlanAccess::ansiNulls(*m_rootValue) && m_text->isEmpty())
        ZANPlanAccess::markNull(*m_rootValue);
    return true;
}

// Unlike runOps, this hands the number to the caller and leaves the root's value alone. When it
// returns false, number has not been set.
bool ZANResultPlan::runDirect(double& number)
{
    // The nodes read stored numbers by address without looking at flags, so every value is tested
    // before the first of them runs. This includes values that an And or Or would skip: one null
    // among them is enough to fall back.
    for (CZANCustomData* value : m_checks) {
        if (!ZANPlanAccess::isPlain(*value))
            return false;
    }
    try {
        // The root's function calls those of its operands in turn, so the depth of the calls
        // follows the depth of the form.
        number = m_direct->evaluate(m_direct);
    } catch (...) {
        // A body raised: the default evaluation raises it again, as it would have.
        return false;
    }
    return true;
}
