// The job. A run makes its answer in one pass over the order list: entities on a protected layer are
// passed over by testing them (OutputSkip), the command buffer is encoded as it fills (OutputDrain)
// unless the Esc key may still abandon it, and the notice follows as the last line.
#include "flip/job.h"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "flip/host_lines.h"
#include "platform/system.h"
#include "util/MyFunc.h"

namespace quorrin {

namespace {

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

// The first of the command buffer's lines that the ANSI code page cannot hold, 1-based; 0 for none.
int32_t FirstUnrepresentable(const TJGdata& d) {
  std::string scratch;
  for (int32_t k = 0; k < d.t_MemN; ++k) {
    if (!platform::Utf16ToAnsi(d.t_Mem[static_cast<std::size_t>(k)], scratch)) return k + 1;
  }
  return 0;
}

bool AddLine(platform::LineEncoder& encoder, const std::string& utf8) {
  const std::uint64_t start[] = {0};
  const std::uint32_t length[] = {static_cast<std::uint32_t>(utf8.size())};
  return encoder.Add({utf8.data(), start, length, 1, false});
}

// After Esc the buffer no longer opens with the "hd" the pass wrote first: the re-emission threw it
// away (and may have written the closing layer lines after it).
bool Abandoned(const TJGdata& jg) { return jg.t_MemN == 0 || jg.t_Mem[0] != u"hd"; }

std::u16string NoticeOf(const JobRequest& request, const JobResult& result) {
  if (!request.hostNotice) return request.notice;
  const int32_t setCode = request.task == JobTask::Set ? request.baseCode : -1;
  return HostNotice(request.flipType, setCode, result.changed, result.kept, result.protectedTexts);
}

// Encodes the command buffer's lines handed over by the drain (or the whole buffer, when the answer
// was made first), then the notice, and hands the bytes to put; a refusal for want of texts makes them
// to nowhere and puts the host's error line instead. result learns the entities and the line CP932
// cannot hold; outOfMemory and unrepresentable say why the answer did not arrive.
bool Produce(TJGdata& jg, const JobRequest& request, platform::SaveEncoding enc, bool noText,
             const std::u16string& notice, const platform::PieceWriter& put, JobResult& result, bool& outOfMemory,
             bool& unrepresentable) {
  try {
    const platform::PieceWriter nowhere = [](std::string_view) { return true; };
    platform::LineEncoder encoder(enc, noText ? nowhere : put);
    int64_t lines = 0;
    const auto take = [&](const TJGdata& d) {
      if (request.countEntities) result.entities += CountEntityLines(d);
      const bool added = encoder.Add(d.t_Mem.View(static_cast<std::size_t>(d.t_MemN)));
      if (!added && encoder.Unrepresentable() && result.unrepresentableLine == 0)
        result.unrepresentableLine = static_cast<int32_t>(lines + FirstUnrepresentable(d));
      lines += d.t_MemN;
    };
    if (!request.escAbandons) {
      // The command buffer is written out as it fills, so the records and the whole output are never
      // held at once: for a large drawing the two together are more than three times the file.
      OutputDrain drain(jg, take);
      EmitSelection(jg);
    }
    take(jg);
    if (!notice.empty() && !AddLine(encoder, platform::ToUtf8(u"h#" + notice)) && encoder.Unrepresentable() &&
        result.unrepresentableLine == 0)
      result.unrepresentableLine = static_cast<int32_t>(lines + 1);
    const bool ok = encoder.Finish();
    unrepresentable = encoder.Unrepresentable();
    return ok && (!noText || put(HostErrorBytes(HostErrorMessage(JobFault::NoText), enc)));
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
    return false;
  }
}

void Answer(TJGdata& jg, const JobRequest& request, const JobTarget& target, JobResult& result) {
  result.texts = jg.EntTextN;
  result.protectedTexts = ProtectedTextCount(jg);
  result.mirrored = MirroredTextCount(jg);
  const platform::SaveEncoding enc = request.encoding.value_or(SaveEncodingOf(jg));
  if (request.refuseMirrored && result.mirrored > 0) {
    result.status = JobStatus::Mirrored;
    result.written = AnswerError(target, HostErrorMessage(JobFault::Mirrored, IntToText(result.mirrored)), enc);
    return;
  }

  if (request.task == JobTask::Flip) {
    result.changed = FlipAllTexts(jg, request.flipType, request.rule, request.onText);
  } else if (request.task == JobTask::Set) {
    result.changed = SetAllTexts(jg, request.baseCode, request.rule, request.onText);
  }
  if (request.task != JobTask::Write) result.kept = result.texts - result.changed - result.protectedTexts;

  // A selection without texts is no job for the host's transform: it is told so and its drawing is
  // left alone. The answer is still made, to nowhere, so that the entities are counted and a
  // character the code page cannot hold fails the run as it would have.
  const bool noText = request.refuseNoText && result.texts == 0;
  const std::u16string notice = noText ? std::u16string() : NoticeOf(request, result);

  if (request.escAbandons) {
    EmitSelection(jg);
    if (request.onWrite) request.onWrite();
    if (Abandoned(jg)) {
      jg.StopJwwGaibu();
      result.status = JobStatus::Abandoned;
      result.written = AnswerQuit(target);
      return;
    }
  }

  bool outOfMemory = false;
  bool unrepresentable = false;
  result.written = target.Write([&](const platform::PieceWriter& put) {
    return Produce(jg, request, enc, noText, notice, put, result, outOfMemory, unrepresentable);
  });
  jg.StopJwwGaibu();
  if (result.written) {
    result.status = noText ? JobStatus::NoText : JobStatus::Done;
  } else if (outOfMemory) {
    result.status = JobStatus::OutOfMemory;
  } else if (unrepresentable) {
    result.status = JobStatus::Unrepresentable;
    if (request.unrepresentableToHost)
      result.written = AnswerError(target, HostErrorMessage(JobFault::Unrepresentable), enc);
  } else {
    result.status = JobStatus::WriteFailed;
  }
}

}  // namespace

JobTarget JobTarget::File(const std::u16string& path) {
  return JobTarget([path](const Producer& produce) { return platform::WriteFileAtomically(path, produce); });
}

JobTarget JobTarget::Memory(std::string& bytes) {
  return JobTarget([&bytes](const Producer& produce) {
    std::string gathered;
    if (!produce([&gathered](std::string_view piece) {
          gathered.append(piece);
          return true;
        }))
      return false;
    bytes.swap(gathered);
    return true;
  });
}

JobResult RunJob(TJGdata& jg, const JobRequest& request, const JobTarget& target) {
  JobResult result;
  try {
    Answer(jg, request, target, result);
  } catch (const std::bad_alloc&) {
    // Whatever was made of the answer goes, so that the caller has memory to say why.
    jg.StopJwwGaibu();
    result.status = JobStatus::OutOfMemory;
    result.written = false;
  }
  return result;
}

void EmitSelection(TJGdata& jg) {
  jg.S_Init();
  jg.StopJwwGaibu();
  jg.SendMem(u"hd");
  // Most files name no protected state: their walk tests nothing.
  if (!AnyProtected(jg)) {
    jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    return;
  }
  const OutputSkip skip(jg, [](const TJGdata& d, int32_t i) {
    const TJwwEntAttr* att = d.EntryAttr(i);
    return att != nullptr && IsProtected(d, *att);
  });
  jg.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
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

bool AnswerError(const JobTarget& target, std::u16string_view message, platform::SaveEncoding enc) {
  try {
    const std::string bytes = HostErrorBytes(message, enc);
    return target.Write([&bytes](const platform::PieceWriter& put) { return put(bytes); });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool AnswerQuit(const JobTarget& target) {
  return target.Write([](const platform::PieceWriter& put) {
    return EncodeAnswer(platform::Utf8Lines{}, platform::SaveEncoding::Ansi, put);
  });
}

}  // namespace quorrin
