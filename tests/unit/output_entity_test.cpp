// Entity lines: the line each operation writes, and the degenerate entities it drops.
#include <gtest/gtest.h>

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

const Row kRows[] = {
    // Lines and points.
    {"coinciding line points", [](TJGdata& d) { d.S_Line(0, 0, 0, 0); d.S_Line(0, 0, 5e-11, -5e-11); }, {}},
    {"line just above the tolerance", [](TJGdata& d) { d.S_Line(0, 0, 1e-10, 0); }, {u"0 0 1E-10 0"}},
    {"line", [](TJGdata& d) { d.S_Line(0, 0, 10, 5); d.S_Line(-1.5, 2, 3, 0.25); }, {u"0 0 10 5", u"-1.5 2 3 0.25"}},
    {"point", [](TJGdata& d) { d.S_Ten(1, 2); }, {u"pt 1 2"}},
    {"mark normalised",
     [](TJGdata& d) {
       d.S_Mark(1, 2, 0, 0, 12);
       d.S_Mark(1, 2, 1e-10, 30, -8);
       d.S_Mark(1, 2, -2, 30, -7);
       d.S_Mark(1, 2, 0.5, 0, 11);
     },
     {u"pt 1 2 1 0 -3", u"pt 1 2 1 30 -3", u"pt 1 2 -2 30 -7", u"pt 1 2 0.5 0 11"}},
    // Circles and arcs.
    {"circle without radius", [](TJGdata& d) { d.S_Circle(1, 2, 0); d.S_Circle(1, 2, -3); d.S_Circle(1, 2, 1e-10); }, {}},
    {"circle", [](TJGdata& d) { d.S_Circle(1, 2, 3); }, {u"ci 1 2 3"}},
    {"arc without radius or ratio",
     [](TJGdata& d) { d.S_Arc(0, 0, 0, 0, 90, 1, 0); d.S_Arc(0, 0, 5, 0, 90, 0, 0); d.S_Arc(0, 0, 5, 0, 90, -1e-10, 0); },
     {}},
    {"arc, angles before ratio", [](TJGdata& d) { d.S_Arc(1, 2, 5, 0.5, 90, -0.5, 7); }, {u"ci 1 2 5 0.5 90 -0.5 7"}},
    // Texts.
    {"text made of blanks, or without direction",
     [](TJGdata& d) {
       d.S_Text(0, 0, 0, 1, 0, u" \u3000 \t");
       d.S_Text(0, 0, 0, 1, 0, u"");
       d.S_Text(0, 0, 0, 0, 0, u"A");
       d.S_Text(0, 0, 0, 1e-10, -1e-10, u"A");
     },
     {}},
    {"text keywords",
     [](TJGdata& d) {
       for (int no : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, -1}) d.S_Text(no, 0, 0, 1, 0, u"x");
     },
     {u"ch 0 0 1 0 \"x", u"cv 0 0 1 0 \"x", u"cs 0 0 1 0 \"x", u"cr 0 0 1 0 \"x", u"co 0 0 1 0 \"x",
      u"cp 0 0 1 0 \"x", u"ct 0 0 1 0 \"x", u"ck 0 0 1 0 \"x", u"cz 0 0 1 0 \"x", u"c2 0 0 1 0 \"x",
      u"ch 0 0 1 0 \"x", u"ch 0 0 1 0 \"x", u"ch 0 0 1 0 \"x"}},
    {"text kept as passed, quote never closed",
     [](TJGdata& d) {
       d.S_Text(1, 10, 20, 1, 0, u"  A");
       d.S_Text(0, 10, 20, 0, 1e-9, u"say \"hi\" ");
     },
     {u"cv 10 20 1 0 \"  A", u"ch 10 20 0 1E-9 \"say \"hi\" "}},
    // Dimensions.
    {"dimension with its length as text",
     [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""); },
     {u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5"}},
    {"dimension text blank, or kept as given",
     [](TJGdata& d) {
       d.S_Dim(0, 0, 0.1, 0.2, 0, 0, 1, 0, u" \u3000");
       d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"12.0");
     },
     {u"msg", u"0 0 0.1 0.2", u"cs 0 0 1 0 \"0.2236067977", u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"12.0"}},
    {"dimension length too large to round keeps its value",
     [](TJGdata& d) { d.S_Dim(0, 0, 1e300, 0, 0, 0, 1, 0, u""); },
     {u"msg", u"0 0 1E300 0", u"cs 0 0 1 0 \"1E300"}},
    {"dimension without line or direction",
     [](TJGdata& d) { d.S_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"a"); d.S_Dim(0, 0, 3, 4, 0, 0, 0, 0, u"a"); },
     {}},
    // Solids.
    {"two- and three-point solids",
     [](TJGdata& d) {
       d.S_Solid2(0, 0, 0, 0);
       d.S_Solid2(0, 0, 1, 1);
       d.S_Solid3(0, 0, 0, 0, 0, 1);
       d.S_Solid3(0, 0, 1, 0, 1, 0);
       d.S_Solid3(0, 0, 1, 0, 0, 0);
       d.S_Solid3(0, 0, 1, 0, 0, 1);
     },
     {u"sl 0 0 1 1", u"sl 0 0 1 0 0 1"}},
    {"four-point solid collapses",
     [](TJGdata& d) {
       d.S_Solid4(0, 0, 0, 0, 1, 0, 1, 1);  // P2 = P1: P1 P3 P4
       d.S_Solid4(0, 0, 1, 0, 0, 0, 1, 1);  // P3 = P1: nothing
       d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0);  // P4 = P1: P1 P2 P3
       d.S_Solid4(0, 0, 1, 0, 1, 0, 1, 1);  // P3 = P2: P1 P2 P4
       d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0);  // P4 = P2: nothing
       d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1);  // P4 = P3: P1 P2 P3
       d.S_Solid4(0, 0, 0, 0, 0, 0, 1, 1);  // three coinciding: nothing
       d.S_Solid4(0, 0, 2, 0, 2, 2, 0, 2);
     },
     {u"sl 0 0 1 0 1 1", u"sl 0 0 1 0 1 1", u"sl 0 0 1 0 1 1", u"sl 0 0 1 0 1 1", u"sl 0 0 2 0 2 2 0 2"}},
    {"circular solids with a code",
     [](TJGdata& d) {
       for (int cod : {-1, 0, 5, 100, 3, 1}) d.S_SolidC(1, 2, 3, 0.5, 4, 5, 6, cod);
       for (int cod : {0, 100, 5, -1}) d.S_SolidD(1, 2, 3, 0.5, 4, 5, 6, cod);
       d.S_SolidC(1, 2, 0, 0.5, 4, 5, 6, 0);
       d.S_SolidC(1, 2, 3, 0, 4, 5, 6, 0);
       d.S_SolidD(1, 2, 1e-10, 0.5, 4, 5, 6, 0);
       d.S_SolidD(1, 2, 3, 1e-10, 4, 5, 6, 0);
     },
     {u"sc 1 2 3 0.5 4 5 6 -1", u"sc 1 2 3 0.5 4 5 6 0", u"sc 1 2 3 0.5 4 5 6 5", u"sc 1 2 3 0.5 4 5 6 100",
      u"se 1 2 3 0.5 4 5 6 0", u"se 1 2 3 0.5 4 5 6 100"}},
    {"circular solids with an inner radius",
     [](TJGdata& d) {
       d.S_SolidO(1, 2, 3, 1, 4, 5, 6, 3);
       d.S_SolidO(1, 2, 3, 1, 4, 5, 6, 3 - 1e-11);
       d.S_SolidO(1, 2, 3, 1, 4, 5, 6, 0);
       d.S_SolidO(1, 2, 3, 0, 4, 5, 6, 1);
       d.S_SolidG(1, 2, 3, 1, 4, 5, 6, 4);
       d.S_SolidO(1, 2, 3, 1, 4, 5, 6, 2.5);
       d.S_SolidG(1, 2, 3, -1, 4, 5, 6, 1e-9);
     },
     {u"so 1 2 3 1 4 5 6 2.5", u"sg 1 2 3 -1 4 5 6 1E-9"}},
    // Polylines.
    {"polyline markers", [](TJGdata& d) { d.S_PLineStart(); d.S_PLineEnd(); }, {u"pl", u"#"}},
    {"empty polyline buffer", [](TJGdata& d) { d.S_PLine(); }, {}},
    {"one segment is a plain line", [](TJGdata& d) { d.S_PLineSet(0, 0, 1, 1); d.S_PLine(); }, {u"0 0 1 1"}},
    {"segments in a group, degenerate one left out, written again on request",
     [](TJGdata& d) {
       d.S_PLineSet(0, 0, 1, 0);
       d.S_PLineSet(1, 0, 1, 0);
       d.S_PLineSet(1, 0, 1, 1);
       d.S_PLine();
       d.S_PLine();
     },
     {u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"pl", u"0 0 1 0", u"1 0 1 1", u"#"}},
    {"reset empties the buffer",
     [](TJGdata& d) {
       d.S_PLineSet(0, 0, 1, 0);
       d.S_PLineSet(1, 0, 1, 1);
       d.S_PLineReset();
       d.S_PLine();
       d.S_PLineSet(5, 5, 6, 6);
       d.S_PLine();
     },
     {u"5 5 6 6"}},
};

}  // namespace

