// The Double nearest to a decimal number, decided exactly with integers: the last step of reading a
// real number that is not short enough to be read with one rounding.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorrin::detail {

// The Double nearest to digits × 10^exp10 (ties to the even significand), found from candidate, a
// positive finite Double close to it: each exact comparison with the point halfway to a neighbour
// moves it by one unit in the last place until it is the nearest. digits: ASCII decimal digits,
// at least one not 0. May return +infinity when the value rounds beyond the largest Double.
double NearestDouble(std::string_view digits, int64_t exp10, double candidate);

}  // namespace quorrin::detail
