// The compiler of the result-only form: the tree in the order the evaluation walk takes it,
// each node an op (or none: a host double or a constant is read where it is) whose result is
// a register, the And and Or settled by jumps.
#include "ZANResultPlan.h"

#include "ZANConstNode.h"
#include "ZANPlanRows.h"
#include "ZANPointerTable.h"
#include "ZANTreeWalk.h"
#include "functions/ZANRows.h"

#include <algorithm>
#include <deque>

using namespace zan_plan;

namespace {

// Where the value of a compiled node is, and of which kind.
struct Slot {
    // A truth is held as a double as well, so number and truth both use value and leave textValue
    // null, while a text sets textValue and leaves value null.
    enum Kind : uint8_t { number, truth, text } kind;
    const double* value;
    const KoString* textValue;
};

} // namespace

// Works as a stack machine driven by the walk's callbacks: a leaf pushes one slot, a computation
// pops its operands' slots and pushes its result's, and an And or Or pops its left slot in between
// and its right one in closeLogic before pushing its own. A completed walk so leaves one slot, the
// root's. The first node that does not fit sets m_failed, and from then on no more ops are added;
// the half-built plan must be dropped.
class ZANResultPlan::Compiler : public ZANWalkStage {
public:
    // The plan's stamp has to be taken before this runs: the row lookup is built on it, and
    // addVariable finds the host's variables through it.
    Compiler(ZANResultPlan& plan, ZANVarValueSource* source) : m_plan(plan), m_source(source), m_rows(plan.m_stamp)
    {
        m_slots.reserve(16);
        m_plan.m_ops.reserve(16);
    }

    bool failed() const { return m_failed; }
    // Valid only after a walk that did not fail; a failed one can leave the stack empty.
    const Slot& result() const { return m_slots.back(); }

    // True sends the walk on into the node's operands. A false answer is given both for leaves and
    // for failure, so the caller tells them apart by failed().
    bool enter(const ZANWalkFrame& frame)
    {
        if (m_failed)
            return false;
        CZANCustomNode* node = frame.node;
        switch (node->shape()) {
        // Nothing lies below a leaf; its slot is pushed in leave.
        case CZANCustomNode::Shape::Var:
        case CZANCustomNode::Shape::Const:
            return false;
        case CZANCustomNode::Shape::Binary:
        case CZANCustomNode::Shape::LeftParam:
        case CZANCustomNode::Shape::RightParam:
        case CZANCustomNode::Shape::Function:
            // A body that owns its evaluation is taken only if it is a short circuit, because
            // between and closeLogic can replace that one with ops of their own. Any other such
            // body falls through to the failure below.
            if (const ZANRow* row = rowBehind(node); row && (row->body.shortCircuit || !row->body.ownsEvaluation))
                return true;
            break;
        case CZANCustomNode::Shape::Other:
            break;
        }
        m_failed = true;
        return false;
    }

    void between(const ZANWalkFrame& frame, int index)
    {
        // Only the moment before operand 1 of a short circuit matters here. The left operand's ops
        // are already in the plan and the right one's are still to come, so this is the one place
        // where the settling op can go.
        const ZANRow* row = m_failed ? nullptr : rowBehind(frame.node);
        if (!row || !row->body.shortCircuit || index != 1)
            return;
        // The left operand of an And or Or, which may settle it.
        const Slot left = pop();
        if (left.kind != Slot::truth)
            return fail();
        // For an And of two host booleans a and b the ops become 0: rHostBoolean for a, 1:
        // rSettle, 2: rHostBoolean for b, 3: rTruth, and the jump of op 1 is set to 4, just past
        // the rTruth.
        ResultOp op{};
        op.code = rSettle;
        op.decisive = row->body.shortCircuit == 2;
        op.left = left.value;
        // This register is the result of the whole And or Or: closeLogic gives the same one to the
        // rTruth op, so the value is found in one place whichever operand decides.
        op.result = newNumber();
        // An index is kept rather than a pointer, since m_ops may move its elements while the
        // right operand's ops are added. Nested Ands and Ors close in reverse order, hence a
        // stack.
        m_openLogic.push_back(m_plan.m_ops.size());
        m_plan.m_ops.push_back(op);
    }

