// The lines file's parse into the list's entries, where the bytes lie,
// and the load: open, read, parse and shuffle.
#include "drill/linesfile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/descriptor.h"
#include "drill/diskpath.h"
#include "drill/file.h"
#include "drill/linebuilder.h"
#include "drill/readtext.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drill {

namespace {

constexpr char kCr = '\r';
constexpr char kCtrlZ = '\x1A';

}  // namespace

void LineBuilder::textRoom(size_t bytes, size_t written) {
  const uint64_t size = uint64_t{lines_.size_} + bytes + 1;
  if (size > kMaxText) throw std::bad_alloc();
  // Growing for a file of no known size: never past the bound either.
  lines_.text_.reserve(static_cast<size_t>(size), lines_.size_ + written, kMaxText);
}

namespace {

// Where the bytes that end or break a line stand in a block of up to 64:
// bit k for byte k.
struct Breaks {
  uint64_t lf = 0, cr = 0, z = 0;
};

[[gnu::always_inline]] inline Breaks findBreaks(const char* p, size_t n) {
  Breaks b;
#if defined(__SSE2__)
  if (n == 64) {
    const __m128i lf = _mm_set1_epi8(kLf), cr = _mm_set1_epi8(kCr), z = _mm_set1_epi8(kCtrlZ);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const auto bits = [&](__m128i c) {
        return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)))} << (16 * k);
      };
      b.lf |= bits(lf);
      b.cr |= bits(cr);
      b.z |= bits(z);
    }
    return b;
  }
#endif
  for (size_t k = 0; k < n; ++k) {
    const uint64_t bit = uint64_t{1} << k;
    if (p[k] == kLf) b.lf |= bit;
    if (p[k] == kCr) b.cr |= bit;
    if (p[k] == kCtrlZ) b.z |= bit;
  }
  return b;
}

// The bits set in `m`, in plain instructions: std::popcount is a call where
// the processor's own instruction is not sure to be there.
size_t countBits(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555ull);
  m = (m & 0x3333333333333333ull) + ((m >> 2) & 0x3333333333333333ull);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<size_t>((m * 0x0101010101010101ull) >> 56);
}

// Room in the offsets that a block may need: its 64 entries, one more from
// a line taken byte by byte, and the writes past them that emitStarts makes.
constexpr size_t kSlack = 64 + 1 + 16;

// Writes the `count` entries that start after the LFs of `lfs`, a block's
// bits, at `base` + the bit. The first eight, and eight more where there are
// more, are written whether there or not: a loop whose length changes from
// block to block would miss its branch at nearly every block.
[[gnu::always_inline]] inline void emitStarts(uint32_t* out, size_t base, uint64_t lfs,
                                              size_t count) {
  const auto at = static_cast<uint32_t>(base);
  const auto next = [&] {
    const auto bit = static_cast<uint32_t>(std::countr_zero(lfs));
    lfs &= lfs - 1;
    return at + bit;
  };
  for (int k = 0; k < 8; ++k) out[k] = next();
  if (count <= 8) return;
  for (int k = 8; k < 16; ++k) out[k] = next();
  for (size_t k = 16; k < count; ++k) out[k] = next();
}

