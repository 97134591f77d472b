// Header and attribute lines of the exchange file, and the fall-back to a plain line.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "exchange/JwwGaibu.h"
#include "test_access.h"

namespace quorrin {
namespace {

using A = TJGdataTestAccess;

TEST(ReaderHeader, TakesEveryHeaderLine) {
  TJGdata d = ReadExchangeText(
      u"file=C:\\my drawings\\plan 1.jww\n"
      u"hk 12.5\n"
      u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 99\n"
      u"hzs 420 297\n"
      u"hcw 1 2 3 4 5 6 7 8 9 10.5\n"
      u"hch 11 12 13 14 15 16 17 18 19 20\n"
      u"hcd 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1\n"
      u"hcc 1 2 3 4 5 6 7 8 9 $A\n"
      u"bz extra tokens\n"
      u"hn -1 -2 3e2 4\n"
      u"hrgb 0 255 65280 16711680 7 8 9 10\n");
  EXPECT_EQ(d.ZumenFile, u"C:\\my drawings\\plan 1.jww");
  EXPECT_EQ(d.Jikukaku, 12.5);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(d.LGrpScale[k], k + 1.0) << k;
  EXPECT_EQ(d.ZumenXsize, 420.0);
  EXPECT_EQ(d.ZumenYsize, 297.0);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(d.Mojisyu[k].MjsW, k) << k;
    EXPECT_EQ(d.Mojisyu[k].MjsH, k + 10.0) << k;
    EXPECT_DOUBLE_EQ(d.Mojisyu[k].MjsD, k / 10.0) << k;
    EXPECT_EQ(d.Mojisyu[k].MjsC, k) << k;
  }
  EXPECT_EQ(d.Mojisyu[10].MjsW, 10.5);
  EXPECT_EQ(d.Mojisyu[10].MjsC, 10);
  EXPECT_TRUE(d.Zusun);
  EXPECT_EQ(d.AreaX1, -1.0);
  EXPECT_EQ(d.AreaY1, -2.0);
  EXPECT_EQ(d.AreaX2, 300.0);
  EXPECT_EQ(d.AreaY2, 4.0);
  EXPECT_EQ(d.RGB[0], 0);
  EXPECT_EQ(d.RGB[3], 16711680);
  EXPECT_EQ(d.RGB[7], 10);
  EXPECT_EQ(d.RGB[8], 0);
  // Header lines leave the entity store and the polyline state alone.
  EXPECT_EQ(d.EntN, 0);
}

TEST(ReaderHeader, GuardsThatFailChangeNothing) {
  TJGdata d = ReadExchangeText(
      u"hk\n"
      u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"
      u"hzs 5\n"
      u"hcw 1 2 3 4 5 6 7 8 9\n"
      u"hrgb 1 2 3 4 5 6 7\n"
      u"hp5 1\n");
  const TJGdata fresh;
  EXPECT_EQ(d.Jikukaku, fresh.Jikukaku);
  EXPECT_EQ(d.LGrpScale, fresh.LGrpScale);
  EXPECT_EQ(d.ZumenXsize, fresh.ZumenXsize);
  EXPECT_EQ(d.Mojisyu[1].MjsW, fresh.Mojisyu[1].MjsW);
  EXPECT_EQ(d.RGB, fresh.RGB);
  EXPECT_FALSE(d.IPoints[5].flg);
  EXPECT_EQ(d.EntN, 0);
}

TEST(ReaderHeader, ColourTableStopsAtItsLastEntry) {
  std::u16string line = u"hrgb";
  for (int k = 1; k <= 399; ++k) line += u" " + std::u16string(1, u'1') + (k % 2 ? u"0" : u"1");
  TJGdata d = ReadExchangeText(line);
  EXPECT_EQ(d.RGB[0], 10);
  EXPECT_EQ(d.RGB[1], 11);
  EXPECT_EQ(d.RGB[355], 11);
}

// Any four-token line that no keyword rule took is a line segment from token 0 on.
struct PlainCase {
  std::u16string line;
  bool isLine;
  double x1, y1, x2, y2;
};

TEST(ReaderHeader, FourTokenLinesFallBackToAPlainLine) {
  const PlainCase cases[] = {
      {u"1 2.5 -3 4e1", true, 1, 2.5, -3, 40},
      {u"1,5 2 3 4", true, 0, 2, 3, 4},  // a decimal comma is not a number
      {u"ch 1 2 3", true, 0, 1, 2, 3},
      {u"pt 1 2 3", true, 0, 1, 2, 3},
      {u"sl 1 2 3", true, 0, 1, 2, 3},
      {u"sc 1 2 3", true, 0, 1, 2, 3},
      {u"hs 1 2 3", true, 0, 1, 2, 3},
      {u"hn 1 2 3", true, 0, 1, 2, 3},
      {u"hrgb 1 2 3", true, 0, 1, 2, 3},
      {u"what 1 2 3", true, 0, 1, 2, 3},
      {u"\t7 8 9 10\t", false, 0, 0, 0, 0},  // the trailing tab makes a fifth token
      {u"1 2 3", false, 0, 0, 0, 0},
      {u"1 2 3 4 5", false, 0, 0, 0, 0},
      {u"ci 1 2 3 ", false, 0, 0, 0, 0},
      {u"sl 1 2 3 4 5", false, 0, 0, 0, 0},  // six tokens: no solid, no line
      // Keyword rules that take four tokens themselves.
      {u"hk 1 2 3", false, 0, 0, 0, 0},
      {u"lc1 2 3 4", false, 0, 0, 0, 0},
      {u"z1 2 3 4", false, 0, 0, 0, 0},
      {u"pl 2 3 4", false, 0, 0, 0, 0},
      {u"hhp3 2 3 4", false, 0, 0, 0, 0},
      {u"BL 1 2 blk", false, 0, 0, 0, 0},
      {u"ci 1 2 3", false, 0, 0, 0, 0},
  };
  int row = 0;
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(row++);
    TJGdata d = ReadExchangeText(c.line);
    ASSERT_EQ(d.EntLineN, c.isLine ? 1 : 0);
    if (!c.isLine) continue;
    ASSERT_EQ(d.EntN, 1);
    EXPECT_EQ(d.EntNo[0].yn, kEntLine);
    const TJwwEntLine& l = d.EntLine[0];
    EXPECT_EQ(l.x1, c.x1);
    EXPECT_EQ(l.y1, c.y1);
    EXPECT_EQ(l.x2, c.x2);
    EXPECT_EQ(l.y2, c.y2);
  }
}

