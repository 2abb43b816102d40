// The display elements as plain objects, for driving whole runs in tests.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drill/cp1251.h"
#include "drill/display.h"

namespace testing_support {

inline std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

class PlainDisplay : public drill::Display {
 public:
  struct State {
    std::string caption;
    bool visible = true;
    bool enabled = true;
  };

  // The window as it first appears.
  PlainDisplay() {
    using E = drill::Element;
    el[E::eWord].caption = U("<< нажмите Пуск >>");
    el[E::bbStart].caption = U("Пуск");
    el[E::bbNext].enabled = false;
    el[E::lblOcenka] = {U("Оценка: ?"), false, true};
    el[E::sbStats].visible = false;
    el[E::Timer].enabled = false;
    el[E::lblTime].caption = "00:00";
    el[E::lblLimit].caption = "00:00";
  }

  std::string Caption(drill::Element e) const override {
    auto it = el.find(e);
    return it == el.end() ? std::string() : it->second.caption;
  }
  void SetCaption(drill::Element e, std::string_view text) override { el[e].caption = text; }
  void SetVisible(drill::Element e, bool v) override { el[e].visible = v; }
  void SetEnabled(drill::Element e, bool v) override { el[e].enabled = v; }
  void SetFocus(drill::Element e) override { focus = e; }
  void ShowWarning(std::string_view text, std::string_view caption) override {
    warnings.push_back({std::string(text), std::string(caption)});
    if (whileWarningOpen) whileWarningOpen();
  }

  const State& operator[](drill::Element e) { return el[e]; }
  void Type(std::string_view cpText) { el[drill::Element::eInput].caption = cpText; }

  std::map<drill::Element, State> el;
  std::optional<drill::Element> focus;
  std::vector<std::pair<std::string, std::string>> warnings;
  std::function<void()> whileWarningOpen;  // runs as if inside the modal box
};

}  // namespace testing_support
