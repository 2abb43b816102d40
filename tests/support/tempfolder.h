// A fresh folder for a test, a benchmark or a fuzz run, removed with all it
// holds when it goes. Plain C++, no test framework, so that the benchmarks
// and the fuzz targets make theirs the same way.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

class TempFolder {
 public:
  // A new folder in `parent`, its name `name` and six characters that make
  // it unique, made only where no folder had the name (as mkdtemp does, on
  // Windows too), so that runs at the same moment never share one; the
  // user's alone.
  explicit TempFolder(const std::string& name, const std::filesystem::path& parent =
                                                   std::filesystem::temp_directory_path()) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string suffix(6, ' ');
      for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
      const std::filesystem::path candidate = parent / (name + '-' + suffix);
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
        path_ = candidate;
        return;
      }
      if (error)
        throw std::runtime_error("no temporary folder " + candidate.string() + ": " +
                                 error.message());
    }
    throw std::runtime_error("no temporary folder in " + parent.string());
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
  // The path with a '/' at its end, as the program takes a folder: UTF-8,
  // with '/' between folders on every system.
  std::string slashed() const {
    const std::u8string name = path_.generic_u8string();
    return std::string(name.begin(), name.end()) + '/';
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
