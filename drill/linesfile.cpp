#include "drill/linesfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "drill/cp1251.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drill {
namespace {

constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kCtrlZ = '\x1A';

// Finds the bytes that end or break a line (LF, CR, Ctrl+Z), 64 at a time,
// so that a line without a stray CR or a Ctrl+Z costs a bit scan, not a
// loop over its bytes. Positions asked for never go back.
class BreakFinder {
 public:
  explicit BreakFinder(std::string_view text) : text_(text), mask_(Mask(0)) {}

  // The first LF, CR or Ctrl+Z at or after `from`, or the text's size.
  size_t Next(size_t from) {
    if (from - base_ >= 64) {
      base_ = from;
      mask_ = Mask(from);
    } else {
      mask_ &= ~uint64_t{0} << (from - base_);
    }
    while (mask_ == 0) {
      base_ += 64;
      if (base_ >= text_.size()) {
        base_ = text_.size();
        return text_.size();
      }
      mask_ = Mask(base_);
    }
    return base_ + std::countr_zero(mask_);
  }

 private:
  // Bit k is set when byte base + k is a break.
  uint64_t Mask(size_t base) const {
    const char* p = text_.data() + base;
    const size_t left = base < text_.size() ? text_.size() - base : 0;
#if defined(__SSE2__)
    if (left >= 64) {
      const __m128i lf = _mm_set1_epi8(kLf), cr = _mm_set1_epi8(kCr), z = _mm_set1_epi8(kCtrlZ);
      uint64_t mask = 0;
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_cmpeq_epi8(v, z));
        mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(hit))} << (16 * k);
      }
      return mask;
    }
#endif
    uint64_t mask = 0;
    const size_t n = left < 64 ? left : 64;
    for (size_t k = 0; k < n; ++k)
      if (p[k] == kLf || p[k] == kCr || p[k] == kCtrlZ) mask |= uint64_t{1} << k;
    return mask;
  }

  std::string_view text_;
  size_t base_ = 0;
  uint64_t mask_;
};

// The number of lines in `text`, estimated from its first 64 KiB, a little
// high, so that a big file neither copies its list while growing nor keeps
// much slack.
size_t EstimateLines(std::string_view text) {
  constexpr size_t kSample = 64 * 1024;
  const std::string_view sample = text.substr(0, kSample);
  size_t ends = 0;
  for (const char c : sample) ends += c == kLf;
  if (text.size() == sample.size()) return ends + 1;
  const size_t estimate = text.size() * ends / sample.size();
  return estimate + estimate / 16 + 64;
}

// Room for the entries of `text`: all its bytes, and the lines estimated.
void ReserveFor(std::string_view text, LineList& lines) {
  lines.Reserve(lines.Chars() + text.size(), lines.Count() + EstimateLines(text));
}

// Gives back the slack when the estimate was far off.
void TrimSlack(LineList& lines) {
  const size_t needed = lines.Chars() + lines.Count() * 2 * sizeof(size_t);  // text and spans
  if (lines.MemoryUsed() > needed + needed / 4 + 64 * 1024) lines.ShrinkToFit();
}

// Where ParseText puts the entries it finds: a span of the text, or an
// entry gathered past stray CRs and Ctrl+Z.
struct ListSink {
  std::string_view text;
  LineList& lines;
  void AddSpan(size_t pos, size_t length) { lines.Add(text.substr(pos, length)); }
  void AddGathered(std::string_view entry) { lines.Add(entry); }
};

