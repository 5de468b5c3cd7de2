#include "ZANMembershipOperators.h"
#include "ZANRangeConcatOperators.h"

#include "functions/ZANOverloadRows.h"
#include "tree/ZANTreeWalk.h"
#include "values/ZANListData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>
#include <vector>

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
void inBody(const ZANCall& call)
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

// The items of a constant list, for the rows of a column: whether a null item is there, and
// each item's value as the list compares it (exactly, or ignoring case for text).
template <class T>
struct ListItems {
    bool hasNull = false;
    std::vector<T> values;
    bool contains(const T& value) const
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (value != value)
                return false;
        }
        return std::binary_search(values.begin(), values.end(), value);
    }
};

template <class T, class Read>
ListItems<T> itemsOf(IZANListData* list, Read read)
{
    ListItems<T> items;
    const int32_t count = list ? list->count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (list->nullValues(i)) {
            items.hasNull = true;
            continue;
        }
        const T value = read(list, i);
        // A NaN equals nothing, itself neither.
        if constexpr (std::is_floating_point_v<T>) {
            if (value != value)
                continue;
        }
        items.values.push_back(value);
    }
    std::sort(items.values.begin(), items.values.end());
    return items;
}

// In over a column against a constant list (the same items for every row): the items read once,
// each row looked up among them as the list's valueExisted finds it.
template <class T, class Item, class Read>
void inColumnOf(const ZANColumnCall& call, Read read)
{
    CZANCustomData* constant = call.constants[1];
    const KoComPtr<IZANListData> list = constant ? KoComPtr<IZANData>(constant).query<IZANListData>() : KoComPtr<IZANListData>();
    const ListItems<Item> items = itemsOf<Item>(list.get(), read);
    const bool listHolds = list && !constant->isNull();
    const auto* rows = static_cast<const typename ZANColumnLane<T>::Storage*>(call.values[0]);
    auto* out = static_cast<uint8_t*>(call.result);
    for (int32_t i = 0; i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        if (call.nulls[0][i])
            out[i] = list && items.hasNull;
        else
            out[i] = listHolds && items.contains(Item(ZANColumnLane<T>::read(rows, i, call.types[0])));
        call.resultNulls[i] = 0;
    }
}

// Text items are found ignoring case (the list's sameText: the upper-cased texts equal); the
// empty text is no item.
void inTextColumn(const ZANColumnCall& call)
{
    CZANCustomData* constant = call.constants[1];
    const KoComPtr<IZANListData> list = constant ? KoComPtr<IZANData>(constant).query<IZANListData>() : KoComPtr<IZANListData>();
    const bool listHolds = list && !constant->isNull();
    std::vector<KoString> upper;
    std::vector<QByteArray> asciiUpper;
    bool itemsAscii = true;
    for (int32_t i = 0, count = list ? list->count() : 0; i < count; ++i) {
        if (list->nullValues(i))
            continue;
        upper.push_back(list->stringValues(i).toUpper());
        const QByteArray bytes = upper.back().toUtf8();
        itemsAscii = itemsAscii && zanAscii(bytes.constData(), bytes.size());
        asciiUpper.push_back(bytes);
    }
    std::sort(upper.begin(), upper.end());
    const ZANTextOperand text(call, 0);
    const bool ascii = text.isUtf8() && itemsAscii && text.allAscii(call.rows);
    auto* out = static_cast<uint8_t*>(call.result);
    char buffer[64];
    for (int32_t i = 0; i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        call.resultNulls[i] = 0;
        if (!listHolds || text.isNull(i)) {
            out[i] = false;
            continue;
        }
        if (ascii && text.size(i) <= int64_t(sizeof buffer)) {
            // ASCII rows upper-cased in place of making their texts.
            const int64_t size = text.size(i);
            const char* bytes = text.bytes(i);
            for (int64_t k = 0; k < size; ++k)
                buffer[k] = bytes[k] >= 'a' && bytes[k] <= 'z' ? char(bytes[k] - 32) : bytes[k];
            bool found = false;
            for (const QByteArray& item : asciiUpper)
                found = found || (item.size() == size && std::memcmp(item.constData(), buffer, size_t(size)) == 0);
            out[i] = found;
            continue;
        }
        const KoString row = text.decoded(i);
        out[i] = !row.isEmpty() && std::binary_search(upper.begin(), upper.end(), row.toUpper());
    }
}

template <unsigned char ListType>
void inColumn(const ZANColumnCall& call)
{
    if constexpr (ListType == dt::IntegerList)
        inColumnOf<int32_t, int32_t>(call, [](IZANListData* l, int32_t i) { return l->integerValues(i); });
    else if constexpr (ListType == dt::Int64List)
        inColumnOf<int64_t, int64_t>(call, [](IZANListData* l, int32_t i) { return l->int64Values(i); });
    else if constexpr (ListType == dt::UInt64List)
        inColumnOf<uint64_t, uint64_t>(call, [](IZANListData* l, int32_t i) { return l->uint64Values(i); });
    else if constexpr (ListType == dt::FloatList || ListType == dt::DateTimeList)
        inColumnOf<double, double>(call, [](IZANListData* l, int32_t i) { return l->floatValues(i); });
    else if constexpr (ListType == dt::BooleanList)
        inColumnOf<bool, bool>(call, [](IZANListData* l, int32_t i) { return l->booleanValues(i); });
    else
        inTextColumn(call);
}

// The lane of an In overload's item type.
constexpr uint8_t itemLane(unsigned char item)
{
    switch (item) {
    case dt::Integer:
        return zlInt32;
    case dt::Int64:
        return zlInt64;
    case dt::UInt64:
        return zlUInt64;
    case dt::Float:
    case dt::DateTime:
        return zlFloat;
    case dt::Boolean:
        return zlBoolean;
    default:
        return zlText;
    }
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

void isBody(const ZANCall& call)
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

// Over a column, In against a constant list takes items of exactly the list's item type (an item of
// another type is converted as its variant converts, which the row by row body function does).
template <unsigned char Item, unsigned char List>
constexpr ZANRow in(ZANRule rule = zanMatchDeclared)
{
    return membership("In", "Determine whether the elements in the collection",
                      zanColumnOfOwnTypes(zanWithColumn(zanOwnBody(inBody), &inColumn<List>,
                                                        {itemLane(Item), zlConstant}, zlBoolean, Item == dt::String)))
        .taking(Item, List)
        .matching(rule);
}

// One row per ZANInOverload, each beside its enumerator. The 64-bit overloads go by their
// operands' own types, so an Integer item widens and Null never matches.
using O = ZANInOverload;
constexpr ZANOverloadRow<O> inRows[] = {
    {O::B, in<dt::Boolean, dt::BooleanList>()},
    {O::D, in<dt::DateTime, dt::DateTimeList>()},
    {O::F, in<dt::Float, dt::FloatList>()},
    {O::I, in<dt::Integer, dt::IntegerList>()},
    {O::Int64, in<dt::Int64, dt::Int64List>(zanMatchItemInOwnList)},
    {O::UInt64, in<dt::UInt64, dt::UInt64List>(zanMatchItemInOwnList)},
    {O::S, in<dt::String, dt::StringList>()},
};
ZAN_CHECK_OVERLOAD_ROWS(inRows);

constexpr ZANRow isRow = membership("Is", "StrToFloat Function", zanBody(isBody)).taking(0, 0).matching(matchNullTest);

} // namespace

const ZANRow& zanRowOf(ZANInOverload which)
{
    return zanRowIn(inRows, which);
}

CZANIsOperator::CZANIsOperator() : CZANRowT(isRow) {}
