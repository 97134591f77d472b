// Cutting exchange-file lines into tokens.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"

namespace quorrin {
namespace {

std::vector<std::u16string> CutLine(ExchangeReader& r, std::u16string_view line) {
  r.Cut(line);
  std::vector<std::u16string> out;
  for (int32_t k = 0; k < r.Count(); ++k) out.emplace_back(r.Token(k));
  return out;
}

struct CutCase {
  std::u16string line;
  std::vector<std::u16string> tokens;
};

TEST(ReaderTokens, CutsByTheHostsRules) {
  const CutCase cases[] = {
      {u"ci 1 2 3", {u"ci", u"1", u"2", u"3"}},
      // A trailing blank starts a fifth, empty token.
      {u"ci 1 2 3 ", {u"ci", u"1", u"2", u"3", u""}},
      // Leading blanks are skipped, runs of blanks and tabs are one separator.
      {u"  a \t\t b", {u"a", u"b"}},
      {u"", {u""}},
      {u"   ", {u""}},
      {u"\"", {u""}},
      // The quote ends splitting and is dropped; the rest, quotes and tabs included, is one token.
      {u"ch 1 2 3 4 \"he said \"hi\"\tx ", {u"ch", u"1", u"2", u"3", u"4", u"he said \"hi\"\tx "}},
      {u"ch 1 2 3 4 \"", {u"ch", u"1", u"2", u"3", u"4", u""}},
      // A quote inside a token joins both halves: the font line the host writes.
      {u"cn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", {u"cn$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"}},
      {u"x ab\"cd ef", {u"x", u"abcd ef"}},
      // The equals sign is kept and ends splitting.
      {u"file=C:\\my drawings\\a b.jww", {u"file=C:\\my drawings\\a b.jww"}},
      {u"x = 5 \"q", {u"x", u"= 5 \"q"}},
      // Only blank and tab separate: an ideographic space and other controls are characters.
      {u"a\u3000b\rc", {u"a\u3000b\rc"}},
      // A character outside the basic plane stays whole.
      {u"ch 0 0 1 0 \U0001F600x", {u"ch", u"0", u"0", u"1", u"0", u"\U0001F600x"}},
  };
  TJGdata d;
  ExchangeReader r(d);
  int row = 0;
  for (const CutCase& c : cases) {
    EXPECT_EQ(CutLine(r, c.line), c.tokens) << "row " << row;
    ++row;
  }
}

TEST(ReaderTokens, ScratchTokenDoesNotLeakIntoTheNextLine) {
  TJGdata d;
  ExchangeReader r(d);
  EXPECT_EQ(CutLine(r, u"ab\"cdefghijklmnopqrstuvwxyz"), std::vector<std::u16string>{u"abcdefghijklmnopqrstuvwxyz"});
  EXPECT_EQ(CutLine(r, u"x\"y"), std::vector<std::u16string>{u"xy"});
  EXPECT_EQ(CutLine(r, u"1 2 3 4"), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
}

TEST(ReaderTokens, KeepsAtMost400Tokens) {
  std::u16string line;
  for (int k = 0; k < 450; ++k) line += u"t" + std::u16string(1, static_cast<char16_t>(u'0' + k % 10)) + u" ";
  line += u"\"tail";
  TJGdata d;
  ExchangeReader r(d);
  r.Cut(line);
  EXPECT_EQ(r.Count(), 400);
  EXPECT_EQ(r.Token(399), u"t9");
  EXPECT_EQ(r.Token(400), u"");

  // Exactly 400 tokens and a trailing blank: the empty 401st is dropped too.
  std::u16string exact;
  for (int k = 0; k < 400; ++k) exact += u"v ";
  r.Cut(exact);
  EXPECT_EQ(r.Count(), 400);
  EXPECT_EQ(r.Token(399), u"v");
}

// The cutting rules transcribed one code unit at a time, as the host states them.
std::vector<std::u16string> ReferenceCut(std::u16string_view line) {
  std::vector<std::u16string> tokens(1);
  bool splitting = true;
  for (char16_t c : line) {
    if (splitting && (c == u' ' || c == u'\t')) {
      if (!tokens.back().empty()) tokens.emplace_back();
    } else if (splitting && c == u'"') {
      splitting = false;
    } else {
      tokens.back().push_back(c);
      if (c == u'=') splitting = false;
    }
  }
  return tokens;
}

TEST(ReaderTokens, AgreesWithTheRulesOnRandomLines) {
  const char16_t alphabet[] = {u'a', u'1', u'.', u' ', u'\t', u'"', u'=', u'\u3042', u'\u3000', u'\r'};
  std::mt19937 random(12345);
  TJGdata d;
  ExchangeReader r(d);
  for (int n = 0; n < 5000; ++n) {
    std::u16string line(random() % 40, u'a');
    // Mostly plain characters, so that long tokens reach every position of a block of eight.
    for (char16_t& c : line) c = random() % 4 ? alphabet[random() % 3] : alphabet[random() % std::size(alphabet)];
    ASSERT_EQ(CutLine(r, line), ReferenceCut(line)) << n;
  }
}

}  // namespace
}  // namespace quorrin
