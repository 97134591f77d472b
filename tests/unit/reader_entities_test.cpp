// Entity lines: records, the entity order list, polylines, dimensions, one-shot values, solids.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "test_access.h"

namespace quorrin {
namespace {

using A = TJGdataTestAccess;

std::vector<std::pair<int32_t, int32_t>> Order(const TJGdata& d) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < d.EntN; ++i) out.emplace_back(d.EntNo[i].yn, d.EntNo[i].no);
  return out;
}

TEST(ReaderEntities, EveryKindLandsInItsArrayAndInTheOrderList) {
  TJGdata d = ReadExchangeText(
      u"lg3\nly4\nlc5\nlt6\nlw7\n"
      u"1 2 3 4\n"
      u"ci 10 20 5\n"
      u"ci 10 20 5 0.5 1.5 0.8 0.25 ignored\n"
      u"ch 1 2 3 4 \"Room 101\n"
      u"pn9\n"
      u"pt 7 8\n"
      u"pt 7 8 2 0.5 3\n"
      u"BL 5 6 door\n"
      u"lc10 65280\n"
      u"sl 0 0 1 0\n"
      u"sl 0 0 1 0 1 1\n"
      u"sl 0 0 1 0 1 1 0 1\n"
      u"sc 1 2 3 0.5 9 0.1 0.2 4\n"
      u"se 1 2 3 0.5 9 0.1 0.2 -4\n"
      u"so 1 2 3 0.5 9 0.1 0.2 1.5\n"
      u"sg 1 2 3 0.5 9 0.1 0.2 2.5\n"
      u"5 6 7 8\n");
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {kEntLine, 0},   {kEntCircle, 0}, {kEntArc, 0},    {kEntText, 0},   {kEntPoint, 0},
      {kEntMark, 0},   {kEntBlock, 0},  {kEntSolid2, 0}, {kEntSolid3, 0}, {kEntSolid4, 0},
      {kEntSolidC, 0}, {kEntSolidE, 0}, {kEntSolidO, 0}, {kEntSolidG, 0}, {kEntLine, 1}};
  EXPECT_EQ(Order(d), expected);
  EXPECT_EQ(d.EntLineN, 2);
  EXPECT_EQ(d.EntTextN, 1);
  EXPECT_EQ(d.EntBlkN, 1);

  const TJwwEntAttr& la = d.EntLine[0].att;
  EXPECT_EQ(la.LGrp, 3);
  EXPECT_EQ(la.Lay, 4);
  EXPECT_EQ(la.Col, 5);
  EXPECT_EQ(la.Ltp, 6);
  EXPECT_EQ(la.Wid, 7);
  EXPECT_EQ(d.EntLine[1].x1, 5.0);
  EXPECT_EQ(d.EntLine[1].y2, 8.0);
  EXPECT_EQ(d.EntLine[1].att.Col, 10);

  EXPECT_EQ(d.EntCirc[0].cx, 10.0);
  EXPECT_EQ(d.EntCirc[0].cy, 20.0);
  EXPECT_EQ(d.EntCirc[0].cr, 5.0);
  const TJwwEntArc& arc = d.EntArc[0];
  EXPECT_EQ(arc.cr, 5.0);
  EXPECT_EQ(arc.sa, 0.5);
  EXPECT_EQ(arc.ea, 1.5);
  EXPECT_EQ(arc.he, 0.8);
  EXPECT_EQ(arc.ka, 0.25);

  EXPECT_EQ(d.EntText[0].st, u"Room 101");

  const TJwwEntPnt& pt = d.EntPnt[0];
  EXPECT_EQ(pt.px, 7.0);
  EXPECT_EQ(pt.py, 8.0);
  EXPECT_EQ(pt.att.Col, 9);  // points take the point colour
  EXPECT_EQ(pt.att.Ltp, 6);
  const TJwwEntMark& mk = d.EntMark[0];
  EXPECT_EQ(mk.att.Col, 9);
  EXPECT_EQ(mk.bai, 2.0);
  EXPECT_EQ(mk.ang, 0.5);
  EXPECT_EQ(mk.cod, 3);

  EXPECT_EQ(d.EntBlk[0].px, 5.0);
  EXPECT_EQ(d.EntBlk[0].nam, u"door");

  EXPECT_EQ(d.EntSld2[0].Color, 65280);
  EXPECT_EQ(d.EntSld2[0].att.Col, 10);
  EXPECT_EQ(d.EntSld3[0].y3, 1.0);
  EXPECT_EQ(d.EntSld4[0].x4, 0.0);
  EXPECT_EQ(d.EntSld4[0].y4, 1.0);

  // Circular solids: radius, flattening, ka, then the two angles; the code or inner radius last.
  const TJwwEntSldC& sc = d.EntSldC[0];
  EXPECT_EQ(sc.Color, 65280);
  EXPECT_EQ(sc.cx, 1.0);
  EXPECT_EQ(sc.cr, 3.0);
  EXPECT_EQ(sc.he, 0.5);
  EXPECT_EQ(sc.ka, 9.0);
  EXPECT_EQ(sc.sa, 0.1);
  EXPECT_EQ(sc.da, 0.2);
  EXPECT_EQ(sc.fl, 4);
  EXPECT_EQ(d.EntSldE[0].fl, -4);
  EXPECT_EQ(d.EntSldO[0].ri, 1.5);
  EXPECT_EQ(d.EntSldO[0].ka, 9.0);
  EXPECT_EQ(d.EntSldG[0].ri, 2.5);
  EXPECT_EQ(d.EntSldG[0].sa, 0.1);
}

