// TJGdata's reader, part two: entity lines, dimensions and the plain line.
#include <cmath>
#include <cstdint>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "exchange/reader.h"

namespace quorrin {

namespace {

struct Pt {
  double x, y;
};

// The reader's own test for coinciding solid corners, tighter than the output tolerance.
inline bool SamePoint(Pt a, Pt b) { return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12; }

}  // namespace

template <class Record>
Record& ExchangeReader::AppendEntity(EntKind kind, std::vector<Record>& array, int32_t& count) {
  d_.SetEntNo(kind, count);
  Record& rec = detail::AppendEntry(array, count);
  d_.SetEntAttr(rec.att);
  return rec;
}

// Flags and the indicated point belong to one entity only. Every entity but a plain line also ends
// an open polyline and an open dimension.
void ExchangeReader::FinishEntity(bool closesGroups) {
  d_.w_Attr = 0;
  d_.w_IPNo = 0;
  if (closesGroups) {
    d_.w_CrvFl = false;
    d_.w_DimFl = false;
  }
}

void ExchangeReader::Circle() {
  TJwwEntCircle& c = AppendEntity(kEntCircle, d_.EntCirc, d_.EntCircN);
  c.cx = Real(1);
  c.cy = Real(2);
  c.cr = Real(3);
  FinishEntity(true);
}

void ExchangeReader::Arc() {
  TJwwEntArc& a = AppendEntity(kEntArc, d_.EntArc, d_.EntArcN);
  a.cx = Real(1);
  a.cy = Real(2);
  a.cr = Real(3);
  a.sa = Real(4);
  a.ea = Real(5);
  a.he = Real(6);
  a.ka = Real(7);
  FinishEntity(true);
}

// A text takes its sizes and its colour from its style: 1..10 from the style table, any other number
// from the last free style ("cn0"), never from the current line colour.
void ExchangeReader::FillText(TJwwEntText& t, int32_t kind) {
  t.no = kind;
  t.cc = d_.w_Mbs;
  t.cn = d_.w_Mjs;
  if (t.cn >= 1 && t.cn <= 10) {
    const TJwwMojisyu& style = d_.Mojisyu[static_cast<std::size_t>(t.cn)];
    t.mw = style.MjsW;
    t.mh = style.MjsH;
    t.md = style.MjsD;
    t.att.Col = style.MjsC;
  } else {
    t.mw = d_.w_MjsW;
    t.mh = d_.w_MjsH;
    t.md = d_.w_MjsD;
    t.att.Col = d_.w_MjsC;
  }
  t.x1 = Real(1);
  t.y1 = Real(2);
  t.x2 = Real(3);
  t.y2 = Real(4);
  t.fo = d_.w_Font;
  t.st.assign(Token(5));
}

void ExchangeReader::Text(int32_t kind) {
  TJwwEntText& t = AppendEntity(kEntText, d_.EntText, d_.EntTextN);
  FillText(t, kind);
  FinishEntity(true);
}

// The "cs" text of an open dimension completes it with the line held in EntSunLine; without a plain
// line since "msg" that is still the previous dimension's line, or the default one.
void ExchangeReader::Dimension() {
  TJwwEntDim& dim = AppendEntity(kEntDim, d_.EntDim, d_.EntDimN);
  const TJwwEntLine& held = d_.EntSunLine;
  dim.lin.att = held.att;
  dim.lin.CrvNo = 0;
  dim.lin.x1 = held.x1;
  dim.lin.y1 = held.y1;
  dim.lin.x2 = held.x2;
  dim.lin.y2 = held.y2;
  d_.SetEntAttr(dim.txt.att);
  FillText(dim.txt, 2);  // a dimension's value is a "cs" text
  FinishEntity(true);
}

void ExchangeReader::Point() {
  TJwwEntPnt& p = AppendEntity(kEntPoint, d_.EntPnt, d_.EntPntN);
  p.att.Col = d_.w_PtCol;
  p.px = Real(1);
  p.py = Real(2);
  FinishEntity(true);
}

void ExchangeReader::Mark() {
  TJwwEntMark& m = AppendEntity(kEntMark, d_.EntMark, d_.EntMarkN);
  m.att.Col = d_.w_PtCol;
  m.px = Real(1);
  m.py = Real(2);
  m.bai = Real(3);
  m.ang = Real(4);
  m.cod = Whole(5);
  FinishEntity(true);
}

void ExchangeReader::Block() {
  TJwwEntBlk& b = AppendEntity(kEntBlock, d_.EntBlk, d_.EntBlkN);
  b.px = Real(1);
  b.py = Real(2);
  b.nam.assign(Token(3));
  FinishEntity(true);
}

// Coinciding corners collapse a solid to fewer points; the first matching case wins.
void ExchangeReader::Solid() {
  auto two = [this](Pt a, Pt b) {
    TJwwEntSld2& s = AppendEntity(kEntSolid2, d_.EntSld2, d_.EntSld2N);
    s.Color = d_.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
  };
  auto three = [this](Pt a, Pt b, Pt c) {
    TJwwEntSld3& s = AppendEntity(kEntSolid3, d_.EntSld3, d_.EntSld3N);
    s.Color = d_.w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
  };
  const Pt p1{Real(1), Real(2)}, p2{Real(3), Real(4)};
  if (n_ == 5) {
    two(p1, p2);
  } else if (n_ == 7) {
    const Pt p3{Real(5), Real(6)};
    if (SamePoint(p1, p2)) {
      two(p1, p3);
    } else if (SamePoint(p2, p3)) {
      two(p1, p2);
    } else {
      three(p1, p2, p3);
    }
  } else {
    const Pt p3{Real(5), Real(6)}, p4{Real(7), Real(8)};
    if (SamePoint(p1, p2) && SamePoint(p1, p3)) {
      two(p1, p4);
    } else if (SamePoint(p2, p3) && SamePoint(p2, p4)) {
      two(p1, p2);
    } else if (SamePoint(p1, p2) && SamePoint(p3, p4)) {
      two(p1, p3);
    } else if (SamePoint(p4, p1) || SamePoint(p4, p2) || SamePoint(p4, p3)) {
      three(p1, p2, p3);
    } else if (SamePoint(p3, p1) || SamePoint(p3, p2)) {
      three(p1, p2, p4);
    } else if (SamePoint(p2, p1)) {
      three(p1, p3, p4);
    } else {
      TJwwEntSld4& s = AppendEntity(kEntSolid4, d_.EntSld4, d_.EntSld4N);
      s.Color = d_.w_SlCol;
      s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
      s.x3 = p3.x, s.y3 = p3.y, s.x4 = p4.x, s.y4 = p4.y;
    }
  }
  FinishEntity(true);
}

// Circular solids give radius, flattening, then ka before the angles: not the arc's order.
void ExchangeReader::SolidC(std::vector<TJwwEntSldC>& array, int32_t& count, EntKind kind) {
  TJwwEntSldC& s = AppendEntity(kind, array, count);
  s.Color = d_.w_SlCol;
  s.cx = Real(1);
  s.cy = Real(2);
  s.cr = Real(3);
  s.he = Real(4);
  s.ka = Real(5);
  s.sa = Real(6);
  s.da = Real(7);
  s.fl = Whole(8);
  FinishEntity(true);
}

void ExchangeReader::SolidD(std::vector<TJwwEntSldD>& array, int32_t& count, EntKind kind) {
  TJwwEntSldD& s = AppendEntity(kind, array, count);
  s.Color = d_.w_SlCol;
  s.cx = Real(1);
  s.cy = Real(2);
  s.cr = Real(3);
  s.he = Real(4);
  s.ka = Real(5);
  s.sa = Real(6);
  s.da = Real(7);
  s.ri = Real(8);
  FinishEntity(true);
}

// Four tokens that no keyword took: token 0 is x1 (a keyword in it reads as 0). Inside an open
// dimension the line is held for the dimension's text instead of stored; polylines and dimensions
// stay open across plain lines.
void ExchangeReader::PlainLine() {
  const double x1 = Real(0), y1 = Real(1), x2 = Real(2), y2 = Real(3);
  TJwwEntLine* line;
  if (d_.w_DimFl) {
    line = &d_.EntSunLine;
    d_.SetEntAttr(line->att);
    line->CrvNo = 0;
  } else {
    line = &AppendEntity(kEntLine, d_.EntLine, d_.EntLineN);
    line->CrvNo = d_.w_CrvFl ? d_.w_CrvNo : 0;
  }
  line->x1 = x1;
  line->y1 = y1;
  line->x2 = x2;
  line->y2 = y2;
  FinishEntity(false);
}

}  // namespace quorrin
