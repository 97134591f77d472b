// TJGdata: building entities in memory. The setters change the write state, the adders check their
// geometry and append one entity stamped with the write state (or with attributes passed in).
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "util/MyFunc.h"

namespace quorrin {

namespace {

using detail::kTolerance;

// Colour numbers 1..9 (the pens) and 101..116 (the extended colours) as red, green, blue.
struct Rgb {
  int32_t r, g, b;
};
constexpr Rgb kPenColours[9] = {
    {0, 192, 192}, {0, 0, 0},   {0, 192, 0},   {192, 192, 0}, {192, 0, 192},
    {0, 0, 255},   {0, 128, 128}, {255, 0, 128}, {255, 128, 255},
};
constexpr Rgb kExtendedColours[16] = {
    {0, 0, 0},       {255, 0, 0},     {0, 255, 0},   {0, 0, 255},    {255, 255, 0},   {255, 0, 255},
    {0, 255, 255},   {0, 0, 0},       {192, 0, 128}, {192, 128, 64}, {255, 128, 0},   {128, 192, 128},
    {0, 128, 255},   {128, 64, 255},  {192, 192, 192}, {128, 128, 128},
};

bool Coincide(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) < kTolerance && std::fabs(y1 - y2) < kTolerance;
}

bool ZeroVector(double x, double y) { return std::fabs(x) <= kTolerance && std::fabs(y) <= kTolerance; }

bool IsStyleNumber(int32_t n) { return n >= 1 && n <= 10; }

// Appends one entity of the given kind the way the reader does: order list first, then the
// kind's array, then the attributes from the write state.
template <class Record>
Record& AppendEntity(TJGdata& d, EntKind kind, std::vector<Record>& array, int32_t& count) {
  d.SetEntNo(kind, count);
  Record& e = detail::AppendEntry(array, count);
  d.SetEntAttr(e.att);
  return e;
}

// Runs an adder and, when it stored an entity, puts the caller's attributes on it.
template <class Record, class Add>
void AddWithAttr(const TJwwEntAttr& at, std::vector<Record>& array, const int32_t& count, Add add) {
  const int32_t before = count;
  add();
  if (count > before) TJGdata::CopyEntAttr(array[static_cast<std::size_t>(count - 1)].att, at);
}

// Circular solids: the shapes the four kinds reject.
bool FlatCircleSolid(double ar, double ah) { return ar <= kTolerance || std::fabs(ah) <= kTolerance; }
bool FlatRingSolid(double ar, double ah, double ari) {
  return FlatCircleSolid(ar, ah) || ari <= kTolerance || ari >= ar - kTolerance;
}

// The style values a new text takes from the write state.
struct TextStyleState {
  int32_t mbs, mjs;
  double w, h, d;  // free size, used when mjs names no style
  int32_t col;     // free-size colour
};

// A numbered style brings its own sizes and colour; any other style number uses the free size.
void ApplyTextStyle(TJwwEntText& t, const std::array<TJwwMojisyu, 11>& styles, const TextStyleState& s) {
  t.cc = s.mbs;
  t.cn = s.mjs;
  if (IsStyleNumber(t.cn)) {
    const TJwwMojisyu& style = styles[static_cast<std::size_t>(t.cn)];
    t.mw = style.MjsW;
    t.mh = style.MjsH;
    t.md = style.MjsD;
    t.att.Col = style.MjsC;
  } else {
    t.mw = s.w;
    t.mh = s.h;
    t.md = s.d;
    t.att.Col = s.col;
  }
}

template <class Record>
void FillCircleSolid(Record& e, int32_t colour, double ax, double ay, double ar, double ah, double aka,
                     double asa, double ada) {
  e.Color = colour;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
}

}  // namespace

int32_t TJGdata::GetColorDisp(int32_t col) const {
  if (col >= 1 && col <= 9) {
    const Rgb& c = kPenColours[col - 1];
    return MakeRGB(c.r, c.g, c.b);
  }
  if (col >= 101 && col <= 116) {
    const Rgb& c = kExtendedColours[col - 101];
    return MakeRGB(c.r, c.g, c.b);
  }
  return 0;
}

// ---- setters --------------------------------------------------------------------------------

// Group and layer are stored as given; the reader guards the layer tables where it indexes them.
void TJGdata::A_LGrp(int32_t lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int32_t lay) { w_Lay = lay; }

void TJGdata::A_Col(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  w_Col = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int32_t ltp, int32_t mode) {
  if (mode == 1) ltp = GetLtpCode(ltp);
  w_Ltp = ltp;
}

void TJGdata::A_Wid(int32_t wid) {
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  w_Wid = wid;
}

