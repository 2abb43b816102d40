// One load as a program of its own, for bench/compare-load to time against
// `wc -l` on the same file:
//   load_lines make FILE [COUNT]  writes the words file (1,000,000 lines)
//   load_lines load FILE          loads and shuffles it as Start does, then prints
//     "lines N file_bytes S memory_bytes M load_ms T peak_kib P"
//   (M: what the line list holds; P: the process's peak resident memory, VmHWM)
//   load_lines start FILE         the same, and prints what it added to the
//     resident memory: "lines N file_bytes S added_kib A"
//   load_lines shuffle COUNT [ROUNDS]  times the shuffle of COUNT entries
//     against its exchanges alone (the same exchanges and prefetches, the
//     draws made beforehand: the floor of the shuffle) in alternated rounds
//     (21), in the line list's kind of memory, and prints the medians with
//     their ranges: "entries N shuffle_ms S (lo-hi) exchanges_ms E (lo-hi)
//     shuffle/exchanges R (lo-hi)"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/measure.h"
#include "bench/shuffledraws.h"
#include "bench/wordsfile.h"
#include "drill/lines.h"
#include "drill/linesfile.h"
#include "drill/shuffle.h"

namespace {

// The peak resident memory of this program since its start. Not getrusage:
// its maximum carries over from the process that ran exec, a shell of any size.
using bench::residentKib;

long peakKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Spread {
  double median, low, high;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// The shuffle's exchanges with the draws already made, prefetched as far
// ahead as the shuffle prefetches them.
void exchangesAlone(uint32_t* starts, size_t n, const uint32_t* draws) {
  constexpr size_t kAhead = drill::kShuffleAhead;
  for (size_t i = 0; i < kAhead && i < n; ++i) __builtin_prefetch(&starts[draws[i]], 1);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&starts[draws[i + kAhead]], 1);
    std::swap(starts[i], starts[draws[i]]);
  }
}

int timeShuffle(size_t count, int rounds) {
  constexpr uint64_t kSeed = 20;
  drill::PageBlock block;  // the memory the list's offsets live in
  block.reserve(std::max<size_t>(count, 1) * sizeof(uint32_t), 0);
  auto* starts = reinterpret_cast<uint32_t*>(block.data());
  std::vector<uint32_t> draws(count), shuffled(count);
  bench::shuffleDraws(draws.data(), count, kSeed);
  auto reset = [&] {
    for (size_t i = 0; i < count; ++i) starts[i] = static_cast<uint32_t>(i);
  };
  auto millis = [](auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  reset();
  drill::shuffleStarts(starts, count, kSeed, nullptr);
  std::copy(starts, starts + count, shuffled.begin());
  reset();
  exchangesAlone(starts, count, draws.data());
  if (!std::equal(shuffled.begin(), shuffled.end(), starts)) {
    std::fprintf(stderr, "load_lines: the exchanges alone differ from the shuffle\n");
    return 1;
  }
  std::vector<double> shuffle, alone, ratio;
  for (int round = 0; round < rounds; ++round) {
    double s = 0, e = 0;
    // Which goes first alternates.
    for (int k = 0; k < 2; ++k) {
      reset();
      if ((k == 0) == (round % 2 == 0))
        s = millis([&] { drill::shuffleStarts(starts, count, kSeed, nullptr); });
      else
        e = millis([&] { exchangesAlone(starts, count, draws.data()); });
    }
    shuffle.push_back(s);
    alone.push_back(e);
    ratio.push_back(s / e);
  }
  const Spread s = spreadOf(shuffle), e = spreadOf(alone), r = spreadOf(ratio);
  std::printf(
      "entries %zu shuffle_ms %.2f (%.2f-%.2f) exchanges_ms %.2f (%.2f-%.2f) "
      "shuffle/exchanges %.3f (%.3f-%.3f)\n",
      count, s.median, s.low, s.high, e.median, e.low, e.high, r.median, r.low, r.high);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  try {
    if (mode == "make") {
      const size_t count = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1'000'000;
      std::ofstream out(argv[2], std::ios::binary);
      out << bench::makeWordsFile(count);
      return out.good() ? 0 : 1;
    }
    if (mode == "load") {
      const std::filesystem::path file = std::filesystem::absolute(argv[2]);
      drill::LineList lines;
      const auto start = std::chrono::steady_clock::now();
      drill::loadLines(lines, file.parent_path().string() + "/", file.filename().string(),
                       drill::clockSeed());
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      std::printf("lines %zu file_bytes %ju memory_bytes %zu load_ms %.3f peak_kib %ld\n",
                  lines.Count(), static_cast<uintmax_t>(std::filesystem::file_size(file)),
                  lines.memoryUsed(), took.count(), peakKib());
      return 0;
    }
    if (mode == "shuffle") {
      const size_t count = std::strtoull(argv[2], nullptr, 10);
      const int rounds = argc > 3 ? std::atoi(argv[3]) : 21;
      return timeShuffle(count, std::max(rounds, 1));
    }
    if (mode == "start") {
      const std::filesystem::path file = std::filesystem::absolute(argv[2]);
      const std::string folder = file.parent_path().string() + "/", name = file.filename().string();
      drill::LineList lines;
      const long before = residentKib();
      drill::loadLines(lines, folder, name, drill::clockSeed());
      std::printf("lines %zu file_bytes %ju added_kib %ld\n", lines.Count(),
                  static_cast<uintmax_t>(std::filesystem::file_size(file)), residentKib() - before);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "load_lines: %s\n", e.what());
    return 1;
  }
  std::fprintf(
      stderr,
      "usage: load_lines make FILE [COUNT] | load_lines load FILE | load_lines start FILE | "
      "load_lines shuffle COUNT [ROUNDS]\n");
  return 2;
}
