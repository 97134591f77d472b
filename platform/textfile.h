// The platform's "string list" for text files: load a file into UTF-16 lines with byte-order-mark
// detection (without a mark, UTF-8 when the bytes are UTF-8, else the ANSI code page), save lines
// with CR LF in UTF-8 with or without its mark or in the ANSI code page, atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace quorrin::platform {

namespace detail {

// LineDecoder's check of a file without a mark, not part of the interface: bytes checked for
// well-formed UTF-8 (the forms the decoder takes without U+FFFD) as they come, piece by piece, a
// character beginning in one piece and ending in the next.
class Utf8Check {
 public:
  // False from the first byte that well-formed UTF-8 cannot have where it stands; the check then
  // stays failed.
  bool Take(std::string_view bytes);
  // The bytes so far are well-formed and end where a character ends.
  bool Complete() const { return !failed_ && need_ == 0; }

 private:
  bool failed_ = false;
  int need_ = 0;                            // continuation bytes the character begun still needs
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

}  // namespace detail

// How a loaded file was decoded: UTF-8 after its mark, UTF-16 after its mark, UTF-8 without a mark,
// or the ANSI code page.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Ansi, Utf8NoBom };

// How a file is saved: UTF-8 preceded by EF BB BF, the ANSI code page without a mark, or UTF-8
// without a mark.
enum class SaveEncoding { Utf8Bom, Ansi, Utf8NoBom };

// Decodes bytes by their byte-order mark (EF BB BF, FF FE, FE FF) and calls onLine once per line, in
// order, with the line's text (no break). Without a mark the bytes are UTF-8 when every one of them
// is well-formed UTF-8 and some form a character beyond ASCII, else the ANSI code page (ASCII alone
// reads the same in both). CR LF, lone CR and lone LF end a line; a last line without a break counts;
// a final break adds no empty line; malformed sequences become U+FFFD. The view is valid only during
// the call. Returns the encoding used.
TextEncoding DecodeLines(std::string_view bytes, const std::function<void(std::u16string_view)>& onLine);

// Decodes text handed over piece by piece, as DecodeLines decodes it in one buffer: the byte-order
// mark is looked for in the first bytes, each piece is decoded up to its last complete line, and the
// unfinished rest waits for the next piece, so that no piece boundary cuts a character or a CR LF
// pair. Without a mark, the lines before the first byte beyond ASCII go out at once; from that line
// on the pieces wait until a byte that UTF-8 cannot have decides for the ANSI code page, or the end
// of the text for UTF-8. The decoder keeps its own copy of onLine; what onLine refers to must
// outlive it.
class LineDecoder {
 public:
  explicit LineDecoder(std::function<void(std::u16string_view)> onLine);
  // Hands onLine every line the bytes so far complete.
  void Feed(std::string_view piece);
  // Hands onLine what is left (a last line without a break) and returns the encoding used.
  TextEncoding Finish();

 private:
  // Whether a file without a mark is UTF-8: not asked (a mark decided), nothing but ASCII so far, or
  // a byte beyond ASCII met and the pieces from its line on held back while they are checked.
  enum class Guess { None, Ascii, Checking };

  void Detect();
  void Take(std::string_view piece);
  void Hold(std::string_view bytes, std::size_t checkFrom);
  void Decide(TextEncoding encoding);
  std::size_t CutAfterLastBreak(std::string_view data, std::size_t seen) const;
  void Decode(std::string_view bytes, bool atEnd);

  std::function<void(std::u16string_view)> onLine_;
  std::string carry_;    // bytes not decoded yet
  std::u16string text_;  // one decoded chunk, reused
  bool known_ = false;   // the mark has been looked for
  TextEncoding encoding_ = TextEncoding::Ansi;
  Guess guess_ = Guess::None;
  std::vector<std::string> held_;  // while checking: the bytes from the first line beyond ASCII on, in blocks
  detail::Utf8Check check_;
};

// Reads the file piece by piece and hands its lines to onLine as DecodeLines does, so that the file's
// bytes are never held whole. False when the file cannot be opened or a read fails; then `used` is
// left alone, and lines read before a failed read may have been handed out already.
// std::bad_alloc (from onLine or the read) reaches the caller: running out of memory is not an
// unreadable file.
bool ForEachFileLine(const std::u16string& path, TextEncoding& used,
                     const std::function<void(std::u16string_view)>& onLine);

// Loads the file's lines into `lines` (replacing its content). False when the file cannot be read or
// its lines do not fit in memory.
bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines, TextEncoding& used);

// Lines kept back to back as UTF-8 in one block of text: line i is text[start[i], start[i] +
// length[i]). With `surrogates`, lone surrogates may appear in their generalised three-byte form
// (ED A0..BF xx); they are written as U+FFFD in UTF-8 and fail the ANSI code page.
struct Utf8Lines {
  const char* text = nullptr;
  const std::uint64_t* start = nullptr;
  const std::uint32_t* length = nullptr;
  std::size_t count = 0;
  bool surrogates = false;
};

// Encodes lines as EncodeLines does, a run of them at a time, and hands the bytes on in pieces, so
// that neither the lines nor their bytes need to be held whole: Add encodes more lines (each followed
// by CR LF, the UTF-8 mark before the first where the encoding has it) and passes the bytes gathered to `put` whenever `piece`
// bytes or more are waiting; Finish passes on the rest. However the lines are divided among the calls
// to Add, the pieces put together are the bytes EncodeLines gives for all of them at once.
class LineEncoder {
 public:
  LineEncoder(SaveEncoding enc, PieceWriter put, std::size_t piece = std::size_t{1} << 20);
  // False once put has failed or a character had no representation in the ANSI code page; nothing is
  // encoded after that.
  bool Add(const Utf8Lines& lines);
  bool Finish();
  // The failure was a character that the ANSI code page cannot represent, not put.
  bool Unrepresentable() const { return unrepresentable_; }

 private:
  void Start();
  bool Flush();

  SaveEncoding enc_;
  PieceWriter put_;
  std::size_t piece_;
  std::string stage_;     // encoded bytes not handed on yet
  std::u16string units_;  // lines gathered for the code-page converter, reused
  bool started_ = false;
  bool failed_ = false;
  bool unrepresentable_ = false;
};

// Encodes the lines each followed by CR LF. False when a character cannot be represented in the
// ANSI code page (nothing is substituted); `out` is then unspecified.
bool EncodeLines(const Utf8Lines& lines, SaveEncoding enc, std::string& out);
bool EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding enc, std::string& out);

// Saves the lines each followed by CR LF, replacing the file atomically (temporary file in the same
// folder, flushed, renamed over the target), encoded piece by piece as it is written. On any failure
// the target is left as it was before the call, no temporary file remains, and the result is false.
bool SaveTextLines(const std::u16string& path, const Utf8Lines& lines, SaveEncoding enc);
bool SaveTextLines(const std::u16string& path, const std::u16string* lines, std::size_t count, SaveEncoding enc);
inline bool SaveTextLines(const std::u16string& path, const std::vector<std::u16string>& lines, SaveEncoding enc) {
  return SaveTextLines(path, lines.data(), lines.size(), enc);
}

}  // namespace quorrin::platform
