// Chinese numerals, amounts in the financial capital form and pinyin initials.
#pragma once

#include "../ZANGlobal.h"

// Chinese numerals: 123 → 一百二十三, 10 → 十, 0 → 零, 1005 → 一千零五, 100000 → 十万,
// 100000000 → 一亿, -2.5 → 负二点五. Groups of four digits take 万, 亿, 万亿, 亿亿, ...; one 零
// stands for each run of zeros between non-zero digits, except the zeros that end a group
// (101000 → 十万一千, 100100 → 十万零一百). The fraction is the shortest decimal
// text of the double, read digit by digit after 点. nan and infinities are written as
// floatToStr writes them.
ZAN_API KoString num2ChsNum(double value);

// The amount in the capital form a bank prints, rounded to the fen (half away from zero):
// 1234.56 → 壹仟贰佰叁拾肆元伍角陆分, 10 → 壹拾元整, 0 → 零元整, 0.05 → 伍分,
// 1409.02 → 壹仟肆佰零玖元零贰分, -3 → 负叁元整. Whole amounts end in 整; a zero jiao before a
// fen is written 零. nan and infinities are written as floatToStr writes them.
ZAN_API KoString currToChnNum(double value);

// The upper-case pinyin initial of every character of the first level of GB2312 (found by its
// GB2312 code range), every other character kept as it stands.
ZAN_API KoString getHZPY(const KoString& text);
