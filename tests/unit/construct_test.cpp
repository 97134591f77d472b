#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;

namespace {

bool SameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col && a.Ltp == b.Ltp &&
         a.Wid == b.Wid && a.Attr == b.Attr;
}

// The attributes of the entity that entry k of the order list names.
const TJwwEntAttr& AttOf(const TJGdata& d, int32_t k) {
  const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(k)];
  const auto i = static_cast<std::size_t>(e.no);
  switch (e.yn) {
    case kEntLine: return d.EntLine[i].att;
    case kEntCircle: return d.EntCirc[i].att;
    case kEntArc: return d.EntArc[i].att;
    case kEntText: return d.EntText[i].att;
    case kEntPoint: return d.EntPnt[i].att;
    case kEntMark: return d.EntMark[i].att;
    case kEntDim: return d.EntDim[i].att;
    case kEntSolid2: return d.EntSld2[i].att;
    case kEntSolid3: return d.EntSld3[i].att;
    case kEntSolid4: return d.EntSld4[i].att;
    case kEntSolidC: return d.EntSldC[i].att;
    case kEntSolidE: return d.EntSldE[i].att;
    case kEntSolidO: return d.EntSldO[i].att;
    case kEntSolidG: return d.EntSldG[i].att;
  }
  ADD_FAILURE() << "unexpected kind " << e.yn;
  return d.EntSunLine.att;
}

const TJwwEntAttr& LastAttr(const TJGdata& d) { return AttOf(d, d.EntN - 1); }

int32_t KindCount(const TJGdata& d, int32_t yn) {
  switch (yn) {
    case kEntLine: return d.EntLineN;
    case kEntCircle: return d.EntCircN;
    case kEntArc: return d.EntArcN;
    case kEntText: return d.EntTextN;
    case kEntPoint: return d.EntPntN;
    case kEntMark: return d.EntMarkN;
    case kEntDim: return d.EntDimN;
    case kEntSolid2: return d.EntSld2N;
    case kEntSolid3: return d.EntSld3N;
    case kEntSolid4: return d.EntSld4N;
    case kEntSolidC: return d.EntSldCN;
    case kEntSolidE: return d.EntSldEN;
    case kEntSolidO: return d.EntSldON;
    case kEntSolidG: return d.EntSldGN;
  }
  return -1;
}

// A write state unlike the defaults, so that stamped attributes are recognisable.
void SetDistinctWriteState(TJGdata& d) {
  T::w_IPNo(d) = 7;
  d.A_LGrp(2);
  d.A_Lay(3);
  d.A_Col(4, 0);
  d.A_Ltp(5, 0);
  d.A_Wid(6);
  d.A_Attr(9);
  d.A_PCol(8, 0);
  d.A_SCol(0x123456);
}

const TJwwEntAttr kWriteState{7, 2, 3, 4, 5, 6, 9};
const TJwwEntAttr kExplicit{11, 12, 13, 14, 15, 16, 17};

}  // namespace

// ---- display colours and setters ------------------------------------------------------------

TEST(ConstructColours, GetColorDispTable) {
  struct Row {
    int32_t col, rgb;
  };
  const Row rows[] = {
      {1, 0xC0C000},   {2, 0x000000},   {3, 0x00C000},   {4, 0x00C0C0},   {5, 0xC000C0},
      {6, 0xFF0000},   {7, 0x808000},   {8, 0x8000FF},   {9, 0xFF80FF},   {101, 0x000000},
      {102, 0x0000FF}, {103, 0x00FF00}, {104, 0xFF0000}, {105, 0x00FFFF}, {106, 0xFF00FF},
      {107, 0xFFFF00}, {108, 0x000000}, {109, 0x8000C0}, {110, 0x4080C0}, {111, 0x0080FF},
      {112, 0x80C080}, {113, 0xFF8000}, {114, 0xFF4080}, {115, 0xC0C0C0}, {116, 0x808080},
      // unknown numbers
      {0, 0},          {-1, 0},         {10, 0},         {100, 0},        {117, 0},
      {INT32_MIN, 0},  {INT32_MAX, 0},
  };
  TJGdata d;
  for (const auto& r : rows) EXPECT_EQ(d.GetColorDisp(r.col), r.rgb) << r.col;
}

