// No quadratic path: each job is timed at a size n and at 4n, and the larger must take less than 10
// times as long (a linear path takes about 4 times, n log n a little more, a quadratic one 16). A
// ratio of two sizes, each the best of three runs measured in the thread's own CPU time, stays
// meaningful on a loaded machine where an absolute wall time would not; the sizes are large enough
// that a quadratic path would also take minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "flip/flip.h"
#include "flip/job.h"
#include "exchange/JwwGaibu.h"
#include "exchange/internal.h"
#include "exchange/reader.h"
#include "platform/textfile.h"

using namespace quorrin;

namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One run's time per job: the job repeats until 0.1 s of CPU time has passed (or 0.5 s of wall
// time, where the thread clock does not move), so that a coarse clock, as on Windows, still gives a
// fair figure. Wall time stands in when the thread clock saw less than half of that.
double OneRun(const std::function<void()>& job) {
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = ThreadSeconds();
  int count = 0;
  double cpu = 0, wall = 0;
  do {
    job();
    ++count;
    cpu = ThreadSeconds() - cpu0;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  } while (cpu < 0.1 && wall < 0.5);
  return (cpu >= 0.05 ? cpu : wall) / count;
}

// glibc hands out blocks of 32 MiB and more as fresh mappings on every use, smaller ones from memory
// it keeps, so only the larger size of a pair would pay the kernel's zeroing of new pages: on some
// machines that alone made 4x the size cost 13x the time. With one fixed threshold both sizes reuse
// the same memory and the ratio shows the code's own growth.
void SteadyAllocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

double BestSeconds(const std::function<void()>& job) {
  SteadyAllocator();
  double best = 1e300;
  for (int run = 0; run < 3; ++run) best = std::min(best, OneRun(job));
  return best;
}

// Times make(n) then make(4n); returns the ratio of the two best times.
double GrowthRatio(int32_t n, const std::function<void(int32_t)>& make) {
  const double small = BestSeconds([&] { make(n); });
  const double large = BestSeconds([&] { make(4 * n); });
  return large / std::max(small, 1e-6);
}

// n curves of two segments each, the two halves of every curve far apart in the order list, the way
// a grouping that searched the list for each curve's next member would meet its worst case.
void FillCurves(TJGdata& d, int32_t curves) {
  for (int32_t half = 0; half < 2; ++half) {
    for (int32_t c = 1; c <= curves; ++c) {
      d.SetEntNo(kEntLine, d.EntLineN);
      TJwwEntLine& l = detail::AppendEntry(d.EntLine, d.EntLineN);
      l.att.Col = 1 + c % 9;
      l.CrvNo = c;
      l.x1 = c;
      l.y1 = half;
      l.x2 = c + 0.5;
      l.y2 = half + 1;
    }
  }
}

std::string MixedFile(int32_t entities) {
  std::string s = "\xEF\xBB\xBFlg0\r\nly0\r\ncn1\r\n";
  for (int32_t i = 0; i < entities; ++i) {
    const std::string k = std::to_string(i);
    switch (i % 5) {
      case 0: s += "pl\r\n" + k + " 0 " + k + ".5 1\r\n"; break;
      case 1: s += k + " 1 2 " + k + "\r\n#\r\n"; break;
      case 2: s += "cc" + std::to_string(i % 9) + "\r\nch " + k + " 2 1 0 \"通り芯" + k + "\r\n"; break;
      case 3: s += "ci " + k + " 1 5\r\n"; break;
      default: s += "lc" + std::to_string(1 + i % 9) + "\r\nsl 0 0 " + k + " 1 2 " + k + "\r\n"; break;
    }
  }
  return s;
}

// Read, flip, re-emit and encode, as the tool does on OK.
void WholeJob(const std::string& file) {
  TJGdata d;
  ExchangeReader::ReadBytes(d, file);
  d.S_Init();
  FlipAllTexts(d, kFlipBoth);
  EmitSelection(d);
  std::string out;
  platform::EncodeLines(d.t_Mem.View(static_cast<std::size_t>(d.t_MemN)), platform::SaveEncoding::Utf8Bom, out);
  ASSERT_GT(out.size(), 3u);
}

}  // namespace

TEST(Scale, GroupedReEmissionOfManyCurvesIsNotQuadratic) {
  int32_t written = 0;
  const double ratio = GrowthRatio(50000, [&](int32_t curves) {
    TJGdata d;
    FillCurves(d, curves);
    d.S_Init();
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    written = d.t_MemN;
  });
  // 200,000 curves: "pl", two segments and "#" each, with their colour lines, and the closing lines.
  EXPECT_GE(written, 200000 * 4);
  EXPECT_LT(ratio, 10.0) << "S_EntAllp: 4x the curves took " << ratio << "x the time";
}

TEST(Scale, ReadFlipWriteGrowsLinearlyWithEntities) {
  const std::string small = MixedFile(40000);
  const std::string large = MixedFile(160000);
  const double ratio = BestSeconds([&] { WholeJob(large); }) / std::max(BestSeconds([&] { WholeJob(small); }), 1e-6);
  EXPECT_LT(ratio, 10.0) << "4x the entities took " << ratio << "x the time";
}

TEST(Scale, LongTextsAndLinesGrowLinearly) {
  struct Row {
    const char* what;
    std::function<std::string(int32_t)> file;
  };
  const Row rows[] = {
      {"one long text", [](int32_t n) { return "cc0\r\nch 0 0 1 1 \"" + std::string(static_cast<std::size_t>(n), 'A') + "\r\n"; }},
      {"a long line of tokens",
       [](int32_t n) {
         std::string s = "hrgb";
         for (int32_t i = 0; i < n / 4; ++i) s += " 123";
         return s + "\r\n1 2 3 4\r\n";
       }},
      {"a text of many short lines", [](int32_t n) {
         std::string s;
         for (int32_t i = 0; i < n / 16; ++i) s += "ch 1 2 1 0 \"ab\r\n";
         return s;
       }}};
  for (const Row& row : rows) {
    const std::string small = row.file(4000000);
    const std::string large = row.file(16000000);
    const double ratio = BestSeconds([&] { WholeJob(large); }) / std::max(BestSeconds([&] { WholeJob(small); }), 1e-6);
    EXPECT_LT(ratio, 10.0) << row.what << ": 4x the size took " << ratio << "x the time";
  }
}
