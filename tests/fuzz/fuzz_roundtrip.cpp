// The whole path of OK: arbitrary bytes as the host's exchange file -> read -> flip -> re-emit ->
// encode; the output is then read back as the host would read it and checked against the flipped
// container. The operation comes from the input's last byte: one of the three flips or setting one
// of the nine base points. Before any output, every text the operation moved must still occupy the
// same box (checked with the text's own direction and the span and height the host measures).
//
// The oracle. Output is lossy by design, so the re-read container is not compared with the flipped
// one field by field; instead each stored entity is mapped to what the output must make of it:
//  - dropped: block insertions, and the degenerate entities that the entity operations leave out
//    (coinciding points, radii at most 1e-10, |h| at most 1e-10, circular solids with codes outside
//    their sets, rings whose inner radius is not inside; never a text: every text the host handed
//    over goes back, blank or without direction, since "hd" deletes the original),
//    decided here from the flipped values with the output's own tolerance of 1e-10;
//  - changed as documented: a four-point solid loses a corner that coincides with another, a mark's
//    code outside -7..11 becomes -3 and a scale of at most 1e-10 becomes 1, a dimension with a blank
//    text carries its length, an empty font or "<>" becomes the drawing's current font, and a
//    solid whose corners coincide once written with 15 digits is collapsed again by the reader;
//  - kept: everything else, in the same order, with its geometry rounded to 15 significant digits
//    (a value whose rounding overflows, or that the flip made non-finite, reads back as 0).
// What must survive is then compared: kinds and order, geometry (to 15 digits), texts, text kinds and
// base-point codes, layer groups and layers, colours and line types of the kinds that write them,
// free-size text styles, widths (when the input had a width line) and flag bits (not for dimensions:
// the reader gives a dimension's flags to its line). Indicated points, text styles 1..10 (whose sizes
// live in header lines that output never writes) and solid colours under another colour number are
// not carried by the output and are not compared.
//
// Two further checks need no model: the output read back and written again reads back to exactly the
// same entities (a fixed point after one pass), and when the output can be written in the ANSI code
// page, those bytes read back to the same entities as the UTF-8 ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "flip/flip.h"
#include "flip/job.h"
#include "entity_compare.h"
#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"
#include "util/correct_math.h"

namespace {

using namespace quorrin;

constexpr double kTol = 1e-10;
constexpr double kDigits15 = 2e-14;  // relative room for 15-digit rounding plus one flip step

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "roundtrip: %s\n", what.c_str());
  std::abort();
}
void Require(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

// A value as it comes back from the file: printf's 15 significant digits read by strtod; a value
// that is not finite is written as 0, and a rounding beyond the largest Double reads as 0.
double Round15(double v) {
  if (!std::isfinite(v)) return 0;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  const double r = std::strtod(buf, nullptr);
  return std::isfinite(r) ? r : 0;
}

bool Coincide(double xa, double ya, double xb, double yb) { return std::fabs(xb - xa) < kTol && std::fabs(yb - ya) < kTol; }
bool Same12(double xa, double ya, double xb, double yb) { return std::fabs(xa - xb) <= 1e-12 && std::fabs(ya - yb) <= 1e-12; }
bool Blank(const std::u16string& s) { return StripBlanks(s).empty(); }

// UTF-8 output turns a lone surrogate into U+FFFD.
std::u16string AsWritten(const std::u16string& s) {
  std::u16string out = s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t c = out[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out[i] = 0xFFFD;
    }
  }
  return out;
}

int32_t WrittenAttr(int32_t a) { return (a & 7) | ((a & 16) ? 16 : (a & 8)); }
int32_t WrittenWid(int32_t w) { return w < 0 || w > 30000 ? 0 : w; }

// What the re-read container must hold for one stored entity.
struct Expected {
  int32_t kind = 0;
  std::vector<double> xy;  // geometry in the order of the record's fields, already rounded
  const TJwwEntAttr* att = nullptr;
  const TJwwEntText* text = nullptr;
  std::u16string st;
  int32_t code = 0;       // mark code, circular-solid code
  int32_t color = -1;     // solid colour value when the colour number is 10
};

