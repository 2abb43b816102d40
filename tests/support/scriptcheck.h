// Independent checks of a character-level difference, shared by its tests and
// its fuzz target: whether it is a true script from one text to the other,
// whether its missed and added stretches stand as far right as they can, and
// the longest-common-subsequence length it should reach.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "drill/linediff.h"

namespace scriptcheck {

// The length of a longest common subsequence, the plain O(nm) way.
inline size_t lcsLength(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1, 0);
  for (char ca : a) {
    size_t diagonal = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      const size_t above = row[j + 1];
      row[j + 1] = ca == b[j] ? diagonal + 1 : std::max(row[j + 1], row[j]);
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Empty when `diff` is a true script from `a` to `b`: its changes in order,
// apart and inside both texts, and everything between them equal; else what
// is wrong first.
inline std::string scriptFault(std::string_view a, std::string_view b,
                               const drill::LineDiff& diff) {
  size_t x = 0, y = 0;
  for (const drill::Change& c : diff.changes) {
    if (c.shownLen == 0 && c.typedLen == 0) return "an empty change";
    if (c.shownAt < x || c.typedAt < y) return "changes out of order";
    if (c.shownAt - x != c.typedAt - y) return "the kept runs differ in length";
    if (x > 0 && c.shownAt == x) return "two changes touch";
    if (c.shownAt + c.shownLen > a.size() || c.typedAt + c.typedLen > b.size())
      return "a change past the end";
    if (a.substr(x, c.shownAt - x) != b.substr(y, c.typedAt - y)) return "a kept run differs";
    x = c.shownAt + c.shownLen;
    y = c.typedAt + c.typedLen;
  }
  if (a.substr(x) != b.substr(y)) return "the ends differ";
  return {};
}

// Empty when no missed or added stretch of the true script `diff` could
// stand further right: moving any of them one character on gives no true
// script; else the first that could.
inline std::string slideFault(std::string_view a, std::string_view b, const drill::LineDiff& diff) {
  for (size_t i = 0; i < diff.changes.size(); ++i) {
    if (diff.changes[i].kind() == drill::EditKind::Replaced) continue;
    drill::LineDiff moved = diff;
    ++moved.changes[i].shownAt;
    ++moved.changes[i].typedAt;
    if (scriptFault(a, b, moved).empty())
      return "change " + std::to_string(i) + " could stand further right";
  }
  return {};
}

// The characters of `a` that `diff` keeps.
inline size_t keptChars(std::string_view a, const drill::LineDiff& diff) {
  size_t differing = 0;
  for (const drill::Change& c : diff.changes) differing += c.shownLen;
  return a.size() - differing;
}

}  // namespace scriptcheck
