// The text base-point flip: the one piece of drawing logic, which the job (flip/job.h) runs for the
// window, quorrin-flip and the C interface alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/JwwGaibu.h"
#include "flip/text_box.h"

namespace quorrin {

// Flip types, as the window's radio group numbers them; any other value changes nothing.
enum FlipType : int32_t {
  kFlipLeftRight = 0,  // 左右反転: left and right swap, the row stays
  kFlipUpDown = 1,     // 上下反転: lower and upper swap, the column stays
  kFlipBoth = 2,       // 上下左右反転: code c becomes 8 - c
};

// The base-point code that code becomes under flip type stp (codes outside 0..8 stay).
int32_t FlippedCode(int32_t code, int32_t stp);

// Whether an entity's layer group or layer is protected (プロテクト) in the host. With REM #gn the
// host hands over each group's and layer's state ("lg0 11", "ly3 31"): a tens digit of 2, 3, 6 or
// 7 marks protection. Without those lines every state is 0 and nothing counts as protected.
bool IsProtected(const TJGdata& jg, const TJwwEntAttr& att);

// Whether any layer group or layer of jg is protected.
bool AnyProtected(const TJGdata& jg);

// Gives the text base-point code newCode (0..8) and moves its insertion point from the point its
// code names on box to the point newCode names, so that the characters stay where they were. A
// text already at newCode, or a newCode outside 0..8, leaves the record untouched. Returns true
// when the record changed.
bool MoveTextBasePoint(TJwwEntText& t, int32_t newCode, const TextBox& box);

// The same on the model's box, sizes times scale (TextCoordinateScale).
bool MoveTextBasePoint(TJwwEntText& t, int32_t newCode, double scale = 1);

// Mirrors one text's base point for flip type stp (MoveTextBasePoint to FlippedCode).
bool FlipTextBasePoint(TJwwEntText& t, int32_t stp, double scale = 1);

// Flips every entry of jg.EntText in array order, each on its own box (TextBoxOf with rule: a run on
// a file the host wrote takes the host's length); texts on a protected group or layer (IsProtected)
// keep their code and point. onText(i, n), when given, runs before text i (1-based) of n is
// handled, so a window can show progress. Returns the number of texts changed.
int32_t FlipAllTexts(TJGdata& jg, int32_t stp, SpanRule rule = SpanRule::Model,
                     const std::function<void(int32_t, int32_t)>& onText = {});

// Moves the base point of every entry of jg.EntText to code newCode (0..8), as FlipAllTexts does
// for a flip. Returns the number of texts changed.
int32_t SetAllTexts(TJGdata& jg, int32_t newCode, SpanRule rule = SpanRule::Model,
                    const std::function<void(int32_t, int32_t)>& onText = {});

// Number of entries of jg.EntText on a protected group or layer.
int32_t ProtectedTextCount(const TJGdata& jg);

// Number of entries of jg.EntText, not on a protected group or layer, whose width or height is
// negative: texts the current host draws mirrored. Its reader takes no negative size back (it keeps
// the size it had before), so such a text handed back would come in unmirrored and resized after
// "hd" deleted the original: a run for the host changes nothing when there are any.
int32_t MirroredTextCount(const TJGdata& jg);

}  // namespace quorrin
