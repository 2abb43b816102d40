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
  text_.releasePast(0);
  entries_.releasePast(0);
}

void MistakeLog::Add(uint32_t line, std::string_view typed) {
  if (typed.empty()) return;
  if (typed.size() > SIZE_MAX / 2 - size_) throw std::bad_alloc();
  const size_t size = size_ + typed.size();
  text_.reserve(size, size_);
  entries_.reserve((count_ + 1) * sizeof(Entry), count_ * sizeof(Entry));
  std::memcpy(text_.data() + size_, typed.data(), typed.size());
  reinterpret_cast<Entry*>(entries_.data())[count_] = Entry{size_, line};
  size_ = size;
  ++count_;
  text_.releasePast(size_);
  entries_.releasePast(count_ * sizeof(Entry));
}

std::string_view MistakeLog::shown(const LineList& lines, size_t i) const {
  const uint32_t at = line(i);
  if (at >= lines.Count()) return {};
  const std::string_view entry = lines[at];
  return entry.substr(0, entry.find('\0'));
}

LineList wrongLines(const MistakeLog& log, const LineList& lines) {
  LineList wrong;
  std::unordered_set<std::string_view> taken;
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string_view shown = log.shown(lines, i);
    if (taken.insert(shown).second) wrong.Add(shown);
  }
  return wrong;
}

}  // namespace drill
