#include "ZANPlan.h"

#include "ZANConstNode.h"
#include "ZANPlanRows.h"
#include "ZANTreeWalk.h"
#include "functions/ZANRows.h"
#include "values/ZANDataTypeCenter.h"


#include <algorithm>
#include <typeinfo>

using namespace zan_plan;

// Flattens the tree in the order the evaluation walk takes it: operands before the operator,
// left before right. A node whose evaluation is its own business (a function call, an And or
// Or chain, a foreign leaf) is one instruction, its subtree left to it; a single And or Or becomes
// jumps around its operands.
//
// A node is reached in one of two ways, which decide what an error records and marks: by the
// walk of an operator above it (its parent is an operator that does not evaluate its own
// operands), or by its own evaluate (the root, an operand of an And or Or).
class ZANPlan::Compiler : public ZANWalkStage {
public:
    Compiler(ZANPlan& plan, ZANVarValueSource* source, size_t nodes)
        : m_plan(plan), m_source(source), m_rows(plan.m_stamp)
    {
        // Room for a short expression's plan, or about a node's instruction for each node of a
        // longer one (up to a bound: a long tree grows its plan as it goes), so that it is not
        // grown one at a time.
        const size_t expected = std::min<size_t>(nodes, 4096);
        m_plan.m_instructions.reserve(std::max<size_t>(16, expected + 2));
        m_plan.m_calls.reserve(std::max<size_t>(8, expected / 2 + 1));
        m_plan.m_frames.reserve(8);
        m_open.reserve(8);
    }

