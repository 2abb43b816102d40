// The program's message boxes and their title, and the scrolling box of a
// long text.
#include "forms/windows/msgbox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "drill/errortext.h"
#include "forms/qttext.h"
#include "forms/widgets/linelistview.h"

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
// line break. In place, since a line list may run to a hundred megabytes.
// string_view's find looks through it many bytes at a time (memchr),
// std::find one by one.
void makeShown(std::string& text) {
  text.resize(std::min(text.size(), std::string_view(text).find('\0')));
  size_t out = std::string_view(text).find('\r');
  if (out == std::string_view::npos) return;
  for (size_t i = out; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = '\n';
    }
    text[out++] = c;
  }
  text.resize(out);
}

bool isLongText(const std::string& shown) {
  return qsizetype(shown.size()) > kLongTextChars ||
         std::count(shown.begin(), shown.end(), '\n') >= kLongTextLines;
}

// Text, OK and the title, like a message box, with the text in a read-only
// view that scrolls, on the window's colour.
class LongTextBox : public QDialog {
 public:
  explicit LongTextBox(std::string text) {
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

void fitTitle(QMessageBox& box) {
  // Title bars draw the title in bold, commonly in the interface's font.
  QFont font = box.font();
  font.setBold(true);
  const QFontMetrics fm(font);
  // The bar's icon and up to three buttons, a line and a half wide each.
  const int width = fm.horizontalAdvance(box.windowTitle()) + 6 * fm.height();
  // The box sizes itself to its layout, whatever its minimum width says.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void setApplicationTitle(const QString& title) { titleStore() = title; }
QString applicationTitle() { return titleStore(); }

void showErrorBox(QWidget* parent, std::string_view message) {
  showUnicodeErrorBox(parent, toQt(drill::errorBoxText(message)));
}

void showUnicodeErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, applicationTitle(), message, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  fitTitle(box);
  box.exec();
}

void showWarningBox(QWidget* owner, std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::Warning, toQt(caption), toQt(text), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  fitTitle(box);
  box.exec();
}

void showPlainBox(std::string_view text) { showPlainBox(std::string(text)); }

void showPlainBox(std::string&& text) {
  makeShown(text);
  // No parent: the box is centred on the screen, and modal to the whole program.
  if (isLongText(text)) {
    {
      LongTextBox box(std::move(text));
      box.exec();
    }
#ifdef __GLIBC__
    // The text's blocks go back to the heap's free list, and glibc keeps
    // freed blocks of this size to itself: give the pages back to the system.
    malloc_trim(0);
#endif
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), toQt(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  fitTitle(box);
  box.exec();
}

}  // namespace brisklet
