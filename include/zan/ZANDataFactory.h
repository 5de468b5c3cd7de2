// Bases of data factories and factory classes. Exported for hosts and plug-ins that add types.
#pragma once

#include "ZANCustomData.h"

// Creates the values of one data type. Subclasses answer dataType() and createDataObj() and,
// through matchDataType, where their values may be passed.
class ZAN_API CZANCustomDataFactory : public KoInterfaceObject, public IZANDataFactory {
public:
    CZANCustomDataFactory();
    ~CZANCustomDataFactory() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operations (slots 7 and 8).
    virtual unsigned char dataType() = 0;
    // A new value, no reference added; null when the type has no values.
    virtual CZANCustomData* createDataObj() = 0;

    // IZANDataFactory
    unsigned char supportDataType() override;
    IZANData* createData() override;
    // dmtNoMatch; concrete factories answer from the compatibility table.
    ZANDataMatchType matchDataType(unsigned char toType) override;
};

// Makes the factory of one data type; the process-wide registry owns one per type id.
class ZAN_API IZANDataFactoryClass {
public:
    virtual ~IZANDataFactoryClass();
    // A new factory, no reference added.
    virtual CZANCustomDataFactory* createDataFactory() = 0;
    virtual unsigned char dataType() = 0;
    virtual unsigned char supportDataType();
};
