// TLineArray: the storage of the command buffer t_Mem, a growable array of strings whose entries lie
// back to back in one block of text. A selection of a million entities becomes a million lines; one
// heap string each would cost an allocation per line and, with their headers, three times the room
// of the text itself, all of it held beside the selection until the file is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"

namespace quorrin {

// An array of strings with the interface the output code needs: a length that the caller sets (new
// entries are empty), entries read by value and replaced by Set. Entries are kept in UTF-8, a lone
// surrogate in its generalised three-byte form, so each reads back exactly as it was stored.
class TLineArray {
 public:
  TLineArray() = default;
  ~TLineArray();
  TLineArray(const TLineArray& other);
  TLineArray& operator=(const TLineArray& other);
  TLineArray(TLineArray&& other) noexcept;
  TLineArray& operator=(TLineArray&& other) noexcept;

  // The array's length (entries in use and spare ones alike).
  std::size_t size() const noexcept { return start_.size(); }
  bool empty() const noexcept { return start_.empty(); }
  // Sets the length; entries beyond the old length are empty, entries beyond the new one are dropped.
  // Length 0 keeps the storage for the entries that follow.
  void resize(std::size_t length);
  // Length 0 and every byte of storage released.
  void clear() noexcept;
  // Room for `lines` entries and `bytes` bytes of their text without reallocating.
  void reserve(std::size_t lines, std::size_t bytes = 0);

  // Entry i (i < size()) as it was stored. The result is const so that an assignment to it, which
  // would change nothing, does not compile: entries change only through Set.
  const std::u16string operator[](std::size_t i) const;
  // Replaces entry i (i < size()) with s.
  void Set(std::size_t i, std::u16string_view s);

  // Entries 0..count-1 (count <= size()) as UTF-8 lines for the text-file writer; valid until the
  // array next changes.
  platform::Utf8Lines View(std::size_t count) const noexcept;

 private:
  void Reserve(std::size_t bytes);

  char* text_ = nullptr;  // entries' UTF-8, in the order they were stored
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::vector<std::uint64_t> start_;   // entry i is text_[start_[i], start_[i] + length_[i])
  std::vector<std::uint32_t> length_;
  bool surrogates_ = false;  // some stored text held a lone surrogate
};

}  // namespace quorrin
