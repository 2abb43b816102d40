// The words of the mistakes review: each change told in Russian, the
// tallies of the characters missed and confused, the speed and the share of
// right lines.
#include "drill/review.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

#include "drill/cp1251.h"
#include "drill/keylayout.h"

namespace drill {
namespace {

// The texts are written here in UTF-8 and held in Windows-1251.
std::string win1251(std::string_view utf8) { return cp1251::fromUtf8(utf8); }

std::string numeral(uint64_t n) { return std::to_string(n); }

// Russian nouns after a number: 1, 21 take the first form; 2 to 4, 22 to 24
// the second; the rest, 11 to 14 among them, the third.
bool oneForm(uint64_t n) { return n % 10 == 1 && n % 100 != 11; }
// The last two digits decide: 102 takes this form, while 112 does not although it ends in 2.
bool fewForm(uint64_t n) { return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14); }
// The forms come in as UTF-8 and the chosen one leaves as Windows-1251, ready to be joined to
// other converted text.
std::string plural(uint64_t n, std::string_view one, std::string_view few, std::string_view many) {
  return win1251(oneForm(n) ? one : fewForm(n) ? few : many);
}

enum class Gender { Masculine, Feminine, Neuter };

// Picks the ending that makes a word agree with g; an empty ending is a valid choice, as in
// «пропущен».
std::string ending(Gender g, std::string_view m, std::string_view f, std::string_view n) {
  return win1251(g == Gender::Masculine ? m : g == Gender::Feminine ? f : n);
}

// Latin and Cyrillic letters, looked up by byte: the words' search asks it
// of every character it passes.
const std::array<bool, 256>& letterTable() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (size_t b = 0; b < t.size(); ++b) {
      const char32_t u = cp1251::toUnicode(static_cast<unsigned char>(b));
      t[b] = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0400 && u <= 0x045F) ||
             u == 0x0490 || u == 0x0491;
    }
    return t;
  }();
  return table;
}
bool isLetter(char c) { return letterTable()[static_cast<unsigned char>(c)]; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each range has its own distance to the small letters: 0x20 for Latin and for А to Я, 0x50 for
// the row that holds Ё, so U+0401 becomes U+0451. What has no capital form here comes back
// unchanged.
char32_t lowerOf(char c) {
  const char32_t u = cp1251::toUnicode(static_cast<unsigned char>(c));
  if (u >= 'A' && u <= 'Z') return u + 0x20;
  if (u >= 0x0410 && u <= 0x042F) return u + 0x20;
  if (u >= 0x0400 && u <= 0x040F) return u + 0x50;
  if (u == 0x0490) return 0x0491;
  return u;
}

// `typed` is `shown` in the other case.
bool caseSwapped(char shown, char typed) {
  return shown != typed && isLetter(shown) && isLetter(typed) && lowerOf(shown) == lowerOf(typed);
}
// Also true for digits and signs, which lowerOf leaves alone, so it tells the case only of a
// character already known to be a letter. pairwiseText asks it after caseSwapped has held for each
// pair.
bool isLower(char c) { return lowerOf(c) == cp1251::toUnicode(static_cast<unsigned char>(c)); }

// The Latin letters that look like Russian ones, and their Russian twins.
constexpr std::string_view kLatinTwins = "aceopxyABCEHKMOPTX";
// Must keep the order and length of kLatinTwins, as twins() uses one index for both. This works
// because the converted text has one byte for each letter.
const std::string& russianTwins() {
  static const std::string twins = win1251("асеорхуАВСЕНКМОРТХ");
  return twins;
}
// `latin` is the Latin look-alike of the Russian `russian`.
bool twins(char latin, char russian) {
  const size_t at = kLatinTwins.find(latin);
  return at != std::string_view::npos && russianTwins()[at] == russian;
}

// 0x98 has no character in Windows-1251 and 0xAD is the soft hyphen; quoted, they would show
// nothing useful, so they are named by code like the control bytes.
bool isControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F || b == 0x98 || b == 0xAD;
}

