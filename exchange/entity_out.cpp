// TJGdata: entity lines. Each operation writes the geometry of one entity and silently drops an
// entity the host would find degenerate; attributes are written before it by the attribute lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "exchange/output_line.h"
#include "util/MyFunc.h"
#include "util/correct_math.h"

namespace quorrin {

namespace {

using detail::kTolerance;
using detail::LineBuilder;
using detail::SamePoint;

bool IsZero(double v) { return std::fabs(v) <= kTolerance; }
// A radius counts only when it is greater than the tolerance (a NaN never does).
bool IsPresent(double r) { return r > kTolerance; }
bool IsZeroVector(double x, double y) { return IsZero(x) && IsZero(y); }

std::u16string_view TextKeyword(int32_t no) {
  static constexpr std::u16string_view kKeywords[10] = {u"ch", u"cv", u"cs", u"cr", u"co",
                                                        u"cp", u"ct", u"ck", u"cz", u"c2"};
  return (no >= 1 && no <= 9) ? kKeywords[no] : kKeywords[0];
}

// The text follows an opening double quote and is never closed: the reader takes the whole rest of
// the line, blanks and further quotes included, as the text.
void SendTextLine(TJGdata& d, std::u16string_view keyword, double x1, double y1, double x2, double y2,
                  std::u16string_view text) {
  LineBuilder(keyword, 4, 2 + text.size()).Real(x1).Real(y1).Real(x2).Real(y2).Text(u" \"").Text(text).SendTo(d);
}

}  // namespace

// The length rounded half up to a multiple of the tolerance, so that a length that is whole up to
// floating-point noise reads as whole. A line so long that the sum of squares or the quotient
// overflows keeps its plain length rather than turning into an infinity (which would read as 0).
std::u16string detail::DimensionLengthText(double x1, double y1, double x2, double y2) {
  double length = PointDistance(x1, y1, x2, y2);
  if (!std::isfinite(length)) length = CrHypot(x2 - x1, y2 - y1);
  const double q = length / kTolerance + 0.5;
  if (!std::isfinite(q)) return FloatToText(length);
  return FloatToText(std::trunc(q) * kTolerance);
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (SamePoint(x1, y1, x2, y2)) return;
  LineBuilder(u"", 4).Real(x1).Real(y1).Real(x2).Real(y2).SendTo(*this);
}

void TJGdata::S_PLineStart() { SendMem(std::u16string(u"pl")); }

void TJGdata::S_PLineEnd() { SendMem(std::u16string(u"#")); }

void TJGdata::S_PLine() {
  const int32_t n = std::min(t_PLineN, static_cast<int32_t>(t_PLine.size()));
  if (n <= 0) return;
  if (n == 1) {
    const TJwwPLine& p = t_PLine[0];
    S_Line(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  S_PLineStart();
  for (int32_t i = 0; i < n; ++i) {
    const TJwwPLine& p = t_PLine[static_cast<std::size_t>(i)];
    S_Line(p.x1, p.y1, p.x2, p.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  ++t_PLineN;
  t_PLine.resize(static_cast<std::size_t>(t_PLineN));
  t_PLine.back() = TJwwPLine{px1, py1, px2, py2};
}

void TJGdata::S_Ten(double x, double y) { LineBuilder(u"pt", 2).Real(x).Real(y).SendTo(*this); }

void TJGdata::S_Mark(double x, double y, double bai, double ang, int32_t cod) {
  if (cod < -7 || cod > 11) cod = -3;
  if (IsZero(bai)) bai = 1.0;
  LineBuilder(u"pt", 5).Real(x).Real(y).Real(bai).Real(ang).Int(cod).SendTo(*this);
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!IsPresent(r)) return;
  LineBuilder(u"ci", 3).Real(x).Real(y).Real(r).SendTo(*this);
}

// The arc writes its two angles before the ratio h and ka; the circular solids write h and ka first.
// Both orders belong to the file format.
void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!IsPresent(r) || !(std::fabs(h) > kTolerance)) return;
  LineBuilder(u"ci", 7).Real(x).Real(y).Real(r).Real(sa).Real(ea).Real(h).Real(ka).SendTo(*this);
}

void detail::SendTextEntityLine(TJGdata& d, int32_t no, double x1, double y1, double x2, double y2,
                                std::u16string_view text) {
  SendTextLine(d, TextKeyword(no), x1, y1, x2, y2, text);
}

// A new text needs a direction and something to show; a stored one is re-emitted without these
// filters (reemit.cpp).
void TJGdata::S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  if (IsZeroVector(x2, y2)) return;
  if (detail::IsBlankText(m)) return;
  detail::SendTextEntityLine(*this, no, x1, y1, x2, y2, m);
}

// The host recognises "msg", a plain line and a "cs" text together as one dimension. A blank text
// would leave the dimension unlabelled, so it carries the line's length instead.
void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
                    const std::u16string& m) {
  if (SamePoint(lx1, ly1, lx2, ly2)) return;
  if (IsZeroVector(tx2, ty2)) return;
  SendMem(std::u16string(u"msg"));
  LineBuilder(u"", 4).Real(lx1).Real(ly1).Real(lx2).Real(ly2).SendTo(*this);
  if (detail::IsBlankText(m)) {
    SendTextLine(*this, u"cs", tx1, ty1, tx2, ty2, detail::DimensionLengthText(lx1, ly1, lx2, ly2));
  } else {
    SendTextLine(*this, u"cs", tx1, ty1, tx2, ty2, m);
  }
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (SamePoint(x1, y1, x2, y2)) return;
  LineBuilder(u"sl", 4).Real(x1).Real(y1).Real(x2).Real(y2).SendTo(*this);
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (SamePoint(x1, y1, x2, y2) || SamePoint(x2, y2, x3, y3) || SamePoint(x3, y3, x1, y1)) return;
  LineBuilder(u"sl", 6).Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3).SendTo(*this);
}

