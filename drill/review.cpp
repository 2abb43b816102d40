// The words of the mistakes review: each change told in Russian, the
// tally of the characters missed, the speed and the share of right lines.
#include "drill/review.h"

#include <algorithm>
#include <limits>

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
bool fewForm(uint64_t n) { return n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14); }
std::string plural(uint64_t n, std::string_view one, std::string_view few, std::string_view many) {
  return win1251(oneForm(n) ? one : fewForm(n) ? few : many);
}

enum class Gender { Masculine, Feminine, Neuter };

std::string ending(Gender g, std::string_view m, std::string_view f, std::string_view n) {
  return win1251(g == Gender::Masculine ? m : g == Gender::Feminine ? f : n);
}

bool isLetter(char c) {
  const char32_t u = cp1251::toUnicode(static_cast<unsigned char>(c));
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x0400 && u <= 0x045F) ||
         u == 0x0490 || u == 0x0491;
}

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
bool isLower(char c) { return lowerOf(c) == cp1251::toUnicode(static_cast<unsigned char>(c)); }

// The Latin letters that look like Russian ones, and their Russian twins.
constexpr std::string_view kLatinTwins = "aceopxyABCEHKMOPTX";
const std::string& russianTwins() {
  static const std::string twins = win1251("асеорхуАВСЕНКМОРТХ");
  return twins;
}
// `latin` is the Latin look-alike of the Russian `russian`.
bool twins(char latin, char russian) {
  const size_t at = kLatinTwins.find(latin);
  return at != std::string_view::npos && russianTwins()[at] == russian;
}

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
// control characters in words.
struct Name {
  std::string nom;  // «буква «а»», «пробел»
  std::string gen;  // «буквы «а»», «пробела»
  Gender gender;
  bool quoted;
};

Name nameOf(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (c == ' ') return {win1251("пробел"), win1251("пробела"), Gender::Masculine, false};
  if (c == '\t') return {win1251("табуляция"), win1251("табуляции"), Gender::Feminine, false};
  if (b == 0xA0)
    return {win1251("неразрывный пробел"), win1251("неразрывного пробела"), Gender::Masculine,
            false};
  if (isControl(c))
    return {win1251("символ с кодом ") + numeral(b), win1251("символа с кодом ") + numeral(b),
            Gender::Masculine, false};
  const std::string q = quote(std::string_view(&c, 1));
  if (isLetter(c)) return {win1251("буква ") + q, win1251("буквы ") + q, Gender::Feminine, true};
  if (c >= '0' && c <= '9')
    return {win1251("цифра ") + q, win1251("цифры ") + q, Gender::Feminine, true};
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
  auto all = [&](auto related) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (!related(shown[i], typed[i])) return false;
    return true;
  };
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
  for (size_t i = 1; i < shown.size(); ++i)
    if (layoutOf(shown[i], typed[i]) != layout) return {};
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

}  // namespace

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

AnswerReview describeAnswer(std::string_view shown, std::string_view typed, const LineDiff& diff,
                            size_t cap) {
  AnswerReview review;
  const size_t told = std::min(cap, diff.changes.size());
  review.items.reserve(told);
  for (size_t i = 0; i < told; ++i)
    review.items.push_back(describeChange(shown, typed, diff.changes[i]));
  if (const uint64_t rest = diff.changes.size() - told)
    review.more =
        win1251("и ещё ") + numeral(rest) + " " + plural(rest, "отличие", "отличия", "отличий");
  if (diff.quality == DiffQuality::Coarse)
    review.note = win1251("отличий так много, что часть их отмечена крупно");
  return review;
}

std::string AnswerReview::text() const {
  std::string text;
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

void MissedChars::addMisses(std::string_view shown, const LineDiff& diff) {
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
  for (size_t i = 0; i < log.Count(); ++i) {
    const std::string_view shown = log.shown(lines, i);
    tally.addMisses(shown, diffLine(shown, log.typed(i)));
  }
  return tally;
}

uint64_t charsPerMinute(int64_t typedChars, uint32_t elapsed) {
  const uint64_t typed = typedChars > 0 ? static_cast<uint64_t>(typedChars) : 0;
  const uint64_t seconds = elapsed > 0 ? elapsed : 1;
  const uint64_t whole = typed / seconds, part = typed % seconds;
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
  auto percent = static_cast<int>((right * 100 + answered / 2) / answered);
  if (right < answered) percent = std::min(percent, 99);
  if (right > 0) percent = std::max(percent, 1);
  return percent;
}

std::string rightLinesText(int64_t answered, int64_t wrong) {
  const int64_t a = std::max<int64_t>(answered, 0);
  const int64_t right = std::clamp<int64_t>(a - wrong, 0, a);
  std::string text = win1251("Верно набрано строк: ") + std::to_string(right) + win1251(" из ") +
                     std::to_string(a);
  if (a > 0) text += " (" + std::to_string(rightPercent(a, wrong)) + " %)";
  return text;
}

std::string noMistakesText(int64_t answered) {
  return win1251(answered > 0 ? "Ошибок нет: все строки набраны верно."
                              : "Ошибок нет: ещё ни одной строки не набрано.");
}

}  // namespace drill