std::string quote(std::string_view text) {
  constexpr size_t kWhole = 32;  // longer texts are cut to their start
  constexpr size_t kStart = 24;
  if (text.size() <= kWhole) return win1251("«") + std::string(text) + win1251("»");
  return win1251("«") + std::string(text.substr(0, kStart)) + win1251("…» (") +
         numeral(text.size()) + win1251(" симв.)");
}

// One character by its name: a letter, digit or sign quoted, the blank and
// control characters and the signs of kNamedChars in words.
struct Name {
  std::string nom;  // «буква «а»», «пробел»
  std::string gen;  // «буквы «а»», «пробела»
  Gender gender;
  bool quoted;
};

// The characters the review names rather than quotes: those hard to see
// between quotes (blanks, stops, dashes, the quotes themselves). The same
// names in the words and in the tallies.
struct NamedChar {
  std::string_view ch;  // UTF-8, one Windows-1251 character
  std::string_view nom, gen;
  Gender gender;
};
constexpr NamedChar kNamedChars[] = {
    {" ", "пробел", "пробела", Gender::Masculine},
    {"\t", "табуляция", "табуляции", Gender::Feminine},
    {"\u00A0", "неразрывный пробел", "неразрывного пробела", Gender::Masculine},
    {".", "точка", "точки", Gender::Feminine},
    {",", "запятая", "запятой", Gender::Feminine},
    {":", "двоеточие", "двоеточия", Gender::Neuter},
    {";", "точка с запятой", "точки с запятой", Gender::Feminine},
    {"…", "многоточие", "многоточия", Gender::Neuter},
    {"-", "дефис", "дефиса", Gender::Masculine},
    {"–", "короткое тире", "короткого тире", Gender::Neuter},
    {"—", "тире", "тире", Gender::Neuter},
    {"«", "открывающая кавычка", "открывающей кавычки", Gender::Feminine},
    {"»", "закрывающая кавычка", "закрывающей кавычки", Gender::Feminine},
    {"\"", "прямая кавычка", "прямой кавычки", Gender::Feminine},
    {"„", "нижняя кавычка", "нижней кавычки", Gender::Feminine},
    {"“", "левая верхняя кавычка", "левой верхней кавычки", Gender::Feminine},
    {"”", "правая верхняя кавычка", "правой верхней кавычки", Gender::Feminine},
    {"‘", "левая одиночная кавычка", "левой одиночной кавычки", Gender::Feminine},
    {"’", "правая одиночная кавычка", "правой одиночной кавычки", Gender::Feminine},
    {"'", "апостроф", "апострофа", Gender::Masculine},
    {"`", "обратный апостроф", "обратного апострофа", Gender::Masculine},
};

// kNamedChars by Windows-1251 byte, in Windows-1251; absent ones unnamed.
struct NamedTable {
  std::array<std::optional<Name>, 256> names;
  NamedTable() {
    for (const NamedChar& n : kNamedChars) {
      const std::string ch = win1251(n.ch);
      names[static_cast<unsigned char>(ch.at(0))] =
          Name{win1251(n.nom), win1251(n.gen), n.gender, false};
    }
  }
};
const std::optional<Name>& namedOf(char c) {
  static const NamedTable table;
  return table.names[static_cast<unsigned char>(c)];
}

Name nameOf(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (const std::optional<Name>& named = namedOf(c)) return *named;
  if (isControl(c))
    return {win1251("символ с кодом ") + numeral(b), win1251("символа с кодом ") + numeral(b),
            Gender::Masculine, false};
  const std::string q = quote(std::string_view(&c, 1));
  if (isLetter(c)) return {win1251("буква ") + q, win1251("буквы ") + q, Gender::Feminine, true};
  if (isDigit(c)) return {win1251("цифра ") + q, win1251("цифры ") + q, Gender::Feminine, true};
  return {win1251("знак ") + q, win1251("знака ") + q, Gender::Masculine, true};
}

// One side of a change: a single character, a run of spaces or of tabs
// (counted), or any other text (quoted).
struct Side {
  enum class Kind { One, Blanks, Text };
  Kind kind;
  std::string_view text;

