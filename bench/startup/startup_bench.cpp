// Start-up of the main window against a bare Qt window with as many
// widgets: launches each program in turn (offscreen), takes the median time
// from launch to first paint and the resident memory after it, and prints
// both with their ratio. Then times the line list report of 100,000 lines.
//   startup_bench [RUNS]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock.h"

extern char** environ;

namespace {

std::string folderOf(const char* argv0) {
  std::string self = argv0;
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1);
}

// Runs `program` with `args`, returns its first line of output.
std::string run(const std::string& program, std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (err == 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  return text.substr(0, text.find('\n'));
}

struct Sample {
  double ms;
  long rssKb;
};

bool launch(const std::string& program, Sample& s) {
  const std::string line = run(program, {std::to_string(startupprobe::monotonicNs())});
  return std::sscanf(line.c_str(), "%lf %ld", &s.ms, &s.rssKb) == 2;
}

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string dir = folderOf(argv[0]);
  const std::string bare = dir + "startup_bare", main = dir + "startup_main";
  std::vector<double> bareMs, mainMs;
  std::vector<long> bareKb, mainKb;
  Sample s{};
  // One launch of each to warm the file cache, then alternate.
  if (!launch(bare, s) || !launch(main, s)) {
    std::fprintf(stderr, "startup_bench: cannot run %s or %s\n", bare.c_str(), main.c_str());
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    if (!launch(bare, s)) return 1;
    bareMs.push_back(s.ms);
    bareKb.push_back(s.rssKb);
    if (!launch(main, s)) return 1;
    mainMs.push_back(s.ms);
    mainKb.push_back(s.rssKb);
  }
  const double bm = median(bareMs), mm = median(mainMs);
  const long bk = median(bareKb), mk = median(mainKb);
  std::printf("start-up to first paint, offscreen, median of %d runs\n", runs);
  std::printf("  bare window   %8.1f ms  %8ld kB resident\n", bm, bk);
  std::printf("  main window   %8.1f ms  %8ld kB resident\n", mm, mk);
  std::printf("  ratio         %8.2f x   %8.2f x   (goal: time at most 1.15 x)\n", mm / bm, double(mk) / double(bk));
  const std::string report = run(main, {"--list-report", "100000"});
  std::printf("line list of 100,000 lines shown in (s): %s   (goal: under 0.3 s)\n", report.c_str());
  return 0;
}
