#include "forms/inputedit.h"

#include <qdrawutil.h>

#include <QPainter>
#include <limits>

TInputEdit::TInputEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // Keep the text clear of the two frame lines.
  setTextMargins(3, 2, 3, 2);
  // Any line the lines file holds must fit, not only QLineEdit's default
  // 32767 characters.
  setMaxLength(std::numeric_limits<int>::max());
}

void TInputEdit::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.fillRect(rect(), palette().brush(QPalette::Base));
  }
  QLineEdit::paintEvent(event);
  QPainter p(this);
  qDrawShadeRect(&p, rect(), palette(), /*sunken=*/true, /*lineWidth=*/1, /*midLineWidth=*/0);
}