TEST(ReaderAttributes, LayerGroupAndLayerTakeOneHexDigit) {
  TJGdata d = ReadExchangeText(u"lgA 1\nlgF 7\nly3 9\n");
  EXPECT_EQ(A::w_LGrp(d), 15);
  EXPECT_EQ(d.LGrpStat[10], 1);
  EXPECT_EQ(d.LGrpStat[15], 7);
  EXPECT_EQ(d.CurLGrp, 10);  // only the first "lg" line is captured
  EXPECT_FALSE(A::w_FlgLGrp(d));
  EXPECT_EQ(A::w_Lay(d), 3);
  EXPECT_EQ(d.CurLay, 3);
  EXPECT_EQ(d.LayStat[15 * 16 + 3], 9);

  struct DigitCase {
    std::u16string line;
    int32_t group;
  };
  const DigitCase digits[] = {{u"lg0", 0}, {u"lg9", 9}, {u"lgb", 11}, {u"lgG", 0}, {u"lg", 0}, {u"lg-1", 0}, {u"lg12", 1}};
  for (const DigitCase& c : digits) {
    TJGdata g = ReadExchangeText(u"lg5\n" + c.line);
    EXPECT_EQ(A::w_LGrp(g), c.group) << std::u16string_view(c.line).size();
  }

  TJGdata l = ReadExchangeText(u"lg2\nly3 35\n");
  EXPECT_EQ(l.LayStat[35], 35);
  EXPECT_EQ(l.LGrpStat[2], 0);  // no state value given
}

