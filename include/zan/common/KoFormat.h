// Number formatting with a spreadsheet-style pattern.
#pragma once

#include "../ZANGlobal.h"

// Formats value by pattern, in the same way whatever the locale:
//   0      a digit, shown always (leading or trailing zero)
//   #      a digit, shown only when significant
//   .      the decimal point (the first one; later ones are text)
//   ,      thousands grouping, when it stands in the integer part
//   E+ E-  scientific notation (also e+ e-), followed by 0s giving the exponent's least digit
//          count; E+ always writes the exponent's sign, E- only a minus
//   "x" 'x' text copied as it stands; any other character is copied too
//   ;      separates up to three sections: positive;negative;zero
// Values are rounded to the shown digits, halves away from zero, from the shortest decimal
// text of the double (so 2.675 with 0.00 is 2.68). Integer digits beyond the placeholders are
// all written. A negative value uses the negative section without a minus sign of its own, or
// the positive section with a leading minus; a value that rounds to zero uses the zero section
// and is never written with a minus sign. An empty section stands for the positive one. An
// empty pattern gives floatToStr; nan and infinities are written as floatToStr writes them.
// The text is at most a constant longer than the pattern (a double has at most 309 integer
// digits and a three-digit exponent).
ZAN_API KoString formatFloat(const KoString& pattern, double value);