TEST(ConstructSetters, ColourSettersMapIndexesAndRefreshDisplayColours) {
  TJGdata d;
  d.CurCol = 5;
  d.CurLtp = 3;

  d.A_Col(10, 1);
  EXPECT_EQ(T::w_Col(d), 101);
  EXPECT_EQ(d.aCol, 0);
  d.A_Col(0, 1);  // index 0: the host's current colour
  EXPECT_EQ(T::w_Col(d), 5);
  EXPECT_EQ(d.aCol, 0xC000C0);
  d.A_Col(10, 0);  // not an index: stored as it stands
  EXPECT_EQ(T::w_Col(d), 10);
  EXPECT_EQ(d.aCol, 0);

  d.A_PCol(1, 1);
  EXPECT_EQ(T::w_PtCol(d), 1);
  EXPECT_EQ(d.aCol, 0xC0C000);
  EXPECT_EQ(T::w_Col(d), 10);

  d.A_Ltp(10, 1);
  EXPECT_EQ(T::w_Ltp(d), 11);
  d.A_Ltp(19, 1);
  EXPECT_EQ(T::w_Ltp(d), 31);
  d.A_Ltp(-4, 1);
  EXPECT_EQ(T::w_Ltp(d), 3);
  d.A_Ltp(19, 0);
  EXPECT_EQ(T::w_Ltp(d), 19);

  d.A_SCol(3);
  EXPECT_EQ(T::w_SlCol(d), 3);
  EXPECT_EQ(d.aSCol, 0x00C000);
  EXPECT_EQ(T::w_Col(d), 10);  // the solid colour leaves the line colour alone
  const int32_t a_col = d.aCol;

  struct SColRow {
    int32_t in, stored;
  };
  const SColRow scol_rows[] = {{0xFFFFFF, 0xFFFFFF}, {0x1000000, 0}, {-5, 0}, {116, 116}};
  for (const auto& r : scol_rows) {
    d.A_SCol(r.in);
    EXPECT_EQ(T::w_SlCol(d), r.stored) << r.in;
    EXPECT_EQ(d.aSCol, d.GetColorDisp(r.stored)) << r.in;
  }

  struct RgbRow {
    int32_t r, g, b, value;
  };
  const RgbRow rgb_rows[] = {{300, 0, 255, 16711680}, {1, 2, 3, 0x030201}, {-1, 256, 5, 0x050000},
                             {255, 255, 255, 0xFFFFFF}, {0, 0, 0, 0}};
  for (const auto& r : rgb_rows) {
    d.A_SColRGB(r.r, r.g, r.b);
    EXPECT_EQ(T::w_SlCol(d), r.value);
    EXPECT_EQ(d.aSCol, r.value);
  }
  EXPECT_EQ(d.aCol, a_col);  // solid colours never touch aCol
}

TEST(ConstructSetters, WidthBasePointAttrLayerAndFont) {
  TJGdata d;
  d.CurWid = 7;
  struct Row {
    int32_t in, stored;
  };
  const Row wid_rows[] = {{-1, 7}, {30001, 0}, {30000, 30000}, {-2, 0}, {0, 0}, {5, 5}};
  for (const auto& r : wid_rows) {
    d.A_Wid(r.in);
    EXPECT_EQ(T::w_Wid(d), r.stored) << r.in;
  }
  d.CurWid = 40000;  // a current width out of range is corrected too
  d.A_Wid(-1);
  EXPECT_EQ(T::w_Wid(d), 0);

  const Row mbs_rows[] = {{0, 0}, {4, 4}, {8, 8}, {9, 0}, {-1, 0}};
  for (const auto& r : mbs_rows) {
    d.A_Mbs(r.in);
    EXPECT_EQ(T::w_Mbs(d), r.stored) << r.in;
  }

  const Row attr_rows[] = {{24, 16}, {8, 8}, {7, 7}, {16, 16}, {15, 15},
                           {31, 23}, {32, 0}, {0, 0}, {-1, 23}, {40, 8}};
  for (const auto& r : attr_rows) {
    d.A_Attr(r.in);
    EXPECT_EQ(T::w_Attr(d), r.stored) << r.in;
  }

  d.A_LGrp(20);  // stored unchecked
  d.A_Lay(-3);
  EXPECT_EQ(T::w_LGrp(d), 20);
  EXPECT_EQ(T::w_Lay(d), -3);

  d.A_Font(u"<>");
  EXPECT_EQ(T::w_Font(d), u"");  // the file named no font
  d.CurFont = u"<\u660E\u671D>";
  d.A_Font(u"");
  EXPECT_EQ(T::w_Font(d), u"<\u660E\u671D>");
  d.A_Font(u"<Arial>");
  EXPECT_EQ(T::w_Font(d), u"<Arial>");
  d.A_Font(u"<>");
  EXPECT_EQ(T::w_Font(d), u"<\u660E\u671D>");
}

