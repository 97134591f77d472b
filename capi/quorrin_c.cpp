// The C interface over exchange/ (TJGdata, its reader and writer) and flip/ (the text box and the
// base-point moves). Every entry point catches what the C++ below it may throw, so nothing but a
// result code leaves the library.
#define QUORRIN_C_BUILDING 1
#include "quorrin/quorrin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/reader.h"
#include "flip/flip.h"
#include "flip/host_lines.h"
#include "flip/text_box.h"
#include "platform/system.h"
#include "platform/textfile.h"

#ifndef QUORRIN_VERSION
#error "QUORRIN_VERSION must come from the build (the project's version)"
#endif

using quorrin::TJGdata;
using quorrin::TJwwEntAttr;
using quorrin::TJwwEntText;

struct qr_doc {
  TJGdata jg;
  int encoding = QR_ENC_ANSI;
  int errcode = QR_OK;
  std::string errmsg;
  int32_t errline = 0;
  std::u16string notice;
  // Strings handed out, by (what, index); dropped whenever the document changes.
  std::map<std::pair<int, int32_t>, std::string> strings;
  std::string output;  // the last qr_write_buffer
};

namespace {

// Kinds of the order list (TJwwEntNo::yn) as the C interface names them.
int KindOf(int32_t yn) {
  switch (yn) {
    case 1: return QR_LINE;
    case 2: return QR_CIRCLE;
    case 3: return QR_ARC;
    case 4: return QR_TEXT;
    case 5: return QR_POINT;
    case 6: return QR_MARK;
    case 7: return QR_DIMENSION;
    case 8: return QR_BLOCK;
    case 9: case 10: case 11: return QR_SOLID;
    case 12: case 13: case 14: case 15: return QR_SOLID_ARC;
    default: return QR_NONE;
  }
}

int Fail(qr_doc* doc, int code, std::string message, int32_t line = 0) {
  if (doc != nullptr) {
    doc->errcode = code;
    doc->errmsg = std::move(message);
    doc->errline = line;
  }
  return code;
}

int Succeed(qr_doc* doc) {
  doc->errcode = QR_OK;
  doc->errmsg.clear();
  doc->errline = 0;
  return QR_OK;
}

// Records a failure without letting a second failure (no memory for the message) escape.
int FailQuietly(qr_doc* doc, int code, const char* message) noexcept {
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
void Changed(qr_doc* doc) {
  doc->strings.clear();
  doc->output.clear();
  doc->output.shrink_to_fit();
}

// Entity i's order-list entry, checked: nullptr (and the handle's error set) for an index outside
// the list or a kind other than want (QR_NONE accepts any stored kind).
const quorrin::TJwwEntNo* Entry(qr_doc* doc, int32_t i, int want, int& rc) {
  if (i < 0 || i >= doc->jg.EntN) {
    rc = Fail(doc, QR_RANGE, "entity index " + std::to_string(i) + " is outside 0.." + std::to_string(doc->jg.EntN - 1));
    return nullptr;
  }
  const quorrin::TJwwEntNo& e = doc->jg.EntNo[static_cast<std::size_t>(i)];
  const int kind = KindOf(e.yn);
  if (kind == QR_NONE || (want != QR_NONE && kind != want)) {
    rc = Fail(doc, QR_MISUSE, "entity " + std::to_string(i) + " is of kind " + std::to_string(kind) +
                                  (want == QR_NONE ? std::string(" (deleted)") : ", not " + std::to_string(want)));
    return nullptr;
  }
  rc = QR_OK;
  return &e;
}

template <class T>
T& At(std::vector<T>& v, int32_t no) { return v[static_cast<std::size_t>(no)]; }

qr_attr ToC(const TJwwEntAttr& a) { return {a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr, a.IPNo}; }
TJwwEntAttr FromC(const qr_attr& a) {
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

qr_line ToC(const quorrin::TJwwEntLine& l) { return {ToC(l.att), l.CrvNo, l.x1, l.y1, l.x2, l.y2}; }
void FromC(const qr_line& c, quorrin::TJwwEntLine& l) {
  l.att = FromC(c.attr);
  l.CrvNo = c.curve_no;
  l.x1 = c.x1, l.y1 = c.y1, l.x2 = c.x2, l.y2 = c.y2;
}

qr_text ToC(const TJwwEntText& t) {
  return {ToC(t.att), t.no, t.cc, t.cn, t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2};
}
void FromC(const qr_text& c, TJwwEntText& t) {
  t.att = FromC(c.attr);
  t.no = c.kind;
  t.cc = c.code;
  t.cn = c.style;
  t.mw = c.width, t.mh = c.height, t.md = c.spacing;
  t.x1 = c.x, t.y1 = c.y, t.x2 = c.dx, t.y2 = c.dy;
}

// The text record behind entity i: a text's own, or a dimension's text.
TJwwEntText* TextOf(qr_doc* doc, int32_t i, int& rc) {
  const quorrin::TJwwEntNo* e = Entry(doc, i, QR_NONE, rc);
  if (e == nullptr) return nullptr;
  if (e->yn == 4) return &At(doc->jg.EntText, e->no);
  if (e->yn == 7) return &At(doc->jg.EntDim, e->no).txt;
  rc = Fail(doc, QR_MISUSE, "entity " + std::to_string(i) + " is neither a text nor a dimension");
  return nullptr;
}

quorrin::SpanRule RuleOf(int rule) {
  return rule == QR_SPAN_HOST ? quorrin::SpanRule::HostWhereItDiffers : quorrin::SpanRule::Model;
}

bool BadRule(int rule) { return rule != QR_SPAN_MODEL && rule != QR_SPAN_HOST; }

const char* Hand(qr_doc* doc, int what, int32_t i, std::string s) {
  return (doc->strings[{what, i}] = std::move(s)).c_str();
}

bool BadIndex(int32_t v, int32_t lo, int32_t hi) { return v < lo || v > hi; }

// A number the file cannot hold: the writer would write it as 0, so a change that gives one is refused.
bool AnyNotFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return true;
  return false;
}

int NotFinite(qr_doc* doc) { return Fail(doc, QR_INVALID, "a number is not finite (infinite or NaN)"); }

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

qr_doc* NewDoc() { return new (std::nothrow) qr_doc; }

// ---- Writing ---------------------------------------------------------------------------------

quorrin::platform::SaveEncoding EncodingFor(const qr_doc* doc, int flags) {
  if (flags & QR_WRITE_UTF8) return quorrin::platform::SaveEncoding::Utf8Bom;
  if (flags & QR_WRITE_UTF8_NOBOM) return quorrin::platform::SaveEncoding::Utf8NoBom;
  if (flags & QR_WRITE_ANSI) return quorrin::platform::SaveEncoding::Ansi;
  return quorrin::AnswerEncoding(doc->jg);
}

// Emits what the host reads back into the command buffer: "hd" and the selection, protected entities
// left out (EmitFlippedSelection, as quorrin-flip), the order list restored afterwards so the
// document stays as it was. While a drain lives the buffer is handed on as it fills.
void Emit(qr_doc* doc) {
  TJGdata& jg = doc->jg;
  const std::vector<quorrin::TJwwEntNo> order(jg.EntNo.begin(), jg.EntNo.begin() + jg.EntN);
  jg.S_Init();
  jg.t_MemN = 0;
  try {
    quorrin::EmitFlippedSelection(jg);
  } catch (...) {
    std::copy(order.begin(), order.end(), jg.EntNo.begin());
    throw;
  }
  std::copy(order.begin(), order.end(), jg.EntNo.begin());
}

// The bytes of every line the host reads back, handed to put piece by piece; the same pieces
// quorrin-flip's writer makes ("hq" for an empty output, the notice last).
bool Produce(qr_doc* doc, quorrin::platform::SaveEncoding enc, const quorrin::platform::PieceWriter& put,
             bool& unrepresentable) {
  TJGdata& jg = doc->jg;
  quorrin::platform::LineEncoder encoder(enc, put);
  int64_t lines = 0;
  const auto take = [&](const TJGdata& d) {
    lines += d.t_MemN;
    encoder.Add(d.t_Mem.View(static_cast<std::size_t>(d.t_MemN)));
  };
  {
    quorrin::OutputDrain drain(jg, take);
    Emit(doc);
  }
  take(jg);
  jg.t_MemN = 0;
  const auto addOne = [&](const std::string& text) {
    const std::uint64_t start[] = {0};
    const std::uint32_t length[] = {static_cast<std::uint32_t>(text.size())};
    encoder.Add({text.data(), start, length, 1, false});
  };
  if (lines == 0) addOne("hq");
  if (!doc->notice.empty()) addOne(quorrin::platform::ToUtf8(u"h#" + doc->notice));
  const bool ok = encoder.Finish();
  unrepresentable = encoder.Unrepresentable();
  return ok;
}

// After an encoding failure: the first output line CP932 cannot hold, 1-based (0 when none is found).
int32_t FirstUnrepresentableLine(qr_doc* doc) {
  TJGdata& jg = doc->jg;
  Emit(doc);
  int32_t found = 0;
  std::string scratch;
  for (int32_t k = 0; k < jg.t_MemN && found == 0; ++k) {
    if (!quorrin::platform::Utf16ToAnsi(jg.t_Mem[static_cast<std::size_t>(k)], scratch)) found = k + 1;
  }
  if (found == 0 && !doc->notice.empty() && !quorrin::platform::Utf16ToAnsi(u"h#" + doc->notice, scratch))
    found = jg.t_MemN + 1;
  jg.t_MemN = 0;
  return found;
}

int WriteFailed(qr_doc* doc, bool unrepresentable, const std::string& where) {
  if (unrepresentable) {
    const int32_t line = FirstUnrepresentableLine(doc);
    return Fail(doc, QR_ENCODING,
                "line " + std::to_string(line) + " of the output holds a character that has no form in the ANSI " +
                    "code page (CP932); nothing was written",
                line);
  }
  return Fail(doc, QR_IOERR, "cannot write " + where);
}

bool WriteBytesTo(const char* path, const std::string& bytes) {
  return quorrin::platform::WriteFileAtomically(quorrin::platform::FromUtf8(path), bytes);
}

// Runs an adder of TJGdata; QR_INVALID when it stored nothing (the host would not draw the entity).
template <class Add>
int Added(qr_doc* doc, int32_t* index, Add add) {
  return Guard(doc, [&] {
    Changed(doc);
    const int32_t before = doc->jg.EntN;
    add();
    if (doc->jg.EntN == before) return Fail(doc, QR_INVALID, "the entity is degenerate (the host would not draw it)");
    if (index != nullptr) *index = doc->jg.EntN - 1;
    return Succeed(doc);
  });
}

}  // namespace

extern "C" {

const char* qr_libversion(void) { return QUORRIN_VERSION; }

int32_t qr_libversion_number(void) {
  return QUORRIN_VERSION_MAJOR * 1000000 + QUORRIN_VERSION_MINOR * 1000 + QUORRIN_VERSION_PATCH;
}

int32_t qr_interface_version(void) { return QR_INTERFACE_VERSION; }

// ---- Documents ----------------------------------------------------------------------------------

int qr_open_file(const char* path, qr_doc** out) {
  if (out == nullptr) return QR_MISUSE;
  qr_doc* doc = *out = NewDoc();
  if (doc == nullptr) return QR_NOMEM;
  if (path == nullptr) return Fail(doc, QR_MISUSE, "no file name");
  return Guard(doc, [&] {
    const std::u16string name = quorrin::platform::FromUtf8(path);
    if (!quorrin::platform::IsRegularFile(name)) return Fail(doc, QR_IOERR, std::string("cannot read '") + path + "': no such file");
    quorrin::ExchangeReader reader(doc->jg);
    auto used = quorrin::platform::TextEncoding::Ansi;
    quorrin::NoteFileEncoding(doc->jg, used);
    if (!quorrin::platform::ForEachFileLine(name, used, [&](std::u16string_view line) { reader.Line(line); })) {
      const auto rgb = doc->jg.RGB;
      doc->jg.DataInit();
      doc->jg.RGB = rgb;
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
  return Guard(doc, [&] {
    const std::string_view bytes(static_cast<const char*>(data), data == nullptr ? 0 : size);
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

// ---- Header -------------------------------------------------------------------------------------

int qr_header_get(qr_doc* doc, qr_header* out) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (out == nullptr) return Fail(doc, QR_MISUSE, "no header to fill");
    const TJGdata& jg = doc->jg;
    *out = qr_header{};
    out->bz = jg.Zusun ? 1 : 0;
    out->utf8 = !jg.MojiCode ? 0 : jg.MojiBom ? QR_UTF8_BOM : QR_UTF8_NOBOM;
    out->axis_angle = jg.Jikukaku;
    for (int k = 0; k < 16; ++k) out->scales[k] = jg.LGrpScale[static_cast<std::size_t>(k)];
    out->paper_width = jg.ZumenXsize;
    out->paper_height = jg.ZumenYsize;
    out->area[0] = jg.AreaX1, out->area[1] = jg.AreaY1, out->area[2] = jg.AreaX2, out->area[3] = jg.AreaY2;
    out->group = jg.CurLGrp, out->layer = jg.CurLay, out->color = jg.CurCol;
    out->line_type = jg.CurLtp, out->width = jg.CurWid, out->text_style = jg.CurMjs;
    out->indicated_points = jg.IPointN;
    return Succeed(doc);
  });
}

const char* qr_drawing_file(qr_doc* doc) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    r = Hand(doc, 10, 0, quorrin::platform::ToUtf8(doc->jg.ZumenFile));
    return Succeed(doc);
  });
  return r;
}

int qr_text_style_get(qr_doc* doc, int32_t n, qr_text_style* out) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (out == nullptr) return Fail(doc, QR_MISUSE, "no style to fill");
    if (BadIndex(n, 1, 10)) return Fail(doc, QR_RANGE, "text style " + std::to_string(n) + " is outside 1..10");
    const quorrin::TJwwMojisyu& m = doc->jg.Mojisyu[static_cast<std::size_t>(n)];
    *out = {m.MjsW, m.MjsH, m.MjsD, m.MjsC};
    return Succeed(doc);
  });
}