  explicit Side(std::string_view t) : kind(Kind::Text), text(t) {
    if (t.size() == 1)
      kind = Kind::One;
    else if ((t.front() == ' ' || t.front() == '\t') &&
             t.find_first_not_of(t.front()) == std::string_view::npos)
      kind = Kind::Blanks;
  }
  uint64_t size() const { return text.size(); }
  bool spaces() const { return text.front() == ' '; }
  Gender blankGender() const { return spaces() ? Gender::Masculine : Gender::Feminine; }
  // «3 пробела», «21 табуляция».
  std::string counted() const {
    return numeral(size()) + " " +
           (spaces() ? plural(size(), "пробел", "пробела", "пробелов")
                     : plural(size(), "табуляция", "табуляции", "табуляций"));
  }
};

// What the side is called as the subject of «пропущен…», and the gender the
// word agrees with.
std::string subject(const Side& s, Gender& g) {
  switch (s.kind) {
    case Side::Kind::One: {
      Name n = nameOf(s.text[0]);
      g = n.gender;
      return n.nom;
    }
    case Side::Kind::Blanks:
      g = oneForm(s.size()) ? s.blankGender() : Gender::Neuter;
      return s.counted();
    case Side::Kind::Text:
      break;
  }
  g = Gender::Neuter;
  return quote(s.text);
}

// What a replacement calls the side: a quoted character bare, «е» rather
// than «буква «е»».
std::string bareSubject(const Side& s, Gender& g) {
  if (s.kind == Side::Kind::One && nameOf(s.text[0]).quoted) {
    g = Gender::Neuter;
    return quote(s.text);
  }
  return subject(s, g);
}
std::string bareGenitive(const Side& s) {
  switch (s.kind) {
    case Side::Kind::One: {
      Name n = nameOf(s.text[0]);
      return n.quoted ? quote(s.text) : n.gen;
    }
    case Side::Kind::Blanks:
      return numeral(s.size()) + " " +
             win1251(s.spaces() ? (oneForm(s.size()) ? "пробела" : "пробелов")
                                : (oneForm(s.size()) ? "табуляции" : "табуляций"));
    case Side::Kind::Text:
      break;
  }
  return quote(s.text);
}

std::string missedText(const Side& shown) {
  Gender g = Gender::Neuter;
  const std::string what = subject(shown, g);
  return win1251("пропущен") + ending(g, "", "а", "о") + " " + what;
}

std::string addedText(const Side& typed) {
  switch (typed.kind) {
    case Side::Kind::One: {
      Name n = nameOf(typed.text[0]);
      return win1251("лишн") + ending(n.gender, "ий", "яя", "ее") + " " + n.nom;
    }
    case Side::Kind::Blanks: {
      const std::string extra =
          oneForm(typed.size()) ? win1251("лишн") + ending(typed.blankGender(), "ий", "яя", "ее")
                                : win1251("лишних");
      const std::string counted = typed.counted();
      const size_t space = counted.find(' ');
      return counted.substr(0, space) + " " + extra + counted.substr(space);
    }
    case Side::Kind::Text:
      break;
  }
  return win1251("лишнее ") + quote(typed.text);
}

// A replacement of equal lengths where each typed character relates to the
// shown one the same way: the other case, or the other alphabet's twin.
// Empty when it is no such replacement.
std::string pairwiseText(std::string_view shown, std::string_view typed) {
  if (shown.size() != typed.size()) return {};
  const bool one = shown.size() == 1;
  const std::string s = quote(shown), t = quote(typed);
  // Holds only if the relation is true at every position; its arguments are the shown character,
  // then the typed one.
  auto all = [&](auto related) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (!related(shown[i], typed[i])) return false;
    return true;
  };
  // Swaps in both directions, such as «Аб» typed for «аБ», pass this test but neither of the two
  // inside; they fall through and end in the empty result.
  if (all(caseSwapped)) {
    if (all([](char, char c) { return isLower(c); }))
      return win1251(one ? "строчная " : "строчные ") + t +
             win1251(one ? " вместо заглавной " : " вместо заглавных ") + s;
    if (all([](char, char c) { return !isLower(c); }))
      return win1251(one ? "заглавная " : "заглавные ") + t +
             win1251(one ? " вместо строчной " : " вместо строчных ") + s;
  }
  if (all([](char a, char b) { return twins(b, a); }))
    return win1251(one ? "латинская " : "латинские ") + t +
           win1251(one ? " вместо русской " : " вместо русских ") + s;
  if (all([](char a, char b) { return twins(a, b); }))
    return win1251(one ? "русская " : "русские ") + t +
           win1251(one ? " вместо латинской " : " вместо латинских ") + s;
  return {};
}

