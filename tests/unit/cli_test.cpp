#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "flip/flip.h"
#include "cli/cli_os.h"
#include "cli/flip_cli.h"
#include "exchange/reader.h"
#include "layer_groups_fixture.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "temp_folder.h"
#include "test_access.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

using namespace quorrin;
using namespace quorrin::cli;

TEST(CliArguments, AcceptedForms) {
  struct Row {
    std::vector<std::u16string> args;
    int32_t type;
    std::u16string input, output;
    bool verbose;
  };
  const Row rows[] = {
      {{u"--type", u"lr", u"f.txt"}, kFlipLeftRight, u"f.txt", u"", false},
      {{u"--type", u"ud", u"f.txt"}, kFlipUpDown, u"f.txt", u"", false},
      {{u"--type", u"both", u"f.txt"}, kFlipBoth, u"f.txt", u"", false},
      {{u"f.txt", u"--type=2"}, kFlipBoth, u"f.txt", u"", false},
      {{u"-t", u"0", u"-o", u"out.txt", u"f.txt"}, kFlipLeftRight, u"f.txt", u"out.txt", false},
      {{u"--type", u"1", u"--output=-", u"-", u"--verbose"}, kFlipUpDown, u"-", u"-", true},
      {{u"-v", u"--type", u"lr", u"--", u"-odd name.txt"}, kFlipLeftRight, u"-odd name.txt", u"", true},
      {{u"--type", u"lr", u"ファイル 1.txt"}, kFlipLeftRight, u"ファイル 1.txt", u"", false},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    EXPECT_EQ(ParseArguments(r.args, o).message, "") << r.args.size();
    EXPECT_EQ(o.type, r.type);
    EXPECT_EQ(o.input, r.input);
    EXPECT_EQ(o.output, r.output);
    EXPECT_EQ(o.verbose, r.verbose);
  }
}

TEST(CliArguments, UsageErrors) {
  struct Row {
    std::vector<std::u16string> args;
    std::string error;
  };
  const Row rows[] = {
      {{}, "missing --type (lr, ud or both) or --set POS"},
      {{u"f.txt"}, "missing --type (lr, ud or both) or --set POS"},
      {{u"--type", u"lr", u"--set", u"0", u"f.txt"}, "--type and --set cannot be used together"},
      {{u"--set", u"9", u"f.txt"}, "bad base point '9' (expected 0-8, lower-left ... upper-right, or 左下 ... 右上)"},
      {{u"--set", u"left", u"f.txt"}, "bad base point 'left' (expected 0-8, lower-left ... upper-right, or 左下 ... 右上)"},
      {{u"--set=", u"f.txt"}, "bad base point '' (expected 0-8, lower-left ... upper-right, or 左下 ... 右上)"},
      {{u"f.txt", u"-s"}, "option -s needs a value: a base point, 0-8 or a name"},
      {{u"--type", u"lr"}, "missing FILE (the exchange file, or - for standard input)"},
      {{u"--type", u"LR", u"f.txt"}, "bad flip type 'LR' (expected lr, ud, both, 0, 1 or 2)"},
      {{u"--type", u"3", u"f.txt"}, "bad flip type '3' (expected lr, ud, both, 0, 1 or 2)"},
      {{u"--type=", u"f.txt"}, "bad flip type '' (expected lr, ud, both, 0, 1 or 2)"},
      {{u"f.txt", u"-t"}, "option -t needs a value: lr, ud or both"},
      {{u"--type", u"lr", u"f.txt", u"-o"}, "option -o needs a file name"},
      {{u"--type", u"lr", u"a", u"b"}, "more than one FILE given ('a' and 'b')"},
      {{u"-x", u"--type", u"lr", u"f.txt"}, "unknown option '-x'"},
      {{u"--verbose=yes", u"--type", u"lr", u"f.txt"}, "option --verbose takes no value"},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    EXPECT_EQ(ParseArguments(r.args, o).message, r.error);
  }
  // Help and version need nothing else.
  FlipOptions help, version;
  EXPECT_EQ(ParseArguments({u"--help"}, help).message, "");
  EXPECT_TRUE(help.help);
  EXPECT_EQ(ParseArguments({u"--version"}, version).message, "");
  EXPECT_TRUE(version.version);
}

TEST(CliArguments, BasePointsByCodeEnglishAndJapaneseName) {
  const char16_t* names[9][5] = {
      {u"0", u"\uFF10", u"lower-left", u"Lower-Left", u"左下"},
      {u"1", u"\uFF11", u"lower-centre", u"lower-center", u"中下"},
      {u"2", u"\uFF12", u"lower-right", u"LOWER-RIGHT", u"右下"},
      {u"3", u"\uFF13", u"middle-left", u"middle-left", u"左中"},
      {u"4", u"\uFF14", u"centre", u"center", u"中中"},
      {u"5", u"\uFF15", u"middle-right", u"middle-right", u"右中"},
      {u"6", u"\uFF16", u"upper-left", u"upper-left", u"左上"},
      {u"7", u"\uFF17", u"upper-centre", u"Upper-Center", u"中上"},
      {u"8", u"\uFF18", u"upper-right", u"upper-right", u"右上"},
  };
  for (int32_t code = 0; code < 9; ++code) {
    for (const char16_t* name : names[code]) {
      FlipOptions o;
      EXPECT_EQ(ParseArguments({u"--set", name, u"f.txt"}, o).message, "") << code;
      EXPECT_EQ(o.setCode, code);
      EXPECT_EQ(o.type, -1);
    }
  }
  FlipOptions o;
  EXPECT_EQ(ParseArguments({u"-s", u"右下", u"-o", u"out.txt", u"f.txt"}, o).message, "");
  EXPECT_EQ(o.setCode, 2);
  EXPECT_EQ(o.output, u"out.txt");
  EXPECT_EQ(ParseArguments({u"--set=centre", u"f.txt"}, o).message, "");
  EXPECT_EQ(o.setCode, 4);
}

