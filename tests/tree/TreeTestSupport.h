// Values and leaf nodes for the tree tests.
#pragma once

#include "tree/ZANConstNode.h"
#include "values/ZANDataTypeCenter.h"

#include "../support/TestSupport.h"

class TreeTest : public ::testing::Test {
protected:
    // A value of type set from text (left null when text is null).
    CZANCustomData* value(unsigned char type, const char* text = nullptr)
    {
        CZANCustomData* data = center->createDataObj(type);
        if (text)
            data->setAsString(QString::fromUtf8(text));
        return data;
    }
    // A constant node over a new value; no reference added.
    CZANConstNode* constant(unsigned char type, const char* text = nullptr)
    {
        return new CZANConstNode(value(type, text));
    }

    KoComPtr<CZANDataTypeCenter> center{new CZANDataTypeCenter()};
};
