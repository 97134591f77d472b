#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system.h"
#include "platform/textfile.h"
#include "temp_folder.h"

using namespace quorrin::platform;
using quorrin::test::ReadBytes;
using quorrin::test::TempFolder;
using quorrin::test::WriteBytes;

namespace {

using Lines = std::vector<std::u16string>;
using namespace std::string_literals;

// One piece of text in every form a file can hold it: UTF-16 in memory, UTF-8 and CP932 bytes.
struct Piece {
  std::u16string text;
  std::string utf8;
  std::string cp932;
};

Piece Ascii(const std::string& s) { return {std::u16string(s.begin(), s.end()), s, s}; }
const Piece kTsu{u"\u901A", "\xE9\x80\x9A", "\x92\xCA"};    // 通
const Piece kRi{u"\u308A", "\xE3\x82\x8A", "\x82\xE8"};     // り
const Piece kShin{u"\u82AF", "\xE8\x8A\xAF", "\x90\x63"};   // 芯: its second CP932 byte is 'c'
const Piece kHalfKa{u"\uFF76", "\xEF\xBD\xB6", "\xB6"};     // ｶ, one byte in CP932

std::string Utf16Bytes(const std::u16string& s, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// The file as each encoding holds the pieces, mark included (UTF-8 without a mark: the same bytes
// without it).
std::string FileBytes(const std::vector<Piece>& pieces, TextEncoding enc) {
  std::u16string text;
  std::string utf8 = "\xEF\xBB\xBF", cp932;
  for (const Piece& p : pieces) {
    text += p.text;
    utf8 += p.utf8;
    cp932 += p.cp932;
  }
  switch (enc) {
    case TextEncoding::Utf8: return utf8;
    case TextEncoding::Utf8NoBom: return utf8.substr(3);
    case TextEncoding::Utf16LE: return Utf16Bytes(text, false);
    case TextEncoding::Utf16BE: return Utf16Bytes(text, true);
    case TextEncoding::Ansi: return cp932;
  }
  return {};
}

std::u16string Text(const std::vector<Piece>& pieces) {
  std::u16string text;
  for (const Piece& p : pieces) text += p.text;
  return text;
}

// An independent statement of the line rules, used as the reference for long inputs.
Lines ReferenceLines(const std::u16string& text) {
  Lines lines;
  std::u16string current;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

Lines Decode(const std::string& bytes, TextEncoding* used = nullptr) {
  Lines lines;
  const TextEncoding enc = DecodeLines(bytes, [&](std::u16string_view line) { lines.emplace_back(line); });
  if (used) *used = enc;
  return lines;
}

constexpr TextEncoding kAllEncodings[] = {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                          TextEncoding::Ansi, TextEncoding::Utf8NoBom};

// The encoding the decoder reports for the file: without a mark, ASCII alone counts as the code page.
TextEncoding Reported(TextEncoding enc, const std::vector<Piece>& pieces) {
  const bool ascii = std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) {
    return std::all_of(p.utf8.begin(), p.utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  });
  return enc == TextEncoding::Utf8NoBom && ascii ? TextEncoding::Ansi : enc;
}

}  // namespace

TEST(TextFileLoad, EveryEncodingGivesTheSameLinesAndReportsItself) {
  const std::vector<Piece> file = {Ascii("ch 1 2 1 0 \""), kTsu, kRi, kShin, Ascii("\r\nlc5\r\n"), kHalfKa,
                                   Ascii("\r\n")};
  const Lines expected = {u"ch 1 2 1 0 \"\u901A\u308A\u82AF", u"lc5", u"\uFF76"};
  for (TextEncoding enc : kAllEncodings) {
    TextEncoding used{};
    EXPECT_EQ(Decode(FileBytes(file, enc), &used), expected) << static_cast<int>(enc);
    EXPECT_EQ(used, enc);
  }
}

TEST(TextFileLoad, LineBreaksInEveryEncoding) {
  struct Row {
    const char* input;
    Lines expected;
  };
  const Row rows[] = {
      {"a\r\nb\r\n", {u"a", u"b"}},
      {"a\rb\r", {u"a", u"b"}},
      {"a\nb\n", {u"a", u"b"}},
      {"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
      {"a\n\rb", {u"a", u"", u"b"}},      // LF then CR are two breaks, not one
      {"a\r\r\nb", {u"a", u"", u"b"}},
      {"last line without a break", {u"last line without a break"}},
      {"a\r\n\r\n", {u"a", u""}},         // only the final break adds nothing
      {"", {}},
      {"\r\n", {u""}},
      {"\n\n\r", {u"", u"", u""}},
      {"  \t \r\n", {u"  \t "}},
  };
  for (const Row& row : rows) {
    for (TextEncoding enc : kAllEncodings) {
      TextEncoding used{};
      EXPECT_EQ(Decode(FileBytes({Ascii(row.input)}, enc), &used), row.expected)
          << "input #" << (&row - rows) << " encoding " << static_cast<int>(enc);
      EXPECT_EQ(used, Reported(enc, {Ascii(row.input)}));
    }
  }
}

// The reader decodes in chunks of 2^18 units that end just after a line break; a break, a CR LF
// pair or a multi-byte character placed across that boundary must come out whole.
TEST(TextFileLoad, LongInputsSplitLikeShortOnes) {
  const std::vector<std::vector<Piece>> middles = {
      {Ascii("\r\n")}, {Ascii("\r")}, {Ascii("\n")}, {Ascii("\r\r\n")},
      {kTsu, Ascii("\r\n")}, {kShin, kShin, Ascii("\n")}, {kHalfKa, Ascii("\r")},
  };
  for (std::size_t prefix = (1u << 18) - 3; prefix <= (1u << 18) + 1; ++prefix) {
    for (const auto& middle : middles) {
      std::vector<Piece> file = {Ascii(std::string(prefix, 'x'))};
      file.insert(file.end(), middle.begin(), middle.end());
      file.push_back(Ascii("tail"));
      file.push_back(kRi);
      const Lines expected = ReferenceLines(Text(file));
      for (TextEncoding enc : kAllEncodings) {
        EXPECT_EQ(Decode(FileBytes(file, enc)), expected) << "prefix " << prefix << " encoding " << static_cast<int>(enc);
      }
    }
  }
}

// A file is read in pieces of 2^20 bytes; a break, a CR LF pair or a character placed across a piece's
// end must come out as from one buffer, and so must a line longer than several pieces.
TEST(TextFileLoad, FilesReadInPiecesSplitLikeOneBuffer) {
  TempFolder folder;
  const std::u16string path = folder / u"in.txt";
  const std::vector<std::vector<Piece>> middles = {
      {Ascii("\r\n")}, {Ascii("\r")}, {Ascii("\n")}, {Ascii("\r\r\n")}, {kTsu, Ascii("\r\n")}, {kShin, kShin, Ascii("\n")},
  };
  const auto check = [&](const std::vector<Piece>& file, TextEncoding enc, const std::string& what) {
    WriteBytes(path, FileBytes(file, enc));
    Lines lines;
    TextEncoding used{};
    ASSERT_TRUE(ForEachFileLine(path, used, [&](std::u16string_view line) { lines.emplace_back(line); })) << what;
    EXPECT_EQ(lines, ReferenceLines(Text(file))) << what;
    EXPECT_EQ(used, Reported(enc, file)) << what;
  };
  for (TextEncoding enc : kAllEncodings) {
    const std::size_t mark = enc == TextEncoding::Utf8 ? 3 : enc == TextEncoding::Ansi || enc == TextEncoding::Utf8NoBom ? 0 : 2;
    const std::size_t width = enc == TextEncoding::Utf16LE || enc == TextEncoding::Utf16BE ? 2 : 1;
    // The file is read in pieces of 256 KiB: the first boundary falls here.
    const std::size_t atBoundary = ((std::size_t{1} << 18) - mark) / width;
    for (std::size_t prefix = atBoundary - 3; prefix <= atBoundary + 1; ++prefix) {
      for (const auto& middle : middles) {
        std::vector<Piece> file = {Ascii("a\r\n"), Ascii(std::string(prefix - 3, 'x'))};
        file.insert(file.end(), middle.begin(), middle.end());
        file.push_back(kRi);
        check(file, enc, "prefix " + std::to_string(prefix) + " encoding " + std::to_string(static_cast<int>(enc)));
      }
    }
    check({Ascii(std::string(3u << 20, 'y')), kTsu, Ascii("\r\nz")}, enc, "long line");
  }
}

TEST(TextFileLoad, ManyLinesOfMixedTextMatchTheReference) {
  const std::vector<Piece> alphabet = {Ascii("12.5 "), Ascii("ch"), kTsu, kRi, kShin, kHalfKa,
                                       Ascii("\r\n"), Ascii("\r"), Ascii("\n"), Ascii("\"")};
  std::vector<Piece> file;
  unsigned state = 12345;
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    file.push_back(alphabet[(state >> 16) % alphabet.size()]);
  }
  const Lines expected = ReferenceLines(Text(file));
  ASSERT_GT(expected.size(), 50000u);
  for (TextEncoding enc : kAllEncodings) EXPECT_EQ(Decode(FileBytes(file, enc)), expected) << static_cast<int>(enc);
}

TEST(TextFileLoad, MalformedSequencesBecomeReplacementCharacters) {
  struct Row {
    std::string bytes;
    Lines expected;
  };
  const Row rows[] = {
      // UTF-8: one U+FFFD per maximal ill-formed piece.
      {"\xEF\xBB\xBF" "a\x80" "b"s, {u"a\uFFFDb"}},
      {"\xEF\xBB\xBF" "\xC0\xAF"s, {u"\uFFFD\uFFFD"}},                   // overlong '/'
      {"\xEF\xBB\xBF" "\xE0\x80\xAF"s, {u"\uFFFD\uFFFD\uFFFD"}},         // overlong, three bytes
      {"\xEF\xBB\xBF" "\xED\xA0\x80"s, {u"\uFFFD\uFFFD\uFFFD"}},         // encoded surrogate
      {"\xEF\xBB\xBF" "\xF4\x90\x80\x80"s, {u"\uFFFD\uFFFD\uFFFD\uFFFD"}},  // above U+10FFFF
      {"\xEF\xBB\xBF" "\xFF" "z"s, {u"\uFFFDz"}},
      {"\xEF\xBB\xBF" "\xE3\x81"s, {u"\uFFFD"}},                         // truncated at the end
      {"\xEF\xBB\xBF" "\xE3\x81\r\nx"s, {u"\uFFFD", u"x"}},              // truncated by a break
      {"\xEF\xBB\xBF" "\xE3\x81" "A"s, {u"\uFFFDA"}},
      {"\xEF\xBB\xBF" "\xF0\x9F\x98\x80"s, {u"\U0001F600"}},            // well-formed, outside the BMP
      // UTF-16: an odd last byte; surrogates stay as they are, paired or not.
      {"\xFF\xFE" "A\x00" "B"s, {u"A\uFFFD"}},
      {"\xFE\xFF" "\x00" "A\x00"s, {u"A\uFFFD"}},
      {"\xFF\xFE" "\x3D\xD8\x00\xDE"s, {u"\U0001F600"}},
      {"\xFF\xFE\x00\xD8" "A\x00"s, {std::u16string{char16_t(0xD800), u'A'}}},
      // CP932: bad trail bytes, a lead byte cut off by a break or the end. Every single byte that is
      // no lead byte is a character (0x80, 0xA0 and 0xFD to 0xFF too, as Windows maps them).
      {"\x82\xA0"s, {u"\u3042"}},
      {"\x81\x7F" "b"s, {u"\uFFFD\x7F" "b"}},  // not a second byte, and ASCII: it stands alone
      {"\x81\xFD" "b"s, {u"\uFFFD" "b"}},       // not a second byte either, and taken along
      {"\x85\x40" "a"s, {u"\uFFFD@a"}},        // unassigned pair: an ASCII second byte stands alone
      {"\x85\x9F" "a"s, {u"\uFFFDa"}},         // unassigned pair with a non-ASCII second byte
      {"\x81\x20" "a"s, {u"\uFFFD a"}},                                  // lead byte before a blank
      {"\x81\r\nA"s, {u"\uFFFD", u"A"}},
      {"A\x81"s, {u"A\uFFFD"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decode(row.bytes), row.expected) << "row #" << (&row - rows);
  }
}

// Without a mark the bytes decide: UTF-8 only when every byte is well-formed UTF-8 and some are
// beyond ASCII. CP932 often holds short runs that are valid UTF-8 (a half-width katakana from 0xC2 on
// followed by one from 0xA1 to 0xBF, a kanji from 0xE0 on followed by a pair), and such a file must
// stay CP932 as long as any byte of it is not UTF-8.
TEST(TextFileLoad, WithoutAMarkUtf8OnlyWhenEveryByteIsUtf8) {
  struct Row {
    const char* what;
    std::string bytes;
    TextEncoding used;
    Lines expected;
  };
  const Row rows[] = {
      {"ASCII alone: the same either way", "ch 0 0 1 0 \"AB\r\nlc5\r\n", TextEncoding::Ansi,
       {u"ch 0 0 1 0 \"AB", u"lc5"}},
      {"UTF-8 Japanese", "ch 0 0 1 0 \"\xE5\xAF\x9D\xE5\xAE\xA4\r\n", TextEncoding::Utf8NoBom,
       {u"ch 0 0 1 0 \"\u5BDD\u5BA4"}},
      {"UTF-8 after ASCII lines, without a last break", "a\r\nb\r\n\xEF\xBD\xB6\xEF\xBE\x80", TextEncoding::Utf8NoBom,
       {u"a", u"b", u"\uFF76\uFF80"}},
      {"UTF-8 outside the Basic Multilingual Plane", "\xF0\xA0\xAE\xB7\r\n", TextEncoding::Utf8NoBom, {u"\U00020BB7"}},
      {"CP932 kanji", "ch 0 0 1 0 \"\x90\x51\x8E\xBA\r\n", TextEncoding::Ansi, {u"ch 0 0 1 0 \"\u5BDD\u5BA4"}},
      {"CP932 half-width katakana: ｱｲ", "\xB1\xB2\r\n", TextEncoding::Ansi, {u"\uFF71\uFF72"}},
      {"CP932 ﾃｽﾄ: ﾃｽ is a UTF-8 pair, ﾄ before a break is not", "\xC3\xBD\xC4\r\n", TextEncoding::Ansi,
       {u"\uFF83\uFF7D\uFF84"}},
      {"CP932 縺れる: 縺 and the first byte of れ are UTF-8's あ", "\xE3\x81\x82\xEA\x82\xE9\r\n", TextEncoding::Ansi,
       {u"\u7E3A\u308C\u308B"}},
      {"CP932 valid as UTF-8 on its first lines, not on a later one",
       "\xC3\xBD\r\nlc1\r\n\xE3\x81\x82\r\n\x90\x51\r\n", TextEncoding::Ansi,
       {u"\uFF83\uFF7D", u"lc1", u"\u7E3A\uFFFD", u"\u5BDD"}},
      {"UTF-8 cut off at the end", "\xE3\x81\x82\xE3\x81", TextEncoding::Ansi, {u"\u7E3A\u3085\uFFFD"}},
      {"an overlong form is not UTF-8", "\xC0\xAF\r\n", TextEncoding::Ansi, {u"\uFF80\uFF6F"}},
      {"an encoded surrogate is not UTF-8", "\xED\xA0\x80\xE3\x81\x82\r\n", TextEncoding::Ansi,
       {u"\u605D\u0080\u7E3A\uFFFD"}},
      // The rule's limit: CP932 that is UTF-8 throughout is read as UTF-8 (ﾃｽ alone reads as ý).
      {"CP932 that is UTF-8 throughout", "\xC3\xBD\r\n", TextEncoding::Utf8NoBom, {u"\u00FD"}},
  };
  for (const Row& row : rows) {
    TextEncoding used{};
    EXPECT_EQ(Decode(row.bytes, &used), row.expected) << row.what;
    EXPECT_EQ(used, row.used) << row.what;
  }
}

// A file is read in pieces of 256 KiB: the lines after the first byte beyond ASCII wait for the
// decision, which may come pieces later, and then come out in that encoding, in order, once each.
TEST(TextFileLoad, WithoutAMarkTheDecisionMayComePiecesLater) {
  TempFolder folder;
  const std::u16string path = folder / u"in.txt";
  std::string ascii;
  Lines middle;
  for (int i = 0; ascii.size() < (std::size_t{3} << 18); ++i) {
    const std::string line = "1 2 3 " + std::to_string(i);
    ascii += line + "\r\n";
    middle.emplace_back(line.begin(), line.end());
  }
  struct Row {
    const char* what;
    std::string last;
    TextEncoding used;
    std::u16string first, lastLine;
  };
  const Row rows[] = {
      {"the last line in UTF-8", "\xE5\xAF\x9D", TextEncoding::Utf8NoBom, u"\u00FD", u"\u5BDD"},
      {"the last line in CP932", "\x90\x51", TextEncoding::Ansi, u"\uFF83\uFF7D", u"\u5BDD"},
      {"the last byte cuts a character", "\xE5\xAF", TextEncoding::Ansi, u"\uFF83\uFF7D", u"\u87C7"},
  };
  for (const Row& row : rows) {
    // The first line, C3 BD, is ý in UTF-8 and ﾃｽ in CP932.
    WriteBytes(path, "ab\r\n\xC3\xBD\r\n" + ascii + row.last);
    Lines lines;
    TextEncoding used{};
    ASSERT_TRUE(ForEachFileLine(path, used, [&](std::u16string_view line) { lines.emplace_back(line); })) << row.what;
    Lines expected = {u"ab", row.first};
    expected.insert(expected.end(), middle.begin(), middle.end());
    expected.push_back(row.lastLine);
    EXPECT_TRUE(lines == expected) << row.what << ": " << lines.size() << " lines";
    EXPECT_EQ(used, row.used) << row.what;
  }
}

TEST(TextFileLoad, MarkAloneIsAnEmptyFile) {
  for (const char* bytes : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    EXPECT_TRUE(Decode(bytes).empty());
  }
}

TEST(TextFileLoad, FileThatCannotBeReadGivesFalseAndNoLines) {
  TempFolder folder;
  int calls = 0;
  TextEncoding used = TextEncoding::Utf16BE;
  EXPECT_FALSE(ForEachFileLine(folder / u"missing.txt", used, [&](std::u16string_view) { ++calls; }));
  EXPECT_FALSE(ForEachFileLine(folder.path().u16string(), used, [&](std::u16string_view) { ++calls; }));
  EXPECT_FALSE(ForEachFileLine(u"", used, [&](std::u16string_view) { ++calls; }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(used, TextEncoding::Utf16BE);

  Lines lines = {u"stale"};
  EXPECT_FALSE(LoadTextLines(folder / u"missing.txt", lines, used));
  EXPECT_TRUE(lines.empty());
}

TEST(TextFileLoad, LoadReplacesTheListAndReportsTheEncoding) {
  TempFolder folder;
  WriteBytes(folder.path() / "in.txt", "\xEF\xBB\xBF" "120\r\n80\r\n1\r\n");
  Lines lines = {u"old", u"older"};
  TextEncoding used{};
  ASSERT_TRUE(LoadTextLines(folder / u"in.txt", lines, used));
  EXPECT_EQ(lines, (Lines{u"120", u"80", u"1"}));
  EXPECT_EQ(used, TextEncoding::Utf8);
}

TEST(TextFileSave, EncodesExactBytes) {
  struct Row {
    Lines lines;
    SaveEncoding enc;
    std::string bytes;
  };
  const Row rows[] = {
      {{u"ab", u"", u"\u901A"}, SaveEncoding::Utf8Bom, "\xEF\xBB\xBF" "ab\r\n\r\n\xE9\x80\x9A\r\n"},
      {{u"ab", u"", u"\u901A"}, SaveEncoding::Ansi, "ab\r\n\r\n\x92\xCA\r\n"},
      {{u"ab", u"", u"\u901A"}, SaveEncoding::Utf8NoBom, "ab\r\n\r\n\xE9\x80\x9A\r\n"},
      {{}, SaveEncoding::Utf8Bom, "\xEF\xBB\xBF"},
      {{}, SaveEncoding::Utf8NoBom, ""},
      {{}, SaveEncoding::Ansi, ""},
      {{u"hq"}, SaveEncoding::Ansi, "hq\r\n"},
      {{u"\u00E9\u07FF\uFFFF"}, SaveEncoding::Utf8Bom, "\xEF\xBB\xBF" "\xC3\xA9\xDF\xBF\xEF\xBF\xBF\r\n"},
      {{u"\U0001F600"}, SaveEncoding::Utf8Bom, "\xEF\xBB\xBF" "\xF0\x9F\x98\x80\r\n"},
      // A lone surrogate has no UTF-8 form: it is written as U+FFFD and the rest survives.
      {{std::u16string{u'a', char16_t(0xDC00), u'b'}, std::u16string{char16_t(0xD800)}}, SaveEncoding::Utf8Bom,
       "\xEF\xBB\xBF" "a\xEF\xBF\xBD" "b\r\n\xEF\xBF\xBD\r\n"},
      {{u"\uFF76\u00A7\\~\"\u3042"}, SaveEncoding::Ansi, "\xB6\x81\x98\\~\"\x82\xA0\r\n"},
  };
  for (const Row& row : rows) {
    std::string out = "junk";
    EXPECT_TRUE(EncodeLines(row.lines.data(), row.lines.size(), row.enc, out)) << "row #" << (&row - rows);
    EXPECT_EQ(out, row.bytes) << "row #" << (&row - rows);
  }
}

TEST(TextFileSave, LongOutputMatchesLineByLineEncoding) {
  // Far more than one staging buffer, with lines longer than one, in both encodings.
  Lines lines;
  std::string utf8 = "\xEF\xBB\xBF", cp932;
  for (int i = 0; i < 40000; ++i) {
    const int width = i % 997 == 0 ? 70000 : i % 13;
    std::u16string line = u"ch " + std::u16string(static_cast<std::size_t>(width), u'7') + u" \"";
    std::string u8 = "ch " + std::string(static_cast<std::size_t>(width), '7') + " \"";
    std::string sj = u8;
    for (int k = 0; k < i % 4; ++k) {
      line += kShin.text;
      u8 += kShin.utf8;
      sj += kShin.cp932;
    }
    lines.push_back(line);
    utf8 += u8 + "\r\n";
    cp932 += sj + "\r\n";
  }
  std::string out;
  ASSERT_TRUE(EncodeLines(lines.data(), lines.size(), SaveEncoding::Utf8Bom, out));
  EXPECT_TRUE(out == utf8);
  ASSERT_TRUE(EncodeLines(lines.data(), lines.size(), SaveEncoding::Ansi, out));
  EXPECT_TRUE(out == cp932);
}

TEST(TextFileSave, RoundTripsThroughTheFileInEveryEncoding) {
  TempFolder folder;
  const Lines lines = {u"hd", u"ch 10 20 1 0 \"\u901A\u308A\u82AF \uFF76", u"", u"lc10 255"};
  struct Row {
    SaveEncoding save;
    TextEncoding load;
    std::string bytes;
  };
  const Row rows[] = {
      {SaveEncoding::Utf8Bom, TextEncoding::Utf8,
       "\xEF\xBB\xBF" "hd\r\nch 10 20 1 0 \"\xE9\x80\x9A\xE3\x82\x8A\xE8\x8A\xAF \xEF\xBD\xB6\r\n\r\nlc10 255\r\n"},
      {SaveEncoding::Ansi, TextEncoding::Ansi, "hd\r\nch 10 20 1 0 \"\x92\xCA\x82\xE8\x90\x63 \xB6\r\n\r\nlc10 255\r\n"},
      {SaveEncoding::Utf8NoBom, TextEncoding::Utf8NoBom,
       "hd\r\nch 10 20 1 0 \"\xE9\x80\x9A\xE3\x82\x8A\xE8\x8A\xAF \xEF\xBD\xB6\r\n\r\nlc10 255\r\n"},
  };
  for (const Row& row : rows) {
    const std::u16string path = folder / u"JWC_TEMP.TXT";
    ASSERT_TRUE(SaveTextLines(path, lines, row.save));
    EXPECT_EQ(ReadBytes(path), row.bytes);
    Lines back;
    TextEncoding used{};
    ASSERT_TRUE(LoadTextLines(path, back, used));
    EXPECT_EQ(back, lines);
    EXPECT_EQ(used, row.load);
    EXPECT_EQ(folder.Entries(), Lines{u"JWC_TEMP.TXT"});
  }
}

TEST(TextFileSave, CharacterMissingFromTheAnsiCodePageFailsTheSave) {
  const std::u16string rows[] = {
      u"\u00A5",             // YEN SIGN: a look-alike of 0x5C would read back as a backslash
      u"\u301C",             // WAVE DASH: a look-alike of the full-width tilde
      u"\u00A6",             // BROKEN BAR: nothing close
      u"caf\u00E9",          // Latin letters outside CP932
      u"\U0001F600",         // outside the BMP
      std::u16string{u'a', char16_t(0xD800)},  // lone surrogate
  };
  TempFolder folder;
  const std::u16string fresh = folder / u"fresh.txt";
  const std::u16string existing = folder / u"existing.txt";
  WriteBytes(existing, "old\r\n");
  for (const std::u16string& bad : rows) {
    const Lines lines = {u"ok line", u"ch 0 0 1 0 \"" + bad};
    std::string out;
    EXPECT_FALSE(EncodeLines(lines.data(), lines.size(), SaveEncoding::Ansi, out)) << std::string(bad.begin(), bad.end());
    EXPECT_FALSE(SaveTextLines(fresh, lines, SaveEncoding::Ansi));
    EXPECT_FALSE(SaveTextLines(existing, lines, SaveEncoding::Ansi));
    EXPECT_EQ(ReadBytes(existing), "old\r\n");
    EXPECT_EQ(folder.Entries(), Lines{u"existing.txt"});
    // The same text has a UTF-8 form.
    EXPECT_TRUE(EncodeLines(lines.data(), lines.size(), SaveEncoding::Utf8Bom, out));
  }
}

TEST(TextFileSave, MissingFolderFailsAndCreatesNothing) {
  TempFolder folder;
  EXPECT_FALSE(SaveTextLines(folder / u"no-such-folder/JWC_TEMP.TXT", Lines{u"hd"}, SaveEncoding::Utf8Bom));
  EXPECT_TRUE(folder.Entries().empty());
  // A later save to a valid path still writes everything.
  EXPECT_TRUE(SaveTextLines(folder / u"JWC_TEMP.TXT", Lines{u"hd"}, SaveEncoding::Utf8Bom));
  EXPECT_EQ(ReadBytes(folder.path() / "JWC_TEMP.TXT"), "\xEF\xBB\xBFhd\r\n");
}

TEST(TextFileSave, FullDiskLeavesTheOldFileAndNoTemporary) {
  TempFolder folder;
  const std::u16string path = folder / u"JWC_TEMP.TXT";
  WriteBytes(path, "host's original\r\n");
  const Lines lines = {u"hd", u"1 2 3 4"};  // 3 + 4 + 9 = 16 bytes in UTF-8 with its mark

  struct Row {
    long long limit;
    bool saved;
  };
  for (const Row row : {Row{0, false}, Row{1, false}, Row{15, false}, Row{16, true}, Row{-1, true}}) {
    WriteBytes(path, "host's original\r\n");
    SetWriteLimitForTesting(row.limit);
    const bool saved = SaveTextLines(path, lines, SaveEncoding::Utf8Bom);
    SetWriteLimitForTesting(-1);
    EXPECT_EQ(saved, row.saved) << "limit " << row.limit;
    EXPECT_EQ(ReadBytes(path), row.saved ? "\xEF\xBB\xBFhd\r\n1 2 3 4\r\n" : "host's original\r\n") << "limit " << row.limit;
    EXPECT_EQ(folder.Entries(), Lines{u"JWC_TEMP.TXT"}) << "limit " << row.limit;
  }
}

TEST(TextFileSave, FullDiskOnANewFileLeavesNothing) {
  TempFolder folder;
  SetWriteLimitForTesting(2);
  EXPECT_FALSE(SaveTextLines(folder / u"new.dat", Lines{u"120", u"80", u"1"}, SaveEncoding::Utf8Bom));
  SetWriteLimitForTesting(-1);
  EXPECT_TRUE(folder.Entries().empty());
}

namespace {

// Lines of UTF-8 back to back, as the command buffer hands them to the encoder.
struct Utf8Block {
  std::string text;
  std::vector<std::uint64_t> start;
  std::vector<std::uint32_t> length;
  bool surrogates = false;

  void Add(const std::string& line) {
    start.push_back(text.size());
    length.push_back(static_cast<std::uint32_t>(line.size()));
    text += line;
  }
  // Lines first..first+count-1.
  Utf8Lines View(std::size_t first, std::size_t count) const {
    return {text.data(), start.data() + first, length.data() + first, count, surrogates};
  }
  Utf8Lines View() const { return View(0, start.size()); }
};

}  // namespace

// quorrin-flip encodes its output a run of lines at a time while it is made; the pieces must add up
// to the bytes of one encoding of all the lines, wherever the runs and the pieces end.
TEST(TextFileSave, EncoderInPiecesGivesTheBytesOfOneCall) {
  Utf8Block ascii, japanese, lone;
  for (int i = 0; i < 3000; ++i) {
    const std::string number = std::to_string(i * 7919 % 100003);
    ascii.Add(i % 500 == 0 ? std::string(5000, '7') : i % 11 == 0 ? "" : number + " 0 1 " + number);
    japanese.Add("ch " + number + " 0 1 0 \"" + (i % 3 ? kShin.utf8 + kTsu.utf8 : kHalfKa.utf8) + " " + number);
    lone.Add(i % 5 ? "ch 0 0 1 0 \"" + number : "ch 0 0 1 0 \"\xED\xA0\x80" + number);  // a lone high half
  }
  lone.surrogates = true;
  struct Row {
    const Utf8Block* block;
    SaveEncoding enc;
  };
  const Row rows[] = {{&ascii, SaveEncoding::Utf8Bom}, {&ascii, SaveEncoding::Ansi},
                      {&japanese, SaveEncoding::Utf8Bom}, {&japanese, SaveEncoding::Ansi},
                      {&lone, SaveEncoding::Utf8Bom}};
  for (const Row& row : rows) {
    std::string whole;
    ASSERT_TRUE(EncodeLines(row.block->View(), row.enc, whole));
    const std::size_t count = row.block->start.size();
    for (const std::size_t run : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, count}) {
      for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20}) {
        SCOPED_TRACE("row " + std::to_string(&row - rows) + ", runs of " + std::to_string(run) + " lines, pieces of " +
                     std::to_string(piece) + " bytes");
        std::vector<std::string> pieces;
        LineEncoder encoder(row.enc, [&](std::string_view p) { pieces.emplace_back(p); return true; }, piece);
        for (std::size_t first = 0; first < count; first += run)
          ASSERT_TRUE(encoder.Add(row.block->View(first, std::min(run, count - first))));
        ASSERT_TRUE(encoder.Finish());
        std::string joined;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
          if (k + 1 < pieces.size()) EXPECT_GE(pieces[k].size(), piece) << "piece " << k;
          joined += pieces[k];
        }
        EXPECT_TRUE(joined == whole);
      }
    }
  }
  // No lines at all: the mark alone in UTF-8, nothing (and no call of put) in the ANSI code page.
  for (const auto& [enc, bytes] :
       {std::pair{SaveEncoding::Utf8Bom, "\xEF\xBB\xBF"s}, std::pair{SaveEncoding::Ansi, ""s}}) {
    int calls = 0;
    std::string got;
    LineEncoder encoder(enc, [&](std::string_view p) { ++calls; got += p; return true; });
    ASSERT_TRUE(encoder.Finish());
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(calls, bytes.empty() ? 0 : 1);
  }
}

