// The C interface: the header's values, the text styles, the indicated points and the layer tables.
#include <string>

#include "capi/internal.h"
#include "flip/flip.h"
#include "platform/system.h"
#include "platform/textfile.h"

using namespace quorrin::capi;
using quorrin::TJGdata;

extern "C" {

int qr_header_get(qr_doc* doc, qr_header* out) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    if (out == nullptr) return Fail(doc, QR_MISUSE, "no header to fill");
    const TJGdata& jg = doc->jg;
    *out = qr_header{};
    out->bz = jg.Zusun ? 1 : 0;
    switch (quorrin::SaveEncodingOf(jg)) {
      case quorrin::platform::SaveEncoding::Utf8Bom: out->utf8 = QR_UTF8_BOM; break;
      case quorrin::platform::SaveEncoding::Utf8NoBom: out->utf8 = QR_UTF8_NOBOM; break;
      case quorrin::platform::SaveEncoding::Ansi: out->utf8 = 0; break;
    }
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
    r = Hand(doc, Handed::DrawingFile, 0, quorrin::platform::ToUtf8(doc->jg.ZumenFile));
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
    // One index for a group's own name (any layer below 0) and one for each of its layers' names.
    r = Hand(doc, Handed::LayerName, group * 17 + (layer < 0 ? 0 : layer + 1), quorrin::platform::ToUtf8(name));
    return Succeed(doc);
  });
  return r;
}

int32_t qr_layer_protected(qr_doc* doc, int32_t group, int32_t layer) {
  if (doc == nullptr || BadIndex(group, 0, 15) || BadIndex(layer, 0, 15)) return 0;
  quorrin::TJwwEntAttr at;
  at.LGrp = group;
  at.Lay = layer;
  return quorrin::IsProtected(doc->jg, at) ? 1 : 0;
}

}  // extern "C"