TEST(CliArguments, PickChoosesOneEntryOfTheList) {
  const std::u16string kButtons = u"左上,中上,右上,左中,中中,右中,左下,中下,右下";
  struct Row {
    std::vector<std::u16string> args;
    int32_t type, setCode;
  };
  const Row rows[] = {
      {{u"--type", u"lr,ud,both", u"--pick", u"1", u"f.txt"}, kFlipLeftRight, -1},
      {{u"--type", u"lr,ud,both", u"--pick", u"2", u"f.txt"}, kFlipUpDown, -1},
      {{u"--pick=3", u"--type=lr,ud,both", u"f.txt"}, kFlipBoth, -1},  // --pick before the list
      {{u"-t", u"2,0", u"--pick", u"2", u"f.txt"}, kFlipLeftRight, -1},
      {{u"--type", u"both", u"--pick", u"1", u"f.txt"}, kFlipBoth, -1},  // a list of one
      {{u"--set", kButtons, u"--pick", u"1", u"f.txt"}, -1, 6},
      {{u"--set", kButtons, u"--pick", u"5", u"f.txt"}, -1, 4},
      {{u"--set", kButtons, u"--pick", u"9", u"f.txt"}, -1, 2},
      {{u"--set", u"lower-left,centre,\uFF18", u"--pick", u"3", u"f.txt"}, -1, 8},
      {{u"-s", u"右下,右下", u"--pick", u"02", u"f.txt"}, -1, 2},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    EXPECT_EQ(ParseArguments(r.args, o).message, "") << platform::ToUtf8(r.args[1]);
    EXPECT_EQ(o.type, r.type) << platform::ToUtf8(r.args[1]);
    EXPECT_EQ(o.setCode, r.setCode) << platform::ToUtf8(r.args[1]);
  }
}

TEST(CliArguments, PickErrors) {
  const std::string kBadBase = "' (expected 0-8, lower-left ... upper-right, or 左下 ... 右上)";
  const std::string kBadType = "' (expected lr, ud, both, 0, 1 or 2)";
  struct Row {
    std::vector<std::u16string> args;
    std::string message;
    JobFault fault;
    std::u16string value;
  };
  const Row rows[] = {
      {{u"--type", u"lr,ud", u"f.txt"}, "--type lists 2 values; --pick N picks one", JobFault::Arguments, u""},
      {{u"--set", u"0,1,2", u"f.txt"}, "--set lists 3 values; --pick N picks one", JobFault::Arguments, u""},
      {{u"--pick", u"1", u"f.txt"}, "--pick picks one of the values of --type or --set, and neither is given",
       JobFault::Arguments, u""},
      {{u"f.txt", u"--type", u"lr,ud", u"--pick"},
       "option --pick needs a value: the number of a value of --type or --set, from 1", JobFault::Arguments, u""},
      {{u"--type", u"lr,ud", u"--set", u"1", u"--pick", u"1", u"f.txt"}, "--type and --set cannot be used together",
       JobFault::Arguments, u""},
      {{u"--type", u"lr,ud", u"--pick", u"1"}, "missing FILE (the exchange file, or - for standard input)",
       JobFault::Arguments, u""},
      // Every entry must be good, picked or not.
      {{u"--set", u"左上,9,右下", u"--pick", u"1", u"f.txt"}, "bad base point '9" + kBadBase, JobFault::BasePoint, u"9"},
      {{u"--set", u"左上,,右下", u"--pick", u"1", u"f.txt"}, "bad base point '" + kBadBase, JobFault::BasePoint, u""},
      {{u"--type", u"lr,sideways", u"--pick", u"1", u"f.txt"}, "bad flip type 'sideways" + kBadType, JobFault::FlipType,
       u"sideways"},
      {{u"--type", u"lr,ud,", u"--pick", u"1", u"f.txt"}, "bad flip type '" + kBadType, JobFault::FlipType, u""},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    const ArgumentError e = ParseArguments(r.args, o);
    EXPECT_EQ(e.message, r.message);
    EXPECT_EQ(e.fault, r.fault) << r.message;
    EXPECT_EQ(e.value, r.value) << r.message;
  }
  // N must be a whole number from 1 to the list's length, in ASCII digits.
  for (const char16_t* n :
       {u"0", u"3", u"", u" 1", u"+1", u"-1", u"1.0", u"1 ", u"\uFF11", u"x", u"99999999999999999999999"}) {
    FlipOptions o;
    const ArgumentError e = ParseArguments({u"--type", u"lr,ud", u"--pick", n, u"f.txt"}, o);
    EXPECT_EQ(e.message, "no choice '" + platform::ToUtf8(n) + "' among the 2 values of --type (--pick takes 1 to 2)");
    EXPECT_EQ(e.fault, JobFault::Pick);
    EXPECT_EQ(e.value, n);
  }
}