TEST(ReaderAttributes, ColourLineTypeWidthAndPointColour) {
  TJGdata d = ReadExchangeText(u"lc10 255\nlt3\nlw7\npn4\n");
  EXPECT_EQ(A::w_Col(d), 10);
  EXPECT_EQ(A::w_SlCol(d), 255);
  EXPECT_EQ(d.CurCol, 10);
  EXPECT_EQ(A::w_Ltp(d), 3);
  EXPECT_EQ(d.CurLtp, 3);
  EXPECT_EQ(A::w_Wid(d), 7);
  EXPECT_EQ(d.CurWid, 7);
  EXPECT_TRUE(d.WidF);
  EXPECT_EQ(A::w_PtCol(d), 4);

  A::ReadLines(d, u"lc10\nlc5 99\nlt2\nlw1\n");
  EXPECT_EQ(A::w_SlCol(d), 255);  // "lc10" alone and other colours keep the solid colour
  EXPECT_EQ(A::w_Col(d), 5);
  EXPECT_EQ(d.CurCol, 10);
  EXPECT_EQ(d.CurLtp, 3);
  EXPECT_EQ(d.CurWid, 7);

  TJGdata none = ReadExchangeText(u"lc\n");
  EXPECT_EQ(A::w_Col(none), 0);
  EXPECT_FALSE(none.WidF);
}

TEST(ReaderAttributes, TextStyles) {
  TJGdata d = ReadExchangeText(u"cn0 1.5 2.5 0.5 4\n");
  EXPECT_EQ(A::w_Mjs(d), 0);
  EXPECT_EQ(A::w_MjsW(d), 1.5);
  EXPECT_EQ(A::w_MjsH(d), 2.5);
  EXPECT_EQ(A::w_MjsD(d), 0.5);
  EXPECT_EQ(A::w_MjsC(d), 4);
  EXPECT_EQ(d.CurMjs, 0);
  EXPECT_EQ(d.CurMjsW, 1.5);
  EXPECT_EQ(d.CurMjsC, 4);

  A::ReadLines(d, u"cn3\ncn0\ncn0 9 9 9\n");  // "cn0" with too few values keeps the free sizes
  EXPECT_EQ(A::w_Mjs(d), 0);
  EXPECT_EQ(A::w_MjsW(d), 1.5);
  EXPECT_EQ(A::w_MjsC(d), 4);
  EXPECT_EQ(d.CurMjs, 0);

  TJGdata first = ReadExchangeText(u"cn3\ncn0 1 1 1 1\n");
  EXPECT_EQ(first.CurMjs, 3);
  EXPECT_EQ(first.CurMjsW, 2.0);  // captured with the first style line, which had no sizes
  EXPECT_EQ(A::w_MjsW(first), 1.0);
}

TEST(ReaderAttributes, FontsKeepTheirBlanks) {
  const std::u16string ms = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";
  TJGdata d = ReadExchangeText(u"cn\"$" + ms + u"\ncn$Arial\n");
  EXPECT_EQ(d.CurFont, ms);
  EXPECT_EQ(A::w_Font(d), u"Arial");

  TJGdata empty = ReadExchangeText(u"cn$\ncn$Arial\ncn$Other\n");
  EXPECT_EQ(empty.CurFont, u"Arial");
  EXPECT_EQ(A::w_Font(empty), u"Other");
}

TEST(ReaderAttributes, BasePointCodes) {
  const std::pair<std::u16string, int32_t> cases[] = {
      {u"cc5", 5}, {u"cc8", 8}, {u"cc9", 0}, {u"cc", 0}, {u"ccx", 0}, {u"cc-1", 0}, {u"cc37", 3}};
  for (const auto& [line, code] : cases) {
    TJGdata d = ReadExchangeText(u"cc4\n" + line);
    EXPECT_EQ(A::w_Mbs(d), code) << line.size();
  }
}

TEST(ReaderAttributes, FlagsSetEachBitOnce) {
  TJGdata d = ReadExchangeText(u"z1\nz1\nz3\nz5\nz6\nz10\n");
  EXPECT_EQ(A::w_Attr(d), 1 + 4 + 16);
  A::ReadLines(d, u"ci 0 0 1\n");
  EXPECT_EQ(d.EntCirc[0].att.Attr, 21);
  EXPECT_EQ(A::w_Attr(d), 0);
}