// « (латинская раскладка)» when every typed character is the one on the
// shown one's key in the other layout.
std::string layoutNote(std::string_view shown, std::string_view typed) {
  if (shown.size() != typed.size()) return {};
  const WrongLayout layout = layoutOf(shown[0], typed[0]);
  if (layout == WrongLayout::None) return {};
  // A key that holds punctuation in one layout and a letter in the other
  // («б» for ',') proves nothing alone: a letter must say it too.
  bool letter = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (layoutOf(shown[i], typed[i]) != layout) return {};
    letter = letter || letterLayout(shown[i], typed[i]) == layout;
  }
  if (!letter) return {};
  return win1251(layout == WrongLayout::Latin ? " (латинская раскладка)" : " (русская раскладка)");
}

std::string replacedText(std::string_view shown, std::string_view typed) {
  std::string pairwise = pairwiseText(shown, typed);
  if (!pairwise.empty()) return pairwise;
  Gender g = Gender::Neuter;
  const std::string what = bareSubject(Side(typed), g);
  return win1251("вместо ") + bareGenitive(Side(shown)) + win1251(" набран") +
         ending(g, "", "а", "о") + " " + what + layoutNote(shown, typed);
}

// How the tally names a character.
std::string tallyName(char c) {
  const Name n = nameOf(c);
  return n.quoted ? std::string(1, c) : n.nom;
}

// How the confusions' tally names one pair, the typed character first:
// «латинская «c» вместо «с»», «русская «с» вместо «c»», «точка вместо
// запятой», "«е» вместо «ё»".
std::string confusionText(char shown, char typed) {
  const std::string s = quote(std::string_view(&shown, 1)), t = quote(std::string_view(&typed, 1));
  if (twins(typed, shown)) return win1251("латинская ") + t + win1251(" вместо ") + s;
  if (twins(shown, typed)) return win1251("русская ") + t + win1251(" вместо ") + s;
  const Name ns = nameOf(shown), nt = nameOf(typed);
  return (nt.quoted ? t : nt.nom) + win1251(" вместо ") + (ns.quoted ? s : ns.gen);
}

// Two neighbours exchanged: «переставлены буквы: «те» вместо «ет»», or, when
// one of them is named rather than quoted, «переставлены буква «т» и
// пробел» (in the shown order).
std::string swapText(std::string_view shown, std::string_view typed) {
  const Name first = nameOf(shown[0]), second = nameOf(shown[1]);
  if (!first.quoted || !second.quoted)
    return win1251("переставлены ") + first.nom + win1251(" и ") + second.nom;
  const char* what = isLetter(shown[0]) && isLetter(shown[1]) ? "буквы"
                     : isDigit(shown[0]) && isDigit(shown[1]) ? "цифры"
                                                              : "знаки";
  return win1251("переставлены ") + win1251(what) + ": " + quote(typed) + win1251(" вместо ") +
         quote(shown);
}

// A blank, which no word holds.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 0xA0 || isControl(c);
}

// What one item of an answer's review tells: changes [first, first + count)
// of the difference, as one change, a swap, or two words whole.
struct Told {
  enum class Kind { One, Swap, Words };
  Kind kind = Kind::One;
  size_t first = 0, count = 1;
  // Swap and Words: the shown and the typed text told.
  size_t shownAt = 0, shownLen = 0, typedAt = 0, typedLen = 0;
};

