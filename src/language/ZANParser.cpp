#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "tree/ZANTreeEdits.h"
#include "tree/ZANTreeWalk.h"
#include "tree/ZANOperatorNodes.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/KoObject.h>
#include <zan/ZANCustomData.h>
#include <zan/ZANDiagnostics.h>
#include <zan/ZANException.h>
#include <zan/ZANInterfaces.h>
#include <zan/common/KoI18n.h>

#include <algorithm>

bool ZANParsedNodes::contains(CZANCustomNode* node) const
{
    if (m_sorted.size() != size()) {
        m_sorted.clear();
        m_sorted.assign(m_nodes.begin(), m_nodes.end());
        std::sort(m_sorted.begin(), m_sorted.end());
    }
    return std::binary_search(m_sorted.begin(), m_sorted.end(), node);
}

int ZANParsedNodes::value(CZANCustomNode* node, int fallback) const
{
    return node && contains(node) ? node->sourcePosition() : fallback;
}

void ZANParsedNodes::settleData()
{
    for (CZANCustomNode* node : m_nodes) {
        if (node->hasPendingData())
            node->settleData();
    }
}

void ZANParsedNodes::settleData(std::nothrow_t)
{
    for (CZANCustomNode* node : m_nodes) {
        if (!node->hasPendingData())
            continue;
        try {
            node->settleData();
        } catch (...) {
            // Left without a value: the error under way is what the host hears of.
        }
    }
}

void ZANParsedNodes::clear(KoComPtr<CZANCustomNode>& root, bool intact)
{
    // Each node of a tree as the parser built it is held by the record and by its parent (the
    // root by the parser): when every count says so, nothing else holds any of them, and the
    // links are cut without an atomic count change before the record drops the nodes (each
    // then its last reference). A long tree is left to the release below, which fetches the
    // nodes ahead: a pass over it beforehand would take a cache miss a node.
    constexpr int shortTree = 4096;
    if (intact && root && m_nodes.size() <= shortTree
        && std::all_of(m_nodes.begin(), m_nodes.end(), [](CZANCustomNode* node) { return node->heldOnlyBy(2); })) {
        for (CZANCustomNode* node : m_nodes) {
            if (CZANCustomNode* parent = node->parentObj())
                zanCutUnsharedLink(parent, node);
        }
        root->dropUnsharedReference();
        root.Detach();
    }
    root.Release();
    clear();
}

void ZANParsedNodes::clear()
{
    // Latest first: an operator mostly holds operands made before it, so most nodes go at their
    // turn, right after the node that held them, in one pass over the nodes. A long tree is
    // mostly out of the cache by now: the nodes a few places ahead are fetched, and the values
    // of those nearer, while the current one goes.
    constexpr int nodesAhead = 8;
    constexpr int valuesAhead = 4;
    int count = m_nodes.size();
    CZANCustomNode* const* const nodes = m_nodes.constData();
    while (count > nodesAhead) {
        KO_PREFETCH_WRITE(nodes[count - 1 - nodesAhead]);
        KO_PREFETCH_WRITE(nodes[count - 1 - valuesAhead]->dataObj());
        nodes[--count]->Release();
    }
    while (count > 0)
        nodes[--count]->Release();
    m_nodes.clear();
    // A long text's room is not kept.
    if (m_nodes.capacity() > 4096)
        m_nodes.squeeze();
    m_sorted.clear();
    m_sorted.shrink_to_fit();
}

IZANParser* zanCreateParser(IZANEngine* engine, CZANDataTypeCenter* dataTypes, CZANFunctionCenter* functions)
{
    IZANParser* parser = new CZANParser(engine, dataTypes, functions);
    parser->AddRef();
    return parser;
}

CZANParser::CZANParser(IZANEngine* engine, CZANDataTypeCenter* dataTypes, CZANFunctionCenter* functions)
    : m_engine(engine), m_dataTypes(dataTypes), m_functions(functions)
{
}

CZANParser::~CZANParser()
{
    // The tree goes before the centers its values and functions came from; the plan holds
    // parts of it.
    m_evaluation.clear();
    m_positions.clear(m_root, treeIntact());
}

