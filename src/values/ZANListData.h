// The ten list value classes. All but the Null list are one template over an item policy that
// says what a cell holds and how it reads, writes, converts, compares and is found.
#pragma once

#include "ZANListCells.h"
#include "ZANValueFlags.h"

#include <zan/ZANCustomListData.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoText.h>

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace zanlist {

// The typed getters a list class answers; every other one raises the unsupported-operation
// error. A class that answers stringValues also has a text and a variant form.
enum Getters : unsigned {
    answersInteger = 1u << 0,
    answersInt64 = 1u << 1,
    answersUInt64 = 1u << 2,
    answersGUID = 1u << 3,
    answersFloat = 1u << 4,
    answersString = 1u << 5,
    answersBoolean = 1u << 6,
    answersInterface = 1u << 7,
};

// The value-level getters that aggregate the items.
enum Aggregates : unsigned {
    sumsInteger = 1u << 0, // asInteger wraps at 32 bits, asFloat is asInteger as double
    sumsInt64 = 1u << 1,
    sumsUInt64 = 1u << 2,
    sumsFloat = 1u << 3, // asFloat adds floatValues in item order
    lastGUID = 1u << 4,  // asGUID is the last non-null item
};

// A cell kept in the list's blocks (ZANListCells.h).
template <class T>
struct BlockCell {
    using Cell = T;
    static constexpr bool inBlocks = true;
    static const T& cell(const void* item) { return *static_cast<const T*>(item); }
    // Whether a converted value is stored as a null item.
    static bool isNullCell(const T&) { return false; }
};

// A number cell: sorted as a double within 1e-12, read by floatValues as a double. Integers
// converted to doubles are equal within 1e-12 only when they are the same double, so they
// are ordered by their doubles alone.
template <class T>
struct NumberCell : BlockCell<T> {
    static CompareResult compare(T a, T b)
    {
        if constexpr (std::is_integral_v<T>) {
            const double x = static_cast<double>(a);
            const double y = static_cast<double>(b);
            return x < y ? crLess : (y < x ? crGreater : crEqual);
        } else {
            return static_cast<CompareResult>(compareValue(a, b, 1e-12));
        }
    }
    static double toFloat(T c) { return static_cast<double>(c); }
    // Membership compares exactly: a number is its own key (a NaN is never found).
    using Key = T;
    static Key indexKey(T c) { return c; }
    static bool isKey(T c)
    {
        if constexpr (std::is_floating_point_v<T>)
            return !std::isnan(c);
        else
            return true;
    }
};

// What most policies share; each policy overrides what differs.
struct ItemDefaults {
    static constexpr unsigned aggregates = 0;
    // The name in the error of an asFloat the class refuses.
    static constexpr const char* asFloatName = "asFloat";
    // A null value given to valueExisted finds a null item.
    static constexpr bool findsNull = true;
    // An empty item in the text form is a null item (else the policy's parse judges it).
    static constexpr bool emptyItemIsNull = true;
    // The text form quotes each item's text with apostrophes.
    static constexpr bool quotesText = false;
    // Copying reads the source's text without testing for a null item first.
    static constexpr bool copiesWithoutNullTest = false;
    // stringValues of a null item.
    static constexpr const char* nullString = "";
    // A null item in asVariant.
    static QVariant nullElement() { return QVariant(); }
    // Whether valueExisted may look for value at all (a value the item type cannot hold is in
    // no list of it).
    static bool accepts(const QVariant&) { return true; }
    // Membership: exact equality (no tolerance for doubles, identity for pointers).
    template <class T>
    static bool equal(const T& a, const T& b)
    {
        return a == b;
    }
    // Membership may go through a sorted copy of the items' keys (Key, indexKey, isKey): equal
    // answers whether two cells have the same key.
    static constexpr bool indexed = true;
    // compare is a strict weak order: equal is an equivalence (no tolerance chains, no NaN).
    static constexpr bool weakOrder = true;
};

// A list's membership index: the keys of its non-null items, sorted, and whether it holds a
// null item, as they were when the items had the version, storage and count recorded; or, not
// yet built, the record that the items were asked about once in that state.
template <class Key>
struct MembershipIndex {
    uint64_t version = 0;
    const void* storage = nullptr;
    int32_t count = 0;
    bool built = false;
    bool hasNull = false;
    std::vector<Key> keys;
};

// A policy without cells of its own has no store; one without an index no index.
struct NoCells {};

template <class P, bool = P::indexed>
struct IndexOf {
    using type = NoCells;
};
template <class P>
struct IndexOf<P, true> {
    using type = MembershipIndex<typename P::Key>;
};

} // namespace zanlist

