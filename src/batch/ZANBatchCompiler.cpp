// Compiling a bound tree into a batch program (ZANBatchProgram.h).
#include "ZANBatchProgram.h"
#include "ZANBatchConvert.h"
#include "ZANBatchWorkspace.h"

#include "tree/ZANConstNode.h"
#include "tree/ZANTreeWalk.h"

#include <zan/ZANDiagnostics.h>
#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <unordered_map>

namespace zanbatch {

namespace dt = ZANDataTypes;

Storage storageOf(unsigned char dataType)
{
    switch (dataType) {
    case dt::Integer:
    case dt::Int64:
    case dt::UInt64:
        return Storage::bits64;
    case dt::Float:
    case dt::DateTime:
        return Storage::float64;
    case dt::Boolean:
        return Storage::boolean;
    case dt::String:
        return Storage::text;
    case dt::GUID:
        return Storage::guid;
    default:
        return Storage::none;
    }
}

size_t storageSize(Storage storage)
{
    switch (storage) {
    case Storage::bits64:
    case Storage::float64:
        return 8;
    case Storage::boolean:
        return 1;
    case Storage::text:
        return sizeof(KoString);
    case Storage::guid:
        return sizeof(GUID);
    case Storage::none:
        break;
    }
    return 0;
}

namespace {

// The host of the program's parser while it binds: each variable's declared type.
class TypeHost final : public KoNoRefInterfaceObject, public IZANQueryVarDataTypeEvent {
public:
    explicit TypeHost(const QVector<QPair<KoString, unsigned char>>& variables)
    {
        for (const auto& variable : variables)
            m_types.insert(trim(variable.first).toCaseFolded(), variable.second);
    }
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANQueryVarDataTypeEvent)
            return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    // An unknown name leaves 0: binding raises "Variable [%s] is not defined" at its position.
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        if (dataType)
            *dataType = m_types.value(trim(node->varCode()).toCaseFolded(), 0);
    }

private:
    QHash<KoString, unsigned char> m_types;
};

// A node's operands in the order its overload reads them.
std::vector<CZANCustomNode*> operandsOf(CZANCustomNode* node)
{
    using Shape = CZANCustomNode::Shape;
    switch (node->shape()) {
    case Shape::Binary:
        return {node->leftChildObj(), node->rightChildObj()};
    case Shape::LeftParam:
    case Shape::RightParam:
        return {static_cast<CZANUnaryOperatorNode*>(node)->paramObj()};
    case Shape::Function: {
        auto* call = static_cast<CZANFuncNode*>(node);
        std::vector<CZANCustomNode*> params;
        for (int i = 0; i < call->paramsObj()->size(); ++i)
            params.push_back(call->paramsObj()->itemObjs(i));
        return params;
    }
    default:
        return {};
    }
}

// The function object an operator or function node of the engine's own classes holds.
CZANFunctionBase* functionOf(CZANCustomNode* node)
{
    using Shape = CZANCustomNode::Shape;
    switch (node->shape()) {
    case Shape::Binary:
    case Shape::LeftParam:
    case Shape::RightParam:
        return node->operatorNodeObj()->functionBaseObj();
    case Shape::Function:
        return static_cast<CZANFuncNode*>(node)->functionObj();
    default:
        return nullptr;
    }
}

unsigned char typeOf(CZANCustomNode* node)
{
    CZANCustomData* value = node ? node->dataObj() : nullptr;
    return value ? value->dataType() : dt::Unknown;
}

// What a node compiles to.
enum class Kind : uint8_t {
    // A register of its own (a variable, a constant of a type with registers, a computation).
    value,
    // A constant of a type without registers: read only as an operand that takes constants.
    object,
    // Part of a subtree evaluated row by row.
    rows,
};

// How a node with a register of its own is computed.
enum class Form : uint8_t { leaf, column, logic, choice, caseChoice, cast, nullTest };

