#include "cli/arguments.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flip/flip.h"
#include "flip/host_lines.h"
#include "platform/system.h"

namespace quorrin::cli {

namespace {

std::string Narrow(std::u16string_view s) { return platform::ToUtf8(s); }

// Flip types by name or number, as the window's radio items are numbered.
bool ParseType(std::u16string_view value, int32_t& type) {
  struct Name {
    std::u16string_view text;
    int32_t type;
  };
  static constexpr Name kNames[] = {{u"lr", kFlipLeftRight}, {u"ud", kFlipUpDown}, {u"both", kFlipBoth},
                                     {u"0", kFlipLeftRight},  {u"1", kFlipUpDown},  {u"2", kFlipBoth}};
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
    std::u16string_view english, american;
  };
  static constexpr Name kNames[9] = {
      {u"lower-left", u"lower-left"},   {u"lower-centre", u"lower-center"}, {u"lower-right", u"lower-right"},
      {u"middle-left", u"middle-left"}, {u"centre", u"center"},             {u"middle-right", u"middle-right"},
      {u"upper-left", u"upper-left"},   {u"upper-centre", u"upper-center"}, {u"upper-right", u"upper-right"},
  };
  for (int32_t i = 0; i < 9; ++i) {
    const Name& n = kNames[i];
    if (SameIgnoringAsciiCase(value, n.english) || SameIgnoringAsciiCase(value, n.american) ||
        value == kBasePointHostNames[i]) {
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
         "Exit status: 0 done, 1 a file could not be read or written, 2 wrong arguments, 3 (with\n"
         "--host) mirrored texts that the host cannot take back, 4 out of memory (nothing written);\n"
         "the same with --host.\n";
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

}  // namespace quorrin::cli
