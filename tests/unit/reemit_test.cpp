// Re-emission of the stored selection: the walk, the overrides, the emitters' call order, polyline
// groups and the Esc key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "platform/system.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;
using Lines = std::vector<std::u16string>;

namespace {

TJwwEntAttr Att(int32_t col = 1, int32_t ltp = 1, int32_t wid = 0, int32_t attr = 0, int32_t lgrp = 0,
                int32_t lay = 0) {
  TJwwEntAttr a;
  a.LGrp = lgrp;
  a.Lay = lay;
  a.Col = col;
  a.Ltp = ltp;
  a.Wid = wid;
  a.Attr = attr;
  return a;
}

// Appends a record of kind yn to its array and to the order list, as the reader does.
template <class R>
R& Add(TJGdata& d, int32_t yn, std::vector<R>& array, int32_t& count, const TJwwEntAttr& att) {
  d.SetEntNo(yn, count);
  R& r = detail::AppendEntry(array, count);
  r.att = att;
  return r;
}

void AddLine(TJGdata& d, double x1, double y1, double x2, double y2, int32_t crv = 0, TJwwEntAttr att = Att()) {
  TJwwEntLine& e = Add(d, kEntLine, d.EntLine, d.EntLineN, att);
  e.CrvNo = crv;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
}

TJwwEntText& AddText(TJGdata& d, TJwwEntAttr att, int32_t cn, double mw, double mh, double md, int32_t cc,
                     std::u16string fo, std::u16string st) {
  TJwwEntText& e = Add(d, kEntText, d.EntText, d.EntTextN, att);
  e.cn = cn;
  e.mw = mw;
  e.mh = mh;
  e.md = md;
  e.cc = cc;
  e.x1 = 1;
  e.y1 = 2;
  e.x2 = 1;
  e.fo = std::move(fo);
  e.st = std::move(st);
  return e;
}

// Simulates the Esc key: held down from the given poll on (1 for the first); counts the polls.
struct EscKey {
  static inline int polls = 0;
  static inline int downFrom = 0;  // 0: never
  static bool Probe() { return ++polls >= downFrom && downFrom > 0; }
  explicit EscKey(int from) {
    polls = 0;
    downFrom = from;
    platform::SetEscProbe(&Probe);
  }
  ~EscKey() { platform::SetEscProbe(nullptr); }
};

Lines EntAll(TJGdata& d, int32_t a1 = -1, int32_t a2 = -1, int32_t a3 = -1, int32_t a4 = -1, int32_t a5 = -1,
             int32_t a6 = -1, int32_t a7 = -1, int32_t a8 = 0) {
  EscKey up(0);
  d.S_Init();
  d.S_EntAll(a1, a2, a3, a4, a5, a6, a7, a8);
  return T::Lines(d);
}

Lines EntAllp(TJGdata& d) {
  EscKey up(0);
  d.S_Init();
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  return T::Lines(d);
}

}  // namespace

TEST(Reemit, EmptySelectionLeavesTheHostOnItsLayer) {
  TJGdata d;
  EXPECT_EQ(EntAll(d), (Lines{u"lg0", u"ly0"}));
  TJGdata e;
  e.CurLGrp = 2;
  e.CurLay = 11;
  e.Zusun = true;
  EXPECT_EQ(EntAll(e), (Lines{u"bz", u"lg2", u"lyB"}));
  EXPECT_EQ(EntAllp(e).front(), u"bz");
}

