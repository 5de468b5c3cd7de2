// Binding: every variable, operator and function of a tree gets its data type and overload,
// children first.
#include "ZANDiagnostics.h"
#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "tree/ZANTreeWalk.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <typeinfo>

namespace {

// node as T: a plain cast when its class is exactly one of the engine's classes Exact (T or
// classes derived from it), a dynamic_cast for any other class.
template <class T, class... Exact>
T* nodeAs(CZANCustomNode* node)
{
    const std::type_info& type = typeid(*node);
    if (((type == typeid(Exact)) || ...))
        return static_cast<T*>(node);
    return dynamic_cast<T*>(node);
}

// Where an error about node is reported: the parser's own positions first, then the host's
// node map (for a node the host placed in the tree itself), else -1.
int errorPosition(const CZANParser& parser, CZANCustomNode* node, IZANNodeMapInfos* nodeMapInfos)
{
    const int own = parser.positionOf(node);
    if (own >= 0 || !nodeMapInfos)
        return own;
    const int32_t mapped = nodeMapInfos->offset(node);
    return mapped >= 0 ? mapped : -1;
}

// The errors are out of line, so that binding a node sets up nothing for them.
[[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void raiseNoMatch(const CZANParser& parser, CZANCustomNode* node,
                                                              IZANNodeMapInfos* nodeMapInfos, const KoString& name)
{
    zanRaiseNoMatch(parser, node, name, errorPosition(parser, node, nodeMapInfos));
}

[[noreturn]] Q_NEVER_INLINE Q_DECL_COLD_FUNCTION void raiseUndefined(const CZANParser& parser, CZANVarNode* variable,
                                                                IZANNodeMapInfos* nodeMapInfos)
{
    zanRaiseUndefined(parser, variable, errorPosition(parser, variable, nodeMapInfos));
}

// A variable gets its data type from the host and a value object of that type.
void bindVariable(CZANParser& parser, CZANVarNode* variable, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                  IZANNodeMapInfos* nodeMapInfos)
{
    unsigned char type = 0;
    if (varDataTypeEvent)
        varDataTypeEvent->onQueryVarDataType(variable, &type, info);
    if (type == 0)
        raiseUndefined(parser, variable, nodeMapInfos);
    variable->adoptData(parser.dataTypeCenter()->newDataObj(type));
}

// A binary operator node gets the overload that fits its operands' types.
void bindBinary(CZANParser& parser, CZANBinaryOperatorNode* binary, IZANNodeMapInfos* nodeMapInfos)
{
    if (!binary->operatorObj())
        return;
    CZANFunctionCenter* functions = parser.functionCenter();
    bool registered = false;
    CZANCustomBinaryOperator* op =
        functions->chooseBinaryObj(binary->operatorObj(), binary->leftChildObj(), binary->rightChildObj(), &registered);
    if (!registered) {
        KoComPtr<IZANBinaryOperator> found(functions->findBinaryOperator(binary->operatorObj()->name(),
                                                                         binary->leftChildObj(), binary->rightChildObj()),
                                           true);
        op = CZANCustomBinaryOperator::fromInterface(found);
    }
    if (!op)
        raiseNoMatch(parser, binary, nodeMapInfos, binary->operatorObj()->name());
    if (op != binary->operatorObj())
        binary->setOperatorObj(op);
}

} // namespace

void CZANParser::bindTree(CZANCustomNode* root, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                          IZANNodeMapInfos* nodeMapInfos)
{
    // Children before parents, left before right; a function's parameters are its children.
    struct BindStage : ZANWalkStage {
        CZANParser& parser;
        IZANQueryVarDataTypeEvent* event;
        void* info;
        IZANNodeMapInfos* nodeMapInfos;
        BindStage(CZANParser& p, IZANQueryVarDataTypeEvent* e, void* i, IZANNodeMapInfos* m)
            : parser(p), event(e), info(i), nodeMapInfos(m)
        {
        }
        // A node without operands (a variable, a constant) is bound at once instead of going on
        // the stack to find its two operands missing; the stage does nothing for a missing one.
        bool enter(const ZANWalkFrame& frame)
        {
            CZANCustomNode* node = frame.node;
            switch (node->shape()) {
            case CZANCustomNode::Shape::Var:
            case CZANCustomNode::Shape::Const:
                return false;
            case CZANCustomNode::Shape::Other:
                return node->leftChildObj() || node->rightChildObj() || node->funcNodeObj();
            default:
                return true;
            }
        }
        void leave(const ZANWalkFrame& frame)
        {
            // Nodes of the Var and Binary shapes are exactly the engine's classes of them (none
            // derives from those).
            CZANCustomNode* node = frame.node;
            switch (node->shape()) {
            case CZANCustomNode::Shape::Var:
                bindVariable(parser, static_cast<CZANVarNode*>(node), event, info, nodeMapInfos);
                break;
            case CZANCustomNode::Shape::Binary:
                bindBinary(parser, static_cast<CZANBinaryOperatorNode*>(node), nodeMapInfos);
                // A node the parser made whose overload stays as it was makes its value now.
                if (node->hasPendingData())
                    node->settleData();
                break;
            default:
                parser.bindNode(node, event, info, nodeMapInfos);
                break;
            }
        }
    } stage(*this, varDataTypeEvent, info, nodeMapInfos);
    // On the thread's walk stack, which a new parser finds grown already.
    const ZANWalkStackLease lease;
    zanWalk(root, stage, lease.stack());
}


void CZANParser::bindNode(CZANCustomNode* node, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                          IZANNodeMapInfos* nodeMapInfos)
{
    CZANFunctionCenter* functions = functionCenter();
    switch (node->nodeType()) {
    case ntVar: {
        auto* variable = nodeAs<CZANVarNode, CZANVarNode>(node);
        if (!variable)
            break;
        bindVariable(*this, variable, varDataTypeEvent, info, nodeMapInfos);
        break;
    }
    case ntLeftParamUnaryOperator:
    case ntRightParamUnaryOperator: {
        auto* unary =
            nodeAs<CZANUnaryOperatorNode, CZANLeftParamUnaryOperatorNode, CZANRightParamUnaryOperatorNode>(node);
        if (!unary || !unary->operatorObj())
            break;
        const bool leftParam = node->nodeType() == ntLeftParamUnaryOperator;
        // A held operator that is not the center's (a host's edit) is looked up by its name.
        bool registered = false;
        CZANCustomUnaryOperator* op =
            functions->chooseUnaryObj(unary->operatorObj(), leftParam, unary->paramObj(), &registered);
        if (!registered) {
            KoComPtr<IZANUnaryOperator> found(
                functions->findUnaryOperator(unary->operatorObj()->name(), leftParam, unary->paramObj()), true);
            op = CZANCustomUnaryOperator::fromInterface(found);
        }
        if (!op)
            raiseNoMatch(*this, node, nodeMapInfos, unary->operatorObj()->name());
        if (op != unary->operatorObj())
            unary->setOperatorObj(op);
        break;
    }
    case ntBinaryOperator: {
        auto* binary = nodeAs<CZANBinaryOperatorNode, CZANBinaryOperatorNode>(node);
        if (binary)
            bindBinary(*this, binary, nodeMapInfos);
        break;
    }
    case ntFunction: {
        CZANFuncNode* function = node->funcNodeObj();
        if (!function || !function->functionObj())
            break;
        function->noteBound();
        // A function the host placed without a data type center (one it did not register)
        // takes the parser's, which its matching and its value need.
        if (!function->functionObj()->dataTypeCenterObj()) {
            function->functionObj()->setDataTypeCenterObj(dataTypeCenter());
            function->renewData();
        }
        bool registered = false;
        CZANCustomFunction* chosen =
            functions->chooseFunctionObj(function->functionObj(), function->paramCount(), function->paramsObj(), &registered);
        if (!registered) {
            const KoString name = function->functionObj()->name();
            // A function the host supplied while parsing is not one of the center's: keep it.
            if (!KoComPtr<IZANCustomFunction>(functions->find(name, 1u << ftFunction, 0), true))
                break;
            KoComPtr<IZANFunction> found(functions->findFunction(name, function->paramCount(), function->paramsObj()), true);
            chosen = CZANCustomFunction::fromInterface(found);
        }
        if (!chosen)
            raiseNoMatch(*this, node, nodeMapInfos, function->functionObj()->name());
        function->setFunctionObj(chosen);
        break;
    }
    default:
        break;
    }
    // A node the parser made whose overload stays as it was makes its value now.
    if (node->hasPendingData())
        node->settleData();
}