TEST(ConstructSetters, TextStyle) {
  struct Row {
    const char* what;
    int32_t cur_mjs;
    int32_t mjs;
    int32_t col, mode;
    int32_t w_mjs;
    double w, h, dd;
    int32_t w_col;
  };
  // The host's current free size is 9, 8, 7 with colour 10 (an exchange-file number).
  const Row rows[] = {
      {"numbered style", 1, 3, 5, 0, 3, 1, 2, 0.5, 5},
      {"free size", 1, 0, 10, 1, 0, 1, 2, 0.5, 101},
      {"style 10", 1, 10, 2, 0, 10, 1, 2, 0.5, 2},
      {"out of range: current style", 2, 11, 4, 0, 2, 1, 2, 0.5, 4},
      {"out of range: current style, index mapped", 2, -1, 10, 1, 2, 1, 2, 0.5, 101},
      {"out of range, current free size", 0, 11, 4, 1, 0, 9, 8, 7, 10},
  };
  for (const auto& r : rows) {
    TJGdata d;
    d.CurMjs = r.cur_mjs;
    d.CurMjsW = 9;
    d.CurMjsH = 8;
    d.CurMjsD = 7;
    d.CurMjsC = 10;
    d.A_Mjs(r.mjs, 1, 2, 0.5, r.col, r.mode);
    EXPECT_EQ(T::w_Mjs(d), r.w_mjs) << r.what;
    EXPECT_EQ(T::w_MjsW(d), r.w) << r.what;
    EXPECT_EQ(T::w_MjsH(d), r.h) << r.what;
    EXPECT_EQ(T::w_MjsD(d), r.dd) << r.what;
    EXPECT_EQ(T::w_MjsC(d), r.w_col) << r.what;
    EXPECT_EQ(d.aCol, d.GetColorDisp(r.w_col)) << r.what;
  }
}

// ---- adders: the order list, growth, write state --------------------------------------------

TEST(ConstructAdders, OrderListFollowsArrival) {
  TJGdata d;
  d.A_Line(0, 0, 1, 0);
  d.A_Text(0, 0, 0, 1, 0, u"a");
  d.A_Line(0, 0, 0, 1);
  d.A_Circle(0, 0, 1);
  d.A_Line(0, 0, 0, 0);  // rejected: leaves no entry
  ASSERT_EQ(d.EntN, 4);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{kEntLine, 0}, {kEntText, 0}, {kEntLine, 1}, {kEntCircle, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(d.EntNo[i].yn, expected[i].first) << i;
    EXPECT_EQ(d.EntNo[i].no, expected[i].second) << i;
  }
  EXPECT_EQ(d.EntLineN, 2);
  EXPECT_EQ(d.EntLine[1].y2, 1);
  EXPECT_EQ(d.t_MemN, 0);  // construction writes no output
}

TEST(ConstructAdders, ArraysGrowInBlocksOfAThousand) {
  TJGdata d;
  for (int i = 0; i < 1000; ++i) d.A_Line(0, 0, i + 1, 0);
  EXPECT_EQ(d.EntLine.size(), 1000u);
  EXPECT_EQ(d.EntNo.size(), 1000u);
  d.A_Line(0, 0, -1, 0);
  EXPECT_EQ(d.EntLineN, 1001);
  EXPECT_EQ(d.EntLine.size(), 2000u);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].yn, kEntLine);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
  EXPECT_EQ(d.EntLine[1000].x2, -1);
  EXPECT_EQ(d.EntLine[999].x2, 1000);
}

TEST(ConstructAdders, StampTheWriteStateAndLeaveItInForce) {
  TJGdata d;
  SetDistinctWriteState(d);
  d.A_Line(0, 0, 1, 1);
  d.A_Circle(0, 0, 2);
  d.A_Solid2(0, 0, 1, 1);
  EXPECT_TRUE(SameAttr(d.EntLine[0].att, kWriteState));
  EXPECT_TRUE(SameAttr(d.EntCirc[0].att, kWriteState));
  EXPECT_TRUE(SameAttr(d.EntSld2[0].att, kWriteState));
  EXPECT_EQ(d.EntSld2[0].Color, 0x123456);
  EXPECT_EQ(T::w_IPNo(d), 7);
  EXPECT_EQ(T::w_Attr(d), 9);
  // The host's current attributes play no part.
  d.CurCol = 99;
  d.CurLGrp = 15;
  d.A_Line(0, 0, 2, 2);
  EXPECT_TRUE(SameAttr(d.EntLine[1].att, kWriteState));
}

// ---- adders: checks and corrections ---------------------------------------------------------

