// Null, GUID, String, Boolean, Interface and Blob values.
#include "ZANScalarData.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>

// Null

unsigned char CZANNullData::dataType()
{
    return ZANDataTypes::Null;
}

CZANCustomData* CZANNullData::createNewData()
{
    return new CZANNullData();
}

void CZANNullData::assign(IZANData*)
{
    // An untyped null has no place for a value, so every source ends in notImplemented without
    // being looked at.
    notImplemented("Assign");
}

bool CZANNullData::isNull()
{
    return true;
}

bool CZANNullData::isInvalid()
{
    return false;
}

KoString CZANNullData::asString()
{
    return KoString();
}

double CZANNullData::asFloat()
{
    return 0.0;
}

int32_t CZANNullData::asInteger()
{
    return 0;
}

int64_t CZANNullData::asInt64()
{
    return 0;
}

uint64_t CZANNullData::asUInt64()
{
    return 0;
}

GUID CZANNullData::asGUID()
{
    return nullGUID();
}

bool CZANNullData::asBoolean()
{
    return false;
}

void* CZANNullData::asPointer()
{
    return nullptr;
}

IUnknown* CZANNullData::asInterfaceObj()
{
    return nullptr;
}

// GUID

KoString CZANGUIDData::asString()
{
    // guardRead raises for an invalid or unassigned value and answers false for a null one, so the
    // empty text here stands for null.
    return guardRead() ? GUIDToStr(m_value) : KoString();
}

GUID CZANGUIDData::asGUID()
{
    return guardRead() ? m_value : nullGUID();
}

void CZANGUIDData::setAsString(const KoString& value)
{
    // The text reaches strToGUID untrimmed. The store comes after the conversion, so a conversion
    // that throws leaves the old value and flags in place.
    setFromText(value, [this](const KoString& text) { setAsGUID(strToGUID(text)); });
}

void CZANGUIDData::setAsGUID(const GUID& value)
{
    store(value);
}

bool CZANGUIDData::doCompareEqual(IZANData* other)
{
    // Another type is compared by what its asGUID answers; a null on this side reads as nullGUID.
    return asGUID() == other->asGUID();
}

// String

void CZANStringData::clearData()
{
    m_value.clear();
    setIsNull(true);
}

void CZANStringData::assignObj(CZANCustomData* source)
{
    // Calls the root class directly, past the template's assignObj, which would take the value
    // from a source of the same class only. For a null or invalid source the old text stays in
    // m_value, hidden by the copied flags.
    CZANCustomData::assignObj(source);
    if (!source->isInvalid() && !source->isNull())
        m_value = source->asString();
}

KoString CZANStringData::asString()
{
    return guardRead() ? m_value : KoString();
}

KoString CZANStringData::takeString()
{
    if (!guardRead())
        return KoString();
    KoString text = std::move(m_value);
    // A moved-from string is left in an unspecified state, so it is emptied explicitly before the
    // value turns null.
    m_value = KoString();
    setIsNull(true);
    return text;
}

void CZANStringData::setAsString(const KoString& value)
{
    m_value = value;
    // With ANSI nulls off "" gives null, with them on a value that is not null. The text is not
    // trimmed, so "  " is not null either way, unlike in the setters that go through setFromText.
    setIsNull(ansiNulls() ? false : value.isEmpty());
}

bool CZANStringData::doCompareEqual(IZANData* other)
{
    return sameStr(asString(), other->asString());
}

// Boolean

KoString CZANBooleanData::asString()
{
    return guardRead() ? boolToStr(m_value, true) : KoString();
}

bool CZANBooleanData::asBoolean()
{
    return guardRead() ? m_value : false;
}

void CZANBooleanData::setAsString(const KoString& value)
{
    setFromText(value, [this](const KoString& text) { setAsBoolean(strToBool(text)); });
}

void CZANBooleanData::setAsBoolean(bool value)
{
    store(value);
}

bool CZANBooleanData::doCompareEqual(IZANData* other)
{
    return asBoolean() == other->asBoolean();
}

// Interface

CZANInterfaceData::CZANInterfaceData() = default;

CZANInterfaceData::~CZANInterfaceData()
{
    if (m_pointer)
        m_pointer->Release();
}

unsigned char CZANInterfaceData::dataType()
{
    return ZANDataTypes::Interface;
}

CZANCustomData* CZANInterfaceData::createNewData()
{
    return new CZANInterfaceData();
}

void CZANInterfaceData::clearData()
{
    // The pointer is detached before Release, which may destroy the object: code run from there
    // finds this value already empty instead of a dying pointer.
    IUnknown* old = m_pointer;
    m_pointer = nullptr;
    if (old)
        old->Release();
    setIsNull(true);
}

void CZANInterfaceData::assignObj(CZANCustomData* source)
{
    CZANCustomData::assignObj(source);
    // asInterfaceObj lends its pointer without a reference; setAsInterface takes the one this
    // value needs.
    if (source->dataType() == ZANDataTypes::Interface)
        setAsInterface(source->asInterfaceObj());
}