// The host's error line needs FILE (or OUT) and --host even when the arguments are wrong, wherever
// they stand; when FILE is not named exactly once, or -o has no name, there is nowhere to write.
TEST(CliArguments, FileAndHostAreFoundWhateverTheError) {
  struct Row {
    std::vector<std::u16string> args;
    JobFault fault;
    std::u16string value;
    bool targetKnown;
    std::u16string target;
  };
  const Row rows[] = {
      {{u"--host", u"--type", u"lr", u"f.txt"}, JobFault::None, u"", true, u"f.txt"},
      {{u"--set", u"9", u"f.txt", u"--host"}, JobFault::BasePoint, u"9", true, u"f.txt"},
      {{u"--type", u"x", u"--host", u"f.txt"}, JobFault::FlipType, u"x", true, u"f.txt"},
      {{u"--host", u"--type", u"lr,ud", u"--pick", u"7", u"f.txt"}, JobFault::Pick, u"7", true, u"f.txt"},
      {{u"--bogus", u"--type", u"lr", u"f.txt", u"--host"}, JobFault::Arguments, u"", true, u"f.txt"},
      {{u"--set", u"9", u"f.txt", u"-o", u"out.txt", u"--host"}, JobFault::BasePoint, u"9", true, u"out.txt"},
      {{u"--host", u"--set", u"9", u"-", u"-o", u"-"}, JobFault::BasePoint, u"9", true, u"-"},
      {{u"--host", u"--set", u"9", u"-"}, JobFault::BasePoint, u"9", true, u"-"},
      {{u"--host", u"--set", u"9", u"a.txt", u"b.txt"}, JobFault::BasePoint, u"9", false, u""},
      {{u"--host", u"--type", u"lr", u"a.txt", u"b.txt"}, JobFault::Arguments, u"", false, u""},
      {{u"--host", u"--set", u"9"}, JobFault::BasePoint, u"9", false, u""},
      {{u"--host", u"--set", u"9", u"f.txt", u"--output="}, JobFault::BasePoint, u"9", false, u""},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    const ArgumentError e = ParseArguments(r.args, o);
    SCOPED_TRACE(e.message);
    EXPECT_EQ(e.fault, r.fault);
    EXPECT_EQ(e.value, r.value);
    EXPECT_TRUE(o.host);
    EXPECT_EQ(o.targetKnown, r.targetKnown);
    if (r.targetKnown) EXPECT_EQ(TargetOf(o), r.target);
  }
  FlipOptions plain;
  EXPECT_EQ(ParseArguments({u"--type", u"lr", u"f.txt"}, plain).message, "");
  EXPECT_FALSE(plain.host);
  FlipOptions valued;
  EXPECT_EQ(ParseArguments({u"--host=yes", u"--type", u"lr", u"f.txt"}, valued).message,
            "option --host takes no value");
}

TEST(CliHost, NoticesNameTheJobAndCountTheTexts) {
  EXPECT_EQ(HostNotice(0, -1, 12, 3), u"Quorrin 左右反転: 12 個の文字の基点を変更（3 個はそのまま）");
  EXPECT_EQ(HostNotice(1, -1, 1, 0), u"Quorrin 上下反転: 1 個の文字の基点を変更");
  EXPECT_EQ(HostNotice(2, -1, 0, 25), u"Quorrin 上下左右反転: 0 個の文字の基点を変更（25 個はそのまま）");
  EXPECT_EQ(HostNotice(-1, 2, 12, 3), u"Quorrin 基点を右下に: 12 個の文字の基点を変更（3 個はすでに右下）");
  EXPECT_EQ(HostNotice(-1, 6, 1000000, 0), u"Quorrin 基点を左上に: 1000000 個の文字の基点を変更");
  EXPECT_EQ(HostNotice(0, -1, 12, 3, 2),
            u"Quorrin 左右反転: 12 個の文字の基点を変更（3 個はそのまま、保護された 2 個は変更しません）");
  EXPECT_EQ(HostNotice(-1, 4, 0, 0, 7), u"Quorrin 基点を中中に: 0 個の文字の基点を変更（保護された 7 個は変更しません）");
  // Every target is named as the host names it, the name --set reads as that same target.
  for (int32_t code = 0; code < 9; ++code) {
    const std::u16string notice = HostNotice(-1, code, 1, 2);
    const std::u16string head = u"Quorrin 基点を";
    ASSERT_EQ(notice.rfind(head, 0), 0u) << platform::ToUtf8(notice);
    const std::u16string name = notice.substr(head.size(), 2);
    EXPECT_EQ(notice.substr(head.size() + 2, 3), u"に: ");
    EXPECT_NE(notice.find(u"個はすでに" + name + u"）"), std::u16string::npos) << platform::ToUtf8(notice);
    FlipOptions o;
    EXPECT_EQ(ParseArguments({u"--set", name, u"f.txt"}, o).message, "") << platform::ToUtf8(name);
    EXPECT_EQ(o.setCode, code) << platform::ToUtf8(name);
  }
}