// A list whose items are described by Policy. Derived is the concrete class (created by
// createNewData); Base is CZANCustomListData or the list class Derived specialises.
//
// Besides the interface, the class offers the engine's own code typed access: the cells read
// without a virtual call or a variant, items appended and copied in runs, a typed sort and a
// membership index. Code that reaches a list through these must first make sure the object is
// exactly of the class (exactly()): a class derived from it may have changed what the virtual
// operations do.
template <class Derived, class Policy, class Base = CZANCustomListData>
class CZANTypedListData : public Base {
    using P = Policy;
    static constexpr bool hasText = (P::getters & zanlist::answersString) != 0;
    static constexpr bool answers(unsigned getter) { return (P::getters & getter) != 0; }
    static constexpr bool aggregates(unsigned getter) { return (P::aggregates & getter) != 0; }

public:
    using Cell = typename P::Cell;
    using ItemPolicy = P;
    // Cells copied by value: a run of items is made, copied and sorted as plain values.
    static constexpr bool plainCells = P::inBlocks && std::is_trivially_copyable_v<Cell>;

    CZANTypedListData() = default;
    // Frees the cells here, while the policy of this class is still the one that frees them.
    ~CZANTypedListData() override { this->clear(); }

    // The value as this very class (not one derived from it), or null.
    template <class Value>
    static Derived* exactly(Value* value)
    {
        return value && typeid(*value) == typeid(Derived) ? static_cast<Derived*>(value) : nullptr;
    }

    unsigned char dataType() override { return P::typeId; }
    CZANCustomData* createNewData() override { return new Derived(); }
    bool isInterface() override { return answers(zanlist::answersInterface); }

    // Text form: the item texts joined by ", ", no brackets.
    KoString asString() override
    {
        if constexpr (hasText) {
            QStringList parts;
            parts.reserve(this->list().size());
            for (void* item : qAsConst(this->list()))
                parts.append(item ? listText(P::cell(item)) : QString::fromLatin1(P::nullText));
            return parts.join(QStringLiteral(", "));
        } else {
            return CZANCustomData::asString();
        }
    }

    // Reads what asString writes; the items read before a bad one stay.
    void setAsString(const KoString& text) override
    {
        if constexpr (hasText) {
            this->clear();
            const KoString s = trim(text);
            int32_t start = 0;
            int32_t end = 0;
            while (start < s.size()) {
                const KoString item = readListConstItem(s, start, end, 1);
                start = end + 1;
                if ((P::emptyItemIsNull && item.isEmpty()) || isNullKeyword(item))
                    appendNull();
                else
                    add(P::parse(item, text));
            }
        } else {
            CZANCustomData::setAsString(text);
        }
    }

    KoVariant asVariant() override
    {
        if constexpr (hasText) {
            QVariantList elements;
            elements.reserve(this->list().size());
            for (void* item : qAsConst(this->list()))
                elements.append(item ? P::toVariant(P::cell(item)) : P::nullElement());
            return QVariant(elements);
        } else {
            return CZANCustomData::asVariant();
        }
    }

    void setAsVariant(const KoVariant& value) override
    {
        if constexpr (hasText) {
            this->clear();
            if (value.isNull())
                return;
            const QVariantList elements = value.toList();
            reserveItems(elements.size());
            for (const QVariant& element : elements)
                add(element);
        } else {
            CZANCustomData::setAsVariant(value);
        }
    }

    // Aggregates; null items are skipped, an empty list gives 0.
    int32_t asInteger() override
    {
        if constexpr (aggregates(zanlist::sumsInteger))
            return static_cast<int32_t>(sum<uint32_t>([](const Cell& c) { return P::toInteger(c); }));
        else
            return CZANCustomData::asInteger();
    }

    int64_t asInt64() override
    {
        if constexpr (aggregates(zanlist::sumsInt64))
            return static_cast<int64_t>(sum<uint64_t>([](const Cell& c) { return P::toInt64(c); }));
        else
            return CZANCustomData::asInt64();
    }

