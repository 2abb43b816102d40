// A run on a plain display, with its lines file in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drill/run.h"
#include "plaindisplay.h"

namespace testing_support {

class DrillFixture : public ::testing::Test {
 protected:
  static std::filesystem::path FreshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("brisklet-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
  }
  void SetUp() override {
    run->SetSeedSource([] { return 12345; });
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void WriteLines(const std::string& bytes, const std::string& name = "words.txt") {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Types the shown line, or a wrong one.
  void Answer(bool right) {
    d_.Type(right ? d_.Caption(drill::Element::eWord) : "wrong!");
    run->Next();
  }
  std::string C(drill::Element e) { return d_.Caption(e); }

  std::filesystem::path folder_ = FreshFolder();
  PlainDisplay d_;
  drill::DrillSettings settings_;
  std::unique_ptr<drill::DrillRun> run =
      std::make_unique<drill::DrillRun>(d_, settings_, folder_.string() + "/");
};

}  // namespace testing_support