int qr_indicated_point_get(qr_doc* doc, int32_t n, qr_indicated_point* out) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (out == nullptr) return Fail(doc, QR_MISUSE, "no point to fill");
    if (BadIndex(n, 1, 99) || static_cast<std::size_t>(n) >= doc->jg.IPoints.size())
      return Fail(doc, QR_RANGE, "indicated point " + std::to_string(n) + " is outside 1..99");
    const quorrin::TJwwIndPoint& p = doc->jg.IPoints[static_cast<std::size_t>(n)];
    *out = {p.flg ? 1 : 0, p.sta, p.x, p.y};
    return Succeed(doc);
  });
}

int qr_layer_state(qr_doc* doc, int32_t group, int32_t layer, int32_t* state) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (state == nullptr) return Fail(doc, QR_MISUSE, "no state to fill");
    if (BadIndex(group, 0, 15) || layer > 15) return Fail(doc, QR_RANGE, "layer group or layer outside 0..15");
    *state = layer < 0 ? doc->jg.LGrpStat[static_cast<std::size_t>(group)]
                       : doc->jg.LayStat[static_cast<std::size_t>(group * 16 + layer)];
    return Succeed(doc);
  });
}

const char* qr_layer_name(qr_doc* doc, int32_t group, int32_t layer) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    if (BadIndex(group, 0, 15) || layer > 15) return Fail(doc, QR_RANGE, "layer group or layer outside 0..15");
    const std::u16string& name = layer < 0 ? doc->jg.LGrpName[static_cast<std::size_t>(group)]
                                           : doc->jg.LayName[static_cast<std::size_t>(group * 16 + layer)];
    r = Hand(doc, 11, group * 17 + layer + 1, quorrin::platform::ToUtf8(name));
    return Succeed(doc);
  });
  return r;
}

