// The C interface: calls on a range of entities at once, and on an entity of any kind. A binding
// (the Python package, over ctypes) would otherwise cross the interface once for every entity to
// find those on a layer, and know every kind's points to move one.
#include <cmath>
#include <string>

#include "capi/internal.h"
#include "flip/flip.h"

using namespace quorrin::capi;
using quorrin::TJGdata;
using quorrin::TJwwEntNo;

namespace {

// Calls point(x, y) with each point of the record behind entry e, as references into it: a line's
// two ends, a dimension's line ends and its text's point, a solid's corners, a text's insertion
// point, the centre of a circle, an arc or a circular solid.
template <class Point>
void EachPoint(TJGdata& jg, const TJwwEntNo& e, Point point) {
  using namespace quorrin;
  switch (e.yn) {
    case kEntLine: {
      auto& l = At(jg.EntLine, e.no);
      point(l.x1, l.y1);
      point(l.x2, l.y2);
      break;
    }
    case kEntCircle: point(At(jg.EntCirc, e.no).cx, At(jg.EntCirc, e.no).cy); break;
    case kEntArc: point(At(jg.EntArc, e.no).cx, At(jg.EntArc, e.no).cy); break;
    case kEntText: point(At(jg.EntText, e.no).x1, At(jg.EntText, e.no).y1); break;
    case kEntPoint: point(At(jg.EntPnt, e.no).px, At(jg.EntPnt, e.no).py); break;
    case kEntMark: point(At(jg.EntMark, e.no).px, At(jg.EntMark, e.no).py); break;
    case kEntDim: {
      auto& d = At(jg.EntDim, e.no);
      point(d.lin.x1, d.lin.y1);
      point(d.lin.x2, d.lin.y2);
      point(d.txt.x1, d.txt.y1);
      break;
    }
    case kEntSolid2: {
      auto& s = At(jg.EntSld2, e.no);
      point(s.x1, s.y1);
      point(s.x2, s.y2);
      break;
    }
    case kEntSolid3: {
      auto& s = At(jg.EntSld3, e.no);
      point(s.x1, s.y1);
      point(s.x2, s.y2);
      point(s.x3, s.y3);
      break;
    }
    case kEntSolid4: {
      auto& s = At(jg.EntSld4, e.no);
      point(s.x1, s.y1);
      point(s.x2, s.y2);
      point(s.x3, s.y3);
      point(s.x4, s.y4);
      break;
    }
    case kEntSolidC: point(At(jg.EntSldC, e.no).cx, At(jg.EntSldC, e.no).cy); break;
    case kEntSolidE: point(At(jg.EntSldE, e.no).cx, At(jg.EntSldE, e.no).cy); break;
    case kEntSolidO: point(At(jg.EntSldO, e.no).cx, At(jg.EntSldO, e.no).cy); break;
    case kEntSolidG: point(At(jg.EntSldG, e.no).cx, At(jg.EntSldG, e.no).cy); break;
    default: break;
  }
}

}  // namespace

extern "C" {

int qr_entity_layers(qr_doc* doc, int32_t first, int32_t count, uint8_t* places) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    const int32_t n = doc->jg.EntN;
    if (first < 0 || count < 0 || count > n - first)
      return Fail(doc, QR_RANGE, "entities " + std::to_string(first) + ".." + std::to_string(int64_t{first} + count - 1) +
                                     " are not all inside 0.." + std::to_string(n - 1));
    if (places == nullptr && count > 0) return Fail(doc, QR_MISUSE, "null pointer");
    for (int32_t k = 0; k < count; ++k) {
      const quorrin::TJwwEntAttr* at = doc->jg.EntryAttr(first + k);
      places[k] = at == nullptr ? uint8_t{0xFF} : static_cast<uint8_t>((at->LGrp & 15) * 16 + (at->Lay & 15));
    }
    return Succeed(doc);
  });
}

int qr_entity_move(qr_doc* doc, int32_t i, double dx, double dy) {
  if (doc == nullptr) return QR_MISUSE;
  return Guard(doc, [&]() -> int {
    int rc;
    const TJwwEntNo* e = Entry(doc, i, QR_NONE, rc);
    if (e == nullptr) return rc;
    TJGdata& jg = doc->jg;
    if (e->yn == quorrin::kEntBlock)
      return Fail(doc, QR_MISUSE, "entity " + std::to_string(i) + " is a block insertion, which is never written back");
    if (quorrin::IsProtected(jg, *jg.EntryAttr(i)))
      return Fail(doc, QR_PROTECTED, "entity " + std::to_string(i) + " lies on a protected layer group or layer");
    bool finite = std::isfinite(dx) && std::isfinite(dy);
    EachPoint(jg, *e, [&](const double& x, const double& y) { finite = finite && std::isfinite(x + dx) && std::isfinite(y + dy); });
    if (!finite) return NotFinite(doc);
    Changed(doc);
    EachPoint(jg, *e, [&](double& x, double& y) {
      x += dx;
      y += dy;
    });
    return Succeed(doc);
  });
}

}  // extern "C"
