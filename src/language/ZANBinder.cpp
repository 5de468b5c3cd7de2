// Binding: every variable, operator and function of a tree gets its data type and overload,
// children first.
#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "tree/ZANTreeWalk.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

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
        void leave(const ZANWalkFrame& frame) { parser.bindNode(frame.node, event, info, nodeMapInfos); }
    } stage(*this, varDataTypeEvent, info, nodeMapInfos);
    zanWalk(root, stage);
}

void CZANParser::bindNode(CZANCustomNode* node, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                          IZANNodeMapInfos* nodeMapInfos)
{
    CZANFunctionCenter* functions = functionCenter();
    // Asked only for an error: the parser's own positions first, then the host's node map
    // (for a node the host placed in the tree itself), else -1.
    auto position = [this, node, nodeMapInfos] {
        const int own = positionOf(node);
        if (own >= 0 || !nodeMapInfos)
            return own;
        const int32_t mapped = nodeMapInfos->offset(node);
        return mapped >= 0 ? mapped : -1;
    };
    auto noMatch = [&position](const KoString& name) {
        zanErrorFmt(getVUNi18nStr("Function [%s] parameter does not match"), name, position());
    };

    switch (node->nodeType()) {
    case ntVar: {
        auto* variable = dynamic_cast<CZANVarNode*>(node);
        if (!variable)
            break;
        unsigned char type = 0;
        if (varDataTypeEvent)
            varDataTypeEvent->onQueryVarDataType(variable, &type, info);
        if (type == 0) {
            // A quoted token is a variable only when the host knows it; else it was meant as
            // a date-time and is not a valid one ("2024-02-30").
            const KoString code = variable->varCode();
            if (code.size() >= 2 && code.startsWith(QLatin1Char('"')) && code.endsWith(QLatin1Char('"')))
                zanErrorFmt(getVUNi18nStr("Invalid date/time constant[%1]"), code, position());
            zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), code, position());
        }
        node->assignData(dataTypeCenter()->createDataObj(type));
        break;
    }
    case ntLeftParamUnaryOperator:
    case ntRightParamUnaryOperator: {
        auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(node);
        if (!unary || !unary->operatorObj())
            break;
        const KoString name = unary->operatorObj()->name();
        KoComPtr<IZANUnaryOperator> found(
            functions->findUnaryOperator(name, node->nodeType() == ntLeftParamUnaryOperator, unary->paramObj()), true);
        CZANCustomUnaryOperator* op = CZANCustomUnaryOperator::fromInterface(found);
        if (!op)
            noMatch(name);
        if (op != unary->operatorObj())
            unary->setOperatorObj(op);
        break;
    }
    case ntBinaryOperator: {
        auto* binary = dynamic_cast<CZANBinaryOperatorNode*>(node);
        if (!binary || !binary->operatorObj())
            break;
        const KoString name = binary->operatorObj()->name();
        KoComPtr<IZANBinaryOperator> found(
            functions->findBinaryOperator(name, binary->leftChildObj(), binary->rightChildObj()), true);
        CZANCustomBinaryOperator* op = CZANCustomBinaryOperator::fromInterface(found);
        if (!op)
            noMatch(name);
        if (op != binary->operatorObj())
            binary->setOperatorObj(op);
        break;
    }
    case ntFunction: {
        CZANFuncNode* function = node->funcNodeObj();
        if (!function || !function->functionObj())
            break;
        const KoString name = function->functionObj()->name();
        // A function the host supplied while parsing is not one of the center's: keep it.
        if (!KoComPtr<IZANCustomFunction>(functions->find(name, 1u << ftFunction, 0), true))
            break;
        KoComPtr<IZANFunction> found(functions->findFunction(name, function->paramCount(), function->paramsObj()), true);
        CZANCustomFunction* chosen = CZANCustomFunction::fromInterface(found);
        if (!chosen)
            noMatch(name);
        function->setFunctionObj(chosen);
        break;
    }
    default:
        break;
    }
}
