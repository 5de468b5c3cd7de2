// The math functions through the parser: which overload binds, the domain tests and their
// messages, the conversions to integer results, null operands, random bounds, a differential
// check against the C library, and the metadata of the 49 built-ins.
#include "builtins/functions/ZANMathFunctions.h"

#include <zan/common/KoConvert.h>

#include "BuiltinTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// These checks run at compile time and also accept indirect bases. They pin which functions share
// the one- and two-parameter bases, and that Pi and fRound stay outside them.
static_assert(std::is_base_of_v<CZANAbsFunc, CZANAbsUInt64Func>);
static_assert(std::is_base_of_v<CZAN1ParamMathCustomFunc, CZANAbsFunc>);
static_assert(std::is_base_of_v<CZAN2ParamMathCustomFunc, CZANLogFunc>);
static_assert(std::is_base_of_v<CZAN2ParamMathCustomFunc, CZANRandomRangeUInt64Func>);
static_assert(std::is_base_of_v<CZAN1ParamMathCustomFunc, CZANUInt64TruncFunc>);
static_assert(!std::is_base_of_v<CZAN1ParamMathCustomFunc, CZANPiFunc>);
static_assert(!std::is_base_of_v<CZAN2ParamMathCustomFunc, CZANFRoundFunc>);
static_assert(std::is_base_of_v<CZANMathCustomFunc, CZANRandomFFunc>);

// Binds an expression once and then evaluates it for many operands, which spares a parse for each
// value. bindOverX must come before evaluateAt, and the last expression bound is the one
// evaluated.
class MathTest : public BuiltinTest {
protected:
    // text bound once, then evaluated with the variable x set to each value in turn.
    void bindOverX(const char* text)
    {
        // x is declared Float before binding, so an overloaded name such as Abs settles on its
        // Float form. The value "0" is a placeholder until evaluateAt replaces it.
        variables.set("x", dt::Float, "0");
        parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
    }
    KoComPtr<IZANData> evaluateAt(const QString& x)
    {
        // The operand is passed as text and looked up again during evaluation, so changing the
        // stored value is enough and the tree stays as bound.
        variables.values[QStringLiteral("x")] = x;
        parser->evaluate(nullptr, nullptr, nullptr);
        return KoComPtr<IZANData>(parser->result(), true);
    }
};

TEST_F(MathTest, OperandTypesChooseTheOverload)
{
    // This is 2^64 - 1, the largest UInt64. It does not fit Int64, so only an unsigned path can
    // return it intact.
    variables.set("u", dt::UInt64, "18446744073709551615");
    // A date-time converts to days since 30 December 1899, with the time as a fraction: this day
    // is 43466 and noon adds 0.5.
    variables.set("d", dt::DateTime, "2019-01-01 12:00");
    // The third member names the function class that must be bound, since a right value alone
    // could come from the wrong overload. -3000000000 is outside 32 bits and so selects Int64. Abs
    // of the lowest Integer or Int64 returns it unchanged, because its positive counterpart does
    // not fit the type. Random(1) and RandomRange(4, 5) each have a single possible draw, as the
    // upper bound is excluded, so their results are fixed.
    expectCases({
        {"Abs(-5)", "Integer 5", &typeid(CZANAbsIFunc)},
        {"Abs(-2.5)", "Float 2.5", &typeid(CZANAbsFFunc)},
        {"Abs(-3000000000)", "Int64 3000000000", &typeid(CZANAbsInt64Func)},
        {"Abs(u)", "UInt64 18446744073709551615", &typeid(CZANAbsUInt64Func)},
        {"Abs(d)", "Float 43466.5", &typeid(CZANAbsFFunc)},
        {"Abs(-2147483648)", "Integer -2147483648", &typeid(CZANAbsIFunc)},
        {"Abs(-9223372036854775808)", "Int64 -9223372036854775808", &typeid(CZANAbsInt64Func)},
        {"Abs(-0.0)", "Float 0", &typeid(CZANAbsFFunc)},
        {"Random(1)", "Integer 0", &typeid(CZANRandomIFunc)},
        {"random(1)", "Integer 0", &typeid(CZANRandomIFunc)},
        {"RandomRange(4, 5)", "Integer 4", &typeid(CZANRandomRangeFunc)},
        {"RandomRangeInt64(4, 5)", "Int64 4", &typeid(CZANRandomRangeInt64Func)},
        {"Ceil(2)", "Integer 2", &typeid(CZANCeilFunc)},
        {"Int64(-2.5)", "Float -2", &typeid(CZANInt64Func)},
        {"rtod(Pi())", "Float 180", &typeid(CZANRadToDegFunc)},
        {"dtor(180)", "Float 3.141592653589793", &typeid(CZANDegToRadFunc)},
        {"fround(2.5, 0)", "Float 3", &typeid(CZANFRoundFunc)},
    });
    // A mismatch is found while binding and carries position 0, whereas the errors raised by
    // evaluation in this file carry -1. The literal 5 is an Integer and is not widened to UInt64,
    // and Log insists on both base and argument. The last case mixes an Integer 3 with a Float 4,
    // and the sum is Float.
    expectCases({
        {"Abs('a')", "error: Function [Abs] parameter does not match @0"},
        {"Sqrt(True)", "error: Function [Sqrt] parameter does not match @0"},
        {"RandomUInt64(5)", "error: Function [RandomUInt64] parameter does not match @0"},
        {"Pi(1)", "error: Function [Pi] parameter does not match @0"},
        {"Log(8)", "error: Function [Log] parameter does not match @0"},
        {"Round(2.5) + Sqrt(16)", "Float 7"},
    });
}