// Applies the reader's collapse of "sl" lines (1e-12) to the rounded corner points of a written solid.
void CollapseSolid(std::vector<double> p, Expected& e) {
  const std::size_t n = p.size() / 2;
  auto P = [&](std::size_t i) { return std::pair<double, double>(p[2 * i], p[2 * i + 1]); };
  auto same = [&](std::size_t a, std::size_t b) { return Same12(P(a).first, P(a).second, P(b).first, P(b).second); };
  auto from = [&](std::initializer_list<std::size_t> idx) {
    std::vector<double> out;
    for (std::size_t i : idx) {
      out.push_back(P(i).first);
      out.push_back(P(i).second);
    }
    e.kind = idx.size() == 2 ? kEntSolid2 : idx.size() == 3 ? kEntSolid3 : kEntSolid4;
    e.xy = out;
  };
  if (n == 2) return from({0, 1});
  if (n == 3) {
    if (same(0, 1)) return from({0, 2});
    if (same(1, 2)) return from({0, 1});
    return from({0, 1, 2});
  }
  if (same(0, 1) && same(0, 2)) return from({0, 3});
  if (same(1, 2) && same(1, 3)) return from({0, 1});
  if (same(0, 1) && same(2, 3)) return from({0, 2});
  if (same(3, 0) || same(3, 1) || same(3, 2)) return from({0, 1, 2});
  if (same(2, 0) || same(2, 1)) return from({0, 1, 3});
  if (same(1, 0)) return from({0, 2, 3});
  return from({0, 1, 2, 3});
}

std::vector<double> Rounded(std::initializer_list<double> v) {
  std::vector<double> out;
  for (double x : v) out.push_back(Round15(x));
  return out;
}

// The written solid for three or four corners, after the output's own checks; false when dropped.
bool WrittenSolid3(double x1, double y1, double x2, double y2, double x3, double y3, Expected& e) {
  if (Coincide(x1, y1, x2, y2) || Coincide(x1, y1, x3, y3) || Coincide(x2, y2, x3, y3)) return false;
  CollapseSolid(Rounded({x1, y1, x2, y2, x3, y3}), e);
  return true;
}
bool WrittenSolid4(const TJwwEntSld4& s, Expected& e) {
  const double x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2, x3 = s.x3, y3 = s.y3, x4 = s.x4, y4 = s.y4;
  if (Coincide(x2, y2, x1, y1)) return WrittenSolid3(x1, y1, x3, y3, x4, y4, e);
  if (Coincide(x3, y3, x1, y1)) return false;
  if (Coincide(x4, y4, x1, y1)) return WrittenSolid3(x1, y1, x2, y2, x3, y3, e);
  if (Coincide(x3, y3, x2, y2)) return WrittenSolid3(x1, y1, x2, y2, x4, y4, e);
  if (Coincide(x4, y4, x2, y2)) return false;
  if (Coincide(x4, y4, x3, y3)) return WrittenSolid3(x1, y1, x2, y2, x3, y3, e);
  CollapseSolid(Rounded({x1, y1, x2, y2, x3, y3, x4, y4}), e);
  return true;
}

bool SolidColour(const TJwwEntAttr& att, int32_t color, Expected& e) {
  if (att.Col == 10) e.color = color < 0 || color > 0xFFFFFF ? 0 : color;
  return true;
}

