// The Russian and the Latin layout on each key, and the hint that the
// layout switched on is the wrong one.
#include "drill/keylayout.h"

#include <algorithm>
#include <array>

#include "drill/cp1251.h"

namespace drill {
namespace {

// Each Russian letter followed by the Latin layout's character on its key.
constexpr std::string_view kKeys =
    "йqцwуeкrеtнyгuшiщoзpх[ъ]фaыsвdаfпgрhоjлkдlж;э'яzчxсcмvиbтnьmб,ю.ё`"
    "ЙQЦWУEКRЕTНYГUШIЩOЗPХ{Ъ}ФAЫSВDАFПGРHОJЛKДLЖ:Э\"ЯZЧXСCМVИBТNЬMБ<Ю>Ё~";

// Both directions of kKeys, indexed by byte value. A 0 entry means the byte has no partner, which
// the lookups below use as their test for a Russian letter.
struct KeyTables {
  std::array<char, 256> latin{};    // by Russian letter
  std::array<char, 256> russian{};  // by Latin character
  KeyTables() {
    // In UTF-8 a Russian letter takes two bytes; converted, each character is one byte, so a pair
    // starts at every even index.
    const std::string keys = cp1251::fromUtf8(kKeys);
    for (size_t i = 0; i + 1 < keys.size(); i += 2) {
      latin[static_cast<unsigned char>(keys[i])] = keys[i + 1];
      russian[static_cast<unsigned char>(keys[i + 1])] = keys[i];
    }
  }
};

// Built on the first call, so no other static's initialization order matters.
const KeyTables& keys() {
  static const KeyTables tables;
  return tables;
}

bool isLatinLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowerLatin(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// «А»..«Я» lie 32 below «а»..«я» in Windows-1251; «Ё» is apart.
char lowerRussian(char c) {
  const auto u = static_cast<unsigned char>(c);
  // For example «Д», 0xC4, becomes «д», 0xE4. The comparison needs the unsigned value, as a signed
  // char would be negative here.
  if (u >= 0xC0 && u <= 0xDF) return static_cast<char>(u + 0x20);
  if (u == 0xA8) return static_cast<char>(0xB8);
  return c;
}

}  // namespace

char latinOnKey(char russian) { return keys().latin[static_cast<unsigned char>(russian)]; }
char russianOnKey(char latin) { return keys().russian[static_cast<unsigned char>(latin)]; }

WrongLayout layoutOf(char expected, char typed) {
  // A typed 0 must stop here, or it would equal the tables' 0 for an expected character without a
  // partner and pass as a wrong layout.
  if (typed == 0 || expected == typed) return WrongLayout::None;
  if (latinOnKey(expected) == typed) return WrongLayout::Latin;
  if (russianOnKey(expected) == typed) return WrongLayout::Russian;
  return WrongLayout::None;
}

std::optional<WrongLayout> letterLayout(char expected, char typed) {
  const bool latin = isLatinLetter(typed);
  const bool russian = latinOnKey(typed) != 0;
  if (!latin && !russian) return std::nullopt;
  if (isLatinLetter(expected)) {
    if (latin) return WrongLayout::None;
    // Both sides are lowered, so «В» typed for 'd' still counts: «в» shares its key with 'd'.
    if (latinOnKey(lowerRussian(typed)) == lowerLatin(expected)) return WrongLayout::Russian;
  } else if (latinOnKey(expected) != 0) {
    if (russian) return WrongLayout::None;
    if (russianOnKey(lowerLatin(typed)) == lowerRussian(expected)) return WrongLayout::Latin;
  }
  return std::nullopt;
}

TypedText typedText(std::string_view input, size_t caret) {
  caret = std::min(caret, input.size());
  // Caret 40 gives from 8, a view of 32 characters; caret 5 gives from 0, since the inner minimum
  // keeps the subtraction from wrapping.
  const size_t from = caret - std::min(caret, kHintContext);
  return {input.size(), caret, input.substr(from, caret - from)};
}

std::optional<WrongLayout> layoutAtCaret(std::string_view expected, const TypedText& typed) {
  std::string_view before = typed.beforeCaret;
  // Keeps the end of the text, the part next to the caret. Limiting it to typed.caret as well
  // keeps `first` from going below zero.
  before.remove_prefix(before.size() - std::min({before.size(), typed.caret, kHintContext}));
  const size_t first = typed.caret - before.size();
  // Runs from the character nearest the caret backwards. With caret 40 and 32 characters kept,
  // first is 8 and the first place compared is 39.
  for (size_t k = before.size(); k-- > 0;) {
    const size_t at = first + k;
    // What was typed past the line's end has nothing to compare with, so the search goes on
    // further back.
    if (at >= expected.size()) continue;
    if (const auto seen = letterLayout(expected[at], before[k])) return seen;
  }
  return std::nullopt;
}

std::string layoutHintText(WrongLayout layout) {
  static const std::string latin = cp1251::fromUtf8("Похоже, включена латинская раскладка");
  static const std::string russian = cp1251::fromUtf8("Похоже, включена русская раскладка");
  switch (layout) {
    case WrongLayout::Latin:
      return latin;
    case WrongLayout::Russian:
      return russian;
    case WrongLayout::None:
      break;
  }
  return {};
}

WrongLayout LayoutHint::update(std::string_view expected, const TypedText& typed) {
  // Typing and pasting never shorten the input, but over a longer
  // selection; that one is read at the next key.
  const bool added = typed.length >= length_;
  // Recorded for removals too: after 10 characters shrink to 7, the next key makes 8 and is read
  // as added.
  length_ = typed.length;
  if (!added) return shown_;
  const std::optional<WrongLayout> seen = layoutAtCaret(expected, typed);
  if (!seen) return shown_;
  if (*seen == WrongLayout::None) {
    shown_ = WrongLayout::None;
  } else if (shown_ != WrongLayout::None || !used_) {
    // Reached while the hint shows or before its first showing. Once a right letter has hidden it,
    // used_ keeps a later wrong one from bringing it back until newLine resets the object.
    shown_ = *seen;
    used_ = true;
  }
  return shown_;
}

}  // namespace drill