// Changes i and i + 1 are two neighbours exchanged: x missed, y kept, x
// added after it; or y added, x kept, y missed after it.
bool swapAt(std::string_view shown, std::string_view typed, std::span<const Change> changes,
            size_t i, Told& told) {
  if (i + 1 >= changes.size()) return false;
  const Change& a = changes[i];
  const Change& b = changes[i + 1];
  const bool missedFirst = a.shownLen == 1 && a.typedLen == 0 && b.shownLen == 0 &&
                           b.typedLen == 1 && b.shownAt == a.shownAt + 2 &&
                           b.typedAt == a.typedAt + 1 && typed[b.typedAt] == shown[a.shownAt];
  const bool addedFirst = a.shownLen == 0 && a.typedLen == 1 && b.shownLen == 1 &&
                          b.typedLen == 0 && b.shownAt == a.shownAt + 1 &&
                          b.typedAt == a.typedAt + 2 && shown[b.shownAt] == typed[a.typedAt];
  if (!missedFirst && !addedFirst) return false;
  told = {Told::Kind::Swap, i, 2, a.shownAt, 2, a.typedAt, 2};
  return true;
}

// The changes from i on that lie in one word pair, when most of its letters
// changed: the stretch between the kept characters that are no letters
// nearest around change i (or the line's ends), when no change before i lies
// in it, neither side holds a blank or is empty or longer than kWordChars,
// and the letters kept number fewer than half of each side's length.
bool wordsAt(std::string_view shown, std::string_view typed, std::span<const Change> changes,
             size_t i, Told& told) {
  const Change& c = changes[i];
  if (c.shownLen > kWordChars || c.typedLen > kWordChars) return false;
  // Back over kept letters to the word's start.
  const size_t before = i > 0 ? changes[i - 1].shownAt + changes[i - 1].shownLen : 0;
  size_t from = c.shownAt;
  while (from > before && isLetter(shown[from - 1])) {
    if (c.shownAt + c.shownLen - from >= kWordChars) return false;
    --from;
  }
  if (from == before && i > 0) return false;  // the word began at an earlier change
  const size_t typedFrom = c.typedAt - (c.shownAt - from);
  // On over kept letters and the changes among them to the word's end.
  size_t last = i, changed = 0, to = 0;
  for (;;) {
    const Change& e = changes[last];
    changed += e.shownLen;
    to = e.shownAt + e.shownLen;
    const size_t next = last + 1 < changes.size() ? changes[last + 1].shownAt : shown.size();
    while (to < next && isLetter(shown[to])) {
      if (to - from >= kWordChars) return false;
      ++to;
    }
    if (to < next || last + 1 == changes.size()) break;
    ++last;  // kept letters up to the next change: it is in the word too
    if (changes[last].shownAt + changes[last].shownLen - from > kWordChars) return false;
  }
  const Change& e = changes[last];
  const size_t typedTo = e.typedAt + e.typedLen + (to - e.shownAt - e.shownLen);
  const size_t shownLen = to - from, typedLen = typedTo - typedFrom;
  if (shownLen == 0 || typedLen == 0 || shownLen > kWordChars || typedLen > kWordChars)
    return false;
  const std::string_view s = shown.substr(from, shownLen), t = typed.substr(typedFrom, typedLen);
  if (std::any_of(s.begin(), s.end(), isBlank) || std::any_of(t.begin(), t.end(), isBlank))
    return false;
  const size_t kept = shownLen - changed;
  if (2 * kept >= std::min(shownLen, typedLen)) return false;
  told = {Told::Kind::Words, i, last - i + 1, from, shownLen, typedFrom, typedLen};
  return true;
}

// The item that tells change i and perhaps some after it.
Told toldAt(std::string_view shown, std::string_view typed, std::span<const Change> changes,
            size_t i) {
  Told told;
  told.first = i;
  if (!wordsAt(shown, typed, changes, i, told)) swapAt(shown, typed, changes, i, told);
  return told;
}