// The lines of text already in Windows-1251. A line ends at LF or CR LF; a
// CR not followed by LF is dropped and the line goes on. A Ctrl+Z at the
// start of a line ends the file; inside a line it ends the entry, and the
// rest of the line is skipped up to its LF, or up to a further Ctrl+Z,
// which ends the file. A line end at the very end makes no extra entry.
template <typename Sink>
void ParseText(std::string_view text, Sink& sink) {
  BreakFinder breaks(text);
  const size_t n = text.size();
  std::string entry;  // only for lines with a stray CR or a Ctrl+Z
  size_t pos = 0;
  while (pos < n && text[pos] != kCtrlZ) {
    size_t at = breaks.Next(pos);
    if (at == n) {
      sink.AddSpan(pos, n - pos);
      return;
    }
    if (text[at] == kLf) {
      sink.AddSpan(pos, at - pos);
      pos = at + 1;
      continue;
    }
    if (text[at] == kCr && at + 1 < n && text[at + 1] == kLf) {
      sink.AddSpan(pos, at - pos);
      pos = at + 2;
      continue;
    }
    // The slow way: gather the line past its stray CRs.
    entry.assign(text.substr(pos, at - pos));
    for (;;) {
      if (at == n) {
        sink.AddGathered(entry);
        return;
      }
      if (text[at] == kLf) {
        pos = at + 1;
        break;
      }
      if (text[at] == kCr && at + 1 < n && text[at + 1] == kLf) {
        pos = at + 2;
        break;
      }
      if (text[at] == kCtrlZ) {
        // Skip the rest of the line: CRs in it do not matter.
        do at = breaks.Next(at + 1);
        while (at < n && text[at] == kCr);
        if (at == n || text[at] == kCtrlZ) {
          sink.AddGathered(entry);
          return;
        }
        pos = at + 1;
        break;
      }
      const size_t next = breaks.Next(at + 1);  // after a stray CR
      entry.append(text.substr(at + 1, next - at - 1));
      at = next;
    }
    sink.AddGathered(entry);
  }
}

// xoshiro256**, seeded through splitmix64: fast, and the same order for the
// same seed everywhere, whatever the standard library.
class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : s_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t operator()() {
    const uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = std::rotl(s_[3], 45);
    return result;
  }
  // Uniform in 0 .. bound - 1 (bound > 0), without bias (Lemire's method).
  uint64_t Below(uint64_t bound) {
    __extension__ typedef unsigned __int128 Wide;
    Wide m = Wide{(*this)()} * bound;
    if (static_cast<uint64_t>(m) < bound) {
      const uint64_t threshold = (0 - bound) % bound;
      while (static_cast<uint64_t>(m) < threshold) m = Wide{(*this)()} * bound;
    }
    return static_cast<uint64_t>(m >> 64);
  }

 private:
  uint64_t s_[4];
};

// The entries of one load before the shuffle, 8 bytes each, so that the
// shuffle's random exchanges stay in a small table it can prefetch, and the
// line list is then written once, in order, to its exact size.
class EntryTable {
 public:
  // Offsets and lengths are 32-bit: bigger texts take the plain way.
  static constexpr size_t kMaxText = size_t{1} << 31;

  explicit EntryTable(std::string_view text) : text_(text) {
    const size_t estimate = EstimateLines(text);
    entries_.reserve(estimate + estimate / 4);  // pages never touched cost nothing
  }
  void AddSpan(size_t pos, size_t length) {
    entries_.push_back({static_cast<uint32_t>(pos), static_cast<uint32_t>(length)});
    chars_ += length;
  }
  void AddGathered(std::string_view entry) {
    entries_.push_back({static_cast<uint32_t>(gathered_.size()) | kGathered,
                        static_cast<uint32_t>(entry.size())});
    gathered_.append(entry);
    chars_ += entry.size();
  }

  // The fixed shuffle, with the same draws and exchanges as ShuffleLines.
  void Shuffle(uint64_t seed);
  // Appends the entries, in the table's order, to the empty `lines`.
  void MoveTo(LineList& lines) const;

 private:
  static constexpr uint32_t kGathered = uint32_t{1} << 31;  // offset into gathered_
  struct Entry {
    uint32_t offset;
    uint32_t length;
  };
  const char* Data(Entry e) const {
    return e.offset & kGathered ? gathered_.data() + (e.offset & ~kGathered) : text_.data() + e.offset;
  }

  std::string_view text_;
  std::string gathered_;
  std::vector<Entry> entries_;
  size_t chars_ = 0;
};

// Appends the entries of text already in Windows-1251 to `lines`.
void ParseOwnText(std::string_view text, LineList& lines) {
  ReserveFor(text, lines);
  ListSink sink{text, lines};
  ParseText(text, sink);
  TrimSlack(lines);
}

