#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "flip/flip.h"
#include "flip/job.h"
#include "host_text_box.h"
#include "layer_groups_fixture.h"
#include "platform/system.h"
#include "temp_folder.h"
#include "test_access.h"
#include "util/MyFunc.h"

using namespace quorrin;
using quorrin::testing_support::HostBox;
using quorrin::testing_support::HostBoxOf;
using quorrin::testing_support::HostSpan;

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
    for (int32_t stp : {kFlipLeftRight, kFlipUpDown, kFlipBoth})
      EXPECT_EQ(FlippedCode(code, stp), table[code][stp]) << code << " " << stp;
  for (int32_t code : {-1, 9, 12, INT32_MIN, INT32_MAX})
    for (int32_t stp : {kFlipLeftRight, kFlipUpDown, kFlipBoth}) EXPECT_EQ(FlippedCode(code, stp), code);
  for (int32_t stp : {-1, 3, 7})  // no flip type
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
      {"left-right", abc, kFlipLeftRight, 2, 17, 20},
      {"up-down", abc, kFlipUpDown, 6, 10, 25},
      {"both", abc, kFlipBoth, 8, 17, 25},
      {"turned 90, both", turned, kFlipBoth, 8, -2, 2},
      {"turned 90, left-right", turned, kFlipLeftRight, 2, 0, 2},
      {"full-width, up-down", kanji, kFlipUpDown, 0, 0, -3},
      {"full-width, left-right", kanji, kFlipLeftRight, 8, 6.5, 0},
      {"zero direction is horizontal", Text(0, 1, 1, 0, 0, u"AB", 2, 0, 2), kFlipBoth, 8, 3, 3},
      {"empty text: left and right coincide", Text(3, 1, 1, 1, 0, u"", 2, 0, 4), kFlipLeftRight, 5, 1, 1},
      {"surrogate pair is one character", Text(0, 0, 0, 1, 0, u"\U00020BB7", 3, 9, 3), kFlipLeftRight, 2, 3, 0},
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
  const Row rows[] = {{1, kFlipLeftRight}, {4, kFlipLeftRight}, {7, kFlipLeftRight}, {3, kFlipUpDown},
                      {4, kFlipUpDown},    {5, kFlipUpDown},    {4, kFlipBoth},      {9, kFlipLeftRight},
                      {-3, kFlipBoth},     {0, -1},             {8, 3}};  // -1 and 3 name no flip type
  for (const Row& r : rows) {
    // An angle and coordinates whose round trip through the box corner would not be exact.
    TJwwEntText t = Text(r.cc, 0.1 + 1e-9, 1234.567, 0.3, 0.7, u"通りX", 2.5, 0.3, 3.3);
    const TJwwEntText before = t;
    EXPECT_FALSE(FlipTextBasePoint(t, r.stp)) << r.cc << " " << r.stp;
    EXPECT_EQ(t.cc, before.cc);
    EXPECT_TRUE(SameBits(t.x1, before.x1) && SameBits(t.y1, before.y1)) << r.cc << " " << r.stp;
  }
  // Code 4 of the worked example keeps its point under every type.
  for (int32_t stp : {kFlipLeftRight, kFlipUpDown, kFlipBoth}) {
    TJwwEntText t = Text(4, 13.5, 22.5, 1, 0, u"ABC", 4, 1, 5);
    EXPECT_FALSE(FlipTextBasePoint(t, stp));
    EXPECT_EQ(t.x1, 13.5);
    EXPECT_EQ(t.y1, 22.5);
  }
}

