// Arbitrary bytes as the settings file beside the executable, read by the window's own OpenDatFile
// through the headless toolkit. Checks:
//  - the three values are those of the file's first three lines, each read as a whole-text Integer.
//    For a file of ASCII bytes without a byte-order mark the lines are cut here independently (CR LF,
//    lone CR and lone LF each end a line) and read with the reference grammar; for any other file
//    they come from the platform's line decoder, whose own correctness the reader target covers;
//  - SaveDatFile writes exactly EF BB BF and the three values in decimal, each followed by CR LF,
//    and reading that file back gives the same three values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/Unit1.h"
#include "number_reference.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

namespace {

using namespace quorrin;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "settings: %s\n", what);
    std::abort();
  }
}

std::vector<std::string> CutAsciiLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool PlainAscii(std::string_view bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return false;
  for (unsigned char c : bytes)
    if (c >= 0x80 || c == 0) return false;
  return true;
}

struct Values {
  int32_t x = 50, y = 50, t = 0;
};

Values Expected(std::string_view bytes) {
  Values v;
  if (PlainAscii(bytes)) {
    const std::vector<std::string> lines = CutAsciiLines(bytes);
    if (lines.size() > 0) v.x = fuzzref::ExpectedInt(lines[0]);
    if (lines.size() > 1) v.y = fuzzref::ExpectedInt(lines[1]);
    if (lines.size() > 2) v.t = fuzzref::ExpectedInt(lines[2]);
    return v;
  }
  std::vector<std::u16string> lines;
  platform::DecodeLines(bytes, [&](std::u16string_view l) { lines.emplace_back(l); });
  if (lines.size() > 0) v.x = TextToInt(lines[0]);
  if (lines.size() > 1) v.y = TextToInt(lines[1]);
  if (lines.size() > 2) v.t = TextToInt(lines[2]);
  return v;
}

// The scratch folder, made once; removed with its file when the process exits.
char scratch[64];

void RemoveScratch() {
  std::remove((std::string(scratch) + "/Quorrin.dat").c_str());
  rmdir(scratch);
}

std::string Folder() {
  if (scratch[0] == 0) {
    // Memory-backed when the machine has it: every save flushes its file to the disk.
    std::snprintf(scratch, sizeof scratch, "%s/quorrin-fuzz-settings-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    Require(mkdtemp(scratch) != nullptr, "no scratch folder");
    std::atexit(RemoveScratch);
  }
  return scratch;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Require(f != nullptr, "cannot write the settings file");
  Require(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "short write");
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static TForm1 form;
  const std::string path = Folder() + "/Quorrin.dat";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteBytes(path, bytes);

  form.DatFile = platform::FromUtf8(path);
  form.Fmx = form.Fmy = form.stp = 12345;
  form.OpenDatFile();
  const Values want = Expected(bytes);
  Require(form.Fmx == want.x && form.Fmy == want.y && form.stp == want.t, "values differ from the file's lines");

  form.SaveDatFile();
  std::string saved;
  Require(platform::ReadWholeFile(form.DatFile, saved), "settings file not written");
  char expected[64];
  std::snprintf(expected, sizeof expected, "\xEF\xBB\xBF%d\r\n%d\r\n%d\r\n", static_cast<int>(want.x),
                static_cast<int>(want.y), static_cast<int>(want.t));
  Require(saved == expected, "saved bytes differ");
  form.Fmx = form.Fmy = form.stp = 12345;
  form.OpenDatFile();
  Require(form.Fmx == want.x && form.Fmy == want.y && form.stp == want.t, "saved settings read back differently");
  return 0;
}
