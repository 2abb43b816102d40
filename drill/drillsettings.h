// DrillSettings: the time limit and the lines file's name, the three
// settings of a run.
#pragma once

#include <cstdint>
#include <string>

namespace drill {

// The three drill settings. The main window holds them as its own public
// fields (it derives from this), the settings file loads and saves them, the
// settings dialog edits them, and Start reads them.
struct DrillSettings {
  uint32_t LimitMin = 2;                // minutes of the time limit
  uint32_t LimitSec = 0;                // seconds of the time limit
  std::string WordsFile = "words.txt";  // the lines file's name, Windows-1251
};

}  // namespace drill
