#include "cli/flip_cli.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "flip/flip.h"
#include "cli/cli_os.h"
#include "exchange/reader.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

#ifndef QUORRIN_VERSION
#error "QUORRIN_VERSION must come from the build (the project's version)"
#endif

namespace quorrin::cli {

namespace {

constexpr std::u16string_view kProgram = u"quorrin-flip";

std::u16string Quoted(const std::u16string& path) { return u"'" + path + u"'"; }

std::string Narrow(std::u16string_view s) { return platform::ToUtf8(s); }

// Flip types by name or number, as the window's radio items are numbered.
bool ParseType(std::u16string_view value, int32_t& type) {
  struct Name {
    std::u16string_view text;
    int32_t type;
  };
  static constexpr Name kNames[] = {{u"lr", 0}, {u"ud", 1}, {u"both", 2}, {u"0", 0}, {u"1", 1}, {u"2", 2}};
  for (const Name& n : kNames) {
    if (value == n.text) {
      type = n.type;
      return true;
    }
  }
  return false;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The host's own names of the base points, by code: the --set parser reads them and the notices
// name the target with them.
constexpr std::u16string_view kHostNames[9] = {u"左下", u"中下", u"右下",
                                               u"左中", u"中中", u"右中",
                                               u"左上", u"中上", u"右上"};

// Base points by code (0..8, also typed with full-width digits, as a Japanese input method gives
// them), by name in either spelling of centre, or by the host's own Japanese names.
bool ParseBasePoint(std::u16string_view value, int32_t& code) {
  if (value.size() == 1 && ((value[0] >= u'0' && value[0] <= u'8') || (value[0] >= u'\uFF10' && value[0] <= u'\uFF18'))) {
    code = value[0] >= u'\uFF10' ? value[0] - u'\uFF10' : value[0] - u'0';
    return true;
  }
  struct Name {
    std::u16string_view english, american;
  };
  static constexpr Name kNames[9] = {
      {u"lower-left", u"lower-left"},   {u"lower-centre", u"lower-center"}, {u"lower-right", u"lower-right"},
      {u"middle-left", u"middle-left"}, {u"centre", u"center"},             {u"middle-right", u"middle-right"},
      {u"upper-left", u"upper-left"},   {u"upper-centre", u"upper-center"}, {u"upper-right", u"upper-right"},
  };
  for (int32_t i = 0; i < 9; ++i) {
    const Name& n = kNames[i];
    if (SameIgnoringAsciiCase(value, n.english) || SameIgnoringAsciiCase(value, n.american) || value == kHostNames[i]) {
      code = i;
      return true;
    }
  }
  return false;
}

// The entries of a comma-separated value; a value without a comma is a list of one.
std::vector<std::u16string_view> Entries(std::u16string_view value) {
  std::vector<std::u16string_view> entries;
  for (;;) {
    const auto comma = value.find(u',');
    entries.push_back(value.substr(0, comma));
    if (comma == std::u16string_view::npos) return entries;
    value.remove_prefix(comma + 1);
  }
}

// --pick's number: ASCII digits naming an entry from 1 to count, as the host passes a button's
// number. index is 0-based.
bool ParsePick(std::u16string_view text, std::size_t count, std::size_t& index) {
  if (text.empty()) return false;
  std::size_t n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    n = n * 10 + static_cast<std::size_t>(c - u'0');
    if (n > count) return false;  // also keeps a long run of digits from overflowing
  }
  if (n == 0) return false;
  index = n - 1;
  return true;
}

void Report(const std::u16string& message) { os::PrintError(std::u16string(kProgram) + u": " + message); }

// The first token of a line, the way the writer starts its lines: up to the first blank.
std::u16string_view Keyword(std::u16string_view line) {
  const auto blank = line.find(u' ');
  return blank == std::u16string_view::npos ? line : line.substr(0, blank);
}

bool IsControlOrAttributeLine(std::u16string_view line) {
  static constexpr std::u16string_view kWhole[] = {u"hd", u"bz", u"hq", u"pl", u"#", u"z1", u"z2", u"z3", u"z4", u"z5"};
  static constexpr std::u16string_view kPrefixes[] = {u"lg", u"ly", u"lc", u"lt", u"lw", u"cn", u"cc", u"pn", u"h#"};
  const std::u16string_view key = Keyword(line);
  for (auto w : kWhole)
    if (key == w) return true;
  for (auto p : kPrefixes)
    if (line.substr(0, p.size()) == p) return true;
  return false;
}

// The run's container is never destroyed: the process ends as soon as the file is written, and
// handing a million small strings back one by one would take a fifth of the run. A global pointer
// keeps it reachable, so leak checkers do not count it.
TJGdata* g_container = nullptr;

}  // namespace

bool SplitPlainCommandLine(std::u16string_view line, std::vector<std::u16string>& args) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  std::size_t i;
  if (line.empty() || blank(line[0])) return false;
  if (line[0] == u'"') {
    const std::size_t close = line.find(u'"', 1);
    if (close == std::u16string_view::npos) return false;
    i = close + 1;
    if (i < line.size() && !blank(line[i])) return false;
  } else {
    i = 0;
    while (i < line.size() && !blank(line[i])) {
      if (line[i] == u'"') return false;
      ++i;
    }
  }
  // Without double quotes, backslashes stand for themselves and blanks alone part the arguments.
  args.clear();
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t start = i;
    for (; i < line.size() && !blank(line[i]); ++i) {
      if (line[i] == u'"' || line[i] < u' ') return false;
    }
    if (i > start) args.emplace_back(line.substr(start, i - start));
  }
  return true;
}

