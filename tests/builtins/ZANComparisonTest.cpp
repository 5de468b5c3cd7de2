// The comparison operators through the parser: which overload binds, the typed tests, the
// null rules in both ANSI-nulls modes, and the registration metadata.
#include "builtins/operators/ZANComparisonOperators.h"

#include "BuiltinTestSupport.h"

#include <zan/common/KoI18n.h>

namespace {

namespace dt = ZANDataTypes;

// These checks pin the inheritance at compile time, so a changed base class stops the build before
// any test runs. The last one keeps the two equality branches apart: an inequality overload must
// not be a kind of CZANEqualOperator.
static_assert(std::is_base_of_v<CZANCustomCompareOperator, CZANEqualOperator>);
static_assert(std::is_base_of_v<CZANEqualOperator, CZANEqualNOperator>);
static_assert(std::is_base_of_v<CZANNotEqualOperator, CZANNotEqualBOperator>);
static_assert(std::is_base_of_v<CZANGreaterEqualOperator, CZANGreaterEqualSOperator>);
static_assert(std::is_base_of_v<CZANLessThanOperator, CZANLessThanDOperator>);
static_assert(!std::is_base_of_v<CZANEqualOperator, CZANNotEqualIOperator>);

struct Case {
    // The expression, parsed and evaluated as a whole.
    const char* text;
    // The text run() returns: a type word and the value, such as "Boolean True", or "error: " with
    // the message and the zero-based offset of the operator after @.
    const char* result;
    const char* bound; // class name of the root operator; null when binding fails
};

class ComparisonTest : public ParserTest {
protected:
    // The class name of the operator the root node holds, "-" when the root is no binary
    // operator.
    QString rootClass()
    {
        // This reads the tree left by the latest run(), so it must be called after that run and
        // before the next one. The cast yields null for any other kind of root, which the
        // condition below turns into "-".
        auto* node = dynamic_cast<CZANBinaryOperatorNode*>(parser->rootObj());
        return node && node->operatorObj() ? node->operatorObj()->className() : QStringLiteral("-");
    }

    void expectCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            // All rows share the two checks below, so the trace names the expression that failed.
            SCOPED_TRACE(c.text);
            EXPECT_EQ(run(QString::fromUtf8(c.text)), c.result);
            // A null class name skips the check. Besides failed bindings, it serves rows whose
            // root is not a comparison, such as the one joined by And.
            if (c.bound) {
                EXPECT_EQ(rootClass(), c.bound);
            }
        }
    }
};