// The expectation for entry i of d's order list; false when the output drops the entity.
bool Expect(const TJGdata& d, int32_t i, Expected& e) {
  const int32_t k = d.EntNo[i].no;
  e.kind = d.EntNo[i].yn;
  switch (e.kind) {
    case kEntLine: {
      const TJwwEntLine& r = d.EntLine[k];
      e.att = &r.att;
      e.xy = Rounded({r.x1, r.y1, r.x2, r.y2});
      return !Coincide(r.x1, r.y1, r.x2, r.y2);
    }
    case kEntCircle: {
      const TJwwEntCircle& r = d.EntCirc[k];
      e.att = &r.att;
      e.xy = Rounded({r.cx, r.cy, r.cr});
      return r.cr > kTol;
    }
    case kEntArc: {
      const TJwwEntArc& r = d.EntArc[k];
      e.att = &r.att;
      e.xy = Rounded({r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka});
      return r.cr > kTol && std::fabs(r.he) > kTol;
    }
    case kEntText: {
      const TJwwEntText& r = d.EntText[k];
      e.att = &r.att;
      e.text = &r;
      e.xy = Rounded({r.x1, r.y1, r.x2, r.y2});
      e.st = AsWritten(r.st);
      return true;
    }
    case kEntPoint: {
      const TJwwEntPnt& r = d.EntPnt[k];
      e.att = &r.att;
      e.xy = Rounded({r.px, r.py});
      return true;
    }
    case kEntMark: {
      const TJwwEntMark& r = d.EntMark[k];
      e.att = &r.att;
      e.xy = Rounded({r.px, r.py, std::fabs(r.bai) <= kTol ? 1.0 : r.bai, r.ang});
      e.code = r.cod < -7 || r.cod > 11 ? -3 : r.cod;
      return true;
    }
    case kEntDim: {
      const TJwwEntDim& r = d.EntDim[k];
      e.att = &r.att;
      e.text = &r.txt;
      e.xy = Rounded({r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2});
      if (Coincide(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2)) return false;
      if (std::fabs(r.txt.x2) <= kTol && std::fabs(r.txt.y2) <= kTol) return false;
      if (Blank(r.txt.st)) {
        // The length, rounded to a multiple of 1e-10, in the file's number form.
        const double len = CrHypot(r.lin.x2 - r.lin.x1, r.lin.y2 - r.lin.y1);
        const double q = len / kTol + 0.5;
        e.st.clear();
        e.code = 1;  // marks "text is a number": compared by value below
        e.xy.push_back(Round15(std::isfinite(q) ? std::trunc(q) * kTol : len));
      } else {
        e.st = AsWritten(r.txt.st);
      }
      return true;
    }
    case kEntBlock:
      return false;
    case kEntSolid2: {
      const TJwwEntSld2& r = d.EntSld2[k];
      e.att = &r.att;
      if (Coincide(r.x1, r.y1, r.x2, r.y2)) return false;
      CollapseSolid(Rounded({r.x1, r.y1, r.x2, r.y2}), e);
      return SolidColour(r.att, r.Color, e);
    }
    case kEntSolid3: {
      const TJwwEntSld3& r = d.EntSld3[k];
      e.att = &r.att;
      return WrittenSolid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, e) && SolidColour(r.att, r.Color, e);
    }
    case kEntSolid4: {
      const TJwwEntSld4& r = d.EntSld4[k];
      e.att = &r.att;
      return WrittenSolid4(r, e) && SolidColour(r.att, r.Color, e);
    }
    case kEntSolidC:
    case kEntSolidE: {
      const TJwwEntSldC& r = e.kind == kEntSolidC ? d.EntSldC[k] : d.EntSldE[k];
      e.att = &r.att;
      e.xy = Rounded({r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da});
      e.code = r.fl;
      const bool codeOk = e.kind == kEntSolidC ? (r.fl == -1 || r.fl == 0 || r.fl == 5 || r.fl == 100) : (r.fl == 0 || r.fl == 100);
      return r.cr > kTol && std::fabs(r.he) > kTol && codeOk && SolidColour(r.att, r.Color, e);
    }
    case kEntSolidO:
    case kEntSolidG: {
      const TJwwEntSldD& r = e.kind == kEntSolidO ? d.EntSldO[k] : d.EntSldG[k];
      e.att = &r.att;
      e.xy = Rounded({r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri});
      return r.cr > kTol && r.ri > kTol && r.ri < r.cr - kTol && std::fabs(r.he) > kTol && SolidColour(r.att, r.Color, e);
    }
    default:
      Fail("order list holds kind " + std::to_string(e.kind));
  }
}

