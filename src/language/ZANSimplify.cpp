// Simplification of a parser's tree: constant parts computed once and replaced by constants,
// conditional calls whose conditions are constants pruned, and the logical shortcuts of And,
// Or and Is taken where they cannot change what the expression evaluates to.
#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "tree/ZANTreeWalk.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>

#include <cmath>
#include <vector>

namespace {

using NodePtr = KoComPtr<CZANCustomNode>;

bool isConstNode(CZANCustomNode* node)
{
    return node && node->nodeType() == ntConst && !node->operatorNodeObj() && node->dataObj();
}

// How a constant reads as a condition: a null reads false, as the logical operators and IIF
// read it.
bool truthOf(CZANCustomNode* constant)
{
    CZANCustomData* value = constant->dataObj();
    return !value->isNull() && value->asBoolean();
}

bool tokenIs(CZANCustomNode* node, const char* word)
{
    return sameText(node->token(), QLatin1String(word));
}

// Functions whose result changes from call to call; their parameters are left as written too.
bool isClockFunction(CZANCustomNode* node)
{
    return tokenIs(node, "Now") || tokenIs(node, "Today");
}

// The null-tolerant comparisons: true whenever their first parameter is null.
bool isNullOrFunction(CZANCustomNode* node)
{
    static const char* const names[] = {
        "NullOrEqual",   "NullOrNotEqual",   "NullOrGreaterThan", "NullOrLessThan",
        "NullOrGreaterEqual", "NullOrLessEqual", "NullOrIsSubStr", "NullOrContainText",
        "NullOrInclude", "NullOrNotInclude", "NullOrInList",      "NullOrNotInList",
    };
    for (const char* name : names) {
        if (tokenIs(node, name))
            return true;
    }
    return false;
}

// Whether every operand an operator node needs is there (a hand-built node may lack one).
bool hasOperands(CZANCustomNode* node)
{
    switch (node->nodeType()) {
    case ntBinaryOperator:
        return node->leftChildObj() && node->rightChildObj();
    case ntLeftParamUnaryOperator:
        return node->leftChildObj();
    case ntRightParamUnaryOperator:
        return node->rightChildObj();
    default:
        return false;
    }
}

// Whether a CASE selector and a constant candidate match, as the CASE function decides it:
// certain when the answer is the same whichever compare type the bound overload uses,
// unknown otherwise (the candidate is then kept).
enum class Verdict { no, yes, unknown };

Verdict verdictOf(bool same)
{
    return same ? Verdict::yes : Verdict::no;
}

Verdict caseVerdict(CZANCustomData* selector, CZANCustomData* candidate, bool ansiNulls)
{
    const bool selectorNull = selector->isNull();
    const bool candidateNull = candidate->isNull();
    if (selectorNull || candidateNull)
        return verdictOf(!ansiNulls && selectorNull && candidateNull);
    const unsigned char type = selector->dataType();
    if (type != candidate->dataType())
        return Verdict::unknown;
    // Two answers that must agree for the verdict to hold.
    auto agreed = [](bool a, bool b) { return a == b ? verdictOf(a) : Verdict::unknown; };
    switch (type) {
    case ZANDataTypes::String:
        return verdictOf(sameText(selector->asString(), candidate->asString()));
    case ZANDataTypes::Boolean:
        return verdictOf(selector->asBoolean() == candidate->asBoolean());
    case ZANDataTypes::Integer:
        return verdictOf(selector->asInteger() == candidate->asInteger());
    case ZANDataTypes::Int64:
        return agreed(selector->asInt64() == candidate->asInt64(), selector->asFloat() == candidate->asFloat());
    case ZANDataTypes::UInt64:
        return agreed(selector->asUInt64() == candidate->asUInt64(), selector->asFloat() == candidate->asFloat());
    case ZANDataTypes::Float:
    case ZANDataTypes::DateTime: {
        const double a = selector->asFloat();
        const double b = candidate->asFloat();
        const Verdict number = agreed(sameValue(a, b, 1e-12), sameDateTime(a, b));
        return number == Verdict::unknown ? number
                                          : agreed(number == Verdict::yes,
                                                   sameText(selector->asString(), candidate->asString()));
    }
    default:
        return Verdict::unknown;
    }
}

// Folds one node whose operands are folded already.
class ZANFolder {
public:
    ZANFolder(CZANParser& parser, bool ansiNulls)
        : m_parser(parser), m_ansiNulls(ansiNulls), m_bound(parser.isBound())
    {
    }