    // A missing operand; a unary operator's other side is none.
    void absent(const ZANWalkFrame& frame, int index)
    {
        const CZANCustomNode::Shape shape = frame.node->shape();
        if (!(shape == CZANCustomNode::Shape::LeftParam && index == 1)
            && !(shape == CZANCustomNode::Shape::RightParam && index == 0))
            fail();
    }

    void leave(const ZANWalkFrame& frame)
    {
        if (m_failed)
            return;
        CZANCustomNode* node = frame.node;
        switch (node->shape()) {
        case CZANCustomNode::Shape::Var:
            return addVariable(static_cast<CZANVarNode*>(node));
        case CZANCustomNode::Shape::Const:
            return addConstant(node->dataObj());
        default:
            break;
        }
        // Not null here: a node that is no leaf gets this far without failure only if enter found
        // its row.
        const ZANRow* row = rowBehind(node);
        if (row->body.shortCircuit)
            return closeLogic();
        addComputation(node, row->body);
    }

private:
    void fail() { m_failed = true; }

    Slot pop()
    {
        const Slot slot = m_slots.back();
        m_slots.pop_back();
        return slot;
    }

    // Ops and slots keep the addresses of these registers while more are added, so m_numbers, and
    // likewise m_texts and m_utf8Seen, must be containers that do not move their elements as they
    // grow.
    double* newNumber() { return &m_plan.m_numbers.emplace_back(0.0); }
    KoString* newText() { return &m_plan.m_texts.emplace_back(); }

    // The row of the node's overload when the form can take it (its ANSI-nulls answer once),
    // else null; looked up once for each object.
    const ZANRow* rowBehind(CZANCustomNode* node)
    {
        CZANFunctionBase* function = nullptr;
        switch (node->shape()) {
        case CZANCustomNode::Shape::Binary:
            function = static_cast<CZANBinaryOperatorNode*>(node)->operatorObj();
            break;
        case CZANCustomNode::Shape::LeftParam:
        case CZANCustomNode::Shape::RightParam:
            function = static_cast<CZANUnaryOperatorNode*>(node)->operatorObj();
            break;
        case CZANCustomNode::Shape::Function:
            // Parameters a host edited since binding are checked by the node's own evaluation.
            if (static_cast<CZANFuncNode*>(node)->paramsEdited())
                return nullptr;
            function = static_cast<CZANFuncNode*>(node)->functionObj();
            break;
        default:
            return nullptr;
        }
        // The node's data object is needed as well as the function: addComputation reads the
        // result's type from it.
        if (!function || !node->dataObj())
            return nullptr;
        return m_rows.rowBehind(function);
    }

