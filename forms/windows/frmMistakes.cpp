// The «Разбор ошибок» window: the rows of wrong answers, worked out as they
// are shown, drawn with their marks, and the summary under them.
#include "forms/windows/frmMistakes.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "drill/review.h"
#include "forms/qttext.h"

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

// The stretch [from, from + kRowChars) of `line`, with «…» where it was cut,
// and the marks of `ranges` (positions in `line`) that fall in it.
void cutOut(std::string_view line, size_t from,
            const std::vector<std::pair<size_t, size_t>>& ranges, QString& text,
            std::vector<std::pair<int, int>>& marks) {
  from = std::min(from, line.size());
  const size_t to = std::min(line.size(), from + kRowChars);
  const int lead = from > 0 ? 1 : 0;
  text = (lead ? QString(QChar(0x2026)) : QString()) + visible(line.substr(from, to - from));
  if (to < line.size()) text += QChar(0x2026);
  for (auto [at, len] : ranges) {
    if (at >= to) break;
    const size_t end = std::min(at + len, to);
    if (end <= from || len == 0) continue;
    const size_t begin = std::max(at, from);
    marks.emplace_back(int(begin - from) + lead, int(end - from) + lead);
  }
}

}  // namespace

QString ReviewRow::told() const {
  return words + QStringLiteral(". ") + fromUtf8Literal("Строка: ") + shown + QStringLiteral(". ") +
         fromUtf8Literal("Набрано: ") + typed;
}

ReviewRow makeReviewRow(std::string_view shown, std::string_view typed,
                        const drill::LineDiff& diff) {
  ReviewRow row;
  // Up to the first difference both lines are the same: one start for both.
  const size_t first = diff.changes.empty() ? 0 : diff.changes.front().shownAt;
  const size_t from = first > kRowLead ? first - kRowLead : 0;
  std::vector<std::pair<size_t, size_t>> inShown, inTyped;
  for (const drill::Change& c : diff.changes) {
    if (c.shownAt >= from + kRowChars && c.typedAt >= from + kRowChars) break;
    inShown.emplace_back(c.shownAt, c.shownLen);
    inTyped.emplace_back(c.typedAt, c.typedLen);
  }
  cutOut(shown, from, inShown, row.shown, row.shownMarks);
  cutOut(typed, from, inTyped, row.typed, row.typedMarks);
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
  const std::string_view shown = log_.shown(lines_, size_t(i));
  const std::string_view typed = log_.typed(size_t(i));
  keep(i, makeReviewRow(shown, typed, drill::diffLine(shown, typed)));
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

namespace {

// Draws a row as three lines: the shown line, the typed one, the words. A
// marked character is bold, underlined and on the palette's highlight, so
// it reads without telling colours apart; the row in focus gets a frame.
class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(const MistakesModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics fm(option.font);
    return {captionWidth(fm) + fm.averageCharWidth() * int(kRowChars + 4),
            3 * fm.lineSpacing() + 2 * kPad};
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
    drawMarked(p, option, row.shown, row.shownMarks, QPointF(textLeft, y));
    y += fm.lineSpacing();
    caption(typedCaption());
    drawMarked(p, option, row.typed, row.typedMarks, QPointF(textLeft, y));
    y += fm.lineSpacing();
    p->drawText(QRect(textLeft, y, option.rect.right() - textLeft, fm.lineSpacing()), Qt::AlignLeft,
                row.words);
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
  }

 private:
  static constexpr int kPad = 4;
  static QString shownCaption() { return fromUtf8Literal("Строка:"); }
  static QString typedCaption() { return fromUtf8Literal("Набрано:"); }
  static int captionWidth(const QFontMetrics& fm) {
    return std::max(fm.horizontalAdvance(shownCaption()), fm.horizontalAdvance(typedCaption())) +
           fm.averageCharWidth();
  }

  static void drawMarked(QPainter* p, const QStyleOptionViewItem& option, const QString& text,
                         const std::vector<std::pair<int, int>>& marks, QPointF at) {
    QTextLayout layout(text, option.font);
    QTextOption o;
    o.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return;
    line.setPosition(QPointF(0, 0));
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontUnderline(true);
    mark.setBackground(option.palette.brush(QPalette::Highlight));
    mark.setForeground(option.palette.brush(QPalette::HighlightedText));
    QList<QTextLayout::FormatRange> formats;
    for (auto [from, to] : marks) formats.append({from, to - from, mark});
    layout.draw(p, at, formats);
  }

  const MistakesModel* model_;
};

}  // namespace
}  // namespace brisklet

TfMistakes::TfMistakes(const drill::DrillRun& run, QWidget* parent) : QDialog(parent) {
  setObjectName("TfMistakes");
  setWindowTitle(fromUtf8Literal("Разбор ошибок"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  const drill::MistakeLog& log = run.mistakes();
  const drill::RunCounters& c = run.counters();
  const auto addLine = [&](const std::string& cp1251) {
    auto* label = new QLabel(toQt(cp1251), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Tab reaches each line, so that a screen reader reads it too.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    label->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(label);
    summary_ << label;
  };
  if (log.empty()) {
    addLine(drill::noMistakesText(c.Attempts, run.active()));
  } else {
    model_ = new brisklet::MistakesModel(log, run.lines(), this);
    // The tally needs each answer's difference; the first screens' rows are
    // made from them on the way.
    constexpr size_t kFirstRows = 64;
    drill::MissedChars tally;
    drill::Confusions confusions;
    for (size_t i = 0; i < log.Count(); ++i) {
      const std::string_view shown = log.shown(run.lines(), i);
      const std::string_view typed = log.typed(i);
      const drill::LineDiff diff = drill::diffLine(shown, typed);
      tally.addMisses(shown, typed, diff);
      confusions.add(shown, typed, diff);
      if (i < kFirstRows) model_->keep(int(i), brisklet::makeReviewRow(shown, typed, diff));
    }
    rows_ = new QListView(this);
    rows_->setObjectName("rows");
    rows_->setAccessibleName(windowTitle());
    rows_->setUniformItemSizes(true);
    rows_->setSelectionMode(QAbstractItemView::SingleSelection);
    rows_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    rows_->setItemDelegate(new brisklet::RowDelegate(model_, rows_));
    rows_->setModel(model_);
    rows_->setCurrentIndex(model_->index(0));
    layout->addWidget(rows_, 1);
    if (const std::string line = tally.line(); !line.empty()) addLine(line);
    if (const std::string line = confusions.line(); !line.empty()) addLine(line);
  }
  if (c.Attempts > 0) {
    addLine(drill::speedText(c.TypedChars, c.lastAnswerAt));
    addLine(drill::rightLinesText(c.Attempts, c.ErrorCount));
  }
  auto* buttons = new QDialogButtonBox(this);
  close_ = buttons->addButton(fromUtf8Literal("Закрыть"), QDialogButtonBox::RejectRole);
  close_->setObjectName("btnClose");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  if (rows_) {
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    resize(std::min(720, screen.width() * 9 / 10), std::min(480, screen.height() * 8 / 10));
    rows_->setFocus();
  } else {
    close_->setFocus();
  }
}

QStringList TfMistakes::summary() const {
  QStringList texts;
  for (const QLabel* l : summary_) texts << l->text();
  return texts;
}
