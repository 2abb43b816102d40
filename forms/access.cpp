/*
 * Moves text colours through lightness until they contrast enough with their background, presses
 * buttons on Enter, and describes labels to a screen reader. keepReadable() adjusts a label once
 * and then leaves it to a shared event filter, which repeats the adjustment at each palette
 * change. Dynamic properties on the label carry the wanted colour and the role between those
 * passes. Accessible interfaces come from one factory, installed by the first label or notice that
 * needs it. Spoken news goes through a hidden child widget that is reused for later texts.
 */
#include "forms/access.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>

namespace a11y {

namespace {

// x to the power 2.4 for x in [0, 1], as x² times x^0.4 with 0.4 taken
// bit by bit, each bit a further square root.
double pow24(double x) {
  // After k rounds `root` is x^(1/2^k) and `part` is 1/2^k. For 0.4 the half is skipped, the
  // quarter taken (0.15 left), the eighth taken (0.025 left), the next two skipped, then 1/64
  // taken, and so on.
  double result = x * x, root = x, rest = 0.4, part = 1.0;
  for (int bit = 0; bit < 53 && rest > 0; ++bit) {
    root = std::sqrt(root);
    part /= 2;
    if (rest >= part) {
      result *= root;
      rest -= part;
    }
  }
  return result;
}

// Relative luminance of an sRGB colour, each channel made linear before weighting. The weights add
// up to 1, so black gives 0 and white 1. Alpha is ignored: colours count as opaque.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : pow24((v + 0.055) / 1.055); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The text colour the layout gave a label, kept while its palette changes,
// and the palette role whose colour may stand in for it.
constexpr char kWantedColour[] = "readableWantedColour";
constexpr char kPaletteRole[] = "readablePaletteRole";

// Starts from the colour remembered at the first call, not from the one now in the palette.
// Otherwise each theme change would adjust an already adjusted colour, and the layout's own would
// never come back.
void applyReadable(QWidget* label) {
  QVariant wanted = label->property(kWantedColour);
  if (!wanted.isValid()) {
    wanted = label->palette().color(QPalette::Active, QPalette::WindowText);
    label->setProperty(kWantedColour, wanted);
  }
  const QColor background = label->palette().color(label->backgroundRole());
  QColor colour = readableOn(wanted.value<QColor>(), background);
  const QVariant given = label->property(kPaletteRole);
  const auto role = given.isValid() ? QPalette::ColorRole(given.toInt()) : QPalette::NoRole;
  // The role's colour is a candidate only when the wanted one had to change. It needs strictly
  // more contrast than the adjusted colour, so the swap never lowers readability.
  if (colour != wanted.value<QColor>() && role != QPalette::NoRole) {
    const QColor own = label->palette().color(QPalette::Active, role);
    if (contrast(own, background) > contrast(colour, background)) colour = own;
  }
  if (label->palette().color(QPalette::Active, QPalette::WindowText) == colour &&
      label->palette().color(QPalette::Inactive, QPalette::WindowText) == colour)
    return;  // also ends the palette change that setting it sends
  QPalette p = label->palette();
  p.setColor(QPalette::Active, QPalette::WindowText, colour);
  p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
  label->setPalette(p);
}

class PaletteWatch : public QObject {
 public:
  using QObject::QObject;
  // Returns false so that the label still handles the palette change itself. The cast relies on
  // keepReadable() installing this filter on widgets only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
      applyReadable(static_cast<QWidget*>(watched));
    return false;
  }
};

class EnterPresses : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Enter on the number pad carries KeypadModifier, so that one is masked out. With Shift, Ctrl
    // or Alt held the key passes on untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    static_cast<QAbstractButton*>(watched)->click();
    return true;
  }
};

// The grade: announced as an alert when it is shown, by the name it has then.
class AlertAccessible : public QAccessibleWidget {
 public:
  explicit AlertAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? static_cast<QLabel*>(widget())->text() : name;
    }
    return QAccessibleWidget::text(t);
  }
};

class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Link) {}
  brisklet::LinkLabel* link() const { return static_cast<brisklet::LinkLabel*>(widget()); }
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
  // Emits the same signal as a mouse click, so whatever is connected to clicked() serves both
  // ways.
  void doAction(const QString& action) override {
    if (action == pressAction()) emit link()->clicked();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The notification that announce() shows and hides: a child of the window
// with no size, no focus and no mouse, hidden but for the moment it tells.
class Notice : public QWidget {
 public:
  explicit Notice(QWidget* window) : QWidget(window) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    // An explicit hide keeps Qt from showing this child along with its window.
    hide();
  }
};

class NoticeAccessible : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

// Notice has no Q_OBJECT, so its class name is plain QWidget and it must be found by dynamic_cast.
// Returning null leaves the object to Qt's other factories.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (dynamic_cast<Notice*>(w)) return new NoticeAccessible(w);
  if (className == QLatin1String("brisklet::LinkLabel")) return new LinkAccessible(w);
  if (className == QLatin1String("brisklet::AlertLabel")) return new AlertAccessible(w);
  return nullptr;
}

std::function<void(QLabel*)>& announceObserver() {
  static std::function<void(QLabel*)> observer;
  return observer;
}

std::function<void(QWidget*, const QString&)>& announcementObserver() {
  static std::function<void(QWidget*, const QString&)> observer;
  return observer;
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

}  // namespace

