// The input box as a screen reader sees it: its text, caret, selection and
// character rectangles, and editing through the accessibility interfaces.
#include "forms/widgets/inputaccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "forms/widgets/inputedit.h"

namespace brisklet {

namespace {

// What a screen reader reads and edits: the text, caret and selection.
class InputAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit InputAccessible(brisklet::InputEdit* w)
      : QAccessibleWidget(w, QAccessible::EditableText) {}

  // The caller gets a bare void* and treats it as the interface it asked for, so each cast must
  // first move the pointer to the right base; returning plain `this` would hand over the wrong
  // part of the object.
  void* interface_cast(QAccessible::InterfaceType t) override {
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
    if (!edit()->isReadOnly()) edit()->setText(text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    return s;
  }

  // The box has at most one selection, index 0. Any other index, or no selection, gives the empty
  // range 0 to 0, not the -1 that the box itself reports.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = edit()->selectionEnd();
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  // With room for only one selection, adding one replaces what was selected before.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    // The box takes a start and a length: 2 to 5 becomes start 2, length 3. The caret ends up at
    // `end`.
    if (index == 0) edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    const QString all = edit()->text();
    start = std::clamp(start, 0, int(all.size()));
    // The lower bound is the start already clamped, so a reversed range gives empty text. With 10
    // characters, 8 to 20 gives the last two.
    end = std::clamp(end, start, int(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return int(edit()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect r = edit()->characterRect(offset);
    // An empty rectangle means the character is out of view or out of range; it is passed on
    // unmapped so that it stays empty.
    return r.isEmpty() ? r : QRect(edit()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->positionAt(edit()->mapFromGlobal(point));
  }
  // Scrolling follows the caret, so this moves the caret and drops any selection. The end comes
  // first and the start last: if the range is wider than the view, its start is what stays
  // visible.
  void scrollToSubstring(int start, int end) override {
    edit()->setCursorPosition(end);
    edit()->setCursorPosition(start);
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // Deleting and inserting also come through here, so this one check keeps a read-only box
  // unchanged. The box clamps the range itself and announces the change.
  void replaceText(int start, int end, const QString& text) override {
    if (!edit()->isReadOnly()) edit()->replace(start, end, text);
  }

 private:
  brisklet::InputEdit* edit() const { return static_cast<brisklet::InputEdit*>(widget()); }
};

QAccessibleInterface* factory(const QString& className, QObject* object) {
  // The cast below relies on this name check. Null for other classes leaves them to Qt's other
  // factories.
  if (className == QLatin1String("brisklet::InputEdit") && object && object->isWidgetType())
    return new InputAccessible(static_cast<brisklet::InputEdit*>(object));
  return nullptr;
}

}  // namespace

void installInputAccessibility() {
  // Every input box calls this from its constructor; the static's initialiser runs only the first
  // time.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace brisklet