    void addVariable(CZANVarNode* node)
    {
        CZANCustomData* value = node->dataObj();
        ZANPlanVariables* variables = m_plan.m_stamp.variables;
        // Storage can be read directly only if the host offers it and the variable gets its value
        // from the same source this plan is compiled for; otherwise the whole tree is refused.
        if (!value || !variables || node->valueSource() != m_source)
            return fail();
        const ZANBoundStorage bound = variables->storageOf(node);
        // The type of the node's data object must agree with the type of the host's storage in
        // each case below. A mismatch fails, since the storage would otherwise be read as a type
        // the node does not have.
        const uint8_t code = zanReadCodeOf(value);
        if (!bound.storage)
            return fail();
        ResultOp op{};
        op.source = bound.storage;
        switch (bound.source) {
        case ZANVariableSource::Double:
            if (code != zrcFloat)
                return fail();
            // No op is needed: the slot points at the host's own double, so each run sees its
            // current value.
            m_slots.push_back({Slot::number, static_cast<const double*>(bound.storage), nullptr});
            return;
        case ZANVariableSource::Int32:
        case ZANVariableSource::Int64:
        case ZANVariableSource::Boolean: {
            const bool int32 = bound.source == ZANVariableSource::Int32;
            const bool int64 = bound.source == ZANVariableSource::Int64;
            if (code != (int32 ? zrcInteger : int64 ? zrcInt64 : zrcBoolean))
                return fail();
            // These are not stored as doubles, so an op has to bring the value into a double
            // register before the computations read it.
            op.code = int32 ? rHostInt32 : int64 ? rHostInt64 : rHostBoolean;
            op.result = newNumber();
            m_slots.push_back({int32 || int64 ? Slot::number : Slot::truth, op.result, nullptr});
            break;
        }
        case ZANVariableSource::String:
            if (code != zrcString)
                return fail();
            op.code = rHostText;
            // The slot reads the host's text where it is, yet the op is still added: makeDirect
            // learns from it that this address is a host's text and not a constant's.
            op.leftText = static_cast<const KoString*>(bound.storage);
            m_slots.push_back({Slot::text, nullptr, op.leftText});
            break;
        case ZANVariableSource::Utf8:
            if (code != zrcString)
                return fail();
            op.code = rHostUtf8;
            op.textResult = newText();
            op.seen = &m_plan.m_utf8Seen.emplace_back();
            m_slots.push_back({Slot::text, nullptr, op.textResult});
            break;
        default:
            return fail();
        }
        m_plan.m_ops.push_back(op);
    }

    // A float or a string is read from the data object's own storage, the other types through a
    // register. In both cases an op carrying the object is added, from which makeDirect gathers
    // its list of checks.
    void addConstant(CZANCustomData* value)
    {
        ResultOp op{};
        op.value = value;
        switch (zanReadCodeOf(value)) {
        case zrcFloat:
            op.code = rCheck;
            m_slots.push_back({Slot::number, &ZANPlanAccess::stored(static_cast<CZANFloatData&>(*value)), nullptr});
            break;
        case zrcString:
            op.code = rCheck;
            m_slots.push_back({Slot::text, nullptr, &ZANPlanAccess::stored(static_cast<CZANStringData&>(*value))});
            break;
        case zrcInteger:
        case zrcInt64:
            op.code = zanReadCodeOf(value) == zrcInteger ? rValueInteger : rValueInt64;
            op.result = newNumber();
            m_slots.push_back({Slot::number, op.result, nullptr});
            break;
        case zrcBoolean:
            op.code = rValueBoolean;
            op.result = newNumber();
            m_slots.push_back({Slot::truth, op.result, nullptr});
            break;
        default:
            return fail();
        }
        m_plan.m_ops.push_back(op);
    }

    // The right operand of an And or Or, whose truth is the result when the left one did not
    // settle it.
    void closeLogic()
    {
        // The left slot was popped in between, so the right operand's is the only one left of this
        // And or Or.
        const Slot right = pop();
        const size_t settle = m_openLogic.back();
        m_openLogic.pop_back();
        if (right.kind != Slot::truth)
            return fail();
        ResultOp op{};
        op.code = rTruth;
        op.left = right.value;
        // Writes the register of the matching rSettle, over what that op left there when it did
        // not jump.
        op.result = m_plan.m_ops[settle].result;
        m_plan.m_ops.push_back(op);
        // Must come after the push, so that the target is the op behind the rTruth. A settled left
        // operand then skips both the right operand's ops and the rTruth that would overwrite the
        // result.
        m_plan.m_ops[settle].jump = int32_t(m_plan.m_ops.size());
        m_slots.push_back({Slot::truth, op.result, nullptr});
    }

