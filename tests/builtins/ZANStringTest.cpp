// The string functions end to end through the parser: each function's main cases, its errors,
// and the edge cases of indices, nulls, lists and text beyond the BMP.
#include "builtins/functions/ZANStringFunctions.h"

#include "BuiltinTestSupport.h"

#include <type_traits>
#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// These checks run at compile time, so moving a class to another base stops the build. The
// one-string base is itself a string function; Copy, which takes three arguments, must not derive
// from it.
static_assert(std::is_base_of_v<CZANStringCustomFunc, CZAN1StrParamCustomFunc>);
static_assert(std::is_base_of_v<CZAN1StrParamCustomFunc, CZANUpperCaseFunc>);
static_assert(std::is_base_of_v<CZAN1StrParamCustomFunc, CZANStrToUInt64Func>);
static_assert(!std::is_base_of_v<CZAN1StrParamCustomFunc, CZANCopyFunc>);
static_assert(std::is_base_of_v<CZANStringCustomFunc, CZANConcatExFunc>);

class StringTest : public BuiltinTest {
protected:
    StringTest()
    {
        variables.set("NullS", dt::String, nullptr);
        variables.set("NullI", dt::Integer, nullptr);
        // The literal is split because a hex escape takes in every hex digit that follows, and b
        // is one. In UTF-16 the text has four units: a, a surrogate pair and b.
        variables.set("Smile", dt::String, "a\xF0\x9F\x98\x80" "b");            // a, U+1F600, b
        // Here e and its accent are two code points that form one visible character, so cutting or
        // reversing by single units would move the accent to another letter.
        variables.set("Accent", dt::String, "ae\xCC\x81" "z");                  // e and a combining acute
        variables.set("Deseret", dt::String, "\xF0\x90\x90\xA8x");              // U+10428 (lower case), x
        // The two dates differ in having a time of day, which decides whether CHNDateTime writes
        // one.
        variables.set("Day", dt::DateTime, "2024-03-05");
        variables.set("Moment", dt::DateTime, "2024-03-05 14:05:09");
    }
};

