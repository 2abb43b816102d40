// A bare Qt window with as many widgets of the same kinds as the main
// window, and nothing else: no layout file, fonts, icons or settings.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "probe.h"

int main(int argc, char** argv) {
  const long long launch = startupprobe::launchArg(argc, argv);
  QApplication app(argc, argv);
  QWidget w;
  w.setFixedSize(345, 178);
  auto* group = new QGroupBox("Group", &w);
  group->setGeometry(8, 72, 249, 97);
  for (int i = 0; i < 3; ++i) (new QLabel("Label", &w))->move(8 + 90 * i, 11);
  for (int i = 0; i < 10; ++i) (new QLabel("Label", group))->move(8 + 120 * (i / 5), 20 + 15 * (i % 5));
  for (int i = 0; i < 2; ++i) (new QFrame(&w))->setGeometry(8, 32 + 32 * i, 329, 2);
  for (int i = 0; i < 3; ++i) (new QPushButton("Button", &w))->setGeometry(264, 80 + 32 * i, 75, 25);
  (new QLineEdit(&w))->setGeometry(40, 38, 297, 21);
  for (int i = 0; i < 3; ++i) (new QToolButton(&w))->setGeometry(266 + 24 * i, 4, 22, 22);
  (new QToolButton(group))->setGeometry(220, 40, 22, 22);
  new QMenu(&w);
  startupprobe::FirstPaint probe(&w, launch);
  w.show();
  return app.exec();
}