std::string toldText(std::string_view shown, std::string_view typed,
                     std::span<const Change> changes, const Told& told) {
  switch (told.kind) {
    case Told::Kind::One:
      break;
    case Told::Kind::Swap:
      return swapText(shown.substr(told.shownAt, told.shownLen),
                      typed.substr(told.typedAt, told.typedLen));
    case Told::Kind::Words:
      return replacedText(shown.substr(told.shownAt, told.shownLen),
                          typed.substr(told.typedAt, told.typedLen));
  }
  return describeChange(shown, typed, changes[told.first]);
}

// The other layout's character on the key of `c`, for a line typed wholly
// in layout `layout`: the letters' from keylayout, and the signs of the keys
// that hold no Russian letter, where the two layouts differ.
char otherOnKey(char c, WrongLayout layout) {
  // Each Russian layout's sign followed by the Latin layout's on its key.
  static const std::string kSigns = win1251("\"@№#;$:^?&./,?/|");
  if (layout == WrongLayout::Latin) {
    if (const char latin = latinOnKey(c)) return latin;
    for (size_t k = 0; k < kSigns.size(); k += 2)
      if (kSigns[k] == c) return kSigns[k + 1];
  } else {
    if (const char russian = russianOnKey(c)) return russian;
    for (size_t k = 0; k < kSigns.size(); k += 2)
      if (kSigns[k + 1] == c) return kSigns[k];
  }
  return 0;
}

// Every letter of `shown` typed as the other layout's on its key, and every
// other character as shown or as the other layout's on its key.
bool typedInLayout(std::string_view shown, std::string_view typed, WrongLayout layout) {
  bool letters = false;
  for (size_t i = 0; i < shown.size(); ++i) {
    const char other = otherOnKey(shown[i], layout);
    if (isLetter(shown[i])) {
      if (other == 0 || typed[i] != other) return false;
      letters = true;
    } else if (typed[i] != shown[i] && (other == 0 || typed[i] != other)) {
      return false;
    }
  }
  return letters;
}

}  // namespace

// The change must come from a diff of these same two texts, since its offsets are applied to them
// directly; substr throws std::out_of_range for a start past the end.
std::string describeChange(std::string_view shown, std::string_view typed, const Change& change) {
  const std::string_view s = shown.substr(change.shownAt, change.shownLen);
  const std::string_view t = typed.substr(change.typedAt, change.typedLen);
  switch (change.kind()) {
    case EditKind::Missed:
      return missedText(Side(s));
    case EditKind::Added:
      return addedText(Side(t));
    case EditKind::Replaced:
      break;
  }
  return replacedText(s, t);
}

WrongLayout lineLayout(std::string_view shown, std::string_view typed) {
  if (shown.size() != typed.size()) return WrongLayout::None;
  // The first letter tells which layout it can be.
  const auto letter = std::find_if(shown.begin(), shown.end(), isLetter);
  if (letter == shown.end()) return WrongLayout::None;
  const char at = typed[static_cast<size_t>(letter - shown.begin())];
  for (const WrongLayout layout : {WrongLayout::Latin, WrongLayout::Russian})
    if (at == otherOnKey(*letter, layout))
      return typedInLayout(shown, typed, layout) ? layout : WrongLayout::None;
  return WrongLayout::None;
}

std::string characterName(char c) {
  const Name n = nameOf(c);
  return n.quoted ? std::string() : n.nom;
}

AnswerReview describeAnswer(std::string_view shown, std::string_view typed, DiffView diff,
                            size_t cap) {
  AnswerReview review;
  const std::span<const Change> changes = diff.changes;
  if (const WrongLayout layout = changes.empty() ? WrongLayout::None : lineLayout(shown, typed);
      layout != WrongLayout::None) {
    if (cap > 0)
      review.items.push_back(win1251(layout == WrongLayout::Latin
                                         ? "вся строка набрана в латинской раскладке"
                                         : "вся строка набрана в русской раскладке"));
    else
      review.more = win1251("и ещё 1 отличие");
  } else {
    uint64_t rest = 0;
    for (size_t i = 0; i < changes.size();) {
      const Told told = toldAt(shown, typed, changes, i);
      if (review.items.size() < cap)
        review.items.push_back(toldText(shown, typed, changes, told));
      else
        ++rest;
      i += told.count;
    }
    if (rest > 0)
      review.more =
          win1251("и ещё ") + numeral(rest) + " " + plural(rest, "отличие", "отличия", "отличий");
  }
  if (diff.quality == DiffQuality::Coarse)
    review.note = win1251("отличий так много, что часть их отмечена крупно");
  return review;
}

