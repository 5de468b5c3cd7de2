// The eleven scalar value classes.
#pragma once

#include "ZANValueFlags.h"

#include <zan/ZANCustomData.h>
#include <zan/common/KoStream.h>
#include <zan/common/KoText.h>

// Shared shape of the classes that store one plain value: the type id, a new instance, the
// raw copy between objects of the same class, the conversion on assign, and blank text.
// Derived supplies readValue(source): the source's value read through its own accessor.
template <class Derived, class Storage, unsigned char TypeId>
class CZANTypedData : public CZANCustomData {
public:
    unsigned char dataType() override { return TypeId; }
    CZANCustomData* createNewData() override { return new Derived(); }

    // Resets the stored value; the flags stay as they are.
    void clearData() override { m_value = Storage(); }

    // Copies the flags, and the stored value raw when source is of the same class.
    void assignObj(CZANCustomData* source) override
    {
        CZANCustomData::assignObj(source);
        if (auto* same = dynamic_cast<Derived*>(source))
            m_value = static_cast<CZANTypedData*>(same)->m_value;
    }

    // assignObj, then the source's value converted, unless it is invalid or null.
    void assign(IZANData* source) override
    {
        CZANCustomData::assign(source);
        if (!source->isInvalid() && !source->isNull())
            m_value = Derived::readValue(source);
    }

    const Storage& storedValue() const { return m_value; }

    // The flags are CZANCustomData's own: final, so that the guards below read and write them
    // directly.
    bool isNull() final { return CZANCustomData::isNull(); }
    void setIsNull(bool value) final { CZANCustomData::setIsNull(value); }
    bool isInvalid() final { return CZANCustomData::isInvalid(); }
    void setIsInvalid(bool value) final { CZANCustomData::setIsInvalid(value); }
    bool isAssigned() final { return CZANCustomData::isAssigned(); }
    void setIsAssigned(bool value) final { CZANCustomData::setIsAssigned(value); }

protected:
    friend struct ZANPlanAccess;
    bool guardRead() { return ZANPlanAccess::guard(*this); }
    void markSet() { ZANPlanAccess::markSet(*this); }
    void markNullFromText() { zanMarkOwnNullFromText(*this); }

    void store(const Storage& value)
    {
        m_value = value;
        markSet();
    }

    // Blank text makes the value null and keeps the stored value; other text goes to set.
    template <class Setter>
    void setFromText(const KoString& text, Setter set)
    {
        if (trim(text).isEmpty())
            markNullFromText();
        else
            set(text);
    }

    Storage m_value{};
};

// Untyped null: always null, never invalid; every reader answers the zero of its type.
class CZANNullData : public CZANCustomData {
public:
    unsigned char dataType() override;
    CZANCustomData* createNewData() override;
    void assign(IZANData* source) override;
    bool isNull() override;
    bool isInvalid() override;
    KoString asString() override;
    double asFloat() override;
    int32_t asInteger() override;
    int64_t asInt64() override;
    uint64_t asUInt64() override;
    GUID asGUID() override;
    bool asBoolean() override;
    void* asPointer() override;
    IUnknown* asInterfaceObj() override;
};

// Shared part of Integer and Int64, which both keep a signed 64-bit field: asInt64 and asFloat
// see all 64 bits, asInteger the low 32, and both setters store their argument sign-extended.
template <class Derived, unsigned char TypeId>
class CZANSignedData : public CZANTypedData<Derived, int64_t, TypeId> {
public:
    double asFloat() override { return static_cast<double>(asInt64()); }
    int32_t asInteger() override { return static_cast<int32_t>(static_cast<uint32_t>(asInt64())); }
    int64_t asInt64() override { return this->guardRead() ? this->m_value : 0; }
    void setAsInteger(int32_t value) override { this->store(value); }
    void setAsInt64(int64_t value) override { this->store(value); }
};