// A value or a file name from the command line may hold what the ANSI code page cannot; the host
// must still get its error line, with "?" in place of each such character (a surrogate pair is one).
TEST(CliHost, ErrorLineSurvivesCharactersTheCodePageLacks) {
  const std::u16string message = u"Quorrin: 基点の指定「한\U0001F600x」が読めません";
  const std::string ansi = HostErrorBytes(message, platform::SaveEncoding::Ansi);
  ASSERT_GE(ansi.size(), 2u);
  EXPECT_EQ(ansi.substr(ansi.size() - 2), "\r\n");
  EXPECT_EQ(platform::AnsiToUtf16(ansi), u"heQuorrin: 基点の指定「??x」が読めません\r\n");
  EXPECT_EQ(HostErrorBytes(message, platform::SaveEncoding::Utf8Bom),
            "\xEF\xBB\xBF" "he" + platform::ToUtf8(message) + "\r\n");
  EXPECT_EQ(HostErrorBytes(message, platform::SaveEncoding::Utf8NoBom), "he" + platform::ToUtf8(message) + "\r\n");
}

namespace {
// A batch file of dist/, decoded as the host reads it.
struct BatchFile {
  std::string name;
  std::vector<std::u16string> lines;
};

std::vector<BatchFile> DistBatchFiles() {
  std::vector<BatchFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUORRIN_DIST_DIR))) {
    if (entry.path().extension() != ".bat") continue;
    BatchFile f{entry.path().filename().string(), {}};
    platform::TextEncoding used;
    EXPECT_TRUE(platform::LoadTextLines(entry.path().u16string(), f.lines, used)) << f.name;
    EXPECT_EQ(used, platform::TextEncoding::Ansi) << f.name << ": the host reads batch files in CP932";
    files.push_back(std::move(f));
  }
  return files;
}

std::vector<std::u16string> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::u16string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool StartsWith(std::u16string_view text, std::u16string_view head) { return text.substr(0, head.size()) == head; }

// A flip button's label: the host's words for the flip, and on the buttons a click also presses
// (REM #k: left click item 1, right click item 2) the mouse button in brackets.
int32_t FlipTypeOfLabel(std::u16string label, std::size_t item) {
  for (const auto& [mark, clickItem] : {std::pair{u" (L)", 1u}, std::pair{u" (R)", 2u}}) {
    const std::u16string_view m = mark;
    if (label.size() > m.size() && label.substr(label.size() - m.size()) == m) {
      EXPECT_EQ(item, clickItem) << platform::ToUtf8(label) << ": the host's click picks another item";
      label.resize(label.size() - m.size());
    }
  }
  static constexpr std::pair<std::u16string_view, int32_t> kFlips[] = {
      {u"左右", kFlipLeftRight}, {u"上下", kFlipUpDown}, {u"上下左右", kFlipBoth}};
  for (const auto& [words, type] : kFlips)
    if (label == words) return type;
  ADD_FAILURE() << "no flip type is named '" << platform::ToUtf8(label) << "'";
  return -1;
}
}  // namespace

// Drawings keep their parts in several layer groups, and the host hands a transform only the write
// group's texts unless the batch file says REM #g1; REM #gn adds the groups' and layers' states, by
// which texts on protected layers are left as they are. Both stand after the range lines (#h*,
// #hc), where the host reads them, and before #e, after which it reads nothing.
TEST(CliBatchFiles, EveryRangeTakesEveryLayerGroupWithItsStates) {
  for (const BatchFile& f : DistBatchFiles()) {
    SCOPED_TRACE(f.name);
    std::ptrdiff_t lastRange = -1, g1 = -1, gn = -1, end = -1;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
      const std::u16string& line = f.lines[i];
      const auto at = static_cast<std::ptrdiff_t>(i);
      if (StartsWith(line, u"REM #h")) lastRange = at;
      if (line == u"REM #g1") g1 = at;
      if (line == u"REM #gn") gn = at;
      if (line == u"REM #e" && end < 0) end = at;
    }
    ASSERT_GE(lastRange, 0) << "the batch file selects no texts";
    EXPECT_GT(g1, lastRange);
    EXPECT_GT(gn, lastRange);
    EXPECT_LT(g1, end);
    EXPECT_LT(gn, end);
  }
}