TEST_F(MathTest, WrittenBackTextReadsBackTheSame)
{
    // The list mixes an alias, Pi without parentheses, negative and fractional literals, nested
    // operators and two-argument calls. RandomRange(3, 3) can draw nothing but 3, so it has a
    // fixed value like the others.
    for (const char* text : {"Round(2.5) + Sqrt(16)", "rtod(Pi) * 2", "fRound(-1.25, 1)", "Log(2, 8) - Lg(1000)",
                             "RandomRange(3, 3)", "Abs(-2147483648)", "Tand(90)"})
        expectRoundTrip(QString::fromUtf8(text));
}

// The math Int64 and UInt64 leave an untyped Null to the casts of the same names.
TEST_F(MathTest, Int64AndUInt64DoNotTakeAnUntypedNull)
{
    // Two outcomes are accepted: an error, or a binding to something other than the math
    // functions. The math versions return Float, so a result described as Float would give them
    // away.
    for (const char* text : {"Int64(Null)", "UInt64(Null)"}) {
        SCOPED_TRACE(text);
        const QString outcome = run(QString::fromUtf8(text));
        EXPECT_FALSE(outcome.startsWith(QStringLiteral("Float"))) << outcome.toStdString();
        // The bound function is looked up only after a successful run.
        if (!outcome.startsWith(QStringLiteral("error"))) {
            CZANFunctionBase* bound = rootFunction();
            EXPECT_FALSE(dynamic_cast<CZANInt64Func*>(bound) || dynamic_cast<CZANUInt64Func*>(bound));
        }
    }
    // With a typed null the math versions do apply. They return Float although the value is a
    // whole number, and the null reads as 0 while ANSI nulls are off.
    expectCases({{"Int64(NullFloat)", "Float 0"}, {"UInt64(NullFloat)", "Float 0"}});
}

TEST_F(MathTest, LogarithmsTestTheirDomainInSinglePrecision)
{
    // The test on the argument uses its single-precision value while the logarithm uses the
    // double. 1e-50 and 1e-46 lie below the smallest float and become 0, so they are refused;
    // 1e-40 is still a subnormal float and gives -40 * ln 10, about -92.1. Log takes the base
    // first: Log(2, 8) is 3. Floats just above 1 are about 1.19e-7 apart, so a base of 1.00000001
    // counts as 1. Exp has no such test, and an overflow yields infinity.
    expectCases({
        {"Ln(1)", "Float 0"},
        // Computed on the argument as given, not on its single-precision rounding.
        {"Ln(0.1)", "Float -2.3025850929940455"},
        {"Ln(0)", "error: The natural log log >0 @-1"},
        {"Ln(-1)", "error: The natural log log >0 @-1"},
        {"Ln(1e-50)", "error: The natural log log >0 @-1"},
        {"Ln(1e-40)", "Float -92.10340371976183"},
        {"Log(2, 8)", "Float 3"},
        {"Log(5, 125)", "Float 3"},
        {"Log(10, 0.001)", "Float -3"},
        {"Log(1, 8)", "error: Logarithms to be> 0 and ≠ 1 real numbers> 0 @-1"},
        {"Log(0, 8)", "error: Logarithms to be> 0 and ≠ 1 real numbers> 0 @-1"},
        {"Log(2, 0)", "error: Logarithms to be> 0 and ≠ 1 real numbers> 0 @-1"},
        {"Log(-2, 8)", "error: Logarithms to be> 0 and ≠ 1 real numbers> 0 @-1"},
        // 1.00000001 is 1 in single precision.
        {"Log(1.00000001, 8)", "error: Logarithms to be> 0 and ≠ 1 real numbers> 0 @-1"},
        {"Lg(1000)", "Float 3"},
        {"Lg(0.01)", "Float -2"},
        {"Lg(0)", "error: Constant log >0 @-1"},
        {"Lg(1e-46)", "error: Constant log >0 @-1"},
        {"Exp(1)", "Float 2.718281828459045"},
        {"Exp(1000)", "Float inf"},
    });
}

