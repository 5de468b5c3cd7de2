// The string functions end to end through the parser: each function's main cases, its errors,
// and the edge cases of indices, nulls, lists and text beyond the BMP.
#include "builtins/functions/ZANStringFunctions.h"

#include "../language/ParserTestSupport.h"

#include <type_traits>

namespace {

namespace dt = ZANDataTypes;

static_assert(std::is_base_of_v<CZANStringCustomFunc, CZAN1StrParamCustomFunc>);
static_assert(std::is_base_of_v<CZAN1StrParamCustomFunc, CZANUpperCaseFunc>);
static_assert(std::is_base_of_v<CZAN1StrParamCustomFunc, CZANStrToUInt64Func>);
static_assert(!std::is_base_of_v<CZAN1StrParamCustomFunc, CZANCopyFunc>);
static_assert(std::is_base_of_v<CZANStringCustomFunc, CZANConcatExFunc>);

struct Case {
    const char* text;
    const char* expected;
};

class StringTest : public ParserTest {
protected:
    StringTest()
    {
        variables.set("S", dt::String, "Hello");
        variables.set("NullS", dt::String, nullptr);
        variables.set("NullI", dt::Integer, nullptr);
        variables.set("Smile", dt::String, "a\xF0\x9F\x98\x80" "b");            // a, U+1F600, b
        variables.set("Accent", dt::String, "ae\xCC\x81" "z");                  // e and a combining acute
        variables.set("Deseret", dt::String, "\xF0\x90\x90\xA8x");              // U+10428 (lower case), x
        variables.set("Day", dt::DateTime, "2024-03-05");
        variables.set("Moment", dt::DateTime, "2024-03-05 14:05:09");
    }

