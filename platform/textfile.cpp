// The text-file string list: whole-file decoding by byte-order mark (or, without one, by whether the
// bytes are UTF-8), line splitting, and encoding of lines with CR LF for an atomic save. Decoding works in chunks that end just after a line break, so
// one reused buffer holds a chunk's text and no chunk boundary cuts a character or a CR LF pair.
#include "platform/textfile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

using LineSink = std::function<void(std::u16string_view)>;

// Large enough that per-chunk costs (a code-page converter's set-up, a callback's wind-up) vanish,
// small enough that the decoded chunk stays in the cache while it is split into lines.
constexpr std::size_t kChunkUnits = std::size_t{1} << 18;
// Units gathered for one call of the code-page converter, and bytes handed to the file per write.
constexpr std::size_t kStageUnits = std::size_t{1} << 15;
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The index of the first byte beyond ASCII at or after from, or the size; eight bytes per test.
std::size_t FirstBeyondAscii(std::string_view bytes, std::size_t from) {
  std::size_t i = from;
  for (; bytes.size() - i >= 8; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

// Hands every line of text to onLine. The text ends just after a break, or at the end of the
// file, so a final break yields no empty line and a last line without a break still counts.
void SplitLines(const char16_t* p, const char16_t* end, const LineSink& onLine) {
  const char16_t* start = p;
  while (p < end) {
    // Skip four units at a time while none of them is below U+000E (CR is U+000D, LF U+000A): the
    // subtraction borrows into a lane's top bit only where that lane is below 0x000E.
    while (end - p >= 4) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if ((word - 0x000E000E000E000Eull) & ~word & 0x8000800080008000ull) break;
      p += 4;
    }
    if (p == end) break;
    const char16_t c = *p;
    if (!IsBreak(c)) {
      ++p;
      continue;
    }
    onLine(std::u16string_view(start, static_cast<std::size_t>(p - start)));
    ++p;
    if (c == u'\r' && p < end && *p == u'\n') ++p;
    start = p;
  }
  if (start < end) onLine(std::u16string_view(start, static_cast<std::size_t>(end - start)));
}

// Index just past the first line break at or after pos + chunk (CR LF kept together), or count.
// unitAt(i) gives the i-th code unit of the input.
template <class UnitAt>
std::size_t CutAfterBreak(std::size_t pos, std::size_t count, const UnitAt& unitAt) {
  if (count - pos <= kChunkUnits) return count;
  std::size_t cut = pos + kChunkUnits;
  while (cut < count && !IsBreak(unitAt(cut - 1))) ++cut;
  if (cut < count && unitAt(cut - 1) == u'\r' && unitAt(cut) == u'\n') ++cut;
  return cut;
}

// UTF-8 and the ANSI code pages never use the bytes CR and LF inside a multi-byte character, so
// cutting the bytes at a break never splits a character.
template <class DecodeChunk>
void DecodeByteLines(std::string_view bytes, const LineSink& onLine, const DecodeChunk& decode, std::u16string& text) {
  const auto unitAt = [&](std::size_t i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t cut = CutAfterBreak(pos, bytes.size(), unitAt);
    const std::u16string_view chunk = decode(bytes.substr(pos, cut - pos), text);
    SplitLines(chunk.data(), chunk.data() + chunk.size(), onLine);
    pos = cut;
  }
}

// atEnd: the bytes end the file, so a half unit at their end stands for a broken character.
void DecodeUtf16Lines(std::string_view bytes, bool bigEndian, bool atEnd, const LineSink& onLine, std::u16string& text) {
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  const bool odd = atEnd && bytes.size() % 2 != 0;
  const auto unitAt = [&](std::size_t i) {
    const unsigned first = raw[2 * i], second = raw[2 * i + 1];
    return static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  };
  const bool swap = bigEndian != (std::endian::native == std::endian::big);
  std::size_t pos = 0;
  do {
    const std::size_t cut = CutAfterBreak(pos, units, unitAt);
    const bool last = cut == units;
    const std::size_t n = cut - pos;
    text.resize(n + 1);
    std::memcpy(text.data(), raw + 2 * pos, 2 * n);
    if (swap) {
      for (std::size_t k = 0; k < n; ++k) text[k] = static_cast<char16_t>(text[k] << 8 | text[k] >> 8);
    }
    // Surrogates pass through as they are; only a half unit at the very end has no meaning.
    std::size_t length = n;
    if (last && odd) text[length++] = 0xFFFD;
    SplitLines(text.data(), text.data() + length, onLine);
    pos = cut;
  } while (pos < units);
}

// Copies UTF-8 that may hold lone surrogates in their generalised form (ED A0..BF xx), writing
// each of those as U+FFFD (EF BF BD): UTF-8 has no form for them.
void AppendWithoutLoneSurrogates(std::string_view line, std::string& out) {
  std::size_t from = 0;
  for (std::size_t at = line.find('\xED'); at != std::string_view::npos; at = line.find('\xED', at + 1)) {
    if (at + 2 < line.size() && static_cast<unsigned char>(line[at + 1]) >= 0xA0) {
      out.append(line.substr(from, at - from));
      out.append("\xEF\xBF\xBD");
      from = at + 3;
      at += 2;
    }
  }
  out.append(line.substr(from));
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsUtf8(SaveEncoding enc) { return enc != SaveEncoding::Ansi; }

enum class Encoded { Ok, Unrepresentable, NotWritten };

// Appends the lines, each followed by CR LF, to `stage` in the encoding (the UTF-8 mark is the
// caller's), handing stage to flush (which empties it) whenever it holds at least `piece` bytes.
// `units` is the code-page converter's scratch buffer. Stops at the first failure.
template <class Flush>
Encoded AppendLines(const Utf8Lines& lines, SaveEncoding enc, std::string& stage, std::u16string& units,
                    std::size_t piece, Flush&& flush) {
  if (IsUtf8(enc)) {
    for (std::size_t i = 0; i < lines.count; ++i) {
      const std::string_view line(lines.text + lines.start[i], lines.length[i]);
      if (lines.surrogates) {
        AppendWithoutLoneSurrogates(line, stage);
      } else {
        stage.append(line);
      }
      stage.append("\r\n");
      if (stage.size() >= piece && !flush(stage)) return Encoded::NotWritten;
    }
    return Encoded::Ok;
  }
  // The code-page converter is asked once per run of lines, not once per line: lines are gathered
  // with their breaks into one buffer of units and converted together.
  units.clear();
  units.reserve(kStageUnits);
  const auto convert = [&] {
    if (!detail::AppendUtf16AsAnsi(units, stage)) return Encoded::Unrepresentable;
    units.clear();
    return stage.size() < piece || flush(stage) ? Encoded::Ok : Encoded::NotWritten;
  };
  for (std::size_t i = 0; i < lines.count; ++i) {
    const std::size_t n = lines.length[i];
    if (!units.empty() && units.size() + n + 2 > kStageUnits) {
      if (const Encoded e = convert(); e != Encoded::Ok) return e;
    }
    const std::size_t old = units.size();
    units.resize(old + n + 2);
    const auto* p = reinterpret_cast<const unsigned char*>(lines.text + lines.start[i]);
    char16_t* end = detail::DecodeUtf8(p, p + n, units.data() + old, true);
    *end++ = u'\r';
    *end++ = u'\n';
    units.resize(static_cast<std::size_t>(end - units.data()));
  }
  return units.empty() ? Encoded::Ok : convert();
}

// UTF-16 lines gathered into one block of UTF-8 (lone surrogates in their generalised form), so that
// one encoder serves both kinds of input.
struct GatheredLines {
  std::string text;
  std::vector<std::uint64_t> start;
  std::vector<std::uint32_t> length;
  bool surrogates = false;

  GatheredLines(const std::u16string* lines, std::size_t count) {
    start.reserve(count);
    length.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::u16string& line = lines[i];
      const std::size_t old = text.size();
      text.resize(old + 3 * line.size() + 1);
      const char16_t* p = line.data();
      const char* end = detail::EncodeUtf8(p, p + line.size(), p + line.size(), text.data() + old, true);
      text.resize(static_cast<std::size_t>(end - text.data()));
      start.push_back(old);
      length.push_back(static_cast<std::uint32_t>(text.size() - old));
      surrogates = surrogates || text.find('\xED', old) != std::string::npos;
    }
  }
  Utf8Lines View() const { return {text.data(), start.data(), length.data(), start.size(), surrogates}; }
};

}  // namespace

