// The text base-point flip. A text's box runs along its direction vector; the base-point code names
// one of nine points of that box. Moving the base point swaps the code and moves the insertion point
// by the difference of the two box offsets, turned into the text's direction, so the characters stay.
//
// The box: u is the direction of (x2, y2), n is u turned a quarter counter-clockwise, L the span
// along u and H the character height along n (both times the coordinate scale). Code c names
// P0 + (c mod 3)/2 * L * u + (c div 3)/2 * H * n, where P0 is the point code 0 names. The sizes count
// with their signs: since 10.03 the host lets a text's width or height be negative and draws such a
// text mirrored, and its mirrored copy and move hand texts over that way ("cn0 -8 8 1 2"). A negative
// width runs the box from P0 the other way along the baseline: L = -TextSpan(st, |w|, d), the usual
// span of the unmirrored text with the gap as given. A negative height runs it the other way across
// the baseline: H = h. With no negative size the numbers are the ones an unmirrored text always had.
#include "flip/flip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "util/MyFunc.h"

namespace quorrin {

namespace {

// Offset of the point named by code from P0 (the box's lower-left corner unless the text is
// mirrored), in the text's own axes (first along u, second along n); span and height carry their
// signs. Codes outside 0..8 sit at (0, 0).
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

// L of the box model above, before scaling. TextSpan takes a width of the usual sign: handed a
// negative one with a positive gap it would add gaps to a negative length and come out short, so a
// mirrored text's span is the unmirrored span turned round.
double SignedSpan(const TJwwEntText& t) {
  return t.mw < 0 ? -TextSpan(t.st, -t.mw, t.md) : TextSpan(t.st, t.mw, t.md);
}

// The host's state value of a group or layer: the ones digit says shown, the tens digit editable
// (1), protected (2) and fixed (4), so protection is bit 2 of the tens digit: 2, 3, 6 or 7.
bool ProtectedState(int32_t state) { return state >= 0 && (((state / 10) % 10) & 2) != 0; }

template <class NewCode>
int32_t MoveAll(TJGdata& jg, NewCode newCode, const std::function<void(int32_t, int32_t)>& onText) {
  int32_t changed = 0;
  const int32_t count = jg.EntTextN;
  for (int32_t i = 0; i < count; ++i) {
    if (onText) onText(i + 1, count);
    TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
    if (IsProtected(jg, t.att)) continue;
    if (MoveTextBasePoint(t, newCode(t.cc), TextCoordinateScale(jg, t))) ++changed;
  }
  return changed;
}

}  // namespace

int32_t FlippedCode(int32_t code, int32_t stp) {
  if (code < 0 || code > 8) return code;
  const int32_t column = code % 3;
  const int32_t row = code / 3;
  switch (stp) {
    case 0: return row * 3 + (2 - column);
    case 1: return (2 - row) * 3 + column;
    case 2: return 8 - code;
    default: return code;
  }
}

bool IsProtected(const TJGdata& jg, const TJwwEntAttr& att) {
  if (att.LGrp < 0 || att.LGrp > 15 || att.Lay < 0 || att.Lay > 15) return false;
  const auto group = static_cast<std::size_t>(att.LGrp);
  const std::size_t layer = group * 16 + static_cast<std::size_t>(att.Lay);
  return (group < jg.LGrpStat.size() && ProtectedState(jg.LGrpStat[group])) ||
         (layer < jg.LayStat.size() && ProtectedState(jg.LayStat[layer]));
}

double TextCoordinateScale(const TJGdata& jg, const TJwwEntText& t) {
  if (jg.Zusun) return 1;
  const int32_t group = t.att.LGrp;
  if (group < 0 || group >= static_cast<int32_t>(jg.LGrpScale.size())) return 1;
  const double scale = jg.LGrpScale[static_cast<std::size_t>(group)];
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

bool MoveTextBasePoint(TJwwEntText& t, int32_t newCode, double scale) {
  if (newCode == t.cc || newCode < 0 || newCode > 8) return false;
  const double angle = VectorAngle(t.x2, t.y2);
  // Multiplying by a scale of 1 is exact, so files with "bz" keep their bytes.
  const double span = SignedSpan(t) * scale;
  const double height = t.mh * scale;

  double ox = 0, oy = 0;
  BoxOffset(t.cc, span, height, ox, oy);
  double rx = 0, ry = 0;
  RotatePoint(-ox, -oy, 0, 0, angle, rx, ry);
  // The corner is kept as a Double before the new offset is added: both front ends must round at
  // the same two steps, or their outputs would differ in the last digit.
  const double cornerX = t.x1 + rx;
  const double cornerY = t.y1 + ry;

  double nx = 0, ny = 0;
  BoxOffset(newCode, span, height, nx, ny);
  double qx = 0, qy = 0;
  RotatePoint(nx, ny, 0, 0, angle, qx, qy);
  t.x1 = qx + cornerX;
  t.y1 = qy + cornerY;
  t.cc = newCode;
  return true;
}

bool FlipTextBasePoint(TJwwEntText& t, int32_t stp, double scale) {
  return MoveTextBasePoint(t, FlippedCode(t.cc, stp), scale);
}

int32_t FlipAllTexts(TJGdata& jg, int32_t stp, const std::function<void(int32_t, int32_t)>& onText) {
  return MoveAll(jg, [stp](int32_t code) { return FlippedCode(code, stp); }, onText);
}

int32_t SetAllTexts(TJGdata& jg, int32_t newCode, const std::function<void(int32_t, int32_t)>& onText) {
  return MoveAll(jg, [newCode](int32_t) { return newCode; }, onText);
}

int32_t ProtectedTextCount(const TJGdata& jg) {
  int32_t count = 0;
  for (int32_t i = 0; i < jg.EntTextN; ++i)
    if (IsProtected(jg, jg.EntText[static_cast<std::size_t>(i)].att)) ++count;
  return count;
}

void EmitFlippedSelection(TJGdata& jg) {
  // Re-emission skips an entry of no kind. Most files name no protected state: they need no walk.
  const bool anyProtected = std::any_of(jg.LGrpStat.begin(), jg.LGrpStat.end(), ProtectedState) ||
                            std::any_of(jg.LayStat.begin(), jg.LayStat.end(), ProtectedState);
  for (int32_t k = 0; anyProtected && k < jg.EntN; ++k) {
    const TJwwEntAttr* att = jg.EntryAttr(k);
    if (att != nullptr && IsProtected(jg, *att)) jg.EntNo[static_cast<std::size_t>(k)].yn = 0;
  }
  jg.SendMem(u"hd");
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

}  // namespace quorrin