TEST(ReaderEntities, TextTakesStyleBasePointAndFont) {
  TJGdata d = ReadExchangeText(
      u"hcw 1 2 3 4 5 6 7 8 9 10\nhch 11 12 13 14 15 16 17 18 19 20\n"
      u"hcd 0 0 0.3 0 0 0 0 0 0 0\nhcc 1 2 7 4 5 6 7 8 9 10\n"
      u"lc4\ncn3\ncc5\ncn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF\n"
      u"cv 1 2 0 1 \"\u5BDD\u5BA4 6\u5E16\n"
      u"lc2\ncn0 1.5 2.5 0.5 6\ncc9\n"
      u"c2\t10 20 1 0 no quote here\n"
      u"cn11\n"
      u"ch 0 0 1 0 x\n");
  ASSERT_EQ(d.EntTextN, 3);
  const TJwwEntText& a = d.EntText[0];
  EXPECT_EQ(a.no, 1);
  EXPECT_EQ(a.cc, 5);
  EXPECT_EQ(a.cn, 3);
  EXPECT_EQ(a.mw, 3.0);
  EXPECT_EQ(a.mh, 13.0);
  EXPECT_EQ(a.md, 0.3);
  EXPECT_EQ(a.att.Col, 7);  // the style's colour, not the line colour 4
  EXPECT_EQ(a.x1, 1.0);
  EXPECT_EQ(a.y1, 2.0);
  EXPECT_EQ(a.x2, 0.0);
  EXPECT_EQ(a.y2, 1.0);
  EXPECT_EQ(a.fo, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  EXPECT_EQ(a.st, u"\u5BDD\u5BA4 6\u5E16");

  const TJwwEntText& b = d.EntText[1];
  EXPECT_EQ(b.no, 9);
  EXPECT_EQ(b.cc, 0);
  EXPECT_EQ(b.cn, 0);
  EXPECT_EQ(b.mw, 1.5);
  EXPECT_EQ(b.mh, 2.5);
  EXPECT_EQ(b.md, 0.5);
  EXPECT_EQ(b.att.Col, 6);
  EXPECT_EQ(b.st, u"no");  // without a quote only the sixth token is the text

  // A style number outside 1..10 takes the free style's values.
  const TJwwEntText& c = d.EntText[2];
  EXPECT_EQ(c.cn, 11);
  EXPECT_EQ(c.mw, 1.5);
  EXPECT_EQ(c.att.Col, 6);
}

TEST(ReaderEntities, TextKeywordsSelectTheirKind) {
  const std::u16string keys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
  std::u16string text;
  for (const auto& k : keys) text += k + u" 0 0 1 0 \"t\n";
  text += u"cx 0 0 1 0 \"t\ncH 0 0 1 0 \"t\nchh 0 0 1 0 \"t\nch 0 0 1 0\n";  // not texts
  TJGdata d = ReadExchangeText(text);
  ASSERT_EQ(d.EntTextN, 10);
  for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(d.EntText[k].no, k);
  EXPECT_EQ(d.EntN, 10);
}

TEST(ReaderEntities, PolylinesNumberTheirLines) {
  struct Case {
    std::u16string text;
    std::vector<int32_t> crv;
  };
  const Case cases[] = {
      {u"pl\n1 1 2 2\n2 2 3 3\n3 3 4 4\n#\n4 4 5 5\n", {1, 1, 1, 0}},
      {u"pl\n1 1 2 2\nlc3\n2 2 3 3\n", {1, 0}},
      {u"pl\n1 1 2 2\nz1\n2 2 3 3\n", {1, 1}},
      {u"pl\n1 1 2 2\npl\n2 2 3 3\n#\npl\n3 3 4 4\n", {1, 2, 3}},
      {u"pl\n1 1 2 2\nci 0 0 1\n2 2 3 3\n", {1, 0}},
      {u"pl\n1 1 2 2\nmsg\n#\n2 2 3 3\n", {1, 0}},
      {u"pl\n1 1 2 2\nhk 1\nhp1 0 0\nhhp2\njunk\n2 2 3 3\n", {1, 1}},
      {u"1 1 2 2\n", {0}},
  };
  for (const Case& c : cases) {
    TJGdata d = ReadExchangeText(c.text);
    std::vector<int32_t> crv;
    for (int32_t i = 0; i < d.EntLineN; ++i) crv.push_back(d.EntLine[i].CrvNo);
    EXPECT_EQ(crv, c.crv) << c.text.size();
  }
  TJGdata flagged = ReadExchangeText(u"pl\n1 1 2 2\nz1\n2 2 3 3\n");
  EXPECT_EQ(flagged.EntLine[0].att.Attr, 0);
  EXPECT_EQ(flagged.EntLine[1].att.Attr, 1);
}

TEST(ReaderEntities, DimensionsTakeTheLastHeldLine) {
  TJGdata d = ReadExchangeText(
      u"lc3\nmsg\n0 0 9 9\nlc4\n1 2 3 4\nlc5\nhcc 1 2 3 4 5 6 7 8 9 10\ncn2\n"
      u"cs 1 2 1 0 \"3.5\n");
  EXPECT_EQ(d.EntDimN, 1);
  EXPECT_EQ(d.EntLineN, 0);
  EXPECT_EQ(d.EntTextN, 0);
  ASSERT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntNo[0].yn, kEntDim);
  const TJwwEntDim& dim = d.EntDim[0];
  EXPECT_EQ(dim.att.Col, 5);
  EXPECT_EQ(dim.lin.att.Col, 4);  // the attributes in force when the line was read
  EXPECT_EQ(dim.lin.CrvNo, 0);
  EXPECT_EQ(dim.lin.x1, 1.0);
  EXPECT_EQ(dim.lin.y2, 4.0);
  EXPECT_EQ(dim.txt.no, 2);
  EXPECT_EQ(dim.txt.att.Col, 2);  // the style's colour
  EXPECT_EQ(dim.txt.x1, 1.0);
  EXPECT_EQ(dim.txt.st, u"3.5");
  EXPECT_FALSE(A::w_DimFl(d));

  // Without a line since "msg" the dimension reuses the line held before.
  A::ReadLines(d, u"msg\ncs 0 0 1 0 \"again\n");
  ASSERT_EQ(d.EntDimN, 2);
  EXPECT_EQ(d.EntDim[1].lin.x1, 1.0);
  EXPECT_EQ(d.EntDim[1].lin.att.Col, 4);

  TJGdata fresh = ReadExchangeText(u"msg\ncs 0 0 1 0 \"x\n");
  ASSERT_EQ(fresh.EntDimN, 1);
  EXPECT_EQ(fresh.EntDim[0].lin.x2, 1.0);
  EXPECT_EQ(fresh.EntDim[0].lin.att.Col, 1);
}

