// GoogleTest under Wine: the tests run, threads (the posix thread model)
// work, and a failure ends the program with a non-zero code, which is what
// ctest reads.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(Smoke, KeepsUtf8Bytes) {
  const std::string text = "ещё";
  EXPECT_EQ(text.size(), 6u);
}

TEST(Smoke, ThreadsShareAMutex) {
  int count = 0;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        const std::lock_guard lock(mutex);
        ++count;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 4000);
}

// Run on its own by windows/smoke/run, which expects it to fail.
TEST(Smoke, DISABLED_Fails) { FAIL() << "failing on purpose"; }