struct NodeInfo {
    Kind kind = Kind::rows;
    Form form = Form::leaf;
    const ZANRow* row = nullptr;
    // The node's register, once written.
    int32_t reg = -1;
    // Whether no row of it can raise (so it may be computed for rows that do not reach it).
    bool pure = false;
    // The innermost node at or above it that the tree walk records when it raises, or null.
    CZANCustomNode* reporter = nullptr;
};

} // namespace

class Compiler : public ZANWalkStage {
public:
    explicit Compiler(Program& program) : m_program(program) {}

    void compile()
    {
        CZANCustomNode* root = m_program.root();
        // First what every node can be; a node the rows of no row adapter compute (a host's
        // function) makes the whole tree one subtree evaluated row by row, so that what such a
        // node leaves (an invalid value without an error, say) reaches the result as it is.
        Classify classify(*this);
        zanWalk(root, classify);
        // The root of a type without registers (a constant list, the untyped Null) leaves its
        // value objects to the result as well.
        if (m_foreign || m_info[root].kind == Kind::object)
            m_info[root].kind = Kind::rows;
        // The variables in the order they appear, each with its register.
        Gather gather(*this);
        zanWalk(root, gather);
        // Then the instructions, in the walk's order.
        m_scopes.push_back(0);
        zanWalk(root, *this);
        const NodeInfo& top = m_info[root];
        m_program.m_result = top.reg;
        m_program.m_resultType = typeOf(root);
    }

    // The emitting walk.
    bool enter(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        NodeInfo& info = m_info[node];
        // Who records an error of the node: itself when the tree walk evaluates it as a node of its
        // own (an operator, or an operand of an operator that walks its operands), else the node
        // above that does; the root when none does.
        const bool walked = node->operatorNodeObj()
                            || (frame.parent && frame.parent->operatorNodeObj()
                                && !frame.parent->operatorNodeObj()->evaluatesOwnOperands());
        info.reporter = walked || !frame.parent ? node : m_info[frame.parent].reporter;
        if (info.kind != Kind::value || info.form == Form::leaf)
            return false;
        if (info.form == Form::choice || info.form == Form::caseChoice || info.form == Form::logic) {
            if (info.form != Form::logic)
                info.reg = resultRegister(node);
            m_choices.push_back({node, scope(), scope(), {}});
            m_scopes.push_back(scope());
        }
        return true;
    }

    void between(const ZANWalkFrame& frame, int index)
    {
        NodeInfo& info = m_info[frame.node];
        if (info.kind != Kind::value)
            return;
        switch (info.form) {
        case Form::logic:
            betweenLogic(frame.node);
            break;
        case Form::choice:
            betweenChoice(frame.node, index);
            break;
        case Form::caseChoice:
            betweenCase(frame.node, index);
            break;
        default:
            break;
        }
    }

    void leave(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        NodeInfo& info = m_info[node];
        if (info.kind == Kind::rows) {
            // A subtree evaluated row by row, reached from a node computed on registers (or
            // the root).
            if (!frame.parent || m_info[frame.parent].kind != Kind::rows)
                leaveRows(node, info);
            return;
        }
        switch (info.form) {
        case Form::leaf:
            break;
        case Form::column:
            leaveColumn(node, info);
            break;
        case Form::logic:
            leaveLogic(node, info);
            break;
        case Form::choice:
        case Form::caseChoice:
            leaveChoice(node, info);
            break;
        case Form::cast:
            leaveCast(node, info);
            break;
        case Form::nullTest:
            leaveNullTest(node, info);
            break;
        }
    }

private:
    // The first walk: what each node compiles to, from what its operands compile to.
    struct Classify : ZANWalkStage {
        explicit Classify(Compiler& c) : compiler(c) {}
        void leave(const ZANWalkFrame& frame) { compiler.classify(frame.node); }
        Compiler& compiler;
    };

    // The second: the variables in the order they appear, and a register for each variable
    // and constant.
    struct Gather : ZANWalkStage {
        explicit Gather(Compiler& c) : compiler(c) {}
        void leave(const ZANWalkFrame& frame) { compiler.gather(frame.node); }
        Compiler& compiler;
    };

