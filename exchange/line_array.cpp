// TLineArray: entries as UTF-8 in one block that grows by realloc, so that a large block moves by
// remapping its pages instead of being copied, and untouched room costs no memory.
#include "exchange/line_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/codec.h"
#include "platform/system.h"

namespace quorrin {

TLineArray::~TLineArray() { std::free(text_); }

TLineArray::TLineArray(const TLineArray& other) : start_(other.start_), length_(other.length_), surrogates_(other.surrogates_) {
  Reserve(other.used_);
  if (other.used_ != 0) std::memcpy(text_, other.text_, other.used_);
  used_ = other.used_;
}

TLineArray& TLineArray::operator=(const TLineArray& other) {
  if (this != &other) {
    TLineArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TLineArray::TLineArray(TLineArray&& other) noexcept
    : text_(std::exchange(other.text_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      start_(std::move(other.start_)),
      length_(std::move(other.length_)),
      surrogates_(std::exchange(other.surrogates_, false)) {
  other.start_.clear();
  other.length_.clear();
}

TLineArray& TLineArray::operator=(TLineArray&& other) noexcept {
  if (this != &other) {
    std::free(text_);
    text_ = std::exchange(other.text_, nullptr);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    start_ = std::move(other.start_);
    length_ = std::move(other.length_);
    surrogates_ = std::exchange(other.surrogates_, false);
    other.start_.clear();
    other.length_.clear();
  }
  return *this;
}

void TLineArray::resize(std::size_t length) {
  start_.resize(length, 0);
  length_.resize(length, 0);
  // No entry is left to refer to the text, so the block is written again from its start.
  if (length == 0) {
    used_ = 0;
    surrogates_ = false;
  }
}

void TLineArray::clear() noexcept {
  std::free(std::exchange(text_, nullptr));
  used_ = capacity_ = 0;
  std::vector<std::uint64_t>().swap(start_);
  std::vector<std::uint32_t>().swap(length_);
  surrogates_ = false;
}

void TLineArray::reserve(std::size_t lines, std::size_t bytes) {
  start_.reserve(lines);
  length_.reserve(lines);
  Reserve(bytes);
}

const std::u16string TLineArray::operator[](std::size_t i) const {
  const std::size_t n = length_[i];
  std::u16string out(n, u'\0');
  const auto* p = reinterpret_cast<const unsigned char*>(text_ + start_[i]);
  const char16_t* end = platform::detail::DecodeUtf8(p, p + n, out.data(), true);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

void TLineArray::Set(std::size_t i, std::u16string_view s) {
  // The entry's old text is given back when nothing stands after it, which is the case for the
  // lines just appended (the only ones the output ever replaces).
  if (start_[i] + length_[i] == used_) used_ = start_[i];
  Reserve(used_ + 3 * s.size() + 1);
  const char16_t* p = s.data();
  char* begin = text_ + used_;
  char* end = platform::detail::EncodeUtf8(p, p + s.size(), p + s.size(), begin, true);
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("line too long");
  // A lone surrogate's generalised form starts with ED, as do a few Hangul syllables: the flag only
  // asks the writer to look closer.
  surrogates_ = surrogates_ || std::memchr(begin, 0xED, n) != nullptr;
  start_[i] = used_;
  length_[i] = static_cast<std::uint32_t>(n);
  used_ += n;
}

platform::Utf8Lines TLineArray::View(std::size_t count) const noexcept {
  return {text_, start_.data(), length_.data(), count, surrogates_};
}

void TLineArray::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  const std::size_t grown = std::max(bytes, capacity_ + capacity_ / 2 + 4096);
  void* moved = std::realloc(text_, grown);
  if (moved == nullptr) throw std::bad_alloc();
  text_ = static_cast<char*>(moved);
  capacity_ = grown;
  platform::AdviseLargePages(text_, capacity_);
}

}  // namespace quorrin