// One entity of every written kind, in the emitters' call order: only attribute lines that change
// something appear.
TEST(Reemit, EveryKindWithItsAttributeLines) {
  TJGdata d;
  d.WidF = true;
  AddLine(d, 0, 0, 1, 0, 0, Att(1, 1, 2, 16));
  {
    auto& c = Add(d, kEntCircle, d.EntCirc, d.EntCircN, Att(2));
    c.cr = 1;
  }
  {
    auto& a = Add(d, kEntArc, d.EntArc, d.EntArcN, Att(2, 3));
    a.cr = 1;
    a.ea = 90;
    a.he = 1;
  }
  {
    auto& b = Add(d, kEntBlock, d.EntBlk, d.EntBlkN, Att(9));
    b.nam = u"block";
  }
  AddText(d, Att(2, 3), 1, 3, 3, 0, 4, u"F", u"t");
  {
    auto& p = Add(d, kEntPoint, d.EntPnt, d.EntPntN, Att(5, 3));
    p.px = p.py = 1;
    auto& m = Add(d, kEntMark, d.EntMark, d.EntMarkN, Att(5, 3));
    m.px = m.py = 1;
    m.bai = 2;
    m.cod = 3;
  }
  {
    auto& dm = Add(d, kEntDim, d.EntDim, d.EntDimN, Att(9, 9, 9, 2, 1, 2));
    dm.lin.att = Att(3, 3);
    dm.lin.x2 = 3;
    dm.lin.y2 = 4;
    dm.txt.att = Att(4);
    dm.txt.cn = 0;
    dm.txt.mw = dm.txt.mh = 2;
    dm.txt.cc = 4;
    dm.txt.fo = u"F";
    dm.txt.x2 = 1;
    dm.txt.st = u"d";
  }
  {
    auto& s2 = Add(d, kEntSolid2, d.EntSld2, d.EntSld2N, Att(10, 1, 1, 0, 1, 2));
    s2.Color = 255;
    s2.x2 = s2.y2 = 1;
    auto& s3 = Add(d, kEntSolid3, d.EntSld3, d.EntSld3N, Att(10, 1, 5, 0, 1, 2));
    s3.Color = 255;
    s3.x2 = 1;
    s3.y3 = 1;
    auto& s4 = Add(d, kEntSolid4, d.EntSld4, d.EntSld4N, Att(7, 1, 5, 0, 1, 2));
    s4.x2 = 2;
    s4.x3 = s4.y3 = 2;
    s4.y4 = 2;
    auto& sc = Add(d, kEntSolidC, d.EntSldC, d.EntSldCN, Att(7, 1, 5, 0, 1, 2));
    sc.cr = sc.he = 1;
    sc.fl = 100;
    auto& se = Add(d, kEntSolidE, d.EntSldE, d.EntSldEN, Att(7, 1, 1, 0, 1, 2));
    se.cr = se.he = 1;
    auto& so = Add(d, kEntSolidO, d.EntSldO, d.EntSldON, Att(7, 1, 5, 0, 1, 2));
    so.cr = 2;
    so.he = so.ri = 1;
    auto& sg = Add(d, kEntSolidG, d.EntSldG, d.EntSldGN, Att(7, 1, 5, 0, 1, 2));
    sg.cr = 2;
    sg.he = sg.ri = 1;
  }
  EXPECT_EQ(EntAll(d), (Lines{
                           u"lg0", u"ly0", u"lc1", u"lt1", u"lw2", u"z5", u"0 0 1 0",  // line
                           u"lc2", u"lw0", u"ci 0 0 1",                               // circle
                           u"lt3", u"ci 0 0 1 0 90 1 0",                              // arc
                           u"cn1", u"cc4", u"cn\"$F", u"ch 1 2 1 0 \"t",              // text
                           u"pn5", u"pt 1 1",                                         // point
                           u"pt 1 1 2 0 3",                                           // mark
                           u"lg1", u"ly2", u"lc3", u"cn0 2 2 0 4", u"z2",             // dimension
                           u"msg", u"0 0 3 4", u"cs 0 0 1 0 \"d",                     //
                           u"lc10 255", u"lw1", u"sl 0 0 1 1",                        // two-point solid
                           u"sl 0 0 1 0 0 1",                                         // three-point solid
                           u"lc7", u"sl 0 0 2 0 2 2 0 2",                             // four-point solid
                           u"sc 0 0 1 1 0 0 0 100",                                   // EntSldC
                           u"se 0 0 1 1 0 0 0 0",                                     // EntSldE
                           u"so 0 0 2 1 0 0 0 1", u"sg 0 0 2 1 0 0 0 1",              // EntSldO, EntSldG
                           u"lg0", u"ly0"}));
}