void CZANInterfaceData::assign(IZANData* source)
{
    CZANCustomData::assign(source);
    if (!source->isInvalid() && !source->isNull()) {
        // asInterface adds the reference this value keeps.
        IUnknown* held = source->asInterface();
        // No AddRef here, as held already carries its reference. If both pointers are the same
        // object, the count goes up by one in asInterface and down by one in Release, leaving one
        // reference for this value.
        IUnknown* old = m_pointer;
        m_pointer = held;
        if (old)
            old->Release();
    }
}

bool CZANInterfaceData::isInterface()
{
    return true;
}

IUnknown* CZANInterfaceData::asInterfaceObj()
{
    // A borrowed pointer, read without guardRead: a caller that keeps it must add its own
    // reference.
    return m_pointer;
}

void CZANInterfaceData::setAsInterface(IUnknown* value)
{
    if (value == m_pointer)
        return;
    // The new reference is taken before the old one is dropped, so that an old pointer
    // that owns the new object cannot destroy it on the way.
    if (value)
        value->AddRef();
    IUnknown* old = m_pointer;
    m_pointer = value;
    if (old)
        old->Release();
    setIsNull(value == nullptr);
}

bool CZANInterfaceData::doCompareEqual(IZANData* other)
{
    KoComPtr<IUnknown> theirs(other->asInterface(), true);
    // Compares raw pointers, so two different interface pointers of one object count as unequal,
    // and two null pointers as equal.
    return asInterfaceObj() == theirs.get();
}

// Blob

namespace {

// Bytes up to the first zero byte, decoded as UTF-8.
KoString blobText(const QByteArray& bytes)
{
    // The bytes 'a', 'b', 0, 'c' give "ab"; without a zero byte indexOf answers -1 and the whole
    // array is decoded.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

} // namespace

CZANBlobData::CZANBlobData() = default;

CZANBlobData::~CZANBlobData() = default;

unsigned char CZANBlobData::dataType()
{
    return ZANDataTypes::Blob;
}

CZANCustomData* CZANBlobData::createNewData()
{
    return new CZANBlobData();
}

void CZANBlobData::clearData()
{
    setIsNull(true);
}

void CZANBlobData::assignObj(CZANCustomData* source)
{
    CZANCustomData::assignObj(source);
    auto* blob = dynamic_cast<CZANBlobData*>(source);
    // Copying from itself must stop here, since the reset and write below would work on the very
    // stream being read. A source that is not a blob passes on its flags only.
    if (!blob || blob == this || source->isInvalid() || source->isNull())
        return;
    const qint64 position = blob->m_content.pos();
    m_content.reset();
    m_content.write(blob->m_content.bytes());
    blob->m_content.seek(position);
    m_content.seek(position);
}

void CZANBlobData::assign(IZANData* source)
{
    CZANCustomData::assign(source);
}

KoString CZANBlobData::asString()
{
    return guardRead() ? blobText(m_content.bytes()) : KoString();
}

void CZANBlobData::setAsString(const KoString&)
{
    throw ZANException(QStringLiteral("Please use LoadFromStream method(Recommended)."), -1);
}

void CZANBlobData::loadFromStream(QIODevice* source)
{
    m_content.reset();
    // A null source writes nothing, yet the value still ends up assigned and not null.
    if (source)
        m_content.write(source->readAll());
    markSet();
}

void CZANBlobData::saveToStream(QIODevice* target)
{
    // The guard runs first, so an invalid or unassigned value raises even when target is null.
    if (!guardRead() || !target)
        return;
    m_content.seek(0);
    target->write(m_content.bytes());
    m_content.seek(m_content.size());
}

void CZANBlobData::loadFromStream(IStream* source)
{
    if (!source) {
        // The cast picks the QIODevice overload; a bare nullptr would be ambiguous between the
        // two.
        loadFromStream(static_cast<QIODevice*>(nullptr));
        return;
    }
    KoStreamImpl device(source);
    loadFromStream(&device);
}

void CZANBlobData::saveToStream(IStream* target)
{
    if (!target) {
        saveToStream(static_cast<QIODevice*>(nullptr));
        return;
    }
    KoStreamImpl device(target);
    saveToStream(&device);
}

bool CZANBlobData::doCompareEqual(IZANData* other)
{
    KoString theirs;
    // The engine's own values are compared by the bytes they write to a stream, others by
    // asString. A null blob writes nothing and so counts as empty text.
    if (CZANCustomData* own = fromInterface(other)) {
        KoMemoryStream written;
        own->saveToStream(static_cast<QIODevice*>(&written));
        theirs = blobText(written.bytes());
    } else {
        theirs = other->asString();
    }
    // Bytes after the first zero take no part: "ab", 0, "c" equals "ab", 0, "d".
    return compareText(blobText(m_content.bytes()), theirs) == 0;
}
