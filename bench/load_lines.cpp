// One load as a program of its own, for bench/compare-load to time against
// `wc -l` on the same file:
//   load_lines make FILE [COUNT]  writes the words file (1,000,000 lines)
//   load_lines load FILE          loads and shuffles it as Start does, then prints
//     "lines N file_bytes S memory_bytes M load_ms T peak_kib P"
//   (M: what the line list holds; P: the process's peak resident memory, VmHWM)
//   load_lines start FILE         the same, and prints what it added to the
//     resident memory: "lines N file_bytes S added_kib A"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/measure.h"
#include "bench/wordsfile.h"
#include "drill/lines.h"
#include "drill/linesfile.h"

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
      "usage: load_lines make FILE [COUNT] | load_lines load FILE | load_lines start FILE\n");
  return 2;
}
