// Expression text to syntax tree: tokens become nodes, and each node is placed by operator
// priority along the right spine of the growing tree.
#include "ZANDiagnostics.h"
#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "tree/ZANOperatorNodes.h"

#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <algorithm>

// The state of one text being parsed. The spine holds the right spine of the tree, root
// first: the nodes a new operator may take the place of. Keeping it makes each insertion
// amortised constant time, so long chains parse in linear time.
//
// The spines of the texts being parsed (a group's text is parsed while its enclosing one is
// under way) share the parser's one vector, each above the one it is nested in, so that
// parsing a text allocates no spine of its own.
class CZANParser::Spine {
public:
    explicit Spine(QVarLengthArray<CZANCustomNode*, 16>& nodes) : m_nodes(nodes), m_base(nodes.size()) {}
    ~Spine() { m_nodes.resize(m_base); }
    Spine(const Spine&) = delete;
    Spine& operator=(const Spine&) = delete;

    bool empty() const { return m_nodes.size() == m_base; }
    CZANCustomNode* back() const { return m_nodes.back(); }
    void pop_back() { m_nodes.pop_back(); }
    void push_back(CZANCustomNode* node) { m_nodes.push_back(node); }
    // The spine of a tree of node alone.
    void reset(CZANCustomNode* node)
    {
        m_nodes.resize(m_base);
        m_nodes.push_back(node);
    }

private:
    QVarLengthArray<CZANCustomNode*, 16>& m_nodes;
    int m_base;
};

struct CZANParser::ParseState {
    explicit ParseState(QVarLengthArray<CZANCustomNode*, 16>& spineNodes) : spine(spineNodes) {}
    // Not held: the parser's record of its nodes holds every node of the text, and a count
    // changed on each operator that takes the root's place is an atomic operation each way.
    CZANCustomNode* root = nullptr;
    CZANCustomNode* last = nullptr;
    CZANCustomNode* stop = nullptr;
    ZANTokenKind prev = tkNone;
    Spine spine;
    IZANQueryConstValueEvent* constValueEvent = nullptr;
    IZANQueryFunctionEvent* queryFunctionEvent = nullptr;
    IZANNodeMapInfos* nodeMapInfos = nullptr;
    void* info = nullptr;
    int offset = 1;
};