TEST_F(ComparisonTest, OperandTypesBindTheirOverload)
{
    // The Float rows straddle the 1e-12 tolerance: 0.1 + 0.2 misses 0.3 by about 6e-17 and counts
    // as equal, while 1.000001 is 1e-6 away from 1.0 and does not. 1.0000000000001 is only 1e-13
    // away, so neither <> nor < holds for it. In the DateTime rows a number counts days, so adding
    // 0.5 gives 12:00. In the error rows @7 is the offset of the operator behind "[1, 2] ".
    expectCases({
        {"1 = 1", "Boolean True", "CZANEqualIOperator"},
        {"1 == 2", "Boolean False", "CZANEqualIOperator"},
        {"1 != 2", "Boolean True", "CZANNotEqualIOperator"},
        {"2 <> 2", "Boolean False", "CZANNotEqualIOperator"},
        {"-1 < 0", "Boolean True", "CZANLessThanIOperator"},
        {"2 >= 3", "Boolean False", "CZANGreaterEqualIOperator"},
        // An Integer converts to Float; Floats are equal within 1e-12.
        {"1 = 1.0", "Boolean True", "CZANEqualFOperator"},
        {"0.1 + 0.2 = 0.3", "Boolean True", "CZANEqualFOperator"},
        {"1.0 = 1.000001", "Boolean False", "CZANEqualFOperator"},
        {"1.0 <> 1.0000000000001", "Boolean False", "CZANNotEqualFOperator"},
        {"1.0 < 1.0000000000001", "Boolean False", "CZANLessThanFOperator"},
        {"2.5 > 2", "Boolean True", "CZANGreaterThanFOperator"},
        {"2.5 <= 2.5", "Boolean True", "CZANLessEqualFOperator"},
        {"True = True", "Boolean True", "CZANEqualBOperator"},
        {"True <> False", "Boolean True", "CZANNotEqualBOperator"},
        {"\"2019-01-01\" = \"2019-01-01 00:00:00\"", "Boolean True", "CZANEqualDOperator"},
        {"\"2019-01-02\" > \"2019-01-01 23:59\"", "Boolean True", "CZANGreaterThanDOperator"},
        {"\"2019-01-01\" + 0.5 >= \"2019-01-01 12:00\"", "Boolean True", "CZANGreaterEqualDOperator"},
        {"'b' > 'a'", "Boolean True", "CZANGreaterThanSOperator"},
        {"'a' <= 'b'", "Boolean True", "CZANLessEqualSOperator"},
        // A Null operand matches every declared type exactly: the first typed overload binds.
        {"1 = Null", "Boolean False", "CZANEqualIOperator"},
        {"'a' = Null", "Boolean False", "CZANEqualSOperator"},
        {"Null = Null", "Boolean True", "CZANEqualIOperator"},
        {"Null <> 'a'", "Boolean True", "CZANNotEqualSOperator"},
        // The N overloads bind only where no typed one takes the other operand.
        {"[1, 2] = Null", "Boolean False", "CZANEqualNOperator"},
        {"Null <> [1, 2]", "Boolean True", "CZANNotEqualNOperator"},
        {"[1, 2] > Null", "error: Function [>] parameter does not match @7", nullptr},
        {"[1, 2] = 1", "error: Function [=] parameter does not match @7", nullptr},
        {"True > False", "error: Function [>] parameter does not match @5", nullptr},
        // A GUID passes exactly as Int64 and as String, but cannot be read as an Int64: the
        // String overload binds, so two GUIDs compare by their text.
        {"'{6F9619FF8B86D011B42D00C04FC964FF}' = Null", "Boolean False", "CZANEqualSOperator"},
        {"'{6F9619FF8B86D011B42D00C04FC964FF}' <> Null", "Boolean True", "CZANNotEqualSOperator"},
        {"'{6F9619FF8B86D011B42D00C04FC964FF}' = '6F9619FF8B86D011B42D00C04FC964FF'", "Boolean True", "CZANEqualSOperator"},
        {"'{6F9619FF8B86D011B42D00C04FC964FF}' <> '{00000000000000000000000000000001}'", "Boolean True",
         "CZANNotEqualSOperator"},
        // Priority 10 binds looser than arithmetic.
        {"1 + 1 = 2", "Boolean True", "CZANEqualIOperator"},
    });
}

