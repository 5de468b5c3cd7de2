// Sum, Average, Max, Min and Count through the parser: which member binds, the walk over
// scalars and list items, nulls in both ANSI-nulls modes, and Count's flag.
#include "builtins/functions/ZANStatisticalFunctions.h"

#include "BuiltinTestSupport.h"

#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// One expression with its result with ANSI nulls off and on, and the class it binds.
struct Case {
    const char* text;
    // Both expected texts have the form run returns: a type name with a value or null, such as
    // "Float 7" or "Integer null", or "error: " with the message and its position.
    const char* ansiOff;
    const char* ansiOn;
    const std::type_info* bound; // null when not checked
};

// The expectCases declared here wants an expected text for each ANSI-nulls mode, so a row shows at
// once whether the mode matters. Rows that differ occur only among the Count cases.
class StatisticsTest : public BuiltinTest {
protected:
    StatisticsTest()
    {
        // The value of a would fit an Integer, but the declared type decides the binding: Sum(a,
        // b) gives Int64 2147483648, while Sum(2147483647, 1) wraps as an Integer.
        variables.set("a", dt::Int64, "2147483647");
        variables.set("b", dt::Int64, "1");
        // These nulls still carry a type, so they steer the binding: Max(n) ends as Integer null
        // and Sum(noFloats) as Float null.
        variables.set("n", dt::Integer, nullptr);
        variables.set("noFloats", dt::FloatList, nullptr);
    }

    // Runs the whole table once in each mode, off first, and leaves the engine with ANSI nulls on.
    // Code added after a call must set the mode it needs.
    void expectCases(std::initializer_list<Case> cases)
    {
        for (bool ansiNulls : {false, true}) {
            engine->setAnsiNulls(ansiNulls);
            for (const Case& c : cases) {
                SCOPED_TRACE(QStringLiteral("%1, ANSI nulls %2").arg(c.text, ansiNulls ? "on" : "off").toStdString());
                EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(ansiNulls ? c.ansiOn : c.ansiOff));
                // The class is read from the tree that the run just above has left, so this check
                // has to follow its own run. Rows that expect an error give no class.
                if (c.bound) {
                    CZANFunctionBase* bound = rootFunction();
                    // A failed ASSERT returns from expectCases, which skips the remaining rows and
                    // modes, but the calling test goes on.
                    ASSERT_NE(bound, nullptr);
                    // typeid of a reference to a polymorphic object gives its dynamic type. The
                    // comparison is exact, so a class derived from the expected one fails too.
                    const CZANFunctionBase& object = *bound;
                    EXPECT_TRUE(typeid(object) == *c.bound) << typeid(object).name();
                }
            }
        }
    }
};

TEST_F(StatisticsTest, ValuesAndListItemsAreTakenNullsSkipped)
{
    // List items count one by one: Average(1, [2, 3], 4.5) is 10.5 / 4 = 2.625. Nulls stay out of
    // the divisor as well, so Average(1, 2, Null) is 3 / 2. Max(-1) and Min(3, [7, 5]) would both
    // give 0 if the walk started from zero instead of the first value taken.
    expectCases({
        {"Sum(1.5, [2, Null, 3.5], Null)", "Float 7", "Float 7", &typeid(CZANSumStatFFunc)},
        {"Sum(1, 2)", "Integer 3", "Integer 3", &typeid(CZANSumStatIFunc)},
        {"Sum(n, 2, [Null, 3])", "Integer 5", "Integer 5", &typeid(CZANSumStatIFunc)},
        {"Average(1, 2, Null)", "Float 1.5", "Float 1.5", &typeid(CZANAverageStatFunc)},
        {"Average(1, [2, 3], 4.5)", "Float 2.625", "Float 2.625", nullptr},
        {"Max(3, [7, 5])", "Integer 7", "Integer 7", &typeid(CZANMaxStatIFunc)},
        {"Min(3, [7, 5])", "Integer 3", "Integer 3", &typeid(CZANMinStatIFunc)},
        {"Max(-1)", "Integer -1", "Integer -1", nullptr},
        {"Min(Null, 4, -2)", "Integer -2", "Integer -2", nullptr},
        {"Max(1.5, [2, Null])", "Float 2", "Float 2", &typeid(CZANMaxStatFFunc)},
        {"Min(-0.5, [1, Null])", "Float -0.5", "Float -0.5", &typeid(CZANMinStatFFunc)},
        {"Sum('a')", "error: Function [Sum] parameter does not match @0",
         "error: Function [Sum] parameter does not match @0", nullptr},
        {"Max()", "error: Function [Max] parameter does not match @0",
         "error: Function [Max] parameter does not match @0", nullptr},
    });
}

