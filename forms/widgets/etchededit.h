// The look both kinds of edit box share: the 2-pixel etched frame (outer
// line sunken, inner line raised) instead of the style's sunken border.
#pragma once

#include <QLineEdit>

class QPainter;

namespace brisklet {

// The box's face and its etched frame: the face before the text, the frame
// after it. While the box has the focus its frame is drawn in the focus
// colour instead: the caret alone is easily missed.
void fillEditFace(QPainter& p, const QWidget& box);
void drawEtchedFrame(QPainter& p, const QWidget& box);

// A one-line edit box with the etched frame: the settings' number boxes.
class EtchedEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit EtchedEdit(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace brisklet