namespace {

ZANTokenKind tokenKindOf(ZANNodeType type)
{
    switch (type) {
    case ntVar:
        return tkVar;
    case ntLeftParamUnaryOperator:
        return tkPostfixOperator;
    case ntRightParamUnaryOperator:
        return tkPrefixOperator;
    case ntBinaryOperator:
        return tkBinaryOperator;
    case ntFunction:
        return tkFunction;
    default:
        return tkConst;
    }
}

bool isOperandKind(ZANTokenKind kind)
{
    return kind == tkGroup || kind == tkConst || kind == tkVar || kind == tkPostfixOperator || kind == tkFunction;
}

// Counts the nesting of groups and argument lists while one is parsed.
class NestingGuard {
public:
    NestingGuard(int& depth, int position) : m_depth(depth)
    {
        if (++m_depth > CZANParser::maxNesting) {
            --m_depth;
            zanError(getVUNi18nStr("Expression is nested too deeply"), position);
        }
    }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

// The node for an operator or function object of kind type; null when the object is not of
// the class its kind needs. With defer, its value is left pending: binding, which follows,
// gives most nodes another overload.
KoComPtr<CZANCustomNode> nodeFor(ZANFuncType type, CZANCustomUnaryOperator* unary, CZANCustomBinaryOperator* binary,
                                 CZANCustomFunction* function, bool defer)
{
    switch (type) {
    case ftLeftParamUnaryOperator:
        if (unary)
            return KoComPtr<CZANCustomNode>(new CZANLeftParamUnaryOperatorNode(unary, defer));
        break;
    case ftRightParamUnaryOperator:
        if (unary)
            return KoComPtr<CZANCustomNode>(new CZANRightParamUnaryOperatorNode(unary, defer));
        break;
    case ftBinaryOperator:
        if (binary)
            return KoComPtr<CZANCustomNode>(new CZANBinaryOperatorNode(binary, defer));
        break;
    case ftFunction:
        if (function)
            return KoComPtr<CZANCustomNode>(new CZANFuncNode(function, defer));
        break;
    }
    return {};
}

} // namespace

inline KoComPtr<CZANCustomNode> CZANParser::createOperatorNode(const KoString& token, unsigned char mask,
                                                               IZANQueryFunctionEvent* queryFunctionEvent, void* info)
{
    // The center's own objects come with their kind; only a function the host supplies is
    // looked at through its classes.
    if (const CZANFunctionCenter::Record* record = functionCenter()->findObj(token, mask, 0))
        return nodeFor(record->type, record->unary, record->binary, record->function, m_deferValues);
    if (!(mask & (1u << ftFunction)) || !queryFunctionEvent)
        return {};
    return createSuppliedNode(token, queryFunctionEvent, info);
}

KoComPtr<CZANCustomNode> CZANParser::createSuppliedNode(const KoString& token, IZANQueryFunctionEvent* queryFunctionEvent,
                                                        void* info)
{
    IZANCustomFunction* supplied = nullptr;
    queryFunctionEvent->onQueryFunction(token, info, &supplied);
    KoComPtr<IZANCustomFunction> found;
    found.Attach(supplied);
    CZANFunctionBase* function = CZANFunctionBase::fromInterface(found);
    if (!function)
        return {};
    // One the host did not register takes the parser's data type center, which its matching
    // and its node's value need.
    if (!function->dataTypeCenterObj())
        function->setDataTypeCenterObj(dataTypeCenter());
    return nodeFor(function->funcType(), dynamic_cast<CZANCustomUnaryOperator*>(function),
                   dynamic_cast<CZANCustomBinaryOperator*>(function), dynamic_cast<CZANCustomFunction*>(function),
                   m_deferValues);
}

CZANCustomNode* CZANParser::parseText(const KoString& text, IZANQueryConstValueEvent* constValueEvent,
                                      IZANQueryFunctionEvent* queryFunctionEvent, int offset,
                                      IZANNodeMapInfos* nodeMapInfos, void* info)
{
    // Nothing but characters up to code 32 (what trim drops) is no tree.
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    if (m_depth == 0 && offset == 1)
        m_text = text;
    if (std::all_of(begin, end, [](QChar c) { return c.unicode() <= 32; }))
        return nullptr;
    ParseState state(m_spineNodes);
    state.constValueEvent = constValueEvent;
    state.queryFunctionEvent = queryFunctionEvent;
    state.nodeMapInfos = nodeMapInfos;
    state.info = info;
    state.offset = offset;

    int tokStart = 0;
    int tokEnd = 0;
    KoString token = nextToken(text, 0, tokStart, tokEnd, offset, state.prev);
    while (!token.isEmpty()) {
        int next = tokEnd;
        if (token.size() == 1 && token.at(0) == QLatin1Char('(')) {
            parseGroup(state, text, tokStart, next);
        } else if (!m_commentPrefix.isNull() && token.at(0) == m_commentPrefix) {
            // A comment: nothing to place.
        } else {
            // Whether a group follows matters only where an operand is expected.
            bool followedByParen = false;
            if (!isOperandKind(state.prev)) {
                int after = tokEnd;
                while (after < text.size() && text.at(after).unicode() <= 32)
                    ++after;
                followedByParen = after < text.size() && text.at(after) == QLatin1Char('(');
            }
            const int position = tokStart + offset - 1;
            KoComPtr<CZANCustomNode> node = resolveToken(token, state.prev, followedByParen, constValueEvent,
                                                         queryFunctionEvent, position, info);
            // The % mend: after an operand, % followed by an operand is the remainder.
            ZANNodeType type = node->nodeType();
            if (type == ntLeftParamUnaryOperator && percentIsRemainder(token, text, tokEnd, offset)) {
                KoComPtr<CZANCustomNode> remainder = createOperatorNode(token, 1u << ftBinaryOperator, nullptr, info);
                if (remainder) {
                    node = remainder;
                    type = node->nodeType();
                }
            }
            // The record of the parsed nodes takes over the reference made with the node.
            CZANCustomNode* made = node.get();
            m_positions.insert(std::move(node), position);
            if (nodeMapInfos)
                nodeMapInfos->add(made, position);
            insertNode(state, made);
            state.last = made;
            state.prev = tokenKindOf(type);
        }
        token = nextToken(text, next, tokStart, tokEnd, offset, state.prev);
    }
    if (state.prev == tkPrefixOperator || state.prev == tkBinaryOperator)
        zanError(getVUNi18nStr("Invalid expression. Operand is expected"), text.size() + offset - 1);
    return state.root;
}

void CZANParser::parseGroup(ParseState& state, const KoString& text, int open, int& next)
{
    const int a = open + 1;
    const int offset = state.offset;
    const int length = calcParenthesisLength(text, a, offset);
    const KoString inner = text.mid(a, length);
    next = a + length + 1;
    NestingGuard guard(m_depth, open + offset - 1);

    if (state.prev == tkFunction) {
        // The argument list of the function just read; a second list adds to the same call.
        CZANFuncNode* function = state.last->funcNodeObj();
        int n = inner.size();
        while (n > 0 && inner.at(n - 1).unicode() <= 32)
            --n;
        int p = 0;
        while (p < n) {
            int end = 0;
            const KoString argument = readParam(inner, p, end, a + offset);
            if (trim(argument).isEmpty())
                zanError(getVUNi18nStr("Function argument is empty"), a + p + offset - 1);
            CZANCustomNode* param = parseText(argument, state.constValueEvent, state.queryFunctionEvent,
                                              a + p + offset, state.nodeMapInfos, state.info);
            function->addParamObj(param);
            p = end + 1;
        }
        return;
    }
    if (state.prev == tkVar)
        zanErrorFmt(getVUNi18nStr("Invalid Function Name:  %s"), state.last->token(), a + offset - 1);

    CZANCustomNode* group = parseText(inner, state.constValueEvent, state.queryFunctionEvent, a + offset,
                                      state.nodeMapInfos, state.info);
    // "()" and a group after an operand have no place in the tree ("Illegal expression").
    if (!group)
        zanRaiseIllegalGroup(*this, ZANDiagnosticKind::EmptyGroup, open + offset - 1, length + 2);
    if (isOperandKind(state.prev))
        zanRaiseIllegalGroup(*this, ZANDiagnosticKind::OperatorExpected, open + offset - 1, length + 2);
    state.stop = group;
    insertNode(state, group);
    group->addBracketCount(1);
    state.last = group;
    state.prev = tkGroup;
}

KoComPtr<CZANCustomNode> CZANParser::resolveToken(const KoString& token, ZANTokenKind prev, bool followedByParen,
                                                  IZANQueryConstValueEvent* constValueEvent,
                                                  IZANQueryFunctionEvent* queryFunctionEvent, int position, void* info)
{
    KoComPtr<CZANCustomNode> node;
    if (isOperandKind(prev)) {
        node = createOperatorNode(token, (1u << ftLeftParamUnaryOperator) | (1u << ftBinaryOperator), queryFunctionEvent, info);
    } else if (followedByParen) {
        node = createOperatorNode(token, (1u << ftRightParamUnaryOperator) | (1u << ftFunction), queryFunctionEvent, info);
        // A literal before a group is an operand the group cannot follow: "Illegal expression"
        // then names the real fault, where an unknown name stays an invalid identifier.
        if (!node && zanMayBeLiteral(token))
            node = createConstNode(token, position);
    } else {
        if (zanMayBeLiteral(token))
            node = createConstNode(token, position);
        if (!node)
            node = createOperatorNode(token, 1u << ftRightParamUnaryOperator, queryFunctionEvent, info);
        // A function without parameters needs no parentheses: Now, Pi. (No function is filed
        // under a one-character name that the center's table of them, which answers without a
        // lookup, finds nothing under.)
        if (!node && (token.size() != 1 || functionCenter()->findObj(token, 1u << ftFunction, 0))) {
            if (CZANCustomFunction* own =
                    CZANFunctionCenter::resolveFunctionObj(
                        functionCenter()->overloadsUnder(CZANFunctionCenter::keyOf(token)), 0, nullptr))
                node = KoComPtr<CZANCustomNode>(new CZANFuncNode(own, m_deferValues));
        }
        if (!node) {
            KoString value = token;
            if (constValueEvent)
                constValueEvent->onQueryConstValue(token, &value, info);
            if (constValueEvent && value.compare(token, Qt::CaseInsensitive) != 0)
                node = createConstNode(value, position);
            else
                node = KoComPtr<CZANCustomNode>(new CZANVarNode(token, this));
        }
    }
    if (!node)
        zanRaiseInvalidIdentifier(*this, token, position, isOperandKind(prev), followedByParen);
    return node;
}

bool CZANParser::percentIsRemainder(const KoString& token, const KoString& text, int after, int offset)
{
    // Only a postfix operator that a binary operator shares its name with (through an alias,
    // as mod is filed under %) can be the remainder.
    if (!functionCenter()->findObj(token, 1u << ftBinaryOperator, 0))
        return false;
    int start = 0;
    int end = 0;
    const KoString next = nextToken(text, after, start, end, offset, tkPostfixOperator);
    if (next.isEmpty() || (!m_commentPrefix.isNull() && next.at(0) == m_commentPrefix))
        return false;
    if (next == QLatin1String("("))
        return true;
    const unsigned char operators =
        (1u << ftLeftParamUnaryOperator) | (1u << ftRightParamUnaryOperator) | (1u << ftBinaryOperator);
    return !functionCenter()->findObj(next, operators, 0);
}

namespace {

// parent->setLeftChild(child) and setRightChild(child), without the lookup of the node behind
// the interface where parent is an operator node; unshared as CZANOperatorNode::attachTo takes
// it.
void attachLeft(CZANCustomNode* parent, CZANCustomNode* child, bool unshared)
{
    if (CZANOperatorNode* op = parent->operatorNodeObj())
        op->attachLeft(child, unshared);
    else
        parent->setLeftChild(child);
}

void attachRight(CZANCustomNode* parent, CZANCustomNode* child, bool unshared)
{
    if (CZANOperatorNode* op = parent->operatorNodeObj())
        op->attachRight(child, unshared);
    else
        parent->setRightChild(child);
}

} // namespace

void CZANParser::insertNode(ParseState& state, CZANCustomNode* node)
{
    if (!node)
        zanError(getVUNi18nStr("Illegal expression"), -1);
    Spine& spine = state.spine;
    if (!state.root) {
        state.root = node;
        spine.reset(node);
        return;
    }
    CZANOperatorNode* op = node->operatorNodeObj();
    if (!op || node == state.stop) {
        // An operand: the right operand of the operator just read.
        if ((state.prev != tkPrefixOperator && state.prev != tkBinaryOperator) || !state.last)
            zanError(getVUNi18nStr("Illegal expression"), -1);
        attachRight(state.last, node, m_unsharedParse);
        spine.push_back(node);
        return;
    }
    const unsigned char p = op->priority();
    // Asked only when an operator of the same priority is met (And and Or compare names).
    int rightAssocKnown = -1;
    auto rightAssoc = [&]() {
        if (rightAssocKnown < 0)
            rightAssocKnown = op->isLogicalAndOp() || op->isLogicalOrOp() || p == 80;
        return rightAssocKnown == 1;
    };
    auto priorityOf = [&state](CZANCustomNode* n) -> int {
        CZANOperatorNode* o = n->operatorNodeObj();
        return o && n != state.stop ? o->priority() : 255;
    };
    // The node takes the place of the shallowest spine node that binds at least as tightly
    // (more tightly, for a right-associative operator); the spine's priorities grow downwards.
    CZANCustomNode* displaced = nullptr;
    while (!spine.empty()) {
        const int q = priorityOf(spine.back());
        if (q > p || (q == p && !rightAssoc())) {
            displaced = spine.back();
            spine.pop_back();
        } else {
            break;
        }
    }
    if (!displaced) {
        // The deepest operator still waits for its right operand.
        if (spine.empty() || spine.back()->rightChildObj())
            zanError(getVUNi18nStr("Illegal expression"), -1);
        attachRight(spine.back(), node, m_unsharedParse);
    } else {
        CZANCustomNode* parent = spine.empty() ? nullptr : spine.back();
        if (node->nodeType() == ntRightParamUnaryOperator)
            attachRight(node, displaced, m_unsharedParse);
        else
            attachLeft(node, displaced, m_unsharedParse);
        if (parent)
            attachRight(parent, node, m_unsharedParse);
        else
            state.root = node;
    }
    spine.push_back(node);
}