TEST(ConstructAdders, RejectDegenerateShapes) {
  struct Row {
    const char* what;
    int32_t kind;
    std::function<void(TJGdata&)> add;
    bool added;
  };
  const Row rows[] = {
      {"line, same point", kEntLine, [](TJGdata& d) { d.A_Line(1, 1, 1, 1); }, false},
      {"line, half tolerance in x", kEntLine, [](TJGdata& d) { d.A_Line(0, 0, 0.5e-10, 0); }, false},
      {"line, 1e-9 apart", kEntLine, [](TJGdata& d) { d.A_Line(0, 0, 1e-9, 0); }, true},
      {"line, close in x only", kEntLine, [](TJGdata& d) { d.A_Line(0, 0, 0.5e-10, 5); }, true},
      {"point", kEntPoint, [](TJGdata& d) { d.A_Ten(0, 0); }, true},
      {"mark", kEntMark, [](TJGdata& d) { d.A_Mark(0, 0, 0, 0, 99); }, true},
      {"circle, radius 0", kEntCircle, [](TJGdata& d) { d.A_Circle(0, 0, 0); }, false},
      {"circle, negative radius", kEntCircle, [](TJGdata& d) { d.A_Circle(0, 0, -1); }, false},
      {"circle, radius at tolerance", kEntCircle, [](TJGdata& d) { d.A_Circle(0, 0, 1e-10); }, false},
      {"circle, radius 1e-9", kEntCircle, [](TJGdata& d) { d.A_Circle(0, 0, 1e-9); }, true},
      {"arc, radius 0", kEntArc, [](TJGdata& d) { d.A_Arc(0, 0, 0, 0, 1, 1, 0); }, false},
      {"arc, flat ratio is corrected", kEntArc, [](TJGdata& d) { d.A_Arc(0, 0, 1, 0, 1, 0, 0); }, true},
      {"text, zero direction", kEntText, [](TJGdata& d) { d.A_Text(0, 0, 0, 1e-10, -1e-10, u"a"); }, false},
      {"text, short direction", kEntText, [](TJGdata& d) { d.A_Text(0, 0, 0, 2e-10, 0, u"a"); }, true},
      {"text, blanks only", kEntText, [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u" \u3000 \t"); }, false},
      {"text, empty", kEntText, [](TJGdata& d) { d.A_Text(0, 0, 0, 1, 0, u""); }, false},
      {"dim, line of one point", kEntDim, [](TJGdata& d) { d.A_Dim(2, 2, 2, 2, 0, 0, 1, 0, u"1"); }, false},
      {"dim, zero text direction", kEntDim, [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 0, 0, 0, 0, u"1"); }, false},
      {"dim", kEntDim, [](TJGdata& d) { d.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u""); }, true},
      {"solid2, same point", kEntSolid2, [](TJGdata& d) { d.A_Solid2(3, 3, 3, 3); }, false},
      {"solid3, P1 = P2", kEntSolid3, [](TJGdata& d) { d.A_Solid3(0, 0, 0, 0, 1, 1); }, false},
      {"solid3, P2 = P3", kEntSolid3, [](TJGdata& d) { d.A_Solid3(0, 0, 1, 1, 1, 1); }, false},
      {"solid3, P3 = P1", kEntSolid3, [](TJGdata& d) { d.A_Solid3(0, 0, 1, 1, 0, 0); }, false},
      {"solid3", kEntSolid3, [](TJGdata& d) { d.A_Solid3(0, 0, 1, 1, 1, 0); }, true},
      {"solidC, radius 0", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 0, 1, 0, 0, 1, 100); }, false},
      {"solidC, ratio 0", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, 0, 0, 0, 1, 100); }, false},
      {"solidC, code 3", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 3); }, false},
      {"solidC, code 100", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 100); }, true},
      {"solidC, code 5", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 5); }, true},
      {"solidC, code 0", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, 1, 0, 0, 1, 0); }, true},
      {"solidC, code -1", kEntSolidC, [](TJGdata& d) { d.A_SolidC(0, 0, 1, -1, 0, 0, 1, -1); }, true},
      {"solidD, code 5", kEntSolidE, [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 5); }, false},
      {"solidD, code -1", kEntSolidE, [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, -1); }, false},
      {"solidD, ratio 1e-10", kEntSolidE, [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1e-10, 0, 0, 1, 0); }, false},
      {"solidD, code 100", kEntSolidE, [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 100); }, true},
      {"solidD, code 0", kEntSolidE, [](TJGdata& d) { d.A_SolidD(0, 0, 1, 1, 0, 0, 1, 0); }, true},
      {"solidO, inner = outer", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 2, 1, 0, 0, 1, 2); }, false},
      {"solidO, inner within tolerance", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 2, 1, 0, 0, 1, 2 - 0.5e-10); }, false},
      {"solidO, inner 0", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 2, 1, 0, 0, 1, 0); }, false},
      {"solidO, ratio 0", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 2, 0, 0, 0, 1, 1); }, false},
      {"solidO, radius 0", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 0, 1, 0, 0, 1, -1); }, false},
      {"solidO", kEntSolidO, [](TJGdata& d) { d.A_SolidO(0, 0, 2, 1, 0, 0, 1, 1); }, true},
      {"solidG, inner > outer", kEntSolidG, [](TJGdata& d) { d.A_SolidG(0, 0, 2, 1, 0, 0, 1, 3); }, false},
      {"solidG", kEntSolidG, [](TJGdata& d) { d.A_SolidG(0, 0, 2, 1, 0, 0, 1, 1); }, true},
  };
  for (const auto& r : rows) {
    TJGdata d;
    d.A_Ten(5, 5);  // one entity already there: a rejection must leave it as it was
    r.add(d);
    const int32_t n = r.added ? 1 : 0;
    EXPECT_EQ(d.EntN, 1 + n) << r.what;
    EXPECT_EQ(KindCount(d, r.kind), r.kind == kEntPoint ? 1 + n : n) << r.what;
    if (r.added) {
      EXPECT_EQ(d.EntNo[1].yn, r.kind) << r.what;
      EXPECT_EQ(d.EntNo[1].no, r.kind == kEntPoint ? 1 : 0) << r.what;
    } else if (r.kind != kEntPoint) {
      EXPECT_TRUE(d.EntLine.empty() && d.EntCirc.empty() && d.EntArc.empty() && d.EntText.empty() &&
                  d.EntDim.empty() && d.EntSld2.empty() && d.EntSld3.empty() && d.EntSldC.empty() &&
                  d.EntSldE.empty() && d.EntSldO.empty() && d.EntSldG.empty())
          << r.what;
    }
  }
}

