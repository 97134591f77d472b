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

// Base points by code (0..8, also typed with full-width digits, as a Japanese input method gives
// them), by name in either spelling of centre, or by the host's own Japanese names.
bool ParseBasePoint(std::u16string_view value, int32_t& code) {
  if (value.size() == 1 && ((value[0] >= u'0' && value[0] <= u'8') || (value[0] >= u'\uFF10' && value[0] <= u'\uFF18'))) {
    code = value[0] >= u'\uFF10' ? value[0] - u'\uFF10' : value[0] - u'0';
    return true;
  }
  struct Name {
    std::u16string_view english, american, japanese;
  };
  static constexpr Name kNames[9] = {
      {u"lower-left", u"lower-left", u"左下"},      {u"lower-centre", u"lower-center", u"中下"},
      {u"lower-right", u"lower-right", u"右下"},    {u"middle-left", u"middle-left", u"左中"},
      {u"centre", u"center", u"中中"},              {u"middle-right", u"middle-right", u"右中"},
      {u"upper-left", u"upper-left", u"左上"},      {u"upper-centre", u"upper-center", u"中上"},
      {u"upper-right", u"upper-right", u"右上"},
  };
  for (int32_t i = 0; i < 9; ++i) {
    const Name& n = kNames[i];
    if (SameIgnoringAsciiCase(value, n.english) || SameIgnoringAsciiCase(value, n.american) || value == n.japanese) {
      code = i;
      return true;
    }
  }
  return false;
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
  return "usage: quorrin-flip --type TYPE [--output OUT] [--verbose] FILE\n"
         "       quorrin-flip --set POS [--output OUT] [--verbose] FILE\n"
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
         "  -o, --output OUT   write the result to OUT and leave FILE as it is; - is standard output\n"
         "  -v, --verbose      print one line: texts read, base points changed, entities written\n"
         "  -h, --help         print this help\n"
         "      --version      print the version\n"
         "\n"
         "FILE - reads standard input (the result then goes to standard output unless -o is given).\n"
         "Exit status: 0 done, 1 a file could not be read or written, 2 wrong arguments.\n";
}

std::string ParseArguments(const std::vector<std::u16string>& args, FlipOptions& options) {
  bool typeGiven = false;
  bool setGiven = false;
  bool inputGiven = false;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == u'-';
    if (!isOption) {
      if (inputGiven) return "more than one FILE given ('" + Narrow(options.input) + "' and '" + Narrow(arg) + "')";
      options.input = arg;
      inputGiven = true;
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
    } else if (name == u"-t" || name == u"--type") {
      std::u16string t;
      if (!takeValue(t)) return "option " + Narrow(name) + " needs a value: lr, ud or both";
      if (!ParseType(t, options.type))
        return "bad flip type '" + Narrow(t) + "' (expected lr, ud, both, 0, 1 or 2)";
      typeGiven = true;
    } else if (name == u"-s" || name == u"--set") {
      std::u16string s;
      if (!takeValue(s)) return "option " + Narrow(name) + " needs a value: a base point, 0-8 or a name";
      if (!ParseBasePoint(s, options.setCode))
        return "bad base point '" + Narrow(s) + "' (expected 0-8, lower-left ... upper-right, or \u5DE6\u4E0B ... \u53F3\u4E0A)";
      setGiven = true;
    } else if (name == u"-o" || name == u"--output") {
      if (!takeValue(options.output) || options.output.empty()) return "option " + Narrow(name) + " needs a file name";
    } else {
      return "unknown option '" + Narrow(arg) + "'";
    }
    if (hasInlineValue && (name == u"-h" || name == u"--help" || name == u"--version" || name == u"--verbose"))
      return "option " + Narrow(name) + " takes no value";
  }

  if (options.help || options.version) return {};
  if (typeGiven && setGiven) return "--type and --set cannot be used together";
  if (!typeGiven && !setGiven) return "missing --type (lr, ud or both) or --set POS";
  if (setGiven) options.type = -1;
  if (!inputGiven) return "missing FILE (the exchange file, or - for standard input)";
  return {};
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

bool WriteFlippedSelection(TJGdata& jg, const platform::PieceWriter& put, bool countEntities, FlipOutput& result) {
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
  const bool ok = encoder.Finish();
  result.unrepresentable = encoder.Unrepresentable();
  return ok;
}

int RunFlip(const FlipOptions& options) {
  const bool fromStdin = options.input == u"-";
  const std::u16string& target = options.output.empty() ? options.input : options.output;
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
      return kExitFailure;
    }
    ExchangeReader::ReadBytes(jg, bytes);
  } else {
    if (!os::CheckReadable(options.input, reason) || !jg.OpenTempFile(options.input)) {
      if (reason.empty()) reason = "the file could not be read";
      Report(u"cannot read " + Quoted(options.input) + u": " + platform::FromUtf8(reason));
      return kExitFailure;
    }
  }

  jg.S_Init();
  const int32_t textsRead = jg.EntTextN;
  const int32_t changed =
      options.setCode >= 0 ? SetAllTexts(jg, options.setCode) : FlipAllTexts(jg, options.type);

  const std::u16string targetName = toStdout ? std::u16string(u"standard output") : Quoted(target);
  FlipOutput output;
  bool written;
  if (toStdout) {
    // What went to standard output cannot be taken back: the bytes are gathered first, so that a
    // drawing the ANSI code page cannot hold writes nothing there either.
    std::string bytes;
    written = WriteFlippedSelection(jg, [&bytes](std::string_view piece) { bytes.append(piece); return true; },
                                    options.verbose, output) &&
              os::WriteStandardOutput(bytes, reason);
  } else {
    const auto produce = [&](const platform::PieceWriter& put) {
      return WriteFlippedSelection(jg, put, options.verbose, output);
    };
    written = os::SaveReplacing(target, produce, reason);
  }
  if (!written) {
    if (output.unrepresentable) {
      Report(u"cannot write " + targetName +
             u": a character of the drawing has no representation in the ANSI code page; nothing was written");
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
  FlipOptions options;
  const std::string error = ParseArguments(args, options);
  if (!error.empty()) {
    Report(platform::FromUtf8(error) + u" (see quorrin-flip --help)");
    return kExitUsage;
  }
  if (options.help) return os::PrintOutput(platform::FromUtf8(UsageText())) ? kExitOk : kExitFailure;
  if (options.version) {
    std::fputs("quorrin-flip " QUORRIN_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
  }
  // The window lets Esc abandon the output, reading the key's state wherever the focus is. A command
  // must not come out empty because someone pressed Esc in another window; Ctrl+C stops it instead.
  platform::SetEscProbe([] { return false; });
  os::InstallInterruptCleanup();
  return RunFlip(options);
}

}  // namespace quorrin::cli