    // parent and slot: where the node's value is read (no parent for the root).
    NodePtr fold(CZANCustomNode* node, CZANCustomNode* parent, int32_t slot)
    {
        m_parent = parent;
        m_slot = slot;
        if (CZANFuncNode* function = node->funcNodeObj())
            return foldFunction(function);
        if (node->operatorNodeObj())
            return foldOperator(node);
        return NodePtr(node);
    }

    // Whether the operands of node are folded before it.
    static bool foldsOperands(CZANCustomNode* node)
    {
        return node->funcNodeObj() ? !isClockFunction(node) : true;
    }
    // The right operand of Is (Null, Not Null) is its test, not a value: left as written.
    static bool foldsRightOperand(CZANCustomNode* node)
    {
        return node->nodeType() != ntBinaryOperator || !tokenIs(node, "Is");
    }

    // Whether node is a + whose left operand is a + of the same overload: a link of a chain
    // a + b + c + ..., which evaluation computes in place link after link (a string
    // concatenation appends to the text of the link below, which it takes over).
    static bool isChainLink(CZANCustomNode* node, CZANCustomNode* left)
    {
        return left && isPlus(node) && isPlus(left) && operatorOf(node) == operatorOf(left);
    }
    static bool isPlus(CZANCustomNode* node)
    {
        return node->nodeType() == ntBinaryOperator && hasOperands(node) && tokenIs(node, "+");
    }

    // The constant that replaces a chain whose links from its bottom up to top have constant
    // right operands: top computed once (bound first on an unbound tree, its links from the
    // bottom up), as folding each link would compute the chain again up to it and keep a
    // copy of each link's text.
    NodePtr chainConstant(CZANCustomNode* top)
    {
        if (!m_bound) {
            std::vector<CZANCustomNode*> links;
            for (CZANCustomNode* link = top->leftChildObj(); isChainLink(link, link->leftChildObj());
                 link = link->leftChildObj())
                links.push_back(link);
            links.push_back(links.empty() ? top->leftChildObj() : links.back()->leftChildObj());
            try {
                for (auto it = links.rbegin(); it != links.rend(); ++it)
                    m_parser.bindNode(*it, nullptr, nullptr, nullptr);
            } catch (const KOLException&) {
                zanTakeRaisingNode();
                return NodePtr(top);
            }
        }
        return constantFrom(top);
    }

private:
    NodePtr foldFunction(CZANFuncNode* node)
    {
        CZANCustomFunction* function = node->functionObj();
        if (!function)
            return NodePtr(node);
        if (!isClockFunction(node) && allParamsConst(node))
            return function->isAbstract() ? NodePtr(node) : constantFrom(node);
        // The shortcuts read data types, which are final only once the tree is bound.
        if (!m_bound)
            return NodePtr(node);
        if (tokenIs(node, "IIF"))
            return pruneIIF(node);
        if (tokenIs(node, "CASE"))
            return pruneCase(node);
        if (isNullOrFunction(node) && node->paramCount() > 0) {
            CZANCustomNode* first = param(node, 0);
            if (isConstNode(first) && first->dataObj()->isNull())
                return booleanConst(true);
        }
        return NodePtr(node);
    }

