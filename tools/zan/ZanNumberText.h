// Numbers written as the runtime layer writes them, into a byte buffer without making a
// QString: what a million result lines need.
#pragma once

#include <QByteArray>

#include <cstdint>

// floatToStr(value): the shortest text that reads back as value, as QString::number(value,
// 'g', QLocale::FloatingPointShortest) writes it (0.5, 3, 1e+20, 1.5e-07, nan, -inf).
void zanAppendFloat(QByteArray& out, double value);
// The same with ".0" after a text of digits alone: the Float literal (3.0).
void zanAppendFloatLiteral(QByteArray& out, double value);
void zanAppendInteger(QByteArray& out, int64_t value);
void zanAppendUnsigned(QByteArray& out, uint64_t value);
