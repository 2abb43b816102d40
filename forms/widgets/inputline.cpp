// The input line's rules: edits, the caret and the selection, composed text,
// and the moves over characters and words.
#include "forms/widgets/inputline.h"

#include <QTextBoundaryFinder>
#include <array>
#include <string_view>

namespace brisklet {

namespace {

// The longest character cluster the caret steps over at once.
constexpr qsizetype kLongestCluster = 64;

bool isSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == QChar::Nbsp || c == QChar::LineSeparator;
}

// Each run of these marks is a word of its own.
bool isSeparator(QChar c) {
  // Built at compile time and indexed by character code. The underscore is not among the marks, so
  // "a_b" moves as one word.
  static constexpr auto kMarks = [] {
    std::array<bool, 128> marks{};
    for (char16_t m : std::u16string_view(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\")) marks[m] = true;
    return marks;
  }();
  // The size test must come first: it keeps characters from 128 up, which are never separators
  // here, from indexing past the table.
  return c.unicode() < kMarks.size() && kMarks[c.unicode()];
}

}  // namespace

QString InputLine::selectedText() const {
  return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

// Drops unfinished composed text too, since it belonged to a caret position in the old line.
void InputLine::setText(const QString& text) {
  preedit_.clear();
  preeditCaret_ = 0;
  preeditCaretShown_ = true;
  text_ = text;
  cursor_ = anchor_ = text_.size();
}

// With `mark` the anchor stays put, so the selection stretches from it to the new caret; without,
// the two meet and the selection is gone.
void InputLine::moveCursor(qsizetype position, bool mark) {
  cursor_ = clamp(position);
  if (!mark) anchor_ = cursor_;
}

// Nothing is clamped here: the caller must pass 0 <= from <= to <= the text's length.
void InputLine::replace(qsizetype from, qsizetype to, const QString& text) {
  text_.replace(from, to - from, text);
  cursor_ = anchor_ = from + text.size();
}

// The composed text stays out of text_; it is only merged in at the caret by shownSlice().
void InputLine::setPreedit(const QString& text, qsizetype caret, bool caretShown) {
  preedit_ = text;
  preeditCaret_ = std::clamp<qsizetype>(caret, 0, preedit_.size());
  preeditCaretShown_ = caretShown;
}

// With "abcd", the caret at 2 and "XY" composed, "abXYcd" is shown: position 3 lies inside "XY"
// and gives 2, position 5 gives 3.
qsizetype InputLine::toText(qsizetype shownPos) const {
  if (shownPos <= cursor_) return shownPos;
  if (shownPos < cursor_ + preedit_.size()) return cursor_;
  return shownPos - preedit_.size();
}

// Joins up to three pieces: text before the caret, composed text, text after it. In "abXYcd" with
// "XY" composed, from 1 for 4 gives "b", "XY" and "c". The range must lie within the shown text.
QString InputLine::shownSlice(qsizetype from, qsizetype length) const {
  QString s;
  s.reserve(length);
  const QStringView text(text_);
  const qsizetype to = from + length;
  const qsizetype caret = cursor_;
  const qsizetype afterPreedit = caret + preedit_.size();
  if (from < caret) s += text.sliced(from, std::min(to, caret) - from);
  if (to > caret && from < afterPreedit) {
    const qsizetype a = std::max(from, caret) - caret;
    const qsizetype b = std::min(to, afterPreedit) - caret;
    s += QStringView(preedit_).sliced(a, b - a);
  }
  if (to > afterPreedit) {
    const qsizetype a = std::max(from, afterPreedit) - preedit_.size();
    s += text.sliced(a, to - preedit_.size() - a);
  }
  // Each character is swapped for exactly one space, so positions in the slice still match the
  // shown text.
  for (QChar& c : s)
    if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = u' ';
  return s;
}

// The shown position can index text_ directly only because composed text is ruled out first.
bool InputLine::splitsPair(qsizetype shownPos) const {
  return shownPos > 0 && shownPos < shownLength() && preedit_.isEmpty() &&
         text_.at(shownPos).isLowSurrogate();
}

// Looks at no more than kLongestCluster characters, so a step costs the same in a huge line; a
// longer cluster is crossed in several steps.
qsizetype InputLine::graphemeAfter(qsizetype pos) const {
  if (pos >= text_.size()) return text_.size();
  const qsizetype end = std::min(text_.size(), pos + kLongestCluster);
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, QStringView(text_).sliced(pos, end - pos));
  const qsizetype next = f.toNextBoundary();
  return next > 0 ? pos + next : end;
}

qsizetype InputLine::graphemeBefore(qsizetype pos) const {
  if (pos <= 0) return 0;
  const qsizetype start = std::max<qsizetype>(0, pos - kLongestCluster);
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme,
                        QStringView(text_).sliced(start, pos - start));
  // The finder starts at the front of the slice, so it must be sent to the end before searching
  // backwards.
  f.toEnd();
  const qsizetype previous = f.toPreviousBoundary();
  return previous >= 0 ? start + previous : start;
}

// Goes back one code point, not a whole cluster: after "e" and a combining accent only the accent
// is covered, while a surrogate pair goes as one.
qsizetype InputLine::backspaceFrom(qsizetype pos) const {
  if (pos <= 0) return 0;
  qsizetype from = pos - 1;
  if (from > 0 && text_.at(from).isLowSurrogate() && text_.at(from - 1).isHighSurrogate()) --from;
  return from;
}

// Passes one run of marks or of word characters, then the spaces behind it: in "foo, bar" 0 leads
// to 3, and 3 to 5.
qsizetype InputLine::wordAfter(qsizetype pos) const {
  const qsizetype n = text_.size();
  if (pos < n && isSeparator(text_.at(pos))) {
    while (pos < n && isSeparator(text_.at(pos))) ++pos;
  } else {
    while (pos < n && !isSpace(text_.at(pos)) && !isSeparator(text_.at(pos))) ++pos;
  }
  while (pos < n && isSpace(text_.at(pos))) ++pos;
  return pos;
}

// Mirrors wordAfter(), but takes the spaces first, so it stops at the start of a run: in "foo,
// bar" 5 leads to 3.
qsizetype InputLine::wordBefore(qsizetype pos) const {
  while (pos > 0 && isSpace(text_.at(pos - 1))) --pos;
  if (pos > 0 && isSeparator(text_.at(pos - 1))) {
    while (pos > 0 && isSeparator(text_.at(pos - 1))) --pos;
  } else {
    while (pos > 0 && !isSpace(text_.at(pos - 1)) && !isSeparator(text_.at(pos - 1))) --pos;
  }
  return pos;
}

std::pair<qsizetype, qsizetype> InputLine::wordAt(qsizetype pos) const {
  // The search starts one past `pos`, as from a word's first character wordBefore() would
  // otherwise slip back to the previous word.
  const qsizetype from = wordBefore(std::min(pos + 1, text_.size()));
  // wordAfter() also takes the spaces behind the word; they are trimmed again, though never to
  // before `pos`.
  qsizetype to = wordAfter(from);
  while (to > pos && to > from && text_.at(to - 1).isSpace()) --to;
  return {from, to};
}

}  // namespace brisklet
