// Parses any text: it gives a tree or an error with a position inside the text, and a tree is
// written back.
#include "FuzzSupport.h"
#include "../support/PlanChoice.h"

#include "frame/ZANEngine.h"

// The plan use every parser of the run starts with (ZAN_TEST_PLAN, see PlanChoice.h).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zantest::choosePlanUse();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CZANEngine* const engine = fuzzEngine();
    const QString text = fuzzText(data, size);
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    try {
        parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
        parser->expression(nullptr, nullptr);
    } catch (const KOLException& e) {
        checkPosition(e, text);
    }
    return 0;
}
