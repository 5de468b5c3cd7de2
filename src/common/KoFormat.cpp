#include <zan/common/KoConvert.h>
#include <zan/common/KoFormat.h>

#include "KoDecimal.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A digit placeholder (0 or #: the section's counts say which digits show), the point, an
// exponent or text.
enum class Item { Text, Digit, Point, Exponent };

struct Element {
    Item item;
    KoString text;      // Text: the characters
    bool plusSign = false; // Exponent: E+ rather than E-
    int expDigits = 1;  // Exponent: least digit count
};

// A section of the pattern, read once.
struct Section {
    std::vector<Element> elements;
    int intPlaces = 0;      // digit placeholders before the point (or the exponent)
    int intZeroPlaces = 0;  // of those, the ones from the first 0 on
    int fracPlaces = 0;     // digit placeholders after the point
    int fracZeroPlaces = 0; // of those, the ones up to the last 0
    bool grouping = false;
    bool scientific = false;
};

Section parseSection(const KoString& text)
{
    Section s;
    bool afterPoint = false;
    int firstZero = -1;
    const int size = text.size();
    auto addText = [&s](const KoString& t) {
        if (!s.elements.empty() && s.elements.back().item == Item::Text)
            s.elements.back().text += t;
        else
            s.elements.push_back({Item::Text, t});
    };
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (s.scientific && u != '"' && u != '\'') {
            addText(KoString(c));
            continue;
        }
        switch (u) {
        case '0':
        case '#':
            s.elements.push_back({Item::Digit, KoString()});
            if (afterPoint) {
                ++s.fracPlaces;
                if (u == '0')
                    s.fracZeroPlaces = s.fracPlaces;
            } else {
                if (u == '0' && firstZero < 0)
                    firstZero = s.intPlaces;
                ++s.intPlaces;
            }
            break;
        case '.':
            if (afterPoint) {
                addText(KoString(c));
            } else {
                afterPoint = true;
                s.elements.push_back({Item::Point, KoString()});
            }
            break;
        case ',':
            if (!afterPoint)
                s.grouping = true;
            break;
        case '"':
        case '\'': {
            const int close = text.indexOf(c, i + 1);
            const int end = close < 0 ? size : close;
            addText(text.mid(i + 1, end - i - 1));
            i = end;
            break;
        }
        case 'E':
        case 'e':
            if (i + 1 < size && (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
                Element e{Item::Exponent, KoString(c)};
                e.plusSign = text.at(i + 1) == QLatin1Char('+');
                i += 2;
                int zeros = 0;
                while (i < size && text.at(i) == QLatin1Char('0')) {
                    ++zeros;
                    ++i;
                }
                --i;
                e.expDigits = std::max(zeros, 1);
                s.elements.push_back(e);
                s.scientific = true;
                break;
            }
            addText(KoString(c));
            break;
        default:
            addText(KoString(c));
            break;
        }
    }
    s.intZeroPlaces = firstZero < 0 ? 0 : s.intPlaces - firstZero;
    return s;
}

// Splits pattern at the semicolons outside quoted text; at most three sections.
QVector<KoString> splitSections(const KoString& pattern)
{
    QVector<KoString> sections;
    KoString current;
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            if (sections.size() == 3)
                return sections;
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

// Writes d (already rounded) through the section's elements, with exponent the power of ten
// that d was divided by (scientific sections only).
KoString render(const Section& s, const KoDecimal& d, int exponent)
{
    // Integer digits: those of d, at least intZeroPlaces of them (leading zeros).
    const int intDigits = std::max(std::max(d.point, 0), s.intZeroPlaces);
    // Fraction digits shown: up to the last non-zero one, at least fracZeroPlaces.
    int fracDigits = s.fracZeroPlaces;
    for (int k = s.fracPlaces; k > fracDigits; --k) {
        if (d.at(d.point + k - 1) != '0') {
            fracDigits = k;
            break;
        }
    }

    KoString out;
    out.reserve(intDigits + intDigits / 3 + s.fracPlaces + 16);
    int intSeen = 0;  // integer placeholders met so far
    int fracSeen = 0; // fraction placeholders met so far
    bool afterPoint = false;
    auto integerDigit = [&](int fromLeft) { // fromLeft counts the integer digits written
        out += QLatin1Char(d.at(d.point - intDigits + fromLeft));
        const int left = intDigits - fromLeft - 1;
        if (s.grouping && left > 0 && left % 3 == 0)
            out += QLatin1Char(',');
    };
    for (const Element& e : s.elements) {
        switch (e.item) {
        case Item::Text:
            out += e.text;
            break;
        case Item::Digit:
            if (!afterPoint) {
                // The first placeholder writes every digit the placeholders cannot hold.
                const int from = intSeen == 0 ? 0 : intDigits - (s.intPlaces - intSeen);
                const int to = intDigits - (s.intPlaces - intSeen - 1);
                for (int k = std::max(from, 0); k < to; ++k)
                    integerDigit(k);
                ++intSeen;
            } else {
                if (fracSeen < fracDigits)
                    out += QLatin1Char(d.at(d.point + fracSeen));
                ++fracSeen;
            }
            break;
        case Item::Point:
            if (s.intPlaces == 0 && intDigits > 0) {
                for (int k = 0; k < intDigits; ++k)
                    integerDigit(k);
            }
            afterPoint = true;
            if (fracDigits > 0)
                out += QLatin1Char('.');
            break;
        case Item::Exponent: {
            out += e.text;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (e.plusSign)
                out += QLatin1Char('+');
            const KoString digits = QString::number(std::abs(exponent));
            out += KoString(std::max(e.expDigits - digits.size(), 0), QLatin1Char('0'));
            out += digits;
            break;
        }
        }
    }
    return out;
}

// Rounds |value| for the section and renders it; zero tells whether it rounded to zero.
KoString formatSection(const Section& s, double value, bool* zero)
{
    KoDecimal d = koDecimalOf(value);
    int exponent = 0;
    if (s.scientific && !d.isZero()) {
        // The point goes after intPlaces digits (before the first one when there are none).
        exponent = d.point - s.intPlaces;
        d.point = s.intPlaces;
        koRoundTo(d, s.fracPlaces);
        if (d.point > s.intPlaces) { // 9.99 became 10.0
            ++exponent;
            d.point = s.intPlaces;
        }
    } else {
        koRoundTo(d, s.fracPlaces);
    }
    *zero = d.isZero();
    if (d.isZero())
        exponent = 0;
    return render(s, d, exponent);
}

} // namespace

KoString formatFloat(const KoString& pattern, double value)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return floatToStr(value);
    const QVector<KoString> texts = splitSections(pattern);
    const Section positive = parseSection(texts.at(0));
    const bool negative = value < 0;
    bool zero = false;
    if (negative && texts.size() > 1 && !texts.at(1).isEmpty()) {
        const KoString text = formatSection(parseSection(texts.at(1)), value, &zero);
        if (!zero)
            return text;
    } else if (value != 0.0) {
        const KoString text = formatSection(positive, value, &zero);
        if (!zero)
            return negative ? QLatin1Char('-') + text : text;
    }
    if (texts.size() > 2 && !texts.at(2).isEmpty())
        return formatSection(parseSection(texts.at(2)), 0.0, &zero);
    return formatSection(positive, 0.0, &zero);
}