TEST_F(StatisticsTest, NothingToTakeLeavesTheResultNull)
{
    // With no value taken the result is null, not 0, and Average does not divide by a zero count.
    // An untyped Null ends up at the Float member of Sum, while NullInteger and NullInt64 select
    // the members of their own type.
    expectCases({
        {"Sum(Null)", "Float null", "Float null", &typeid(CZANSumStatFFunc)},
        {"Sum([])", "Float null", "Float null", nullptr},
        {"Sum(noFloats)", "Float null", "Float null", nullptr},
        {"Sum([NullFloat, NullFloat])", "Float null", "Float null", nullptr},
        {"Sum(NullInteger, [NullInteger])", "Integer null", "Integer null", &typeid(CZANSumStatIFunc)},
        {"Average([NullFloat], Null)", "Float null", "Float null", nullptr},
        {"Max(n)", "Integer null", "Integer null", nullptr},
        {"Min(NullInt64, [NullInt64])", "Int64 null", "Int64 null", &typeid(CZANMinStatInt64Func)},
    });
}

TEST_F(StatisticsTest, EachKindComputesInItsOwnWidth)
{
    // The wrapped totals follow from the width: 2^63 - 1 added to itself is 2^64 - 2, which reads
    // as -2 in Int64, and 2^64 - 1 plus 2 leaves 1 in UInt64. The bracketed 1 and 2^63 reach the
    // UInt64 member, but as separate arguments they go to Float, whose text shows 16 significant
    // digits.
    expectCases({
        // Integer sums wrap in 32 bits; the Int64 member keeps the total.
        {"Sum(2147483647, 1)", "Integer -2147483648", "Integer -2147483648", &typeid(CZANSumStatIFunc)},
        {"Sum(a, b)", "Int64 2147483648", "Int64 2147483648", &typeid(CZANSumStatInt64Func)},
        {"Sum(4294967296, [4294967296])", "Int64 8589934592", "Int64 8589934592", &typeid(CZANSumStatInt64Func)},
        {"Sum(9223372036854775807, 9223372036854775807)", "Int64 -2", "Int64 -2", nullptr},
        {"Max([-9223372036854775808, 4294967296])", "Int64 4294967296", "Int64 4294967296", &typeid(CZANMaxStatInt64Func)},
        {"Min([-9223372036854775808, 4294967296])", "Int64 -9223372036854775808", "Int64 -9223372036854775808",
         &typeid(CZANMinStatInt64Func)},
        // UInt64 values order as unsigned numbers: 2^63 is larger than 1.
        {"Max([1, 9223372036854775808])", "UInt64 9223372036854775808", "UInt64 9223372036854775808",
         &typeid(CZANMaxStatUInt64Func)},
        {"Min([9223372036854775808, 1])", "UInt64 1", "UInt64 1", &typeid(CZANMinStatUInt64Func)},
        {"Sum([18446744073709551615, 2])", "UInt64 1", "UInt64 1", &typeid(CZANSumStatUInt64Func)},
        // An Integer does not pass as UInt64: the Float member takes the mix.
        {"Max(9223372036854775808, 1)", "Float 9223372036854776000", "Float 9223372036854776000",
         &typeid(CZANMaxStatFFunc)},
    });
}