    // An IIF, Case, And or Or being written: the scope it runs in, the scope of the rows no
    // test has chosen yet, and its operands' registers as the choice reads them.
    struct Choice {
        CZANCustomNode* node;
        int32_t outer;
        int32_t remaining;
        std::vector<int32_t> operands;
    };

    int32_t scope() const { return m_scopes.back(); }

    void classify(CZANCustomNode* node)
    {
        NodeInfo& info = m_info[node];
        using Shape = CZANCustomNode::Shape;
        const unsigned char type = typeOf(node);
        switch (node->shape()) {
        case Shape::Var:
            info.kind = storageOf(type) != Storage::none ? Kind::value : Kind::rows;
            info.pure = true;
            return;
        case Shape::Const:
            info.kind = storageOf(type) != Storage::none ? Kind::value : Kind::object;
            info.pure = true;
            return;
        case Shape::Other:
            m_foreign = true;
            return;
        default:
            break;
        }
        CZANFunctionBase* function = functionOf(node);
        const ZANRow* row = function ? zanRowBehind(function) : nullptr;
        if (!row) {
            m_foreign = true;
            return;
        }
        info.row = row;
        info.kind = Kind::rows;
        if (storageOf(type) == Storage::none)
            return;
        const std::vector<CZANCustomNode*> operands = operandsOf(node);
        for (CZANCustomNode* operand : operands) {
            if (!operand)
                return;
        }
        const ZANBody& body = row->body;
        auto isValue = [&](CZANCustomNode* operand) { return m_info[operand].kind == Kind::value; };
        auto allValues = [&] {
            for (CZANCustomNode* operand : operands) {
                if (!isValue(operand))
                    return false;
            }
            return true;
        };
        auto allPure = [&] {
            for (CZANCustomNode* operand : operands) {
                if (!m_info[operand].pure)
                    return false;
            }
            return true;
        };
        if (body.shortCircuit && operands.size() == 2) {
            if (allValues() && typeOf(operands[0]) == dt::Boolean && typeOf(operands[1]) == dt::Boolean
                && type == dt::Boolean) {
                setValue(info, Form::logic);
                info.pure = allPure();
            }
            return;
        }
        switch (body.batchRole) {
        case ZANBatchRole::choice:
            if (operands.size() >= 3 && operands.size() % 2 == 1 && allValues() && choiceFits(operands, type, 0))
                setValue(info, Form::choice);
            return;
        case ZANBatchRole::caseChoice:
            if (operands.size() >= 4 && operands.size() % 2 == 0 && allValues() && caseFits(operands, *row, type))
                setValue(info, Form::caseChoice);
            return;
        case ZANBatchRole::typeCast:
        case ZANBatchRole::nullSkippingCast:
            // A cast to DateTime also checks the calendar's range, which its own body does row
            // by row.
            if (operands.size() == 1 && allValues() && type != dt::DateTime)
                setValue(info, Form::cast);
            return;
        case ZANBatchRole::isNull:
        case ZANBatchRole::isInvalid:
            if (operands.size() == 1 && allValues() && type == dt::Boolean) {
                setValue(info, Form::nullTest);
                info.pure = allPure();
            }
            return;
        case ZANBatchRole::none:
            break;
        }
        // A body that evaluates its operands itself may still have a column form: the family
        // gives one where the operands it reads are computed as for a plain body function.
        if (!body.column || !writesInto(body.columnWrites, type))
            return;
        for (size_t i = 0; i < operands.size(); ++i) {
            const uint8_t lane = i < size_t(zanMaxParams) ? body.columnReads[i] : uint8_t(zlNone);
            if (lane == zlNone)
                return;
            if (lane == zlConstant) {
                if (operands[i]->shape() != Shape::Const)
                    return;
            } else if (!isValue(operands[i]) || !readable(lane, typeOf(operands[i]))
                       || (body.columnOwnTypes && typeOf(operands[i]) != row->params[i])) {
                return;
            }
        }
        if (operands.size() < size_t(zanMaxParams) && body.columnReads[operands.size()] != zlNone)
            return;
        setValue(info, Form::column);
        info.pure = body.columnPure && allPure();
        for (size_t i = 0; i < operands.size() && info.pure; ++i) {
            const uint8_t lane = body.columnReads[i];
            info.pure = lane == zlConstant || readsDirectly(lane, typeOf(operands[i]))
                        || convertsPlainly(typeOf(operands[i]), laneType(lane));
        }
    }