TEST_F(StringTest, CaseTrimAndReverse)
{
    // Length counts UTF-16 units, so Smile is 1 + 2 + 1 = 4 and Accent is 4 with its combining
    // mark. Reverse works on whole visible characters instead: the surrogate pair and the accented
    // e keep their inner order. Upper-casing may lengthen the text, as ß becomes SS, and must also
    // handle letters outside the BMP.
    expectCases({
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
    // Copy counts from 1 and treats a smaller start as 1 without shortening the count, so a start
    // of -5 with count 2 still gives ab. An empty outcome is null. The extreme bounds matter
    // because start plus count can exceed 32 bits. Pos ignores case but reports the place in the
    // source as written: in STRASSEX the X is eighth, yet the answer is 7. Replace, by contrast,
    // respects case, and an empty search text changes nothing.
    expectCases({
        {"Copy('abcdef', 2, 3)", "String bcd", &typeid(CZANCopyFunc)},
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
    // The closing "!" is essential: the a's match, $ then fails, and the nested quantifiers try an
    // exponential number of ways to split 40 letters. Without it the pattern would match at once.
    // The pointer from c_str() is valid only until this statement ends, so set must not keep it.
    variables.set("Run", dt::String, (std::string(40, 'a') + "!").c_str());
    // Hitting the limit has to raise. Treated as a plain mismatch, it would return the text
    // unchanged and look like a valid answer.
    expectCases({
        {"RegExprReplace(Run, '(a+)+$', 'x')", "error: Regular expression[(a+)+$] exceeds the matching limit @-1"},
    });
}

TEST_F(StringTest, OrdAndChrUseLatin1Codes)
{
    // Ord gives 0 for a character outside Latin-1 and raises for empty text. Chr uses the low 8
    // bits of its argument: 321 is 256 + 65 and gives A, and -1 becomes 255. The two are therefore
    // inverse only for codes from 0 to 255.
    expectCases({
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
    // The integer conversions accept surrounding blanks but raise on a fraction or on a value
    // outside the target type. StrToFloat removes commas first, which is why the message for
    // '1,2a' quotes 12a. IsNumeric rejects '1,234', so False there does not mean that StrToFloat
    // fails. ExtractNumeric does not raise in these cases: it reads the leading number, and 0
    // stands for text without one as well as for '1+2'.
    expectCases({
        {"IntToStr(-42)", "String -42"},
        {"FloatToStr(0.5)", "String 0.5"},
        {"FloatToStr(3)", "String 3"},
        {"Int64ToStr(9223372036854775807)", "String 9223372036854775807", &typeid(CZANInt64ToStrFunc)},
        {"UInt64ToStr(18446744073709551615)", "String 18446744073709551615", &typeid(CZANUInt64ToStrFunc)},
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
    // The part after the semicolon formats negative values and replaces the minus sign, so -2.5
    // appears as (2.50). Date numbers count days from 1899-12-30, and the fraction is a time of
    // day even below zero: -1.25 is one day back, 12-29, at 6 o'clock, not 18 o'clock on 12-28. A
    // number beyond the date range gives null. RMBNum closes a whole amount with 整.
    expectCases({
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
        {"CHNDateTime(-1.25)", "String 一八九九年十二月二十九日六时零分零秒"},
        {"CHNDateTime(1e300)", "String null"},
    });
}

TEST_F(StringTest, ConcatJoinsItemsAndLists)
{
    variables.set("Empty", dt::String, "");
    // A list is spread into its items, and an empty list adds neither an item nor a delimiter.
    // Concat keeps the place of a null, so [1, Null, 2] becomes 1,,2. With True as its second
    // argument ConcatEx drops the null together with its delimiter, also at the front: NullS, 'a',
    // 'b' gives a--b with no leading delimiter.
    expectCases({
        {"Concat(',', 'a', 'b', 'c')", "String a,b,c", &typeid(CZANConcatFunc)},
        {"Concat('', 'a', 'b')", "String ab"},
        {"Concat(',', [1, 2], 3)", "String 1,2,3"},
        {"Concat(', ', 1.5, True, 'x')", "String 1.5, True, x"},
        {"Concat(',', 'a')", "String a"},
        {"Concat(',', [], 'a')", "String a"},
        {"Concat(',', [1, Null, 2])", "String 1,,2"},
        {"ConcatEx(',', True, [1, Null, 2], NullS)", "String 1,2"},
        {"ConcatEx(',', False, [1, Null, 2])", "String 1,,2"},
        {"Concat(',', 'a', NullS, 'b')", "String a,,b"},
        {"ConcatEx(',', True, 'a', NullS, 'b')", "String a,b", &typeid(CZANConcatExFunc)},
        {"ConcatEx(',', False, 'a', NullS, 'b')", "String a,,b"},
        {"ConcatEx('-', True, 'a', NullI, 2)", "String a-2"},
        {"ConcatEx('--', True, NullS, 'a', 'b')", "String a--b"},
    });
}

// A long delimiter between many items: the join raises before it builds the text.
TEST_F(StringTest, ConcatLengthIsBounded)
{
    // The delimiter is 2^20 = 1048576 characters long, so a short expression is enough to ask for
    // a huge text.
    variables.set("Long", dt::String, std::string(1 << 20, '-').c_str());
    QString text = QStringLiteral("Concat(Long");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral(", 1");
    text += QLatin1Char(')');
    // The number shows that the length is checked while items are added, not at the end. It is the
    // total at item 257: 256 delimiters of 1048576 characters make 268435456, plus 257 digits. All
    // 300 items would need 313524524.
    EXPECT_EQ(run(text), QStringLiteral("error: A text of 268435713 characters is too long @-1"));
}

TEST_F(StringTest, ConcatWithAnsiNulls)
{
    // In this mode a single null item makes the whole result null, and the True flag of ConcatEx
    // does not prevent it. With the mode off the same calls give a,,b and a,b.
    engine->setAnsiNulls(true);
    expectCases({
        {"Concat(',', 'a', NullS, 'b')", "String null"},
        {"ConcatEx(',', True, 'a', NullS, 'b')", "String null"},
        {"Concat(',', 'a', 'b')", "String a,b"},
        {"UpperCase(NullS)", "String null"},
        {"Copy(NullS, 1, 2)", "String null"},
    });
}

TEST_F(StringTest, ArgumentCountsAndTypes)
{
    // Concat needs at least one item after the delimiter, and ConcatEx one after its flag, which
    // must be a Boolean. Only the "error: " prefix is compared, so the wording of the messages is
    // not fixed here.
    for (const char* text : {"Concat(',')", "ConcatEx(',', True)", "UpperCase('a', 'b')", "Copy('abc', 1)",
                             "ConcatEx(',', 'x', 'a')"}) {
        EXPECT_TRUE(run(QString::fromUtf8(text)).startsWith(QStringLiteral("error: "))) << text;
    }
}

// Every overload at its position, with its keys: function type 3, priority 255.
TEST(StringMetadataTest, RowsDescribeEachOverload)
{
    const char* cat = "String Function";
    constexpr ZANFuncType fn = ftFunction;
    // Each row names its class by typeid, so a renamed or removed class fails to compile.
    // Positions run from 410 to 440 and continue at 445 with the 64-bit conversions; the four
    // numbers between are not part of this table. The result type has to agree with what the tests
    // above print, for example Float for ExtractNumeric and Integer for Pos.
    expectMetadata({
        {410, &typeid(CZANUpperCaseFunc), "UpperCase", "", fn, 255, dt::String, cat, "UpperCase Function", "s: string"},
        {411, &typeid(CZANLowerCaseFunc), "LowerCase", "", fn, 255, dt::String, cat, "LowerCase", "s: string"},
        {412, &typeid(CZANTrimLeftFunc), "TrimLeft", "", fn, 255, dt::String, cat, "TrimLeft Function", "s: string"},
        {413, &typeid(CZANTrimRightFunc), "TrimRight", "", fn, 255, dt::String, cat, "TrimRight Function", "s: string"},
        {414, &typeid(CZANTrimFunc), "Trim", "", fn, 255, dt::String, cat, "Trim Function", "s: string"},
        {415, &typeid(CZANCopyFunc), "Copy", "", fn, 255, dt::String, cat, "copy string", "s: string-source"},
        {416, &typeid(CZANReverseFunc), "Reverse", "", fn, 255, dt::String, cat, "String Reverse Function", "s: string"},
        {417, &typeid(CZANReplaceFunc), "Replace", "", fn, 255, dt::String, cat, "Replace Function", "s: string-source, OldPattern: string-destination, NewPattern: string-replace"},
        {418, &typeid(CZANRegExprReplaceFunc), "RegExprReplace", "", fn, 255, dt::String, cat, "Regular replace function", ""},
        {419, &typeid(CZANPosFunc), "Pos", "", fn, 255, dt::Integer, cat, "Get the pos of target string in the source string", "substr: destination string, str: source string"},
        {420, &typeid(CZANLengthFunc), "Length", "", fn, 255, dt::Integer, cat, "Length", "s: string"},
        {421, &typeid(CZANIntToStrFunc), "IntToStr", "", fn, 255, dt::String, cat, "Integer To Str", "Value: Integer"},
        {422, &typeid(CZANFloatToStrFunc), "FloatToStr", "", fn, 255, dt::String, cat, "Float To Str", "Value: Float"},
        {423, &typeid(CZANStrToIntFunc), "StrToInt", "", fn, 255, dt::Integer, cat, "StrToInt Function", "s: string"},
        {424, &typeid(CZANStrToFloatFunc), "StrToFloat", "", fn, 255, dt::Float, cat, "Str To Float Function", "s: string"},
        {425, &typeid(CZANSameTextFunc), "SameText", "", fn, 255, dt::Boolean, cat, "SameText Function", "s1: string"},
        {426, &typeid(CZANOrdFunc), "Ord", "", fn, 255, dt::Integer, cat, "Ord Function", "s: string"},
        {427, &typeid(CZANChrFunc), "Chr", "", fn, 255, dt::String, cat, "Returns the character represented by the given character code", "X: Integer-character code"},
        {428, &typeid(CZANFormatFloatFunc), "FormatFloat", "", fn, 255, dt::String, cat, "ouput Formatted float", "Format: string-Display Format"},
        {429, &typeid(CZANFormatDateTimeFunc2), "FormatDateTime", "", fn, 255, dt::String, cat, "Output formatted Date", "Format: string-Display Format"},
        {430, &typeid(CZANCHNNumFunc), "CHNNum", "", fn, 255, dt::String, cat, "Chinese digital conversion", "X: Float"},
        {431, &typeid(CZANCHNDateTimeFunc), "CHNDateTime", "", fn, 255, dt::String, cat, "Chinese time indication", "Value: DateTime"},
        {432, &typeid(CZANRMBNumFunc), "RMBNum", "", fn, 255, dt::String, cat, "RMB capital converted", "X: Float"},
        {433, &typeid(CZANIsIntegerFunc), "IsInteger", "", fn, 255, dt::Boolean, cat, "Is Integer", "s: string"},
        {434, &typeid(CZANIsNumericFunc), "IsNumeric", "", fn, 255, dt::Boolean, cat, "Is Numeric", "s: string"},
        {435, &typeid(CZANConcatFunc), "Concat", "", fn, 255, dt::String, cat, "Delimiter connect multiple strings", "delimiter: string-delimiter, item1, ...-string item"},
        {436, &typeid(CZANConcatExFunc), "ConcatEx", "", fn, 255, dt::String, cat, "Delimiter connect multiple Logical expression", "delimiter: string-delemiter, ignoreNull: Boolean-Whether to ignore NULL, item1, ...-string item"},
        {437, &typeid(CZANGetHZPYFunc), "GetHZPY", "", fn, 255, dt::String, cat, "GetHZPY", "s: string"},
        {438, &typeid(CZANExtractNumericFunc), "ExtractNumeric", "", fn, 255, dt::Float, cat, "extracting digital data in string, sucha as extractNumeric(\u2018123a444\u2019) returns 123", "s: string"},
        {439, &typeid(CZANAnsiStrToUniStrFunc), "AnsiStrToUniStr", "", fn, 255, dt::String, cat, "Transcode Ansi encoded string to Unicode encoded string", "s: string"},
        {440, &typeid(CZANUniStrToAnsiStrFunc), "UniStrToAnsiStr", "", fn, 255, dt::String, cat, "Transcode Unicode encoded string to Ansi encoded string", "s: string"},
        {445, &typeid(CZANStrToInt64Func), "StrToInt64", "", fn, 255, dt::Int64, cat, "String is converted to a 64-bit integer", "s: string"},
        {446, &typeid(CZANInt64ToStrFunc), "Int64ToStr", "", fn, 255, dt::String, cat, "64-bit Integer to Str", "Value: Int64"},
        {447, &typeid(CZANStrToUInt64Func), "StrToUInt64", "", fn, 255, dt::UInt64, cat, "String is converted to a 64-bit unsigned integer", "s: string"},
        {448, &typeid(CZANUInt64ToStrFunc), "UInt64ToStr", "", fn, 255, dt::String, cat, "64-bit unsigned integer to str", "Value: UInt64"},
    });
}

} // namespace
