#include "ZANMembershipOperators.h"
#include "ZANRangeConcatOperators.h"

#include "tree/ZANTreeWalk.h"
#include "values/ZANListData.h"

#include <iterator>
#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// The list behind an operand; null when its value is not a list.
KoComPtr<IZANListData> listOf(IZANNode* node)
{
    return KoComPtr<IZANData>(node->data(), true).query<IZANListData>();
}

// The bounds of a right operand that is the engine's range operator with both its operands,
// whose items In finds by arithmetic instead of making the list.
struct Range {
    KoComPtr<IZANNode> first;
    KoComPtr<IZANNode> last;
};

bool rangeOperand(IZANNode* node, Range& range)
{
    if (node->nodeType() != ntBinaryOperator)
        return false;
    const KoComPtr<IZANBinaryOperatorNode> binary = KoComPtr<IZANNode>(node).query<IZANBinaryOperatorNode>();
    if (!binary)
        return false;
    const KoComPtr<IZANBinaryOperator> op(binary->Operator(), true);
    IZANBinaryOperator* bound = op.get();
    if (!bound || typeid(*bound) != typeid(CZANToOperator))
        return false;
    range.first = KoComPtr<IZANNode>(binary->leftParam(), true);
    range.last = KoComPtr<IZANNode>(binary->rightParam(), true);
    return range.first && range.last;
}

// Whether the left operand is among the range's items, as the range's list would answer it:
// never for a null operand (a range holds no null item) or an empty range; else the left
// value converted as an Integer list converts what it is asked for. The range node itself is
// not evaluated: its value stays as it was.
bool inRange(IZANNode* left, IZANNode* rangeNode, const Range& range)
{
    range.first->evaluate();
    range.last->evaluate();
    int32_t first = 0;
    int32_t last = 0;
    try {
        first = zanRangeBound(range.first.get());
        last = zanRangeBound(range.last.get());
    } catch (...) {
        // The error is the range's, as when it is evaluated.
        zanNoteRaisingNode(CZANCustomNode::fromInterface(rangeNode));
        throw;
    }
    if (first > last || left->isNull())
        return false;
    const int64_t wanted = left->dataType() == dt::Integer ? left->asInteger()
                                                           : zanlist::IntegerItem::fromVariant(left->asVariant());
    return first <= wanted && wanted <= last;
}

// Whether the list holds the value of left (not null), as valueExisted(left.asVariant()) answers
// it: a list of the engine's own class for the operand's own type is asked for the value
// itself, without a variant; a constant one through its membership index.
template <class List, class T>
bool holdsAs(IZANListData* list, T (IZANNode::*read)(), IZANNode* left, bool constant, bool& asked)
{
    List* own = List::exactly(list);
    asked = own != nullptr;
    return own && own->hasCell((left->*read)(), constant);
}

bool holds(IZANListData* list, IZANNode* left, bool constant)
{
    bool asked = false;
    bool found = false;
    switch (left->dataType()) {
    case dt::Integer:
        found = holdsAs<CZANIntegerListData>(list, &IZANNode::asInteger, left, constant, asked);
        break;
    case dt::Int64:
        found = holdsAs<CZANInt64ListData>(list, &IZANNode::asInt64, left, constant, asked);
        break;
    case dt::Float:
    case dt::DateTime:
        found = holdsAs<CZANFloatListData>(list, &IZANNode::asFloat, left, constant, asked);
        if (!asked)
            found = holdsAs<CZANDateTimeListData>(list, &IZANNode::asFloat, left, constant, asked);
        break;
    case dt::String:
        found = holdsAs<CZANStringListData>(list, &IZANNode::asString, left, constant, asked);
        break;
    case dt::Boolean:
        found = holdsAs<CZANBooleanListData>(list, &IZANNode::asBoolean, left, constant, asked);
        break;
    default:
        break;
    }
    if (asked)
        return found;
    const QVariant value = left->asVariant();
    return constant ? zanlist::hasValueIndexed(list, value) : list->valueExisted(value);
}

// In evaluates its operands itself, left before right, as the walk would, except a range on
// the right, of which only the bounds are evaluated. A constant list is asked through its
// membership index.
void inStep(const ZANCall& call)
{
    IZANNode* left = call.operand(0);
    IZANNode* right = call.operand(1);
    left->evaluate();
    Range range;
    if (rangeOperand(right, range)) {
        call.result()->setAsBoolean(inRange(left, right, range));
        return;
    }
    right->evaluate();
    // One reference held while the list is asked. The untyped Null on the right is no list:
    // nothing is asked and nothing is found, whatever the left operand.
    const KoComPtr<IZANListData> list = listOf(right);
    bool found = false;
    if (list && left->isNull()) {
        found = right->nodeType() == ntConst ? zanlist::hasValueIndexed(list.get(), QVariant())
                                             : list->valueExisted(QVariant());
    } else if (list && !right->isNull()) {
        list->setSorted(true);
        found = holds(list.get(), left, right->nodeType() == ntConst);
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
    return membership("In", "Determine whether the elements in the collection", zanOwnStep(inStep))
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