KoResult CZANParser::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANParser)
        return koAnswerInterface(static_cast<IZANParser*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANParser* CZANParser::createNew()
{
    return new CZANParser(m_engine, m_dataTypes, m_functions);
}


void CZANParser::setExpression(const KoString& text, IZANQueryVarDataTypeEvent* varDataTypeEvent,
                               IZANQueryConstValueEvent* constValueEvent, void* info, IZANNodeMapInfos* nodeMapInfos,
                               IZANQueryFunctionEvent* queryFunctionEvent)
{
    const Use use(*this);
    m_bound = false;
    m_evaluation.forget();
    m_positions.clear(m_root, treeIntact());
    m_intactAt = notIntact;
    m_depth = 0;
    // The spine storage of a long right-leaning text is not kept (none is in use unless a host
    // call sets an expression while one is parsed).
    if (m_spineNodes.empty() && m_spineNodes.capacity() > 4096)
        m_spineNodes.squeeze();
    zanGuard([&] {
        // Nodes leave their values pending only when binding follows, which makes them in its
        // walk. However it ends, no node of the text is left with its value pending: after an
        // error a value that cannot be made is left out, the error standing; after binding,
        // only a host's edit of a tree can have taken a node out of the walk.
        m_deferValues = varDataTypeEvent != nullptr;
        void* keepsNone = nullptr;
        m_unsharedParse = !nodeMapInfos || nodeMapInfos->QueryInterface(zanNodeMapKeepsNoNodesIID, &keepsNone) == koSOk;
        const uint64_t edits = zanTreeEdits();
        try {
            if (CZANCustomNode* root = parseText(text, constValueEvent, queryFunctionEvent, 1, nodeMapInfos, info)) {
                if (m_unsharedParse)
                    root->addUnsharedReference();
                else
                    root->AddRef();
                m_root.Attach(root);
            }
            m_deferValues = false;
            // Blanks and comments alone leave no tree; a host would otherwise find a null result.
            if (!m_root)
                zanError(getZANEnginei18nStr("Expression is empty"));
            if (varDataTypeEvent) {
                bindTree(m_root, varDataTypeEvent, info, nodeMapInfos);
                m_bound = true;
            }
        } catch (...) {
            m_deferValues = false;
            m_positions.settleData(std::nothrow);
            throw;
        }
        if (varDataTypeEvent && zanTreeEdits() != edits)
            m_positions.settleData();
        m_intactAt = edits;
    });
}

KoString CZANParser::expression(IZANTransTokenEvent* event, void* info)
{
    const Use use(*this);
    return zanGuard([&] {
        return m_root ? static_cast<IZANNode*>(m_root.get())->expression(event, info) : KoString();
    });
}

void CZANParser::evaluate(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos)
{
    // The commonest case first: a compiled tree evaluated again by the thread that owns the
    // parser, nothing to bind or compile, no error of an earlier evaluation held. The run
    // leaves the owner's use itself, so that this frame needs no guard object.
    if (Q_LIKELY(!varDataTypeEvent)) {
        if (std::atomic<const void*>* const slot = ZANParserUse::enterOwned(m_use); Q_LIKELY(slot != nullptr)) {
            if (Q_LIKELY(m_evaluation.ready()))
                return m_evaluation.runReady(slot);
            ZANParserUse::leave(slot);
        }
    }
    evaluateOther(varDataTypeEvent, info, nodeMapInfos);
}

CZANCustomData* CZANParser::evaluateResultOther()
{
    zanGuard([&] {
        if (!m_root)
            return;
        if (!m_bound) {
            m_evaluation.forget();
            bindTree(m_root, nullptr, nullptr, nullptr);
            m_bound = true;
        }
        m_evaluation.runForResult();
    });
    return m_root ? m_root->dataObj() : nullptr;
}

void CZANParser::evaluateOther(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos)
{
    const Use use(*this);
    if (!varDataTypeEvent && m_evaluation.ready()) {
        m_evaluation.runReady();
        return;
    }
    zanGuard([&] { evaluateTree(varDataTypeEvent, info, nodeMapInfos); });
}

void CZANParser::evaluateTree(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos)
{
    if (!m_root)
        return;
    if (varDataTypeEvent || !m_bound) {
        m_evaluation.forget();
        bindTree(m_root, varDataTypeEvent, info, nodeMapInfos);
        m_bound = true;
    }
    m_evaluation.run();
}

void CZANParser::simplify()
{
    const Use use(*this);
    if (!m_root)
        return;
    m_evaluation.forget();
    m_intactAt = notIntact;
    zanGuard([&] {
        m_root = foldNode(m_root, static_cast<IZANDataTypeCenter*>(m_dataTypes.get())->ansiNulls());
        m_root->setParentObj(nullptr);
    });
}

IZANEngine* CZANParser::engine()
{
    IZANEngine* result = m_engine.get();
    result->AddRef();
    return result;
}

IZANNode* CZANParser::root()
{
    const Use use(*this);
    if (!m_root)
        return nullptr;
    IZANNode* result = m_root.get();
    result->AddRef();
    return result;
}

void CZANParser::setRoot(IZANNode* node)
{
    const Use use(*this);
    CZANCustomNode* own = CZANCustomNode::fromInterface(node);
    if (own == m_root.get())
        return;
    m_evaluation.forget();
    m_intactAt = notIntact;
    m_root = own;
    if (own)
        own->setParentObj(nullptr);
}

IZANData* CZANParser::result()
{
    const Use use(*this);
    return m_root ? static_cast<IZANNode*>(m_root.get())->data() : nullptr;
}

unsigned char CZANParser::resultDataType()
{
    const Use use(*this);
    return m_root ? static_cast<IZANNode*>(m_root.get())->dataType() : ZANDataTypes::Unknown;
}

IZANQueryVarValueEvent* CZANParser::onQueryVarValue()
{
    return m_valueEvent;
}

void CZANParser::setOnQueryVarValue(IZANQueryVarValueEvent* event)
{
    m_valueEvent = event;
    m_evaluation.hostChanged();
}

void* CZANParser::onQueryVarValueInfo()
{
    return m_valueInfo;
}

void CZANParser::setOnQueryVarValueInfo(void* info)
{
    m_valueInfo = info;
    m_evaluation.hostChanged();
}

IZANNode* zanErrorNode(IZANParser* parser)
{
    auto* own = dynamic_cast<CZANParser*>(parser);
    CZANCustomNode* node = own ? own->raisingNode() : nullptr;
    if (!node)
        return nullptr;
    IZANNode* result = node;
    result->AddRef();
    return result;
}

int32_t zanErrorPosition(IZANParser* parser)
{
    auto* own = dynamic_cast<CZANParser*>(parser);
    CZANCustomNode* node = own ? own->raisingNode() : nullptr;
    return node ? own->positionOf(node) : -1;
}
