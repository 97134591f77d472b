// A text's box as the host measures and draws it, worked out here from the host's rules alone so
// that a test compares the flip's result with something it did not compute itself.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace quorrin::testing_support {

// The span the host measures for a text, in paper mm: a full-width character takes w + d, a
// half-width one (one byte in the host's code page) half of that, and the gap after the last
// character is not drawn.
inline double HostSpan(std::u16string_view s, double w, double d) {
  double span = 0, last = 0;
  for (char16_t c : s) {
    last = (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 0.5 : 1.0;
    span += last * (w + d);
  }
  return span - last * d;
}

// The lower-left corner of a text's box, and the box's larger side to compare corners against.
struct HostBox {
  double x, y, size;
};

// The box of a text whose base-point code names (px, py): it runs length along (dx, dy) and height
// across, rising along (dx, dy) turned a quarter counter-clockwise, both in the coordinates' unit.
inline HostBox HostBoxOf(int32_t code, double px, double py, double dx, double dy, double length, double height) {
  const double norm = std::hypot(dx, dy);
  const double ux = dx / norm, uy = dy / norm;
  const double along = (code % 3) / 2.0 * length, up = (code / 3) / 2.0 * height;
  return {px - along * ux + up * uy, py - along * uy - up * ux, std::max(length, height)};
}

}  // namespace quorrin::testing_support
