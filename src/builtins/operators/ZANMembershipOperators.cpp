#include "ZANMembershipOperators.h"

#include <iterator>

namespace {

namespace dt = ZANDataTypes;

// The list behind an operand; null when its value is not a list.
KoComPtr<IZANListData> listOf(IZANNode* node)
{
    return KoComPtr<IZANData>(node->data(), true).query<IZANListData>();
}

void inStep(const ZANCall& call)
{
    IZANNode* left = call.operand(0);
    IZANNode* right = call.operand(1);
    // One reference held while the list is asked. The untyped Null on the right is no list:
    // nothing is asked and nothing is found, whatever the left operand.
    const KoComPtr<IZANListData> list = listOf(right);
    bool found = false;
    if (list && left->isNull()) {
        found = list->valueExisted(QVariant());
    } else if (list && !right->isNull()) {
        list->setSorted(true);
        found = list->valueExisted(left->asVariant());
    }
    call.result()->setAsBoolean(found);
}

// Null, or Not over Null.
ZANDataMatchType matchNullTest(const ZANMatch& match)
{
    IZANNode* right = match.operand(1);
    if (!right)
        return dmtNoMatch;
    if (right->dataType() == dt::Null)
        return dmtExact;
    if (right->token().compare(QLatin1String("NOT"), Qt::CaseInsensitive) != 0)
        return dmtNoMatch;
    const KoComPtr<IZANNode> negated(right->rightChild(), true);
    return negated && negated->dataType() == dt::Null ? dmtExact : dmtNoMatch;
}

void isStep(const ZANCall& call)
{
    const bool askedForNull = call.operand(1)->dataType() == dt::Null;
    call.result()->setAsBoolean(call.operand(0)->isNull() == askedForNull);
}

constexpr ZANRow membership(const char* name, const char* description, ZANBody body)
{
    return ZANRow(name, body)
        .inCatalog("Compare operator")
        .describedAs(description)
        .withPriority(10)
        .returning(dt::Boolean)
        .seeingNulls();
}

constexpr ZANRow in(unsigned char item, unsigned char list, ZANRule rule = zanMatchDeclared)
{
    return membership("In", "Determine whether the elements in the collection", zanStep(inStep))
        .taking(item, list)
        .matching(rule);
}

// Indexed by ZANInOverload. The 64-bit overloads go by their operands' own types, so an
// Integer item widens and Null never matches.
constexpr ZANRow inRows[] = {
    in(dt::Boolean, dt::BooleanList),
    in(dt::DateTime, dt::DateTimeList),
    in(dt::Float, dt::FloatList),
    in(dt::Integer, dt::IntegerList),
    in(dt::Int64, dt::Int64List, zanMatchItemInOwnList),
    in(dt::UInt64, dt::UInt64List, zanMatchItemInOwnList),
    in(dt::String, dt::StringList),
};
static_assert(std::size(inRows) == static_cast<size_t>(ZANInOverload::count), "one row per overload");

constexpr ZANRow isRow = membership("Is", "StrToFloat Function", zanStep(isStep)).taking(0, 0).matching(matchNullTest);

} // namespace

const ZANRow& zanRowOf(ZANInOverload which)
{
    return inRows[static_cast<int>(which)];
}

CZANIsOperator::CZANIsOperator() : CZANRowT(isRow) {}
