/*
 * Converts a double to its shortest round-trip decimal digits, rounds those digits and splits them
 * at the decimal point. Rounding therefore sees the written decimal, not the exact binary value.
 */
#include "KoDecimal.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

QByteArray KoDecimal::integerDigits() const
{
    if (point <= 0)
        return QByteArray();
    QByteArray result = digits.left(point);
    if (result.size() < point)
        result.append(QByteArray(point - result.size(), '0'));
    return result;
}

QByteArray KoDecimal::fractionDigits() const
{
    if (digits.size() <= point)
        return QByteArray();
    if (point >= 0)
        return digits.mid(point);
    // A negative point stands for zeros that lead the fraction: 0.05 has digits 5 and point -1,
    // giving 05.
    return QByteArray(-point, '0') + digits;
}

KoDecimal koDecimalOf(double value)
{
    KoDecimal d;
    if (value == 0.0)
        return d;
    // d.ddddde±x: the first digit, optionally a point and more digits, then the exponent.
    const QByteArray text = QByteArray::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const int e = text.indexOf('e');
    for (int i = 0; i < e; ++i) {
        if (text.at(i) != '.')
            d.digits += text.at(i);
    }
    // 1234.5 prints as 1.2345e+03, so point is 3 + 1 = 4.
    d.point = std::atoi(text.constData() + e + 1) + 1;
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

void koRoundTo(KoDecimal& d, int fraction)
{
    const int keep = d.point + fraction;
    if (keep >= d.digits.size())
        return;
    // At keep 0 the first digit still decides: 0.6 to 0 places becomes 1.
    if (keep < 0) {
        d = KoDecimal();
        return;
    }
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = d.digits.size() - 1;
        while (i >= 0 && d.digits.at(i) == '9')
            --i;
        d.digits.truncate(i + 1);
        if (i >= 0) {
            d.digits[i] = static_cast<char>(d.digits.at(i) + 1);
        } else {
            // No digit is left to carry into: 9.99 to 1 place becomes digits 1, point 2.
            d.digits = "1";
            ++d.point;
        }
    }
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.point = 0;
}