TEST(ConstructAdders, MarkAndArcCorrections) {
  struct MarkRow {
    double bai;
    int32_t cod;
    double stored_bai;
    int32_t stored_cod;
  };
  const MarkRow rows[] = {{2, 12, 2, -3}, {2, -8, 2, -3}, {2, -7, 2, -7}, {2, 11, 2, 11},
                          {0, 1, 1.0, 1}, {-1e-10, 1, 1.0, 1}, {-0.5, 0, -0.5, 0}};
  TJGdata d;
  d.A_PCol(6, 0);
  for (const auto& r : rows) {
    d.A_Mark(1, 2, r.bai, 0.25, r.cod);
    const TJwwEntMark& m = d.EntMark[static_cast<std::size_t>(d.EntMarkN - 1)];
    EXPECT_EQ(m.bai, r.stored_bai) << r.bai;
    EXPECT_EQ(m.cod, r.stored_cod) << r.cod;
    EXPECT_EQ(m.ang, 0.25);
    EXPECT_EQ(m.px, 1);
    EXPECT_EQ(m.py, 2);
    EXPECT_EQ(m.att.Col, 6);  // the point colour, not the line colour
  }
  d.A_Ten(3, 4);
  EXPECT_EQ(d.EntPnt[0].att.Col, 6);
  EXPECT_EQ(d.EntPnt[0].px, 3);

  d.A_Arc(1, 2, 3, 0.5, 1.5, 0, 0.75);
  d.A_Arc(1, 2, 3, 0.5, 1.5, -0.5, 0.75);
  ASSERT_EQ(d.EntArcN, 2);
  const TJwwEntArc& a = d.EntArc[0];
  EXPECT_EQ(a.he, 1.0);
  EXPECT_EQ(d.EntArc[1].he, -0.5);
  EXPECT_EQ(a.cx, 1);
  EXPECT_EQ(a.cy, 2);
  EXPECT_EQ(a.cr, 3);
  EXPECT_EQ(a.sa, 0.5);
  EXPECT_EQ(a.ea, 1.5);
  EXPECT_EQ(a.ka, 0.75);
}

TEST(ConstructAdders, TextTakesStyleFontAndBasePointFromTheWriteState) {
  TJGdata d;
  SetDistinctWriteState(d);
  d.Mojisyu[3] = TJwwMojisyu{4.5, 5.5, 0.25, 7};
  d.A_Mjs(3, 1, 1, 1, 9, 0);
  d.A_Mbs(5);
  d.A_Font(u"<Mincho>");
  d.A_Text(10, 1, 2, 3, 4, u" a\u3000");  // kind 10 becomes 0; blanks kept in the text
  ASSERT_EQ(d.EntTextN, 1);
  const TJwwEntText& t = d.EntText[0];
  EXPECT_EQ(t.no, 0);
  EXPECT_EQ(t.cc, 5);
  EXPECT_EQ(t.cn, 3);
  EXPECT_EQ(t.mw, 4.5);
  EXPECT_EQ(t.mh, 5.5);
  EXPECT_EQ(t.md, 0.25);
  EXPECT_EQ(t.att.Col, 7);  // the style's colour, not w_MjsC 9 nor w_Col 4
  TJwwEntAttr expected = kWriteState;
  expected.Col = 7;
  EXPECT_TRUE(SameAttr(t.att, expected));
  EXPECT_EQ(t.x1, 1);
  EXPECT_EQ(t.y1, 2);
  EXPECT_EQ(t.x2, 3);
  EXPECT_EQ(t.y2, 4);
  EXPECT_EQ(t.fo, u"<Mincho>");
  EXPECT_EQ(t.st, u" a\u3000");

  d.A_Mjs(0, 1.5, 2.5, 0.5, 9, 0);  // free size
  d.A_Text(9, 0, 0, 0, 1, u"b");
  d.A_Text(-1, 0, 0, 0, 1, u"c");
  ASSERT_EQ(d.EntTextN, 3);
  const TJwwEntText& f = d.EntText[1];
  EXPECT_EQ(f.no, 9);
  EXPECT_EQ(f.cn, 0);
  EXPECT_EQ(f.mw, 1.5);
  EXPECT_EQ(f.mh, 2.5);
  EXPECT_EQ(f.md, 0.5);
  EXPECT_EQ(f.att.Col, 9);
  EXPECT_EQ(d.EntText[2].no, 0);
}

