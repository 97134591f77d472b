// OpenTempFile: encodings, MojiCode, missing files, and reading from bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"
#include "platform/system.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;

// One selection as the host writes it; the Japanese parts test the decoding, the second byte 5C of
// 表 and ソ in CP932 in particular.
const std::u16string kSelection =
    u"file=C:\\\u8868\u30BD\\plan 1.jww\r\n"
    u"hk 0\r\n"
    u"lg2\r\n"
    u"lgn \u5BDD\u5BA4\r\n"
    u"cn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF\r\n"
    u"lc3\r\n"
    u"1 2 3 4\r\n"
    u"ch 0 0 1 0 \"\u5BDD\u5BA4 6\u5E16\r\n";

std::string Utf16Bytes(const std::u16string& s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

std::string Utf8BomBytes() {
  return std::string("\xEF\xBB\xBF") +
         "file=C:\\\xE8\xA1\xA8\xE3\x82\xBD\\plan 1.jww\r\n"
         "hk 0\r\n"
         "lg2\r\n"
         "lgn \xE5\xAF\x9D\xE5\xAE\xA4\r\n"
         "cn\"$\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\r\n"
         "lc3\r\n"
         "1 2 3 4\r\n"
         "ch 0 0 1 0 \"\xE5\xAF\x9D\xE5\xAE\xA4 6\xE5\xB8\x96\r\n";
}

// Bytes taken once from iconv -t CP932.
std::string Cp932Bytes() {
  return std::string("file=C:\\") + "\x95\x5C\x83\x5C" + "\\plan 1.jww\r\n" +
         "hk 0\r\n"
         "lg2\r\n"
         "lgn " + "\x90\x51\x8E\xBA" + "\r\n" +
         "cn\"$" + "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E" + "\r\n" +
         "lc3\r\n"
         "1 2 3 4\r\n"
         "ch 0 0 1 0 \"" + "\x90\x51\x8E\xBA\x20\x36\x92\x9F" + "\r\n";
}

class ReaderFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("quorrin_reader_") + info->name() + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.u16string();
  }
  fs::path dir_;
};