int32_t qr_layer_protected(qr_doc* doc, int32_t group, int32_t layer) {
  if (doc == nullptr || BadIndex(group, 0, 15) || BadIndex(layer, 0, 15)) return 0;
  TJwwEntAttr at;
  at.LGrp = group;
  at.Lay = layer;
  return quorrin::IsProtected(doc->jg, at) ? 1 : 0;
}

// ---- Entities -----------------------------------------------------------------------------------

int32_t qr_entity_count(qr_doc* doc) { return doc == nullptr ? 0 : doc->jg.EntN; }

int qr_entity_kind(qr_doc* doc, int32_t i) {
  if (doc == nullptr || i < 0 || i >= doc->jg.EntN) return -1;
  return KindOf(doc->jg.EntNo[static_cast<std::size_t>(i)].yn);
}

int qr_entity_kinds(qr_doc* doc, int32_t first, int32_t count, uint8_t* kinds) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    const int32_t n = doc->jg.EntN;
    if (first < 0 || count < 0 || count > n - first)
      return Fail(doc, QR_RANGE, "entities " + std::to_string(first) + ".." + std::to_string(int64_t{first} + count - 1) +
                                     " are not all inside 0.." + std::to_string(n - 1));
    if (kinds == nullptr && count > 0) return Fail(doc, QR_MISUSE, "null pointer");
    for (int32_t k = 0; k < count; ++k)
      kinds[k] = static_cast<uint8_t>(KindOf(doc->jg.EntNo[static_cast<std::size_t>(first + k)].yn));
    return Succeed(doc);
  });
}