// Takes the 64 bytes at `p` in one go when every CR among them is followed
// by LF (`lfAfter`: the byte after them is one) and no Ctrl+Z stands there,
// as in nearly every block of a file: makes the CRs LFs, and gives where the
// LFs stood and how many CRs there were. Anything else is left as it was.
[[gnu::always_inline]] inline bool takeCleanBlock(char* p, bool lfAfter, uint64_t& lfs,
                                                  size_t& crs) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8(kLf), cr = _mm_set1_epi8(kCr), z = _mm_set1_epi8(kCtrlZ);
  __m128i v[4], isLf[5], isCr[4];
  __m128i odd = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    isLf[k] = _mm_cmpeq_epi8(v[k], lf);
    isCr[k] = _mm_cmpeq_epi8(v[k], cr);
    odd = _mm_or_si128(odd, _mm_cmpeq_epi8(v[k], z));
  }
  isLf[4] = _mm_cvtsi32_si128(lfAfter ? 0xFF : 0);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {  // a CR whose next byte is no LF
    const __m128i lfNext =
        _mm_or_si128(_mm_srli_si128(isLf[k], 1), _mm_slli_si128(isLf[k + 1], 15));
    odd = _mm_or_si128(odd, _mm_andnot_si128(lfNext, isCr[k]));
  }
  if (_mm_movemask_epi8(odd)) return false;
  lfs = 0;
  __m128i count = _mm_setzero_si128();
  const __m128i flip = _mm_set1_epi8(kCr ^ kLf);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    lfs |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isLf[k]))} << (16 * k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * k),
                     _mm_xor_si128(v[k], _mm_and_si128(isCr[k], flip)));
    count = _mm_sub_epi8(count, isCr[k]);  // 1 more in each byte that was a CR
  }
  const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
  crs = static_cast<size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  return true;
#else
  (void)p, (void)lfAfter, (void)lfs, (void)crs;
  return false;
#endif
}

// The first byte at or after `from` that is an LF or a Ctrl+Z, or also a
// CR when `cr`; `end` when there is none.
size_t nextBreak(const char* t, size_t from, size_t end, bool cr) {
  while (from < end) {
    const size_t n = std::min<size_t>(64, end - from);
    const Breaks b = findBreaks(t + from, n);
    const uint64_t any = b.lf | b.z | (cr ? b.cr : 0);
    if (any) return from + static_cast<size_t>(std::countr_zero(any));
    from += n;
  }
  return end;
}

// The number of lines in `text`, estimated from its first 64 KiB, a little
// high: room for the offsets costs nothing until it is written.
size_t estimateLines(std::string_view text) {
  constexpr size_t kSample = 64 * 1024;
  const std::string_view sample = text.substr(0, kSample);
  const auto ends = static_cast<size_t>(std::count(sample.begin(), sample.end(), kLf));
  if (text.size() == sample.size()) return ends + 1;
  const size_t estimate =
      static_cast<size_t>(static_cast<double>(text.size()) * static_cast<double>(ends + 1) /
                          static_cast<double>(sample.size()));
  return std::min(estimate + estimate / 8 + 64, text.size() + 1);
}

// The first byte above 0x7F, or the size.
size_t firstHighByte(std::string_view bytes) {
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

// How much of a big text a load takes between two looks at its control:
// some milliseconds of work.
constexpr size_t kReachEvery = size_t{16} << 20;

// The first byte above 0x7F in t[begin, end), or `end`.
size_t firstHighByte(const char* t, size_t begin, size_t end, const LineBuilder& text) {
  for (size_t from = begin; from < end; from += kReachEvery) {
    const std::string_view part(t + from, std::min(end - from, kReachEvery));
    const size_t high = firstHighByte(part);
    if (high < part.size()) return from + high;
    text.reach(LoadControl::Step::Parsing, 0);
  }
  return end;
}

// Whether t[from, end) is valid UTF-8, checked a part at a time. The parts
// are cut before a byte that starts a character, so that each is valid
// exactly when the whole is; valid text has one within four bytes.
bool isUtf8(const char* t, size_t from, size_t end, const LineBuilder& text) {
  while (from < end) {
    size_t stop = std::min(end, from + kReachEvery);
    for (int back = 0; stop < end && (static_cast<unsigned char>(t[stop]) & 0xC0) == 0x80; ++back) {
      if (back == 3) return false;
      --stop;
    }
    if (!cp1251::isUtf8(std::string_view(t + from, stop - from))) return false;
    from = stop;
    text.reach(LoadControl::Step::Parsing, 0);
  }
  return true;
}

// A file that is valid UTF-8 with a byte above 0x7F is converted to
// Windows-1251 where it lies, its byte-order mark dropped; every other file
// is ours already. One character never takes more bytes in Windows-1251
// than in UTF-8, so the text only shrinks. Returns the text's new end.
size_t convertIfUtf8(char* t, size_t begin, size_t end, const LineBuilder& text) {
  const std::string_view bytes(t + begin, end - begin);
  const size_t high = firstHighByte(t, begin, end, text);
  if (high == end || !isUtf8(t, high, end, text)) return end;
  size_t from = high, to = from;
  if (bytes.starts_with("\xEF\xBB\xBF")) from = begin + 3, to = begin;
  // A part at a time, cut between characters, so that the conversion needs
  // no second copy of a big file.
  constexpr size_t kPart = 64 * 1024;
  for (size_t parts = 1; from < end; ++parts) {
    if (parts % (kReachEvery / kPart) == 0) text.reach(LoadControl::Step::Parsing, 0);
    size_t stop = std::min(end, from + kPart);
    while (stop < end && (static_cast<unsigned char>(t[stop]) & 0xC0) == 0x80) --stop;
    const std::string part = cp1251::fromUtf8(std::string_view(t + from, stop - from));
    std::memcpy(t + to, part.data(), part.size());
    to += part.size();
    from = stop;
  }
  return to;
}

}  // namespace

