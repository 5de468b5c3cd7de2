// The data factories and factory classes of the built-in types, and the process-wide registry
// of factory classes by data type id.
#pragma once

#include "ZANListData.h"
#include "ZANScalarData.h"
#include "ZANValueFlags.h"

#include <zan/ZANDataFactory.h>

#include <typeinfo>

// The compatibility of data types: how a value of type from matches a parameter declared as
// to. Every pair the table does not list is dmtNoMatch.
ZANDataMatchType zanMatchDataType(unsigned char from, unsigned char to);

// Whether passing a value of type from where to is declared narrows it: a 64-bit integer (or
// integer list) taken as a 32-bit one, or a GUID taken as an Int64, Float or DateTime (which
// its value cannot answer). Overload resolution ranks such a conversion last, even where the
// compatibility table calls it exact.
bool zanIsNarrowing(unsigned char from, unsigned char to);

// A factory of the engine's own value classes, which also hands the data type center a plain
// function that makes its values, so that making one takes no virtual call (null when the
// center must call createDataObj).
class CZANOwnDataFactory : public CZANCustomDataFactory {
public:
    // createDataObj, the value's ANSI-nulls setting set to ansiNulls.
    using Maker = CZANCustomData* (*)(bool ansiNulls);
    virtual Maker maker() const = 0;
};

template <class DataClass>
CZANCustomData* zanMakeOwnData(bool ansiNulls)
{
    DataClass* data = new DataClass();
    ZANPlanAccess::setAnsiNulls(*data, ansiNulls);
    return data;
}

// The factory of DataClass, serving TypeId.
template <class DataClass, unsigned char TypeId>
class CZANDataFactoryT : public CZANOwnDataFactory {
public:
    static constexpr unsigned char typeId = TypeId;
    unsigned char dataType() override { return TypeId; }
    CZANCustomData* createDataObj() override { return new DataClass(); }
    // None for a class derived from this one, which may make its values otherwise.
    Maker maker() const override
    {
        return typeid(*this) == typeid(CZANDataFactoryT) ? &zanMakeOwnData<DataClass> : nullptr;
    }
    ZANDataMatchType matchDataType(unsigned char toType) override { return zanMatchDataType(TypeId, toType); }
};

// Serves a type id that has no values (id 0): createDataObj answers null.
template <unsigned char TypeId>
class CZANValuelessDataFactoryT : public CZANCustomDataFactory {
public:
    static constexpr unsigned char typeId = TypeId;
    unsigned char dataType() override { return TypeId; }
    CZANCustomData* createDataObj() override { return nullptr; }
    ZANDataMatchType matchDataType(unsigned char toType) override { return zanMatchDataType(TypeId, toType); }
};

using CZANNullDataFactory = CZANDataFactoryT<CZANNullData, ZANDataTypes::Null>;
using CZANIntegerDataFactory = CZANDataFactoryT<CZANIntegerData, ZANDataTypes::Integer>;
using CZANInt64DataFactory = CZANDataFactoryT<CZANInt64Data, ZANDataTypes::Int64>;
using CZANUInt64DataFactory = CZANDataFactoryT<CZANUInt64Data, ZANDataTypes::UInt64>;
using CZANGUIDDataFactory = CZANDataFactoryT<CZANGUIDData, ZANDataTypes::GUID>;
using CZANFloatDataFactory = CZANDataFactoryT<CZANFloatData, ZANDataTypes::Float>;
using CZANDateTimeDataFactory = CZANDataFactoryT<CZANDateTimeData, ZANDataTypes::DateTime>;
using CZANStringDataFactory = CZANDataFactoryT<CZANStringData, ZANDataTypes::String>;
using CZANBooleanDataFactory = CZANDataFactoryT<CZANBooleanData, ZANDataTypes::Boolean>;
using CZANInterfaceDataFactory = CZANDataFactoryT<CZANInterfaceData, ZANDataTypes::Interface>;
using CZANBlobDataFactory = CZANDataFactoryT<CZANBlobData, ZANDataTypes::Blob>;
using CZANUnknownDataFactory = CZANValuelessDataFactoryT<ZANDataTypes::Unknown>;