TEST(Flip, FlippingTwiceGivesBackCodeAndPoint) {
  const double directions[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0.6, -0.8}, {-3, 5}, {1e-15, -1e-15}};
  for (const auto& d : directions) {
    for (int32_t stp : {kFlipLeftRight, kFlipUpDown, kFlipBoth}) {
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
    FlipTextBasePoint(t, kFlipBoth);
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
  const int32_t changed = FlipAllTexts(jg, kFlipLeftRight, SpanRule::Model, [&](int32_t i, int32_t n) { progress.emplace_back(i, n); });

  EXPECT_EQ(changed, 2);
  EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(jg.EntText[0].cc, 2);
  EXPECT_EQ(jg.EntText[0].x1, 17);
  EXPECT_EQ(jg.EntText[1].cc, 1);
  EXPECT_EQ(jg.EntText[2].cc, 8);
  EXPECT_EQ(jg.EntText[2].x1, 6.5);
  EXPECT_EQ(jg.EntText[3].cc, 0);     // entries past the count are never read
  EXPECT_EQ(jg.EntDim[0].txt.cc, 0);  // dimension texts are not texts of the selection
  EXPECT_EQ(FlipAllTexts(jg, kFlipLeftRight), 2);  // no callback needed
}

TEST(Flip, EmitStartsWithHdAndReemitsTheSelection) {
  // With nothing selected the host still gets "hd", "bz" when the input had it, and the closing layer lines.
  TJGdata empty;
  empty.S_Init();
  EmitSelection(empty);
  EXPECT_EQ(TJGdataTestAccess::Lines(empty), (std::vector<std::u16string>{u"hd", u"lg0", u"ly0"}));

  TJGdata jg = ReadExchangeText(u"bz\nlg1\nly2\ncn0 4 5 1 1\ncc0\nch 10 20 1 0 \"ABC\n0 0 1 1\n");
  jg.S_Init();
  EXPECT_EQ(FlipAllTexts(jg, kFlipBoth), 1);
  EmitSelection(jg);
  EXPECT_EQ(TJGdataTestAccess::Lines(jg),
            (std::vector<std::u16string>{u"hd", u"bz", u"lg1", u"ly2", u"cn0 4 5 1 1", u"cc8",
                                         u"cn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>", u"ch 17 25 1 0 \"ABC", u"lc1",
                                         u"lt1", u"0 0 1 1"}));
}

namespace {

struct HostText {
  std::u16string line;  // the text line as the host writes it
  int32_t code;
  double height;        // character height in paper mm
};

std::u16string Num(double v) { return FloatToText(v); }

// The tests' ops: the flip types (kFlipLeftRight .. kFlipBoth, 0..2), then set targets 0..8 as ops 3..11.
void ApplyOp(TJGdata& jg, int32_t op) {
  if (op < 3)
    FlipAllTexts(jg, op);
  else
    SetAllTexts(jg, op - 3);
}

}  // namespace

// Texts laid out as the host writes them, at the scales drawings use, with and without "bz": after
// every flip and every set target, the box each text occupies is where it was (corner within 1e-9 of
// the box's size), its direction and span are as before, and a text already at its target keeps its
// line byte for byte. The file goes through the reader, the move, re-emission and the reader again.
TEST(Flip, EveryTextKeepsItsBoxAtEveryScaleWithAndWithoutBz) {
  const double scales[] = {1, 100, 200, 1000};
  const double angles[] = {0, 30, 90, 180, 270};
  const char16_t* kinds[] = {u"ch", u"cv"};
  const char16_t* strings[] = {u"AB-12", u"縦書き文", u"全角ab", u"ｶﾀｶﾅ"};
  // Free size 20/20/4 and type 10 (10/10/1 from the header), as drawn in the host.
  struct Style {
    const char16_t* line;
    double w, h, d;
  };
  const Style styles[] = {{u"cn0 20 20 4 2", 20, 20, 4}, {u"cn10", 10, 10, 1}};
  const double pi = std::acos(-1.0);

  for (double scale : scales) {
    for (bool bz : {false, true}) {
      const double unit = bz ? 1 : scale;  // paper mm to the coordinates' unit
      // The texts sit in layer group 2; every other group has another scale, so taking the
      // wrong group's scale moves them.
      std::u16string file = u"hq\nhk 0\nhs";
      for (int g = 0; g < 16; ++g) file += u" " + Num(g == 2 ? scale : 7);
      file += u"\nhcw 2 2.5 3 4 5 6 7 8 9 10\nhch 2 2.5 3 4 5 6 7 8 9 10\nhcd 0 0 0.5 0.5 0.5 0.5 1 1 1 1\n";
      file += u"lg2\nly0\n#\n";
      if (bz) file += u"bz\n";
      std::vector<HostText> texts;
      int32_t n = 0;
      for (double angle : angles)
        for (const char16_t* kind : kinds)
          for (const char16_t* s : strings)
            for (const Style& style : styles)
              for (int32_t code = 0; code <= 8; ++code, ++n) {
                const double span = HostSpan(s, style.w, style.d) * unit;
                const double a = angle * pi / 180;
                const double px = (-300 + 7.25 * n) * unit, py = (150 - 3.5 * n) * unit;
                std::u16string line = std::u16string(kind) + u" " + Num(px) + u" " + Num(py) + u" " +
                                      Num(span * std::cos(a)) + u" " + Num(span * std::sin(a)) + u" \"" + s;
                file += std::u16string(style.line) + u"\ncc" + Num(code) + u"\n" + line + u"\n";
                texts.push_back({line, code, style.h});
              }

      TJGdata original = ReadExchangeText(file);
      ASSERT_EQ(original.EntTextN, static_cast<int32_t>(texts.size()));

      for (int32_t op = 0; op < 12; ++op) {  // flips 0..2, then set targets 0..8
        SCOPED_TRACE(testing::Message() << "scale 1/" << scale << (bz ? " with bz" : " without bz") << " op " << op);
        TJGdata jg = ReadExchangeText(file);
        jg.S_Init();
        ApplyOp(jg, op);
        EmitSelection(jg);
        const std::vector<std::u16string> lines = TJGdataTestAccess::Lines(jg);
        const std::set<std::u16string> written(lines.begin(), lines.end());
        std::u16string out;
        for (const std::u16string& line : lines) out += line + u"\n";
        TJGdata back = ReadExchangeText(out);
        ASSERT_EQ(back.EntTextN, static_cast<int32_t>(texts.size()));

        for (std::size_t i = 0; i < texts.size(); ++i) {
          const HostText& before = texts[i];
          const TJwwEntText& after = back.EntText[i];
          const int32_t col = before.code % 3, row = before.code / 3;
          const int32_t want = op == 0 ? row * 3 + 2 - col : op == 1 ? (2 - row) * 3 + col : op == 2 ? 8 - before.code : op - 3;
          ASSERT_EQ(after.cc, want) << i;

          const TJwwEntText& orig = original.EntText[i];
          EXPECT_EQ(after.x2, orig.x2) << i;
          EXPECT_EQ(after.y2, orig.y2) << i;
          const double length = std::hypot(orig.x2, orig.y2), height = before.height * unit;
          const HostBox b0 = HostBoxOf(before.code, orig.x1, orig.y1, orig.x2, orig.y2, length, height);
          const HostBox b1 = HostBoxOf(after.cc, after.x1, after.y1, after.x2, after.y2, length, height);
          EXPECT_NEAR(b1.x, b0.x, 1e-9 * b0.size) << i << " " << testing::PrintToString(before.line);
          EXPECT_NEAR(b1.y, b0.y, 1e-9 * b0.size) << i << " " << testing::PrintToString(before.line);
          if (want == before.code) EXPECT_EQ(written.count(before.line), 1u) << i;
        }
      }
    }
  }
}

// The host's batch files select the texts of every layer group at once (#g1), and drawings keep
// plans, details and title blocks in groups of different scales. The fixture and its "bz" twin go
// the way both front ends take (read the file, move every base point, emit, save) and the saved file
// is read again: each text's box must be where it was, measured with its own group's scale.
TEST(Flip, TextsOfEveryLayerGroupKeepTheirBoxesWithAndWithoutBz) {
  namespace lg = testing_support::layer_groups;
  const test::TempFolder folder;
  const std::u16string saved = folder / u"JWC_TEMP.TXT";
  for (bool bz : {false, true}) {
    TJGdata original;
    ASSERT_TRUE(original.OpenTempFile(lg::FixturePath(bz)));
    for (const lg::Operation& op : lg::kOperations) {
      SCOPED_TRACE(testing::Message() << (bz ? "bz.txt, " : "nobz.txt, ") << op.name);
      TJGdata jg;
      ASSERT_TRUE(jg.OpenTempFile(lg::FixturePath(bz)));
      jg.S_Init();
      const int32_t changed = op.flip >= 0 ? FlipAllTexts(jg, op.flip) : SetAllTexts(jg, op.set);
      EmitSelection(jg);
      ASSERT_TRUE(jg.SaveTempFile(saved));
      TJGdata back;
      ASSERT_TRUE(back.OpenTempFile(saved));
      lg::ExpectEveryBoxKept(original, back, bz, op);
      int32_t moved = 0;
      for (int32_t i = 0; i < original.EntTextN; ++i)
        moved += back.EntText[static_cast<std::size_t>(i)].cc != original.EntText[static_cast<std::size_t>(i)].cc;
      EXPECT_EQ(changed, moved);
    }
  }
}

namespace {

// The box of a text as the model beside the flip states it, worked out here from that statement
// alone: u is the direction of (dx, dy), n is u turned a quarter counter-clockwise, L and H are the
// signed span and height, and code c names P0 + (c mod 3)/2 L u + (c div 3)/2 H n.
struct Pt {
  double x, y;
};

struct ModelBox {
  Pt p0;
  double ux, uy, nx, ny, length, height;

  Pt Named(int32_t code) const {
    const double a = (code % 3) / 2.0 * length, b = (code / 3) / 2.0 * height;
    return {p0.x + a * ux + b * nx, p0.y + a * uy + b * ny};
  }
  std::array<Pt, 4> Corners() const { return {Named(0), Named(2), Named(6), Named(8)}; }
};

// The box of a text whose code names (px, py).
ModelBox ModelBoxOf(int32_t code, double px, double py, double dx, double dy, double length, double height) {
  const double norm = std::hypot(dx, dy);
  ModelBox box{{0, 0}, dx / norm, dy / norm, -dy / norm, dx / norm, length, height};
  const Pt named = box.Named(code);  // from P0 = (0, 0)
  box.p0 = {px - named.x, py - named.y};
  return box;
}

// A text's span with the sizes' signs as they stand, as the current host measures a mirrored text:
// its mirrored copy negates the width and the gap together, and the span then comes out as the
// unmirrored span turned round.
double SignedSpan(std::u16string_view s, double w, double d) { return HostSpan(s, w, d); }

// Whether two boxes cover the same four corners, whichever corner each starts from.
testing::AssertionResult SameCorners(const std::array<Pt, 4>& a, const std::array<Pt, 4>& b, double tolerance) {
  auto covered = [tolerance](const std::array<Pt, 4>& from, const std::array<Pt, 4>& in) {
    for (const Pt& p : from)
      if (std::none_of(in.begin(), in.end(), [&](const Pt& q) {
            return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
          }))
        return false;
    return true;
  };
  if (covered(a, b) && covered(b, a)) return testing::AssertionSuccess();
  auto show = [](const std::array<Pt, 4>& c) {
    std::string s;
    for (const Pt& p : c) s += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return s;
  };
  return testing::AssertionFailure() << "corners before" << show(a) << ", after" << show(b);
}

// The code a text at code gets from op (ApplyOp).
int32_t CodeAfterOp(int32_t op, int32_t code) {
  const int32_t col = code % 3, row = code / 3;
  switch (op) {
    case kFlipLeftRight: return row * 3 + 2 - col;
    case kFlipUpDown: return (2 - row) * 3 + col;
    case kFlipBoth: return (2 - row) * 3 + 2 - col;
    default: return op - 3;
  }
}

// A text of a fixture: its size line's numbers and what goes on its entity line.
struct Sized {
  double w, h, d;
};

// One text in the exchange file's form, as the host writes it in group 2: free sizes, code, then
// the text line with (dx, dy) the span's length along the angle, in the coordinates' unit.
std::u16string TextLines(std::u16string_view kind, const Sized& size, int32_t code, double px, double py,
                         double angleDegrees, std::u16string_view s, double unit) {
  const double a = angleDegrees * std::acos(-1.0) / 180;
  const double along = std::fabs(SignedSpan(s, size.w, size.d)) * unit;
  return u"cn0 " + Num(size.w) + u" " + Num(size.h) + u" " + Num(size.d) + u" 2\ncc" + Num(code) + u"\n" +
         std::u16string(kind) + u" " + Num(px) + u" " + Num(py) + u" " + Num(along * std::cos(a)) + u" " +
         Num(along * std::sin(a)) + u" \"" + std::u16string(s) + u"\n";
}

// A selection header: layer group 2 at 1/scale, every other group at 1/7, so that a box scaled by
// the wrong group's scale moves; "bz" when asked.
std::u16string Header(double scale, bool bz) {
  std::u16string file = u"hq\nhk 0\nhs";
  for (int g = 0; g < 16; ++g) file += u" " + Num(g == 2 ? scale : 7);
  file += u"\nlg2\nly0\n#\n";
  if (bz) file += u"bz\n";
  return file;
}

// What the check of one moved text needs from the fixture.
struct Placed {
  std::u16string_view st;
  Sized size;
  int32_t code;
};

// t, moved by op from orig, has the code op gives, its sizes and direction as they were, its
// insertion point at the point the new code names on the old box, and the old box's four corners.
void ExpectMovedInModel(const TJwwEntText& orig, const TJwwEntText& t, const Placed& p, int32_t op, double unit) {
  const int32_t want = CodeAfterOp(op, p.code);
  ASSERT_EQ(t.cc, want);
  EXPECT_EQ(t.mw, p.size.w);
  EXPECT_EQ(t.mh, p.size.h);
  EXPECT_EQ(t.x2, orig.x2);
  EXPECT_EQ(t.y2, orig.y2);
  const double length = SignedSpan(p.st, p.size.w, p.size.d) * unit, height = p.size.h * unit;
  const double tolerance = 1e-9 * std::max(std::fabs(length), std::fabs(height));
  const ModelBox before = ModelBoxOf(p.code, orig.x1, orig.y1, orig.x2, orig.y2, length, height);
  const ModelBox after = ModelBoxOf(t.cc, t.x1, t.y1, t.x2, t.y2, length, height);
  const Pt named = before.Named(want);
  EXPECT_NEAR(t.x1, named.x, tolerance);
  EXPECT_NEAR(t.y1, named.y, tolerance);
  EXPECT_TRUE(SameCorners(before.Corners(), after.Corners(), tolerance));
}

}  // namespace

// Mirrored texts (a negative width, height or both, as the host's mirrored copy leaves them): every
// code, angle, flip type and set target, in paper mm ("bz") and in drawing units at 1/200 (the box
// scaled by the text's own group). The reader keeps the sizes' signs, and each text keeps the box
// the model gives it. Unmirrored texts ride along as the control.
TEST(Flip, MirroredTextsKeepTheirBoxAtEveryCodeAngleAndTarget) {
  const Sized sizes[] = {{-8, 5, -1}, {-8, 5, 1}, {6, -4, 0.5}, {-10, -7, 2}, {8, 5, 1}};
  const double angles[] = {0, 30, 90, 180, 225};
  const std::u16string_view strings[] = {u"AB-12", u"全角ab"};
  const double scale = 200;
  for (bool bz : {false, true}) {
    const double unit = bz ? 1 : scale;
    std::u16string file = Header(scale, bz);
    std::vector<Placed> placed;
    for (const Sized& size : sizes)
      for (double angle : angles)
        for (std::u16string_view s : strings)
          for (int32_t code = 0; code <= 8; ++code) {
            const double n = static_cast<double>(placed.size());
            file += TextLines(u"ch", size, code, (-300 + 7.25 * n) * unit, (150 - 3.5 * n) * unit, angle, s, unit);
            placed.push_back({s, size, code});
          }
    TJGdata original = ReadExchangeText(file);
    ASSERT_EQ(original.EntTextN, static_cast<int32_t>(placed.size()));

    for (int32_t op = 0; op < 12; ++op) {
      TJGdata jg = ReadExchangeText(file);
      ApplyOp(jg, op);
      for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        SCOPED_TRACE(testing::Message() << (bz ? "bz" : "1/200 without bz") << ", op " << op << ", text " << i
                                        << ": w " << p.size.w << " h " << p.size.h << ", code " << p.code);
        ExpectMovedInModel(original.EntText[i], jg.EntText[i], p, op, unit);
      }
    }
  }
}