TEST_F(ComparisonTest, SixtyFourBitOperandsMeetTheSixtyFourBitComparisons)
{
    // The operands are chosen so that a wrong overload gives a wrong answer. 4294967296 is 2^32,
    // whose low 32 bits are zero, so an Integer comparison would find it equal to 0. 3000000000
    // cut to a signed 32-bit number is negative and would not be greater than 1.
    // 9223372036854775807 and its predecessor round to the same double, so a Float comparison
    // could not order them. 18446744073709551615 read as signed 64-bit would be -1.
    expectCases({
        // Read through the Integer overloads these would compare their low 32 bits.
        {"4294967296 = 0", "Boolean False", "CZANEqualInt64Operator"},
        {"4294967296 <> 0", "Boolean True", "CZANNotEqualInt64Operator"},
        {"3000000000 > 1", "Boolean True", "CZANGreaterThanInt64Operator"},
        {"1 < 3000000000", "Boolean True", "CZANLessThanInt64Operator"},
        {"4294967296 <= 0", "Boolean False", "CZANLessEqualInt64Operator"},
        {"-3000000000 >= -3000000000", "Boolean True", "CZANGreaterEqualInt64Operator"},
        {"9223372036854775807 > 9223372036854775806", "Boolean True", "CZANGreaterThanInt64Operator"},
        {"18446744073709551615 > 1", "Boolean True", "CZANGreaterThanUInt64Operator"},
        {"18446744073709551615 <> 1", "Boolean True", "CZANNotEqualUInt64Operator"},
        {"18446744073709551615 = 18446744073709551615", "Boolean True", "CZANEqualUInt64Operator"},
        {"18446744073709551615 >= 18446744073709551614", "Boolean True", "CZANGreaterEqualUInt64Operator"},
        {"9223372036854775808 < 18446744073709551615", "Boolean True", "CZANLessThanUInt64Operator"},
        // = of UInt64 matches through the center, where an Integer does not pass as UInt64:
        // the Float comparison takes the pair.
        {"18446744073709551615 = 1", "Boolean False", "CZANEqualFOperator"},
        // Int64 with UInt64 has no integer overload that takes both.
        {"3000000000 < 18446744073709551615", "Boolean True", "CZANLessThanFOperator"},
        // The raw-type rules never take a Null operand; = Int64 (through the center) does.
        {"4294967296 = Null", "Boolean False", "CZANEqualInt64Operator"},
        {"4294967296 > Null", "Boolean True", "CZANGreaterThanFOperator"},
    });
}

TEST_F(ComparisonTest, StringComparisonsFollowOneOrderWithCase)
{
    // The code units explain the results: 'A' is 65, 'B' is 66 and 'a' is 97, so 'a' > 'B' holds
    // although the alphabet says otherwise. 'ab' against 'ABCa' is settled at the first unit, 97
    // against 65, so the longer text is still the smaller one. Length decides only when one text
    // is a prefix of the other, as with 'a' < 'ab'.
    expectCases({
        // All six compare with case, by UTF-16 code unit: upper case before lower case.
        {"'abc' = 'ABC'", "Boolean False", "CZANEqualSOperator"},
        {"'abc' <> 'ABC'", "Boolean True", "CZANNotEqualSOperator"},
        {"'abc' = 'abc'", "Boolean True", "CZANEqualSOperator"},
        {"'a' >= 'a'", "Boolean True", "CZANGreaterEqualSOperator"},
        {"'A' >= 'a'", "Boolean False", "CZANGreaterEqualSOperator"},
        {"'abc' > 'ABC'", "Boolean True", "CZANGreaterThanSOperator"},
        {"'a' > 'B'", "Boolean True", "CZANGreaterThanSOperator"},
        {"'abc' < 'ABC'", "Boolean False", "CZANLessThanSOperator"},
        {"'ABC' < 'abc'", "Boolean True", "CZANLessThanSOperator"},
        {"'a' < 'B'", "Boolean False", "CZANLessThanSOperator"},
        {"'ABC' <= 'abc'", "Boolean True", "CZANLessEqualSOperator"},
        {"'abc' <= 'abc'", "Boolean True", "CZANLessEqualSOperator"},
        {"'a' <= 'B'", "Boolean False", "CZANLessEqualSOperator"},
        // A text is never both less and greater than another.
        {"('ab' < 'ABCa') And ('ab' > 'ABCa')", "Boolean False", nullptr},
        {"'' < 'a'", "Boolean True", "CZANLessThanSOperator"},
        {"'a' < 'ab'", "Boolean True", "CZANLessThanSOperator"},
    });
}

