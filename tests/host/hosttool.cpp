// The host suite's own transform program, for checks that need a deliberately wrong answer.
//
//   hosttool.exe wrong   replaces the selection by itself with every base-point code's row mirrored
//                        (lower <-> upper) and every point left where it was: the host then draws
//                        each text of a lower or upper code a text height away, still inside the
//                        range. Run twice, everything is back in place.
//
// Works on JWC_TEMP.TXT in the current folder (the batch file's REM #cd); the host's header (up to
// its first "#" line) is not handed back.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) != "wrong") {
    std::fputs("usage: hosttool wrong\n", stderr);
    return 2;
  }
  std::ifstream in("JWC_TEMP.TXT", std::ios::binary);
  if (!in) return 1;
  std::string line, out = "hd\r\n";
  bool header = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = line != "#";
      continue;
    }
    if (line.size() == 3 && line.compare(0, 2, "cc") == 0 && line[2] >= '0' && line[2] <= '8') {
      const int code = line[2] - '0';
      line[2] = static_cast<char>('0' + (2 - code / 3) * 3 + code % 3);
    }
    out += line + "\r\n";
  }
  in.close();
  std::ofstream file("JWC_TEMP.TXT", std::ios::binary | std::ios::trunc);
  file << out;
  return file ? 0 : 1;
}