TEST(Reemit, EqualAttributesAreWrittenOnce) {
  TJGdata d;
  AddLine(d, 0, 0, 1, 1);
  AddLine(d, 1, 1, 2, 2);
  EXPECT_EQ(EntAll(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 1", u"1 1 2 2"}));
}

TEST(Reemit, Overrides) {
  for (int32_t a1 : {16, -1, -2}) {
    SCOPED_TRACE(a1);
    TJGdata d;
    AddLine(d, 0, 0, 1, 1, 0, Att(1, 1, 0, 0, 5, 6));
    EXPECT_EQ(EntAll(d, a1, a1), (Lines{u"lg5", u"ly6", u"lc1", u"lt1", u"0 0 1 1", u"lg0", u"ly0"}));
  }
  {
    TJGdata d;
    AddLine(d, 0, 0, 1, 1, 0, Att(1, 1, 0, 0, 5, 6));
    EXPECT_EQ(EntAll(d, 3, 15), (Lines{u"lg3", u"lyF", u"lc1", u"lt1", u"0 0 1 1", u"lg0", u"ly0"}));
  }
  {
    // Colour 10 with a solid colour: lines get colour number 10, every solid the value a8.
    TJGdata d;
    d.WidF = true;
    AddLine(d, 0, 0, 1, 1, 0, Att(4, 2, 3));
    auto& s = Add(d, kEntSolid3, d.EntSld3, d.EntSld3N, Att(10));
    s.Color = 7;
    s.x2 = 1;
    s.y3 = 1;
    Add(d, kEntPoint, d.EntPnt, d.EntPntN, Att(2));
    EXPECT_EQ(EntAll(d, -1, -1, 10, 6, 9, -1, -1, 255),
              (Lines{u"lg0", u"ly0", u"lc10", u"lt6", u"lw9", u"0 0 1 1", u"lc10 255", u"sl 0 0 1 0 0 1", u"pn10",
                     u"pt 0 0"}));
  }
  {
    // -2 is no off value: it reaches the output operation, which keeps it or corrects it.
    TJGdata d;
    d.WidF = true;
    AddLine(d, 0, 0, 1, 1, 0, Att(4, 2, 3));
    EXPECT_EQ(EntAll(d, -1, -1, -2, -2, -2), (Lines{u"lg0", u"ly0", u"lc-2", u"lt-2", u"lw0", u"0 0 1 1"}));
  }
  {
    // A text colour override gives a free size with the text's own sizes; a7 sets the base point.
    TJGdata d;
    AddText(d, Att(2, 1, 0, 1), 2, 3, 4, 0.5, 1, u"F", u"abc");
    EXPECT_EQ(EntAll(d, -1, -1, -1, -1, -1, 5, 7),
              (Lines{u"lg0", u"ly0", u"cn0 3 4 0.5 5", u"cc7", u"cn\"$F", u"z1", u"ch 1 2 1 0 \"abc"}));
    TJGdata e;
    AddText(e, Att(2, 1, 0, 1), 2, 3, 4, 0.5, 1, u"F", u"abc");
    EXPECT_EQ(EntAll(e), (Lines{u"lg0", u"ly0", u"cn2", u"cc1", u"cn\"$F", u"z1", u"ch 1 2 1 0 \"abc"}));
  }
  {
    // A solid stored under another colour than 10 writes that colour; a3 other than 10 overrides it.
    TJGdata d;
    auto& s = Add(d, kEntSolid2, d.EntSld2, d.EntSld2N, Att(3));
    s.Color = 99;
    s.x2 = 1;
    EXPECT_EQ(EntAll(d), (Lines{u"lg0", u"ly0", u"lc3", u"sl 0 0 1 0"}));
    TJGdata e;
    auto& t = Add(e, 9, e.EntSld2, e.EntSld2N, Att(10));
    t.Color = 99;
    t.x2 = 1;
    EXPECT_EQ(EntAll(e, -1, -1, 4), (Lines{u"lg0", u"ly0", u"lc4", u"sl 0 0 1 0"}));
  }
}

TEST(Reemit, EntriesThatNameNoRecordAreSkipped) {
  const auto fill = [](TJGdata& d) {
    AddLine(d, 0, 0, 1, 1);
    d.SetEntNo(kEntNone, 0);
    d.SetEntNo(kEntSolidG + 1, 0);  // a code past the last kind
    d.SetEntNo(kEntLine, 5);  // beyond EntLineN
    d.SetEntNo(kEntCircle, 0);  // no circle stored
    d.SetEntNo(kEntLine, -1);
    AddLine(d, 1, 1, 2, 2);
  };
  const Lines expected = {u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 1", u"1 1 2 2"};
  TJGdata d;
  fill(d);
  EXPECT_EQ(EntAll(d), expected);
  TJGdata e;
  fill(e);
  EXPECT_EQ(EntAllp(e), expected);
}

// An entry's attributes come from the record of its own kind: one record of every kind, each on the
// layer of its kind's number, so an entry read from another kind's array shows another layer.
TEST(Reemit, EntryAttrIsTheAttributeOfTheRecordTheEntryNames) {
  TJGdata d;
  const auto on = [](int32_t yn) { return Att(1, 1, 0, 0, 0, yn); };
  AddLine(d, 0, 0, 1, 1, 0, on(kEntLine));
  Add(d, kEntCircle, d.EntCirc, d.EntCircN, on(kEntCircle));
  Add(d, kEntArc, d.EntArc, d.EntArcN, on(kEntArc));
  Add(d, kEntText, d.EntText, d.EntTextN, on(kEntText));
  Add(d, kEntPoint, d.EntPnt, d.EntPntN, on(kEntPoint));
  Add(d, kEntMark, d.EntMark, d.EntMarkN, on(kEntMark));
  Add(d, kEntDim, d.EntDim, d.EntDimN, on(kEntDim));
  Add(d, kEntBlock, d.EntBlk, d.EntBlkN, on(kEntBlock));
  Add(d, kEntSolid2, d.EntSld2, d.EntSld2N, on(kEntSolid2));
  Add(d, kEntSolid3, d.EntSld3, d.EntSld3N, on(kEntSolid3));
  Add(d, kEntSolid4, d.EntSld4, d.EntSld4N, on(kEntSolid4));
  Add(d, kEntSolidC, d.EntSldC, d.EntSldCN, on(kEntSolidC));
  Add(d, kEntSolidE, d.EntSldE, d.EntSldEN, on(kEntSolidE));
  Add(d, kEntSolidO, d.EntSldO, d.EntSldON, on(kEntSolidO));
  Add(d, kEntSolidG, d.EntSldG, d.EntSldGN, on(kEntSolidG));
  for (int32_t k = 0; k < 15; ++k) {
    const TJwwEntAttr* att = d.EntryAttr(k);
    ASSERT_NE(att, nullptr) << "entry " << k;
    EXPECT_EQ(att->Lay, k + 1) << "entry " << k;
  }
  d.SetEntNo(kEntNone, 0);
  d.SetEntNo(kEntSolidG + 1, 0);  // a code past the last kind
  d.SetEntNo(kEntLine, 1);  // beyond EntLineN
  d.SetEntNo(kEntLine, -1);
  for (int32_t k = 15; k < 19; ++k) EXPECT_EQ(d.EntryAttr(k), nullptr) << "entry " << k;
  EXPECT_EQ(d.EntryAttr(-1), nullptr);
  EXPECT_EQ(d.EntryAttr(d.EntN), nullptr);
  d.EntN = 2;  // the list's count, not its array, says where it ends
  EXPECT_EQ(d.EntryAttr(2), nullptr);
  EXPECT_NE(d.EntryAttr(1), nullptr);
}

TEST(Reemit, EscThrowsTheOutputAway) {
  {
    // Held at the first test, before the first entity: the caller's "hd" goes too; the closing
    // group and layer lines, still forced, remain.
    TJGdata d;
    AddLine(d, 0, 0, 1, 1);
    d.S_Init();
    d.SendMem(u"hd");
    EscKey esc(1);
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(T::Lines(d), (Lines{u"lg0", u"ly0"}));
    EXPECT_EQ(EscKey::polls, 1);
  }
  {
    // Held at the second test (entry 100): nothing is left, the closing lines being unchanged.
    TJGdata d;
    for (int i = 0; i < 150; ++i) AddLine(d, 0, i, 1, i);
    d.S_Init();
    d.SendMem(u"hd");
    EscKey esc(2);
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(d.t_MemN, 0);
    EXPECT_EQ(EscKey::polls, 2);
  }
  {
    // The key is polled at every hundredth entry only.
    TJGdata d;
    for (int i = 0; i < 250; ++i) AddLine(d, 0, i, 1, i);
    d.S_Init();
    EscKey esc(0);
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(EscKey::polls, 3);
    EXPECT_EQ(d.t_MemN, 4 + 250);
  }
}

TEST(ReemitGrouped, LinesOfACurveGoOutTogetherAfterTheRest) {
  {
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 2);  // L1
    AddLine(d, 2, 0, 2, 1, 0);  // L2
    AddLine(d, 3, 0, 3, 1, 2);  // L3
    AddLine(d, 4, 0, 4, 1, 1);  // L4
    EXPECT_EQ(EntAllp(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"2 0 2 1", u"pl", u"4 0 4 1", u"#", u"pl",
                                 u"1 0 1 1", u"3 0 3 1", u"#"}));
  }
  {
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 1);
    EXPECT_EQ(EntAllp(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"1 0 1 1", u"#"}));
  }
  {
    // Members apart in the list stay in one group; an attribute change stands inside it, and a
    // degenerate member leaves only its gap.
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 1);
    auto& c = Add(d, kEntCircle, d.EntCirc, d.EntCircN, Att());
    c.cr = 1;
    AddLine(d, 5, 5, 5, 5, 1);
    AddLine(d, 2, 0, 2, 1, 1, Att(2));
    EXPECT_EQ(EntAllp(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"ci 0 0 1", u"pl", u"1 0 1 1", u"lc2",
                                 u"2 0 2 1", u"#"}));
  }
  {
    // Lines without a curve are plain lines, whatever stands next to them.
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 0);
    AddLine(d, 2, 0, 2, 1, 0);
    EXPECT_EQ(EntAllp(d), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"1 0 1 1", u"2 0 2 1"}));
  }
}

