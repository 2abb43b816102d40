// What the lines file's tests share: a fresh folder for the file, its
// entries as strings, and a control that acts at a step of the load.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drill/cp1251.h"
#include "drill/lines.h"
#include "drill/loadcontrol.h"
#include "tempfolder.h"

namespace testing_support {

using Entries = std::vector<std::string>;

// A name as the program holds it on the disk (UTF-8) as a path: on Windows
// a plain string would be taken in the code page.
inline std::filesystem::path utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A fresh folder for one test, removed afterwards; its name ends in '/', as
// the lines file's folder is given.
class LinesFolder {
 public:
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(utf8Path(path_ + name), std::ios::binary) << bytes;
    return name;
  }

 private:
  const testing_support::TempFolder made_{"brisklet-lines"};
  const std::string path_ = made_.slashed();
};

inline std::string win1251(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

inline Entries entriesOf(const drill::LineList& lines) {
  Entries out;
  for (size_t i = 0; i < lines.Count(); ++i) out.emplace_back(lines[i]);
  return out;
}

inline Entries sorted(Entries e) {
  std::sort(e.begin(), e.end());
  return e;
}

// A control that acts at the `nth` report of `step` (counted from 1; 0:
// at the last one), on the load's own thread.
class ActingControl : public drill::LoadControl {
 public:
  using Step = drill::LoadControl::Step;
  ActingControl(Step step, int nth, std::function<void(ActingControl&)> act)
      : step_(step), nth_(nth), act_(std::move(act)) {}
  std::vector<Step> steps;        // every report, in order
  std::vector<double> doneSoFar;  // done() at each report

 protected:
  void reached(Step step) override {
    steps.push_back(step);
    doneSoFar.push_back(done());
    if (step == step_ && ++seen_ == nth_) act_(*this);
  }

 private:
  Step step_;
  int nth_, seen_ = 0;
  std::function<void(ActingControl&)> act_;
};

}  // namespace testing_support