void TJGdata::A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    // The host's own free size: its colour is already an exchange-file number.
    if (CurMjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int32_t mbs) { w_Mbs = (mbs >= 0 && mbs <= 8) ? mbs : 0; }

void TJGdata::A_Font(const std::u16string& fnt) { w_Font = (fnt.empty() || fnt == u"<>") ? CurFont : fnt; }

void TJGdata::A_PCol(int32_t col, int32_t mode) {
  if (mode == 1) col = GetColCode(col);
  w_PtCol = col;
  aCol = GetColorDisp(col);
}

void TJGdata::A_SCol(int32_t col) {
  if (col < 0 || col > 0xFFFFFF) col = 0;
  w_SlCol = col;
  aSCol = GetColorDisp(col);
}

void TJGdata::A_SColRGB(int32_t r, int32_t g, int32_t b) {
  const auto component = [](int32_t v) { return (v >= 0 && v <= 255) ? v : 0; };
  w_SlCol = MakeRGB(component(r), component(g), component(b));
  aSCol = w_SlCol;
}

// "z4" and "z5" exclude each other; "z5" wins.
void TJGdata::A_Attr(int32_t att) {
  int32_t bits = att & 7;
  if ((att & 16) != 0) {
    bits |= 16;
  } else if ((att & 8) != 0) {
    bits |= 8;
  }
  w_Attr = bits;
}

// ---- adders ---------------------------------------------------------------------------------

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntLine& e = AppendEntity(*this, kEntLine, EntLine, EntLineN);
  e.CrvNo = 0;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) {
  TJwwEntPnt& e = AppendEntity(*this, kEntPoint, EntPnt, EntPntN);
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int32_t acod) {
  if (acod < -7 || acod > 11) acod = -3;
  if (std::fabs(abai) <= kTolerance) abai = 1.0;
  TJwwEntMark& e = AppendEntity(*this, kEntMark, EntMark, EntMarkN);
  e.att.Col = w_PtCol;
  e.px = ax;
  e.py = ay;
  e.bai = abai;
  e.ang = aang;
  e.cod = acod;
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (ar <= kTolerance) return;
  TJwwEntCircle& e = AppendEntity(*this, kEntCircle, EntCirc, EntCircN);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka) {
  if (ar <= kTolerance) return;
  if (std::fabs(ah) <= kTolerance) ah = 1.0;
  TJwwEntArc& e = AppendEntity(*this, kEntArc, EntArc, EntArcN);
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.sa = asa;
  e.ea = aea;
  e.he = ah;
  e.ka = aka;
}

void TJGdata::A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am) {
  if (ano < 0 || ano > 9) ano = 0;
  if (ZeroVector(ax2, ay2)) return;
  if (StripBlanks(am).empty()) return;
  TJwwEntText& e = AppendEntity(*this, kEntText, EntText, EntTextN);
  e.no = ano;
  ApplyTextStyle(e, Mojisyu, {w_Mbs, w_Mjs, w_MjsW, w_MjsH, w_MjsD, w_MjsC});
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.fo = w_Font;
  e.st = am;
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2, double ty2,
                    const std::u16string& m) {
  if (Coincide(lx1, ly1, lx2, ly2)) return;
  if (ZeroVector(tx2, ty2)) return;
  const bool use_length = StripBlanks(m).empty();
  TJwwEntDim& e = AppendEntity(*this, kEntDim, EntDim, EntDimN);

  SetEntAttr(e.lin.att);
  e.lin.CrvNo = 0;
  e.lin.x1 = lx1;
  e.lin.y1 = ly1;
  e.lin.x2 = lx2;
  e.lin.y2 = ly2;

  TJwwEntText& t = e.txt;
  SetEntAttr(t.att);
  t.no = 2;
  ApplyTextStyle(t, Mojisyu, {w_Mbs, w_Mjs, w_MjsW, w_MjsH, w_MjsD, w_MjsC});
  t.x1 = tx1;
  t.y1 = ty1;
  t.x2 = tx2;
  t.y2 = ty2;
  t.fo = w_Font;
  t.st = use_length ? detail::DimensionLengthText(lx1, ly1, lx2, ly2) : m;
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (Coincide(ax1, ay1, ax2, ay2)) return;
  TJwwEntSld2& e = AppendEntity(*this, kEntSolid2, EntSld2, EntSld2N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (Coincide(ax1, ay1, ax2, ay2) || Coincide(ax2, ay2, ax3, ay3) || Coincide(ax3, ay3, ax1, ay1)) return;
  TJwwEntSld3& e = AppendEntity(*this, kEntSolid3, EntSld3, EntSld3N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
}

// A quadrilateral with two corners on one another is a triangle (or nothing, when opposite
// corners meet); the first test that holds decides which corners remain.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                       double ay4) {
  if (Coincide(ax1, ay1, ax2, ay2)) {
    A_Solid3(ax1, ay1, ax3, ay3, ax4, ay4);
    return;
  }
  if (Coincide(ax1, ay1, ax3, ay3)) return;
  if (Coincide(ax1, ay1, ax4, ay4)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    return;
  }
  if (Coincide(ax2, ay2, ax3, ay3)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax4, ay4);
    return;
  }
  if (Coincide(ax2, ay2, ax4, ay4)) return;
  if (Coincide(ax3, ay3, ax4, ay4)) {
    A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    return;
  }
  TJwwEntSld4& e = AppendEntity(*this, kEntSolid4, EntSld4, EntSld4N);
  e.Color = w_SlCol;
  e.x1 = ax1;
  e.y1 = ay1;
  e.x2 = ax2;
  e.y2 = ay2;
  e.x3 = ax3;
  e.y3 = ay3;
  e.x4 = ax4;
  e.y4 = ay4;
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                       int32_t acod) {
  if (FlatCircleSolid(ar, ah)) return;
  if (acod != 100 && acod != 5 && acod != 0 && acod != -1) return;
  TJwwEntSldC& e = AppendEntity(*this, kEntSolidC, EntSldC, EntSldCN);
  FillCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.fl = acod;
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                       int32_t acod) {
  if (FlatCircleSolid(ar, ah)) return;
  if (acod != 100 && acod != 0) return;
  TJwwEntSldC& e = AppendEntity(*this, kEntSolidE, EntSldE, EntSldEN);
  FillCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                       double ari) {
  if (FlatRingSolid(ar, ah, ari)) return;
  TJwwEntSldD& e = AppendEntity(*this, kEntSolidO, EntSldO, EntSldON);
  FillCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.ri = ari;
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                       double ari) {
  if (FlatRingSolid(ar, ah, ari)) return;
  TJwwEntSldD& e = AppendEntity(*this, kEntSolidG, EntSldG, EntSldGN);
  FillCircleSolid(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada);
  e.ri = ari;
}

