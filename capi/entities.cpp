// The C interface: entities read and replaced field by field, their strings, deletion and protection.
#include <string>

#include "capi/internal.h"
#include "flip/flip.h"
#include "platform/system.h"
#include "platform/textfile.h"

using namespace quorrin::capi;
using quorrin::TJGdata;
using quorrin::TJwwEntAttr;
using quorrin::TJwwEntNo;
using quorrin::TJwwEntText;

namespace {

// A string of a text or a dimension's text (string or font), kept on the handle; nullptr on failure.
template <class Field>
const char* TextField(qr_doc* doc, int32_t i, Handed what, Field field) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    int rc;
    const TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    r = Hand(doc, what, i, quorrin::platform::ToUtf8(field(*t)));
    return Succeed(doc);
  });
  return r;
}

// Replaces a string of a text or a dimension's text (string or font) with utf8.
template <class Field>
int SetTextField(qr_doc* doc, int32_t i, const char* utf8, Field field) {
  if (doc == nullptr) return QR_MISUSE;
  if (utf8 == nullptr) return Fail(doc, QR_MISUSE, "null string");
  return Guard(doc, [&] {
    int rc;
    TJwwEntText* t = TextOf(doc, i, rc);
    if (t == nullptr) return rc;
    Changed(doc);
    field(*t) = quorrin::platform::FromUtf8(utf8);
    return Succeed(doc);
  });
}

}  // namespace

extern "C" {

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
  if (out == nullptr) return Fail(doc, QR_MISUSE, "no attributes to fill");
  return Access(doc, i, QR_NONE, out, [&](const TJwwEntNo&, TJGdata& jg) {
    *out = ToC(*jg.EntryAttr(i));
    return Succeed(doc);
  });
}

int qr_line_get(qr_doc* doc, int32_t i, qr_line* out) {
  return Access(doc, i, QR_LINE, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    *out = ToC(At(jg.EntLine, e.no));
    return Succeed(doc);
  });
}

int qr_circle_get(qr_doc* doc, int32_t i, qr_circle* out) {
  return Access(doc, i, QR_CIRCLE, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& c = At(jg.EntCirc, e.no);
    *out = {ToC(c.att), c.cx, c.cy, c.cr};
    return Succeed(doc);
  });
}

int qr_arc_get(qr_doc* doc, int32_t i, qr_arc* out) {
  return Access(doc, i, QR_ARC, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& a = At(jg.EntArc, e.no);
    *out = {ToC(a.att), a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka};
    return Succeed(doc);
  });
}

int qr_point_get(qr_doc* doc, int32_t i, qr_point* out) {
  return Access(doc, i, QR_POINT, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& p = At(jg.EntPnt, e.no);
    *out = {ToC(p.att), p.px, p.py};
    return Succeed(doc);
  });
}

int qr_mark_get(qr_doc* doc, int32_t i, qr_mark* out) {
  return Access(doc, i, QR_MARK, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& m = At(jg.EntMark, e.no);
    *out = {ToC(m.att), m.px, m.py, m.bai, m.ang, m.cod};
    return Succeed(doc);
  });
}

int qr_solid_get(qr_doc* doc, int32_t i, qr_solid* out) {
  return Access(doc, i, QR_SOLID, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (e.yn == quorrin::kEntSolid2) {
      const auto& s = At(jg.EntSld2, e.no);
      *out = {ToC(s.att), 2, s.Color, {s.x1, s.x2, 0, 0}, {s.y1, s.y2, 0, 0}};
    } else if (e.yn == quorrin::kEntSolid3) {
      const auto& s = At(jg.EntSld3, e.no);
      *out = {ToC(s.att), 3, s.Color, {s.x1, s.x2, s.x3, 0}, {s.y1, s.y2, s.y3, 0}};
    } else {
      const auto& s = At(jg.EntSld4, e.no);
      *out = {ToC(s.att), 4, s.Color, {s.x1, s.x2, s.x3, s.x4}, {s.y1, s.y2, s.y3, s.y4}};
    }
    return Succeed(doc);
  });
}

