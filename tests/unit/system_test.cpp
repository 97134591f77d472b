#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "temp_folder.h"

using namespace quorrin::platform;
using quorrin::test::ReadBytes;
using quorrin::test::TempFolder;
using quorrin::test::WriteBytes;
using namespace std::string_literals;

namespace {
using Names = std::vector<std::u16string>;
}  // namespace

TEST(Paths, ExtractFilePath) {
  struct Row {
    std::u16string path, expected;
  };
  const Row rows[] = {
      {u"/opt/jw/Quorrin", u"/opt/jw/"},
      {u"/opt/jw/", u"/opt/jw/"},
      {u"/Quorrin", u"/"},
      {u"Quorrin.exe", u""},
      {u"", u""},
      {u"dir.d/file", u"dir.d/"},
#ifdef _WIN32
      {u"C:\\Jww\\Quorrin.exe", u"C:\\Jww\\"},
      {u"C:/Jww/Quorrin.exe", u"C:/Jww/"},
      {u"C:\\Jww/sub\\x.exe", u"C:\\Jww/sub\\"},
      {u"C:Quorrin.exe", u"C:"},
#else
      {u"a\\b/c\\d.exe", u"a\\b/"},  // a backslash is an ordinary character here
#endif
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ExtractFilePath(row.path), row.expected) << std::string(row.path.begin(), row.path.end());
  }
}

TEST(Paths, ChangeFileExt) {
  struct Row {
    std::u16string path, ext, expected;
  };
  const Row rows[] = {
      {u"/opt/jw/Quorrin.exe", u".dat", u"/opt/jw/Quorrin.dat"},
      {u"/opt/jw/Quorrin", u".dat", u"/opt/jw/Quorrin.dat"},
      {u"/opt/jw.d/Quorrin", u".dat", u"/opt/jw.d/Quorrin.dat"},  // a full stop in a folder is no extension
      {u"a.b.c", u".dat", u"a.b.dat"},
      {u"name.", u".dat", u"name.dat"},
      {u".hidden", u".dat", u".dat"},
      {u"x.txt", u"", u"x"},
      {u"", u".dat", u".dat"},
#ifdef _WIN32
      {u"C:\\Jw.d\\Quorrin", u".dat", u"C:\\Jw.d\\Quorrin.dat"},
      {u"C:\\Jww\\Quorrin.exe", u".dat", u"C:\\Jww\\Quorrin.dat"},
#else
      {u"a.d\\b", u".dat", u"a.dat"},  // a backslash is an ordinary character here
#endif
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ChangeFileExt(row.path, row.ext), row.expected) << std::string(row.path.begin(), row.path.end());
  }
}

TEST(Files, IsRegularFile) {
  TempFolder folder;
  WriteBytes(folder.path() / "file.txt", "x");
  std::filesystem::create_directory(folder.path() / "sub");
  EXPECT_TRUE(IsRegularFile(folder / u"file.txt"));
  EXPECT_TRUE(IsRegularFile(folder / u"sub/../file.txt"));
  EXPECT_FALSE(IsRegularFile(folder / u"sub"));
  EXPECT_FALSE(IsRegularFile(folder / u"missing.txt"));
  EXPECT_FALSE(IsRegularFile(u""));
#ifndef _WIN32
  std::filesystem::create_symlink(folder.path() / "file.txt", folder.path() / "to-file");
  std::filesystem::create_symlink(folder.path() / "sub", folder.path() / "to-sub");
  std::filesystem::create_symlink(folder.path() / "gone", folder.path() / "dangling");
  EXPECT_TRUE(IsRegularFile(folder / u"to-file"));
  EXPECT_FALSE(IsRegularFile(folder / u"to-sub"));
  EXPECT_FALSE(IsRegularFile(folder / u"dangling"));
#endif
}