TEST_F(MathTest, ArcFunctionsClampWhatRoundsIntoTheirDomain)
{
    // The range test works in single precision and the computation in double. 1.00000005 is less
    // than half a float step above 1, so it rounds to 1, passes, and must then be clamped, or the
    // arcsine would be NaN. 1.0000001 is past the halfway point, rounds to the next float and is
    // refused. The same holds on the negative side.
    expectCases({
        {"ArcSin(1)", "Float 1.5707963267948966"},
        {"ArcSin(1.00000005)", "Float 1.5707963267948966"},
        {"ArcSin(-1.00000005)", "Float -1.5707963267948966"},
        {"ArcCos(1.00000005)", "Float 0"},
        {"ArcCos(-1.00000005)", "Float 3.141592653589793"},
        {"ArcSind(1.00000005)", "Float 90"},
        {"ArcCosd(-1)", "Float 180"},
        {"ArcSin(1.0000001)", "error: X domain of [-1, 1] @-1"},
        {"ArcSin(1.001)", "error: X domain of [-1, 1] @-1"},
        {"ArcCos(-1.0000001)", "error: X domain of [-1, 1] @-1"},
        {"ArcSind(2)", "error: X domain of [-1, 1] @-1"},
        {"ArcCosd(-2)", "error: X domain of [-1, 1] @-1"},
        {"ArcTan(1e300)", "Float 1.5707963267948966"},
        {"ArcTand(1)", "Float 45"},
    });
}

TEST_F(MathTest, TangentsRefuseOddMultiplesOfNinetyDegrees)
{
    // Despite the wording of the message, angles outside (-90, 90) are accepted unless they are an
    // odd multiple of 90: 270 leaves 90 and -450 leaves -90 after dividing by 180, while 180
    // leaves 0 and gives a tiny nonzero tangent. Radians are converted to degrees first, so Pi() /
    // 2 lands exactly on 90. The large angle is 200000000 * 180 + 90, too big for a 32-bit
    // intermediate.
    expectCases({
        {"Tand(90)", "error: X is defined domain (-90, 90) @-1"},
        {"Tand(-90)", "error: X is defined domain (-90, 90) @-1"},
        {"Tand(270)", "error: X is defined domain (-90, 90) @-1"},
        {"Tand(-450)", "error: X is defined domain (-90, 90) @-1"},
        {"Tan(Pi() / 2)", "error: X is defined domain (-90, 90) @-1"},
        {"Tan(-3 * Pi() / 2)", "error: X is defined domain (-90, 90) @-1"},
        {"Tand(180)", "Float -1.2246467991473532e-16"},
        {"Tand(0)", "Float 0"},
        {"Tand(45)", "Float 0.9999999999999999"},
        {"Tand(89.9999)", "Float 572957.7951043443"},
        {"Tand(90.5)", "Float -114.5886501293088"},
        {"Tan(Pi() / 4)", "Float 0.9999999999999999"},
        // Large angles too.
        {"Tand(36000000090)", "error: X is defined domain (-90, 90) @-1"},
    });
}

TEST_F(MathTest, SquareRootAndRounding)
{
    // fRound takes halves away from zero and works on the decimal value as written: 1.005 is
    // stored slightly below itself as a double, yet gives 1.01. Its scale runs from 0 to 8
    // inclusive. Sqrt refuses values below zero, which lets through both -0.0 and the NaN made by
    // subtracting infinities. The trailing digits of Sind(30) and Cosd(60) come from the inexact
    // factor pi / 180 and are expected as they are.
    expectCases({
        {"Sqrt(16)", "Float 4"},
        {"Sqrt(0)", "Float 0"},
        {"Sqrt(-0.0)", "Float 0"},
        {"Sqrt(-1)", "error: Invalid floating point operation @-1"},
        {"Sqrt(Exp(1000) - Exp(1000))", "Float nan"},
        {"Sqr(-3)", "Float 9"},
        {"Sqr(1e200)", "Float inf"},
        {"fRound(1.25, 1)", "Float 1.3"},
        {"fRound(-1.25, 1)", "Float -1.3"},
        {"fRound(1.005, 2)", "Float 1.01"},
        {"fRound(2.5, 0)", "Float 3"},
        {"fRound(1.123456785, 8)", "Float 1.12345679"},
        {"fRound(1.25, 9)", "error: The scale must be between 0-8 @-1"},
        {"fRound(1.25, -1)", "error: The scale must be between 0-8 @-1"},
        {"Frac(-2.75)", "Float -0.75"},
        {"Pi()", "Float 3.141592653589793"},
        {"Sind(30)", "Float 0.49999999999999994"},
        {"Cosd(60)", "Float 0.5000000000000001"},
        {"Sin(Pi())", "Float 1.2246467991473532e-16"},
        {"Cos(0)", "Float 1"},
    });
}

