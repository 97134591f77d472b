#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "flip/flip.h"
#include "cli/cli_os.h"
#include "cli/flip_cli.h"
#include "exchange/reader.h"
#include "platform/system.h"
#include "test_access.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#endif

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
      {{u"--type", u"lr", u"f.txt"}, 0, u"f.txt", u"", false},
      {{u"--type", u"ud", u"f.txt"}, 1, u"f.txt", u"", false},
      {{u"--type", u"both", u"f.txt"}, 2, u"f.txt", u"", false},
      {{u"f.txt", u"--type=2"}, 2, u"f.txt", u"", false},
      {{u"-t", u"0", u"-o", u"out.txt", u"f.txt"}, 0, u"f.txt", u"out.txt", false},
      {{u"--type", u"1", u"--output=-", u"-", u"--verbose"}, 1, u"-", u"-", true},
      {{u"-v", u"--type", u"lr", u"--", u"-odd name.txt"}, 0, u"-odd name.txt", u"", true},
      {{u"--type", u"lr", u"ファイル 1.txt"}, 0, u"ファイル 1.txt", u"", false},
  };
  for (const Row& r : rows) {
    FlipOptions o;
    EXPECT_EQ(ParseArguments(r.args, o), "") << r.args.size();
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
    EXPECT_EQ(ParseArguments(r.args, o), r.error);
  }
  // Help and version need nothing else.
  FlipOptions help, version;
  EXPECT_EQ(ParseArguments({u"--help"}, help), "");
  EXPECT_TRUE(help.help);
  EXPECT_EQ(ParseArguments({u"--version"}, version), "");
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
      EXPECT_EQ(ParseArguments({u"--set", name, u"f.txt"}, o), "") << code;
      EXPECT_EQ(o.setCode, code);
      EXPECT_EQ(o.type, -1);
    }
  }
  FlipOptions o;
  EXPECT_EQ(ParseArguments({u"-s", u"右下", u"-o", u"out.txt", u"f.txt"}, o), "");
  EXPECT_EQ(o.setCode, 2);
  EXPECT_EQ(o.output, u"out.txt");
  EXPECT_EQ(ParseArguments({u"--set=centre", u"f.txt"}, o), "");
  EXPECT_EQ(o.setCode, 4);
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

TEST(CliReport, EntitiesAreCountedFromTheOutputLines) {
  TJGdata jg;
  for (const char16_t* line : {u"hd", u"bz", u"lg0", u"ly0", u"lc1", u"lt1", u"lw2", u"cn1", u"cn0 2 2 0 1", u"cc3",
                               u"cn\"$x", u"pn2", u"lc10 255", u"z1", u"z5", u"0 0 1 1", u"pl", u"1 1 2 2", u"#",
                               u"msg", u"0 0 3 4", u"cs 1 1 1 0 \"5", u"ch 0 0 1 0 \"A", u"cc0", u"ci 1 1 1",
                               u"pt 1 2", u"sl 0 0 1 0", u"sc 0 0 5 1 0 0 360 0", u"lg0", u"ly0"})
    jg.SendMem(line);
  // plain line x2, dimension, text, circle, point, solid, circular solid
  EXPECT_EQ(CountEntityLines(jg), 8);
}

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

namespace {
// A drawing far larger than one hand-over of the command buffer, with every kind of line whose
// output depends on what stands before it: attribute changes, flags (also on a degenerate line,
// whose flags are taken back), dimensions of three lines, polylines and texts in Japanese.
std::string LargeDrawing(int entities) {
  std::string text = "\xEF\xBB\xBF" "hk 0\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\ncn1\r\n";
  for (int i = 0; i < entities; ++i) {
    const std::string n = std::to_string(i), m = std::to_string(i % 97);
    switch (i % 9) {
      case 0: text += "lc" + std::to_string(1 + i % 3) + "\r\n" + n + " 0 " + m + ".25 1\r\n"; break;
      case 1: text += "z1\r\nz3\r\n" + n + " 1 " + n + " 1\r\n"; break;  // degenerate
      case 2:
        text += "cc" + std::to_string(i % 9) + "\r\n";
        text += "ch " + n + " " + m + " 1 0 \"\xE9\x80\x9A\xE3\x82\x8A " + n + "\r\n";
        break;
      case 3: text += "msg\r\n0 0 " + m + " 4\r\ncs 1 1 1 0 \"" + m + "\r\n"; break;
      case 4: text += "pl\r\n" + n + " 0 1 1\r\n1 1 2 " + m + "\r\n#\r\n"; break;
      case 5: text += "ci " + n + " " + m + " 3\r\n"; break;
      case 6: text += "ly" + std::string(1, "0123456789ABCDEF"[i % 16]) + "\r\npt " + n + " " + m + "\r\n"; break;
      case 7: text += "sl 0 0 " + n + " 0 " + n + " " + m + " 0 " + m + "\r\n"; break;
      default: text += "z2\r\nci " + n + " 0 5 0 90 1 0\r\n"; break;
    }
  }
  return text;
}
}  // namespace

// quorrin-flip writes its output while it is made, the window from the whole command buffer; for a
// selection of many hand-overs the bytes and the entity count must still be the window's.
TEST(CliRun, OutputWrittenWhileItIsMadeIsTheWindowsOutput) {
  const std::string drawing = LargeDrawing(40000);
  const auto folder = UniqueTemp("quorrin-pieces");
  std::filesystem::create_directories(folder);
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI code page");
    TJGdata window, cli;
    for (TJGdata* d : {&window, &cli}) {
      ExchangeReader::ReadBytes(*d, drawing);
      d->MojiCode = utf8;
      d->S_Init();
      FlipAllTexts(*d, 2);
    }
    EmitFlippedSelection(window);
    ASSERT_GT(window.t_MemN, 3 * OutputDrain::kLines);
    const std::u16string path = (folder / "JWC_TEMP.TXT").u16string();
    ASSERT_TRUE(window.SaveTempFile(path));
    std::string expected;
    ASSERT_TRUE(platform::ReadWholeFile(path, expected));

    std::string got;
    FlipOutput result;
    ASSERT_TRUE(WriteFlippedSelection(cli, [&](std::string_view piece) { got += piece; return true; }, true, result));
    EXPECT_TRUE(got == expected) << got.size() << " bytes against " << expected.size();
    // The buffer was handed on as it filled: what is left of it is less than one hand-over.
    EXPECT_LT(cli.t_MemN, OutputDrain::kLines);
    EXPECT_EQ(result.entities, CountEntityLines(window));
    EXPECT_FALSE(result.unrepresentable);
  }
  std::filesystem::remove_all(folder);
}

TEST(CliRun, OutputFailuresSayWhetherTheDrawingOrTheWriteFailed) {
  // YEN SIGN in the last text: the ANSI code page has no exact form for it. Before it come more than
  // two mebibytes, so a refused write is met first.
  const std::string drawing = LargeDrawing(80000) + "ch 0 0 1 0 \"\xC2\xA5\r\n";
  struct Row {
    bool utf8;
    bool refuse;
    bool unrepresentable;
  };
  for (const Row row : {Row{false, false, true}, Row{true, true, false}, Row{false, true, false}}) {
    TJGdata d;
    ExchangeReader::ReadBytes(d, drawing);
    d.MojiCode = row.utf8;
    d.S_Init();
    FlipOutput result;
    EXPECT_FALSE(WriteFlippedSelection(d, [&](std::string_view) { return !row.refuse; }, false, result));
    EXPECT_EQ(result.unrepresentable, row.unrepresentable);
  }
}
