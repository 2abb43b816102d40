// The input box: keys, clicks, the clipboard and input methods turned into
// edits of its InputLine, and the part of a long line it shows laid out and
// drawn.
#include "forms/widgets/inputedit.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QTextLayout>
#include <algorithm>

#include "forms/widgets/etchededit.h"
#include "forms/widgets/inputaccessible.h"

namespace brisklet {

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
// How much of the text around the caret an input method is told.
constexpr qsizetype kSurrounding = 1000;

// What a key may type: printable text, but nothing with Ctrl alone or
// Ctrl+Shift (those are commands); Ctrl+Alt is AltGr on Windows keyboards.
bool typesText(const QKeyEvent& e) {
  const QString t = e.text();
  if (t.isEmpty()) return false;
  const QChar c = t.front();
  if (c.category() == QChar::Other_Format) return true;  // joiners and direction marks
  const Qt::KeyboardModifiers mods =
      e.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
  if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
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
      return e.key() < Qt::Key_Escape;
  }
}

bool notifyAccessibility() { return QAccessible::isActive(); }

}  // namespace

InputEdit::InputEdit(QWidget* parent) : QWidget(parent) {
  installInputAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  setCursor(Qt::IBeamCursor);
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

InputEdit::~InputEdit() = default;

// ---- the text and the caret ----

void InputEdit::setText(const QString& text) {
  const bool same = text == line_.text();
  const QString old = notifyAccessibility() && !same ? line_.text() : QString();
  line_.setText(text);
  first_ = 0;
  offset_ = 0;
  changed();
  if (!same) {
    if (notifyAccessibility()) {
      QAccessibleTextUpdateEvent e(this, 0, old, line_.text());
      QAccessible::updateAccessibility(&e);
    }
    emit textChanged(line_.text());
  }
}

void InputEdit::setReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
  update();
}

void InputEdit::setCursorPosition(int position) {
  moveCursor(std::clamp<qsizetype>(position, 0, line_.size()), false);
}

int InputEdit::selectionStart() const {
  return hasSelectedText() ? int(line_.selectionStart()) : -1;
}

int InputEdit::selectionEnd() const { return hasSelectedText() ? int(line_.selectionEnd()) : -1; }

void InputEdit::setSelection(int start, int length) {
  line_.setAnchor(start);
  moveCursor(std::clamp<qsizetype>(qsizetype{start} + length, 0, line_.size()), true);
}

void InputEdit::selectAll() {
  line_.setAnchor(0);
  moveCursor(line_.size(), true);
}

void InputEdit::deselect() { moveCursor(line_.cursor(), false); }

void InputEdit::insert(const QString& text) {
  replaceRange(line_.selectionStart(), line_.selectionEnd(), text);
}

void InputEdit::replace(int from, int to, const QString& text) {
  const qsizetype a = std::clamp<qsizetype>(from, 0, line_.size());
  const qsizetype b = std::clamp<qsizetype>(to, a, line_.size());
  replaceRange(a, b, text);
}

void InputEdit::copy() const {
  if (hasSelectedText()) QApplication::clipboard()->setText(selectedText());
}

void InputEdit::cut() {
  if (!hasSelectedText() || readOnly_) return;
  copy();
  removeSelection();
}

void InputEdit::paste(QClipboard::Mode mode) {
  if (readOnly_) return;
  const QString clip = QApplication::clipboard()->text(mode);
  if (!clip.isEmpty() || hasSelectedText()) insert(clip);
}