TEST_F(MathTest, IntegerResults)
{
    // Doubles of this size are 2048 apart, so the value is exact, and adding 0.5 to it changes
    // nothing. It is too large for Int64 but fits UInt64.
    variables.set("big", dt::Float, "9223372036854779904"); // 2^63 + 4096
    // Int(4294967296.5) is 0 because the low 32 bits of 2^32 are zero. A negative input to an
    // unsigned form wraps: -2 becomes 2^64 - 2. UInt64(-1.0) shows 18446744073709552000 since its
    // Float result rounds 2^64 - 1 to 2^64. Round(0.49999999999999994) must be 0, although adding
    // 0.5 and truncating would give 1. CeilUInt64 accepts big, but UInt64Round raises on it, as
    // rounding goes through a signed 64-bit value.
    expectCases({
        {"Int(-3.7)", "Float -3"},
        {"Int(4294967296.5)", "Float 0"},
        {"Int64(-3.7)", "Float -3"},
        {"UInt64(-1.0)", "Float 18446744073709552000"},
        {"UInt64(big)", "Float 9223372036854780000"},
        {"Ceil(-3.2)", "Integer -3"},
        {"Ceil(3.2)", "Integer 4"},
        {"Floor(-3.2)", "Integer -4"},
        {"FloorInt64(-3.2)", "Int64 -4"},
        {"CeilInt64(1e15 + 0.5)", "Int64 1000000000000001"},
        {"CeilUInt64(big)", "UInt64 9223372036854779904"},
        {"FloorUInt64(big + 0.5)", "UInt64 9223372036854779904"},
        {"FloorUInt64(-1)", "UInt64 18446744073709551615"},
        {"Round(2.5)", "Integer 3"},
        {"Round(-2.5)", "Integer -3"},
        {"Round(0.49999999999999994)", "Integer 0"},
        {"Int64Round(1e15 + 0.5)", "Int64 1000000000000001"},
        {"UInt64Round(-1)", "UInt64 18446744073709551615"},
        {"Trunc(-3.7)", "Integer -3"},
        {"Int64Trunc(-3e12 - 0.5)", "Int64 -3000000000000"},
        {"UInt64Trunc(-2.5)", "UInt64 18446744073709551614"},
        // The 32-bit forms keep the low 32 bits of the 64-bit result.
        {"Round(4294967297.4)", "Integer 1"},
        {"Trunc(2147483648.5)", "Integer -2147483648"},
        {"Ceil(4294967295.5)", "Integer 0"},
        {"Floor(-2147483649)", "Integer 2147483647"},
        // NaN, infinities and values beyond the 64-bit intermediate raise.
        {"Ceil(1e20)", "error: The results overflow @-1"},
        {"CeilInt64(9223372036854775808.0)", "error: The results overflow @-1"},
        {"CeilUInt64(1e20)", "error: The results overflow @-1"},
        {"Floor(-1e19)", "error: The results overflow @-1"},
        {"Round(Exp(1000) - Exp(1000))", "error: The results overflow @-1"},
        {"Round(Exp(1000))", "error: The results overflow @-1"},
        {"UInt64Round(big)", "error: The results overflow @-1"},
        {"Trunc(-Exp(1000))", "error: The results overflow @-1"},
        {"Int(1e19)", "error: The results overflow @-1"},
        {"Int64(1e19)", "error: The results overflow @-1"},
        {"UInt64(1e20)", "error: The results overflow @-1"},
        {"UInt64Trunc(1e20)", "error: The results overflow @-1"},
    });
}

// The type of the result follows the bound overload, null or not, and an untyped Null given to Abs
// picks Float. With nulls read as 0, fRound(1.5, NullInteger) rounds at scale 0 to 2,
// Random(NullInteger) is Random(0), and RandomRange(NullInteger, 1) can draw nothing but 0.
TEST_F(MathTest, NullOperands)
{
    // ANSI nulls off: a null operand reads as 0 and the computation runs, domain tests included.
    expectCases({
        {"Abs(NullInteger)", "Integer 0"},
        {"Abs(Null)", "Float 0"},
        {"Round(NullFloat)", "Integer 0"},
        {"Sqrt(NullFloat)", "Float 0"},
        {"Ln(NullFloat)", "error: The natural log log >0 @-1"},
        {"fRound(1.5, NullInteger)", "Float 2"},
        {"Random(NullInteger)", "Integer 0"},
        {"RandomRange(NullInteger, 1)", "Integer 0"},
    });
    // On: a null operand makes the result null without running the computation.
    engine->setAnsiNulls(true);
    // Ln(NullFloat) now gives null where it raised the domain error above. One null among two
    // operands is enough, whichever position it holds. Pi has no operand and keeps its value.
    expectCases({
        {"Abs(NullInteger)", "Integer null"},
        {"Abs(Null)", "Float null"},
        {"Round(NullFloat)", "Integer null"},
        {"Ln(NullFloat)", "Float null"},
        {"Log(NullFloat, 8)", "Float null"},
        {"fRound(1.5, NullInteger)", "Float null"},
        {"CeilUInt64(NullFloat)", "UInt64 null"},
        {"Random(NullInteger)", "Integer null"},
        {"RandomRangeInt64(NullInt64, 5)", "Int64 null"},
        {"Pi()", "Float 3.141592653589793"},
    });
}

