// Start-up of the main window against a bare Qt window with as many
// widgets, bare and with the main window's texts and fonts: launches the
// three programs in turn (offscreen), takes the median time from launch to
// first paint and the resident memory after it, and prints the medians of
// the ratios within each round. Then times the line list of 100,000 lines.
//   startup_bench [--x11] [ROUNDS]          wall time, 21 rounds unless told
//   startup_bench [--x11] --instructions    instructions instead, under callgrind
// With --x11 the programs show their windows on the X display of the
// environment (scripts/xvfb startup_bench --x11), where the window icon is
// sent to the X server as the window maps, as on a user's desktop.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/measure.h"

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

bool launch(const std::string& program, Sample& s, std::vector<std::string> args = {}) {
  args.push_back(std::to_string(bench::monotonicNs()));
  const std::string line = run(program, args);
  return std::sscanf(line.c_str(), "%lf %ld", &s.ms, &s.rssKb) == 2;
}

template <class T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Instructions run from launch to the first paint and exit, counted by
// callgrind (0 when valgrind cannot be run): the same on a busy machine as
// on an idle one.
long long instructions(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "valgrind --tool=callgrind --callgrind-out-file=/dev/null " + program;
  for (const std::string& a : args) command += " " + a;
  command += " 0 2>&1";
  long long count = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p))
      if (const char* at = std::strstr(line, "Collected :")) count = std::atoll(at + 11);
    pclose(p);
  }
  return count;
}

int countInstructions(const std::string& bare, const std::string& main, const char* platform) {
  const long long b = instructions(bare, {}), t = instructions(bare, {"--same-texts"}),
                  m = instructions(main, {});
  if (b == 0 || t == 0 || m == 0) {
    std::fprintf(stderr, "startup_bench: valgrind did not run\n");
    return 1;
  }
  std::printf("instructions from launch to first paint and exit (callgrind, %s)\n", platform);
  std::printf("  bare window                %14lld\n", b);
  std::printf("  bare, the same texts       %14lld\n", t);
  std::printf("  main window                %14lld\n", m);
  std::printf("  main / bare                %8.3f x   (goal: 1.15 x)\n", double(m) / double(b));
  std::printf("  main / bare, same texts    %8.3f x   (goal: 1.05 x)\n", double(m) / double(t));
  return 0;
}

int main(int argc, char** argv) {
  const std::string dir = folderOf(argv[0]);
  const bool x11 = argc > 1 && std::strcmp(argv[1], "--x11") == 0;
  if (x11) {
    --argc;
    ++argv;
  }
  const char* platform = x11 ? "xcb" : "offscreen";
  setenv("QT_QPA_PLATFORM", platform, 1);
  const std::string bare = dir + "startup_bare", main = dir + "startup_main";
  if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0)
    return countInstructions(bare, main, platform);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::vector<std::string> same{"--same-texts"};
  // Milliseconds and kB of each kind of launch, and the ratios within each
  // round, which the machine's load shifts less than the times themselves.
  std::vector<double> bareMs, sameMs, mainMs, mainToBare, mainToSame;
  std::vector<long> bareKb, sameKb, mainKb;
  Sample s{};
  // One launch of each to warm the file cache, then alternate.
  if (!launch(bare, s) || !launch(bare, s, same) || !launch(main, s)) {
    std::fprintf(stderr, "startup_bench: cannot run %s or %s\n", bare.c_str(), main.c_str());
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    Sample b{}, t{}, m{};
    if (!launch(bare, b) || !launch(bare, t, same) || !launch(main, m)) return 1;
    bareMs.push_back(b.ms);
    sameMs.push_back(t.ms);
    mainMs.push_back(m.ms);
    bareKb.push_back(b.rssKb);
    sameKb.push_back(t.rssKb);
    mainKb.push_back(m.rssKb);
    mainToBare.push_back(m.ms / b.ms);
    mainToSame.push_back(m.ms / t.ms);
  }
  std::printf("start-up to first paint, %s, median of %d rounds\n", platform, runs);
  std::printf("  bare window                %8.1f ms  %8ld kB resident\n", median(bareMs),
              median(bareKb));
  std::printf("  bare, the same texts       %8.1f ms  %8ld kB resident\n", median(sameMs),
              median(sameKb));
  std::printf("  main window                %8.1f ms  %8ld kB resident\n", median(mainMs),
              median(mainKb));
  std::printf("  main / bare                %8.2f x   (median of the rounds' ratios)\n",
              median(mainToBare));
  std::printf("  main / bare, same texts    %8.2f x   (goal: 1.05 x; resident goal: 31 MB)\n",
              median(mainToSame));
  const std::string report = run(main, {"--list-report", "100000"});
  std::printf("line list of 100,000 lines shown in (s): %s   (goal: under 0.15 s)\n",
              report.c_str());
  return 0;
}