    uint64_t asUInt64() override
    {
        if constexpr (aggregates(zanlist::sumsUInt64))
            return sum<uint64_t>([](const Cell& c) { return P::toUInt64(c); });
        else
            return CZANCustomData::asUInt64();
    }

    double asFloat() override
    {
        if constexpr (aggregates(zanlist::sumsInteger)) {
            return static_cast<double>(asInteger());
        } else if constexpr (aggregates(zanlist::sumsFloat)) {
            return sum<double>([](const Cell& c) { return P::toFloat(c); });
        } else {
            this->notImplemented(P::asFloatName);
        }
    }

    GUID asGUID() override
    {
        if constexpr (aggregates(zanlist::lastGUID)) {
            GUID last = nullGUID();
            forEachCell([&](const Cell& c) { last = c; });
            return last;
        } else {
            return CZANCustomData::asGUID();
        }
    }

    // IZANListData

    void add(const QVariant& value) override
    {
        if (value.isNull())
            appendNull();
        else
            appendCell(P::fromVariant(value));
    }

    bool valueExisted(const QVariant& value) override { return hasValue(value, false); }

    int32_t integerValues(int32_t index) override
    {
        if constexpr (answers(zanlist::answersInteger))
            return read(index, 0, [](const Cell& c) { return P::toInteger(c); });
        else
            return CZANCustomListData::integerValues(index);
    }

    int64_t int64Values(int32_t index) override
    {
        if constexpr (answers(zanlist::answersInt64))
            return read(index, int64_t(0), [](const Cell& c) { return P::toInt64(c); });
        else
            return CZANCustomListData::int64Values(index);
    }

    uint64_t uint64Values(int32_t index) override
    {
        if constexpr (answers(zanlist::answersUInt64))
            return read(index, uint64_t(0), [](const Cell& c) { return P::toUInt64(c); });
        else
            return CZANCustomListData::uint64Values(index);
    }

    GUID GUIDValues(int32_t index) override
    {
        if constexpr (answers(zanlist::answersGUID))
            return read(index, nullGUID(), [](const Cell& c) { return GUID(c); });
        else
            return CZANCustomListData::GUIDValues(index);
    }

    double floatValues(int32_t index) override
    {
        if constexpr (answers(zanlist::answersFloat))
            return read(index, 0.0, [](const Cell& c) { return P::toFloat(c); });
        else
            return CZANCustomListData::floatValues(index);
    }

    KoString stringValues(int32_t index) override
    {
        if constexpr (hasText)
            return read(index, QString::fromLatin1(P::nullString), [](const Cell& c) { return P::text(c); });
        else
            return CZANCustomListData::stringValues(index);
    }

    bool booleanValues(int32_t index) override
    {
        if constexpr (answers(zanlist::answersBoolean))
            return read(index, false, [](const Cell& c) { return bool(c); });
        else
            return CZANCustomListData::booleanValues(index);
    }

    IUnknown* interfaceValues(int32_t index) override
    {
        if constexpr (answers(zanlist::answersInterface)) {
            IUnknown* pointer = read(index, static_cast<IUnknown*>(nullptr), [](const Cell& c) { return c; });
            if (pointer)
                pointer->AddRef();
            return pointer;
        } else {
            return CZANCustomListData::interfaceValues(index);
        }
    }

    // A null item gives the variant of the type's zero.
    QVariant values(int32_t index) override
    {
        return read(index, P::toVariant(Cell{}), [](const Cell& c) { return P::toVariant(c); });
    }

    // The items in the order of the list's comparison, through the typed comparison when
    // doSortCompare is this class's own, with the order a stable sort gives: items that compare
    // equal keep their order. The cells' values are sorted beside their item pointers (a text's
    // copy shares its characters), so that comparing reads no cell. Where the comparison is a
    // strict weak order, equal items are told apart by their positions and any sort gives that
    // one order; Floats compare within a tolerance, which is no such order, and take the same
    // merge sort as the base, whose outcome then depends on the comparisons it makes.
    void sort(bool ascending) override
    {
        if (!exactly(this)) {
            CZANCustomListData::sort(ascending);
            return;
        }
        KOLVector<void*>& items = this->list();
        if (items.size() < 2)
            return;
        const CompareResult before = ascending ? crLess : crGreater;
        if constexpr (P::inBlocks) {
            struct Entry {
                Cell value;
                void* item;
                int32_t position;
            };
            std::vector<Entry> entries(static_cast<size_t>(items.size()));
            for (size_t i = 0; i < entries.size(); ++i) {
                void* item = items.at(static_cast<int>(i));
                entries[i] = {item ? P::cell(item) : Cell{}, item, static_cast<int32_t>(i)};
            }
            if constexpr (P::weakOrder) {
                std::sort(entries.begin(), entries.end(), [before](const Entry& a, const Entry& b) {
                    const CompareResult r = order(a.item, a.value, b.item, b.value);
                    return r == crEqual ? a.position < b.position : r == before;
                });
            } else {
                std::stable_sort(entries.begin(), entries.end(), [before](const Entry& a, const Entry& b) {
                    return order(a.item, a.value, b.item, b.value) == before;
                });
            }
            void** out = items.data();
            for (size_t i = 0; i < entries.size(); ++i)
                out[i] = entries[i].item;
        } else {
            std::stable_sort(items.begin(), items.end(), [before](const void* a, const void* b) {
                return doSortCompareOf(a, b) == before;
            });
        }
        ++m_version;
    }

