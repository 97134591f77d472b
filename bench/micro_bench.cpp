// Micro benchmarks of the hot path: the per-line parser (tokeniser and line kinds) and the number
// conversions in both directions. Figures and the command that produced them: bench/README.md.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "test_access.h"
#include "util/MyFunc.h"

namespace {

using quorrin::TJGdata;
using Access = quorrin::TJGdataTestAccess;

// Lines shaped like the generator's: plain lines, texts, circles, arcs, points, attribute lines.
std::vector<std::u16string> SampleLines() {
  return {u"-1234.5678 88.25 4711.0001 -0.5",
          u"93712.36215289611 -4551.3 1820 -77.125",
          u"ch 120.5 -33.25 1 0 \"通り芯",
          u"ch -2001.125 17.5 0.866025403784439 0.5 \"ｶﾀｶﾅ ﾃｽﾄ",
          u"ci 15.5 -8.25 301.75",
          u"ci 15.5 -8.25 301.75 12.5 97.25 1 0",
          u"pt 1.5 2.25",
          u"lc3",
          u"sl 0 0 10.5 0 10.5 7.25 0 7.25",
          u"cc4"};
}

void BM_ReadTempLine(benchmark::State& state) {
  const auto lines = SampleLines();
  TJGdata jg;
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::u16string& line = lines[i];
    Access::ReadTempLine(jg, line);
    bytes += line.size() * sizeof(char16_t);
    if (++i == lines.size()) i = 0;
    // Keep the arrays from growing for the whole run: start over every 100000 lines.
    if (jg.EntN >= 100000) {
      state.PauseTiming();
      jg.DataInit();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadTempLine);

std::vector<std::u16string> NumberTexts() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> wide(-100000, 100000);
  std::vector<std::u16string> texts;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 3) {
      case 0: texts.push_back(quorrin::FloatToText(std::round(wide(rng) * 1e4) / 1e4)); break;
      case 1: texts.push_back(quorrin::FloatToText(wide(rng))); break;
      default: texts.push_back(quorrin::IntToText(static_cast<int32_t>(wide(rng) / 50))); break;
    }
  }
  return texts;
}

void BM_TextToFloat(benchmark::State& state) {
  const auto texts = NumberTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorrin::TextToFloat(texts[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToFloat);

std::vector<double> NumberValues() {
  std::vector<double> values;
  for (const auto& t : NumberTexts()) values.push_back(quorrin::TextToFloat(t));
  return values;
}

void BM_FloatToText(benchmark::State& state) {
  const auto values = NumberValues();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorrin::FloatToText(values[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToText);

// The form the writer uses: appended to one reused line buffer, no temporary string.
void BM_AppendFloatText(benchmark::State& state) {
  const auto values = NumberValues();
  std::u16string line;
  std::size_t i = 0;
  for (auto _ : state) {
    line.clear();
    quorrin::AppendFloatText(line, values[i]);
    benchmark::DoNotOptimize(line.data());
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendFloatText);

}  // namespace

BENCHMARK_MAIN();