// The fields of the re-read record at entry j of b, in the order Expect lists them.
std::vector<double> Geometry(const TJGdata& b, int32_t j, const TJwwEntAttr*& att, int32_t& code, int32_t& color,
                             const TJwwEntText*& text) {
  const int32_t k = b.EntNo[j].no;
  att = nullptr;
  text = nullptr;
  code = 0;
  color = -1;
  switch (b.EntNo[j].yn) {
    case kEntLine: { const auto& r = b.EntLine[k]; att = &r.att; return {r.x1, r.y1, r.x2, r.y2}; }
    case kEntCircle: { const auto& r = b.EntCirc[k]; att = &r.att; return {r.cx, r.cy, r.cr}; }
    case kEntArc: { const auto& r = b.EntArc[k]; att = &r.att; return {r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka}; }
    case kEntText: { const auto& r = b.EntText[k]; att = &r.att; text = &r; return {r.x1, r.y1, r.x2, r.y2}; }
    case kEntPoint: { const auto& r = b.EntPnt[k]; att = &r.att; return {r.px, r.py}; }
    case kEntMark: { const auto& r = b.EntMark[k]; att = &r.att; code = r.cod; return {r.px, r.py, r.bai, r.ang}; }
    case kEntDim: {
      const auto& r = b.EntDim[k];
      att = &r.att;
      text = &r.txt;
      return {r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2};
    }
    case kEntSolid2: { const auto& r = b.EntSld2[k]; att = &r.att; color = r.Color; return {r.x1, r.y1, r.x2, r.y2}; }
    case kEntSolid3: { const auto& r = b.EntSld3[k]; att = &r.att; color = r.Color; return {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3}; }
    case kEntSolid4: {
      const auto& r = b.EntSld4[k];
      att = &r.att;
      color = r.Color;
      return {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4};
    }
    case kEntSolidC: case kEntSolidE: {
      const auto& r = b.EntNo[j].yn == kEntSolidC ? b.EntSldC[k] : b.EntSldE[k];
      att = &r.att; code = r.fl; color = r.Color;
      return {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da};
    }
    case kEntSolidO: case kEntSolidG: {
      const auto& r = b.EntNo[j].yn == kEntSolidO ? b.EntSldO[k] : b.EntSldG[k];
      att = &r.att; color = r.Color;
      return {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri};
    }
    default:
      Fail("re-read order list holds kind " + std::to_string(b.EntNo[j].yn));
  }
}

bool Near(double want, double got) {
  if (want == got) return true;
  return std::fabs(want - got) <= kDigits15 * std::fmax(std::fabs(want), std::fabs(got));
}

// The host marks a protected group or layer with a tens digit of 2, 3, 6 or 7 in its state.
bool ProtectedByState(const TJGdata& d, const TJwwEntAttr& att) {
  if (att.LGrp < 0 || att.LGrp > 15 || att.Lay < 0 || att.Lay > 15) return false;
  const auto marked = [](int32_t state) {
    const int32_t tens = state < 0 ? 0 : state / 10 % 10;
    return tens == 2 || tens == 3 || tens == 6 || tens == 7;
  };
  return marked(d.LGrpStat[att.LGrp]) || marked(d.LayStat[att.LGrp * 16 + att.Lay]);
}

// a is the container before output: its entities on protected groups or layers must be left out.
void CompareWithFlipped(const TJGdata& a, const TJGdata& b) {
  int32_t j = 0;
  for (int32_t i = 0; i < a.EntN; ++i) {
    Expected e;
    if (!Expect(a, i, e) || ProtectedByState(a, *e.att)) continue;
    const std::string at = "entry " + std::to_string(i) + " (kind " + std::to_string(a.EntNo[i].yn) + ")";
    Require(j < b.EntN, at + ": missing from the output");
    Require(b.EntNo[j].yn == e.kind, at + ": read back as kind " + std::to_string(b.EntNo[j].yn));
    const TJwwEntAttr* att;
    const TJwwEntText* text;
    int32_t code, color;
    std::vector<double> got = Geometry(b, j, att, code, color, text);
    if (e.kind == kEntDim && e.code == 1) got.push_back(TextToFloat(text->st));
    Require(got.size() == e.xy.size(), at + ": field count");
    // Both sides are correctly rounded to 15 digits, so geometry must agree exactly; only a
    // dimension's length, computed by another formula, gets one tolerance step of room.
    for (std::size_t f = 0; f < got.size(); ++f) {
      const bool length = e.kind == kEntDim && e.code == 1 && f + 1 == got.size();
      const bool ok = length ? std::fabs(e.xy[f] - got[f]) <= kTol + kDigits15 * std::fabs(e.xy[f]) : e.xy[f] == got[f];
      char msg[96];
      std::snprintf(msg, sizeof msg, ": value %zu %.17g != %.17g", f, e.xy[f], got[f]);
      Require(ok, at + msg);
    }
    Require(att->LGrp == e.att->LGrp && att->Lay == e.att->Lay, at + ": layer");
    if (e.kind == kEntMark || e.kind == kEntSolidC || e.kind == kEntSolidE) Require(code == e.code, at + ": code");
    if (e.color >= 0) Require(color == e.color, at + ": solid colour");
    if (e.kind != kEntDim) Require(att->Attr == WrittenAttr(e.att->Attr), at + ": flags");
    if (e.kind <= kEntArc || e.kind >= kEntSolid2) Require(att->Col == e.att->Col, at + ": colour");
    if (e.kind <= kEntArc) Require(att->Ltp == e.att->Ltp, at + ": line type");
    if (a.WidF && (e.kind <= kEntArc || e.kind == kEntPoint || e.kind == kEntMark || e.kind == kEntSolid2 || e.kind == kEntSolidE))
      Require(att->Wid == WrittenWid(e.att->Wid), at + ": width");
    if (e.kind == kEntPoint || e.kind == kEntMark) Require(att->Col == e.att->Col, at + ": point colour");
    if (e.text) {
      if (e.kind == kEntText) {
        Require(text->st == e.st, at + ": text");
        Require(text->no == e.text->no, at + ": text kind");
      } else if (e.code != 1) {
        Require(text->st == e.st, at + ": dimension text");
      }
      Require(text->cc == e.text->cc, at + ": base point");
      const std::u16string font = e.text->fo.empty() || e.text->fo == u"<>" ? a.CurFont : e.text->fo;
      Require(text->fo == AsWritten(font), at + ": font");
      if (e.text->cn >= 1 && e.text->cn <= 10) Require(text->cn == e.text->cn, at + ": style");
      if (e.text->cn == 0) {
        Require(text->cn == 0, at + ": free style");
        Require(Near(Round15(e.text->mw), text->mw) && Near(Round15(e.text->mh), text->mh) &&
                    Near(Round15(e.text->md), text->md),
                at + ": free style sizes");
        Require(text->att.Col == e.text->att.Col, at + ": free style colour");
      }
    }
    ++j;
  }
  Require(j == b.EntN, "the output holds " + std::to_string(b.EntN - j) + " entities more than expected");
}

