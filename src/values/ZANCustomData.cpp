/*
 * Implements the base of the engine's values: flags for invalid, null, assigned and ANSI nulls,
 * plus default answers for the value interface. Typed accessors raise until a class overrides
 * them, while streaming and clearing do nothing. The variant conversions pick an accessor from
 * dataType, so a class reporting Integer, say, needs asInteger and setAsInteger. The guard and
 * mark functions bundle the flag work around reading and storing, in one form that calls the
 * virtual accessors and one that bypasses overrides.
 */
#include "ZANSmallObjects.h"
#include "ZANValueFlags.h"

#include <zan/ZANCustomData.h>
#include <zan/ZANException.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoStream.h>

CZANCustomData::CZANCustomData() = default;

CZANCustomData::CZANCustomData(const CZANCustomData& other)
    : KoInterfaceObject(other),
      IZANData(),
      m_isInvalid(other.m_isInvalid),
      m_isNull(other.m_isNull),
      m_isAssigned(other.m_isAssigned),
      m_ansiNulls(other.m_ansiNulls)
{
}

// Only the flags are copied. The KoInterfaceObject base is left alone, as its reference count
// belongs to this object's holders and not to its contents.
CZANCustomData& CZANCustomData::operator=(const CZANCustomData& other)
{
    m_isInvalid = other.m_isInvalid;
    m_isNull = other.m_isNull;
    m_isAssigned = other.m_isAssigned;
    m_ansiNulls = other.m_ansiNulls;
    return *this;
}

CZANCustomData::~CZANCustomData() = default;

void* CZANCustomData::operator new(std::size_t size)
{
    return zanAllocateSmall(size);
}

void CZANCustomData::operator delete(void* block, std::size_t size) noexcept
{
    zanFreeSmall(block, size);
}

