// The job, once a selection is read: the checks, the flip or set, one output pass, the notice, the
// encoding and the write. The window, quorrin-flip and the library's C interface each only say what
// to do and where the answer goes, and report what came of it. This is also the one writer of every
// answer the host reads back: "hd" with the selection and the notice, "he" with a message, "hq".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/JwwGaibu.h"
#include "flip/flip.h"
#include "flip/text_box.h"
#include "platform/textfile.h"

namespace quorrin {

// What the job does to the texts before the selection goes back.
enum class JobTask : int32_t {
  Write,  // nothing: the document goes back as its caller edited it
  Flip,   // every text's base point mirrored (JobRequest::flipType)
  Set,    // every text given one base point (JobRequest::baseCode)
};

// What a run is asked to do.
struct JobRequest {
  JobTask task = JobTask::Write;
  int32_t flipType = kFlipLeftRight;  // Flip: a FlipType; any other value (the window's -1) changes no code
  int32_t baseCode = -1;              // Set: the base point 0..8 every text gets
  SpanRule rule = SpanRule::Model;    // where a text's length comes from
  // Refusals of a run that answers the host; the host is then left only "he" and the reason.
  bool refuseMirrored = false;  // texts the host drew mirrored, which it cannot take back
  bool refuseNoText = false;    // a selection without text: no job for a transform of texts
  // A character the ANSI code page cannot hold: the target gets "he" and the reason, not nothing.
  bool unrepresentableToHost = false;
  // The notice the host shows after a job done (the text after "h#"): with hostNotice the host's own
  // account of the flip or set (HostNotice), else `notice`, none when it is empty.
  bool hostNotice = false;
  std::u16string notice;
  // The answer's encoding; by default the container's (SaveEncodingOf).
  std::optional<platform::SaveEncoding> encoding;
  // The window's way: the answer is made whole before it is written, so that the Esc key, polled
  // while it is made, can abandon it (the host then reads "hq"). Otherwise it is written as it is
  // made, and never held whole.
  bool escAbandons = false;
  bool countEntities = false;  // counts the entities written (JobResult::entities)
  // Before text i (1-based) of n is flipped or set: a window shows progress.
  std::function<void(int32_t i, int32_t n)> onText;
  // Once the answer is made and before it is written (escAbandons only).
  std::function<void()> onWrite;
};

// Where an answer goes. The job hands the target a producer, which puts the answer's bytes piece by
// piece and returns false to abandon them; the target returns whether the answer arrived whole.
class JobTarget {
 public:
  using Producer = std::function<bool(const platform::PieceWriter& put)>;
  using Writer = std::function<bool(const Producer& produce)>;

  explicit JobTarget(Writer write) : write_(std::move(write)) {}
  // A file replaced atomically: after a failure it keeps its bytes.
  static JobTarget File(const std::u16string& path);
  // Memory: bytes gets the whole answer, and is left alone unless the answer is whole.
  static JobTarget Memory(std::string& bytes);

  bool Write(const Producer& produce) const { return write_(produce); }

 private:
  Writer write_;
};

// How a run ended.
enum class JobStatus : int32_t {
  Done,             // the answer was written
  Abandoned,        // Esc while the answer was made: the host is left "hq"
  Mirrored,         // refused for mirrored texts: the host is left "he" and why
  NoText,           // refused for want of texts: the host is left "he" and why
  Unrepresentable,  // a character has no form in the ANSI code page: no answer written
  WriteFailed,      // the target could not be written: it is as it was
  OutOfMemory,      // memory ran out: nothing written, the target as it was
};

// What a run did.
struct JobResult {
  JobStatus status = JobStatus::Done;
  bool written = false;        // the target holds what the run left the host (answer, "he" or "hq")
  int32_t texts = 0;           // texts in the selection
  int32_t changed = 0;         // texts whose base point the flip or set changed
  int32_t kept = 0;            // texts it left, on the mirror's axis or at the target already
  int32_t protectedTexts = 0;  // texts on a protected layer group or layer, left as they are
  int32_t mirrored = 0;        // texts the host drew mirrored, not on a protected layer
  int32_t unrepresentableLine = 0;  // Unrepresentable: the answer's first line CP932 cannot hold, 1-based
  int32_t entities = 0;        // entities written, when counted
};

// Runs the job on jg (read, and S_Init called) and writes the answer to target. jg's texts keep what
// the flip or set made of them; its command buffer is empty afterwards.
JobResult RunJob(TJGdata& jg, const JobRequest& request, const JobTarget& target);

// The job's one output pass: from the host's state (S_Init) and an empty command buffer, "hd" and
// every stored entity in the order the host wrote them, with no overrides, except block insertions
// and entities on a protected layer group or layer. The host's "hd" does not delete those, and one
// written back would come in again as a copy on the write layer. The order list stays as it is.
void EmitSelection(TJGdata& jg);

// Number of entities among the command buffer's lines: a dimension's three lines count once; "hd",
// "bz", polyline brackets, attribute and notice lines do not count.
int32_t CountEntityLines(const TJGdata& jg);

// Leaves the host "he" + message, which it shows while it leaves the drawing as it was; in enc,
// where a character the ANSI code page cannot hold becomes "?", so that the message still arrives.
bool AnswerError(const JobTarget& target, std::u16string_view message, platform::SaveEncoding enc);

// Leaves the host "hq": it leaves the drawing as it was, and says nothing.
bool AnswerQuit(const JobTarget& target);

}  // namespace quorrin
