#include "ZANPlan.h"

#include "ZANConstNode.h"
#include "ZANTreeEdits.h"
#include "ZANTreeWalk.h"
#include "functions/ZANRows.h"
#include "values/ZANPlanAccess.h"

#include <zan/ZANException.h>
#include <zan/ZANVariableTable.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <typeinfo>
#include <unordered_set>
#include <utility>

std::atomic<uint64_t> g_zanTreeEdits{0};

namespace {

// What was edited on this thread while compiled evaluations run on it (they may nest: a host
// call may evaluate another parser). Kept until the outermost one ends; each checks what came
// after what it has seen. Plain data, so that reaching it costs one read of the thread's
// storage: the list is allocated on the first edit of a run and freed when the runs end.
struct EditLog {
    const void** edited;
    size_t size; // edits noted, or counted when lost
    size_t capacity;
    int running;
    bool lost; // an edit could not be noted (no memory): it may have been of any tree
};
thread_local EditLog t_editLog __attribute__((tls_model("initial-exec"))) = {nullptr, 0, 0, 0, false};

// A table from non-null pointers to values, for fusing: open addressing in one vector, no
// allocation per entry, and emptied at once (its slots stamped with the current round), so
// that the many short runs of a long plan cost what they hold, not what the longest held.
template <class Value>
class PointerTable {
public:
    // key's value, or null.
    Value* find(const void* key)
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = indexOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.stamp != m_stamp)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    // Sets key's value; true when key was not there.
    bool set(const void* key, Value value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        for (size_t i = indexOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.stamp != m_stamp) {
                slot = {key, value, m_stamp};
                ++m_count;
                return true;
            }
            if (slot.key == key) {
                slot.value = value;
                return false;
            }
        }
    }
    // Room for count keys without growing.
    void reserve(size_t count)
    {
        size_t size = 16;
        while (size < 2 * (count + 1))
            size *= 2;
        if (size > m_slots.size())
            grow(size);
    }
    void clear()
    {
        m_count = 0;
        if (++m_stamp == 0) {
            // The stamps went round: every slot is emptied for real once.
            for (Slot& slot : m_slots)
                slot.stamp = 0;
            m_stamp = 1;
        }
    }

