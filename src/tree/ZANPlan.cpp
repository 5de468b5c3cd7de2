#include "ZANPlan.h"

#include "ZANConstNode.h"
#include "ZANTreeEdits.h"
#include "ZANTreeWalk.h"
#include "functions/ZANRows.h"
#include "values/ZANPlanAccess.h"

#include <zan/ZANException.h>
#include <zan/ZANVariableTable.h>
#include <zan/common/KoI18n.h>

#include <typeinfo>

namespace {

std::atomic<uint64_t> g_treeEdits{0};

} // namespace

uint64_t zanTreeEdits()
{
    return g_treeEdits.load(std::memory_order_acquire);
}

void zanNoteTreeEdit()
{
    g_treeEdits.fetch_add(1, std::memory_order_acq_rel);
}

enum ZANPlan::Kind : uint8_t {
    // A typed body on the operands' values (an operator whose row has one).
    kTyped,
    // The operator node's step over its evaluated operands, as the walk takes it.
    kOperator,
    // An operator that evaluates its own operands, reached inside a walk.
    kOwnOperator,
    // The node's own evaluate: a function call, a leaf of a foreign kind, or a root that
    // evaluates its operands itself.
    kEvaluate,
    // A variable node asking the host, its value of one of the engine's own classes.
    kVarAsk,
    // A variable bound to host storage, read into the engine's own class of the storage's type.
    kVarDouble,
    kVarInt64,
    kVarInt32,
    kVarBoolean,
    // A variable bound to host storage, through the value's setters.
    kVarStored,
};

struct ZANPlan::Step {
    Kind kind;
    // Whether the walk would record the node as raising when this step raises.
    bool records;
    // The read code of value (variable steps), or the storage's source (kVarStored).
    uint8_t code;
    // kTyped: the body's call in m_calls.
    int32_t call;
    CZANCustomNode* node;
    CZANCustomData* value;
    union {
        ZANPlanBody body;
        const void* storage;
    };
};

