#include "forms/msgbox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "drill/errortext.h"
#include "forms/qttext.h"

namespace brisklet {

namespace {

QString& titleStore() {
  static QString title;
  return title;
}

// Beyond this a message box grows past the screen or takes long to lay out.
constexpr qsizetype kLongTextChars = 2000;
constexpr qsizetype kLongTextLines = 30;

// A paragraph is laid out whole, and one of a megabyte takes a second: a
// space is turned into a row break where a row would outgrow `rowChars`, so
// that the view lays out only the rows it shows. The words stay as they are.
QString inRows(QString text, qsizetype rowChars) {
  qsizetype rowStart = 0, lastSpace = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n')) {
      rowStart = i + 1;
      lastSpace = -1;
      continue;
    }
    if (i - rowStart >= rowChars && lastSpace > rowStart) {
      text[lastSpace] = QLatin1Char('\n');
      rowStart = lastSpace + 1;
      lastSpace = -1;
    }
    if (c == QLatin1Char(' ')) lastSpace = i;
  }
  return text;
}

// Text, OK and the title, like a message box, with the text in a read-only
// view that scrolls.
class LongTextBox : public QDialog {
 public:
  explicit LongTextBox(const QString& text) {
    setObjectName("LongTextBox");
    setWindowTitle(applicationTitle());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* view = new QPlainTextEdit(this);
    view->setObjectName("text");
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundRole(QPalette::Window);
    view->viewport()->setBackgroundRole(QPalette::Window);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 380);
    ok->setFocus();
    // Rows a little narrower than the view, so that its own wrapping, kept
    // for the odd wide row, seldom has to act.
    const int textWidth = width() - 2 * layout->contentsMargins().left() - view->verticalScrollBar()->sizeHint().width() - 12;
    const int charWidth = view->fontMetrics().averageCharWidth() * 6 / 5;
    view->setPlainText(inRows(text, qMax(20, textWidth / qMax(1, charWidth))));
  }
};

}  // namespace

void setApplicationTitle(const QString& title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

void showErrorBox(QWidget* parent, std::string_view message) {
  QMessageBox box(QMessageBox::Critical, applicationTitle(), toQt(drill::ErrorBoxText(message)),
                  QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void showWarningBox(QWidget* owner, std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::Warning, toQt(caption), toQt(text), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString plainBoxText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  QString shown = toQt(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

bool isLongText(const QString& shown) {
  return shown.size() > kLongTextChars || shown.count(QLatin1Char('\n')) >= kLongTextLines;
}

void showPlainBox(std::string_view text) {
  const QString shown = plainBoxText(text);
  // No parent: the box is centred on the screen, and modal to the whole program.
  if (isLongText(shown)) {
    LongTextBox box(shown);
    box.exec();
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), shown, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace brisklet
