// What the headless realisation of the window toolkit lets tests see. Not built for Windows.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/forms.h"

namespace quorrin::forms::headless {

// The captions c showed each time it was repainted at once, oldest first.
std::vector<std::u16string> PaintedCaptions(const Control& c);
// Drops what was recorded for c.
void ForgetPaints(const Control& c);

}  // namespace quorrin::forms::headless