TEST_F(MathTest, RandomDrawsStayWithinTheirBounds)
{
    // Only the low 32 bits of a 64-bit bound count: 2^32 + 5 draws below 5.
    variables.set("lowFive", dt::Int64, "4294967301");
    variables.set("from", dt::UInt64, "10");
    // With from at 10 and this bound reduced to 4, the range arrives reversed and is drawn as 4 to
    // 9.
    variables.set("to", dt::UInt64, "4294967300"); // low 32 bits: 4
    // The bounds listed are the lowest and highest values that can be drawn, so high is one below
    // the upper argument. Reversed arguments are swapped: RandomRange(3, -3) draws -3 to 2. A zero
    // or negative count, or one whose low 32 bits are zero, gives 0, and equal range bounds give
    // that bound.
    const struct {
        const char* text;
        int64_t low, high; // inclusive
    } cases[] = {
        {"Random(5)", 0, 4},
        {"RandomInt64(lowFive)", 0, 4},
        {"RandomUInt64(from)", 0, 9},
        {"RandomRange(-3, 3)", -3, 2},
        {"RandomRange(3, -3)", -3, 2},
        {"RandomRangeInt64(4294967306, 4294967296)", 0, 9},
        {"RandomRangeUInt64(from, to)", 4, 9},
        {"Random(0)", 0, 0},
        {"Random(-7)", 0, 0},
        {"RandomInt64(-4294967296 * 2)", 0, 0},
        {"RandomRange(6, 6)", 6, 6},
    };
    // Each expression is bound once and evaluated 500 times, and each evaluation makes a new draw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        parser->setExpression(QString::fromUtf8(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
        std::set<int64_t> seen;
        for (int i = 0; i < 500; ++i) {
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(parser->result(), true);
            // The cases return Integer, Int64 or UInt64; reading them as a double suits all three,
            // and values this small convert exactly.
            const auto value = static_cast<int64_t>(result->asFloat());
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            seen.insert(value);
        }
        // Every value in the range must turn up, not merely nothing outside it. For -3 to 2 that
        // is 2 + 3 + 1 = 6 values. With at most ten equally likely values, missing one in 500
        // draws has a negligible chance.
        EXPECT_EQ(int64_t(seen.size()), c.high - c.low + 1);
    }
    // Without an argument the name Random binds the Float form, whose draws include 0 but exclude
    // 1.
    parser->setExpression(QStringLiteral("Random()"), &variables, nullptr, nullptr, nullptr, nullptr);
    for (int i = 0; i < 500; ++i) {
        parser->evaluate(nullptr, nullptr, nullptr);
        const double value = KoComPtr<IZANData>(parser->result(), true)->asFloat();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
}

// Engines on several threads draw from the one generator of the process at once.
TEST(MathThreads, EnginesDrawAtOnce)
{
    constexpr int threadCount = 6;
    // Each thread writes to its own element, and neither vector is resized while the threads run,
    // so the test needs no lock around its records.
    std::vector<std::set<int32_t>> seen(threadCount);
    std::vector<int> failures(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it; the vectors are captured by
        // reference and outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Engine and parser are created inside the thread and belong to it alone, which leaves
            // the random generator as the state under contention.
            KoComPtr<CZANEngine> engine(new CZANEngine());
            KoComPtr<CZANParser> parser(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
            // The second call draws from the generator too, but multiplied by 0 it leaves the sum
            // at -5 to 4. No variables object is passed, since the expression has no names to
            // resolve.
            parser->setExpression(QStringLiteral("RandomRange(-5, 5) + Random(1000) * 0"), nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
            for (int i = 0; i < 3000; ++i) {
                parser->evaluate(nullptr, nullptr, nullptr);
                const int32_t value = KoComPtr<IZANData>(parser->result(), true)->asInteger();
                if (value < -5 || value >= 5)
                    ++failures[t];
                seen[t].insert(value);
            }
        });
    }
    // Joining comes first, because the records may be read only after the threads have stopped
    // writing.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(failures[t], 0);
        // The values -5 to 4 make ten, and 3000 draws per thread are ample to meet each of them.
        EXPECT_EQ(seen[t].size(), 10u);
    }
}

