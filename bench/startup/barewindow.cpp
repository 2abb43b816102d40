// A bare Qt window with as many widgets of the same kinds as the main
// window, and nothing else: no layout file, fonts, icons or settings.
// With --same-texts the widgets carry the main window's texts, fonts and
// colours (its Russian texts in Liberation Sans, the bold current line, the
// larger input box and the hidden grade), still without a layout file,
// icons, settings or dialogs: what any window showing these texts pays.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleFactory>
#include <QToolButton>
#include <cstring>

#include "probe.h"

namespace {

QString fromUtf8(const char* utf8) { return QString::fromUtf8(utf8); }

void sameTexts(QWidget& w) {
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  w.setFont(QFont("Liberation Sans", 8));
  w.setFixedSize(345, 178);
  auto label = [](QWidget* parent, const char* text, int x, int y) {
    auto* l = new QLabel(fromUtf8(text), parent);
    l->move(x, y);
    return l;
  };
  label(&w, "Текущая строка:", 8, 11);
  label(&w, "Ввод:", 8, 41);
  QLabel* word = label(&w, "<< нажмите Пуск >>", 96, 11);
  word->setFont(QFont("Liberation Sans", 8, QFont::Bold));
  word->setFixedSize(161, 13);
  word->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  word->setWordWrap(true);
  QPalette navy = word->palette();
  navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
  word->setPalette(navy);
  for (int i = 0; i < 2; ++i) {
    auto* bevel = new QFrame(&w);
    bevel->setGeometry(8, 32 + 32 * i, 329, 2);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
  }
  auto* input = new QLineEdit(&w);
  input->setGeometry(40, 38, 297, 21);
  input->setFont(QFont("Liberation Sans", 10));
  auto* group = new QGroupBox(fromUtf8("Статистика"), &w);
  group->setGeometry(8, 72, 249, 97);
  label(group, "Всего строк в файле: 0", 8, 14);
  label(group, "Ошибок: 0", 8, 30);
  label(group, "Правильно: 0", 8, 46);
  label(group, "Осталось: 0", 8, 62);
  label(group, "Бд слов: words.txt", 8, 78);
  label(group, "Лимит:", 176, 67);
  label(group, "00:00", 216, 68);
  label(group, "Время:", 176, 80);
  label(group, "00:00", 216, 80);
  QLabel* grade = label(group, "Оценка: ?", 152, 10);
  grade->setFont(QFont("Liberation Sans", 12, QFont::Bold));
  grade->hide();
  const char* buttons[] = {"Пуск", "Дальше", "Выход"};
  for (int i = 0; i < 3; ++i)
    (new QPushButton(fromUtf8(buttons[i]), &w))->setGeometry(264, 80 + 32 * i, 75, 25);
  for (int i = 0; i < 3; ++i) (new QToolButton(&w))->setGeometry(266 + 24 * i, 4, 22, 22);
  (new QToolButton(group))->hide();
  new QMenu(&w);
  input->setFocus();
}

}  // namespace

int main(int argc, char** argv) {
  const bool same = argc > 1 && std::strcmp(argv[1], "--same-texts") == 0;
  if (same) {
    --argc;
    ++argv;
  }
  const long long launch = startupprobe::launchArg(argc, argv);
  QApplication app(argc, argv);
  QWidget w;
  if (same) {
    sameTexts(w);
    startupprobe::FirstPaint probe(&w, launch);
    w.show();
    return app.exec();
  }
  w.setFixedSize(345, 178);
  auto* group = new QGroupBox("Group", &w);
  group->setGeometry(8, 72, 249, 97);
  for (int i = 0; i < 3; ++i) (new QLabel("Label", &w))->move(8 + 90 * i, 11);
  for (int i = 0; i < 10; ++i)
    (new QLabel("Label", group))->move(8 + 120 * (i / 5), 20 + 15 * (i % 5));
  for (int i = 0; i < 2; ++i) (new QFrame(&w))->setGeometry(8, 32 + 32 * i, 329, 2);
  for (int i = 0; i < 3; ++i)
    (new QPushButton("Button", &w))->setGeometry(264, 80 + 32 * i, 75, 25);
  (new QLineEdit(&w))->setGeometry(40, 38, 297, 21);
  for (int i = 0; i < 3; ++i) (new QToolButton(&w))->setGeometry(266 + 24 * i, 4, 22, 22);
  (new QToolButton(group))->setGeometry(220, 40, 22, 22);
  new QMenu(&w);
  startupprobe::FirstPaint probe(&w, launch);
  w.show();
  return app.exec();
}