using CZANNullListDataFactory = CZANDataFactoryT<CZANNullListData, ZANDataTypes::NullList>;
using CZANIntegerListDataFactory = CZANDataFactoryT<CZANIntegerListData, ZANDataTypes::IntegerList>;
using CZANInt64ListDataFactory = CZANDataFactoryT<CZANInt64ListData, ZANDataTypes::Int64List>;
using CZANUInt64ListDataFactory = CZANDataFactoryT<CZANUInt64ListData, ZANDataTypes::UInt64List>;
using CZANGUIDListDataFactory = CZANDataFactoryT<CZANGUIDListData, ZANDataTypes::GUIDList>;
using CZANFloatListDataFactory = CZANDataFactoryT<CZANFloatListData, ZANDataTypes::FloatList>;
using CZANDateTimeListDataFactory = CZANDataFactoryT<CZANDateTimeListData, ZANDataTypes::DateTimeList>;
using CZANStringListDataFactory = CZANDataFactoryT<CZANStringListData, ZANDataTypes::StringList>;
using CZANBooleanListDataFactory = CZANDataFactoryT<CZANBooleanListData, ZANDataTypes::BooleanList>;
using CZANInterfaceListDataFactory = CZANDataFactoryT<CZANInterfaceListData, ZANDataTypes::InterfaceList>;

// The factory class of Factory.
template <class Factory>
class CZANDataFactoryClassT : public IZANDataFactoryClass {
public:
    CZANCustomDataFactory* createDataFactory() override { return new Factory(); }
    unsigned char dataType() override { return Factory::typeId; }
};

using CZANNullDataFactoryClass = CZANDataFactoryClassT<CZANNullDataFactory>;
using CZANIntegerDataFactoryClass = CZANDataFactoryClassT<CZANIntegerDataFactory>;
using CZANInt64DataFactoryClass = CZANDataFactoryClassT<CZANInt64DataFactory>;
using CZANUInt64DataFactoryClass = CZANDataFactoryClassT<CZANUInt64DataFactory>;
using CZANGUIDDataFactoryClass = CZANDataFactoryClassT<CZANGUIDDataFactory>;
using CZANFloatDataFactoryClass = CZANDataFactoryClassT<CZANFloatDataFactory>;
using CZANDateTimeDataFactoryClass = CZANDataFactoryClassT<CZANDateTimeDataFactory>;
using CZANStringDataFactoryClass = CZANDataFactoryClassT<CZANStringDataFactory>;
using CZANBooleanDataFactoryClass = CZANDataFactoryClassT<CZANBooleanDataFactory>;
using CZANInterfaceDataFactoryClass = CZANDataFactoryClassT<CZANInterfaceDataFactory>;
using CZANBlobDataFactoryClass = CZANDataFactoryClassT<CZANBlobDataFactory>;
using CZANUnknownDataFactoryClass = CZANDataFactoryClassT<CZANUnknownDataFactory>;
using CZANNullListDataFactoryClass = CZANDataFactoryClassT<CZANNullListDataFactory>;
using CZANIntegerListDataFactoryClass = CZANDataFactoryClassT<CZANIntegerListDataFactory>;
using CZANInt64ListDataFactoryClass = CZANDataFactoryClassT<CZANInt64ListDataFactory>;
using CZANUInt64ListDataFactoryClass = CZANDataFactoryClassT<CZANUInt64ListDataFactory>;
using CZANGUIDListDataFactoryClass = CZANDataFactoryClassT<CZANGUIDListDataFactory>;
using CZANFloatListDataFactoryClass = CZANDataFactoryClassT<CZANFloatListDataFactory>;
using CZANDateTimeListDataFactoryClass = CZANDataFactoryClassT<CZANDateTimeListDataFactory>;
using CZANStringListDataFactoryClass = CZANDataFactoryClassT<CZANStringListDataFactory>;
using CZANBooleanListDataFactoryClass = CZANDataFactoryClassT<CZANBooleanListDataFactory>;
using CZANInterfaceListDataFactoryClass = CZANDataFactoryClassT<CZANInterfaceListDataFactory>;

// Process-wide table of factory classes, 256 slots by data type id, each empty or owning one
// factory class. Filled once, then only read.
class ZANFactoryClassRegistry {
public:
    static constexpr int slotCount = 256;

    // The registry, with the 22 built-in factory classes registered on first use (under a
    // process-wide lock, so several threads may make the first call).
    static ZANFactoryClassRegistry& instance();

    // Takes ownership; raises "Number of floating points is out of bounds" with the id when
    // the slot is taken (the registry is then unchanged and factoryClass is deleted).
    void registerFactoryClass(IZANDataFactoryClass* factoryClass);
    IZANDataFactoryClass* factoryClass(unsigned char dataType) const;

    ZANFactoryClassRegistry();
    ~ZANFactoryClassRegistry();
    ZANFactoryClassRegistry(const ZANFactoryClassRegistry&) = delete;
    ZANFactoryClassRegistry& operator=(const ZANFactoryClassRegistry&) = delete;

    // Registers the built-in factory classes in their fixed order.
    void registerBuiltins();

private:
    IZANDataFactoryClass* m_slots[slotCount] = {};
};