// Over random non-null texts of mixed case: exactly one of <, = and > holds, <= and
// >= are the strict test or equality, the null-tolerant equalities agree with =, and SortList
// puts the texts in the order < gives, which is Qt's case-sensitive comparison.
TEST_F(ComparisonTest, TextOrderIsOneOrder)
{
    comparePlan = false;
    // A fixed seed makes each run produce the same texts, so a failure can be reproduced.
    uint32_t seed = 99;
    // A linear congruential generator modulo 2^32. The shift drops the lowest eight bits, which
    // repeat with short periods in such a generator. The result lies in 0 to below - 1, so below
    // must not be zero.
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto randomText = [&] {
        // The underscore, 95, lies between 'Z', 90, and 'a', 97, so folding the case either way
        // would change the order and show up. No character here is a quote, a comma or a percent
        // sign: the texts are pasted into quoted literals, and the answers are split at commas.
        // The 8 in next(8) must match the number of letters.
        static const char letters[] = "aAbBzZ_1";
        QString text;
        // The length is 1 to 4. An empty text is left out because it counts as null while ANSI
        // nulls are off.
        for (int n = 1 + int(next(4)); n > 0; --n)
            text += QLatin1Char(letters[next(8)]);
        return text;
    };
    for (int round = 0; round < 600; ++round) {
        const QString a = randomText();
        // In about one round of four b repeats a, because independent texts would seldom be equal
        // and the equality answers would hardly be tested.
        const QString b = next(4) ? randomText() : a;
        const QString pair = QStringLiteral("'%1', '%2'").arg(a, b);
        // One evaluation yields all eight answers, joined by commas in the order the indexes below
        // rely on. The three-argument arg() replaces its markers in a single pass, and %3 supplies
        // both operands to the null-tolerant functions.
        const QString text = QStringLiteral("Concat(',', '%1' < '%2', '%1' = '%2', '%1' > '%2', '%1' <= '%2', "
                                            "'%1' >= '%2', '%2' < '%1', NullOrEqual(%3), NullOrNotEqual(%3))")
                                 .arg(a, b, pair);
        // mid(7) cuts off the "String " in front of the value.
        const QStringList answers = run(text).mid(7).split(QLatin1Char(','));
        // Ends the test here on a wrong count, since at() below must not be called with an index
        // out of range.
        ASSERT_EQ(answers.size(), 8) << text.toStdString();
        auto holds = [&](int i) { return answers.at(i) == QLatin1String("True"); };
        SCOPED_TRACE(text.toStdString());
        // Qt's own comparison is the independent reference. The checks on single operators compare
        // with it, the later ones compare the answers with each other.
        const int order = QString::compare(a, b, Qt::CaseSensitive);
        EXPECT_EQ(holds(0), order < 0);
        EXPECT_EQ(holds(1), order == 0);
        EXPECT_EQ(holds(2), order > 0);
        EXPECT_EQ(int(holds(0)) + int(holds(1)) + int(holds(2)), 1);
        EXPECT_EQ(holds(3), holds(0) || holds(1));
        EXPECT_EQ(holds(4), holds(2) || holds(1));
        // Swapping the operands must turn > into <: b < a holds exactly when a > b does.
        EXPECT_EQ(holds(5), holds(2));
        EXPECT_EQ(holds(6), holds(1));
        EXPECT_EQ(holds(7), !holds(1));
    }
    for (int round = 0; round < 50; ++round) {
        QStringList texts;
        QStringList items;
        for (int i = 0; i < 8; ++i) {
            const QString t = randomText();
            texts << t;
            items << QStringLiteral("'%1'").arg(t);
        }
        // compare() is case-sensitive by default, the same order as in the rounds above. Equal
        // texts are identical, so it does not matter that std::sort is not stable.
        std::sort(texts.begin(), texts.end(), [](const QString& x, const QString& y) { return QString::compare(x, y) < 0; });
        QStringList quoted;
        for (const QString& t : texts)
            quoted << QStringLiteral("'%1'").arg(t);
        // The items go in unsorted and must come back ascending, each in single quotes and
        // separated by a comma and a space.
        EXPECT_EQ(run(QStringLiteral("SortList(List(%1), True)").arg(items.join(QStringLiteral(", ")))),
                  QStringLiteral("StringList ") + quoted.join(QStringLiteral(", ")));
    }
}

