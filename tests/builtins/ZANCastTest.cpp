// The type casts, the length casts, Coalesce, IsNull, IsInvalid and Dummy through the parser:
// which operand types convert, the null rules in both ANSI-nulls modes, what is evaluated,
// and the metadata.
#include "BuiltinTestSupport.h"
#include "CallTestSupport.h"

#include <zan/common/KoI18n.h>

namespace {

namespace dt = ZANDataTypes;

// Builds the full text that call() gives when an operand has no such accessor, for example "error:
// Fail to implement method[asInteger] @-1". The number after the @ is the error's code: -1 for
// this error and for a division by zero, 0 when no overload matches.
QString notImplemented(const char* accessor)
{
    return QStringLiteral("error: Fail to implement method[%1] @-1").arg(QLatin1String(accessor));
}

// Google Test constructs a new fixture for each TEST_F, so the variables are set afresh every time
// and those a single test adds, such as d1 and d2, do not reach the others.
class CastTest : public CallTest {
protected:
    CastTest()
    {
        // Negative on purpose: cast to UInt64 it wraps to 18446744073709551615, and cast to
        // DateTime it falls one day before the zero date.
        variables.set("i", dt::Integer, "-1");
        variables.set("l", dt::Int64, "-2");
        variables.set("u", dt::UInt64, "3");
        variables.set("f", dt::Float, "1.5");
        // Noon gives the date a fraction, so its Float value is 43466.5 and a cast that dropped
        // the time of day would show.
        variables.set("d", dt::DateTime, "2019-01-01 12:00");
        variables.set("s", dt::String, "12");
        variables.set("b", dt::Boolean, "True");
        variables.set("g", dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
        variables.set("blob", dt::Blob, "abc");
        // A Blob of no bytes, which is not the same as a null: IsNull(empty) is False in both
        // modes, and String(empty) is a non-null empty text.
        variables.set("empty", dt::Blob, "");
        variables.set("iface", dt::Interface, nullptr);
        variables.set("il", dt::IntegerList, "1, 2");
        variables.set("sl", dt::StringList, "'a', 'b'");
        // Null but typed as String, unlike the literal Null, which has no type. It shows whether a
        // function tests for null before it calls an accessor that a String does not have.
        variables.set("ns", dt::String, nullptr);
        // An invalid value is a third state beside null and ordinary values. It passes through
        // most of the functions tested here as an invalid result, without raising an error.
        variables.set("bad", dt::Integer, "<invalid>");
    }
};

// Each cast of one operand; null where the cast does not reach this family (the math Int64
// and UInt64, registered earlier, take a Float operand).
struct CastRow {
    // The text placed between the parentheses of each cast: a variable of the fixture or a
    // literal. The fields after it hold the expected results in the order of the casts array in
    // the test below, which the loop there depends on.
    const char* operand;
    const char* integer;
    const char* int64;
    const char* uint64;
    const char* floatValue;
    const char* string;
    const char* boolean;
    const char* dateTime;
};

// Crosses fifteen operands with the seven casts, then checks literals, the classes bound and the
// parameter count. What a cast accepts is decided by the operand's accessors and not by the look
// of its value: Integer('12') fails because a String has no asInteger, and Integer(2.5) fails
// instead of dropping the fraction.
TEST_F(CastTest, TypeCastsConvertWhatTheOperandsAccessorsGive)
{
    const QString asInteger = notImplemented("asInteger");
    const QString asInt64 = notImplemented("asInt64");
    const QString asUInt64 = notImplemented("asUInt64");
    const QString asFloat = notImplemented("asFloat");
    const QString asString = notImplemented("asString");
    const QString asBoolean = notImplemented("asBoolean");
    // The rows keep plain char pointers into these arrays, so the arrays need names and must live
    // until the loop is done; a toUtf8() result used directly in a row would be gone by then. F
    // also stands in the DateTime column, because a DateTime cast reads its operand through
    // asFloat.
    const QByteArray I = asInteger.toUtf8(), L = asInt64.toUtf8(), U = asUInt64.toUtf8(), F = asFloat.toUtf8(),
                     S = asString.toUtf8(), B = asBoolean.toUtf8();
    // Integer keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1. Int64 -2 as UInt64 is
    // 2^64 - 2. Dates count days from 1899-12-30, so -1 is 1899-12-29, 3 is 1900-01-02 and 1.5 is
    // noon on 1899-12-31. A UInt64 operand answers asInteger but not asInt64, hence the single
    // error among the numbers of its row.
    const CastRow rows[] = {
        {"Null", "Integer null", "Int64 null", "UInt64 null", "Float null", "String null", "Boolean null", "DateTime null"},
        {"i", "Integer -1", "Int64 -1", "UInt64 18446744073709551615", "Float -1", "String -1", B, "DateTime 1899-12-29"},
        {"4294967297", "Integer 1", "Int64 4294967297", "UInt64 4294967297", "Float 4294967297", "String 4294967297",
         B, nullptr},
        {"l", "Integer -2", "Int64 -2", "UInt64 18446744073709551614", "Float -2", "String -2", B, "DateTime 1899-12-28"},
        {"u", "Integer 3", L, "UInt64 3", "Float 3", "String 3", B, "DateTime 1900-01-02"},
        {"f", I, nullptr, nullptr, "Float 1.5", "String 1.5", B, "DateTime 1899-12-31 12:00:00"},
        {"d", I, L, U, "Float 43466.5", "String 2019-01-01 12:00:00", B, "DateTime 2019-01-01 12:00:00"},
        {"s", I, L, U, F, "String 12", B, F},
        {"'12'", I, L, U, F, "String 12", B, F},
        {"b", I, L, U, F, "String True", "Boolean True", F},
        {"g", I, L, U, F, "String {6F9619FF-8B86-D011-B42D-00C04FC964FF}", B, F},
        {"blob", I, L, U, F, "String abc", B, F},
        {"iface", I, L, U, F, S, B, F},
        {"il", "Integer 3", "Int64 3", "UInt64 3", "Float 3", "String 1, 2", B, "DateTime 1900-01-02"},
        {"sl", I, L, U, F, "String 'a', 'b'", B, F},
    };
    // Runs parallel to results below. A new cast needs a field in CastRow, an entry in both arrays
    // at the same index and a higher loop bound.
    const char* casts[] = {"Integer", "Int64", "UInt64", "Float", "String", "Boolean", "DateTime"};
    for (const CastRow& row : rows) {
        const char* results[] = {row.integer, row.int64,   row.uint64,  row.floatValue,
                                 row.string,  row.boolean, row.dateTime};
        for (int k = 0; k < 7; ++k) {
            // Skips the combinations a row leaves open. Without this, the null pointer would turn
            // into an empty QString and the comparison would fail against any real result.
            if (!results[k])
                continue;
            // Gives texts such as "Integer(i)". The form of arg() with two strings fills both
            // places in one step, so a percent sign inside an operand could not be taken for a
            // marker.
            const QString text = QStringLiteral("%1(%2)").arg(QLatin1String(casts[k]), QLatin1String(row.operand));
            EXPECT_EQ(call(text), QString::fromUtf8(results[k])) << text.toStdString();
        }
    }
    // The third entry names the class that the call should bind, or is nullptr where the row is
    // only about the result. A wrong number of parameters fails in overload matching with code 0,
    // before anything is evaluated, whereas accessor errors carry -1.
    expectCalls({
        {"Integer(2.5)", I, "CZANIntegerCastFunc"},
        {"Integer('12')", I, "CZANIntegerCastFunc"},
        {"Boolean(1)", B, "CZANBooleanCastFunc"},
        {"Float(2)", "Float 2", "CZANFloatCastFunc"},
        {"DateTime(1.5)", "DateTime 1899-12-31 12:00:00", "CZANDateTimeCastFunc"},
        {"String(True)", "String True", "CZANStringCastFunc"},
        {"Int64(5)", "Int64 5", "CZANInt64CastFunc"},
        {"UInt64(5)", "UInt64 5", "CZANUInt64CastFunc"},
        // The untyped Null binds the casts, not the math Int64 and UInt64.
        {"Int64(Null)", "Int64 null", "CZANInt64CastFunc"},
        {"UInt64(Null)", "UInt64 null", "CZANUInt64CastFunc"},
        {"Integer(bad)", "Integer invalid", nullptr},
        {"Integer(1 div 0)", "error: Divide by Zero @-1", nullptr},
        {"Integer()", "error: Function [Integer] parameter does not match @0", nullptr},
        {"String(1, 2)", "error: Function [String] parameter does not match @0", nullptr},
    });
}

// The second entry of a row is the result with ANSI nulls off, the third with them on. The null
// that comes out has the type of the cast and not of the operand, so an untyped Null becomes
// "Int64 null".
TEST_F(CastTest, TypeCastsKeepTheOperandsNullFlag)
{
    // Results read as type name, space, value. "String " with nothing after the space is therefore
    // an empty text that is not null, and the trailing space matters.
    expectModes({
        {"Integer(NullInteger)", "Integer null", "Integer null"},
        {"Int64(Null)", "Int64 null", "Int64 null"},
        {"UInt64(NullUInt64)", "UInt64 null", "UInt64 null"},
        {"DateTime(NullDateTime)", "DateTime null", "DateTime null"},
        {"String(NullString)", "String null", "String null"},
        {"Boolean(NullBoolean)", "Boolean null", "Boolean null"},
        // With ANSI nulls off the null operand reaches its accessor, which a String lacks.
        {"Integer(ns)", "error: Fail to implement method[asInteger] @-1", "Integer null"},
        // A non-null operand gives a non-null result, the empty text included.
        {"String(empty)", "String ", "String "},
        {"String(blob)", "String abc", "String abc"},
        {"String('')", "String null", "String "},
    });
}

// Separates null from invalid. IsNull of an invalid value is itself invalid and not False, while
// IsInvalid turns that state into an ordinary Boolean and can therefore be used to test for it.
TEST_F(CastTest, NullTestsAndDummy)
{
    // The empty text '' follows the mode, but the empty list counts as null in both. Dummy ignores
    // its parameters' values, an invalid one included, yet still evaluates them: Dummy(1, 1 div 0)
    // raises the division error instead of returning its null.
    expectModes({
        {"IsNull(NullInteger)", "Boolean True", "Boolean True"},
        {"IsNull(Null)", "Boolean True", "Boolean True"},
        {"IsNull(1)", "Boolean False", "Boolean False"},
        {"IsNull('')", "Boolean True", "Boolean False"},
        {"IsNull(empty)", "Boolean False", "Boolean False"},
        {"IsNull([])", "Boolean True", "Boolean True"},
        {"IsNull(bad)", "Boolean invalid", "Boolean invalid"},
        {"IsNull(1 div 0)", "error: Divide by Zero @-1", "error: Divide by Zero @-1"},
        {"IsInvalid(bad)", "Boolean True", "Boolean True"},
        {"IsInvalid(1)", "Boolean False", "Boolean False"},
        {"IsInvalid(NullInteger)", "Boolean False", "Boolean False"},
        {"IsInvalid(IsNull(bad))", "Boolean True", "Boolean True"},
        {"Dummy()", "String null", "String null"},
        {"Dummy(1, 'a', [1], blob)", "String null", "String null"},
        {"Dummy(bad, 2)", "String null", "String null"},
        {"Dummy(1, 1 div 0)", "error: Divide by Zero @-1", "error: Divide by Zero @-1"},
        {"IsNull()", "error: Function [IsNull] parameter does not match @0",
         "error: Function [IsNull] parameter does not match @0"},
        {"IsInvalid(1, 2)", "error: Function [IsInvalid] parameter does not match @0",
         "error: Function [IsInvalid] parameter does not match @0"},
    });
}

// Covers two separate steps: which overload binds, which depends on the parameter types, and which
// value is returned, which depends on the nulls. Coalesce(NullInteger, 2.5) is thus a Float call
// although its first parameter is an Integer.
TEST_F(CastTest, CoalesceBindsByTheCommonTypeAndEvaluatesEveryParameter)
{
    // Two different days, so that the result shows which of the two parameters was returned.
    variables.set("d1", dt::DateTime, "2019-01-01");
    variables.set("d2", dt::DateTime, "2019-01-02");
    // UInt64 and Integer meet only in Float, and a double has 53 bits of precision, so
    // 18446744073709551615 comes back as 18446744073709552000. When untyped Nulls leave all
    // overloads equal, the first registered one, Integer, wins; reordering the table would change
    // that type. String and Integer share no overload, so Coalesce('a', 1) does not match, even
    // though String(1) would convert.
    expectCalls({
        {"Coalesce(1, 2)", "Integer 1", "CZANCoalesceIFunc"},
        // A Float passes as no integer type: the Float overload is the first that converts.
        {"Coalesce(NullInteger, 2.5)", "Float 2.5", "CZANCoalesceFFunc"},
        {"Coalesce(d1, d2)", "DateTime 2019-01-01", "CZANCoalesceDFunc"},
        // An Int64 narrows into the Integer overload; the Int64 one takes it whole and the
        // Integer widens into it.
        {"Coalesce(3000000000, 1)", "Int64 3000000000", "CZANCoalesceInt64Func"},
        {"Coalesce(NullInteger, 4294967297)", "Int64 4294967297", "CZANCoalesceInt64Func"},
        {"Coalesce(NullUInt64, 18446744073709551615)", "UInt64 18446744073709551615", "CZANCoalesceUInt64Func"},
        {"Coalesce(18446744073709551615, 1)", "Float 18446744073709552000", "CZANCoalesceFFunc"},
        {"Coalesce(Null, 'a')", "String a", "CZANCoalesceSFunc"},
        {"Coalesce(NullBoolean, True)", "Boolean True", "CZANCoalesceBFunc"},
        {"Coalesce(Null, Null)", "Integer null", "CZANCoalesceIFunc"},
        {"Coalesce(Null)", "Integer null", "CZANCoalesceIFunc"},
        {"Coalesce(NullInteger, 7)", "Integer 7", "CZANCoalesceIFunc"},
        {"Coalesce(NullInteger, NullInteger, 8, 9)", "Integer 8", "CZANCoalesceIFunc"},
        {"Coalesce(NullFloat, NullFloat)", "Float null", "CZANCoalesceFFunc"},
        {"Coalesce()", "error: Function [Coalesce] parameter does not match @0", nullptr},
        {"Coalesce('a', 1)", "error: Function [Coalesce] parameter does not match @0", nullptr},
        {"Coalesce(blob)", "error: Function [Coalesce] parameter does not match @0", nullptr},
        {"Coalesce([1])", "error: Function [Coalesce] parameter does not match @0", nullptr},
        // Every parameter is evaluated before the first non-null is taken; an invalid one
        // ends the call, and those after it are not evaluated.
        {"Coalesce(1, 1 div 0)", "error: Divide by Zero @-1", nullptr},
        {"Coalesce(1, bad)", "Integer invalid", nullptr},
        {"Coalesce(bad, 1 div 0)", "Integer invalid", nullptr},
    });
    // The empty text is null with ANSI nulls off and a value with them on, whatever made it.
    expectModes({
        {"Coalesce('', 'b')", "String b", "String "},
        {"Coalesce(NullString, NullString)", "String null", "String null"},
        {"Coalesce(NullString + NullString, 'b')", "String b", "String "},
        {"Coalesce('' + '', 'b')", "String b", "String "},
        {"Coalesce(Copy('abc', 1, 0), 'b')", "String b", "String "},
        {"Coalesce(Trim('  '), 'b')", "String b", "String "},
        {"Coalesce(Replace('a', 'a', ''), 'b')", "String b", "String "},
        {"Coalesce(CastString('abc', 0), 'b')", "String b", "String "},
        {"Coalesce(IIF(True, NullString + NullString, 'x'), 'b')", "String b", "String "},
        {"Coalesce(NullString, Copy('abc', 5, 1), 'b')", "String b", "String "},
    });
}

// A length of 1, 2 or 4 keeps that many low bytes and fills the rest with zeros, without extending
// the sign. 300 is 256 + 44, so one byte gives 44; 70000 - 65536 gives 4464; -1 cut to one byte is
// 255.
TEST_F(CastTest, LengthCastsKeepTheLowBytes)
{
    // Four bytes are the full width of an Integer, so -5 stays -5, but in an Int64 they leave -1
    // as 4294967295. A length of 0 means no cut, the same as leaving it out.
    // CastInteger(NullInteger, 7) returns null although 7 would be refused for a value, while an
    // invalid length makes the whole result invalid.
    expectCalls({
        {"CastInteger(300, 1)", "Integer 44", "CZANCastIntegerFunc"},
        {"CastInteger(-1, 1)", "Integer 255", nullptr},
        {"CastInteger(-1, 2)", "Integer 65535", nullptr},
        {"CastInteger(70000, 2)", "Integer 4464", nullptr},
        {"CastInteger(70000, 4)", "Integer 70000", nullptr},
        {"CastInteger(-5, 4)", "Integer -5", nullptr},
        {"CastInteger(5, 0)", "Integer 5", nullptr},
        {"CastInteger(4294967297)", "Integer 1", nullptr},
        {"CastInt64(-1, 1)", "Int64 255", "CZANCastInt64Func"},
        {"CastInt64(-1, 2)", "Int64 65535", nullptr},
        {"CastInt64(-1, 4)", "Int64 4294967295", nullptr},
        {"CastInt64(-1, 0)", "Int64 -1", nullptr},
        {"CastInt64(3000000000)", "Int64 3000000000", nullptr},
        {"CastUInt64(18446744073709551615, 1)", "UInt64 255", "CZANCastUInt64Func"},
        {"CastUInt64(18446744073709551615, 2)", "UInt64 65535", nullptr},
        {"CastUInt64(-1, 4)", "UInt64 4294967295", nullptr},
        {"CastUInt64(-1)", "UInt64 18446744073709551615", nullptr},
        // A null length is no length; a null value is not cut and its length is not read.
        {"CastInteger(5, NullInteger)", "Integer 5", nullptr},
        {"CastInteger(NullInteger, 7)", "Integer null", nullptr},
        {"CastInt64(NullInt64, 8)", "Int64 null", nullptr},
        // The length is an Integer exactly.
        {"CastInteger(5, 1.0)", "error: Function [CastInteger] parameter does not match @0", nullptr},
        {"CastInteger(5, 3000000000)", "error: Function [CastInteger] parameter does not match @0", nullptr},
        {"CastInteger(5, Null)", "error: Function [CastInteger] parameter does not match @0", nullptr},
        {"CastInteger(5, 1, 2)", "error: Function [CastInteger] parameter does not match @0", nullptr},
        {"CastInteger()", "error: Function [CastInteger] parameter does not match @0", nullptr},
        {"CastBoolean(True, 1)", "error: Function [CastBoolean] parameter does not match @0", nullptr},
        {"CastDateTime(1, 1)", "error: Function [CastDateTime] parameter does not match @0", nullptr},
        {"CastInteger(bad, 1)", "Integer invalid", nullptr},
        {"CastInteger(5, bad)", "Integer invalid", nullptr},
    });
}

// The refused lengths behave alike for the three integer casts. Eight is refused for Int64 and
// UInt64 as well, so their full width is reached with 0 or with no length at all.
TEST_F(CastTest, EveryOtherLengthIsAnError)
{
    // Any length but 0, 1, 2 and 4 (8 included) raises with the length as its code.
    for (const char* cast : {"CastInteger", "CastInt64", "CastUInt64"}) {
        // Takes the gaps between the accepted lengths, the powers of two just above them, and
        // values near both ends of the 32-bit range, so that a check for positive lengths alone
        // would not pass.
        for (int length : {3, 5, 8, 16, -1, -2147483647, 2147483647}) {
            const QString text = QStringLiteral("%1(7, %2)").arg(QLatin1String(cast)).arg(length);
            // The marker %1 occurs twice and one arg() call fills both places, so length 8 expects
            // 8 in the brackets and again as the code after the @.
            EXPECT_EQ(call(text), QStringLiteral("error: 非法整数长度[%1] @%1").arg(length)) << text.toStdString();
        }
        // The counterpart of the loop above: the accepted lengths must not raise. The value 7 fits
        // in one byte, so none of these cuts may change it.
        for (int length : {0, 1, 2, 4}) {
            const QString text = QStringLiteral("%1(7, %2)").arg(QLatin1String(cast)).arg(length);
            // Only the end is compared, because the type name in front differs between the three
            // casts. The space before the 7 keeps a longer number such as 17 from passing.
            EXPECT_TRUE(call(text).endsWith(QLatin1String(" 7"))) << text.toStdString();
        }
    }
    // The message is not translated.
    setTranslationCatalogue({{"非法整数长度[%d]", "x"}, {"非法整数长度[%s]", "x"}});
    // The catalogue now holds the message under both placeholder spellings. If the text were
    // looked up in either form, "x" would appear here instead of the original message.
    EXPECT_EQ(call("CastInteger(7, 3)"), QStringLiteral("error: 非法整数长度[3] @3"));
    // The catalogue is also set from a plain TEST, so it does not belong to the fixture and is not
    // reset with it. Emptying it keeps the entries from reaching later tests; the check above is
    // an EXPECT, so this line runs even when it fails.
    setTranslationCatalogue({});
}

// For these casts the length has another meaning: decimal places for Float, characters for String.
// Boolean and DateTime take none, as the mismatches in the integer length test show.
TEST_F(CastTest, FloatStringBooleanAndDateTimeLengthCasts)
{
    // Halves round away from zero, so -2.5 to 0 places is -3, and 0 does round here, unlike in the
    // integer casts. The double nearest to 1.005 lies slightly below it, yet 1.01 is expected, so
    // rounding the raw binary value would fail. CastString cuts the converted text: 12345 to 2
    // characters is "12". A negative length gives the empty text and no error. CastInteger(ns) is
    // null in both modes, whereas Integer(ns) raises with ANSI nulls off.
    expectModes({
        {"CastFloat(2.345, 2)", "Float 2.35", "Float 2.35"},
        {"CastFloat(1.005, 2)", "Float 1.01", "Float 1.01"},
        {"CastFloat(-2.5, 0)", "Float -3", "Float -3"},
        {"CastFloat(2.5)", "Float 2.5", "Float 2.5"},
        {"CastFloat(7, 1)", "Float 7", "Float 7"},
        {"CastFloat(2.5, NullInteger)", "Float 2.5", "Float 2.5"},
        {"CastFloat(NullFloat, 2)", "Float null", "Float null"},
        {"CastFloat('1', 2)", "error: Fail to implement method[asFloat] @-1", "error: Fail to implement method[asFloat] @-1"},
        {"CastString('abcdef', 3)", "String abc", "String abc"},
        {"CastString('abcdef')", "String abcdef", "String abcdef"},
        {"CastString('abc', 10)", "String abc", "String abc"},
        {"CastString(12345, 2)", "String 12", "String 12"},
        {"CastString(True, 1)", "String T", "String T"},
        // A cut to nothing is the empty text, which is null with ANSI nulls off.
        {"CastString('abc', 0)", "String null", "String "},
        {"CastString('abc', -1)", "String null", "String "},
        {"CastString(empty)", "String null", "String "},
        {"CastString(NullString, 2)", "String null", "String null"},
        {"CastBoolean(True)", "Boolean True", "Boolean True"},
        {"CastBoolean(NullBoolean)", "Boolean null", "Boolean null"},
        {"CastBoolean(1)", "error: Fail to implement method[asBoolean] @-1", "error: Fail to implement method[asBoolean] @-1"},
        {"CastDateTime(1.5)", "DateTime 1899-12-31 12:00:00", "DateTime 1899-12-31 12:00:00"},
        {"CastDateTime(\"2019-01-01\")", "DateTime 2019-01-01", "DateTime 2019-01-01"},
        // The null test comes first, so a null String reaches no accessor.
        {"CastInteger(ns)", "Integer null", "Integer null"},
        {"CastDateTime(ns)", "DateTime null", "DateTime null"},
    });
}

// Ties the class names and the user-visible descriptions to fixed positions in the table.
// Inserting or removing a built-in before position 371 moves all of these rows and means changing
// the numbers here.
TEST(CastMetadataTest, TheTwentyFourFunctionsInTheirPositions)
{
    // Holds only what differs from row to row. The kind, the category text and the other shared
    // values are filled in when the metadata entry is built.
    struct Row {
        const char* className;
        const char* name;
        unsigned char result;
        const char* description;
        const char* proposal;
    };
    const char* coalesceKey = "Returns the first non-null parameter of the function, the parameter type should be consistent";
    // The order must be that of the table, because a row carries no position of its own; it is
    // counted while looping.
    const Row rows[] = {
        {"CZANIsNullFunc", "IsNull", dt::Boolean, "The return value is an empty tag", "value: SomeType"},
        {"CZANIsInvalidFunc", "IsInvalid", dt::Boolean, "The return value of illegal signs", "value: SomeType"},
        {"CZANIntegerCastFunc", "Integer", dt::Integer, "Cast to Integer type value function", "value: SomeType"},
        {"CZANInt64CastFunc", "Int64", dt::Int64, "Cast to Int64 type value function", "value: SomeType"},
        {"CZANUInt64CastFunc", "UInt64", dt::UInt64, "Cast to UInt64 type value function", "value: SomeType"},
        {"CZANFloatCastFunc", "Float", dt::Float, "Cast to Float type value function", "value: SomeType"},
        {"CZANStringCastFunc", "String", dt::String, "Cast to String type value function", "value: SomeType"},
        {"CZANBooleanCastFunc", "Boolean", dt::Boolean, "Cast to Boolean type value function", "value: SomeType"},
        {"CZANDateTimeCastFunc", "DateTime", dt::DateTime, "Cast to DateTime type value function", "value: SomeType"},
        {"CZANDummyFunc", "Dummy", dt::String, "Dummy function", "param1: SomeType"},
        {"CZANCoalesceIFunc", "Coalesce", dt::Integer, coalesceKey, "item1: Integer, item2: Integer, ..."},
        {"CZANCoalesceInt64Func", "Coalesce", dt::Int64, coalesceKey, "item1: Int64, item2: Int64, ..."},
        {"CZANCoalesceUInt64Func", "Coalesce", dt::UInt64, coalesceKey, "item1: UInt64, item2: UInt64, ..."},
        {"CZANCoalesceFFunc", "Coalesce", dt::Float, coalesceKey, "item1: Float, item2: Float, ..."},
        {"CZANCoalesceSFunc", "Coalesce", dt::String, coalesceKey, "item1: string, item2: string, ..."},
        {"CZANCoalesceBFunc", "Coalesce", dt::Boolean, coalesceKey, "item1: Boolean, item2: Boolean, ..."},
        {"CZANCoalesceDFunc", "Coalesce", dt::DateTime, coalesceKey, "item1: SomeType"},
        {"CZANCastIntegerFunc", "CastInteger", dt::Integer,
         "Cast to Integer type value functions, such as castIngeter (100,1) is equal to n: byte = 100", "value: SomeType"},
        {"CZANCastInt64Func", "CastInt64", dt::Int64,
         "Type cast to Int64 value functions, such as castInt64 (100,1) equal to n: byte = 100", "value: SomeType"},
        {"CZANCastUInt64Func", "CastUInt64", dt::UInt64,
         "Cast UInt64 type value functions, such as castUInt64 (100,1) equal to n: byte = 100", "value: SomeType"},
        {"CZANCastFloatFunc", "CastFloat", dt::Float,
         "Cast Float type value function, parameter length-Specifies the number of decimal places, or not to add",
         "value: SomeType"},
        {"CZANCastStringFunc", "CastString", dt::String,
         "Cast to the String type value function, parameter length-Specifies the length of the string to convert, or "
         "not to add",
         "value: SomeType"},
        {"CZANCastBooleanFunc", "CastBoolean", dt::Boolean, "Cast Boolean Function", "value: SomeType"},
        {"CZANCastDateTimeFunc", "CastDateTime", dt::DateTime, "Cast as DateTime type value function", "value: SomeType"},
    };
    std::vector<BuiltinMetadata> metadata;
    // One-based position of CZANIsNullFunc, the first of the group.
    int position = 371;
    for (const Row& row : rows) {
        // Positions start at 1 and the table at index 0, hence the subtraction. Wrapping both
        // names in QLatin1String compares their characters; comparing the bare pointers would
        // compare addresses.
        EXPECT_EQ(QLatin1String(zanBuiltinFactories()[position - 1].className), QLatin1String(row.className));
        // The increment sits inside the entry, so the name check above must stay ahead of it to
        // read the same row: the first pass checks index 370 and stores position 371.
        metadata.push_back({position++, nullptr, row.name, "", ftFunction, 255, row.result, "Function catalog missing",
                            row.description, row.proposal, ""});
    }
    // One past the last position: 371 plus 24 rows. It fails when a row is added to or dropped
    // from the list above without adjusting the range.
    EXPECT_EQ(position, 395);
    expectMetadata(metadata);

    // Proposals are translated, except the literal ones of Coalesce.
    setTranslationCatalogue({{"value: SomeType", "Wert"}, {"item1: Integer, item2: Integer, ...", "x"}, {"item1: SomeType", "y"}});
    // Three samples are enough for the two cases. Position 371 shows a translated proposal. At 381
    // the literal has a catalogue entry "x" that must not appear, while 387, the DateTime form,
    // has the proposal "item1: SomeType" and does become "y". The descriptions have no entry and
    // stay as they are.
    expectMetadata({
        {371, nullptr, "IsNull", "", ftFunction, 255, dt::Boolean, "Function catalog missing", "The return value is an empty tag", "Wert"},
        {381, nullptr, "Coalesce", "", ftFunction, 255, dt::Integer, "Function catalog missing", coalesceKey,
         "item1: Integer, item2: Integer, ..."},
        {387, nullptr, "Coalesce", "", ftFunction, 255, dt::DateTime, "Function catalog missing", coalesceKey, "y"},
    });
    // Clears the entries again, since they would otherwise remain for tests that run later in the
    // same process and expect the untranslated proposals.
    setTranslationCatalogue({});
}

} // namespace
