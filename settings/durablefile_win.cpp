// The durable save on Windows: the lock (LockFileEx), the replace of the
// file by a new one beside it, flushed to the disk first, or, for a file
// with other names (NTFS has hard links too), the write in place after a
// copy of its old bytes (its journal) is on the disk; and the journals and
// temporaries of killed saves.
#include <windows.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "drill/descriptor.h"
#include "drill/file.h"
#include "drill/file_win.h"
#include "settings/durablefile.h"

namespace settings {
namespace {

using drill::Descriptor;
using drill::FileId;
using drill::folderOf;
namespace win = drill::win;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ---------------------------------------------------------------------------
// The lock. Every load and save holds it for its whole length, so that none
// reads a file that another is writing, and saves of several copies of the
// program follow one another. It is one byte far past the end of any
// settings file: Windows' locks keep others from the locked bytes
// themselves, which a reader that takes no lock (an editor) still reads.
// The system drops it when its holder ends, killed or not.
constexpr DWORD kLockAtHigh = 0x7fffffff;
constexpr auto kLockWait = std::chrono::seconds(3);

bool lockWaiting(HANDLE file, bool exclusive) {
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockAtHigh;
    const DWORD how = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(file, how, 0, 1, 0, &at)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return win::failedWith(error);
    if (std::chrono::steady_clock::now() >= until) return win::failedWith(ERROR_LOCK_VIOLATION);
    Sleep(10);
  }
}

// The file at `path`, open with `access` and locked, once `path` is still
// its name: a save that replaced the file while this one waited leaves the
// lock of the file it replaced. `existed` says whether the open found it.
Descriptor openLocked(const std::string& path, DWORD access, DWORD disposition, bool exclusive,
                      bool& existed) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    Descriptor file = win::open(path, access, kShareAll, disposition);
    if (!file.isOpen()) return file;
    existed = disposition == OPEN_EXISTING || GetLastError() == ERROR_ALREADY_EXISTS;
    if (!lockWaiting(win::handleOf(file), exclusive)) return Descriptor();
    const std::optional<drill::FileStatus> held = win::statusOf(win::handleOf(file));
    const std::optional<drill::FileStatus> named = drill::statusOf(path);
    if (held && named && held->id == named->id) return file;
  }
  win::failedWith(ERROR_LOCK_VIOLATION);
  return Descriptor();
}

bool readFromStart(HANDLE file, std::string& out) {
  out.clear();
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return win::failed();
  return win::readAll(file, out);
}

// The file's bytes become `bytes`, on the disk when this returns.
bool writeInPlace(HANDLE file, std::string_view bytes) {
  const LARGE_INTEGER start{};
  return (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || win::failed()) &&
         win::writeAll(file, bytes) && (SetEndOfFile(file) || win::failed()) &&
         (FlushFileBuffers(file) || win::failed());
}

// ---------------------------------------------------------------------------
// Names in the file's folder: a save's temporaries ".brisklet-PID-N.tmp",
// and the journals ".brisklet-VOLUME-INDEX.old", named after the file
// itself, which every name of it shares.
std::string hex(uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(n));
  return text;
}

std::string journalName(const std::string& path, const FileId& id) {
  return folderOf(path) + ".brisklet-" + hex(id.device) + '-' + hex(id.node) + ".old";
}

