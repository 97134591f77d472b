// Round trip: exchange text read into a container, re-emitted and saved, reads back into the same
// entities in the same order with the same attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "entity_compare.h"
#include "exchange/JwwGaibu.h"
#include "platform/textfile.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;
namespace fs = std::filesystem;

namespace {

// The host repeats its header in every dump; the tool never writes it back, so the second reading
// gets it again from here.
const std::u16string kHeader =
    u"hk 0\n"
    u"hzs 420 297\n"
    u"hcw 2 2.5 3 3.5 4 5 6 7 8 10\n"
    u"hch 2 2.5 3 3.5 4 5 6 7 8 10\n"
    u"hcd 0 0 0 0 0 0 0 0.5 0 0\n"
    u"hcc 1 2 3 4 5 6 7 8 9 10\n";

// Every written kind and every attribute line the output writes. Line type and width are set
// before the first line, which writes them, because points, texts and some solids carry the values
// in force without ever writing them.
const std::u16string kSelection =
    u"lg0\nly0\nlc1\nlt2\nlw1\n"
    u"cn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF\n"
    u"cn1\ncc0\npn1\n"
    u"0 0 100 50.25\n"
    u"z1\n"
    u"1.5 -2.25 3.125 4\n"
    u"lg3\nly4\nlc5\n"
    u"ci 10 20 5\n"
    u"ci 10 20 5 0 90 1 0\n"
    u"ci -3 4 2.5 45 180 0.5 30\n"
    u"cn3\ncc4\n"
    u"ch 10 10 1 0 \"\u901A\u308A\u82AF X1\n"
    u"cv 0 0 0 1 \"\u7E26 text\n"
    u"cn0 2.5 3.5 0.25 7\ncc8\ncn\"$Arial\n"
    u"cs 5 5 0.707106781186548 0.707106781186547 \"quoted \"inner\" text \n"
    u"c2 1 1 1 0 \"\uFF76\uFF80\uFF76\uFF85\n"
    u"z2\nz3\n"
    u"co 2 2 1 0 \"flagged\n"
    u"pn4\n"
    u"pt 1 2\n"
    u"pt 3 4 2 30 -3\n"
    u"z5\n"
    u"pt 5 6 1 0 5\n"
    u"lw2\nlc6\n"
    u"msg\n0 0 30 40\ncs 15 20 1 0 \"50\n"
    u"msg\n0 0 3 4\ncs 1 2 1 0 \"text 1.5E-5\n"
    u"lc10 16711680\n"
    u"sl 0 0 10 0\n"
    u"sl 0 0 10 0 5 5\n"
    u"sl 0 0 10 0 10 10 0 10\n"
    u"sc 0 0 5 1 0 0 6.28318530717958 100\n"
    u"se 0 0 5 0.5 0 0 3.14 0\n"
    u"so 0 0 5 1 0 0 6.28 2\n"
    u"sg 0 0 5 1 0 0 6.28 2.5\n"
    u"lc2\nlg0\nly0\n"
    u"0 0 -5 -5\n"
    u"123456.789012345 -0.000123456789012345 1E15 -1.5E-7\n";

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quorrin-roundtrip-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::u16string Path(const char* name) const { return (dir_ / name).u16string(); }

  // Reads header + text, writes the selection back as the tool does, and reads the saved file again
  // after the same header.
  void Check(const std::u16string& text, bool mojiCode, bool grouped) {
    TJGdata first = ReadExchangeText(kHeader + text);
    first.MojiCode = mojiCode;
    first.S_Init();
    first.SendMem(u"hd");
    if (grouped) {
      first.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    } else {
      first.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    }
    const std::u16string fn = Path("JWC_TEMP.TXT");
    ASSERT_TRUE(first.SaveTempFile(fn));

    TJGdata second = ReadExchangeText(kHeader);
    platform::TextEncoding used{};
    ASSERT_TRUE(platform::ForEachFileLine(fn, used, [&](std::u16string_view line) { T::ReadTempLine(second, line); }));
    EXPECT_EQ(used, mojiCode ? platform::TextEncoding::Utf8 : platform::TextEncoding::Ansi);
    ASSERT_GT(first.EntN, 0);
    EXPECT_EQ(testing_support::CompareEntities(first, second), "");
  }