    static void setValue(NodeInfo& info, Form form)
    {
        info.kind = Kind::value;
        info.form = form;
    }

    // IIF: Boolean conditions, values of types the result type's reader takes.
    bool choiceFits(const std::vector<CZANCustomNode*>& operands, unsigned char type, size_t)
    {
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
            if (typeOf(operands[i]) != dt::Boolean)
                return false;
        }
        for (size_t i = 1; i < operands.size(); i += 2) {
            if (!convertible(typeOf(operands[i]), type))
                return false;
        }
        return convertible(typeOf(operands.back()), type);
    }

    // Case: value and candidates read as the compare type without a conversion that may raise
    // (the tests read them only when neither is null), values as for IIF.
    bool caseFits(const std::vector<CZANCustomNode*>& operands, const ZANRow& row, unsigned char type)
    {
        const unsigned char compare = row.params[0];
        if (type == dt::Blob || !caseComparable(compare))
            return false;
        for (size_t i = 0; i + 1 < operands.size(); i += (i == 0 ? 1 : 2)) {
            if (!readsSafely(typeOf(operands[i]), compare))
                return false;
        }
        for (size_t i = 2; i < operands.size(); i += 2) {
            if (!convertible(typeOf(operands[i]), type))
                return false;
        }
        return convertible(typeOf(operands.back()), type);
    }

    void gather(CZANCustomNode* node)
    {
        NodeInfo& info = m_info[node];
        if (node->shape() == CZANCustomNode::Shape::Var) {
            auto* var = static_cast<CZANVarNode*>(node);
            const KoString key = trim(var->varCode()).toCaseFolded();
            auto known = m_variableIndex.find(key);
            int32_t index;
            if (known == m_variableIndex.end()) {
                index = int32_t(m_program.m_variables.size());
                m_variableIndex.emplace(key, index);
                const unsigned char type = typeOf(node);
                CZANCustomData* value = node->dataObj();
                m_program.m_variables.push_back({trim(var->varCode()), type, !value || !ZANPlanAccess::ansiNulls(*value)});
                Register reg;
                reg.dataType = type;
                reg.storage = storageOf(type);
                reg.variable = index;
                reg.textNulls = m_program.m_variables.back().textNulls;
                m_variableRegisters.push_back(addRegister(reg));
            } else {
                index = known->second;
            }
            info.reg = m_variableRegisters[size_t(index)];
        } else if (node->shape() == CZANCustomNode::Shape::Const) {
            Register reg;
            reg.dataType = typeOf(node);
            reg.storage = storageOf(reg.dataType);
            reg.constant = node->dataObj();
            reg.textNulls = !node->dataObj() || !ZANPlanAccess::ansiNulls(*node->dataObj());
            info.reg = addRegister(reg);
        }
    }

    int32_t addRegister(const Register& reg)
    {
        m_program.m_registers.push_back(reg);
        return int32_t(m_program.m_registers.size() - 1);
    }

    // A register for node's rows, of its own type.
    int32_t resultRegister(CZANCustomNode* node)
    {
        Register reg;
        reg.dataType = typeOf(node);
        reg.storage = storageOf(reg.dataType);
        CZANCustomData* value = node->dataObj();
        reg.textNulls = !value || !ZANPlanAccess::ansiNulls(*value);
        return addRegister(reg);
    }

    int32_t positionOf(const NodeInfo& info) const
    {
        return info.reporter ? info.reporter->sourcePosition() : -1;
    }

    Instruction& add(Op op, CZANCustomNode* node, int32_t out, const std::vector<int32_t>& operands)
    {
        Instruction instruction;
        instruction.op = op;
        instruction.scope = scope();
        instruction.out = out;
        instruction.first = int32_t(m_program.m_operands.size());
        instruction.count = int32_t(operands.size());
        instruction.node = node;
        instruction.position = node ? positionOf(m_info[node]) : -1;
        m_program.m_operands.insert(m_program.m_operands.end(), operands.begin(), operands.end());
        m_program.m_instructions.push_back(instruction);
        return m_program.m_instructions.back();
    }

    // A new scope: the rows of parent where the test of reg holds (operands: what the test
    // reads).
    int32_t addMask(CZANCustomNode* node, int32_t parent, MaskTest test, const std::vector<int32_t>& operands,
                    CZANFunctionBase* function = nullptr)
    {
        const int32_t made = m_program.m_scopeCount++;
        Instruction& mask = add(Op::mask, node, made, operands);
        mask.scope = parent;
        mask.test = test;
        mask.function = function;
        return made;
    }

    // reg read through the accessor of target's type and stored as that type stores it (as
    // zanCopyAs copies), in the current scope; reg itself when it needs no conversion. With
    // textRule an empty text read is null as target's value makes it, else a row is null when
    // reg's is.
    int32_t convertTo(CZANCustomNode* errorNode, int32_t reg, const Register& target, NullRead nullRead, bool textRule)
    {
        const Register& from = m_program.m_registers[size_t(reg)];
        // An Integer may hold more than its 32-bit reading (a product, say), which a copy
        // through its accessor leaves behind: Integer to Integer is a conversion too.
        if (from.dataType == target.dataType && from.dataType != dt::Integer
            && (from.storage != Storage::text || !textRule || from.textNulls == target.textNulls))
            return reg;
        const int32_t out = addRegister(target);
        Instruction& convert = add(Op::convert, errorNode, out, {reg});
        convert.nullRead = nullRead;
        convert.textRule = textRule;
        return out;
    }

    static Register registerOf(unsigned char type, bool textNulls = true)
    {
        Register reg;
        reg.dataType = type;
        reg.storage = storageOf(type);
        reg.textNulls = textNulls;
        return reg;
    }

    int32_t regOf(CZANCustomNode* node) { return m_info[node].reg; }
    const Register& registerAt(int32_t reg) const { return m_program.m_registers[size_t(reg)]; }

    void leaveColumn(CZANCustomNode* node, NodeInfo& info)
    {
        const ZANBody& body = info.row->body;
        CZANFunctionBase* function = functionOf(node);
        const std::vector<CZANCustomNode*> operands = operandsOf(node);
        std::vector<int32_t> regs;
        for (CZANCustomNode* operand : operands)
            regs.push_back(regOf(operand));
        info.reg = resultRegister(node);
        // A function call's body runs only on the rows whose operands pass the ANSI-null rule
        // (none null, when the setting is on); the others are null. An operator's body runs on
        // every row.
        const int32_t outer = scope();
        const bool call = node->shape() == CZANCustomNode::Shape::Function && !operands.empty();
        m_scopes.push_back(call ? addMask(node, outer, MaskTest::bodyRuns, regs, function) : outer);
        for (size_t i = 0; i < operands.size(); ++i) {
            const uint8_t lane = body.columnReads[i];
            if (lane != zlConstant && !readsDirectly(lane, typeOf(operands[i])))
                regs[i] = convertTo(node, regs[i], registerOf(laneType(lane)), NullRead::read, false);
        }
        Instruction& column = add(Op::column, node, info.reg, regs);
        column.body = &body;
        column.function = function;
        column.outer = call ? outer : -1;
        m_scopes.pop_back();
    }

    // And, Or: the right operand runs on the rows the left one does not settle.
    void betweenLogic(CZANCustomNode* node)
    {
        Choice& choice = m_choices.back();
        const bool decisive = m_info[node].row->body.shortCircuit == 2;
        const std::vector<CZANCustomNode*> operands = operandsOf(node);
        const int32_t left = regOf(operands[0]);
        choice.operands.push_back(left);
        // A right operand that cannot raise is computed on every row, the logic reading it
        // only where the left one does not decide.
        if (!m_info[operands[1]].pure)
            m_scopes.back() = addMask(node, choice.outer, decisive ? MaskTest::undecidedOr : MaskTest::undecidedAnd,
                                      {left}, functionOf(node));
    }

    void leaveLogic(CZANCustomNode* node, NodeInfo& info)
    {
        Choice choice = std::move(m_choices.back());
        m_choices.pop_back();
        m_scopes.pop_back();
        choice.operands.push_back(regOf(operandsOf(node)[1]));
        info.reg = resultRegister(node);
        Instruction& logic = add(Op::logic, node, info.reg, choice.operands);
        logic.decisive = info.row->body.shortCircuit == 2;
        logic.function = functionOf(node);
    }

    // IIF: after a condition its value runs on the rows it holds for; after a value the next
    // condition (or the default) runs on the rows none has held for yet.
    void betweenChoice(CZANCustomNode* node, int index)
    {
        Choice& choice = m_choices.back();
        CZANCustomNode* done = operandsOf(node)[size_t(index - 1)];
        if (index % 2 == 1) {
            choice.operands.push_back(regOf(done));
            m_scopes.back() = addMask(node, choice.remaining, MaskTest::isTrue, {regOf(done)});
            choice.remaining = addMask(node, choice.remaining, MaskTest::isNotTrue, {regOf(done)});
        } else {
            choice.operands.push_back(convertTo(node, regOf(done), registerAt(m_info[node].reg), NullRead::skip, true));
            m_scopes.back() = choice.remaining;
        }
    }

    // Case: the value; each candidate and its test on the rows no candidate has matched yet,
    // its value on those it matches.
    void betweenCase(CZANCustomNode* node, int index)
    {
        Choice& choice = m_choices.back();
        const unsigned char compare = m_info[node].row->params[0];
        const std::vector<CZANCustomNode*> operands = operandsOf(node);
        CZANCustomNode* done = operands[size_t(index - 1)];
        if (index == 1) {
            m_caseValues.push_back(convertTo(node, regOf(done), registerOf(compare), NullRead::skip, false));
        } else if (index % 2 == 0) {
            const int32_t candidate = convertTo(node, regOf(done), registerOf(compare), NullRead::skip, false);
            const int32_t tested = addRegister(registerOf(dt::Boolean));
            Instruction& test = add(Op::caseTest, node, tested, {m_caseValues.back(), candidate});
            test.compareType = compare;
            test.function = functionOf(node);
            choice.operands.push_back(tested);
            m_scopes.back() = addMask(node, choice.remaining, MaskTest::isTrue, {tested});
            choice.remaining = addMask(node, choice.remaining, MaskTest::isNotTrue, {tested});
        } else {
            choice.operands.push_back(convertTo(node, regOf(done), registerAt(m_info[node].reg), NullRead::skip, true));
            m_scopes.back() = choice.remaining;
        }
    }

    void leaveChoice(CZANCustomNode* node, NodeInfo& info)
    {
        Choice& choice = m_choices.back();
        // The default, on the rows left.
        choice.operands.push_back(
            convertTo(node, regOf(operandsOf(node).back()), registerAt(info.reg), NullRead::skip, true));
        m_scopes.pop_back();
        const Choice done = std::move(choice);
        m_choices.pop_back();
        if (info.form == Form::caseChoice)
            m_caseValues.pop_back();
        Instruction& merge = add(Op::choose, node, info.reg, done.operands);
        merge.kind = info.form == Form::choice ? 1 : 2;
    }

    void leaveCast(CZANCustomNode* node, NodeInfo& info)
    {
        const bool seesNulls = info.row->body.batchRole == ZANBatchRole::nullSkippingCast;
        CZANCustomNode* operand = operandsOf(node)[0];
        info.reg = resultRegister(node);
        Instruction& convert = add(Op::convert, node, info.reg, {regOf(operand)});
        convert.nullRead = seesNulls ? NullRead::skip : NullRead::unlessAnsi;
        convert.textRule = seesNulls;
        convert.function = functionOf(node);
    }

    void leaveNullTest(CZANCustomNode* node, NodeInfo& info)
    {
        info.reg = resultRegister(node);
        Instruction& test = add(Op::nullTest, node, info.reg, {regOf(operandsOf(node)[0])});
        test.kind = info.row->body.batchRole == ZANBatchRole::isInvalid ? 1 : 0;
    }

    void leaveRows(CZANCustomNode* node, NodeInfo& info)
    {
        Region region;
        region.root = node;
        RegionVariables variables(*this, region);
        zanWalk(node, variables);
        const bool hasRegister = storageOf(typeOf(node)) != Storage::none;
        region.toResult = !hasRegister;
        m_program.m_regions.push_back(std::move(region));
        info.reg = hasRegister ? resultRegister(node) : -1;
        Instruction& rows = add(Op::rows, node, info.reg, {});
        rows.region = int32_t(m_program.m_regions.size() - 1);
    }

    struct RegionVariables : ZANWalkStage {
        RegionVariables(Compiler& c, Region& r) : compiler(c), region(r) {}
        void leave(const ZANWalkFrame& frame)
        {
            if (frame.node->shape() != CZANCustomNode::Shape::Var)
                return;
            const int32_t reg = compiler.m_info[frame.node].reg;
            const int32_t variable = reg >= 0 ? compiler.m_program.m_registers[size_t(reg)].variable : -1;
            for (int32_t known : region.variables) {
                if (known == variable)
                    return;
            }
            region.variables.push_back(variable);
        }
        Compiler& compiler;
        Region& region;
    };

    Program& m_program;
    std::unordered_map<CZANCustomNode*, NodeInfo> m_info;
    std::unordered_map<KoString, int32_t> m_variableIndex;
    std::vector<int32_t> m_variableRegisters;
    std::vector<int32_t> m_scopes;
    std::vector<Choice> m_choices;
    std::vector<int32_t> m_caseValues;
    bool m_foreign = false;
};

