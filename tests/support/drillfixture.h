// A run on a plain display, with its lines file in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drill/run.h"
#include "plaindisplay.h"
#include "tempfolder.h"

namespace testing_support {

class DrillFixture : public ::testing::Test {
 protected:
  // The folder's name tells whose it is: the test's.
  static std::string folderName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("brisklet-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    return name;
  }
  void SetUp() override {
    run_->setSeedSource([] { return 12345; });
  }

  void writeLines(const std::string& bytes, const std::string& name = "words.txt") {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Types the shown line, or a wrong one.
  void answer(bool right) {
    display_.type(right ? display_.caption(drill::Element::eWord) : "wrong!");
    run_->next();
  }
  std::string caption(drill::Element e) { return display_.caption(e); }

  const TempFolder madeFolder_{folderName()};
  const std::filesystem::path folder_ = madeFolder_.path();
  PlainDisplay display_;
  drill::DrillSettings settings_;
  std::unique_ptr<drill::DrillRun> run_ =
      std::make_unique<drill::DrillRun>(display_, settings_, folder_.string() + "/");
};

}  // namespace testing_support