// Every text kind the exchange file has, with mirrored and unmirrored sizes at several angles and
// codes, through read, flip or set, write and read again: each comes back under its own keyword and
// kind code, with the code asked for and its box where it was (the model's box, scaled by its
// group's 1/100 without "bz").
TEST(Flip, EveryTextKindComesBackUnderItsKeywordWithItsBox) {
  const std::u16string_view keywords[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
  struct Variant {
    Sized size;
    double angle;
    int32_t code;
    std::u16string_view st;
  };
  const Variant variants[] = {{{8, 5, 1}, 0, 0, u"A-1"},
                              {{-8, 5, 1}, 30, 5, u"通り芯"},
                              {{6, -4, 0.5}, 225, 7, u"GL+1500"},
                              {{-10, -7, 2}, 90, 2, u"ｶﾀ北"}};
  const double scale = 100;
  for (bool bz : {false, true}) {
    const double unit = bz ? 1 : scale;
    std::u16string file = Header(scale, bz);
    std::vector<Placed> placed;
    std::vector<int32_t> kinds;
    for (int32_t kind = 0; kind < 10; ++kind)
      for (const Variant& v : variants) {
        const double n = static_cast<double>(placed.size());
        file += TextLines(keywords[kind], v.size, v.code, (20 + 9.5 * n) * unit, (-40 + 4.25 * n) * unit, v.angle,
                          v.st, unit);
        placed.push_back({v.st, v.size, v.code});
        kinds.push_back(kind);
      }
    TJGdata original = ReadExchangeText(file);
    ASSERT_EQ(original.EntTextN, static_cast<int32_t>(placed.size()));

    for (int32_t op = 0; op < 12; ++op) {
      SCOPED_TRACE(testing::Message() << (bz ? "bz" : "1/100 without bz") << ", op " << op);
      TJGdata jg = ReadExchangeText(file);
      jg.S_Init();
      ApplyOp(jg, op);
      EmitSelection(jg);
      std::u16string out;
      std::vector<std::u16string_view> written;  // the keyword of every text line, in order
      const std::vector<std::u16string> lines = TJGdataTestAccess::Lines(jg);
      for (const std::u16string& line : lines) {
        out += line + u"\n";
        const std::u16string_view keyword = std::u16string_view(line).substr(0, line.find(u' '));
        if (std::find(std::begin(keywords), std::end(keywords), keyword) != std::end(keywords))
          written.push_back(std::u16string_view(line).substr(0, 2));
      }
      ASSERT_EQ(written.size(), placed.size());
      TJGdata back = ReadExchangeText(out);
      ASSERT_EQ(back.EntTextN, static_cast<int32_t>(placed.size()));
      for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << platform::ToUtf8(std::u16string(keywords[kinds[i]])) << ", text " << i);
        EXPECT_EQ(written[i], keywords[kinds[i]]);
        EXPECT_EQ(back.EntText[i].no, kinds[i]);
        EXPECT_EQ(back.EntText[i].st, placed[i].st);
        ExpectMovedInModel(original.EntText[i], back.EntText[i], placed[i], op, unit);
      }
    }
  }
}