TEST(ConstructAdders, DimensionTextDefaultsToTheRoundedLengthAsOutputWritesIt) {
  struct Row {
    double lx1, ly1, lx2, ly2;
    std::u16string_view m, stored;
  };
  const Row rows[] = {
      {0, 0, 3, 4, u"", u"5"},
      {0, 0, 3, 4, u" \u3000", u"5"},
      {0, 0, 3, 4, u"12.5m", u"12.5m"},
      {0, 0, 3, 4, u" x ", u" x "},
      {1, 1, 1, 3.00000000006, u"", u"2.0000000001"},      // rounded half up to 1e-10
      {0, 0, 0.12345678901249, 0, u"", u"0.123456789"},    // not to 15 digits
      {0, 0, 1e150, 0, u"", u"1E150"},                     // far beyond 1e-10 steps of precision
      // Around the overflow of the sum of squares (about 1.34e154) and of the length itself.
      {0, 0, 1.3e154, 0, u"", u"1.3E154"},
      {0, 0, 1.35e154, 0, u"", u"1.35E154"},
      {0, 0, 3e154, 4e154, u"", u"5E154"},
      {-1e200, 0, 1e200, 0, u"", u"2E200"},
      {0, 0, 3e300, 4e300, u"", u"5E300"},
      {-1.5e308, 0, 1.5e308, 0, u"", u"0"},  // the length itself is beyond a Double
  };
  for (const auto& r : rows) {
    TJGdata d;
    d.A_Dim(r.lx1, r.ly1, r.lx2, r.ly2, 10, 20, 1, 0, std::u16string(r.m));
    ASSERT_EQ(d.EntDimN, 1);
    EXPECT_EQ(d.EntDim[0].txt.st, r.stored) << r.lx2;
    // Written out, the dimension carries the same text.
    TJGdata out;
    out.S_Init();
    out.S_Dim(r.lx1, r.ly1, r.lx2, r.ly2, 10, 20, 1, 0, std::u16string(r.m));
    ASSERT_EQ(out.t_MemN, 3);
    EXPECT_EQ(out.t_Mem[2], u"cs 10 20 1 0 \"" + std::u16string(r.stored)) << r.lx2;
  }
}

TEST(ConstructAdders, DimensionParts) {
  TJGdata d;
  SetDistinctWriteState(d);
  d.A_Mjs(0, 1.5, 2.5, 0.5, 3, 0);
  d.A_Mbs(4);
  d.A_Dim(1, 2, 3, 4, 5, 6, 7, 8, u"x");
  ASSERT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntNo[0].yn, kEntDim);
  const TJwwEntDim& e = d.EntDim[0];
  EXPECT_TRUE(SameAttr(e.att, kWriteState));
  EXPECT_TRUE(SameAttr(e.lin.att, kWriteState));
  EXPECT_EQ(e.lin.CrvNo, 0);
  EXPECT_EQ(e.lin.x1, 1);
  EXPECT_EQ(e.lin.y1, 2);
  EXPECT_EQ(e.lin.x2, 3);
  EXPECT_EQ(e.lin.y2, 4);
  EXPECT_EQ(e.txt.no, 2);
  EXPECT_EQ(e.txt.cc, 4);
  EXPECT_EQ(e.txt.cn, 0);
  EXPECT_EQ(e.txt.mw, 1.5);
  EXPECT_EQ(e.txt.att.Col, 3);
  EXPECT_EQ(e.txt.att.Lay, 3);
  EXPECT_EQ(e.txt.x1, 5);
  EXPECT_EQ(e.txt.y1, 6);
  EXPECT_EQ(e.txt.x2, 7);
  EXPECT_EQ(e.txt.y2, 8);
  EXPECT_EQ(e.txt.fo, T::w_Font(d));
  // Nothing reaches the separate line and text arrays.
  EXPECT_EQ(d.EntLineN, 0);
  EXPECT_EQ(d.EntTextN, 0);
}

