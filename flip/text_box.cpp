// A text's box. u is the unit vector of the text's direction (x2, y2), n is u turned a quarter
// counter-clockwise, L the span along u and H the character height along n, both in the unit of the
// coordinates. Base-point code c names P0 + (c mod 3)/2 * L * u + (c div 3)/2 * H * n, where P0 is
// the point code 0 names (the lower-left corner of an unmirrored text).
//
// The sizes count with their signs, as the current host counts them: it draws a text whose width or
// height is negative mirrored, and its mirrored copy negates the width together with the gap, so the
// plain signed span, TextSpan(st, w, d), is the unmirrored span turned round. A negative height runs
// the box the other way across the baseline.
#include "flip/text_box.h"

#include <cmath>

#include "util/MyFunc.h"
#include "util/correct_math.h"

namespace quorrin {

namespace {

// Offset of the point named by code from P0, in the text's own axes (first along u, second along
// n). Codes outside 0..8 sit at (0, 0).
void BoxOffset(int32_t code, double span, double height, double& ox, double& oy) {
  ox = 0;
  oy = 0;
  if (code < 0 || code > 8) return;
  switch (code % 3) {
    case 1: ox = span / 2; break;
    case 2: ox = span; break;
    default: break;
  }
  switch (code / 3) {
    case 1: oy = height / 2; break;
    case 2: oy = height; break;
    default: break;
  }
}

// Whether two lengths in the coordinates' unit differ by more than the host's rounding: the host
// writes 15 significant digits, so its own vector and our sum of the same sizes agree far within
// 1e-9 of the larger.
bool DiffersBeyondRounding(double a, double b) {
  return std::fabs(a - b) > 1e-9 * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace

double TextCoordinateScale(const TJGdata& jg, const TJwwEntText& t) {
  if (jg.Zusun) return 1;
  const int32_t group = t.att.LGrp;
  if (group < 0 || group >= static_cast<int32_t>(jg.LGrpScale.size())) return 1;
  const double scale = jg.LGrpScale[static_cast<std::size_t>(group)];
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

TextBox TextBoxOf(const TJwwEntText& t, double scale, SpanRule rule) {
  TextBox box;
  box.angle = VectorAngle(t.x2, t.y2);
  CrSinCos(box.angle, box.sine, box.cosine);
  // Multiplying by a scale of 1 is exact, so files with "bz" keep their bytes.
  box.span = TextSpan(t.st, t.mw, t.md) * scale;
  box.height = t.mh * scale;
  if (rule == SpanRule::HostWhereItDiffers) {
    const double vector = CrHypot(t.x2, t.y2);
    if (vector > 0 && std::isfinite(vector) && DiffersBeyondRounding(vector, std::fabs(box.span))) {
      box.span = box.span < 0 ? -vector : vector;
      box.hostLength = true;
    }
  }
  return box;
}

TextBox TextBoxOf(const TJGdata& jg, const TJwwEntText& t, SpanRule rule) {
  return TextBoxOf(t, TextCoordinateScale(jg, t), rule);
}

void TextBoxPoint(const TJwwEntText& t, const TextBox& box, int32_t code, double& x, double& y) {
  double ox = 0, oy = 0;
  BoxOffset(t.cc, box.span, box.height, ox, oy);
  double rx = 0, ry = 0;
  RotatePoint(-ox, -oy, 0, 0, box.sine, box.cosine, rx, ry);
  // The corner is kept as a Double before the new offset is added: every front end must round at
  // the same two steps, or their outputs would differ in the last digit.
  const double cornerX = t.x1 + rx;
  const double cornerY = t.y1 + ry;

  double nx = 0, ny = 0;
  BoxOffset(code, box.span, box.height, nx, ny);
  double qx = 0, qy = 0;
  RotatePoint(nx, ny, 0, 0, box.sine, box.cosine, qx, qy);
  x = qx + cornerX;
  y = qy + cornerY;
}

void TextBoxCorners(const TJwwEntText& t, const TextBox& box, double xs[4], double ys[4]) {
  static constexpr int32_t kCorners[4] = {0, 2, 8, 6};
  for (int i = 0; i < 4; ++i) TextBoxPoint(t, box, kCorners[i], xs[i], ys[i]);
}

}  // namespace quorrin
