/*
 * Implements a one-line text box on a bare QWidget that lays out only the stretch of its line near
 * the view, so that a huge line stays cheap to edit. Apart from setText, edits go through
 * replaceRange and caret moves through moveCursor; both end in changed(), which scrolls before it
 * repaints. Text positions index text_, while shown positions index the same line with the input
 * method's unfinished text put in at the caret. The view starts at shown position first_ with
 * offset_ pixels of it scrolled off, and layout_ caches the layout made from there, so it must be
 * dropped whenever text, scroll, font or width changes.
 */
#include "forms/inputedit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <string_view>

#include "forms/etchededit.h"

namespace {

// From the box's edge to its text: the frame's two pixels and a margin;
// the text is drawn as far as the frame, so a character cut at the edge of
// the view shows in part.
constexpr qreal kMarginX = 5;
constexpr qreal kMarginY = 3;
constexpr QMarginsF kClipMargins(3, 2, 3, 2);
// The most characters laid out at once, whatever the line holds (a run of
// characters that take no room could otherwise pull in the whole line).
constexpr qsizetype kMostLaidOut = qsizetype{1} << 16;
// A caret this far past the first character shown is out of view without
// measuring.
constexpr qsizetype kNear = 2048;
// The longest character cluster the caret steps over at once.
constexpr qsizetype kLongestCluster = 64;
// How much of the text around the caret an input method is told.
constexpr qsizetype kSurrounding = 1000;

// Words for Ctrl+Left, Ctrl+Right and the double click: runs between
// spaces, where each run of these punctuation marks is a word of its own.
bool isSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == QChar::Nbsp || c == QChar::LineSeparator;
}

bool isSeparator(QChar c) {
  static constexpr auto kMarks = [] {
    std::array<bool, 128> marks{};
    for (char16_t m : std::u16string_view(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\")) marks[m] = true;
    return marks;
  }();
  // The size test has to come first: the table has 128 entries, and a character beyond ASCII would
  // index past its end.
  return c.unicode() < kMarks.size() && kMarks[c.unicode()];
}

// What a key may type: printable text, but nothing with Ctrl alone or
// Ctrl+Shift (those are commands); Ctrl+Alt is AltGr on Windows keyboards.
bool typesText(const QKeyEvent& e) {
  const QString t = e.text();
  if (t.isEmpty()) return false;
  const QChar c = t.front();
  if (c.category() == QChar::Other_Format) return true;  // joiners and direction marks
  // The comparison below is exact, so the flags for the keypad and the layout group go first;
  // otherwise Ctrl with either of them would not count as a command.
  const Qt::KeyboardModifiers mods =
      e.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  // A character outside the basic plane comes as two surrogates, neither of which is printable
  // alone, so the two are accepted as a pair. Control characters, such as those of Enter and
  // Escape, fail here.
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate());
}

// The keys the box takes before any shortcut of the window: typing and the
// editing keys.
bool isEditingKey(const QKeyEvent& e) {
  for (QKeySequence::StandardKey k :
       {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::SelectAll,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument})
    if (e.matches(k)) return true;
  const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) return false;
  switch (e.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
      return true;
    default:
      // Qt numbers the character keys by their code, below Key_Escape, where the special keys
      // begin: Key_A is 0x41 and Key_Escape 0x01000000. So this takes in the typing keys and
      // leaves out Enter, Tab and the function keys.
      return e.key() < Qt::Key_Escape;
  }
}

// Asked before old text is copied or an event is built, so that edits cost nothing extra while no
// assistive tool is listening.
bool notifyAccessibility() { return QAccessible::isActive(); }