    // Appends count items of source from start on. From a list of this very class into one,
    // the cells are copied as they are, in one run (a copy of an item of the list's own kind is
    // the same cell); anything else goes item by item through doCopyFrom.
    void copyObjFrom(CZANCustomListData* source, int32_t start, int32_t count) override
    {
        if constexpr (P::inBlocks) {
            if (exactly(this) && exactly(source)) {
                // The source's items as they were: copying a list into itself appends its
                // items once.
                const KOLVector<void*> items = source->list();
                const int32_t from = std::max(start, 0);
                const int32_t available = items.size() - from;
                const int32_t n = count < 0 ? available : std::min(count, available);
                if (items.isEmpty() || count == 0 || n <= 0)
                    return;
                void* const* in = items.constData() + from;
                if constexpr (plainCells) {
                    appendCells(n, [in](int32_t i, Cell& cell) {
                        if (!in[i])
                            return false;
                        cell = P::cell(in[i]);
                        return true;
                    });
                } else {
                    reserveItems(n);
                    for (int32_t i = 0; i < n; ++i)
                        in[i] ? appendCell(P::cell(in[i])) : appendNull();
                }
                return;
            }
        }
        CZANCustomListData::copyObjFrom(source, start, count);
    }

    // Own operations

    void Delete(int32_t index) override
    {
        if (index < 0 || index >= this->count())
            return;
        if (void* item = this->list()[index])
            freeItem(item);
        this->list().remove(index);
        ++m_version;
    }

    void doCopyFrom(CZANCustomListData* source, int32_t index) override
    {
        if (!P::copiesWithoutNullTest && source->nullValues(index))
            appendNull();
        else if constexpr (P::inBlocks)
            appendCell(P::copyValue(source, index));
        else
            appendItem(P::copyItem(source, index));
    }

    void freeItemMem() override
    {
        KOLVector<void*>& items = this->list();
        ++m_version;
        if (items.isEmpty())
            return;
        void** first = items.data();
        void** last = first + items.size();
        if constexpr (P::inBlocks) {
            m_cells.giveAll(first, last);
            std::fill(first, last, nullptr);
        } else {
            for (void** item = first; item != last; ++item) {
                if (*item)
                    P::freeItem(*item);
                *item = nullptr;
            }
        }
    }

    CompareResult doSortCompare(void* item1, void* item2) override { return doSortCompareOf(item1, item2); }

    // As the base's clear (the cells freed, the list made null, the vector emptied), without
    // writing null into the positions that are dropped next.
    void clear() override
    {
        if constexpr (P::inBlocks) {
            if (exactly(this)) {
                KOLVector<void*>& items = this->list();
                ++m_version;
                m_cells.giveAll(items.constData(), items.constData() + items.size());
                this->setIsNull(true);
                items.clear();
                return;
            }
        }
        CZANCustomListData::clear();
    }

    // The typed access of the engine's own code (on an object that is exactly of this class).

    // Calls visit(cell) for each non-null item in order.
    template <class Visit>
    void forEachCell(Visit visit)
    {
        for (const void* item : qAsConst(this->list())) {
            if (item)
                visit(P::cell(item));
        }
    }

    // Appends one item holding cell (a null item where the policy stores that cell as null).
    void appendCell(const Cell& cell) { appendItem(P::isNullCell(cell) ? nullptr : newItem(cell)); }
    void appendNull() { appendItem(nullptr); }