TEST_F(ComparisonTest, DateTimesAreEqualToTheMillisecondButOrderedAsFloats)
{
    // a lies 1e-9 days (under a millisecond) after b.
    const char* a = "(\"2019-01-01\" + 1e-9)";
    // A day has 86,400,000 milliseconds, so 1e-9 days are 0.0864 ms. That vanishes at millisecond
    // precision, yet it is far above the spacing of doubles near day 43466, about 7e-12, so a and
    // b remain different floats.
    const char* b = "\"2019-01-01\"";
    struct Row {
        const char* left;
        const char* op;
        const char* right;
        const char* result;
    };
    // For this pair both = and > hold, and <= is false although = is true. DateTime comparisons
    // therefore lack the "exactly one of three" rule that texts keep, and <= must not be replaced
    // by "< or =".
    const Row rows[] = {
        {a, "=", b, "Boolean True"},   {a, "<>", b, "Boolean False"}, {a, ">", b, "Boolean True"},
        {b, "<", a, "Boolean True"},   {b, ">=", a, "Boolean True"},  {a, "<=", b, "Boolean False"},
    };
    for (const Row& r : rows) {
        const QString text = QStringLiteral("%1 %2 %3").arg(r.left, r.op, r.right);
        EXPECT_EQ(run(text), r.result) << text.toStdString();
        // The class is checked too, because the Float overloads order this pair the same way and
        // only = and <> would give them away.
        EXPECT_TRUE(rootClass().endsWith(QLatin1String("DOperator"))) << text.toStdString();
    }
}

// Each expression evaluated with ANSI nulls off and on.
struct NullCase {
    const char* text;
    const char* ansiOff;
    const char* ansiOn;
};

// Both tests below walk this one table, so a rule and its counterpart in the other mode stay side
// by side. NullInteger <= 5 is settled by the strict part, 0 < 5. NullInteger >= 0 fails it, and
// then a single null makes the result false in both modes. NullString >= '' differs because '' is
// itself null only with ANSI nulls off: two nulls give true, one null gives false.
const NullCase nullCases[] = {
    // = and <>: with ANSI nulls off nulls decide; with them on the operands read as zero.
    {"NullInteger = NullInteger", "Boolean True", "Boolean True"},
    {"NullInteger = 0", "Boolean False", "Boolean True"},
    {"0 = NullInteger", "Boolean False", "Boolean True"},
    {"NullInteger <> 0", "Boolean True", "Boolean False"},
    {"NullInteger <> NullInteger", "Boolean False", "Boolean False"},
    {"NullFloat = 0.0", "Boolean False", "Boolean True"},
    {"NullBoolean = False", "Boolean False", "Boolean True"},
    {"NullDateTime <> \"1899-12-30\"", "Boolean True", "Boolean False"},
    {"NullInt64 = 0", "Boolean False", "Boolean True"},
    {"NullString = NullString", "Boolean True", "Boolean True"},
    {"NullString = 'x'", "Boolean False", "Boolean False"},
    {"NullString <> 'x'", "Boolean True", "Boolean True"},
    {"'x' <> NullString", "Boolean True", "Boolean True"},
    {"NullString = ''", "Boolean True", "Boolean True"},
    // The N overloads have no typed test: with ANSI nulls on the result stays null.
    {"[1, 2] = Null", "Boolean False", "Boolean null"},
    {"[1, 2] <> Null", "Boolean True", "Boolean null"},
    // > and <: the typed order alone.
    {"NullInteger > NullInteger", "Boolean False", "Boolean False"},
    {"NullInteger < 1", "Boolean True", "Boolean True"},
    {"NullInteger > -1", "Boolean True", "Boolean True"},
    {"NullString < 'a'", "Boolean True", "Boolean True"},
    // >= and <=: the strict part, then nulls decide whatever the setting, then equality.
    {"NullInteger >= NullInteger", "Boolean True", "Boolean True"},
    {"NullInteger <= NullInteger", "Boolean True", "Boolean True"},
    {"NullInteger >= 5", "Boolean False", "Boolean False"},
    {"NullInteger <= 5", "Boolean True", "Boolean True"},
    {"NullInteger >= 0", "Boolean False", "Boolean False"},
    {"0 <= NullInteger", "Boolean False", "Boolean False"},
    {"NullInteger >= -1", "Boolean True", "Boolean True"},
    {"NullString >= ''", "Boolean True", "Boolean False"},
    {"NullFloat <= NullFloat", "Boolean True", "Boolean True"},
};

