// The harness's cases as this engine's language writes them, for both of the project's
// adapters (zan_bound.hpp, zan_batch.hpp): And for the logical and, = for equality,
// single-quoted text; hypot and trig_pow use the math functions Sqrt, Sin and Cos and the
// power operator ^. (Not an adapter itself: the harness takes the .hpp files of this folder.)
#pragma once

namespace bench {

inline const char* zanSpelling(const Case& c) {
  return respell(c, {{"hypot", "Sqrt(a*a + b*b)"},
                     {"trig_pow", "Sin(a)*Cos(b) + a^2"},
                     {"logic", "(a > b) And (c < 3)"},
                     {"and3", "(a > b) And (b < c) And (c < 3)"},
                     {"str_eq", "(s1 + s2) = 'helloworld'"},
                     {"pred", "((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 1.5) Or (c < 2))"}});
}

}  // namespace bench
