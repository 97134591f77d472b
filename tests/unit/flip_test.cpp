#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/flip.h"
#include "test_access.h"

using namespace quorrin;

namespace {

TJwwEntText Text(int32_t cc, double x1, double y1, double x2, double y2, std::u16string st, double mw, double md,
                 double mh) {
  TJwwEntText t;
  t.cc = cc;
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.st = std::move(st);
  t.mw = mw;
  t.md = md;
  t.mh = mh;
  return t;
}

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

TEST(Flip, CodeMappingOfEveryTypeAndCode) {
  // Row per old code: left-right, up-down, both.
  const int32_t table[9][3] = {{2, 6, 8}, {1, 7, 7}, {0, 8, 6}, {5, 3, 5}, {4, 4, 4},
                               {3, 5, 3}, {8, 0, 2}, {7, 1, 1}, {6, 2, 0}};
  for (int32_t code = 0; code <= 8; ++code)
    for (int32_t stp = 0; stp <= 2; ++stp) EXPECT_EQ(FlippedCode(code, stp), table[code][stp]) << code << " " << stp;
  for (int32_t code : {-1, 9, 12, INT32_MIN, INT32_MAX})
    for (int32_t stp : {0, 1, 2}) EXPECT_EQ(FlippedCode(code, stp), code);
  for (int32_t stp : {-1, 3, 7})
    for (int32_t code = 0; code <= 8; ++code) EXPECT_EQ(FlippedCode(code, stp), code);
}

TEST(Flip, WorkedExamplesMoveThePointByTheBoxOffsets) {
  struct Row {
    const char* what;
    TJwwEntText in;
    int32_t stp;
    int32_t cc;
    double x, y;
  };
  const TJwwEntText abc = Text(0, 10, 20, 1, 0, u"ABC", 4, 1, 5);  // L = 3*2 + 2*0.5 = 7, H = 5
  const TJwwEntText turned = Text(0, 0, 0, 0, 1, u"AB", 2, 0, 2);  // 90 degrees, L = 2, H = 2
  const TJwwEntText kanji = Text(6, 0, 0, 1, 0, u"文字", 3, 0.5, 3);  // L = 6.5
  const Row rows[] = {
      {"left-right", abc, 0, 2, 17, 20},
      {"up-down", abc, 1, 6, 10, 25},
      {"both", abc, 2, 8, 17, 25},
      {"turned 90, both", turned, 2, 8, -2, 2},
      {"turned 90, left-right", turned, 0, 2, 0, 2},
      {"full-width, up-down", kanji, 1, 0, 0, -3},
      {"full-width, left-right", kanji, 0, 8, 6.5, 0},
      {"zero direction is horizontal", Text(0, 1, 1, 0, 0, u"AB", 2, 0, 2), 2, 8, 3, 3},
      {"empty text: left and right coincide", Text(3, 1, 1, 1, 0, u"", 2, 0, 4), 0, 5, 1, 1},
      {"surrogate pair is one character", Text(0, 0, 0, 1, 0, u"\U00020BB7", 3, 9, 3), 0, 2, 3, 0},
  };
  for (const Row& r : rows) {
    TJwwEntText t = r.in;
    EXPECT_TRUE(FlipTextBasePoint(t, r.stp)) << r.what;
    EXPECT_EQ(t.cc, r.cc) << r.what;
    EXPECT_NEAR(t.x1, r.x, 1e-12) << r.what;
    EXPECT_NEAR(t.y1, r.y, 1e-12) << r.what;
    // Only the code and the insertion point change.
    EXPECT_EQ(t.x2, r.in.x2);
    EXPECT_EQ(t.y2, r.in.y2);
    EXPECT_EQ(t.st, r.in.st);
  }
}

TEST(Flip, UnchangedCodeLeavesTheRecordBitForBit) {
  struct Row {
    int32_t cc;
    int32_t stp;
  };
  const Row rows[] = {{1, 0}, {4, 0}, {7, 0}, {3, 1}, {4, 1}, {5, 1}, {4, 2}, {9, 0}, {-3, 2}, {0, -1}, {8, 3}};
  for (const Row& r : rows) {
    // An angle and coordinates whose round trip through the box corner would not be exact.
    TJwwEntText t = Text(r.cc, 0.1 + 1e-9, 1234.567, 0.3, 0.7, u"通りX", 2.5, 0.3, 3.3);
    const TJwwEntText before = t;
    EXPECT_FALSE(FlipTextBasePoint(t, r.stp)) << r.cc << " " << r.stp;
    EXPECT_EQ(t.cc, before.cc);
    EXPECT_TRUE(SameBits(t.x1, before.x1) && SameBits(t.y1, before.y1)) << r.cc << " " << r.stp;
  }
  // Code 4 of the worked example keeps its point under every type.
  for (int32_t stp = 0; stp <= 2; ++stp) {
    TJwwEntText t = Text(4, 13.5, 22.5, 1, 0, u"ABC", 4, 1, 5);
    EXPECT_FALSE(FlipTextBasePoint(t, stp));
    EXPECT_EQ(t.x1, 13.5);
    EXPECT_EQ(t.y1, 22.5);
  }
}

TEST(Flip, FlippingTwiceGivesBackCodeAndPoint) {
  const double directions[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0.6, -0.8}, {-3, 5}, {1e-15, -1e-15}};
  for (const auto& d : directions) {
    for (int32_t stp = 0; stp <= 2; ++stp) {
      for (int32_t cc = 0; cc <= 8; ++cc) {
        TJwwEntText t = Text(cc, 1234.5678, -98.765, d[0], d[1], u"ｶﾀ通り芯 A-1", 3.5, 0.7, 4.2);
        FlipTextBasePoint(t, stp);
        FlipTextBasePoint(t, stp);
        EXPECT_EQ(t.cc, cc);
        EXPECT_NEAR(t.x1, 1234.5678, 1e-9) << cc << " " << stp;
        EXPECT_NEAR(t.y1, -98.765, 1e-9) << cc << " " << stp;
      }
    }
  }
}

