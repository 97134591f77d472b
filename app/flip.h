// The text base-point flip: the one piece of drawing logic, shared by the window (RunGaibuProc) and
// by quorrin-flip, so that both write the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/JwwGaibu.h"

namespace quorrin {

// Flip types: 0 left-right, 1 up-down, 2 both; any other value changes nothing.
// The base-point code that code becomes under flip type stp (codes outside 0..8 stay).
int32_t FlippedCode(int32_t code, int32_t stp);

// Mirrors one text's base point for flip type stp and moves its insertion point so that the
// characters stay where they were. A text whose code does not change is not touched at all.
// Returns true when the record changed.
bool FlipTextBasePoint(TJwwEntText& t, int32_t stp);

// Flips every entry of jg.EntText in array order. onText(i, n), when given, runs before text i
// (1-based) of n is handled, so a window can show progress. Returns the number of texts changed.
int32_t FlipAllTexts(TJGdata& jg, int32_t stp, const std::function<void(int32_t, int32_t)>& onText = {});

// Appends "hd" and re-emits the whole selection with no overrides: the output of OK.
void EmitFlippedSelection(TJGdata& jg);

}  // namespace quorrin
