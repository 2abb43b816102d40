// Load of a million short Windows-1251 lines as Start runs it, and its parts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/wordsfile.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr size_t kLines = 1'000'000;

// The words file, written once into a fresh temporary folder.
struct WordsFile {
  WordsFile() { std::ofstream(folder + "words.txt", std::ios::binary) << bytes; }
  std::string bytes = bench::makeWordsFile(kLines);
  testing_support::TempFolder made{"brisklet-bench"};
  std::string folder = made.slashed();
};

const WordsFile& sharedWordsFile() {
  static const WordsFile words;
  return words;
}

void setCounters(benchmark::State& state, const drill::LineList& lines, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["memory_per_line"] =
      static_cast<double>(lines.memoryUsed() - bytes) / static_cast<double>(lines.Count());
}

// What Start does: empty the list and load the file into it (read, parse,
// shuffle), the list's memory kept from the Start before.
void BM_LoadLines(benchmark::State& state) {
  const WordsFile& words = sharedWordsFile();
  drill::LineList lines;
  uint64_t seed = 1;
  for (auto _ : state) {
    lines.Clear();
    drill::loadLines(lines, words.folder, "words.txt", seed++);
    benchmark::DoNotOptimize(lines.Count());
  }
  setCounters(state, lines, words.bytes.size());
}
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond);

// The first Start: the list's memory is fresh.
void BM_LoadLinesFirstStart(benchmark::State& state) {
  const WordsFile& words = sharedWordsFile();
  uint64_t seed = 1;
  for (auto _ : state) {
    drill::LineList lines;
    drill::loadLines(lines, words.folder, "words.txt", seed++);
    benchmark::DoNotOptimize(lines.Count());
  }
}
BENCHMARK(BM_LoadLinesFirstStart)->Unit(benchmark::kMillisecond);

void BM_ParseLines(benchmark::State& state) {
  const WordsFile& words = sharedWordsFile();
  drill::LineList lines;
  for (auto _ : state) {
    lines.Clear();
    drill::parseLines(words.bytes, lines);
    benchmark::DoNotOptimize(lines.Count());
  }
  setCounters(state, lines, words.bytes.size());
}
BENCHMARK(BM_ParseLines)->Unit(benchmark::kMillisecond);

void BM_ShuffleLines(benchmark::State& state) {
  drill::LineList lines;
  drill::parseLines(sharedWordsFile().bytes, lines);
  uint64_t seed = 1;
  for (auto _ : state) drill::shuffleLines(lines, seed++);
}
BENCHMARK(BM_ShuffleLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
