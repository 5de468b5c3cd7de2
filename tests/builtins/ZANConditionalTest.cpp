// IIF, Case, IsSubStr and ContainText through the parser: which overload binds, what is
// evaluated and what is not, the null rules in both ANSI-nulls modes, and the metadata.
#include "builtins/functions/ZANConditionalFunctions.h"

#include "BuiltinTestSupport.h"
#include "CallTestSupport.h"

#include "tree/ZANOperatorNodes.h"
#include "values/ZANListData.h"

#include <zan/ZANLexical.h>
#include <zan/common/KoI18n.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

namespace dt = ZANDataTypes;

class ConditionalTest : public CallTest {
protected:
    ConditionalTest()
    {
        variables.set("c", dt::Boolean, "True");
        variables.set("nb", dt::Boolean, nullptr);
        variables.set("bad", dt::Boolean, "<invalid>");
        variables.set("badi", dt::Integer, "<invalid>");
        variables.set("i", dt::Integer, "7");
        variables.set("d1", dt::DateTime, "2019-01-01");
        variables.set("d2", dt::DateTime, "2019-01-02");
        variables.set("blob", dt::Blob, "abc");
        variables.set("blob2", dt::Blob, "xyz");
        variables.set("nblob", dt::Blob, nullptr);
    }
};

TEST_F(ConditionalTest, IIFBindsTheFirstOverloadThatTakesEveryValue)
{
    expectCalls({
        {"IIF(c, 1, 2)", "Integer 1", "CZANIIFIFunc"},
        // An Integer converts to Float, so the Float overload takes 1 and 2.5.
        {"IIF(c, 1, 2.5)", "Float 1", "CZANIIFFFunc"},
        {"IIF(False, 1, 2.5)", "Float 2.5", "CZANIIFFFunc"},
        // Two DateTimes: the DateTime overload is exact, the Float one only converts.
        {"IIF(c, d1, d2)", "DateTime 2019-01-01", "CZANIIFDFunc"},
        // The DateTime overload wants its values exact: an Integer value leaves it to Float.
        {"IIF(False, 1, d1)", "Float 43466", "CZANIIFFFunc"},
        {"IIF(c, 1, d1)", "Float 1", "CZANIIFFFunc"},
        // A Null value matches every result type exactly: the first overload.
        {"IIF(c, Null, Null)", "Integer null", "CZANIIFIFunc"},
        {"IIF(c, Null, 'a')", "String null", "CZANIIFSFunc"},
        // An Int64 value narrows into the Integer overload but is exact for Int64, into which
        // the Integer widens: the Int64 overload keeps all 64 bits.
        {"IIF(False, 1, 3000000000)", "Int64 3000000000", "CZANIIFInt64Func"},
        {"IIF(c, 4294967297, 1)", "Int64 4294967297", "CZANIIFInt64Func"},
        // An Integer does not pass as UInt64: with a UInt64 value only Float takes both.
        {"IIF(c, 18446744073709551615, 18446744073709551614)", "UInt64 18446744073709551615", "CZANIIFUInt64Func"},
        {"IIF(False, 18446744073709551615, 1)", "Float 1", "CZANIIFFFunc"},
        {"IIF(False, 'a', 'b')", "String b", "CZANIIFSFunc"},
        {"IIF(c, blob, blob2)", "Blob abc", "CZANIIFBlobFunc"},
        {"IIF(c, False, True)", "Boolean False", "CZANIIFBFunc"},
        // Conditions need not be Boolean constants; a Null condition is a false one.
        {"IIF(1 > 2, 'a', 'b')", "String b", "CZANIIFSFunc"},
        {"IIF(Null, 1, 2)", "Integer 2", "CZANIIFIFunc"},
        // Wrong types and counts bind nothing.
        {"IIF(1, 2, 3)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF('yes', 2, 3)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, 1, 'a')", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, True, 1)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, 1)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, 1, c, 2)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, 1, 2, 3, 4)", "error: Function [IIF] parameter does not match @0", nullptr},
        {"IIF(c, 1, [1])", "error: Function [IIF] parameter does not match @0", nullptr},
    });
}

