#include "settings/settingsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "drill/cp1251.h"
#include "settings/ini.h"

namespace settings {
namespace {

constexpr std::string_view kSection = "Dravik";
constexpr std::string_view kLimitMinKey = "TimeLimit_Min";
constexpr std::string_view kLimitSecKey = "TimeLimit_Sec";
constexpr std::string_view kWordsFileKey = "Words_File";

// The Windows program read every value through a 2048-byte buffer.
constexpr size_t kMaxText = 2047;

std::string cut(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

int digitValue(char c, unsigned base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d < static_cast<int>(base) ? d : -1;
}

uint32_t readInt(std::string_view file, std::string_view key, uint32_t fallback) {
  const std::optional<std::string> text = ini::ReadValue(file, kSection, key);
  if (!text) return fallback;
  return ParseInt(cut(*text)).value_or(fallback);
}

// The bytes to write for WordsFile. A value that the loader would take for
// UTF-8 (possible only for odd names, never natural Russian text) is written
// as UTF-8, so that it is read back as the same Windows-1251 bytes.
std::string wordsFileText(const std::string& words) {
  if (cp1251::FromOutsideText(words) != words) return cp1251::ToUtf8(words);
  return words;
}

// Opens a regular file for reading; -1 with errno set otherwise. Non-blocking,
// so that a pipe or a device in the file's place cannot hang the program.
int openRegular(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool readAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
  }
}

bool writeAll(int fd, std::string_view bytes, const detail::WriteFunction& write) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The file a save replaces: the target of a symbolic link, so that the link
// stays a link.
std::string replacedFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target(real);
  std::free(real);
  return target;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `target`, created exclusively, so that no other file is
// touched before the rename; its name is returned in `name`.
int createTemp(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::optional<uint32_t> ParseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  unsigned base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (text.size() - i >= 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;

  // Decimal must lie in the signed 32-bit range; hexadecimal is a 32-bit
  // pattern, so any value up to eight F digits.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    if (value > limit) return std::nullopt;
  }
  const auto pattern = static_cast<uint32_t>(value);
  return negative ? 0u - pattern : pattern;
}

void LoadFromBytes(drill::DrillSettings& s, std::string_view file) {
  const drill::DrillSettings defaults;
  s.LimitMin = readInt(file, kLimitMinKey, defaults.LimitMin);
  s.LimitSec = readInt(file, kLimitSecKey, defaults.LimitSec);
  // Converted before the cut, so that the cut never splits a UTF-8 sequence.
  const std::optional<std::string> words = ini::ReadValue(file, kSection, kWordsFileKey);
  s.WordsFile = words ? cut(cp1251::FromOutsideText(*words)) : defaults.WordsFile;
}

std::optional<std::string> SaveToBytes(const drill::DrillSettings& s, std::string_view file) {
  const std::optional<std::string> words = ini::StorableValue(wordsFileText(s.WordsFile));
  if (!words) return std::nullopt;
  // Held unsigned, written as the signed value the Windows program wrote.
  std::string out = ini::WriteValue(file, kSection, kLimitMinKey,
                                    std::to_string(static_cast<int32_t>(s.LimitMin)));
  out = ini::WriteValue(out, kSection, kLimitSecKey,
                        std::to_string(static_cast<int32_t>(s.LimitSec)));
  return ini::WriteValue(out, kSection, kWordsFileKey, *words);
}

void Load(drill::DrillSettings& s, const std::string& path) {
  std::string bytes;
  struct stat st {};
  const int fd = openRegular(path, st);
  if (fd >= 0) {
    if (!readAll(fd, bytes)) bytes.clear();
    ::close(fd);
  }
  LoadFromBytes(s, bytes);
}

bool Save(const drill::DrillSettings& s, const std::string& path) {
  return detail::SaveWith(
      s, path, [](int fd, const void* data, size_t size) { return ::write(fd, data, size); });
}

namespace detail {

bool SaveWith(const drill::DrillSettings& s, const std::string& path, const WriteFunction& write) {
  const std::string target = replacedFile(path);

  // The old file, to keep everything in it but our three keys. A file that
  // is there but cannot be read, or that we may not write, is left alone.
  std::string old;
  struct stat oldStat {};
  bool existed = false;
  const int in = openRegular(target, oldStat);
  if (in >= 0) {
    const bool ok = readAll(in, old);
    ::close(in);
    if (!ok) return false;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    existed = true;
  } else if (errno != ENOENT) {
    return false;
  }

  const std::optional<std::string> bytes = SaveToBytes(s, old);
  if (!bytes) return false;

  std::string tempName;
  const int out = createTemp(target, tempName);
  if (out < 0) return false;
  bool ok = true;
  if (existed) {
    struct stat st {};
    const mode_t mode = oldStat.st_mode & 07777;
    ok = ::fstat(out, &st) == 0 && ((st.st_mode & 07777) == mode || ::fchmod(out, mode) == 0);
  }
  ok = ok && writeAll(out, *bytes, write) && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }

  // The new name is in place; make it last. Failing here cannot bring the
  // old file back, so it is not reported.
  const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace detail
}  // namespace settings
