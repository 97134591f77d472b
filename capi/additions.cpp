// The C interface: entities added to a document.
#include <string>

#include "capi/internal.h"
#include "platform/system.h"

using namespace quorrin::capi;
using quorrin::TJGdata;
using quorrin::TJwwEntAttr;
using quorrin::TJwwEntNo;
using quorrin::TJwwEntText;

namespace {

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

// The entry the last adder appended, when it appended one of kind.
const TJwwEntNo* Appended(const TJGdata& jg, int32_t before, quorrin::EntKind kind) {
  if (jg.EntN == before) return nullptr;
  const TJwwEntNo& e = jg.EntNo[static_cast<std::size_t>(jg.EntN - 1)];
  return e.yn == kind ? &e : nullptr;
}

}  // namespace

extern "C" {

int qr_add_line(qr_doc* doc, const qr_line* in, int32_t* index) {
  if (doc == nullptr) return QR_MISUSE;
  if (in == nullptr) return Fail(doc, QR_MISUSE, "null pointer");
  if (AnyNotFinite({in->x1, in->y1, in->x2, in->y2})) return NotFinite(doc);
  return Added(doc, index, [&] {
    TJGdata& jg = doc->jg;
    const int32_t before = jg.EntN;
    jg.A_Line(FromC(in->attr), in->x1, in->y1, in->x2, in->y2);
    if (const TJwwEntNo* e = Appended(jg, before, quorrin::kEntLine)) At(jg.EntLine, e->no).CrvNo = in->curve_no;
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
    // Coinciding corners may make a solid of fewer points.
    if (const TJwwEntNo* e = Appended(jg, before, quorrin::kEntSolid2)) At(jg.EntSld2, e->no).Color = in->color;
    if (const TJwwEntNo* e = Appended(jg, before, quorrin::kEntSolid3)) At(jg.EntSld3, e->no).Color = in->color;
    if (const TJwwEntNo* e = Appended(jg, before, quorrin::kEntSolid4)) At(jg.EntSld4, e->no).Color = in->color;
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
    const int32_t before = jg.EntN;
    jg.A_Text(FromC(in->attr), in->kind, in->x, in->y, in->dx, in->dy, quorrin::platform::FromUtf8(string));
    const TJwwEntNo* e = Appended(jg, before, quorrin::kEntText);
    if (e == nullptr) return;
    TJwwEntText& t = At(jg.EntText, e->no);
    FromC(*in, t);
    t.fo = font != nullptr ? quorrin::platform::FromUtf8(font) : std::u16string(u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  });
}

}  // extern "C"
