// What the settings file's tests share: a fresh folder for the settings
// file and a fresh cache folder for the user, where a save that writes the
// file over keeps its copy of the old bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tempfolder.h"

namespace testing_support {

class SettingsFixture : public ::testing::Test {
 protected:
  // XDG_CACHE_HOME is the test's cache folder while the test runs.
  void SetUp() override {
    if (const char* cache = std::getenv("XDG_CACHE_HOME")) oldCache_ = cache;
    ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }
  void TearDown() override {
    if (oldCache_)
      ::setenv("XDG_CACHE_HOME", oldCache_->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
  }

 private:
  const TempFolder madeFolder_{"brisklet-settings"};
  const TempFolder madeCache_{"brisklet-cache"};

 protected:
  const std::filesystem::path folder_ = madeFolder_.path();
  const std::filesystem::path cache_ = madeCache_.path();
  const std::string ini_ = (folder_ / "brisklet.ini").string();

 private:
  std::optional<std::string> oldCache_;
};

}  // namespace testing_support
