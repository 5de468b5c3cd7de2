/*
 * Recognises, measures and writes the constants of expression text. The scanners start on an
 * opening quote and return the length inside it, raising when no closing quote follows;
 * readListConstItem steps over quoted parts with them. The literal tests raise nothing of their
 * own for text that does not fit but return false, and what they put in value and isNull counts
 * only after true. The numeric ones share readNumeral, which a small form struct adapts to each
 * type. zanLiteralOf goes the other way, from a value to text, and its special cases follow from
 * what these tests accept. No state is kept between calls.
 */
#include "ZANDiagnostics.h"

#include <zan/ZANException.h>
#include <zan/ZANInterfaces.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

namespace {

// Token delimiters, in the order the parser knows them.
constexpr char16_t fixDelimiters[] = {u'(', u')', u' ', u'\r'};

inline bool inRange(QChar c, char16_t first, char16_t last)
{
    return c.unicode() >= first && c.unicode() <= last;
}

inline bool isDecimalDigit(QChar c)
{
    // Beyond ASCII, Qt's digit class decides, so a digit of another script also opens a numeral;
    // whether the whole text is a number is left to the conversion.
    return inRange(c, u'0', u'9') || (c.unicode() > 127 && c.isDigit());
}

// Codes 33 to 127 are text; everything else, 128 to 255 included, is blank.
inline bool isBlank(QChar c)
{
    return c.unicode() > 255 || static_cast<signed char>(c.unicode() & 0xFF) <= 32;
}

inline bool isWord(const KoString& text, const char* word)
{
    // The whole text must match, whatever its case: "null" fits "Null", but with a blank around it
    // it does not, so callers trim first.
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

inline bool isEnclosed(const KoString& text, QChar open, QChar close)
{
    // The size test keeps a lone quote from serving as both the opening and the closing character.
    return text.size() >= 2 && text.at(0) == open && text.at(text.size() - 1) == close;
}

inline QChar firstChar(const KoString& text)
{
    // Empty text gives the null character, which matches no digit, sign or brace, so callers can
    // test the result without checking for emptiness.
    return text.isEmpty() ? QChar() : text.at(0);
}

// Both scanners report the unclosed literal from its opening character on, without the
// text's last character.
[[noreturn]] void raiseUnclosed(const char* key, const KoString& text, int32_t pos, int32_t offset, QChar closer)
{
    zanRaiseUnclosed(format(getVUNi18nStr(key), copy(text, pos, text.size() - pos - 1), QStringLiteral("%s")), text, pos,
                     offset, closer);
}

// How a numeric literal opens: with a decimal digit, with '.', '+' or '-' followed by more
// text, or (where allowed) with '$' and a digit, the '$' then being dropped.
enum class NumeralStart { None, Plain, Dollar };

NumeralStart numeralStart(const KoString& text, bool dollarAllowed)
{
    const QChar c = firstChar(text);
    if (isDecimalDigit(c))
        return NumeralStart::Plain;
    // A sign or point alone is no numeral. What follows it is not looked at here: "+x" counts as
    // Plain and fails in the conversion.
    if ((c == u'.' || c == u'+' || c == u'-') && text.size() > 1)
        return NumeralStart::Plain;
    // The digit must follow at once, so "$5" qualifies and "$-5" does not.
    if (dollarAllowed && text.size() >= 2 && c == u'$' && isDecimalDigit(text.at(1)))
        return NumeralStart::Dollar;
    return NumeralStart::None;
}

// The numeric literal tests differ only in Qt's conversion, the '$' form and the null keyword.
struct IntegerForm {
    using Value = int32_t;
    static constexpr bool dollar = true;
    static constexpr auto isNullWord = &isNullIntegerConst;
    // Base 10 is fixed, so "010" and "$10" both read as 10: neither a leading zero nor the '$'
    // changes the base.
    static Value convert(const KoString& text, bool* ok) { return text.toInt(ok, 10); }
};
struct Int64Form {
    using Value = int64_t;
    static constexpr bool dollar = true;
    static constexpr auto isNullWord = &isNullInt64Const;
    static Value convert(const KoString& text, bool* ok) { return text.toLongLong(ok, 10); }
};
struct UInt64Form {
    using Value = uint64_t;
    static constexpr bool dollar = true;
    static constexpr auto isNullWord = &isNullUInt64Const;
    static Value convert(const KoString& text, bool* ok) { return text.toULongLong(ok, 10); }
};
struct FloatForm {
    using Value = double;
    static constexpr bool dollar = false;
    static constexpr auto isNullWord = &isNullFloatConst;
    static Value convert(const KoString& text, bool* ok) { return text.toDouble(ok); }
};
// The one-argument Float test reads single precision.
struct SingleForm : FloatForm {
    using Value = float;
    // Hides the inherited convert, as Value above hides the inherited type; readNumeral takes both
    // through Form, while the null word and the '$' rule stay those of FloatForm.
    static Value convert(const KoString& text, bool* ok) { return text.toFloat(ok); }
};

// Reads text as a Form number or as its null keyword, and returns whether it was either. Text that
// does not open like a number is compared with the keyword, value then being 0. Otherwise Qt's
// conversion must take the whole text within the type's range: "$12" as Integer gives 12, while
// "2147483648" fails as Integer and reads as Int64.
template <class Form>
bool readNumeral(const KoString& text, typename Form::Value& value, bool& isNull)
{
    const NumeralStart start = numeralStart(text, Form::dollar);
    if (start == NumeralStart::None) {
        isNull = Form::isNullWord(text);
        value = 0;
        return isNull;
    }
    bool ok = false;
    value = Form::convert(start == NumeralStart::Dollar ? text.mid(1) : text, &ok);
    isNull = false;
    return ok;
}

template <class Form>
bool isNumeral(const KoString& text)
{
    typename Form::Value value = 0;
    bool isNull = false;
    return readNumeral<Form>(text, value, isNull);
}

} // namespace

bool CLowChars::contains(QChar c)
{
    return inRange(c, u'a', u'z');
}

bool CUpChars::contains(QChar c)
{
    return inRange(c, u'A', u'Z');
}

bool CNumberChars::contains(QChar c)
{
    // ASCII digits only, narrower than isDecimalDigit, so a variable code cannot hold digits of
    // other scripts by this test.
    return inRange(c, u'0', u'9');
}

bool CVarChars::contains(QChar c)
{
    return CLowChars::contains(c) || CUpChars::contains(c) || CNumberChars::contains(c) || c == u'_';
}

bool CFixDelimiters::contains(QChar c)
{
    for (const char16_t d : fixDelimiters)
        if (c.unicode() == d)
            return true;
    return false;
}

bool CFixBoundaryChars::contains(QChar c)
{
    return CFixDelimiters::contains(c) || CVarChars::contains(c);
}

// Bits are numbered from 1: n = 1 is the lowest and n = 64 the highest. The mask keeps the shift
// within 0 to 63, as a shift by 64 or more is undefined, so n = 0 wraps to the highest bit and n =
// 65 to the lowest.
bool getBit(uint64_t value, unsigned char n)
{
    return (value >> ((n - 1) & 63)) & 1U;
}

// Numbers bits as getBit does and returns the changed copy; the argument is passed by value and
// the caller must keep the result.
uint64_t setBit(uint64_t value, unsigned char n)
{
    return value | (uint64_t(1) << ((n - 1) & 63));
}

// The number of characters between the quote at pos and its closing quote, doubled quotes counted
// as the two characters they are written with. For 'a''b' at pos 0 the scan skips the pair at 2
// and 3, stops at 5 and returns 4. pos must be on the opening quote and is not moved.
int32_t calcQuoteStrLength(const KoString& text, int32_t& pos, int32_t offset)
{
    const int32_t size = text.size();
    int32_t i = pos + 1;
    while (i < size) {
        if (text.at(i) != zanStringQuote) {
            ++i;
        } else if (i + 1 >= size || text.at(i + 1) != zanStringQuote) {
            // A quote followed by anything but another quote, or by the end of the text, closes
            // the literal.
            return i - pos - 1;
        } else {
            // A doubled quote stands for one inside the string; both are skipped together, or the
            // second would be taken for the closing one.
            i += 2;
        }
    }
    raiseUnclosed("Invalid character string constant[%1]", text, pos, offset, zanStringQuote);
}

int32_t calcDateTimeConstLength(const KoString& text, int32_t& pos, int32_t& offset)
{
    // The next quote closes the literal; there is no doubling here as in strings.
    const int32_t close = text.indexOf(zanDateTimeQuote, pos + 1);
    if (close < 0)
        raiseUnclosed("Invalid date/time constant[%1]", text, pos, offset, zanDateTimeQuote);
    return close - pos - 1;
}

// Returns the trimmed list item that begins at start and leaves end on the separator after it, or
// at the text's size for the last item. start is unchanged, so the caller must step past the
// separator itself to go on. An item with nothing in it comes back empty, with end equal to start.
KoString readListConstItem(const KoString& text, int32_t& start, int32_t& end, int32_t offset)
{
    const int32_t size = text.size();
    end = start;
    while (end < size) {
        const QChar c = text.at(end);
        // Quoted parts are jumped over whole, so a separator inside them does not split the item.
        // The 2 covers both quotes: for 'ab' the length is 2 and end moves on by 4.
        if (c == zanStringQuote)
            end += calcQuoteStrLength(text, end, offset) + 2;
        else if (c == zanDateTimeQuote)
            end += calcDateTimeConstLength(text, end, offset) + 2;
        else if (c == zanListSeparator)
            break;
        else
            ++end;
    }
    return trim(text.mid(start, end - start));
}

int32_t leftSpace(const KoString& text)
{
    int32_t count = 0;
    while (count < text.size() && isBlank(text.at(count)))
        ++count;
    return count;
}

int32_t rightSpace(const KoString& text)
{
    int32_t i = text.size() - 1;
    // The scan stops at index 0 without testing it, so the first character is never counted: three
    // blanks give 2 here and 3 from leftSpace.
    while (i >= 1 && isBlank(text.at(i)))
        --i;
    return text.isEmpty() ? 0 : text.size() - 1 - i;
}

bool isNullConst(const KoString& text) { return isWord(text, "Null"); }
bool isNullStringConst(const KoString& text) { return isWord(text, "NullString"); }
bool isNullIntegerConst(const KoString& text) { return isWord(text, "NullInteger"); }
bool isNullInt64Const(const KoString& text) { return isWord(text, "NullInt64"); }
bool isNullUInt64Const(const KoString& text) { return isWord(text, "NullUInt64"); }
bool isNullGUIDConst(const KoString& text) { return isWord(text, "NullGUID"); }
bool isNullFloatConst(const KoString& text) { return isWord(text, "NullFloat"); }
bool isNullDateTimeConst(const KoString& text) { return isWord(text, "NullDateTime"); }
bool isNullBooleanConst(const KoString& text) { return isWord(text, "NullBoolean"); }

bool isBooleanConst(const KoString& text, bool& value, bool& isNull)
{
    const int32_t size = text.size();
    // A cheap way out before the word comparisons: True has 4 characters, False 5 and NullBoolean
    // 11. It also rules out empty text, which at(0) below relies on. A new keyword needs its
    // length here and its first letter in the next test.
    if (size != 4 && size != 5 && size != 11)
        return false;
    const char first = text.at(0).toUpper().toLatin1();
    if (first != 'T' && first != 'F' && first != 'N')
        return false;
    const bool isTrue = isWord(text, "True");
    const bool isNullWord = isNullBooleanConst(text);
    if (!isTrue && !isNullWord && !isWord(text, "False"))
        return false;
    // NullBoolean yields false as its value, with isNull set. On the failing returns above neither
    // output is written.
    value = isTrue;
    isNull = isNullWord;
    return true;
}

bool isBooleanConst(const KoString& text)
{
    return isWord(text, "True") || isWord(text, "False") || isNullBooleanConst(text);
}

bool isStringConst(const KoString& text, bool ansiNulls, KoString& value, bool& isNull)
{
    if (isEnclosed(text, zanStringQuote, zanStringQuote)) {
        // Without ansiNulls the empty string '' is null, and nullLiteral relies on this when it
        // writes a null String.
        isNull = !ansiNulls && text.size() == 2;
        value = dequotedStr(text, zanStringQuote);
        return true;
    }
    // For the keyword only isNull is set; value keeps what the caller had in it.
    isNull = isNullStringConst(text);
    return isNull;
}

bool isStringConst(const KoString& text)
{
    if (isNullStringConst(text))
        return true;
    if (!isEnclosed(text, zanStringQuote, zanStringQuote))
        return false;
    // Every inner apostrophe must be doubled; the second of a pair may be the closing quote.
    const int32_t last = text.size() - 1;
    for (int32_t i = 1; i < last; ++i) {
        if (text.at(i) != zanStringQuote)
            continue;
        if (text.at(i + 1) != zanStringQuote)
            return false;
        // Steps over the second of the pair. Reading i + 1 above stays in range because i is less
        // than last.
        ++i;
    }
    return true;
}

bool isListConst(const KoString& text, bool& isEmpty)
{
    const bool isList = isEnclosed(text, zanListOpen, zanListClose);
    // Only the two brackets with nothing between them count as empty; a blank inside makes isEmpty
    // false.
    isEmpty = isList && text.size() == 2;
    return isList;
}

bool isListConst(const KoString& text)
{
    return isEnclosed(text, zanListOpen, zanListClose);
}

bool isDateTimeConst(const KoString& text, double& value, bool& isNull)
{
    if (isEnclosed(text, zanDateTimeQuote, zanDateTimeQuote)) {
        // The conversion raises on text that is not a date-time; such a literal is not valid.
        try {
            value = chsStrToDateTime(trim(text.mid(1, text.size() - 2)));
        } catch (const KOLException&) {
            return false;
        }
        isNull = false;
        return true;
    }
    isNull = isNullDateTimeConst(text);
    return isNull;
}

bool isDateTimeConst(const KoString& text)
{
    // Only the quotes are checked, not that a date stands between them; the three-argument form
    // converts the content and so can refuse what passes here.
    return isEnclosed(text, zanDateTimeQuote, zanDateTimeQuote) || isNullDateTimeConst(text);
}

bool isIntegerConst(const KoString& text, int32_t& value, bool& isNull)
{
    return readNumeral<IntegerForm>(text, value, isNull);
}

bool isIntegerConst(const KoString& text)
{
    return isNumeral<IntegerForm>(text);
}

bool isInt64Const(const KoString& text, int64_t& value, bool& isNull)
{
    return readNumeral<Int64Form>(text, value, isNull);
}

bool isInt64Const(const KoString& text)
{
    return isNumeral<Int64Form>(text);
}

bool isUInt64Const(const KoString& text, uint64_t& value, bool& isNull)
{
    return readNumeral<UInt64Form>(text, value, isNull);
}

bool isUInt64Const(const KoString& text)
{
    return isNumeral<UInt64Form>(text);
}

bool isFloatConst(const KoString& text, double& value, bool& isNull)
{
    return readNumeral<FloatForm>(text, value, isNull);
}

bool isFloatConst(const KoString& text)
{
    return isNumeral<SingleForm>(text);
}

bool isGUIDConst(const KoString& text, GUID& value, bool& isNull)
{
    // The shortest form is the quoted 'NullGUID', 8 letters and 2 quotes; the longest is 36, a
    // dashed GUID without braces, or a dashless one with braces and quotes (32 + 2 + 2). The bare
    // NullGUID, with 8, is refused, and so is a dashed GUID in quotes, with 38.
    if (text.size() < 10 || text.size() > 36)
        return false;
    KoString guid = text;
    if (isEnclosed(guid, zanStringQuote, zanStringQuote))
        guid = dequotedStr(guid, zanStringQuote);
    const QChar c = firstChar(guid);
    if (isDecimalDigit(c) || c == u'{') {
        const bool valid = isGUID(guid);
        // strToGUID is called only once isGUID has accepted the text; for a refused one value is
        // left as it was.
        if (valid)
            value = strToGUID(guid);
        isNull = false;
        return valid;
    }
    isNull = isNullGUIDConst(guid);
    value = nullGUID();
    return isNull;
}

bool isGUIDConst(const KoString& text)
{
    // Takes the text as it stands, with no quotes removed and no length limit, so the bare
    // NullGUID passes here though the three-argument form refuses it.
    return numeralStart(text, false) == NumeralStart::Plain ? isGUID(text) : isNullGUIDConst(text);
}

bool checkVarCodeCharSet(const KoString& text)
{
    // Empty text passes, as there is no character to refuse; a caller that needs a name must check
    // for that itself.
    for (const QChar c : text)
        if (!CVarChars::contains(c))
            return false;
    return true;
}

bool checkVarCodeCharSetEx(const KoString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 128 && !CVarChars::contains(c))
            return false;
    return true;
}

