// The C interface: the notice, and the answers the host reads back, all written by the job
// (flip/job.h) as quorrin-flip writes them.
#include <string>

#include "capi/internal.h"
#include "flip/job.h"
#include "platform/system.h"

using namespace quorrin::capi;
using quorrin::JobResult;
using quorrin::JobStatus;
using quorrin::JobTarget;

namespace {

quorrin::platform::SaveEncoding EncodingFor(const qr_doc* doc, int flags) {
  if (flags & QR_WRITE_UTF8) return quorrin::platform::SaveEncoding::Utf8Bom;
  if (flags & QR_WRITE_UTF8_NOBOM) return quorrin::platform::SaveEncoding::Utf8NoBom;
  if (flags & QR_WRITE_ANSI) return quorrin::platform::SaveEncoding::Ansi;
  return quorrin::SaveEncodingOf(doc->jg);
}

// Writes the document as it stands (the caller's edits, with the notice) to target; where names the
// target in a message.
int Write(qr_doc* doc, int flags, const JobTarget& target, const std::string& where) {
  Changed(doc);
  quorrin::JobRequest request;
  request.notice = doc->notice;
  request.encoding = EncodingFor(doc, flags);
  const JobResult result = quorrin::RunJob(doc->jg, request, target);
  switch (result.status) {
    case JobStatus::Done: return Succeed(doc);
    case JobStatus::OutOfMemory: return FailQuietly(doc, QR_NOMEM, "out of memory");
    case JobStatus::Unrepresentable:
      return Fail(doc, QR_ENCODING,
                  "line " + std::to_string(result.unrepresentableLine) + " of the output holds a character that has " +
                      "no form in the ANSI code page (CP932); nothing was written",
                  result.unrepresentableLine);
    default: return Fail(doc, QR_IOERR, "cannot write " + where);
  }
}

// The result of an answer that needs no document.
int Answered(bool written) { return written ? QR_OK : QR_IOERR; }

}  // namespace

extern "C" {

int qr_set_notice(qr_doc* doc, const char* utf8) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&] {
    Changed(doc);
    doc->notice = utf8 == nullptr ? std::u16string() : quorrin::platform::FromUtf8(utf8);
    return Succeed(doc);
  });
}

int qr_write_file(qr_doc* doc, const char* path, int flags) {
  if (doc == nullptr) return QR_MISUSE;
  if (path == nullptr) return Fail(doc, QR_MISUSE, "no file name");
  return Guard(doc, [&] {
    return Write(doc, flags, JobTarget::File(quorrin::platform::FromUtf8(path)), std::string("'") + path + "'");
  });
}

int qr_write_buffer(qr_doc* doc, int flags, const char** data, size_t* size) {
  if (doc == nullptr) return QR_MISUSE;
  if (data == nullptr || size == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  return Guard(doc, [&] {
    std::string bytes;
    const int rc = Write(doc, flags, JobTarget::Memory(bytes), "the buffer");
    if (rc != QR_OK) return rc;
    doc->output = std::move(bytes);
    *data = doc->output.data();
    *size = doc->output.size();
    return rc;
  });
}

int qr_write_error(const char* path, const char* utf8, int encoding) {
  if (path == nullptr || utf8 == nullptr) return QR_MISUSE;
  if (encoding != QR_ENC_UTF8 && encoding != QR_ENC_UTF8_NOBOM && encoding != QR_ENC_ANSI) return QR_RANGE;
  try {
    const auto enc = encoding == QR_ENC_UTF8         ? quorrin::platform::SaveEncoding::Utf8Bom
                     : encoding == QR_ENC_UTF8_NOBOM ? quorrin::platform::SaveEncoding::Utf8NoBom
                                                     : quorrin::platform::SaveEncoding::Ansi;
    return Answered(quorrin::AnswerError(JobTarget::File(quorrin::platform::FromUtf8(path)),
                                         quorrin::platform::FromUtf8(utf8), enc));
  } catch (const std::bad_alloc&) {
    return QR_NOMEM;
  } catch (...) {
    return QR_ERROR;
  }
}

int qr_write_quit(const char* path) {
  if (path == nullptr) return QR_MISUSE;
  try {
    return Answered(quorrin::AnswerQuit(JobTarget::File(quorrin::platform::FromUtf8(path))));
  } catch (const std::bad_alloc&) {
    return QR_NOMEM;
  } catch (...) {
    return QR_ERROR;
  }
}

}  // extern "C"