// The first byte above 0x7F, or the size.
size_t FirstHighByte(std::string_view bytes) {
  size_t i = 0;
  for (; bytes.size() - i >= 8; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return i;
  return bytes.size();
}

// The file descriptor of one load, closed on every path.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The file's text in Windows-1251: the bytes themselves, or, for a UTF-8
// file, their conversion kept in `converted`.
std::string_view OwnText(std::string_view bytes, std::string& converted) {
  const size_t high = FirstHighByte(bytes);
  if (high == bytes.size() || !cp1251::IsUtf8(bytes.substr(high))) return bytes;
  converted = cp1251::FromOutsideText(bytes);
  return converted;
}

// The whole of a file as read.
class FileBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }

  // Reads `fd` to its end. When a read fails, the complete lines read so
  // far go to `lines` and IoError is thrown.
  static FileBytes Read(int fd, LineList& lines);

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> data_;
  size_t size_ = 0;
};

FileBytes FileBytes::Read(int fd, LineList& lines) {
  struct stat st;
  if (::fstat(fd, &st) != 0) throw IoError(IoCodeFromErrno(errno));
  // One read takes a regular file whole; the byte beyond its size sees its
  // end, or that it grew. A file that reports no size (a pipe, /proc) grows
  // the buffer as it comes.
  size_t capacity = 64 * 1024;
  if (S_ISREG(st.st_mode) && st.st_size > 0) capacity = static_cast<size_t>(st.st_size) + 1;
  FileBytes file;
  file.data_.reset(static_cast<char*>(std::malloc(capacity)));
  if (!file.data_) throw std::bad_alloc();
  for (;;) {
    if (file.size_ == capacity) {
      capacity *= 2;
      char* grown = static_cast<char*>(std::realloc(file.data_.get(), capacity));
      if (!grown) throw std::bad_alloc();
      (void)file.data_.release();
      file.data_.reset(grown);
    }
    const size_t want = std::min(capacity - file.size_, size_t{1} << 30);
    const ssize_t got = ::read(fd, file.data_.get() + file.size_, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Keep the lines whose line end was read.
      const std::string_view read = file.view();
      const size_t lastEnd = read.rfind(kLf);
      if (lastEnd != std::string_view::npos) ParseLines(read.substr(0, lastEnd + 1), lines);
      throw IoError(IoCodeFromErrno(err));
    }
    if (got == 0) return file;
    file.size_ += static_cast<size_t>(got);
  }
}

// ENOENT says nothing of which part is missing: the user of the Windows
// program saw 2 for a missing file in an existing folder, 3 for a missing
// folder.
int MissingCode(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  struct stat st;
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

// How far ahead the table's loops prefetch: enough misses in flight to hide
// the memory's latency (64 measured best on a million lines; 1 is 4x slower).
constexpr size_t kAhead = 64;

void EntryTable::Shuffle(uint64_t seed) {
  const size_t n = entries_.size();
  if (n == 0) return;
  Random random(seed);
  const uint64_t bound = n == 1 ? 1 : n - 1;
  // The draws are made in order, kAhead of them ahead of their exchange.
  size_t draws[kAhead];
  for (size_t i = 0; i < kAhead && i < n; ++i) {
    draws[i] = static_cast<size_t>(random.Below(bound));
    __builtin_prefetch(&entries_[draws[i]], 1);
  }
  for (size_t i = 0; i < n; ++i) {
    size_t& slot = draws[i % kAhead];
    const size_t j = slot;
    if (i + kAhead < n) {
      slot = static_cast<size_t>(random.Below(bound));
      __builtin_prefetch(&entries_[slot], 1);
    }
    std::swap(entries_[i], entries_[j]);
  }
}

void EntryTable::MoveTo(LineList& lines) const {
  const size_t n = entries_.size();
  lines.Reserve(chars_, n);
  for (size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) __builtin_prefetch(Data(entries_[k + kAhead]));
    lines.Add(std::string_view(Data(entries_[k]), entries_[k].length));
  }
}

}  // namespace

IoError::IoError(int code) : std::runtime_error(IoErrorText(code)), code_(code) {}

std::string IoErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