TEST(ReemitGrouped, ManyInterleavedCurves) {
  // Two lines per curve, the curves interleaved: curve k's lines sit n entries apart.
  const int n = 3000;
  TJGdata d;
  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= n; ++k) AddLine(d, k, round, k, round + 1, k);
  }
  const Lines out = EntAllp(d);
  ASSERT_EQ(out.size(), 4u + 4u * n);
  for (int k = 1; k <= n; ++k) {
    const size_t at = 4 + 4 * static_cast<size_t>(k - 1);
    const std::string digits = std::to_string(k);
    const std::u16string x(digits.begin(), digits.end());
    ASSERT_EQ(out[at], u"pl");
    ASSERT_EQ(out[at + 1], x + u" 0 " + x + u" 1");
    ASSERT_EQ(out[at + 2], x + u" 1 " + x + u" 2");
    ASSERT_EQ(out[at + 3], u"#");
  }
}

TEST(ReemitGrouped, EscInEitherPass) {
  {
    // First pass: stopped before any entity; the closing lines remain.
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 1);
    d.S_Init();
    EscKey esc(1);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(T::Lines(d), (Lines{u"lg0", u"ly0"}));
  }
  {
    // Second pass: one poll per curve; held at the second curve, everything goes.
    TJGdata d;
    AddLine(d, 1, 0, 1, 1, 0);
    AddLine(d, 2, 0, 2, 1, 1);
    AddLine(d, 3, 0, 3, 1, 2);
    d.S_Init();
    EscKey esc(3);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(EscKey::polls, 3);
    EXPECT_EQ(d.t_MemN, 0);
  }
  {
    TJGdata d;
    for (int i = 0; i < 150; ++i) AddLine(d, 0, i, 1, i, 0);
    AddLine(d, 2, 0, 2, 1, 1);
    AddLine(d, 3, 0, 3, 1, 2);
    d.S_Init();
    EscKey esc(0);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(EscKey::polls, 2 + 2);
  }
}