// Runs the output side over d (already read, possibly flipped) and encodes the buffer.
bool Emit(TJGdata& d, platform::SaveEncoding enc, std::string& bytes) {
  d.S_Init();
  EmitSelection(d);
  return platform::EncodeLines(d.t_Mem.View(static_cast<std::size_t>(d.t_MemN)), enc, bytes);
}

// Clears the attributes that the output does not write for a kind, so that what a record picked up
// from the lines around it when read back does not count: indicated points everywhere; line types of
// texts, points, marks and solids; widths of texts and of solids other than kinds 9 and 13; solid
// colour values under a colour number other than 10. Dimensions hand their flags to their line when
// read (the one-shot flags belong to the next line, which is the dimension's plain line), so flags of
// dimensions are not a fixed point either. An empty font (or "<>") stands for the drawing's current
// font, which output writes in its place; the current font of the output read back is its first font
// line, so the empty name is resolved here the same way.
void ClearUncarried(TJGdata& d) {
  auto common = [](TJwwEntAttr& a) { a.IPNo = 0; };
  auto font = [&](std::u16string& fo) {
    if (fo.empty() || fo == u"<>") fo = d.CurFont;
  };
  for (int32_t i = 0; i < d.EntTextN; ++i) font(d.EntText[i].fo);
  for (int32_t i = 0; i < d.EntDimN; ++i) font(d.EntDim[i].txt.fo);
  for (int32_t i = 0; i < d.EntLineN; ++i) common(d.EntLine[i].att);
  for (int32_t i = 0; i < d.EntCircN; ++i) common(d.EntCirc[i].att);
  for (int32_t i = 0; i < d.EntArcN; ++i) common(d.EntArc[i].att);
  for (int32_t i = 0; i < d.EntTextN; ++i) {
    TJwwEntAttr& a = d.EntText[i].att;
    common(a);
    a.Ltp = a.Wid = 0;
  }
  for (int32_t i = 0; i < d.EntPntN; ++i) common(d.EntPnt[i].att), d.EntPnt[i].att.Ltp = 0;
  for (int32_t i = 0; i < d.EntMarkN; ++i) common(d.EntMark[i].att), d.EntMark[i].att.Ltp = 0;
  for (int32_t i = 0; i < d.EntDimN; ++i) {
    TJwwEntDim& m = d.EntDim[i];
    m.att.IPNo = m.att.Col = m.att.Ltp = m.att.Wid = m.att.Attr = 0;
    m.lin.att.IPNo = m.lin.att.Attr = 0;
    m.txt.att.IPNo = m.txt.att.Ltp = m.txt.att.Wid = m.txt.att.Attr = 0;
  }
  auto solid = [&](TJwwEntAttr& a, int32_t& color, bool width) {
    common(a);
    a.Ltp = 0;
    if (!width) a.Wid = 0;
    if (a.Col != 10) color = 0;
  };
  for (int32_t i = 0; i < d.EntSld2N; ++i) solid(d.EntSld2[i].att, d.EntSld2[i].Color, true);
  for (int32_t i = 0; i < d.EntSld3N; ++i) solid(d.EntSld3[i].att, d.EntSld3[i].Color, false);
  for (int32_t i = 0; i < d.EntSld4N; ++i) solid(d.EntSld4[i].att, d.EntSld4[i].Color, false);
  for (int32_t i = 0; i < d.EntSldCN; ++i) solid(d.EntSldC[i].att, d.EntSldC[i].Color, false);
  for (int32_t i = 0; i < d.EntSldEN; ++i) solid(d.EntSldE[i].att, d.EntSldE[i].Color, true);
  for (int32_t i = 0; i < d.EntSldON; ++i) solid(d.EntSldO[i].att, d.EntSldO[i].Color, false);
  for (int32_t i = 0; i < d.EntSldGN; ++i) solid(d.EntSldG[i].att, d.EntSldG[i].Color, false);
}