namespace {

// The value a variable node holds while it waits for the host: the stored value cleared, not
// null, valid, not assigned (what CZANVarNode::evaluate leaves before it asks).
void awaitValue(CZANCustomData& value, uint8_t code)
{
    switch (code) {
    case zrcFloat:
        ZANPlanAccess::stored(static_cast<CZANFloatData&>(value)) = 0.0;
        break;
    case zrcInteger:
        ZANPlanAccess::stored(static_cast<CZANIntegerData&>(value)) = 0;
        break;
    case zrcInt64:
        ZANPlanAccess::stored(static_cast<CZANInt64Data&>(value)) = 0;
        break;
    case zrcDateTime:
        ZANPlanAccess::stored(static_cast<CZANDateTimeData&>(value)) = 0.0;
        break;
    case zrcUInt64:
        ZANPlanAccess::stored(static_cast<CZANUInt64Data&>(value)) = 0;
        break;
    case zrcBoolean:
        ZANPlanAccess::stored(static_cast<CZANBooleanData&>(value)) = false;
        break;
    case zrcString:
        ZANPlanAccess::stored(static_cast<CZANStringData&>(value)).clear();
        break;
    default:
        break;
    }
    ZANPlanAccess::markAwaiting(value);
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
// left before right; a node whose evaluation is its own business (a function call, an
// operator that evaluates its operands) is one step, its subtree left to it.
class ZANPlan::Compiler : public ZANWalkStage {
public:
    Compiler(ZANPlan& plan, ZANVarValueSource* source) : m_plan(plan), m_source(source) {}

    enum Note { leaf, walked };

    bool enter(ZANWalkFrame& frame)
    {
        CZANOperatorNode* op = frame.node->operatorNodeObj();
        frame.note = op && !op->evaluatesOwnOperands() ? walked : leaf;
        return frame.note == walked;
    }

    void leave(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        // The root is evaluated by its own evaluate; any other node compiled here is reached
        // by the walk of an operator above it, which records it when its step raises.
        const bool inWalk = frame.parent != nullptr;
        if (frame.note == walked) {
            addOperator(static_cast<CZANOperatorNode*>(node->operatorNodeObj()));
            return;
        }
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
    Step& add(Kind kind, CZANCustomNode* node, bool records)
    {
        Step step{};
        step.kind = kind;
        step.records = records;
        step.node = node;
        step.value = node->dataObj();
        m_plan.m_steps.push_back(step);
        return m_plan.m_steps.back();
    }

    // The row of an overload whose execution is its row's typed body, or null.
    static const ZANRow* typedRow(CZANFunctionBase* function)
    {
        auto* holder = dynamic_cast<ZANRowHolder*>(function);
        if (!holder)
            return nullptr;
        const ZANRow& row = holder->planRow();
        return row.body.plan && !row.body.ownsEvaluation ? &row : nullptr;
    }

    void addOperator(CZANOperatorNode* op)
    {
        CZANFunctionBase* function = nullptr;
        CZANCustomNode* operands[2] = {nullptr, nullptr};
        int count = 0;
        if (auto* binary = dynamic_cast<CZANBinaryOperatorNode*>(op)) {
            function = binary->operatorObj();
            operands[0] = binary->leftChildObj();
            operands[1] = binary->rightChildObj();
            count = 2;
        } else if (auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(op)) {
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
        ZANPlanCall call;
        for (int i = 0; i < count; ++i) {
            call.nodes[i] = operands[i];
            call.operands[i] = operands[i]->dataObj();
            call.reads[i] = zanReadCodeOf(call.operands[i]);
        }
        call.result = op->dataObj();
        call.resultCode = zanReadCodeOf(call.result);
        call.function = function;
        Step& step = add(kTyped, op, true);
        step.body = row->body.plan;
        step.call = int32_t(m_plan.m_calls.size());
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
        add(kVarAsk, node, records).code = code;
        return true;
    }

    ZANPlan& m_plan;
    ZANVarValueSource* m_source;
};

std::unique_ptr<ZANPlan> ZANPlan::compile(CZANCustomNode* root, ZANVarValueSource* source,
                                          IZANQueryVarValueEvent* event, void* info)
{
    std::unique_ptr<ZANPlan> plan(new ZANPlan());
    plan->m_edits = zanTreeEdits();
    plan->m_event = event;
    plan->m_info = info;
    plan->m_table = plainTable(event);
    if (plan->m_table)
        plan->m_tableGeneration = plan->m_table->generation();
    Compiler compiler(*plan, source);
    zanWalk(root, compiler);
    return plan;
}

ZANPlan::~ZANPlan() = default;

bool ZANPlan::isCurrent(IZANQueryVarValueEvent* event, void* info) const
{
    return m_edits == zanTreeEdits() && event == m_event && info == m_info
           && (!m_table || m_table->generation() == m_tableGeneration);
}

namespace {

// The stored value's setter for a variable bound to storage, after the node's preparation.
void storeFrom(CZANCustomData* value, uint8_t source, const void* storage)
{
    switch (ZANVariableSource(source)) {
    case ZANVariableSource::Double:
        value->setAsFloat(*static_cast<const double*>(storage));
        break;
    case ZANVariableSource::Int64:
        value->setAsInt64(*static_cast<const int64_t*>(storage));
        break;
    case ZANVariableSource::Int32:
        value->setAsInteger(*static_cast<const int32_t*>(storage));
        break;
    case ZANVariableSource::String:
        value->setAsString(*static_cast<const QString*>(storage));
        break;
    case ZANVariableSource::Boolean:
        value->setAsBoolean(*static_cast<const bool*>(storage));
        break;
    default:
        break;
    }
}

} // namespace

void ZANPlan::checkUnedited() const
{
    if (zanTreeEdits() != m_edits)
        throw ZANPlanStale();
}

void ZANPlan::run()
{
    const Step* step = m_steps.data();
    const Step* const end = step + m_steps.size();
    try {
        for (; step != end; ++step) {
            switch (step->kind) {
            case kTyped:
                step->body(m_calls[size_t(step->call)]);
                break;
            case kOperator:
                static_cast<CZANOperatorNode*>(step->node)->excludeStep();
                checkUnedited();
                break;
            case kOwnOperator:
                static_cast<CZANOperatorNode*>(step->node)->includeStep();
                checkUnedited();
                break;
            case kEvaluate:
                step->node->evaluate();
                checkUnedited();
                break;
            case kVarAsk: {
                CZANCustomData& value = *step->value;
                awaitValue(value, step->code);
                auto* node = static_cast<CZANVarNode*>(step->node);
                if (IZANQueryVarValueEvent* event = node->valueSource()->valueEvent())
                    event->onQueryVarValue(node, node->valueSource()->valueInfo());
                checkUnedited();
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
            case kVarStored: {
                CZANCustomData* value = step->value;
                value->clearData();
                value->setIsNull(false);
                value->setIsInvalid(false);
                value->setIsAssigned(false);
                storeFrom(value, step->code, step->storage);
                checkUnedited();
                if (!value->isAssigned())
                    raiseNotAssigned(step->node);
                break;
            }
            }
        }
    } catch (const ZANPlanStale&) {
        throw;
    } catch (...) {
        if (step->records)
            zanNoteRaisingNode(step->node);
        throw;
    }
}

int ZANPlan::stepCount() const
{
    return int(m_steps.size());
}