// What a screen reader reads and edits: the text, caret and selection.
class InputAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit InputAccessible(TInputEdit* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    // Each base class lies at its own address within the object, so the pointer must be cast to
    // the exact interface before it becomes void*; a plain `this` would be read as the wrong type.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return edit()->text();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    // The box's own setText() and replace() do not look at the read-only flag, so it is checked
    // here and in replaceText().
    if (!edit()->isReadOnly()) edit()->setText(text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    return s;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = edit()->selectionEnd();
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    // This interface gives an end, the box takes a length: 3 to 8 becomes start 3, length 5. An
    // end before the start gives a negative length, which puts the caret before the anchor.
    if (index == 0) edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    const QString all = edit()->text();
    // Offsets outside the text are clamped, and the end to no less than the start: in a text of 5
    // characters, 3 to 99 gives the last two and 4 to 2 gives an empty string.
    start = std::clamp(start, 0, int(all.size()));
    end = std::clamp(end, start, int(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return int(edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect r = edit()->characterRect(offset);
    // An empty rectangle means that the character is not in view; it is passed on unmapped, so
    // that it does not turn into a place on the screen.
    return r.isEmpty() ? r : QRect(edit()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->positionAt(edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    // The view follows the caret, so it visits the end first and the start last: the start is sure
    // to be in view, and the end too where both fit. The caret stays at the start and a selection
    // is dropped.
    edit()->setCursorPosition(end);
    edit()->setCursorPosition(start);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (!edit()->isReadOnly()) edit()->replace(start, end, text);
  }

 private:
  TInputEdit* edit() const { return static_cast<TInputEdit*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
  // The name is matched against the one in the class's meta-object, so the string has to change
  // with the class. For other classes the null result lets Qt go on to its other factories.
  if (className == QLatin1String("TInputEdit") && object && object->isWidgetType())
    return new InputAccessible(static_cast<TInputEdit*>(object));
  return nullptr;
}

}  // namespace

TInputEdit::TInputEdit(QWidget* parent) : QWidget(parent) {
  // The initialiser of a local static runs once, so the first box installs the factory and later
  // ones do not add it again.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Promises Qt that paintEvent() covers the whole rectangle, so no background is cleared first;
  // fillEditFace() keeps that promise.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TInputEdit::~TInputEdit() = default;

// ---- the text and the caret ----

void TInputEdit::setText(const QString& text) {
  // Compared before text_ is overwritten. Setting the same text still moves the caret to the end
  // and drops unfinished input, but sends neither the signal nor an accessibility event.
  const bool same = text == text_;
  const QString old = notifyAccessibility() && !same ? text_ : QString();
  preedit_.clear();
  preeditCaret_ = 0;
  text_ = text;
  cursor_ = anchor_ = text_.size();
  // The scroll goes back to the line's start, and changed() then scrolls from there as far as the
  // caret at the end needs.
  first_ = 0;
  offset_ = 0;
  changed();
  if (!same) {
    if (notifyAccessibility()) {
      QAccessibleTextUpdateEvent e(this, 0, old, text_);
      QAccessible::updateAccessibility(&e);
    }
    emit textChanged(text_);
  }
}

void TInputEdit::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  // A read-only box takes no composed text, so input methods are switched off along with typing.
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
  update();
}

void TInputEdit::setCursorPosition(int position) {
  moveCursor(std::clamp<qsizetype>(position, 0, text_.size()), false);
}

QString TInputEdit::selectedText() const {
  const auto [from, to] = std::minmax(anchor_, cursor_);
  return text_.mid(from, to - from);
}

int TInputEdit::selectionStart() const {
  return hasSelectedText() ? int(std::min(anchor_, cursor_)) : -1;
}

int TInputEdit::selectionEnd() const {
  return hasSelectedText() ? int(std::max(anchor_, cursor_)) : -1;
}

void TInputEdit::setSelection(int start, int length) {
  const qsizetype from = std::clamp<qsizetype>(start, 0, text_.size());
  // The sum is made in qsizetype, since on a 64-bit system a large `length` could overflow an int.
  // A negative length selects backwards: in a text of 10 characters, start 6 and length -4 give
  // anchor 6 and caret 2.
  const qsizetype to = std::clamp<qsizetype>(qsizetype{start} + length, 0, text_.size());
  anchor_ = from;
  moveCursor(to, true);
}

void TInputEdit::selectAll() {
  anchor_ = 0;
  moveCursor(text_.size(), true);
}

void TInputEdit::deselect() { moveCursor(cursor_, false); }

void TInputEdit::insert(const QString& text) {
  // std::minmax returns references to the two members. replaceRange() takes its positions by
  // value, which keeps the range fixed while it changes those very members.
  const auto [from, to] = std::minmax(anchor_, cursor_);
  replaceRange(from, to, text);
}

void TInputEdit::replace(int from, int to, const QString& text) {
  const qsizetype a = std::clamp<qsizetype>(from, 0, text_.size());
  // The end is clamped to no less than the start, so a reversed range such as 5 to 2 becomes an
  // insertion at 5.
  const qsizetype b = std::clamp<qsizetype>(to, a, text_.size());
  replaceRange(a, b, text);
}

void TInputEdit::copy() const {
  if (hasSelectedText()) QApplication::clipboard()->setText(selectedText());
}

void TInputEdit::cut() {
  if (!hasSelectedText() || readOnly_) return;
  copy();
  removeSelection();
}

void TInputEdit::paste(QClipboard::Mode mode) {
  if (readOnly_) return;
  const QString clip = QApplication::clipboard()->text(mode);
  // With an empty clipboard a paste still removes the selection, as replacing it with nothing;
  // with no selection either there is nothing to do.
  if (!clip.isEmpty() || hasSelectedText()) insert(clip);
}

// Puts the selection on the X11 clipboard that a middle click pastes. The keyboard and mouse
// handlers call it, but setSelection() and selectAll() do not, so selecting from code leaves that
// clipboard alone.
void TInputEdit::offerSelection() const {
  QClipboard* clipboard = QApplication::clipboard();
  if (hasSelectedText() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

// Expects `position` within the text; callers clamp it. With `mark` the anchor stays and the
// selection stretches: from anchor 2 and caret 5, a move to 7 selects 2 to 7. Without it the
// anchor follows and nothing is selected.
void TInputEdit::moveCursor(qsizetype position, bool mark) {
  const qsizetype oldCursor = cursor_;
  const bool hadSelection = hasSelectedText();
  cursor_ = position;
  if (!mark) anchor_ = position;
  // The caret stood still and no selection came or went, as with Left at the line's start: there
  // is nothing to scroll or report, but the caret is shown solid again.
  if (oldCursor == cursor_ && !hadSelection && !hasSelectedText()) {
    restartBlink();
    return;
  }
  changed();
  if (!notifyAccessibility()) return;
  if (oldCursor != cursor_) {
    QAccessibleTextCursorEvent e(this, int(cursor_));
    QAccessible::updateAccessibility(&e);
  }
  if (hadSelection || hasSelectedText()) {
    // Without a selection both calls give -1, which is reported as the empty range 0 to 0.
    QAccessibleTextSelectionEvent e(this, std::max(selectionStart(), 0),
                                    std::max(selectionEnd(), 0));
    QAccessible::updateAccessibility(&e);
  }
}

void TInputEdit::removeSelection() {
  const auto [from, to] = std::minmax(anchor_, cursor_);
  replaceRange(from, to, QString());
}

// Expects 0 <= from <= to <= the text's size and does not check readOnly_; both are up to the
// caller. The caret lands after the new text: replacing 2 to 5 with two characters leaves it at 4,
// with nothing selected.
void TInputEdit::replaceRange(qsizetype from, qsizetype to, const QString& text) {
  if (from == to && text.isEmpty()) {
    moveCursor(from, false);
    return;
  }
  // Copied before the text changes, since the accessibility events go out only afterwards, the
  // removal before the insertion.
  const QString removed = notifyAccessibility() ? text_.mid(from, to - from) : QString();
  text_.replace(from, to - from, text);
  cursor_ = anchor_ = from + text.size();
  changed();
  if (notifyAccessibility()) {
    if (!removed.isEmpty()) {
      QAccessibleTextRemoveEvent e(this, int(from), removed);
      QAccessible::updateAccessibility(&e);
    }
    if (!text.isEmpty()) {
      QAccessibleTextInsertEvent e(this, int(from), text);
      QAccessible::updateAccessibility(&e);
    }
    QAccessibleTextCursorEvent e(this, int(cursor_));
    QAccessible::updateAccessibility(&e);
  }
  // Sent last, once text, caret and scroll agree, so a slot that reads or changes the box finds it
  // in a finished state.
  emit textChanged(text_);
}

void TInputEdit::backspace() {
  if (hasSelectedText()) return removeSelection();
  if (cursor_ == 0) return;
  // Backspace takes one code point, while del() takes a whole cluster: of an "e" followed by a
  // combining accent, Backspace removes just the accent, and Delete in front of it removes both. A
  // surrogate pair goes as one.
  qsizetype from = cursor_ - 1;
  if (from > 0 && text_.at(from).isLowSurrogate() && text_.at(from - 1).isHighSurrogate()) --from;
  replaceRange(from, cursor_, QString());
}

void TInputEdit::del() {
  if (hasSelectedText()) return removeSelection();
  if (cursor_ < text_.size()) replaceRange(cursor_, graphemeAfter(cursor_), QString());
}

// The caret steps over whole characters as a reader sees them; only the
// characters around it are examined, however long the line.
qsizetype TInputEdit::graphemeAfter(qsizetype pos) const {
  if (pos >= text_.size()) return text_.size();
  // From position 10 of a long line only the units 10 to 73 are examined; a cluster longer than
  // that is cut at 74.
  const qsizetype end = std::min(text_.size(), pos + kLongestCluster);
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, QStringView(text_).sliced(pos, end - pos));
  const qsizetype next = f.toNextBoundary();
  return next > 0 ? pos + next : end;
}

qsizetype TInputEdit::graphemeBefore(qsizetype pos) const {
  if (pos <= 0) return 0;
  const qsizetype start = std::max<qsizetype>(0, pos - kLongestCluster);
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme,
                        QStringView(text_).sliced(start, pos - start));
  // The slice ends at `pos`, so the first boundary back from its end is the start of the character
  // before the caret.
  f.toEnd();
  const qsizetype previous = f.toPreviousBoundary();
  return previous >= 0 ? start + previous : start;
}

// Ctrl+Right goes to the start of the next word, Ctrl+Left to the start of
// this or the previous one.
qsizetype TInputEdit::wordAfter(qsizetype pos) const {
  // In "foo, bar" repeated calls from 0 stop at 3, 5 and 8: the comma is a word of its own, and
  // the space after it is skipped with it.
  const qsizetype n = text_.size();
  if (pos < n && isSeparator(text_.at(pos))) {
    while (pos < n && isSeparator(text_.at(pos))) ++pos;
  } else {
    while (pos < n && !isSpace(text_.at(pos)) && !isSeparator(text_.at(pos))) ++pos;
  }
  while (pos < n && isSpace(text_.at(pos))) ++pos;
  return pos;
}

qsizetype TInputEdit::wordBefore(qsizetype pos) const {
  while (pos > 0 && isSpace(text_.at(pos - 1))) --pos;
  if (pos > 0 && isSeparator(text_.at(pos - 1))) {
    while (pos > 0 && isSeparator(text_.at(pos - 1))) --pos;
  } else {
    while (pos > 0 && !isSpace(text_.at(pos - 1)) && !isSeparator(text_.at(pos - 1))) --pos;
  }
  return pos;
}

// ---- what is shown ----

qsizetype TInputEdit::toText(qsizetype shownPos) const {
  // Positions within the unfinished text have no place in text_ and fall back to the caret. With
  // the caret at 4 and 3 composed characters, shown 5 and 6 give 4, and shown 9 gives 6.
  if (shownPos <= cursor_) return shownPos;
  if (shownPos < cursor_ + preedit_.size()) return cursor_;
  return shownPos - preedit_.size();
}

// Control characters are shown as spaces, as a line has no room for them.
QString TInputEdit::shownSlice(qsizetype from, qsizetype length) const {
  // Joins up to three pieces: text before the caret, unfinished text, text after it. With the
  // caret at 4 and 3 composed characters, 8 characters from 2 are text 2 to 4, all the unfinished
  // text and text 4 to 7. The range must lie within the shown line.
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
  // One unit is replaced by one unit, so positions in the slice still match those of the line. A
  // tab is kept for the layout to space out.
  for (QChar& c : s)
    if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = u' ';
  return s;
}

void TInputEdit::layOut(QTextLayout& layout, qsizetype from, qreal width, qsizetype to) const {
  const qsizetype total = shownLength();
  const qreal average = std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
  // The first guess from the average width, with 16 to spare: 300 pixels at 6 each give 66
  // characters. It reaches at least to `to`, so that a caller can measure the position it asked
  // about.
  qsizetype n = std::max(to - from, qsizetype(width / average) + 16);
  QTextOption option;
  option.setTextDirection(layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  option.setWrapMode(QTextOption::NoWrap);
  for (;;) {
    n = std::min(n, total - from);
    QString slice = shownSlice(from, n);
    // Never end between the two halves of a character.
    if (from + n < total && n > 0 && slice.back().isHighSurrogate()) slice = shownSlice(from, ++n);
    layout.clearLayout();
    layout.setFont(font());
    layout.setTextOption(option);
    layout.setText(slice);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Done at the line's end, at the limit, or once the text fills `width`; otherwise the
    // characters were narrower than the guess and twice as many are tried.
    if (from + n >= total || n >= kMostLaidOut || line.cursorToX(int(n)) >= width) return;
    n *= 2;
  }
}

const QTextLayout& TInputEdit::viewLayout() const {
  if (!layout_) {
    layout_ = std::make_unique<QTextLayout>();
    // The width includes the offset_ pixels scrolled off at the left and the right margin, into
    // which text is still drawn up to the frame. The result holds only until layout_ is reset, so
    // no reference to it may be kept across a scroll.
    layOut(*layout_, first_, offset_ + textArea().width() + kMarginX, first_);
  }
  return *layout_;
}

QRectF TInputEdit::textArea() const {
  return QRectF(rect()).adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
}

// Gives the top of the text line, centred in the box, since a layout is drawn from its top left
// corner. In an area 18 high, a font 15 high starts floor(4 / 2) = 2 pixels down.
qreal TInputEdit::baseline() const {
  const QRectF area = textArea();
  return area.top() + std::floor((area.height() - fontMetrics().height() + 1) / 2);
}

qreal TInputEdit::xOf(qsizetype shownPos) const {
  const QRectF area = textArea();
  // Positions outside the laid out stretch get a place one pixel beyond the text area, on their
  // own side, without being measured.
  if (shownPos < first_) return area.left() - 1;
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  if (shownPos > first_ + n) return area.right() + 1;
  return area.left() - offset_ + v.lineAt(0).cursorToX(int(shownPos - first_));
}

// Scrolls as little as keeps the caret in view, and keeps no room empty at
// the right while text is hidden at the left. Only the text near the view is
// measured.
void TInputEdit::scrollToCaret() {
  // The cached layout belongs to the old text or scroll. It is not built again until first_ and
  // offset_ are settled below.
  layout_.reset();
  const qreal width = textArea().width() - 1;  // the caret's pixel fits too
  const qsizetype total = shownLength();
  const qsizetype caret = shownCaret();
  first_ = std::clamp<qsizetype>(first_, 0, total);
  // The view must not start on the second half of a surrogate pair. Shown positions index text_
  // directly only while there is no unfinished text, which is what the comparison of sizes tests.
  if (first_ > 0 && first_ < total && text_.size() == total && text_.at(first_).isLowSurrogate())
    --first_;
  if (caret < first_) {
    first_ = caret;
    offset_ = 0;
  } else if (caret - first_ > kNear) {
    alignRight(caret, width);
  } else {
    QTextLayout near;
    layOut(near, first_, 0, caret);
    // The caret's place as seen in the view: measured at 200 pixels from first_ with offset_ 10,
    // it stands at 190. It can be negative when the caret is at first_ but that character is
    // partly scrolled off.
    const qreal x = near.lineAt(0).cursorToX(int(caret - first_)) - offset_;
    if (x > width) {
      alignRight(caret, width);
    } else if (x < 0) {
      first_ = caret;
      offset_ = 0;
    }
  }
  // Text hidden at the left while room is empty at the right: the line's
  // end moves to the right edge, a pixel short of the caret's place there,
  // as in any line edit of the desktop.
  if (first_ > 0 || offset_ > 0) {
    const QTextLayout& v = viewLayout();
    const qsizetype n = v.text().size();
    if (first_ + n >= total && v.lineAt(0).cursorToX(int(n)) - offset_ < width)
      alignRight(total, width - 1);
  }
}

// Scrolls so that the shown position `pos` is `edge` pixels into the text
// area, or the text starts at the left edge when all of it up to there fits.
void TInputEdit::alignRight(qsizetype pos, qreal edge) {
  const qreal width = textArea().width() - 1;
  const qreal average = std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
  // As in layOut(), a guess with 16 to spare; the stretch measured back from `pos` doubles until
  // it is `edge` pixels wide.
  qsizetype back = qsizetype(width / average) + 16;
  for (;;) {
    qsizetype from = std::max<qsizetype>(0, pos - back);
    if (from > 0 && text_.size() == shownLength() && text_.at(from).isLowSurrogate()) --from;
    QTextLayout l;
    layOut(l, from, 0, pos);
    const qreal x = l.lineAt(0).cursorToX(int(pos - from));
    if (from == 0 && x <= width) {
      first_ = 0;
      offset_ = 0;
      break;
    }
    if (x >= edge || from == 0 || back >= kMostLaidOut) {
      first_ = from;
      // What is wider than `edge` is scrolled off: 320 pixels measured for an edge of 300 give an
      // offset_ of 20. The lower bound of 0 serves a stretch that reached the limit and is still
      // narrower.
      offset_ = std::max<qreal>(0, x - edge);
      break;
    }
    back *= 2;
  }
  layout_.reset();
}

// Scrolling comes first, as it drops the stale layout. By the time updateMicroFocus() makes the
// input method ask for the caret's rectangle, the answer comes from the new scroll.
void TInputEdit::changed() {
  scrollToCaret();
  restartBlink();
  update();
  updateMicroFocus();
}

QRect TInputEdit::characterRect(int position) const {
  if (position < 0 || position >= text_.size()) return {};
  const qsizetype shown = toShown(position);
  const QTextLayout& v = viewLayout();
  if (shown < first_ || shown >= first_ + v.text().size()) return {};
  const qreal left = xOf(shown);
  // The right edge is where the next whole character starts. One that takes no room still gets a
  // pixel, because an empty rectangle stands for a character that is not shown.
  const qreal right = xOf(toShown(graphemeAfter(position)));
  return QRectF(left, baseline(), std::max<qreal>(1, right - left), fontMetrics().height())
      .toAlignedRect();
}

int TInputEdit::positionAt(QPointF point) const {
  const QRectF area = textArea();
  const qreal x = point.x() - area.left() + offset_;
  // A point left of the text gives the character just before the view, so selecting with the mouse
  // past the edge scrolls one character with each move. The right side works alike below.
  if (x < 0 && first_ > 0) return int(graphemeBefore(toText(first_)));
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  const QTextLine line = v.lineAt(0);
  if (first_ + n < shownLength() && x > line.cursorToX(int(n)))
    return int(graphemeAfter(toText(first_ + n)));
  return int(toText(first_ + line.xToCursor(x)));
}

QRect TInputEdit::cursorRect() const {
  const int w = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  return QRectF(xOf(shownCaret()), baseline(), std::max(1, w), fontMetrics().height())
      .toAlignedRect();
}

QSize TInputEdit::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  // Room for 17 letters "x" and the margins: at 7 pixels a letter, 119 + 10 = 129.
  return {fm.horizontalAdvance(u'x') * 17 + int(2 * kMarginX), fm.height() + int(2 * kMarginY)};
}

QSize TInputEdit::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return {fm.maxWidth() + int(2 * kMarginX), fm.height() + int(2 * kMarginY)};
}

void TInputEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  brisklet::fillEditFace(p, *this);
  const QRectF area = textArea();
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  const QPointF origin(area.left() - offset_, baseline());
  const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  QList<QTextLayout::FormatRange> formats;
  // Turns shown positions into positions in the layout, cut to the part laid out: with first_ at
  // 100, a selection from 90 to 120 becomes 0 to 20.
  auto addRange = [&](qsizetype from, qsizetype to, const QTextCharFormat& format) {
    from = std::max(from, first_) - first_;
    to = std::min(to, first_ + n) - first_;
    if (from < to) formats.append({int(from), int(to - from), format});
  };
  if (hasSelectedText()) {
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    const auto [from, to] = std::minmax(anchor_, cursor_);
    addRange(toShown(from), toShown(to), selected);
  }
  if (!preedit_.isEmpty()) {
    QTextCharFormat unfinished;
    unfinished.setFontUnderline(true);
    addRange(cursor_, cursor_ + preedit_.size(), unfinished);
  }
  p.save();
  p.setClipRect(QRectF(rect()).marginsRemoved(kClipMargins));
  p.setPen(palette().color(group, QPalette::Text));
  v.draw(&p, origin, formats);
  const qsizetype caret = shownCaret() - first_;
  // While text is dragged over the box, the caret marks the drop place steadily, even without the
  // focus.
  const bool caretShown = (hasFocus() && caretOn_ && preeditCaretShown_) || dropping_;
  if (caretShown && !readOnly_ && caret >= 0 && caret <= n)
    v.drawCursor(&p, origin, int(caret),
                 style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
  p.restore();
  // Drawn last, over the face and whatever text reaches the edge.
  brisklet::drawEtchedFrame(p, *this);
}

// ---- the keyboard, the mouse and input methods ----

bool TInputEdit::event(QEvent* event) {
  // Qt sends this event before it looks for a shortcut. Once accepted, the key comes as an
  // ordinary press, so a window shortcut on a letter or on Delete does not take it from the box.
  if (event->type() == QEvent::ShortcutOverride && isEditingKey(*static_cast<QKeyEvent*>(event)))
    event->accept();
  return QWidget::event(event);
}

void TInputEdit::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods =
      e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  const bool shift = mods & Qt::ShiftModifier;
  const bool ctrl = mods & Qt::ControlModifier;
  const bool plain = !(mods & (Qt::AltModifier | Qt::MetaModifier));
  const int key = e->key();
  if (e->matches(QKeySequence::Paste)) {
    paste();
  } else if (e->matches(QKeySequence::Copy)) {
    copy();
  } else if (e->matches(QKeySequence::Cut)) {
    cut();
  } else if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
    offerSelection();
  } else if (plain && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home ||
                       key == Qt::Key_End)) {
    // An arrow alone drops a selection at its own end, as on the desktop.
    const bool collapse = hasSelectedText() && !shift && !ctrl;
    // Remains 0 for Home, the one of the four keys with no test below.
    qsizetype to = 0;
    // With 3 to 8 selected, Left alone goes to 3 and Right alone to 8, wherever the caret is; with
    // Ctrl or Shift the move starts from the caret.
    if (key == Qt::Key_Left)
      to = collapse ? selectionStart() : ctrl ? wordBefore(cursor_) : graphemeBefore(cursor_);
    if (key == Qt::Key_Right)
      to = collapse ? selectionEnd() : ctrl ? wordAfter(cursor_) : graphemeAfter(cursor_);
    if (key == Qt::Key_End) to = text_.size();
    moveCursor(to, shift);
    if (shift) offerSelection();
  } else if (plain && !ctrl && key == Qt::Key_Backspace) {
    if (!readOnly_) backspace();
  } else if (plain && !ctrl && !shift && key == Qt::Key_Delete) {
    if (!readOnly_) del();
  } else if (!readOnly_ && typesText(*e)) {
    insert(e->text());
  } else {
    // Left to the parent widgets, so that Enter or Escape still reaches the window around the box.
    e->ignore();
    return;
  }
  e->accept();
}

void TInputEdit::mousePressEvent(QMouseEvent* e) {
  // Qt reports a third press as a plain one, so it is told by the timer that the double click
  // started and by its nearness. selecting_ stays false, so a slight move before the release does
  // not shrink the selection.
  if (e->button() == Qt::LeftButton && tripleClick_.isActive() &&
      (e->position() - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
    selectAll();  // a third click selects the whole line
    offerSelection();
    e->accept();
    return;
  }
  if (e->button() == Qt::LeftButton) {
    moveCursor(positionAt(e->position()), e->modifiers() & Qt::ShiftModifier);
    selecting_ = true;
    e->accept();
    return;
  }
  if (e->button() == Qt::MiddleButton && !readOnly_ &&
      QApplication::clipboard()->supportsSelection()) {
    // Moving the caret first drops any selection, so the paste goes in at the pointer and replaces
    // nothing.
    moveCursor(positionAt(e->position()), false);
    paste(QClipboard::Selection);
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void TInputEdit::mouseMoveEvent(QMouseEvent* e) {
  if (selecting_ && (e->buttons() & Qt::LeftButton))
    moveCursor(positionAt(e->position()), true);
  else
    QWidget::mouseMoveEvent(e);
}

void TInputEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && selecting_) {
    selecting_ = false;
    offerSelection();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

// A double click selects the word under the pointer, without the spaces
// after it.
void TInputEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  const qsizetype at = positionAt(e->position());
  // wordBefore() looks at the character to the left, so it starts one further to count the one
  // under the pointer. On the "b" of "foo bar", at 4, starting from 5 gives 4, while starting from
  // 4 would give 0.
  const qsizetype from = wordBefore(std::min(at + 1, text_.size()));
  qsizetype to = wordAfter(from);
  while (to > at && to > from && text_.at(to - 1).isSpace()) --to;
  anchor_ = from;
  moveCursor(to, true);
  // Moving on with the button still held leaves the chosen word as it is.
  selecting_ = false;
  offerSelection();
  tripleClick_.start(QApplication::doubleClickInterval(), this);
  tripleClickAt_ = e->position();
}

// Text dragged from elsewhere goes in where it is dropped, as a paste
// would; the caret shows where while it is dragged over the box.
void TInputEdit::dragEnterEvent(QDragEnterEvent* e) {
  if (!readOnly_ && e->mimeData()->hasText())
    e->acceptProposedAction();
  else
    e->ignore();
}

void TInputEdit::dragMoveEvent(QDragMoveEvent* e) {
  if (readOnly_ || !e->mimeData()->hasText()) return e->ignore();
  moveCursor(positionAt(e->position()), false);
  dropping_ = true;
  update();
  e->acceptProposedAction();
}

void TInputEdit::dragLeaveEvent(QDragLeaveEvent*) {
  dropping_ = false;
  update();
}

void TInputEdit::dropEvent(QDropEvent* e) {
  // Cleared before the early return, so that a refused drop does not leave the drag's caret
  // painted.
  dropping_ = false;
  update();
  const QString dropped = e->mimeData()->text();
  if (readOnly_ || dropped.isEmpty()) return e->ignore();
  moveCursor(positionAt(e->position()), false);
  insert(dropped);
  e->acceptProposedAction();
}

// Tabbing into the box selects what it holds, so that typing replaces it;
// leaving it drops the selection unless a menu or another window took the
// focus for a moment.
void TInputEdit::focusInEvent(QFocusEvent* e) {
  const Qt::FocusReason r = e->reason();
  if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) &&
      !hasSelectedText())
    selectAll();
  restartBlink();
  update();
  QWidget::focusInEvent(e);
}

void TInputEdit::focusOutEvent(QFocusEvent* e) {
  const Qt::FocusReason r = e->reason();
  // Switching windows or opening a menu keeps the selection, so that a menu's Copy, say, still has
  // something to work on.
  if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) deselect();
  blink_.stop();
  caretOn_ = false;
  update();
  QWidget::focusOutEvent(e);
}

