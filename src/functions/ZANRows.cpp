/*
 * Decides how well an overload's row fits the operands offered to it, and holds the few matching
 * and call helpers that are not inline. A rule sees the operands through a ZANMatch, either by
 * their own data types or through the function's matchOne, and boils them down to no match,
 * convertible or exact. The rules keep no state and evaluate nothing, so they work from node types
 * alone. Evaluation comes later, through ZANCall, once a body is about to run.
 */
#include "ZANRows.h"

#include "values/ZANDataTypeCenter.h"

namespace dt = ZANDataTypes;

// ZANMatch

unsigned char ZANMatch::ownType(int i) const
{
    IZANNode* node = operand(i);
    return node ? node->dataType() : dt::Unknown;
}

unsigned char ZANMatch::declared(int i) const
{
    // Bounded by paramCount rather than the array's size, so a slot the row does not declare
    // answers Unknown.
    return i >= 0 && i < m_row.paramCount ? m_row.params[i] : dt::Unknown;
}

ZANDataMatchType ZANMatch::to(int i, unsigned char type) const
{
    IZANNode* node = operand(i);
    return node ? m_function.matchOne(node->dataType(), type) : dmtNoMatch;
}

// ZANCall

bool ZANCall::evaluateOperands(bool nullsStop) const
{
    return zanEvaluateOperands(m_operands.count(), [this](int i) { return m_operands.at(i); }, nullsStop, m_result);
}

int64_t ZANCall::maxListItems() const
{
    return zanMaxListItemsOf(m_function.dataTypeCenterObj());
}

// Rules

namespace {

// The exact/convertible fold of per-operand answers: no match wins, then convertible.
class Answer {
public:
    bool add(ZANDataMatchType match)
    {
        if (match == dmtNoMatch)
            m_value = dmtNoMatch;
        else if (match == dmtConvertible && m_value == dmtExact)
            m_value = dmtConvertible;
        // False lets the caller stop early: no match is final, because convertible replaces only
        // exact.
        return m_value != dmtNoMatch;
    }
    ZANDataMatchType value() const { return m_value; }

private:
    // Starting at exact means an empty operand list, where minCount allows one, matches exactly.
    ZANDataMatchType m_value = dmtExact;
};

bool countFits(const ZANMatch& match)
{
    // Also keeps the operand indexes of the loops that follow below paramCount, so declared(i) is
    // a type the row really declares.
    const int count = match.count();
    return count >= match.row().minCount && count <= match.row().paramCount;
}

// By own type: the declared type exact, an Integer convertible (it widens), else nothing.
ZANDataMatchType ownOrInteger(unsigned char own, unsigned char declared)
{
    if (own == declared)
        return dmtExact;
    // The declared type is not checked here, so a row under this rule must declare types an
    // Integer can widen to.
    return own == dt::Integer ? dmtConvertible : dmtNoMatch;
}

ZANDataMatchType matchWide(const ZANMatch& match, bool integersExact)
{
    if (!countFits(match))
        return dmtNoMatch;
    Answer answer;
    bool allIntegers = true;
    for (int i = 0; i < match.count(); ++i) {
        const unsigned char own = match.ownType(i);
        allIntegers = allIntegers && own == dt::Integer;
        if (!answer.add(ownOrInteger(own, match.declared(i))))
            return dmtNoMatch;
    }
    // With Float, Float declared, (Float, Integer) is convertible under both rules; (Integer,
    // Integer) folds to convertible too, but integersExact raises it to exact.
    return integersExact && allIntegers ? dmtExact : answer.value();
}

} // namespace

ZANDataMatchType zanMatchDeclared(const ZANMatch& match)
{
    if (!countFits(match))
        return dmtNoMatch;
    Answer answer;
    for (int i = 0; i < match.count(); ++i) {
        if (!answer.add(match.to(i, match.declared(i))))
            return dmtNoMatch;
    }
    return answer.value();
}

ZANDataMatchType zanMatchDeclaredNotNull(const ZANMatch& match)
{
    // An empty operand list does not count as all null and goes on to the declared rule.
    bool allNull = match.count() > 0;
    for (int i = 0; i < match.count(); ++i)
        allNull = allNull && match.ownType(i) == dt::Null;
    return allNull ? dmtNoMatch : zanMatchDeclared(match);
}

ZANDataMatchType zanMatchAny(const ZANMatch& match)
{
    if (!countFits(match))
        return dmtNoMatch;
    for (int i = 0; i < match.count(); ++i) {
        if (!match.operand(i))
            return dmtNoMatch;
    }
    return dmtExact;
}

ZANDataMatchType zanMatchAnything(const ZANMatch&)
{
    return dmtExact;
}

ZANDataMatchType zanMatchWide(const ZANMatch& match)
{
    return matchWide(match, false);
}

ZANDataMatchType zanMatchWideOrInteger(const ZANMatch& match)
{
    return matchWide(match, true);
}

ZANDataMatchType zanMatchExactFirst(const ZANMatch& match)
{
    if (!countFits(match) || match.count() == 0 || match.to(0, match.declared(0)) != dmtExact)
        return dmtNoMatch;
    // A convertible operand after the first does not lower the answer.
    for (int i = 1; i < match.count(); ++i) {
        if (match.to(i, match.declared(i)) == dmtNoMatch)
            return dmtNoMatch;
    }
    return dmtExact;
}

ZANDataMatchType zanMatchExact(const ZANMatch& match)
{
    if (!countFits(match))
        return dmtNoMatch;
    for (int i = 0; i < match.count(); ++i) {
        if (match.to(i, match.declared(i)) != dmtExact)
            return dmtNoMatch;
    }
    return dmtExact;
}

ZANDataMatchType zanMatchAnyNull(const ZANMatch& match)
{
    for (int i = 0; i < match.count(); ++i) {
        if (match.ownType(i) == dt::Null)
            return dmtExact;
    }
    return dmtNoMatch;
}

ZANDataMatchType zanMatchItemInOwnList(const ZANMatch& match)
{
    if (match.count() != 2 || match.ownType(1) != match.declared(1))
        return dmtNoMatch;
    return ownOrInteger(match.ownType(0), match.declared(0));
}

ZANDataMatchType zanMatchItemsOrLists(const ZANMatch& match)
{
    // The row's two types are alternatives, not positions, so paramCount is no upper limit here.
    if (match.count() < 1)
        return dmtNoMatch;
    Answer answer;
    for (int i = 0; i < match.count(); ++i) {
        ZANDataMatchType one = match.to(i, match.declared(0));
        // The list type is tried only after the item type fails, so a convertible item match
        // stands.
        if (one == dmtNoMatch)
            one = match.to(i, match.declared(1));
        if (!answer.add(one))
            return dmtNoMatch;
    }
    return answer.value();
}