// The Windows code for the system's error, as the user of the Windows
// program would have seen it:
//   ENOENT                        2  file not found (LoadLines tells 3 when the folder is missing)
//   ENOTDIR ENAMETOOLONG ELOOP    3  path not found
//   EMFILE ENFILE                 4  too many open files
//   EACCES EPERM EISDIR           5  access denied
//   ENXIO ENODEV                  5  a device or socket, which is no file to read
//   ENOMEM                        8  not enough memory
//   EIO                          30  read fault
//   EBUSY ETXTBSY                32  sharing violation
//   EINVAL                       87  invalid parameter
//   ENOSPC EDQUOT               112  disk full
//   anything else                31  device not functioning
int IoCodeFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case ENODEV: return 5;
    case ENOMEM: return 8;
    case EIO: return 30;
    case EBUSY:
    case ETXTBSY: return 32;
    case EINVAL: return 87;
    case ENOSPC:
    case EDQUOT: return 112;
    default: return 31;
  }
}

void ParseLines(std::string_view bytes, LineList& lines) {
  std::string converted;
  ParseOwnText(OwnText(bytes, converted), lines);
}

void ReadLines(int fd, LineList& lines) {
  const FileBytes file = FileBytes::Read(fd, lines);
  ParseLines(file.view(), lines);
}

void ShuffleLines(LineList& lines, uint64_t seed) {
  const size_t n = lines.Count();
  if (n == 0) return;
  Random random(seed);
  // The draw's upper bound is N - 2, not N - 1: the last entry is never
  // drawn before the last step, which then moves it away from the end.
  const uint64_t bound = n == 1 ? 1 : n - 1;
  for (size_t i = 0; i < n; ++i) lines.Exchange(i, static_cast<size_t>(random.Below(bound)));
}

uint64_t ClockSeed() {
  // Nanoseconds of the clock, moved on when two calls fall in one tick.
  static std::atomic<uint64_t> last{0};
  const auto now = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t prev = last.load();
  uint64_t next;
  do next = now > prev ? now : prev + 1;
  while (!last.compare_exchange_weak(prev, next));
  return next;
}

void LoadLines(LineList& lines, const std::string& folder, std::string_view wordsFile,
               uint64_t seed) {
  // The limit is on the program's own bytes, before the name becomes UTF-8.
  if (folder.size() + wordsFile.size() > kMaxFullName)
    throw IoError(3, "File name too long (more than " + std::to_string(kMaxFullName) + " characters)");
  // A NUL would cut the name short and open another file.
  if (wordsFile.find('\0') != std::string_view::npos) throw IoError(3);
  const std::string name = folder + cp1251::ToUtf8(wordsFile);

  int fd;
  do fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    throw IoError(err == ENOENT ? MissingCode(name) : IoCodeFromErrno(err));
  }
  const FileHandle file(fd);
  struct stat st;
  if (::fstat(file.get(), &st) != 0) throw IoError(IoCodeFromErrno(errno));
  // A folder, a FIFO or a device is refused as Windows refuses a folder;
  // O_NONBLOCK above kept a FIFO without a writer from hanging the open.
  if (!S_ISREG(st.st_mode)) throw IoError(5);
  // The reads themselves may wait, as for any file.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
    throw IoError(IoCodeFromErrno(errno));
  const FileBytes bytes = FileBytes::Read(file.get(), lines);

  std::string converted;
  const std::string_view text = OwnText(bytes.view(), converted);
  if (lines.Count() == 0 && text.size() < EntryTable::kMaxText) {
    EntryTable table(text);
    ParseText(text, table);
    table.Shuffle(seed);
    table.MoveTo(lines);
  } else {
    ParseOwnText(text, lines);
    ShuffleLines(lines, seed);
  }
}

const std::string& ProgramFolder() {
  // Without /proc there is no telling; the current folder stands in.
  static const std::string folder = [] {
    std::string path(256, '\0');
    for (;;) {
      const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
      if (got < 0) return std::string("./");
      if (static_cast<size_t>(got) < path.size()) {
        path.resize(static_cast<size_t>(got));
        break;
      }
      path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind('/') + 1);
  }();
  return folder;
}

}  // namespace drill