LineDecoder::LineDecoder(std::function<void(std::u16string_view)> onLine) : onLine_(std::move(onLine)) {}

void LineDecoder::Feed(std::string_view piece) {
  if (known_) {
    Take(piece);
    return;
  }
  carry_.append(piece);
  if (carry_.size() < 3) return;
  Detect();
  std::string first;
  first.swap(carry_);
  Take(first);
}

TextEncoding LineDecoder::Finish() {
  if (!known_) {
    Detect();
    std::string first;
    first.swap(carry_);
    Take(first);
  }
  // Ending inside a character is a fault UTF-8 cannot have; the code page reads every byte.
  if (guess_ == Guess::Checking) Decide(check_.Complete() ? TextEncoding::Utf8NoBom : TextEncoding::Ansi);
  Decode(carry_, true);
  carry_.clear();
  return encoding_;
}

void LineDecoder::Detect() {
  const auto startsWith = [&](std::string_view mark) { return std::string_view(carry_).substr(0, mark.size()) == mark; };
  std::size_t mark = 0;
  if (startsWith("\xEF\xBB\xBF")) {
    encoding_ = TextEncoding::Utf8;
    mark = 3;
  } else if (startsWith("\xFF\xFE")) {
    encoding_ = TextEncoding::Utf16LE;
    mark = 2;
  } else if (startsWith("\xFE\xFF")) {
    encoding_ = TextEncoding::Utf16BE;
    mark = 2;
  } else {
    guess_ = Guess::Ascii;
  }
  carry_.erase(0, mark);
  known_ = true;
}

