// The program's message boxes and their title, the address box with its
// field, and the scrolling box of a long text.
#include "forms/windows/msgbox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "drill/errortext.h"
#include "forms/qttext.h"
#include "forms/widgets/etchededit.h"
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

// What a line edit keeps beside its text margins, on each side: a margin of
// its own and room for the caret.
constexpr int kLineEditSideRoom = 3;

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

// The parts of a text as the box shows them, made as makeShown makes the
// whole text: each part in place as it is written.
class ShownParts : public drill::TextParts {
 public:
  explicit ShownParts(std::unique_ptr<drill::TextParts> text) : text_(std::move(text)) {}
  size_t bound() const override { return text_->bound(); }
  bool done() const override { return done_; }
  char* write(char* to, size_t bytes) override {
    char* end = text_->write(to, bytes);
    // Whole parts are looked through many bytes at a time (memchr): only
    // from the first CR on, rare in a list, are the bytes moved one by one.
    std::string_view written(to, size_t(end - to));
    if (const size_t nul = written.find('\0'); nul != std::string_view::npos) {
      end = to + nul;
      written = written.substr(0, nul);
      done_ = true;
    } else {
      done_ = text_->done();
    }
    char* in = afterCr_ ? to : to + std::min(written.find('\r'), written.size());
    char* out = in;
    for (; in < end; ++in) {
      char c = *in;
      // The LF of a CR LF whose CR ended the last part.
      if (afterCr_) {
        afterCr_ = false;
        if (c == '\n') continue;
      }
      if (c == '\r') {
        if (in + 1 == end)
          afterCr_ = true;
        else if (in[1] == '\n')
          ++in;
        c = '\n';
      }
      *out++ = c;
    }
    return out;
  }

 private:
  std::unique_ptr<drill::TextParts> text_;
  bool afterCr_ = false, done_ = false;
};

bool isLongText(const std::string& shown) {
  return qsizetype(shown.size()) > kLongTextChars ||
         std::count(shown.begin(), shown.end(), '\n') >= kLongTextLines;
}

// Text, OK and the title, like a message box, with the text in a read-only
// view that scrolls, on the window's colour.
class LongTextBox : public QDialog {
 public:
  template <class Text>
  explicit LongTextBox(Text text) {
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

void showAddressBox(QWidget* owner, const QString& text, const QString& address) {
  QMessageBox box(QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, owner);
  box.setObjectName("AddressBox");
  box.setTextFormat(Qt::PlainText);
  // The etched box frames itself in the focus colour while it has the focus.
  auto* field = new EtchedEdit(&box);
  field->setObjectName("address");
  field->setAccessibleName(fromUtf8Literal("Адрес"));
  field->setReadOnly(true);
  field->setText(address);
  field->setCursorPosition(0);
  // Whole in view where it is not too long for a box.
  const QFontMetrics fm = field->fontMetrics();
  const QMargins margins = field->textMargins();
  field->setMinimumWidth(std::min(fm.horizontalAdvance(address), 60 * fm.averageCharWidth()) +
                         margins.left() + margins.right() + 2 * kLineEditSideRoom);
  // Under the text, where the informative text would go: the icon spans
  // that row, the text's column is free there.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int labelAt = grid->indexOf(box.findChild<QLabel*>("qt_msgbox_label"));
    int row = grid->rowCount(), column = 0, rowSpan = 0, columnSpan = 0;
    if (labelAt >= 0) {
      grid->getItemPosition(labelAt, &row, &column, &rowSpan, &columnSpan);
      row += rowSpan;
      if (grid->itemAtPosition(row, column) != nullptr) row = grid->rowCount();
    }
    grid->addWidget(field, row, column);
  }
  // Enter and Esc reach the box through the read-only field and press OK;
  // OK has the focus first, as in the other boxes, and Tab goes on to the
  // field, which then selects the address.
  auto* ok = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  fitTitle(box);
  ok->setFocus();
  box.exec();
}

void showPlainBox(std::string_view text) { showPlainBox(std::string(text)); }

namespace {

template <class Text>
void showLongText(Text text) {
  {
    LongTextBox box(std::move(text));
    box.exec();
  }
#ifdef __GLIBC__
  // The text's blocks go back to the heap's free list, and glibc keeps
  // freed blocks of this size to itself: give the pages back to the system.
  malloc_trim(0);
#endif
}

}  // namespace

void showPlainBox(std::unique_ptr<drill::TextParts> text) {
  // A text that may be short is written whole: it may go to a message box.
  if (text->bound() <= size_t(kLongTextChars)) {
    std::string whole(text->bound() + drill::TextParts::kSlack, '\0');
    whole.resize(size_t(text->write(whole.data(), whole.size()) - whole.data()));
    return showPlainBox(std::move(whole));
  }
  showLongText(std::make_unique<ShownParts>(std::move(text)));
}

void showPlainBox(std::string&& text) {
  makeShown(text);
  // No parent: the box is centred on the screen, and modal to the whole program.
  if (isLongText(text)) return showLongText(std::move(text));
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), toQt(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  fitTitle(box);
  box.exec();
}

}  // namespace brisklet
