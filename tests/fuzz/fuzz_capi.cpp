// The C interface under hostile use: the input's first bytes are a script of calls, the rest an
// exchange file. The file is read from a buffer, then the script calls getters, setters, box and
// base-point functions, additions and writes with indexes, codes, rules and numbers from the input
// (out of range, negative, NaN, infinite, invalid UTF-8 included), on a handle that has just failed as
// often as on a good one. What must hold after every call:
//  - the result is one of the documented codes; a failure leaves that code and a message on the
//    handle, a success clears both (qr_errcode, qr_errmsg, qr_errline);
//  - a string handed out is a C string valid until the next change (it is read through);
//  - a write fails only with QR_ENCODING (a character CP932 cannot hold, never in UTF-8) and then
//    names a line of the output; a successful write reads back through qr_open_buffer, and writing
//    that reading again gives the same bytes (one pass reaches the fixed point), but for the closing
//    layer lines, which return to the current layer of the file read (the notice, a command to the
//    host, is left out of that check).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "quorrin/quorrin.h"

namespace {

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_capi: %s\n", what);
    std::abort();
  }
}

// The handle reports exactly the call's result.
void Reported(qr_doc* doc, int rc) {
  Require(rc >= QR_OK && rc <= QR_INVALID, "a result code outside the documented ones");
  Require(qr_errcode(doc) == rc, "the handle's code is not the call's result");
  const char* msg = qr_errmsg(doc);
  Require(msg != nullptr, "no message");
  Require((rc == QR_OK) == (msg[0] == 0), "a failure without a message, or a success with one");
  if (rc == QR_OK) Require(qr_errline(doc) == 0, "a success with a line");
}

double Number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -1e308;
    case 3: return 0;
    default: return in.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
  }
}

qr_attr Attr(FuzzedDataProvider& in) {
  qr_attr a;
  a.group = in.ConsumeIntegralInRange<int32_t>(-2, 17);
  a.layer = in.ConsumeIntegralInRange<int32_t>(-2, 17);
  a.color = in.ConsumeIntegral<int32_t>();
  a.line_type = in.ConsumeIntegral<int32_t>();
  a.width = in.ConsumeIntegral<int32_t>();
  a.flags = in.ConsumeIntegral<int32_t>();
  a.point_no = in.ConsumeIntegral<int32_t>();
  return a;
}

// The output without its closing "lg"/"ly" lines: they return to the reading's current layer, which
// the first layer lines of the file read decide, so they may differ between two readings of the same
// entities.
std::string WithoutClosingLayer(std::string s) {
  for (;;) {
    const size_t end = s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0 ? s.size() - 2 : s.size();
    const size_t start = s.rfind("\r\n", end == 0 ? 0 : end - 1);
    const size_t line = start == std::string::npos ? 0 : start + 2;
    if (end - line >= 2 && (s.compare(line, 2, "lg") == 0 || s.compare(line, 2, "ly") == 0)) {
      s.resize(line);
    } else {
      return s;
    }
  }
}