TEST_F(ComparisonTest, NullRulesWithAnsiNullsOff)
{
    // The setting is not touched here, so the test relies on the fixture's engine starting with
    // ANSI nulls off.
    for (const NullCase& c : nullCases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), c.ansiOff) << c.text;
}

TEST_F(ComparisonTest, NullRulesWithAnsiNullsOn)
{
    // Must precede the runs, as the setting also decides whether a literal '' is null.
    engine->setAnsiNulls(true);
    for (const NullCase& c : nullCases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), c.ansiOn) << c.text;
}

TEST_F(ComparisonTest, VariablesCompareByTheirTypes)
{
    // A nullptr text makes a null variable of the given type. In i > n the null reads as zero, so
    // 7 > 0 holds, while n >= n is true because both sides are null. No typed overload takes a
    // Blob, which leaves blob to the N overloads.
    variables.set("n", dt::Integer, nullptr);
    variables.set("i", dt::Integer, "7");
    variables.set("s", dt::String, "Abc");
    variables.set("blob", dt::Blob, nullptr);
    expectCases({
        {"i = 7", "Boolean True", "CZANEqualIOperator"},
        {"i > n", "Boolean True", "CZANGreaterThanIOperator"},
        {"n = i", "Boolean False", "CZANEqualIOperator"},
        {"n >= n", "Boolean True", "CZANGreaterEqualIOperator"},
        {"s = 'Abc'", "Boolean True", "CZANEqualSOperator"},
        {"s < 'abd'", "Boolean True", "CZANLessThanSOperator"},
        {"blob = Null", "Boolean True", "CZANEqualNOperator"},
        {"blob <> Null", "Boolean False", "CZANNotEqualNOperator"},
    });
}

TEST(ComparisonMetadataTest, BuiltinListHoldsTheFortyOverloadsInOrder)
{
    // One operator with its overloads: word and a letter form the class name, as "Equal" and "I"
    // give CZANEqualIOperator, while name and alias are what an expression contains.
    struct Family {
        const char* word;
        const char* name;
        const char* alias;
        const char* description;
        QStringList letters;
    };
    // The order within both lists is the registration order and is part of the test, since a Null
    // operand binds the first typed overload that fits. S stands before D here, but D before S in
    // the ordered list.
    const QStringList equality = {"I", "Int64", "UInt64", "F", "S", "B", "D", "N"};
    const QStringList ordered = {"I", "Int64", "UInt64", "F", "D", "S"};
    const Family families[] = {
        {"Equal", "=", "==", "Equal", equality},
        {"NotEqual", "<>", "!=", "Not Equal", equality},
        {"GreaterThan", ">", "", "More than", ordered},
        {"GreaterEqual", ">=", "", "More or Equal than", ordered},
        {"LessThan", "<", "", "Less than", ordered},
        {"LessEqual", "<=", "", "Less or Equal than", ordered},
    };
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    std::vector<BuiltinMetadata> rows;
    std::vector<QByteArray> classNames; // the texts the rows point into
    // Two families of eight and four of six make 40, so the vector does not reallocate while it is
    // filled. It must live until expectMetadata() has read the rows.
    classNames.reserve(40);
    // The zero-based table slot of the first comparison.
    int index = 28;
    for (const Family& f : families) {
        for (const QString& letter : f.letters) {
            classNames.push_back(QStringLiteral("CZAN%1%2Operator").arg(f.word, letter).toUtf8());
            EXPECT_EQ(QLatin1String(table[index].className), QLatin1String(classNames.back()));
            // Rows carry one-based positions, so the step comes between the two uses: slot 28 is
            // checked above, then its row gets position 29, and index - 1 below reaches slot 28
            // again.
            ++index;
            rows.push_back({index, nullptr, f.name, f.alias, ftBinaryOperator, 10, dt::Boolean, "Compare operator",
                            f.description, nullptr, classNames.back().constData()});
            KoComPtr<CZANFunctionBase> op(table[index - 1].factory->createFunction());
            EXPECT_NE(dynamic_cast<CZANCustomCompareOperator*>(op.get()), nullptr);
        }
    }
    // 28 + 40: an overload added to or dropped from the lists above shows here.
    EXPECT_EQ(index, 68);
    expectMetadata(rows);
}