TEST(Files, RemoveFile) {
  TempFolder folder;
  WriteBytes(folder.path() / "file.txt", "x");
  std::filesystem::create_directory(folder.path() / "sub");
  EXPECT_TRUE(RemoveFile(folder / u"file.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "file.txt"));
  EXPECT_FALSE(RemoveFile(folder / u"file.txt"));
  EXPECT_FALSE(RemoveFile(folder / u"sub"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub"));
  EXPECT_FALSE(RemoveFile(u""));
  EXPECT_FALSE(RemoveFile(folder / u"no-such-folder/file.txt"));
}

TEST(Files, ReadWholeFile) {
  TempFolder folder;
  const std::string content = "\xEF\xBB\xBF" "a\0b\r\n\xFF"s + std::string(100000, 'z');
  WriteBytes(folder.path() / "in.bin", content);
  WriteBytes(folder.path() / "empty.bin", "");
  std::filesystem::create_directory(folder.path() / "sub");

  std::string bytes = "previous";
  ASSERT_TRUE(ReadWholeFile(folder / u"in.bin", bytes));
  EXPECT_TRUE(bytes == content);
  ASSERT_TRUE(ReadWholeFile(folder / u"empty.bin", bytes));
  EXPECT_TRUE(bytes.empty());

  bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(folder / u"missing.bin", bytes));
  EXPECT_FALSE(ReadWholeFile(folder / u"sub", bytes));
  EXPECT_FALSE(ReadWholeFile(u"", bytes));
  EXPECT_EQ(bytes, "kept");
}

TEST(Files, WriteFileAtomicallyCreatesAndReplaces) {
  TempFolder folder;
  const std::u16string path = folder / u"out.txt";
  ASSERT_TRUE(WriteFileAtomically(path, "first"));
  EXPECT_EQ(ReadBytes(path), "first");
  ASSERT_TRUE(WriteFileAtomically(path, "second, longer"));
  EXPECT_EQ(ReadBytes(path), "second, longer");
  ASSERT_TRUE(WriteFileAtomically(path, ""));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(folder.Entries(), Names{u"out.txt"});

  EXPECT_FALSE(WriteFileAtomically(folder / u"missing/out.txt", "x"));
  EXPECT_FALSE(WriteFileAtomically(u"", "x"));
  EXPECT_EQ(folder.Entries(), Names{u"out.txt"});
}

TEST(Files, FailedRenameRemovesTheTemporary) {
  TempFolder folder;
  // A folder in the target's place: the data is written and flushed, then the rename is refused.
  std::filesystem::create_directories(folder.path() / "JWC_TEMP.TXT" / "inside");
  EXPECT_FALSE(WriteFileAtomically(folder / u"JWC_TEMP.TXT", "hq\r\n"));
  EXPECT_EQ(folder.Entries(), Names{u"JWC_TEMP.TXT"});
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "JWC_TEMP.TXT" / "inside"));
}

#ifndef _WIN32
TEST(Files, ReplacedFileKeepsItsPermissions) {
  TempFolder folder;
  const std::u16string path = folder / u"settings.dat";
  WriteBytes(path, "old");
  using std::filesystem::perms;
  std::filesystem::permissions(path, perms::owner_read | perms::owner_write | perms::group_read);
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write | perms::group_read);
}

TEST(Files, UnwritableFolderFailsAndKeepsTheTarget) {
  TempFolder folder;
  const std::u16string path = folder / u"JWC_TEMP.TXT";
  WriteBytes(path, "host's file");
  using std::filesystem::perms;
  std::filesystem::permissions(folder.path(), perms::owner_read | perms::owner_exec);
  const bool written = WriteFileAtomically(path, "new");
  std::filesystem::permissions(folder.path(), perms::owner_all);
  if (written) GTEST_SKIP() << "running with rights that ignore folder permissions";
  EXPECT_EQ(ReadBytes(path), "host's file");
  EXPECT_EQ(folder.Entries(), Names{u"JWC_TEMP.TXT"});
}
#endif