// A style number outside 0..10 is written as the drawing's current style, which is the first style
// line of the file read; that line differs from pass to pass, so such texts carry neither their
// style nor the sizes and colour that come with it. Cleared in both containers, entry by entry.
void ClearStylesOutOfRange(TJGdata& a, TJGdata& b) {
  auto clear = [](TJwwEntText& t, TJwwEntText& u) {
    if (t.cn >= 0 && t.cn <= 10) return;
    for (TJwwEntText* x : {&t, &u}) {
      x->cn = 0;
      x->mw = x->mh = x->md = 0;
      x->att.Col = 0;
    }
  };
  for (int32_t i = 0; i < a.EntTextN && i < b.EntTextN; ++i) clear(a.EntText[i], b.EntText[i]);
  for (int32_t i = 0; i < a.EntDimN && i < b.EntDimN; ++i) clear(a.EntDim[i].txt, b.EntDim[i].txt);
}

// The operation named by the input's last byte: 0..2 the flips (left-right, up-down, both), 3..11
// setting base point 0..8.
void Apply(TJGdata& d, int32_t op) {
  if (op < 3) {
    FlipAllTexts(d, op);
  } else {
    SetAllTexts(d, op - 3);
  }
}

// The code a text must carry after operation op: mirrored column and/or row for a flip (codes
// outside 0..8 kept), the target for a set.
int32_t ExpectedCode(int32_t code, int32_t op) {
  if (op >= 3) return op - 3;
  if (code < 0 || code > 8) return code;
  const int32_t column = code % 3, row = code / 3;
  const int32_t newColumn = op == 1 ? column : 2 - column;
  const int32_t newRow = op == 0 ? row : 2 - row;
  return newRow * 3 + newColumn;
}

// The box a text occupies, as its lower-left corner: the base point less the named point's offset
// along u = (x2, y2) / |x2, y2| and n = u turned a quarter left. A code outside 0..8 names the corner.
void Corner(const TJwwEntText& t, double span, double height, double& x, double& y) {
  const double len = CrHypot(t.x2, t.y2);
  const double ux = t.x2 / len, uy = t.y2 / len;
  double along = 0, across = 0;
  if (t.cc >= 0 && t.cc <= 8) {
    along = (t.cc % 3) * 0.5 * span;
    across = (t.cc / 3) * 0.5 * height;
  }
  x = t.x1 - along * ux + across * uy;
  y = t.y1 - along * uy - across * ux;
}

