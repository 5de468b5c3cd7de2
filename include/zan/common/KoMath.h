// Numeric helpers of the runtime layer.
#pragma once

#include "../ZANGlobal.h"

// x rounded to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
// Raises "The results overflow" for a NaN, an infinity or a value outside the 64-bit range.
ZAN_API int64_t iround(double x);
// x rounded to digits decimal places, halves away from zero; a value within epsilon of a half
// (at that scale) counts as the half, so 1.005 rounds to 1.01 at two places.
ZAN_API double fRound(double x, int digits, double epsilon = 1e-12);
