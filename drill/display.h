// The display elements through which a run shows its state. The main window
// implements them with its controls; the tests with plain objects.
#pragma once

#include <string>
#include <string_view>

namespace drill {

enum class Element {
  eWord,    // the current line (its caption is the line Next compares with)
  eInput,   // the input box
  bbStart,  // Start/Stop (its caption says whether a run is active)
  bbNext,
  lblErrors,
  lblCorrect,
  lblElapsed,
  lblCount,
  lblBdWords,
  lblLimit,
  lblTime,
  lblOcenka,  // the grade
  sbStats,    // the statistics button
  Timer,      // the run clock: enabled = ticking, a fresh period at each enable
};

// All text is Windows-1251 bytes.
class Display {
 public:
  virtual ~Display() = default;
  virtual std::string caption(Element e) const = 0;
  virtual void setCaption(Element e, std::string_view text) = 0;
  virtual void setVisible(Element e, bool visible) = 0;
  virtual void setEnabled(Element e, bool enabled) = 0;
  virtual void setFocus(Element e) = 0;
  // A modal warning box owned by the main window: the text, the caption, a
  // warning icon and one OK button. Clock ticks go on while it is open.
  virtual void showWarning(std::string_view text, std::string_view caption) = 0;
};

}  // namespace drill