// The lines of the text, once in Windows-1251: a line ends at LF or CR LF;
// a CR not followed by LF is dropped and the line goes on. A Ctrl+Z at the
// start of a line ends the file; inside a line it ends the entry, and the
// rest of the line is skipped up to its LF, or up to a further Ctrl+Z,
// which ends the file. A line end at the very end makes no extra entry.
//
// The text is taken 64 bytes at a time. Where every CR is followed by LF and
// no Ctrl+Z stands, each LF starts an entry and each CR becomes the LF that
// ends one. Only a line with a lone CR or a Ctrl+Z is taken byte by byte:
// its bytes are moved down over the dropped CRs, and an LF written after
// them.
void LineBuilder::parse(size_t begin, size_t end) {
  // The offsets are 32-bit: the text, its last LF included, stays below 4 GiB.
  if (uint64_t{end} >= kMaxText) throw std::bad_alloc();
  reach(LoadControl::Step::Parsing, 0);
  char* t = text();
  end = convertIfUtf8(t, begin, end, *this);
  lines_.size_ = begin;
  if (begin == end || t[begin] == kCtrlZ) return;

  reserveStarts(estimateLines(std::string_view(t + begin, end - begin)) + kSlack);
  uint32_t* starts = lines_.starts();
  size_t capacity = startsCapacity();
  size_t n = lines_.count_;
  const size_t first = n;
  uint64_t chars = 0;
  starts[n++] = static_cast<uint32_t>(begin);

  size_t pos = begin;  // every byte before it is taken
  size_t reachAt = begin + kReachEvery;
  while (pos < end) {
    if (pos >= reachAt) {
      reach(LoadControl::Step::Parsing,
            static_cast<double>(pos - begin) / static_cast<double>(end - begin));
      reachAt = pos + kReachEvery;
    }
    if (capacity - n < kSlack) {  // the list's count stays as it was until the end
      lines_.starts_.reserve((n + capacity) * sizeof(uint32_t), n * sizeof(uint32_t));
      starts = lines_.starts();
      capacity = startsCapacity();
    }
    const size_t len = std::min<size_t>(64, end - pos);
    const bool lfAfter = len == 64 && pos + 64 < end && t[pos + 64] == kLf;
    if (len == 64) {
      uint64_t lfs;
      size_t crs;
      if (takeCleanBlock(t + pos, lfAfter, lfs, crs)) {
        const size_t lineEnds = countBits(lfs);
        chars += 64 - lineEnds - crs;
        emitStarts(starts + n, pos + 1, lfs, lineEnds);
        n += lineEnds;
        pos += 64;
        continue;
      }
    }
    const Breaks b = findBreaks(t + pos, len);
    uint64_t lfNext = b.lf >> 1;  // bit k: byte k + 1 is an LF
    if (lfAfter) lfNext |= uint64_t{1} << 63;
    const uint64_t odd = b.z | (b.cr & ~lfNext);
    const size_t run = odd ? static_cast<size_t>(std::countr_zero(odd)) : len;
    const uint64_t below = run == 64 ? ~uint64_t{0} : (uint64_t{1} << run) - 1;
    const uint64_t lfs = b.lf & below, crs = b.cr & below;
    const size_t lineEnds = countBits(lfs);
    chars += run - lineEnds - countBits(crs);  // the entries' bytes: the run less its line ends
    for (uint64_t m = crs; m; m &= m - 1) t[pos + static_cast<size_t>(std::countr_zero(m))] = kLf;
    emitStarts(starts + n, pos + 1, lfs, lineEnds);
    n += lineEnds;
    if (!odd) {
      pos += len;
      continue;
    }

    // The line with a lone CR or a Ctrl+Z, from its first such byte on.
    const size_t lineStart = starts[n - 1];
    const size_t q = pos + run;
    size_t at = q;
    size_t w = q;  // the entry's bytes end here
    bool ended = false;
    for (;;) {
      if (at == end) {
        t[w] = kLf;
        pos = end;
        break;
      }
      if (t[at] == kLf || (t[at] == kCr && at + 1 < end && t[at + 1] == kLf)) {
        t[w] = kLf;
        pos = at + (t[at] == kLf ? 1 : 2);
        break;
      }
      if (t[at] == kCtrlZ) {
        if (at == lineStart) {  // at the start of a line: the file ends before it
          --n;
          ended = true;
          break;
        }
        t[w] = kLf;
        const size_t skipped = nextBreak(t, at + 1, end, false);  // CRs do not matter here
        if (skipped == end || t[skipped] == kCtrlZ) {
          ended = true;
          break;
        }
        pos = skipped + 1;
        break;
      }
      // A lone CR: dropped, and the line goes on.
      const size_t next = nextBreak(t, at + 1, end, true);
      std::memmove(t + w, t + at + 1, next - at - 1);
      w += next - at - 1;
      at = next;
    }
    chars += w - q;
    if (ended) break;
    if (pos < end) starts[n++] = static_cast<uint32_t>(pos);
  }
  if (n > first && starts[n - 1] == end) --n;  // the LF at the very end
  t[end] = kLf;
  lines_.size_ = end + 1;
  lines_.count_ = n;
  lines_.chars_ += chars;
}

