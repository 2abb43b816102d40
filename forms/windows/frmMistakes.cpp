// The «Разбор ошибок» window: the rows of wrong answers, worked out as they
// are shown, drawn with their marks, the summary under them, and the
// re-drill and save buttons.
#include "forms/windows/frmMistakes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "drill/excerpt.h"
#include "drill/review.h"
#include "drill/reviewtext.h"
#include "forms/qttext.h"
#include "forms/widgets/labels.h"
#include "forms/windows/msgbox.h"

using brisklet::fromUtf8Literal;
using brisklet::toQt;

namespace brisklet {
namespace {

// A tab or another control character would draw as nothing: each shows as
// a sign of its own, one character for one, so that the marks stay put.
QString visible(std::string_view part) {
  QString s = toQt(part);
  for (QChar& c : s) {
    if (c == QLatin1Char('\t'))
      c = QChar(0x2192);  // →
    else if (c.unicode() < 0x20)
      c = QChar(0x00B7);  // ·
  }
  return s;
}

std::vector<std::pair<int, int>> marksOf(const drill::Excerpt& excerpt) {
  std::vector<std::pair<int, int>> marks;
  marks.reserve(excerpt.marks.size());
  for (auto [from, to] : excerpt.marks) marks.emplace_back(int(from), int(to));
  return marks;
}

}  // namespace

QString ReviewRow::told() const {
  return words + QStringLiteral(". ") + fromUtf8Literal("Строка: ") + shown + QStringLiteral(". ") +
         fromUtf8Literal("Набрано: ") + typed;
}

ReviewRow makeReviewRow(std::string_view shown, std::string_view typed, drill::DiffView diff) {
  const drill::AnswerExcerpt excerpt = drill::excerptAnswer(shown, typed, diff);
  ReviewRow row;
  row.shown = visible(excerpt.shown.text);
  row.typed = visible(excerpt.typed.text);
  row.shownMarks = marksOf(excerpt.shown);
  row.typedMarks = marksOf(excerpt.typed);
  row.words = toQt(drill::describeAnswer(shown, typed, diff).text());
  return row;
}

MistakesModel::MistakesModel(const drill::MistakeLog& log, const drill::LineList& lines,
                             QObject* parent)
    : QAbstractListModel(parent), log_(log), lines_(lines) {}

int MistakesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(std::min<size_t>(log_.Count(), INT_MAX));
}

const ReviewRow& MistakesModel::row(int i) const {
  auto it = rows_.find(i);
  if (it != rows_.end()) return it->second;
  drill::LineDiff scratch;
  keep(i, makeReviewRow(log_.shown(lines_, size_t(i)), log_.typed(size_t(i)),
                        log_.diff(lines_, size_t(i), scratch)));
  return rows_.at(i);
}

void MistakesModel::keep(int i, ReviewRow row) const {
  // A few screens of rows; scrolling far away starts afresh.
  constexpr size_t kKept = 512;
  if (rows_.size() >= kKept) rows_.clear();
  ++made_;
  rows_.insert_or_assign(i, std::move(row));
}

QVariant MistakesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return row(index.row()).told();
    case Qt::AccessibleDescriptionRole:
      return row(index.row()).words;
    default:
      return {};
  }
}

