#include "forms/msgbox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "drill/errortext.h"
#include "forms/linelistview.h"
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

// The text as the box shows it: up to its first NUL, a lone CR or CR LF a
// line break. One pass through a table, since a line list may run to tens
// of megabytes.
QString shownText(std::string_view text) {
  static const auto unicode = [] {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
      table[size_t(b)] = char16_t(cp1251::ToUnicode(static_cast<unsigned char>(b)));
    return table;
  }();
  text = text.substr(0, text.find('\0'));
  QString shown(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = shown.data();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      *out++ = QLatin1Char('\n');
    } else {
      *out++ = QChar(unicode[byte]);
    }
  }
  shown.truncate(out - shown.constData());
  return shown;
}

bool isLongText(const QString& shown) {
  return shown.size() > kLongTextChars || shown.count(QLatin1Char('\n')) >= kLongTextLines;
}

// Text, OK and the title, like a message box, with the text in a read-only
// view that scrolls, on the window's colour.
class LongTextBox : public QDialog {
 public:
  explicit LongTextBox(QString text) {
    setObjectName("LongTextBox");
    setWindowTitle(applicationTitle());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* view = new LineListView(this);
    view->setObjectName("text");
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundRole(QPalette::Window);
    view->viewport()->setBackgroundRole(QPalette::Window);
    view->setText(std::move(text));
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 380);
    // The keys page through the text; Enter still presses OK.
    view->setFocus();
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

void showPlainBox(std::string_view text) {
  QString shown = shownText(text);
  // No parent: the box is centred on the screen, and modal to the whole program.
  if (isLongText(shown)) {
    {
      LongTextBox box(std::move(shown));
      box.exec();
    }
#ifdef __GLIBC__
    // The text's blocks go back to the heap's free list, and glibc keeps
    // freed blocks of this size to itself: give the pages back to the system.
    malloc_trim(0);
#endif
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), shown, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace brisklet
