// Shared by the platform's file code; not part of the public interface: the size of the pieces a
// file is read in, the guard around a producer of file content, and the test hooks that make a
// file's reads or writes stop early, the way a failing or a full disk would.
#pragma once

#include <cstddef>
#include <functional>
#include <new>

#include "platform/system.h"

namespace quorrin::platform::detail {

// A piece, the unfinished line carried over from the one before and the piece's decoded text stay
// in the processor's cache while the lines are split, and are the only memory the read holds beside
// what it reads into: a mebibyte a piece cost 2.5 MB more at the peak of a 5 MB file.
inline constexpr std::size_t kReadPiece = std::size_t{1} << 18;

// The buffer for reading a file of `size` bytes (negative when the size is not known): one byte more
// than the file, so that the read which finds its end needs no second buffer, and never more than a
// piece. A settings file of twenty bytes then costs a page, not a whole piece.
inline std::size_t ReadBufferSize(long long size) {
  constexpr std::size_t kSmallest = 4096;
  if (size < 0 || static_cast<unsigned long long>(size) >= kReadPiece) return kReadPiece;
  const std::size_t want = static_cast<std::size_t>(size) + 1;
  return want < kSmallest ? kSmallest : want;
}

// Runs a producer of file content; running out of memory while it works is a failed write like any
// other, so that the temporary file is still removed.
inline bool Produce(const std::function<bool(const PieceWriter& put)>& produce, const PieceWriter& put) {
  try {
    return produce(put);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// What a test limit still lets through of one file's reads or writes; a negative limit is none.
class IoBudget {
 public:
  explicit IoBudget(long long limit) : left_(limit) {}
  // How many of `size` bytes may go through now (all of them without a limit).
  std::size_t Allow(std::size_t size) const {
    return left_ < 0 || static_cast<unsigned long long>(left_) >= size ? size : static_cast<std::size_t>(left_);
  }
  // Counts bytes that went through.
  void Spend(std::size_t n) {
    if (left_ >= 0) left_ -= static_cast<long long>(n);
  }

 private:
  long long left_;
};

}  // namespace quorrin::platform::detail