int qr_solid_arc_get(qr_doc* doc, int32_t i, qr_solid_arc* out) {
  return Access(doc, i, QR_SOLID_ARC, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    // shape 0..3 follows the kinds "sc", "se", "so", "sg" in their order.
    const int32_t shape = e.yn - quorrin::kEntSolidC;
    if (e.yn == quorrin::kEntSolidC || e.yn == quorrin::kEntSolidE) {
      const auto& s = At(e.yn == quorrin::kEntSolidC ? jg.EntSldC : jg.EntSldE, e.no);
      *out = {ToC(s.att), shape, s.Color, s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, s.fl, 0};
    } else {
      const auto& s = At(e.yn == quorrin::kEntSolidO ? jg.EntSldO : jg.EntSldG, e.no);
      *out = {ToC(s.att), shape, s.Color, s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da, 0, s.ri};
    }
    return Succeed(doc);
  });
}

int qr_block_get(qr_doc* doc, int32_t i, qr_block* out) {
  return Access(doc, i, QR_BLOCK, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& b = At(jg.EntBlk, e.no);
    *out = {ToC(b.att), b.px, b.py};
    return Succeed(doc);
  });
}

int qr_text_get(qr_doc* doc, int32_t i, qr_text* out) {
  return Access(doc, i, QR_TEXT, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    *out = ToC(At(jg.EntText, e.no));
    return Succeed(doc);
  });
}

int qr_dimension_get(qr_doc* doc, int32_t i, qr_dimension* out) {
  return Access(doc, i, QR_DIMENSION, out, [&](const TJwwEntNo& e, TJGdata& jg) {
    const auto& d = At(jg.EntDim, e.no);
    *out = {ToC(d.att), ToC(d.lin), ToC(d.txt)};
    return Succeed(doc);
  });
}

const char* qr_text_string(qr_doc* doc, int32_t i) {
  return TextField(doc, i, Handed::TextString, [](const TJwwEntText& t) -> const std::u16string& { return t.st; });
}

const char* qr_text_font(qr_doc* doc, int32_t i) {
  return TextField(doc, i, Handed::TextFont, [](const TJwwEntText& t) -> const std::u16string& { return t.fo; });
}

const char* qr_block_name(qr_doc* doc, int32_t i) {
  if (doc == nullptr) return nullptr;
  const char* r = nullptr;
  Guard(doc, [&] {
    int rc;
    const TJwwEntNo* e = Entry(doc, i, QR_BLOCK, rc);
    if (e == nullptr) return rc;
    r = Hand(doc, Handed::BlockName, i, quorrin::platform::ToUtf8(At(doc->jg.EntBlk, e->no).nam));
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
    if (quorrin::SaveEncodingOf(doc->jg) != quorrin::platform::SaveEncoding::Ansi) {
      out = quorrin::platform::ToUtf8(t->st);
    } else if (!quorrin::platform::Utf16ToAnsi(t->st, out)) {
      return Fail(doc, QR_ENCODING, "the string of entity " + std::to_string(i) + " has no form in CP932");
    }
    std::string& kept = doc->strings[{Handed::TextBytes, i}] = std::move(out);
    *bytes = kept.data();
    *size = kept.size();
    return Succeed(doc);
  });
}

int qr_attr_set(qr_doc* doc, int32_t i, const qr_attr* in) {
  return Access(doc, i, QR_NONE, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    Changed(doc);
    const TJwwEntAttr at = FromC(*in);
    // EntryAttr hands out a const view; the record itself is the caller's to change.
    *const_cast<TJwwEntAttr*>(jg.EntryAttr(i)) = at;
    if (e.yn == quorrin::kEntDim) {
      // A dimension writes its colour, line type and width from its line part, its style from its text.
      auto& d = At(jg.EntDim, e.no);
      d.lin.att = at;
      d.txt.att = at;
    }
    return Succeed(doc);
  });
}

