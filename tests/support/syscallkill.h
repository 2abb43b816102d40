// Part of a test run in a child process that is killed for real, with
// SIGKILL, as it enters its nth system call, so that a test can see what
// each step of an operation leaves behind when the process dies there:
//
//   for (int n = 1;; ++n) {
//     const syscallkill::Result r = syscallkill::run(n, [&] { settings::save(...); });
//     ... the files must be whole ...
//     if (!r.killed) break;  // the body ended before its nth call
//   }
//
// The child is traced (ptrace) from the start of the body; its calls are
// counted on entry, and the call it is killed at never runs. Calls that only
// manage the process's memory or ask after it are let through uncounted:
// they change no file, and their number varies from one run to the next in
// a sanitizer's build, which would make the nth call another each time. The
// body must not use the test's assertions: its outcome is for the parent
// to check.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace syscallkill {

struct Result {
  bool killed = false;  // false: the body ended before its nth call
  long call = -1;       // the number of the call it was killed at
  int status = 0;       // as waitpid gives it
};

// The name of the calls a file's save makes, for messages.
inline std::string callName(long call) {
  switch (call) {
    case SYS_openat:
      return "openat";
    case SYS_read:
      return "read";
    case SYS_pread64:
      return "pread64";
    case SYS_write:
      return "write";
    case SYS_close:
      return "close";
    case SYS_newfstatat:
      return "newfstatat";
    case SYS_fstat:
      return "fstat";
    case SYS_lseek:
      return "lseek";
    case SYS_flock:
      return "flock";
    case SYS_fallocate:
      return "fallocate";
    case SYS_ftruncate:
      return "ftruncate";
    case SYS_fsync:
      return "fsync";
    case SYS_fchown:
      return "fchown";
    case SYS_fchmod:
      return "fchmod";
    case SYS_rename:
      return "rename";
    case SYS_renameat:
      return "renameat";
    case SYS_renameat2:
      return "renameat2";
    case SYS_unlink:
      return "unlink";
    case SYS_unlinkat:
      return "unlinkat";
    case SYS_getdents64:
      return "getdents64";
    case SYS_kill:
      return "kill";
    case SYS_mkdir:
      return "mkdir";
    case SYS_mkdirat:
      return "mkdirat";
    case SYS_faccessat:
      return "faccessat";
    case SYS_faccessat2:
      return "faccessat2";
    case SYS_readlink:
      return "readlink";
    case SYS_nanosleep:
      return "nanosleep";
    case SYS_clock_nanosleep:
      return "clock_nanosleep";
    default:
      return "call " + std::to_string(call);
  }
}

// Whether a kill at `call` can leave the files otherwise than a kill at the
// call before it.
inline bool counted(long call) {
  switch (call) {
    case SYS_mmap:
    case SYS_munmap:
    case SYS_mprotect:
    case SYS_madvise:
    case SYS_mremap:
    case SYS_brk:
    case SYS_getpid:
    case SYS_gettid:
    case SYS_sigaltstack:
    case SYS_rt_sigprocmask:
    case SYS_rt_sigaction:
    case SYS_futex:
    case SYS_sched_yield:
      return false;
    default:
      return true;
  }
}

// Runs `body` in a child killed on entry to its nth system call (see above);
// with `asUser`, when the test runs as root, the child first drops to
// uid/gid 65534, so that access rules hold for it.
inline Result run(int nth, const std::function<void()>& body, bool asUser = false) {
  Result result;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (child == 0) {
    if (asUser && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(3);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(4);
    ::raise(SIGSTOP);
    body();
    // Not exit(): nothing of the test's process is to run here again.
    ::_exit(0);
  }
  const auto wait = [&] {
    while (::waitpid(child, &result.status, 0) < 0 && errno == EINTR) {
    }
  };
  wait();
  if (!WIFSTOPPED(result.status)) {
    ADD_FAILURE() << "the child did not stop to be traced: status " << result.status;
    return result;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int calls = 0;
  int signal = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    signal = 0;
    wait();
    if (!WIFSTOPPED(result.status)) break;  // ended
    if (WSTOPSIG(result.status) != (SIGTRAP | 0x80)) {
      signal = WSTOPSIG(result.status);  // the child's own signal, delivered
      continue;
    }
    __ptrace_syscall_info info{};
    ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || !counted(static_cast<long>(info.entry.nr)) ||
        ++calls != nth)
      continue;
    result.killed = true;
    result.call = static_cast<long>(info.entry.nr);
    ::kill(child, SIGKILL);
    wait();
    break;
  }
  if (!result.killed && !(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0))
    ADD_FAILURE() << "the child ended with status " << result.status;
  return result;
}

}  // namespace syscallkill
