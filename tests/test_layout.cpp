// The three windows' layouts against their tables: every control in its
// parent at its place, the fixed ones at their size, the labels sized to
// their text, each with its text and none of it clipped.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/startup.h"
#include "drill/drillsettings.h"
#include "forms/widgets/inputedit.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"
#include "support/qstrings.h"

namespace {

// Fusion draws a group box's title taller than the classic style the tables
// were drawn for, so the main window's statistics box sets its rows lower:
// the five label rows at 14, 30, 46, 62 and 78 become 20, 35, 50, 65 and 80
// (15 px apart, the box keeping its height). Every label of the box stands
// on the row its own top is nearest to, the grade at 10 on the first and
// the limit at 67 and 68 on the fourth; a label may sit up to 3 px off its
// row to keep clear of the one below. The statistics button goes to 40,
// below the taller grade.
constexpr int kRowSlack = 3;

int fusionRow(int top) {
  const int rows[][2] = {{14, 20}, {30, 35}, {46, 50}, {62, 65}, {78, 80}};
  int best = rows[0][1], distance = 1000;
  for (const auto& [classic, fusion] : rows)
    if (qAbs(top - classic) < distance) distance = qAbs(top - classic), best = fusion;
  return best;
}

enum Sizing { Fixed, ToText };

}  // namespace