// A batch file with buttons (REM #i, REM #k) names them in one place and lists their values for
// --pick in another: button i must name what entry i of the list does. Base-point labels are read by
// --set's own parser. Every batch file that runs quorrin-flip runs it as the host's transform.
TEST(CliBatchFiles, ButtonsNameWhatTheirEntryOfTheListDoes) {
  const std::u16string kGuard = u"if \"%~1\"==\"\" goto end";
  int commands = 0, setButtons = 0, flipButtons = 0;
  for (const BatchFile& f : DistBatchFiles()) {
    SCOPED_TRACE(f.name);
    const std::u16string* buttons = nullptr;
    const std::u16string* command = nullptr;
    bool guarded = false;
    for (const std::u16string& line : f.lines) {
      if (StartsWith(line, u"REM #i ") || StartsWith(line, u"REM #k ")) {
        EXPECT_EQ(buttons, nullptr) << "two rows of buttons";
        buttons = &line;
      } else if (!StartsWith(line, u"REM") && !StartsWith(line, u"@REM") &&
                 line.find(u"quorrin-flip.exe") != std::u16string::npos) {
        EXPECT_EQ(command, nullptr) << "two commands";
        command = &line;
      } else if (line == kGuard && !command) {
        guarded = true;
      }
    }
    if (!command) {
      EXPECT_EQ(buttons, nullptr) << "buttons without a quorrin-flip command";
      continue;
    }
    ++commands;
    const std::vector<std::u16string> words = Split(*command, u' ');
    const auto after = [&words](std::u16string_view option) -> std::u16string {
      for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == option) return words[i + 1];
      return {};
    };
    EXPECT_TRUE(std::find(words.begin(), words.end(), u"--host") != words.end())
        << "without --host: " << platform::ToUtf8(*command);
    if (!buttons) {
      EXPECT_EQ(after(u"--pick"), u"") << "--pick without buttons";
      continue;
    }
    EXPECT_EQ(after(u"--pick"), u"%1") << platform::ToUtf8(*command);
    EXPECT_TRUE(guarded) << "a click in the drawing passes no button; the host's file must then stay as it is";

    // "REM #i label|a|b|...|": the label, then the items, each closed by a bar.
    std::vector<std::u16string> items = Split(std::u16string_view(*buttons).substr(7), u'|');
    ASSERT_GE(items.size(), 3u) << platform::ToUtf8(*buttons);
    EXPECT_EQ(items.back(), u"") << "the last item is closed by a bar";
    items.pop_back();
    items.erase(items.begin());
    EXPECT_LE(items.size(), 9u) << "the host shows up to nine buttons";

    const bool set = !after(u"--set").empty();
    const std::u16string option = set ? u"--set" : u"--type";
    const std::u16string list = after(option);
    ASSERT_FALSE(list.empty()) << platform::ToUtf8(*command);
    ASSERT_EQ(Split(list, u',').size(), items.size()) << "as many values as buttons";
    (set ? setButtons : flipButtons) += 1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::u16string n(1, static_cast<char16_t>(u'1' + i));
      FlipOptions picked;
      ASSERT_EQ(ParseArguments({option, list, u"--pick", n, u"JWC_TEMP.TXT"}, picked).message, "");
      if (set) {
        FlipOptions named;
        EXPECT_EQ(ParseArguments({u"--set", items[i], u"JWC_TEMP.TXT"}, named).message, "")
            << "button " << i + 1 << ": '" << platform::ToUtf8(items[i]) << "' names no base point";
        EXPECT_EQ(picked.setCode, named.setCode) << "button " << i + 1 << " '" << platform::ToUtf8(items[i]) << "'";
      } else {
        EXPECT_EQ(picked.type, FlipTypeOfLabel(items[i], i + 1))
            << "button " << i + 1 << " '" << platform::ToUtf8(items[i]) << "'";
      }
    }
  }
  // The folder was found and holds what this test is about.
  EXPECT_GT(commands, 0);
  EXPECT_GT(setButtons, 0);
  EXPECT_GT(flipButtons, 0);
}

// What cmd hands the program depends on the code page it reads the batch file in; the labels of the
// buttons are the host's to read (REM lines), every line cmd runs is plain ASCII.
TEST(CliBatchFiles, LinesThatCmdRunsArePlainAscii) {
  int files = 0;
  for (const BatchFile& f : DistBatchFiles()) {
    SCOPED_TRACE(f.name);
    ++files;
    for (const std::u16string& line : f.lines) {
      if (StartsWith(line, u"REM") || StartsWith(line, u"@REM")) continue;
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char16_t c) { return c < 0x80; }))
          << platform::ToUtf8(line);
    }
  }
  EXPECT_GT(files, 0);
}

TEST(CliArguments, PlainWindowsCommandLinesAreSplitHere) {
  struct Row {
    std::u16string line;
    bool plain;
    std::vector<std::u16string> args;
  };
  const Row rows[] = {
      {u"quorrin-flip.exe --type lr JWC_TEMP.TXT", true, {u"--type", u"lr", u"JWC_TEMP.TXT"}},
      {u"\"C:\\Jww\\quorrin-flip.exe\" \t--set \u53F3\u4E0B  x.txt\t", true, {u"--set", u"\u53F3\u4E0B", u"x.txt"}},
      {u"\"C:\\Program Files\\q.exe\"", true, {}},
      {u"q.exe   ", true, {}},
      {u"q.exe C:\\dir\\ a\\\\b", true, {u"C:\\dir\\", u"a\\\\b"}},  // backslashes without quotes are kept
      // Quotes, escapes and anything unusual go to CommandLineToArgvW.
      {u"q.exe \"JWC TEMP.TXT\"", false, {}},
      {u"q.exe a\\\"b", false, {}},
      {u"\"q.exe\"x a", false, {}},
      {u"\"q.exe a", false, {}},
      {u"q\"x\".exe a", false, {}},
      {u" q.exe a", false, {}},
      {u"q.exe a\nb", false, {}},
      {u"", false, {}},
  };
  for (const Row& row : rows) {
    std::vector<std::u16string> args{u"junk"};
    ASSERT_EQ(SplitPlainCommandLine(row.line, args), row.plain) << (&row - rows);
    if (row.plain) EXPECT_EQ(args, row.args) << (&row - rows);
  }
}

