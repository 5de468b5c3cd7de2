// The item policies of the list classes, and the Null list.
#include "ZANListData.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <functional>

namespace zanlist {

namespace {

// Subtracting the two tests leaves only the sign: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1 and 0
// gives 0. The cast relies on crLess, crEqual and crGreater having the values -1, 0 and 1.
CompareResult signOf(int value)
{
    return static_cast<CompareResult>((value > 0) - (value < 0));
}

// The item opens and closes with mark (and is more than the one mark).
bool isEnclosed(const KoString& item, QChar mark)
{
    // The length is tested first because front and back must not be called on an empty text.
    return item.size() >= 2 && item.front() == mark && item.back() == mark;
}

} // namespace

// Integer

KoString IntegerItem::text(int32_t c)
{
    return intToStr(c);
}

QVariant IntegerItem::parse(const KoString& item, const KoString&)
{
    return QVariant(int(strToInt(item)));
}

// Int64

KoString Int64Item::text(int64_t c)
{
    return int64ToStr(c);
}

QVariant Int64Item::parse(const KoString& item, const KoString&)
{
    // The cast picks QVariant's qlonglong constructor; where int64_t is long, the call would
    // otherwise be ambiguous.
    return QVariant(qlonglong(strToInt64(item, 10)));
}

// UInt64

KoString UInt64Item::text(uint64_t c)
{
    return uint64ToStr(c);
}

QVariant UInt64Item::parse(const KoString& item, const KoString&)
{
    return QVariant(qulonglong(strToUInt64(item)));
}

// GUID

KoString GUIDItem::text(const GUID& c)
{
    return GUIDToStr(c);
}

QVariant GUIDItem::parse(const KoString& item, const KoString&)
{
    return GUIDToVariant(strToGUID(item));
}

GUID GUIDItem::fromVariant(const QVariant& v)
{
    return variantToGUID(v);
}

QVariant GUIDItem::toVariant(const GUID& c)
{
    return GUIDToVariant(c);
}

CompareResult GUIDItem::compare(const GUID& a, const GUID& b)
{
    return signOf(compareGUID(a, b));
}

// Float

KoString FloatItem::text(double c)
{
    return floatToStr(c);
}

QVariant FloatItem::parse(const KoString& item, const KoString&)
{
    return QVariant(strToFloat(item));
}

// DateTime

KoString DateTimeItem::text(double c)
{
    return zanDateTimeQuote + dateTimeToChsStr(c) + zanDateTimeQuote;
}

QVariant DateTimeItem::parse(const KoString& item, const KoString& whole)
{
    if (!isEnclosed(item, zanDateTimeQuote))
        zanErrorFmt(getVUNi18nStr("Invalid date time list text[%s]"), whole);
    // Two marks with nothing between them give a null variant, which add turns into a null item.
    if (item.size() == 2)
        return QVariant();
    return QVariant(chsStrToDateTime(trim(item.mid(1, item.size() - 2))));
}

// String

QVariant StringItem::parse(const KoString& item, const KoString& whole)
{
    if (!isEnclosed(item, zanStringQuote))
        zanErrorFmt(getVUNi18nStr("Invalid string list text[%s]"), whole);
    return QVariant(dequotedStr(item, zanStringQuote));
}

CompareResult StringItem::compare(const KoString& a, const KoString& b)
{
    return signOf(compareStr(a, b));
}

// Must agree with indexKey: hasCell scans with equal at first and later searches the sorted keys,
// so a difference would change the answer between two identical questions.
bool StringItem::equal(const KoString& a, const KoString& b)
{
    return sameText(a, b);
}

// Boolean

KoString BooleanItem::text(bool c)
{
    return boolToStr(c, true);
}

QVariant BooleanItem::parse(const KoString& item, const KoString&)
{
    return QVariant(strToBool(item));
}

CompareResult BooleanItem::compare(bool a, bool b)
{
    return a == b ? crEqual : (a ? crGreater : crLess);
}

// Interface

void* InterfaceItem::newItem(IUnknown* c)
{
    // The item keeps its own reference, which freeItem gives back. c is not null here, because
    // appendCell stores a null pointer as a null item without calling newItem.
    c->AddRef();
    return c;
}

void InterfaceItem::freeItem(void* item)
{
    static_cast<IUnknown*>(item)->Release();
}

// Returns the pointer without adding a reference: add gets one through newItem, while a membership
// question only compares and must not keep one.
IUnknown* InterfaceItem::fromVariant(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<IUnknown*>())
        return v.value<IUnknown*>();
    if (v.userType() == QMetaType::LongLong)
        return reinterpret_cast<IUnknown*>(static_cast<intptr_t>(v.toLongLong()));
    zanError(getVUNi18nStr("Invalid data type"));
}

// The order follows addresses, so sorting the same objects in another run may arrange them
// differently.
CompareResult InterfaceItem::compare(IUnknown* a, IUnknown* b)
{
    // std::less gives pointers a total order.
    if (std::less<IUnknown*>()(a, b))
        return crLess;
    return a == b ? crEqual : crGreater;
}

} // namespace zanlist

// Null list

unsigned char CZANNullListData::dataType()
{
    return ZANDataTypes::NullList;
}

CZANCustomData* CZANNullListData::createNewData()
{
    return new CZANNullListData();
}

KoString CZANNullListData::asString()
{
    return KoString();
}

void CZANNullListData::add(const QVariant&)
{
    zanError(getVUNi18nStr("Value cannot be added to blank category"));
}

// False even for a null value, as there is no item, null or otherwise, to find.
bool CZANNullListData::valueExisted(const QVariant&)
{
    return false;
}

namespace zanlist {

CZANCustomListData* ownList(IZANListData* list)
{
    if (!list)
        return nullptr;
    // Dereferencing makes typeid report the object's dynamic type, which is why null is turned
    // away first. A class derived from one of these does not match, since it may override the
    // virtual operations.
    const std::type_info& type = typeid(*list);
    const bool own = type == typeid(CZANIntegerListData) || type == typeid(CZANFloatListData)
        || type == typeid(CZANStringListData) || type == typeid(CZANBooleanListData)
        || type == typeid(CZANDateTimeListData) || type == typeid(CZANInt64ListData)
        || type == typeid(CZANUInt64ListData) || type == typeid(CZANGUIDListData)
        || type == typeid(CZANInterfaceListData) || type == typeid(CZANNullListData);
    return own ? static_cast<CZANCustomListData*>(list) : nullptr;
}

namespace {

// Tries the classes in turn and, when none matches exactly, asks the virtual valueExisted. A
// CZANInt64ListData, for example, fails four tests and is answered by the fifth. The list must not
// be null, because that last call goes through it.
template <class List, class... Others>
bool hasValueOf(IZANListData* list, const QVariant& value)
{
    if (List* own = List::exactly(list))
        return own->hasValue(value, true);
    if constexpr (sizeof...(Others) > 0)
        return hasValueOf<Others...>(list, value);
    else
        return list->valueExisted(value);
}

} // namespace

bool hasValueIndexed(IZANListData* list, const QVariant& value)
{
    // GUID and Interface lists keep no index, so they are left to valueExisted.
    // CZANDateTimeListData needs its own entry although it derives from CZANFloatListData, because
    // exactly refuses derived classes.
    return hasValueOf<CZANIntegerListData, CZANStringListData, CZANFloatListData, CZANDateTimeListData,
                      CZANInt64ListData, CZANUInt64ListData, CZANBooleanListData>(list, value);
}

} // namespace zanlist
