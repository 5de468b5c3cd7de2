// Test functions, operators and operand nodes for the function framework tests.
#pragma once

#include "builtins/ZANBuiltinTable.h"
#include "functions/ZANFunctionCenter.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

#include "../support/TestSupport.h"

namespace dt = ZANDataTypes;

// A leaf whose evaluations are counted and may leave its value invalid, null or set.
class TestNode : public CZANCustomNode {
public:
    enum Outcome { keep, becomesInvalid, becomesNull, becomesSet };

    TestNode(CZANCustomData* value, Outcome outcome) : m_outcome(outcome) { setData(value); }
    CZANCustomNode* createNewNode() override { return new TestNode(dataObj(), m_outcome); }
    void evaluate() override
    {
        ++evaluations;
        if (m_outcome == becomesInvalid)
            setIsInvalid(true);
        else if (m_outcome == becomesNull)
            setIsNull(true);
        else if (m_outcome == becomesSet)
            setAsInteger(7);
    }

    int evaluations = 0;

private:
    Outcome m_outcome;
};

// What the test overloads share: a name, an alias, a result type, a count of body runs and
// an optional refusal to apply ANSI nulls.
template <class Base>
class TestOverload : public Base {
public:
    explicit TestOverload(const char* name, const char* alias = "")
        : m_name(QString::fromLatin1(name)), m_alias(QString::fromLatin1(alias))
    {
    }
    KoString name() override { return m_name; }
    KoString aliasName() override { return m_alias; }
    unsigned char resultDataType() override { return resultType; }
    bool checkAnsiNulls() override { return !ignoreAnsiNulls && Base::checkAnsiNulls(); }

    // The body: counts the run and sets the result to 42.
    void run(IZANData* result)
    {
        ++runs;
        if (result)
            result->setAsInteger(42);
    }

    unsigned char resultType = dt::Integer;
    bool ignoreAnsiNulls = false;
    int runs = 0;

private:
    KoString m_name;
    KoString m_alias;
};

// A function with a fixed parameter list.
class TestFunction : public TestOverload<CZANCustomFunction> {
public:
    TestFunction(const char* name, KOLVector<unsigned char> types, const char* alias = "")
        : TestOverload(name, alias), m_types(std::move(types))
    {
    }
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override
    {
        return doMatchParams(m_types, count, params);
    }
    void executeExcludeParamsObj(int32_t, CZANNodeList*, CZANCustomData* result) override { run(result); }

private:
    KOLVector<unsigned char> m_types;
};

// A host function that answers "convertible" by itself, without the matching helpers.
class ConvertingFunction : public TestOverload<CZANCustomFunction> {
public:
    using TestOverload::TestOverload;
    ZANDataMatchType matchParamObj(int32_t, CZANNodeList*) override { return dmtConvertible; }
};

class TestBinaryOperator : public TestOverload<CZANCustomBinaryOperator> {
public:
    TestBinaryOperator(const char* name, unsigned char leftType, unsigned char rightType, const char* alias = "")
        : TestOverload(name, alias), m_leftType(leftType), m_rightType(rightType)
    {
    }
    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override
    {
        return doMatchParams(m_leftType, m_rightType, left, right);
    }
    void executeExcludeParams(IZANNode*, IZANNode*, IZANData* result) override { run(result); }

private:
    unsigned char m_leftType;
    unsigned char m_rightType;
};

template <class Base>
class TestUnaryOperator : public TestOverload<Base> {
public:
    TestUnaryOperator(const char* name, unsigned char type, const char* alias = "")
        : TestOverload<Base>(name, alias), m_type(type)
    {
    }
    ZANDataMatchType matchParamObj(IZANNode* param) override
    {
        return param ? this->matchOne(param->dataType(), m_type) : dmtNoMatch;
    }
    void executeExcludeParams(IZANNode*, IZANData* result) override { this->run(result); }

private:
    unsigned char m_type;
};
using TestPostfixOperator = TestUnaryOperator<CZANCustomLeftParamUnaryOperator>;
using TestPrefixOperator = TestUnaryOperator<CZANCustomRightParamUnaryOperator>;

// A data type center and a function center over it; nodes and values made from the former.
class FunctionTest : public ::testing::Test {
protected:
    // A value of type (null), held by the caller.
    KoComPtr<CZANCustomData> value(unsigned char type) { return KoComPtr<CZANCustomData>(types->createDataObj(type)); }
    // An operand node holding a value of type.
    KoComPtr<TestNode> node(unsigned char type, TestNode::Outcome outcome = TestNode::keep)
    {
        return KoComPtr<TestNode>(new TestNode(value(type), outcome));
    }
    // A parameter list of nodes of the given types.
    KoComPtr<CZANNodeList> params(std::initializer_list<unsigned char> paramTypes)
    {
        KoComPtr<CZANNodeList> list(new CZANNodeList());
        for (unsigned char type : paramTypes)
            list->addObj(node(type));
        return list;
    }
    // The function center's view of an object: its CZANFunctionBase sub-object.
    static IZANCustomFunction* custom(CZANFunctionBase* function) { return function; }

    KoComPtr<CZANDataTypeCenter> types{new CZANDataTypeCenter()};
    KoComPtr<CZANFunctionCenter> center{new CZANFunctionCenter(types, zanBuiltinFactories())};
};