// Decodes what the piece completes. Without a mark, ASCII reads the same in UTF-8 and in the code
// page, so until the first byte beyond it the lines go out as they come; the line that holds that
// byte and everything after it wait in held_ until the encoding is known.
void LineDecoder::Take(std::string_view piece) {
  if (guess_ == Guess::Checking) {
    Hold(piece, 0);
    return;
  }
  // The bytes carried over hold no line break, but for a last unit held back.
  const std::size_t seen = carry_.size();
  std::string_view data = piece;
  if (!carry_.empty()) {
    carry_.append(piece);
    data = carry_;
  }
  if (guess_ == Guess::Ascii) {
    const std::size_t high = FirstBeyondAscii(data, seen);
    if (high < data.size()) {
      std::size_t lineStart = high;
      while (lineStart > 0 && !IsBreak(static_cast<char16_t>(static_cast<unsigned char>(data[lineStart - 1])))) --lineStart;
      Decode(data.substr(0, lineStart), false);
      guess_ = Guess::Checking;
      if (data.data() != carry_.data()) {
        Hold(data.substr(lineStart), high - lineStart);  // carry_ is empty
      } else {
        const std::string rest(data.substr(lineStart));  // Hold may decode, which needs carry_ empty
        carry_.clear();
        Hold(rest, high - lineStart);
      }
      return;
    }
  }
  const std::size_t cut = CutAfterLastBreak(data, seen);
  Decode(data.substr(0, cut), false);
  if (data.data() == carry_.data()) {
    carry_.erase(0, cut);
  } else {
    carry_.assign(data.substr(cut));
  }
}