int qr_attr_get(qr_doc* doc, int32_t i, qr_attr* out) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (out == nullptr) return Fail(doc, QR_MISUSE, "no attributes to fill");
    int rc;
    if (Entry(doc, i, QR_NONE, rc) == nullptr) return rc;
    *out = ToC(*doc->jg.EntryAttr(i));
    return Succeed(doc);
  });
}

// Getters and setters share their checks (the handle, the pointer, the index and the kind) and run
// inside Guard, which QR_END closes.
#define QR_ACCESS(kindConst, ptr)                                        \
  if (doc == nullptr) return QR_MISUSE;                                  \
  if ((ptr) == nullptr) return Fail(doc, QR_MISUSE, "null pointer");     \
  return Guard(doc, [&]() -> int {                                       \
    int rc;                                                              \
    const quorrin::TJwwEntNo* e = Entry(doc, i, kindConst, rc);          \
    if (e == nullptr) return rc;                                         \
    TJGdata& jg = doc->jg;                                               \
    (void)jg;
#define QR_END });

int qr_line_get(qr_doc* doc, int32_t i, qr_line* out) {
  QR_ACCESS(QR_LINE, out)
  *out = ToC(At(jg.EntLine, e->no));
  return Succeed(doc);
  QR_END
}

int qr_circle_get(qr_doc* doc, int32_t i, qr_circle* out) {
  QR_ACCESS(QR_CIRCLE, out)
  const auto& c = At(jg.EntCirc, e->no);
  *out = {ToC(c.att), c.cx, c.cy, c.cr};
  return Succeed(doc);
  QR_END
}

int qr_arc_get(qr_doc* doc, int32_t i, qr_arc* out) {
  QR_ACCESS(QR_ARC, out)
  const auto& a = At(jg.EntArc, e->no);
  *out = {ToC(a.att), a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka};
  return Succeed(doc);
  QR_END
}

int qr_point_get(qr_doc* doc, int32_t i, qr_point* out) {
  QR_ACCESS(QR_POINT, out)
  const auto& p = At(jg.EntPnt, e->no);
  *out = {ToC(p.att), p.px, p.py};
  return Succeed(doc);
  QR_END
}

int qr_mark_get(qr_doc* doc, int32_t i, qr_mark* out) {
  QR_ACCESS(QR_MARK, out)
  const auto& m = At(jg.EntMark, e->no);
  *out = {ToC(m.att), m.px, m.py, m.bai, m.ang, m.cod};
  return Succeed(doc);
  QR_END
}

int qr_solid_get(qr_doc* doc, int32_t i, qr_solid* out) {
  QR_ACCESS(QR_SOLID, out)
  *out = qr_solid{};
  if (e->yn == 9) {
    const auto& s = At(jg.EntSld2, e->no);
    *out = {ToC(s.att), 2, s.Color, {s.x1, s.x2, 0, 0}, {s.y1, s.y2, 0, 0}};
  } else if (e->yn == 10) {
    const auto& s = At(jg.EntSld3, e->no);
    *out = {ToC(s.att), 3, s.Color, {s.x1, s.x2, s.x3, 0}, {s.y1, s.y2, s.y3, 0}};
  } else {
    const auto& s = At(jg.EntSld4, e->no);
    *out = {ToC(s.att), 4, s.Color, {s.x1, s.x2, s.x3, s.x4}, {s.y1, s.y2, s.y3, s.y4}};
  }
  return Succeed(doc);
  QR_END
}

int qr_solid_arc_get(qr_doc* doc, int32_t i, qr_solid_arc* out) {
  QR_ACCESS(QR_SOLID_ARC, out)
  if (e->yn == 12 || e->yn == 13) {
    const auto& s = At(e->yn == 12 ? jg.EntSldC : jg.EntSldE, e->no);
    *out = {ToC(s.att), e->yn - 12, s.Color, s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.fl, 0};
  } else {
    const auto& s = At(e->yn == 14 ? jg.EntSldO : jg.EntSldG, e->no);
    *out = {ToC(s.att), e->yn - 12, s.Color, s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, 0, s.ri};
  }
  return Succeed(doc);
  QR_END
}

int qr_block_get(qr_doc* doc, int32_t i, qr_block* out) {
  QR_ACCESS(QR_BLOCK, out)
  const auto& b = At(jg.EntBlk, e->no);
  *out = {ToC(b.att), b.px, b.py};
  return Succeed(doc);
  QR_END
}

int qr_text_get(qr_doc* doc, int32_t i, qr_text* out) {
  QR_ACCESS(QR_TEXT, out)
  *out = ToC(At(jg.EntText, e->no));
  return Succeed(doc);
  QR_END
}

int qr_dimension_get(qr_doc* doc, int32_t i, qr_dimension* out) {
  QR_ACCESS(QR_DIMENSION, out)
  const auto& d = At(jg.EntDim, e->no);
  *out = {ToC(d.att), ToC(d.lin), ToC(d.txt)};
  return Succeed(doc);
  QR_END
}

const char* qr_text_string(qr_doc* doc, int32_t i) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    int rc;
    const TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    r = Hand(doc, 1, i, quorrin::platform::ToUtf8(t->st));
    return Succeed(doc);
  });
  return r;
}