namespace {

// A selection of every written kind in a pseudo-random mix: attribute changes, flags, degenerate
// entities whose flags are taken back, polylines spread over the list, dimensions of three lines.
void AddMixedSelection(TJGdata& d, int entities) {
  uint32_t state = 12345;
  const auto next = [&state](uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < entities; ++i) {
    const TJwwEntAttr att = Att(1 + static_cast<int32_t>(next(3)), 1 + static_cast<int32_t>(next(2)), 0,
                                next(5) == 0 ? static_cast<int32_t>(next(32)) : 0, static_cast<int32_t>(next(2)));
    const double x = i, y = next(100);
    switch (next(6)) {
      case 0:
        AddLine(d, x, y, x + 1, y, static_cast<int32_t>(next(4)), att);
        break;
      case 1:
        AddLine(d, x, y, x, y, 0, att);  // degenerate: its flags are taken back
        break;
      case 2: {
        auto& c = Add(d, kEntCircle, d.EntCirc, d.EntCircN, att);
        c.cx = x;
        c.cr = 1 + next(3);
        break;
      }
      case 3:
        AddText(d, att, static_cast<int32_t>(next(3)), 3, 3, 0, static_cast<int32_t>(next(9)), next(2) ? u"F" : u"G",
                u"\u901A\u308A\u82AF " + std::u16string(1, static_cast<char16_t>(u'A' + next(26))));
        break;
      case 4: {
        auto& dm = Add(d, kEntDim, d.EntDim, d.EntDimN, att);
        dm.lin.att = att;
        dm.lin.x1 = x;
        dm.lin.x2 = x + 3;
        dm.lin.y2 = 4;
        dm.txt.att = att;
        dm.txt.cn = 1;
        dm.txt.x2 = 1;
        dm.txt.st = u"5";
        break;
      }
      default: {
        auto& p = Add(d, kEntPoint, d.EntPnt, d.EntPntN, att);
        p.px = x;
        p.py = y;
        break;
      }
    }
  }
}

}  // namespace

