// A run on a plain display, with its lines file in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "drill/run.h"
#include "plaindisplay.h"

namespace testing_support {

class DrillFixture : public ::testing::Test {
 protected:
  // A new folder under the temporary folder, named after the test but
  // unique, so that runs of the tests at the same time never share one.
  static std::filesystem::path freshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("brisklet-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::string path = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (::mkdtemp(path.data()) == nullptr) throw std::runtime_error("no temporary folder: " + path);
    return path;
  }
  void SetUp() override {
    run_->setSeedSource([] { return 12345; });
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void writeLines(const std::string& bytes, const std::string& name = "words.txt") {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Types the shown line, or a wrong one.
  void answer(bool right) {
    display_.type(right ? display_.caption(drill::Element::eWord) : "wrong!");
    run_->next();
  }
  std::string caption(drill::Element e) { return display_.caption(e); }

  std::filesystem::path folder_ = freshFolder();
  PlainDisplay display_;
  drill::DrillSettings settings_;
  std::unique_ptr<drill::DrillRun> run_ =
      std::make_unique<drill::DrillRun>(display_, settings_, folder_.string() + "/");
};

}  // namespace testing_support