bool isConst(const KoString& text)
{
    // Whole numbers too large for Integer still pass, through the Float test: 3000000000 is one.
    return isStringConst(text) || isIntegerConst(text) || isFloatConst(text) || isBooleanConst(text)
        || isDateTimeConst(text) || isListConst(text);
}

namespace {

// The keyword of a null value of type; the bare NullGUID would be too short for the GUID
// literal rule, the quoted form reads back.
KoString nullLiteral(IZANData* value)
{
    switch (value->dataType()) {
    case ZANDataTypes::Integer:
        return QStringLiteral("NullInteger");
    case ZANDataTypes::Float:
        return QStringLiteral("NullFloat");
    case ZANDataTypes::String:
        // With ansiNulls a '' would read back as an empty string that is not null, so the keyword
        // is needed; without it '' itself reads back as null.
        return value->ansiNulls() ? QStringLiteral("NullString") : QStringLiteral("''");
    case ZANDataTypes::Boolean:
        return QStringLiteral("NullBoolean");
    case ZANDataTypes::DateTime:
        return QStringLiteral("NullDateTime");
    case ZANDataTypes::Int64:
        return QStringLiteral("NullInt64");
    case ZANDataTypes::GUID:
        return QStringLiteral("'NullGUID'");
    case ZANDataTypes::UInt64:
        return QStringLiteral("NullUInt64");
    default:
        return QStringLiteral("Null");
    }
}

// A Float's text with a point when its digits alone would read as an integer: 1 -> 1.0.
// NaN and the infinities keep their text, which is no literal.
KoString floatLiteral(double number)
{
    KoString text = floatToStr(number);
    bool digitsOnly = !text.isEmpty();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A minus counts only in front, so -5 becomes -5.0, while 1.5 or a text with an exponent
        // holds another character and stays as it is.
        if (!(c.isDigit() || (i == 0 && c == QLatin1Char('-'))))
            digitsOnly = false;
    }
    if (digitsOnly)
        text += QStringLiteral(".0");
    return text;
}

