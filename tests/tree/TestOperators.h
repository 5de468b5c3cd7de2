// Small operators and functions for building trees by hand in tests and benchmarks.
#pragma once

#include "tree/ZANOperatorNodes.h"

#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

#include <functional>

// Integer binary operator computing with a lambda.
class TestIntOperator : public CZANCustomBinaryOperator {
public:
    // The body gets both operands widened to 64 bits, so no sum, difference or product of two
    // 32-bit values can overflow inside it. It must not be empty, since calling an empty
    // std::function throws.
    TestIntOperator(const char* name, unsigned char priority, std::function<int64_t(int64_t, int64_t)> body)
        : m_name(QString::fromLatin1(name)), m_priority(priority), m_body(std::move(body))
    {
    }
    KoString name() override { return m_name; }
    unsigned char priority() override { return m_priority; }
    unsigned char resultDataType() override { return ZANDataTypes::Integer; }
    ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right) override
    {
        // Both sides are matched against Integer, and the grading of the match is left to the
        // inherited doMatchParams.
        return doMatchParams(ZANDataTypes::Integer, ZANDataTypes::Integer, left, right);
    }
    // Reads the operands without evaluating them, so they must already hold their values when this
    // runs.
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override
    {
        // The 64-bit result is cut back to 32 bits: 2147483647 + 1 is 2147483648 in the body and
        // wraps to -2147483648 here.
        result->setAsInteger(static_cast<int32_t>(m_body(left->asInteger(), right->asInteger())));
    }

private:
    KoString m_name;
    unsigned char m_priority;
    std::function<int64_t(int64_t, int64_t)> m_body;
};

// Logical And that evaluates its own operands and skips the right one after a false left.
class TestAndOperator : public CZANCustomBinaryOperator {
public:
    KoString name() override { return QStringLiteral("And"); }
    unsigned char priority() override { return 40; }
    unsigned char resultDataType() override { return ZANDataTypes::Boolean; }
    // Tells the caller to leave the operands unevaluated, which is why this class implements
    // executeIncludeParams and not executeExcludeParams. Returning false would defeat the skipping
    // of the right operand.
    bool customExecuteParams() override { return true; }
    void executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result) override
    {
        // The left operand has to be evaluated before its value is read, because nobody has done
        // so yet.
        left->evaluate();
        if (!left->asBoolean()) {
            result->setAsBoolean(false);
            return;
        }
        // Reached only after a true left, so the right operand alone decides the result. After a
        // false left, its callbacks and errors never happen.
        right->evaluate();
        result->setAsBoolean(right->asBoolean());
    }
};

// Integer prefix or postfix operator computing with a lambda.
template <class Base>
class TestUnaryOperator : public Base {
public:
    TestUnaryOperator(const char* name, std::function<int64_t(int64_t)> body)
        : m_name(QString::fromLatin1(name)), m_body(std::move(body))
    {
    }
    KoString name() override { return m_name; }
    unsigned char resultDataType() override { return ZANDataTypes::Integer; }
    // Accepts an operand of whatever type as an exact match; the conversion to a number is left to
    // asInteger at execution.
    ZANDataMatchType matchParamObj(IZANNode*) override { return dmtExact; }
    void executeExcludeParams(IZANNode* param, IZANData* result) override
    {
        result->setAsInteger(static_cast<int32_t>(m_body(param->asInteger())));
    }

private:
    KoString m_name;
    std::function<int64_t(int64_t)> m_body;
};
using TestPrefixOperator = TestUnaryOperator<CZANCustomRightParamUnaryOperator>;
using TestPostfixOperator = TestUnaryOperator<CZANCustomLeftParamUnaryOperator>;

