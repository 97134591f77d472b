// Writes the CP932 tables of platform/cp932_posix.cpp, taking every character from the C library's
// iconv once, at build time. Converting through iconv at run time cost each run of quorrin-flip the
// loading of two conversion modules (CP932 and UTF-16), a third of the start on a small selection;
// the tables give the same characters, and the same failures, without it.
//
// What is taken: how iconv reads each byte alone (a character, the start of a pair, or nothing) and
// each pair after a lead byte, and how it writes each character of the Basic Multilingual Plane.
// A character is kept for writing only if its bytes read back as the same character, the rule the
// writer has always applied. The tables stand for iconv only if iconv reads and writes one character
// at a time with no state between them; every answer that would break that stops the build.
//
// Windows' CP932, the host's code page, maps five single bytes that iconv's does not: they are added
// both ways, so that a text holding one is read and written back as the host wrote it.
//
//   usage: make_cp932_table OUT
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kNone = 0xFFFF;  // reads as no character (U+FFFF is none in any code page)

struct Result {
  enum Kind { Done, Incomplete, Illegal } kind;
  std::vector<unsigned char> out;
};

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "make_cp932_table: %s\n", why.c_str());
  std::exit(1);
}

Result Convert(iconv_t cd, const std::vector<unsigned char>& in) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<unsigned char> input = in;
  char* src = reinterpret_cast<char*>(input.data());
  std::size_t srcLeft = input.size();
  std::array<unsigned char, 64> buffer{};
  char* dst = reinterpret_cast<char*>(buffer.data());
  std::size_t dstLeft = buffer.size();
  const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  const int error = errno;
  Result result{Result::Done, {buffer.begin(), buffer.begin() + (buffer.size() - dstLeft)}};
  if (r == static_cast<std::size_t>(-1)) {
    if (srcLeft != input.size() || !result.out.empty()) Fail("iconv stopped inside its input");
    if (error == EINVAL) result.kind = Result::Incomplete;
    else if (error == EILSEQ) result.kind = Result::Illegal;
    else Fail("iconv failed unexpectedly");
  } else if (srcLeft != 0) {
    Fail("iconv left input unread");
  }
  return result;
}