// The text an input method is composing is shown at the caret, underlined,
// until it commits it.
void TInputEdit::inputMethodEvent(QInputMethodEvent* e) {
  if (readOnly_) {
    e->ignore();
    return;
  }
  // Taken before cursor_ moves: Selection attributes count from the start of the text that
  // inputMethodQuery() last gave. With the caret at 1500 that start is 500, and an attribute at 3
  // means 503.
  const qsizetype surroundingStart = std::max<qsizetype>(0, cursor_ - kSurrounding);
  const bool hadPreedit = !preedit_.isEmpty();
  // The old unfinished text goes before any edit, as replaceRange() scrolls and would measure it
  // at the new caret.
  preedit_.clear();
  preeditCaret_ = 0;
  preeditCaretShown_ = true;
  if (hasSelectedText() &&
      (!e->commitString().isEmpty() || !e->preeditString().isEmpty() || e->replacementLength() > 0))
    removeSelection();
  if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
    // The start is relative to the caret. At caret 10, replacing 3 characters from -3 with two
    // covers 7 to 10 and leaves the caret at 10 + 2 - 3 = 9; a start after the caret leaves it at
    // 10. replaceRange() puts it after the new text, so it is moved afterwards.
    const qsizetype start = e->replacementStart();
    const qsizetype from = std::clamp<qsizetype>(cursor_ + start, 0, text_.size());
    const qsizetype to = std::clamp<qsizetype>(from + e->replacementLength(), from, text_.size());
    // The caret keeps its place in the text when what is replaced lies
    // before it or after it.
    const qsizetype caret =
        start <= 0 ? cursor_ + e->commitString().size() - std::min(-start, to - from) : cursor_;
    replaceRange(from, to, e->commitString());
    moveCursor(std::clamp<qsizetype>(caret, 0, text_.size()), false);
  }
  // Selections are applied to the committed text, before the new unfinished text is in place; the
  // cursor attributes need that text and take a second pass.
  for (const QInputMethodEvent::Attribute& a : e->attributes()) {
    if (a.type == QInputMethodEvent::Selection) {
      anchor_ = std::clamp<qsizetype>(surroundingStart + a.start, 0, text_.size());
      moveCursor(std::clamp<qsizetype>(anchor_ + a.length, 0, text_.size()), true);
    }
  }
  preedit_ = e->preeditString();
  // The caret stands after the unfinished text unless an attribute says otherwise; one of length 0
  // hides it.
  preeditCaret_ = preedit_.size();
  for (const QInputMethodEvent::Attribute& a : e->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      preeditCaret_ = std::clamp<qsizetype>(a.start, 0, preedit_.size());
      preeditCaretShown_ = a.length != 0;
    }
  }
  if (hadPreedit || !preedit_.isEmpty()) changed();
  e->accept();
}

