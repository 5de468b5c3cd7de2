// A parser fixture for function calls: the class name of the overload a call bound, and
// tables of cases run in both ANSI-nulls modes.
#pragma once

#include "builtins/ZANBuiltinTable.h"

#include "../language/ParserTestSupport.h"

#include <typeinfo>

struct CallCase {
    const char* text;
    const char* result;
    const char* bound; // class of the root's function; null: not checked
};

// Each expression with its result with ANSI nulls off and on.
struct ModeCase {
    const char* text;
    const char* ansiOff;
    const char* ansiOn;
};

class CallTest : public ParserTest {
protected:
    QString call(const char* text) { return run(QString::fromUtf8(text)); }
    QString call(const QString& text) { return run(text); }

    // The built-in class of the function the root node holds: the row of the built-in list
    // whose factory makes an object of the same class. "-" for no function, "?" for one that
    // is not a built-in.
    QString boundClass()
    {
        CZANCustomNode* root = parser->rootObj();
        CZANFuncNode* node = root ? root->funcNodeObj() : nullptr;
        CZANCustomFunction* function = node ? node->functionObj() : nullptr;
        if (!function)
            return QStringLiteral("-");
        return builtinClassOf(function);
    }

    static QString builtinClassOf(CZANFunctionBase* function)
    {
        for (const ZANBuiltinFactory& row : zanBuiltinFactories()) {
            if (!row.factory)
                continue;
            KoComPtr<CZANFunctionBase> made(row.factory->createFunction());
            const CZANFunctionBase& one = *made;
            const CZANFunctionBase& other = *function;
            if (typeid(one) == typeid(other))
                return QLatin1String(row.className);
        }
        return QStringLiteral("?");
    }

    void expectCalls(std::initializer_list<CallCase> cases)
    {
        for (const CallCase& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(call(c.text), QString::fromUtf8(c.result));
            if (c.bound) {
                EXPECT_EQ(boundClass(), QLatin1String(c.bound));
            }
        }
    }

    void expectModes(std::initializer_list<ModeCase> cases)
    {
        for (bool ansiNulls : {false, true}) {
            engine->setAnsiNulls(ansiNulls);
            for (const ModeCase& c : cases)
                EXPECT_EQ(call(c.text), QString::fromUtf8(ansiNulls ? c.ansiOn : c.ansiOff))
                    << c.text << (ansiNulls ? " (ANSI nulls on)" : " (ANSI nulls off)");
        }
        engine->setAnsiNulls(false);
    }

};