TEST(ReaderAttributes, IndicatedPoints) {
  TJGdata d = ReadExchangeText(
      u"hp1ln 10 20\n"
      u"hp3 1 2\n"
      u"hp4ci 3 4\n"
      u"hp5- 5 6\n"
      u"hp6ch 7 8\n"
      u"hp0 1 1\n"
      u"hp100 1 1\n"
      u"hp-5 1 1\n"
      u"hp3ln 9 9\n");
  EXPECT_EQ(d.IPointN, 6);  // point 3 twice, three lines dropped
  const TJwwIndPoint& p1 = d.IPoints[1];
  EXPECT_TRUE(p1.flg);
  EXPECT_EQ(p1.x, 10.0);
  EXPECT_EQ(p1.y, 20.0);
  EXPECT_EQ(p1.sta, 2);
  EXPECT_EQ(d.IPoints[3].sta, 2);
  EXPECT_EQ(d.IPoints[3].x, 9.0);
  EXPECT_EQ(d.IPoints[4].sta, 3);
  EXPECT_EQ(d.IPoints[5].sta, 1);
  EXPECT_EQ(d.IPoints[6].sta, 4);
  EXPECT_FALSE(d.IPoints[0].flg);
  EXPECT_EQ(d.EntN, 0);

  const std::pair<std::u16string, int32_t> next[] = {
      {u"hhp5ln", 5}, {u"hhp12", 12}, {u"hhp7ci", 7}, {u"hhp8ch", 8}, {u"hhp9-", 9}, {u"hhp-5", 0}, {u"hhp", 0}};
  for (const auto& [line, number] : next) {
    TJGdata h = ReadExchangeText(line);
    EXPECT_EQ(A::w_IPNo(h), number) << line.size();
  }
}

TEST(ReaderAttributes, NamesJoinTheirTokens) {
  TJGdata d = ReadExchangeText(u"lg2\nlgn\nly3\nlyn  first   floor\n");
  EXPECT_EQ(d.LGrpName[2], u"");
  EXPECT_EQ(d.LayName[35], u" first floor");
  A::ReadLines(d, u"lgnPlan A\n");
  EXPECT_EQ(d.LGrpName[2], u"Plan A");
}

// Which lines end an open polyline: every attribute line but the flags; header, "hp" and "hhp" lines
// and ignored lines do not.
TEST(ReaderAttributes, WhichLinesEndAPolyline) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"lg1", true},   {u"ly1", true},      {u"lc1", true},     {u"lt1", true},   {u"lw1", true},
      {u"cn$x", true},  {u"cn1", true},      {u"cc1", true},     {u"pn1", true},   {u"#", true},
      {u"msg", true},   {u"z1", false},      {u"hk 1", false},   {u"hp1 1 1", false}, {u"hhp1", false},
      {u"lgnA", false}, {u"junk", false},    {u"1 2 3", false},  {u"bz", false},
  };
  for (const auto& [line, ends] : cases) {
    TJGdata d = ReadExchangeText(u"pl\n" + line);
    EXPECT_EQ(A::w_CrvFl(d), !ends) << std::u16string_view(line).size();
  }
}

// The in-memory setters may leave a layer group or layer outside 0..15 in the write state; reading
// then never writes outside the layer tables.
TEST(ReaderAttributes, OutOfRangeLayerNeverIndexesTheTables) {
  for (int32_t group : {16, -1, INT32_MAX}) {
    TJGdata d;
    A::w_LGrp(d) = group;
    A::ReadLines(d, u"lgnName\nlynName\nly1 5\n");
    EXPECT_EQ(A::w_Lay(d), 1);
    for (const auto& n : d.LGrpName) EXPECT_EQ(n, u"");
    for (const auto& n : d.LayName) EXPECT_EQ(n, u"");
    for (int32_t s : d.LayStat) EXPECT_EQ(s, 0);
  }
  for (int32_t layer : {16, -1, INT32_MIN}) {
    TJGdata d;
    A::w_Lay(d) = layer;
    A::ReadLines(d, u"lynName\n");
    for (const auto& n : d.LayName) EXPECT_EQ(n, u"");
  }
}

}  // namespace
}  // namespace quorrin
