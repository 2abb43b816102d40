// MistakeLog's methods: the wrong answers kept in one block of pages.
#include "drill/mistakes.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_set>

namespace drill {

void MistakeLog::Clear() {
  size_ = 0;
  count_ = 0;
  changeCount_ = 0;
  // A use of 0 makes the quarter allowed for slack 0 too, so every page noted as touched is given
  // back while the capacity stays.
  text_.releasePast(0);
  entries_.releasePast(0);
  changes_.releasePast(0);
}

void MistakeLog::Add(uint32_t line, std::string_view shown, std::string_view typed) {
  if (typed.empty()) return;
  // A search that never reached this smaller bound took the very steps it
  // takes under the default one, and gave the same difference; one that
  // did (coarse) is left for the review.
  DiffLimits limits;
  limits.work = kRecordWork;
  const LineDiff diff = diffLine(shown, typed, limits);
  add(line, static_cast<uint32_t>(shown.size()), typed,
      diff.quality == DiffQuality::Coarse ? nullptr : &diff);
}

void MistakeLog::Add(uint32_t line, std::string_view typed) {
  if (typed.empty()) return;
  add(line, kUnknown, typed, nullptr);
}

void MistakeLog::add(uint32_t line, uint32_t shownLength, std::string_view typed,
                     const LineDiff* diff) {
  // Testing by subtraction cannot wrap, because size_ never passes SIZE_MAX / 2.
  if (typed.size() > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  const size_t size = size_ + typed.size();
  const size_t changeCount = changeCount_ + (diff ? diff->changes.size() : 0);
  // All three blocks get their room before the first byte or count changes: a bad_alloc from any
  // of them leaves the log's contents intact, with at most some spare capacity.
  text_.reserve(size, size_);
  entries_.reserve((count_ + 1) * sizeof(Entry), count_ * sizeof(Entry));
  changes_.reserve(changeCount * sizeof(Change), changeCount_ * sizeof(Change));
  std::memcpy(text_.data() + size_, typed.data(), typed.size());
  if (diff && !diff->changes.empty())
    std::memcpy(changes_.data() + changeCount_ * sizeof(Change), diff->changes.data(),
                diff->changes.size() * sizeof(Change));
  const uint64_t quality = diff ? static_cast<uint64_t>(diff->quality) : kNotKept;
  // An answer without a kept difference still stores changeCount_, since the answer before it ends
  // its changes there. With 5 changes in use it stores 5 with both top bits set.
  reinterpret_cast<Entry*>(entries_.data())[count_] =
      Entry{size_, changeCount_ | quality << kQualityShift, line, shownLength};
  size_ = size;
  ++count_;
  changeCount_ = changeCount;
  text_.releasePast(size_);
  entries_.releasePast(count_ * sizeof(Entry));
  changes_.releasePast(changeCount_ * sizeof(Change));
}

std::string_view MistakeLog::shown(const LineList& lines, size_t i) const {
  const Entry& e = entries()[i];
  if (e.line >= lines.Count()) return {};
  if (e.shownLength != kUnknown) return lines.head(e.line, e.shownLength);
  const std::string_view entry = lines[e.line];
  // Without a NUL, find gives npos and substr keeps the whole entry.
  return entry.substr(0, entry.find('\0'));
}

DiffView MistakeLog::diff(const LineList& lines, size_t i, LineDiff& scratch) const {
  const Entry* e = entries();
  if (!kept(i) || e[i].line >= lines.Count()) {
    scratch = diffLine(shown(lines, i), typed(i));
    return scratch;
  }
  const uint64_t first = e[i].changes & kFirstChange;
  // First changes 0, 3, 3 with changeCount_ 5 give answer 0 changes 0 to 2, answer 1 none and
  // answer 2 changes 3 and 4.
  const uint64_t end = i + 1 < count_ ? e[i + 1].changes & kFirstChange : changeCount_;
  return {std::span<const Change>(changes() + first, static_cast<size_t>(end - first)),
          static_cast<DiffQuality>(e[i].changes >> kQualityShift)};
}

LineList wrongLines(const MistakeLog& log, const LineList& lines) {
  LineList wrong;
  // Keyed by text, not index, so equal lines at different places count once. The views point into
  // `lines`, which stays unchanged here, not into the growing `wrong`.
  std::unordered_set<std::string_view> taken;
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string_view shown = log.shown(lines, i);
    if (taken.insert(shown).second) wrong.Add(shown);
  }
  return wrong;
}

}  // namespace drill