    enum Note { leaf = 0, walked = 1, logic = 2, call = 3 };
    enum Reach { byEvaluate = 0, byWalk = 1 };
    // What enter found about a node, kept in the walk frame's note for the later hooks.
    struct Found {
        Note note;
        Reach reach;
        static int pack(Note note, Reach reach) { return note | (reach << 4); }
        static Found of(const ZANWalkFrame& frame) { return {Note(frame.note & 0xF), Reach(frame.note >> 4)}; }
    };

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
                // The operator's evaluation raises for anything its operands raise: the walk that
                // reached it records it, and it is marked invalid when it started that walk.
                // A further link of a chain of one operator is not evaluated by itself: the
                // chain's first operator evaluates the terms, leaves each link it reached
                // invalid and records only itself.
                const bool link = isLink(node);
                open = {logic, link ? pushFrame(node, false, true) : pushFrame(node, true, reach == byEvaluate),
                        int32_t(m_plan.m_instructions.size()), -1};
                open.link = chainLink(static_cast<CZANBinaryOperatorNode*>(op)->rightChildObj(), function);
                Instruction& begin = add(kLogicBegin, node, false);
                begin.index.logic = int32_t(m_plan.m_logic.size());
                const bool decisive = row->body.shortCircuit == 2;
                CZANCustomData* left = node->leftChildObj()->dataObj();
                CZANCustomData* right = node->rightChildObj()->dataObj();
                m_plan.m_logic.push_back({function, function->checkAnsiNulls(), false, decisive, zanReadCodeOf(left),
                                          zanReadCodeOf(right), zanReadCodeOf(node->dataObj()), left, right});
            }
        }
        if (note == leaf) {
            if (CZANFuncNode* function = node->funcNodeObj(); function && typedCall(function)) {
                note = call;
                // A function call marks its value invalid when anything in it raises; the walk
                // that reached it records it.
                open = {call, pushFrame(node, reach == byWalk, true), int32_t(m_plan.m_instructions.size()), -1};
                Instruction& begin = add(kCallBegin, node, false);
                begin.index.state = int32_t(m_plan.m_callStates.size());
                CZANCustomFunction* overload = function->functionObj();
                const int count = function->paramCount();
                m_plan.m_callStates.push_back({overload, count, count >= 1 && overload->checkAnsiNulls(), 0});
            }
        }
        frame.note = Found::pack(note, reach);
        if (note != leaf)
            m_open.push_back(open);
        return note != leaf;
    }

    void between(const ZANWalkFrame& frame, int index)
    {
        const Note note = Found::of(frame).note;
        if (note == call) {
            addCallParam(frame.node, index - 1);
            return;
        }
        if (note == logic && index == 1) {
            Open& open = m_open.back();
            open.left = int32_t(m_plan.m_instructions.size());
            add(kLogicLeft, frame.node, false).index.logic = m_plan.m_instructions[size_t(open.begin)].index.logic;
        }
    }

    void leave(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        const auto [note, reach] = Found::of(frame);
        if (note == walked) {
            addOperator(static_cast<CZANOperatorNode*>(node->operatorNodeObj()));
            close();
            return;
        }
        if (note == logic) {
            const Open& open = m_open.back();
            add(kLogicRight, node, false).index.logic = m_plan.m_instructions[size_t(open.begin)].index.logic;
            m_plan.m_instructions[size_t(open.left)].jump = int32_t(m_plan.m_instructions.size());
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
        int32_t begin; // logic: the index of its begin instruction
        int32_t left;  // logic: the index of its instruction after the left operand
        std::vector<int32_t> params = {}; // call: the indexes of its parameter instructions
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

    Instruction& add(Opcode opcode, CZANCustomNode* node, bool records)
    {
        Instruction instruction{};
        instruction.opcode = opcode;
        instruction.records = records;
        instruction.frame = m_frame;
        instruction.jump = -1;
        instruction.node = node;
        instruction.value = node->dataObj();
        m_plan.m_instructions.push_back(instruction);
        return m_plan.m_instructions.back();
    }

    // Whether the plan takes the call's instructions itself: an overload with a typed body, as many
    // parameters as the body reads, every one there with its value.
    bool typedCall(CZANFuncNode* function)
    {
        CZANCustomFunction* overload = function->functionObj();
        const ZANRow* row = overload ? typedRow(overload) : nullptr;
        const int count = function->paramCount();
        // Parameters a host edited since binding are checked by the node's own evaluation.
        if (!row || !function->dataObj() || count != row->body.paramCount
            || function->paramsObj()->size() != count || function->paramsEdited())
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
        Instruction& instruction = add(kCallParam, node, false);
        instruction.index.param = index;
        instruction.value = static_cast<CZANFuncNode*>(node->funcNodeObj())->paramsObj()->itemObjs(index)->dataObj();
        instruction.code.read = zanReadCodeOf(instruction.value);
        m_open.back().params.push_back(int32_t(m_plan.m_instructions.size() - 1));
    }

    void addCallBody(CZANFuncNode* function)
    {
        const Open& open = m_open.back();
        const int32_t state = m_plan.m_instructions[size_t(open.begin)].index.state;
        const ZANRow* row = typedRow(function->functionObj());
        CZANCustomNode* params[zanMaxParams] = {};
        const int count = function->paramCount();
        for (int i = 0; i < count; ++i)
            params[i] = function->paramsObj()->itemObjs(i);
        bool direct = false;
        const ZANPlanCall call = makeCall(*row, function->functionObj(), params, count, function, direct);
        m_plan.m_callStates[size_t(state)].call = int32_t(m_plan.m_calls.size());
        m_plan.m_calls.push_back(call);
        Instruction& instruction = add(kCallBody, function, false);
        instruction.index.state = state;
        instruction.body = direct ? row->body.planDirect : row->body.plan;
        const int32_t after = int32_t(m_plan.m_instructions.size());
        for (int32_t index : open.params)
            m_plan.m_instructions[size_t(index)].jump = after;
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
        call.ansiNulls = function->checkAnsiNulls();
        call.body = &row.body;
        return call;
    }

    const ZANRow* rowBehind(CZANFunctionBase* function) { return m_rows.rowBehind(function); }

    // The row of an overload whose execution is its row's typed body, or null.
    const ZANRow* typedRow(CZANFunctionBase* function)
    {
        const ZANRow* row = rowBehind(function);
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

    // node as the next link of a chain of function, as the chain's own evaluation takes it: a
    // binary operator node bound to the same object with both operands; else null. A node of a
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
    // nested, which leave every value as the chain's own evaluation does: the first one checks that
    // every link of the chain can be taken so, each further link is then taken as it comes.
    CZANFunctionBase* logicOf(CZANOperatorNode* op, const ZANRow*& row)
    {
        CZANBinaryOperatorNode* binary = binaryOf(op);
        if (!binary || !binary->operatorObj() || !jumpable(binary))
            return nullptr;
        CZANFunctionBase* function = binary->operatorObj();
        const ZANRow* own = rowBehind(function);
        if (!own || !own->body.shortCircuit)
            return nullptr;
        if (!isLink(op) && !chainLinkable(binary, function))
            return nullptr;
        row = own;
        return function;
    }

    // Whether every link of the chain that binary starts can be taken as jumps. A node of a
    // host's class that may be a link leaves the chain to its own evaluation.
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
        // Operand variables read from host doubles whose instructions are the last ones: their
        // reads move into this instruction.
        uint8_t loads = 0;
        size_t end = m_plan.m_instructions.size();
        for (int i = count - 1; i >= 0; --i) {
            if (end == 0)
                break;
            const Instruction& last = m_plan.m_instructions[end - 1];
            if (last.opcode != kVarDouble || last.node != operands[i])
                break;
            call.loads[i] = static_cast<const double*>(last.storage);
            loads |= uint8_t(1u << i);
            --end;
        }
        m_plan.m_instructions.resize(end);
        Instruction& instruction = add(loads ? kTypedLoading : kTyped, op, true);
        instruction.body = direct ? row->body.planDirect : row->body.plan;
        instruction.index.call = int32_t(m_plan.m_calls.size());
        instruction.code.loads = loads;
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
        if (ZANPlanVariables* variables = m_plan.m_stamp.variables) {
            const ZANBoundStorage variable = variables->storageOf(node);
            if (variable.storage && variable.source != ZANVariableSource::Value) {
                Opcode opcode = kVarStored;
                switch (variable.source) {
                case ZANVariableSource::Double:
                    opcode = code == zrcFloat ? kVarDouble : kVarStored;
                    break;
                case ZANVariableSource::Int64:
                    opcode = code == zrcInt64 ? kVarInt64 : kVarStored;
                    break;
                case ZANVariableSource::Int32:
                    opcode = code == zrcInteger ? kVarInt32 : kVarStored;
                    break;
                case ZANVariableSource::Boolean:
                    opcode = code == zrcBoolean ? kVarBoolean : kVarStored;
                    break;
                case ZANVariableSource::String:
                    opcode = code == zrcString ? kVarString : kVarStored;
                    break;
                case ZANVariableSource::Utf8:
                    opcode = code == zrcString ? kVarUtf8 : kVarStored;
                    break;
                default:
                    break;
                }
                Instruction& instruction = add(opcode, node, records);
                if (opcode == kVarStored)
                    instruction.code.source = uint8_t(variable.source);
                else
                    instruction.code.read = code;
                instruction.storage = variable.storage;
                return true;
            }
        }
        if (code == zrcVirtual)
            return false;
        add(code == zrcFloat ? kVarAskFloat : kVarAsk, node, records).code.read = code;
        return true;
    }

    ZANPlan& m_plan;
    ZANVarValueSource* m_source;
    std::vector<Open> m_open;
    ZANPlanRows m_rows;
    int32_t m_frame = -1;
};

namespace {

// A long plan's table without the room its growth left (up to as much again as it holds).
template <class T>
void fitted(std::vector<T>& table)
{
    if (table.capacity() > 64 && table.capacity() > table.size() + table.size() / 8)
        table.shrink_to_fit();
}

} // namespace

void ZANPlan::fit()
{
    fitted(m_instructions);
    fitted(m_calls);
    fitted(m_frames);
    fitted(m_logic);
    fitted(m_callStates);
    fitted(m_kernels);
    fitted(m_kernelOps);
    fitted(m_kernelInputs);
    fitted(m_kernelLoads);
}

bool ZANPlanStamp::takeNullsOf(CZANFunctionBase* function)
{
    IZANDataTypeCenter* center = function->dataTypeCenterObj();
    if (!center)
        return true;
    if (typeid(*center) != typeid(CZANDataTypeCenter))
        return false;
    const auto* own = static_cast<const CZANDataTypeCenter*>(center);
    if (!nullsCenter)
        nullsCenter = own;
    return own == nullsCenter;
}

std::unique_ptr<ZANPlan> ZANPlan::compile(CZANCustomNode* root, ZANVarValueSource* source,
                                          IZANQueryVarValueEvent* event, void* info, size_t nodes)
{
    std::unique_ptr<ZANPlan> plan(new ZANPlan());
    plan->m_stamp = ZANPlanStamp::take(event, info);
    plan->m_root = root;
    plan->m_rootValue = root->dataObj();
    plan->m_rootCode = zanReadCodeOf(plan->m_rootValue);
    Compiler compiler(*plan, source, nodes);
    zanWalk(root, compiler);
    plan->fuse();
    plan->fit();
    plan->m_hostFree = plan->callsNoHost();
    plan->m_kernelAlone = plan->m_hostFree && plan->m_instructions.front().opcode == kKernel
                          && plan->m_kernels.size() == 1 && plan->m_kernels.front().next == plan->instructionCount();
    return plan;
}

// Whether every instruction runs the engine's own code on its own nodes and value classes: builtin
// bodies, variables bound to host storage, jumps. Then no host call can edit a tree or drop
// the plan while it runs.
bool ZANPlan::callsNoHost() const
{
    if (m_instructions.empty() || (m_rootValue && m_rootCode == zrcVirtual))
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
    for (const Instruction& instruction : m_instructions) {
        switch (instruction.opcode) {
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
            if (!ownCall(m_calls[size_t(instruction.index.call)]))
                return false;
            break;
        case kCallParam:
            if (instruction.code.read == zrcVirtual)
                return false;
            break;
        case kCallBody:
            if (!ownCall(m_calls[size_t(m_callStates[size_t(instruction.index.state)].call)]))
                return false;
            break;
        case kLogicBegin:
        case kLogicLeft:
        case kLogicRight: {
            const Logic& logic = m_logic[size_t(instruction.index.logic)];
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