TEST(Flip, CoordinateScaleComesFromTheTextsOwnGroupUnlessBz) {
  TJGdata jg;
  for (int g = 0; g < 16; ++g) jg.LGrpScale[static_cast<std::size_t>(g)] = 10.0 * (g + 1);
  jg.LGrpScale[3] = 0;
  jg.LGrpScale[4] = -50;
  jg.LGrpScale[5] = std::numeric_limits<double>::quiet_NaN();
  jg.LGrpScale[6] = std::numeric_limits<double>::infinity();
  struct Row {
    int32_t group;
    double scale;
  };
  const Row rows[] = {{0, 10}, {2, 30}, {15, 160}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {-1, 1}, {16, 1}, {INT32_MAX, 1}};
  for (const Row& r : rows) {
    TJwwEntText t;
    t.att.LGrp = r.group;
    jg.Zusun = false;
    EXPECT_EQ(TextCoordinateScale(jg, t), r.scale) << r.group;
    jg.Zusun = true;
    EXPECT_EQ(TextCoordinateScale(jg, t), 1) << r.group;
  }
}

// The host's state values (REM #gn): tens digit 0 not editable, 1 editable, 2/3 protected, 6/7
// protected for good; the ones digit says shown or hidden. Only protection counts, for a group or a
// layer alike.
TEST(Flip, ProtectionIsTheTensDigitOfAGroupsOrLayersState) {
  struct Row {
    int32_t state;
    bool protectedState;
  };
  const Row rows[] = {{0, false},  {1, false},  {10, false}, {11, false}, {20, true},  {21, true},
                      {30, true},  {31, true},  {60, true},  {61, true},  {70, true},  {71, true}};
  for (const Row& r : rows) {
    TJGdata group;
    group.LGrpStat[2] = r.state;
    TJGdata layer;
    layer.LayStat[2 * 16 + 5] = r.state;
    TJwwEntAttr att;
    att.LGrp = 2;
    att.Lay = 5;
    EXPECT_EQ(IsProtected(group, att), r.protectedState) << "group state " << r.state;
    EXPECT_EQ(IsProtected(layer, att), r.protectedState) << "layer state " << r.state;
    att.Lay = 6;  // another layer of the group
    EXPECT_EQ(IsProtected(group, att), r.protectedState) << "group state " << r.state;
    EXPECT_FALSE(IsProtected(layer, att)) << "layer state " << r.state;
  }
  TJwwEntAttr outside;
  outside.LGrp = 16;
  EXPECT_FALSE(IsProtected(TJGdata{}, outside));
}