// quorrin-flip writes the output while it is made: whatever the size of a hand-over, the lines handed
// on and the ones left in the buffer are the lines of one re-emission without a drain, and the
// buffer never holds much more than a hand-over.
TEST(ReemitDrained, HandedOverLinesAreTheUndrainedOutput) {
  const int n = 600;
  for (const bool grouped : {false, true}) {
    const auto emit = [grouped](TJGdata& d) {
      d.S_Init();
      d.SendMem(u"hd");
      if (grouped) {
        d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
      } else {
        d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
      }
    };
    TJGdata whole;
    whole.Zusun = true;
    AddMixedSelection(whole, n);
    {
      EscKey up(0);
      emit(whole);
    }
    const Lines expected = T::Lines(whole);
    ASSERT_GT(expected.size(), static_cast<std::size_t>(n));
    for (const int32_t lines : {1, 2, 3, 7, 64, 100000}) {
      SCOPED_TRACE((grouped ? "grouped, " : "") + std::to_string(lines) + " lines a hand-over");
      TJGdata d;
      d.Zusun = true;
      AddMixedSelection(d, n);
      Lines joined;
      int handOvers = 0;
      {
        OutputDrain drain(d, [&](const TJGdata& x) {
          ++handOvers;
          EXPECT_GE(x.t_MemN, lines);
          EXPECT_LT(x.t_MemN, lines + 20);
          const Lines piece = T::Lines(x);
          joined.insert(joined.end(), piece.begin(), piece.end());
        }, lines);
        // A copy of the container writes into its own buffer, not through the drain.
        TJGdata copy = d;
        EscKey up(0);
        emit(copy);
        EXPECT_EQ(T::Lines(copy), expected);
        EXPECT_EQ(handOvers, 0);
        emit(d);
      }
      EXPECT_EQ(handOvers == 0, lines == 100000);
      const Lines rest = T::Lines(d);
      EXPECT_LT(rest.size(), static_cast<std::size_t>(lines) + 20);
      joined.insert(joined.end(), rest.begin(), rest.end());
      EXPECT_EQ(joined, expected);
    }
  }
}

