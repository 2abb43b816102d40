// The id of a process that has ended, for the tests of what a killed
// save or copy leaves: no process runs by that id any more (until the
// system gives it out again, which takes many new processes).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testing_support {

inline pid_t endedProcess() {
  std::fflush(nullptr);
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  if (ended < 0 || ::waitpid(ended, nullptr, 0) != ended) ADD_FAILURE() << "fork";
  return ended;
}

}  // namespace testing_support
