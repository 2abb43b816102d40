// The standard Russian layout (ЙЦУКЕН) on the keys of a US QWERTY keyboard,
// and the hint that the layout switched on is not the one the line needs.
#pragma once

#include <cstddef>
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

// What `typed`, where `expected` was expected, says of the layout.
WrongLayout layoutOf(char expected, char typed);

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

  // The input box now holds `typedLength` characters, the last of them
  // `last`, while `expected` is the line shown. Only a change that made the
  // input longer is read, as its last character just typed: the hint shows
  // when that character is the other layout's for the one expected at its
  // place, once a line at most, and goes as soon as a character just typed
  // is the one expected at its place. Returns what shows now.
  WrongLayout update(std::string_view expected, size_t typedLength, char last);
  // The same for the input box holding `input`.
  WrongLayout update(std::string_view expected, std::string_view input) {
    return update(expected, input.size(), input.empty() ? '\0' : input.back());
  }

  WrongLayout shown() const { return shown_; }

 private:
  WrongLayout shown_ = WrongLayout::None;
  bool used_ = false;  // it showed for this line already
  size_t length_ = 0;  // of the input at the last change
};

}  // namespace drill
