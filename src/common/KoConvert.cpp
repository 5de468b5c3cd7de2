/*
 * Converts integers, floats, booleans and GUIDs to text and back, and GUIDs to and from QUuid and
 * variants. Text is read by internal parsers that trim it, check its characters strictly, and
 * answer false on failure without raising. The strTo functions turn that false into an exception
 * quoting the text, while the is functions return it, so for integers, floats and GUIDs a text
 * passes the test exactly when its default conversion succeeds. No state is kept between calls.
 */
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QByteArray>
#include <QLocale>

#include <cstring>
#include <limits>

// variantToGUID copies 16 raw bytes straight over the struct, so padding would shift the fields.
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes without padding");

namespace {

const char* const kInvalidFloat = "'%s' is not a valid floating point value";
const char* const kInvalidBool = "'%s' is not a valid boolean value";
const char* const kInvalidGuid = "'%s' is not a valid GUID value";

// The key is translated before the offending text is put in. Since this never returns, strToBool
// and variantToGUID can end on it without a return value.
[[noreturn]] void raise(const char* key, const KoString& text)
{
    throw KOLException(format(getKOLi18nStr(key), text, QString()), -1);
}

// Case-insensitive comparison with an ASCII word. Unicode case folding is avoided on purpose:
// it would let look-alikes such as U+017F (long s) pass for "s".
bool isAsciiWord(const KoString& text, const char* word)
{
    // The word must be given in lower case, because only the text's letters are folded.
    const int size = static_cast<int>(std::strlen(word));
    if (text.size() != size)
        return false;
    for (int i = 0; i < size; ++i) {
        const ushort c = text.at(i).unicode();
        const ushort lower = (c >= 'A' && c <= 'Z') ? static_cast<ushort>(c + ('a' - 'A')) : c;
        if (lower != static_cast<uchar>(word[i]))
            return false;
    }
    return true;
}

inline bool isAsciiAlnum(ushort c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isHexDigit(ushort c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An optional sign followed by ASCII letters and digits only. Qt's own parsers skip Unicode
// white space (U+00A0, U+3000, ...) that trim keeps; this rejects it before they see it.
bool isIntegerShape(const KoString& text, bool allowMinus)
{
    int i = 0;
    if (!text.isEmpty()) {
        const QChar first = text.at(0);
        if (first == QLatin1Char('+') || (allowMinus && first == QLatin1Char('-')))
            i = 1;
    }
    // Empty text and a lone sign both stop here.
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        // Letters pass because bases above 10 use them; 12a in base 10 gets through and is refused
        // by the number parser instead.
        if (!isAsciiAlnum(text.at(i).unicode()))
            return false;
    }
    return true;
}

bool parseInt64(const KoString& text, int base, int64_t* value)
{
    // Qt reads base 0 as a request to detect the base from a prefix, so it is turned away along
    // with the unsupported ones.
    if (base < 2 || base > 36)
        return false;
    const KoString t = trim(text);
    if (!isIntegerShape(t, true))
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    // The target is written only on success, so a failed parse leaves the caller's value as it
    // was.
    if (ok)
        *value = v;
    return ok;
}

bool parseInt(const KoString& text, int32_t* value)
{
    int64_t v = 0;
    // Parsing in 64 bits lets the range be tested without wrapping: 2147483648 parses but fails
    // here, while -2147483648 is accepted.
    if (!parseInt64(text, 10, &v) || v < std::numeric_limits<int32_t>::min()
        || v > std::numeric_limits<int32_t>::max())
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool parseUInt64(const KoString& text, uint64_t* value)
{
    const KoString t = trim(text);
    // A minus sign is refused outright, so even -0 fails.
    if (!isIntegerShape(t, false))
        return false;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// Reads nan, inf, +inf and -inf in any letter case (what floatToStr writes for them), else the
// C-locale decimal notation. Overflow and underflow are failures (Qt reports both).
bool parseFloat(const KoString& text, double* value)
{
    const KoString t = trim(text);
    if (isAsciiWord(t, "nan")) {
        *value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (isAsciiWord(t, "inf") || isAsciiWord(t, "+inf")) {
        *value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (isAsciiWord(t, "-inf")) {
        *value = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (t.isEmpty())
        return false;
    // The special words are already handled, so only plain decimal characters may go on. This
    // keeps out group separators, as in 1,000, and spellings such as +nan.
    for (const QChar c : t) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E'))
            return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        *value = v;
    return ok;
}

// Strips matching braces and, in the 36-character form, the dashes; answers the 32 digits.
bool guidDigits(const KoString& text, KoString* digits)
{
    KoString t = trim(text);
    const bool open = t.startsWith(QLatin1Char('{'));
    const bool close = t.endsWith(QLatin1Char('}'));
    // A brace on one side only is an error. When both are present the text has at least two
    // characters, so the length passed to mid cannot be negative.
    if (open != close)
        return false;
    if (open)
        t = t.mid(1, t.size() - 2);
    if (t.size() == 36) {
        for (const int dash : {8, 13, 18, 23}) {
            if (t.at(dash) != QLatin1Char('-'))
                return false;
        }
        // This removes every dash, not just the four checked. A 36-character text with a fifth
        // dash is left with 31 characters and fails the length test below.
        t.remove(QLatin1Char('-'));
    }
    if (t.size() != 32)
        return false;
    for (const QChar c : t) {
        if (!isHexDigit(c.unicode()))
            return false;
    }
    *digits = t;
    return true;
}

bool parseGuid(const KoString& text, GUID* value)
{
    KoString digits;
    if (!guidDigits(text, &digits))
        return false;
    // The digits are the fields in order, most significant first: the byte order of RFC 4122.
    *value = koUuidToGUID(QUuid::fromRfc4122(QByteArray::fromHex(digits.toLatin1())));
    return true;
}

} // namespace

KoString intToStr(int32_t value)
{
    return QString::number(value);
}

KoString int64ToStr(int64_t value)
{
    return QString::number(static_cast<qlonglong>(value));
}

KoString uint64ToStr(uint64_t value)
{
    return QString::number(static_cast<qulonglong>(value));
}

// Qt already writes nan, inf and -inf for the special values (every NaN as "nan").
KoString floatToStr(double value)
{
    // The shortest digits that read back as the same double, so 0.1 stays 0.1 without trailing
    // noise.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

KoString boolToStr(bool value, bool useBoolStrs)
{
    // strToBool reads both forms back.
    if (useBoolStrs)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

int32_t strToInt(const KoString& text)
{
    int32_t value = 0;
    if (!parseInt(text, &value))
        raise(g_InvalidInteger, text);
    return value;
}

int64_t strToInt64(const KoString& text, int base)
{
    // A base outside 2 to 36 raises the same invalid integer error as bad text.
    int64_t value = 0;
    if (!parseInt64(text, base, &value))
        raise(g_InvalidInteger, text);
    return value;
}

uint64_t strToUInt64(const KoString& text)
{
    uint64_t value = 0;
    if (!parseUInt64(text, &value))
        raise(g_InvalidInteger, text);
    return value;
}

double strToFloat(const KoString& text)
{
    double value = 0.0;
    if (!parseFloat(text, &value))
        raise(kInvalidFloat, text);
    return value;
}

bool strToBool(const KoString& text)
{
    const KoString t = trim(text);
    // The digits are matched as exact text, not as numbers: 01 and 2 both raise.
    if (isAsciiWord(t, "true") || t == QLatin1String("1"))
        return true;
    if (isAsciiWord(t, "false") || t == QLatin1String("0"))
        return false;
    raise(kInvalidBool, text);
}

bool isInt(const KoString& text)
{
    int32_t value = 0;
    return parseInt(text, &value);
}

bool isInt64(const KoString& text)
{
    int64_t value = 0;
    return parseInt64(text, 10, &value);
}

bool isUInt64(const KoString& text)
{
    uint64_t value = 0;
    return parseUInt64(text, &value);
}

bool isNumeric(const KoString& text)
{
    double value = 0.0;
    return parseFloat(text, &value);
}

KoString GUIDToStr(const GUID& value)
{
    // QUuid writes its hex digits in lower case, hence the upper-casing; strToGUID accepts either
    // case.
    return GUIDToKoUuid(value).toString(QUuid::WithBraces).toUpper();
}

GUID strToGUID(const KoString& text)
{
    GUID value = nullGUID();
    if (!parseGuid(text, &value))
        raise(kInvalidGuid, text);
    return value;
}

bool isGUID(const KoString& text)
{
    KoString digits;
    // Checking the digits is enough, since any 32 hex digits form a GUID, all zeros included.
    return guidDigits(text, &digits);
}

QUuid GUIDToKoUuid(const GUID& value)
{
    const uint8_t* b = value.Data4;
    return QUuid(value.Data1, value.Data2, value.Data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}

GUID koUuidToGUID(const QUuid& value)
{
    GUID result;
    result.Data1 = value.data1;
    result.Data2 = value.data2;
    result.Data3 = value.data3;
    // Data4 is a byte array in both types, so it is copied as it stands; the three integer fields
    // go by value and need no byte swapping.
    std::memcpy(result.Data4, value.data4, sizeof(result.Data4));
    return result;
}

KoVariant GUIDToVariant(const GUID& value)
{
    return QVariant::fromValue(GUIDToKoUuid(value));
}

GUID variantToGUID(const KoVariant& value)
{
    // The QUuid case reverses GUIDToVariant. A variant of any type not listed, an empty one
    // included, raises.
    switch (value.userType()) {
    case QMetaType::QUuid:
        return koUuidToGUID(value.value<QUuid>());
    case QMetaType::QString:
        return strToGUID(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // Sixteen bytes are taken as the struct's memory image, with the integer fields in the
        // machine's own byte order, unlike the most-significant-first order of the text form. GUID
        // text needs at least 32 digits, so the two readings cannot be confused.
        if (bytes.size() == static_cast<int>(sizeof(GUID))) {
            GUID result;
            std::memcpy(&result, bytes.constData(), sizeof(GUID));
            return result;
        }
        return strToGUID(QString::fromUtf8(bytes));
    }
    default:
        raise(kInvalidGuid, value.toString());
    }
}

int compareGUID(const GUID& a, const GUID& b)
{
    // The integer fields are compared as numbers. A memcmp over the whole struct would, on a
    // little-endian machine, put a Data1 of 256 before a Data1 of 1.
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3 ? -1 : 1;
    const int c = std::memcmp(a.Data4, b.Data4, sizeof(a.Data4));
    // memcmp promises only a sign, so its result is reduced to -1, 0 or 1.
    return (c > 0) - (c < 0);
}

GUID nullGUID()
{
    // The empty braces zero every field.
    return GUID{};
}
