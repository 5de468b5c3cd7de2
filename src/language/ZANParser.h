// The parser object: the host's handle on one expression. It cuts the text into tokens, builds
// the tree, binds it to overloads by operand types and evaluates it.
#pragma once

#include "ZANEvaluation.h"
#include "ZANParserUse.h"
#include "tree/ZANConstNode.h"
#include "tree/ZANTreeWalk.h"

#include <zan/ZANInterfaces.h>

#include <QHash>
#include <QStringView>
#include <QVarLengthArray>

#include <atomic>
#include <memory>
#include <typeinfo>
#include <new>
#include <utility>
#include <vector>

class CZANDataTypeCenter;
class CZANFunctionCenter;

// A new parser of engine over its two centers, with one reference for the caller.
IZANParser* zanCreateParser(IZANEngine* engine, CZANDataTypeCenter* dataTypes, CZANFunctionCenter* functions);

// The kind of the previous token while a text is parsed.
enum ZANTokenKind {
    tkNone = 0,
    tkGroup = 1,
    tkConst = 2,
    tkVar = 3,
    tkPostfixOperator = 4,
    tkPrefixOperator = 5,
    tkBinaryOperator = 6,
    tkFunction = 7,
};

// The nodes of the text a parser last parsed, each with its position (kept in the node). The
// nodes are held, so that no later node can take a forgotten one's address; lookups, which
// only errors need, sort the addresses once.
class ZANParsedNodes {
public:
    ZANParsedNodes() = default;
    ZANParsedNodes(const ZANParsedNodes&) = delete;
    ZANParsedNodes& operator=(const ZANParsedNodes&) = delete;
    ~ZANParsedNodes() { clear(); }

    // Takes over node's reference (one per node parsed: kept inline).
    void insert(KoComPtr<CZANCustomNode>&& node, int position)
    {
        node->setSourcePosition(position);
        m_nodes.append(node.Detach());
    }
    size_t size() const { return size_t(m_nodes.size()); }
    bool contains(CZANCustomNode* node) const;
    // node's position, or fallback for a node not of the text.
    int value(CZANCustomNode* node, int fallback) const;
    // Makes every value object still pending (CZANCustomNode::deferData); the second form
    // leaves out any it cannot make.
    void settleData();
    void settleData(std::nothrow_t);
    void clear();
    // Drops root (the tree of the nodes) and the nodes. With intact, the tree is as the parser
    // built it (no edit since): when nothing else holds any of its nodes, it is taken down
    // without an atomic count change.
    void clear(KoComPtr<CZANCustomNode>& root, bool intact);

private:
    // Each node with the reference it was made with; a short expression's in the parser itself.
    QVarLengthArray<CZANCustomNode*, 16> m_nodes;
    // The addresses sorted, made again when nodes were added since (m_nodes only grows until
    // clear empties both).
    mutable std::vector<CZANCustomNode*> m_sorted;
};

// False for a word that opens with a letter or underscore other than the first letters of
// the keywords (True, False, Null and the typed nulls): the names of variables and functions,
// which no literal test needs to look at.
inline bool zanMayBeLiteral(const KoString& token)
{
    if (token.isEmpty())
        return true;
    const char16_t first = token.constData()->unicode();
    const char16_t lower = first | 0x20;
    return !((first == u'_' || (lower >= u'a' && lower <= u'z')) && lower != u'n' && lower != u't' && lower != u'f');
}

class CZANParser : public KoInterfaceObject, public IZANParser, public ZANVarValueSource {
public:
    // One use of the parser through its interface, for the time it lasts (ZANParserUse.h).
    class Use : ZANParserUse {
    public:
        explicit Use(CZANParser& parser) : ZANParserUse(parser.m_use) {}
    };

    // Parentheses and argument lists nest at most this deep; deeper text raises
    // "Expression is nested too deeply" at the opening parenthesis.
    static constexpr int maxNesting = 256;

