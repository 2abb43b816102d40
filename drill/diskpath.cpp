// A lines file's path on the disk, and the folder that holds it.
#include "drill/diskpath.h"

#include <optional>

#include "drill/cp1251.h"
#include "drill/file.h"

namespace drill {

std::string diskPath(const std::string& folder, std::string_view name) {
  return folder + cp1251::toUtf8(name);
}

const std::string& folderHolding(const std::vector<std::string>& folders,
                                 std::string_view wordsFile) {
  if (folders.size() > 1 && !wordsFile.empty() && wordsFile.find('\0') == std::string_view::npos) {
    for (const std::string& folder : folders) {
      const std::optional<FileStatus> status = statusOf(diskPath(folder, wordsFile));
      if (status && status->kind != FileKind::Folder) return folder;
    }
  }
  return folders.front();
}

}  // namespace drill
