// What the settings file's tests share: the defaults as the file holds
// them, settings no file gives, and the comparison of two settings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drill/drillsettings.h"

namespace testing_support {

inline const std::string kWords = "words.txt";
inline const std::string kDefaultsFile =
    "[Dravik]\r\nTimeLimit_Min=2\r\nTimeLimit_Sec=0\r\nWords_File=words.txt\r\n";

// Settings that no file gives, to show that a load sets every field.
inline drill::DrillSettings stale() { return {77, 77, "stale"}; }

inline void expectSame(const drill::DrillSettings& actual, const drill::DrillSettings& expected) {
  EXPECT_EQ(actual.LimitMin, expected.LimitMin);
  EXPECT_EQ(actual.LimitSec, expected.LimitSec);
  EXPECT_EQ(actual.WordsFile, expected.WordsFile);
}

}  // namespace testing_support
