// What the copy does the same on every system: whether two names are one
// file, and the names of a copy's new files.
#include "settings/filecopy.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "drill/file.h"

namespace settings {

// A path whose status can't be read, such as a target not there yet, makes this false. Since ids
// are compared, not paths, two hard links to one file count as the same.
bool sameFile(const std::string& a, const std::string& b) {
  const std::optional<drill::FileStatus> sa = drill::statusOf(a);
  const std::optional<drill::FileStatus> sb = drill::statusOf(b);
  return sa && sb && sa->id == sb->id;
}

namespace detail {

namespace {

constexpr std::string_view kPrefix = ".brisklet-copy-";

// Empty text is refused, so a name lacking its PID or N is no copy's; with `hex`, only lower-case
// letters pass.
bool digitsOnly(std::string_view text, bool hex) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !(hex && c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

}  // namespace

std::string copyTempName(uint64_t pid, unsigned n) {
  return std::string(kPrefix) + std::to_string(pid) + '-' + std::to_string(n);
}

// ".brisklet-copy-412-7" gives 412. Both parts must be digits to the end, so
// ".brisklet-copy-412-7.bak" gives 0 and removeStaleCopies won't take it for a copy's.
uint64_t copyTempOwner(const std::string& name) {
  std::string_view rest(name);
  if (!rest.starts_with(kPrefix)) return 0;
  rest.remove_prefix(kPrefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !digitsOnly(rest.substr(0, dash), false) ||
      !digitsOnly(rest.substr(dash + 1), false))
    return 0;
  uint64_t pid = 0;
  // Only digits are left here, so this fails just for a number beyond 64 bits.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
  return error == std::errc() ? pid : 0;
}

// Such a name has no dash after the prefix, so copyTempOwner gives 0 for it and removeStaleCopies
// goes by its age instead.
bool oldCopyTempName(const std::string& name) {
  const std::string_view view(name);
  return view.size() == kPrefix.size() + 16 && view.starts_with(kPrefix) &&
         digitsOnly(view.substr(kPrefix.size()), true);
}

}  // namespace detail

}  // namespace settings