// With REM #g1 the host hands over the texts of protected groups and layers too, but its "hd" does
// not delete them, and it will not write into a protected layer: written back, each would come in
// again as a copy on the write layer. They keep their code and point and are not written; the
// group and layer states are never written back either (read back, they would change the user's
// layer states).
TEST(Flip, TextsOfProtectedGroupsAndLayersAreNeitherMovedNorWrittenBack) {
  TJGdata jg;
  TJGdataTestAccess::ReadLines(jg,
                               u"hq\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\nlg0\nly0\n#\nbz\n#\n"
                               u"cn0 3 3 0.5 1\ncc0\nch 20 180 6.75 0 \"g0l0\n"
                               u"ly3\nch 200 180 6.75 0 \"g0l3\n0 0 10 10\n"
                               u"ly4\nch 20 160 6.75 0 \"g0l4\n"
                               u"lg3\nly0\nch 200 160 6.75 0 \"g3l0\n"
                               u"lg4\nly0\nch 20 140 6.75 0 \"g4l0\n"
                               u"lg5\nly0\nch 80 140 6.75 0 \"g5l0\n#\n"
                               u"lg0 11\nlgn\nly0 11\nlyn\nly3 31\nlyn\nly4 71\nlyn\n"
                               u"lg3 31\nlgn\nly0 11\nlyn\nlg4 71\nlgn\nly0 11\nlyn\nlg5 11\nlgn\nly0 11\nlyn\n");
  jg.S_Init();
  ASSERT_EQ(jg.EntTextN, 6);
  EXPECT_EQ(ProtectedTextCount(jg), 4);
  EXPECT_EQ(FlipAllTexts(jg, kFlipLeftRight), 2);
  EXPECT_EQ(SetAllTexts(jg, 4), 2);
  for (int32_t i = 0; i < jg.EntTextN; ++i) {
    const TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
    const bool editable = t.st == u"g0l0" || t.st == u"g5l0";
    EXPECT_EQ(t.cc, editable ? 4 : 0) << platform::ToUtf8(t.st);
    if (!editable) EXPECT_EQ(t.x1, t.st == u"g0l3" || t.st == u"g3l0" ? 200 : 20) << platform::ToUtf8(t.st);
  }
  EmitSelection(jg);
  EXPECT_EQ(TJGdataTestAccess::Lines(jg),
            (std::vector<std::u16string>{u"hd", u"bz", u"lg0", u"ly0", u"cn0 3 3 0.5 1", u"cc4",
                                         u"cn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>",
                                         u"ch 23.375 181.5 6.75 0 \"g0l0", u"lg5", u"ly0",
                                         u"ch 83.375 141.5 6.75 0 \"g5l0", u"lg0", u"ly0"}));
}