TEST(ComparisonMetadataTest, OverloadsAreFoundByClassName)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    CZANFunctionCenter* functions = engine->functionCenterObj();
    // Looks the operator up by its alias, whereas the second lookup uses a name. The class name is
    // needed to pick one of the several overloads that share either.
    KoComPtr<IZANCustomFunction> found(functions->find("==", "CZANEqualDOperator"), true);
    // Stops before the null pointer would be passed on to fromInterface().
    ASSERT_TRUE(found);
    EXPECT_NE(dynamic_cast<CZANEqualDOperator*>(CZANFunctionBase::fromInterface(found.get())), nullptr);
    KoComPtr<IZANCustomFunction> greater(functions->find(">=", "CZANGreaterEqualUInt64Operator"), true);
    ASSERT_TRUE(greater);
    EXPECT_NE(dynamic_cast<CZANGreaterEqualUInt64Operator*>(CZANFunctionBase::fromInterface(greater.get())), nullptr);
}

TEST(ComparisonMetadataTest, DescriptionAndCatalogAreTranslated)
{
    // The catalogue outlives this test, so it is emptied at the end. The checks in between are
    // EXPECT and not ASSERT, so that a failing one does not skip that reset.
    setTranslationCatalogue({{"Compare operator", "Vergleich"}, {"Less or Equal than", "Kleiner gleich"}});
    KoComPtr<CZANFunctionBase> op(new CZANLessEqualFOperator());
    EXPECT_EQ(op->catalog(), "Vergleich");
    EXPECT_EQ(op->description(), "Kleiner gleich");
    EXPECT_EQ(op->name(), "<=");
    setTranslationCatalogue({});
}

// A negative number compared with an UInt64 is below it, not its two's complement.
TEST_F(ComparisonTest, SignedOperandsMeetUnsignedOnesAsNumbers)
{
    // 18446744073709551611 is 2^64 - 5, the bit pattern of -5, so comparing bits would call the
    // two equal and make <> false. Likewise -1 has the bits of 18446744073709551615, and a bitwise
    // >= between them would be true. 9223372036854775808 is 2^63, the first value too large for
    // Int64.
    expectCases({
        {"9223372036854775808 > -1", "Boolean True", "CZANGreaterThanUInt64Operator"},
        {"-1 < 18446744073709551615", "Boolean True", "CZANLessThanUInt64Operator"},
        {"-1 >= 18446744073709551615", "Boolean False", "CZANGreaterEqualUInt64Operator"},
        {"18446744073709551615 <= -1", "Boolean False", "CZANLessEqualUInt64Operator"},
        {"-5 <> 18446744073709551611", "Boolean True", "CZANNotEqualUInt64Operator"},
        {"5 < 18446744073709551615", "Boolean True", "CZANLessThanUInt64Operator"},
    });
}

} // namespace