std::string AnswerReview::text() const {
  std::string text;
  // Skipping empty parts keeps a missing more or note from leaving a stray separator.
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += "; ";
    text += part;
  };
  for (const std::string& item : items) add(item);
  add(more);
  add(note);
  return text;
}

void MissedChars::addMisses(std::string_view shown, std::string_view typed, DiffView diff) {
  if (!diff.changes.empty() && lineLayout(shown, typed) != WrongLayout::None) return;
  for (const Change& c : diff.changes)
    for (char ch : shown.substr(c.shownAt, c.shownLen)) {
      const auto b = static_cast<unsigned char>(ch);
      if (counts_[b]++ == 0) first_[b] = misses_++;
    }
}

std::vector<MissedChars::Entry> MissedChars::mostMissed(size_t top) const {
  std::vector<unsigned char> chars;
  for (size_t b = 0; b < counts_.size(); ++b)
    if (counts_[b] > 0) chars.push_back(static_cast<unsigned char>(b));
  const size_t n = std::min(top, chars.size());
  // Only the first n places are put in order, as the rest are not returned. The first_ values of
  // counted characters differ, so no two compare equal and the result does not depend on the sort
  // being stable.
  std::partial_sort(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(n), chars.end(),
                    [&](unsigned char a, unsigned char b) {
                      return counts_[a] != counts_[b] ? counts_[a] > counts_[b]
                                                      : first_[a] < first_[b];
                    });
  std::vector<Entry> entries;
  for (size_t i = 0; i < n; ++i)
    entries.push_back({static_cast<char>(chars[i]), counts_[chars[i]]});
  return entries;
}

std::string MissedChars::text(size_t top) const {
  std::string text;
  for (const Entry& e : mostMissed(top)) {
    if (!text.empty()) text += ", ";
    text += tallyName(e.ch) + win1251(" — ") + numeral(e.count);
  }
  return text;
}

std::string MissedChars::line(size_t top) const {
  const std::string tally = text(top);
  return tally.empty() ? tally : win1251("Чаще всего ошибки в символах: ") + tally;
}

MissedChars tallyMissed(const MistakeLog& log, const LineList& lines) {
  MissedChars tally;
  LineDiff scratch;
  for (size_t i = 0; i < log.Count(); ++i)
    tally.addMisses(log.shown(lines, i), log.typed(i), log.diff(lines, i, scratch));
  return tally;
}

void Confusions::add(std::string_view shown, std::string_view typed, DiffView diff) {
  const std::span<const Change> changes = diff.changes;
  if (changes.empty() || lineLayout(shown, typed) != WrongLayout::None) return;
  for (size_t i = 0; i < changes.size();) {
    const Told told = toldAt(shown, typed, changes, i);
    i += told.count;
    const Change& c = changes[told.first];
    if (told.kind != Told::Kind::One || c.shownLen != 1 || c.typedLen != 1) continue;
    const auto key = static_cast<uint16_t>(static_cast<unsigned char>(shown[c.shownAt]) << 8 |
                                           static_cast<unsigned char>(typed[c.typedAt]));
    ++counts_.try_emplace(key, Count{0, counts_.size()}).first->second.count;
  }
}

uint64_t Confusions::countOf(char shown, char typed) const {
  const auto key = static_cast<uint16_t>(static_cast<unsigned char>(shown) << 8 |
                                         static_cast<unsigned char>(typed));
  const auto it = counts_.find(key);
  return it == counts_.end() ? 0 : it->second.count;
}