TEST(Files, NonAsciiPathsReachTheFileSystem) {
  TempFolder folder;
  const std::u16string sub = u"\u56F3\u9762";  // 図面
  std::filesystem::create_directory(folder.path() / sub);
  const std::u16string path = folder / (sub + u"/JWC_TEMP.TXT");
  ASSERT_TRUE(WriteFileAtomically(path, "hq\r\n"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(path)));
  EXPECT_TRUE(IsRegularFile(path));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "hq\r\n");
  EXPECT_TRUE(RemoveFile(path));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path)));
}

TEST(Files, ExecutablePathNamesThisTestProgram) {
  const std::u16string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(IsRegularFile(exe));
  const std::filesystem::path p(exe);
  EXPECT_TRUE(p.is_absolute());
  EXPECT_EQ(p.stem().u16string(), u"quorrin_tests");
  EXPECT_TRUE(std::filesystem::equivalent(p.parent_path(), std::filesystem::path(ExtractFilePath(exe))));
}

TEST(Keyboard, EscProbeReplacesTheKeyAndNullRestoresIt) {
  const bool real = EscKeyDown();
#ifndef _WIN32
  EXPECT_FALSE(real);  // no key to poll here
#endif
  SetEscProbe([] { return true; });
  EXPECT_TRUE(EscKeyDown());
  SetEscProbe([] { return false; });
  EXPECT_FALSE(EscKeyDown());
  SetEscProbe(nullptr);
  EXPECT_EQ(EscKeyDown(), real);
}

TEST(Text, Utf8Conversions) {
  EXPECT_EQ(ToUtf8(u"a\u00E9\u901A\U0001F600"), "a\xC3\xA9\xE9\x80\x9A\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8(std::u16string{u'x', char16_t(0xDE00), char16_t(0xD83D)}), "x\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(u""), "");
  EXPECT_EQ(FromUtf8("a\xC3\xA9\xE9\x80\x9A\xF0\x9F\x98\x80"), u"a\u00E9\u901A\U0001F600");
  EXPECT_EQ(FromUtf8("\xC3"), u"\uFFFD");
  EXPECT_EQ(FromUtf8("a\0b"s), (std::u16string{u'a', u'\0', u'b'}));
}

TEST(Text, AnsiCodePage) {
  struct Row {
    std::u16string text;
    std::string bytes;
  };
  // The system's code page on Windows may be another; these rows hold for the Japanese one.
  const Row rows[] = {
      {u"\u3042\u901A", "\x82\xA0\x92\xCA"},
      {u"\\~", "\\~"},
      {u"\uFF76\uFF9F", "\xB6\xDF"},
      {u"\uFF5E\u2225\uFFE2", "\x81\x60\x81\x61\x81\xCA"},
      {u"\u2460", "\x87\x40"},
      // The single bytes Windows maps beyond the strict table; 0x80 and 0xA0 also serve as second bytes.
      {u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3", "\x80\xA0\xFD\xFE\xFF"},
      {u"\u3042\uF8F0\u00F7\u25A1\uF8F3a", "\x82\xA0\xA0\x81\x80\x81\xA0\xFF" "a"},
      {u"", ""},
  };
#ifdef _WIN32
  if (AnsiToUtf16("\x82\xA0") != u"\u3042") GTEST_SKIP() << "not the Japanese code page";
#endif
  for (const Row& row : rows) {
    std::string out = "junk";
    EXPECT_TRUE(Utf16ToAnsi(row.text, out));
    EXPECT_EQ(out, row.bytes);
    EXPECT_EQ(AnsiToUtf16(row.bytes), row.text);
  }
  std::string out;
  EXPECT_FALSE(Utf16ToAnsi(u"\u00A5", out));
  EXPECT_FALSE(Utf16ToAnsi(u"\u2016", out));  // JIS's double vertical line, a look-alike of U+2225 here
  EXPECT_FALSE(Utf16ToAnsi(u"\u00A0", out));  // Windows writes a blank for it, which reads back as one
  EXPECT_EQ(AnsiToUtf16("\x81"), u"\uFFFD");
}
