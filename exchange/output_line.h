// Composition of output lines, shared by the files that write the command buffer; not part of the
// public interface.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "util/MyFunc.h"

namespace quorrin::detail {

// Builds one command line in a reused scratch string, which the command buffer copies: no allocation
// per line and no temporaries for the numbers.
// Only one builder may be alive at a time; each is a temporary that ends with SendTo.
class LineBuilder {
 public:
  // Starts a line with the keyword (empty for a plain line, whose first field then has no blank),
  // with room for `fields` numbers and `extra` further units.
  explicit LineBuilder(std::u16string_view keyword, std::size_t fields = 0, std::size_t extra = 0) : s_(Scratch()) {
    s_.clear();
    s_.reserve(keyword.size() + fields * kFieldReserve + extra);
    s_.append(keyword);
  }
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  // One field in the real-number format, after a blank unless it opens the line.
  LineBuilder& Real(double v) {
    if (!s_.empty()) s_.push_back(u' ');
    AppendFloatText(s_, v);
    return *this;
  }
  // One field in decimal, after a blank unless it opens the line.
  LineBuilder& Int(int32_t v) {
    if (!s_.empty()) s_.push_back(u' ');
    AppendIntText(s_, v);
    return *this;
  }
  // Decimal digits glued to what stands before them ("lc5").
  LineBuilder& IntGlued(int32_t v) {
    AppendIntText(s_, v);
    return *this;
  }
  // Text appended as it stands.
  LineBuilder& Text(std::u16string_view t) {
    s_.append(t);
    return *this;
  }
  // Appends the finished line to d's command buffer.
  void SendTo(TJGdata& d) { d.SendMem(s_); }

 private:
  // A blank and a number of the usual length (up to 15 digits, sign and point); longer numbers in
  // exponent notation make the string grow once.
  static constexpr std::size_t kFieldReserve = 18;
  static std::u16string& Scratch() {
    thread_local std::u16string scratch;
    return scratch;
  }
  std::u16string& s_;
};

// True when s holds nothing but blanks, ideographic spaces and control characters (the units that
// StripBlanks removes), without building the stripped copy.
inline bool IsBlankText(std::u16string_view s) {
  for (char16_t c : s) {
    if (c > u' ' && c != u'\u3000') return false;
  }
  return true;
}

// Two points coincide when they differ by less than the tolerance in x and in y.
inline bool SamePoint(double xa, double ya, double xb, double yb) {
  return std::fabs(xb - xa) < kTolerance && std::fabs(yb - ya) < kTolerance;
}

}  // namespace quorrin::detail
