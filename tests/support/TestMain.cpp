// The main of the test programs that link the engine's objects: GoogleTest's, with the plan
// use every parser of the run starts with, as the run's environment asks for it
// (ZAN_TEST_PLAN=always or never, see PlanChoice.h), so that a whole suite can go through
// the compiled evaluation or the tree walk alone.
#include "PlanChoice.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    zantest::choosePlanUse();
    return RUN_ALL_TESTS();
}
