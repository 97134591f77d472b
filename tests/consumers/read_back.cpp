// Another project's program over Quorrin's library, built by both consumer projects: reads a
// selection in CP932 (one text of kanji and half-width katakana), checks the text, writes the
// selection back as a transform would and reads what it wrote.
//   usage: read_back INPUT OUTPUT
#include <cstdio>
#include <string>

#include "exchange/JwwGaibu.h"
#include "platform/system.h"

namespace {

bool Check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "read_back: %s\n", what);
  return ok;
}

// The one text of the file: 寝室ｶﾀ at (0, 0), base point 0, read through the CP932 tables.
bool HoldsTheText(const quorrin::TJGdata& d) {
  return Check(d.EntTextN == 1, "not exactly one text") &&
         Check(d.EntText[0].st == u"\u5BDD\u5BA4\uFF76\uFF80", "the text's string was not read as CP932") &&
         Check(d.EntText[0].cc == 0 && d.EntText[0].x1 == 0 && d.EntText[0].y1 == 0 && d.EntText[0].x2 == 1, "the text's point or code");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_back INPUT OUTPUT\n");
    return 2;
  }
  const std::u16string input = quorrin::platform::FromUtf8(argv[1]);
  const std::u16string output = quorrin::platform::FromUtf8(argv[2]);

  quorrin::TJGdata d;
  if (!Check(d.OpenTempFile(input), "cannot read the input") || !HoldsTheText(d)) return 1;
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
  if (!Check(d.SaveTempFile(output), "cannot write the output")) return 1;

  quorrin::TJGdata again;
  if (!Check(again.OpenTempFile(output), "cannot read the output") || !HoldsTheText(again)) return 1;
  std::string bytes;
  if (!Check(quorrin::platform::ReadWholeFile(output, bytes), "cannot read the output's bytes")) return 1;
  if (!Check(bytes.rfind("hd\r\n", 0) == 0, "the output does not start with \"hd\" and CR LF")) return 1;
  std::puts("read_back: ok");
  return 0;
}