void ExpectSelection(const TJGdata& d) {
  EXPECT_EQ(d.ZumenFile, u"C:\\\u8868\u30BD\\plan 1.jww");
  EXPECT_EQ(d.LGrpName[2], u" \u5BDD\u5BA4");
  EXPECT_EQ(d.CurFont, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  ASSERT_EQ(d.EntN, 2);
  ASSERT_EQ(d.EntLineN, 1);
  EXPECT_EQ(d.EntLine[0].att.LGrp, 2);
  EXPECT_EQ(d.EntLine[0].att.Col, 3);
  EXPECT_EQ(d.EntLine[0].y2, 4.0);
  ASSERT_EQ(d.EntTextN, 1);
  EXPECT_EQ(d.EntText[0].st, u"\u5BDD\u5BA4 6\u5E16");
  EXPECT_EQ(d.EntText[0].fo, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
}

TEST_F(ReaderFile, EveryEncodingGivesTheSameSelection) {
  struct Case {
    const char* name;
    std::string bytes;
    platform::SaveEncoding answer;  // how the selection goes back
  };
  const Case cases[] = {
      {"utf8.txt", Utf8BomBytes(), platform::SaveEncoding::Utf8Bom},
      {"utf8_nobom.txt", Utf8BomBytes().substr(3), platform::SaveEncoding::Utf8NoBom},
      {"utf16le.txt", Utf16Bytes(kSelection, false), platform::SaveEncoding::Ansi},
      {"utf16be.txt", Utf16Bytes(kSelection, true), platform::SaveEncoding::Ansi},
      {"cp932.txt", Cp932Bytes(), platform::SaveEncoding::Ansi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool utf8 = c.answer != platform::SaveEncoding::Ansi;
    TJGdata d;
    d.MojiCode = !utf8;
    d.MojiBom = c.answer != platform::SaveEncoding::Utf8Bom;
    EXPECT_TRUE(d.OpenTempFile(Write(c.name, c.bytes)));
    EXPECT_EQ(d.MojiCode, utf8);
    EXPECT_EQ(SaveEncodingOf(d), c.answer);
    ExpectSelection(d);

    TJGdata b;
    b.MojiBom = c.answer != platform::SaveEncoding::Utf8Bom;
    ExchangeReader::ReadBytes(b, c.bytes);
    EXPECT_EQ(b.MojiCode, utf8);
    EXPECT_EQ(SaveEncodingOf(b), c.answer);
    ExpectSelection(b);
  }
}

TEST_F(ReaderFile, MissingFileOrFolderLeavesDefaults) {
  for (const std::u16string& path : {(dir_ / "absent.txt").u16string(), dir_.u16string(), std::u16string()}) {
    TJGdata d;
    d.MojiCode = true;
    EXPECT_FALSE(d.OpenTempFile(path));
    EXPECT_FALSE(d.MojiCode);
    EXPECT_EQ(d.EntN, 0);
    EXPECT_EQ(d.ZumenFile, u"");
  }
}

// A read that fails part way must not leave part of the selection: the tool would write it back after
// "hd" as the whole selection, and the host would lose the rest.
TEST_F(ReaderFile, ReadFailingPartWayLeavesNothingRead) {
  std::string bytes = "\xEF\xBB\xBFhrgb 1 2 3 4 5 6 7 8\r\nlg2\r\nch 0 0 1 0 \"a\r\n";
  while (bytes.size() < 3'000'000) bytes += "1 2 3 4\r\n";
  const std::u16string path = Write("failing.txt", bytes);
  const TJGdata fresh;
  for (long long limit : {40LL, 1'500'000LL}) {
    SCOPED_TRACE(limit);
    TJGdata d;
    platform::SetReadLimitForTesting(limit);
    const bool read = d.OpenTempFile(path);
    platform::SetReadLimitForTesting(-1);
    EXPECT_FALSE(read);
    EXPECT_EQ(d.EntN, 0);
    EXPECT_EQ(d.EntTextN, 0);
    EXPECT_EQ(d.EntLineN, 0);
    EXPECT_EQ(d.RGB, fresh.RGB);
    EXPECT_FALSE(d.MojiCode);
  }
  TJGdata whole;
  ASSERT_TRUE(whole.OpenTempFile(path));
  EXPECT_GT(whole.EntLineN, 300000);
  EXPECT_EQ(whole.RGB[7], 8);
}

TEST_F(ReaderFile, EveryLineBreakEndsALineAndASecondFileAppends) {
  const std::u16string path = Write("breaks.txt", "\xEF\xBB\xBF" "1 2 3 4\r5 6 7 8\n\n\r\n9 9 9 9");
  TJGdata d;
  ASSERT_TRUE(d.OpenTempFile(path));
  ASSERT_EQ(d.EntLineN, 3);
  EXPECT_EQ(d.EntLine[1].x1, 5.0);
  EXPECT_EQ(d.EntLine[2].y2, 9.0);

  ASSERT_TRUE(d.OpenTempFile(Write("more.txt", "ci 0 0 1\r\n")));
  EXPECT_EQ(d.EntLineN, 3);
  EXPECT_EQ(d.EntCircN, 1);
  EXPECT_EQ(d.EntN, 4);
  EXPECT_FALSE(d.MojiCode);  // the second file decides
}

// A whole selection with every kind of line, as the host writes it (UTF-8 with its mark).
TEST(ReaderSample, EveryKindOfLineFromOneFile) {
  TJGdata d;
  ASSERT_TRUE(d.OpenTempFile(fs::path(QUORRIN_TEST_DATA "/reader/selection_utf8.txt").u16string()));
  EXPECT_TRUE(d.MojiCode);
  EXPECT_EQ(d.ZumenFile, u"C:\\jww\\\u8868\u793A\\1F \u5E73\u9762\u56F3.jww");
  EXPECT_TRUE(d.Zusun);
  EXPECT_EQ(d.LGrpScale[2], 50.0);
  EXPECT_EQ(d.RGB[8], 12632256);
  EXPECT_EQ(d.CurFont, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  EXPECT_EQ(d.LGrpStat[0], 2);
  EXPECT_EQ(d.LayName[0], u" \u901A\u308A\u82AF");
  EXPECT_EQ(d.IPointN, 3);
  EXPECT_EQ(d.IPoints[3].y, -7.25);

  const std::pair<int32_t, int32_t> counts[] = {
      {d.EntLineN, 4}, {d.EntCircN, 1}, {d.EntArcN, 1}, {d.EntTextN, 3}, {d.EntPntN, 1}, {d.EntMarkN, 1},
      {d.EntDimN, 1},  {d.EntBlkN, 1},  {d.EntSld2N, 1}, {d.EntSld3N, 2}, {d.EntSld4N, 1}, {d.EntSldCN, 1},
      {d.EntSldEN, 1}, {d.EntSldON, 1}, {d.EntSldGN, 1}, {d.EntN, 21}};
  for (const auto& [got, want] : counts) EXPECT_EQ(got, want);

  EXPECT_EQ(d.EntLine[0].att.IPNo, 1);
  EXPECT_EQ(d.EntLine[0].CrvNo, 0);
  EXPECT_EQ(d.EntLine[3].CrvNo, 1);
  const TJwwEntText& free = d.EntText[2];
  EXPECT_EQ(free.st, u"W=900 \"D\" 450");
  EXPECT_EQ(free.cc, 8);
  EXPECT_EQ(free.att.Col, 3);
  EXPECT_EQ(d.EntDim[0].lin.x2, 1820.0);
  EXPECT_EQ(d.EntDim[0].txt.st, u"1,820");
  EXPECT_EQ(d.EntMark[0].att.Col, 5);
  EXPECT_EQ(d.EntBlk[0].att.Attr, 5);
  EXPECT_EQ(d.EntSld3[1].y3, 20.0);  // the corner given twice collapsed
  EXPECT_EQ(d.EntSld2[0].Color, 16711680);
  EXPECT_EQ(d.EntSldE[0].fl, 105);
  EXPECT_EQ(d.EntSldG[0].ri, 2.5);
}

}  // namespace
}  // namespace quorrin
