// A host that defines functions with the same names and signatures as the engine's runtime
// layer. The engine must keep calling its own: its internal calls are bound inside the library,
// so no definition in the program can replace them.
#include <zan/ZANEngine.h>

#include "../support/TestSupport.h"

// The host's own helpers, deliberately named like the engine's.
QString floatToStr(double)
{
    return QStringLiteral("host floatToStr");
}

QString intToStr(int32_t)
{
    return QStringLiteral("host intToStr");
}

bool fileExists(const QString&)
{
    return false;
}

namespace {

QString evaluated(const QString& text)
{
    IZANEngine* raw = nullptr;
    OleCheck(_GetZANEngine(&raw));
    KoComPtr<IZANEngine> engine(raw, true);
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->evaluate(nullptr, nullptr, nullptr);
    return KoComPtr<IZANData>(parser->result(), true)->asString();
}

TEST(InterposeTest, EngineKeepsItsOwnRuntimeFunctions)
{
    // The host's definitions are the ones the host itself reaches.
    EXPECT_EQ(floatToStr(1.5), QStringLiteral("host floatToStr"));
    EXPECT_EQ(evaluated(QStringLiteral("0.5 + 1")), QStringLiteral("1.5"));
    EXPECT_EQ(evaluated(QStringLiteral("2 * 3")), QStringLiteral("6"));
}

} // namespace