std::string UsageText() {
  return "usage: quorrin-flip --type TYPE [--pick N] [--output OUT] [--verbose] [--host] FILE\n"
         "       quorrin-flip --set POS [--pick N] [--output OUT] [--verbose] [--host] FILE\n"
         "\n"
         "Flips the base point of every text in the Jw_cad exchange file FILE (JWC_TEMP.TXT) and\n"
         "writes the selection back, exactly as pressing OK in Quorrin's window does. With --set,\n"
         "every text gets the base point POS instead. Either way each text's insertion point moves\n"
         "with its base point, so the characters stay where they were.\n"
         "\n"
         "  -t, --type TYPE    lr (or 0): left-right; ud (or 1): up-down; both (or 2): both\n"
         "  -s, --set POS      0-8, or lower-left, lower-centre, lower-right, middle-left, centre,\n"
         "                     middle-right, upper-left, upper-centre, upper-right (centre may be\n"
         "                     spelt center),\n"
         "                     or the host's names \u5DE6\u4E0B \u4E2D\u4E0B \u53F3\u4E0B \u5DE6\u4E2D \u4E2D\u4E2D \u53F3\u4E2D \u5DE6\u4E0A \u4E2D\u4E0A \u53F3\u4E0A\n"
         "      --pick N       TYPE or POS is a list of values separated by commas (lr,ud,both) and\n"
         "                     N, a number from 1, picks one; every value must be good, picked or\n"
         "                     not. A batch file passes the number of the button pressed in the\n"
         "                     host's control bar (REM #i, REM #k) as %1\n"
         "      --host         the run is one of the host's external transforms: a notice line (h#)\n"
         "                     follows the output; when the job cannot be done (wrong arguments\n"
         "                     with FILE named, FILE unreadable, no text selected, a character the\n"
         "                     ANSI code page cannot hold), the output is one error line (he) that\n"
         "                     the host shows, leaving the drawing as it was\n"
         "  -o, --output OUT   write the result to OUT and leave FILE as it is; - is standard output\n"
         "  -v, --verbose      print one line: texts read, base points changed, entities written\n"
         "  -h, --help         print this help\n"
         "      --version      print the version\n"
         "\n"
         "FILE - reads standard input (the result then goes to standard output unless -o is given).\n"
         "Exit status: 0 done, 1 a file could not be read or written, 2 wrong arguments; the same\n"
         "with --host.\n";
}