    NodePtr foldOperator(CZANCustomNode* node)
    {
        if (!hasOperands(node))
            return NodePtr(node);
        CZANCustomNode* left = node->leftChildObj();
        CZANCustomNode* right = node->rightChildObj();
        if ((!left || isConstNode(left)) && (!right || isConstNode(right))) {
            CZANFunctionBase* op = operatorOf(node);
            return !op || op->isAbstract() ? NodePtr(node) : constantFrom(node);
        }
        if (!m_bound || node->dataType() != ZANDataTypes::Boolean || node->nodeType() != ntBinaryOperator)
            return NodePtr(node);
        if (tokenIs(node, "And"))
            return andShortcut(node, left, right);
        if (tokenIs(node, "Or"))
            return orShortcut(node, left, right);
        if (tokenIs(node, "Is"))
            return isShortcut(node, left, right);
        return NodePtr(node);
    }

    // And with ANSI nulls off, where a null reads false: True And x is x, False And x false.
    // With them on, a null side makes the outcome depend on the other: left alone.
    NodePtr andShortcut(CZANCustomNode* node, CZANCustomNode* left, CZANCustomNode* right)
    {
        if (m_ansiNulls)
            return NodePtr(node);
        if (isConstNode(left))
            return truthOf(left) ? operand(node, right) : booleanConst(false);
        if (isConstNode(right))
            return truthOf(right) ? operand(node, left) : booleanConst(false);
        return NodePtr(node);
    }

    // Or: a true side makes it true, a false side leaves the other. With ANSI nulls on a null
    // side is neither (NullBoolean Or x is null where x is false): left alone.
    NodePtr orShortcut(CZANCustomNode* node, CZANCustomNode* left, CZANCustomNode* right)
    {
        CZANCustomNode* constant = isConstNode(left) ? left : isConstNode(right) ? right : nullptr;
        if (!constant || (m_ansiNulls && constant->dataObj()->isNull()))
            return NodePtr(node);
        return truthOf(constant) ? booleanConst(true) : operand(node, constant == left ? right : left);
    }

    // Is with a constant left side and a right side that is not constant (Not Null): decided
    // now. The right side's data type says which test it is, as for the operator: Null tests
    // for null, anything else (the Not Null form) for not null.
    NodePtr isShortcut(CZANCustomNode* node, CZANCustomNode* left, CZANCustomNode* right)
    {
        if (!isConstNode(left))
            return NodePtr(node);
        const bool leftNull = left->dataObj()->isNull();
        return booleanConst(right->dataType() == ZANDataTypes::Null ? leftNull : !leftNull);
    }

    // IIF(c1, v1, c2, v2, ..., else): constant false conditions drop with their values, a
    // constant true one ends the call with its value.
    NodePtr pruneIIF(CZANFuncNode* node)
    {
        return prunePairs(node, 0, [](CZANCustomNode* condition) {
            return isConstNode(condition) ? verdictOf(truthOf(condition)) : Verdict::unknown;
        });
    }

    // CASE(selector, m1, v1, m2, v2, ..., else) with a constant selector: constant matches
    // that cannot match drop with their values, one that matches ends the call with its value.
    NodePtr pruneCase(CZANFuncNode* node)
    {
        CZANCustomNode* selector = node->paramCount() > 0 ? param(node, 0) : nullptr;
        if (!isConstNode(selector))
            return NodePtr(node);
        return prunePairs(node, 1, [this, selector](CZANCustomNode* match) {
            return isConstNode(match) ? caseVerdict(selector->dataObj(), match->dataObj(), m_ansiNulls)
                                      : Verdict::unknown;
        });
    }

    // The (test, value) pairs from parameter first on, the last parameter being the default:
    // judge tells whether a test's value is chosen (yes), dropped with it (no) or undecided
    // (kept). The parameters before first stay.
    template <class Judge>
    NodePtr prunePairs(CZANFuncNode* node, int32_t first, Judge judge)
    {
        const int32_t count = node->paramCount();
        std::vector<int32_t> kept;
        for (int32_t i = 0; i < first; ++i)
            kept.push_back(i);
        int32_t i = first;
        for (; i + 2 < count; i += 2) {
            const Verdict verdict = judge(param(node, i));
            if (verdict == Verdict::unknown) {
                kept.insert(kept.end(), {i, i + 1});
            } else if (verdict == Verdict::yes) {
                kept.push_back(i + 1);
                return prune(node, kept, size_t(first) + 1);
            }
        }
        for (; i < count; ++i)
            kept.push_back(i);
        return prune(node, kept, size_t(first) + 1);
    }