// The GUID literal's digits: 32 hexadecimal digits, no dashes, no braces.
KoString guidDigits(const KoString& text)
{
    KoString digits = text;
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('{'));
    digits.remove(QLatin1Char('}'));
    return digits;
}

// Float and GUID lists item by item, so that each item reads back as its type: the list's own
// text writes 1 for 1.0 and braced GUIDs, which a list constant does not read.
KoString itemwiseListLiteral(IZANData* value)
{
    KoComPtr<IZANListData> list = KoComPtr<IZANData>(value).query<IZANListData>();
    // A value that does not offer the list interface cannot be read by item, so its own text is
    // bracketed instead.
    if (!list)
        return zanListOpen + value->asString() + zanListClose;
    // The caller sends only Float and GUID lists here, so whatever is not a FloatList is read
    // through GUIDValues; another list type would need its own branch.
    const bool isFloat = value->dataType() == ZANDataTypes::FloatList;
    KoString text = zanListOpen;
    for (int32_t i = 0; i < list->count(); ++i) {
        if (i > 0)
            text += QStringLiteral(", ");
        // Nulls are tested before the item is read and get their type's keyword: 1, null and 2.5
        // become [1.0, NullFloat, 2.5].
        if (list->nullValues(i))
            text += isFloat ? QStringLiteral("NullFloat") : QStringLiteral("NullGUID");
        else
            text += isFloat ? floatLiteral(list->floatValues(i)) : guidDigits(GUIDToStr(list->GUIDValues(i)));
    }
    return text + zanListClose;
}

} // namespace

