// The keyboard focus on push buttons, drawn unlike the default button. The
// style underneath outlines both in the highlight colour; in the main
// window, which is no dialog, a focused «Стоп» and the default «Дальше»
// were outlined alike, though Enter pressed «Стоп», and ended a run by
// surprise.
#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace brisklet {

class FocusStyle : public QProxyStyle {
  Q_OBJECT

 public:
  // Takes `base` over.
  explicit FocusStyle(QStyle* base);

  // A focused push button gets a dotted frame inside it in its text colour.
  // The default button's look is for the button that Enter presses: the
  // focused one where it presses on Enter, as in a dialog, else the
  // window's default button.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  // A titled group box's frame as Fusion draws it, from Fusion's own
  // picture, but with no PNG to decode at start-up.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  QPixmap groupBoxFrame_;
};

// Where the focus frame of a push button drawn in `button` lies.
QRect focusFrameOf(const QRect& button);

}  // namespace brisklet
