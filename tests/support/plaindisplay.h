// The display elements as plain objects, for driving whole runs in tests.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/display.h"

namespace testing_support {

// Captions are kept as Windows-1251 bytes, so a UTF-8 literal has to pass through here before it
// is stored or compared.
inline std::string win1251(const char* utf8) { return cp1251::fromUtf8(utf8); }

// Every display element, for checks of the whole screen.
inline const std::vector<std::pair<drill::Element, const char*>>& allElements() {
  using E = drill::Element;
  // snapshot() and differences() walk this list, so an element left out of it would go unchecked,
  // and differences() would name it "?" when it has the focus.
  static const std::vector<std::pair<E, const char*>> all = {
      {E::eWord, "eWord"},           {E::eInput, "eInput"},       {E::bbStart, "bbStart"},
      {E::bbNext, "bbNext"},         {E::lblErrors, "lblErrors"}, {E::lblCorrect, "lblCorrect"},
      {E::lblElapsed, "lblElapsed"}, {E::lblCount, "lblCount"},   {E::lblBdWords, "lblBdWords"},
      {E::lblLimit, "lblLimit"},     {E::lblTime, "lblTime"},     {E::lblOcenka, "lblOcenka"},
      {E::sbStats, "sbStats"},       {E::Timer, "Timer"}};
  return all;
}

// Keeps what is set through the Display interface in plain maps and lists, which a test can read
// or change directly. An element that nothing has set yet counts as visible and enabled with an
// empty caption.
class PlainDisplay : public drill::Display {
 public:
  struct State {
    std::string caption;
    bool visible = true;
    bool enabled = true;
    bool operator==(const State&) const = default;
  };
  // Everything a user sees: every element, the focus, the warnings shown.
  struct Screen {
    std::map<drill::Element, State> el;
    std::optional<drill::Element> focus;
    size_t warnings = 0;
  };

  // The window as it first appears.
  PlainDisplay() {
    using E = drill::Element;
    el[E::eWord].caption = win1251("<< нажмите Пуск >>");
    el[E::bbStart].caption = win1251("Пуск");
    el[E::bbNext].enabled = false;
    // In the order of State's fields: the caption, hidden, enabled.
    el[E::lblOcenka] = {win1251("Оценка: ?"), false, true};
    el[E::sbStats].visible = false;
    el[E::Timer].enabled = false;
    el[E::lblTime].caption = "00:00";
    el[E::lblLimit].caption = "00:00";
  }

  // Uses find() because el[e] would insert an entry, which a const method cannot do.
  std::string caption(drill::Element e) const override {
    auto it = el.find(e);
    return it == el.end() ? std::string() : it->second.caption;
  }
  void setCaption(drill::Element e, std::string_view text) override { el[e].caption = text; }
  void setVisible(drill::Element e, bool v) override { el[e].visible = v; }
  void setEnabled(drill::Element e, bool v) override { el[e].enabled = v; }
  void setFocus(drill::Element e) override { focus = e; }
  void showWarning(std::string_view text, std::string_view caption) override {
    warnings.push_back({std::string(text), std::string(caption)});
    // The warning is recorded first, so the hook already finds it in `warnings`. The caller stays
    // blocked until the hook returns, as with a modal box.
    if (whileWarningOpen) whileWarningOpen();
  }

  const State& operator[](drill::Element e) { return el[e]; }

  Screen snapshot() {
    Screen s;
    // el[e] creates missing entries with State's defaults, so the copy holds every listed element
    // and the at() calls in differences() find them.
    for (const auto& [e, name] : allElements()) s.el[e] = el[e];
    s.focus = focus;
    // Only the number is kept: two screens with equally many warnings but other texts compare as
    // equal.
    s.warnings = warnings.size();
    return s;
  }
  // What differs between `expected` and the screen now, element by element
  // (Windows-1251 captions as UTF-8); empty when they agree.
  std::string differences(const Screen& expected) {
    const Screen now = snapshot();
    std::ostringstream out;
    auto name = [](std::optional<drill::Element> e) -> std::string {
      if (!e) return "none";
      for (const auto& [known, n] : allElements())
        if (known == *e) return n;
      return "?";
    };
    for (const auto& [e, n] : allElements()) {
      const State& want = expected.el.at(e);
      const State& got = now.el.at(e);
      if (want.caption != got.caption)
        out << n << " reads \"" << cp1251::toUtf8(got.caption) << "\", not \""
            << cp1251::toUtf8(want.caption) << "\"\n";
      // Names the state now, not the expected one: lblOcenka expected hidden but visible gives
      // "lblOcenka shown".
      if (want.visible != got.visible) out << n << (got.visible ? " shown\n" : " hidden\n");
      if (want.enabled != got.enabled) out << n << (got.enabled ? " enabled\n" : " disabled\n");
    }
    if (expected.focus != now.focus)
      out << "focus on " << name(now.focus) << ", not " << name(expected.focus) << "\n";
    if (expected.warnings != now.warnings)
      out << now.warnings << " warnings, not " << expected.warnings << "\n";
    return out.str();
  }
  // Only stores the Windows-1251 text and notifies nobody; the test must then call the run itself,
  // as DrillFixture::answer does with next().
  void type(std::string_view cpText) { el[drill::Element::eInput].caption = cpText; }

  std::map<drill::Element, State> el;
  std::optional<drill::Element> focus;
  std::vector<std::pair<std::string, std::string>> warnings;
  std::function<void()> whileWarningOpen;  // runs as if inside the modal box
};

}  // namespace testing_support
