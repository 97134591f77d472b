// The box of a text as the host draws it: the one place that says how long a text is, how high, at
// which angle and in which unit. The flip, quorrin-flip and the library's C interface all take a
// text's box from here.
#pragma once

#include <cstdint>

#include "exchange/JwwGaibu.h"

namespace quorrin {

// A text's box in the unit of its coordinates. It runs span along the text's direction (angle,
// counter-clockwise from the x axis, as VectorAngle gives it) and height across it, turned a
// quarter counter-clockwise. Both carry their signs: a negative width or height (a text the current
// host draws mirrored) runs the box the other way from the point that base-point code 0 names.
struct TextBox {
  double angle = 0;
  double span = 0;
  double height = 0;
  bool hostLength = false;  // span is the length of the host's direction vector, not the model's
  // The sine and cosine of angle, as TextBoxOf sets them: taken once for every point of the box.
  double sine = 0;
  double cosine = 1;
};

// Where a text's length comes from.
enum class SpanRule : int32_t {
  // The model: TextSpan of the characters (the host's count) times the coordinate scale.
  Model = 0,
  // For a file the host wrote: where the direction vector's length differs from the model's span by
  // more than rounding (1e-9 relative), the vector's length is the span. The host writes a text's
  // direction as its end point minus its start point, so that length is the host's own measure,
  // whatever its reason (special-character sequences, a font's proportional spacing, rules the model
  // does not know). A zero vector keeps the model.
  HostWhereItDiffers = 1,
};

// The factor from a text's sizes (paper mm) to the unit of its coordinates. With "bz" the host
// writes coordinates in paper mm too (1); without it, in drawing units: paper mm times the scale
// of the text's layer group from "hs" (1 for a group outside 0..15 or a scale that is not a finite
// number above 0).
double TextCoordinateScale(const TJGdata& jg, const TJwwEntText& t);

// The box of t, whose sizes (paper mm) times scale give the coordinates' unit (TextCoordinateScale).
TextBox TextBoxOf(const TJwwEntText& t, double scale, SpanRule rule = SpanRule::Model);

// The same with the scale of t's layer group in jg (TextCoordinateScale).
TextBox TextBoxOf(const TJGdata& jg, const TJwwEntText& t, SpanRule rule = SpanRule::Model);

// The point that base-point code names on t's box, when t's insertion point (x1, y1) is the point
// its own code names; codes outside 0..8 name the point of code 0.
void TextBoxPoint(const TJwwEntText& t, const TextBox& box, int32_t code, double& x, double& y);

// The box's four corners, counter-clockwise from the point code 0 names: codes 0, 2, 8 and 6.
void TextBoxCorners(const TJwwEntText& t, const TextBox& box, double xs[4], double ys[4]);

}  // namespace quorrin
