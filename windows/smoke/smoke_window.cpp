// A window with a Cyrillic label and an input box, as the program's windows
// have. Enter writes a report and what the box holds into the file named
// first, and a picture of the window into the second; Alt+F4 closes it.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) return 2;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Brisklet smoke"));
  const QString shown = QStringLiteral("Съешь же ещё этих мягких французских булок");
  auto* label = new QLabel(shown);
  auto* edit = new QLineEdit;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(label);
  layout->addWidget(edit);

  QObject::connect(edit, &QLineEdit::returnPressed, [&] {
    // Whether the font the label is drawn with has every letter it shows
    // (no boxes for Cyrillic under Wine or on Windows).
    const QFontMetrics metrics(label->font());
    bool covered = true;
    for (const char32_t c : shown.toUcs4()) covered = covered && metrics.inFontUcs4(c);
    QString report;
    report += "platform=" + QGuiApplication::platformName() + '\n';
    report += "style=" + QApplication::style()->name() + '\n';
    report += "font=" + label->font().family() + '\n';
    report += QStringLiteral("covered=") + (covered ? "yes" : "no") + '\n';
    report += "typed=" + edit->text() + '\n';
    window.grab().save(args.at(2), "PNG");
    QSaveFile out(args.at(1));
    if (out.open(QIODevice::WriteOnly)) {
      out.write(report.toUtf8());
      out.commit();
    }
  });
  window.show();
  return QApplication::exec();
}
