// The input box where the user types the current line: the view of an
// InputLine (inputline.h, which also says what is left out on purpose). A
// line may run to megabytes, so the box lays out and draws only the part it
// shows: typing, pasting and moving the caret cost the same in a short line
// and a huge one. It has the etched frame of the program's edit boxes; what a
// screen reader sees of it is in inputaccessible.h.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QString>
#include <QWidget>
#include <memory>

#include "forms/widgets/inputline.h"

class QTextLayout;

namespace brisklet {

class InputEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

 public:
  explicit InputEdit(QWidget* parent = nullptr);
  ~InputEdit() override;

  QString text() const { return line_.text(); }
  void setText(const QString& text);  // the caret goes to the end
  void clear() { setText(QString()); }

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);

  int cursorPosition() const { return int(line_.cursor()); }
  void setCursorPosition(int position);

  bool hasSelectedText() const { return line_.hasSelection(); }
  QString selectedText() const { return line_.selectedText(); }
  int selectionStart() const;  // -1 without a selection
  int selectionEnd() const;    // -1 without a selection
  // From `start`, `length` characters; a negative length selects leftwards.
  void setSelection(int start, int length);
  void selectAll();
  void deselect();

  // What typing or pasting does: replaces the selection, or inserts at the caret.
  void insert(const QString& text);
  // Replaces the characters from `from` to `to` (an editing request from
  // outside the keyboard, such as a screen reader's).
  void replace(int from, int to, const QString& text);
  void copy() const;
  void cut();
  void paste(QClipboard::Mode mode = QClipboard::Clipboard);

  // Where a character is drawn and which character is at a point, in the
  // box's own coordinates; a character out of view has an empty rectangle.
  QRect characterRect(int position) const;
  int positionAt(QPointF point) const;
  QRect cursorRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  void textChanged(const QString& text);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // Positions below are in the text as shown (with the input method's
  // unfinished text at the caret) unless they say otherwise.
  // Lays out the shown text from `from` until `width` pixels or `to` are
  // reached, whichever is later, or the text ends.
  void layOut(QTextLayout& layout, qsizetype from, qreal width, qsizetype to) const;
  const QTextLayout& viewLayout() const;
  QRectF textArea() const;
  qreal baseline() const;
  qreal xOf(qsizetype shownPos) const;  // in the box; may lie outside it

  void scrollToCaret();
  void alignRight(qsizetype shownPos, qreal edge);
  void changed();  // after any change of what is shown

  void moveCursor(qsizetype position, bool mark);
  void removeSelection();
  void replaceRange(qsizetype from, qsizetype to, const QString& text);
  void backspace();
  void del();
  void offerSelection() const;  // to X11's middle-button paste
  void restartBlink();

  brisklet::InputLine line_;
  bool readOnly_ = false;

  // The view: the shown text from first_, of which the first offset_ pixels
  // lie left of the text area.
  qsizetype first_ = 0;
  qreal offset_ = 0;
  mutable std::unique_ptr<QTextLayout> layout_;  // from first_; null when stale

  QBasicTimer blink_;
  QBasicTimer tripleClick_;  // runs for a double click's time after one
  QPointF tripleClickAt_;
  bool caretOn_ = false;
  bool selecting_ = false;
  bool dropping_ = false;  // text is dragged over the box
};

}  // namespace brisklet
