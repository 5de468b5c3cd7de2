// Factories of function classes and the shape of the ordered list of built-ins that the function
// center registers (the list itself belongs to the built-ins).
#pragma once

#include <zan/ZANFunctionBase.h>

// The factory of one function class.
template <class FunctionClass>
class CZANFunctionFactoryT : public IZANFunctionBaseFactory {
public:
    CZANFunctionBase* createFunction() override { return new FunctionClass(); }
};

// The process-wide factory of FunctionClass; lives as long as the library.
template <class FunctionClass>
IZANFunctionBaseFactory* factoryOf()
{
    static CZANFunctionFactoryT<FunctionClass> factory;
    return &factory;
}

// One row of the list: the class its factory creates, and the factory.
struct ZANBuiltinFactory {
    const char* className;
    IZANFunctionBaseFactory* factory;
};

constexpr int zanBuiltinFactoryCount = 448;

using ZANBuiltinFactoryTable = ZANBuiltinFactory[zanBuiltinFactoryCount];
