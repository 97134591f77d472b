// Shared by the files of the C interface (capi/*.cpp), not part of it: the handle, result codes and
// messages, the guard that keeps C++ exceptions inside, and the checks and conversions every entity
// call makes. The interface sits over exchange/ (TJGdata, its reader and writer) and flip/ (the text
// box, the base-point moves and the job).
#pragma once

#define QUORRIN_C_BUILDING 1
#include "quorrin/quorrin.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "flip/text_box.h"

#ifndef QUORRIN_VERSION
#error "QUORRIN_VERSION must come from the build (the project's version)"
#endif

namespace quorrin::capi {

// What a string the handle hands out is: the key of the handle's strings, beside an index.
enum class Handed : int {
  TextString,   // qr_text_string, by entity
  TextFont,     // qr_text_font, by entity
  BlockName,    // qr_block_name, by entity
  TextBytes,    // qr_text_bytes, by entity
  DrawingFile,  // qr_drawing_file
  LayerName,    // qr_layer_name, by group and layer
};

}  // namespace quorrin::capi

struct qr_doc {
  quorrin::TJGdata jg;
  int encoding = QR_ENC_ANSI;
  int errcode = QR_OK;
  std::string errmsg;
  int32_t errline = 0;
  std::u16string notice;
  // Strings handed out, by what they are and an index; dropped whenever the document changes.
  std::map<std::pair<quorrin::capi::Handed, int32_t>, std::string> strings;
  std::string output;  // the last qr_write_buffer
  bool from_host = false;  // the file's first line is "hq" (qr_from_host)
};

namespace quorrin::capi {

// The kind the C interface names for a kind of the order list (TJwwEntNo::yn).
inline int KindOf(int32_t yn) {
  switch (yn) {
    case kEntLine: return QR_LINE;
    case kEntCircle: return QR_CIRCLE;
    case kEntArc: return QR_ARC;
    case kEntText: return QR_TEXT;
    case kEntPoint: return QR_POINT;
    case kEntMark: return QR_MARK;
    case kEntDim: return QR_DIMENSION;
    case kEntBlock: return QR_BLOCK;
    case kEntSolid2: case kEntSolid3: case kEntSolid4: return QR_SOLID;
    case kEntSolidC: case kEntSolidE: case kEntSolidO: case kEntSolidG: return QR_SOLID_ARC;
    default: return QR_NONE;
  }
}

inline int Fail(qr_doc* doc, int code, std::string message, int32_t line = 0) {
  if (doc != nullptr) {
    doc->errcode = code;
    doc->errmsg = std::move(message);
    doc->errline = line;
  }
  return code;
}

inline int Succeed(qr_doc* doc) {
  doc->errcode = QR_OK;
  doc->errmsg.clear();
  doc->errline = 0;
  return QR_OK;
}

// Records a failure without letting a second failure (no memory for the message) escape.
inline int FailQuietly(qr_doc* doc, int code, const char* message) noexcept {
  try {
    return Fail(doc, code, message);
  } catch (...) {
    doc->errcode = code;
    doc->errmsg.clear();
    doc->errline = 0;
    return code;
  }
}

// Runs body, turning anything thrown into a result code on the handle.
template <class Body>
int Guard(qr_doc* doc, Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return FailQuietly(doc, QR_NOMEM, "out of memory");
  } catch (const std::exception& e) {
    try {
      return Fail(doc, QR_ERROR, std::string("internal error: ") + e.what());
    } catch (...) {
      return FailQuietly(doc, QR_ERROR, "internal error");
    }
  } catch (...) {
    return FailQuietly(doc, QR_ERROR, "internal error");
  }
}

// The document changed: strings handed out before are released.
inline void Changed(qr_doc* doc) {
  doc->strings.clear();
  doc->output.clear();
  doc->output.shrink_to_fit();
}