#ifdef _WIN32
// Wherever the plain split answers, it gives what the system's own split gives.
TEST(CliArguments, PlainSplitAgreesWithCommandLineToArgvW) {
  const std::u16string pool = u"ab.\\ \t\"\u53F3:-";
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), len(0, 14);
  int plain = 0;
  for (int k = 0; k < 20000; ++k) {
    std::u16string line = k % 2 ? u"\"C:\\Jw cad\\q.exe\" " : u"q.exe ";
    for (std::size_t n = len(rng); n > 0; --n) line += pool[pick(rng)];
    std::vector<std::u16string> mine;
    if (!SplitPlainCommandLine(line, mine)) continue;
    ++plain;
    int count = 0;
    wchar_t** theirs = CommandLineToArgvW(reinterpret_cast<const wchar_t*>(line.c_str()), &count);
    ASSERT_NE(theirs, nullptr);
    std::vector<std::u16string> expected;
    for (int i = 1; i < count; ++i) expected.emplace_back(reinterpret_cast<const char16_t*>(theirs[i]));
    LocalFree(theirs);
    ASSERT_EQ(mine, expected) << std::string(line.begin(), line.end());
  }
  EXPECT_GT(plain, 2000);  // the comparison must have met many plain lines, not only refusals
}
#endif

#ifndef _WIN32
// An interrupt while a replacement is in progress removes its temporary file and still ends the
// process by the signal. Runs in a child, since the handler ends the process.
TEST(CliInterrupt, SignalRemovesThePendingTemporaryFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("quorrin-cli-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (int sig : {SIGINT, SIGTERM}) {
    const auto temp = dir / "JWC_TEMP.TXT.~1.0.tmp";
    std::ofstream(temp) << "half written";
    ASSERT_TRUE(std::filesystem::exists(temp));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      os::InstallInterruptCleanup();
      os::NoteTempFile(temp.u16string());
      ::raise(sig);
      ::_exit(0);  // not reached: the handler ends the process by the signal
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_FALSE(std::filesystem::exists(temp)) << sig;
  }
  // Once the replacement is over, the handler leaves the name alone (it may be someone else's now).
  const auto kept = dir / "kept.tmp";
  std::ofstream(kept) << "x";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    os::InstallInterruptCleanup();
    os::NoteTempFile(kept.u16string());
    os::NoteTempFile(u"");
    ::raise(SIGINT);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::filesystem::remove_all(dir);
}
#endif

namespace {
// A folder name of this run's own, so parallel runs of the suite do not meet.
std::filesystem::path UniqueTemp(const std::string& stem) {
  return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(std::random_device{}()));
}

std::vector<std::u16string> g_observed;
void Observe(const std::u16string& path) { g_observed.push_back(path); }
}  // namespace

// The atomic writer names its temporary file before creating it and clears the name afterwards,
// whether the write succeeded or failed, so an interrupt handler always knows what to remove.
TEST(CliInterrupt, AtomicWriterReportsItsTemporaryFile) {
  const std::u16string dir = UniqueTemp("quorrin-observe").u16string();
  std::filesystem::create_directories(dir);
  const std::u16string target = dir + u"/JWC_TEMP.TXT";
  platform::SetTempFileObserver(&Observe);

  g_observed.clear();
  ASSERT_TRUE(platform::WriteFileAtomically(target, "hd\r\n"));
  ASSERT_EQ(g_observed.size(), 2u);
  EXPECT_EQ(g_observed[0].rfind(target, 0), 0u);  // beside the target
  EXPECT_GT(g_observed[0].size(), target.size());
  EXPECT_EQ(g_observed[1], u"");

  g_observed.clear();
  platform::SetWriteLimitForTesting(1);
  EXPECT_FALSE(platform::WriteFileAtomically(target, "hd\r\nlg0\r\n"));
  platform::SetWriteLimitForTesting(-1);
  ASSERT_EQ(g_observed.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(g_observed[0])));
  EXPECT_EQ(g_observed[1], u"");

  platform::SetTempFileObserver(nullptr);
  std::filesystem::remove_all(std::filesystem::path(dir));
}

// The window abandons its output while Esc is held, reading the key wherever the focus is; the
// command line must not, or a keypress in another window would leave a nearly empty file.
TEST(CliRun, EscHeldElsewhereDoesNotAbandonTheOutput) {
  const auto path = UniqueTemp("quorrin-esc") += ".TXT";
  std::ofstream(path, std::ios::binary) << "cn0 4 5 1 1\r\ncc0\r\nch 10 20 1 0 \"ABC\r\n";
  platform::SetEscProbe([] { return true; });
  const int status = Main({u"--type", u"lr", path.u16string()});
  platform::SetEscProbe(nullptr);
  EXPECT_EQ(status, kExitOk);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path.u16string(), bytes));
  EXPECT_NE(bytes.find("hd\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("ch 17 20 1 0 \"ABC\r\n"), std::string::npos) << bytes;
  std::filesystem::remove(path);
}

