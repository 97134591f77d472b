// The text base-point flip. Moving a text's base point swaps its code and moves its insertion point
// from the point the old code names on the text's box (flip/text_box.h) to the point the new code
// names, so the characters stay.
#include "flip/flip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "util/MyFunc.h"

namespace quorrin {

namespace {

// The host's state value of a group or layer: the ones digit says shown, the tens digit editable
// (1), protected (2) and fixed (4), so protection is bit 2 of the tens digit: 2, 3, 6 or 7.
bool ProtectedState(int32_t state) { return state >= 0 && (((state / 10) % 10) & 2) != 0; }

template <class NewCode>
int32_t MoveAll(TJGdata& jg, NewCode newCode, SpanRule rule, const std::function<void(int32_t, int32_t)>& onText) {
  int32_t changed = 0;
  const int32_t count = jg.EntTextN;
  for (int32_t i = 0; i < count; ++i) {
    if (onText) onText(i + 1, count);
    TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
    if (IsProtected(jg, t.att)) continue;
    const int32_t code = newCode(t.cc);
    // A text that keeps its code needs no box: its record is not touched.
    if (code == t.cc || code < 0 || code > 8) continue;
    if (MoveTextBasePoint(t, code, TextBoxOf(jg, t, rule))) ++changed;
  }
  return changed;
}

}  // namespace

int32_t FlippedCode(int32_t code, int32_t stp) {
  if (code < 0 || code > 8) return code;
  const int32_t column = code % 3;
  const int32_t row = code / 3;
  switch (stp) {
    case kFlipLeftRight: return row * 3 + (2 - column);
    case kFlipUpDown: return (2 - row) * 3 + column;
    case kFlipBoth: return 8 - code;
    default: return code;
  }
}

bool IsProtected(const TJGdata& jg, const TJwwEntAttr& att) {
  if (att.LGrp < 0 || att.LGrp > 15 || att.Lay < 0 || att.Lay > 15) return false;
  const auto group = static_cast<std::size_t>(att.LGrp);
  const std::size_t layer = group * 16 + static_cast<std::size_t>(att.Lay);
  return (group < jg.LGrpStat.size() && ProtectedState(jg.LGrpStat[group])) ||
         (layer < jg.LayStat.size() && ProtectedState(jg.LayStat[layer]));
}

bool MoveTextBasePoint(TJwwEntText& t, int32_t newCode, const TextBox& box) {
  if (newCode == t.cc || newCode < 0 || newCode > 8) return false;
  TextBoxPoint(t, box, newCode, t.x1, t.y1);
  t.cc = newCode;
  return true;
}

bool MoveTextBasePoint(TJwwEntText& t, int32_t newCode, double scale) {
  if (newCode == t.cc || newCode < 0 || newCode > 8) return false;
  return MoveTextBasePoint(t, newCode, TextBoxOf(t, scale));
}

bool FlipTextBasePoint(TJwwEntText& t, int32_t stp, double scale) {
  return MoveTextBasePoint(t, FlippedCode(t.cc, stp), scale);
}

int32_t FlipAllTexts(TJGdata& jg, int32_t stp, SpanRule rule, const std::function<void(int32_t, int32_t)>& onText) {
  return MoveAll(jg, [stp](int32_t code) { return FlippedCode(code, stp); }, rule, onText);
}

int32_t SetAllTexts(TJGdata& jg, int32_t newCode, SpanRule rule, const std::function<void(int32_t, int32_t)>& onText) {
  return MoveAll(jg, [newCode](int32_t) { return newCode; }, rule, onText);
}

bool AnyProtected(const TJGdata& jg) {
  return std::any_of(jg.LGrpStat.begin(), jg.LGrpStat.end(), ProtectedState) ||
         std::any_of(jg.LayStat.begin(), jg.LayStat.end(), ProtectedState);
}

int32_t ProtectedTextCount(const TJGdata& jg) {
  int32_t count = 0;
  for (int32_t i = 0; i < jg.EntTextN; ++i)
    if (IsProtected(jg, jg.EntText[static_cast<std::size_t>(i)].att)) ++count;
  return count;
}

int32_t MirroredTextCount(const TJGdata& jg) {
  int32_t count = 0;
  for (int32_t i = 0; i < jg.EntTextN; ++i) {
    const TJwwEntText& t = jg.EntText[static_cast<std::size_t>(i)];
    if ((t.mw < 0 || t.mh < 0) && !IsProtected(jg, t.att)) ++count;
  }
  return count;
}

}  // namespace quorrin
