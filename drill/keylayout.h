// The standard Russian layout (ЙЦУКЕН) on the keys of a US QWERTY keyboard,
// and the hint that the layout switched on is not the one the line needs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drill {

// The Latin layout's character on the key of a Russian letter, Shift as in
// the letter: 'd' for «в», 'D' for «В», '[' for «х», '~' for «Ё». 0 when
// `russian` is no letter of the Russian layout. Windows-1251 bytes.
char latinOnKey(char russian);
// The Russian letter on the key of a Latin-layout character: «в» for 'd',
// «б» for ','. 0 when that key holds no Russian letter.
char russianOnKey(char latin);

enum class WrongLayout {
  None,
  Latin,    // a Latin character typed on the key of the Russian letter expected
  Russian,  // a Russian letter typed on the key of the Latin character expected
};

// What `typed`, where `expected` was expected, says of the layout: the
// other layout's character on the expected one's key, punctuation included
// («б» for ','), as the mistakes review names a slip.
WrongLayout layoutOf(char expected, char typed);

// What one typed character proves of the layout switched on, against the
// character expected at its place. Only letters prove anything, as only the
// Latin layout types a Latin letter and only the Russian one a Russian
// letter: None (the right layout) for a letter of the expected letter's
// layout; Latin or Russian for a letter of the other layout on the expected
// letter's key, whatever Shift. Nothing for the rest: a key that holds
// punctuation in one layout («б» for ','), a character both layouts type
// (a space, a digit), a slip onto another key of the other layout.
std::optional<WrongLayout> letterLayout(char expected, char typed);

// How many characters before the caret the hint reads at most: a few
// words, however long the line.
constexpr size_t kHintContext = 32;

// The input box as the hint reads it: how many characters it holds, where
// the caret is, and the characters just before the caret in Windows-1251,
// the last of them at caret - 1 (kHintContext of them is enough).
struct TypedText {
  size_t length = 0;
  size_t caret = 0;
  std::string_view beforeCaret;
};
// The view of the whole `input` with the caret at `caret`.
TypedText typedText(std::string_view input, size_t caret);

// What the typed text says of the layout where `expected` is the line: the
// nearest letter before the caret that proves anything (letterLayout),
// compared with the line at its own place, so that an edit in the middle of
// the line is read where it is made. Nothing when no letter there does.
std::optional<WrongLayout> layoutAtCaret(std::string_view expected, const TypedText& typed);

// «Похоже, включена латинская раскладка», or «русская», in Windows-1251;
// empty for None.
std::string layoutHintText(WrongLayout layout);

// Whether the hint shows while one line is typed. It only watches the
// input: nothing typed or counted changes.
class LayoutHint {
 public:
  // A new line is shown (Start, Next, the end of a run): the hint goes, and
  // may show once for the new line.
  void newLine() { *this = LayoutHint(); }

  // The input box now holds `typed`, while `expected` is the line shown. A
  // change that typed or pasted something is read (layoutAtCaret): the hint
  // shows when the letters say the other layout, once a line at most, stays
  // while they go on saying it or say nothing, and goes when they say the
  // right layout. A change that only removed characters says nothing new,
  // so the hint stays as it was until the next letter is typed. Returns what
  // shows now.
  WrongLayout update(std::string_view expected, const TypedText& typed);

  WrongLayout shown() const { return shown_; }

 private:
  WrongLayout shown_ = WrongLayout::None;
  bool used_ = false;  // it showed for this line already
  size_t length_ = 0;  // of the input at the last change
};

}  // namespace drill
