#include "ZANParser.h"

#include "frame/ZANEngine.h"
#include "functions/ZANFunctionCenter.h"
#include "tree/ZANOperatorNodes.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

IZANParser* zanCreateParser(CZANEngine* engine)
{
    IZANParser* parser = new CZANParser(engine);
    parser->AddRef();
    return parser;
}

CZANParser::CZANParser(CZANEngine* engine) : m_engine(engine)
{
    m_engine->AddRef();
}

CZANParser::~CZANParser()
{
    m_root.Release();
    m_engine->Release();
}

KoResult CZANParser::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANParser)
        return koAnswerInterface(static_cast<IZANParser*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANParser* CZANParser::createNew()
{
    return new CZANParser(m_engine);
}

CZANDataTypeCenter* CZANParser::dataTypeCenter() const
{
    return m_engine->dataTypeCenterObj();
}

CZANFunctionCenter* CZANParser::functionCenter() const
{
    return m_engine->functionCenterObj();
}

void CZANParser::setExpression(const KoString& text, IZANQueryVarDataTypeEvent* varDataTypeEvent,
                               IZANQueryConstValueEvent* constValueEvent, void* info, IZANNodeMapInfos* nodeMapInfos,
                               IZANQueryFunctionEvent* queryFunctionEvent)
{
    m_bound = false;
    m_root.Release();
    m_depth = 0;
    m_root = parseText(text, constValueEvent, queryFunctionEvent, 1, nodeMapInfos, info);
    if (m_root && varDataTypeEvent) {
        bindTree(m_root, varDataTypeEvent, info, nodeMapInfos);
        m_bound = true;
    }
}

KoString CZANParser::expression(IZANTransTokenEvent* event, void* info)
{
    return m_root ? static_cast<IZANNode*>(m_root.get())->expression(event, info) : KoString();
}

void CZANParser::evaluate(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos)
{
    if (!m_root)
        return;
    if (varDataTypeEvent || !m_bound) {
        bindTree(m_root, varDataTypeEvent, info, nodeMapInfos);
        m_bound = true;
    }
    IZANNode* root = m_root.get();
    try {
        if (m_root->dataObj())
            root->setIsInvalid(false);
        root->evaluate();
    } catch (...) {
        if (m_root->dataObj())
            root->setIsInvalid(true);
        throw;
    }
}

void CZANParser::simplify()
{
    if (m_root) {
        m_root = foldNode(m_root, m_engine->ansiNulls());
        m_root->setParentObj(nullptr);
    }
}

IZANEngine* CZANParser::engine()
{
    IZANEngine* result = m_engine;
    result->AddRef();
    return result;
}

IZANNode* CZANParser::root()
{
    if (!m_root)
        return nullptr;
    IZANNode* result = m_root.get();
    result->AddRef();
    return result;
}

void CZANParser::setRoot(IZANNode* node)
{
    CZANCustomNode* own = CZANCustomNode::fromInterface(node);
    if (own == m_root.get())
        return;
    m_root = own;
    if (own)
        own->setParentObj(nullptr);
}

IZANData* CZANParser::result()
{
    return m_root ? static_cast<IZANNode*>(m_root.get())->data() : nullptr;
}

unsigned char CZANParser::resultDataType()
{
    return m_root ? static_cast<IZANNode*>(m_root.get())->dataType() : ZANDataTypes::Unknown;
}

IZANQueryVarValueEvent* CZANParser::onQueryVarValue()
{
    return m_onQueryVarValue;
}

void CZANParser::setOnQueryVarValue(IZANQueryVarValueEvent* event)
{
    m_onQueryVarValue = event;
}

void* CZANParser::onQueryVarValueInfo()
{
    return m_onQueryVarValueInfo;
}

void CZANParser::setOnQueryVarValueInfo(void* info)
{
    m_onQueryVarValueInfo = info;
}

// Binding

void CZANParser::bindTree(CZANCustomNode* root, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                          IZANNodeMapInfos* nodeMapInfos)
{
    // Children before parents, left before right; a function's parameters are its children.
    struct Item {
        CZANCustomNode* node;
        bool expanded;
    };
    std::vector<Item> stack{{root, false}};
    while (!stack.empty()) {
        Item& top = stack.back();
        CZANCustomNode* node = top.node;
        if (!top.expanded) {
            top.expanded = true;
            if (CZANFuncNode* function = node->funcNodeObj()) {
                CZANNodeList* params = function->paramsObj();
                for (int32_t i = params->size() - 1; i >= 0; --i) {
                    if (CZANCustomNode* param = params->itemObjs(i))
                        stack.push_back({param, false});
                }
            } else {
                if (CZANCustomNode* right = node->rightChildObj())
                    stack.push_back({right, false});
                if (CZANCustomNode* left = node->leftChildObj())
                    stack.push_back({left, false});
            }
            continue;
        }
        stack.pop_back();
        bindNode(node, varDataTypeEvent, info, nodeMapInfos);
    }
}

void CZANParser::bindNode(CZANCustomNode* node, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                          IZANNodeMapInfos* nodeMapInfos)
{
    CZANFunctionCenter* functions = functionCenter();
    // Asked only for an error: the host's node map need not answer for every node.
    auto position = [node, nodeMapInfos] { return nodeMapInfos ? nodeMapInfos->offset(node) : 0; };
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
        if (type == 0)
            zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), variable->varCode(), position());
        node->setData(dataTypeCenter()->createDataObj(type));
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