    // Keeps the parameters at kept. When only the chosen value is left (kept holds chosenSize
    // entries), it replaces the call if the call's copy of it is the value itself (chosenStands);
    // a constant otherwise (IIF(c, 1, 2.5) binds Float) is the call computed instead, which then
    // evaluates nothing but constants; anything else leaves the call as it was. Fewer
    // parameters stay only where the call binds the same overload with them: dropping a value
    // can change which overload fits (the result type with it).
    NodePtr prune(CZANFuncNode* node, const std::vector<int32_t>& kept, size_t chosenSize)
    {
        if (kept.size() == size_t(node->paramCount()))
            return NodePtr(node);
        if (kept.size() == chosenSize) {
            CZANCustomNode* chosen = param(node, kept.back());
            if (chosen && chosenStands(node, chosen))
                return NodePtr(chosen);
            return isConstNode(chosen) ? constantFrom(node) : NodePtr(node);
        }
        std::vector<NodePtr> all;
        all.reserve(size_t(node->paramCount()));
        for (int32_t i = 0; i < node->paramCount(); ++i)
            all.emplace_back(param(node, i));
        node->deleteParamObjs(0, node->paramCount());
        for (int32_t index : kept)
            node->addParamObj(all[size_t(index)]);
        if (!bindsAsBefore(node)) {
            node->deleteParamObjs(0, node->paramCount());
            for (const NodePtr& each : all)
                node->addParamObj(each);
        }
        return NodePtr(node);
    }

    // Whether the center binds node's call, as its parameters now stand, to the overload it
    // holds.
    bool bindsAsBefore(CZANFuncNode* node)
    {
        bool registered = false;
        CZANCustomFunction* held = node->functionObj();
        const CZANCustomFunction* chosen =
            m_parser.functionCenter()->chooseFunctionObj(held, node->paramCount(), node->paramsObj(), &registered);
        return registered && chosen == held;
    }

    // Whether the value call copies from chosen reads as chosen's own: the same data type, and
    // for an Integer (copied by its 32-bit reading) no value that holds more, which only the
    // Integer * and mod keep (the whole 64-bit product or remainder), or a constant can show.
    static bool chosenStands(CZANCustomNode* call, CZANCustomNode* chosen)
    {
        if (chosen->dataType() != call->dataType())
            return false;
        if (call->dataType() != ZANDataTypes::Integer)
            return true;
        if (isConstNode(chosen)) {
            CZANCustomData* value = chosen->dataObj();
            return value->isNull() || value->asInt64() == int64_t(value->asInteger());
        }
        if (!chosen->operatorNodeObj())
            return true;
        return !(tokenIs(chosen, "*") || tokenIs(chosen, "mod") || tokenIs(chosen, "%"));
    }

    // The operand that replaces node, when it gives the same data type and the same value
    // where node's value is read (else node stays). With ANSI nulls off the operand may be a
    // null where node gives False: only a reader that takes a null Boolean for false may
    // have it.
    NodePtr operand(CZANCustomNode* node, CZANCustomNode* operand)
    {
        const bool same = operand->dataType() == node->dataType() && (m_ansiNulls || readsNullAsFalse());
        return NodePtr(same ? operand : node);
    }

    // Whether the place of the node being folded reads a null Boolean as false: the root
    // (the host reads the result), an operand of the logical And, Or, Xor and Not with ANSI
    // nulls off, a condition of IIF. Is, the comparisons and most functions tell a null apart.
    bool readsNullAsFalse() const
    {
        if (!m_parent)
            return true;
        if (m_parent->operatorNodeObj()) {
            return m_parent->dataType() == ZANDataTypes::Boolean
                && (tokenIs(m_parent, "And") || tokenIs(m_parent, "Or") || tokenIs(m_parent, "Xor")
                    || tokenIs(m_parent, "Not"));
        }
        CZANFuncNode* function = m_parent->funcNodeObj();
        return function && tokenIs(m_parent, "IIF") && m_slot % 2 == 0 && m_slot < function->paramCount() - 1;
    }

