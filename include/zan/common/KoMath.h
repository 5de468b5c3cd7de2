// Numeric helpers of the runtime layer: rounding, checked conversions to integers, logarithms,
// angles and the process-wide random generator.
#pragma once

#include "../ZANGlobal.h"

// x truncated toward zero to a signed 64-bit integer. Raises "The results overflow" for a NaN,
// an infinity or a value outside the 64-bit range, where a plain cast would be undefined.
ZAN_API int64_t checkedInt64(double x);
// x truncated toward zero to an unsigned 64-bit integer: values from 2^63 up to 2^64 keep their
// full unsigned value, a negative value down to -2^63 gives the bits of its signed form.
// Raises "The results overflow" for a NaN, an infinity or anything outside -2^63 to 2^64.
ZAN_API uint64_t checkedUInt64(double x);

// x rounded to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3).
// Raises "The results overflow" for a NaN, an infinity or a value outside the 64-bit range.
ZAN_API int64_t iround(double x);
// x truncated toward zero (-3.7 gives -3); raises like iround.
ZAN_API int64_t itrunc(double x);
// x rounded to digits decimal places (0 to 22; a negative count rounds to tens, hundreds...),
// halves away from zero. A value within epsilon of a half counts as the half, and so does one
// within four units in the last place of the scaled value (what storing and scaling a decimal
// can lose): 1.005 and 1000000.005 round up at two places. NaN and infinities come back as given.
ZAN_API double fRound(double x, int digits, double epsilon = 1e-12);

// The fractional part of x with the sign of x (frac(-2.5) is -0.5); 0 for an infinity.
ZAN_API double frac(double x);
// x * x.
ZAN_API double sqr(double x);
// The natural logarithm; -inf at 0 and NaN below, as the C library gives them.
ZAN_API double ln(double x);
// The logarithm of x to the base base. Bases 10 and 2 use the C library's own functions; for any
// other base a quotient within a few units in the last place of an integer n is n exactly when
// base^n is x, so logN(125, 5) is 3.
ZAN_API double logN(double x, double base);
// Angles: degrees to radians and back, one multiplication by a rounded constant each.
ZAN_API double degToRad(double degrees);
ZAN_API double radToDeg(double radians);
// The C library's asin, acos and atan (NaN outside [-1, 1] for the first two).
ZAN_API double arcSin(double x);
ZAN_API double arcCos(double x);
ZAN_API double arctan(double x);

// The random generator: one 64-bit Mersenne Twister per process, seeded once from the system's
// entropy source and guarded by a lock, so any number of threads may draw at once.
// random(n): uniform in [0, n); 0 when n is 0 or negative.
ZAN_API int32_t random(int32_t n);
// randomRange(from, to): uniform in [min, max) of the two bounds (given either way round); the
// bound itself when both are equal.
ZAN_API int32_t randomRange(int32_t from, int32_t to);
// drandom(): uniform in [0, 1), 53 random bits.
ZAN_API double drandom();