    // Room for count more items, their cells side by side.
    void reserveItems(int32_t count)
    {
        if (count <= 0)
            return;
        growVector(int64_t(this->list().size()) + count);
        if constexpr (P::inBlocks)
            m_cells.reserve(static_cast<size_t>(count));
    }

    // Appends count items at once, their cells side by side in one run: make(i, cell) writes the
    // cell of item i and answers whether it is an item (false: a null item).
    template <class Make>
    void appendCells(int32_t count, Make make)
    {
        static_assert(plainCells, "cells made in runs are plain values");
        if (count <= 0)
            return;
        KOLVector<void*>& items = this->list();
        const int32_t start = items.size();
        growVector(int64_t(start) + count);
        Cell* run = m_cells.takeRun(static_cast<size_t>(count));
        items.resize(start + count);
        void** out = items.data() + start;
        int32_t used = 0;
        for (int32_t i = 0; i < count; ++i) {
            Cell* cell = run + used;
            const bool made = make(i, *cell);
            out[i] = made ? cell : nullptr;
            used += made ? 1 : 0;
        }
        if (used < count)
            m_cells.unused(static_cast<size_t>(count - used));
        markAdded();
    }

    // valueExisted's answer. With indexed, through a sorted copy of the items' keys, made at the
    // second such question about the same items (the first is answered by the search, which
    // costs less than making the copy) and kept while the items stay as the list's own
    // operations leave them (a host that writes into the item vector or into cells itself must
    // not ask this way); short lists are searched item by item all the same.
    bool hasValue(const QVariant& value, bool indexed)
    {
        if (value.isNull()) {
            if constexpr (P::findsNull) {
                if constexpr (P::indexed) {
                    if (const auto* index = indexed ? currentIndex() : nullptr)
                        return index->hasNull;
                }
                return this->list().contains(nullptr);
            } else {
                return false;
            }
        }
        if (!P::accepts(value))
            return false;
        return hasCell(P::fromVariant(value), indexed);
    }

    // Whether a non-null item equals wanted (a value as valueExisted converts it).
    bool hasCell(const Cell& wanted, bool indexed)
    {
        if constexpr (P::indexed) {
            if (const auto* index = indexed ? currentIndex() : nullptr) {
                if (!P::isKey(wanted))
                    return false;
                return std::binary_search(index->keys.begin(), index->keys.end(), P::indexKey(wanted));
            }
        }
        for (const void* item : qAsConst(this->list())) {
            if (item && P::equal(P::cell(item), wanted))
                return true;
        }
        return false;
    }

private:
    // Below this many items a membership question is a plain search.
    static constexpr int indexedFrom = 32;

    static KoString listText(const Cell& c)
    {
        if constexpr (P::quotesText)
            return quotedStr(P::text(c), zanStringQuote);
        else
            return P::text(c);
    }

    // One of the null keywords, whichever type it names.
    static bool isNullKeyword(const KoString& item)
    {
        return item.size() >= 4
            && (isNullConst(item) || isNullIntegerConst(item) || isNullInt64Const(item) || isNullUInt64Const(item)
                || isNullGUIDConst(item) || isNullFloatConst(item) || isNullBooleanConst(item)
                || isNullDateTimeConst(item) || isNullStringConst(item));
    }

    // The order of two items: null items first, then by the policy's comparison.
    static CompareResult order(const void* item1, const Cell& cell1, const void* item2, const Cell& cell2)
    {
        if (item1 && item2)
            return P::compare(cell1, cell2);
        return item1 == item2 ? crEqual : (item1 ? crGreater : crLess);
    }
    static CompareResult doSortCompareOf(const void* item1, const void* item2)
    {
        if (item1 && item2)
            return P::compare(P::cell(item1), P::cell(item2));
        return item1 == item2 ? crEqual : (item1 ? crGreater : crLess);
    }

    void* newItem(const Cell& cell)
    {
        if constexpr (P::inBlocks)
            return new (m_cells.take()) Cell(cell);
        else
            return P::newItem(cell);
    }
    void freeItem(void* item)
    {
        if constexpr (P::inBlocks)
            m_cells.give(item);
        else
            P::freeItem(item);
    }