const char* qr_text_font(qr_doc* doc, int32_t i) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    int rc;
    const TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    r = Hand(doc, 2, i, quorrin::platform::ToUtf8(t->fo));
    return Succeed(doc);
  });
  return r;
}

const char* qr_block_name(qr_doc* doc, int32_t i) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    int rc;
    const quorrin::TJwwEntNo* e = Entry(doc, i, QR_BLOCK, rc);
    if (e == nullptr) return rc;
    r = Hand(doc, 3, i, quorrin::platform::ToUtf8(At(doc->jg.EntBlk, e->no).nam));
    return Succeed(doc);
  });
  return r;
}

int qr_text_bytes(qr_doc* doc, int32_t i, const char** bytes, size_t* size) {
  if (doc == nullptr) return QR_MISUSE;
  if (bytes == nullptr || size == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  return Guard(doc, [&] {
    int rc;
    const TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    std::string out;
    if (doc->jg.MojiCode) {
      out = quorrin::platform::ToUtf8(t->st);
    } else if (!quorrin::platform::Utf16ToAnsi(t->st, out)) {
      return Fail(doc, QR_ENCODING, "the string of entity " + std::to_string(i) + " has no form in CP932");
    }
    std::string& kept = doc->strings[{4, i}] = std::move(out);
    *bytes = kept.data();
    *size = kept.size();
    return Succeed(doc);
  });
}

int qr_attr_set(qr_doc* doc, int32_t i, const qr_attr* in) {
  QR_ACCESS(QR_NONE, in)
  Changed(doc);
  const TJwwEntAttr at = FromC(*in);
  // EntryAttr hands out a const view; the record itself is the caller's to change.
  auto* target = const_cast<TJwwEntAttr*>(doc->jg.EntryAttr(i));
  *target = at;
  if (e->yn == 7) {
    // A dimension writes its colour, line type and width from its line part, its style from its text.
    auto& d = At(doc->jg.EntDim, e->no);
    d.lin.att = at;
    d.txt.att = at;
  }
  return Succeed(doc);
  QR_END
}

int qr_line_set(qr_doc* doc, int32_t i, const qr_line* in) {
  QR_ACCESS(QR_LINE, in)
  if (AnyNotFinite({in->x1, in->y1, in->x2, in->y2})) return NotFinite(doc);
  Changed(doc);
  FromC(*in, At(jg.EntLine, e->no));
  return Succeed(doc);
  QR_END
}

int qr_circle_set(qr_doc* doc, int32_t i, const qr_circle* in) {
  QR_ACCESS(QR_CIRCLE, in)
  if (AnyNotFinite({in->cx, in->cy, in->r})) return NotFinite(doc);
  Changed(doc);
  auto& c = At(jg.EntCirc, e->no);
  c.att = FromC(in->attr);
  c.cx = in->cx, c.cy = in->cy, c.cr = in->r;
  return Succeed(doc);
  QR_END
}

int qr_arc_set(qr_doc* doc, int32_t i, const qr_arc* in) {
  QR_ACCESS(QR_ARC, in)
  if (AnyNotFinite({in->cx, in->cy, in->r, in->start, in->end, in->flatness, in->tilt})) return NotFinite(doc);
  Changed(doc);
  auto& a = At(jg.EntArc, e->no);
  a.att = FromC(in->attr);
  a.cx = in->cx, a.cy = in->cy, a.cr = in->r, a.sa = in->start, a.ea = in->end, a.he = in->flatness, a.ka = in->tilt;
  return Succeed(doc);
  QR_END
}

int qr_point_set(qr_doc* doc, int32_t i, const qr_point* in) {
  QR_ACCESS(QR_POINT, in)
  if (AnyNotFinite({in->x, in->y})) return NotFinite(doc);
  Changed(doc);
  auto& p = At(jg.EntPnt, e->no);
  p.att = FromC(in->attr);
  p.px = in->x, p.py = in->y;
  return Succeed(doc);
  QR_END
}

int qr_mark_set(qr_doc* doc, int32_t i, const qr_mark* in) {
  QR_ACCESS(QR_MARK, in)
  if (AnyNotFinite({in->x, in->y, in->size, in->angle})) return NotFinite(doc);
  Changed(doc);
  auto& m = At(jg.EntMark, e->no);
  m.att = FromC(in->attr);
  m.px = in->x, m.py = in->y, m.bai = in->size, m.ang = in->angle, m.cod = in->code;
  return Succeed(doc);
  QR_END
}

int qr_text_set(qr_doc* doc, int32_t i, const qr_text* in) {
  QR_ACCESS(QR_TEXT, in)
  if (AnyNotFinite({in->width, in->height, in->spacing, in->x, in->y, in->dx, in->dy})) return NotFinite(doc);
  if (BadIndex(in->kind, 0, 9)) return Fail(doc, QR_RANGE, "text kind " + std::to_string(in->kind) + " is outside 0..9");
  Changed(doc);
  FromC(*in, At(jg.EntText, e->no));
  return Succeed(doc);
  QR_END
}

int qr_text_set_string(qr_doc* doc, int32_t i, const char* utf8) {
  if (doc == nullptr) return QR_MISUSE;
  if (utf8 == nullptr) return Fail(doc, QR_MISUSE, "null string");
  return Guard(doc, [&] {
    int rc;
    TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    Changed(doc);
    t->st = quorrin::platform::FromUtf8(utf8);
    return Succeed(doc);
  });
}

int qr_text_set_font(qr_doc* doc, int32_t i, const char* utf8) {
  if (doc == nullptr) return QR_MISUSE;
  if (utf8 == nullptr) return Fail(doc, QR_MISUSE, "null string");
  return Guard(doc, [&] {
    int rc;
    TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    Changed(doc);
    t->fo = quorrin::platform::FromUtf8(utf8);
    return Succeed(doc);
  });
}

int qr_entity_delete(qr_doc* doc, int32_t i) {
  QR_ACCESS(QR_NONE, doc)
  Changed(doc);
  jg.EntNo[static_cast<std::size_t>(i)].yn = 0;
  return Succeed(doc);
  QR_END
}

int32_t qr_entity_protected(qr_doc* doc, int32_t i) {
  if (doc == nullptr || i < 0 || i >= doc->jg.EntN) return 0;
  const TJwwEntAttr* at = doc->jg.EntryAttr(i);
  return at != nullptr && quorrin::IsProtected(doc->jg, *at) ? 1 : 0;
}

// ---- The text box and base points ---------------------------------------------------------------

int qr_text_box(qr_doc* doc, int32_t i, int rule, double corners[8]) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (corners == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
    if (BadRule(rule)) return Fail(doc, QR_RANGE, "span rule " + std::to_string(rule) + " is neither 0 nor 1");
    int rc;
    const TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    double xs[4], ys[4];
    quorrin::TextBoxCorners(*t, quorrin::TextBoxOf(doc->jg, *t, RuleOf(rule)), xs, ys);
    for (int k = 0; k < 4; ++k) corners[2 * k] = xs[k], corners[2 * k + 1] = ys[k];
    return Succeed(doc);
  });
}