    // An operator or a call whose body is a function of numbers, truths or texts.
    void addComputation(CZANCustomNode* node, const ZANBody& body)
    {
        const CZANCustomNode::Shape shape = node->shape();
        const int count = shape == CZANCustomNode::Shape::Function ? zanOperandCount(node)
                          : shape == CZANCustomNode::Shape::Binary  ? 2
                                                                    : 1;
        // Each branch below asks for one result type along with its operand kinds. An addition
        // whose data object is an integer, for instance, matches none of them and fails the
        // compilation, even though its operands are numbers.
        const uint8_t resultCode = zanReadCodeOf(node->dataObj());
        if (count < 1 || count > 2 || int(m_slots.size()) < count
            || (shape == CZANCustomNode::Shape::Function && count != body.paramCount))
            return fail();
        // The right operand was compiled last, so it is on top and has to be popped first; the
        // other order would swap the sides of a subtraction or a division.
        const Slot right = count == 2 ? pop() : Slot{};
        const Slot left = pop();
        const auto all = [&](Slot::Kind kind) { return left.kind == kind && (count == 1 || right.kind == kind); };
        // Picks one of the two variants of a test at compile time. That holds because rowBehind
        // accepts an overload only if this answer can be taken once, and a change of the setting
        // makes the stamp stale.
        const bool ansiNulls = shape == CZANCustomNode::Shape::Function
                                   ? static_cast<CZANFuncNode*>(node)->functionObj()->checkAnsiNulls()
                                   : node->operatorNodeObj()->functionBaseObj()->checkAnsiNulls();
        ResultOp op{};
        op.left = left.value;
        op.right = right.value;
        Slot::Kind kind = Slot::number;
        // Tried before the function pointers, so a body that has both an arithmetic kind and a
        // double function gets the dedicated op.
        if (body.arithmetic != ZANArithmetic::none && resultCode == zrcFloat && all(Slot::number)
            && count == (body.arithmetic == ZANArithmetic::negate ? 1 : 2)) {
            // Indexed by the arithmetic's numeric value, so the order must follow the
            // ZANArithmetic enumeration. The condition above keeps none from being looked up.
            static constexpr ResultCode codes[] = {rAdd, rAdd, rSubtract, rMultiply, rNegate, rDivide};
            op.code = codes[int(body.arithmetic)];
        } else if (count == 1 && body.doubleUnary && resultCode == zrcFloat && all(Slot::number)) {
            op.code = rUnary;
            op.function.unary = body.doubleUnary;
        } else if (count == 2 && body.doubleBinary && resultCode == zrcFloat && all(Slot::number)) {
            op.code = rBinary;
            op.function.binary = body.doubleBinary;
        } else if (count == 2 && (body.doubleTest || body.plainTest[ansiNulls]) && resultCode == zrcBoolean
                   && all(Slot::number)) {
            op.code = rTest;
            // A doubleTest does not depend on the ANSI-nulls answer and goes first; plainTest is
            // used only where there is none.
            op.function.test = body.doubleTest ? body.doubleTest : body.plainTest[ansiNulls];
            kind = Slot::truth;
        } else if (count == 1 && body.truthUnary && resultCode == zrcBoolean && all(Slot::truth)) {
            op.code = rTruthUnary;
            op.function.truthUnary = body.truthUnary;
            kind = Slot::truth;
        } else if (count == 2 && body.truthBinary && resultCode == zrcBoolean && all(Slot::truth)) {
            op.code = rTruthBinary;
            op.function.truthBinary = body.truthBinary;
            kind = Slot::truth;
        } else if (count == 2 && body.textTest[ansiNulls] && resultCode == zrcBoolean && all(Slot::text)) {
            op.code = rTextTest;
            op.function.textTest = body.textTest[ansiNulls];
            op.textComparison = uint8_t(body.textComparison);
            op.leftText = left.textValue;
            op.rightText = right.textValue;
            kind = Slot::truth;
        } else if (count == 2 && body.joinsTexts && resultCode == zrcString && all(Slot::text)) {
            op.code = rJoin;
            op.leftText = left.textValue;
            op.rightText = right.textValue;
            op.textResult = newText();
            // Leaves here because the result is a text register; the code after the branches would
            // make a number register for it.
            m_slots.push_back({Slot::text, nullptr, op.textResult});
            m_plan.m_ops.push_back(op);
            return;
        } else {
            return fail();
        }
        op.result = newNumber();
        m_slots.push_back({kind, op.result, nullptr});
        m_plan.m_ops.push_back(op);
    }