    // As doAdd: the item appended, the list assigned, not null and valid.
    void appendItem(void* item)
    {
        this->list().append(item);
        markAdded();
    }
    // The flags of an add: set directly on this very class, whose flag setters are the value
    // base's, else through the setters a derived class may have overridden.
    void markAdded()
    {
        if (exactly(this)) {
            ZANPlanAccess::markSet(*this);
        } else {
            this->setIsAssigned(true);
            this->setIsNull(false);
            this->setIsInvalid(false);
        }
        ++m_version;
    }

    // Capacity for size items: exactly that for an empty vector (a list made in one go), else
    // at least twice the present capacity, so that runs appended one after another cost
    // linear time.
    void growVector(int64_t size)
    {
        KOLVector<void*>& items = this->list();
        if (items.capacity() >= size)
            return;
        if (size > INT32_MAX)
            throw std::bad_alloc();
        const int wanted = static_cast<int>(size);
        items.reserve(items.isEmpty() ? wanted : std::max(wanted, static_cast<int>(std::min<int64_t>(2 * int64_t(items.capacity()), INT32_MAX))));
    }

    // The index of the items as they are, made now when they were asked about once before in
    // this state; null when they are to be searched (a short list, or a first question).
    auto* currentIndex()
    {
        using Index = typename zanlist::IndexOf<P>::type;
        const KOLVector<void*>& items = this->list();
        if (items.size() < indexedFrom)
            return static_cast<Index*>(nullptr);
        const bool same = m_index && m_index->version == m_version && m_index->storage == items.constData()
            && m_index->count == items.size();
        if (same && m_index->built)
            return m_index.get();
        if (!same) {
            auto asked = std::make_unique<Index>();
            asked->version = m_version;
            asked->storage = items.constData();
            asked->count = items.size();
            m_index = std::move(asked);
            return static_cast<Index*>(nullptr);
        }
        std::vector<typename P::Key> keys;
        keys.reserve(static_cast<size_t>(items.size()));
        bool hasNull = false;
        for (const void* item : items) {
            if (!item)
                hasNull = true;
            else if (P::isKey(P::cell(item)))
                keys.push_back(P::indexKey(P::cell(item)));
        }
        std::sort(keys.begin(), keys.end());
        m_index->keys = std::move(keys);
        m_index->hasNull = hasNull;
        m_index->built = true;
        return m_index.get();
    }

    // The item at index converted, or nullResult for a null item; raises for a bad index.
    template <class R, class Convert>
    R read(int32_t index, R nullResult, Convert convert)
    {
        const void* item = this->itemAt(index);
        return item ? R(convert(P::cell(item))) : nullResult;
    }

    // The sum of convert over the non-null items in item order, in type Sum: the unsigned types
    // wrap around.
    template <class Sum, class Convert>
    Sum sum(Convert convert)
    {
        Sum total = 0;
        forEachCell([&](const Cell& c) { total += static_cast<Sum>(convert(c)); });
        return total;
    }

    std::conditional_t<P::inBlocks, zanlist::CellStore<Cell>, zanlist::NoCells> m_cells;
    // Counts the changes of the items made through the list's operations.
    uint64_t m_version = 0;
    std::unique_ptr<typename zanlist::IndexOf<P>::type> m_index;
};

// The untyped empty list ([] in an expression): it has no items and refuses to take any.
class CZANNullListData : public CZANCustomListData {
public:
    unsigned char dataType() override;
    CZANCustomData* createNewData() override;
    KoString asString() override;
    // Raises "Value cannot be added to blank category".
    void add(const QVariant& value) override;
    bool valueExisted(const QVariant& value) override;
};