std::u16string TargetOf(const FlipOptions& options) { return options.output.empty() ? options.input : options.output; }

ArgumentError ParseArguments(const std::vector<std::u16string>& args, FlipOptions& options) {
  ArgumentError error;
  // The first error is the one reported, but the arguments are read to the end, so that a host's
  // error line finds FILE, OUT and --host wherever they stand after it.
  const auto fail = [&error](std::string message, JobFault fault = JobFault::Arguments,
                              std::u16string_view value = {}) {
    if (error.message.empty()) error = {std::move(message), fault, std::u16string(value)};
  };
  std::vector<int32_t> types, codes;  // what --type and --set gave: one value, or a list for --pick
  std::u16string pick;
  bool typeGiven = false;
  bool setGiven = false;
  bool pickGiven = false;
  bool outputBroken = false;
  int files = 0;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == u'-';
    if (!isOption) {
      if (files == 0) options.input = arg;
      else if (files == 1) fail("more than one FILE given ('" + Narrow(options.input) + "' and '" + Narrow(arg) + "')");
      ++files;
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }

    // "--name=value" or "--name value"; short options take their value from the next argument.
    std::u16string name = arg;
    std::u16string value;
    bool hasInlineValue = false;
    if (arg.rfind(u"--", 0) == 0) {
      const auto eq = arg.find(u'=');
      if (eq != std::u16string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        hasInlineValue = true;
      }
    }
    auto takeValue = [&](std::u16string& into) -> bool {
      if (hasInlineValue) {
        into = value;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };

    if (name == u"-h" || name == u"--help") {
      options.help = true;
    } else if (name == u"--version") {
      options.version = true;
    } else if (name == u"-v" || name == u"--verbose") {
      options.verbose = true;
    } else if (name == u"--host") {
      options.host = true;
    } else if (name == u"-t" || name == u"--type") {
      std::u16string t;
      if (!takeValue(t)) {
        fail("option " + Narrow(name) + " needs a value: lr, ud or both");
        continue;
      }
      // Every entry is checked, picked or not: a batch file with one bad button fails on any button.
      types.clear();
      for (const std::u16string_view entry : Entries(t)) {
        if (!ParseType(entry, types.emplace_back()))
          fail("bad flip type '" + Narrow(entry) + "' (expected lr, ud, both, 0, 1 or 2)", JobFault::FlipType, entry);
      }
      typeGiven = true;
    } else if (name == u"-s" || name == u"--set") {
      std::u16string v;
      if (!takeValue(v)) {
        fail("option " + Narrow(name) + " needs a value: a base point, 0-8 or a name");
        continue;
      }
      codes.clear();
      for (const std::u16string_view entry : Entries(v)) {
        if (!ParseBasePoint(entry, codes.emplace_back()))
          fail("bad base point '" + Narrow(entry) +
                   "' (expected 0-8, lower-left ... upper-right, or \u5DE6\u4E0B ... \u53F3\u4E0A)",
               JobFault::BasePoint, entry);
      }
      setGiven = true;
    } else if (name == u"--pick") {
      if (!takeValue(pick)) {
        fail("option --pick needs a value: the number of a value of --type or --set, from 1");
        continue;
      }
      pickGiven = true;
    } else if (name == u"-o" || name == u"--output") {
      if (!takeValue(options.output) || options.output.empty()) {
        fail("option " + Narrow(name) + " needs a file name");
        outputBroken = true;
        continue;
      }
    } else {
      fail("unknown option '" + Narrow(arg) + "'");
      continue;
    }
    if (hasInlineValue &&
        (name == u"-h" || name == u"--help" || name == u"--version" || name == u"--verbose" || name == u"--host"))
      fail("option " + Narrow(name) + " takes no value");
  }
  options.targetKnown = files == 1 && !outputBroken;

  if (!error.message.empty() || options.help || options.version) return error;
  if (typeGiven && setGiven) {
    fail("--type and --set cannot be used together");
  } else if (pickGiven && !typeGiven && !setGiven) {
    fail("--pick picks one of the values of --type or --set, and neither is given");
  } else if (!typeGiven && !setGiven) {
    fail("missing --type (lr, ud or both) or --set POS");
  } else {
    const std::vector<int32_t>& values = typeGiven ? types : codes;
    const std::string option = typeGiven ? "--type" : "--set";
    const std::string count = std::to_string(values.size());
    std::size_t index = 0;
    if (!pickGiven && values.size() > 1) {
      fail(option + " lists " + count + " values; --pick N picks one");
    } else if (pickGiven && !ParsePick(pick, values.size(), index)) {
      fail("no choice '" + Narrow(pick) + "' among the " + count + " values of " + option + " (--pick takes 1 to " +
               count + ")",
           JobFault::Pick, pick);
    } else {
      options.type = typeGiven ? values[index] : -1;
      options.setCode = setGiven ? values[index] : -1;
      if (files == 0) fail("missing FILE (the exchange file, or - for standard input)");
    }
  }
  return error;
}

