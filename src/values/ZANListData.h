// The ten list value classes. All but the Null list are one template over an item policy that
// says what a cell holds and how it reads, writes, converts, compares and is found.
#pragma once

#include <zan/ZANCustomListData.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoText.h>

#include <QStringList>
#include <QVariantList>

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

// A cell allocated on its own and owned by the list.
template <class T>
struct HeapCell {
    using Cell = T;
    static void* newItem(const T& value) { return new T(value); }
    static const T& cell(const void* item) { return *static_cast<const T*>(item); }
    static void freeItem(void* item) { delete static_cast<T*>(item); }
    // Whether a converted value is stored as a null item.
    static bool isNullCell(const T&) { return false; }
};

// A number cell: sorted as a double within 1e-12, read by floatValues as a double.
template <class T>
struct NumberCell : HeapCell<T> {
    static CompareResult compare(T a, T b)
    {
        return static_cast<CompareResult>(compareValue(static_cast<double>(a), static_cast<double>(b), 1e-12));
    }
    static double toFloat(T c) { return static_cast<double>(c); }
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
};

} // namespace zanlist

// A list whose items are described by Policy. Derived is the concrete class (created by
// createNewData); Base is CZANCustomListData or the list class Derived specialises.
template <class Derived, class Policy, class Base = CZANCustomListData>
class CZANTypedListData : public Base {
    using P = Policy;
    using Cell = typename P::Cell;
    static constexpr bool hasText = (P::getters & zanlist::answersString) != 0;
    static constexpr bool answers(unsigned getter) { return (P::getters & getter) != 0; }
    static constexpr bool aggregates(unsigned getter) { return (P::aggregates & getter) != 0; }

public:
    CZANTypedListData() = default;
    // Frees the cells here, while the policy of this class is still the one that frees them.
    ~CZANTypedListData() override { this->clear(); }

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
                    this->doAdd(nullptr);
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
        if (value.isNull()) {
            this->doAdd(nullptr);
            return;
        }
        const Cell cell = P::fromVariant(value);
        this->doAdd(P::isNullCell(cell) ? nullptr : P::newItem(cell));
    }

    bool valueExisted(const QVariant& value) override
    {
        if (value.isNull()) {
            if constexpr (P::findsNull)
                return this->list().contains(nullptr);
            else
                return false;
        }
        if (!P::accepts(value))
            return false;
        const Cell wanted = P::fromVariant(value);
        for (void* item : qAsConst(this->list())) {
            if (item && P::equal(P::cell(item), wanted))
                return true;
        }
        return false;
    }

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

    // Own operations

    void Delete(int32_t index) override
    {
        if (index < 0 || index >= this->count())
            return;
        if (void* item = this->list()[index])
            P::freeItem(item);
        this->list().remove(index);
    }

    void doCopyFrom(CZANCustomListData* source, int32_t index) override
    {
        if (!P::copiesWithoutNullTest && source->nullValues(index))
            this->doAdd(nullptr);
        else
            this->doAdd(P::copyItem(source, index));
    }

    void freeItemMem() override
    {
        for (void*& item : this->list()) {
            if (item)
                P::freeItem(item);
            item = nullptr;
        }
    }

    CompareResult doSortCompare(void* item1, void* item2) override
    {
        CompareResult result = crEqual;
        if (this->compareNulls(item1, item2, result))
            return result;
        return P::compare(P::cell(item1), P::cell(item2));
    }

private:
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

    template <class Visit>
    void forEachCell(Visit visit)
    {
        for (void* item : qAsConst(this->list())) {
            if (item)
                visit(P::cell(item));
        }
    }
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
// toVariant, copyItem (a new owned item from the source's getter of this kind), compare (two
// non-null cells, for sort), and the to... conversions of the getters it answers.

struct IntegerItem : NumberCell<int32_t>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::IntegerList;
    static constexpr unsigned getters = answersInteger | answersInt64 | answersUInt64 | answersFloat | answersString;
    static constexpr unsigned aggregates = sumsInteger | sumsInt64 | sumsUInt64;
    static constexpr const char* nullText = "NullInteger";
    static KoString text(int32_t c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static int32_t fromVariant(const QVariant& v) { return v.toInt(); }
    static QVariant toVariant(int32_t c) { return QVariant(int(c)); }
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->integerValues(index)); }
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
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->int64Values(index)); }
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
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->uint64Values(index)); }
    static uint64_t toUInt64(uint64_t c) { return c; }
};

struct GUIDItem : HeapCell<GUID>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::GUIDList;
    static constexpr unsigned getters = answersGUID | answersString;
    static constexpr unsigned aggregates = lastGUID;
    static constexpr const char* nullText = "NullGUID";
    static KoString text(const GUID& c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static GUID fromVariant(const QVariant& v);
    static QVariant toVariant(const GUID& c);
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->GUIDValues(index)); }
    static CompareResult compare(const GUID& a, const GUID& b);
};

struct FloatItem : NumberCell<double>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::FloatList;
    static constexpr unsigned getters = answersFloat | answersString;
    static constexpr unsigned aggregates = sumsFloat;
    static constexpr const char* nullText = "NullFloat";
    static KoString text(double c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static double fromVariant(const QVariant& v) { return v.toDouble(); }
    static QVariant toVariant(double c) { return QVariant(c); }
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->floatValues(index)); }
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
struct StringItem : HeapCell<KoString>, ItemDefaults {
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
    static void* copyItem(CZANCustomListData* source, int32_t index);
    static CompareResult compare(const KoString& a, const KoString& b);
    // Ignoring case.
    static bool equal(const KoString& a, const KoString& b);
};

struct BooleanItem : HeapCell<bool>, ItemDefaults {
    static constexpr unsigned char typeId = ZANDataTypes::BooleanList;
    static constexpr unsigned getters = answersBoolean | answersString;
    static constexpr const char* nullText = "NullBoolean";
    static KoString text(bool c);
    static QVariant parse(const KoString& item, const KoString& whole);
    static bool fromVariant(const QVariant& v) { return v.toBool(); }
    static QVariant toVariant(bool c) { return QVariant(c); }
    static void* copyItem(CZANCustomListData* source, int32_t index) { return newItem(source->booleanValues(index)); }
    // false before true.
    static CompareResult compare(bool a, bool b);
};

// The item pointer is the interface pointer itself, holding one reference. No text form.
struct InterfaceItem : ItemDefaults {
    using Cell = IUnknown*;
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
