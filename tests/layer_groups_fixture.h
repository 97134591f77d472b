// data/layer_groups/: one selection as the host hands it over with every layer group's texts (#g1),
// the way real drawings keep plan, details and title block apart: the same ten texts in layer groups
// 0, 1, 2 and F at 1/100, 1/50, 1/20 and 1/1, with the write group 2 named in the header.
// nobz.txt has the coordinates in drawing units (paper mm times each group's own scale); bz.txt is
// its twin with "bz" and every coordinate in paper mm. Character sizes are paper mm in both.
// ExpectEveryBoxKept compares a flipped or set result with the input using only the host's rules
// and the scales and sizes written down here, never the numbers the reader or the flip work out.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "flip/flip.h"
#include "host_text_box.h"

namespace quorrin::testing_support::layer_groups {

struct Group {
  int32_t group;
  double scale;
};
inline constexpr Group kGroups[] = {{0, 100}, {1, 50}, {2, 20}, {15, 1}};

// One text of each group, in file order; sizes in paper mm from its "cn0" line or the header's
// text type (type 3: 3/3/0.5, type 10: 10/10/1).
struct Text {
  std::u16string_view st;
  double w, h, d;
  int32_t code;
};
inline constexpr Text kTexts[] = {
    {u"A-1", 5, 4, 1, 0},           // ch 0°, free size 5/4/1
    {u"通り芯", 5, 4, 1, 4},        // ch 0°
    {u"全角ab12", 20, 20, 4, 8},    // ch 30°, free size 20/20/4
    {u"ｶﾀｶﾅ", 3, 3, 0.5, 2},        // ch 90°, type 3
    {u"X1通り", 3, 3, 0.5, 6},      // ch 180°, type 3
    {u"詳細図 1/50", 10, 10, 1, 3}, // ch 315°, type 10
    {u"RT", 10, 10, 1, 5},          // ch 150°, type 10
    {u"縦書き", 20, 20, 4, 1},      // cv 0°
    {u"縦ab12", 20, 20, 4, 7},      // cv 270° (縦字 + 垂直)
    {u"ﾀﾃ文字", 10, 10, 1, 2},      // cv 90°, type 10
};
inline constexpr int32_t kTextCount = static_cast<int32_t>(std::size(kGroups) * std::size(kTexts));

// A flip (lr, ud, both) or a set target, named as quorrin-flip takes it.
struct Operation {
  const char* name;
  int32_t flip;  // a FlipType, or -1 for a set
  int32_t set;   // 0..8 when flip is -1
};
inline constexpr Operation kOperations[] = {{"lr", kFlipLeftRight, -1}, {"ud", kFlipUpDown, -1},
                                            {"both", kFlipBoth, -1},    {"lower-left", -1, 0},
                                            {"centre", -1, 4},          {"upper-right", -1, 8},
                                            {"middle-left", -1, 3}};

inline std::u16string FixturePath(bool bz) {
  return std::filesystem::path(QUORRIN_TEST_DATA "/layer_groups/").append(bz ? "bz.txt" : "nobz.txt").u16string();
}

// The code the host must show after op: a flip mirrors the column, the row or both.
inline int32_t CodeAfter(const Operation& op, int32_t code) {
  const int32_t column = code % 3, row = code / 3;
  switch (op.flip) {
    case 0: return row * 3 + 2 - column;
    case 1: return (2 - row) * 3 + column;
    case 2: return (2 - row) * 3 + 2 - column;
    default: return op.set;
  }
}

// out, the re-read result of op on in (one of the two fixtures), holds every text in its own group
// with the code op gives it, its direction unchanged and its box where it was: the lower-left
// corner within 1e-9 of the box's size, the box's length and height being the text's paper size
// times its own group's scale (1 with "bz"). A text already at its code keeps its point exactly.
inline void ExpectEveryBoxKept(const TJGdata& in, const TJGdata& out, bool bz, const Operation& op) {
  ASSERT_EQ(in.EntTextN, kTextCount);
  ASSERT_EQ(out.EntTextN, kTextCount);
  ASSERT_EQ(in.Zusun, bz);
  EXPECT_EQ(out.Zusun, bz) << "the host would read the coordinates in the other unit";
  std::size_t i = 0;
  for (const Group& g : kGroups) {
    const double unit = bz ? 1 : g.scale;
    for (const Text& t : kTexts) {
      const TJwwEntText& a = in.EntText[i];
      const TJwwEntText& b = out.EntText[i++];
      SCOPED_TRACE(::testing::Message() << "group " << g.group << ", text " << (&t - kTexts));
      // The fixture is what the table says, in the host's units: |dx, dy| is the span times the unit.
      ASSERT_EQ(a.st, t.st);
      ASSERT_EQ(a.att.LGrp, g.group);
      ASSERT_EQ(a.cc, t.code);
      const double length = HostSpan(t.st, t.w, t.d) * unit, height = t.h * unit;
      ASSERT_NEAR(std::hypot(a.x2, a.y2), length, 1e-12 * length);

      EXPECT_EQ(b.st, a.st);
      EXPECT_EQ(b.att.LGrp, g.group);
      const int32_t want = CodeAfter(op, t.code);
      EXPECT_EQ(b.cc, want);
      EXPECT_EQ(b.x2, a.x2);
      EXPECT_EQ(b.y2, a.y2);
      const HostBox before = HostBoxOf(a.cc, a.x1, a.y1, a.x2, a.y2, length, height);
      const HostBox after = HostBoxOf(b.cc, b.x1, b.y1, b.x2, b.y2, length, height);
      EXPECT_NEAR(after.x, before.x, 1e-9 * before.size);
      EXPECT_NEAR(after.y, before.y, 1e-9 * before.size);
      if (want == t.code) {
        EXPECT_EQ(b.x1, a.x1);
        EXPECT_EQ(b.y1, a.y1);
      }
    }
  }
}

}  // namespace quorrin::testing_support::layer_groups