    void expectAll(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
};

TEST_F(StringTest, CaseTrimAndReverse)
{
    expectAll({
        {"UpperCase('abc\xC3\xA9')", "String ABC\xC3\x89"},
        {"LowerCase('ABC')", "String abc"},
        {"UpperCase(Deseret)", "String \xF0\x90\x90\x80X"},
        {"UpperCase('stra\xC3\x9F" "e')", "String STRASSE"},
        {"TrimLeft('  a b  ')", "String a b  "},
        {"TrimRight('  a b  ')", "String   a b"},
        {"Trim('  a b  ')", "String a b"},
        {"Reverse('abc')", "String cba"},
        {"Reverse(Smile)", "String b\xF0\x9F\x98\x80" "a"},
        {"Reverse(Accent)", "String ze\xCC\x81" "a"},
        {"Length(Smile)", "Integer 4"},
        {"Length(Accent)", "Integer 4"},
        {"Length('')", "Integer 0"},
        {"AnsiStrToUniStr(Smile)", "String a\xF0\x9F\x98\x80" "b"},
        {"UniStrToAnsiStr('\xE4\xB8\xAD\xE6\x96\x87')", "String \xE4\xB8\xAD\xE6\x96\x87"},
    });
}

TEST_F(StringTest, CopyPosAndReplace)
{
    expectAll({
        {"Copy('abcdef', 2, 3)", "String bcd"},
        {"Copy('abcdef', 1, 100)", "String abcdef"},
        {"Copy('abcdef', 0, 2)", "String ab"},
        {"Copy('abcdef', -5, 2)", "String ab"},
        {"Copy('abcdef', 6, 1)", "String f"},
        {"Copy('abcdef', 7, 1)", "String null"},
        {"Copy('abcdef', 2, 0)", "String null"},
        {"Copy('abcdef', 2, -1)", "String null"},
        {"Copy('abcdef', 2, 2147483647)", "String bcdef"},
        {"Copy('abcdef', -2147483648, 2147483647)", "String abcdef"},
        {"Copy('abcdef', 2147483647, 2147483647)", "String null"},
        {"Pos('b', 'ABC')", "Integer 2"},
        {"Pos('x', 'abc')", "Integer 0"},
        {"Pos('', 'abc')", "Integer 0"},
        {"Pos('C', 'abcabc')", "Integer 3"},
        {"Pos('x', 'stra\xC3\x9F" "ex')", "Integer 7"},   // ß grows when upper-cased
        {"Pos('SS', 'a\xC3\x9F')", "Integer 2"},
        {"Replace('a-b-c', '-', '+')", "String a+b+c"},
        {"Replace('aAa', 'a', 'x')", "String xAx"},
        {"Replace('abc', '', 'x')", "String abc"},
        {"RegExprReplace('a1b22', '\\d+', '#')", "String a#b#"},
        {"RegExprReplace('John Smith', '(\\w+) (\\w+)', '$2 \\1')", "String Smith John"},
        {"RegExprReplace('abc', '(', 'x')", "error: Invalid regular expression[(] @-1"},
        {"SameText('ABC', 'abc')", "Boolean True"},
        {"SameText('ABC', 'abd')", "Boolean False"},
    });
}

TEST_F(StringTest, CatastrophicPatternRaises)
{
    variables.set("Run", dt::String, (std::string(40, 'a') + "!").c_str());
    expectAll({
        {"RegExprReplace(Run, '(a+)+$', 'x')", "error: Regular expression[(a+)+$] exceeds the matching limit @-1"},
    });
}

TEST_F(StringTest, OrdAndChrUseLatin1Codes)
{
    expectAll({
        {"Ord('A')", "Integer 65"},
        {"Ord('\xC3\xA9')", "Integer 233"},
        {"Ord('\xC3\xBF')", "Integer 255"},
        {"Ord('\xE4\xB8\xAD')", "Integer 0"},
        {"Ord('')", "error: Ord function parameter can not be null @-1"},
        {"Chr(65)", "String A"},
        {"Chr(321)", "String A"},
        {"Chr(233)", "String \xC3\xA9"},
        {"Chr(Ord('\xC3\xA9'))", "String \xC3\xA9"},
        {"Chr(-1)", "String \xC3\xBF"},
    });
}

TEST_F(StringTest, NumbersToTextAndBack)
{
    expectAll({
        {"IntToStr(-42)", "String -42"},
        {"FloatToStr(0.5)", "String 0.5"},
        {"FloatToStr(3)", "String 3"},
        {"Int64ToStr(9223372036854775807)", "String 9223372036854775807"},
        {"UInt64ToStr(18446744073709551615)", "String 18446744073709551615"},
        {"StrToInt(' 42 ')", "Integer 42"},
        {"StrToInt('2147483648')", "error: '2147483648' is not a valid integer value @-1"},
        {"StrToInt('1.5')", "error: '1.5' is not a valid integer value @-1"},
        {"StrToInt64('-9223372036854775808')", "Int64 -9223372036854775808"},
        {"StrToInt64('9223372036854775808')", "error: '9223372036854775808' is not a valid integer value @-1"},
        {"StrToUInt64('18446744073709551615')", "UInt64 18446744073709551615"},
        {"StrToUInt64('-1')", "error: '-1' is not a valid integer value @-1"},
        {"StrToFloat('1,234.5')", "Float 1234.5"},
        {"StrToFloat('-2e3')", "Float -2000"},
        {"StrToFloat('abc')", "error: Invalid value[abc] @-1"},
        {"StrToFloat('1,2a')", "error: Invalid value[12a] @-1"},
        {"IsInteger('12')", "Boolean True"},
        {"IsInteger('12.5')", "Boolean False"},
        {"IsNumeric('12.5')", "Boolean True"},
        {"IsNumeric('1,234')", "Boolean False"},
        {"ExtractNumeric('123a444')", "Float 123"},
        {"ExtractNumeric('12.5.6')", "Float 12.5"},
        {"ExtractNumeric('-7px')", "Float -7"},
        {"ExtractNumeric('  3.25  ')", "Float 3.25"},
        {"ExtractNumeric('abc')", "Float 0"},
        {"ExtractNumeric('-')", "Float 0"},
        {"ExtractNumeric('')", "Float 0"},
        {"ExtractNumeric('5')", "Float 5"},
        {"ExtractNumeric('1+2')", "Float 0"},
    });
}

TEST_F(StringTest, FormattingAndChineseText)
{
    expectAll({
        {"FormatFloat('#,##0.00', 1234567.891)", "String 1,234,567.89"},
        {"FormatFloat('0.00;(0.00)', -2.5)", "String (2.50)"},
        {"FormatFloat('', 0.5)", "String 0.5"},
        {"CHNNum(123)", "String 一百二十三"},
        {"CHNNum(-2.5)", "String 负二点五"},
        {"RMBNum(1234.56)", "String 壹仟贰佰叁拾肆元伍角陆分"},
        {"RMBNum(10)", "String 壹拾元整"},
        {"GetHZPY('北京abc')", "String BJabc"},
        {"CHNDateTime(Day)", "String 二零二四年三月五日"},
        {"CHNDateTime(Moment)", "String 二零二四年三月五日十四时五分九秒"},
    });
}

TEST_F(StringTest, ConcatJoinsItemsAndLists)
{
    variables.set("Empty", dt::String, "");
    expectAll({
        {"Concat(',', 'a', 'b', 'c')", "String a,b,c"},
        {"Concat('', 'a', 'b')", "String ab"},
        {"Concat(',', [1, 2], 3)", "String 1,2,3"},
        {"Concat(', ', 1.5, True, 'x')", "String 1.5, True, x"},
        {"Concat(',', 'a')", "String a"},
        {"Concat(',', [], 'a')", "String a"},
        {"Concat(',', [1, Null, 2])", "String 1,,2"},
        {"ConcatEx(',', True, [1, Null, 2], NullS)", "String 1,2"},
        {"ConcatEx(',', False, [1, Null, 2])", "String 1,,2"},
        {"Concat(',', 'a', NullS, 'b')", "String a,,b"},
        {"ConcatEx(',', True, 'a', NullS, 'b')", "String a,b"},
        {"ConcatEx(',', False, 'a', NullS, 'b')", "String a,,b"},
        {"ConcatEx('-', True, 'a', NullI, 2)", "String a-2"},
        {"ConcatEx('--', True, NullS, 'a', 'b')", "String a--b"},
    });
}

// A long delimiter between many items: the join raises before it builds the text.
TEST_F(StringTest, ConcatLengthIsBounded)
{
    variables.set("Long", dt::String, std::string(1 << 20, '-').c_str());
    QString text = QStringLiteral("Concat(Long");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral(", 1");
    text += QLatin1Char(')');
    EXPECT_EQ(run(text), QStringLiteral("error: A text of 268435713 characters is too long @-1"));
}

TEST_F(StringTest, ConcatWithAnsiNulls)
{
    engine->setAnsiNulls(true);
    expectAll({
        {"Concat(',', 'a', NullS, 'b')", "String null"},
        {"ConcatEx(',', True, 'a', NullS, 'b')", "String null"},
        {"Concat(',', 'a', 'b')", "String a,b"},
        {"UpperCase(NullS)", "String null"},
        {"Copy(NullS, 1, 2)", "String null"},
    });
}

TEST_F(StringTest, ArgumentCountsAndTypes)
{
    for (const char* text : {"Concat(',')", "ConcatEx(',', True)", "UpperCase('a', 'b')", "Copy('abc', 1)",
                             "ConcatEx(',', 'x', 'a')"}) {
        EXPECT_TRUE(run(QString::fromUtf8(text)).startsWith(QStringLiteral("error: "))) << text;
    }
}

// Every class in its place: the string functions are found by name with the expected result.
TEST_F(StringTest, RegisteredWithTheirKeys)
{
    KoComPtr<CZANCustomFunction> upper(new CZANUpperCaseFunc());
    EXPECT_EQ(upper->name(), QStringLiteral("UpperCase"));
    EXPECT_EQ(upper->catalog(), QStringLiteral("String Function"));
    EXPECT_EQ(upper->description(), QStringLiteral("UpperCase Function"));
    EXPECT_EQ(upper->priority(), 255);
    EXPECT_EQ(upper->resultDataType(), dt::String);
    KoComPtr<CZANCustomFunction> concatEx(new CZANConcatExFunc());
    EXPECT_EQ(concatEx->paramProposal(),
              QStringLiteral("delimiter: string-delemiter, ignoreNull: Boolean-Whether to ignore NULL, item1, ...-string item"));
    KoComPtr<CZANCustomFunction> regExpr(new CZANRegExprReplaceFunc());
    EXPECT_EQ(regExpr->paramProposal(), QString());
    KoComPtr<CZANCustomFunction> toUInt(new CZANStrToUInt64Func());
    EXPECT_EQ(toUInt->resultDataType(), dt::UInt64);
}

} // namespace
