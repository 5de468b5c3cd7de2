// The shared bench of the built-in tests: expression cases through the parser with the class
// they bind, the registration metadata of the built-in table, and the write-back round trip.
#pragma once

#include "builtins/ZANBuiltinTable.h"

#include "../language/ParserTestSupport.h"

#include <typeinfo>
#include <vector>

// One expression: its outcome as ParserTest::run describes it ("Type value", "Type null",
// "error: message @position") and the class of the overload its root binds (null: not
// checked).
struct BuiltinCase {
    const char* text;
    const char* result;
    const std::type_info* bound = nullptr;
};

// One built-in's registration: where it stands in the table and what it answers. A null
// type, proposal or class name is not checked.
struct BuiltinMetadata {
    int position; // 1-based in the built-in table
    const std::type_info* type;
    const char* name;
    const char* alias;
    ZANFuncType kind;
    unsigned char priority;
    unsigned char result;
    const char* catalog;
    const char* description;
    const char* proposal = nullptr;
    const char* className = nullptr;
};

// Creates each row's object from the built-in table and compares what it answers.
inline void expectMetadata(const std::vector<BuiltinMetadata>& rows)
{
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    for (const BuiltinMetadata& r : rows) {
        SCOPED_TRACE(testing::Message() << "position " << r.position << " " << table[r.position - 1].className);
        ASSERT_NE(table[r.position - 1].factory, nullptr);
        KoComPtr<CZANFunctionBase> made(table[r.position - 1].factory->createFunction());
        const CZANFunctionBase& object = *made.get();
        if (r.type) {
            EXPECT_TRUE(typeid(object) == *r.type) << typeid(object).name();
        }
        EXPECT_EQ(made->name(), QString::fromUtf8(r.name));
        EXPECT_EQ(made->aliasName(), QString::fromUtf8(r.alias));
        EXPECT_EQ(made->funcType(), r.kind);
        EXPECT_EQ(made->priority(), r.priority);
        EXPECT_EQ(made->resultDataType(), r.result);
        EXPECT_EQ(made->catalog(), QString::fromUtf8(r.catalog));
        EXPECT_EQ(made->description(), QString::fromUtf8(r.description));
        EXPECT_FALSE(made->isAbstract());
        if (r.proposal) {
            auto* function = dynamic_cast<CZANCustomFunction*>(made.get());
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function->paramProposal(), QString::fromUtf8(r.proposal));
        }
        if (r.className) {
            EXPECT_EQ(made->className(), QString::fromUtf8(r.className));
        }
    }
}

class BuiltinTest : public ParserTest {
protected:
    // The overload the root node holds, or null.
    CZANFunctionBase* rootFunction()
    {
        CZANCustomNode* root = parser->rootObj();
        if (!root)
            return nullptr;
        if (CZANFuncNode* function = root->funcNodeObj())
            return function->functionObj();
        if (auto* binary = dynamic_cast<CZANBinaryOperatorNode*>(root))
            return binary->operatorObj();
        if (auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(root))
            return unary->operatorObj();
        return nullptr;
    }

    // Runs each case; the bound class is checked where the case names one.
    void expectCases(std::initializer_list<BuiltinCase> cases)
    {
        for (const BuiltinCase& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.result));
            if (c.bound) {
                CZANFunctionBase* bound = rootFunction();
                ASSERT_NE(bound, nullptr);
                const CZANFunctionBase& object = *bound;
                EXPECT_TRUE(typeid(object) == *c.bound) << typeid(object).name();
            }
        }
    }

    // The text written back reads back as the same text, with the same outcome.
    void expectRoundTrip(const QString& text)
    {
        SCOPED_TRACE(text.toStdString());
        const QString outcome = run(text);
        const QString written = parser->expression(nullptr, nullptr);
        EXPECT_EQ(run(written), outcome);
        EXPECT_EQ(parser->expression(nullptr, nullptr), written);
    }
};
