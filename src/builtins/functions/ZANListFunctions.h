// The list functions: List, SubList, GetListItem, SortList, AbsList, IsUnique, RemoveListItem
// and Distinct, one overload per item type. Each function is one body over a small policy per
// item type (item type, list type, getter, setter, equality key); an overload is that body's row
// for one item type.
//
// Every list a body builds is the function node's own result, emptied first, so evaluating
// again gives the same result; no body builds a list of more items than the engine's limit
// (ZANCall::maxListItems). Lists of the engine's own classes are read and filled through those
// classes (ZANListData.h): no virtual call and no variant per item.
#pragma once

#include "functions/ZANRows.h"
#include "values/ZANListData.h"

// Base of every list function: catalog "List of functions".
class CZANListCustomFunc : public CZANCustomFunction {
public:
    KoString catalog() override;
};

enum class ZANListFamily : unsigned char {
    list,
    subList,
    getListItem,
    sortList,
    absList, // I, Int64, UInt64 and F only
    isUnique,
    removeListItem,
    distinct,
    count
};

// The item types, named by the letter each overload's class carries.
enum class ZANListItemType : unsigned char {
    I,     // Integer
    Int64,
    UInt64,
    F,     // Float
    S,     // String
    B,     // Boolean
    D,     // DateTime
    count
};

// One overload's row: family on item type. AbsList has no String, Boolean or DateTime overload:
// those rows match nothing.
const ZANRow& zanListRow(ZANListFamily family, ZANListItemType itemType);

// A list function: its overloads are built from their item type, and each sets its class name
// ("CZANSubListIFunc", "CZANIsUniqueListSFunc", …), for find by class.
template <ZANListFamily Family>
class CZANListFamilyT : public CZANRowT<CZANListCustomFunc> {
public:
    explicit CZANListFamilyT(ZANListItemType itemType);
};

extern template class CZANListFamilyT<ZANListFamily::list>;
extern template class CZANListFamilyT<ZANListFamily::subList>;
extern template class CZANListFamilyT<ZANListFamily::getListItem>;
extern template class CZANListFamilyT<ZANListFamily::sortList>;
extern template class CZANListFamilyT<ZANListFamily::absList>;
extern template class CZANListFamilyT<ZANListFamily::isUnique>;
extern template class CZANListFamilyT<ZANListFamily::removeListItem>;
extern template class CZANListFamilyT<ZANListFamily::distinct>;

// List(item1, ...): one or more items, each an item or a list of the item type; the items and the
// lists' items in order. A null argument adds one null item (the String overload: a null text
// is a null item, a null list adds nothing). Null arguments reach it in either ANSI-nulls mode.
class CZANListFunc : public CZANListFamilyT<ZANListFamily::list> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// SubList(AList, AIndex, ACount): at most ACount items (all with a negative count) from the
// 0-based AIndex on (a negative index counts as 0).
class CZANSubListFunc : public CZANListFamilyT<ZANListFamily::subList> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// GetListItem(AList, AIndex): the item at AIndex, null for a null item (the String overload:
// the empty text); "List of index values ??[%d] invalid" outside the list.
class CZANGetListItemFunc : public CZANListFamilyT<ZANListFamily::getListItem> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// SortList(AList, ASortFlag): a copy sorted by the list's own sort, ascending when the flag is
// true; null items at the low end.
class CZANSortListFunc : public CZANListFamilyT<ZANListFamily::sortList> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// AbsList(AList): each item's absolute value, wrapping at the smallest Integer and Int64.
class CZANAbsListFunc : public CZANListFamilyT<ZANListFamily::absList> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// IsUnique(AList): whether no two non-null items are the same: integers equal, Floats and
// DateTimes within 1e-12, texts ignoring case.
class CZANIsUniqueListFunc : public CZANListFamilyT<ZANListFamily::isUnique> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// RemoveListItem(AList, AItem): AList without the items equal to AItem (a scalar: Floats
// within 1e-12) or to any item of AItem (a list: Floats of the same text). Null items stay
// unless AItem is null or holds a null item.
class CZANRemoveListItemFunc : public CZANListFamilyT<ZANListFamily::removeListItem> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// Distinct(AList[, ignoreNull]): the first item of each value (Floats by their text, texts
// with case); the first null item too when ignoreNull is false (it is true when left out).
class CZANDistinctListFunc : public CZANListFamilyT<ZANListFamily::distinct> {
public:
    using CZANListFamilyT::CZANListFamilyT;
};