    // node computed now (bound first on an unbound tree), as a constant over its value. The
    // node stays when computing it raises (evaluation may never reach it: False And (1 div 0
    // = 0)), and when its value has no literal that reads back as the same type and value
    // (NaN, an Int64 that fits 32 bits, an empty typed list), so that the written text keeps
    // its meaning.
    NodePtr constantFrom(CZANCustomNode* node)
    {
        try {
            if (!m_bound)
                m_parser.bindNode(node, nullptr, nullptr, nullptr);
            if (!node->dataObj())
                return NodePtr(node);
            static_cast<IZANNode*>(node)->evaluate();
        } catch (const KOLException&) {
            zanTakeRaisingNode(); // the error is dropped here, and so is its node
            return NodePtr(node);
        }
        if (!readsBack(node->dataObj()))
            return NodePtr(node);
        return NodePtr(new CZANConstNode(node->dataObj()));
    }

    // Whether value's literal reads back as a literal of the same type that writes the same,
    // with the same value: not a Float that is no number (inf and nan read as names, -inf as a
    // minus before one), an Integer that holds more than its 32-bit reading, nor a date time
    // (or a date-time list's item) finer than the millisecond its text keeps.
    bool readsBack(CZANCustomData* value)
    {
        const unsigned char type = value->dataType();
        if (type == ZANDataTypes::Float && !value->isNull() && !std::isfinite(value->asFloat()))
            return false;
        const KoString literal = zanLiteralOf(value);
        try {
            KoComPtr<CZANCustomData> again = m_parser.createConstData(literal, 0);
            return again && again->dataType() == type && zanLiteralOf(again.get()) == literal
                && sameReading(value, again.get());
        } catch (const KOLException&) {
            return false;
        }
    }

    // Whether two values of one type whose literals are the same hold the same readings.
    static bool sameReading(CZANCustomData* value, CZANCustomData* again)
    {
        if (value->isNull() || again->isNull())
            return value->isNull() == again->isNull();
        switch (value->dataType()) {
        case ZANDataTypes::Integer:
            return value->asInt64() == again->asInt64();
        case ZANDataTypes::DateTime:
            return value->asFloat() == again->asFloat();
        case ZANDataTypes::DateTimeList: {
            KoComPtr<IZANListData> items = KoComPtr<IZANData>(value).query<IZANListData>();
            KoComPtr<IZANListData> read = KoComPtr<IZANData>(again).query<IZANListData>();
            if (!items || !read || items->count() != read->count())
                return false;
            for (int32_t i = 0; i < items->count(); ++i) {
                if (items->nullValues(i) != read->nullValues(i)
                    || (!items->nullValues(i) && items->floatValues(i) != read->floatValues(i)))
                    return false;
            }
            return true;
        }
        default:
            return true;
        }
    }

    NodePtr booleanConst(bool value)
    {
        KoComPtr<CZANCustomData> data(m_parser.dataTypeCenter()->createDataObj(ZANDataTypes::Boolean));
        data->setAsBoolean(value);
        return NodePtr(new CZANConstNode(data));
    }

    static CZANCustomNode* param(CZANFuncNode* node, int32_t index) { return node->paramsObj()->itemObjs(index); }

    static bool allParamsConst(CZANFuncNode* node)
    {
        for (int32_t i = 0; i < node->paramCount(); ++i) {
            if (!isConstNode(param(node, i)))
                return false;
        }
        return true;
    }

    static CZANFunctionBase* operatorOf(CZANCustomNode* node)
    {
        if (auto* binary = dynamic_cast<CZANBinaryOperatorNode*>(node))
            return binary->operatorObj();
        if (auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(node))
            return unary->operatorObj();
        return nullptr;
    }

