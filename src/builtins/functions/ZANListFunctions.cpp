#include "ZANListFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// The item types of the list functions, over the shared ones: the type their index operands
// are declared as, whether AbsList takes them, and the keys the bodies compare:
// - same: equality of a scalar AItem (RemoveListItem) and of neighbours (IsUnique);
// - uniqueKey and before: what IsUnique sorts, in which order;
// - key: the exact key of Distinct and of a list AItem, ordered by operator<.
template <class Items, unsigned char Index = dt::Integer, bool HasAbs = false>
struct ListPolicy : Items {
    using T = typename Items::Item;
    using Key = T;
    static constexpr unsigned char index = Index;
    static constexpr bool hasAbs = HasAbs;
    static constexpr bool isText = std::is_same_v<T, KoString>;
    static Key key(const T& v) { return v; }
    static T uniqueKey(const T& v) { return v; }
    static bool before(const T& a, const T& b) { return a < b; }
    static bool same(const T& a, const T& b) { return a == b; }
    // Integers wrap: the smallest value stays as it is.
    static T abs(T v)
    {
        if constexpr (std::is_floating_point_v<T>) {
            return std::fabs(v);
        } else if constexpr (std::is_signed_v<T>) {
            using U = std::make_unsigned_t<T>;
            return v < 0 ? static_cast<T>(U(0) - static_cast<U>(v)) : v;
        } else {
            return v;
        }
    }
};

