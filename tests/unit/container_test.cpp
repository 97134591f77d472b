#include <gtest/gtest.h>

#include "exchange/JwwGaibu.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;

TEST(Container, NewContainerHoldsTheDefaults) {
  TJGdata d;
  EXPECT_EQ(d.EntN, 0);
  EXPECT_TRUE(d.EntNo.empty());
  EXPECT_EQ(d.EntLineN, 0);
  EXPECT_TRUE(d.EntLine.empty());
  EXPECT_TRUE(d.EntText.empty());
  EXPECT_TRUE(d.EntSldG.empty());
  ASSERT_EQ(d.LGrpStat.size(), 16u);
  for (int v : d.LGrpStat) EXPECT_EQ(v, 0);
  ASSERT_EQ(d.LayName.size(), 256u);
  for (auto& s : d.LayName) EXPECT_TRUE(s.empty());
  ASSERT_EQ(d.IPoints.size(), 100u);
  for (auto& p : d.IPoints) EXPECT_FALSE(p.flg);
  EXPECT_EQ(T::w_Font(d), u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  EXPECT_EQ(T::w_Font(d).size(), 9u);
  EXPECT_TRUE(d.CurFont.empty());
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(d.Mojisyu[k].MjsW, 3.0);
    EXPECT_EQ(d.Mojisyu[k].MjsH, 3.0);
    EXPECT_EQ(d.Mojisyu[k].MjsD, 0.0);
    EXPECT_EQ(d.Mojisyu[k].MjsC, 2);
  }
  EXPECT_EQ(d.ZumenXsize, 1189.0);
  EXPECT_EQ(d.ZumenYsize, 841.0);
  for (int v : d.RGB) EXPECT_EQ(v, 0);
  for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_TRUE(T::w_FlgLGrp(d) && T::w_FlgSCol(d) && T::w_FlgMbs(d));
  EXPECT_EQ(T::w_Col(d), 1);
  EXPECT_EQ(T::w_Mjs(d), 1);
  EXPECT_EQ(T::w_MjsW(d), 2.0);
  EXPECT_EQ(d.CurCol, 1);
  EXPECT_EQ(d.CurMjsC, 1);
  EXPECT_EQ(d.EntSunLine.att.Col, 1);
  EXPECT_EQ(d.EntSunLine.att.Ltp, 1);
  EXPECT_EQ(d.EntSunLine.x2, 1.0);
}

TEST(Container, ArraysGrowInBlocksOfAThousand) {
  TJGdata d;
  const struct { int appended; size_t length; } rows[] = {{1, 1000}, {1000, 1000}, {1001, 2000}, {2000, 2000}, {2001, 3000}};
  int done = 0;
  for (auto r : rows) {
    while (done < r.appended) {
      d.SetEntNo(kEntLine, done);
      ++done;
    }
    EXPECT_EQ(d.EntNo.size(), r.length) << "after " << r.appended;
    EXPECT_EQ(d.EntN, r.appended);
  }
  EXPECT_EQ(d.EntNo[2000].yn, kEntLine);
  EXPECT_EQ(d.EntNo[2000].no, 2000);
}

TEST(Container, SetEntAttrCopiesTheWriteStateNotTheCurrentValues) {
  TJGdata d;
  T::w_IPNo(d) = 7;
  T::w_LGrp(d) = 3;
  T::w_Lay(d) = 4;
  T::w_Col(d) = 5;
  T::w_Ltp(d) = 6;
  T::w_Wid(d) = 8;
  T::w_Attr(d) = 16;
  d.CurCol = 99;
  d.CurLGrp = 12;
  TJwwEntAttr at;
  d.SetEntAttr(at);
  EXPECT_EQ(at.IPNo, 7);
  EXPECT_EQ(at.LGrp, 3);
  EXPECT_EQ(at.Lay, 4);
  EXPECT_EQ(at.Col, 5);
  EXPECT_EQ(at.Ltp, 6);
  EXPECT_EQ(at.Wid, 8);
  EXPECT_EQ(at.Attr, 16);

  TJwwEntAttr copy;
  TJGdata::CopyEntAttr(copy, at);
  EXPECT_EQ(copy.IPNo, 7);
  EXPECT_EQ(copy.Attr, 16);
}

TEST(Container, DataInitRestoresDefaultsButKeepsTheColourTable) {
  TJGdata d;
  d.RGB[5] = 1234;
  d.SetEntNo(kEntText, 0);
  d.ZumenXsize = 1;
  d.CurFont = u"x";
  d.LGrpName[3] = u"name";
  T::w_Col(d) = 9;
  d.DataInit();
  EXPECT_EQ(d.RGB[5], 1234);
  EXPECT_EQ(d.EntN, 0);
  EXPECT_TRUE(d.EntNo.empty());
  EXPECT_EQ(d.ZumenXsize, 1189.0);
  EXPECT_TRUE(d.CurFont.empty());
  EXPECT_TRUE(d.LGrpName[3].empty());
  EXPECT_EQ(T::w_Col(d), 1);
}

TEST(Container, DataFreeReleasesArraysAndKeepsCounts) {
  TJGdata d;
  d.SetEntNo(kEntLine, 0);
  d.DataFree();
  EXPECT_TRUE(d.EntNo.empty());
  EXPECT_TRUE(d.LGrpStat.empty());
  EXPECT_TRUE(d.IPoints.empty());
  EXPECT_EQ(d.EntN, 1);
  d.DataInit();
  EXPECT_EQ(d.EntN, 0);
  EXPECT_EQ(d.LGrpStat.size(), 16u);
}