// Texts the host drew at 1/200 and handed out without "bz", so in drawing units. For each flip type
// a hand-made output that the host showed with every text in place (the box scaled by the layer
// group's scale) gives the codes and points quorrin-flip must write, to well under a pixel.
TEST(CliRun, HostFileWithoutBzKeepsEveryTextInPlace) {
  const std::u16string dir = platform::FromUtf8(QUORRIN_TEST_DATA "/host/");
  const auto out = UniqueTemp("quorrin-host") += ".TXT";
  for (const char16_t* type : {u"lr", u"ud", u"both"}) {
    SCOPED_TRACE(platform::ToUtf8(type));
    ASSERT_EQ(Main({u"--type", type, dir + u"nobz-host-in.txt", u"-o", out.u16string()}), kExitOk);
    TJGdata got, want;
    ASSERT_TRUE(got.OpenTempFile(out.u16string()));
    ASSERT_TRUE(want.OpenTempFile(dir + u"nobz-" + type + u"-in-place.txt"));
    ASSERT_EQ(got.EntTextN, 25);
    ASSERT_EQ(got.EntTextN, want.EntTextN);
    for (int32_t i = 0; i < got.EntTextN; ++i) {
      const TJwwEntText& g = got.EntText[static_cast<std::size_t>(i)];
      const TJwwEntText& w = want.EntText[static_cast<std::size_t>(i)];
      EXPECT_EQ(g.st, w.st) << i;
      EXPECT_EQ(g.no, w.no) << i;
      EXPECT_EQ(g.cc, w.cc) << i;
      EXPECT_NEAR(g.x1, w.x1, 1e-6) << i;
      EXPECT_NEAR(g.y1, w.y1, 1e-6) << i;
      EXPECT_EQ(g.x2, w.x2) << i;
      EXPECT_EQ(g.y2, w.y2) << i;
    }
  }
  std::filesystem::remove(out);
}

// With REM #g1 and #gn the host hands over the texts of protected groups and layers too, with the
// states that say so. quorrin-flip --host leaves them out of its output (the host keeps them through
// "hd") and says so in its notice.
TEST(CliHost, TextsOnProtectedLayersAreLeftOutAndCounted) {
  const test::TempFolder folder;
  const std::u16string file = folder / u"JWC_TEMP.TXT";
  std::ofstream(std::filesystem::path(file), std::ios::binary)
      << "hq\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\n#\r\nbz\r\n#\r\ncn0 3 3 0.5 1\r\ncc0\r\n"
         "ch 20 180 6.75 0 \"g0l0\r\nly3\r\nch 200 180 6.75 0 \"g0l3\r\nlg4\r\nly0\r\nch 20 140 6.75 0 \"g4l0\r\n"
         "lg5\r\nly0\r\nch 80 140 6.75 0 \"g5l0\r\n#\r\nlg0 11\r\nly0 11\r\nly3 31\r\nlg4 71\r\nly0 11\r\n"
         "lg5 11\r\nly0 11\r\n";
  ASSERT_EQ(Main({u"--host", u"--type", u"lr", file}), kExitOk);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(file, bytes));
  EXPECT_EQ(platform::AnsiToUtf16(bytes),
            u"hd\r\nbz\r\nlg0\r\nly0\r\ncn0 3 3 0.5 1\r\ncc2\r\ncn\"$<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>\r\n"
            u"ch 26.75 180 6.75 0 \"g0l0\r\nlg5\r\nly0\r\nch 86.75 140 6.75 0 \"g5l0\r\nlg0\r\nly0\r\n"
            u"h#Quorrin 左右反転: 2 個の文字の基点を変更（保護された 2 個は変更しません）\r\n");
}

// quorrin-flip over a selection of texts from layer groups at 1/100, 1/50, 1/20 and 1/1, in
// drawing units and in paper mm ("bz"): every flip type and a few set targets keep every box.
TEST(CliRun, TextsOfEveryLayerGroupKeepTheirBoxesWithAndWithoutBz) {
  namespace lg = testing_support::layer_groups;
  const test::TempFolder folder;
  const std::u16string out = folder / u"out.txt";
  for (bool bz : {false, true}) {
    TJGdata in;
    ASSERT_TRUE(in.OpenTempFile(lg::FixturePath(bz)));
    for (const lg::Operation& op : lg::kOperations) {
      SCOPED_TRACE(testing::Message() << (bz ? "bz.txt, " : "nobz.txt, ") << op.name);
      const std::u16string option = op.flip >= 0 ? u"--type" : u"--set";
      ASSERT_EQ(Main({option, platform::FromUtf8(op.name), lg::FixturePath(bz), u"-o", out}), kExitOk);
      TJGdata got;
      ASSERT_TRUE(got.OpenTempFile(out));
      lg::ExpectEveryBoxKept(in, got, bz, op);
    }
  }
}