class TestLayout : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TfMain> main_;
  drill::DrillSettings settings_;
  std::unique_ptr<TfSettings> settingsBox_;
  std::unique_ptr<TfAbout> about_;

  QWidget* window(const QString& name) const {
    if (name == "TfMain") return main_.get();
    if (name == "TfSettings") return settingsBox_.get();
    return about_.get();
  }

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    QVERIFY(dir_.isValid());
    main_ = std::make_unique<TfMain>((dir_.path() + '/').toStdString());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    settingsBox_ = std::make_unique<TfSettings>(settings_, main_.get(), main_->folders());
    about_ = std::make_unique<TfAbout>(main_.get());
    for (QWidget* w :
         {static_cast<QWidget*>(settingsBox_.get()), static_cast<QWidget*>(about_.get())}) {
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
    }
  }

  void cleanupTestCase() {
    about_.reset();
    settingsBox_.reset();
    main_.reset();
  }

  void controls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("table");  // position and size as the table gives them
    QTest::addColumn<int>("sizing");
    QTest::addColumn<QString>("text");  // the text, or an icon button's hint
    QString win;
    auto row = [&win](const char* name, const char* parent, QRect r, Sizing s, const char* text) {
      QTest::newRow(qPrintable(win + " " + name))
          << win << QString(name) << QString(parent) << r << int(s) << utf8(text);
    };
    win = "TfMain";
    row("lblCurWord", "TfMain", {8, 11, 86, 13}, ToText, "Текущая строка:");
    row("Bevel1", "TfMain", {8, 32, 329, 2}, Fixed, "");
    row("lblInput", "TfMain", {8, 41, 28, 13}, ToText, "Ввод:");
    row("bbNext", "TfMain", {264, 112, 75, 25}, Fixed, "Дальше");
    row("eInput", "TfMain", {40, 38, 297, 21}, Fixed, "");
    row("Bevel2", "TfMain", {8, 64, 329, 2}, Fixed, "");
    row("grpInfo", "TfMain", {8, 72, 249, 97}, Fixed, "Статистика");
    row("bbStart", "TfMain", {264, 80, 75, 25}, Fixed, "Пуск");
    row("bbClose", "TfMain", {264, 144, 75, 25}, Fixed, "Выход");
    row("lblErrors", "grpInfo", {8, 30, 52, 13}, ToText, "Ошибок: 0");
    row("lblCount", "grpInfo", {8, 14, 118, 13}, ToText, "Всего строк в файле: 0");
    row("eWord", "TfMain", {96, 11, 161, 13}, Fixed, "<< нажмите Пуск >>");
    row("lblCorrect", "grpInfo", {8, 46, 68, 13}, ToText, "Правильно: 0");
    row("lblOcenka", "grpInfo", {152, 10, 90, 18}, ToText, "Оценка: ?");
    row("lblTime", "grpInfo", {216, 80, 27, 13}, ToText, "00:00");
    row("lblTimeText", "grpInfo", {176, 80, 36, 13}, ToText, "Время:");
    row("sbAbout", "TfMain", {314, 4, 22, 22}, Fixed, "О программе");
    row("lblLimitStr", "grpInfo", {176, 67, 36, 13}, ToText, "Лимит:");
    row("lblLimit", "grpInfo", {216, 68, 27, 13}, ToText, "00:00");
    row("sbHelp", "TfMain", {290, 4, 22, 22}, Fixed, "Справка");
    row("sbSettings", "TfMain", {266, 4, 22, 22}, Fixed, "Настройки");
    row("lblElapsed", "grpInfo", {8, 62, 61, 13}, ToText, "Осталось: 0");
    // Start-up writes the file's name over the layout's placeholder.
    row("lblBdWords", "grpInfo", {8, 78, 85, 13}, ToText, "Бд слов: words.txt");
    row("sbStats", "grpInfo", {220, 32, 22, 22}, Fixed, "Статистика");

    win = "TfSettings";
    row("Label3", "TfSettings", {8, 80, 255, 13}, ToText,
        "* Файл должен находиться в папке с программой");
    row("grpTimeLimit", "TfSettings", {8, 8, 105, 65}, Fixed, "Лимит времени:");
    row("lblMin", "grpTimeLimit", {8, 16, 42, 13}, ToText, "Минуты:");
    row("lblSec", "grpTimeLimit", {8, 40, 47, 13}, ToText, "Секунды:");
    row("eMin", "grpTimeLimit", {64, 14, 33, 21}, Fixed, "2");
    row("eSec", "grpTimeLimit", {64, 38, 33, 21}, Fixed, "0");
    row("grpWordsDB", "TfSettings", {120, 8, 145, 65}, Fixed, "Файл со строками");
    row("lblFname", "grpWordsDB", {8, 16, 60, 13}, ToText, "Имя файла:");
    row("lblWords", "grpWordsDB", {72, 16, 42, 13}, ToText, "words.txt");
    row("sbSettings", "grpWordsDB", {41, 36, 96, 22}, Fixed, "Загрузить...");
    row("bbOK", "TfSettings", {112, 104, 75, 25}, Fixed, "OK");
    row("bbCancel", "TfSettings", {191, 104, 75, 25}, Fixed, "Отмена");

    win = "TfAbout";
    row("imgBg", "TfAbout", {0, 0, 242, 49}, Fixed, "");
    row("Bevel", "TfAbout", {0, 49, 242, 2}, Fixed, "");
    row("lblAuthor", "TfAbout", {8, 24, 98, 13}, ToText, "© 2026 Команда Brisklet");
    row("imgLogo", "TfAbout", {200, 8, 33, 33}, Fixed, "");
    row("grpContacts", "TfAbout", {8, 56, 225, 57}, Fixed, "Контакты");
    row("lblUrl", "grpContacts", {8, 16, 27, 13}, ToText, "Сайт:");
    row("lblUrlGo", "grpContacts", {40, 16, 96, 13}, ToText, "www.example.org");
    row("lblTechSupp", "grpContacts", {8, 32, 83, 13}, ToText, "Тех. поддержка:");
    row("lblTechSuppGo", "grpContacts", {96, 32, 110, 13}, ToText, "support@example.org");
    row("btnOk", "TfAbout", {80, 120, 75, 25}, Fixed, "OK");
  }

  void controls() {
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, table);
    QFETCH(int, sizing);
    QFETCH(QString, text);
    auto* c = this->window(window)->findChild<QWidget*>(name);
    QVERIFY(c);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), "sticks out of its parent");

    QRect want = table;
    int slack = 0;
    if (parent == "grpInfo") {
      want.moveTop(name == "sbStats" ? 40 : fusionRow(table.top()));
      slack = name == "sbStats" ? 0 : kRowSlack;
    }
    QVERIFY2(qAbs(c->y() - want.top()) <= slack,
             qPrintable(QString("top %1, not %2").arg(c->y()).arg(want.top())));
    auto* label = qobject_cast<QLabel*>(c);
    if (sizing == Fixed) {
      QCOMPARE(c->x(), want.x());
      QCOMPARE(c->size(), want.size());
    } else {
      // A label sized to its text keeps its left edge, a right-aligned one
      // its right edge, and shows its whole text.
      QVERIFY(label);
      if (label->alignment() & Qt::AlignRight)
        QCOMPARE(c->geometry().right(), want.right());
      else
        QCOMPARE(c->x(), want.x());
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), "clipped");
    }

    const QFontMetrics fm(c->font());
    if (label) {
      if (!text.isEmpty()) {  // not an image
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
      }
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      QCOMPARE(g->title(), text);
      // The title starts 8 px in, inside the frame.
      QVERIFY2(fm.horizontalAdvance(text) <= c->width() - 12, "title clipped");
    } else if (auto* tb = qobject_cast<QToolButton*>(c)) {
      QVERIFY(!tb->autoRaise());
      QCOMPARE(tb->iconSize(), QSize(16, 16));
      QVERIFY(!tb->icon().pixmap(16, 16).isNull());
      if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly) {
        QCOMPARE(tb->toolTip(), text);
      } else {
        QCOMPARE(tb->text(), text);
        QVERIFY2(fm.horizontalAdvance(text) <= c->width() - (8 + 16 + 4), "text clipped");
      }
    } else if (auto* b = qobject_cast<QPushButton*>(c)) {
      QCOMPARE(b->text(), text);
      QVERIFY2(fm.horizontalAdvance(text) <= c->width() - 8, "text clipped");
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
      QCOMPARE(e->text(), text);
    } else if (auto* input = qobject_cast<brisklet::InputEdit*>(c)) {
      QCOMPARE(input->text(), text);
    }
  }

  // The client areas.
  void windows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    QTest::newRow("TfMain") << "TfMain" << QSize(345, 178);
    QTest::newRow("TfSettings") << "TfSettings" << QSize(273, 137);
    QTest::newRow("TfAbout") << "TfAbout" << QSize(242, 150);
  }

  void windows() {
    QFETCH(QString, window);
    QFETCH(QSize, size);
    QWidget* w = this->window(window);
    QCOMPARE(w->size(), size);
    QCOMPARE(w->minimumSize(), size);
    QCOMPARE(w->maximumSize(), size);
  }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