std::vector<Confusions::Entry> Confusions::mostConfused(size_t top) const {
  std::vector<std::pair<uint16_t, Count>> pairs(counts_.begin(), counts_.end());
  const size_t n = std::min(top, pairs.size());
  std::partial_sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(n), pairs.end(),
                    [](const auto& a, const auto& b) {
                      return a.second.count != b.second.count ? a.second.count > b.second.count
                                                              : a.second.first < b.second.first;
                    });
  std::vector<Entry> entries;
  for (size_t i = 0; i < n; ++i)
    entries.push_back({static_cast<char>(pairs[i].first >> 8),
                       static_cast<char>(pairs[i].first & 0xFF), pairs[i].second.count});
  return entries;
}

std::string Confusions::text(size_t top) const {
  std::string text;
  for (const Entry& e : mostConfused(top)) {
    if (!text.empty()) text += ", ";
    text += confusionText(e.shown, e.typed) + win1251(" — ") + numeral(e.count);
  }
  return text;
}

std::string Confusions::line(size_t top) const {
  const std::string tally = text(top);
  return tally.empty() ? tally : win1251("Чаще всего путали: ") + tally;
}

Confusions tallyConfusions(const MistakeLog& log, const LineList& lines) {
  Confusions tally;
  LineDiff scratch;
  for (size_t i = 0; i < log.Count(); ++i)
    tally.add(log.shown(lines, i), log.typed(i), log.diff(lines, i, scratch));
  return tally;
}

// Whole characters a second and the remainder are scaled apart, so typed * 60 is never formed and
// cannot overflow. For 100 characters in 7 seconds, whole is 14 and part is 2: 840 + (120 + 3) / 7
// = 857.
uint64_t charsPerMinute(int64_t typedChars, uint32_t elapsed) {
  const uint64_t typed = typedChars > 0 ? static_cast<uint64_t>(typedChars) : 0;
  const uint64_t seconds = elapsed > 0 ? elapsed : 1;
  const uint64_t whole = typed / seconds, part = typed % seconds;
  // The rounded remainder adds at most 60, and the bound leaves room for it; a larger speed is
  // held at the maximum instead of wrapping.
  if (whole > std::numeric_limits<uint64_t>::max() / 60 - 60)
    return std::numeric_limits<uint64_t>::max();
  return whole * 60 + (part * 60 + seconds / 2) / seconds;
}

std::string speedText(int64_t typedChars, uint32_t elapsed) {
  const uint64_t cpm = charsPerMinute(typedChars, elapsed);
  return win1251("Скорость: ") + numeral(cpm) + " " + plural(cpm, "знак", "знака", "знаков") +
         win1251(" в минуту");
}

int rightPercent(int64_t answered, int64_t wrong) {
  if (answered <= 0) return 0;
  const int64_t right = std::clamp<int64_t>(answered - wrong, 0, answered);
  // Half the divisor is added to round to the nearest. The two limits below then correct the ends:
  // 199 right of 200 rounds to 100 but is told as 99, and 1 of 300 rounds to 0 but is told as 1.
  auto percent = static_cast<int>((right * 100 + answered / 2) / answered);
  if (right < answered) percent = std::min(percent, 99);
  if (right > 0) percent = std::max(percent, 1);
  return percent;
}

// A negative count is taken as 0, and the right answers are clamped as in rightPercent, so the
// count and the percentage agree. With no answers the percentage is left out.
std::string rightLinesText(int64_t answered, int64_t wrong) {
  const int64_t a = std::max<int64_t>(answered, 0);
  const int64_t right = std::clamp<int64_t>(a - wrong, 0, a);
  std::string text = win1251("Верно набрано строк: ") + std::to_string(right) + win1251(" из ") +
                     std::to_string(a);
  if (a > 0) text += " (" + std::to_string(rightPercent(a, wrong)) + " %)";
  return text;
}

std::string noMistakesText(int64_t answered, bool running) {
  if (answered <= 0)
    return win1251(running ? "Ошибок пока нет: ещё ни одной строки не набрано."
                           : "Ошибок нет: ещё ни одной строки не набрано.");
  return win1251(running ? "Ошибок пока нет: все набранные строки верны."
                         : "Ошибок нет: все строки набраны верно.");
}

}  // namespace drill