// Integer function: the largest of its parameters (0 without any).
class TestMaxFunction : public CZANCustomFunction {
public:
    explicit TestMaxFunction(const char* name = "Max") : m_name(QString::fromLatin1(name)) {}
    KoString name() override { return m_name; }
    unsigned char resultDataType() override { return ZANDataTypes::Integer; }
    // Takes whatever number and types of parameters it is given, including none.
    ZANDataMatchType matchParamObj(int32_t, CZANNodeList*) override { return dmtExact; }
    void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result) override
    {
        int32_t best = 0;
        // The first parameter replaces the initial 0 instead of being compared with it, so
        // all-negative lists work: for -5, -3 best becomes -5, then -3, where comparing with 0
        // would give 0.
        for (int32_t i = 0; i < count; ++i)
            best = i == 0 ? params->itemObjs(i)->asInteger() : std::max(best, params->itemObjs(i)->asInteger());
        result->setAsInteger(best);
    }

private:
    KoString m_name;
};

// Holds the test operators, each registered with center (so nodes can make their values).
struct TestOperators {
    explicit TestOperators(IZANDataTypeCenter* center)
    {
        // The casts give the list one element type, which the braced loop needs. Member
        // initializers run before this body, so the pointers are already set. An operator added
        // below must be added here too, or it gets no center.
        for (CZANFunctionBase* each : {static_cast<CZANFunctionBase*>(add.get()), static_cast<CZANFunctionBase*>(sub.get()),
                                       static_cast<CZANFunctionBase*>(mul.get()), static_cast<CZANFunctionBase*>(logicalAnd.get()),
                                       static_cast<CZANFunctionBase*>(neg.get()), static_cast<CZANFunctionBase*>(logicalNot.get()),
                                       static_cast<CZANFunctionBase*>(percent.get()), static_cast<CZANFunctionBase*>(max.get()),
                                       static_cast<CZANFunctionBase*>(now.get())})
            each->setDataTypeCenterObj(center);
    }
    KoComPtr<TestIntOperator> add{new TestIntOperator("+", 30, [](int64_t a, int64_t b) { return a + b; })};
    KoComPtr<TestIntOperator> sub{new TestIntOperator("-", 30, [](int64_t a, int64_t b) { return a - b; })};
    KoComPtr<TestIntOperator> mul{new TestIntOperator("*", 50, [](int64_t a, int64_t b) { return a * b; })};
    KoComPtr<TestAndOperator> logicalAnd{new TestAndOperator()};
    // Shares the name "-" with sub; the two differ in kind, one prefix and one binary.
    KoComPtr<TestPrefixOperator> neg{new TestPrefixOperator("-", [](int64_t a) { return -a; })};
    // Yields Integer 1 or 0, not a Boolean: 0 gives 1, and 7 gives 0.
    KoComPtr<TestPrefixOperator> logicalNot{new TestPrefixOperator("Not", [](int64_t a) { return a == 0 ? 1 : 0; })};
    // Integer division drops the fraction toward zero: 250 gives 2, 50 gives 0 and -150 gives -1.
    KoComPtr<TestPostfixOperator> percent{new TestPostfixOperator("%", [](int64_t a) { return a / 100; })};
    KoComPtr<TestMaxFunction> max{new TestMaxFunction()};
    // The same function as max under another name; called without parameters it gives 0.
    KoComPtr<TestMaxFunction> now{new TestMaxFunction("Now")};
};

// A binary node over left and right; no reference added to the result.
inline CZANBinaryOperatorNode* binaryNode(CZANCustomBinaryOperator* op, CZANCustomNode* left, CZANCustomNode* right)
{
    auto* node = new CZANBinaryOperatorNode(op);
    // The node reaches IZANNode by more than one base, so the cast goes through CZANCustomNode to
    // pick one.
    IZANNode* asNode = static_cast<CZANCustomNode*>(node);
    asNode->setLeftChild(static_cast<IZANNode*>(left));
    asNode->setRightChild(static_cast<IZANNode*>(right));
    return node;
}

// The same, as the plain node (whose IZANNode is unambiguous).
inline CZANCustomNode* binary(CZANCustomBinaryOperator* op, CZANCustomNode* left, CZANCustomNode* right)
{
    return binaryNode(op, left, right);
}
