// The C interface: a text's box and its base point, and the flip and set of every text.
#include <string>

#include "capi/internal.h"
#include "flip/flip.h"
#include "flip/text_box.h"

using namespace quorrin::capi;
using quorrin::TJwwEntNo;
using quorrin::TJwwEntText;

extern "C" {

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
    const TJwwEntNo* e = Entry(doc, i, QR_TEXT, rc);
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
    if (BadIndex(flip_type, quorrin::kFlipLeftRight, quorrin::kFlipBoth))
      return Fail(doc, QR_RANGE, "flip type " + std::to_string(flip_type) + " is outside 0..2");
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

}  // extern "C"
