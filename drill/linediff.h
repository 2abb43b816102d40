// The character-level difference of a line shown and the text typed for
// it. One byte is one character (Windows-1251).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace drill {

enum class EditKind {
  Missed,    // in the shown line, not typed
  Added,     // typed, not in the shown line
  Replaced,  // typed in place of characters of the shown line
};

// One stretch where the two differ: shown characters [shownAt, shownAt +
// shownLen) stand where typed characters [typedAt, typedAt + typedLen) do.
// Every character outside the changes was typed as shown (kept).
struct Change {
  size_t shownAt = 0;
  size_t shownLen = 0;
  size_t typedAt = 0;
  size_t typedLen = 0;

  EditKind kind() const {
    return typedLen == 0 ? EditKind::Missed
                         : (shownLen == 0 ? EditKind::Added : EditKind::Replaced);
  }
  bool operator==(const Change&) const = default;
};

enum class DiffQuality {
  // As few characters missed and added as possible (a longest common
  // subsequence is kept).
  Minimal,
  // Some stretch with many differences was split where its search reached
  // furthest instead of where a minimal script would split it: still a true
  // script, perhaps a few characters longer.
  NearMinimal,
  // The work bound was reached: the stretches not yet worked out are given
  // whole, each as one replacement. The window should say that the marks
  // there are rough.
  Coarse,
};

struct LineDiff {
  // In order; two changes never touch (at least one kept character lies
  // between them). A missed or added stretch stands as far right as it can
  // (a missed word is "word " rather than " word").
  std::vector<Change> changes;
  DiffQuality quality = DiffQuality::Minimal;
};

// A difference read where it is kept: a LineDiff, or the changes a
// MistakeLog keeps of an answer, worked out when it was recorded.
struct DiffView {
  std::span<const Change> changes;
  DiffQuality quality = DiffQuality::Minimal;

  DiffView() = default;
  DiffView(std::span<const Change> c, DiffQuality q) : changes(c), quality(q) {}
  DiffView(const LineDiff& diff)  // NOLINT(google-explicit-constructor): read as it is
      : changes(diff.changes), quality(diff.quality) {}
};

// Bounds of the search. The defaults give any pair of 10 MB lines in well
// under a second: a few differences exactly, many approximately, and past
// the work bound the rest coarsely.
struct DiffLimits {
  // Steps of the search (a diagonal visited, or eight characters compared)
  // before the rest is given coarsely: some 0.2 s.
  uint64_t work = 30'000'000;
  // Edit steps in one stretch of more than 1024 characters (both texts
  // together) before the search splits it at its furthest reach: the square
  // root of the stretch's length, at least this and at most four times it.
  // Shorter stretches are always worked out exactly.
  size_t cutoff = 64;
};

// The difference of `shown` and `typed` (Myers' O(ND) search in linear space,
// on what is left between their common beginning and end). Its memory, the
// changes and the stretches still to work out, grows at most with the work
// bound, never with the product of the lengths.
LineDiff diffLine(std::string_view shown, std::string_view typed, const DiffLimits& limits = {});

}  // namespace drill