TEST_F(ConditionalTest, IIFEvaluatesConditionsUpToTheFirstTrueOneAndOnlyTheChosenValue)
{
    expectCalls({
        {"IIF(True, 1, 1 div 0)", "Integer 1", nullptr},
        {"IIF(False, 1 div 0, 2)", "Integer 2", nullptr},
        {"IIF(False, 1, False, 2, 3)", "Integer 3", nullptr},
        {"IIF(False, 1, True, 2, 3)", "Integer 2", nullptr},
        {"IIF(True, 1, 1 div 0 = 0, 2, 3)", "Integer 1", nullptr},
        {"IIF(False, 1 div 0, True, 2, 1 div 0)", "Integer 2", nullptr},
        {"IIF(False, 1, 1 div 0 = 0, 2, 3)", "error: Divide by Zero @-1", nullptr},
        {"IIF(True, 1 div 0, 2)", "error: Divide by Zero @-1", nullptr},
        {"IIF(NullBoolean, 1, 2)", "Integer 2", nullptr},
        {"IIF(nb, 1, nb, 2, 3)", "Integer 3", nullptr},
        {"IIF(True, NullInteger, 2)", "Integer null", nullptr},
        {"IIF(False, 1, NullInteger)", "Integer null", nullptr},
        // An invalid condition ends the call before any value; a later one is not reached.
        {"IIF(bad, 1, 2)", "Integer invalid", nullptr},
        {"IIF(False, 1, bad, 2, 3)", "Integer invalid", nullptr},
        {"IIF(True, 1, bad, 2, 3)", "Integer 1", nullptr},
        {"IIF(True, badi, 2)", "Integer invalid", nullptr},
        {"IIF(False, badi, 2)", "Integer 2", nullptr},
        {"IIF(False, 1, badi)", "Integer invalid", nullptr},
    });
}

TEST_F(ConditionalTest, IIFIgnoresTheAnsiNullsSetting)
{
    expectModes({
        {"IIF(NullBoolean, 1, 2)", "Integer 2", "Integer 2"},
        {"IIF(c, NullInteger, 2)", "Integer null", "Integer null"},
        {"IIF(c, 'a', NullString)", "String a", "String a"},
        {"IIF(False, 'a', NullString)", "String null", "String null"},
        // The empty text is a null String only with ANSI nulls off, as a value of its own.
        {"IIF(c, '', 'b')", "String null", "String "},
    });
}

TEST_F(ConditionalTest, IIFCopiesListsItemByItem)
{
    variables.set("il", dt::IntegerList, nullptr);
    variables.set("l64", dt::Int64List, "3000000000");
    expectCalls({
        {"IIF(c, [1, 2], [3])", "IntegerList 1, 2", "CZANIIFListIFunc"},
        {"IIF(c, [1, NullInteger, 3], [3])", "IntegerList 1, NullInteger, 3", "CZANIIFListIFunc"},
        {"IIF(False, [1], [])", "IntegerList null", "CZANIIFListIFunc"},
        {"IIF(c, l64, l64)", "Int64List 3000000000", "CZANIIFListInt64Func"},
        // An IntegerList converts to FloatList but not to Int64List.
        {"IIF(c, l64, [1])", "FloatList 3e+09", "CZANIIFListFFunc"},
        {"IIF(c, [18446744073709551615], [18446744073709551614])", "UInt64List 18446744073709551615",
         "CZANIIFListUInt64Func"},
        {"IIF(False, [1.5], [2])", "FloatList 2", "CZANIIFListFFunc"},
        {"IIF(c, [\"2019-01-01\"], [\"2019-01-02\"])", "DateTimeList \"2019-01-01\"", "CZANIIFListDFunc"},
        {"IIF(c, ['a', 'b'], ['c'])", "StringList 'a', 'b'", "CZANIIFListSFunc"},
        {"IIF(c, [True, NullBoolean], [False])", "BooleanList True, NullBoolean", "CZANIIFListBFunc"},
        {"IIF(c, il, [1])", "IntegerList null", "CZANIIFListIFunc"},
        {"IIF(c, [1], ['a'])", "error: Function [IIF] parameter does not match @0", nullptr},
    });
}