// A four-point solid with two coinciding neighbouring corners is a triangle; one whose opposite
// corners coincide has no area and is dropped.
void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  if (SamePoint(x2, y2, x1, y1)) return S_Solid3(x1, y1, x3, y3, x4, y4);
  if (SamePoint(x3, y3, x1, y1)) return;
  if (SamePoint(x4, y4, x1, y1)) return S_Solid3(x1, y1, x2, y2, x3, y3);
  if (SamePoint(x3, y3, x2, y2)) return S_Solid3(x1, y1, x2, y2, x4, y4);
  if (SamePoint(x4, y4, x2, y2)) return;
  if (SamePoint(x4, y4, x3, y3)) return S_Solid3(x1, y1, x2, y2, x3, y3);
  LineBuilder(u"sl", 8).Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3).Real(x4).Real(y4).SendTo(*this);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod) {
  if (!IsPresent(r) || !(std::fabs(h) > kTolerance)) return;
  if (cod != -1 && cod != 0 && cod != 5 && cod != 100) return;
  LineBuilder(u"sc", 8).Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Int(cod).SendTo(*this);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int32_t cod) {
  if (!IsPresent(r) || !(std::fabs(h) > kTolerance)) return;
  if (cod != 0 && cod != 100) return;
  LineBuilder(u"se", 8).Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Int(cod).SendTo(*this);
}

namespace {
// A ring needs an inner radius that is present and clearly smaller than the outer one.
bool IsRing(double r, double h, double ri) {
  return r > kTolerance && ri > kTolerance && ri < r - kTolerance && std::fabs(h) > kTolerance;
}
}  // namespace

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  if (!IsRing(r, h, ri)) return;
  LineBuilder(u"so", 8).Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Real(ri).SendTo(*this);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  if (!IsRing(r, h, ri)) return;
  LineBuilder(u"sg", 8).Real(x).Real(y).Real(r).Real(h).Real(ka).Real(sa).Real(da).Real(ri).SendTo(*this);
}

}  // namespace quorrin
