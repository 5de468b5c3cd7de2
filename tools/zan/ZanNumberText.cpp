/*
 * Appends numbers to a byte array as text that does not depend on the locale, leaving what is
 * already there. zanAppendFloat takes the shortest digits and an exponent from std::to_chars and
 * lays them out itself, in plain or scientific form.
 */
#include "ZanNumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

void zanAppendFloat(QByteArray& out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    if (value == 0) {
        out += '0'; // -0 too
        return;
    }
    // The shortest digits that read back, from the scientific form d.ddde+XX.
    char scientific[40];
    const std::to_chars_result written = std::to_chars(scientific, scientific + sizeof scientific, value,
                                                       std::chars_format::scientific);
    const char* at = scientific;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[24];
    int count = 0;
    for (; at < written.ptr && *at != 'e'; ++at) {
        if (*at != '.')
            digits[count++] = *at;
    }
    int exponent = 0;
    // from_chars reads a minus but refuses a plus, so a plus is stepped over.
    std::from_chars(at + 1 + (at[1] == '+'), written.ptr, exponent);
    if (negative)
        out += '-';
    // 100000 has one digit and exponent 5, within 1 + 4, and stays plain; 1000000 becomes "1e+06".
    // 0.0001 stays plain, 0.00001 becomes "1e-05".
    if (exponent < -4 || exponent > count + 4) {
        // d.ddd e sign at least two digits
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, count - 1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out += '0';
        zanAppendInteger(out, magnitude);
        return;
    }
    if (exponent < 0) {
        out += "0.";
        // 0.0025 has digits 25 and exponent -3: two zeros go before them.
        out.append(-exponent - 1, '0');
        out.append(digits, count);
        return;
    }
    // 1200 has digits 12 and exponent 3: two zeros follow.
    if (exponent + 1 >= count) {
        out.append(digits, count);
        out.append(exponent + 1 - count, '0');
        return;
    }
    out.append(digits, exponent + 1);
    out += '.';
    out.append(digits + exponent + 1, count - exponent - 1);
}

void zanAppendFloatLiteral(QByteArray& out, double value)
{
    const int before = out.size();
    zanAppendFloat(out, value);
    // Text that is only digits after an optional sign would read as an integer, so 5 becomes
    // "5.0"; a point, an exponent, "nan" or "inf" ends the scan unchanged.
    for (int i = before; i < out.size(); ++i) {
        const char c = out.at(i);
        if (!((c >= '0' && c <= '9') || (i == before && c == '-')))
            return;
    }
    out += ".0";
}

void zanAppendInteger(QByteArray& out, int64_t value)
{
    // A 64-bit integer takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char text[24];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    out.append(text, int(written.ptr - text));
}

void zanAppendUnsigned(QByteArray& out, uint64_t value)
{
    char text[24];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    out.append(text, int(written.ptr - text));
}
