#include "cli/run.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/cli_os.h"
#include "flip/host_lines.h"
#include "exchange/reader.h"
#include "flip/flip.h"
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
  platform::LineEncoder encoder(AnswerEncoding(jg), put);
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
  const platform::SaveEncoding encoding = AnswerEncoding(jg);
  if (options.host) {
    const int32_t mirrored = MirroredTextCount(jg);
    if (mirrored > 0) {
      Report(IntToText(mirrored) + u" text(s) of the selection are mirrored (a negative width or height), which " +
             u"Jw_cad cannot take back from a transform; nothing was changed");
      LeaveHostError(target, HostErrorBytes(HostErrorMessage(JobFault::Mirrored, IntToText(mirrored)), encoding));
      return kExitMirrored;
    }
  }
  const int32_t textsRead = jg.EntTextN;
  const int32_t protectedTexts = ProtectedTextCount(jg);
  // The host's file tells its own length of every text: a run for the host takes it where it
  // differs from the model's.
  const SpanRule rule = options.host ? SpanRule::HostWhereItDiffers : SpanRule::Model;
  const int32_t changed = options.setCode >= 0 ? SetAllTexts(jg, options.setCode, rule)
                                               : FlipAllTexts(jg, options.type, rule);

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