TEST(ReaderEntities, WhatClosesADimension) {
  struct Case {
    std::u16string text;
    int32_t dims, texts, lines;
  };
  const Case cases[] = {
      {u"msg\n1 2 3 4\nch 0 0 1 0 \"t\ncs 0 0 1 0 \"t\n", 0, 2, 0},  // a text other than "cs"
      {u"msg\n1 2 3 4\n#\ncs 0 0 1 0 \"t\n", 0, 1, 0},
      {u"msg\n1 2 3 4\npl\ncs 0 0 1 0 \"t\n", 0, 1, 0},
      {u"msg\n1 2 3 4\nci 0 0 1\ncs 0 0 1 0 \"t\n", 0, 1, 0},
      {u"msg\n1 2 3 4\nlg1\nly2\nz1\nhk 1\nhp1 1 1\ncs 0 0 1 0 \"t\n", 1, 0, 0},
      {u"msg\n1 2 3 4\ncs 0 1 0\ncs 0 0 1 0 \"t\n", 1, 0, 0},  // a "cs" of four tokens is a held line
      {u"msg\nmsg\n1 2 3 4\ncs 0 0 1 0 \"a\ncs 0 0 1 0 \"b\n", 1, 1, 0},
  };
  for (const Case& c : cases) {
    TJGdata d = ReadExchangeText(c.text);
    EXPECT_EQ(d.EntDimN, c.dims) << c.text.size();
    EXPECT_EQ(d.EntTextN, c.texts) << c.text.size();
    EXPECT_EQ(d.EntLineN, c.lines) << c.text.size();
  }
}