void InputEdit::offerSelection() const {
  QClipboard* clipboard = QApplication::clipboard();
  if (hasSelectedText() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void InputEdit::moveCursor(qsizetype position, bool mark) {
  const qsizetype oldCursor = line_.cursor();
  const bool hadSelection = hasSelectedText();
  line_.moveCursor(position, mark);
  if (oldCursor == line_.cursor() && !hadSelection && !hasSelectedText()) {
    restartBlink();
    return;
  }
  changed();
  if (!notifyAccessibility()) return;
  if (oldCursor != line_.cursor()) {
    QAccessibleTextCursorEvent e(this, int(line_.cursor()));
    QAccessible::updateAccessibility(&e);
  }
  if (hadSelection || hasSelectedText()) {
    QAccessibleTextSelectionEvent e(this, std::max(selectionStart(), 0),
                                    std::max(selectionEnd(), 0));
    QAccessible::updateAccessibility(&e);
  }
}

void InputEdit::removeSelection() {
  replaceRange(line_.selectionStart(), line_.selectionEnd(), QString());
}

void InputEdit::replaceRange(qsizetype from, qsizetype to, const QString& text) {
  if (from == to && text.isEmpty()) {
    moveCursor(from, false);
    return;
  }
  const QString removed = notifyAccessibility() ? line_.text().mid(from, to - from) : QString();
  line_.replace(from, to, text);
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
    QAccessibleTextCursorEvent e(this, int(line_.cursor()));
    QAccessible::updateAccessibility(&e);
  }
  emit textChanged(line_.text());
}

void InputEdit::backspace() {
  if (hasSelectedText()) return removeSelection();
  if (line_.cursor() == 0) return;
  replaceRange(line_.backspaceFrom(line_.cursor()), line_.cursor(), QString());
}

void InputEdit::del() {
  if (hasSelectedText()) return removeSelection();
  if (line_.cursor() < line_.size())
    replaceRange(line_.cursor(), line_.graphemeAfter(line_.cursor()), QString());
}

// ---- what is shown ----

void InputEdit::layOut(QTextLayout& layout, qsizetype from, qreal width, qsizetype to) const {
  const qsizetype total = line_.shownLength();
  const qreal average = std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
  qsizetype n = std::max(to - from, qsizetype(width / average) + 16);
  QTextOption option;
  option.setTextDirection(layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  option.setWrapMode(QTextOption::NoWrap);
  for (;;) {
    n = std::min(n, total - from);
    QString slice = line_.shownSlice(from, n);
    // Never end between the two halves of a character.
    if (from + n < total && n > 0 && slice.back().isHighSurrogate())
      slice = line_.shownSlice(from, ++n);
    layout.clearLayout();
    layout.setFont(font());
    layout.setTextOption(option);
    layout.setText(slice);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (from + n >= total || n >= kMostLaidOut || line.cursorToX(int(n)) >= width) return;
    n *= 2;
  }
}

const QTextLayout& InputEdit::viewLayout() const {
  if (!layout_) {
    layout_ = std::make_unique<QTextLayout>();
    layOut(*layout_, first_, offset_ + textArea().width() + kMarginX, first_);
  }
  return *layout_;
}

QRectF InputEdit::textArea() const {
  return QRectF(rect()).adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
}

qreal InputEdit::baseline() const {
  const QRectF area = textArea();
  return area.top() + std::floor((area.height() - fontMetrics().height() + 1) / 2);
}

qreal InputEdit::xOf(qsizetype shownPos) const {
  const QRectF area = textArea();
  if (shownPos < first_) return area.left() - 1;
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  if (shownPos > first_ + n) return area.right() + 1;
  return area.left() - offset_ + v.lineAt(0).cursorToX(int(shownPos - first_));
}

// Scrolls as little as keeps the caret in view, and keeps no room empty at
// the right while text is hidden at the left. Only the text near the view is
// measured.
void InputEdit::scrollToCaret() {
  layout_.reset();
  const qreal width = textArea().width() - 1;  // the caret's pixel fits too
  const qsizetype total = line_.shownLength();
  const qsizetype caret = line_.shownCaret();
  first_ = std::clamp<qsizetype>(first_, 0, total);
  if (line_.splitsPair(first_)) --first_;
  if (caret < first_) {
    first_ = caret;
    offset_ = 0;
  } else if (caret - first_ > kNear) {
    alignRight(caret, width);
  } else {
    QTextLayout near;
    layOut(near, first_, 0, caret);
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
void InputEdit::alignRight(qsizetype pos, qreal edge) {
  const qreal width = textArea().width() - 1;
  const qreal average = std::max<qreal>(1, QFontMetricsF(font()).averageCharWidth());
  qsizetype back = qsizetype(width / average) + 16;
  for (;;) {
    qsizetype from = std::max<qsizetype>(0, pos - back);
    if (line_.splitsPair(from)) --from;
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
      offset_ = std::max<qreal>(0, x - edge);
      break;
    }
    back *= 2;
  }
  layout_.reset();
}

void InputEdit::changed() {
  scrollToCaret();
  restartBlink();
  update();
  updateMicroFocus();
}

QRect InputEdit::characterRect(int position) const {
  if (position < 0 || position >= line_.size()) return {};
  const qsizetype shown = line_.toShown(position);
  const QTextLayout& v = viewLayout();
  if (shown < first_ || shown >= first_ + v.text().size()) return {};
  const qreal left = xOf(shown);
  const qreal right = xOf(line_.toShown(line_.graphemeAfter(position)));
  return QRectF(left, baseline(), std::max<qreal>(1, right - left), fontMetrics().height())
      .toAlignedRect();
}

int InputEdit::positionAt(QPointF point) const {
  const QRectF area = textArea();
  const qreal x = point.x() - area.left() + offset_;
  if (x < 0 && first_ > 0) return int(line_.graphemeBefore(line_.toText(first_)));
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  const QTextLine line = v.lineAt(0);
  if (first_ + n < line_.shownLength() && x > line.cursorToX(int(n)))
    return int(line_.graphemeAfter(line_.toText(first_ + n)));
  return int(line_.toText(first_ + line.xToCursor(x)));
}

QRect InputEdit::cursorRect() const {
  const int w = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
  return QRectF(xOf(line_.shownCaret()), baseline(), std::max(1, w), fontMetrics().height())
      .toAlignedRect();
}

QSize InputEdit::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return {fm.horizontalAdvance(u'x') * 17 + int(2 * kMarginX), fm.height() + int(2 * kMarginY)};
}

QSize InputEdit::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return {fm.maxWidth() + int(2 * kMarginX), fm.height() + int(2 * kMarginY)};
}

void InputEdit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  fillEditFace(p, *this);
  const QRectF area = textArea();
  const QTextLayout& v = viewLayout();
  const qsizetype n = v.text().size();
  const QPointF origin(area.left() - offset_, baseline());
  const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  QList<QTextLayout::FormatRange> formats;
  auto addRange = [&](qsizetype from, qsizetype to, const QTextCharFormat& format) {
    from = std::max(from, first_) - first_;
    to = std::min(to, first_ + n) - first_;
    if (from < to) formats.append({int(from), int(to - from), format});
  };
  if (hasSelectedText()) {
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    addRange(line_.toShown(line_.selectionStart()), line_.toShown(line_.selectionEnd()), selected);
  }
  if (!line_.preedit().isEmpty()) {
    QTextCharFormat unfinished;
    unfinished.setFontUnderline(true);
    addRange(line_.cursor(), line_.cursor() + line_.preedit().size(), unfinished);
  }
  p.save();
  p.setClipRect(QRectF(rect()).marginsRemoved(kClipMargins));
  p.setPen(palette().color(group, QPalette::Text));
  v.draw(&p, origin, formats);
  const qsizetype caret = line_.shownCaret() - first_;
  const bool caretShown = (hasFocus() && caretOn_ && line_.preeditCaretShown()) || dropping_;
  if (caretShown && !readOnly_ && caret >= 0 && caret <= n)
    v.drawCursor(&p, origin, int(caret),
                 style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
  p.restore();
  drawEtchedFrame(p, *this);
}

// ---- the keyboard, the mouse and input methods ----

bool InputEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && isEditingKey(*static_cast<QKeyEvent*>(event)))
    event->accept();
  return QWidget::event(event);
}

