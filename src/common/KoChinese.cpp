#include <zan/common/KoChinese.h>
#include <zan/common/KoConvert.h>

#include "KoDecimal.h"

#include <QTextCodec>

#include <cmath>

namespace {

// Numerals of one style: the ten digits and the units of ten, hundred and thousand.
struct Numerals {
    const char16_t* digits;
    const char16_t* units; // 十 百 千
    bool shortTen;         // 10–19 as 十… rather than 一十…
};

const Numerals kPlain{u"零一二三四五六七八九", u"十百千", true};
const Numerals kCapital{u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟", false};

const QChar kWan(0x4E07);  // 万
const QChar kYi(0x4EBF);   // 亿
const QChar kFu(0x8D1F);   // 负

// The integer whose decimal digits (no leading zeros; empty for zero) are given, in numerals.
// Groups of four digits from the right take 万 (odd groups) and one 亿 per pair of groups. One
// 零 stands for a run of zeros before a non-zero digit, unless the run is only the end of the
// group before (101000 is 十万一千, 100100 is 十万零一百, 100001000 is 一亿零一千).
KoString integerText(const QByteArray& digits, const Numerals& n)
{
    if (digits.isEmpty())
        return QString(QChar(n.digits[0]));
    KoString out;
    const int size = digits.size();
    bool pendingZero = false; // zeros met since the last non-zero digit that was written
    bool groupUsed = false;   // the current group has a non-zero digit
    for (int i = 0; i < size; ++i) {
        const int digit = digits.at(i) - '0';
        const int place = size - 1 - i; // power of ten
        const int inGroup = place % 4;
        if (digit == 0) {
            pendingZero = !out.isEmpty();
        } else {
            if (pendingZero)
                out += QChar(n.digits[0]);
            pendingZero = false;
            const bool bareTen = n.shortTen && out.isEmpty() && digit == 1 && inGroup == 1;
            if (!bareTen)
                out += QChar(n.digits[digit]);
            if (inGroup > 0)
                out += QChar(n.units[inGroup - 1]);
            groupUsed = true;
        }
        if (inGroup == 0 && groupUsed) {
            const int group = place / 4;
            if (group % 2 == 1)
                out += kWan;
            for (int k = 0; k < group / 2; ++k)
                out += kYi;
            groupUsed = false;
            pendingZero = false; // the zeros that end a group are not read: 十万一千
        }
    }
    return out;
}

} // namespace

KoString num2ChsNum(double value)
{
    if (!std::isfinite(value))
        return floatToStr(value);
    const KoDecimal d = koDecimalOf(value);
    const QByteArray integer = d.integerDigits();
    const QByteArray fraction = d.fractionDigits();
    KoString out;
    if (value < 0)
        out += kFu;
    out += integerText(integer, kPlain);
    if (!fraction.isEmpty()) {
        out += QChar(0x70B9); // 点
        for (const char c : fraction)
            out += QChar(kPlain.digits[c - '0']);
    }
    return out;
}

KoString currToChnNum(double value)
{
    if (!std::isfinite(value))
        return floatToStr(value);
    KoDecimal d = koDecimalOf(value);
    koRoundTo(d, 2); // to the fen
    const QByteArray integer = d.integerDigits();
    const QByteArray fraction = d.fractionDigits();
    const int jiao = fraction.size() > 0 ? fraction.at(0) - '0' : 0;
    const int fen = fraction.size() > 1 ? fraction.at(1) - '0' : 0;
    KoString out;
    if (value < 0 && (!integer.isEmpty() || jiao || fen))
        out += kFu;
    if (!integer.isEmpty() || (!jiao && !fen)) {
        out += integerText(integer, kCapital);
        out += QChar(0x5143); // 元
    }
    if (jiao) {
        out += QChar(kCapital.digits[jiao]);
        out += QChar(0x89D2); // 角
    } else if (fen && !integer.isEmpty()) {
        out += QChar(kCapital.digits[0]);
    }
    if (fen) {
        out += QChar(kCapital.digits[fen]);
        out += QChar(0x5206); // 分
    }
    if (!jiao && !fen)
        out += QChar(0x6574); // 整
    return out;
}

namespace {

// The CJK unified ideographs of the BMP, where every first-level character lies.
constexpr ushort kFirstIdeograph = 0x4E00;
constexpr ushort kLastIdeograph = 0x9FFF;

// The initial of every ideograph (0 for one outside the first level), found once through the
// codec: the first GB2312 code of each initial's run in the first level (B0A1–D7F9, which is in
// pinyin order); I, U and V begin no syllable.
const QByteArray& initials()
{
    static const QByteArray table = [] {
        static const struct {
            ushort code;
            char initial;
        } runs[] = {
            {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
            {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
            {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
            {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
        };
        const ushort lastCode = 0xD7F9;
        QByteArray result(kLastIdeograph - kFirstIdeograph + 1, '\0');
        QTextCodec* codec = QTextCodec::codecForName("GB2312");
        if (!codec)
            return result;
        // One converter state for the whole range: the codec opens its converter once.
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        for (int u = kFirstIdeograph; u <= kLastIdeograph; ++u) {
            const QChar c(static_cast<ushort>(u));
            const QByteArray bytes = codec->fromUnicode(&c, 1, &state);
            if (bytes.size() != 2)
                continue;
            const ushort code = static_cast<ushort>((static_cast<uchar>(bytes.at(0)) << 8) | static_cast<uchar>(bytes.at(1)));
            if (code < runs[0].code || code > lastCode)
                continue;
            char initial = runs[0].initial;
            for (const auto& run : runs) {
                if (code < run.code)
                    break;
                initial = run.initial;
            }
            result[u - kFirstIdeograph] = initial;
        }
        return result;
    }();
    return table;
}

} // namespace

KoString getHZPY(const KoString& text)
{
    const QByteArray& table = initials();
    KoString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const char initial = u >= kFirstIdeograph && u <= kLastIdeograph ? table.at(u - kFirstIdeograph) : 0;
        if (initial)
            out += QLatin1Char(initial);
        else
            out += c;
    }
    return out;
}