namespace zanlist {

// The policies, one per item kind. Each gives: typeId, getters, nullText (the text form of a
// null item), text (an item as stringValues gives it), parse (an item of the text form to the
// variant add takes), fromVariant (the cell add and valueExisted make from a variant),
// toVariant, copyValue (the cell of an item copied from the source's getter of this kind),
// compare (two non-null cells, for sort), the to... conversions of the getters it answers, and
// for membership through an index the key of a cell (Key, indexKey, isKey).

struct IntegerItem : NumberCell<int32_t>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::IntegerList;
    static constexpr unsigned getters = answersInteger | answersInt64 | answersUInt64 | answersFloat | answersString;
    static constexpr unsigned aggregates = sumsInteger | sumsInt64 | sumsUInt64;
    static constexpr const char* nullText = "NullInteger";
    static KoString text(int32_t c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static int32_t fromVariant(const QVariant& v) { return v.toInt(); }
    static QVariant toVariant(int32_t c) { return QVariant(int(c)); }
    static int32_t copyValue(CZANCustomListData* source, int32_t index) { return source->integerValues(index); }
    static int32_t toInteger(int32_t c) { return c; }
    static int64_t toInt64(int32_t c) { return c; }
    static uint64_t toUInt64(int32_t c) { return static_cast<uint64_t>(static_cast<int64_t>(c)); }
};

struct Int64Item : NumberCell<int64_t>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::Int64List;
    static constexpr unsigned getters = answersInt64 | answersFloat | answersString;
    static constexpr unsigned aggregates = sumsInt64 | sumsFloat;
    static constexpr const char* nullText = "NullInt64";
    static KoString text(int64_t c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static int64_t fromVariant(const QVariant& v) { return v.toLongLong(); }
    static QVariant toVariant(int64_t c) { return QVariant(qlonglong(c)); }
    static int64_t copyValue(CZANCustomListData* source, int32_t index) { return source->int64Values(index); }
    static int64_t toInt64(int64_t c) { return c; }
};

struct UInt64Item : NumberCell<uint64_t>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::UInt64List;
    // A negative number is no unsigned item (converted it would meet its two's complement).
    static bool accepts(const QVariant& value)
    {
        switch (static_cast<int>(value.type())) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::SChar:
            return value.toLongLong() >= 0;
        case QMetaType::Double:
        case QMetaType::Float:
            return value.toDouble() >= 0.0;
        default:
            return true;
        }
    }
    static constexpr unsigned getters = answersUInt64 | answersFloat | answersString;
    static constexpr unsigned aggregates = sumsUInt64 | sumsFloat;
    static constexpr const char* nullText = "NullUInt64";
    static KoString text(uint64_t c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static uint64_t fromVariant(const QVariant& v) { return v.toULongLong(); }
    static QVariant toVariant(uint64_t c) { return QVariant(qulonglong(c)); }
    static uint64_t copyValue(CZANCustomListData* source, int32_t index) { return source->uint64Values(index); }
    static uint64_t toUInt64(uint64_t c) { return c; }
};