    ZANResultPlan& m_plan;
    ZANVarValueSource* m_source;
    std::vector<Slot> m_slots;
    std::vector<size_t> m_openLogic; // the rSettle ops of the Ands and Ors being compiled
    ZANPlanRows m_rows;
    bool m_failed = false;
};

// Returns null whenever some node, type or host does not fit the form, so a caller needs another
// way to evaluate the tree.
std::unique_ptr<ZANResultPlan> ZANResultPlan::compile(CZANCustomNode* root, ZANVarValueSource* source,
                                                      IZANQueryVarValueEvent* event, void* info)
{
    std::unique_ptr<ZANResultPlan> plan(new ZANResultPlan());
    // Taken before the walk, so that an edit made while compiling already leaves the finished plan
    // out of date.
    plan->m_stamp = ZANPlanStamp::take(event, info);
    if (!root)
        return nullptr;
    Compiler compiler(*plan, source);
    zanWalk(root, compiler);
    if (compiler.failed())
        return nullptr;
    const Slot& result = compiler.result();
    plan->m_rootValue = root->dataObj();
    plan->m_rootCode = zanReadCodeOf(plan->m_rootValue);
    // Numbers are computed as doubles, so a number result fits only a root whose data object is a
    // float. A tree that is a single Int32 variable compiles to a number slot, but its root is an
    // integer, and no plan is returned.
    const uint8_t wanted = result.kind == Slot::number ? zrcFloat : result.kind == Slot::truth ? zrcBoolean : zrcString;
    if (plan->m_rootCode != wanted)
        return nullptr;
    plan->m_number = result.value;
    plan->m_text = result.textValue;
    plan->makeDirect();
    return plan;
}