QVariant TInputEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Of a huge line an input method is told only the text around the caret.
  const qsizetype from = std::max<qsizetype>(0, cursor_ - kSurrounding);
  const qsizetype to = std::min(text_.size(), cursor_ + kSurrounding);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled() && !readOnly_;
    case Qt::ImCursorRectangle:
      return QRectF(cursorRect());
    case Qt::ImAnchorRectangle: {
      const QRect c = cursorRect();
      return QRectF(xOf(toShown(anchor_)), c.top(), c.width(), c.height());
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      // Counted from the start of the surrounding text, not of the line: with the caret at 5000 in
      // a long line that text runs from 4000 to 6000, and this is 1000. The two answers must keep
      // the same `from`.
      return int(cursor_ - from);
    case Qt::ImAnchorPosition:
      // An anchor outside the surrounding text is reported at its nearer end, as the input method
      // knows no text beyond.
      return int(std::clamp(anchor_, from, to) - from);
    case Qt::ImSurroundingText:
      return text_.mid(from, to - from);
    case Qt::ImTextBeforeCursor:
      return text_.mid(from, cursor_ - from);
    case Qt::ImTextAfterCursor:
      return text_.mid(cursor_, to - cursor_);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImReadOnly:
      return readOnly_;
    case Qt::ImHints:
      return int(inputMethodHints());
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// ---- the caret's blinking and changes of font, size and style ----

void TInputEdit::restartBlink() {
  if (!hasFocus()) return;
  caretOn_ = true;
  // The flash time covers a whole cycle, on and off, so 1000 ms make a timer of 500. Below 2 the
  // caret does not blink and stays on.
  const int flash = QApplication::styleHints()->cursorFlashTime();
  if (flash >= 2)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  update();
}

void TInputEdit::timerEvent(QTimerEvent* e) {
  // Stopped at its first tick, which makes it a single-shot: a later press counts as a plain click
  // again.
  if (e->timerId() == tripleClick_.timerId()) return tripleClick_.stop();
  if (e->timerId() != blink_.timerId()) return QWidget::timerEvent(e);
  caretOn_ = !caretOn_;
  update();
}

void TInputEdit::changeEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
      // Stored widths are wrong after a change of font, style or direction, and this drops the
      // layout made with them. The other changes below alter only colours, so a repaint is enough.
      scrollToCaret();
      updateGeometry();
      update();
      break;
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(e);
}

void TInputEdit::resizeEvent(QResizeEvent* e) {
  // The layout was made for the old width, and the caret may now lie outside the view.
  scrollToCaret();
  QWidget::resizeEvent(e);
}
