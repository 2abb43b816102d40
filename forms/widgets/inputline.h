// The line in the input box, without the box: its text, the caret and the
// selection's anchor, the text an input method is still composing, and the
// moves over characters and words. It knows nothing of fonts or windows, so
// every rule of editing is tested by calls alone; the box (inputedit.h) lays
// out and draws it and turns keys, clicks and input-method events into calls
// here.
//
// Left out on purpose:
// - undo and redo: Ctrl combinations type nothing in the box, so Ctrl+Z
//   could never reach them;
// - Ctrl+Backspace and Ctrl+Delete, for the same reason;
// - overwrite mode (Insert): a drill line is typed, never overtyped.
#pragma once

#include <QString>
#include <algorithm>
#include <utility>

namespace brisklet {

class InputLine {
 public:
  const QString& text() const { return text_; }
  qsizetype size() const { return text_.size(); }
  // The caret, and the other end of the selection: equal when nothing is
  // selected. Both lie between 0 and size().
  qsizetype cursor() const { return cursor_; }
  qsizetype anchor() const { return anchor_; }
  bool hasSelection() const { return anchor_ != cursor_; }
  qsizetype selectionStart() const { return std::min(anchor_, cursor_); }
  qsizetype selectionEnd() const { return std::max(anchor_, cursor_); }
  QString selectedText() const;

  // All of `text`, the caret at its end, nothing composed.
  void setText(const QString& text);
  // The caret to `position`; without `mark` the anchor follows it, with it
  // the anchor stays and the selection runs between them.
  void moveCursor(qsizetype position, bool mark);
  void setAnchor(qsizetype position) { anchor_ = clamp(position); }
  // The characters from `from` to `to` (from <= to, both in the text)
  // become `text`; the caret goes after it, with nothing selected.
  void replace(qsizetype from, qsizetype to, const QString& text);

  // What the input method is composing, shown at the caret but not yet part
  // of the text; `caret` is its own caret within it.
  const QString& preedit() const { return preedit_; }
  qsizetype preeditCaret() const { return preeditCaret_; }
  bool preeditCaretShown() const { return preeditCaretShown_; }
  void setPreedit(const QString& text, qsizetype caret, bool caretShown);

  // The text as shown: the text with the composed text at the caret.
  // Positions in it are "shown" positions.
  qsizetype shownLength() const { return text_.size() + preedit_.size(); }
  qsizetype shownCaret() const { return cursor_ + preeditCaret_; }
  qsizetype toShown(qsizetype textPos) const {
    return textPos <= cursor_ ? textPos : textPos + preedit_.size();
  }
  qsizetype toText(qsizetype shownPos) const;
  // `length` shown characters from `from`, with control characters as
  // spaces, as a line has no room for them.
  QString shownSlice(qsizetype from, qsizetype length) const;
  // Whether the shown position falls between the two halves of a character.
  bool splitsPair(qsizetype shownPos) const;

  // Steps over whole characters as a reader sees them; only the characters
  // around `pos` are examined, however long the line.
  qsizetype graphemeBefore(qsizetype pos) const;
  qsizetype graphemeAfter(qsizetype pos) const;
  // Where Backspace removes from: one character back, a pair's two halves
  // together.
  qsizetype backspaceFrom(qsizetype pos) const;
  // Ctrl+Right goes to the start of the next word, Ctrl+Left to the start
  // of this or the previous one. Words are runs between spaces, where each
  // run of punctuation marks is a word of its own.
  qsizetype wordBefore(qsizetype pos) const;
  qsizetype wordAfter(qsizetype pos) const;
  // The word a double click at `pos` selects, without the spaces after it.
  std::pair<qsizetype, qsizetype> wordAt(qsizetype pos) const;

 private:
  qsizetype clamp(qsizetype pos) const { return std::clamp<qsizetype>(pos, 0, text_.size()); }

  QString text_;
  qsizetype cursor_ = 0;
  qsizetype anchor_ = 0;
  QString preedit_;
  qsizetype preeditCaret_ = 0;
  bool preeditCaretShown_ = true;
};

}  // namespace brisklet