// An integer list whose second item reads as invalid.
struct ListWithInvalidItem : CZANIntegerListData {
    bool invalidValues(int32_t index) override { return index == 1; }
};

TEST_F(ConditionalTest, AListWithAnInvalidItemGivesAnEmptyInvalidList)
{
    variables.set("il", dt::IntegerList, "1, 2, 3");
    parser->setExpression(QStringLiteral("IIF(c, il, [1])"), &variables, nullptr, nullptr, nullptr, nullptr);
    parser->setOnQueryVarValue(&variables);
    parser->rootObj()->funcNodeObj()->paramsObj()->itemObjs(1)->setData(new ListWithInvalidItem());
    parser->evaluate(nullptr, nullptr, nullptr);
    KoComPtr<IZANData> result(parser->result(), true);
    EXPECT_TRUE(result->isInvalid());
    EXPECT_EQ(result.query<IZANListData>()->count(), 0);
}

// The list overload of type 28 has no value class: no operand reaches it, since every one it
// takes is taken by an overload registered before it, and binding it by hand raises.
TEST_F(ConditionalTest, TheListOverloadOfType28NeverBinds)
{
    expectCalls({
        {"IIF(c, Null, Null)", "Integer null", "CZANIIFIFunc"},
        {"IIF(c, [], [])", "IntegerList null", "CZANIIFListIFunc"},
    });

    CZANCustomFunction* listBlob = nullptr;
    for (CZANFunctionBase* each : engine->functionCenterObj()->registeredObjs()) {
        if (dynamic_cast<CZANIIFListBlobFunc*>(each))
            listBlob = dynamic_cast<CZANCustomFunction*>(each);
    }
    ASSERT_NE(listBlob, nullptr);
    EXPECT_EQ(listBlob->resultDataType(), 28);
    // It would take Null values, which the Integer overload takes first.
    call("IIF(c, Null, Null)");
    CZANFuncNode* root = parser->rootObj()->funcNodeObj();
    EXPECT_EQ(listBlob->matchParamObj(root->paramCount(), root->paramsObj()), dmtExact);
    call("IIF(c, [1], [2])");
    root = parser->rootObj()->funcNodeObj();
    EXPECT_EQ(listBlob->matchParamObj(root->paramCount(), root->paramsObj()), dmtNoMatch);
    EXPECT_EQ(raisedMessage([&] { KoComPtr<CZANFuncNode> node(new CZANFuncNode(listBlob)); }),
              QStringLiteral("Data type [28] has not been registered"));
}