void CheckWrite(qr_doc* doc, int flags) {
  const char* out = nullptr;
  size_t size = 0;
  const int rc = qr_write_buffer(doc, flags, &out, &size);
  Reported(doc, rc);
  if (rc != QR_OK) {
    Require(rc == QR_ENCODING && flags != QR_WRITE_UTF8 && flags != QR_WRITE_UTF8_NOBOM && qr_errline(doc) > 0,
            "a write failed otherwise than on a character CP932 cannot hold");
    return;
  }
  // The notice is the host's command, not drawing data: the fixed point is checked without it.
  Reported(doc, qr_set_notice(doc, nullptr));
  Require(qr_write_buffer(doc, QR_WRITE_UTF8, &out, &size) == QR_OK, "a write without the notice failed");
  const std::string first(out, size);
  qr_doc* again = nullptr;
  Require(qr_open_buffer(first.data(), first.size(), &again) == QR_OK, "the output does not read back");
  const char* out2 = nullptr;
  size_t size2 = 0;
  Require(qr_write_buffer(again, QR_WRITE_UTF8, &out2, &size2) == QR_OK, "the output read back does not write");
  const std::string second(out2, size2);
  qr_close(again);
  Require(qr_open_buffer(second.data(), second.size(), &again) == QR_OK, "the second output does not read back");
  Require(qr_write_buffer(again, QR_WRITE_UTF8, &out2, &size2) == QR_OK &&
              WithoutClosingLayer(second) == WithoutClosingLayer(std::string(out2, size2)),
          "writing the output's reading again gives other bytes");
  qr_close(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string script = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 64));
  const std::string file = in.ConsumeRemainingBytesAsString();
  qr_doc* doc = nullptr;
  const int opened = qr_open_buffer(file.data(), file.size(), &doc);
  Require(opened == QR_OK && doc != nullptr, "a buffer did not read");
  Reported(doc, opened);

  FuzzedDataProvider calls(reinterpret_cast<const uint8_t*>(script.data()), script.size());
  while (calls.remaining_bytes() > 0) {
    const int32_t count = qr_entity_count(doc);
    const int32_t i = calls.ConsumeIntegralInRange<int32_t>(-1, count);
    const int kind = qr_entity_kind(doc, i);
    Require(kind >= -1 && kind <= QR_SOLID_ARC, "an unknown kind");
    switch (calls.ConsumeIntegralInRange<int>(0, 16)) {
      case 0: {
        qr_text t;
        const int rc = qr_text_get(doc, i, &t);
        Reported(doc, rc);
        Require((rc == QR_OK) == (kind == QR_TEXT), "qr_text_get and the kind disagree");
        const char* s = qr_text_string(doc, i);
        const char* f = qr_text_font(doc, i);
        if (s != nullptr && f != nullptr) Require(std::strlen(s) + std::strlen(f) < (size_t{1} << 30), "string");
        break;
      }
      case 1: {
        qr_dimension d;
        qr_solid s;
        qr_solid_arc sa;
        qr_block b;
        Reported(doc, qr_dimension_get(doc, i, &d));
        Reported(doc, qr_solid_get(doc, i, &s));
        Reported(doc, qr_solid_arc_get(doc, i, &sa));
        Reported(doc, qr_block_get(doc, i, &b));
        if (kind == QR_BLOCK) Require(qr_block_name(doc, i) != nullptr, "a block without a name");
        break;
      }
      case 2: {
        double corners[8];
        const int rc = qr_text_box(doc, i, calls.ConsumeIntegralInRange<int>(-1, 2), corners);
        Reported(doc, rc);
        break;
      }
      case 3:
        Reported(doc, qr_text_set_base_point(doc, i, calls.ConsumeIntegralInRange<int32_t>(-1, 9),
                                             calls.ConsumeIntegralInRange<int>(-1, 2)));
        break;
      case 4: {
        int32_t changed = -1;
        const int rc = qr_flip_all(doc, calls.ConsumeIntegralInRange<int>(-1, 3), calls.ConsumeIntegralInRange<int>(0, 1),
                                   &changed);
        Reported(doc, rc);
        if (rc == QR_OK) Require(changed >= 0, "a negative count");
        break;
      }
      case 5:
        Reported(doc, qr_set_all(doc, calls.ConsumeIntegralInRange<int32_t>(-1, 9), calls.ConsumeIntegralInRange<int>(0, 1),
                                 nullptr));
        break;
      case 6: {
        const std::string s = calls.ConsumeRandomLengthString(16);
        Reported(doc, qr_text_set_string(doc, i, s.c_str()));
        break;
      }
      case 7: {
        const qr_attr a = Attr(calls);
        Reported(doc, qr_attr_set(doc, i, &a));
        break;
      }
      case 8:
        Reported(doc, qr_entity_delete(doc, i));
        break;
      case 9: {
        qr_text t{Attr(calls), calls.ConsumeIntegralInRange<int32_t>(-1, 10), calls.ConsumeIntegralInRange<int32_t>(-1, 9),
                  calls.ConsumeIntegralInRange<int32_t>(-1, 11), Number(calls), Number(calls), Number(calls),
                  Number(calls), Number(calls), Number(calls), Number(calls)};
        const std::string s = calls.ConsumeRandomLengthString(8);
        Reported(doc, qr_add_text(doc, &t, calls.ConsumeBool() ? nullptr : "<x>", s.c_str(), nullptr));
        break;
      }
      case 10: {
        qr_line l{Attr(calls), 0, Number(calls), Number(calls), Number(calls), Number(calls)};
        Reported(doc, qr_add_line(doc, &l, nullptr));
        qr_solid s{Attr(calls), calls.ConsumeIntegralInRange<int32_t>(1, 5), 0, {Number(calls), 1, 2, 3}, {0, 1, 2, 3}};
        Reported(doc, qr_add_solid(doc, &s, nullptr));
        break;
      }
      case 11: {
        const std::string s = calls.ConsumeRandomLengthString(8);
        Reported(doc, qr_set_notice(doc, s.c_str()));
        break;
      }
      case 12:
        CheckWrite(doc, calls.ConsumeIntegralInRange<int>(0, 2));
        break;
      case 13: {
        qr_text t;
        if (qr_text_get(doc, i, &t) == QR_OK) {
          t.x = Number(calls);
          t.width = Number(calls);
          Reported(doc, qr_text_set(doc, i, &t));
        }
        break;
      }
      case 14: {
        qr_header h;
        qr_text_style st;
        qr_indicated_point p;
        Reported(doc, qr_header_get(doc, &h));
        Reported(doc, qr_text_style_get(doc, calls.ConsumeIntegralInRange<int32_t>(0, 11), &st));
        Reported(doc, qr_indicated_point_get(doc, calls.ConsumeIntegralInRange<int32_t>(0, 100), &p));
        int32_t state = 0;
        Reported(doc, qr_layer_state(doc, calls.ConsumeIntegralInRange<int32_t>(-1, 16),
                                     calls.ConsumeIntegralInRange<int32_t>(-2, 16), &state));
        break;
      }
      case 15: {
        // A range around the document's ends: in range every byte agrees with qr_entity_kind, out of
        // range nothing is written; the byte after the range is never touched.
        const int32_t first = calls.ConsumeIntegralInRange<int32_t>(-1, count + 1);
        const int32_t n = calls.ConsumeIntegralInRange<int32_t>(-1, 8);
        uint8_t kinds[10];
        std::memset(kinds, 0xEE, sizeof kinds);
        const int rc = qr_entity_kinds(doc, first, n, kinds);
        Reported(doc, rc);
        const bool inside = first >= 0 && n >= 0 && first + n <= count;
        Require((rc == QR_OK) == inside, "qr_entity_kinds and the range disagree");
        for (int32_t k = 0; k < 9; ++k) {
          const bool written = rc == QR_OK && k < n;
          Require(written ? kinds[k] == qr_entity_kind(doc, first + k) : kinds[k] == 0xEE,
                  "qr_entity_kinds wrote a wrong kind or outside its range");
        }
        break;
      }
      default: {
        const char* bytes = nullptr;
        size_t n = 0;
        Reported(doc, qr_text_bytes(doc, i, &bytes, &n));
        break;
      }
    }
  }
  CheckWrite(doc, QR_WRITE_UTF8);
  CheckWrite(doc, QR_WRITE_UTF8_NOBOM);
  CheckWrite(doc, QR_WRITE_DEFAULT);
  qr_close(doc);
  return 0;
}