// Builds a second form from the finished ops: nodes that point straight at their operands' nodes
// or storage. It is all or nothing: everything is collected in locals, and any early return leaves
// m_direct unset while the ops stay complete.
void ZANResultPlan::makeDirect()
{
    if (m_text)
        return; // a text result: the ops join texts
    // What each register holds in the direct form: the node that computes it with its depth,
    // or an operand read in place (a host's integer or bool, a constant's stored value).
    struct Made {
        DirectOperand kind;
        const void* value;
        DirectNode* node;
        int depth;
    };
    ZANPointerTable<Made> made;
    // An op records at most one entry, so the table does not have to grow during the loop.
    made.reserve(m_ops.size());
    std::vector<Made> open; // the And and Or nodes whose right operand comes, with their left one's kind
    // A deque because the nodes point at each other: neither adding at its end nor moving it into
    // the plan changes the address of an element.
    std::deque<DirectNode> nodes;
    std::vector<CZANCustomData*> checks;
    // An operand as the direct form reads it: a register's content, else a double (a text) in
    // place.
    const auto operand = [&](const void* value, DirectOperand otherwise = DirectOperand::number) -> Made {
        // The table takes no null key, so a null operand skips the lookup. An address that was
        // never recorded is no register but a host's double or a constant's stored value.
        if (const Made* found = value ? made.find(value) : nullptr)
            return *found;
        return {otherwise, value, nullptr, 0};
    };
    const auto inPlace = [&](const ResultOp& op, DirectOperand kind, const void* value) {
        // Maps the register to the storage behind it, so the op that would have filled the
        // register has no counterpart in the direct form.
        made.set(op.result, {kind, value, nullptr, 0});
    };
    for (const ResultOp& op : m_ops) {
        switch (op.code) {
        case rCheck:
            // The node reads the constant's stored value in place, so the object itself is kept in
            // a separate list.
            checks.push_back(op.value);
            continue;
        case rHostInt32:
            inPlace(op, DirectOperand::int32, op.source);
            continue;
        case rHostInt64:
            inPlace(op, DirectOperand::integer, op.source);
            continue;
        case rHostBoolean:
            inPlace(op, DirectOperand::truth, op.source);
            continue;
        case rHostText:
            made.set(op.leftText, {DirectOperand::hostText, op.leftText, nullptr, 0});
            continue;
        case rHostUtf8:
            made.set(op.textResult, {DirectOperand::utf8, op.source, nullptr, 0});
            continue;
        case rTextTest: {
            const Made left = operand(op.leftText, DirectOperand::text);
            const Made right = operand(op.rightText, DirectOperand::text);
            DirectNode& node = nodes.emplace_back();
            node.left = left.value;
            node.right = right.value;
            node.function = op.function;
            node.evaluate = directFunction(rTextTest, left.kind, right.kind, op.textComparison);
            if (!node.evaluate)
                return;
            made.set(op.result, {DirectOperand::node, nullptr, &node, 1});
            continue;
        }
        case rValueInteger:
            checks.push_back(op.value);
            inPlace(op, DirectOperand::integer, &ZANPlanAccess::stored(static_cast<CZANIntegerData&>(*op.value)));
            continue;
        case rValueInt64:
            checks.push_back(op.value);
            inPlace(op, DirectOperand::integer, &ZANPlanAccess::stored(static_cast<CZANInt64Data&>(*op.value)));
            continue;
        case rValueBoolean:
            checks.push_back(op.value);
            inPlace(op, DirectOperand::truth, &ZANPlanAccess::stored(static_cast<CZANBooleanData&>(*op.value)));
            continue;
        case rTruth: {
            // The right operand of the And or Or open last.
            Made logic = open.back();
            open.pop_back();
            const Made right = operand(op.left);
            // The right operand lies one level below the logic node, whose depth so far counts
            // only its left side. With a left operand of depth 2 and a right one of depth 3,
            // logic.depth is 3 and the result is max(3, 1 + 3) = 4.
            const int depth = std::max(logic.depth, 1 + right.depth);
            DirectNode* node = logic.node;
            node->rightNode = right.node;
            node->right = right.value;
            node->evaluate = directFunction(rSettle, logic.kind, right.kind);
            if (depth > maxDirectDepth || !node->evaluate)
                return;
            // Recorded only now, under the register shared with the rSettle: before this point the
            // node lacks its right operand and its function.
            made.set(op.result, {DirectOperand::node, nullptr, node, depth});
            continue;
        }
        default:
            break;
        }
        const Made left = operand(op.left);
        // An rSettle or a unary op has no right operand at this point; the empty entry adds no
        // depth.
        const Made right = op.code == rSettle || !op.right ? Made{DirectOperand::node, nullptr, nullptr, 0}
                                                           : operand(op.right);
        // In a + b * c with host doubles the product has depth 1 and the sum depth 2. Going beyond
        // maxDirectDepth gives up the direct form, not the plan.
        const int depth = 1 + std::max(left.depth, right.depth);
        if (depth > maxDirectDepth)
            return;
        DirectNode& node = nodes.emplace_back();
        node.leftNode = left.node;
        node.left = left.value;
        node.rightNode = right.node;
        node.right = right.value;
        node.function = op.function;
        if (op.code == rSettle) {
            // Its function is chosen once its right operand is known.
            node.decisive = op.decisive;
            open.push_back({left.kind, nullptr, &node, depth});
            continue;
        }
        node.evaluate = directFunction(op.code, left.kind, right.kind);
        if (!node.evaluate)
            return; // texts, or operands it does not read so
        made.set(op.result, {DirectOperand::node, nullptr, &node, depth});
    }
    Made root = operand(m_number);
    if (!root.node) {
        // A form that is one operand: read in place by the root.
        DirectNode& read = nodes.emplace_back();
        read.left = root.value;
        // The rCheck code here asks for a function that just reads one operand of the given kind.
        read.evaluate = directFunction(rCheck, root.kind, DirectOperand::node);
        root.node = &read;
    }
    // Reached only when every op has been translated. root.node points into the deque and stays
    // valid through the move, so m_direct can be set from it afterwards.
    m_directNodes = std::move(nodes);
    m_checks = std::move(checks);
    m_direct = root.node;
}

ZANResultPlan::~ZANResultPlan() = default;