TEST_F(ConditionalTest, CaseBindsByTheComparedTypeAndTheResultType)
{
    expectCalls({
        {"Case(2, 1, 'a', 2, 'b', 'z')", "String b", "CZANCaseISFunc"},
        {"Case(5, 1, 'a', 'z')", "String z", "CZANCaseISFunc"},
        {"Case(2, 1, 10, 2, 20, 0)", "Integer 20", "CZANCaseIIFunc"},
        // Text candidates ignore case.
        {"Case('ABC', 'abc', 1, 0)", "Integer 1", "CZANCaseSIFunc"},
        {"Case('ABC', 'abd', 1, 0)", "Integer 0", "CZANCaseSIFunc"},
        {"Case('Ärger', 'äRGER', 1, 0)", "Integer 1", "CZANCaseSIFunc"},
        // Floats are equal within 1e-12.
        {"Case(0.1 + 0.2, 0.3, 'y', 'n')", "String y", "CZANCaseFSFunc"},
        {"Case(1.0, 1.000001, 'y', 'n')", "String n", "CZANCaseFSFunc"},
        {"Case(2.5, 2, 'two', 2.5, 'half', 'n')", "String half", "CZANCaseFSFunc"},
        // DateTimes are exact for the DateTime compare type and equal to the millisecond, where
        // the Float one would tell 1e-9 days apart.
        {"Case(\"2019-01-01\" + 1e-9, \"2019-01-01\", 1, 0)", "Integer 1", "CZANCaseDIFunc"},
        {"Case(d1, d2, 1, d1, 2, 0)", "Integer 2", "CZANCaseDIFunc"},
        {"Case(True, False, 1, True, 2, 0)", "Integer 2", "CZANCaseBIFunc"},
        // A 64-bit compared value takes the 64-bit compare type, where the Integer one would
        // compare the low 32 bits only.
        {"Case(4294967297, 1, 'low', 4294967297, 'all', 'none')", "String all", "CZANCaseInt64SFunc"},
        {"Case(18446744073709551615, 18446744073709551615, 'max', 'other')", "String max", "CZANCaseUInt64SFunc"},
        {"Case(1, 1, 4000000000, 0)", "Int64 4000000000", "CZANCaseInt64Int64Func"},
        {"Case(1, 1, 2.5, 0)", "Float 2.5", "CZANCaseIFFunc"},
        {"Case(1, 1, True, False)", "Boolean True", "CZANCaseIBFunc"},
        {"Case('a', 'A', blob, blob2)", "Blob abc", "CZANCaseSBlobFunc"},
        {"Case(2, 1, blob, blob2)", "Blob xyz", "CZANCaseIBlobFunc"},
        // The DateTime result wants its values exact; the Float result converts.
        {"Case(1, 1, d1, d2)", "DateTime 2019-01-01", "CZANCaseIDFunc"},
        {"Case(2, 1, 0, d2)", "Float 43467", "CZANCaseIFFunc"},
        {"Case(d1, d1, 'x', 'y')", "String x", "CZANCaseDSFunc"},
        {"Case(1, 1, Null, Null)", "Integer null", "CZANCaseIIFunc"},
        // Wrong counts and types.
        {"Case(1, 1, 2)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case(1, 2)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case(1, 1, 2, 3, 4)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case(1, 'a', 2, 3)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case(1, 1, 'a', 3)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case([1], [1], 2, 3)", "error: Function [Case] parameter does not match @0", nullptr},
    });
}

TEST_F(ConditionalTest, CaseEvaluatesCandidatesUpToTheMatchAndOnlyTheChosenValue)
{
    expectCalls({
        {"Case(1, 1, 'a', 1 div 0, 'b', 'z')", "String a", nullptr},
        {"Case(1, 2, 1 div 0, 3)", "Integer 3", nullptr},
        {"Case(1, 1, 5, 1 div 0)", "Integer 5", nullptr},
        {"Case(1, 2, 5, 1 div 0, 6, 0)", "error: Divide by Zero @-1", nullptr},
        {"Case(1 div 0, 1, 5, 0)", "error: Divide by Zero @-1", nullptr},
        {"Case(1, 1, NullInteger, 0)", "Integer null", nullptr},
        {"Case(1, 2, 1, NullString)", "error: Function [Case] parameter does not match @0", nullptr},
        {"Case(1, 2, 'a', NullString)", "String null", nullptr},
        {"Case(badi, 1, 5, 0)", "Integer invalid", nullptr},
        {"Case(1, badi, 5, 0)", "Integer invalid", nullptr},
        {"Case(1, 2, 5, badi, 6, 0)", "Integer invalid", nullptr},
        {"Case(1, 1, 5, badi, 6, 0)", "Integer 5", nullptr},
        {"Case(1, 1, badi, 0)", "Integer invalid", nullptr},
        {"Case(1, 2, 5, badi)", "Integer invalid", nullptr},
    });
}