    // Holds a reference to engine and to its two centers for the parser's whole life. The
    // engine-wide ANSI-nulls setting is read from the data type center.
    CZANParser(IZANEngine* engine, CZANDataTypeCenter* dataTypes, CZANFunctionCenter* functions);
    CZANParser(const CZANParser&) = delete;
    CZANParser& operator=(const CZANParser&) = delete;
    ~CZANParser() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // A new empty parser for the same engine, no reference added.
    virtual CZANParser* createNew();

    // IZANParser
    void registerIgnoreCodeDelimiter(char prefix, char suffix) override;
    void unregisterIgnoreCodeDelimiter(char prefix) override;
    void registerCommentDelimiter(char prefix, char suffix) override;
    void unregisterCommentDelimiter() override;
    void setExpression(const KoString& text, IZANQueryVarDataTypeEvent* varDataTypeEvent,
                       IZANQueryConstValueEvent* constValueEvent, void* info, IZANNodeMapInfos* nodeMapInfos,
                       IZANQueryFunctionEvent* queryFunctionEvent) override;
    KoString expression(IZANTransTokenEvent* event, void* info) override;
    void evaluate(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos) override;
    // A result-only evaluation: as evaluate(nullptr, nullptr, nullptr), but only the root's
    // value is kept (the other nodes' values may be left as an earlier evaluation left them).
    // Answers the root's value object, no reference added; null without a tree.
    CZANCustomData* evaluateResult()
    {
        const Use use(*this);
        if (Q_LIKELY(m_evaluation.resultReady()) && m_evaluation.runResultReady())
            return m_root->dataObj();
        return evaluateResultOther();
    }
    // The same for a Float (wanted zrcFloat) or Boolean (zrcBoolean) result, answered through
    // number (a truth as 0 or 1) when the result-only form is current, of the type wanted and
    // its run succeeds; false for evaluateResult to take over (nothing has been evaluated).
    bool evaluateNumber(uint8_t wanted, double& number)
    {
        // Nothing here raises: the owner's plain use needs no guard object.
        if (std::atomic<const void*>* const slot = ZANParserUse::enterOwned(m_use); Q_LIKELY(slot != nullptr)) {
            const bool done = m_evaluation.resultReady() && m_evaluation.runNumberReady(wanted, number);
            ZANParserUse::leave(slot);
            return done;
        }
        const Use use(*this);
        return m_evaluation.resultReady() && m_evaluation.runNumberReady(wanted, number);
    }
    void visitNode(ZANTraverseOrder order, IZANVisitNodeEvent* event, void* info) override;
    void simplify() override;
    IZANEngine* engine() override;
    IZANNode* root() override;
    void setRoot(IZANNode* node) override;
    IZANData* result() override;
    unsigned char resultDataType() override;
    IZANQueryVarValueEvent* onQueryVarValue() override;
    void setOnQueryVarValue(IZANQueryVarValueEvent* event) override;
    void* onQueryVarValueInfo() override;
    void setOnQueryVarValueInfo(void* info) override;

    CZANCustomNode* rootObj() const { return m_root.get(); }

    ZANPlanUse planUse() const { return m_evaluation.planUse(); }
    void setPlanUse(ZANPlanUse use) { m_evaluation.setPlanUse(use); }
    // The plan the last evaluation ran, or null (for tests).
    const ZANPlan* plan() const { return m_evaluation.plan(); }

    // Scanners; text indexes are 0-based and an error about index i carries i + offset - 1.
    KoString nextToken(const KoString& text, int start, int& tokStart, int& tokEnd, int offset, ZANTokenKind prev);
    KoString readParam(const KoString& text, int start, int& end, int offset);
    int calcParenthesisLength(const KoString& text, int start, int offset);
    int calcListConstLength(const KoString& text, int pos, int offset);
    int calcCommentLength(const KoString& text, int pos, int offset);
    int calcIgnoreCodeLength(const KoString& text, int pos, int offset);

    // Literals: the token's value or node, null when the token is not a literal (always so
    // when zanMayBeLiteral says no).
    KoComPtr<CZANCustomData> createConstData(const KoString& token, int position);
    KoComPtr<CZANCustomNode> createConstNode(const KoString& token, int position);
    unsigned char listItemDataType(const KoString& item);