std::u16string HostNotice(int32_t type, int32_t setCode, int32_t changed, int32_t kept, int32_t protectedTexts) {
  static constexpr std::u16string_view kFlips[3] = {u"左右反転", u"上下反転", u"上下左右反転"};
  const bool set = setCode >= 0 && setCode < 9;
  std::u16string text = u"Quorrin ";
  if (set) {
    text += u"基点を";
    text += kHostNames[setCode];
    text += u"に";
  } else {
    text += kFlips[type >= 0 && type < 3 ? type : 0];
  }
  text += u": ";
  text += IntToText(changed);
  text += u" 個の文字の基点を変更";
  // Texts a flip leaves (those on the mirror's axis) or already at the target, and those the user
  // protected; neither is said when there are none.
  std::u16string aside;
  if (kept > 0) {
    aside += IntToText(kept);
    aside += u" 個は";
    if (set) {
      aside += u"すでに";
      aside += kHostNames[setCode];
    } else {
      aside += u"そのまま";
    }
  }
  if (protectedTexts > 0) {
    if (!aside.empty()) aside += u"、";
    aside += u"保護された ";
    aside += IntToText(protectedTexts);
    aside += u" 個は変更しません";
  }
  if (!aside.empty()) text += u"（" + aside + u"）";
  return text;
}

std::u16string HostErrorMessage(JobFault fault, std::u16string_view detail) {
  const std::u16string value(detail);
  switch (fault) {
    case JobFault::BasePoint: return u"Quorrin: 基点の指定「" + value + u"」が読めません";
    case JobFault::FlipType: return u"Quorrin: 反転の指定「" + value + u"」が読めません";
    case JobFault::Pick: return u"Quorrin: ボタンの番号「" + value + u"」が読めません";
    case JobFault::Unreadable: return u"Quorrin: " + value + u" を読み込めません";
    case JobFault::NoText: return u"Quorrin: 選択範囲に文字がありません";
    case JobFault::Unrepresentable:
      return u"Quorrin: CP932 で書けない文字があるので、図面は変えません";
    case JobFault::None:
    case JobFault::Arguments: break;
  }
  return u"Quorrin: BAT ファイルの指定が正しくありません";
}

std::string HostErrorBytes(std::u16string_view message, platform::SaveEncoding enc) {
  std::u16string line = u"he";
  if (enc == platform::SaveEncoding::Ansi) {
    // A value or file name from the command line may hold what the code page cannot; the host should
    // still learn that the job failed.
    std::string unused;
    for (std::size_t i = 0; i < message.size();) {
      const bool pair = i + 1 < message.size() && message[i] >= 0xD800 && message[i] <= 0xDBFF &&
                        message[i + 1] >= 0xDC00 && message[i + 1] <= 0xDFFF;
      const std::u16string_view c = message.substr(i, pair ? 2 : 1);
      if (platform::Utf16ToAnsi(c, unused)) line += c;
      else line += u'?';
      i += c.size();
    }
  } else {
    line += message;
  }
  std::string bytes;
  platform::EncodeLines(&line, 1, enc, bytes);
  return bytes;
}

