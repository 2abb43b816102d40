// Part of a test run as a user without root's rights, so that the access
// rules (a read-only folder, an unreadable file) are tested for real when
// the tests run as root, as they do in CI.
//
//   unprivileged::handOver(folder);  // the user may work in it
//   unprivileged::run([&] { ... EXPECT_FALSE(settings::save(...)); ... });
//
// As root, run forks a child that drops to nobody/nogroup and runs the
// function there; the child's test failures come back to the test with their
// file, line and message. Otherwise the function runs here and now.
#pragma once

#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace unprivileged {

// Who the function runs as when the test runs as root.
inline constexpr uid_t kUid = 65534;
inline constexpr gid_t kGid = 65534;

inline bool asRoot() { return ::geteuid() == 0; }

// Gives `path` to the user that Run's function runs as (when running as
// root; otherwise it is the test's own already), so that it may work there.
inline void handOver(const std::filesystem::path& path) {
  if (!asRoot()) return;
  if (::chown(path.c_str(), kUid, kGid) != 0)
    ADD_FAILURE() << "cannot hand " << path << " over: " << std::strerror(errno);
  // The user must also be let through every folder above it.
  const std::filesystem::path full = std::filesystem::absolute(path);
  for (auto above = full.parent_path(); above != above.parent_path(); above = above.parent_path()) {
    struct stat st {};
    if (::stat(above.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) ||
        (st.st_uid == kUid && (st.st_mode & S_IXUSR)) ||
        (st.st_gid == kGid && (st.st_mode & S_IXGRP)))
      continue;
    ADD_FAILURE() << "uid " << kUid << " cannot pass through " << above << " to " << path
                  << "; give the tests a temporary folder that it can reach (TMPDIR)";
    return;
  }
}

namespace detail {

// One failure as it crosses the pipe: each text with its length first.
inline void putText(std::string& out, std::string_view text) {
  const size_t size = text.size();
  out.append(reinterpret_cast<const char*>(&size), sizeof size).append(text);
}

inline bool takeText(std::string_view& in, std::string& text) {
  size_t size = 0;
  if (in.size() < sizeof size) return false;
  std::memcpy(&size, in.data(), sizeof size);
  in.remove_prefix(sizeof size);
  if (in.size() < size) return false;
  text.assign(in.substr(0, size));
  in.remove_prefix(size);
  return true;
}

inline void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

[[noreturn]] inline void runChild(int fd, const std::function<void()>& body) {
  std::string report;
  if (::setgroups(0, nullptr) != 0 || ::setgid(kGid) != 0 || ::setuid(kUid) != 0 ||
      ::geteuid() == 0) {
    putText(report, __FILE__);
    putText(report, std::to_string(__LINE__));
    putText(report, std::string("cannot drop root's rights: ") + std::strerror(errno));
  } else {
    ::testing::TestPartResultArray results;
    {
      const ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      try {
        body();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "exception: " << e.what();
      } catch (...) {
        ADD_FAILURE() << "exception";
      }
    }
    for (int i = 0; i < results.size(); ++i) {
      const ::testing::TestPartResult& result = results.GetTestPartResult(i);
      if (!result.failed()) continue;
      putText(report, result.file_name() ? result.file_name() : "");
      putText(report, std::to_string(result.line_number()));
      putText(report, result.message());
    }
  }
  writeAll(fd, report);
  ::_exit(0);
}

}  // namespace detail

// Runs `body` as a user without root's rights (see above). The body must not
// skip; its fatal failures end only the body.
inline void run(const std::function<void()>& body) {
  if (!asRoot()) {
    body();
    return;
  }
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0) << std::strerror(errno);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    ::close(pipeFds[0]);
    detail::runChild(pipeFds[1], body);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    ADD_FAILURE() << "the part run as uid " << kUid << " was killed by signal " << WTERMSIG(status);
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ADD_FAILURE() << "the part run as uid " << kUid << " ended with status " << status;

  std::string_view rest = report;
  std::string file, line, message;
  while (detail::takeText(rest, file) && detail::takeText(rest, line) &&
         detail::takeText(rest, message))
    ADD_FAILURE_AT(file.c_str(), std::stoi(line)) << "(run as uid " << kUid << ")\n" << message;
}

}  // namespace unprivileged
