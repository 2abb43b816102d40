// The Russian and the Latin layout on each key, and the hint that the
// layout switched on is the wrong one.
#include "drill/keylayout.h"

#include <array>

#include "drill/cp1251.h"

namespace drill {
namespace {

// Each Russian letter followed by the Latin layout's character on its key.
constexpr std::string_view kKeys =
    "йqцwуeкrеtнyгuшiщoзpх[ъ]фaыsвdаfпgрhоjлkдlж;э'яzчxсcмvиbтnьmб,ю.ё`"
    "ЙQЦWУEКRЕTНYГUШIЩOЗPХ{Ъ}ФAЫSВDАFПGРHОJЛKДLЖ:Э\"ЯZЧXСCМVИBТNЬMБ<Ю>Ё~";

struct KeyTables {
  std::array<char, 256> latin{};    // by Russian letter
  std::array<char, 256> russian{};  // by Latin character
  KeyTables() {
    const std::string keys = cp1251::fromUtf8(kKeys);
    for (size_t i = 0; i + 1 < keys.size(); i += 2) {
      latin[static_cast<unsigned char>(keys[i])] = keys[i + 1];
      russian[static_cast<unsigned char>(keys[i + 1])] = keys[i];
    }
  }
};

const KeyTables& keys() {
  static const KeyTables tables;
  return tables;
}

}  // namespace

char latinOnKey(char russian) { return keys().latin[static_cast<unsigned char>(russian)]; }
char russianOnKey(char latin) { return keys().russian[static_cast<unsigned char>(latin)]; }

WrongLayout layoutOf(char expected, char typed) {
  if (typed == 0 || expected == typed) return WrongLayout::None;
  if (latinOnKey(expected) == typed) return WrongLayout::Latin;
  if (russianOnKey(expected) == typed) return WrongLayout::Russian;
  return WrongLayout::None;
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

WrongLayout LayoutHint::update(std::string_view expected, size_t typedLength, char last) {
  const bool typed = typedLength > length_;
  length_ = typedLength;
  if (!typed) return shown_;
  const size_t at = typedLength - 1;
  const char want = at < expected.size() ? expected[at] : 0;
  if (shown_ != WrongLayout::None) {
    if (want != 0 && last == want) shown_ = WrongLayout::None;
  } else if (!used_ && want != 0) {
    shown_ = layoutOf(want, last);
    used_ = shown_ != WrongLayout::None;
  }
  return shown_;
}

}  // namespace drill