    // The tree of text (null for an empty or blank text), held by the record of the parsed
    // nodes (no reference added).
    CZANCustomNode* parseText(const KoString& text, IZANQueryConstValueEvent* constValueEvent,
                              IZANQueryFunctionEvent* queryFunctionEvent, int offset, IZANNodeMapInfos* nodeMapInfos,
                              void* info);

    // Binds every variable, operator and function of the tree, children first.
    void bindTree(CZANCustomNode* root, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                  IZANNodeMapInfos* nodeMapInfos);
    // Binds node alone, its operands being bound already: a variable gets a value object of
    // the type the host names, an operator or function the overload its operands fit.
    void bindNode(CZANCustomNode* node, IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                  IZANNodeMapInfos* nodeMapInfos);
    // Whether the current tree has been bound (its data types are final).
    bool isBound() const { return m_bound; }

    // What replaces node once its constant parts are computed, its conditional calls pruned
    // and its logical shortcuts taken (see simplify); node itself when nothing changes. Works
    // with an explicit stack; an error raised while computing a part propagates and leaves
    // the subtree partly folded. On an unbound tree only constant parts are folded, each
    // bound first.
    KoComPtr<CZANCustomNode> foldNode(CZANCustomNode* node, bool ansiNulls);

    CZANDataTypeCenter* dataTypeCenter() const { return m_dataTypes.get(); }
    CZANFunctionCenter* functionCenter() const { return m_functions.get(); }

private:
    class Spine;
    struct ParseState;

    // evaluate's cases other than a current plan run again by the owner's plain use: another
    // thread's use or a nested one, binding, compiling, the walk.
    Q_NEVER_INLINE void evaluateOther(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info,
                                      IZANNodeMapInfos* nodeMapInfos);
    // evaluate's work: binds when asked or needed, then evaluates the root.
    void evaluateTree(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos);
    // evaluateResult's cases other than a current result-only form run again.
    Q_NEVER_INLINE CZANCustomData* evaluateResultOther();

    // The registered names that a run of symbol characters (neither identifier characters nor
    // delimiters) can spell, lower-cased, and the length of the longest; rebuilt when the
    // function center's registrations change.
    struct SymbolNames {
        uint64_t generation = ~uint64_t(0);
        int longest = 0;
        std::vector<KoString> names;
        // Each name's first character case-folded, to pass over most names without comparing.
        std::vector<char16_t> firsts;
        // The indexes of the names by a first character below 128, and of those whose first
        // character does not fold.
        std::vector<uint32_t> byFirst[128];
        std::vector<uint32_t> unfolded;
        // Whether a name of one character (folded, below 128) is among them.
        bool single[128] = {};
        // Whether text is one of the names, ignoring case.
        bool contains(QStringView text) const;
    };
    // m_symbols, read again first when the registrations changed (only the scanner asks).
    const SymbolNames& symbolNames();
    // The symbol names of functions as the center's registrations stand, shared by the parsers
    // of the center: made once for each state of the registrations rather than once for each
    // parser (making them reads and files every registered name, work that grows with the
    // registrations rather than with a parser's text), published on the center and read
    // without a lock or a count (the center keeps them as long as it lives).
    static const SymbolNames* sharedSymbolNames(CZANFunctionCenter* functions);
    // nextToken for every token but the common one-character ones it tells itself.
    KoString scanToken(const KoString& text, int start, int& tokStart, int& tokEnd, int offset, ZANTokenKind prev);
    // Where a word or symbol token starting at tokStart ends; with argument, at a comma too.
    int generalTokenEnd(const KoString& text, int tokStart, int offset, ZANTokenKind prev, bool argument);
    void readSymbolNames();

