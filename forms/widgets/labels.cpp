// The program's labels, with what a screen reader is told of the alert and
// the link.
#include "forms/widgets/labels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "forms/desktop/contrast.h"

namespace brisklet {

namespace {

// The grade: announced as an alert when it is shown, by the name it has then.
class AlertAccessible : public QAccessibleWidget {
 public:
  explicit AlertAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      // Asked for at each query, so a name set later is the one told; without one the label's own
      // text stands in. The cast holds because factory() makes this object for an AlertLabel only.
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? static_cast<QLabel*>(widget())->text() : name;
    }
    return QAccessibleWidget::text(t);
  }
};

// Presents a LinkLabel as a link with one action, press, which emits the same clicked() as a mouse
// release, so one connection serves both.
class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}
  LinkLabel* link() const { return static_cast<LinkLabel*>(widget()); }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        return link()->accessibleName().isEmpty() ? link()->text() : link()->accessibleName();
      case QAccessible::Description:
        return link()->url().toDisplayString();
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) emit link()->clicked();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt passes the class name from the meta-object, namespace included, so renaming or moving either
// label must be matched here. A null result leaves the object to Qt's other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (className == QLatin1String("brisklet::LinkLabel")) return new LinkAccessible(w);
  if (className == QLatin1String("brisklet::AlertLabel")) return new AlertAccessible(w);
  return nullptr;
}

void installFactory() {
  // A static local is initialised once, so the factory is registered with the first alert or link
  // label and not again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::fitWidth(int maxWidth) {
  // With a text 300 wide and a `maxWidth` of 200 the label becomes 200 wide; a negative `maxWidth`
  // gives 0. The height may grow to the font's but never shrinks here.
  resize(qMax(0, qMin(textWidth(), maxWidth)), qMax(height(), fontMetrics().height()));
  // After the resize, since isElided() compares against the new contents width.
  setToolTip(isElided() ? text() : QString());
}

bool ElidedLabel::isElided() const { return textWidth() > contentsRect().width(); }

int ElidedLabel::textWidth() const {
  const QFontMetrics fm = fontMetrics();
  // An empty `measuredIn_` means nothing has been measured yet, and must be tested before it is
  // dereferenced.
  if (!measuredIn_ || !(fm == *measuredIn_) || measuredText_ != text()) {
    measuredText_ = text();
    measuredIn_ = fm;
    measuredWidth_ = fm.horizontalAdvance(measuredText_);
  }
  return measuredWidth_;
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (!isElided()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  const QRect r = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
  style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

AlertLabel::AlertLabel(QWidget* parent) : QLabel(parent) { installFactory(); }

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) { installFactory(); }

void LinkLabel::setUrl(const QUrl& url) { url_ = url; }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The widget pressed keeps the mouse until release, so a release may arrive from outside it;
  // dragging off the link cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    event->accept();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

FocusLabel::FocusLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Must come after the interaction flags, as setting those changes the focus policy too.
  setFocusPolicy(Qt::TabFocus);
  // Room for the frame and a pixel between it and the text.
  const int m = kFrameWidth + 1;
  setContentsMargins(m, m, m, m);
}

void FocusLabel::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(this);
  // The text's colour reads 4.5:1 on the window's; a palette whose text
  // does not gets a frame of the same hue that stands out 3:1.
  const QColor colour =
      a11y::visibleOn(palette().color(QPalette::WindowText), {palette().color(QPalette::Window)});
  const QRect r = rect();
  p.fillRect(r.left(), r.top(), r.width(), kFrameWidth, colour);
  // QRect's bottom() is the last row inside: at height 20 it is 19, so a frame of 2 starts at 18
  // and fills rows 18 and 19. The right edge works likewise.
  p.fillRect(r.left(), r.bottom() - kFrameWidth + 1, r.width(), kFrameWidth, colour);
  p.fillRect(r.left(), r.top(), kFrameWidth, r.height(), colour);
  p.fillRect(r.right() - kFrameWidth + 1, r.top(), kFrameWidth, r.height(), colour);
}

void FocusLabel::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  // Repaints the whole label, as the frame lies along its edges, outside the text.
  update();
}

void FocusLabel::focusOutEvent(QFocusEvent* event) {
  QLabel::focusOutEvent(event);
  update();
}

}  // namespace brisklet