private:
    struct Slot {
        const void* key;
        Value value;
        uint32_t stamp;
    };
    size_t indexOf(const void* key) const
    {
        const uint64_t mixed = (reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> 32) & (m_slots.size() - 1);
    }
    void grow() { grow(std::max<size_t>(16, m_slots.size() * 2)); }
    void grow(size_t size)
    {
        std::vector<Slot> old(size, Slot{nullptr, Value(), 0});
        old.swap(m_slots);
        const uint32_t stamp = m_stamp;
        m_count = 0;
        for (const Slot& slot : old) {
            if (slot.stamp == stamp)
                set(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    uint32_t m_stamp = 1;
};

} // namespace

void zanNoteTreeEdit(const void* what)
{
    g_zanTreeEdits.fetch_add(1, std::memory_order_acq_rel);
    EditLog& log = t_editLog;
    if (!log.running)
        return;
    if (!log.lost && log.size == log.capacity) {
        const size_t capacity = log.capacity ? 2 * log.capacity : 16;
        auto* grown = static_cast<const void**>(std::realloc(log.edited, capacity * sizeof(const void*)));
        if (grown) {
            log.edited = grown;
            log.capacity = capacity;
        } else {
            log.lost = true;
        }
    }
    if (log.lost)
        ++log.size;
    else
        log.edited[log.size++] = what;
}

enum ZANPlan::Kind : uint8_t {
    // A typed body on the operands' values (an operator whose row has one).
    kTyped,
    // The same after reading operands that are variables bound to host doubles (the steps of
    // those variables, which came right before, folded in: the same effects in the same order).
    kTypedLoading,
    // The operator node's step over its evaluated operands, as the walk takes it.
    kOperator,
    // An operator that evaluates its own operands, reached inside a walk.
    kOwnOperator,
    // The node's own evaluate: a function call, a leaf of a foreign kind, or a root that
    // evaluates its operands itself.
    kEvaluate,
    // A variable node asking the host, its value of one of the engine's own classes (Float
    // apart, the commonest).
    kVarAsk,
    kVarAskFloat,
    // A variable bound to host storage, read into the engine's own class of the storage's type.
    kVarDouble,
    kVarInt64,
    kVarInt32,
    kVarBoolean,
    kVarString,
    kVarUtf8,
    // A variable bound to host storage, through the value's setters.
    kVarStored,
    // A single And or Or: before its operands (the ANSI-nulls answer taken), after the left
    // one (which may settle the result and jump past the right one), after the right one.
    kLogicBegin,
    kLogicLeft,
    kLogicRight,
    // A run of the steps after it fused: see ZANPlan::Kernel.
    kKernel,
    // A function call whose overload has a typed body: before its parameters (the ANSI-nulls
    // answer taken), after each parameter (an invalid one makes the result invalid and jumps
    // past the rest), then the body (a null parameter with ANSI nulls makes the result null).
    kCallBegin,
    kCallParam,
    kCallBody,
};

struct ZANPlan::Step {
    Kind kind;
    // Whether the walk would record the node as raising when this step raises.
    bool records;
    // The read code of value (variable steps), or the storage's source (kVarStored).
    uint8_t code;
    // kTyped, kCallBody: the body's call in m_calls; logic steps: their state in m_logic;
    // kCallBegin, kCallBody: the call's state in m_callStates; kCallParam: the parameter.
    int32_t call;
    // The innermost enclosing frame in m_frames, or -1.
    int32_t frame;
    // Logic steps: the step after the operator's last.
    int32_t jump;
    CZANCustomNode* node;
    CZANCustomData* value;
    union {
        ZANPlanBody body;
        const void* storage;
    };
};

// A run of steps that compute doubles and Booleans from doubles alone (variables bound to
// host doubles or asked of the host, operators and function calls whose bodies are functions
// of doubles), fused: the values are computed in registers and stored into the nodes' values
// in the steps' order, so a host asked on the way sees what the steps would have left. The
// steps themselves follow the kernel's step: when a value read from outside the run is not a
// plain value (null, invalid or unassigned), or a host answers with one, the evaluation goes
// on through the steps from there, and when a body raises, from that body's step, which
// raises again as it would have.
struct ZANPlan::Kernel {
    int32_t firstOp;
    int32_t endOp;
    int32_t firstInput;
    int32_t endInput;
    int32_t first; // the run's first step
    int32_t next;  // the step after the run
    // Whether the run asks the host: outside values are then read when used, since an answer
    // may change them; else all are read first.
    bool asks;
};

struct ZANPlan::KernelOp {
    // What it computes, and which of its operands it reads from host doubles first (storing
    // them into those variables' values, as the variables' steps would).
    // truthLeft settles a single And or Or by its left operand (left) when that is decisive,
    // skipping to op right; truthRight takes its right operand (left).
    enum Kind : uint8_t { fromHost, ofOne, ofTwo, testing, fromAsk, truthLeft, truthRight };
    enum Load : uint8_t { loadLeft = 8, loadRight = 16 };
    uint8_t kind;
    bool decisive; // truthLeft: the left value that settles the result
    // How many of its operands are values from outside the run (m_kernelInputs from input),
    // read when it runs.
    uint8_t inputCount;
    int32_t input;
    int32_t result; // its register
    int32_t left;   // the operands' registers
    int32_t right;
    // The step it stands for: the run goes on from there when an outside operand is not plain
    // or its body raises (inside function calls, from the outermost call's first step).
    int32_t step;
    CZANCustomData* value; // a Float value (a Boolean one for a test)
    union {
        const double* host;
        double (*unary)(double);
        double (*binary)(double, double);
        bool (*test)(double, double);
        CZANVarNode* asked; // fromAsk: the variable the host is asked for
    };
    const double* hosts[2];
    CZANCustomData* variables[2];
};

// A value the run reads from outside it, of an engine's own numeric class.
struct ZANPlan::KernelInput {
    CZANCustomData* value;
    int32_t reg;
    uint8_t code;
};

namespace {

// text as QString::fromStdString makes it, into into's own storage when that is unshared and
// large enough and the text is ASCII (no allocation from one evaluation to the next).
void assignUtf8(QString& into, const std::string& text)
{
    const size_t size = text.size();
    if (size > 0 && into.isDetached() && size_t(into.capacity()) >= size) {
        if (size_t(into.size()) != size)
            into.resize(int(size));
        QChar* out = into.data();
        const char* bytes = text.data();
        size_t i = 0;
        for (; i < size && static_cast<signed char>(bytes[i]) >= 0; ++i)
            out[i] = QLatin1Char(bytes[i]);
        if (i == size)
            return;
    }
    into = QString::fromStdString(text);
}

// The operands a typed body's call reads.
int operandCount(const ZANPlanCall& call)
{
    int count = 0;
    while (count < zanMaxParams && call.operands[count])
        ++count;
    return count;
}

[[noreturn]] void raiseNotAssigned(CZANCustomNode* node)
{
    zanErrorFmt(getVUNi18nStr("Variable [%s] is not assigned a value"),
                static_cast<CZANVarNode*>(node)->varCode(), -1);
}

// A variable table whose value callback is the table's own (not a host's override).
ZANVariableTable* plainTable(IZANQueryVarValueEvent* event)
{
    if (!event || typeid(*event) != typeid(ZANVariableTable))
        return nullptr;
    return static_cast<ZANVariableTable*>(event);
}

} // namespace

// Flattens the tree in the order the evaluation walk takes it: operands before the operator,
// left before right. A node whose evaluation is its own business (a function call, an And or
// Or chain, a foreign leaf) is one step, its subtree left to it; a single And or Or becomes
// jumps around its operands.
//
// A node is reached in one of two ways, which decide what an error records and marks: by the
// walk of an operator above it (its parent is an operator that does not evaluate its own
// operands), or by its own evaluate (the root, an operand of an And or Or).
class ZANPlan::Compiler : public ZANWalkStage {
public:
    Compiler(ZANPlan& plan, ZANVarValueSource* source, size_t nodes) : m_plan(plan), m_source(source)
    {
        // Room for a short expression's plan, or about a node's step for each node of a
        // longer one (up to a bound: a long tree grows its plan as it goes), so that it is not
        // grown step by step.
        const size_t expected = std::min<size_t>(nodes, 4096);
        m_plan.m_steps.reserve(std::max<size_t>(16, expected + 2));
        m_plan.m_calls.reserve(std::max<size_t>(8, expected / 2 + 1));
        m_plan.m_frames.reserve(8);
        m_open.reserve(8);
    }

    enum Note { leaf = 0, walked = 1, logic = 2, call = 3 };
    enum Reach { byEvaluate = 0, byWalk = 1 };

    bool enter(ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        const Reach reach = !m_open.empty() && m_open.back().note == walked ? byWalk : byEvaluate;
        Note note = leaf;
        Open open{leaf, -1, -1, -1};
        if (CZANOperatorNode* op = node->operatorNodeObj()) {
            if (!op->evaluatesOwnOperands()) {
                note = walked;
                // An operator reached by its own evaluate starts a walk, which marks the
                // operator invalid when anything in it raises.
                open = {walked, reach == byEvaluate ? pushFrame(node, false, true) : -1, -1, -1};
            } else if (const ZANRow* row = nullptr; CZANFunctionBase* function = logicOf(op, row)) {
                note = logic;
                // The operator's step raises for anything its operands raise: the walk that
                // reached it records it, and it is marked invalid when it started that walk.
                // A further link of a chain of one operator is not evaluated by itself: the
                // chain's first operator evaluates the terms, leaves each link it reached
                // invalid and records only itself.
                const bool link = isLink(node);
                open = {logic, link ? pushFrame(node, false, true) : pushFrame(node, true, reach == byEvaluate),
                        int32_t(m_plan.m_steps.size()), -1};
                open.link = chainLink(static_cast<CZANBinaryOperatorNode*>(op)->rightChildObj(), function);
                Step& begin = add(kLogicBegin, node, false);
                begin.call = int32_t(m_plan.m_logic.size());
                const bool decisive = row->body.shortCircuit == 2;
                CZANCustomData* left = node->leftChildObj()->dataObj();
                CZANCustomData* right = node->rightChildObj()->dataObj();
                m_plan.m_logic.push_back({function, false, false, decisive, zanReadCodeOf(left), zanReadCodeOf(right),
                                          zanReadCodeOf(node->dataObj()), left, right});
            }
        }
        if (note == leaf) {
            if (CZANFuncNode* function = node->funcNodeObj(); function && typedCall(function)) {
                note = call;
                // A function call marks its value invalid when anything in it raises; the walk
                // that reached it records it.
                open = {call, pushFrame(node, reach == byWalk, true), int32_t(m_plan.m_steps.size()), -1};
                Step& begin = add(kCallBegin, node, false);
                begin.call = int32_t(m_plan.m_callStates.size());
                m_plan.m_callStates.push_back({function->functionObj(), function->paramCount(), false, 0});
            }
        }
        frame.note = note | (reach << 4);
        if (note != leaf)
            m_open.push_back(open);
        return note != leaf;
    }

    void between(const ZANWalkFrame& frame, int index)
    {
        if ((frame.note & 0xF) == call) {
            addCallParam(frame.node, index - 1);
            return;
        }
        if ((frame.note & 0xF) == logic && index == 1) {
            Open& open = m_open.back();
            open.left = int32_t(m_plan.m_steps.size());
            add(kLogicLeft, frame.node, false).call = m_plan.m_steps[size_t(open.begin)].call;
        }
    }

    void leave(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        const int note = frame.note & 0xF;
        const Reach reach = Reach(frame.note >> 4);
        if (note == walked) {
            addOperator(static_cast<CZANOperatorNode*>(node->operatorNodeObj()));
            close();
            return;
        }
        if (note == logic) {
            const Open& open = m_open.back();
            add(kLogicRight, node, false).call = m_plan.m_steps[size_t(open.begin)].call;
            m_plan.m_steps[size_t(open.left)].jump = int32_t(m_plan.m_steps.size());
            close();
            return;
        }
        if (note == call) {
            auto* function = static_cast<CZANFuncNode*>(node->funcNodeObj());
            const int count = function->paramCount();
            if (count > 0)
                addCallParam(node, count - 1);
            addCallBody(function);
            close();
            return;
        }
        const bool inWalk = reach == byWalk;
        if (node->operatorNodeObj()) {
            add(inWalk ? kOwnOperator : kEvaluate, node, inWalk);
            return;
        }
        if (typeid(*node) == typeid(CZANConstNode))
            return;
        if (typeid(*node) == typeid(CZANVarNode) && addVariable(static_cast<CZANVarNode*>(node), inWalk))
            return;
        add(kEvaluate, node, inWalk);
    }

private:
    // A node whose operands are being compiled, and its frame (or -1).
    struct Open {
        int note;
        int32_t frame;
        int32_t begin; // logic: the index of its begin step
        int32_t left;  // logic: the index of its step after the left operand
        std::vector<int32_t> params = {}; // call: the indexes of its parameter steps
        // logic: its right operand when that is the next link of its chain, else null.
        CZANCustomNode* link = nullptr;
    };

    int32_t pushFrame(CZANCustomNode* node, bool records, bool marks)
    {
        m_plan.m_frames.push_back({node, m_frame, records, marks});
        m_frame = int32_t(m_plan.m_frames.size() - 1);
        return m_frame;
    }

    void close()
    {
        if (m_open.back().frame >= 0)
            m_frame = m_plan.m_frames[size_t(m_open.back().frame)].up;
        m_open.pop_back();
    }

    Step& add(Kind kind, CZANCustomNode* node, bool records)
    {
        Step step{};
        step.kind = kind;
        step.records = records;
        step.frame = m_frame;
        step.jump = -1;
        step.node = node;
        step.value = node->dataObj();
        m_plan.m_steps.push_back(step);
        return m_plan.m_steps.back();
    }

    // Whether the plan takes the call's steps itself: an overload with a typed body, as many
    // parameters as the body reads, every one there with its value.
    bool typedCall(CZANFuncNode* function)
    {
        CZANCustomFunction* overload = function->functionObj();
        const ZANRow* row = overload ? typedRow(overload) : nullptr;
        const int count = function->paramCount();
        if (!row || !function->dataObj() || count != row->body.paramCount
            || function->paramsObj()->size() != count)
            return false;
        for (int i = 0; i < count; ++i) {
            CZANCustomNode* param = function->paramsObj()->itemObjs(i);
            if (!param || !param->dataObj())
                return false;
        }
        return true;
    }

    void addCallParam(CZANCustomNode* node, int index)
    {
        Step& step = add(kCallParam, node, false);
        step.call = index;
        step.value = static_cast<CZANFuncNode*>(node->funcNodeObj())->paramsObj()->itemObjs(index)->dataObj();
        step.code = zanReadCodeOf(step.value);
        m_open.back().params.push_back(int32_t(m_plan.m_steps.size() - 1));
    }

    void addCallBody(CZANFuncNode* function)
    {
        const Open& open = m_open.back();
        const int32_t state = m_plan.m_steps[size_t(open.begin)].call;
        const ZANRow* row = typedRow(function->functionObj());
        CZANCustomNode* params[zanMaxParams] = {};
        const int count = function->paramCount();
        for (int i = 0; i < count; ++i)
            params[i] = function->paramsObj()->itemObjs(i);
        bool direct = false;
        const ZANPlanCall call = makeCall(*row, function->functionObj(), params, count, function, direct);
        m_plan.m_callStates[size_t(state)].call = int32_t(m_plan.m_calls.size());
        m_plan.m_calls.push_back(call);
        Step& step = add(kCallBody, function, false);
        step.call = state;
        step.body = direct ? row->body.planDirect : row->body.plan;
        const int32_t after = int32_t(m_plan.m_steps.size());
        for (int32_t index : open.params)
            m_plan.m_steps[size_t(index)].jump = after;
    }

    // The call of row's typed body on the values of operands, writing the value of node;
    // direct tells whether every operand is of its parameter type's own class.
    static ZANPlanCall makeCall(const ZANRow& row, CZANFunctionBase* function, CZANCustomNode* const* operands,
                                int count, CZANCustomNode* node, bool& direct)
    {
        ZANPlanCall call;
        direct = true;
        for (int i = 0; i < count; ++i) {
            call.nodes[i] = operands[i];
            call.operands[i] = operands[i]->dataObj();
            call.reads[i] = zanReadCodeOf(call.operands[i]);
            direct = direct && row.body.planReads[i] != zrcVirtual && call.reads[i] == row.body.planReads[i];
        }
        call.result = node->dataObj();
        call.resultCode = zanReadCodeOf(call.result);
        call.function = function;
        call.body = &row.body;
        return call;
    }

    // The row of a built-in overload, or null for another object. Looked up once for each
    // object a compilation meets (a long chain holds the same few thousands of times).
    const ZANRow* rowOf(CZANFunctionBase* function)
    {
        if (const ZANRow* const* known = m_rows.find(function))
            return *known;
        const ZANRow* row = zanRowBehind(function);
        m_rows.set(function, row);
        return row;
    }

    // The row of an overload whose execution is its row's typed body, or null.
    const ZANRow* typedRow(CZANFunctionBase* function)
    {
        const ZANRow* row = rowOf(function);
        return row && row->body.plan && !row->body.ownsEvaluation ? row : nullptr;
    }

    // The node as the engine's binary or unary operator node, or null: by its shape for the
    // engine's own classes, which set it, else as the class says.
    static CZANBinaryOperatorNode* binaryOf(CZANCustomNode* node)
    {
        if (node->shape() == CZANCustomNode::Shape::Binary)
            return static_cast<CZANBinaryOperatorNode*>(node);
        return node->shape() == CZANCustomNode::Shape::Other ? dynamic_cast<CZANBinaryOperatorNode*>(node) : nullptr;
    }
    static CZANUnaryOperatorNode* unaryOf(CZANCustomNode* node)
    {
        const CZANCustomNode::Shape shape = node->shape();
        if (shape == CZANCustomNode::Shape::LeftParam || shape == CZANCustomNode::Shape::RightParam)
            return static_cast<CZANUnaryOperatorNode*>(node);
        return shape == CZANCustomNode::Shape::Other ? dynamic_cast<CZANUnaryOperatorNode*>(node) : nullptr;
    }

    // Whether node is the next link of the chain whose operator is being compiled.
    bool isLink(CZANCustomNode* node) const { return !m_open.empty() && m_open.back().link == node; }

    // node as the next link of a chain of function, as the chain's step takes it: a binary
    // operator node bound to the same object with both operands; else null. A node of a
    // host's class is no link (chainLinkable has refused the chain).
    static CZANCustomNode* chainLink(CZANCustomNode* node, CZANFunctionBase* function)
    {
        if (!node || node->shape() != CZANCustomNode::Shape::Binary)
            return nullptr;
        auto* binary = static_cast<CZANBinaryOperatorNode*>(node);
        return binary->operatorObj() == function && binary->leftChildObj() && binary->rightChildObj() ? node : nullptr;
    }

    // Whether a link can be taken as jumps: its value and its operands' values there.
    static bool jumpable(CZANBinaryOperatorNode* binary)
    {
        CZANCustomNode* left = binary->leftChildObj();
        CZANCustomNode* right = binary->rightChildObj();
        return binary->dataObj() && left && right && left->dataObj() && right->dataObj();
    }

    // The overload of an And or Or node that the plan takes as jumps, else null. A chain of
    // one operator (X And Y And Z, grouped to the right) is taken as the same operators
    // nested, which leave every value as the chain's step does: the first one checks that
    // every link of the chain can be taken so, each further link is then taken as it comes.
    CZANFunctionBase* logicOf(CZANOperatorNode* op, const ZANRow*& row)
    {
        CZANBinaryOperatorNode* binary = binaryOf(op);
        if (!binary || !binary->operatorObj() || !jumpable(binary))
            return nullptr;
        CZANFunctionBase* function = binary->operatorObj();
        const ZANRow* own = rowOf(function);
        if (!own || !own->body.shortCircuit)
            return nullptr;
        if (!isLink(op) && !chainLinkable(binary, function))
            return nullptr;
        row = own;
        return function;
    }

    // Whether every link of the chain that binary starts can be taken as jumps. A node of a
    // host's class that may be a link leaves the chain to its step.
    static bool chainLinkable(CZANBinaryOperatorNode* binary, CZANFunctionBase* function)
    {
        for (CZANCustomNode* right = binary->rightChildObj(); right;) {
            if (right->shape() == CZANCustomNode::Shape::Other && right->nodeType() == ntBinaryOperator)
                return false;
            CZANCustomNode* link = chainLink(right, function);
            if (!link)
                return true;
            auto* next = static_cast<CZANBinaryOperatorNode*>(link);
            if (!jumpable(next))
                return false;
            right = next->rightChildObj();
        }
        return true;
    }

    void addOperator(CZANOperatorNode* op)
    {
        CZANFunctionBase* function = nullptr;
        CZANCustomNode* operands[2] = {nullptr, nullptr};
        int count = 0;
        if (CZANBinaryOperatorNode* binary = binaryOf(op)) {
            function = binary->operatorObj();
            operands[0] = binary->leftChildObj();
            operands[1] = binary->rightChildObj();
            count = 2;
        } else if (CZANUnaryOperatorNode* unary = unaryOf(op)) {
            function = unary->operatorObj();
            operands[0] = unary->paramObj();
            count = 1;
        }
        const ZANRow* row = function ? typedRow(function) : nullptr;
        bool complete = row && op->dataObj();
        for (int i = 0; i < count && complete; ++i)
            complete = operands[i] && operands[i]->dataObj();
        if (!complete) {
            add(kOperator, op, true);
            return;
        }
        bool direct = false;
        ZANPlanCall call = makeCall(*row, function, operands, count, op, direct);
        // Operand variables read from host doubles whose steps are the last ones: their reads
        // move into this step.
        uint8_t loads = 0;
        size_t end = m_plan.m_steps.size();
        for (int i = count - 1; i >= 0; --i) {
            if (end == 0)
                break;
            const Step& last = m_plan.m_steps[end - 1];
            if (last.kind != kVarDouble || last.node != operands[i])
                break;
            call.loads[i] = static_cast<const double*>(last.storage);
            loads |= uint8_t(1u << i);
            --end;
        }
        m_plan.m_steps.resize(end);
        Step& step = add(loads ? kTypedLoading : kTyped, op, true);
        step.body = direct ? row->body.planDirect : row->body.plan;
        step.call = int32_t(m_plan.m_calls.size());
        step.code = loads;
        m_plan.m_calls.push_back(call);
    }

    // A variable of this parser whose value object is of the engine's own classes; false to
    // leave it to its evaluate.
    bool addVariable(CZANVarNode* node, bool records)
    {
        CZANCustomData* value = node->dataObj();
        if (!value || !m_source || node->valueSource() != m_source)
            return false;
        const uint8_t code = zanReadCodeOf(value);
        if (ZANVariableTable* table = m_plan.m_table) {
            const ZANVariable* variable = table->variableFor(node);
            if (variable && variable->storage && variable->source != ZANVariableSource::Value) {
                Kind kind = kVarStored;
                switch (variable->source) {
                case ZANVariableSource::Double:
                    kind = code == zrcFloat ? kVarDouble : kVarStored;
                    break;
                case ZANVariableSource::Int64:
                    kind = code == zrcInt64 ? kVarInt64 : kVarStored;
                    break;
                case ZANVariableSource::Int32:
                    kind = code == zrcInteger ? kVarInt32 : kVarStored;
                    break;
                case ZANVariableSource::Boolean:
                    kind = code == zrcBoolean ? kVarBoolean : kVarStored;
                    break;
                case ZANVariableSource::String:
                    kind = code == zrcString ? kVarString : kVarStored;
                    break;
                case ZANVariableSource::Utf8:
                    kind = code == zrcString ? kVarUtf8 : kVarStored;
                    break;
                default:
                    break;
                }
                Step& step = add(kind, node, records);
                step.code = kind == kVarStored ? uint8_t(variable->source) : code;
                step.storage = variable->storage;
                return true;
            }
        }
        if (code == zrcVirtual)
            return false;
        add(code == zrcFloat ? kVarAskFloat : kVarAsk, node, records).code = code;
        return true;
    }

    ZANPlan& m_plan;
    ZANVarValueSource* m_source;
    std::vector<Open> m_open;
    // rowOf's answers so far.
    PointerTable<const ZANRow*> m_rows;
    int32_t m_frame = -1;
};

std::unique_ptr<ZANPlan> ZANPlan::compile(CZANCustomNode* root, ZANVarValueSource* source,
                                          IZANQueryVarValueEvent* event, void* info, size_t nodes)
{
    std::unique_ptr<ZANPlan> plan(new ZANPlan());
    plan->m_edits = zanTreeEdits();
    plan->m_event = event;
    plan->m_info = info;
    plan->m_table = plainTable(event);
    if (plan->m_table)
        plan->m_tableGeneration = plan->m_table->generation();
    plan->m_root = root;
    plan->m_rootValue = root->dataObj();
    plan->m_rootCode = zanReadCodeOf(plan->m_rootValue);
    Compiler compiler(*plan, source, nodes);
    zanWalk(root, compiler);
    plan->fuse();
    plan->m_hostFree = plan->callsNoHost();
    plan->m_stepCount = int32_t(plan->m_steps.size());
    plan->m_kernelAlone = plan->m_hostFree && plan->m_steps.front().kind == kKernel
                          && plan->m_kernels.front().next == plan->m_stepCount;
    return plan;
}

// Whether every step runs the engine's own code on its own nodes and value classes: builtin
// bodies, variables bound to host storage, jumps. Then no host call can edit a tree or drop
// the plan while it runs.
bool ZANPlan::callsNoHost() const
{
    if (m_steps.empty() || (m_rootValue && m_rootCode == zrcVirtual))
        return false;
    const auto ownCall = [](const ZANPlanCall& call) {
        if (call.resultCode == zrcVirtual)
            return false;
        for (int i = 0, count = operandCount(call); i < count; ++i) {
            if (call.reads[i] == zrcVirtual)
                return false;
        }
        return true;
    };
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case kKernel:
        case kVarDouble:
        case kVarInt64:
        case kVarInt32:
        case kVarBoolean:
        case kVarString:
        case kVarUtf8:
        case kCallBegin:
            break;
        case kTyped:
        case kTypedLoading:
            if (!ownCall(m_calls[size_t(step.call)]))
                return false;
            break;
        case kCallParam:
            if (step.code == zrcVirtual)
                return false;
            break;
        case kCallBody:
            if (!ownCall(m_calls[size_t(m_callStates[size_t(step.call)].call)]))
                return false;
            break;
        case kLogicBegin:
        case kLogicLeft:
        case kLogicRight: {
            const Logic& logic = m_logic[size_t(step.call)];
            if (logic.leftCode == zrcVirtual || logic.rightCode == zrcVirtual || logic.resultCode == zrcVirtual)
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

namespace {

// How a body computes from doubles alone, for a kernel; fits false when it does not.
struct DoubleForm {
    bool fits = false;
    uint8_t kind = ZANPlan::KernelOp::fromHost;
    int arity = 0;
};

bool readsAsDouble(uint8_t code)
{
    return code == zrcFloat || code == zrcInteger || code == zrcInt64;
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
        form = {true, ZANPlan::KernelOp::ofOne, 1};
    else if (body->doubleBinary && call.resultCode == zrcFloat)
        form = {true, ZANPlan::KernelOp::ofTwo, 2};
    else if (body->doubleTest && call.resultCode == zrcBoolean)
        form = {true, ZANPlan::KernelOp::testing, 2};
    if (form.arity != count)
        return DoubleForm{};
    for (int i = 0; i < count; ++i) {
        if (!call.loads[i] && !readsAsDouble(call.reads[i]))
            return DoubleForm{};
    }
    return form;
}

} // namespace

void ZANPlan::fuse()
{
    const size_t count = m_steps.size();
    // Which steps a kernel can take: variables bound to host doubles, operators with bodies of
    // doubles, and whole function calls with such bodies whose parameters it takes too.
    std::vector<uint8_t> fits(count, 0);
    {
        struct Group {
            size_t begin;
            std::vector<size_t> params;
        };
        std::vector<Group> open;
        size_t spoiled = 0; // the open groups below this depth hold a step that does not fit
        // Whether step computes value as a truth a kernel holds: a test, or an And or Or.
        const auto computesTruth = [&](const Step& step, const CZANCustomData* value) {
            if (step.kind == kLogicRight)
                return step.value == value;
            if (step.kind != kTyped && step.kind != kTypedLoading)
                return false;
            const ZANPlanCall& call = m_calls[size_t(step.call)];
            return call.result == value && call.body && call.body->doubleTest;
        };
        const auto reject = [&](size_t i) {
            fits[i] = 0;
            spoiled = open.size();
        };
        // The last step i of the innermost open call or And/Or: the group fits whole when
        // nothing in it spoiled it and its own computation fits, or not at all.
        const auto close = [&](size_t i, bool computes) {
            const Group group = std::move(open.back());
            open.pop_back();
            const bool whole = spoiled <= open.size() && computes;
            spoiled = std::min(spoiled, open.size());
            fits[group.begin] = whole;
            for (size_t part : group.params)
                fits[part] = whole;
            if (whole)
                fits[i] = 1;
            else
                reject(i);
        };
        for (size_t i = 0; i < count; ++i) {
            const Step& step = m_steps[i];
            switch (step.kind) {
            case kVarDouble:
                fits[i] = 1;
                break;
            case kVarAskFloat:
                // A call around a host question is not fused: going on from its first step
                // would ask the host again.
                fits[i] = 1;
                spoiled = open.size();
                break;
            case kTyped:
            case kTypedLoading: {
                const ZANPlanCall& call = m_calls[size_t(step.call)];
                if (doubleForm(call, operandCount(call)).fits)
                    fits[i] = 1;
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
                // An And or Or whose operands are truths computed in the run, each by the step
                // right before.
                const Logic& logic = m_logic[size_t(step.call)];
                const bool left = step.kind == kLogicLeft;
                const bool computed = i > 0 && fits[i - 1]
                                      && computesTruth(m_steps[i - 1], left ? logic.left : logic.right);
                if (!computed)
                    spoiled = open.size();
                if (left)
                    open.back().params.push_back(i);
                else
                    close(i, true);
                break;
            }
            case kCallBody: {
                const CallState& state = m_callStates[size_t(step.call)];
                close(i, doubleForm(m_calls[size_t(state.call)], state.count).fits);
                break;
            }
            default:
                reject(i);
                break;
            }
        }
    }

    std::vector<Step> steps;
    steps.reserve(count);
    // At most an op for each step; room for a short expression's at once.
    m_kernelOps.reserve(std::min<size_t>(count, 64));
    m_kernelInputs.reserve(8);
    // The new index of each step (a kernel's for the first step of its run), and of the end.
    std::vector<int32_t> moved(count + 1, 0);
    PointerTable<int32_t> registers; // of the run's Float results, by node
    PointerTable<int32_t> truths;    // of its tests, Ands and Ors, by value object
    std::vector<size_t> logicOps; // the truthLeft ops of the Ands and Ors open in the run
    PointerTable<bool> values;       // the value objects read or written by the run
    std::vector<int32_t> begins; // the first steps of the calls open in the run
    int32_t registerCount = 0;
    // Room for the runs of a short expression at once; a longer run grows the tables.
    const size_t expected = std::min<size_t>(count, 64);
    registers.reserve(expected);
    values.reserve(expected);

    size_t i = 0;
    while (i < count) {
        // The longest run from i of steps that fit, with at least one that computes.
        registers.clear();
        truths.clear();
        logicOps.clear();
        values.clear();
        begins.clear();
        const int32_t firstOp = int32_t(m_kernelOps.size());
        const int32_t firstInput = int32_t(m_kernelInputs.size());
        const int32_t kernelIndex = int32_t(steps.size());
        size_t end = i;
        bool shared = false; // a value object met twice: the run is left as it is
        // The operand registers of a computation: host doubles read first, results of the run,
        // or values from outside it.
        const auto operandsOf = [&](const ZANPlanCall& call, int arity, KernelOp& op) {
            int32_t operands[2] = {-1, -1};
            op.input = int32_t(m_kernelInputs.size());
            for (int k = 0; k < arity; ++k) {
                if (call.loads[k]) {
                    op.kind |= k == 0 ? KernelOp::loadLeft : KernelOp::loadRight;
                    op.hosts[k] = call.loads[k];
                    op.variables[k] = call.operands[k];
                    operands[k] = registerCount++;
                    shared = shared || !values.set(call.operands[k], true);
                } else if (const int32_t* found = registers.find(call.nodes[k]);
                           found && call.reads[k] == zrcFloat) {
                    operands[k] = *found;
                } else {
                    operands[k] = registerCount++;
                    m_kernelInputs.push_back({call.operands[k], operands[k], call.reads[k]});
                    ++op.inputCount;
                    shared = shared || !values.set(call.operands[k], true);
                }
            }
            op.left = operands[0];
            op.right = operands[1];
        };
        // A raising body goes on from its own step, or inside function calls from the first
        // step of the outermost one (their parameter checks must run): what runs again
        // computes the same values.
        const auto compute = [&](const ZANPlanCall& call, int arity, CZANCustomNode* node, int32_t at) {
            const DoubleForm form = doubleForm(call, arity);
            KernelOp op{};
            operandsOf(call, arity, op);
            op.kind |= form.kind;
            op.result = registerCount++;
            op.step = begins.empty() ? at : begins.front();
            op.value = call.result;
            switch (form.kind) {
            case KernelOp::ofOne:
                op.unary = call.body->doubleUnary;
                break;
            case KernelOp::ofTwo:
                op.binary = call.body->doubleBinary;
                break;
            default:
                op.test = call.body->doubleTest;
                break;
            }
            if (form.kind != KernelOp::testing)
                registers.set(node, op.result);
            else
                truths.set(call.result, op.result);
            shared = shared || !values.set(call.result, true);
            m_kernelOps.push_back(op);
        };
        int computations = 0;
        bool asks = false;
        for (; end < count && fits[end]; ++end) {
            const Step& step = m_steps[end];
            // The step's new index: after the kernel's own step.
            const int32_t at = kernelIndex + 1 + int32_t(end - i);
            switch (step.kind) {
            case kVarDouble: {
                KernelOp op{};
                op.kind = KernelOp::fromHost;
                op.result = registerCount++;
                op.step = at;
                op.value = step.value;
                op.host = static_cast<const double*>(step.storage);
                registers.set(step.node, op.result);
                shared = shared || !values.set(step.value, true);
                m_kernelOps.push_back(op);
                break;
            }
            case kVarAskFloat: {
                asks = true;
                KernelOp op{};
                op.kind = KernelOp::fromAsk;
                op.result = registerCount++;
                op.step = at;
                op.value = step.value;
                op.asked = static_cast<CZANVarNode*>(step.node);
                registers.set(step.node, op.result);
                shared = shared || !values.set(step.value, true);
                m_kernelOps.push_back(op);
                break;
            }
            case kTyped:
            case kTypedLoading: {
                const ZANPlanCall& call = m_calls[size_t(step.call)];
                compute(call, operandCount(call), step.node, at);
                ++computations;
                break;
            }
            case kCallBegin:
            case kLogicBegin:
                begins.push_back(at);
                break;
            case kLogicLeft:
            case kLogicRight: {
                const Logic& logic = m_logic[size_t(step.call)];
                const bool left = step.kind == kLogicLeft;
                const int32_t* operand = truths.find(left ? logic.left : logic.right);
                if (!operand) {
                    shared = true; // not as the fits said: left as it is
                    break;
                }
                KernelOp op{};
                op.kind = left ? KernelOp::truthLeft : KernelOp::truthRight;
                op.decisive = logic.decisive;
                op.left = *operand;
                op.result = registerCount++;
                op.step = begins.front();
                op.value = step.value;
                if (left) {
                    logicOps.push_back(m_kernelOps.size());
                    m_kernelOps.push_back(op);
                    break;
                }
                m_kernelOps.push_back(op);
                m_kernelOps[logicOps.back()].right = int32_t(m_kernelOps.size());
                m_kernelOps[logicOps.back()].result = op.result;
                logicOps.pop_back();
                truths.set(step.value, op.result);
                shared = shared || !values.set(step.value, true);
                begins.pop_back();
                ++computations;
                break;
            }
            case kCallBody: {
                const CallState& state = m_callStates[size_t(step.call)];
                compute(m_calls[size_t(state.call)], state.count, step.node, at);
                begins.pop_back();
                ++computations;
                break;
            }
            default: // kCallParam: nothing to compute
                break;
            }
        }
        // A single computation that reads values from outside costs less as its own step; so
        // do fewer than five among host questions (measured: a kernel's entry costs about what
        // it saves on four).
        const bool worth = asks ? computations >= 5
                                : computations > 1 || (computations == 1 && m_kernelInputs.size() == size_t(firstInput));
        if (!worth || shared) {
            // Nothing fused: what was noted for the run is dropped, its steps kept as they are.
            m_kernelOps.resize(size_t(firstOp));
            m_kernelInputs.resize(size_t(firstInput));
            const size_t stop = std::max(end, i + 1);
            for (; i < stop; ++i) {
                moved[i] = int32_t(steps.size());
                steps.push_back(m_steps[i]);
            }
            continue;
        }
        Step head{};
        head.kind = kKernel;
        head.frame = -1;
        head.call = int32_t(m_kernels.size());
        head.jump = kernelIndex + 1 + int32_t(end - i);
        head.node = m_steps[i].node;
        m_kernels.push_back({firstOp, int32_t(m_kernelOps.size()), firstInput, int32_t(m_kernelInputs.size()),
                             kernelIndex + 1, head.jump, asks});
        steps.push_back(head);
        moved[i] = kernelIndex;
        for (size_t k = i; k < end; ++k) {
            if (k != i)
                moved[k] = int32_t(steps.size());
            steps.push_back(m_steps[k]);
        }
        i = end;
    }
    if (m_kernels.empty()) {
        // Nothing fused: the room made for kernels goes.
        std::vector<KernelOp>().swap(m_kernelOps);
        std::vector<KernelInput>().swap(m_kernelInputs);
        return;
    }
    moved[count] = int32_t(steps.size());
    for (Step& step : steps) {
        if (step.kind != kKernel && step.jump >= 0)
            step.jump = moved[size_t(step.jump)];
    }
    m_steps = std::move(steps);
    m_registers.assign(size_t(registerCount), 0.0);
}

namespace {

inline double storeDouble(CZANCustomData* value, double v)
{
    ZANPlanAccess::store(static_cast<CZANFloatData&>(*value), v);
    return v;
}

inline double storeTest(CZANCustomData* value, bool v)
{
    ZANPlanAccess::store(static_cast<CZANBooleanData&>(*value), v);
    return v ? 1.0 : 0.0;
}

} // namespace

// A host double read into its variable's value, as the variable's step reads it.
inline double ZANPlan::loadHost(const KernelOp& op, int side)
{
    return storeDouble(op.variables[side], *op.hosts[side]);
}

// Reads values from outside the run into their registers; false when one is not plain. The
// numeric cases of PlanRead<double> without its guard, which plainness makes needless (through
// the reader itself, an evaluation costs 15 to 20 instructions more).
inline bool ZANPlan::readInputs(int32_t from, int32_t count)
{
    double* const registers = m_registers.data();
    for (const KernelInput *input = m_kernelInputs.data() + from, *const end = input + count; input != end; ++input) {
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
        default:
            registers[input->reg] = double(ZANPlanAccess::stored(static_cast<CZANInt64Data&>(value)));
            break;
        }
    }
    return true;
}

template <bool Lazy, class Watch>
__attribute__((always_inline)) inline int32_t ZANPlan::runOps(const Kernel& kernel, Watch& watch, int32_t& raising)
{
    double* const registers = m_registers.data();
    const KernelOp* op = m_kernelOps.data() + kernel.firstOp;
    const KernelOp* const end = m_kernelOps.data() + kernel.endOp;
    try {
        for (; op != end; ++op) {
            if constexpr (Lazy) {
                if (op->inputCount && !readInputs(op->input, op->inputCount))
                    return op->step;
            }
            switch (op->kind) {
            case KernelOp::fromHost:
                registers[op->result] = storeDouble(op->value, *op->host);
                break;
            case KernelOp::fromAsk: {
                // As the variable's step: the value cleared and awaiting, the host asked.
                CZANCustomData& value = *op->value;
                ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
                ZANPlanAccess::markAwaiting(value);
                CZANVarNode* node = op->asked;
                raising = op->step;
                if (IZANQueryVarValueEvent* event = node->valueSource()->valueEvent())
                    event->onQueryVarValue(node, node->valueSource()->valueInfo());
                checkEdits(watch);
                if (!ZANPlanAccess::isAssigned(value))
                    raiseNotAssigned(node);
                raising = -1;
                if (!ZANPlanAccess::isPlain(value))
                    return op->step + 1;
                registers[op->result] = ZANPlanAccess::stored(static_cast<CZANFloatData&>(value));
                break;
            }
            case KernelOp::ofOne:
                registers[op->result] = storeDouble(op->value, op->unary(registers[op->left]));
                break;
            case KernelOp::ofOne | KernelOp::loadLeft:
                registers[op->result] = storeDouble(op->value, op->unary(loadHost(*op, 0)));
                break;
            case KernelOp::ofTwo:
                registers[op->result] = storeDouble(op->value, op->binary(registers[op->left], registers[op->right]));
                break;
            case KernelOp::ofTwo | KernelOp::loadLeft:
                registers[op->result] = storeDouble(op->value, op->binary(loadHost(*op, 0), registers[op->right]));
                break;
            case KernelOp::ofTwo | KernelOp::loadRight:
                registers[op->result] = storeDouble(op->value, op->binary(registers[op->left], loadHost(*op, 1)));
                break;
            case KernelOp::ofTwo | KernelOp::loadLeft | KernelOp::loadRight: {
                const double left = loadHost(*op, 0);
                registers[op->result] = storeDouble(op->value, op->binary(left, loadHost(*op, 1)));
                break;
            }
            case KernelOp::testing:
                registers[op->result] = storeTest(op->value, op->test(registers[op->left], registers[op->right]));
                break;
            case KernelOp::truthLeft:
                if ((registers[op->left] != 0) == op->decisive) {
                    registers[op->result] = storeTest(op->value, op->decisive);
                    op = m_kernelOps.data() + op->right - 1;
                }
                break;
            case KernelOp::truthRight:
                registers[op->result] = storeTest(op->value, registers[op->left] != 0);
                break;
            case KernelOp::testing | KernelOp::loadLeft:
                registers[op->result] = storeTest(op->value, op->test(loadHost(*op, 0), registers[op->right]));
                break;
            case KernelOp::testing | KernelOp::loadRight:
                registers[op->result] = storeTest(op->value, op->test(registers[op->left], loadHost(*op, 1)));
                break;
            case KernelOp::testing | KernelOp::loadLeft | KernelOp::loadRight: {
                const double left = loadHost(*op, 0);
                registers[op->result] = storeTest(op->value, op->test(left, loadHost(*op, 1)));
                break;
            }
            }
        }
    } catch (const ZANPlanStale&) {
        throw;
    } catch (...) {
        // A host's error is the variable's step's (raising says which); a raising body's step
        // runs again, as the steps would have run it.
        if (raising >= 0)
            throw;
        return op->step;
    }
    return kernel.next;
}

template <class Watch>
int32_t ZANPlan::runKernel(const Kernel& kernel, Watch& watch, int32_t& raising)
{
    if (kernel.asks)
        return runOps<true>(kernel, watch, raising);
    // Nothing in the run calls the host: the values from outside are read once, first; when
    // one is not plain, the steps run instead.
    if (!readInputs(kernel.firstInput, kernel.endInput - kernel.firstInput))
        return kernel.first;
    return runOps<false>(kernel, watch, raising);
}


ZANPlan::~ZANPlan() = default;

namespace {

// The flags and Boolean value of an operand of And or Or, as the node reads them.
bool invalidOf(CZANCustomData* value, uint8_t code)
{
    return code != zrcVirtual ? ZANPlanAccess::isInvalid(*value) : value->isInvalid();
}

bool nullOf(CZANCustomData* value, uint8_t code)
{
    return code != zrcVirtual ? ZANPlanAccess::isNull(*value) : value->isNull();
}

bool booleanOf(CZANCustomData* value, uint8_t code)
{
    return zan_detail::PlanRead<bool>::read(value, code);
}

bool anyNull(const ZANPlanCall& call, int count)
{
    for (int i = 0; i < count; ++i) {
        if (nullOf(call.operands[i], call.reads[i]))
            return true;
    }
    return false;
}

enum class Truth { isFalse, isTrue, isNull, isInvalid };

// The outcome stored as the operator's own step stores it.
void storeTruth(CZANCustomData* result, uint8_t code, Truth truth)
{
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

// The edit log's part for one run: what it has checked so far.
class ZANPlan::EditWatch {
public:
    EditWatch() : m_checked(t_editLog.size) { ++t_editLog.running; }
    ~EditWatch()
    {
        EditLog& log = t_editLog;
        if (--log.running == 0 && log.size) {
            std::free(log.edited);
            log = {nullptr, 0, 0, 0, false};
        }
    }
    EditWatch(const EditWatch&) = delete;
    EditWatch& operator=(const EditWatch&) = delete;

    bool unchanged() const { return t_editLog.size == m_checked; }
    // The edits since the last look, marked as seen (a null one: not known).
    std::pair<const void* const*, size_t> take()
    {
        const EditLog& log = t_editLog;
        const size_t from = m_checked;
        m_checked = log.size;
        if (log.lost) {
            static const void* const unknown = nullptr;
            return {&unknown, 1};
        }
        return {log.edited + from, log.size - from};
    }

private:
    size_t m_checked;
};

namespace {

// Everything whose edit changes the tree of root: its nodes and its calls' parameter lists.
struct MembersStage : ZANWalkStage {
    explicit MembersStage(std::unordered_set<const void*>& into) : members(into) {}
    bool enter(const ZANWalkFrame& frame)
    {
        members.insert(frame.node);
        if (CZANFuncNode* function = frame.node->funcNodeObj())
            members.insert(function->paramsObj());
        return true;
    }
    std::unordered_set<const void*>& members;
};

} // namespace

bool ZANPlan::ownTreeEdited(EditWatch& watch) const
{
    if (m_dropped)
        return true;
    if (watch.unchanged())
        return false;
    // A host call edited a tree on this thread: the plan's own tree only if the edit was of a
    // node of it, a parameter list, or something no longer known. The members are gathered
    // once: the tree is unchanged as long as the plan runs.
    const auto [edits, count] = watch.take();
    if (m_members.empty()) {
        MembersStage stage(m_members);
        zanWalk(m_root, stage);
    }
    for (size_t i = 0; i < count; ++i) {
        if (!edits[i] || m_members.count(edits[i]))
            return true;
    }
    return false;
}

inline void ZANPlan::checkEdits(EditWatch& watch) const
{
    if ((m_dropped || !watch.unchanged()) && ownTreeEdited(watch))
        throw ZANPlanStale();
}

void ZANPlan::runWhole()
{
    runSteps<NoWatch>(0);
}

void ZANPlan::runKernelAlone()
{
    // The kernel asks nothing of the host (the plan calls nothing of it): its outside values
    // are read first, and the steps take over only when one is not plain or a body raises.
    const Kernel& kernel = m_kernels.front();
    int32_t from = kernel.first;
    if (readInputs(kernel.firstInput, kernel.endInput - kernel.firstInput)) {
        NoWatch watch;
        int32_t raising = -1;
        from = runOps<false>(kernel, watch, raising);
        if (__builtin_expect(from == m_stepCount, 1))
            return;
    }
    runSteps<NoWatch>(from);
}

template <class Watch>
void ZANPlan::runSteps(int32_t from)
{
    Watch watch;
    const Step* step = m_steps.data() + from;
    const Step* const end = m_steps.data() + m_steps.size();
    try {
        for (; step != end; ++step) {
            switch (step->kind) {
            case kTyped:
                step->body(m_calls[size_t(step->call)]);
                break;
            case kTypedLoading: {
                const ZANPlanCall& call = m_calls[size_t(step->call)];
                if (step->code & 1)
                    ZANPlanAccess::store(static_cast<CZANFloatData&>(*call.operands[0]), *call.loads[0]);
                if (step->code & 2)
                    ZANPlanAccess::store(static_cast<CZANFloatData&>(*call.operands[1]), *call.loads[1]);
                step->body(call);
                break;
            }
            case kOperator:
                static_cast<CZANOperatorNode*>(step->node)->excludeStep();
                checkEdits(watch);
                break;
            case kOwnOperator:
                static_cast<CZANOperatorNode*>(step->node)->includeStep();
                checkEdits(watch);
                break;
            case kEvaluate:
                step->node->evaluate();
                checkEdits(watch);
                break;
            case kVarAskFloat:
            case kVarAsk: {
                CZANCustomData& value = *step->value;
                if (step->kind == kVarAskFloat) {
                    ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
                    ZANPlanAccess::markAwaiting(value);
                } else {
                    zanAwaitValue(value, step->code);
                }
                auto* node = static_cast<CZANVarNode*>(step->node);
                if (IZANQueryVarValueEvent* event = node->valueSource()->valueEvent())
                    event->onQueryVarValue(node, node->valueSource()->valueInfo());
                checkEdits(watch);
                if (!ZANPlanAccess::isAssigned(value))
                    raiseNotAssigned(step->node);
                break;
            }
            case kVarDouble:
                ZANPlanAccess::store(static_cast<CZANFloatData&>(*step->value), *static_cast<const double*>(step->storage));
                break;
            case kVarInt64:
                ZANPlanAccess::store(static_cast<CZANInt64Data&>(*step->value), *static_cast<const int64_t*>(step->storage));
                break;
            case kVarInt32:
                ZANPlanAccess::store(static_cast<CZANIntegerData&>(*step->value),
                                     int64_t(*static_cast<const int32_t*>(step->storage)));
                break;
            case kVarBoolean:
                ZANPlanAccess::store(static_cast<CZANBooleanData&>(*step->value), *static_cast<const bool*>(step->storage));
                break;
            case kVarString: {
                // As clearing the value and setting the text: empty text is null unless the
                // value keeps ANSI nulls.
                CZANCustomData& value = *step->value;
                const QString& text = *static_cast<const QString*>(step->storage);
                KoString& stored = ZANPlanAccess::stored(static_cast<CZANStringData&>(value));
                if (!stored.isSharedWith(text))
                    stored = text;
                ZANPlanAccess::markSet(value);
                if (!ZANPlanAccess::ansiNulls(value) && text.isEmpty())
                    ZANPlanAccess::markNull(value);
                break;
            }
            case kVarUtf8: {
                // The same from UTF-8 text, converted into the value's own text storage when
                // that is unshared and large enough.
                CZANCustomData& value = *step->value;
                const std::string& text = *static_cast<const std::string*>(step->storage);
                assignUtf8(ZANPlanAccess::stored(static_cast<CZANStringData&>(value)), text);
                ZANPlanAccess::markSet(value);
                if (!ZANPlanAccess::ansiNulls(value) && text.empty())
                    ZANPlanAccess::markNull(value);
                break;
            }
            case kVarStored: {
                CZANCustomData* value = step->value;
                value->clearData();
                value->setIsNull(false);
                value->setIsInvalid(false);
                value->setIsAssigned(false);
                ZANVariableTable::storeFrom(value, ZANVariableSource(step->code), step->storage);
                checkEdits(watch);
                if (!value->isAssigned())
                    raiseNotAssigned(step->node);
                break;
            }
            case kLogicBegin: {
                Logic& logic = m_logic[size_t(step->call)];
                logic.ansiNulls = logic.function->checkAnsiNulls();
                logic.nullTerm = false;
                break;
            }
            case kLogicLeft: {
                Logic& logic = m_logic[size_t(step->call)];
                CZANCustomData* left = logic.left;
                const uint8_t code = logic.leftCode;
                Truth settled = Truth::isNull;
                if (invalidOf(left, code))
                    settled = Truth::isInvalid;
                else if (logic.ansiNulls && nullOf(left, code))
                    logic.nullTerm = true;
                else if (booleanOf(left, code) == logic.decisive)
                    settled = logic.decisive ? Truth::isTrue : Truth::isFalse;
                if (settled != Truth::isNull) {
                    storeTruth(step->value, logic.resultCode, settled);
                    step = m_steps.data() + step->jump - 1;
                }
                break;
            }
            case kLogicRight: {
                const Logic& logic = m_logic[size_t(step->call)];
                CZANCustomData* right = logic.right;
                const uint8_t code = logic.rightCode;
                Truth outcome = Truth::isInvalid;
                if (!invalidOf(right, code))
                    outcome = logic.ansiNulls && nullOf(right, code) ? Truth::isNull
                              : booleanOf(right, code)                ? Truth::isTrue
                                                                      : Truth::isFalse;
                // A null left term turns the undecided value (true for And, false for Or)
                // into null.
                const Truth undecided = logic.decisive ? Truth::isFalse : Truth::isTrue;
                storeTruth(step->value, logic.resultCode, outcome == undecided && logic.nullTerm ? Truth::isNull : outcome);
                break;
            }
            case kKernel: {
                int32_t raising = -1;
                try {
                    step = m_steps.data() + runKernel(m_kernels[size_t(step->call)], watch, raising) - 1;
                } catch (...) {
                    if (raising >= 0)
                        step = m_steps.data() + raising;
                    throw;
                }
                break;
            }
            case kCallBegin: {
                CallState& state = m_callStates[size_t(step->call)];
                state.nullsStop = state.count >= 1 && state.function->checkAnsiNulls();
                break;
            }
            case kCallParam:
                if (invalidOf(step->value, step->code)) {
                    CZANCustomData* result = step->node->dataObj();
                    zanReadCodeOf(result) != zrcVirtual ? ZANPlanAccess::markInvalid(*result)
                                                        : result->setIsInvalid(true);
                    step = m_steps.data() + step->jump - 1;
                }
                break;
            case kCallBody: {
                const CallState& state = m_callStates[size_t(step->call)];
                const ZANPlanCall& call = m_calls[size_t(state.call)];
                if (state.nullsStop && anyNull(call, state.count)) {
                    call.resultCode != zrcVirtual ? ZANPlanAccess::markNull(*call.result) : call.result->setIsNull(true);
                    break;
                }
                step->body(call);
                break;
            }
            }
        }
    } catch (const ZANPlanStale&) {
        throw;
    } catch (...) {
        // A host call that edited this tree and then raised may have freed the nodes around
        // the step (a node the host put in): the error is passed on as it is.
        if (ownTreeEdited(watch))
            throw;
        if (step->records)
            zanNoteRaisingNode(step->node);
        for (int32_t f = step->frame; f >= 0; f = m_frames[size_t(f)].up) {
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

int ZANPlan::stepCount() const
{
    return int(m_steps.size());
}

template void ZANPlan::runSteps<ZANPlan::EditWatch>(int32_t);