// ---- adders with explicit attributes --------------------------------------------------------
// The caller's seven values replace the stamped ones, colour and indicated point included.

void TJGdata::A_Line(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
  AddWithAttr(at, EntLine, EntLineN, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(TJwwEntAttr at, double ax, double ay) {
  AddWithAttr(at, EntPnt, EntPntN, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(TJwwEntAttr at, double ax, double ay, double abai, double aang, int32_t acod) {
  AddWithAttr(at, EntMark, EntMarkN, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(TJwwEntAttr at, double ax, double ay, double ar) {
  AddWithAttr(at, EntCirc, EntCircN, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(TJwwEntAttr at, double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  AddWithAttr(at, EntArc, EntArcN, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(TJwwEntAttr at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  AddWithAttr(at, EntText, EntTextN, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// The dimension's parts take the caller's attributes too, but a text of a numbered style keeps
// that style's colour.
void TJGdata::A_Dim(TJwwEntAttr at, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  const int32_t before = EntDimN;
  A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
  if (EntDimN == before) return;
  TJwwEntDim& e = EntDim[static_cast<std::size_t>(EntDimN - 1)];
  CopyEntAttr(e.att, at);
  CopyEntAttr(e.lin.att, at);
  CopyEntAttr(e.txt.att, at);
  if (IsStyleNumber(e.txt.cn)) e.txt.att.Col = Mojisyu[static_cast<std::size_t>(e.txt.cn)].MjsC;
}

void TJGdata::A_Solid2(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2) {
  AddWithAttr(at, EntSld2, EntSld2N, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  AddWithAttr(at, EntSld3, EntSld3N, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// The caller's attributes reach whichever solid was stored, the three-point fall-back included:
// a caller that passes attributes expects them on what it added.
void TJGdata::A_Solid4(TJwwEntAttr at, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  const int32_t before3 = EntSld3N;
  const int32_t before4 = EntSld4N;
  A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
  if (EntSld4N > before4) CopyEntAttr(EntSld4[static_cast<std::size_t>(EntSld4N - 1)].att, at);
  if (EntSld3N > before3) CopyEntAttr(EntSld3[static_cast<std::size_t>(EntSld3N - 1)].att, at);
}

void TJGdata::A_SolidC(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AddWithAttr(at, EntSldC, EntSldCN, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int32_t acod) {
  AddWithAttr(at, EntSldE, EntSldEN, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AddWithAttr(at, EntSldO, EntSldON, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(TJwwEntAttr at, double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  AddWithAttr(at, EntSldG, EntSldGN, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}

}  // namespace quorrin