// Entity i's order-list entry, checked: nullptr (and the handle's error set) for an index outside
// the list or a kind other than want (QR_NONE accepts any stored kind).
inline const TJwwEntNo* Entry(qr_doc* doc, int32_t i, int want, int& rc) {
  if (i < 0 || i >= doc->jg.EntN) {
    rc = Fail(doc, QR_RANGE, "entity index " + std::to_string(i) + " is outside 0.." + std::to_string(doc->jg.EntN - 1));
    return nullptr;
  }
  const TJwwEntNo& e = doc->jg.EntNo[static_cast<std::size_t>(i)];
  const int kind = KindOf(e.yn);
  if (kind == QR_NONE || (want != QR_NONE && kind != want)) {
    rc = Fail(doc, QR_MISUSE, "entity " + std::to_string(i) + " is of kind " + std::to_string(kind) +
                                  (want == QR_NONE ? std::string(" (deleted)") : ", not " + std::to_string(want)));
    return nullptr;
  }
  rc = QR_OK;
  return &e;
}

// An entity call, its checks made: the handle, the pointer it fills or reads, entity i's index and
// kind (want; QR_NONE for any stored kind). body(entry, jg) then runs inside Guard.
template <class Body>
int Access(qr_doc* doc, int32_t i, int want, const void* pointer, Body body) {
  if (doc == nullptr) return QR_MISUSE;
  if (pointer == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  return Guard(doc, [&]() -> int {
    int rc;
    const TJwwEntNo* e = Entry(doc, i, want, rc);
    if (e == nullptr) return rc;
    return body(*e, doc->jg);
  });
}

template <class T>
T& At(std::vector<T>& v, int32_t no) {
  return v[static_cast<std::size_t>(no)];
}

inline qr_attr ToC(const TJwwEntAttr& a) { return {a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr, a.IPNo}; }
inline TJwwEntAttr FromC(const qr_attr& a) {
  TJwwEntAttr r;
  r.LGrp = a.group;
  r.Lay = a.layer;
  r.Col = a.color;
  r.Ltp = a.line_type;
  r.Wid = a.width;
  r.Attr = a.flags;
  r.IPNo = a.point_no;
  return r;
}

inline qr_line ToC(const TJwwEntLine& l) { return {ToC(l.att), l.CrvNo, l.x1, l.y1, l.x2, l.y2}; }
inline void FromC(const qr_line& c, TJwwEntLine& l) {
  l.att = FromC(c.attr);
  l.CrvNo = c.curve_no;
  l.x1 = c.x1, l.y1 = c.y1, l.x2 = c.x2, l.y2 = c.y2;
}

inline qr_text ToC(const TJwwEntText& t) { return {ToC(t.att), t.no, t.cc, t.cn, t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2}; }
inline void FromC(const qr_text& c, TJwwEntText& t) {
  t.att = FromC(c.attr);
  t.no = c.kind;
  t.cc = c.code;
  t.cn = c.style;
  t.mw = c.width, t.mh = c.height, t.md = c.spacing;
  t.x1 = c.x, t.y1 = c.y, t.x2 = c.dx, t.y2 = c.dy;
}

// The text record behind entity i: a text's own, or a dimension's text.
inline TJwwEntText* TextOf(qr_doc* doc, int32_t i, int& rc) {
  const TJwwEntNo* e = Entry(doc, i, QR_NONE, rc);
  if (e == nullptr) return nullptr;
  if (e->yn == kEntText) return &At(doc->jg.EntText, e->no);
  if (e->yn == kEntDim) return &At(doc->jg.EntDim, e->no).txt;
  rc = Fail(doc, QR_MISUSE, "entity " + std::to_string(i) + " is neither a text nor a dimension");
  return nullptr;
}

inline SpanRule RuleOf(int rule) { return rule == QR_SPAN_HOST ? SpanRule::HostWhereItDiffers : SpanRule::Model; }

inline bool BadRule(int rule) { return rule != QR_SPAN_MODEL && rule != QR_SPAN_HOST; }

// Keeps s on the handle as the string of what it is and index, and hands it out.
inline const char* Hand(qr_doc* doc, Handed what, int32_t index, std::string s) {
  return (doc->strings[{what, index}] = std::move(s)).c_str();
}

inline bool BadIndex(int32_t v, int32_t lo, int32_t hi) { return v < lo || v > hi; }

// A number the file cannot hold: the writer would write it as 0, so a change that gives one is refused.
inline bool AnyNotFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return true;
  return false;
}

inline int NotFinite(qr_doc* doc) { return Fail(doc, QR_INVALID, "a number is not finite (infinite or NaN)"); }

}  // namespace quorrin::capi