// A run for the host on a file the host wrote: where the host's own length of a text (its direction
// vector) differs from the model's span, the host's length places the box; a text whose vector the
// model agrees with is written as the model writes it, and so is every text without --host. A
// mirrored text stops a run for the host: the file then holds only the host's error line.
TEST(CliHost, TheHostsLengthPlacesTheBoxAndMirroredTextsStopTheRun) {
  const test::TempFolder folder;
  const std::u16string file = folder / u"JWC_TEMP.TXT";
  const std::u16string out = folder / u"out.txt";
  // "iiWW" at width 6 with a gap of exactly 0.01, which the current host measures by the font's
  // proportional widths (9.5 here, where the fixed pitch gives 12.015); "plain" at gap 0.5 agrees
  // with the model (16); at 1/200 without bz both vectors are 200 times that.
  const std::string head = "hq\r\nhs 200 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\n#\r\n";
  const std::string texts = "cn0 6 6 0.01 1\r\ncc0\r\n";
  struct Row {
    const char* what;
    std::string body;
    std::u16string plain, host;  // the text lines written without and with --host
  };
  const Row rows[] = {
      {"bz", "bz\r\n#\r\n" + texts + "ch 10 20 9.5 0 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 10 40 16 0 \"plain\r\n",
       u"ch 22.015 20 9.5 0 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 26 40 16 0 \"plain",
       u"ch 19.5 20 9.5 0 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 26 40 16 0 \"plain"},
      {"1/200", texts + "ch 1000 2000 0 1900 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 1000 4000 0 3200 \"plain\r\n",
       u"ch 1000 4403 0 1900 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 1000 7200 0 3200 \"plain",
       u"ch 1000 3900 0 1900 \"iiWW\r\ncn0 6 6 0.5 1\r\nch 1000 7200 0 3200 \"plain"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::ofstream(std::filesystem::path(file), std::ios::binary | std::ios::trunc) << head + r.body;
    for (bool host : {false, true}) {
      std::vector<std::u16string> args = {u"--type", u"lr", file, u"-o", out};
      if (host) args.insert(args.begin(), u"--host");
      ASSERT_EQ(Main(args), kExitOk);
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(out, bytes));
      const std::u16string got = platform::AnsiToUtf16(bytes);
      EXPECT_NE(got.find(host ? r.host : r.plain), std::u16string::npos) << (host ? "--host" : "plain") << ":\n"
                                                                        << platform::ToUtf8(got);
    }
  }

  // Mirrored: -6 wide with the gap negated, as the current host's mirrored copy leaves a text.
  const std::string mirrored = head + "bz\r\n#\r\ncn0 -6 6 -0.5 1\r\ncc0\r\nch 10 20 16 0 \"plain\r\n"
                                      "cn0 6 6 0.5 1\r\nch 10 40 16 0 \"plain\r\n";
  std::ofstream(std::filesystem::path(file), std::ios::binary | std::ios::trunc) << mirrored;
  EXPECT_EQ(Main({u"--host", u"--type", u"lr", file}), kExitMirrored);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(file, bytes));
  EXPECT_EQ(platform::AnsiToUtf16(bytes),
            u"heQuorrin: 鏡像（反転）の文字が 1 個あります。Jw_cad は外部変形から鏡像の文字を受け取れないので、"
            u"図面は変えません。その文字を範囲から外してください\r\n");
  // Without --host the mirrored text is flipped on its signed box: span -16 from P0.
  std::ofstream(std::filesystem::path(file), std::ios::binary | std::ios::trunc) << mirrored;
  ASSERT_EQ(Main({u"--type", u"lr", file, u"-o", out}), kExitOk);
  ASSERT_TRUE(platform::ReadWholeFile(out, bytes));
  EXPECT_NE(platform::AnsiToUtf16(bytes).find(u"ch -6 20 16 0 \"plain"), std::u16string::npos)
      << bytes;
}

// Files the host wrote carry its own lengths, which the model agrees with on every text: a run for
// the host writes them exactly as a plain run does, the notice aside.
TEST(CliHost, FilesTheHostWroteComeOutAsThePlainRunWritesThem) {
  const test::TempFolder folder;
  const std::u16string plain = folder / u"plain.txt", host = folder / u"host.txt";
  const std::string data = QUORRIN_TEST_DATA;
  for (const std::string& name : {data + "/host/nobz-host-in.txt", data + "/layer_groups/nobz.txt",
                                  data + "/layer_groups/bz.txt"}) {
    for (const char16_t* job : {u"lr", u"ud", u"both", u"centre"}) {
      SCOPED_TRACE(name + " " + platform::ToUtf8(job));
      const std::u16string option = job == std::u16string_view(u"centre") ? u"--set" : u"--type";
      const std::u16string file = platform::FromUtf8(name);
      ASSERT_EQ(Main({option, job, file, u"-o", plain}), kExitOk);
      ASSERT_EQ(Main({u"--host", option, job, file, u"-o", host}), kExitOk);
      std::string a, b;
      ASSERT_TRUE(platform::ReadWholeFile(plain, a));
      ASSERT_TRUE(platform::ReadWholeFile(host, b));
      const auto notice = b.rfind("h#");
      ASSERT_NE(notice, std::string::npos);
      EXPECT_EQ(b.substr(0, notice), a);
    }
  }
}