Program::Program(IZANEngine* engine, const KoString& text, const QVector<QPair<KoString, unsigned char>>& variables)
    : m_text(text), m_engine(engine)
{
    if (!engine)
        zanObjectNotAssigned();
    for (const auto& variable : variables) {
        if (storageOf(variable.second) == Storage::none)
            zanErrorFmt(getVUNi18nStr("A column of data type [%s] cannot be evaluated in a batch"),
                        zanDataTypeName(variable.second));
    }
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    auto* own = dynamic_cast<CZANParser*>(parser.get());
    if (!own)
        zanError(getVUNi18nStr("The engine's parser cannot evaluate a batch"));
    m_parser = KoComPtr<CZANParser>(own);
    TypeHost types(variables);
    m_parser->setExpression(text, &types, nullptr, nullptr, nullptr, nullptr);
    Compiler(*this).compile();
}

Program::~Program() = default;

QStringList Program::listing() const
{
    static const char* const names[] = {"load", "column", "convert", "mask", "logic", "choose", "caseTest", "nullTest", "rows"};
    QStringList lines;
    for (const Instruction& instruction : m_instructions) {
        QString line = QString::fromLatin1(names[int(instruction.op)]);
        if (instruction.node)
            line += QLatin1Char(' ') + instruction.node->token();
        line += instruction.op == Op::mask ? QStringLiteral(" s%1 <-").arg(instruction.out)
                                           : QStringLiteral(" r%1 <-").arg(instruction.out);
        for (int k = 0; k < instruction.count; ++k)
            line += QStringLiteral(" r%1").arg(m_operands[size_t(instruction.first + k)]);
        line += QStringLiteral(" @s%1").arg(instruction.scope);
        lines << line;
    }
    return lines;
}

} // namespace zanbatch
