// The command buffer and the file writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/system.h"
#include "test_access.h"

using namespace quorrin;
using T = TJGdataTestAccess;
using Lines = std::vector<std::u16string>;
namespace fs = std::filesystem;

TEST(OutputBuffer, LinesAreStoredByValueInBlocksOfAThousand) {
  TJGdata d;
  std::u16string line = u"abc";
  d.SendMem(line);
  line = u"changed";
  EXPECT_EQ(d.t_Mem[0], u"abc");
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  for (int i = 2; i <= 1000; ++i) d.SendMem(u"x");
  EXPECT_EQ(d.t_MemN, 1000);
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  // The 1001st line, one of the buffer's own, is appended while the buffer grows under it.
  d.t_Mem.Set(999, u"a line too long for the small-string buffer");
  d.SendMem(d.t_Mem[999]);
  EXPECT_EQ(d.t_MemN, 1001);
  EXPECT_EQ(d.t_Mem.size(), 2000u);
  EXPECT_EQ(d.t_Mem[1000], u"a line too long for the small-string buffer");
  d.SendMem(std::move(d.t_Mem[1000]));
  EXPECT_EQ(d.t_Mem[1001], u"a line too long for the small-string buffer");
  d.StopJwwGaibu();
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_TRUE(d.t_Mem.empty());
}

// The buffer keeps its lines in one block of UTF-8; whatever a line holds, it must read back as it
// was handed over, also after a neighbour is replaced and in a copy of the container.
TEST(OutputBuffer, LinesReadBackExactlyAsTheyWereStored) {
  const std::u16string lines[] = {
      u"",
      u"0 0 1 1",
      u"ch 0 0 1 0 \"\u5BDD\u5BA4 6\u5E16",
      u"ch 0 0 1 0 \"\uD55C\uAE00",        // Hangul: UTF-8 starts with ED like a surrogate's form
      u"ch 0 0 1 0 \"\U0001F600",          // a pair
      u"ch 0 0 1 0 \"\xD83D.",             // lone high half
      u"ch 0 0 1 0 \"\xDE00",              // lone low half at the end
      u"ch 0 0 1 0 \"\xDE00\xD83D",        // the halves in the wrong order
      std::u16string(u"a\0b", 3),
  };
  TJGdata d;
  for (const auto& line : lines) d.SendMem(line);
  d.t_Mem.Set(2, u"a longer line than the one it replaces, in the middle of the buffer");
  const TJGdata copy = d;
  d.t_Mem.Set(1, u"changed after the copy");
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy.t_Mem[i], i == 2 ? u"a longer line than the one it replaces, in the middle of the buffer" : lines[i]);
    if (i != 1 && i != 2) EXPECT_EQ(d.t_Mem[i], lines[i]);
  }
  EXPECT_EQ(d.t_Mem[1], u"changed after the copy");
}

TEST(OutputBuffer, CommentAndArea) {
  TJGdata d;
  d.S_Comment(u"abc");
  d.S_Comment(u"");
  d.AreaX2 = 100.5;
  d.AreaY2 = 50;
  d.S_Area();
  d.AreaX1 = -0.25;
  d.AreaY1 = 1e-5;
  d.S_Area();
  EXPECT_EQ(T::Lines(d), (Lines{u"h#abc", u"h#", u"hn 0 0 100.5 50", u"hn -0.25 1E-5 100.5 50"}));
}

class SaveTempFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quorrin-save-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    platform::SetWriteLimitForTesting(-1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::u16string Path(const char* name) const { return (dir_ / name).u16string(); }
  static bool Exists(const std::u16string& p) { return fs::exists(fs::path(p)); }
  static std::string Bytes(const std::u16string& p) {
    std::ifstream in(fs::path(p), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::u16string& p, const std::string& bytes) {
    std::ofstream out(fs::path(p), std::ios::binary);
    out << bytes;
  }
  fs::path dir_;
};

TEST_F(SaveTempFileTest, EmptyBufferWritesQuitAlone) {
  TJGdata d;
  const std::u16string fn = Path("JWC_TEMP.TXT");
  Put(fn, "hd\r\n0 0 1 1\r\n");
  EXPECT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(Bytes(fn), "hq\r\n");
  d.SendMem(u"hd");
  d.StopJwwGaibu();
  EXPECT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(Bytes(fn), "hq\r\n");
}

TEST_F(SaveTempFileTest, EncodingFollowsMojiCodeAndMojiBom) {
  const std::u16string text = u"ch 0 0 1 0 \"\u30A2 \"";  // ends in a double quote
  const struct {
    bool mojiCode, mojiBom;
    std::string bytes;
  } rows[] = {
      {false, true, "hd\r\n\r\nch 0 0 1 0 \"\x83\x41 \"\r\n"},
      {false, false, "hd\r\n\r\nch 0 0 1 0 \"\x83\x41 \"\r\n"},  // the mark belongs to UTF-8 alone
      {true, true, "\xEF\xBB\xBFhd\r\n\r\nch 0 0 1 0 \"\xE3\x82\xA2 \"\r\n"},
      {true, false, "hd\r\n\r\nch 0 0 1 0 \"\xE3\x82\xA2 \"\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.mojiCode) + " " + std::to_string(row.mojiBom));
    TJGdata d;
    d.MojiCode = row.mojiCode;
    d.MojiBom = row.mojiBom;
    d.SendMem(u"hd");
    d.SendMem(u"");
    d.SendMem(text);
    const std::u16string fn = Path("JWC_TEMP.TXT");
    ASSERT_TRUE(d.SaveTempFile(fn));
    EXPECT_EQ(Bytes(fn), row.bytes);
    // Saving neither empties nor changes the buffer: a second save writes the same bytes.
    EXPECT_EQ(d.t_MemN, 3);
    ASSERT_TRUE(d.SaveTempFile(fn));
    EXPECT_EQ(Bytes(fn), row.bytes);
  }
}

TEST_F(SaveTempFileTest, OnlyTheValidLinesReachTheFile) {
  TJGdata d;
  for (int i = 0; i < 1001; ++i) d.SendMem(u"pt " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" 0");
  const std::u16string fn = Path("big.txt");
  ASSERT_TRUE(d.SaveTempFile(fn));
  const std::string bytes = Bytes(fn);
  EXPECT_EQ(bytes.size(), 1001u * 8u);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("pt 0 0\r\n"));
}

TEST_F(SaveTempFileTest, MissingFolderLeavesNoFileAndALaterSaveWritesEverything) {
  TJGdata d;
  d.SendMem(u"hd");
  d.SendMem(u"0 0 1 1");
  const std::u16string bad = Path("missing/JWC_TEMP.TXT");
  EXPECT_FALSE(d.SaveTempFile(bad));
  EXPECT_FALSE(Exists(bad));
  const std::u16string good = Path("JWC_TEMP.TXT");
  EXPECT_TRUE(d.SaveTempFile(good));
  EXPECT_EQ(Bytes(good), "hd\r\n0 0 1 1\r\n");
}

// A failed save must not leave the host its own selection dump: it would read it back as the answer
// and add the selection a second time.
TEST_F(SaveTempFileTest, FailureRemovesTheFileOfThatName) {
  const struct {
    const char* name;
    std::u16string line;
    long long writeLimit;
  } rows[] = {
      {"character outside the code page", u"ch 0 0 1 0 \"caf\u00E9", -1},
      {"character outside the basic plane", u"ch 0 0 1 0 \"\U0001F600", -1},
      {"disk full", u"0 0 1 1", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string fn = Path("JWC_TEMP.TXT");
    Put(fn, "hd\r\nch 0 0 1 0 \"host's dump\r\n");
    TJGdata d;
    d.SendMem(u"hd");
    d.SendMem(row.line);
    platform::SetWriteLimitForTesting(row.writeLimit);
    EXPECT_FALSE(d.SaveTempFile(fn));
    platform::SetWriteLimitForTesting(-1);
    EXPECT_FALSE(Exists(fn));
    EXPECT_EQ(d.t_MemN, 2);
  }
}

TEST_F(SaveTempFileTest, Utf8TakesEveryCharacter) {
  TJGdata d;
  d.MojiCode = true;
  d.SendMem(u"ch 0 0 1 0 \"caf\u00E9\U0001F600");
  const std::u16string fn = Path("JWC_TEMP.TXT");
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(Bytes(fn), "\xEF\xBB\xBF" "ch 0 0 1 0 \"caf\xC3\xA9\xF0\x9F\x98\x80\r\n");
}

// A lone surrogate has no UTF-8 form: it is written as U+FFFD, and nothing else changes, not even a
// character whose UTF-8 starts with the same byte as a surrogate's would.
TEST_F(SaveTempFileTest, LoneSurrogatesBecomeReplacementCharacters) {
  TJGdata d;
  d.MojiCode = true;
  d.SendMem(u"ch 0 0 1 0 \"\uD55C\xD83D.\xDE00");
  d.SendMem(u"ch 0 0 1 0 \"\U0001F600\uD7FF");
  const std::u16string fn = Path("JWC_TEMP.TXT");
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(Bytes(fn), "\xEF\xBB\xBF" "ch 0 0 1 0 \"\xED\x95\x9C\xEF\xBF\xBD.\xEF\xBF\xBD\r\n"
                       "ch 0 0 1 0 \"\xF0\x9F\x98\x80\xED\x9F\xBF\r\n");
  EXPECT_EQ(d.t_Mem[0], u"ch 0 0 1 0 \"\uD55C\xD83D.\xDE00");
}
