// Attribute lines: which call sequences after S_Init write which lines.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;
using Lines = std::vector<std::u16string>;

namespace {

struct Row {
  const char* name;
  std::function<void(TJGdata&)> calls;
  Lines expected;
};

const std::u16string kMincho = u"\uFF2D\uFF33 \u660E\u671D";  // "ＭＳ 明朝"

const Row kRows[] = {
    {"first group line forced, repeat silent", [](TJGdata& d) { d.S_LGrp(0); d.S_LGrp(0); }, {u"lg0"}},
    {"group line forces the layer again",
     [](TJGdata& d) { d.S_LGrp(3); d.S_Lay(5); d.S_LGrp(4); d.S_Lay(5); },
     {u"lg3", u"ly5", u"lg4", u"ly5"}},
    {"unchanged group and layer written once",
     [](TJGdata& d) { d.S_LGrp(3); d.S_Lay(5); d.S_LGrp(3); d.S_Lay(5); },
     {u"lg3", u"ly5"}},
    {"hexadecimal group and layer, two's complement for negatives",
     [](TJGdata& d) { d.S_LGrp(10); d.S_LGrp(-1); d.S_LGrp(INT_MIN); d.S_Lay(15); d.S_Lay(255); },
     {u"lgA", u"lgFFFFFFFF", u"lg80000000", u"lyF", u"lyFF"}},
    {"solid colour line counts as colour 10",
     [](TJGdata& d) { d.S_Col(5, 0); d.S_Col(5, 0); d.S_SCol(255); d.S_Col(5, 0); },
     {u"lc5", u"lc10 255", u"lc5"}},
    {"solid colour repeated only after another colour",
     [](TJGdata& d) { d.S_SCol(255); d.S_SCol(255); d.S_Col(3, 0); d.S_SCol(255); d.S_Col(10, 0); },
     {u"lc10 255", u"lc3", u"lc10 255"}},
    {"solid colour from RGB, components out of range become 0",
     [](TJGdata& d) { d.S_SColRGB(255, 0, 0); d.S_SColRGB(0, 0, 256); d.S_SColRGB(1, 2, 3); },
     {u"lc10 255", u"lc10 0", u"lc10 197121"}},
    {"solid colour value out of range becomes 0",
     [](TJGdata& d) { d.S_SCol(16777215); d.S_SCol(16777216); d.S_SCol(-5); },
     {u"lc10 16777215", u"lc10 0"}},
    {"mode 1 maps indexes, the current colour for 0",
     [](TJGdata& d) {
       d.CurCol = 7;
       d.S_Col(12, 1); d.S_Ltp(10, 1); d.S_Ltp(19, 1); d.S_Col(0, 1); d.S_Col(7, 0); d.S_Ltp(5, 2);
     },
     {u"lc103", u"lt11", u"lt31", u"lc7", u"lt5"}},
    {"point colour tracked on its own",
     [](TJGdata& d) { d.S_PCol(12, 1); d.S_PCol(103, 0); d.S_Col(103, 0); d.S_PCol(2, 0); },
     {u"pn103", u"lc103", u"pn2"}},
    {"no width lines unless the host gave one, flag kept",
     [](TJGdata& d) { d.S_Wid(0); d.S_Wid(7); d.WidF = true; d.S_Wid(0); },
     {u"lw0"}},
    {"width normalised",
     [](TJGdata& d) {
       d.WidF = true;
       d.CurWid = 3;
       d.S_Wid(30001); d.S_Wid(-1); d.S_Wid(-2); d.S_Wid(30000);
     },
     {u"lw0", u"lw3", u"lw0", u"lw30000"}},
    {"base point out of range becomes 0",
     [](TJGdata& d) { d.S_Mbs(9); d.S_Mbs(-1); d.S_Mbs(8); },
     {u"cc0", u"cc8"}},
    {"numbered and free-size styles",
     [](TJGdata& d) {
       d.S_Mjs(3, 9, 9, 9, 9, 0);
       d.S_Mjs(3, 1, 1, 1, 1, 0);
       d.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
       d.S_Mjs(0, 2.5, 2.5, 0, 1, 0);
       d.S_Mjs(0, 2.5, 2.5, 0.5, 1, 0);
       d.S_Mjs(0, 2.5, 2.5, 0.5, 12, 1);
     },
     {u"cn3", u"cn0 2.5 2.5 0 1", u"cn0 2.5 2.5 0.5 1", u"cn0 2.5 2.5 0.5 103"}},
    {"style out of range falls back to the current free size",
     [](TJGdata& d) {
       d.CurMjs = 0;
       d.CurMjsW = 4;
       d.CurMjsH = 5;
       d.CurMjsD = 0.5;
       d.CurMjsC = 6;
       d.S_Mjs(11, 1, 1, 1, 1, 0);
     },
     {u"cn0 4 5 0.5 6"}},
    {"style out of range falls back to the current style number",
     [](TJGdata& d) { d.CurMjs = 4; d.S_Mjs(-1, 1, 1, 1, 1, 0); d.S_Mjs(4, 7, 7, 7, 7, 0); },
     {u"cn4"}},
    {"empty font or <> means the current font",
     [](TJGdata& d) {
       d.CurFont = kMincho;
       d.S_Font(u"<>");
       d.S_Font(kMincho);
       d.S_Font(u"");
       d.S_Font(u"Arial");
     },
     {u"cn\"$" + kMincho, u"cn\"$Arial"}},
    {"first font line forced even for the default font",
     [](TJGdata& d) {
       const std::u16string deflt = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";
       d.S_Font(deflt);
       d.S_Font(deflt);
     },
     {u"cn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>"}},
    {"flag lines, z4 dropped with z5",
     [](TJGdata& d) { d.S_Attr(24); d.S_Attr(0); d.S_Attr(7); d.S_Attr(8); d.S_Attr(32 | 2); },
     {u"z5", u"z1", u"z2", u"z3", u"z4", u"z2"}},
    {"flag lines from five flags",
     [](TJGdata& d) {
       d.S_Attr(false, false, false, true, true);
       d.S_Attr(0, 2, 0, -1, 0);
       d.S_Attr(1, 1, 1, 1, 1);
     },
     {u"z5", u"z2", u"z4", u"z1", u"z2", u"z3", u"z5"}},
    {"flag lines repeat every time", [](TJGdata& d) { d.S_Attr(1); d.S_Attr(1); }, {u"z1", u"z1"}},
};

}  // namespace

