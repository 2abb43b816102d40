// Lines: the line list of one run, in the order the run presents them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drill {

// All entries share one byte buffer; an entry is a span of it, so a list of a
// million short lines costs its text plus 16 bytes a line, and Exchange moves
// two spans, never text.
class LineList {
 public:
  void Clear() {
    text_.clear();
    spans_.clear();
    chars_ = 0;
  }
  void Add(std::string_view entry) {
    spans_.push_back({text_.size(), entry.size()});
    text_.append(entry);
    chars_ += entry.size();
  }
  // Reserves room for about `bytes` of text in `lines` entries.
  void Reserve(size_t bytes, size_t lines) {
    text_.reserve(bytes);
    spans_.reserve(lines);
  }
  // Gives back the slack left by growing.
  void ShrinkToFit() {
    text_.shrink_to_fit();
    spans_.shrink_to_fit();
  }
  size_t Count() const { return spans_.size(); }
  std::string_view operator[](size_t i) const {
    return std::string_view(text_).substr(spans_[i].offset, spans_[i].length);
  }
  void Exchange(size_t i, size_t j) { std::swap(spans_[i], spans_[j]); }

  // Characters in all entries together: the statistics' count of the
  // file's characters (its text form, every entry followed by CR LF, less
  // the line ends).
  uint64_t Chars() const { return chars_; }

  // Bytes held, slack included.
  size_t MemoryUsed() const {
    return sizeof(*this) + text_.capacity() + spans_.capacity() * sizeof(Span);
  }

 private:
  struct Span {
    size_t offset;
    size_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
  uint64_t chars_ = 0;
};

}  // namespace drill