    CZANParser& m_parser;
    bool m_ansiNulls;
    bool m_bound;
    CZANCustomNode* m_parent = nullptr;
    int32_t m_slot = 0;
};

// Gives a subtree that takes the place of replaced the parentheses that keep its grouping:
// the pairs written around an operator node it replaces, and one pair when it moves from an
// argument list (IIF, CASE) into an operator's operand where it would not bind tightly enough.
void keepGrouping(CZANCustomNode* replacement, CZANCustomNode* replaced, CZANCustomNode* parent)
{
    if (!replaced->funcNodeObj()) {
        replacement->addBracketCount(replaced->bracketCount());
        return;
    }
    CZANOperatorNode* op = replacement->operatorNodeObj();
    CZANOperatorNode* outer = parent ? parent->operatorNodeObj() : nullptr;
    if (!op || !outer || replacement->bracketCount() > 0)
        return;
    const bool bindsTighter = parent->nodeType() == ntBinaryOperator
        && (replacement->nodeType() != ntBinaryOperator || op->priority() > outer->priority());
    if (!bindsTighter)
        replacement->addBracketCount(1);
}

} // namespace

KoComPtr<CZANCustomNode> CZANParser::foldNode(CZANCustomNode* node, bool ansiNulls)
{
    // Children before parents; each node's replacement is stored where the node stood. A link
    // of a + chain whose operands are constants waits while its parent continues the chain, so
    // that the chain is computed once, at the last link whose right operand is a constant.
    struct FoldStage : ZANWalkStage {
        ZANFolder folder;
        NodePtr result;
        // The waiting link of each chain being walked, innermost last.
        std::vector<CZANCustomNode*> waiting;
        FoldStage(CZANParser& parser, bool ansiNulls, CZANCustomNode* root) : folder(parser, ansiNulls), result(root) {}

        bool enter(const ZANWalkFrame& frame)
        {
            CZANCustomNode* current = frame.node;
            return (current->operatorNodeObj() || current->funcNodeObj()) && ZANFolder::foldsOperands(current);
        }
        bool takes(const ZANWalkFrame& frame, int index)
        {
            return frame.node->funcNodeObj() || index == 0 || ZANFolder::foldsRightOperand(frame.node);
        }
        void leave(const ZANWalkFrame& frame)
        {
            CZANCustomNode* node = frame.node;
            CZANCustomNode* left = ZANFolder::isPlus(node) ? node->leftChildObj() : nullptr;
            const bool leftWaits = left && !waiting.empty() && waiting.back() == left;
            if (leftWaits)
                waiting.pop_back();
            const bool foldable = (leftWaits || isConstNode(left)) && isConstNode(node->rightChildObj());
            if (foldable && continuesChain(frame)) {
                waiting.push_back(node);
                return;
            }
            if (leftWaits && foldable) {
                store(node, frame.parent, frame.slot, folder.chainConstant(node));
                return;
            }
            // The chain ends below: computed at its last link.
            if (leftWaits)
                store(left, node, 0, folder.chainConstant(left));
            store(node, frame.parent, frame.slot, folder.fold(node, frame.parent, frame.slot));
        }
        // Whether node is the left operand of a link of its own chain.
        static bool continuesChain(const ZANWalkFrame& frame)
        {
            return frame.parent && frame.slot == 0 && ZANFolder::isChainLink(frame.parent, frame.node);
        }
        void store(CZANCustomNode* node, CZANCustomNode* parent, int32_t slot, const NodePtr& replacement)
        {
            if (replacement == node)
                return;
            if (replacement->parentObj() == node)
                keepGrouping(replacement, node, parent);
            // Stored while held by replacement: node, released now, may be what held it.
            if (!parent) {
                result = replacement;
            } else if (CZANFuncNode* function = parent->funcNodeObj()) {
                function->replaceParamObj(slot, replacement);
            } else {
                IZANNode* parentNode = parent;
                if (slot == 0)
                    parentNode->setLeftChild(replacement.get());
                else
                    parentNode->setRightChild(replacement.get());
            }
        }
    } stage(*this, ansiNulls, node);
    zanWalk(node, stage);
    return stage.result;
}