int qr_text_set_base_point(qr_doc* doc, int32_t i, int32_t code, int rule) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (BadIndex(code, 0, 8)) return Fail(doc, QR_RANGE, "base-point code " + std::to_string(code) + " is outside 0..8");
    if (BadRule(rule)) return Fail(doc, QR_RANGE, "span rule " + std::to_string(rule) + " is neither 0 nor 1");
    int rc;
    const quorrin::TJwwEntNo* e = Entry(doc, i, QR_TEXT, rc);
    if (e == nullptr) return rc;
    TJwwEntText& t = At(doc->jg.EntText, e->no);
    if (quorrin::IsProtected(doc->jg, t.att))
      return Fail(doc, QR_PROTECTED, "text " + std::to_string(i) + " lies on a protected layer group or layer");
    Changed(doc);
    if (t.cc != code) quorrin::MoveTextBasePoint(t, code, quorrin::TextBoxOf(doc->jg, t, RuleOf(rule)));
    return Succeed(doc);
  });
}

int qr_flip_all(qr_doc* doc, int flip_type, int rule, int32_t* changed) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (BadIndex(flip_type, 0, 2)) return Fail(doc, QR_RANGE, "flip type " + std::to_string(flip_type) + " is outside 0..2");
    if (BadRule(rule)) return Fail(doc, QR_RANGE, "span rule " + std::to_string(rule) + " is neither 0 nor 1");
    Changed(doc);
    const int32_t n = quorrin::FlipAllTexts(doc->jg, flip_type, RuleOf(rule));
    if (changed != nullptr) *changed = n;
    return Succeed(doc);
  });
}