int32_t CountEntityLines(const TJGdata& jg) {
  int32_t count = 0;
  for (int32_t i = 0; i < jg.t_MemN; ++i) {
    const std::u16string line = jg.t_Mem[static_cast<std::size_t>(i)];
    if (line == u"msg") {
      // "msg", the measured line and its "cs" text are one dimension.
      ++count;
      i += 2;
      continue;
    }
    if (line.empty() || IsControlOrAttributeLine(line)) continue;
    ++count;
  }
  return count;
}

bool WriteFlippedSelection(TJGdata& jg, const platform::PieceWriter& put, bool countEntities, FlipOutput& result,
                           std::u16string_view lastLine) {
  platform::LineEncoder encoder(jg.MojiCode ? platform::SaveEncoding::Utf8Bom : platform::SaveEncoding::Ansi, put);
  int32_t lines = 0;
  const auto take = [&](const TJGdata& d) {
    // A dimension's three lines come out together, so counting piece by piece counts each once.
    if (countEntities) result.entities += CountEntityLines(d);
    lines += d.t_MemN;
    encoder.Add(d.t_Mem.View(static_cast<std::size_t>(d.t_MemN)));
  };
  {
    // The command buffer is written out as it fills, so the records and the whole output are never
    // held at once: for a large drawing the two together are more than three times the file.
    OutputDrain drain(jg, take);
    EmitFlippedSelection(jg);
  }
  take(jg);
  if (lines == 0) {
    // As SaveTempFile writes an empty buffer.
    static constexpr std::uint64_t kStart[] = {0};
    static constexpr std::uint32_t kLength[] = {2};
    encoder.Add({"hq", kStart, kLength, 1, false});
  }
  if (!lastLine.empty()) {
    const std::string text = platform::ToUtf8(lastLine);
    const std::uint64_t start[] = {0};
    const std::uint32_t length[] = {static_cast<std::uint32_t>(text.size())};
    encoder.Add({text.data(), start, length, 1, false});
  }
  const bool ok = encoder.Finish();
  result.unrepresentable = encoder.Unrepresentable();
  return ok;
}

namespace {

// Hands the host its error line in place of the output. When even that cannot be written there is
// nothing more to do: the host keeps its own file and shows 未実行, and the report on stderr stands.
void LeaveHostError(const std::u16string& target, const std::string& bytes) {
  std::string reason;
  if (target == u"-") {
    os::WriteStandardOutput(bytes, reason);
  } else {
    os::SaveReplacing(target, [&bytes](const platform::PieceWriter& put) { return put(bytes); }, reason);
  }
}

// The file's own name, without its folder, as the host's message names it.
std::u16string FileName(const std::u16string& path) { return path.substr(platform::ExtractFilePath(path).size()); }

}  // namespace