// Keeps the bytes for later and checks them from checkFrom on; the first byte UTF-8 cannot have
// decides for the code page.
void LineDecoder::Hold(std::string_view bytes, std::size_t checkFrom) {
  // The bytes go into blocks that double up to 4 MiB: a small file holds little, and a large one's
  // blocks are large enough to go back to the system as each is decoded (smaller ones would stay in
  // the heap beside the records).
  constexpr std::size_t kLargest = std::size_t{1} << 22, kSmallest = std::size_t{1} << 16;
  const std::size_t room = held_.empty() ? 0 : held_.back().capacity() - held_.back().size();
  if (held_.empty() || bytes.size() > room) {
    const std::size_t last = held_.empty() ? 0 : held_.back().capacity();
    held_.emplace_back();
    held_.back().reserve(std::max(bytes.size(), std::min(kLargest, std::max(kSmallest, 2 * last))));
  }
  std::string& block = held_.back();
  const std::size_t at = block.size();
  block.append(bytes);
  if (!check_.Take(std::string_view(block).substr(at + checkFrom))) Decide(TextEncoding::Ansi);
}

// Decodes the held blocks, in order, as pieces of a file in that encoding. Each block is let go once
// decoded, so that the held bytes shrink while what the lines become grows.
void LineDecoder::Decide(TextEncoding encoding) {
  encoding_ = encoding;
  guess_ = Guess::None;
  std::vector<std::string> held;
  held.swap(held_);
  for (std::string& block : held) {
    Take(block);
    std::string().swap(block);
  }
}

// Bytes up to just after the last line break that is not the data's last unit (a CR there may be
// followed by an LF in the next piece), with CR LF kept together; 0 when there is none. Units
// before `seen` bytes hold no break, so they are not searched again.
std::size_t LineDecoder::CutAfterLastBreak(std::string_view data, std::size_t seen) const {
  const bool utf16 = encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE;
  const std::size_t width = utf16 ? 2 : 1;
  const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
  const auto unitAt = [&](std::size_t i) -> char16_t {
    if (!utf16) return raw[i];
    const unsigned first = raw[2 * i], second = raw[2 * i + 1];
    return static_cast<char16_t>(encoding_ == TextEncoding::Utf16BE ? (first << 8 | second) : (second << 8 | first));
  };
  const std::size_t units = data.size() / width;
  const std::size_t from = seen / width > 0 ? seen / width - 1 : 0;
  for (std::size_t i = units > 0 ? units - 1 : 0; i-- > from;) {
    if (!IsBreak(unitAt(i))) continue;
    std::size_t cut = i + 1;
    if (unitAt(i) == u'\r' && unitAt(cut) == u'\n') ++cut;
    return cut * width;
  }
  return 0;
}

void LineDecoder::Decode(std::string_view bytes, bool atEnd) {
  switch (encoding_) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8NoBom:
      DecodeByteLines(
          bytes, onLine_,
          [](std::string_view chunk, std::u16string& text) {
            if (text.size() < chunk.size()) text.resize(chunk.size());
            const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
            const char16_t* end = detail::DecodeUtf8(p, p + chunk.size(), text.data());
            return std::u16string_view(text.data(), static_cast<std::size_t>(end - text.data()));
          },
          text_);
      break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
      if (!bytes.empty() || atEnd) DecodeUtf16Lines(bytes, encoding_ == TextEncoding::Utf16BE, atEnd, onLine_, text_);
      break;
    case TextEncoding::Ansi:
      DecodeByteLines(
          bytes, onLine_,
          [](std::string_view chunk, std::u16string& text) {
            text.clear();
            detail::AppendAnsiAsUtf16(chunk, text);
            return std::u16string_view(text);
          },
          text_);
      break;
  }
}

TextEncoding DecodeLines(std::string_view bytes, const LineSink& onLine) {
  LineDecoder decoder(onLine);
  decoder.Feed(bytes);
  return decoder.Finish();
}

