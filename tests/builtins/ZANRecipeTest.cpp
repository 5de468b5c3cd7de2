// The recipe of docs/functions.md ("Adding a built-in"), followed: the page's sample family is
// compiled from its two blocks as they stand there, registered and evaluated.
#include "functions/ZANOverloadRows.h"

#include "BuiltinTestSupport.h"

#include "recipe-header.inc"
#include "recipe-source.inc"

namespace {

class RecipeTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        const KoComPtr<CZANFunctionBase> overloads[] = {KoComPtr<CZANFunctionBase>(new CZANHalfFFunc),
                                                         KoComPtr<CZANFunctionBase>(new CZANHalfIFunc)};
        for (const KoComPtr<CZANFunctionBase>& overload : overloads)
            engine->functionCenterObj()->Register(overload.get());
    }
};

TEST_F(RecipeTest, TheSampleFamilyBindsEachOverloadByItsRow)
{
    expectCases({
        {"Half(5.0)", "Float 2.5", &typeid(CZANHalfFFunc)},
        {"Half(5)", "Integer 2", &typeid(CZANHalfIFunc)},
        {"Half('x')", "error: Function [Half] parameter does not match @0"},
    });
    KoComPtr<CZANHalfIFunc> made(new CZANHalfIFunc);
    EXPECT_EQ(made->name(), QStringLiteral("Half"));
    EXPECT_EQ(made->catalog(), QStringLiteral("Math Functions"));
    EXPECT_EQ(made->paramProposal(), QStringLiteral("X: Integer"));
    EXPECT_EQ(made->resultDataType(), ZANDataTypes::Integer);
}

} // namespace