// Draws a row as three lines: the shown line, the typed one, the words. A
// marked character is bold, underlined and on the palette's highlight, so
// it reads without telling colours apart; the row in focus gets a frame.
// The rows are as wide as the widest one worked out so far: the first
// screens' when the window opens, then each row drawn that is wider
// widens them all, so the horizontal scroll bar reaches as far as the
// text and no further. Every row is as high as the others, which keeps a
// list of 10^5 rows from working each one out to lay it out.
class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(const MistakesModel* model, QListView* view)
      : QStyledItemDelegate(view), model_(model), view_(view) {}

  // The row's width in `font`: its captions and the widest of its texts.
  static int widthOf(const ReviewRow& row, const QFont& font) {
    const QFontMetrics fm(font);
    const qreal text = std::max({layOut(row.shown, row.shownMarks, font, {}).naturalTextWidth(),
                                 layOut(row.typed, row.typedMarks, font, {}).naturalTextWidth(),
                                 qreal(fm.horizontalAdvance(row.words))});
    return 2 * kPad + captionWidth(fm) + int(std::ceil(text));
  }
  int widest() const { return widest_; }
  // Takes `width` as a row's: a wider one widens every row.
  void fit(int width) const {
    if (width <= widest_) return;
    widest_ = width;
    if (layoutAsked_) return;
    layoutAsked_ = true;
    // Laid out again once the drawing is done: the list asks the new size.
    QMetaObject::invokeMethod(
        view_,
        [this] {
          layoutAsked_ = false;
          view_->doItemsLayout();
        },
        Qt::QueuedConnection);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics fm(option.font);
    return {widest_, 3 * fm.lineSpacing() + 2 * kPad};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const ReviewRow& row = model_->row(index.row());
    const QPalette& pal = option.palette;
    const QFontMetrics fm(option.font);
    p->save();
    p->setClipRect(option.rect);
    p->fillRect(option.rect, pal.brush(QPalette::Base));
    const int left = option.rect.left() + kPad;
    const int textLeft = left + captionWidth(fm);
    int y = option.rect.top() + kPad;
    p->setPen(pal.color(QPalette::Text));
    p->setFont(option.font);
    const auto caption = [&](const QString& c) {
      p->drawText(QRect(left, y, textLeft - left, fm.lineSpacing()), Qt::AlignLeft, c);
    };
    caption(shownCaption());
    qreal widest = drawMarked(p, option, row.shown, row.shownMarks, QPointF(textLeft, y));
    y += fm.lineSpacing();
    caption(typedCaption());
    widest =
        std::max(widest, drawMarked(p, option, row.typed, row.typedMarks, QPointF(textLeft, y)));
    y += fm.lineSpacing();
    const int wordsWidth = fm.horizontalAdvance(row.words);
    p->drawText(QPointF(textLeft, y + fm.ascent()), row.words);
    if (option.state & QStyle::State_Selected) {
      QPen frame(pal.color(QPalette::Highlight), 2);
      p->setPen(frame);
      p->setBrush(Qt::NoBrush);
      p->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    // A thin line between rows.
    p->setPen(pal.color(QPalette::Mid));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->restore();
    fit(textLeft - option.rect.left() + int(std::ceil(std::max(widest, qreal(wordsWidth)))) + kPad);
  }

 private:
  static constexpr int kPad = 4;
  static QString shownCaption() { return fromUtf8Literal("Строка:"); }
  static QString typedCaption() { return fromUtf8Literal("Набрано:"); }
  static int captionWidth(const QFontMetrics& fm) {
    return std::max(fm.horizontalAdvance(shownCaption()), fm.horizontalAdvance(typedCaption())) +
           fm.averageCharWidth();
  }

  // One line of text with its marks in their format, as it is drawn and
  // measured.
  struct Laid {
    std::unique_ptr<QTextLayout> layout;
    QList<QTextLayout::FormatRange> formats;
    qreal naturalTextWidth() const {
      return layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0;
    }
  };
  static Laid layOut(const QString& text, const std::vector<std::pair<int, int>>& marks,
                     const QFont& font, const QPalette& palette) {
    Laid laid{std::make_unique<QTextLayout>(text, font), {}};
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontUnderline(true);
    mark.setBackground(palette.brush(QPalette::Highlight));
    mark.setForeground(palette.brush(QPalette::HighlightedText));
    for (auto [from, to] : marks) laid.formats.append({from, to - from, mark});
    // The marks are bold, which widens them: laid out with their formats.
    laid.layout->setFormats(laid.formats);
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    laid.layout->setTextOption(o);
    laid.layout->beginLayout();
    QTextLine line = laid.layout->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    laid.layout->endLayout();
    return laid;
  }

  // Draws the line at `at`; returns its width.
  static qreal drawMarked(QPainter* p, const QStyleOptionViewItem& option, const QString& text,
                          const std::vector<std::pair<int, int>>& marks, QPointF at) {
    const Laid laid = layOut(text, marks, option.font, option.palette);
    if (laid.layout->lineCount() == 0) return 0;
    laid.layout->draw(p, at);
    return laid.naturalTextWidth();
  }

  const MistakesModel* model_;
  QListView* view_;
  mutable int widest_ = 0;
  mutable bool layoutAsked_ = false;
};

}  // namespace brisklet

