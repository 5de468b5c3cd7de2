// The ordered list of the built-in function factories. Its order is the registration order
// of the built-ins, which decides overload ties between them.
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

// One row of the list: the class its factory creates, and the factory (null while that
// family is not part of the library; the function center skips such rows).
struct ZANBuiltinFactory {
    const char* className;
    IZANFunctionBaseFactory* factory;
};

constexpr int zanBuiltinFactoryCount = 448;

using ZANBuiltinFactoryTable = ZANBuiltinFactory[zanBuiltinFactoryCount];

// The list in registration order. Filled on the first call (several threads may make it) and
// never changed afterwards.
const ZANBuiltinFactoryTable& zanBuiltinFactories();