KoResult CZANCustomData::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANData)
        return koAnswerInterface(static_cast<IZANData*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

// Answers null both for a null pointer and for an IZANData implemented outside this hierarchy, so
// assign rejects the two with one test.
CZANCustomData* CZANCustomData::fromInterface(IZANData* data)
{
    return dynamic_cast<CZANCustomData*>(data);
}

// The accessors that call this have no return statement after it, so it must raise and never come
// back.
void CZANCustomData::notImplemented(const char* method)
{
    zanErrorFmt(getVUNi18nStr("Fail to implement method[%s]"), QString::fromLatin1(method));
}

namespace {

// The flags as a value's virtual accessors answer them, and as CZANCustomData's own accessors
// do (bound directly: only for classes whose accessors are final).
struct VirtualFlags {
    static bool invalid(CZANCustomData& v) { return v.isInvalid(); }
    static bool assigned(CZANCustomData& v) { return v.isAssigned(); }
    static bool null(CZANCustomData& v) { return v.isNull(); }
    static void setInvalid(CZANCustomData& v, bool on) { v.setIsInvalid(on); }
    static void setAssigned(CZANCustomData& v, bool on) { v.setIsAssigned(on); }
    static void setNull(CZANCustomData& v, bool on) { v.setIsNull(on); }
};

// The qualified names switch virtual dispatch off, so an override in a derived class would be
// bypassed without any error.
struct OwnFlags {
    static bool invalid(CZANCustomData& v) { return v.CZANCustomData::isInvalid(); }
    static bool assigned(CZANCustomData& v) { return v.CZANCustomData::isAssigned(); }
    static bool null(CZANCustomData& v) { return v.CZANCustomData::isNull(); }
    static void setInvalid(CZANCustomData& v, bool on) { v.CZANCustomData::setIsInvalid(on); }
    static void setAssigned(CZANCustomData& v, bool on) { v.CZANCustomData::setIsAssigned(on); }
    static void setNull(CZANCustomData& v, bool on) { v.CZANCustomData::setIsNull(on); }
};

// Invalid is tested before unassigned, so a value that is both reports the first. True means there
// is a value to read; a value marked null passes both tests and gives false, with no exception.
template <class Flags>
bool guardRead(CZANCustomData& value)
{
    if (Flags::invalid(value))
        zanError(getVUNi18nStr("Data value invalid"));
    if (!Flags::assigned(value))
        zanError(getVUNi18nStr("Node is not assigned a value"));
    return !Flags::null(value);
}

// Ends valid, assigned and null as asked, whatever the flags were before. This class's setIsNull
// alone would do that, but an override reached through VirtualFlags need not touch the other
// flags.
template <class Flags>
void markSetTo(CZANCustomData& value, bool null)
{
    Flags::setInvalid(value, false);
    Flags::setAssigned(value, true);
    Flags::setNull(value, null);
}

} // namespace

bool CZANCustomData::guardRead()
{
    // The leading :: is needed: inside the class the plain name finds this member, which is no
    // template.
    return ::guardRead<VirtualFlags>(*this);
}

void CZANCustomData::markSet()
{
    markSetTo<VirtualFlags>(*this, false);
}

void CZANCustomData::markNullFromText()
{
    markSetTo<VirtualFlags>(*this, true);
}

bool zanGuardOwnFlags(CZANCustomData& value)
{
    return guardRead<OwnFlags>(value);
}

void zanMarkOwnSet(CZANCustomData& value)
{
    markSetTo<OwnFlags>(value, false);
}

void zanMarkOwnNullFromText(CZANCustomData& value)
{
    markSetTo<OwnFlags>(value, true);
}

void CZANCustomData::loadFromStream(QIODevice*) {}

void CZANCustomData::saveToStream(QIODevice*) {}

IUnknown* CZANCustomData::asInterfaceObj()
{
    notImplemented("asInterface");
}

// Copies the flags only; a derived class calls this and then copies its contents, as
// CZANCustomListData does. source must not be null, which assign has checked.
void CZANCustomData::assignObj(CZANCustomData* source)
{
    // Through the virtual readers, so that a class that fixes a flag (Null) passes its answer.
    m_isInvalid = source->isInvalid();
    m_isNull = source->isNull();
    m_isAssigned = source->isAssigned();
    m_ansiNulls = source->ansiNulls();
}

CZANCustomData* CZANCustomData::clone()
{
    return createNewData();
}

CZANCustomData* CZANCustomData::createNewData()
{
    zanError(QStringLiteral("CZANCustomData::createNewData 方法未实现"));
}

bool CZANCustomData::doCompareEqual(IZANData*)
{
    return false;
}

void CZANCustomData::assign(IZANData* source)
{
    CZANCustomData* own = fromInterface(source);
    if (!own)
        zanError(getVUNi18nStr("Invalid data type"));
    assignObj(own);
}

void CZANCustomData::clearData() {}

// Goes by the ansiNulls argument, not by this value's own setting. With false, null equals null
// and differs from 5; with true, a null on either side gives false, null against null included.
// doCompareEqual is reached only when neither side is null, so overrides need no check for a
// missing operand.
bool CZANCustomData::isEqual(IZANData* other, bool ansiNulls)
{
    // A missing operand counts as a null one.
    const bool otherNull = !other || other->isNull();
    if (!ansiNulls) {
        if (isNull())
            return otherNull;
        if (otherNull)
            return false;
    } else if (isNull() || otherNull) {
        return false;
    }
    return doCompareEqual(other);
}

// The variant conversions have no case for Unknown, so under this answer a valid value that is not
// null raises "Invalid data type" there.
unsigned char CZANCustomData::dataType()
{
    return ZANDataTypes::Unknown;
}

KoString CZANCustomData::asString()
{
    notImplemented("asString");
}

void CZANCustomData::setAsString(const KoString&)
{
    notImplemented("setAsString");
}

double CZANCustomData::asFloat()
{
    notImplemented("asFloat");
}

void CZANCustomData::setAsFloat(double)
{
    notImplemented("setAsFloat");
}

int32_t CZANCustomData::asInteger()
{
    notImplemented("asInteger");
}

void CZANCustomData::setAsInteger(int32_t)
{
    notImplemented("setAsInteger");
}

int64_t CZANCustomData::asInt64()
{
    notImplemented("asInt64");
}

void CZANCustomData::setAsInt64(int64_t)
{
    notImplemented("setAsInt64");
}

uint64_t CZANCustomData::asUInt64()
{
    notImplemented("asUInt64");
}

void CZANCustomData::setAsUInt64(uint64_t)
{
    notImplemented("setAsUInt64");
}

GUID CZANCustomData::asGUID()
{
    notImplemented("asGUID");
}

void CZANCustomData::setAsGUID(const GUID&)
{
    notImplemented("setAsGUID");
}

bool CZANCustomData::asBoolean()
{
    notImplemented("asBoolean");
}

void CZANCustomData::setAsBoolean(bool)
{
    notImplemented("setAsBoolean");
}

void* CZANCustomData::asPointer()
{
    notImplemented("asPointer");
}

void CZANCustomData::setAsPointer(void*)
{
    notImplemented("setAsPointer");
}

// The caller owns the added reference and must release it; a null pointer passes through
// uncounted.
IUnknown* CZANCustomData::asInterface()
{
    IUnknown* result = asInterfaceObj();
    if (result)
        result->AddRef();
    return result;
}

void CZANCustomData::setAsInterface(IUnknown*)
{
    notImplemented("setAsInterface");
}

// Invalid raises and null gives an empty variant before the type is looked at, so nulls of every
// type convert. List types have no case and raise when not null.
KoVariant CZANCustomData::asVariant()
{
    if (isInvalid())
        zanError(getVUNi18nStr("Data value invalid"));
    if (isNull())
        return KoVariant();
    switch (dataType()) {
    case ZANDataTypes::Null:
        return KoVariant();
    case ZANDataTypes::Integer:
        return KoVariant(static_cast<int>(asInteger()));
    case ZANDataTypes::Float:
    case ZANDataTypes::DateTime:
        return KoVariant(asFloat());
    case ZANDataTypes::String: {
        // A value that is not null carries a text that is not null either, the empty one
        // included (a join of two null texts, a cut to nothing): a variant holding a null text
        // reads as a null value wherever it is set.
        const KoString text = asString();
        return KoVariant(text.isNull() ? KoString(QLatin1String("")) : text);
    }
    case ZANDataTypes::Boolean:
        return KoVariant(asBoolean());
    case ZANDataTypes::Interface:
        // Uses asInterfaceObj and not asInterface, so no reference is taken: the variant holds a
        // bare address, good only while the object lives.
        return KoVariant(static_cast<qlonglong>(reinterpret_cast<intptr_t>(asInterfaceObj())));
    case ZANDataTypes::Int64:
        return KoVariant(static_cast<qlonglong>(asInt64()));
    case ZANDataTypes::Blob: {
        KoBlockMemoryStream stream;
        saveToStream(static_cast<QIODevice*>(&stream));
        // Writing leaves the position at the end, where readAll would find nothing.
        stream.seek(0);
        return KoVariant(stream.readAll());
    }
    case ZANDataTypes::GUID:
        return GUIDToVariant(asGUID());
    case ZANDataTypes::UInt64:
        return KoVariant(static_cast<qulonglong>(asUInt64()));
    default:
        zanError(getVUNi18nStr("Invalid data type"));
    }
}

namespace {

// A variant that carries no value: invalid, or a null text or byte array.
bool isNullVariant(const KoVariant& value)
{
    if (!value.isValid())
        return true;
    switch (value.userType()) {
    case QMetaType::QString:
        // An empty text that is not null stays a value, which is why asVariant replaces a null
        // text with an empty one.
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    default:
        return false;
    }
}

} // namespace

// The value's own type decides the conversion, not the variant's: the text "12" set on an Integer
// value goes through toInt and reaches setAsInteger as 12. A null variant skips the switch, so
// types without a case, such as lists, accept it too.
void CZANCustomData::setAsVariant(const KoVariant& value)
{
    if (isNullVariant(value)) {
        setIsNull(true);
        return;
    }
    switch (dataType()) {
    case ZANDataTypes::Integer:
        setAsInteger(value.toInt());
        break;
    case ZANDataTypes::Float:
    case ZANDataTypes::DateTime:
        setAsFloat(value.toDouble());
        break;
    case ZANDataTypes::String:
        setAsString(value.toString());
        break;
    case ZANDataTypes::Boolean:
        setAsBoolean(value.toBool());
        break;
    case ZANDataTypes::Interface:
        // asVariant stores the pointer as a 64-bit integer; read it back the same way.
        setAsInterface(reinterpret_cast<IUnknown*>(static_cast<intptr_t>(value.toLongLong())));
        break;
    case ZANDataTypes::Int64:
        setAsInt64(value.toLongLong());
        break;
    case ZANDataTypes::Blob: {
        KoMemoryStream stream(value.toByteArray());
        stream.seek(0);
        loadFromStream(static_cast<QIODevice*>(&stream));
        break;
    }
    case ZANDataTypes::GUID:
        setAsGUID(variantToGUID(value));
        break;
    case ZANDataTypes::UInt64:
        setAsUInt64(value.toULongLong());
        break;
    default:
        zanError(getVUNi18nStr("Invalid data type"));
    }
}

bool CZANCustomData::isNull()
{
    return m_isNull;
}

// Either argument also makes the value valid and assigned, so setIsNull(false) alone takes an
// invalid mark away.
void CZANCustomData::setIsNull(bool value)
{
    m_isNull = value;
    m_isInvalid = false;
    m_isAssigned = true;
}

bool CZANCustomData::isInvalid()
{
    return m_isInvalid;
}

// Leaves the null flag as it was and counts as an assignment even when value is false. An invalid
// value is therefore reported by guardRead as invalid, not as unassigned.
void CZANCustomData::setIsInvalid(bool value)
{
    m_isInvalid = value;
    m_isAssigned = true;
}

bool CZANCustomData::isAssigned()
{
    return m_isAssigned;
}

// Touches nothing else, so among the flag setters here only this one can make a value unassigned
// again.
void CZANCustomData::setIsAssigned(bool value)
{
    m_isAssigned = value;
}

bool CZANCustomData::ansiNulls()
{
    return m_ansiNulls;
}

void CZANCustomData::setAnsiNulls(bool value)
{
    m_ansiNulls = value;
}

bool CZANCustomData::isInterface()
{
    return false;
}

bool CZANCustomData::isList()
{
    return false;
}

void CZANCustomData::loadFromStream(IStream*) {}

void CZANCustomData::saveToStream(IStream*) {}
