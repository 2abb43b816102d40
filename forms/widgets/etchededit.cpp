// The etched frame and face of the program's edit boxes, and the settings'
// number box that draws them.
#include "forms/widgets/etchededit.h"

#include <qdrawutil.h>

#include <QPainter>

#include "forms/desktop/contrast.h"

namespace brisklet {

namespace {

// The highlight colour, made to stand out from the window around the box
// and from its face.
QColor focusFrameColour(const QWidget& box) {
  const QPalette& pal = box.palette();
  return a11y::visibleOn(pal.color(QPalette::Highlight),
                         {pal.color(QPalette::Window), pal.color(QPalette::Base)});
}

}  // namespace

void fillEditFace(QPainter& p, const QWidget& box) {
  p.fillRect(box.rect(), box.palette().brush(QPalette::Base));
}

void drawEtchedFrame(QPainter& p, const QWidget& box) {
  if (!box.hasFocus()) {
    qDrawShadeRect(&p, box.rect(), box.palette(), /*sunken=*/true, /*lineWidth=*/1,
                   /*midLineWidth=*/0);
    return;
  }
  // The focus: both lines in one colour that stands out from the window
  // around the box and from the face inside it.
  const QColor colour = focusFrameColour(box);
  const QRect r = box.rect();
  p.fillRect(QRect(r.left(), r.top(), r.width(), 2), colour);
  p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colour);
  p.fillRect(QRect(r.left(), r.top(), 2, r.height()), colour);
  p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), colour);
}

EtchedEdit::EtchedEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // Keep the text clear of the two frame lines.
  setTextMargins(3, 2, 3, 2);
}

void EtchedEdit::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    fillEditFace(p, *this);
  }
  QLineEdit::paintEvent(event);
  QPainter p(this);
  drawEtchedFrame(p, *this);
}

}  // namespace brisklet