TEST(Flip, TextStaysWhereItWasOnTheDrawing) {
  // The box's lower-left corner, recomputed from the new code and point, is the old corner.
  const double len = 5 * 2.0 / 2 + 4 * 0.4 / 2;  // five half-width letters, w 2, d 0.4
  const double height = 3;
  const double angle = std::atan2(2.0, -1.0);
  auto corner = [&](const TJwwEntText& t, double& x, double& y) {
    const double ox = (t.cc % 3) * len / 2, oy = (t.cc / 3) * height / 2;
    x = t.x1 - (ox * std::cos(angle) - oy * std::sin(angle));
    y = t.y1 - (ox * std::sin(angle) + oy * std::cos(angle));
  };
  for (int32_t cc = 0; cc <= 8; ++cc) {
    TJwwEntText t = Text(cc, 50, 60, -1, 2, u"Hello", 2, 0.4, height);
    double x0, y0, x1, y1;
    corner(t, x0, y0);
    FlipTextBasePoint(t, 2);
    corner(t, x1, y1);
    EXPECT_NEAR(x1, x0, 1e-9) << cc;
    EXPECT_NEAR(y1, y0, 1e-9) << cc;
  }
}

TEST(Flip, AllTextsInArrayOrderWithProgressAndNothingElse) {
  TJGdata jg;
  jg.EntTextN = 3;
  jg.EntText.resize(1000);
  jg.EntText[0] = Text(0, 10, 20, 1, 0, u"ABC", 4, 1, 5);
  jg.EntText[1] = Text(1, 0, 0, 1, 0, u"A", 2, 0, 2);  // centre: unchanged by left-right
  jg.EntText[2] = Text(6, 0, 0, 1, 0, u"文字", 3, 0.5, 3);
  jg.EntText[3] = Text(0, 0, 0, 1, 0, u"beyond the count", 1, 0, 1);
  jg.EntDimN = 1;
  jg.EntDim.resize(1000);
  jg.EntDim[0].txt = Text(0, 0, 0, 1, 0, u"12", 2, 0, 2);

  std::vector<std::pair<int32_t, int32_t>> progress;
  const int32_t changed = FlipAllTexts(jg, 0, [&](int32_t i, int32_t n) { progress.emplace_back(i, n); });

  EXPECT_EQ(changed, 2);
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(jg.EntText[0].cc, 2);
  EXPECT_EQ(jg.EntText[0].x1, 17);
  EXPECT_EQ(jg.EntText[1].cc, 1);
  EXPECT_EQ(jg.EntText[2].cc, 8);
  EXPECT_EQ(jg.EntText[2].x1, 6.5);
  EXPECT_EQ(jg.EntText[3].cc, 0);     // entries past the count are never read
  EXPECT_EQ(jg.EntDim[0].txt.cc, 0);  // dimension texts are not texts of the selection
  EXPECT_EQ(FlipAllTexts(jg, 0), 2);  // no callback needed
}

TEST(Flip, EmitStartsWithHdAndReemitsTheSelection) {
  // With nothing selected the host still gets "hd", "bz" when the input had it, and the closing layer lines.
  TJGdata empty;
  empty.S_Init();
  EmitFlippedSelection(empty);
  EXPECT_EQ(TJGdataTestAccess::Lines(empty), (std::vector<std::u16string>{u"hd", u"lg0", u"ly0"}));

  TJGdata jg;
  TJGdataTestAccess::ReadLines(jg, u"bz\nlg1\nly2\ncn0 4 5 1 1\ncc0\nch 10 20 1 0 \"ABC\n0 0 1 1\n");
  jg.S_Init();
  EXPECT_EQ(FlipAllTexts(jg, 2), 1);
  EmitFlippedSelection(jg);
  EXPECT_EQ(TJGdataTestAccess::Lines(jg),
            (std::vector<std::u16string>{u"hd", u"bz", u"lg1", u"ly2", u"cn0 4 5 1 1", u"cc8",
                                         u"cn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>", u"ch 17 25 1 0 \"ABC", u"lc1",
                                         u"lt1", u"0 0 1 1"}));
}