TEST(ConstructAdders, SolidsAndTheFourPointFallBack) {
  struct Row {
    const char* what;
    double p[8];
    int32_t kind;      // kEntNone: nothing added
    double stored[8];  // points of the solid added (only the first six for a three-point one)
  };
  const Row rows[] = {
      {"P1 = P2", {0, 0, 0, 0, 2, 0, 2, 2}, kEntSolid3, {0, 0, 2, 0, 2, 2}},
      {"P1 = P3", {0, 0, 1, 0, 0, 0, 2, 2}, kEntNone, {}},
      {"P1 = P4", {0, 0, 1, 0, 1, 1, 0, 0}, kEntSolid3, {0, 0, 1, 0, 1, 1}},
      {"P2 = P3", {0, 0, 1, 0, 1, 0, 0, 1}, kEntSolid3, {0, 0, 1, 0, 0, 1}},
      {"P2 = P4", {0, 0, 1, 0, 1, 1, 1, 0}, kEntNone, {}},
      {"P3 = P4", {0, 0, 1, 0, 1, 1, 1, 1}, kEntSolid3, {0, 0, 1, 0, 1, 1}},
      {"P1 = P2 = P3: the triangle fails its own check", {0, 0, 0, 0, 0, 0, 1, 1}, kEntNone, {}},
      {"P1 = P2 within tolerance", {0, 0, 0.5e-10, 0, 2, 0, 2, 2}, kEntSolid3, {0, 0, 2, 0, 2, 2}},
      {"four corners", {0, 0, 1, 0, 1, 1, 0, 1}, kEntSolid4, {0, 0, 1, 0, 1, 1, 0, 1}},
  };
  for (int with_attr = 0; with_attr < 2; ++with_attr) {
    for (const auto& r : rows) {
      TJGdata d;
      SetDistinctWriteState(d);
      const double* p = r.p;
      if (with_attr)
        d.A_Solid4(kExplicit, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
      else
        d.A_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
      EXPECT_EQ(d.EntSld3N, r.kind == kEntSolid3 ? 1 : 0) << r.what;
      EXPECT_EQ(d.EntSld4N, r.kind == kEntSolid4 ? 1 : 0) << r.what;
      EXPECT_EQ(d.EntN, r.kind != kEntNone ? 1 : 0) << r.what;
      if (r.kind == kEntNone) continue;
      EXPECT_EQ(d.EntNo[0].yn, r.kind) << r.what;
      // Explicit attributes reach whichever solid was added, the three-point fall-back included.
      EXPECT_TRUE(SameAttr(LastAttr(d), with_attr ? kExplicit : kWriteState)) << r.what;
      if (r.kind == kEntSolid3) {
        const TJwwEntSld3& s = d.EntSld3[0];
        const double got[6] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], r.stored[k]) << r.what << " #" << k;
        EXPECT_EQ(s.Color, 0x123456);
      } else {
        const TJwwEntSld4& s = d.EntSld4[0];
        const double got[8] = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], r.stored[k]) << r.what << " #" << k;
        EXPECT_EQ(s.Color, 0x123456);
      }
    }
  }
}

TEST(ConstructAdders, CircularSolidFields) {
  TJGdata d;
  d.A_SColRGB(1, 2, 3);
  d.A_SolidC(1, 2, 3, 0.5, 4, 5, 6, -1);
  d.A_SolidD(1, 2, 3, 0.5, 4, 5, 6, 100);
  d.A_SolidO(1, 2, 3, 0.5, 4, 5, 6, 2);
  d.A_SolidG(1, 2, 3, 0.5, 4, 5, 6, 1);
  ASSERT_EQ(d.EntN, 4);
  const int32_t kinds[] = {kEntSolidC, kEntSolidE, kEntSolidO, kEntSolidG};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.EntNo[static_cast<std::size_t>(i)].yn, kinds[i]);
  const TJwwEntSldC& c = d.EntSldC[0];
  EXPECT_EQ(c.Color, 0x030201);
  EXPECT_EQ(c.cx, 1);
  EXPECT_EQ(c.cy, 2);
  EXPECT_EQ(c.cr, 3);
  EXPECT_EQ(c.he, 0.5);
  EXPECT_EQ(c.ka, 4);
  EXPECT_EQ(c.sa, 5);
  EXPECT_EQ(c.da, 6);
  EXPECT_EQ(c.fl, -1);
  EXPECT_EQ(d.EntSldE[0].fl, 100);
  EXPECT_EQ(d.EntSldE[0].Color, 0x030201);
  const TJwwEntSldD& o = d.EntSldO[0];
  EXPECT_EQ(o.cr, 3);
  EXPECT_EQ(o.he, 0.5);
  EXPECT_EQ(o.ka, 4);
  EXPECT_EQ(o.sa, 5);
  EXPECT_EQ(o.da, 6);
  EXPECT_EQ(o.ri, 2);
  EXPECT_EQ(o.Color, 0x030201);
  EXPECT_EQ(d.EntSldG[0].ri, 1);
}

