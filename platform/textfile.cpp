// The text-file string list: whole-file decoding by byte-order mark, line splitting, and encoding of
// lines with CR LF for an atomic save. Decoding works in chunks that end just after a line break, so
// one reused buffer holds a chunk's text and no chunk boundary cuts a character or a CR LF pair.
#include "platform/textfile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

using LineSink = std::function<void(std::u16string_view)>;

// Large enough that per-chunk costs (a code-page converter's set-up, a callback's wind-up) vanish,
// small enough that the decoded chunk stays in the cache while it is split into lines.
constexpr std::size_t kChunkUnits = std::size_t{1} << 18;
// Size of the staging buffers that collect encoded output before it is appended to the result.
constexpr std::size_t kStageBytes = std::size_t{1} << 16;
constexpr std::size_t kStageUnits = std::size_t{1} << 15;

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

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
void DecodeByteLines(std::string_view bytes, const LineSink& onLine, const DecodeChunk& decode) {
  const auto unitAt = [&](std::size_t i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
  std::u16string text;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t cut = CutAfterBreak(pos, bytes.size(), unitAt);
    const std::u16string_view chunk = decode(bytes.substr(pos, cut - pos), text);
    SplitLines(chunk.data(), chunk.data() + chunk.size(), onLine);
    pos = cut;
  }
}

void DecodeUtf16Lines(std::string_view bytes, bool bigEndian, const LineSink& onLine) {
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  const bool odd = bytes.size() % 2 != 0;
  const auto unitAt = [&](std::size_t i) {
    const unsigned first = raw[2 * i], second = raw[2 * i + 1];
    return static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
  };
  const bool swap = bigEndian != (std::endian::native == std::endian::big);
  std::u16string text;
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

// Collects encoded bytes in a fixed buffer and appends them to out when it fills.
class ByteStage {
 public:
  explicit ByteStage(std::string& out) : out_(out), buffer_(kStageBytes) {}
  ~ByteStage() = default;
  ByteStage(const ByteStage&) = delete;
  ByteStage& operator=(const ByteStage&) = delete;

  void PutUtf8(std::u16string_view line) {
    const char16_t* p = line.data();
    const char16_t* end = p + line.size();
    while (p < end) {
      if (kStageBytes - used_ < 16) Flush();
      const std::size_t room = (kStageBytes - used_ - 1) / 3;
      const char16_t* stop = p + std::min<std::size_t>(static_cast<std::size_t>(end - p), room);
      used_ = static_cast<std::size_t>(detail::EncodeUtf8(p, stop, end, buffer_.data() + used_) - buffer_.data());
    }
  }
  void PutBreak() {
    if (kStageBytes - used_ < 2) Flush();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
  }
  void Flush() {
    out_.append(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  std::string& out_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

bool EncodeUtf8Lines(const std::u16string* lines, std::size_t count, std::string& out) {
  out.append("\xEF\xBB\xBF");
  ByteStage stage(out);
  for (std::size_t i = 0; i < count; ++i) {
    stage.PutUtf8(lines[i]);
    stage.PutBreak();
  }
  stage.Flush();
  return true;
}

// The code-page converter is asked once per run of lines, not once per line: lines are gathered
// with their breaks into one buffer of units and converted together.
bool EncodeAnsiLines(const std::u16string* lines, std::size_t count, std::string& out) {
  std::u16string stage;
  stage.reserve(kStageUnits);
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string& line = lines[i];
    if (stage.size() + line.size() + 2 > kStageUnits) {
      if (!detail::AppendUtf16AsAnsi(stage, out)) return false;
      stage.clear();
    }
    if (line.size() + 2 > kStageUnits) {
      if (!detail::AppendUtf16AsAnsi(line, out)) return false;
      out.append("\r\n");
    } else {
      stage.append(line);
      stage.append(u"\r\n");
    }
  }
  return detail::AppendUtf16AsAnsi(stage, out);
}

// The bytes beyond one per unit that a line takes when encoded (an upper bound for the ANSI code
// page). Most lines are ASCII, tested four units at a time.
std::size_t ExtraEncodedBytes(std::u16string_view line, bool utf8) {
  const char16_t* p = line.data();
  const char16_t* const end = p + line.size();
  std::size_t extra = 0;
  for (; end - p >= 4; p += 4) {
    uint64_t four;
    std::memcpy(&four, p, sizeof four);
    if ((four & 0xFF80FF80FF80FF80u) == 0) continue;
    for (int k = 0; k < 4; ++k) extra += static_cast<std::size_t>(p[k] >= 0x80) + (utf8 && p[k] >= 0x800 ? 1 : 0);
  }
  for (; p < end; ++p) extra += static_cast<std::size_t>(*p >= 0x80) + (utf8 && *p >= 0x800 ? 1 : 0);
  return extra;
}

}  // namespace

TextEncoding DecodeLines(std::string_view bytes, const LineSink& onLine) {
  const auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (startsWith("\xEF\xBB\xBF")) {
    DecodeByteLines(bytes.substr(3), onLine, [](std::string_view chunk, std::u16string& text) {
      if (text.size() < chunk.size()) text.resize(chunk.size());
      const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
      const char16_t* end = detail::DecodeUtf8(p, p + chunk.size(), text.data());
      return std::u16string_view(text.data(), static_cast<std::size_t>(end - text.data()));
    });
    return TextEncoding::Utf8;
  }
  if (startsWith("\xFF\xFE")) {
    DecodeUtf16Lines(bytes.substr(2), false, onLine);
    return TextEncoding::Utf16LE;
  }
  if (startsWith("\xFE\xFF")) {
    DecodeUtf16Lines(bytes.substr(2), true, onLine);
    return TextEncoding::Utf16BE;
  }
  DecodeByteLines(bytes, onLine, [](std::string_view chunk, std::u16string& text) {
    text.clear();
    detail::AppendAnsiAsUtf16(chunk, text);
    return std::u16string_view(text);
  });
  return TextEncoding::Ansi;
}

bool ForEachFileLine(const std::u16string& path, TextEncoding& used, const LineSink& onLine) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  used = DecodeLines(bytes, onLine);
  return true;
}

bool LoadTextLines(const std::u16string& path, std::vector<std::u16string>& lines, TextEncoding& used) {
  lines.clear();
  try {
    return ForEachFileLine(path, used, [&](std::u16string_view line) { lines.emplace_back(line); });
  } catch (const std::bad_alloc&) {
    lines.clear();
    return false;
  }
}

bool EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding enc, std::string& out) {
  out.clear();
  // The output is sized once, to at least what it will hold: a buffer that outgrows its
  // reservation is copied into one twice its size, and for a few seconds both sit in memory beside
  // the lines. A unit from U+0080 takes two bytes in UTF-8 and at most two in the ANSI code page;
  // from U+0800, three in UTF-8 (a surrogate pair, four for its two units, and a lone surrogate
  // gets three at most).
  const bool utf8 = enc == SaveEncoding::Utf8Bom;
  std::size_t bytes = 3 + 2 * count;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += lines[i].size() + ExtraEncodedBytes(lines[i], utf8);
  }
  out.reserve(bytes);
  return utf8 ? EncodeUtf8Lines(lines, count, out) : EncodeAnsiLines(lines, count, out);
}

bool SaveTextLines(const std::u16string& path, const std::u16string* lines, std::size_t count, SaveEncoding enc) {
  try {
    std::string bytes;
    if (!EncodeLines(lines, count, enc, bytes)) return false;
    return WriteFileAtomically(path, bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace quorrin::platform