void InputEdit::keyPressEvent(QKeyEvent* e) {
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
    qsizetype to = 0;
    if (key == Qt::Key_Left)
      to = collapse ? line_.selectionStart()
           : ctrl   ? line_.wordBefore(line_.cursor())
                    : line_.graphemeBefore(line_.cursor());
    if (key == Qt::Key_Right)
      to = collapse ? line_.selectionEnd()
           : ctrl   ? line_.wordAfter(line_.cursor())
                    : line_.graphemeAfter(line_.cursor());
    if (key == Qt::Key_End) to = line_.size();
    moveCursor(to, shift);
    if (shift) offerSelection();
  } else if (plain && !ctrl && key == Qt::Key_Backspace) {
    if (!readOnly_) backspace();
  } else if (plain && !ctrl && !shift && key == Qt::Key_Delete) {
    if (!readOnly_) del();
  } else if (!readOnly_ && typesText(*e)) {
    insert(e->text());
  } else {
    e->ignore();
    return;
  }
  e->accept();
}

void InputEdit::mousePressEvent(QMouseEvent* e) {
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
    moveCursor(positionAt(e->position()), false);
    paste(QClipboard::Selection);
    e->accept();
    return;
  }
  QWidget::mousePressEvent(e);
}

void InputEdit::mouseMoveEvent(QMouseEvent* e) {
  if (selecting_ && (e->buttons() & Qt::LeftButton))
    moveCursor(positionAt(e->position()), true);
  else
    QWidget::mouseMoveEvent(e);
}

void InputEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && selecting_) {
    selecting_ = false;
    offerSelection();
    return;
  }
  QWidget::mouseReleaseEvent(e);
}

// A double click selects the word under the pointer, without the spaces
// after it.
void InputEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  const auto [from, to] = line_.wordAt(positionAt(e->position()));
  line_.setAnchor(from);
  moveCursor(to, true);
  selecting_ = false;
  offerSelection();
  tripleClick_.start(QApplication::doubleClickInterval(), this);
  tripleClickAt_ = e->position();
}

// Text dragged from elsewhere goes in where it is dropped, as a paste
// would; the caret shows where while it is dragged over the box.
void InputEdit::dragEnterEvent(QDragEnterEvent* e) {
  if (!readOnly_ && e->mimeData()->hasText())
    e->acceptProposedAction();
  else
    e->ignore();
}

