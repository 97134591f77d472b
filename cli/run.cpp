#include "cli/run.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/cli_os.h"
#include "exchange/reader.h"
#include "flip/host_lines.h"
#include "flip/job.h"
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

// The run's container is never destroyed: the process ends as soon as the file is written, and
// handing a million small strings back one by one would take a fifth of the run. A global pointer
// keeps it reachable, so leak checkers do not count it.
TJGdata* g_container = nullptr;

// Gives the container's memory back, so that what is left to do after running out of it (a line on
// stderr) finds some.
void DropContainer() {
  delete g_container;
  g_container = nullptr;
}

// Where quorrin-flip's answers go: the target file, replaced atomically, or standard output, where
// nothing can be taken back, so the bytes are gathered first and a failed answer writes nothing
// there either. reason gets the system's words for a failure.
JobTarget TargetFor(const std::u16string& target, std::string& reason) {
  if (target == u"-") {
    return JobTarget([&reason](const JobTarget::Producer& produce) {
      std::string bytes;
      return produce([&bytes](std::string_view piece) {
               bytes.append(piece);
               return true;
             }) &&
             os::WriteStandardOutput(bytes, reason);
    });
  }
  return JobTarget(
      [target, &reason](const JobTarget::Producer& produce) { return os::SaveReplacing(target, produce, reason); });
}

// Hands the host its error line in place of the output. When even that cannot be written there is
// nothing more to do: the host keeps its own file and shows 未実行, and the report on stderr stands.
void LeaveHostError(const std::u16string& target, const std::u16string& message, platform::SaveEncoding enc) {
  std::string reason;
  AnswerError(TargetFor(target, reason), message, enc);
}

// The file's own name, without its folder, as the host's message names it.
std::u16string FileName(const std::u16string& path) { return path.substr(platform::ExtractFilePath(path).size()); }

// Reads FILE (or standard input) into jg. The reader treats a missing or unreadable file as empty
// (the window relies on that); here the user named the file, so its absence is an error and not an
// empty selection. Returns the exit status of a failure, or kExitOk.
int Read(const FlipOptions& options, const std::u16string& target, TJGdata& jg) {
  const bool fromStdin = options.input == u"-";
  const std::u16string name = fromStdin ? std::u16string(u"standard input") : Quoted(options.input);
  std::string reason;
  try {
    if (fromStdin) {
      std::string bytes;
      if (os::ReadStandardInput(bytes, reason)) {
        ExchangeReader::ReadBytes(jg, bytes);
        return kExitOk;
      }
    } else if (os::CheckReadable(options.input, reason) && jg.OpenTempFile(options.input)) {
      return kExitOk;
    }
  } catch (const std::bad_alloc&) {
    DropContainer();
    Report(u"cannot read " + name + u": out of memory; nothing was written");
    return kExitNoMemory;
  }
  if (reason.empty()) reason = "the file could not be read";
  Report(u"cannot read " + name + u": " + platform::FromUtf8(reason));
  if (options.host) {
    LeaveHostError(target, HostErrorMessage(JobFault::Unreadable, fromStdin ? u"標準入力" : FileName(options.input)),
                   platform::SaveEncoding::Ansi);
  }
  return kExitFailure;
}

}  // namespace

int RunFlip(const FlipOptions& options) {
  const std::u16string target = TargetOf(options);
  delete g_container;
  g_container = new TJGdata;
  if (const int status = Read(options, target, *g_container); status != kExitOk) return status;
  TJGdata& jg = *g_container;
  jg.S_Init();

  JobRequest request;
  request.task = options.setCode >= 0 ? JobTask::Set : JobTask::Flip;
  request.flipType = options.type;
  request.baseCode = options.setCode;
  // The host's file tells its own length of every text: a run for the host takes it where it differs
  // from the model's.
  request.rule = options.host ? SpanRule::HostWhereItDiffers : SpanRule::Model;
  request.refuseMirrored = request.refuseNoText = request.unrepresentableToHost = request.hostNotice = options.host;
  request.countEntities = options.verbose;
  std::string reason;
  const JobResult result = RunJob(jg, request, TargetFor(target, reason));

  const std::u16string targetName = target == u"-" ? std::u16string(u"standard output") : Quoted(target);
  switch (result.status) {
    case JobStatus::Done:
    case JobStatus::NoText:
    case JobStatus::Abandoned:
      break;
    case JobStatus::Mirrored:
      Report(IntToText(result.mirrored) + u" text(s) of the selection are mirrored (a negative width or height), " +
             u"which Jw_cad cannot take back from a transform; nothing was changed");
      return kExitMirrored;
    case JobStatus::Unrepresentable:
      Report(u"cannot write " + targetName +
             u": a character of the drawing has no representation in the ANSI code page; nothing was written");
      return kExitFailure;
    case JobStatus::OutOfMemory:
      DropContainer();
      Report(u"cannot write " + targetName + u": out of memory; nothing was written");
      return kExitNoMemory;
    case JobStatus::WriteFailed:
      Report(u"cannot write " + targetName + u": " + platform::FromUtf8(reason));
      return kExitFailure;
  }
  if (options.verbose) {
    Report(IntToText(result.texts) + u" texts read, " + IntToText(result.changed) + u" base points changed, " +
           IntToText(result.entities) + u" entities written");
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
    if (options.host && options.targetKnown)
      LeaveHostError(TargetOf(options), HostErrorMessage(error.fault, error.value), platform::SaveEncoding::Ansi);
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