int RunFlip(const FlipOptions& options) {
  const bool fromStdin = options.input == u"-";
  const std::u16string target = TargetOf(options);
  const bool toStdout = target == u"-";

  delete g_container;
  g_container = new TJGdata;
  TJGdata& jg = *g_container;
  std::string reason;
  // The reader treats a missing or unreadable file as empty (the window relies on that); here the
  // user named the file, so its absence is an error and not an empty selection.
  if (fromStdin) {
    std::string bytes;
    if (!os::ReadStandardInput(bytes, reason)) {
      Report(u"cannot read standard input: " + platform::FromUtf8(reason));
      if (options.host) {
        LeaveHostError(target, HostErrorBytes(HostErrorMessage(JobFault::Unreadable, u"標準入力"),
                                              platform::SaveEncoding::Ansi));
      }
      return kExitFailure;
    }
    ExchangeReader::ReadBytes(jg, bytes);
  } else {
    if (!os::CheckReadable(options.input, reason) || !jg.OpenTempFile(options.input)) {
      if (reason.empty()) reason = "the file could not be read";
      Report(u"cannot read " + Quoted(options.input) + u": " + platform::FromUtf8(reason));
      if (options.host) {
        LeaveHostError(target, HostErrorBytes(HostErrorMessage(JobFault::Unreadable, FileName(options.input)),
                                              platform::SaveEncoding::Ansi));
      }
      return kExitFailure;
    }
  }

  jg.S_Init();
  const int32_t textsRead = jg.EntTextN;
  const int32_t protectedTexts = ProtectedTextCount(jg);
  const int32_t changed =
      options.setCode >= 0 ? SetAllTexts(jg, options.setCode) : FlipAllTexts(jg, options.type);
  const platform::SaveEncoding encoding = jg.MojiCode ? platform::SaveEncoding::Utf8Bom : platform::SaveEncoding::Ansi;

  // A selection without texts is no job for the host's transform: it is told so and its drawing is
  // left alone. The selection is still written, to nowhere, so that --verbose counts what it would
  // have held and a character the code page cannot hold fails the run as it does without --host.
  const bool noText = options.host && textsRead == 0;
  const std::string noTextBytes = noText ? HostErrorBytes(HostErrorMessage(JobFault::NoText), encoding) : std::string();
  const std::u16string notice =
      options.host && !noText ? u"h#" + HostNotice(options.type, options.setCode, changed,
                                                                   textsRead - changed - protectedTexts, protectedTexts)
                              : std::u16string();

  FlipOutput output;
  const auto produce = [&](const platform::PieceWriter& put) {
    if (!noText) return WriteFlippedSelection(jg, put, options.verbose, output, notice);
    const auto nowhere = [](std::string_view) { return true; };
    return WriteFlippedSelection(jg, nowhere, options.verbose, output) && put(noTextBytes);
  };

  const std::u16string targetName = toStdout ? std::u16string(u"standard output") : Quoted(target);
  bool written;
  if (toStdout) {
    // What went to standard output cannot be taken back: the bytes are gathered first, so that a
    // drawing the ANSI code page cannot hold writes nothing there either.
    std::string bytes;
    written = produce([&bytes](std::string_view piece) { bytes.append(piece); return true; }) &&
              os::WriteStandardOutput(bytes, reason);
  } else {
    written = os::SaveReplacing(target, produce, reason);
  }
  if (!written) {
    if (output.unrepresentable) {
      Report(u"cannot write " + targetName +
             u": a character of the drawing has no representation in the ANSI code page; nothing was written");
      if (options.host) LeaveHostError(target, HostErrorBytes(HostErrorMessage(JobFault::Unrepresentable), encoding));
    } else {
      Report(u"cannot write " + targetName + u": " + platform::FromUtf8(reason));
    }
    return kExitFailure;
  }
  const int32_t entitiesWritten = output.entities;

  if (options.verbose) {
    Report(IntToText(textsRead) + u" texts read, " + IntToText(changed) + u" base points changed, " +
           IntToText(entitiesWritten) + u" entities written");
  }
  return kExitOk;
}

int Main(const std::vector<std::u16string>& args) {
  // The window lets Esc abandon the output, reading the key's state wherever the focus is. A command
  // must not come out empty because someone pressed Esc in another window; Ctrl+C stops it instead,
  // also while a host's error line is written.
  platform::SetEscProbe([] { return false; });
  os::InstallInterruptCleanup();

  FlipOptions options;
  const ArgumentError error = ParseArguments(args, options);
  if (!error.message.empty()) {
    Report(platform::FromUtf8(error.message) + u" (see quorrin-flip --help)");
    // Wrong arguments are found before FILE is read, so its encoding is not known: the host's own,
    // the ANSI code page.
    if (options.host && options.targetKnown) {
      LeaveHostError(TargetOf(options),
                     HostErrorBytes(HostErrorMessage(error.fault, error.value), platform::SaveEncoding::Ansi));
    }
    return kExitUsage;
  }
  if (options.help) return os::PrintOutput(platform::FromUtf8(UsageText())) ? kExitOk : kExitFailure;
  if (options.version) {
    std::fputs("quorrin-flip " QUORRIN_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
  }
  return RunFlip(options);
}

}  // namespace quorrin::cli
