#include "ZANLogicalOperators.h"

#include "tree/ZANOperatorNodes.h"

namespace {

namespace dt = ZANDataTypes;

// What an operand, or one level of an And or Or chain, comes to.
enum class Truth { isFalse, isTrue, isNull, isInvalid };

Truth truthOf(bool value)
{
    return value ? Truth::isTrue : Truth::isFalse;
}

void store(IZANData* target, Truth value)
{
    if (!target)
        return;
    switch (value) {
    case Truth::isInvalid:
        target->setIsInvalid(true);
        break;
    case Truth::isNull:
        target->setIsNull(true);
        break;
    default:
        target->setAsBoolean(value == Truth::isTrue);
        break;
    }
}

void xorBody(IZANNode* left, IZANNode* right, IZANData* result)
{
    const bool a = left->asBoolean();
    result->setAsBoolean(a != right->asBoolean());
}

void notBody(IZANNode* operand, IZANData* result)
{
    result->setAsBoolean(!operand->asBoolean());
}

constexpr const char* logicalCatalog = "Logical Operator";

constexpr ZANOperatorRow binaryRow(const char* name, const char* alias, const char* description,
                                   unsigned char priority, ZANBinaryBody body)
{
    return {name, alias, logicalCatalog, description, priority, dt::Boolean,
            ZANOperandRule::declared, dt::Boolean, dt::Boolean, nullptr, body};
}

// And and Or compute while evaluating, so their rows have no body.
constexpr ZANOperatorRow andRow = binaryRow("And", "&&", "Logical AND operator", 40, nullptr);
constexpr ZANOperatorRow orRow = binaryRow("Or", "||", "Logical OR operator", 20, nullptr);
constexpr ZANOperatorRow xorRow = binaryRow("Xor", nullptr, "Logical XOR operator", 20, xorBody);
constexpr ZANOperatorRow notRow = {"Not", "!", logicalCatalog, "Logical NOT operator", 80, dt::Boolean,
                                   ZANOperandRule::declared, dt::Boolean, 0, notBody, nullptr};

} // namespace

// CZANShortCircuitOperator

CZANShortCircuitOperator::CZANShortCircuitOperator(const ZANOperatorRow& row, bool decisive)
    : CZANRowBinaryOperatorT(row), m_decisive(decisive)
{
}

bool CZANShortCircuitOperator::customExecuteParams()
{
    return true;
}

CZANBinaryOperatorNode* CZANShortCircuitOperator::chainLink(CZANCustomNode* node)
{
    CZANOperatorNode* op = node ? node->operatorNodeObj() : nullptr;
    // Of the operator node classes only the binary one answers ntBinaryOperator.
    if (!op || op->nodeType() != ntBinaryOperator)
        return nullptr;
    auto* binary = static_cast<CZANBinaryOperatorNode*>(op);
    if (binary->operatorObj() != this || !binary->leftChildObj() || !binary->rightChildObj())
        return nullptr;
    return binary;
}

void CZANShortCircuitOperator::executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (!left || !right) {
        store(result, Truth::isInvalid);
        return;
    }
    const bool ansiNulls = checkAnsiNulls();
    // Level 0 is this call (left, right, result); level i + 1 is the chain link that is the
    // right operand of level i, its left operand the level's term.
    CZANBinaryOperatorNode* const firstLink = chainLink(CZANCustomNode::fromInterface(right));
    int depth = 0;         // the deepest level reached
    int lastNullTerm = -1; // the deepest level whose term was null (ANSI nulls on)
    auto storeLinks = [firstLink, &depth](auto valueAt) {
        CZANCustomNode* node = firstLink;
        for (int level = 1; level <= depth; ++level, node = node->rightChildObj())
            store(node->dataObj(), valueAt(level));
    };

    // The terms in order, until one settles the result or the last right operand is reached.
    Truth outcome = Truth::isInvalid;
    IZANNode* term = left;
    IZANNode* rest = right;
    CZANBinaryOperatorNode* link = firstLink;
    try {
        for (;;) {
            term->evaluate();
            if (term->isInvalid())
                break;
            if (ansiNulls && term->isNull()) {
                lastNullTerm = depth;
            } else if (term->asBoolean() == m_decisive) {
                outcome = truthOf(m_decisive);
                break;
            }
            if (!link) {
                rest->evaluate();
                if (!rest->isInvalid())
                    outcome = ansiNulls && rest->isNull() ? Truth::isNull : truthOf(rest->asBoolean());
                break;
            }
            ++depth;
            term = link->leftChildObj();
            rest = link->rightChildObj();
            link = chainLink(link->rightChildObj());
        }
    } catch (...) {
        // Each link reached is left invalid, as its own evaluation would leave it.
        storeLinks([](int) { return Truth::isInvalid; });
        throw;
    }

    // Going outwards, a level takes the value of the level inside it, except that a null term
    // turns the undecided value (true for And, false for Or) into null.
    const Truth undecided = truthOf(!m_decisive);
    auto valueAt = [&](int level) {
        return outcome == undecided && level <= lastNullTerm ? Truth::isNull : outcome;
    };
    store(result, valueAt(0));
    storeLinks(valueAt);
}

void CZANShortCircuitOperator::executeExcludeParams(IZANNode*, IZANNode*, IZANData*) {}

CZANAndOperator::CZANAndOperator() : CZANShortCircuitOperator(andRow, false) {}

CZANOrOperator::CZANOrOperator() : CZANShortCircuitOperator(orRow, true) {}

CZANXorOperator::CZANXorOperator() : CZANRowBinaryOperatorT(xorRow) {}

CZANNotOperator::CZANNotOperator() : CZANRowUnaryOperatorT(notRow) {}