void parseLines(std::string_view bytes, LineList& lines) {
  LineBuilder text(lines);
  const size_t begin = text.textSize();
  text.textRoom(bytes.size(), 0);
  if (!bytes.empty()) std::memcpy(text.text() + begin, bytes.data(), bytes.size());
  text.parse(begin, begin + bytes.size());
  text.releaseUnused();
}

void shuffleLines(LineList& lines, uint64_t seed) { LineBuilder(lines).shuffle(seed); }

void loadLines(LineList& lines, const std::string& folder, std::string_view wordsFile,
               uint64_t seed, LoadControl* control) {
  // The limit is on the name as the program holds it, one byte a
  // character: the folder comes as the file system's UTF-8 and is counted
  // as its Windows-1251 form would be.
  if (cp1251::fromUtf8(folder).size() + wordsFile.size() > kMaxFullName)
    throw IoError(3,
                  "File name too long (more than " + std::to_string(kMaxFullName) + " characters)");
  // A NUL would cut the name short and open another file.
  if (wordsFile.find('\0') != std::string_view::npos) throw IoError(3);
  const std::string name = diskPath(folder, wordsFile);
  FileStatus status;
  const Descriptor file = openLinesFile(name, status);
  if (control) control->setFileBytes(status.size);
  LineBuilder text(lines, control);
  const size_t begin = text.textSize();
  // The entries already there, which the shuffle moves too.
  const std::vector<uint32_t> order = text.order(text.Count());
  const uint64_t chars = text.chars();
  try {
    text.reach(LoadControl::Step::Reading, 0);
    parseReadText(text, begin, readText(file, status, text));
    text.shuffle(seed);
  } catch (const LoadCancelled&) {
    // Nothing of the file stays, nor the memory it took.
    text.restore(begin, order, chars);
    throw;
  }
  text.releaseUnused();
}

}  // namespace drill