TEST(OutputEntity, OperationsWriteTheirLines) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    TJGdata d;
    d.S_Init();
    row.calls(d);
    EXPECT_EQ(T::Lines(d), row.expected);
  }
}

TEST(OutputEntity, SegmentBufferLengthFollowsItsCount) {
  TJGdata d;
  for (int i = 1; i <= 3; ++i) {
    d.S_PLineSet(i, 0, i + 1, 0);
    EXPECT_EQ(d.t_PLineN, i);
    EXPECT_EQ(d.t_PLine.size(), static_cast<size_t>(i));
  }
  EXPECT_EQ(d.t_PLine[2].x1, 3);
  EXPECT_EQ(d.t_PLine[2].x2, 4);
  d.S_PLineReset();
  EXPECT_EQ(d.t_PLineN, 0);
  EXPECT_TRUE(d.t_PLine.empty());
}

TEST(OutputEntity, EntityLinesLeaveTheWriteStateAlone) {
  TJGdata d;
  d.S_Init();
  d.S_Col(5, 0);
  d.S_Line(0, 0, 1, 1);
  d.S_Text(0, 0, 0, 1, 0, u"a");
  d.S_Col(5, 0);  // still the colour last written: no line
  EXPECT_EQ(T::Lines(d), (Lines{u"lc5", u"0 0 1 1", u"ch 0 0 1 0 \"a"}));
}
