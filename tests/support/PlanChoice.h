// The plan use a test program's parsers start with, as the environment of the run asks for
// it: ZAN_TEST_PLAN=always (every evaluation compiled from the first) or never (the tree walk
// alone); unset or anything else keeps the engine's tiering. The library never reads this:
// the test programs (TestMain.cpp) and the fuzz targets set it through the engine's API.
#pragma once

#include "language/ZANEvaluation.h"

#include <cstdlib>
#include <cstring>

namespace zantest {

inline void choosePlanUse()
{
    const char* chosen = std::getenv("ZAN_TEST_PLAN");
    if (!chosen)
        return;
    if (std::strcmp(chosen, "always") == 0)
        zanSetDefaultPlanUse(ZANPlanUse::Always);
    else if (std::strcmp(chosen, "never") == 0)
        zanSetDefaultPlanUse(ZANPlanUse::Never);
}

} // namespace zantest