// 32-bit integer kept in a 64-bit field: text, equality and asUInt64 see the low 32 bits.
class CZANIntegerData : public CZANSignedData<CZANIntegerData, ZANDataTypes::Integer> {
public:
    static int64_t readValue(IZANData* source) { return source->asInteger(); }
    KoString asString() override;
    uint64_t asUInt64() override;
    void setAsString(const KoString& value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

class CZANInt64Data : public CZANSignedData<CZANInt64Data, ZANDataTypes::Int64> {
public:
    static int64_t readValue(IZANData* source) { return source->asInt64(); }
    KoString asString() override;
    uint64_t asUInt64() override;
    void setAsString(const KoString& value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

class CZANUInt64Data : public CZANTypedData<CZANUInt64Data, uint64_t, ZANDataTypes::UInt64> {
public:
    static uint64_t readValue(IZANData* source) { return source->asUInt64(); }
    // Copies the flags, then the value of any source that answers asUInt64.
    void assignObj(CZANCustomData* source) override;
    KoString asString() override;
    double asFloat() override;
    int32_t asInteger() override;
    uint64_t asUInt64() override;
    void setAsString(const KoString& value) override;
    void setAsInteger(int32_t value) override;
    void setAsUInt64(uint64_t value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

class CZANGUIDData : public CZANTypedData<CZANGUIDData, GUID, ZANDataTypes::GUID> {
public:
    static GUID readValue(IZANData* source) { return source->asGUID(); }
    KoString asString() override;
    GUID asGUID() override;
    void setAsString(const KoString& value) override;
    void setAsGUID(const GUID& value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

class CZANFloatData : public CZANTypedData<CZANFloatData, double, ZANDataTypes::Float> {
public:
    static double readValue(IZANData* source) { return source->asFloat(); }
    KoString asString() override;
    double asFloat() override;
    void setAsString(const KoString& value) override;
    void setAsFloat(double value) override;
    void setAsInteger(int32_t value) override;
    void setAsInt64(int64_t value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

// Date-time number; asFloat answers the stored number without any guard.
class CZANDateTimeData : public CZANTypedData<CZANDateTimeData, double, ZANDataTypes::DateTime> {
public:
    static double readValue(IZANData* source) { return source->asFloat(); }
    void clearData() override;
    KoString asString() override;
    double asFloat() override;
    void setAsString(const KoString& value) override;
    void setAsFloat(double value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

// Text. With ANSI nulls off the empty text is null; with them on it is an empty value.
class CZANStringData : public CZANTypedData<CZANStringData, KoString, ZANDataTypes::String> {
public:
    static KoString readValue(IZANData* source) { return source->asString(); }
    void clearData() override;
    // Copies the flags, then the text of any source that answers asString.
    void assignObj(CZANCustomData* source) override;
    KoString asString() override;
    void setAsString(const KoString& value) override;
    // The text handed over, read as asString reads it; the value is left null, without text.
    KoString takeString();

protected:
    bool doCompareEqual(IZANData* other) override;
};

class CZANBooleanData : public CZANTypedData<CZANBooleanData, bool, ZANDataTypes::Boolean> {
public:
    static bool readValue(IZANData* source) { return source->asBoolean(); }
    KoString asString() override;
    bool asBoolean() override;
    void setAsString(const KoString& value) override;
    void setAsBoolean(bool value) override;

protected:
    bool doCompareEqual(IZANData* other) override;
};

// A counted interface reference: the value holds one reference while its pointer is not null.
class CZANInterfaceData : public CZANCustomData {
public:
    CZANInterfaceData();
    CZANInterfaceData(const CZANInterfaceData&) = delete;
    CZANInterfaceData& operator=(const CZANInterfaceData&) = delete;
    ~CZANInterfaceData() override;

    unsigned char dataType() override;
    CZANCustomData* createNewData() override;
    void clearData() override;
    void assignObj(CZANCustomData* source) override;
    void assign(IZANData* source) override;
    bool isInterface() override;
    IUnknown* asInterfaceObj() override;
    void setAsInterface(IUnknown* value) override;

protected:
    bool doCompareEqual(IZANData* other) override;

private:
    IUnknown* m_pointer = nullptr;
};

// Byte content held in a memory stream of its own. It reads and writes its raw bytes from and
// to streams; as text it is the content decoded as UTF-8 up to the first zero byte.
class CZANBlobData : public CZANCustomData {
public:
    CZANBlobData();
    CZANBlobData(const CZANBlobData&) = delete;
    CZANBlobData& operator=(const CZANBlobData&) = delete;
    ~CZANBlobData() override;

    unsigned char dataType() override;
    CZANCustomData* createNewData() override;
    void clearData() override;
    void assignObj(CZANCustomData* source) override;
    void assign(IZANData* source) override;
    KoString asString() override;
    void setAsString(const KoString& value) override;
    // Replaces the content with every byte left in source, from its current position.
    void loadFromStream(QIODevice* source) override;
    void saveToStream(QIODevice* target) override;
    void loadFromStream(IStream* source) override;
    void saveToStream(IStream* target) override;

    const QByteArray& content() const { return m_content.bytes(); }

protected:
    bool doCompareEqual(IZANData* other) override;

private:
    KoBlockMemoryStream m_content;
};
