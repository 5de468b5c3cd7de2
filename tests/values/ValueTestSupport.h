// Values made through a data type center, for the value tests.
#pragma once

#include "values/ZANDataTypeCenter.h"

#include "../support/TestSupport.h"

class ValueTest : public ::testing::Test {
protected:
    // A new value of type, held by the returned pointer.
    KoComPtr<IZANData> make(unsigned char type) { return KoComPtr<IZANData>(center->createData(type), true); }
    // A new value of type set from text.
    KoComPtr<IZANData> make(unsigned char type, const KoString& text)
    {
        KoComPtr<IZANData> value = make(type);
        value->setAsString(text);
        return value;
    }

    KoComPtr<CZANDataTypeCenter> center{new CZANDataTypeCenter()};
};
