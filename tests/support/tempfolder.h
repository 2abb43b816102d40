// A fresh folder for a test, a benchmark or a fuzz run, removed with all it
// holds when it goes. Plain C++, no test framework, so that the benchmarks
// and the fuzz targets make theirs the same way.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

class TempFolder {
 public:
  // A new folder in `parent`, its name `name` and six characters that make
  // it unique (mkdtemp), so that runs at the same moment never share one.
  explicit TempFolder(const std::string& name, const std::filesystem::path& parent =
                                                   std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  // Writable again first: a test may have left it read-only.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path with a '/' at its end, as the program takes a folder.
  std::string slashed() const { return path_.string() + '/'; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