// Every text keeps its box through the operation: same direction, sizes and text, the expected code,
// and its lower-left corner where it was within 1e-9 of the magnitudes involved. A text already at
// its new code keeps its point bit for bit. Texts whose numbers are too large for the arithmetic to
// stay finite, or that have no direction, are checked for their code only.
void RequireBoxesKept(const TJGdata& before, const TJGdata& after, int32_t op) {
  Require(before.EntTextN == after.EntTextN, "the operation changed the number of texts");
  for (int32_t i = 0; i < before.EntTextN; ++i) {
    const TJwwEntText& a = before.EntText[static_cast<std::size_t>(i)];
    const TJwwEntText& b = after.EntText[static_cast<std::size_t>(i)];
    const std::string at = "text " + std::to_string(i);
    const int32_t code = ProtectedByState(before, a.att) ? a.cc : ExpectedCode(a.cc, op);
    Require(b.cc == code, at + ": code " + std::to_string(b.cc) + ", expected " + std::to_string(code));
    Require(a.x2 == b.x2 && a.y2 == b.y2 && a.mw == b.mw && a.mh == b.mh && a.md == b.md && a.st == b.st,
            at + ": the operation changed more than the base point");
    if (code == a.cc) {
      Require(a.x1 == b.x1 && a.y1 == b.y1, at + ": a text already at its code moved");
      continue;
    }
    const double scale = TextCoordinateScale(before, a);
    const double span = TextSpan(a.st, a.mw, a.md) * scale;
    const double height = a.mh * scale;
    const double len = CrHypot(a.x2, a.y2);
    const double size = std::fabs(a.x1) + std::fabs(a.y1) + std::fabs(span) + std::fabs(height);
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(size) || size > 1e300) continue;
    double ax, ay, bx, by;
    Corner(a, span, height, ax, ay);
    Corner(b, span, height, bx, by);
    const double room = 1e-9 * size + 1e-300;
    char msg[160];
    std::snprintf(msg, sizeof msg, ": corner (%.17g, %.17g) became (%.17g, %.17g)", ax, ay, bx, by);
    Require(std::fabs(ax - bx) <= room && std::fabs(ay - by) <= room, at + msg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int32_t op = size == 0 ? 0 : data[size - 1] % 12;

  TJGdata first;
  ExchangeReader::ReadBytes(first, input);
  const TJGdata read = first;
  Apply(first, op);
  RequireBoxesKept(read, first, op);
  const TJGdata flipped = first;
  std::string out;
  Require(Emit(first, platform::SaveEncoding::Utf8Bom, out), "UTF-8 output failed");
  Require(out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0, "UTF-8 output without its mark");

  if (std::getenv("ROUNDTRIP_DUMP")) std::fwrite(out.data(), 1, out.size(), stderr);  // to study a finding

  TJGdata second;
  ExchangeReader::ReadBytes(second, out);
  Require(second.MojiCode, "UTF-8 output not read back as UTF-8");
  CompareWithFlipped(flipped, second);

  std::string again;
  TJGdata secondCopy;
  ExchangeReader::ReadBytes(secondCopy, out);
  Require(Emit(secondCopy, platform::SaveEncoding::Utf8Bom, again), "second UTF-8 output failed");
  TJGdata third;
  ExchangeReader::ReadBytes(third, again);
  ClearUncarried(second);
  ClearUncarried(third);
  ClearStylesOutOfRange(second, third);
  const std::string diff = testing_support::EntityComparer(0).Compare(second, third);
  Require(diff.empty(), "not a fixed point after one pass: " + diff);

  std::string ansi;
  TJGdata forAnsi;
  ExchangeReader::ReadBytes(forAnsi, input);
  Apply(forAnsi, op);
  if (Emit(forAnsi, platform::SaveEncoding::Ansi, ansi)) {
    TJGdata fromAnsi;
    const platform::TextEncoding used = ExchangeReader::ReadBytes(fromAnsi, ansi);
    // CP932 bytes that are UTF-8 throughout (ﾃｽ is C3 BD) read back as UTF-8 without a mark, as any
    // file without a mark does; the others must read back in the code page, and as the UTF-8 output.
    Require(used == platform::TextEncoding::Ansi || used == platform::TextEncoding::Utf8NoBom ||
                ansi.compare(0, 3, "\xEF\xBB\xBF") == 0,
            "ANSI output read in another encoding");
    if (used == platform::TextEncoding::Ansi) {
      ClearUncarried(fromAnsi);
      ClearStylesOutOfRange(fromAnsi, fromAnsi);
      const std::string ansiDiff = testing_support::EntityComparer(0).Compare(second, fromAnsi);
      Require(ansiDiff.empty(), "ANSI and UTF-8 outputs read back differently: " + ansiDiff);
    }
  }
  return 0;
}