TEST_F(StatisticsTest, CountCountsNonNullValuesOrAllWithAFalseFlag)
{
    // Equal numbers can have different reasons. Count(1, Null, False) is 2 with ANSI nulls off
    // because 1 and Null are counted, and 2 with them on because 1 and False are. A null flag
    // works like False: Count(Null, NullBoolean) is 1 with ANSI nulls off. An empty list adds
    // nothing.
    expectCases({
        {"Count(1, Null, [1, Null, 2])", "Integer 3", "Integer 3", &typeid(CZANCountStatFunc)},
        {"Count()", "Integer 0", "Integer 0", &typeid(CZANCountStatFunc)},
        {"Count(Null)", "Integer 0", "Integer 0", nullptr},
        {"Count([], 'a', 2.5, \"2019-01-01\")", "Integer 3", "Integer 3", nullptr},
        // With ANSI nulls off a Boolean last argument is a flag, not an item: False counts
        // the nulls too, True counts as without it. With them on it is one more item.
        {"Count(1, Null, [1, Null, 2], False)", "Integer 5", "Integer 4", nullptr},
        {"Count(1, Null, False)", "Integer 2", "Integer 2", nullptr},
        {"Count(1, Null, True)", "Integer 1", "Integer 2", nullptr},
        {"Count(Null, NullBoolean)", "Integer 1", "Integer 0", nullptr},
        {"Count(Null, Null)", "Integer 0", "Integer 0", nullptr},
        // One argument is never a flag.
        {"Count(False)", "Integer 1", "Integer 1", nullptr},
        {"Count(True, False)", "Integer 1", "Integer 2", nullptr},
    });
}

// Variables as TestVariables gives them, except that "bad" is invalid.
struct HostWithInvalid : TestVariables {
    // Only the value query is intercepted. The name still comes from the inherited variables, so
    // an expression using it parses and binds like any other.
    void onQueryVarValue(IZANVarNode* node, void* info) override
    {
        if (node->varCode() == QLatin1String("bad"))
            node->setIsInvalid(true);
        else
            TestVariables::onQueryVarValue(node, info);
    }
};

TEST_F(StatisticsTest, AnInvalidArgumentMakesTheResultInvalidAndStops)
{
    HostWithInvalid host;
    // The entry gives "bad" its Integer type for the binding; its value "1" is not delivered,
    // because the override marks the node invalid instead.
    host.set("bad", dt::Integer, "1");
    // The arguments after the invalid one are not evaluated: GetListItem would raise.
    for (const char* text : {"Sum(1, bad, GetListItem([1], 5))", "Max([1], bad)", "Average(bad)",
                             "Count(bad, GetListItem([1], 5))"}) {
        SCOPED_TRACE(text);
        parser->setExpression(QString::fromLatin1(text), &host, nullptr, nullptr, nullptr, nullptr);
        // The host is passed twice, to setExpression and as the source of variable values. With
        // the fixture's variables here, the override would not run and nothing would be invalid.
        parser->setOnQueryVarValue(&host);
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        // Values taken earlier do not rescue the result: Max([1], bad) is invalid although 1 came
        // first.
        EXPECT_TRUE(result->isInvalid());
    }
}

TEST_F(StatisticsTest, CallsWriteBackAsTheyRead)
{
    // The texts cover a nested list, nulls, a negative number, an empty argument list and Count's
    // trailing flag.
    for (const char* text : {"Sum(1.5, [2, Null, 3.5], Null)", "Average(1, 2)", "Max(-1)", "Min([1, 2], 0)",
                             "Count()", "Count(1, Null, [1, Null, 2], False)"})
        expectRoundTrip(QString::fromUtf8(text));
}