// Writes value as constant text. The order of the tests matters: nulls go first, since they have
// keywords instead of text, then the types whose own text would not read back as the same type,
// then lists, and last the single values by type. A null pointer gives empty text, unlike a null
// value.
KoString zanLiteralOf(IZANData* value)
{
    if (!value)
        return KoString();
    if (value->dataType() == ZANDataTypes::Null)
        return QStringLiteral("Null");
    if (value->isNull())
        return value->isList() ? QStringLiteral("[]") : nullLiteral(value);
    if (value->dataType() == ZANDataTypes::Float)
        return floatLiteral(value->asFloat());
    if (value->dataType() == ZANDataTypes::FloatList || value->dataType() == ZANDataTypes::GUIDList)
        return itemwiseListLiteral(value);
    const KoString text = value->asString();
    if (value->isList())
        return zanListOpen + text + zanListClose;
    switch (value->dataType()) {
    case ZANDataTypes::String:
        return quotedStr(text, zanStringQuote);
    case ZANDataTypes::DateTime:
        return zanDateTimeQuote + text + zanDateTimeQuote;
    case ZANDataTypes::GUID: {
        // The dashless braced form: the longest the GUID literal rule reads.
        KoString digits = text;
        // A braced GUID with dashes has 38 characters; without its 4 dashes and with 2 quotes it
        // comes to 36, the limit in isGUIDConst. Keeping the dashes would make 40.
        digits.remove(QLatin1Char('-'));
        return zanStringQuote + digits + zanStringQuote;
    }
    default:
        return text;
    }
}
