// Decimal digits of a double, for the formatters of the runtime layer (not exported).
#pragma once

#include <QByteArray>

// A non-negative decimal: 0.digits × 10^point, digits without leading or trailing zeros (empty
// for zero).
struct KoDecimal {
    QByteArray digits;
    int point = 0;

    bool isZero() const { return digits.isEmpty(); }
    // The digit at 10^(point - 1 - index); '0' outside the digits.
    char at(int index) const { return index >= 0 && index < digits.size() ? digits.at(index) : '0'; }
    // The digits of the integer part, without leading zeros (empty for zero).
    QByteArray integerDigits() const;
    // The fraction digits down to the last non-zero one.
    QByteArray fractionDigits() const;
};

// The shortest decimal text that reads back as |value| (finite), as a KoDecimal.
KoDecimal koDecimalOf(double value);

// Keeps the digits down to 10^-fraction, rounding half away from zero.
void koRoundTo(KoDecimal& d, int fraction);
