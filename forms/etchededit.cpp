/*
 * Paints an etched edit box in two shared steps, a face in the palette's base colour under the
 * text and a one-pixel sunken frame over it; TEtchedEdit wraps them around QLineEdit's own
 * painting.
 */
#include "forms/etchededit.h"

#include <qdrawutil.h>

#include <QPainter>

namespace brisklet {

void fillEditFace(QPainter& p, const QWidget& box) {
  p.fillRect(box.rect(), box.palette().brush(QPalette::Base));
}

void drawEtchedFrame(QPainter& p, const QWidget& box) {
  qDrawShadeRect(&p, box.rect(), box.palette(), /*sunken=*/true, /*lineWidth=*/1,
                 /*midLineWidth=*/0);
}

}  // namespace brisklet

TEtchedEdit::TEtchedEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // Keep the text clear of the two frame lines.
  setTextMargins(3, 2, 3, 2);
}

void TEtchedEdit::paintEvent(QPaintEvent* event) {
  {
    // This painter must end before QLineEdit opens its own on the same widget, hence the inner
    // scope.
    QPainter p(this);
    brisklet::fillEditFace(p, *this);
  }
  QLineEdit::paintEvent(event);
  QPainter p(this);
  brisklet::drawEtchedFrame(p, *this);
}
