// Character classes, literal scanners and literal tests of the expression language.
#include "../support/TestSupport.h"

#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoDateTime.h>

#include <vector>

namespace {

// Decodes a literal as UTF-8, so the tables can spell non-ASCII input as byte escapes. The two
// bytes C3 A9 become the one character U+00E9, and the lengths and positions expected below count
// characters of the decoded string, not bytes.
KoString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The message and code of the KOLException that call raises.
struct Raised {
    KoString message;
    int32_t code;
};

// Runs call and turns its outcome into a value, so message and code can be compared separately. A
// call that returns yields "<no exception>" with code 0; since 0 is also a valid position, only
// the message tells the two apart. Exceptions of other types pass through to the test framework.
template <class Call>
Raised raised(Call&& call)
{
    try {
        call();
    } catch (const KOLException& e) {
        return {e.message, e.code};
    }
    return {QStringLiteral("<no exception>"), 0};
}

// Built during static initialisation, outside any test, so an exception from strToGUID would end
// the program instead of failing a case. The spellings that GUIDConstants marks Sample must
// compare equal to it.
const GUID sampleGUID = strToGUID(QStringLiteral("12345678-1234-1234-1234-123456789ABC"));

// A row states the full membership of its character: all six sets are asked, so 0 means it belongs
// to none. In these rows Bound goes with Var or Delim and never stands alone. Space and carriage
// return are delimiters while tab and line feed are not, which decides where tokens end.
TEST(ZANLexical, CharacterClasses)
{
    // Powers of two, so that memberships add up without clashing: 'a' is 1 + 8 + 32 = 41, '0' is 4
    // + 8 + 32 = 44 and '(' is 16 + 32 = 48.
    enum { Low = 1, Up = 2, Num = 4, Var = 8, Delim = 16, Bound = 32 };
    const struct {
        // Sixteen bits wide, because some rows lie beyond ASCII: U+0663 is a digit and U+FF41 a
        // letter to Unicode, yet both are expected in no set. Sets built on Unicode's own letter
        // and digit tests would fail here.
        char16_t c;
        int classes;
    } cases[] = {
        {u'a', Low | Var | Bound},   {u'z', Low | Var | Bound},  {u'A', Up | Var | Bound},
        {u'Z', Up | Var | Bound},    {u'0', Num | Var | Bound},  {u'9', Num | Var | Bound},
        {u'_', Var | Bound},         {u'(', Delim | Bound},      {u')', Delim | Bound},
        {u' ', Delim | Bound},       {u'\r', Delim | Bound},     {u'\t', 0},
        {u'\n', 0},                  {u'`', 0},                  {u'{', 0},
        {u'@', 0},                   {u'[', 0},                  {u'/', 0},
        {u':', 0},                   {u'\'', 0},                 {u'"', 0},
        {u'$', 0},                   {u'\u00E9', 0},             {u'\u0663', 0},
        {u'\uFF41', 0},
    };
    for (const auto& c : cases) {
        const QChar ch(c.c);
        // The masked flag has to become a bool first: for 'A' the mask with Up gives 2, which
        // would not equal true. The label is the numeric code, since several rows hold control
        // characters.
        EXPECT_EQ(CLowChars::contains(ch), (c.classes & Low) != 0) << int(c.c);
        EXPECT_EQ(CUpChars::contains(ch), (c.classes & Up) != 0) << int(c.c);
        EXPECT_EQ(CNumberChars::contains(ch), (c.classes & Num) != 0) << int(c.c);
        EXPECT_EQ(CVarChars::contains(ch), (c.classes & Var) != 0) << int(c.c);
        EXPECT_EQ(CFixDelimiters::contains(ch), (c.classes & Delim) != 0) << int(c.c);
        EXPECT_EQ(CFixBoundaryChars::contains(ch), (c.classes & Bound) != 0) << int(c.c);
    }
}

// Bit n has the weight 2 to the power (n - 1) mod 64. So 3 means weight 4, 65 and 129 both wrap to
// weight 1, and 0 steps back to the top bit, the same one that 64 names.
TEST(ZANLexical, BitsCountFromOneModulo64)
{
    // The cast comes before the shift, because shifting a plain int by 63 is undefined.
    const uint64_t top = uint64_t(1) << 63;
    const struct {
        uint64_t value;
        // Holds 0 to 255, so 255 is the extreme row: 254 mod 64 is 62. It is printed through int,
        // as a stream would write an unsigned char as a character.
        unsigned char n;
        bool bit;
        // The value setBit returns. Where the bit is already on it equals the input; otherwise the
        // weight is added, as 4 with bit 2 set becomes 4 + 2 = 6.
        uint64_t set;
    } cases[] = {
        {4, 3, true, 4},          {4, 2, false, 6},  {0, 1, false, 1},  {top, 0, true, top},
        {top, 64, true, top},     {1, 65, true, 1},  {0, 0, false, top}, {0, 129, false, 1},
        {~uint64_t(0), 255, true, ~uint64_t(0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getBit(c.value, c.n), c.bit) << c.value << " bit " << int(c.n);
        EXPECT_EQ(setBit(c.value, c.n), c.set) << c.value << " bit " << int(c.n);
    }
}

// The lengths leave out the two delimiters. A doubled apostrophe continues a string and counts as
// two, so 'it''s' gives 5. Double quotes have no such rule: "a""b" ends at the second quote with
// length 1.
TEST(ZANLexical, QuoteAndDateTimeLengths)
{
    const struct {
        const char* text;
        int32_t pos;
        // -1 means that scanner is not run on the row, because the character at pos is the other
        // kind of quote.
        int32_t quoteLength, dateTimeLength;
    } cases[] = {
        {"'it''s'", 0, 5, -1},
        {"x = 'ab' + 1", 4, 2, -1},
        {"''", 0, 0, -1},
        {"''''", 0, 2, -1},
        {"'a\"b' ", 0, 3, -1},
        {"\"2024-01-15\"", 0, -1, 10},
        {"a \"x\" \"y\"", 2, -1, 1},
        {"\"\"", 0, -1, 0},
        {"\"it''s\"", 0, -1, 5},
        {"\"a\"\"b\"", 0, -1, 1},
    };
    for (const auto& c : cases) {
        const KoString text = u8(c.text);
        // Non-const copies, so that the two checks after the calls can show that the scanners
        // leave position and offset as they found them.
        int32_t pos = c.pos;
        int32_t offset = 1;
        if (c.quoteLength >= 0) {
            EXPECT_EQ(calcQuoteStrLength(text, pos, offset), c.quoteLength) << c.text;
        }
        if (c.dateTimeLength >= 0) {
            EXPECT_EQ(calcDateTimeConstLength(text, pos, offset), c.dateTimeLength) << c.text;
        }
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(offset, 1);
    }
}

// The reported code is pos + offset - 1: for pos 2 and offset 10 it is 11. The message shows the
// text from the opening quote without its last character, so 'abc appears as 'ab and a lone quote
// as nothing. In 'a'' the final two apostrophes form a pair, which leaves the string open.
TEST(ZANLexical, UnclosedLiteralsRaiseWithPosition)
{
    const struct {
        bool quote;
        const char* text;
        // The offset is where text starts within a larger expression, counted from 1; an offset of
        // 1 therefore adds nothing to pos.
        int32_t pos, offset;
        const char* message;
        int32_t code;
    } cases[] = {
        {true, "'abc", 0, 1, "Invalid character string constant['ab]", 0},
        {true, "'abc", 0, 5, "Invalid character string constant['ab]", 4},
        {true, "f('abc", 2, 1, "Invalid character string constant['ab]", 2},
        {true, "f('abc", 2, 10, "Invalid character string constant['ab]", 11},
        {true, "'a''", 0, 1, "Invalid character string constant['a']", 0},
        {true, "'", 0, 1, "Invalid character string constant[]", 0},
        {true, "x '", 2, 0, "Invalid character string constant[]", 1},
        {false, "\"2024", 0, 1, "Invalid date/time constant[\"202]", 0},
        {false, "d = \"2024-01", 4, 3, "Invalid date/time constant[\"2024-0]", 6},
        {false, "\"", 0, 1, "Invalid date/time constant[]", 0},
    };
    for (const auto& c : cases) {
        const KoString text = u8(c.text);
        int32_t pos = c.pos;
        int32_t offset = c.offset;
        // The returned lengths are dropped on purpose. A scanner that returned instead of raising
        // would yield "<no exception>", which matches no row.
        const Raised r = raised([&] {
            if (c.quote)
                calcQuoteStrLength(text, pos, offset);
            else
                calcDateTimeConstLength(text, pos, offset);
        });
        EXPECT_EQ(r.message, u8(c.message)) << c.text;
        EXPECT_EQ(r.code, c.code) << c.text;
    }
}

// Reads every item the way a list reader does: from each separator to the next.
std::vector<KoString> readItems(const KoString& text, int32_t offset, std::vector<int32_t>* ends)
{
    std::vector<KoString> items;
    // Start and end are indices into text. An item ends at its separator, so the next one starts
    // one past it; two commas in a row make an item that starts and ends at the same index and
    // comes out empty.
    int32_t start = 0;
    for (;;) {
        // An index that cannot occur, set afresh for each item, so an end the reader did not write
        // is not taken for the previous one.
        int32_t end = -7;
        items.push_back(readListConstItem(text, start, end, offset));
        ends->push_back(end);
        // The last item ends at the size of the text rather than at a comma. Empty text reaches
        // this at once with end 0, after one empty item has been stored.
        if (end >= text.size())
            return items;
        start = end + 1;
    }
}

// A comma splits items only outside quotes. In the first text the quoted part covers indices 0 to
// 4, so the item ends at 5 although there is a comma at 2, and start stays where the caller put
// it.
TEST(ZANLexical, ListItemsKeepQuotedCommas)
{
    const KoString text = u8("'a,b', 2");
    int32_t start = 0;
    int32_t end = 0;
    EXPECT_EQ(readListConstItem(text, start, end, 1), u8("'a,b'"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);

    std::vector<int32_t> ends;
    // Mixes the cases in one list: blanks around an item are trimmed, quotes and doubled
    // apostrophes are kept as written, commas inside both quote kinds are skipped, and a trailing
    // tab is dropped.
    const KoString mixed = u8(" 1 ,'x,''y', \"2024-01-15, 10:00\" ,,last\t");
    EXPECT_EQ(readItems(mixed, 1, &ends),
              (std::vector<KoString>{u8("1"), u8("'x,''y'"), u8("\"2024-01-15, 10:00\""), KoString(),
                                     u8("last")}));
    // The separators stand at 3, 11, 33 and 34. The item between 33 and 34 is the empty one, and
    // the last item runs to the end of the text, whose size is 40.
    EXPECT_EQ(ends, (std::vector<int32_t>{3, 11, 33, 34, mixed.size()}));

    // readItems appends to the vector it is given, so the earlier positions must go first.
    ends.clear();
    EXPECT_EQ(readItems(KoString(), 1, &ends), std::vector<KoString>{KoString()});
    EXPECT_EQ(ends, std::vector<int32_t>{0});
}

// Errors inside an item are reported relative to the whole expression. The apostrophe is at index
// 3, which gives code 3 with offset 1 and code 7 with offset 5, while the message stays the same.
TEST(ZANLexical, ListItemErrorsCarryTheListOffset)
{
    const KoString text = u8("1, 'abc");
    for (const int32_t offset : {1, 5}) {
        // Index 2 is the blank after the comma. The expected code names the quote at 3, not the
        // start of the item.
        int32_t start = 2;
        int32_t end = 0;
        const Raised r = raised([&] { readListConstItem(text, start, end, offset); });
        EXPECT_EQ(r.message, u8("Invalid character string constant['ab]"));
        EXPECT_EQ(r.code, 3 + offset - 1);
    }
    int32_t start = 0;
    int32_t end = 0;
    // The quote here stands in the middle of an item, after x and a blank. It still opens a
    // literal, and the code is its own index, 2.
    const Raised r = raised([&] { readListConstItem(u8("x \"1"), start, end, 1); });
    EXPECT_EQ(r.message, u8("Invalid date/time constant[\"]"));
    EXPECT_EQ(r.code, 2);
}

// On all-blank text the two counts overlap: three blanks give 3 on the left and 2 on the right.
// Code that subtracts both from the size must deal with blank text first, since 3 - 3 - 2 is
// negative. Blanks between other characters are not counted.
TEST(ZANLexical, LeftAndRightSpace)
{
    const struct {
        // Literals are split after some byte escapes because a hex escape takes all the hex digits
        // that follow, so the letter a would be swallowed. U+0141 has the low byte of 'A' and
        // U+4E2D that of '-', which shows that the whole code is judged.
        const char* text;
        int32_t left, right;
    } cases[] = {
        {"", 0, 0},
        {"a", 0, 0},
        {" ", 1, 0},
        {"   ", 3, 2},
        {"a  ", 0, 2},
        {"  a", 2, 0},
        {"\t\na b\r", 2, 1},
        {"!~\x7F", 0, 0},
        // 128 to 255 and everything above 255 count as blank, whatever the low byte.
        {"\xC3\xA9" "a" "\xC3\xA9", 1, 1},
        {"\xC5\x81" "a", 1, 0},
        {"a\xE4\xB8\xAD", 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leftSpace(u8(c.text)), c.left) << c.text;
        EXPECT_EQ(rightSpace(u8(c.text)), c.right) << c.text;
    }
}

// Pairs each keyword with each test, because many names share a beginning: NullInt64 and
// NullInteger must not answer for each other, nor Null for any longer word. Letter case makes no
// difference.
TEST(ZANLexical, NullKeywordsAnswerOnlyTheirOwnTest)
{
    const struct {
        const char* word;
        bool (*test)(const KoString&);
    } keywords[] = {
        {"Null", isNullConst},
        {"NullString", isNullStringConst},
        {"NullInteger", isNullIntegerConst},
        {"NullInt64", isNullInt64Const},
        {"NullUInt64", isNullUInt64Const},
        {"NullGUID", isNullGUIDConst},
        {"NullFloat", isNullFloatConst},
        {"NullDateTime", isNullDateTimeConst},
        {"NullBoolean", isNullBooleanConst},
    };
    for (const auto& word : keywords) {
        const KoString text = u8(word.word);
        for (const auto& test : keywords) {
            // Compares addresses to find out whether both loops are at the same row. This works
            // only while the two loop variables are references into the one array; copies would
            // never be equal.
            const bool own = &word == &test;
            EXPECT_EQ(test.test(text), own) << word.word << " / " << test.word;
            EXPECT_EQ(test.test(text.toLower()), own) << word.word << " / " << test.word;
            EXPECT_EQ(test.test(text.toUpper()), own) << word.word << " / " << test.word;
        }
        // The keyword has to be the whole text: a trailing blank, surrounding quotes or no text at
        // all is refused.
        EXPECT_FALSE(word.test(text + QLatin1Char(' ')));
        EXPECT_FALSE(word.test(QLatin1Char('\'') + text + QLatin1Char('\'')));
        EXPECT_FALSE(word.test(KoString()));
    }
}

// Rows of a three-argument test: the verdict and, when true, the outputs; when false the
// outputs must keep what the caller put there.
TEST(ZANLexical, BooleanConstants)
{
    const struct {
        const char* text;
        // The null keyword writes value as well: NullBoolean must leave false there even when the
        // caller had put true.
        bool result, value, isNull;
    } cases[] = {
        {"True", true, true, false},         {"TRUE", true, true, false},
        {"false", true, false, false},       {"NullBoolean", true, false, true},
        {"nULLbOOLEAN", true, false, true},  {"Yes", false, false, false},
        {"Tru", false, false, false},        {"Truth", false, false, false},
        {"NullInteger", false, false, false}, {" True", false, false, false},
        {"1", false, false, false},          {"", false, false, false},
    };
    for (const auto& c : cases) {
        // Runs each row from both starting states. With one preset, an output that was left alone
        // could look the same as one that was written.
        for (const bool sentinel : {false, true}) {
            bool value = sentinel;
            bool isNull = sentinel;
            EXPECT_EQ(isBooleanConst(u8(c.text), value, isNull), c.result) << c.text;
            EXPECT_EQ(value, c.result ? c.value : sentinel) << c.text;
            EXPECT_EQ(isNull, c.result ? c.isNull : sentinel) << c.text;
        }
        EXPECT_EQ(isBooleanConst(u8(c.text)), c.result) << c.text;
    }
}

// With ansiNulls off, '' is a null string; with it on, it is an empty one that is not null.
// Accepted text loses its outer quotes and has doubled apostrophes reduced to one, but where the
// inside does not pair up the text comes back whole, quotes included.
TEST(ZANLexical, StringConstants)
{
    const KoString untouched = QStringLiteral("untouched");
    const struct {
        const char* text;
        bool ansiNulls;
        bool result;
        const char* value; // nullptr: left as the caller had it
        bool isNull;
        bool checked; // verdict of the one-argument form
    } cases[] = {
        {"'it''s'", true, true, "it's", false, true},
        {"''", true, true, "", false, true},
        {"''", false, true, "", true, true},
        {"'a'", false, true, "a", false, true},
        {"''''", false, true, "'", false, true},
        // The four-argument form does not look inside; the one-argument form refuses a single
        // inner apostrophe but lets the closing quote complete a pair.
        {"'a'b'", true, true, "'a'b'", false, false},
        {"'a''", true, true, "'a''", false, true},
        {"'''", false, true, "'''", false, true},
        {"NullString", true, true, nullptr, true, true},
        {"nullstring", false, true, nullptr, true, true},
        {"'", true, false, nullptr, false, false},
        {"'abc", true, false, nullptr, false, false},
        {"abc'", true, false, nullptr, false, false},
        {"\"abc\"", true, false, nullptr, false, false},
        {"", true, false, nullptr, false, false},
    };
    for (const auto& c : cases) {
        KoString value = untouched;
        // Preset to the opposite of what is expected, so each row proves that isNull is written,
        // also where the text is refused.
        bool isNull = !c.isNull;
        EXPECT_EQ(isStringConst(u8(c.text), c.ansiNulls, value, isNull), c.result) << c.text;
        // A null pointer and "" differ here: the first expects the caller's text to survive, the
        // second expects it to be replaced by an empty string.
        EXPECT_EQ(value, c.value ? u8(c.value) : untouched) << c.text;
        EXPECT_EQ(isNull, c.isNull) << c.text;
        EXPECT_EQ(isStringConst(u8(c.text)), c.checked) << c.text;
    }
}

// Only the first and last characters decide, and they must be two different ones, so "[[]" passes
// and "[" alone does not. Empty means exactly "[]"; a blank between the brackets already makes the
// list count as not empty.
TEST(ZANLexical, ListConstants)
{
    const struct {
        const char* text;
        bool result, isEmpty;
    } cases[] = {
        {"[]", true, true},   {"[1,2]", true, false}, {"[[]", true, false}, {"[ ]", true, false},
        {"[", false, false},  {"]", false, false},    {"[1", false, false}, {" []", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // Starts out wrong on purpose: isEmpty is expected to become false for refused text too.
        bool isEmpty = !c.isEmpty;
        EXPECT_EQ(isListConst(u8(c.text), isEmpty), c.result) << c.text;
        EXPECT_EQ(isEmpty, c.isEmpty) << c.text;
        EXPECT_EQ(isListConst(u8(c.text)), c.result) << c.text;
    }
}

// Values are days with the time as a fraction, so "12:00" without a date is 0.5. The
// three-argument form parses the content, while the one-argument form asks only for the double
// quotes; a caller must not take its yes for a valid date.
TEST(ZANLexical, DateTimeConstants)
{
    // Differs from the dates and times in the table, so an unwritten value is recognisable. The
    // null keyword also leaves the value alone and only sets isNull.
    const double sentinel = -12345.0;
    const struct {
        const char* text;
        bool result;
        double value; // sentinel: left as the caller had it
        bool isNull;
        bool quoted; // verdict of the one-argument form
    } cases[] = {
        {"\"2024-01-15\"", true, encodeDateTime(2024, 1, 15), false, true},
        {"\" 2024/1/15 10:30 \"", true, encodeDateTime(2024, 1, 15, 10, 30), false, true},
        {"\"12:00\"", true, 0.5, false, true},
        {"NullDateTime", true, sentinel, true, true},
        {"nulldatetime", true, sentinel, true, true},
        // Quoted text that is not a date-time: only the one-argument form accepts it.
        {"\"not a date\"", false, sentinel, false, true},
        {"\"\"", false, sentinel, false, true},
        {"\"", false, sentinel, false, false},
        {"'2024-01-15'", false, sentinel, false, false},
        {"2024-01-15", false, sentinel, false, false},
    };
    for (const auto& c : cases) {
        double value = sentinel;
        bool isNull = !c.isNull;
        const bool result = isDateTimeConst(u8(c.text), value, isNull);
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // On refusal the state of isNull is left open here, so callers should read it only after a
        // true result.
        if (result) {
            EXPECT_EQ(isNull, c.isNull) << c.text;
        }
        EXPECT_EQ(isDateTimeConst(u8(c.text)), c.quoted) << c.text;
    }
}

// The rows sit on the borders of the types: 2147483647 is the last 32-bit value,
// 9223372036854775808 fits only the unsigned 64-bit type, and one more than 18446744073709551615
// is left to the floats. A leading $ is accepted for integers but not for floats, and a trailing
// blank passes while a leading one does not.
TEST(ZANLexical, NumericVerdictsPerType)
{
    const struct {
        const char* text;
        // float32 is the verdict of the one-argument isFloatConst, which has the smaller range:
        // 1e300 fits a double but not a float, and 1e400 fits neither.
        bool int32, int64, uint64, float64, float32;
    } cases[] = {
        {"15", true, true, true, true, true},
        {"$15", true, true, true, false, false},
        {"-5", true, true, false, true, true},
        {"+5", true, true, true, true, true},
        {".5", false, false, false, true, true},
        {"1.5e3", false, false, false, true, true},
        {"5 ", true, true, true, true, true},
        {"2147483647", true, true, true, true, true},
        {"2147483648", false, true, true, true, true},
        {"-2147483649", false, true, false, true, true},
        {"9223372036854775808", false, false, true, true, true},
        {"18446744073709551615", false, false, true, true, true},
        {"18446744073709551616", false, false, false, true, true},
        {"1e300", false, false, false, true, false},
        {"1e400", false, false, false, false, false},
        {"-", false, false, false, false, false},
        {"+", false, false, false, false, false},
        {".", false, false, false, false, false},
        {"$", false, false, false, false, false},
        {"$x", false, false, false, false, false},
        {"$-5", false, false, false, false, false},
        {"$1.5", false, false, false, false, false},
        {" 5", false, false, false, false, false},
        {"0x10", false, false, false, false, false},
        {"1,000", false, false, false, false, false},
        {"\xD9\xA3", false, false, false, false, false},
        {"abc", false, false, false, false, false},
        {"", false, false, false, false, false},
        {"Null", false, false, false, false, false},
        {"nullinteger", true, false, false, false, false},
        {"NullInt64", false, true, false, false, false},
        {"NullUInt64", false, false, true, false, false},
        {"NULLFLOAT", false, false, false, true, true},
    };
    for (const auto& c : cases) {
        const KoString text = u8(c.text);
        // Only verdicts are compared here; the values and null flags written are checked in
        // NumericValuesAndNulls.
        int32_t i32 = 0;
        int64_t i64 = 0;
        uint64_t u64 = 0;
        double f64 = 0.0;
        bool isNull = false;
        EXPECT_EQ(isIntegerConst(text, i32, isNull), c.int32) << c.text;
        EXPECT_EQ(isIntegerConst(text), c.int32) << c.text;
        EXPECT_EQ(isInt64Const(text, i64, isNull), c.int64) << c.text;
        EXPECT_EQ(isInt64Const(text), c.int64) << c.text;
        EXPECT_EQ(isUInt64Const(text, u64, isNull), c.uint64) << c.text;
        EXPECT_EQ(isUInt64Const(text), c.uint64) << c.text;
        EXPECT_EQ(isFloatConst(text, f64, isNull), c.float64) << c.text;
        EXPECT_EQ(isFloatConst(text), c.float32) << c.text;
    }
}

// The integer readers write their outputs even on refusal: "x" and "$x" give 0 and not null,
// unlike the boolean form, which keeps the caller's values. A $ does not mean hexadecimal, as $15
// is 15, and leading zeros do not mean octal.
TEST(ZANLexical, NumericValuesAndNulls)
{
    const struct {
        const char* text;
        int64_t value;
        bool isNull;
    } integers[] = {
        {"$15", 15, false}, {"-5", -5, false}, {"+5", 5, false}, {"007", 7, false},
        {"NullInteger", 0, true}, {"$x", 0, false}, {"x", 0, false},
    };
    for (const auto& c : integers) {
        int32_t value = 99;
        bool isNull = !c.isNull;
        // The verdict is ignored because refused texts are in the table too, and what matters here
        // is what they leave behind.
        isIntegerConst(u8(c.text), value, isNull);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(isNull, c.isNull) << c.text;
    }

    int64_t i64 = 99;
    bool isNull = true;
    // The smallest value has no positive counterpart in 64 bits, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_TRUE(isInt64Const(u8("-9223372036854775808"), i64, isNull));
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_FALSE(isNull);
    EXPECT_TRUE(isInt64Const(u8("nullint64"), i64, isNull));
    // The variable held INT64_MIN before the call, so 0 shows that the null keyword writes the
    // value too.
    EXPECT_EQ(i64, 0);
    EXPECT_TRUE(isNull);

    uint64_t u64 = 99;
    isNull = true;
    EXPECT_TRUE(isUInt64Const(u8("$18446744073709551615"), u64, isNull));
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_FALSE(isNull);
    EXPECT_TRUE(isUInt64Const(u8("NullUInt64"), u64, isNull));
    EXPECT_EQ(u64, 0U);
    EXPECT_TRUE(isNull);

    double f64 = 99.0;
    isNull = true;
    EXPECT_TRUE(isFloatConst(u8(".5"), f64, isNull));
    EXPECT_EQ(f64, 0.5);
    EXPECT_FALSE(isNull);
    EXPECT_TRUE(isFloatConst(u8("1e300"), f64, isNull));
    EXPECT_EQ(f64, 1e300);
    EXPECT_TRUE(isFloatConst(u8("NullFloat"), f64, isNull));
    EXPECT_EQ(f64, 0.0);
    EXPECT_TRUE(isNull);
}

// The three-argument form judges the length first: 9 characters are refused with both outputs
// untouched, while 10 are looked at and isNull is written. The longest accepted text has 36
// characters, so braces or quotes fit only around the 32 digits without hyphens, 34 in all.
TEST(ZANLexical, GUIDConstants)
{
    // Differs from both the sample and the null GUID, so the three possible outcomes for value can
    // be told apart.
    const GUID sentinel = strToGUID(QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"));
    enum Value { Untouched, Sample, Zero };
    const struct {
        const char* text;
        bool result;
        Value value;
        int isNull; // -1: left as the caller had it
        bool plain; // verdict of the one-argument form
    } cases[] = {
        {"12345678-1234-1234-1234-123456789ABC", true, Sample, 0, true},
        {"12345678-1234-1234-1234-123456789abc", true, Sample, 0, true},
        {"{12345678123412341234123456789ABC}", true, Sample, 0, false},
        {"'12345678123412341234123456789ABC'", true, Sample, 0, false},
        {"'NullGUID'", true, Zero, 1, false},
        {"'nullguid'", true, Zero, 1, false},
        // The length window holds the whole text: 38 characters are too many, 8 too few.
        {"{12345678-1234-1234-1234-123456789ABC}", false, Untouched, -1, false},
        {"'12345678-1234-1234-1234-123456789ABC'", false, Untouched, -1, false},
        {"NullGUID", false, Untouched, -1, true},
        {"123456789", false, Untouched, -1, false},
        {"1234567890", false, Untouched, 0, false},
        {"{not-a-guid}", false, Untouched, 0, false},
        // Neither a digit nor a brace first: only the null keyword would do.
        {"ABCDEF01-1234-1234-1234-123456789ABC", false, Zero, 0, false},
        {"'NullString'", false, Zero, 0, false},
    };
    for (const auto& c : cases) {
        GUID value = sentinel;
        // Calls with isNull preset both ways, because a single run could not tell "left alone"
        // from "written as false".
        for (const bool start : {false, true}) {
            bool isNull = start;
            EXPECT_EQ(isGUIDConst(u8(c.text), value, isNull), c.result) << c.text;
            EXPECT_EQ(isNull, c.isNull < 0 ? start : c.isNull == 1) << c.text;
        }
        const GUID expected = c.value == Sample ? sampleGUID : c.value == Zero ? nullGUID() : sentinel;
        EXPECT_EQ(value, expected) << c.text;
        EXPECT_EQ(isGUIDConst(u8(c.text)), c.plain) << c.text;
    }
}

// The plain set takes ASCII letters, digits and the underscore; the extended one also lets the
// wider characters of the table through, but still refuses a hyphen after them. Empty text passes
// both, so whoever needs a name must check for emptiness separately.
TEST(ZANLexical, IdentifierCharacterSets)
{
    const struct {
        const char* text;
        bool plain, extended;
    } cases[] = {
        {"", true, true},
        {"a_B9", true, true},
        {"_", true, true},
        {"a-b", false, false},
        {"a b", false, false},
        {"a\x7F", false, false},
        {"\xC3\xA4x", false, true},
        {"\xE5\x90\x8D\xE5\x89\x8D", false, true},
        {"x\xC5\x81", false, true},
        {"\xE5\x90\x8D-", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkVarCodeCharSet(u8(c.text)), c.plain) << c.text;
        EXPECT_EQ(checkVarCodeCharSetEx(u8(c.text)), c.extended) << c.text;
    }
}

// Quoted text counts as a date-time by its quotes alone, so "x" in double quotes passes. A bare
// Null, the 64-bit and GUID null keywords and an unquoted GUID are not constants to this function,
// although they have tests of their own.
TEST(ZANLexical, IsConstTriesTheCommonKinds)
{
    const struct {
        const char* text;
        bool result;
    } cases[] = {
        {"'a'", true},        {"NullString", true}, {"12", true},          {"$12", true},
        {"1.5", true},        {"2147483648", true}, {"NullInteger", true}, {"NullFloat", true},
        {"true", true},       {"NullBoolean", true}, {"\"x\"", true},      {"NullDateTime", true},
        {"[1,2]", true},      {"[]", true},         {"Null", false},       {"NullInt64", false},
        {"NullUInt64", false}, {"NullGUID", false},  {"abc", false},        {"'a'b'", false},
        {"12345678-1234-1234-1234-123456789ABC", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConst(u8(c.text)), c.result) << c.text;
}

} // namespace
