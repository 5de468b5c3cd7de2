// Evaluating a bound tree again allocates nothing: the walk's storage is kept between
// evaluations, also for the walks nested inside a function's parameters, and so is the storage
// of the lists it builds.
#include "frame/ZANEngine.h"
#include "functions/ZANFunctionCenter.h"
#include "functions/ZANRows.h"
#include "language/ZANParser.h"

#include "../support/TestSupport.h"

#include "CountingAllocator.h"

using zanperf::allocations;
using zanperf::counting;

namespace {

// Float variables a, b, c, each node's slot kept in its tag while binding.
struct Numbers : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const KoString name = node->varCode();
        const int slot = name == QLatin1String("a") ? 0 : name == QLatin1String("b") ? 1 : name == QLatin1String("c") ? 2 : -1;
        node->setTag(slot);
        if (slot >= 0)
            *dataType = ZANDataTypes::Float;
    }
    void onQueryVarValue(IZANVarNode* node, void*) override { node->setAsFloat(values[node->tag()]); }
    double values[3] = {1.5, 2.5, 3.5};
};

double twice(double x)
{
    return 2 * x;
}

constexpr ZANRow twiceRow = ZANRow("Twice", zanTyped<twice>());

class AllocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KoComPtr<IZANFunction> function(new CZANRowT<CZANCustomFunction>(twiceRow));
        engine->functionCenterObj()->Register(function.get());
        parser->setOnQueryVarValue(&numbers);
    }

    // The allocations of evaluating text's tree again once it is warm (walked once, and with
    // a plan also compiled at the second evaluation), with the variables changing in between;
    // value is the result of the last one.
    long allocationsOfEvaluating(const char* text, double& value, ZANPlanUse use)
    {
        parser->setPlanUse(use);
        parser->setExpression(QString::fromLatin1(text), &numbers, nullptr, nullptr, nullptr, nullptr);
        parser->evaluate(nullptr, nullptr, nullptr);
        if (use != ZANPlanUse::Never)
            parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        allocations = 0;
        counting = true;
        for (int i = 0; i < 100; ++i) {
            numbers.values[0] = i;
            parser->evaluate(nullptr, nullptr, nullptr);
        }
        counting = false;
        value = result->dataType() == ZANDataTypes::Boolean ? double(result->asBoolean()) : result->asFloat();
        return allocations;
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    KoComPtr<CZANParser> parser{new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj())};
    Numbers numbers;
};

TEST_F(AllocationTest, CountingSeesAnAllocation)
{
    counting = true;
    allocations = 0;
    int* volatile number = new int(1);
    delete number;
    KoString text(100, QLatin1Char('x'));
    counting = false;
    EXPECT_EQ(allocations, zanperf::tracksHeap() ? 2 : 1);
}

// a = 99, b = 2.5, c = 3.5 after the loop.
TEST_F(AllocationTest, EvaluatingAgainAllocatesNothing)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"a*b + c", 251},
        {"(a + b) * (a - b) / 2", (101.5 * 96.5) / 2},
        {"-a + b * 2", -94},
        {"(a > b) And (c < 3)", 0},
        {"(a > b) Or (c < 3)", 1},
        {"Twice(a)", 198},
        {"Twice(a * b) + c", 498.5},
        {"Twice(Twice(a - b) + Twice(c)) * 2", 4 * (2 * 96.5 + 7)},
        {"NullOrGreaterThan(a + b, c)", 1},
        {"IIF(a > b, a * 2, b - c)", 198},
        {"Coalesce(a + c, b)", 102.5},
        // Lists made again keep their cells' blocks and their item vectors.
        {"Sum(1 To 1000)", 500500},
        {"Sum(SubList(1 To 1000, 10, 500))", 130250},
        {"Max(AbsList(-1000 To -1))", 1000},
        {"Count(List(1 To 100, a))", 101},
    };
    for (const ZANPlanUse use : {ZANPlanUse::Never, ZANPlanUse::Tiered}) {
        for (const auto& c : cases) {
            double value = 0;
            EXPECT_EQ(allocationsOfEvaluating(c.text, value, use), 0) << c.text << " plan use " << int(use);
            EXPECT_DOUBLE_EQ(value, c.value) << c.text << " plan use " << int(use);
        }
    }
}

} // namespace