int qr_line_set(qr_doc* doc, int32_t i, const qr_line* in) {
  return Access(doc, i, QR_LINE, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->x1, in->y1, in->x2, in->y2})) return NotFinite(doc);
    Changed(doc);
    FromC(*in, At(jg.EntLine, e.no));
    return Succeed(doc);
  });
}

int qr_circle_set(qr_doc* doc, int32_t i, const qr_circle* in) {
  return Access(doc, i, QR_CIRCLE, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->cx, in->cy, in->r})) return NotFinite(doc);
    Changed(doc);
    auto& c = At(jg.EntCirc, e.no);
    c.att = FromC(in->attr);
    c.cx = in->cx, c.cy = in->cy, c.cr = in->r;
    return Succeed(doc);
  });
}

int qr_arc_set(qr_doc* doc, int32_t i, const qr_arc* in) {
  return Access(doc, i, QR_ARC, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->cx, in->cy, in->r, in->start, in->end, in->flatness, in->tilt})) return NotFinite(doc);
    Changed(doc);
    auto& a = At(jg.EntArc, e.no);
    a.att = FromC(in->attr);
    a.cx = in->cx, a.cy = in->cy, a.cr = in->r, a.sa = in->start, a.ea = in->end, a.he = in->flatness, a.ka = in->tilt;
    return Succeed(doc);
  });
}

int qr_point_set(qr_doc* doc, int32_t i, const qr_point* in) {
  return Access(doc, i, QR_POINT, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->x, in->y})) return NotFinite(doc);
    Changed(doc);
    auto& p = At(jg.EntPnt, e.no);
    p.att = FromC(in->attr);
    p.px = in->x, p.py = in->y;
    return Succeed(doc);
  });
}

int qr_mark_set(qr_doc* doc, int32_t i, const qr_mark* in) {
  return Access(doc, i, QR_MARK, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->x, in->y, in->size, in->angle})) return NotFinite(doc);
    Changed(doc);
    auto& m = At(jg.EntMark, e.no);
    m.att = FromC(in->attr);
    m.px = in->x, m.py = in->y, m.bai = in->size, m.ang = in->angle, m.cod = in->code;
    return Succeed(doc);
  });
}

int qr_text_set(qr_doc* doc, int32_t i, const qr_text* in) {
  return Access(doc, i, QR_TEXT, in, [&](const TJwwEntNo& e, TJGdata& jg) {
    if (AnyNotFinite({in->width, in->height, in->spacing, in->x, in->y, in->dx, in->dy})) return NotFinite(doc);
    if (BadIndex(in->kind, 0, 9))
      return Fail(doc, QR_RANGE, "text kind " + std::to_string(in->kind) + " is outside 0..9");
    Changed(doc);
    FromC(*in, At(jg.EntText, e.no));
    return Succeed(doc);
  });
}

int qr_text_set_string(qr_doc* doc, int32_t i, const char* utf8) {
  return SetTextField(doc, i, utf8, [](TJwwEntText& t) -> std::u16string& { return t.st; });
}

int qr_text_set_font(qr_doc* doc, int32_t i, const char* utf8) {
  return SetTextField(doc, i, utf8, [](TJwwEntText& t) -> std::u16string& { return t.fo; });
}

int qr_entity_delete(qr_doc* doc, int32_t i) {
  return Access(doc, i, QR_NONE, doc, [&](const TJwwEntNo&, TJGdata& jg) {
    Changed(doc);
    jg.EntNo[static_cast<std::size_t>(i)].yn = quorrin::kEntNone;
    return Succeed(doc);
  });
}

int32_t qr_entity_protected(qr_doc* doc, int32_t i) {
  if (doc == nullptr || i < 0 || i >= doc->jg.EntN) return 0;
  const TJwwEntAttr* at = doc->jg.EntryAttr(i);
  return at != nullptr && quorrin::IsProtected(doc->jg, *at) ? 1 : 0;
}

}  // extern "C"