TfMistakes::TfMistakes(const drill::DrillRun& run, QWidget* parent) : QDialog(parent), run_(run) {
  setObjectName("TfMistakes");
  setWindowTitle(fromUtf8Literal("Разбор ошибок"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  const drill::MistakeLog& log = run.mistakes();
  // The tallies the run counted as it recorded each answer; or, when it
  // could not, counted here over the log.
  const drill::MistakeTallies& kept = run.tallies();
  drill::MissedChars tally;
  drill::Confusions confusions;
  if (!log.empty()) {
    model_ = new brisklet::MistakesModel(log, run.lines(), this);
    rows_ = new QListView(this);
    rows_->setObjectName("rows");
    rows_->setAccessibleName(windowTitle());
    rows_->setUniformItemSizes(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    delegate_ = new brisklet::RowDelegate(model_, rows_);
    // The first screens' rows are made from the differences worked out
    // when the answers were recorded, and measured; the tallies' count goes
    // through them all.
    constexpr size_t kFirstRows = 64;
    const size_t through = kept.whole ? std::min(log.Count(), kFirstRows) : log.Count();
    drill::LineDiff scratch;
    for (size_t i = 0; i < through; ++i) {
      const std::string_view shown = log.shown(run.lines(), i);
      const std::string_view typed = log.typed(i);
      const drill::DiffView diff = log.diff(run.lines(), i, scratch);
      if (!kept.whole) {
        tally.addMisses(shown, typed, diff);
        confusions.add(shown, typed, diff);
      }
      if (i >= kFirstRows) continue;
      brisklet::ReviewRow row = brisklet::makeReviewRow(shown, typed, diff);
      delegate_->fit(brisklet::RowDelegate::widthOf(row, rows_->font()));
      model_->keep(int(i), std::move(row));
    }
    rows_->setItemDelegate(delegate_);
    rows_->setModel(model_);
    rows_->setCurrentIndex(model_->index(0));
    layout->addWidget(rows_, 1);
  }
  const std::vector<std::string> summary =
      kept.whole ? drill::reviewSummary(run, kept.missed, kept.confusions)
                 : drill::reviewSummary(run, tally, confusions);
  for (const std::string& line : summary) {
    // Tab reaches each line, so that a screen reader reads it too.
    auto* label = new brisklet::FocusLabel(toQt(line), this);
    layout->addWidget(label);
    summary_ << label;
  }
  auto* buttons = new QDialogButtonBox(this);
  // Action buttons, not the dialog's accept: Enter in the rows presses none
  // of them, only the button that has the focus.
  redrill_ = buttons->addButton(fromUtf8Literal("Повторить строки с ошибками"),
                                QDialogButtonBox::ActionRole);
  redrill_->setObjectName("btnRedrill");
  redrill_->setEnabled(run.canRedrill());
  save_ = buttons->addButton(fromUtf8Literal("Сохранить…"), QDialogButtonBox::ActionRole);
  save_->setObjectName("btnSave");
  close_ = buttons->addButton(fromUtf8Literal("Закрыть"), QDialogButtonBox::RejectRole);
  close_->setObjectName("btnClose");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(redrill_, &QPushButton::clicked, this, [this] { done(kRedrill); });
  connect(save_, &QPushButton::clicked, this, &TfMistakes::save);
  layout->addWidget(buttons);
  if (rows_) {
    // Wide enough for the widest row of the first screens, as far as the
    // screen allows; a review of short lines no narrower than a 640 px
    // window, where its buttons and summary lines have room.
    constexpr int kLeastWidth = 640;
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const QMargins m = layout->contentsMargins();
    const int frame = 2 * rows_->frameWidth() + rows_->verticalScrollBar()->sizeHint().width();
    const int wanted =
        std::max({kLeastWidth, sizeHint().width(), rowWidth() + frame + m.left() + m.right()});
    resize(std::min(wanted, screen.width() * 9 / 10), std::min(480, screen.height() * 8 / 10));
    rows_->setFocus();
  } else {
    close_->setFocus();
  }
}

int TfMistakes::rowWidth() const { return delegate_ ? delegate_->widest() : 0; }

QStringList TfMistakes::summary() const {
  QStringList texts;
  for (const QLabel* l : summary_) texts << l->text();
  return texts;
}

QString TfMistakes::defaultSavePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QDir(folder).filePath(fromUtf8Literal("Разбор ошибок.txt"));
}

void TfMistakes::save() {
  static const QString title = fromUtf8Literal("Сохранить разбор ошибок");
  static const QString filter = fromUtf8Literal("Текстовые файлы (*.txt)");
  // Qt's own dialog, as in the settings: it speaks Russian everywhere.
  const QString path = QFileDialog::getSaveFileName(this, title, defaultSavePath(), filter, nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (!path.isEmpty()) saveTo(path);
}

bool TfMistakes::saveTo(const QString& path) {
  QString reason;
  try {
    const std::string text = cp1251::toUtf8(drill::reviewText(run_));
    QSaveFile file(path);
    const auto size = qint64(text.size());
    if (file.open(QIODevice::WriteOnly) && file.write(text.data(), size) == size && file.commit())
      return true;
    reason = file.errorString();
  } catch (const std::bad_alloc&) {
    reason = QStringLiteral("Out of memory");
  }
  brisklet::showUnicodeErrorBox(
      this, fromUtf8Literal("Не удалось сохранить разбор ошибок в файл «") +
                QDir::toNativeSeparators(path) + fromUtf8Literal("»: ") + reason +
                QLatin1Char('.'));
  return false;
}