TEST(OutputAttr, CallSequencesWriteTheirLines) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    TJGdata d;
    d.S_Init();
    row.calls(d);
    EXPECT_EQ(T::Lines(d), row.expected);
  }
}

TEST(OutputAttr, InitForcesEveryKindButKeepsBufferAndOneShotState) {
  TJGdata d;
  d.SendMem(u"hd");
  T::w_IPNo(d) = 4;
  T::w_Attr(d) = 3;
  d.WidF = true;
  // Move every value away from its default and clear every flag.
  d.S_Init();
  d.S_LGrp(2); d.S_Lay(2); d.S_Col(2, 0); d.S_Ltp(2, 0); d.S_Wid(2); d.S_Mjs(2, 0, 0, 0, 0, 0);
  d.S_Mbs(2); d.S_Font(u"F"); d.S_PCol(2, 0); d.S_SCol(2);
  const size_t before = T::Lines(d).size();
  d.S_Init();
  EXPECT_EQ(T::Lines(d).size(), before);
  EXPECT_EQ(T::w_IPNo(d), 4);
  EXPECT_EQ(T::w_Attr(d), 3);
  d.S_LGrp(0); d.S_Lay(0); d.S_Col(1, 0); d.S_Ltp(1, 0); d.S_Wid(0); d.S_Mjs(1, 0, 0, 0, 0, 0);
  d.S_Mbs(0); d.S_Font(u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>"); d.S_PCol(1, 0); d.S_SCol(0);
  const Lines all = T::Lines(d);
  const Lines tail(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(tail, (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"lw0", u"cn1", u"cc0",
                         u"cn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>", u"pn1", u"lc10 0"}));
}

TEST(OutputAttr, IndexMappings) {
  TJGdata d;
  d.CurCol = 7;
  d.CurLtp = 4;
  const struct { int32_t index, col, ltp; } rows[] = {
      {INT_MIN, 7, 4}, {-5, 7, 4}, {0, 7, 4},    {1, 1, 1},      {9, 9, 9},
      {10, 101, 11},   {18, 109, 19}, {19, 110, 31}, {25, 116, 37},
      // No upper limit: the mapping wraps in 32 bits instead of overflowing.
      {INT_MAX, INT_MIN + 90, INT_MIN + 11},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(T::GetColCode(d, r.index), r.col);
    EXPECT_EQ(T::GetLtpCode(d, r.index), r.ltp);
  }
  // The fall-back value is not mapped again.
  d.CurCol = 12;
  EXPECT_EQ(T::GetColCode(d, 0), 12);
}