// The overloads by name.
using CZANListIFunc = CZANOverloadT<CZANListFunc, ZANListItemType::I>;
using CZANListInt64Func = CZANOverloadT<CZANListFunc, ZANListItemType::Int64>;
using CZANListUInt64Func = CZANOverloadT<CZANListFunc, ZANListItemType::UInt64>;
using CZANListFFunc = CZANOverloadT<CZANListFunc, ZANListItemType::F>;
using CZANListSFunc = CZANOverloadT<CZANListFunc, ZANListItemType::S>;
using CZANListBFunc = CZANOverloadT<CZANListFunc, ZANListItemType::B>;
using CZANListDFunc = CZANOverloadT<CZANListFunc, ZANListItemType::D>;
using CZANSubListIFunc = CZANOverloadT<CZANSubListFunc, ZANListItemType::I>;
using CZANSubListInt64Func = CZANOverloadT<CZANSubListFunc, ZANListItemType::Int64>;
using CZANSubListUInt64Func = CZANOverloadT<CZANSubListFunc, ZANListItemType::UInt64>;
using CZANSubListFFunc = CZANOverloadT<CZANSubListFunc, ZANListItemType::F>;
using CZANSubListSFunc = CZANOverloadT<CZANSubListFunc, ZANListItemType::S>;
using CZANSubListBFunc = CZANOverloadT<CZANSubListFunc, ZANListItemType::B>;
using CZANSubListDFunc = CZANOverloadT<CZANSubListFunc, ZANListItemType::D>;
using CZANGetListItemIFunc = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::I>;
using CZANGetListItemInt64Func = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::Int64>;
using CZANGetListItemUInt64Func = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::UInt64>;
using CZANGetListItemFFunc = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::F>;
using CZANGetListItemSFunc = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::S>;
using CZANGetListItemBFunc = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::B>;
using CZANGetListItemDFunc = CZANOverloadT<CZANGetListItemFunc, ZANListItemType::D>;
using CZANSortListIFunc = CZANOverloadT<CZANSortListFunc, ZANListItemType::I>;
using CZANSortListInt64Func = CZANOverloadT<CZANSortListFunc, ZANListItemType::Int64>;
using CZANSortListUInt64Func = CZANOverloadT<CZANSortListFunc, ZANListItemType::UInt64>;
using CZANSortListFFunc = CZANOverloadT<CZANSortListFunc, ZANListItemType::F>;
using CZANSortListSFunc = CZANOverloadT<CZANSortListFunc, ZANListItemType::S>;
using CZANSortListBFunc = CZANOverloadT<CZANSortListFunc, ZANListItemType::B>;
using CZANSortListDFunc = CZANOverloadT<CZANSortListFunc, ZANListItemType::D>;
using CZANAbsListIFunc = CZANOverloadT<CZANAbsListFunc, ZANListItemType::I>;
using CZANAbsListInt64Func = CZANOverloadT<CZANAbsListFunc, ZANListItemType::Int64>;
using CZANAbsListUInt64Func = CZANOverloadT<CZANAbsListFunc, ZANListItemType::UInt64>;
using CZANAbsListFFunc = CZANOverloadT<CZANAbsListFunc, ZANListItemType::F>;
using CZANIsUniqueListIFunc = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::I>;
using CZANIsUniqueListInt64Func = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::Int64>;
using CZANIsUniqueListUInt64Func = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::UInt64>;
using CZANIsUniqueListFFunc = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::F>;
using CZANIsUniqueListSFunc = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::S>;
using CZANIsUniqueListBFunc = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::B>;
using CZANIsUniqueListDFunc = CZANOverloadT<CZANIsUniqueListFunc, ZANListItemType::D>;
using CZANRemoveListItemBFunc = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::B>;
using CZANRemoveListItemIFunc = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::I>;
using CZANRemoveListItemFFunc = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::F>;
using CZANRemoveListItemInt64Func = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::Int64>;
using CZANRemoveListItemUInt64Func = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::UInt64>;
using CZANRemoveListItemDFunc = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::D>;
using CZANRemoveListItemSFunc = CZANOverloadT<CZANRemoveListItemFunc, ZANListItemType::S>;
using CZANDistinctListBFunc = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::B>;
using CZANDistinctListFFunc = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::F>;
using CZANDistinctListDFunc = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::D>;
using CZANDistinctListIFunc = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::I>;
using CZANDistinctListInt64Func = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::Int64>;
using CZANDistinctListUInt64Func = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::UInt64>;
using CZANDistinctListSFunc = CZANOverloadT<CZANDistinctListFunc, ZANListItemType::S>;

