// The C interface: versions, and documents read, made and released, with their last failure.
#include <string>
#include <string_view>

#include "capi/internal.h"
#include "exchange/reader.h"
#include "platform/system.h"
#include "platform/textfile.h"

using namespace quorrin::capi;
using quorrin::TJGdata;

namespace {

int ReadDone(qr_doc* doc, quorrin::platform::TextEncoding used) {
  switch (used) {
    case quorrin::platform::TextEncoding::Utf8: doc->encoding = QR_ENC_UTF8; break;
    case quorrin::platform::TextEncoding::Utf8NoBom: doc->encoding = QR_ENC_UTF8_NOBOM; break;
    case quorrin::platform::TextEncoding::Utf16LE: doc->encoding = QR_ENC_UTF16LE; break;
    case quorrin::platform::TextEncoding::Utf16BE: doc->encoding = QR_ENC_UTF16BE; break;
    default: doc->encoding = QR_ENC_ANSI; break;
  }
  doc->jg.S_Init();
  return Succeed(doc);
}

// After a read that did not finish: nothing of it stays (written back after "hd", part of a selection
// would stand for the whole), and out of memory its memory goes back first. When even the empty
// document cannot be made, the counts are set to nothing, so no call reaches for a record.
void Discard(TJGdata& jg) noexcept {
  const auto rgb = jg.RGB;
  jg.DataFree();
  try {
    jg.DataInit();
  } catch (...) {
    jg.EntN = jg.EntLineN = jg.EntCircN = jg.EntArcN = jg.EntTextN = jg.EntPntN = jg.EntMarkN = jg.EntDimN = 0;
    jg.EntBlkN = jg.EntSld2N = jg.EntSld3N = jg.EntSld4N = jg.EntSldCN = jg.EntSldEN = jg.EntSldON = jg.EntSldGN = 0;
    jg.IPointN = 0;
    jg.t_MemN = jg.t_PLineN = 0;
  }
  jg.RGB = rgb;
}

// Reads with read(), whose failure (false) is QR_IOERR with message; out of memory is QR_NOMEM.
template <class Read>
int ReadInto(qr_doc* doc, Read read) {
  return Guard(doc, [&]() -> int {
    try {
      return read();
    } catch (const std::bad_alloc&) {
      Discard(doc->jg);
      throw;
    }
  });
}

// Whether bytes of an exchange file start with the line "hq", as the host writes it first (in
// UTF-8 or UTF-16 after their mark too).
bool FirstLineIsHq(std::string_view bytes) {
  using namespace std::string_view_literals;
  std::size_t unit = 1, low = 0;  // bytes per unit, and which of them holds an ASCII character
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF"sv) {
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE"sv || bytes.substr(0, 2) == "\xFE\xFF"sv) {
    low = bytes[0] == '\xFF' ? 0 : 1;
    unit = 2;
    bytes.remove_prefix(2);
  }
  const auto at = [&](std::size_t k) -> char {  // unit k as ASCII, '\0' past the end, '?' for other
    const std::size_t pos = k * unit;
    if (pos + unit > bytes.size()) return '\0';
    for (std::size_t b = 0; b < unit; ++b)
      if (b != low && bytes[pos + b] != '\0') return '?';
    return bytes[pos + low];
  };
  return at(0) == 'h' && at(1) == 'q' && (at(2) == '\r' || at(2) == '\n' || at(2) == '\0');
}

// A new handle, or nullptr when there is no memory for it (its empty document included).
qr_doc* NewDoc() noexcept {
  try {
    return new qr_doc;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

const char* qr_libversion(void) { return QUORRIN_VERSION; }

int32_t qr_libversion_number(void) {
  return QUORRIN_VERSION_MAJOR * 1000000 + QUORRIN_VERSION_MINOR * 1000 + QUORRIN_VERSION_PATCH;
}

int32_t qr_interface_version(void) { return QR_INTERFACE_VERSION; }

int qr_open_file(const char* path, qr_doc** out) {
  if (out == nullptr) return QR_MISUSE;
  qr_doc* doc = *out = NewDoc();
  if (doc == nullptr) return QR_NOMEM;
  if (path == nullptr) return Fail(doc, QR_MISUSE, "no file name");
  return ReadInto(doc, [&] {
    const std::u16string name = quorrin::platform::FromUtf8(path);
    if (!quorrin::platform::IsRegularFile(name))
      return Fail(doc, QR_IOERR, std::string("cannot read '") + path + "': no such file");
    quorrin::ExchangeReader reader(doc->jg);
    auto used = quorrin::platform::TextEncoding::Ansi;
    quorrin::NoteFileEncoding(doc->jg, used);
    bool first = true;
    const auto onLine = [&](std::u16string_view line) {
      if (first) doc->from_host = line == u"hq";
      first = false;
      reader.Line(line);
    };
    if (!quorrin::platform::ForEachFileLine(name, used, onLine)) {
      doc->from_host = false;
      Discard(doc->jg);
      return Fail(doc, QR_IOERR, std::string("cannot read '") + path + "'");
    }
    quorrin::NoteFileEncoding(doc->jg, used);
    return ReadDone(doc, used);
  });
}

int qr_open_buffer(const void* data, size_t size, qr_doc** out) {
  if (out == nullptr) return QR_MISUSE;
  qr_doc* doc = *out = NewDoc();
  if (doc == nullptr) return QR_NOMEM;
  if (data == nullptr && size != 0) return Fail(doc, QR_MISUSE, "no buffer");
  return ReadInto(doc, [&] {
    const std::string_view bytes(static_cast<const char*>(data), data == nullptr ? 0 : size);
    doc->from_host = FirstLineIsHq(bytes);
    return ReadDone(doc, quorrin::ExchangeReader::ReadBytes(doc->jg, bytes));
  });
}

int qr_new(qr_doc** out) {
  if (out == nullptr) return QR_MISUSE;
  qr_doc* doc = *out = NewDoc();
  if (doc == nullptr) return QR_NOMEM;
  return Guard(doc, [&] {
    doc->jg.S_Init();
    return Succeed(doc);
  });
}

void qr_close(qr_doc* doc) { delete doc; }

int qr_errcode(qr_doc* doc) { return doc == nullptr ? QR_MISUSE : doc->errcode; }
const char* qr_errmsg(qr_doc* doc) { return doc == nullptr ? "no document (null handle)" : doc->errmsg.c_str(); }
int32_t qr_errline(qr_doc* doc) { return doc == nullptr ? 0 : doc->errline; }
int qr_encoding(qr_doc* doc) { return doc == nullptr ? -1 : doc->encoding; }
int32_t qr_from_host(qr_doc* doc) { return doc != nullptr && doc->from_host ? 1 : 0; }

}  // extern "C"