void InputEdit::dragMoveEvent(QDragMoveEvent* e) {
  if (readOnly_ || !e->mimeData()->hasText()) return e->ignore();
  moveCursor(positionAt(e->position()), false);
  dropping_ = true;
  update();
  e->acceptProposedAction();
}

void InputEdit::dragLeaveEvent(QDragLeaveEvent*) {
  dropping_ = false;
  update();
}

void InputEdit::dropEvent(QDropEvent* e) {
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
void InputEdit::focusInEvent(QFocusEvent* e) {
  const Qt::FocusReason r = e->reason();
  if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason) &&
      !hasSelectedText())
    selectAll();
  restartBlink();
  update();
  QWidget::focusInEvent(e);
}

void InputEdit::focusOutEvent(QFocusEvent* e) {
  const Qt::FocusReason r = e->reason();
  if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) deselect();
  blink_.stop();
  caretOn_ = false;
  update();
  QWidget::focusOutEvent(e);
}

// The text an input method is composing is shown at the caret, underlined,
// until it commits it.
void InputEdit::inputMethodEvent(QInputMethodEvent* e) {
  if (readOnly_) {
    e->ignore();
    return;
  }
  const qsizetype surroundingStart = std::max<qsizetype>(0, line_.cursor() - kSurrounding);
  const bool hadPreedit = !line_.preedit().isEmpty();
  line_.setPreedit(QString(), 0, true);
  if (hasSelectedText() &&
      (!e->commitString().isEmpty() || !e->preeditString().isEmpty() || e->replacementLength() > 0))
    removeSelection();
  if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
    const qsizetype start = e->replacementStart();
    const qsizetype cursor = line_.cursor();
    const qsizetype from = std::clamp<qsizetype>(cursor + start, 0, line_.size());
    const qsizetype to = std::clamp<qsizetype>(from + e->replacementLength(), from, line_.size());
    // The caret keeps its place in the text when what is replaced lies
    // before it or after it.
    const qsizetype caret =
        start <= 0 ? cursor + e->commitString().size() - std::min(-start, to - from) : cursor;
    replaceRange(from, to, e->commitString());
    moveCursor(std::clamp<qsizetype>(caret, 0, line_.size()), false);
  }
  for (const QInputMethodEvent::Attribute& a : e->attributes()) {
    if (a.type == QInputMethodEvent::Selection) {
      line_.setAnchor(surroundingStart + a.start);
      moveCursor(std::clamp<qsizetype>(line_.anchor() + a.length, 0, line_.size()), true);
    }
  }
  const QString preedit = e->preeditString();
  qsizetype preeditCaret = preedit.size();
  bool preeditCaretShown = true;
  for (const QInputMethodEvent::Attribute& a : e->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      preeditCaret = a.start;
      preeditCaretShown = a.length != 0;
    }
  }
  line_.setPreedit(preedit, preeditCaret, preeditCaretShown);
  if (hadPreedit || !preedit.isEmpty()) changed();
  e->accept();
}

QVariant InputEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Of a huge line an input method is told only the text around the caret.
  const QString& text = line_.text();
  const qsizetype cursor = line_.cursor();
  const qsizetype from = std::max<qsizetype>(0, cursor - kSurrounding);
  const qsizetype to = std::min(text.size(), cursor + kSurrounding);
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled() && !readOnly_;
    case Qt::ImCursorRectangle:
      return QRectF(cursorRect());
    case Qt::ImAnchorRectangle: {
      const QRect c = cursorRect();
      return QRectF(xOf(line_.toShown(line_.anchor())), c.top(), c.width(), c.height());
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return int(cursor - from);
    case Qt::ImAnchorPosition:
      return int(std::clamp(line_.anchor(), from, to) - from);
    case Qt::ImSurroundingText:
      return text.mid(from, to - from);
    case Qt::ImTextBeforeCursor:
      return text.mid(from, cursor - from);
    case Qt::ImTextAfterCursor:
      return text.mid(cursor, to - cursor);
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

void InputEdit::restartBlink() {
  if (!hasFocus()) return;
  caretOn_ = true;
  const int flash = QApplication::styleHints()->cursorFlashTime();
  if (flash >= 2)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  update();
}

void InputEdit::timerEvent(QTimerEvent* e) {
  if (e->timerId() == tripleClick_.timerId()) return tripleClick_.stop();
  if (e->timerId() != blink_.timerId()) return QWidget::timerEvent(e);
  caretOn_ = !caretOn_;
  update();
}

void InputEdit::changeEvent(QEvent* e) {
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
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

void InputEdit::resizeEvent(QResizeEvent* e) {
  scrollToCaret();
  QWidget::resizeEvent(e);
}

}  // namespace brisklet