// Where a text's length comes from: the host's vector wins only where it differs from the model by
// more than rounding, in the coordinates' unit (bz, or the group's scale), and never when it is zero
// or the rule is the model's; a mirrored text keeps its box's direction.
TEST(TextBox, HostLengthWinsOnlyBeyondRounding) {
  struct Row {
    const char* what;
    double w, d, vector, scale;
    SpanRule rule;
    double span;  // expected
    bool host;
  };
  // "ABC" at width 4, gap 1: the model's span is 7 (times the scale).
  const Row rows[] = {
      {"agrees", 4, 1, 7, 1, SpanRule::HostWhereItDiffers, 7, false},
      {"within rounding above", 4, 1, 7 * (1 + 5e-10), 1, SpanRule::HostWhereItDiffers, 7, false},
      {"within rounding below", 4, 1, 7 * (1 - 5e-10), 1, SpanRule::HostWhereItDiffers, 7, false},
      {"beyond rounding", 4, 1, 7 * (1 + 3e-9), 1, SpanRule::HostWhereItDiffers, 7 * (1 + 3e-9), true},
      {"shorter", 4, 1, 5.5, 1, SpanRule::HostWhereItDiffers, 5.5, true},
      {"model rule", 4, 1, 5.5, 1, SpanRule::Model, 7, false},
      {"zero vector", 4, 1, 0, 1, SpanRule::HostWhereItDiffers, 7, false},
      {"1/200 agrees", 4, 1, 1400, 200, SpanRule::HostWhereItDiffers, 1400, false},
      {"1/200 differs", 4, 1, 1100, 200, SpanRule::HostWhereItDiffers, 1100, true},
      {"1/200 in paper mm", 4, 1, 7, 200, SpanRule::HostWhereItDiffers, 7, true},
      {"mirrored agrees", -4, -1, 7, 1, SpanRule::HostWhereItDiffers, -7, false},
      {"mirrored differs", -4, -1, 5.5, 1, SpanRule::HostWhereItDiffers, -5.5, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TJwwEntText t;
    t.st = u"ABC";
    t.mw = r.w;
    t.md = r.d;
    t.mh = 5;
    // At 30 degrees, so the vector's length is a computed one.
    t.x2 = r.vector * std::sqrt(3.0) / 2;
    t.y2 = r.vector / 2;
    const TextBox box = TextBoxOf(t, r.scale, r.rule);
    EXPECT_EQ(box.hostLength, r.host);
    if (r.host) {
      EXPECT_NEAR(box.span, r.span, 1e-12 * std::fabs(r.span));
    } else {
      EXPECT_EQ(box.span, r.span);  // bit for bit: files the model agrees with are written as before
    }
    EXPECT_EQ(box.height, 5 * r.scale);
  }
}

// The box's corners and named points: the point of the text's own code is its insertion point, and
// the corners run counter-clockwise from the point code 0 names.
TEST(TextBox, CornersAndNamedPoints) {
  TJwwEntText t;
  t.st = u"ABC";  // 7 long at width 4, gap 1
  t.mw = 4;
  t.md = 1;
  t.mh = 5;
  t.cc = 4;  // centre
  t.x1 = 13.5;
  t.y1 = 22.5;
  t.x2 = 0;  // pointing up: u = (0, 1), n = (-1, 0)
  t.y2 = 7;
  const TextBox box = TextBoxOf(t, 1);
  double xs[4], ys[4];
  TextBoxCorners(t, box, xs, ys);
  const double want[4][2] = {{16, 19}, {16, 26}, {11, 26}, {11, 19}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(xs[i], want[i][0], 1e-12) << i;
    EXPECT_NEAR(ys[i], want[i][1], 1e-12) << i;
  }
  double x = 0, y = 0;
  TextBoxPoint(t, box, 4, x, y);
  EXPECT_NEAR(x, 13.5, 1e-12);
  EXPECT_NEAR(y, 22.5, 1e-12);
}

// The host's own dumps of 1,384 texts with its special-character sequences (tests/data/host_special):
// the model's span of every text is the host's length, the vector it wrote, so a file the host did
// not write (and the box the library gives other tools) agrees with the host too.
TEST(TextBox, TheModelCountsAsTheHostDoes) {
  int32_t texts = 0, special = 0;
  for (const char* name : {"trial.txt", "more.txt", "random.txt"}) {
    SCOPED_TRACE(name);
    TJGdata jg;
    ASSERT_TRUE(jg.OpenTempFile(platform::FromUtf8(std::string(QUORRIN_TEST_DATA "/host_special/") + name)));
    ASSERT_GT(jg.EntTextN, 200);
    for (int32_t i = 0; i < jg.EntTextN; ++i) {
      const TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
      const double host = std::hypot(t.x2, t.y2);
      const TextBox box = TextBoxOf(jg, t, SpanRule::Model);
      EXPECT_NEAR(box.span, host, 1e-9 * host) << platform::ToUtf8(t.st) << " cn0 " << t.mw << " " << t.md;
      EXPECT_FALSE(TextBoxOf(jg, t, SpanRule::HostWhereItDiffers).hostLength) << platform::ToUtf8(t.st);
      ++texts;
      // The fixed pitch of every character as written, to count the texts where the host differs.
      double fixed = 0;
      for (std::size_t k = 0; k < t.st.size(); ++k) {
        const double f = (t.st[k] < 0x80 || (t.st[k] >= 0xFF61 && t.st[k] <= 0xFF9F)) ? 0.5 : 1;
        fixed += f * (t.mw + t.md) - (k + 1 == t.st.size() ? f * t.md : 0);
      }
      if (std::fabs(fixed - host) > 1e-9) ++special;
    }
  }
  EXPECT_EQ(texts, 1384);
  EXPECT_GT(special, 400);  // the sequences the host counts its own way are a good part of the trials
}