// Lines handed on cannot be taken back, so Esc cannot abandon a drained output; once the drain is
// gone, the key works again.
TEST(ReemitDrained, EscIsNotPolledWhileADrainTakesTheOutput) {
  TJGdata d;
  for (int i = 0; i < 250; ++i) AddLine(d, 0, i, 1, i, i % 3);
  int32_t handedOn = 0;
  {
    OutputDrain drain(d, [&](const TJGdata& x) { handedOn += x.t_MemN; }, 10);
    EscKey esc(1);
    d.S_Init();
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_EQ(EscKey::polls, 0);
  }
  // Every entity's line went out in both passes.
  EXPECT_GE(handedOn + d.t_MemN, 2 * 250);
  EscKey esc(1);
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(EscKey::polls, 1);
}

// Every text the host handed over goes back, whatever it holds: "hd" deleted the original, so a text
// of blanks only (a blank line of a note), of ideographic spaces, of nothing, or without a direction
// would be lost. A new text (S_Text) still needs a direction and something to show.
TEST(Reemit, EveryStoredTextGoesBackBlankOrWithoutDirection) {
  const std::u16string_view texts[] = {u"", u"   ", u"\u3000\u3000", u"\t", u"A"};
  for (bool direction : {true, false}) {
    std::u16string file = u"hq\nlg0\nly0\n#\ncn0 4 4 0.5 1\n";
    for (std::u16string_view s : texts)
      file += std::u16string(direction ? u"ch 1 2 8.5 0 \"" : u"ch 1 2 0 0 \"") + std::u16string(s) + u"\n";
    TJGdata d = ReadExchangeText(file);
    ASSERT_EQ(d.EntTextN, 5);
    const Lines out = EntAll(d);
    Lines written;
    for (const std::u16string& line : out)
      if (line.rfind(u"ch ", 0) == 0) written.push_back(line);
    ASSERT_EQ(written.size(), 5u) << (direction ? "with" : "without") << " a direction";
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(written[i], std::u16string(direction ? u"ch 1 2 8.5 0 \"" : u"ch 1 2 0 0 \"") + std::u16string(texts[i]));

    TJGdata fresh;
    fresh.S_Init();
    for (std::u16string_view s : texts) fresh.S_Text(0, 1, 2, direction ? 8.5 : 0, 0, std::u16string(s));
    Lines made;
    for (const std::u16string& line : T::Lines(fresh))
      if (line.rfind(u"ch ", 0) == 0) made.push_back(line);
    EXPECT_EQ(made, direction ? Lines{u"ch 1 2 8.5 0 \"A"} : Lines{});
  }
}