// Floats and date-times: equal within 1e-12 for IsUnique and a scalar AItem, by their text for
// Distinct and a list AItem.
template <class Items, bool HasAbs>
struct RealPolicy : ListPolicy<Items, dt::Integer, HasAbs> {
    // The bits of the double: two items have the same key exactly when they have the same
    // shortest text (every NaN is one key, as every NaN has one text).
    using Key = uint64_t;
    static Key key(double v)
    {
        if (std::isnan(v))
            return std::numeric_limits<uint64_t>::max();
        Key bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    // NaNs after every number, so that the order stays a strict weak one.
    static bool before(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
    static bool same(double a, double b) { return sameValue(a, b, 1e-12); }
};

// IsUnique ignores the case of texts; everything else takes them as they are.
struct StringPolicy : ListPolicy<zanitems::String> {
    static KoString uniqueKey(const KoString& v) { return v.toLower(); }
};

using IntegerPolicy = ListPolicy<zanitems::Integer, dt::Integer, true>;
using Int64Policy = ListPolicy<zanitems::Int64, dt::Int64, true>;
using UInt64Policy = ListPolicy<zanitems::UInt64, dt::UInt64, true>;
using FloatPolicy = RealPolicy<zanitems::Float, true>;
using DateTimePolicy = RealPolicy<zanitems::DateTime, false>;
using BooleanPolicy = ListPolicy<zanitems::Boolean>;

// Appends the items in order.
template <class Items, class Sink>
void appendAll(const Items& items, Sink& out)
{
    for (int32_t j = 0; j < items.count(); ++j) {
        if (items.isNull(j))
            out.addNull();
        else
            out.add(items.get(j));
    }
}

// An index or count operand at full width, saturated to the signed 64-bit range: a 64-bit
// value bound to an Integer index (a narrowing match) is not cut to its low 32 bits.
int64_t position(IZANNode* node)
{
    if (node->dataType() == dt::UInt64)
        return static_cast<int64_t>(std::min<uint64_t>(node->asUInt64(), std::numeric_limits<int64_t>::max()));
    return node->asInt64();
}

KoString positionText(IZANNode* node)
{
    if (node->dataType() == dt::UInt64)
        return KoString::number(node->asUInt64());
    return KoString::number(node->asInt64());
}

template <class K>
void listBody(const ZANCall& call)
{
    // A null argument adds one null item, except a null list given to the String overload.
    const auto addsNullItem = [](IZANNode* node, IZANListData* items) {
        return node->isNull() && !(K::isText && items);
    };
    int64_t total = 0;
    for (int i = 0; i < call.count(); ++i) {
        IZANNode* node = call.operand(i);
        const KoComPtr<IZANListData> items = zanListOf(node);
        total += addsNullItem(node, items) ? 1 : node->isNull() ? 0 : items ? items->count() : 1;
    }
    zanCheckListSize(call, total);
    zanFillResult<K>(call, [&](auto& out) {
        out.reserve(total);
        for (int i = 0; i < call.count(); ++i) {
            IZANNode* node = call.operand(i);
            const KoComPtr<IZANListData> items = zanListOf(node);
            if (addsNullItem(node, items))
                out.addNull();
            else if (node->isNull())
                continue;
            else if (items)
                zanReadItems<K>(items.get(), [&](const auto& in) { appendAll(in, out); });
            else
                out.add(K::read(node));
        }
    });
}

template <class K>
void subListBody(const ZANCall& call)
{
    const ZANListSource source(call.operand(0));
    const int64_t start = std::max<int64_t>(position(call.operand(1)), 0);
    const int64_t wanted = position(call.operand(2));
    const int64_t available = std::max<int64_t>(source.count - start, 0);
    const int64_t count = wanted < 0 ? available : std::min(wanted, available);
    zanCheckListSize(call, count);
    const KoComPtr<IZANListData> out = zanEmptiedResult(call);
    if (count > 0)
        out->copyFrom(source.list, static_cast<int32_t>(start), static_cast<int32_t>(count));
}

template <class K>
void getListItemBody(const ZANCall& call)
{
    const ZANListSource source(call.operand(0));
    IZANNode* indexNode = call.operand(1);
    const int64_t index = position(indexNode);
    if (index < 0 || index >= source.count) {
        // The index may be an unsigned 64-bit number, beyond what the integer formatting takes.
        KoString message = getZANEnginei18nStr("List of index values ??[%d] invalid");
        message.replace(QLatin1String("%d"), positionText(indexNode));
        zanError(message);
    }
    const auto i = static_cast<int32_t>(index);
    IZANData* result = call.result();
    if constexpr (K::isText)
        result->setAsString(source.list->stringValues(i));
    else if (source.list->nullValues(i))
        result->setIsNull(true);
    else
        K::write(result, K::get(source.list, i));
}

template <class K>
void sortListBody(const ZANCall& call)
{
    const ZANListSource source(call.operand(0));
    const bool ascending = call.operand(1)->asBoolean();
    zanCheckListSize(call, source.count);
    const KoComPtr<IZANListData> out = zanEmptiedResult(call);
    if (source.count > 0) {
        out->copyFrom(source.list, 0, source.count);
        out->sort(ascending);
    }
}

template <class K>
void absListBody(const ZANCall& call)
{
    const ZANListSource source(call.operand(0));
    zanCheckListSize(call, source.count);
    zanFillFrom<K>(call, source, [](const auto& in, auto& out) {
        out.reserve(in.count());
        for (int32_t j = 0; j < in.count(); ++j) {
            if (in.isNull(j))
                out.addNull();
            else
                out.add(K::abs(in.get(j)));
        }
    });
}

// Sorted, so that duplicates are neighbours: n log n whatever the items.
template <class K>
void isUniqueBody(const ZANCall& call)
{
    const ZANListSource source(call.operand(0));
    using Unique = decltype(K::uniqueKey(std::declval<typename K::T>()));
    std::vector<Unique> keys;
    keys.reserve(static_cast<size_t>(source.count));
    zanReadItems<K>(source.list.get(), [&](const auto& in) {
        for (int32_t j = 0; j < in.count(); ++j) {
            if (!in.isNull(j))
                keys.push_back(K::uniqueKey(in.get(j)));
        }
    });
    std::sort(keys.begin(), keys.end(), [](const Unique& a, const Unique& b) { return K::before(a, b); });
    const auto duplicate = std::adjacent_find(keys.begin(), keys.end(),
                                              [](const Unique& a, const Unique& b) { return K::same(a, b); });
    call.result()->setAsBoolean(duplicate == keys.end());
}

template <class K>
void removeListItemBody(const ZANCall& call)
{
    using Item = typename K::T;
    using Key = typename K::Key;
    const ZANListSource source(call.operand(0));
    IZANNode* itemNode = call.operand(1);
    const KoComPtr<IZANListData> items = zanListOf(itemNode);
    // A list AItem: its keys, sorted for binary search.
    std::vector<Key> keys;
    bool dropsNulls = false;
    Item scalar{};
    if (items) {
        zanReadItems<K>(items.get(), [&](const auto& in) {
            keys.reserve(static_cast<size_t>(in.count()));
            for (int32_t j = 0; j < in.count(); ++j) {
                if (in.isNull(j))
                    dropsNulls = true;
                else
                    keys.push_back(K::key(in.get(j)));
            }
        });
        std::sort(keys.begin(), keys.end());
    } else if (itemNode->isNull()) {
        dropsNulls = true;
    } else {
        scalar = K::read(itemNode);
    }
    const bool dropsValues = items || !itemNode->isNull();
    zanCheckListSize(call, source.count);
    zanFillFrom<K>(call, source, [&](const auto& in, auto& out) {
        out.reserve(in.count());
        for (int32_t j = 0; j < in.count(); ++j) {
            if (in.isNull(j)) {
                if (!dropsNulls)
                    out.addNull();
                continue;
            }
            const Item& v = in.get(j);
            const bool dropped = dropsValues
                && (items ? std::binary_search(keys.begin(), keys.end(), K::key(v)) : K::same(v, scalar));
            if (!dropped)
                out.add(v);
        }
    });
}

// The first item of each key: the keys sorted with their positions, the first of each run
// kept.
template <class K>
void distinctBody(const ZANCall& call)
{
    using Key = typename K::Key;
    const ZANListSource source(call.operand(0));
    const bool ignoresNull = call.count() < 2 || call.operand(1)->asBoolean();
    std::vector<std::pair<Key, int32_t>> order;
    order.reserve(static_cast<size_t>(source.count));
    zanReadItems<K>(source.list.get(), [&](const auto& in) {
        for (int32_t j = 0; j < in.count(); ++j) {
            if (!in.isNull(j))
                order.emplace_back(K::key(in.get(j)), j);
        }
    });
    std::sort(order.begin(), order.end());
    std::vector<bool> kept(static_cast<size_t>(source.count), false);
    for (size_t r = 0; r < order.size(); ++r) {
        if (r == 0 || order[r].first != order[r - 1].first)
            kept[static_cast<size_t>(order[r].second)] = true;
    }
    bool nullTaken = ignoresNull;
    zanCheckListSize(call, source.count);
    zanFillFrom<K>(call, source, [&](const auto& in, auto& out) {
        out.reserve(static_cast<int64_t>(order.size()) + (nullTaken ? 0 : 1));
        for (int32_t j = 0; j < in.count() && static_cast<size_t>(j) < kept.size(); ++j) {
            if (kept[static_cast<size_t>(j)]) {
                out.add(in.get(j));
            } else if (!nullTaken && in.isNull(j)) {
                out.addNull();
                nullTaken = true;
            }
        }
    });
}

// RemoveListItem: AList of the list type; AItem a list of that type or, failing that, an item.
ZANDataMatchType matchListThenItem(const ZANMatch& match)
{
    if (match.count() != 2)
        return dmtNoMatch;
    const ZANDataMatchType list = match.to(0, match.declared(0));
    ZANDataMatchType item = match.to(1, match.declared(0));
    if (item == dmtNoMatch)
        item = match.to(1, match.declared(1));
    if (list == dmtNoMatch || item == dmtNoMatch)
        return dmtNoMatch;
    return list == dmtExact && item == dmtExact ? dmtExact : dmtConvertible;
}

// The UInt64 overloads of SubList and GetListItem: the list, then each index as a UInt64 or,
// failing that, as an Int64, so that Integer indices reach them (an Integer does not pass as
// a UInt64) rather than the Float overload, which would round the items.
ZANDataMatchType matchUnsignedIndices(const ZANMatch& match)
{
    if (match.count() != match.row().paramCount)
        return dmtNoMatch;
    bool exact = true;
    for (int i = 0; i < match.count(); ++i) {
        ZANDataMatchType one = match.to(i, match.declared(i));
        if (one == dmtNoMatch && i > 0)
            one = match.to(i, dt::Int64);
        if (one == dmtNoMatch)
            return dmtNoMatch;
        exact = exact && one == dmtExact;
    }
    return exact ? dmtExact : dmtConvertible;
}

ZANDataMatchType matchNothing(const ZANMatch&)
{
    return dmtNoMatch;
}

constexpr ZANRow listFunction(const char* name, ZANBodyFunction function, const char* description, const char* proposal)
{
    return ZANRow(name, zanBody(function)).describedAs(description).proposing(proposal);
}

template <class K>
constexpr ZANRule indexRule()
{
    return K::index == dt::UInt64 ? matchUnsignedIndices : zanMatchDeclared;
}

// AbsList has overloads for the number item types only; the others hold a row that matches nothing.
template <class K>
constexpr ZANRow absListRow()
{
    if constexpr (K::hasAbs) {
        return listFunction("AbsList", &absListBody<K>,
                            "The absolute value of the list items as AbsList (List (-1, -2)) equals List (1, 2)",
                            "AList: List-source list (integer list, float list)")
            .taking(K::list)
            .returning(K::list);
    } else {
        return ZANRow("AbsList", ZANBody()).matching(matchNothing).shownAs("");
    }
}

// The rows of one item type, one per ZANListFamily, each beside its enumerator.
using O = ZANListFamily;
template <class K>
constexpr ZANOverloadRow<O> itemTypeRows[] = {
    {O::list,
     listFunction("List", &listBody<K>,
                  "Construct list object(1,2,3,4),List(‘a’,‘b’,‘c’)，List(‘a’,‘b’,List(‘c’,‘d’))",
                  "Item1:Integer [string, Float, List], Item2:Integer [string, Float, List],...")
         .taking(K::item, K::list)
         .matching(zanMatchItemsOrLists)
         .returning(K::list)
         .seeingNulls()},
    {O::subList,
     listFunction("SubList", &subListBody<K>, "Constructor Sub List,eg: SubList(List(1,2,3,4),0,2)",
                  "AList: List-Source List, AIndex: Integer-Index, ACount: Integer-Sum")
         .taking(K::list, K::index, K::index)
         .matching(indexRule<K>())
         .returning(K::list)},
    {O::getListItem,
     listFunction("GetListItem", &getListItemBody<K>,
                  "Returns the index list items, such as GetListItem(List(a,b,c),0)",
                  "AList: List-Source List, AIndex: Integer-Index")
         .taking(K::list, K::index)
         .matching(indexRule<K>())
         .returning(K::item)},
    {O::sortList,
     listFunction("SortList", &sortListBody<K>,
                  "List sorting,such as SortList(List(1,2,3,4),False) equals List(4,3,2,1)",
                  "AList: List，ASortFlag: Boolean")
         .taking(K::list, dt::Boolean)
         .returning(K::list)},
    {O::absList, absListRow<K>()},
    {O::isUnique,
     listFunction("IsUnique", &isUniqueBody<K>,
                  "The unique list value judgment function, such as IsUnique (List (1,1)) is equal to False",
                  "AList: List-source")
         .taking(K::list)
         .returning(dt::Boolean)},
    {O::removeListItem,
     listFunction("RemoveListItem", &removeListItemBody<K>,
                  "Delete the list items, such RemoveListItem (List ('a', 'b', 'c'), 'a') is equal to List ('b', 'c')",
                  "AList: List-source list, AItem: SomeType-list items")
         .taking(K::list, K::item)
         .matching(matchListThenItem)
         .returning(K::list)},
    {O::distinct,
     listFunction("Distinct", &distinctBody<K>,
                  "Construct a unique list of values??, such as Distinct (List (NULL, True, False, True), True) "
                  "equals List (True, False)",
                  "AList: List-source list")
         .taking(K::list, dt::Boolean)
         .optionalFrom(1)
         .returning(K::list)},
};

template <class K>
const ZANRow& familyRow(ZANListFamily family)
{
    ZAN_CHECK_OVERLOAD_ROWS(itemTypeRows<K>);
    return zanRowIn(itemTypeRows<K>, family);
}

// The class name parts, each beside its enumerator: family word and item type letter.
template <class Which>
struct NamePart {
    Which which;
    const char* text;
};
constexpr NamePart<O> familyWords[] = {
    {O::list, "List"},
    {O::subList, "SubList"},
    {O::getListItem, "GetListItem"},
    {O::sortList, "SortList"},
    {O::absList, "AbsList"},
    {O::isUnique, "IsUniqueList"},
    {O::removeListItem, "RemoveListItem"},
    {O::distinct, "DistinctList"},
};
ZAN_CHECK_OVERLOAD_ROWS(familyWords);
constexpr NamePart<ZANListItemType> itemTypeLetters[] = {
    {ZANListItemType::I, "I"}, {ZANListItemType::Int64, "Int64"}, {ZANListItemType::UInt64, "UInt64"},
    {ZANListItemType::F, "F"}, {ZANListItemType::S, "S"},         {ZANListItemType::B, "B"},
    {ZANListItemType::D, "D"},
};
ZAN_CHECK_OVERLOAD_ROWS(itemTypeLetters);

} // namespace

KoComPtr<IZANListData> zanListOf(IZANNode* node)
{
    if (!node)
        return {};
    return KoComPtr<IZANData>(node->data(), true).query<IZANListData>();
}

ZANListSource::ZANListSource(IZANNode* node) : list(zanListOf(node)), count(list ? list->count() : 0) {}

void zanCheckListSize(const ZANCall& call, int64_t count)
{
    if (count > call.maxListItems())
        zanErrorFmt(getZANEnginei18nStr("The list of %s items is too large"), KoString::number(count));
}

KoComPtr<IZANListData> zanEmptiedResult(const ZANCall& call)
{
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(call.result()).query<IZANListData>();
    if (!list)
        zanErrorFmt(getVUNi18nStr("Fail to implement method[%s]"), QStringLiteral("add"));
    list->clear();
    return list;
}

KoString CZANListCustomFunc::catalog()
{
    return getZANEnginei18nStr("List of functions");
}

const ZANRow& zanListRow(ZANListFamily family, ZANListItemType itemType)
{
    switch (itemType) {
    case ZANListItemType::I:
        return familyRow<IntegerPolicy>(family);
    case ZANListItemType::Int64:
        return familyRow<Int64Policy>(family);
    case ZANListItemType::UInt64:
        return familyRow<UInt64Policy>(family);
    case ZANListItemType::F:
        return familyRow<FloatPolicy>(family);
    case ZANListItemType::S:
        return familyRow<StringPolicy>(family);
    case ZANListItemType::B:
        return familyRow<BooleanPolicy>(family);
    case ZANListItemType::D:
    case ZANListItemType::count:
        break;
    }
    return familyRow<DateTimePolicy>(family);
}

template <ZANListFamily Family>
CZANListFamilyT<Family>::CZANListFamilyT(ZANListItemType itemType) : CZANRowT(zanListRow(Family, itemType))
{
    setClassName(QStringLiteral("CZAN%1%2Func")
                     .arg(QLatin1String(familyWords[static_cast<int>(Family)].text),
                          QLatin1String(itemTypeLetters[static_cast<int>(itemType)].text)));
}

template class CZANListFamilyT<ZANListFamily::list>;
template class CZANListFamilyT<ZANListFamily::subList>;
template class CZANListFamilyT<ZANListFamily::getListItem>;
template class CZANListFamilyT<ZANListFamily::sortList>;
template class CZANListFamilyT<ZANListFamily::absList>;
template class CZANListFamilyT<ZANListFamily::isUnique>;
template class CZANListFamilyT<ZANListFamily::removeListItem>;
template class CZANListFamilyT<ZANListFamily::distinct>;
