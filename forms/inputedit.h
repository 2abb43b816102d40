// The input box: a line edit with the 2-pixel etched frame (outer line
// sunken, inner line raised) instead of the style's sunken border.
#pragma once

#include <QLineEdit>

class TInputEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TInputEdit(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