    bool isIgnorePrefix(QChar c) const;
    QChar ignoreSuffixOf(QChar prefix) const;
    KoComPtr<CZANCustomData> createListConstData(const KoString& inner, int position, const KoString& token);
    KoComPtr<CZANCustomNode> resolveToken(const KoString& token, ZANTokenKind prev, bool followedByParen,
                                          IZANQueryConstValueEvent* constValueEvent,
                                          IZANQueryFunctionEvent* queryFunctionEvent, int position, void* info);
    KoComPtr<CZANCustomNode> createOperatorNode(const KoString& token, unsigned char mask,
                                                IZANQueryFunctionEvent* queryFunctionEvent, void* info);
    // The node of the function the host's queryFunctionEvent supplies for token, or null.
    KoComPtr<CZANCustomNode> createSuppliedNode(const KoString& token, IZANQueryFunctionEvent* queryFunctionEvent,
                                                void* info);
    bool percentIsRemainder(const KoString& token, const KoString& text, int after, int offset);
    void insertNode(ParseState& state, CZANCustomNode* node);
    void parseGroup(ParseState& state, const KoString& text, int open, int& next);

    KoComPtr<IZANEngine> m_engine;
    KoComPtr<CZANDataTypeCenter> m_dataTypes;
    KoComPtr<CZANFunctionCenter> m_functions;
    KoComPtr<CZANCustomNode> m_root;
    std::vector<std::pair<QChar, QChar>> m_ignoreCodeDelimiters;
    QChar m_commentPrefix;
    QChar m_commentSuffix;
    bool m_bound = false;
    ZANEvaluation m_evaluation{*this};
    // The center's symbol names and the generation they were made at.
    const SymbolNames* m_symbols = nullptr;
    uint64_t m_symbolsGeneration = ~uint64_t(0);
    // Nesting of the group or argument list being parsed.
    int m_depth = 0;
    // Where each node of the text last parsed starts, kept whether or not the host passes a
    // node map so that binding errors point at their node. The nodes are held, so that no
    // later node can take a forgotten one's address.
    ZANParsedNodes m_positions;
    // Whether the nodes being made may leave their values pending (binding follows).
    bool m_deferValues = false;
    // Whether no code but the parser's own sees the nodes being made until the tree is built
    // (no node map, or one that keeps none of them): the tree is then put together without an
    // atomic count change.
    bool m_unsharedParse = false;
    // The right spines of the texts being parsed (ParseState); a short one's in the parser.
    QVarLengthArray<CZANCustomNode*, 16> m_spineNodes;
    // Which thread uses the parser (Use).
    ZANParserUseState m_use;
    // The count of changes (zanTreeEdits) after which the tree stood as the parser built it,
    // or notIntact: no host edit of a tree since then leaves it so.
    static constexpr uint64_t notIntact = ~uint64_t(0);
    uint64_t m_intactAt = notIntact;
    bool treeIntact() const { return m_intactAt == zanTreeEdits(); }

    // The text last parsed (what positions index), kept for the errors that look at it.
    KoString m_text;

public:
    // Where node starts in the text last parsed, or -1.
    int positionOf(CZANCustomNode* node) const { return m_positions.value(node, -1); }
    // Whether node is one of the nodes of the text last parsed, and how many those are.
    bool isParsedNode(CZANCustomNode* node) const { return node && m_positions.contains(node); }
    size_t parsedNodeCount() const { return m_positions.size(); }
    CZANCustomNode* raisingNode() const { return m_evaluation.raisingNode(); }
    const KoString& text() const { return m_text; }
};

// The engine's own identity, not an interface of the public headers, that a node map answers
// (koSOk, nothing handed out) when it keeps no reference to the nodes it is given and hands
// them to no other code: the variable table's.
inline constexpr GUID zanNodeMapKeepsNoNodesIID = {0x3B8F52D1, 0x6C0E, 0x4A7B, {0x8E, 0x21, 0x5D, 0xF4, 0x09, 0xA3, 0x77, 0xC6}};

// The engine's parser behind a parser interface, or null for a host's own.
inline CZANParser* zanOwnParser(IZANParser* parser)
{
    return parser && typeid(*parser) == typeid(CZANParser) ? static_cast<CZANParser*>(parser) : nullptr;
}
