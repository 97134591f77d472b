// Shared by the files that implement TJGdata; not part of the public interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorrin {
class TJGdata;
}

namespace quorrin::detail {

// The growth rule of every entity array, the order list and the command buffer: the count goes up
// first; when it passes 1, 1001, 2001, ... the array's length becomes the count rounded up to the
// next multiple of 1000. The vector's own geometric capacity keeps this amortised O(1).
template <class T>
T& AppendEntry(std::vector<T>& array, int32_t& count) {
  ++count;
  const std::size_t needed = static_cast<std::size_t>(count);
  if (count % 1000 == 1 || needed > array.size()) array.resize((needed + 999) / 1000 * 1000);
  return array[needed - 1];
}

inline constexpr double kTolerance = 1e-10;

// The text a dimension carries when its own text is blank: the length of its line, rounded to a
// multiple of the tolerance. Both the output and the in-memory adder use it, so a dimension reads
// the same whichever way it was made.
std::u16string DimensionLengthText(double x1, double y1, double x2, double y2);

// A text's line as the host wrote it ("ch x y dx dy "text", the keyword by kind no), with no filter:
// re-emission hands back every text the host handed over, blank or without direction, since the
// host's "hd" deletes the originals.
void SendTextEntityLine(TJGdata& d, int32_t no, double x1, double y1, double x2, double y2,
                        std::u16string_view text);

// "<ＭＳ ゴシック>": the font the host holds before any font line (full-width M and S, an ordinary space).
inline constexpr std::u16string_view kHostDefaultFont = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

}  // namespace quorrin::detail