// The item types the list and statistical functions read: item and list type, the list's getter of
// the item type, the engine's class of that list type (whose cells are items of the item type), and
// the operand reader and result setter of the framework's type policy.
template <class T, unsigned char ItemType, unsigned char ListType, T (IZANListData::*Get)(int32_t), class ListClass>
struct ZANListItemsT {
    using Item = T;
    using Class = ListClass;
    static_assert(std::is_same_v<typename ListClass::Cell, T>, "the class's cells are items of the item type");
    static constexpr unsigned char item = ItemType;
    static constexpr unsigned char list = ListType;
    static T get(IZANListData* list, int32_t index) { return (list->*Get)(index); }
    static T read(IZANNode* node) { return ZANTypePolicy<T>::read(node); }
    static void write(IZANData* result, const T& value) { ZANTypePolicy<T>::write(result, value); }
    // The variant a list's add takes.
    static QVariant variant(const T& value)
    {
        if constexpr (std::is_same_v<T, int64_t>)
            return QVariant(qlonglong(value));
        else if constexpr (std::is_same_v<T, uint64_t>)
            return QVariant(qulonglong(value));
        else
            return QVariant(value);
    }
};

namespace zanitems {
namespace dt = ZANDataTypes;
using Integer = ZANListItemsT<int32_t, dt::Integer, dt::IntegerList, &IZANListData::integerValues, CZANIntegerListData>;
using Int64 = ZANListItemsT<int64_t, dt::Int64, dt::Int64List, &IZANListData::int64Values, CZANInt64ListData>;
using UInt64 = ZANListItemsT<uint64_t, dt::UInt64, dt::UInt64List, &IZANListData::uint64Values, CZANUInt64ListData>;
using Float = ZANListItemsT<double, dt::Float, dt::FloatList, &IZANListData::floatValues, CZANFloatListData>;
// Date-time numbers, read and written as Floats.
using DateTime = ZANListItemsT<double, dt::DateTime, dt::DateTimeList, &IZANListData::floatValues, CZANDateTimeListData>;
// A null item reads as the empty text, which add stores as a null item again.
using String = ZANListItemsT<KoString, dt::String, dt::StringList, &IZANListData::stringValues, CZANStringListData>;
using Boolean = ZANListItemsT<bool, dt::Boolean, dt::BooleanList, &IZANListData::booleanValues, CZANBooleanListData>;
} // namespace zanitems

// Helpers of the list-reading bodies.

// The list behind an operand, holding one reference; null when its value is no list.
KoComPtr<IZANListData> zanListOf(IZANNode* node);

// A list operand and its item count; a value that is no list (the untyped Null) reads as an
// empty list.
struct ZANListSource {
    explicit ZANListSource(IZANNode* node);
    KoComPtr<IZANListData> list;
    int32_t count;
};