TEST_F(StatisticsTest, EachEvaluationStartsFromNull)
{
    // The order matters. The repeated 5 exposes a total carried over, the null exposes a stale
    // result, and -3 exposes an old maximum of 5 that was kept.
    const char* const values[] = {"5", "5", nullptr, "-3"};
    struct Again {
        const char* text;
        QStringList results;
    };
    // In Count(n, List(n, 1)) n appears twice, so a value gives 3 and a null leaves only the 1.
    const Again cases[] = {
        {"Sum(n, 1)", {"Integer 6", "Integer 6", "Integer 1", "Integer -2"}},
        {"Max(n)", {"Integer 5", "Integer 5", "Integer null", "Integer -3"}},
        {"Average(n, n)", {"Float 5", "Float 5", "Float null", "Float -3"}},
        {"Count(n, List(n, 1))", {"Integer 3", "Integer 3", "Integer 1", "Integer 3"}},
    };
    for (const Again& c : cases) {
        SCOPED_TRACE(c.text);
        // The expression is set once per case, outside the loop over the values, so that the same
        // function object is evaluated four times. Setting it inside the loop would hide state
        // left from the previous evaluation.
        parser->setExpression(QString::fromLatin1(c.text), &variables, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&variables);
        QStringList results;
        for (const char* value : values) {
            variables.set("n", dt::Integer, value);
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(parser->result(), true);
            results << describe(result);
        }
        EXPECT_EQ(results, c.results);
    }
}

} // namespace

namespace {

TEST(StatisticsMetadataTest, BuiltinTableHoldsTheOverloadsInOrder)
{
    struct Row {
        const char* className;
        const char* name;
        unsigned char result;
        const char* description;
        const char* proposal;
    };
    const char* sum = "Sum function";
    const char* max = "Maximum-seeking function";
    const char* min = "Minimum-seeking function";
    const char* floats = "n1: Float, n2: Float, ...";
    const char* integers = "n1: Integer, n2: Integer, ...";
    const char* int64s = "n1: Int64, n2: Int64, ...";
    const char* uint64s = "n1: UInt64, n2: UInt64, ...";
    const Row rows[] = {
        {"CZANSumStatFFunc", "Sum", dt::Float, sum, floats},
        {"CZANAverageStatFunc", "Average", dt::Float, "Averaging function", floats},
        {"CZANMaxStatFFunc", "Max", dt::Float, max, floats},
        {"CZANMinStatFFunc", "Min", dt::Float, min, floats},
        {"CZANCountStatFunc", "Count", dt::Integer, "Count the number of items in the parameter list", "p1, p2, .."},
        {"CZANSumStatIFunc", "Sum", dt::Integer, sum, integers},
        {"CZANMaxStatIFunc", "Max", dt::Integer, max, integers},
        {"CZANMinStatIFunc", "Min", dt::Integer, min, integers},
        {"CZANSumStatInt64Func", "Sum", dt::Int64, sum, int64s},
        {"CZANMaxStatInt64Func", "Max", dt::Int64, max, int64s},
        {"CZANMinStatInt64Func", "Min", dt::Int64, min, int64s},
        {"CZANSumStatUInt64Func", "Sum", dt::UInt64, sum, uint64s},
        {"CZANMaxStatUInt64Func", "Max", dt::UInt64, max, uint64s},
        {"CZANMinStatUInt64Func", "Min", dt::UInt64, min, uint64s},
    };
    std::vector<BuiltinMetadata> metadata;
    // Positions count from 1 while the factory table is indexed from 0, so position 395 is read at
    // index 394. The 14 rows run up to position 408, and a row inserted in between shifts all
    // those after it.
    int position = 395;
    for (const Row& r : rows) {
        // The row is stored before the increment in the table lookup below; swapping the two would
        // record each position one too high. The type slot stays null and the class is given by
        // name.
        metadata.push_back({position, nullptr, r.name, "", ftFunction, 255, r.result, "Statistical Functions",
                            r.description, r.proposal, r.className});
        const ZANBuiltinFactory& entry = zanBuiltinFactories()[position++ - 1];
        EXPECT_STREQ(entry.className, r.className);
        // An entry may have no factory, in which case only its class name is checked.
        if (entry.factory) {
            KoComPtr<CZANFunctionBase> made(entry.factory->createFunction());
            EXPECT_NE(dynamic_cast<CZANStatFunc*>(made.get()), nullptr) << r.className;
        }
    }
    // The rows are compared in one call after the loop, once all positions are assigned.
    expectMetadata(metadata);
}

} // namespace