TEST_F(ConditionalTest, CaseNullCandidatesFollowTheAnsiNullsSetting)
{
    variables.set("ni", dt::Integer, nullptr);
    variables.set("ns", dt::String, nullptr);
    expectModes({
        // With ANSI nulls off a null value matches the null candidates only; with them on a
        // null matches nothing.
        {"Case(NullInteger, NullInteger, 'n', 'z')", "String n", "String z"},
        {"Case(ni, 1, 'one', ni, 'n', 'z')", "String n", "String z"},
        {"Case(NullInteger, 0, 'n', 'z')", "String z", "String z"},
        {"Case(0, NullInteger, 'n', 'z')", "String z", "String z"},
        {"Case(Null, Null, 'n', 'z')", "String n", "String z"},
        {"Case(ns, '', 1, 0)", "Integer 1", "Integer 0"},
        {"Case('', '', 1, 0)", "Integer 1", "Integer 1"},
        {"Case(NullDateTime, \"1899-12-30\", 1, 0)", "Integer 0", "Integer 0"},
    });
}

TEST_F(ConditionalTest, SubstringTestsIgnoreCase)
{
    expectModes({
        {"IsSubStr('bc', 'ABCD')", "Boolean True", "Boolean True"},
        {"ContainText('ABCD', 'bc')", "Boolean True", "Boolean True"},
        {"IsSubStr('x', 'ABCD')", "Boolean False", "Boolean False"},
        {"ContainText('bc', 'ABCD')", "Boolean False", "Boolean False"},
        {"IsSubStr('ä', 'XÄY')", "Boolean True", "Boolean True"},
        {"IsSubStr('ABCD', 'ABCD')", "Boolean True", "Boolean True"},
        // The empty text occurs nowhere; a null reads as the empty text unless ANSI nulls
        // make the result null.
        {"IsSubStr('', 'abc')", "Boolean False", "Boolean False"},
        {"IsSubStr(NullString, 'abc')", "Boolean False", "Boolean null"},
        {"ContainText(NullString, 'a')", "Boolean False", "Boolean null"},
        {"IsSubStr(1, 'a')", "error: Function [IsSubStr] parameter does not match @0",
         "error: Function [IsSubStr] parameter does not match @0"},
        {"ContainText('a')", "error: Function [ContainText] parameter does not match @0",
         "error: Function [ContainText] parameter does not match @0"},
    });
}

// Nested calls evaluate their parameters themselves, one native call level per nesting; the
// parser's nesting limit of argument lists bounds that depth.
TEST_F(ConditionalTest, NestingIsBoundedByTheParser)
{
    auto nested = [](const char* open, const char* inner, const char* close, int depth) {
        QString text;
        for (int i = 0; i < depth; ++i)
            text += QLatin1String(open);
        text += QLatin1String(inner);
        for (int i = 0; i < depth; ++i)
            text += QLatin1String(close);
        return text;
    };
    const int deepest = CZANParser::maxNesting;
    EXPECT_EQ(call(nested("IIF(False, 0, ", "1", ")", deepest)), QStringLiteral("Integer 1"));
    EXPECT_EQ(call(nested("Case(1, 2, 0, ", "1", ")", deepest)), QStringLiteral("Integer 1"));
    EXPECT_EQ(call(nested("IIF(True, ", "1", ", 0)", deepest)), QStringLiteral("Integer 1"));
    EXPECT_TRUE(call(nested("IIF(False, 0, ", "1", ")", deepest + 1))
                    .startsWith(QLatin1String("error: Expression is nested too deeply @")));
}

// Every example of the page on these functions: an expression and its result as zan eval
// writes it, or the error. Examples under a heading that says so run with ANSI nulls on.
TEST_F(ConditionalTest, DocumentedExamplesHold)
{
    const QString page = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../docs/conditional-functions.md"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QRegularExpression example(QStringLiteral("^\\| `(.+)` \\| `(.+)` \\|$"));
    int checked = 0;
    bool ansiNulls = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            ansiNulls = line.contains(QLatin1String("ANSI nulls on"));
        const QRegularExpressionMatch row = example.match(line);
        if (!row.hasMatch())
            continue;
        engine->setAnsiNulls(ansiNulls);
        QString outcome;
        try {
            parser->setExpression(row.captured(1), &variables, nullptr, nullptr, nullptr, nullptr);
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(parser->result(), true);
            outcome = zanLiteralOf(result) + QStringLiteral(" : ") + typeWord(result->dataType());
        } catch (const KOLException& e) {
            outcome = QStringLiteral("error: ") + e.message;
        }
        EXPECT_EQ(outcome, row.captured(2)) << row.captured(1).toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 40);
}