// ---- adders with explicit attributes --------------------------------------------------------

TEST(ConstructExplicitAttr, ReplaceAllSevenFieldsOfWhatWasAdded) {
  struct Row {
    const char* what;
    std::function<void(TJGdata&, TJwwEntAttr)> add;
  };
  const Row rows[] = {
      {"line", [](TJGdata& d, TJwwEntAttr a) { d.A_Line(a, 0, 0, 1, 1); }},
      {"point", [](TJGdata& d, TJwwEntAttr a) { d.A_Ten(a, 0, 0); }},
      {"mark", [](TJGdata& d, TJwwEntAttr a) { d.A_Mark(a, 0, 0, 1, 0, 1); }},
      {"circle", [](TJGdata& d, TJwwEntAttr a) { d.A_Circle(a, 0, 0, 1); }},
      {"arc", [](TJGdata& d, TJwwEntAttr a) { d.A_Arc(a, 0, 0, 1, 0, 1, 1, 0); }},
      {"text", [](TJGdata& d, TJwwEntAttr a) { d.A_Text(a, 0, 0, 0, 1, 0, u"t"); }},
      {"solid2", [](TJGdata& d, TJwwEntAttr a) { d.A_Solid2(a, 0, 0, 1, 1); }},
      {"solid3", [](TJGdata& d, TJwwEntAttr a) { d.A_Solid3(a, 0, 0, 1, 1, 1, 0); }},
      {"solidC", [](TJGdata& d, TJwwEntAttr a) { d.A_SolidC(a, 0, 0, 1, 1, 0, 0, 1, 0); }},
      {"solidD", [](TJGdata& d, TJwwEntAttr a) { d.A_SolidD(a, 0, 0, 1, 1, 0, 0, 1, 0); }},
      {"solidO", [](TJGdata& d, TJwwEntAttr a) { d.A_SolidO(a, 0, 0, 2, 1, 0, 0, 1, 1); }},
      {"solidG", [](TJGdata& d, TJwwEntAttr a) { d.A_SolidG(a, 0, 0, 2, 1, 0, 0, 1, 1); }},
  };
  for (const auto& r : rows) {
    TJGdata d;
    SetDistinctWriteState(d);
    r.add(d, kWriteState);  // a first entity under the write state ...
    r.add(d, kExplicit);    // ... then one with the caller's attributes
    ASSERT_EQ(d.EntN, 2) << r.what;
    EXPECT_TRUE(SameAttr(AttOf(d, 1), kExplicit)) << r.what;
    EXPECT_TRUE(SameAttr(AttOf(d, 0), kWriteState)) << r.what;  // the entry before keeps its own
    // The write state is not changed by the explicit attributes.
    EXPECT_EQ(T::w_IPNo(d), 7) << r.what;
    EXPECT_EQ(T::w_Col(d), 4) << r.what;
  }
  TJGdata d;
  d.A_SCol(42);
  d.A_Solid2(kExplicit, 0, 0, 1, 1);
  EXPECT_EQ(d.EntSld2[0].Color, 42);  // the solid colour lies outside att
}

TEST(ConstructExplicitAttr, RejectedEntityChangesNoEntry) {
  TJGdata d;
  SetDistinctWriteState(d);
  d.A_Line(0, 0, 1, 1);
  d.A_Line(kExplicit, 2, 2, 2, 2);
  d.A_Circle(kExplicit, 0, 0, 0);
  d.A_Text(kExplicit, 0, 0, 0, 0, 0, u"x");
  EXPECT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntLineN, 1);
  EXPECT_TRUE(SameAttr(d.EntLine[0].att, kWriteState));
  EXPECT_EQ(d.EntCircN, 0);
  EXPECT_EQ(d.EntTextN, 0);
}

TEST(ConstructExplicitAttr, DimensionTextKeepsItsStyleColour) {
  for (int32_t style : {0, 3}) {
    TJGdata d;
    d.Mojisyu[3].MjsC = 8;
    d.A_Mjs(style, 1, 1, 0, 5, 0);
    d.A_Dim(kExplicit, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    ASSERT_EQ(d.EntDimN, 1);
    const TJwwEntDim& e = d.EntDim[0];
    EXPECT_TRUE(SameAttr(e.att, kExplicit));
    EXPECT_TRUE(SameAttr(e.lin.att, kExplicit));
    TJwwEntAttr text_attr = kExplicit;
    if (style == 3) text_attr.Col = 8;
    EXPECT_TRUE(SameAttr(e.txt.att, text_attr)) << style;
    EXPECT_EQ(e.txt.st, u"5");
  }
}