int qr_set_all(qr_doc* doc, int32_t code, int rule, int32_t* changed) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (BadIndex(code, 0, 8)) return Fail(doc, QR_RANGE, "base-point code " + std::to_string(code) + " is outside 0..8");
    if (BadRule(rule)) return Fail(doc, QR_RANGE, "span rule " + std::to_string(rule) + " is neither 0 nor 1");
    Changed(doc);
    const int32_t n = quorrin::SetAllTexts(doc->jg, code, RuleOf(rule));
    if (changed != nullptr) *changed = n;
    return Succeed(doc);
  });
}

int32_t qr_mirrored_count(qr_doc* doc) { return doc == nullptr ? 0 : quorrin::MirroredTextCount(doc->jg); }

// ---- Adding entities ----------------------------------------------------------------------------


int qr_add_line(qr_doc* doc, const qr_line* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->x1, in->y1, in->x2, in->y2})) return NotFinite(doc);
  return Added(doc, index, [&] {
    doc->jg.A_Line(FromC(in->attr), in->x1, in->y1, in->x2, in->y2);
    if (doc->jg.EntN > 0 && doc->jg.EntNo[static_cast<std::size_t>(doc->jg.EntN - 1)].yn == 1)
      doc->jg.EntLine[static_cast<std::size_t>(doc->jg.EntLineN - 1)].CrvNo = in->curve_no;
  });
}

int qr_add_circle(qr_doc* doc, const qr_circle* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->cx, in->cy, in->r})) return NotFinite(doc);
  return Added(doc, index, [&] { doc->jg.A_Circle(FromC(in->attr), in->cx, in->cy, in->r); });
}

int qr_add_arc(qr_doc* doc, const qr_arc* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->cx, in->cy, in->r, in->start, in->end, in->flatness, in->tilt})) return NotFinite(doc);
  return Added(doc, index, [&] {
    doc->jg.A_Arc(FromC(in->attr), in->cx, in->cy, in->r, in->start, in->end, in->flatness, in->tilt);
  });
}

int qr_add_point(qr_doc* doc, const qr_point* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->x, in->y})) return NotFinite(doc);
  return Added(doc, index, [&] { doc->jg.A_Ten(FromC(in->attr), in->x, in->y); });
}

int qr_add_mark(qr_doc* doc, const qr_mark* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->x, in->y, in->size, in->angle})) return NotFinite(doc);
  return Added(doc, index, [&] { doc->jg.A_Mark(FromC(in->attr), in->x, in->y, in->size, in->angle, in->code); });
}