TEST(ReaderEntities, FlagsAndIndicatedPointBelongToTheNextEntityOnly) {
  TJGdata d = ReadExchangeText(u"z2\nhhp7\nci 0 0 1\npt 1 1\nz1\nhhp3\nmsg\n1 2 3 4\ncs 0 0 1 0 \"d\n");
  EXPECT_EQ(d.EntCirc[0].att.Attr, 2);
  EXPECT_EQ(d.EntCirc[0].att.IPNo, 7);
  EXPECT_EQ(d.EntPnt[0].att.Attr, 0);
  EXPECT_EQ(d.EntPnt[0].att.IPNo, 0);
  // The held dimension line takes them, so the dimension's text does not.
  EXPECT_EQ(d.EntDim[0].lin.att.Attr, 1);
  EXPECT_EQ(d.EntDim[0].lin.att.IPNo, 3);
  EXPECT_EQ(d.EntDim[0].att.Attr, 0);
  EXPECT_EQ(d.EntDim[0].txt.att.IPNo, 0);

  // Markers and indicated points do not consume them.
  TJGdata m = ReadExchangeText(u"z4\nhhp5\npl\n#\nmsg\n#\nhp2 1 1\n1 2 3 4\n");
  EXPECT_EQ(m.EntLine[0].att.Attr, 8);
  EXPECT_EQ(m.EntLine[0].att.IPNo, 5);
}

TEST(ReaderEntities, SolidsCollapseWhenCornersCoincide) {
  struct Case {
    std::u16string line;
    int32_t kind;                 // kEntSolid2, kEntSolid3 or kEntSolid4
    std::vector<double> corners;  // x1 y1 x2 y2 ...
  };
  const Case cases[] = {
      {u"sl 1 2 3 4", kEntSolid2, {1, 2, 3, 4}},
      {u"sl 0 0 0 0 5 5", kEntSolid2, {0, 0, 5, 5}},                  // P1 = P2
      {u"sl 0 0 5 5 5 5", kEntSolid2, {0, 0, 5, 5}},                  // P2 = P3
      {u"sl 0 0 5 0 5 5", kEntSolid3, {0, 0, 5, 0, 5, 5}},
      {u"sl 1 1 1 1 1 1 1 1", kEntSolid2, {1, 1, 1, 1}},              // all four coincide
      {u"sl 0 0 0 0 0 0 7 7", kEntSolid2, {0, 0, 7, 7}},              // P1 = P2 = P3
      {u"sl 0 0 7 7 7 7 7 7", kEntSolid2, {0, 0, 7, 7}},              // P2 = P3 = P4
      {u"sl 0 0 0 0 7 7 7 7", kEntSolid2, {0, 0, 7, 7}},              // P1 = P2, P3 = P4
      {u"sl 0 0 5 0 5 5 0 0", kEntSolid3, {0, 0, 5, 0, 5, 5}},       // P4 = P1 only
      {u"sl 0 0 5 0 5 5 5 5", kEntSolid3, {0, 0, 5, 0, 5, 5}},       // P4 = P3
      {u"sl 0 0 5 0 0 0 5 5", kEntSolid3, {0, 0, 5, 0, 5, 5}},       // P3 = P1
      {u"sl 0 0 5 0 5 0 5 5", kEntSolid3, {0, 0, 5, 0, 5, 5}},       // P3 = P2
      {u"sl 0 0 0 0 5 0 5 5", kEntSolid3, {0, 0, 5, 0, 5, 5}},       // P2 = P1 only
      {u"sl 0 0 5 0 5 5 0 5 extra", kEntSolid4, {0, 0, 5, 0, 5, 5, 0, 5}},
      {u"sl 0 0 5e-13 -5e-13 5 5", kEntSolid2, {0, 0, 5, 5}},         // within 1e-12
      {u"sl 0 0 2e-12 0 5 5", kEntSolid3, {0, 0, 2e-12, 0, 5, 5}},   // beyond it
      {u"sl 0 0 0 2e-12 5 5", kEntSolid3, {0, 0, 0, 2e-12, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    TJGdata d = ReadExchangeText(c.line);
    ASSERT_EQ(d.EntN, 1);
    EXPECT_EQ(d.EntNo[0].yn, c.kind);
    std::vector<double> got;
    if (c.kind == kEntSolid2) {
      const auto& s = d.EntSld2[0];
      got = {s.x1, s.y1, s.x2, s.y2};
    } else if (c.kind == kEntSolid3) {
      const auto& s = d.EntSld3[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
    } else {
      const auto& s = d.EntSld4[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
    }
    EXPECT_EQ(got, c.corners);
  }
}

TEST(ReaderEntities, GrowsInBlocksOfAThousand) {
  std::u16string text;
  for (int i = 0; i < 1001; ++i) text += u"ch 0 0 1 0 \"t\n";
  TJGdata d = ReadExchangeText(text);
  EXPECT_EQ(d.EntTextN, 1001);
  EXPECT_EQ(d.EntText.size(), 2000u);
  EXPECT_EQ(d.EntN, 1001);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
}

}  // namespace
}  // namespace quorrin