TEST(ConditionalMetadataTest, TheSixtyEightFunctionsInTheirPositions)
{
    const char* iifKey =
        "if function (iFF (Boolean, ItemA, ItemB)), as iFF (BooleanA, ItemA, BooleanB, ItemB, ItemC) returns the first "
        "item to True behind Bool value, otherwise return the default ItemC";
    const char* generic =
        "Condition1: Boolean-logic expressions 1, ItemA: SomeType-value of 1, ItemB: SomeType-default values ??....";
    const char* caseKey =
        "The case function (case (condition, condition 1, value 1, default value), if condition equals condition 1, "
        "return value 1 otherwise returns default value)";
    const char* caseProposal =
        "Condtion: SomeType-condition, Condtion1: SomeType-condition 1, Item1: SomeType-value 1, Condtion2: "
        "SomeType-condition 2,value 2.....,ItemN: SomeType-default value";
    struct Result {
        unsigned char type;
        const char* proposal;
    };
    const Result iif[] = {
        {dt::Integer, generic},
        {dt::Int64, generic},
        {dt::UInt64, generic},
        {dt::Float, "Condition1: Boolean, Value1: Float, ValueN: Float"},
        {dt::String, "Condition1: Boolean, Value1: string, ValueN: string"},
        {dt::Blob, "Condition1: Boolean, Value1: blob, ValueN: blob"},
        {dt::Boolean, "Condition1: Boolean, Value1: Boolean, ValueN: Boolean"},
        {dt::DateTime, "Condition1: Boolean, Value1: DateTime, ValueN: DateTime"},
        {dt::IntegerList, ""},
        {dt::Int64List, ""},
        {dt::UInt64List, ""},
        {dt::FloatList, ""},
        {dt::DateTimeList, ""},
        {dt::StringList, ""},
        {28, ""},
        {dt::BooleanList, ""},
    };
    // Case: per result type, how many compare types (the integer results compare only their
    // own type, Float, String, Boolean and DateTime).
    const std::pair<unsigned char, int> cases[] = {
        {dt::Integer, 5}, {dt::Int64, 5}, {dt::UInt64, 5}, {dt::Float, 7},
        {dt::DateTime, 7}, {dt::String, 7}, {dt::Blob, 7}, {dt::Boolean, 7},
    };
    std::vector<BuiltinMetadata> rows;
    int position = 173;
    auto add = [&](const char* name, unsigned char result, const char* description, const char* proposal) {
        rows.push_back({position++, nullptr, name, "", ftFunction, 255, result, "Logical Functions", description,
                        proposal, ""});
    };
    for (const Result& r : iif)
        add("IIF", r.type, iifKey, r.proposal);
    for (const auto& [result, compared] : cases) {
        for (int i = 0; i < compared; ++i)
            add("Case", result, caseKey, caseProposal);
    }
    add("IsSubStr", dt::Boolean, "Determine whether a string is a substring of another string",
        "subStr: KoString-sub string, str: KoString-source string");
    add("ContainText", dt::Boolean, "To determine whether a string contains another string",
        "str: KoString-source, subStr: KoString-sub");
    EXPECT_EQ(position, 241);
    expectMetadata(rows);

    // Catalog, description and proposal are translation keys.
    setTranslationCatalogue({{"Logical Functions", "Logik"}, {caseProposal, "Wert, Fall, Ergebnis"}});
    expectMetadata({{205, nullptr, "Case", "", ftFunction, 255, dt::Float, "Logik", caseKey, "Wert, Fall, Ergebnis"}});
    setTranslationCatalogue({});
}

} // namespace
