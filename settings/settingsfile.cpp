#include "settings/settingsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "drill/cp1251.h"
#include "drill/descriptor.h"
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

uint32_t readInt(const ini::Document& doc, std::string_view key, uint32_t fallback) {
  const std::optional<std::string> text = doc.Value(kSection, key);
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

using drill::Descriptor;

// Opens a regular file; -1 with errno set otherwise. Non-blocking, so that a
// pipe or a device in the file's place cannot hang the program.
int openRegular(const detail::FileOps& ops, const std::string& path, int flags, struct stat& st) {
  const int fd = ops.open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0);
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

bool writeAll(int fd, std::string_view bytes, const detail::FileOps& ops) {
  while (!bytes.empty()) {
    const ssize_t n = ops.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The folder part of `path`, with its slash: "" for a bare name.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save writes: `path`, or where the chain of symbolic links that
// starts there ends, whether or not a file is there, so that the links stay
// links. Unlike realpath(), this works for a chain that ends at no file.
// nullopt with errno set for a chain that does not end (ELOOP) or cannot be
// read.
std::optional<std::string> linkedFile(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    // A link that grew since the lstat is read again.
    if (static_cast<size_t>(n) == target.size()) continue;
    target.resize(static_cast<size_t>(n));
    path = target.starts_with('/') ? target : folderOf(path) + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

void syncFolder(const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A new file in `folder`, created exclusively, so that no other file is
// touched before the rename. Its name is short whatever the saved file's
// name, so that a name near the length limit still saves; it is returned in
// `name`.
int createTemp(const detail::FileOps& ops, const std::string& folder, mode_t mode,
               std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".brisklet-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
           ".tmp";
    const int fd = ops.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

enum class Outcome { Saved, Failed, NotKept };

// Writes `bytes` to a new file that then takes `target`'s name. With `old`
// (the file there now), the new file first gets its owner, group and mode;
// NotKept, with nothing changed, when it cannot.
Outcome replaceWhole(const detail::FileOps& ops, const std::string& target, std::string_view bytes,
                     const struct stat* old) {
  std::string tempName;
  // Private until it has the old file's mode.
  Descriptor out(createTemp(ops, folderOf(target), old ? 0600 : 0666, tempName));
  if (out.get() < 0) return Outcome::Failed;
  const auto dropTemp = [&](Outcome outcome) {
    if (out.get() >= 0) out.close();
    ::unlink(tempName.c_str());
    return outcome;
  };

  if (old) {
    struct stat st {};
    const bool kept = ::fstat(out.get(), &st) == 0 &&
                      ((st.st_uid == old->st_uid && st.st_gid == old->st_gid) ||
                       ops.chown(out.get(), old->st_uid, old->st_gid) == 0) &&
                      // After the owner, which may clear the set-id bits.
                      ops.chmod(out.get(), old->st_mode & 07777) == 0;
    if (!kept) return dropTemp(Outcome::NotKept);
  }

  bool ok = writeAll(out.get(), bytes, ops) && ops.sync(out.get()) == 0;
  ok = out.close() && ok;
  ok = ok && ops.rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) return dropTemp(Outcome::Failed);
  // The new name is in place; make it last. Failing here cannot bring the
  // old file back, so it is not reported.
  syncFolder(target);
  return Outcome::Saved;
}

bool writeFromStart(int fd, std::string_view bytes, const detail::FileOps& ops) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes, ops) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ops.sync(fd) == 0;
}

// Writes `bytes` over the file `target`, whose bytes now are `old`, keeping
// the file itself with its owner, group, mode and every name it has. The room
// is reserved first, so that a full disk fails before a byte changes; a
// write that fails later puts the old bytes back.
bool rewriteInPlace(const detail::FileOps& ops, const std::string& target,
                    const struct stat& oldStat, std::string_view old, std::string_view bytes) {
  struct stat st {};
  Descriptor fd(openRegular(ops, target, O_WRONLY, st));
  if (fd.get() < 0) return false;
  // Another file put in its place since it was read is left alone.
  if (st.st_dev != oldStat.st_dev || st.st_ino != oldStat.st_ino) return false;
  if (ops.reserve(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    // A reservation that fell back to growing the file may have grown it.
    (void)::ftruncate(fd.get(), static_cast<off_t>(old.size()));
    return false;
  }
  if (writeFromStart(fd.get(), bytes, ops)) return true;
  (void)writeFromStart(fd.get(), old, ops);
  return false;
}

// Room on the disk for the first `size` bytes of the file, the file's bytes
// and size unchanged.
int reserveRoom(int fd, off_t size) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return -1;
  // A file system without fallocate: glibc's posix_fallocate writes the
  // room past the end, growing the file with zeros that the write replaces.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (size <= st.st_size) return 0;
  const int error = ::posix_fallocate(fd, st.st_size, size - st.st_size);
  if (error == 0) return 0;
  errno = error;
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
  const ini::Document doc(file);
  s.LimitMin = readInt(doc, kLimitMinKey, defaults.LimitMin);
  s.LimitSec = readInt(doc, kLimitSecKey, defaults.LimitSec);
  // Converted before the cut, so that the cut never splits a UTF-8 sequence.
  const std::optional<std::string> words = doc.Value(kSection, kWordsFileKey);
  s.WordsFile = words ? cut(cp1251::FromOutsideText(*words)) : defaults.WordsFile;
}

std::optional<std::string> SaveToBytes(const drill::DrillSettings& s, std::string_view file) {
  ini::Document doc(file);
  const std::optional<std::string> words = doc.StorableValue(wordsFileText(s.WordsFile));
  if (!words) return std::nullopt;
  // Held unsigned, written as the signed value the Windows program wrote.
  doc.SetValue(kSection, kLimitMinKey, std::to_string(static_cast<int32_t>(s.LimitMin)));
  doc.SetValue(kSection, kLimitSecKey, std::to_string(static_cast<int32_t>(s.LimitSec)));
  doc.SetValue(kSection, kWordsFileKey, *words);
  return doc.Text();
}

void Load(drill::DrillSettings& s, const std::string& path) {
  std::string bytes;
  struct stat st {};
  const int fd = openRegular(detail::FileOps(), path, O_RDONLY, st);
  if (fd >= 0) {
    if (!readAll(fd, bytes)) bytes.clear();
    ::close(fd);
  }
  LoadFromBytes(s, bytes);
}

bool Save(const drill::DrillSettings& s, const std::string& path) {
  return detail::SaveWith(s, path, detail::FileOps());
}

namespace detail {

FileOps::FileOps()
    : open([](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }),
      write([](int fd, const void* data, size_t size) { return ::write(fd, data, size); }),
      reserve(reserveRoom),
      chown(::fchown),
      chmod(::fchmod),
      sync(::fsync),
      rename(::rename) {}

bool SaveWith(const drill::DrillSettings& s, const std::string& path, const FileOps& ops) {
  const std::optional<std::string> target = linkedFile(path);
  if (!target) return false;

  // The old file, to keep everything in it but our three keys. A file that
  // is there but cannot be read, or that we may not write, is left alone.
  std::string old;
  struct stat oldStat {};
  bool existed = false;
  {
    Descriptor in(openRegular(ops, *target, O_RDONLY, oldStat));
    if (in.get() >= 0) {
      if (!readAll(in.get(), old)) return false;
      if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return false;
      existed = true;
    } else if (errno != ENOENT) {
      return false;
    }
  }

  const std::optional<std::string> bytes = SaveToBytes(s, old);
  if (!bytes) return false;
  if (!existed) return replaceWhole(ops, *target, *bytes, nullptr) == Outcome::Saved;

  // A new file would drop the other names of a file with hard links, and
  // one that cannot get the old owner and group would lock them out: such a
  // file is written over instead.
  if (oldStat.st_nlink == 1) {
    const Outcome outcome = replaceWhole(ops, *target, *bytes, &oldStat);
    if (outcome != Outcome::NotKept) return outcome == Outcome::Saved;
  }
  return rewriteInPlace(ops, *target, oldStat, old, *bytes);
}

bool SaveWith(const drill::DrillSettings& s, const std::string& path, const WriteFunction& write) {
  FileOps ops;
  ops.write = write;
  return SaveWith(s, path, ops);
}

}  // namespace detail
}  // namespace settings
