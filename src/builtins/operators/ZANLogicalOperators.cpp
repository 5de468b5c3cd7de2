#include "ZANLogicalOperators.h"

namespace {

namespace dt = ZANDataTypes;

// What an operand, or one level of an And or Or chain, comes to.
enum class Truth { isFalse, isTrue, isNull, isInvalid };

Truth truthOf(bool value)
{
    return value ? Truth::isTrue : Truth::isFalse;
}

// target: a node (its value) or a value.
template <class Target>
void store(Target* target, Truth value)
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

// node as the next link of a chain: a binary node bound to op, with both operands; else null.
KoComPtr<IZANBinaryOperatorNode> chainLink(IZANNode* node, IZANBinaryOperator* op)
{
    if (!node || node->nodeType() != ntBinaryOperator)
        return {};
    KoComPtr<IZANBinaryOperatorNode> binary = KoComPtr<IZANNode>(node).query<IZANBinaryOperatorNode>();
    if (!binary || KoComPtr<IZANBinaryOperator>(binary->Operator(), true).get() != op)
        return {};
    KoComPtr<IZANNode> left(binary->leftParam(), true);
    KoComPtr<IZANNode> right(binary->rightParam(), true);
    return left && right ? binary : KoComPtr<IZANBinaryOperatorNode>();
}

IZANNode* asNode(IZANBinaryOperatorNode* link)
{
    return link;
}

// decisive: the left value that settles the result on its own (false for And, true for Or).
template <bool Decisive>
void shortCircuit(const ZANCall& call)
{
    IZANNode* left = call.operand(0);
    IZANNode* right = call.operand(1);
    IZANData* result = call.result();
    if (!left || !right) {
        store(result, Truth::isInvalid);
        return;
    }
    auto* op = static_cast<IZANBinaryOperator*>(static_cast<CZANCustomBinaryOperator*>(&call.function()));
    const bool ansiNulls = call.ansiNulls();
    // Level 0 is this call (left, right, result); level i + 1 is the chain link that is the
    // right operand of level i, its left operand the level's term.
    const KoComPtr<IZANBinaryOperatorNode> firstLink = chainLink(right, op);
    int depth = 0;         // the deepest level reached
    int lastNullTerm = -1; // the deepest level whose term was null (ANSI nulls on)
    auto storeLinks = [&](auto valueAt) {
        KoComPtr<IZANBinaryOperatorNode> node = firstLink;
        for (int level = 1; level <= depth && node; ++level) {
            store(asNode(node.get()), valueAt(level));
            node = chainLink(KoComPtr<IZANNode>(node->rightParam(), true).get(), op);
        }
    };

    // The terms in order, until one settles the result or the last right operand is reached.
    Truth outcome = Truth::isInvalid;
    KoComPtr<IZANNode> term(left);
    KoComPtr<IZANNode> rest(right);
    KoComPtr<IZANBinaryOperatorNode> link = firstLink;
    try {
        for (;;) {
            term->evaluate();
            if (term->isInvalid())
                break;
            if (ansiNulls && term->isNull()) {
                lastNullTerm = depth;
            } else if (term->asBoolean() == Decisive) {
                outcome = truthOf(Decisive);
                break;
            }
            if (!link) {
                rest->evaluate();
                if (!rest->isInvalid())
                    outcome = ansiNulls && rest->isNull() ? Truth::isNull : truthOf(rest->asBoolean());
                break;
            }
            ++depth;
            term = KoComPtr<IZANNode>(link->leftParam(), true);
            rest = KoComPtr<IZANNode>(link->rightParam(), true);
            link = chainLink(rest.get(), op);
        }
    } catch (...) {
        // Each link reached is left invalid, as its own evaluation would leave it.
        storeLinks([](int) { return Truth::isInvalid; });
        throw;
    }

    // Going outwards, a level takes the value of the level inside it, except that a null term
    // turns the undecided value (true for And, false for Or) into null.
    const Truth undecided = truthOf(!Decisive);
    auto valueAt = [&](int level) {
        return outcome == undecided && level <= lastNullTerm ? Truth::isNull : outcome;
    };
    store(result, valueAt(0));
    storeLinks(valueAt);
}

bool exclusiveOr(bool a, bool b) noexcept
{
    return a != b;
}

bool negation(bool a) noexcept
{
    return !a;
}

constexpr ZANRow logical(const char* name, const char* alias, const char* description, unsigned char priority,
                         ZANBody body)
{
    return ZANRow(name, body).aliased(alias).inCatalog("Logical Operator").describedAs(description).withPriority(priority);
}

constexpr ZANRow binaryLogical(const char* name, const char* alias, const char* description, unsigned char priority,
                               ZANBody body)
{
    return logical(name, alias, description, priority, body).taking(dt::Boolean, dt::Boolean).returning(dt::Boolean);
}

constexpr ZANRow andRow =
    binaryLogical("And", "&&", "Logical AND operator", 40, zanShortCircuitBody(shortCircuit<false>, false));
constexpr ZANRow orRow =
    binaryLogical("Or", "||", "Logical OR operator", 20, zanShortCircuitBody(shortCircuit<true>, true));
constexpr ZANRow xorRow = binaryLogical("Xor", nullptr, "Logical XOR operator", 20, zanTyped<&exclusiveOr>());
constexpr ZANRow notRow = logical("Not", "!", "Logical NOT operator", 80, zanTyped<&negation>());

} // namespace

CZANAndOperator::CZANAndOperator() : CZANRowT(andRow) {}

CZANOrOperator::CZANOrOperator() : CZANRowT(orRow) {}

CZANXorOperator::CZANXorOperator() : CZANRowT(xorRow) {}

CZANNotOperator::CZANNotOperator() : CZANRowT(notRow) {}