struct GUIDItem : BlockCell<GUID>, ItemDefaults {
    // No membership operator takes GUID lists.
    static constexpr bool indexed = false;
    static constexpr unsigned char typeId = ZANDataTypes::GUIDList;
    static constexpr unsigned getters = answersGUID | answersString;
    static constexpr unsigned aggregates = lastGUID;
    static constexpr const char* nullText = "NullGUID";
    static KoString text(const GUID& c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static GUID fromVariant(const QVariant& v);
    static QVariant toVariant(const GUID& c);
    static GUID copyValue(CZANCustomListData* source, int32_t index) { return source->GUIDValues(index); }
    static CompareResult compare(const GUID& a, const GUID& b);
};

struct FloatItem : NumberCell<double>, ItemDefaults {
    // Equal within 1e-12, and a NaN is greater than anything and anything greater than it.
    static constexpr bool weakOrder = false;
    static constexpr unsigned char typeId = ZANDataTypes::FloatList;
    static constexpr unsigned getters = answersFloat | answersString;
    static constexpr unsigned aggregates = sumsFloat;
    static constexpr const char* nullText = "NullFloat";
    static KoString text(double c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static double fromVariant(const QVariant& v) { return v.toDouble(); }
    static QVariant toVariant(double c) { return QVariant(c); }
    static double copyValue(CZANCustomListData* source, int32_t index) { return source->floatValues(index); }
};

// Date-time numbers in the Float list's cells; the text form puts them in quotation marks.
struct DateTimeItem : FloatItem {
    static constexpr unsigned char typeId = ZANDataTypes::DateTimeList;
    static constexpr unsigned aggregates = 0;
    static constexpr const char* asFloatName = "GetAsFloat";
    static constexpr bool emptyItemIsNull = false;
    static constexpr const char* nullText = "NullDateTime";
    static constexpr const char* nullString = "\"\"";
    static KoString text(double c);
    static QVariant parse(const KoString& item, const KoString& whole);
};

// Text items are never empty: the empty text is stored as a null item.
struct StringItem : BlockCell<KoString>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::StringList;
    static constexpr unsigned getters = answersString;
    static constexpr bool findsNull = false;
    static constexpr bool emptyItemIsNull = false;
    static constexpr bool quotesText = true;
    static constexpr bool copiesWithoutNullTest = true;
    static constexpr const char* nullText = "''";
    static bool isNullCell(const KoString& c) { return c.isEmpty(); }
    static KoString text(const KoString& c) { return c; }
    static QVariant parse(const KoString& item, const KoString& whole);
    static KoString fromVariant(const QVariant& v) { return v.toString(); }
    // The empty text as a string variant, not a null one.
    static QVariant toVariant(const KoString& c) { return QVariant(c.isEmpty() ? QStringLiteral("") : c); }
    static QVariant nullElement() { return toVariant(KoString()); }
    // The source's text, without a null test: an empty text is a null item.
    static KoString copyValue(CZANCustomListData* source, int32_t index) { return source->stringValues(index); }
    static CompareResult compare(const KoString& a, const KoString& b);
    // Ignoring case: the texts are equal upper-cased (sameText).
    static bool equal(const KoString& a, const KoString& b);
    // The key membership compares, which equal compares: the upper-cased text.
    using Key = KoString;
    static Key indexKey(const KoString& c) { return c.toUpper(); }
    static bool isKey(const KoString&) { return true; }
};

struct BooleanItem : BlockCell<bool>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::BooleanList;
    static constexpr unsigned getters = answersBoolean | answersString;
    static constexpr const char* nullText = "NullBoolean";
    static KoString text(bool c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static bool fromVariant(const QVariant& v) { return v.toBool(); }
    static QVariant toVariant(bool c) { return QVariant(c); }
    static bool copyValue(CZANCustomListData* source, int32_t index) { return source->booleanValues(index); }
    // false before true.
    static CompareResult compare(bool a, bool b);
    using Key = bool;
    static Key indexKey(bool c) { return c; }
    static bool isKey(bool) { return true; }
};

// The item pointer is the interface pointer itself, holding one reference. No text form.
struct InterfaceItem : ItemDefaults {
    using Cell = IUnknown*;
    static constexpr bool inBlocks = false;
    static constexpr bool indexed = false;
    static constexpr unsigned char typeId = ZANDataTypes::InterfaceList;
    static constexpr unsigned getters = answersInterface;
    static void* newItem(IUnknown* c);
    static IUnknown* cell(const void* item) { return static_cast<IUnknown*>(const_cast<void*>(item)); }
    static void freeItem(void* item);
    static bool isNullCell(IUnknown* c) { return c == nullptr; }
    // An IUnknown* variant or a qlonglong holding the pointer; raises "Invalid data type" for
    // any other.
    static IUnknown* fromVariant(const QVariant& v);
    static QVariant toVariant(IUnknown* c) { return QVariant::fromValue(c); }
    // interfaceValues has added the reference the item keeps.
    static void* copyItem(CZANCustomListData* source, int32_t index) { return source->interfaceValues(index); }
    // By pointer value.
    static CompareResult compare(IUnknown* a, IUnknown* b);
};

} // namespace zanlist

class CZANIntegerListData : public CZANTypedListData<CZANIntegerListData, zanlist::IntegerItem> {};
class CZANInt64ListData : public CZANTypedListData<CZANInt64ListData, zanlist::Int64Item> {};
class CZANUInt64ListData : public CZANTypedListData<CZANUInt64ListData, zanlist::UInt64Item> {};
class CZANGUIDListData : public CZANTypedListData<CZANGUIDListData, zanlist::GUIDItem> {};
class CZANFloatListData : public CZANTypedListData<CZANFloatListData, zanlist::FloatItem> {};
class CZANDateTimeListData
    : public CZANTypedListData<CZANDateTimeListData, zanlist::DateTimeItem, CZANFloatListData> {};
class CZANStringListData : public CZANTypedListData<CZANStringListData, zanlist::StringItem> {};
class CZANBooleanListData : public CZANTypedListData<CZANBooleanListData, zanlist::BooleanItem> {};
class CZANInterfaceListData : public CZANTypedListData<CZANInterfaceListData, zanlist::InterfaceItem> {};

namespace zanlist {

// The list as the base of its class when that class is exactly one of the engine's ten (whose
// item vector says everything: a null item is a null pointer), else null.
CZANCustomListData* ownList(IZANListData* list);

// valueExisted's answer for value, through the list's membership index when the list is
// exactly one of the engine's classes that keep one (CZANTypedListData::hasValue).
bool hasValueIndexed(IZANListData* list, const QVariant& value);

} // namespace zanlist