// A new file in `folder`, created exclusively, its name in `name`. The name
// holds the process's id, so that a later save can tell the temporary of a
// killed save from that of a save under way.
Descriptor createTemp(const std::string& folder, std::string& name) {
  static unsigned count = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".brisklet-" + std::to_string(GetCurrentProcessId()) + '-' +
           std::to_string(++count) + ".tmp";
    Descriptor file = win::open(name, GENERIC_WRITE, 0, CREATE_NEW);
    if (file.isOpen() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return Descriptor();
}

// A whole file of `bytes` at `name`: written to a temporary beside it,
// flushed, then moved into place, so that `name` is whole or absent.
bool writeWhole(const std::string& name, std::string_view bytes) {
  std::string temp;
  Descriptor file = createTemp(folderOf(name), temp);
  if (!file.isOpen()) return false;
  const bool written = win::writeAll(win::handleOf(file), bytes) &&
                       (FlushFileBuffers(win::handleOf(file)) || win::failed());
  file.close();
  if (written && MoveFileExW(win::wide(temp).c_str(), win::wide(name).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = written ? GetLastError() : static_cast<DWORD>(errno);
  DeleteFileW(win::wide(temp).c_str());
  return win::failedWith(error);
}

// Temporaries of saves whose process is gone: a save killed before its
// replace left them.
void removeStaleTemporaries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(win::wide(folder + ".brisklet-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = win::utf8(found.cFileName);
    const std::string_view digits =
        std::string_view(name).substr(std::string_view(".brisklet-").size());
    DWORD pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || *end != '-' || pid == GetCurrentProcessId()) continue;
    if (const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
      const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
      CloseHandle(process);
      if (running) continue;
    } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
      continue;  // another user's, still running
    }
    DeleteFileW(win::wide(folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// ---------------------------------------------------------------------------
// The journal of a write in place: the file's name, its old bytes and its
// new ones, after a head line with their sizes and their checksum. It is on
// the disk, whole, before the file is written over, and removed once the
// new bytes are; a save killed in between leaves it, and the next load or
// save puts the old bytes back into the file if the file holds part of the
// new ones, into that file only.
constexpr std::string_view kJournalMark = "brisklet-journal";

struct Journal {
  std::string path, old, fresh;
};

uint64_t checksum(std::string_view a, std::string_view b, std::string_view c) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const std::string_view part : {a, b, c})
    for (const char ch : part) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  return h;
}

std::string journalBytes(const Journal& j) {
  return std::string(kJournalMark) + ' ' + std::to_string(j.path.size()) + ' ' +
         std::to_string(j.old.size()) + ' ' + std::to_string(j.fresh.size()) + ' ' +
         std::to_string(checksum(j.path, j.old, j.fresh)) + '\n' + j.path + j.old + j.fresh;
}

std::optional<Journal> readJournal(const std::string& name) {
  const Descriptor file = win::open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  std::string bytes;
  if (!file.isOpen() || !win::readAll(win::handleOf(file), bytes)) return std::nullopt;
  const size_t headEnd = bytes.find('\n');
  if (headEnd == std::string::npos || bytes.compare(0, kJournalMark.size(), kJournalMark) != 0)
    return std::nullopt;
  uint64_t sizes[4] = {};
  const char* at = bytes.data() + kJournalMark.size();
  const char* end = bytes.data() + headEnd;
  for (uint64_t& n : sizes) {
    if (at == end || *at != ' ') return std::nullopt;
    const auto result = std::from_chars(at + 1, end, n);
    if (result.ec != std::errc()) return std::nullopt;
    at = result.ptr;
  }
  if (at != end || sizes[0] + sizes[1] + sizes[2] != bytes.size() - headEnd - 1)
    return std::nullopt;
  Journal j;
  size_t from = headEnd + 1;
  j.path = bytes.substr(from, sizes[0]);
  j.old = bytes.substr(from += sizes[0], sizes[1]);
  j.fresh = bytes.substr(from += sizes[1], sizes[2]);
  if (checksum(j.path, j.old, j.fresh) != sizes[3]) return std::nullopt;
  return j;
}

// Whether `now` is what writing `fresh` over `old` from the start leaves
// when stopped part way: a part of the new bytes, then the rest of the old.
bool partWritten(std::string_view now, std::string_view old, std::string_view fresh) {
  size_t k = 0;
  while (k < now.size() && k < fresh.size() && now[k] == fresh[k]) ++k;
  return now.substr(k) == old.substr(std::min(k, old.size()));
}

// Settles a journal that a killed save left for the open, locked `file` at
// `path`: the old bytes go back where the file holds part of the new ones
// (and `writable`), and the journal goes once it is of no more use. `bytes`
// are the file's bytes, as they are afterwards or, where they could not be
// put back, as they were before the killed save.
void settleJournal(HANDLE file, const std::string& path, bool writable, std::string& bytes) {
  const std::optional<drill::FileStatus> status = win::statusOf(file);
  if (!status) return;
  const std::string name = journalName(path, status->id);
  const std::optional<Journal> journal = readJournal(name);
  if (!journal) {
    DeleteFileW(win::wide(name).c_str());  // a part-written journal of its own
    return;
  }
  if (journal->path != path) return;  // another file's, which got this one's number
  if (bytes != journal->fresh && bytes != journal->old &&
      partWritten(bytes, journal->old, journal->fresh)) {
    if (!writable || !writeInPlace(file, journal->old)) {
      bytes = journal->old;
      return;
    }
    bytes = journal->old;
  }
  DeleteFileW(win::wide(name).c_str());
}

// Journals that belong to no file any more: the file they name is gone, or
// another file has its name now, so no load or save of it will settle them.
// The journal of a file that is there is left to settleJournal, which judges
// it by the file's bytes; anything else of that pattern is not a journal and
// is left alone.
void removeOrphanJournals(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(win::wide(folder + ".brisklet-*.old").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string own = win::utf8(found.cFileName);
    const std::optional<Journal> journal = readJournal(folder + own);
    if (!journal) continue;
    // By the name in the folder alone, however the folder was written.
    const std::optional<drill::FileStatus> file = drill::statusOf(journal->path);
    if (file && journalName(journal->path, file->id).ends_with('/' + own)) continue;
    DeleteFileW(win::wide(folder + own).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::string readDurably(const std::string& path) {
  bool existed = false;
  bool writable = true;
  Descriptor file = openLocked(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, true, existed);
  if (!file.isOpen() && GetLastError() == ERROR_ACCESS_DENIED) {
    writable = false;
    file = openLocked(path, GENERIC_READ, OPEN_EXISTING, false, existed);
  }
  std::string bytes;
  if (!file.isOpen() || !readFromStart(win::handleOf(file), bytes)) return {};
  settleJournal(win::handleOf(file), path, writable, bytes);
  if (writable) removeOrphanJournals(folderOf(path));
  return bytes;
}

bool saveDurably(const std::string& path, const Rewrite& rewrite) {
  if (drill::isFolder(path)) return win::failedWith(win::kErrorDirectoryNotSupported);
  bool existed = false;  // a new file is made empty, which loads as no file
  Descriptor file = openLocked(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, existed);
  if (!file.isOpen()) return false;
  const HANDLE handle = win::handleOf(file);
  std::string old;
  if (!readFromStart(handle, old)) return false;
  settleJournal(handle, path, true, old);
  const std::optional<std::string> fresh = rewrite(old);
  if (!fresh) return win::failedWith(ERROR_NO_UNICODE_TRANSLATION);
  const std::string folder = folderOf(path);
  removeStaleTemporaries(folder);
  removeOrphanJournals(folder);

  // A file of one name is replaced by a new one, in one step: whatever
  // kills the save, the name holds the old file or the new.
  if (win::linksOf(handle) <= 1) {
    std::string temp;
    Descriptor out = createTemp(folder, temp);
    if (out.isOpen()) {
      const bool written = win::writeAll(win::handleOf(out), *fresh) &&
                           (FlushFileBuffers(win::handleOf(out)) || win::failed());
      out.close();
      const std::wstring from = win::wide(temp), to = win::wide(path);
      // ReplaceFileW keeps the old file's attributes and security; where it
      // cannot, the plain move.
      if (written && (ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                   nullptr, nullptr) ||
                      MoveFileExW(from.c_str(), to.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)))
        return true;
      const DWORD error = written ? GetLastError() : static_cast<DWORD>(errno);
      DeleteFileW(from.c_str());
      return win::failedWith(error);
    }
    // A folder that takes no new file: the file is written over instead.
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
  }

  // Written in place: the journal first, on the disk, then the new bytes.
  const std::optional<drill::FileStatus> status = win::statusOf(handle);
  if (!status) return false;
  const std::string journal = journalName(path, status->id);
  if (!writeWhole(journal, journalBytes({path, old, *fresh}))) return false;
  if (!writeInPlace(handle, *fresh)) {
    const int error = errno;
    // Back to the old bytes where the disk lets them; else the journal stays.
    if (writeInPlace(handle, old)) DeleteFileW(win::wide(journal).c_str());
    return win::failedWith(static_cast<DWORD>(error));
  }
  DeleteFileW(win::wide(journal).c_str());
  return true;
}

namespace detail {

// The POSIX save's calls can be replaced to make it fail; here there are
// none to replace.
struct FileOps {};

bool saveDurably(const std::string& path, const Rewrite& rewrite, const FileOps&) {
  return settings::saveDurably(path, rewrite);
}

}  // namespace detail

}  // namespace settings