// The order of the arguments doesn't matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background) {
  if (contrast(wanted, background) >= kReadable) return wanted;
  // Below this luminance white reads better than black.
  const bool dark = luminance(background) < 0.179;
  float h = 0, s = 0, l = 0;
  wanted.getHslF(&h, &s, &l);
  constexpr int kSteps = 32;
  // Moves lightness towards white or black in steps of 1/32 of the distance and takes the first
  // that reads, so the colour changes as little as the steps allow. From l = 0.5, step 8 gives
  // 0.625 on a dark background and 0.375 on a light one.
  for (int i = 1; i < kSteps; ++i) {
    const float f = float(i) / kSteps;
    const QColor c = QColor::fromHslF(h, s, dark ? l + (1 - l) * f : l * (1 - f));
    if (contrast(c, background) >= kReadable) return c;
  }
  // At luminance 0.179 both black and white reach about 4.58, so this last resort still meets
  // kReadable.
  return dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor visibleOn(const QColor& wanted, const QList<QColor>& around, double least) {
  const auto worst = [&](const QColor& c) {
    // 21 is the highest contrast there is, so with no colours around, `wanted` passes for any
    // reachable `least`.
    double w = 21;
    for (const QColor& a : around) w = std::min(w, contrast(c, a));
    return w;
  };
  if (worst(wanted) >= least) return wanted;
  // Away from the colours around it first: lighter among dark ones.
  double mean = 0;
  for (const QColor& a : around)
    mean += luminance(a) / double(std::max<qsizetype>(1, around.size()));
  const bool lighterFirst = mean < 0.179;
  float h = 0, s = 0, l = 0;
  wanted.getHslF(&h, &s, &l);
  constexpr int kSteps = 32;
  for (int i = 1; i < kSteps; ++i) {
    const float f = float(i) / kSteps;
    // Both directions are tried at each step, because a colour between dark and light neighbours
    // may find room on one side only. The smaller change wins, and `lighterFirst` settles a step
    // where both would do.
    for (const bool lighter : {lighterFirst, !lighterFirst}) {
      const QColor c = QColor::fromHslF(h, s, lighter ? l + (1 - l) * f : l * (1 - f));
      if (worst(c) >= least) return c;
    }
  }
  // `least` may be missed here: among both black and white, either choice has a worst contrast of
  // 1, and the tie gives black.
  return worst(Qt::white) > worst(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

void keepReadable(QWidget* label, QPalette::ColorRole role) {
  // The filters live as long as the application, which owns them.
  static PaletteWatch* watch = new PaletteWatch(QCoreApplication::instance());
  if (role == QPalette::NoRole && qobject_cast<brisklet::LinkLabel*>(label) != nullptr)
    role = QPalette::Link;
  // Stored before applyReadable(), which reads the role from this property, now and at later
  // palette changes.
  label->setProperty(kPaletteRole, int(role));
  applyReadable(label);
  label->installEventFilter(watch);
}

void pressOnEnter(QAbstractButton* button) {
  static EnterPresses* presses = new EnterPresses(QCoreApplication::instance());
  // One filter object serves all the buttons, since it keeps no state and gets the button as
  // `watched`.
  button->installEventFilter(presses);
}

void announce(QLabel* label) {
  QAccessibleEvent alert(label, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  if (announceObserver()) announceObserver()(label);
}

void setAnnounceObserver(std::function<void(QLabel*)> observer) {
  announceObserver() = std::move(observer);
}

void announce(QWidget* window, const QString& text) {
  if (!window || text.isEmpty()) return;
  if (announcementObserver()) announcementObserver()(window, text);
  Notice* notice = nullptr;
  // The assignment in the condition leaves `notice` null when no child matches, so a window gets
  // one Notice and keeps it as its child.
  for (QObject* child : window->children())
    if ((notice = dynamic_cast<Notice*>(child))) break;
  if (!notice) {
    installFactory();
    notice = new Notice(window);
  }
  // The name change drops the old text from the screen reader's cache; the
  // showing has it read.
  notice->setAccessibleName(text);
  notice->show();
  notice->hide();
}

void setAnnouncementObserver(std::function<void(QWidget*, const QString&)> observer) {
  announcementObserver() = std::move(observer);
}

}  // namespace a11y

namespace brisklet {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::fitWidth(int maxWidth) {
  // A negative `maxWidth` gives width 0, and the height never shrinks. A text 300 wide with
  // `maxWidth` 200 gets 200 and is elided.
  resize(qMax(0, qMin(textWidth(), maxWidth)), qMax(height(), fontMetrics().height()));
  // Must follow the resize, as isElided() compares the text with the label's present width.
  setToolTip(isElided() ? text() : QString());
}

bool ElidedLabel::isElided() const { return textWidth() > contentsRect().width(); }

int ElidedLabel::textWidth() const {
  const QFontMetrics fm = fontMetrics();
  // Text and font are compared at each use, so a change to either needs no notice to this cache.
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

AlertLabel::AlertLabel(QWidget* parent) : QLabel(parent) { a11y::installFactory(); }

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) { a11y::installFactory(); }

void LinkLabel::setUrl(const QUrl& url) { url_ = url; }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the label is no click, so dragging off the link before letting go cancels
  // it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    event->accept();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace brisklet