// The command line tells a drawing the ANSI code page cannot hold from a disk that refuses the bytes.
TEST(TextFileSave, EncoderStopsAtTheFirstFailureAndSaysWhich) {
  Utf8Block block;
  block.Add("hd");
  block.Add("ch 0 0 1 0 \"" + kShin.utf8);
  block.Add("ch 0 0 1 0 \"\xC2\xA5");  // YEN SIGN, which CP932 has no exact form for
  block.Add("0 0 1 1");
  int calls = 0;
  LineEncoder ansi(SaveEncoding::Ansi, [&](std::string_view) { ++calls; return true; }, 1);
  EXPECT_TRUE(ansi.Add(block.View(0, 2)));
  EXPECT_FALSE(ansi.Add(block.View(2, 2)));
  EXPECT_TRUE(ansi.Unrepresentable());
  const int before = calls;
  EXPECT_FALSE(ansi.Add(block.View(3, 1)));
  EXPECT_FALSE(ansi.Finish());
  EXPECT_EQ(calls, before);  // nothing more was handed on

  for (const SaveEncoding enc : {SaveEncoding::Utf8Bom, SaveEncoding::Ansi}) {
    calls = 0;
    LineEncoder refused(enc, [&](std::string_view) { ++calls; return false; }, 1);
    EXPECT_FALSE(refused.Add(block.View(0, 2)));
    EXPECT_FALSE(refused.Unrepresentable());
    EXPECT_FALSE(refused.Finish());
    EXPECT_EQ(calls, 1);
  }
}
