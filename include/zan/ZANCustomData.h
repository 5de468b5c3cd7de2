// Base class of every value. Exported so that hosts and plug-ins can derive their own values.
#pragma once

#include "ZANInterfaces.h"

class QIODevice;

// The data type's word: "Integer", "FloatList", "Null"; the decimal id for an unassigned one.
ZAN_API KoString zanDataTypeName(unsigned char dataType);

// A value: a data type, a stored value (in the subclasses) and four flags.
//
// Flags and their only couplings: setIsNull(v) also clears isInvalid and sets isAssigned;
// setIsInvalid(v) also sets isAssigned. A new value is null, assigned, valid, ANSI nulls off.
// Every accessor the class does not support raises "Fail to implement method[NAME]".
class ZAN_API CZANCustomData : public KoInterfaceObject, public IZANData {
public:
    CZANCustomData();
    // Copies the four flags; the new object's reference count starts at zero.
    CZANCustomData(const CZANCustomData& other);
    CZANCustomData& operator=(const CZANCustomData& other);
    ~CZANCustomData() override;

    // Values are made and freed by the thousand: their memory is kept per thread for the
    // next ones of the same size.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operations (slots 7 to 13).
    virtual void loadFromStream(QIODevice* source);
    virtual void saveToStream(QIODevice* target);
    // The held interface pointer without a reference; raises for classes that hold none.
    virtual IUnknown* asInterfaceObj();
    // Copies the four flags of source; subclasses copy their value as well.
    virtual void assignObj(CZANCustomData* source);
    // A new value of the same class in its initial state (the value itself is not copied).
    virtual CZANCustomData* clone();
    // A new instance of the concrete class, no reference added.
    virtual CZANCustomData* createNewData();

protected:
    // Compares two non-null values; called by isEqual after the null rules.
    virtual bool doCompareEqual(IZANData* other);

public:
    // IZANData
    void assign(IZANData* source) override;
    void clearData() override;
    bool isEqual(IZANData* other, bool ansiNulls) override;
    unsigned char dataType() override;
    KoString asString() override;
    void setAsString(const KoString& value) override;
    double asFloat() override;
    void setAsFloat(double value) override;
    int32_t asInteger() override;
    void setAsInteger(int32_t value) override;
    int64_t asInt64() override;
    void setAsInt64(int64_t value) override;
    uint64_t asUInt64() override;
    void setAsUInt64(uint64_t value) override;
    GUID asGUID() override;
    void setAsGUID(const GUID& value) override;
    bool asBoolean() override;
    void setAsBoolean(bool value) override;
    void* asPointer() override;
    void setAsPointer(void* value) override;
    IUnknown* asInterface() override;
    void setAsInterface(IUnknown* value) override;
    KoVariant asVariant() override;
    void setAsVariant(const KoVariant& value) override;
    bool isNull() override;
    void setIsNull(bool value) override;
    bool isInvalid() override;
    void setIsInvalid(bool value) override;
    bool isAssigned() override;
    void setIsAssigned(bool value) override;
    bool ansiNulls() override;
    void setAnsiNulls(bool value) override;
    bool isInterface() override;
    bool isList() override;
    void loadFromStream(IStream* source) override;
    void saveToStream(IStream* target) override;

    // The engine's own value behind an interface pointer, or null for a foreign one.
    static CZANCustomData* fromInterface(IZANData* data);

protected:
    // Raises "Fail to implement method[method]".
    [[noreturn]] static void notImplemented(const char* method);
    // The guard of every typed reader: raises "Data value invalid" for an invalid value and
    // "Node is not assigned a value" for an unassigned one; answers whether a value is held
    // (false for null, whose readers answer the zero of their type).
    bool guardRead();
    // The end of every typed setter: valid, assigned, not null.
    void markSet();
    // Blank text given to a setter: the value becomes null, its stored value is kept.
    void markNullFromText();

private:
    // The compiled evaluation reads and writes the flags of the engine's own value classes
    // directly.
    friend struct ZANPlanAccess;
    bool m_isInvalid = false;
    bool m_isNull = true;
    bool m_isAssigned = true;
    bool m_ansiNulls = false;
};