  fs::path dir_;
};

}  // namespace

TEST_F(RoundTrip, EveryKindComesBackUnchanged) {
  TJGdata d = ReadExchangeText(kHeader + kSelection);
  const int32_t counts[] = {d.EntLineN, d.EntCircN, d.EntArcN,  d.EntTextN, d.EntPntN,  d.EntMarkN,
                            d.EntDimN,  d.EntSld2N, d.EntSld3N, d.EntSld4N, d.EntSldCN, d.EntSldEN,
                            d.EntSldON, d.EntSldGN, d.EntN};
  const int32_t expected[] = {4, 1, 2, 5, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 24};
  EXPECT_TRUE(std::equal(std::begin(counts), std::end(counts), std::begin(expected)));
  Check(kSelection, false, false);
  Check(kSelection, true, false);
}

TEST_F(RoundTrip, PolylinesComeBackAsTheSameCurves) {
  // Curves last and in order, as the grouped walk writes them, so the order list matches too.
  const std::u16string text =
      u"lc3\nlt1\nci 0 0 1\n1 1 0 1\n"
      u"pl\n0 0 1 0\n1 0 1 1\n#\n"
      u"lc4\npl\n5 5 6 6\n#\n";
  Check(text, true, true);
  TJGdata d = ReadExchangeText(text);
  ASSERT_EQ(d.EntLineN, 4);
  EXPECT_EQ(d.EntLine[0].CrvNo, 0);
  EXPECT_EQ(d.EntLine[1].CrvNo, 1);
  EXPECT_EQ(d.EntLine[2].CrvNo, 1);
  EXPECT_EQ(d.EntLine[3].CrvNo, 2);
}

TEST_F(RoundTrip, ComparisonSeesADifference) {
  TJGdata a, b;
  T::ReadLines(a, kHeader + kSelection);
  T::ReadLines(b, kHeader + kSelection);
  EXPECT_EQ(testing_support::CompareEntities(a, b), "");
  b.EntText[1].st += u"!";
  EXPECT_NE(testing_support::CompareEntities(a, b), "");
  b.EntText[1].st.pop_back();
  b.EntSldO[0].att.Attr = 1;
  EXPECT_NE(testing_support::CompareEntities(a, b), "");
  b.EntSldO[0].att.Attr = 0;
  b.EntLine[1].y2 = std::nextafter(b.EntLine[1].y2, 10.0);
  EXPECT_NE(testing_support::CompareEntities(a, b), "");
  EXPECT_EQ(testing_support::CompareEntities(a, b, 1e-14), "");
}

// A file that arrived in UTF-16 goes back in the ANSI code page; a character that has no place there
// makes the save fail, and the host must not find its own dump again.
TEST_F(RoundTrip, Utf16InputWithACharacterOutsideTheCodePageLeavesNoFile) {
  for (const std::u16string& text : {std::u16string(u"caf\u00E9"), std::u16string(u"smile \U0001F600")}) {
    const std::u16string fn = Path("JWC_TEMP.TXT");
    {
      const std::u16string content = u"\uFEFFlg0\r\nly0\r\nch 0 0 1 0 \"" + text + u"\r\n";
      std::ofstream out(fs::path(fn), std::ios::binary);
      for (char16_t c : content) {
        out.put(static_cast<char>(c & 0xFF));
        out.put(static_cast<char>(c >> 8));
      }
    }
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(fn));
    ASSERT_FALSE(d.MojiCode);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st, text);
    d.S_Init();
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_FALSE(d.SaveTempFile(fn));
    EXPECT_FALSE(fs::exists(fs::path(fn)));
  }
}