// The single bytes Windows' CP932 maps and iconv's leaves out: 0x80 as U+0080, and 0xA0 and 0xFD to
// 0xFF as the private-use characters U+F8F0 to U+F8F3, each written back as the same byte.
struct WindowsByte {
  unsigned byte;
  unsigned unit;
};
constexpr WindowsByte kWindowsOnly[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

// One UTF-16LE unit, or kNone when the bytes were not exactly one.
std::uint16_t OneUnit(const Result& r) {
  if (r.kind != Result::Done || r.out.size() != 2) return kNone;
  return static_cast<std::uint16_t>(r.out[0] | r.out[1] << 8);
}

void WriteArray(std::FILE* f, const char* declaration, const std::vector<unsigned>& values, int width) {
  std::fprintf(f, "%s = {", declaration);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::fprintf(f, "%s0x%0*X,", i % 16 == 0 ? "\n   " : " ", width, values[i]);
  }
  std::fprintf(f, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: make_cp932_table OUT");
  std::vector<unsigned> single(256, kNone), leadRow(256, 0), pairs, encodeRow(256, 0), encode;

  const iconv_t reader = iconv_open("UTF-16LE", "CP932");
  const iconv_t writer = iconv_open("CP932", "UTF-16LE");
  const bool available = reader != reinterpret_cast<iconv_t>(-1) && writer != reinterpret_cast<iconv_t>(-1);
  if (!available) {
    // As at run time without the module: nothing beyond ASCII can be read or written.
    std::fprintf(stderr, "make_cp932_table: warning: the C library has no CP932 conversion\n");
    pairs.assign(256, kNone);
    encode.assign(256, 0);
  } else {
    int rows = 0;
    for (unsigned b = 0; b < 256; ++b) {
      const Result r = Convert(reader, {static_cast<unsigned char>(b)});
      if (r.kind == Result::Done) {
        if (OneUnit(r) == kNone) Fail("a byte read as other than one unit");
        single[b] = OneUnit(r);
      } else if (r.kind == Result::Incomplete) {
        leadRow[b] = static_cast<unsigned>(++rows);
        for (unsigned t = 0; t < 256; ++t) {
          const Result p = Convert(reader, {static_cast<unsigned char>(b), static_cast<unsigned char>(t)});
          if (p.kind == Result::Incomplete || (p.kind == Result::Done && OneUnit(p) == kNone))
            Fail("a pair read as other than one unit");
          pairs.push_back(p.kind == Result::Done ? OneUnit(p) : kNone);
        }
      }
    }
    for (const WindowsByte& w : kWindowsOnly) {
      // An iconv that maps one of them already must map it as Windows does.
      if (leadRow[w.byte] != 0 || (single[w.byte] != kNone && single[w.byte] != w.unit))
        Fail("iconv reads a single byte otherwise than Windows' CP932");
      single[w.byte] = w.unit;
    }
    const auto windowsByte = [](unsigned c) -> unsigned {
      for (const WindowsByte& w : kWindowsOnly)
        if (w.unit == c) return w.byte;
      return 0;
    };
    const auto readsBack = [&](const std::vector<unsigned char>& bytes) -> unsigned {
      if (bytes.size() == 1) return single[bytes[0]];
      if (bytes.size() == 2 && leadRow[bytes[0]] != 0) return pairs[(leadRow[bytes[0]] - 1) * 256 + bytes[1]];
      return kNone;
    };
    for (unsigned high = 0; high < 256; ++high) {
      std::vector<unsigned> row(256, 0);
      bool any = false;
      for (unsigned low = 0; low < 256; ++low) {
        const unsigned c = high << 8 | low;
        if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) continue;  // ASCII passes as it is; halves never
        if (const unsigned byte = windowsByte(c); byte != 0) {
          row[low] = byte;
          any = true;
          continue;
        }
        const Result r = Convert(writer, {static_cast<unsigned char>(low), static_cast<unsigned char>(high)});
        if (r.kind == Result::Incomplete) Fail("a character written as an incomplete sequence");
        if (r.kind != Result::Done) continue;
        if (r.out.empty() || r.out.size() > 2) Fail("a character written as other than one or two bytes");
        // A character's bytes must make a character by themselves, so that bytes written one
        // character at a time read back as iconv would read the whole run.
        if (readsBack(r.out) == kNone) Fail("a character written as bytes that read as none");
        if (readsBack(r.out) != c) continue;  // a look-alike (U+00A5 as 0x5C): not an exact form
        row[low] = r.out.size() == 1 ? r.out[0] : (r.out[0] << 8 | r.out[1]);
        any = true;
      }
      if (any) {
        if (encode.size() / 256 == 255) Fail("more rows than a byte can number");
        encode.insert(encode.end(), row.begin(), row.end());
        encodeRow[high] = static_cast<unsigned>(encode.size() / 256);
      }
    }
    iconv_close(reader);
    iconv_close(writer);
  }

  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) Fail(std::string("cannot write ") + argv[1]);
  std::fprintf(f, "// Made by platform/tools/make_cp932_table.cpp from the C library's iconv at build time.\n");
  std::fprintf(f, "constexpr bool kCp932Available = %s;\n", available ? "true" : "false");
  WriteArray(f, "constexpr std::uint16_t kSingleByte[256]", single, 4);
  WriteArray(f, "constexpr std::uint8_t kLeadRow[256]", leadRow, 2);
  std::fprintf(f, "constexpr std::size_t kPairRows = %zu;\n", pairs.size() / 256);
  WriteArray(f, "constexpr std::uint16_t kPair[kPairRows * 256]", pairs, 4);
  WriteArray(f, "constexpr std::uint8_t kEncodeRow[256]", encodeRow, 2);
  std::fprintf(f, "constexpr std::size_t kEncodeRows = %zu;\n", encode.size() / 256);
  WriteArray(f, "constexpr std::uint16_t kEncode[kEncodeRows * 256]", encode, 4);
  if (std::fclose(f) != 0) Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