int qr_add_solid(qr_doc* doc, const qr_solid* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  const int rc = Guard(doc, [&] {
    if (BadIndex(in->points, 2, 4)) return Fail(doc, QR_RANGE, "a solid has 2, 3 or 4 points");
    for (int32_t k = 0; k < in->points; ++k)
      if (AnyNotFinite({in->x[k], in->y[k]})) return NotFinite(doc);
    return QR_OK;
  });
  if (rc != QR_OK) return rc;
  return Added(doc, index, [&] {
    TJGdata& jg = doc->jg;
    const TJwwEntAttr at = FromC(in->attr);
    const double* x = in->x;
    const double* y = in->y;
    const int32_t before = jg.EntN;
    if (in->points == 2) jg.A_Solid2(at, x[0], y[0], x[1], y[1]);
    if (in->points == 3) jg.A_Solid3(at, x[0], y[0], x[1], y[1], x[2], y[2]);
    if (in->points == 4) jg.A_Solid4(at, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    if (jg.EntN == before) return;
    const quorrin::TJwwEntNo& e = jg.EntNo[static_cast<std::size_t>(jg.EntN - 1)];
    if (e.yn == 9) At(jg.EntSld2, e.no).Color = in->color;
    if (e.yn == 10) At(jg.EntSld3, e.no).Color = in->color;
    if (e.yn == 11) At(jg.EntSld4, e.no).Color = in->color;
  });
}

int qr_add_text(qr_doc* doc, const qr_text* in, const char* font, const char* string, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr || string == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  const int rc = Guard(doc, [&] {
    if (AnyNotFinite({in->width, in->height, in->spacing, in->x, in->y, in->dx, in->dy})) return NotFinite(doc);
    if (BadIndex(in->kind, 0, 9)) return Fail(doc, QR_RANGE, "text kind " + std::to_string(in->kind) + " is outside 0..9");
    if (BadIndex(in->code, 0, 8))
      return Fail(doc, QR_RANGE, "base-point code " + std::to_string(in->code) + " is outside 0..8");
    return QR_OK;
  });
  if (rc != QR_OK) return rc;
  return Added(doc, index, [&] {
    TJGdata& jg = doc->jg;
    const int32_t before = jg.EntTextN;
    jg.A_Text(FromC(in->attr), in->kind, in->x, in->y, in->dx, in->dy, quorrin::platform::FromUtf8(string));
    if (jg.EntTextN == before) return;
    TJwwEntText& t = At(jg.EntText, jg.EntTextN - 1);
    FromC(*in, t);
    t.fo = font != nullptr ? quorrin::platform::FromUtf8(font) : std::u16string(u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  });
}

// ---- Writing back -------------------------------------------------------------------------------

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
    Changed(doc);
    bool unrepresentable = false;
    const auto enc = EncodingFor(doc, flags);
    const bool ok = quorrin::platform::WriteFileAtomically(
        quorrin::platform::FromUtf8(path),
        [&](const quorrin::platform::PieceWriter& put) { return Produce(doc, enc, put, unrepresentable); });
    doc->jg.t_MemN = 0;
    if (!ok) return WriteFailed(doc, unrepresentable, std::string("'") + path + "'");
    return Succeed(doc);
  });
}

int qr_write_buffer(qr_doc* doc, int flags, const char** data, size_t* size) {
  if (doc == nullptr) return QR_MISUSE;
  if (data == nullptr || size == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  return Guard(doc, [&] {
    Changed(doc);
    bool unrepresentable = false;
    std::string bytes;
    const bool ok = Produce(doc, EncodingFor(doc, flags),
                            [&bytes](std::string_view piece) {
                              bytes.append(piece);
                              return true;
                            },
                            unrepresentable);
    if (!ok) return WriteFailed(doc, unrepresentable, "the buffer");
    doc->output = std::move(bytes);
    *data = doc->output.data();
    *size = doc->output.size();
    return Succeed(doc);
  });
}

int qr_write_error(const char* path, const char* utf8, int encoding) {
  if (path == nullptr || utf8 == nullptr) return QR_MISUSE;
  if (encoding != QR_ENC_UTF8 && encoding != QR_ENC_UTF8_NOBOM && encoding != QR_ENC_ANSI) return QR_RANGE;
  try {
    const auto enc = encoding == QR_ENC_UTF8         ? quorrin::platform::SaveEncoding::Utf8Bom
                     : encoding == QR_ENC_UTF8_NOBOM ? quorrin::platform::SaveEncoding::Utf8NoBom
                                                     : quorrin::platform::SaveEncoding::Ansi;
    return WriteBytesTo(path, quorrin::HostErrorBytes(quorrin::platform::FromUtf8(utf8), enc)) ? QR_OK : QR_IOERR;
  } catch (const std::bad_alloc&) {
    return QR_NOMEM;
  } catch (...) {
    return QR_ERROR;
  }
}

int qr_write_quit(const char* path) {
  if (path == nullptr) return QR_MISUSE;
  try {
    return WriteBytesTo(path, "hq\r\n") ? QR_OK : QR_IOERR;
  } catch (const std::bad_alloc&) {
    return QR_NOMEM;
  } catch (...) {
    return QR_ERROR;
  }
}

}  // extern "C"
