#include "ZANStringFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <zan/ZANException.h>
#include <zan/common/KoChinese.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoFormat.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoRegExpr.h>
#include <zan/common/KoText.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

KoString CZANStringCustomFunc::catalog()
{
    return getZANEnginei18nStr("String Function");
}

namespace {

namespace dt = ZANDataTypes;

// Bodies the runtime layer does not have as they stand; the others are its functions.

KoString trimBoth(KoString s)
{
    return s.trimmed();
}

// The same bodies on ASCII text, byte by byte (zanAsciiTextColumn).
struct AsciiUpper {
    static void text(const char* bytes, int64_t size, std::vector<char>& out)
    {
        for (int64_t k = 0; k < size; ++k)
            out.push_back(bytes[k] >= 'a' && bytes[k] <= 'z' ? char(bytes[k] - ('a' - 'A')) : bytes[k]);
    }
};

struct AsciiLower {
    static void text(const char* bytes, int64_t size, std::vector<char>& out)
    {
        for (int64_t k = 0; k < size; ++k)
            out.push_back(bytes[k] >= 'A' && bytes[k] <= 'Z' ? char(bytes[k] + ('a' - 'A')) : bytes[k]);
    }
};

// Which ASCII characters each trim drops: QString::trimmed the white space (tab to carriage
// return, and space), the runtime layer's trims every code up to 32.
inline bool whiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool upTo32(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

template <bool (*Drops)(char), bool Left, bool Right>
struct AsciiTrim {
    static void text(const char* bytes, int64_t size, std::vector<char>& out)
    {
        int64_t first = 0;
        int64_t last = size;
        while (Left && first < last && Drops(bytes[first]))
            ++first;
        while (Right && last > first && Drops(bytes[last - 1]))
            --last;
        out.insert(out.end(), bytes + first, bytes + last);
    }
};

// UTF-16 code units: one a byte of ASCII.
struct AsciiLength {
    static int32_t value(const char*, int64_t size) { return int32_t(size); }
};

// AnsiStrToUniStr and UniStrToAnsiStr: texts are held as UTF-16 throughout, so neither
// transcoding has anything to do.
KoString unchanged(KoString s)
{
    return s;
}

// The integer parsers and writers, one per width.
template <class T>
struct IntegerForms;

template <>
struct IntegerForms<int32_t> {
    static bool valid(const KoString& s) { return isInt(s); }
    static int32_t parse(const KoString& s) { return strToInt(s); }
    static KoString write(int32_t v) { return intToStr(v); }
};

template <>
struct IntegerForms<int64_t> {
    static bool valid(const KoString& s) { return isInt64(s); }
    static int64_t parse(const KoString& s) { return strToInt64(s, 10); }
    static KoString write(int64_t v) { return int64ToStr(v); }
};

template <>
struct IntegerForms<uint64_t> {
    static bool valid(const KoString& s) { return isUInt64(s); }
    static uint64_t parse(const KoString& s) { return strToUInt64(s); }
    static KoString write(uint64_t v) { return uint64ToStr(v); }
};

template <class T>
T textToInteger(KoString s)
{
    if (!IntegerForms<T>::valid(s))
        zanErrorFmt(getKOLi18nStr(g_InvalidInteger), s);
    return IntegerForms<T>::parse(s);
}

template <class T>
KoString integerToText(T value)
{
    return IntegerForms<T>::write(value);
}

// Thousands separators (commas) are dropped first.
double textToFloat(KoString s)
{
    const KoString t = stringReplace(s, QStringLiteral(","), QString());
    if (!isNumeric(t))
        zanErrorFmt(getZANEnginei18nStr("Invalid value[%s]"), t);
    return strToFloat(t);
}

// The Latin-1 code of the first character, 0 for one outside Latin-1.
int32_t ord(KoString s)
{
    if (s.isEmpty())
        zanError(getZANEnginei18nStr("Ord function parameter can not be null"));
    const ushort code = s.at(0).unicode();
    return code <= 0xFF ? code : 0;
}

// The Latin-1 character of the low 8 bits, so Chr(Ord(c)) is c for every Latin-1 c.
KoString chr(int32_t x)
{
    return KoString(QChar(static_cast<ushort>(x & 0xFF)));
}

// The number a text starts with: the whole text when it is a number, else the longest head of
// one sign (second character), digits and one point after the first character.
double extractNumeric(KoString s)
{
    KoString t = trim(s);
    if (t.isEmpty())
        return 0.0;
    if (isNumeric(t))
        return strToFloat(t);
    int end = t.size();
    bool seenDot = false;
    for (int i = 1; i < t.size(); ++i) {
        const ushort c = t.at(i).unicode();
        if ((c == '+' || c == '-') && i == 1)
            continue;
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !seenDot) {
            seenDot = true;
            continue;
        }
        end = i;
        break;
    }
    t.truncate(end);
    if (t.isEmpty() || t == QLatin1String("-") || !isNumeric(t))
        return 0.0;
    return strToFloat(t);
}

// Index is 1-based; an index below 1 starts at the first character.
KoString copyText(KoString s, int32_t index, int32_t count)
{
    const int64_t from = std::max<int64_t>(int64_t(index) - 1, 0);
    return copyForDelphi(s, static_cast<int>(std::min<int64_t>(from, std::numeric_limits<int>::max())), count);
}

// Where the upper-cased texts are as long as the originals, positions in them are positions
// in str; a text that grows when upper-cased (ß is SS) is mapped back character by character.
int32_t posText(KoString substr, KoString str)
{
    const KoString upperSub = ansiUpperCase(substr);
    const KoString upper = ansiUpperCase(str);
    if (upper.size() == str.size())
        return pos(upperSub, upper) + 1;
    KoString mapped;
    QVector<int> origin; // for each code unit of mapped, the index in str it came from
    mapped.reserve(upper.size());
    origin.reserve(upper.size());
    for (int i = 0; i < str.size();) {
        const int width = str.at(i).isHighSurrogate() && i + 1 < str.size() && str.at(i + 1).isLowSurrogate() ? 2 : 1;
        const KoString piece = ansiUpperCase(str.mid(i, width));
        mapped += piece;
        for (int k = 0; k < piece.size(); ++k)
            origin.append(i);
        i += width;
    }
    const int found = pos(upperSub, mapped);
    return found < 0 ? 0 : origin.at(found) + 1;
}

bool sameText(KoString s1, KoString s2)
{
    return QString::compare(s1, s2, Qt::CaseInsensitive) == 0;
}

KoString formatDateTimeText(KoString format, ZANDateTime value)
{
    return dateTimeToStr(value.days, format);
}

// The year read digit by digit, month and day: 二零二四年三月五日, then 十四时五分九秒 when there is
// a time of day. A number outside the calendar gives the empty text, as FormatDateTime does.
KoString chnDateTime(ZANDateTime value)
{
    const double v = value.days;
    if (!doubleToDateTime(v).isValid())
        return KoString();
    const int y = yearOf(v);
    KoString text;
    for (const int digit : {y / 1000, (y % 1000) / 100, (y % 100) / 10, y % 10})
        text += num2ChsNum(digit);
    text += QChar(0x5E74) + num2ChsNum(monthOf(v)) + QChar(0x6708) + num2ChsNum(dayOf(v)) + QChar(0x65E5);
    double whole = 0.0;
    if (isZero(std::modf(v, &whole), 0.0))
        return text;
    return text + num2ChsNum(hourOf(v)) + QChar(0x65F6) + num2ChsNum(minuteOf(v)) + QChar(0x5206)
        + num2ChsNum(secondOf(v)) + QChar(0x79D2);
}

// Concat and ConcatEx: the items from position first on joined by the delimiter; a list
// contributes each of its items. With ignoreNull, null items (and null list items) are left
// out. The length is checked against the longest text before the text is built, once.
void join(const ZANCall& call, int first, bool ignoreNull)
{
    const KoString delimiter = call.operand(0)->asString();
    QStringList items;
    int64_t total = 0;
    auto add = [&](const KoString& item) {
        total += item.size() + (items.isEmpty() ? 0 : delimiter.size());
        checkTextLength(total);
        items.append(item);
    };
    for (int i = first; i < call.count(); ++i) {
        IZANNode* node = call.operand(i);
        KoComPtr<IZANData> value(node->data(), true);
        KoComPtr<IZANListData> list = value ? value.query<IZANListData>() : KoComPtr<IZANListData>();
        if (list) {
            const int32_t count = list->count();
            for (int32_t j = 0; j < count; ++j) {
                if (!(ignoreNull && list->nullValues(j)))
                    add(list->stringValues(j));
            }
        } else if (!(ignoreNull && node->isNull())) {
            add(node->asString());
        }
    }
    call.result()->setAsString(items.join(delimiter));
}

void concatBody(const ZANCall& call)
{
    if (call.result())
        join(call, 1, false);
}

void concatExBody(const ZANCall& call)
{
    if (call.result())
        join(call, 2, call.operand(1)->asBoolean());
}

// The declared leading operands (delimiter; ignoreNull) must pass through the data type
// center, and at least one item must follow; the items themselves are of any type.
ZANDataMatchType matchJoin(const ZANMatch& match)
{
    const int fixed = match.row().paramCount;
    if (match.count() <= fixed)
        return dmtNoMatch;
    for (int i = 0; i < fixed; ++i) {
        if (match.to(i, match.declared(i)) == dmtNoMatch)
            return dmtNoMatch;
    }
    return dmtExact;
}

constexpr ZANRow text1(const char* name, ZANBody body, const char* description)
{
    return ZANRow(name, body).describedAs(description).proposing("s: string");
}

// One row per ZANStringOverload, each beside its enumerator.
using O = ZANStringOverload;
constexpr ZANOverloadRow<O> rows[] = {
    {O::upperCase, text1("UpperCase", zanTypedAscii<&ansiUpperCase, AsciiUpper>(), "UpperCase Function")},
    {O::lowerCase, text1("LowerCase", zanTypedAscii<&ansiLowerCase, AsciiLower>(), "LowerCase")},
    {O::trimLeft, text1("TrimLeft", zanTypedAscii<&trimLeft, AsciiTrim<&upTo32, true, false>>(), "TrimLeft Function")},
    {O::trimRight,
     text1("TrimRight", zanTypedAscii<&trimRight, AsciiTrim<&upTo32, false, true>>(), "TrimRight Function")},
    {O::trim, text1("Trim", zanTypedAscii<&trimBoth, AsciiTrim<&whiteSpace, true, true>>(), "Trim Function")},
    {O::copy, ZANRow("Copy", zanTyped<&copyText>()).describedAs("copy string").proposing("s: string-source")},
    {O::reverse, text1("Reverse", zanTyped<&reverseString>(), "String Reverse Function")},
    {O::replace,
     ZANRow("Replace", zanTyped<&stringReplace>())
         .describedAs("Replace Function")
         .proposing("s: string-source, OldPattern: string-destination, NewPattern: string-replace")},
    {O::regExprReplace,
     ZANRow("RegExprReplace", zanTyped<&regExprReplace>()).describedAs("Regular replace function").proposing("")},
    {O::pos,
     ZANRow("Pos", zanTyped<&posText>())
         .describedAs("Get the pos of target string in the source string")
         .proposing("substr: destination string, str: source string")},
    {O::length, text1("Length", zanTypedAscii<&length, AsciiLength>(), "Length")},
    {O::intToStr,
     ZANRow("IntToStr", zanTyped<&integerToText<int32_t>>()).describedAs("Integer To Str").proposing("Value: Integer")},
    {O::floatToStr,
     ZANRow("FloatToStr", zanTyped<&floatToStr>()).describedAs("Float To Str").proposing("Value: Float")},
    {O::strToInt, text1("StrToInt", zanTyped<&textToInteger<int32_t>>(), "StrToInt Function")},
    {O::strToFloat, text1("StrToFloat", zanTyped<&textToFloat>(), "Str To Float Function")},
    {O::sameText, ZANRow("SameText", zanTyped<&sameText>()).describedAs("SameText Function").proposing("s1: string")},
    {O::ord, text1("Ord", zanTyped<&ord>(), "Ord Function")},
    {O::chr,
     ZANRow("Chr", zanTyped<&chr>())
         .describedAs("Returns the character represented by the given character code")
         .proposing("X: Integer-character code")},
    {O::formatFloat,
     ZANRow("FormatFloat", zanTyped<&formatFloat>())
         .describedAs("ouput Formatted float")
         .proposing("Format: string-Display Format")},
    {O::formatDateTime,
     ZANRow("FormatDateTime", zanTyped<&formatDateTimeText>())
         .describedAs("Output formatted Date")
         .proposing("Format: string-Display Format")},
    {O::chnNum,
     ZANRow("CHNNum", zanTyped<&num2ChsNum>()).describedAs("Chinese digital conversion").proposing("X: Float")},
    {O::chnDateTime,
     ZANRow("CHNDateTime", zanTyped<&chnDateTime>())
         .describedAs("Chinese time indication")
         .proposing("Value: DateTime")},
    {O::rmbNum, ZANRow("RMBNum", zanTyped<&currToChnNum>()).describedAs("RMB capital converted").proposing("X: Float")},
    {O::isInteger, text1("IsInteger", zanTyped<&isInt>(), "Is Integer")},
    {O::isNumeric, text1("IsNumeric", zanTyped<&isNumeric>(), "Is Numeric")},
    {O::concat,
     ZANRow("Concat", zanBody(&concatBody))
         .taking(dt::String)
         .returning(dt::String)
         .matching(&matchJoin)
         .describedAs("Delimiter connect multiple strings")
         .proposing("delimiter: string-delimiter, item1, ...-string item")},
    {O::concatEx,
     ZANRow("ConcatEx", zanBody(&concatExBody))
         .taking(dt::String, dt::Boolean)
         .returning(dt::String)
         .matching(&matchJoin)
         .describedAs("Delimiter connect multiple Logical expression")
         .proposing("delimiter: string-delemiter, ignoreNull: Boolean-Whether to ignore NULL, item1, ...-string item")},
    {O::getHZPY, text1("GetHZPY", zanTyped<&getHZPY>(), "GetHZPY")},
    {O::extractNumeric,
     text1("ExtractNumeric", zanTyped<&extractNumeric>(),
           "extracting digital data in string, sucha as extractNumeric(\u2018123a444\u2019) returns 123")},
    {O::ansiStrToUniStr,
     text1("AnsiStrToUniStr", zanTyped<&unchanged>(), "Transcode Ansi encoded string to Unicode encoded string")},
    {O::uniStrToAnsiStr,
     text1("UniStrToAnsiStr", zanTyped<&unchanged>(), "Transcode Unicode encoded string to Ansi encoded string")},
    {O::strToInt64,
     text1("StrToInt64", zanTyped<&textToInteger<int64_t>>(), "String is converted to a 64-bit integer")},
    {O::int64ToStr,
     ZANRow("Int64ToStr", zanTyped<&integerToText<int64_t>>())
         .describedAs("64-bit Integer to Str")
         .proposing("Value: Int64")},
    {O::strToUInt64,
     text1("StrToUInt64", zanTyped<&textToInteger<uint64_t>>(), "String is converted to a 64-bit unsigned integer")},
    {O::uint64ToStr,
     ZANRow("UInt64ToStr", zanTyped<&integerToText<uint64_t>>())
         .describedAs("64-bit unsigned integer to str")
         .proposing("Value: UInt64")},
};
ZAN_CHECK_OVERLOAD_ROWS(rows);

} // namespace

const ZANRow& zanRowOf(ZANStringOverload which)
{
    return zanRowIn(rows, which);
}
