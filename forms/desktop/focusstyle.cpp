// The style over the desktop's: the push buttons' focus frame and default
// look, and the titled group box frame drawn from Fusion's picture.
#include "forms/desktop/focusstyle.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include "forms/desktop/contrast.h"
#include "forms/desktop/svgicon.h"

namespace brisklet {

namespace {

// True when Enter presses a focused push button of `button`'s window other
// than `button`.
bool enterPressesAnother(const QWidget* button) {
  if (button == nullptr) return false;
  const auto* focused = qobject_cast<const QPushButton*>(button->window()->focusWidget());
  return focused != nullptr && focused != button && focused->autoDefault() && focused->isEnabled();
}

// Fusion's group box frame: its picture (copied from Fusion's own when the
// program is built), the part of its rectangle under the title it leaves
// out, and the corners the picture keeps unstretched.
const QString kFusionGroupBox = QStringLiteral(":/styles/fusion-groupbox.rgba");
constexpr int kFusionTitleGap = 3;
constexpr QMargins kFusionFrameCorners(6, 6, 6, 6);

}  // namespace

FocusStyle::FocusStyle(QStyle* base) : QProxyStyle(base) {
  if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
    groupBoxFrame_ = plainPixmap(kFusionGroupBox);
  // Which button looks default follows the focus: the default buttons of
  // the window the focus moves into are drawn again.
  connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
    if (now == nullptr) return;
    for (QPushButton* b : now->window()->findChildren<QPushButton*>())
      if (b->isDefault()) b->update();
  });
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
  const auto* box = qobject_cast<const QGroupBox*>(widget);
  if (element != PE_FrameGroupBox || groupBoxFrame_.isNull() || box == nullptr ||
      box->isCheckable() || box->title().isEmpty()) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const int titleHeight =
      qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
  qDrawBorderPixmap(painter, option->rect.adjusted(0, titleHeight + kFusionTitleGap, 0, 0),
                    kFusionFrameCorners, groupBoxFrame_);
}

QRect focusFrameOf(const QRect& button) { return button.adjusted(3, 3, -3, -3); }

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != CE_PushButton || button == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  QStyleOptionButton look = *button;
  // The style underneath shows the focus with the default button's outline.
  const bool focused = option->state & State_HasFocus;
  look.state &= ~State_HasFocus;
  if (!focused && enterPressesAnother(widget)) look.features &= ~QStyleOptionButton::DefaultButton;
  QProxyStyle::drawControl(element, &look, painter, widget);
  if (!focused) return;
  // Shown whether the focus came by the keyboard or a click: Enter and
  // Space press the focused button either way.
  const QPalette& pal = option->palette;
  const QColor face = pal.color(QPalette::Button);
  const QColor colour =
      a11y::visibleOn(pal.color(QPalette::ButtonText), {face, face.lighter(124), face.darker(104)});
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  pen.setDashPattern({1, 1});
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(focusFrameOf(option->rect).adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace brisklet