// Raises "The list of %s items is too large" when a list of count items may not be built
// (more than the engine's limit, call.maxListItems()).
void zanCheckListSize(const ZANCall& call, int64_t count);

// The result list, emptied; raises when the result value is no list.
KoComPtr<IZANListData> zanEmptiedResult(const ZANCall& call);

// Reading and filling lists as an item policy K reads them: through the lists' own class when
// they are exactly K's list class, else through the interface. A body is written once over the
// two readers (count, isNull, get) and the two sinks (reserve, add, addNull).
namespace zan_detail {

template <class K>
class TypedItems {
public:
    TypedItems() = default;
    explicit TypedItems(typename K::Class& list) : m_items(list.list().constData()), m_count(list.list().size()) {}
    int32_t count() const { return m_count; }
    bool isNull(int32_t i) const { return m_items[i] == nullptr; }
    // Item i, which is not null.
    const typename K::Item& get(int32_t i) const { return K::Class::ItemPolicy::cell(m_items[i]); }

private:
    void* const* m_items = nullptr;
    int32_t m_count = 0;
};

// count: the items counted when the body started (a list that is no list has none).
template <class K>
class InterfaceItems {
public:
    InterfaceItems(IZANListData* list, int32_t count) : m_list(list), m_count(list ? count : 0) {}
    int32_t count() const { return m_count; }
    bool isNull(int32_t i) const { return m_list->nullValues(i); }
    typename K::Item get(int32_t i) const { return K::get(m_list, i); }

private:
    IZANListData* m_list;
    int32_t m_count;
};

template <class K>
class TypedSink {
public:
    explicit TypedSink(typename K::Class& list) : m_list(list) {}
    void reserve(int64_t count) { m_list.reserveItems(static_cast<int32_t>(count)); }
    void add(const typename K::Item& value) { m_list.appendCell(value); }
    void addNull() { m_list.appendNull(); }

private:
    typename K::Class& m_list;
};

template <class K>
class InterfaceSink {
public:
    explicit InterfaceSink(IZANListData* list) : m_list(list) {}
    void reserve(int64_t) {}
    void add(const typename K::Item& value) { m_list->add(K::variant(value)); }
    void addNull() { m_list->add(QVariant()); }

private:
    IZANListData* m_list;
};

} // namespace zan_detail

// use(items) with the items of list (null: no list, no items).
template <class K, class Use>
decltype(auto) zanReadItems(IZANListData* list, Use use)
{
    if (auto* own = K::Class::exactly(list))
        return use(zan_detail::TypedItems<K>(*own));
    return use(zan_detail::InterfaceItems<K>(list, list ? list->count() : 0));
}

// use(out) with the result list, emptied.
template <class K, class Use>
void zanFillResult(const ZANCall& call, Use use)
{
    if (auto* own = K::Class::exactly(call.result())) {
        own->clear();
        zan_detail::TypedSink<K> out(*own);
        use(out);
        return;
    }
    const KoComPtr<IZANListData> list = zanEmptiedResult(call);
    zan_detail::InterfaceSink<K> out(list.get());
    use(out);
}

// use(items, out) with the items of source and the result list, emptied. The typed way needs
// both lists of K's class, and two lists: a result that is its own source is read as the
// interface reads it.
template <class K, class Use>
void zanFillFrom(const ZANCall& call, const ZANListSource& source, Use use)
{
    auto* in = K::Class::exactly(source.list.get());
    auto* own = K::Class::exactly(call.result());
    if (own && (in || !source.list) && static_cast<void*>(in) != static_cast<void*>(own)) {
        const zan_detail::TypedItems<K> items = in ? zan_detail::TypedItems<K>(*in) : zan_detail::TypedItems<K>();
        own->clear();
        zan_detail::TypedSink<K> out(*own);
        use(items, out);
        return;
    }
    const KoComPtr<IZANListData> list = zanEmptiedResult(call);
    zan_detail::InterfaceSink<K> out(list.get());
    use(zan_detail::InterfaceItems<K>(source.list.get(), source.count), out);
}