bool ForEachFileLine(const std::u16string& path, TextEncoding& used, const LineSink& onLine) {
  LineDecoder decoder(onLine);
  if (!ReadFileInPieces(path, [&decoder](std::string_view piece) { decoder.Feed(piece); })) return false;
  used = decoder.Finish();
  return true;
}

bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines, TextEncoding& used) {
  lines.clear();
  try {
    if (ForEachFileLine(path, used, [&](std::u16string_view line) { lines.emplace_back(line); })) return true;
    lines.clear();
    return false;
  } catch (const std::bad_alloc&) {
    lines.clear();
    return false;
  }
}

namespace {

// At least the bytes the lines take in the file: a mark and each line with its break. No character
// takes more bytes in the ANSI code page than in UTF-8.
std::size_t EncodedSizeBound(const Utf8Lines& lines) {
  std::size_t bytes = 3 + 2 * lines.count;
  for (std::size_t i = 0; i < lines.count; ++i) bytes += lines.length[i];
  return bytes;
}

}  // namespace

bool EncodeLines(const Utf8Lines& lines, SaveEncoding enc, std::string& out) {
  out.clear();
  // Sized once: a buffer that outgrew its reservation would be copied into one twice its size, both
  // beside the lines.
  out.reserve(EncodedSizeBound(lines));
  if (enc == SaveEncoding::Utf8Bom) out.append(kUtf8Mark);
  std::u16string units;
  return AppendLines(lines, enc, out, units, SIZE_MAX, [](std::string&) { return true; }) == Encoded::Ok;
}

bool EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding enc, std::string& out) {
  return EncodeLines(GatheredLines(lines, count).View(), enc, out);
}

LineEncoder::LineEncoder(SaveEncoding enc, PieceWriter put, std::size_t piece)
    : enc_(enc), put_(std::move(put)), piece_(piece == 0 ? 1 : piece) {}

void LineEncoder::Start() {
  if (started_) return;
  started_ = true;
  if (enc_ == SaveEncoding::Utf8Bom) stage_.append(kUtf8Mark);
}

bool LineEncoder::Flush() {
  const bool ok = put_(stage_);
  stage_.clear();
  return ok;
}

bool LineEncoder::Add(const Utf8Lines& lines) {
  if (failed_) return false;
  Start();
  // A piece and the line that completes it, or less for a small file: a settings file of twenty
  // bytes must not cost a cleared mebibyte.
  const std::size_t most = piece_ > SIZE_MAX / 2 ? piece_ : piece_ + piece_ / 8;
  const std::size_t want = std::min(stage_.size() + EncodedSizeBound(lines), most);
  if (stage_.capacity() < want) stage_.reserve(want);
  const Encoded e = AppendLines(lines, enc_, stage_, units_, piece_, [this](std::string&) { return Flush(); });
  failed_ = e != Encoded::Ok;
  unrepresentable_ = e == Encoded::Unrepresentable;
  return !failed_;
}

bool LineEncoder::Finish() {
  if (failed_) return false;
  Start();
  failed_ = !stage_.empty() && !Flush();
  return !failed_;
}

bool SaveTextLines(const std::u16string& path, const Utf8Lines& lines, SaveEncoding enc) {
  try {
    return WriteFileAtomically(path, [&](const PieceWriter& put) {
      LineEncoder encoder(enc, put, kPieceBytes);
      return encoder.Add(lines) && encoder.Finish();
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SaveTextLines(const std::u16string& path, const std::u16string* lines, std::size_t count, SaveEncoding enc) {
  try {
    return SaveTextLines(path, GatheredLines(lines, count).View(), enc);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadWholeFile(const std::u16string& path, std::string& bytes) {
  std::string data;
  try {
    if (!ReadFileInPieces(path, [&data](std::string_view piece) { data.append(piece); })) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes.swap(data);
  return true;
}

}  // namespace quorrin::platform