// Each one-argument Float function against the C library over a few thousand doubles: the same
// bits (NaN for NaN), or the expected domain error.
TEST_F(MathTest, OneArgumentFunctionsAgreeWithTheCLibrary)
{
    constexpr double pi = 3.141592653589793;
    // NaN passes the domain tests.
    const auto inUnit = [](double x) {
        // The reference repeats the single-precision test of the function. Written as a negated
        // refusal, it accepts NaN, for which both comparisons are false.
        const float f = static_cast<float>(x);
        return !(f < -1.0f || f > 1.0f);
    };
    const auto positive = [](double x) { return !(static_cast<float>(x) <= 0.0f); };
    const auto always = [](double) { return true; };
    const auto notPole = [](double degrees) {
        // An angle is a pole when it is whole and leaves 90 or -90 after division by 180. An
        // infinity equals its own truncation, but fmod turns it into NaN, so it is accepted, as is
        // NaN itself.
        const double k = std::trunc(degrees);
        return !(degrees == k && std::fabs(std::fmod(k, 180.0)) == 90.0);
    };
    // NaN fails both comparisons and passes through unchanged.
    const auto clamp = [](double x) { return x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x; };
    // accepted decides which check applies to an operand: a comparison with reference when it
    // holds, otherwise the raised text must equal message. Functions without a domain use always
    // and an empty message that is not consulted.
    struct Function {
        const char* name;
        std::function<double(double)> reference;
        std::function<bool(double)> accepted;
        const char* message;
    };
    // The factors are grouped as x * (180 / pi) on purpose: x * 180 / pi rounds at other points
    // and can differ in the last bit, which the comparison would report. For Int64, adding 0.0
    // turns the -0.0 that trunc gives for -0.5 into 0.0, and its accepted test is phrased so that
    // NaN fails and must raise.
    const Function functions[] = {
        {"Abs", [](double x) { return std::fabs(x); }, always, ""},
        {"Exp", [](double x) { return std::exp(x); }, always, ""},
        {"Ln", [](double x) { return std::log(x); }, positive, "The natural log log >0"},
        {"Lg", [](double x) { return std::log10(x); }, positive, "Constant log >0"},
        {"Frac", [](double x) { double w; return std::modf(x, &w); }, always, ""},
        {"Sqr", [](double x) { return x * x; }, always, ""},
        {"Sqrt", [](double x) { return std::sqrt(x); }, [](double x) { return !(x < 0); }, "Invalid floating point operation"},
        {"Sin", [](double x) { return std::sin(x); }, always, ""},
        {"Cos", [](double x) { return std::cos(x); }, always, ""},
        {"Tan", [](double x) { return std::tan(x); }, [&](double x) { return notPole(x * (180 / pi)); },
         "X is defined domain (-90, 90)"},
        {"ArcSin", [&](double x) { return std::asin(clamp(x)); }, inUnit, "X domain of [-1, 1]"},
        {"ArcCos", [&](double x) { return std::acos(clamp(x)); }, inUnit, "X domain of [-1, 1]"},
        {"ArcTan", [](double x) { return std::atan(x); }, always, ""},
        {"Sind", [](double x) { return std::sin(x * (pi / 180)); }, always, ""},
        {"Cosd", [](double x) { return std::cos(x * (pi / 180)); }, always, ""},
        {"Tand", [](double x) { return std::tan(x * (pi / 180)); }, notPole, "X is defined domain (-90, 90)"},
        {"ArcSind", [&](double x) { return std::asin(clamp(x)) * (180 / pi); }, inUnit, "X domain of [-1, 1]"},
        {"ArcCosd", [&](double x) { return std::acos(clamp(x)) * (180 / pi); }, inUnit, "X domain of [-1, 1]"},
        {"ArcTand", [](double x) { return std::atan(x) * (180 / pi); }, always, ""},
        {"RadToDeg", [](double x) { return x * (180 / pi); }, always, ""},
        {"DegToRad", [](double x) { return x * (pi / 180); }, always, ""},
        // An integer has no negative zero.
        {"Int64", [](double x) { return std::trunc(x) + 0.0; }, [](double x) { return std::fabs(x) < 9223372036854775808.0; },
         "The results overflow"},
    };

    // The fixed seed repeats the same sequence, so a mismatch can be reproduced with the same
    // standard library.
    std::mt19937_64 generator(20190101);
    // These hand-picked operands cover cases that random draws would hardly hit: exact poles,
    // infinities, NaN, a double that becomes 0 in single precision, a square that overflows, and
    // 1.00000005 and -1.0000001, which fall on either side of the rounding to 1.
    std::vector<double> values = {0.0, 1.0, -1.0, 90.0, -270.0, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(), 1e308, 1.00000005, -1.0000001};
    // unit reaches a little past 1 on both sides, so the arc functions meet accepted and refused
    // operands alike. degrees covers several turns.
    std::uniform_real_distribution<double> unit(-1.2, 1.2), degrees(-1000.0, 1000.0), mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-60, 60), sign(0, 1);
    for (int i = 0; i < 1000; ++i) {
        values.push_back(unit(generator));
        values.push_back(degrees(generator));
        // Spreads the magnitudes evenly over powers of two, from 2^-60 to below 2^61, with either
        // sign. Three values per round, the twelve above and the text "-0" make 3013 operands.
        values.push_back((sign(generator) ? -1 : 1) * std::ldexp(mantissa(generator), exponent(generator)));
    }
    // The operand is read from its text, which round-trips every double but -0.0.
    QStringList texts = {QStringLiteral("-0")};
    for (const double x : values)
        texts << floatToStr(x);
    // If the text lost its sign here, the check on negative zero would silently test positive zero
    // instead.
    ASSERT_TRUE(std::signbit(strToFloat(texts.front())));

    for (const Function& f : functions) {
        SCOPED_TRACE(f.name);
        bindOverX((QByteArray(f.name) + "(x)").constData());
        int mismatches = 0;
        for (const QString& text : texts) {
            // The reference gets the double read back from the text, the same operand the
            // expression sees, so a difference cannot come from formatting.
            const double x = strToFloat(text);
            if (f.accepted(x)) {
                const double expected = f.reference(x);
                const double got = evaluateAt(text)->asFloat();
                // Comparing bytes catches a wrong last bit and tells -0.0 from 0.0, which == would
                // treat as equal. NaN is handled apart, as its bit pattern may differ.
                const bool same = std::isnan(expected) ? std::isnan(got) : std::memcmp(&got, &expected, sizeof got) == 0;
                // The counter rises on every mismatch, but only the first four are printed, so a
                // broken function does not flood the log with thousands of lines.
                if (!same && ++mismatches < 5)
                    ADD_FAILURE() << f.name << "(" << text.toStdString() << ") = " << floatToStr(got).toStdString()
                                  << ", the C library gives " << floatToStr(expected).toStdString();
            } else {
                // A refused operand must raise exactly the expected text; a run without an
                // exception fails here too.
                EXPECT_EQ(raisedMessage([&] { evaluateAt(text); }), QString::fromUtf8(f.message)) << text.toStdString();
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Pins each built-in to its position, class and descriptive texts. The positions fall into two
// runs, 313 to 357 and 441 to 444, which is 45 + 4 = 49 rows.
TEST(MathCatalogue, FortyNineBuiltinsInTheirPositions)
{
    constexpr unsigned char F = dt::Float, I = dt::Integer, I64 = dt::Int64, U64 = dt::UInt64;
    constexpr ZANFuncType fn = ftFunction;
    const char* math = "Math Functions";
    const char* x = "X: Float";
    // Overloads share a name and differ in class and result type: Abs has four rows, and Random
    // has an Integer form at 353 and a Float form at 356. The texts are expected literally, uneven
    // spacing and wording included, so a change to one in the functions needs the same change
    // here.
    const std::vector<BuiltinMetadata> rows = {
        {313, &typeid(CZANAbsFFunc), "Abs", "", fn, 255, F, math, "Return absolute value", "X:Float [X:Integer] - Integer or Float", ""},
        {314, &typeid(CZANAbsIFunc), "Abs", "", fn, 255, I, math, "Return absolute value", "X:Integer", ""},
        {315, &typeid(CZANAbsInt64Func), "Abs", "", fn, 255, I64, math, "Return absolute value", "X:Int64", ""},
        {316, &typeid(CZANAbsUInt64Func), "Abs", "", fn, 255, U64, math, "Return absolute value", "X:UInt64", ""},
        {317, &typeid(CZANExpFunc), "Exp", "", fn, 255, F, math, "Returns e raised to the power of X", x, ""},
        {318, &typeid(CZANLnFunc), "Ln", "", fn, 255, F, math, "Returns the natural logarithm of X", x, ""},
        {319, &typeid(CZANLogFunc), "Log", "", fn, 255, F, math, "The Y's logarithm with the bottom of x", "X:Float", ""},
        {320, &typeid(CZANLgFunc), "Lg", "", fn, 255, F, math, "The logarithm to the base 10 of the Y's", "Y: Float", ""},
        {321, &typeid(CZANFracFunc), "Frac", "", fn, 255, F, math, "Returns the fractional part of a real number", x, ""},
        {322, &typeid(CZANIntFunc), "Int", "", fn, 255, F, math, "Returns the integer part of a real number", x, ""},
        {323, &typeid(CZANInt64Func), "Int64", "", fn, 255, F, math, "Returns the 64-bit integer part of a real number", x, ""},
        {324, &typeid(CZANUInt64Func), "UInt64", "", fn, 255, F, math, "Returns the 64-bit unsigned integer part of a real number", x, ""},
        {325, &typeid(CZANCeilFunc), "Ceil", "", fn, 255, I, math, "Get the minimum integer greater than or equal to X", x, ""},
        {326, &typeid(CZANCeilInt64Func), "CeilInt64", "", fn, 255, I64, math, "Get the minimum 64-bit integer greater than or equal to X", x, ""},
        {327, &typeid(CZANCeilUInt64Func), "CeilUInt64", "", fn, 255, U64, math, "Get the minimum 64-bit unsigned integer greater than or equal to X", x, ""},
        {328, &typeid(CZANFloorFunc), "Floor", "", fn, 255, I, math, "Get the greatest integer in integers who are less than or equal to X", x, ""},
        {329, &typeid(CZANFloorInt64Func), "FloorInt64", "", fn, 255, I64, math, "Get the greatest 64-bit integer in integers who are less than or equal to X", x, ""},
        {330, &typeid(CZANFloorUInt64Func), "FloorUInt64", "", fn, 255, U64, math, "Get the greatest 64-bit unsigned integer in those who are less than or equal to X", x, ""},
        {331, &typeid(CZANRoundFunc), "Round", "", fn, 255, I, math, "Get integer by Rounding real number", x, ""},
        {332, &typeid(CZANInt64RoundFunc), "Int64Round", "", fn, 255, I64, math, "Get 64-bit integer by Rounding real number", x, ""},
        {333, &typeid(CZANUInt64RoundFunc), "UInt64Round", "", fn, 255, U64, math, "Get 64-bit unsigned integer by Rounding real number", x, ""},
        {334, &typeid(CZANFRoundFunc), "fRound", "", fn, 255, F, math, "Get integer by Rounding real number by a specified number", x, ""},
        {335, &typeid(CZANSqrFunc), "Sqr", "", fn, 255, F, math, "X squared", x, ""},
        {336, &typeid(CZANSqrtFunc), "Sqrt", "", fn, 255, F, math, "X Sqrt", x, ""},
        {337, &typeid(CZANTruncFunc), "Trunc", "", fn, 255, I, math, "Turn the real number into integers", x, ""},
        {338, &typeid(CZANSinFunc), "Sin", "", fn, 255, F, math, "Returns the sine of X radians", x, ""},
        {339, &typeid(CZANCosFunc), "Cos", "", fn, 255, F, math, "Returns the cosine of X radians", x, ""},
        {340, &typeid(CZANTanFunc), "Tan", "", fn, 255, F, math, "Returns the tangent of X radians", x, ""},
        {341, &typeid(CZANArcSinFunc), "ArcSin", "", fn, 255, F, math, "Return the X arcsine (in radians) value", x, ""},
        {342, &typeid(CZANArcCosFunc), "ArcCos", "", fn, 255, F, math, "Return the X inverse cosine (in radians) value", x, ""},
        {343, &typeid(CZANArcTanFunc), "ArcTan", "", fn, 255, F, math, "Return the X arctangent (in radians) value", x, ""},
        {344, &typeid(CZANSindFunc), "Sind", "", fn, 255, F, math, "Returns the sine of the angle X", x, ""},
        {345, &typeid(CZANCosdFunc), "Cosd", "", fn, 255, F, math, "Returns the cosine of X radians", x, ""},
        {346, &typeid(CZANTandFunc), "Tand", "", fn, 255, F, math, "Returns the tangent of the angle X", x, ""},
        {347, &typeid(CZANArcSindFunc), "ArcSind", "", fn, 255, F, math, "Return the X arcsine (angle) value", x, ""},
        {348, &typeid(CZANArcCosdFunc), "ArcCosd", "", fn, 255, F, math, "Return the X inverse cosine (angle) values", x, ""},
        {349, &typeid(CZANArcTandFunc), "ArcTand", "", fn, 255, F, math, "Returns the inverse cosine of X (angle) values", x, ""},
        {350, &typeid(CZANPiFunc), "Pi", "", fn, 255, F, math, "π", "", ""},
        {351, &typeid(CZANRadToDegFunc), "RadToDeg", "rtod", fn, 255, F, math, "Radian translates into angle", x, ""},
        {352, &typeid(CZANDegToRadFunc), "DegToRad", "dtor", fn, 255, F, math, "Angle translates into radian", x, ""},
        {353, &typeid(CZANRandomIFunc), "Random", "", fn, 255, I, math, "Return of not more than x random integer", "ARange: Integer", ""},
        {354, &typeid(CZANRandomInt64Func), "RandomInt64", "", fn, 255, I64, math, "Return of not more than x random 64-bit integer", "ARange: Int64", ""},
        {355, &typeid(CZANRandomUInt64Func), "RandomUInt64", "", fn, 255, U64, math, "Return of not more than x random 64-bit unsigned integer", "ARange: UInt64", ""},
        {356, &typeid(CZANRandomFFunc), "Random", "", fn, 255, F, math, "Returns a random floating point number is not greater than X", "", ""},
        {357, &typeid(CZANRandomRangeFunc), "RandomRange", "", fn, 255, I, math, "Returns a random number within the given range", "AFrom: Integer-Start, ATo: Integer-End", ""},
        {441, &typeid(CZANRandomRangeInt64Func), "RandomRangeInt64", "", fn, 255, I64, math, "Return the random number in a given range(64 bit integer)", "AFrom: Int64-Start, ATo: Int64-End", ""},
        {442, &typeid(CZANRandomRangeUInt64Func), "RandomRangeUInt64", "", fn, 255, U64, math, "Return the random number in a given range(64 bit unsigned integer)", "AFrom: UInt64-Start, ATo: UInt64-End", ""},
        {443, &typeid(CZANInt64TruncFunc), "Int64Trunc", "", fn, 255, I64, math, "Turn the real number into a 64-bit integer", x, ""},
        {444, &typeid(CZANUInt64TruncFunc), "UInt64Trunc", "", fn, 255, U64, math, "Turn the real number into a 64-bit unsigned integer", x, ""},
    };
    // Catches a row lost or added in this table itself, before its contents are checked.
    EXPECT_EQ(rows.size(), 49u);
    expectMetadata(rows);
}

} // namespace
