// The line list's view: the rows of a long text broken a part at a time,
// only those shown laid out and painted, with selection and copying.
#include "forms/widgets/linelistview.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "forms/qttext.h"
#include "forms/widgets/textrows.h"

namespace brisklet {

namespace {

constexpr int kMargin = 4;
// A text up to this is broken into rows at once, which takes a millisecond
// or two; a longer one in parts of kBreakPart between events, as many as
// kTurnMs allows a turn of the event loop, and in parts of kBreakStep where
// rows are wanted at once (a move to rows not broken yet breaks this much
// more at most). A text written in parts is written as far as the rows
// being broken reach.
constexpr qsizetype kBreakAtOnce = qsizetype(1) << 20;
constexpr qsizetype kBreakPart = qsizetype(1) << 18;
constexpr qsizetype kBreakStep = qsizetype(1) << 16;
constexpr qint64 kTurnMs = 15;
// While parts are left, the scroll bar follows at most this often: each
// change redraws it, and at a gigabyte the changes would be thousands.
constexpr qint64 kBarMs = 100;

}  // namespace

LineListView::LineListView(QWidget* parent)
    : QAbstractScrollArea(parent), breakTimer_(new QTimer(this)) {
  breakTimer_->setSingleShot(true);
  breakTimer_->setInterval(0);
  connect(breakTimer_, &QTimer::timeout, this, &LineListView::breakMore);
  // Rows are measured character by character; kerning would make the
  // drawn row a little narrower or wider than measured.
  QFont f = font();
  f.setKerning(false);
  setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Any move of the user's (a key, the wheel, the bar dragged) ends a
  // wait for the end of the rows.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { toEnd_ = false; });
}

// A copy asked for before the parts were all written is made still.
LineListView::~LineListView() {
  if (copyFrom_ >= 0) allText();
}

void LineListView::setText(std::string text) {
  breakTimer_->stop();
  breaker_.reset();
  parts_.reset();
  written_.reset();
  whole_ = std::move(text);
  text_ = whole_.data();
  size_ = qsizetype(whole_.size());
  bound_ = whole_.size();
  anchor_ = cursor_ = 0;
  copyFrom_ = -1;
  selectedToEnd_ = toEnd_ = behind_ = false;
  rows_.assign(1, 0);
  laidOutWidth_ = -1;
  verticalScrollBar()->setValue(0);
  // A hidden view is laid out when it gets its size.
  if (isVisible()) relayout();
}

void LineListView::setText(std::unique_ptr<drill::TextParts> parts) {
  setText(std::string());
  bound_ = parts->bound();
  // Left as it comes: pages cost nothing until a part is written into
  // them, so the text takes what its parts write. A block this size comes
  // straight from the system, in small pages: written once, as it is, it
  // faults in faster than in huge pages, which are cleared whole.
  written_ = std::make_unique_for_overwrite<char[]>(bound_ + drill::TextParts::kSlack);
  text_ = written_.get();
  parts_ = std::move(parts);
  // The head at once, so that a hidden view has some text too.
  writePart(size_t(kBreakStep));
  laidOutWidth_ = -1;
  if (isVisible()) relayout();
}

void LineListView::writePart(size_t part) const {
  char* const end = parts_->write(written_.get() + size_, part);
  size_ = qsizetype(end - written_.get());
  if (selectedToEnd_) cursor_ = size_;
  if (parts_->done()) {
    parts_.reset();
    copyWhenWritten();
  }
  if (breaker_) breaker_->extend(bytes());
}

void LineListView::allText() const {
  while (parts_) writePart(SIZE_MAX);
}

std::string_view LineListView::rowBytes(qsizetype r) const {
  rowsUpTo(r + 2);  // where the next row starts
  const qsizetype start = rows_[size_t(r)];
  qsizetype end = size_t(r) + 1 < rows_.size() ? rows_[size_t(r) + 1] : size_;
  if (end > start && text_[size_t(end) - 1] == '\n') --end;
  return bytes().substr(size_t(start), size_t(end - start));
}

qsizetype LineListView::rowCount() const {
  allRows();
  return qsizetype(rows_.size());
}

QString LineListView::row(qsizetype r) const { return toQt(rowBytes(r)); }
QString LineListView::text() const {
  allText();
  return toQt(bytes());
}

QString LineListView::selectedText() const {
  if (selectedToEnd_) allText();
  const auto [from, to] = std::minmax(anchor_, cursor_);
  return toQt(bytes().substr(size_t(from), size_t(to - from)));
}

// To the end of the text, however far its parts have come: the selection
// grows with them.
void LineListView::selectAll() {
  anchor_ = 0;
  cursor_ = size_;
  selectedToEnd_ = parts_ != nullptr;
  viewport()->update();
}

// A selection that grows with the parts is copied once they are all
// written, as they are between events anyway, rather than writing the rest
// at once: the clipboard takes the text whole, and at a gigabyte the rest
// takes seconds.
void LineListView::copy() const {
  copyFrom_ = -1;
  if (selectedToEnd_ && parts_) {
    copyFrom_ = anchor_;
    return;
  }
  if (anchor_ != cursor_) QGuiApplication::clipboard()->setText(selectedText());
}

void LineListView::copyWhenWritten() const {
  if (copyFrom_ < 0 || parts_) return;
  const qsizetype from = copyFrom_;
  copyFrom_ = -1;
  if (from < size_) QGuiApplication::clipboard()->setText(toQt(bytes().substr(size_t(from))));
}

int LineListView::rowHeight() const { return qMax(1, fontMetrics().lineSpacing()); }
int LineListView::tabStop() const { return qMax(1, 8 * fontMetrics().averageCharWidth()); }
int LineListView::textWidth() const { return viewport()->width() - 2 * kMargin; }

void LineListView::relayout() {
  const int width = textWidth();
  if (width == laidOutWidth_) return;
  const qsizetype top =
      rows_[size_t(qBound(0, verticalScrollBar()->value(), int(rows_.size()) - 1))];
  breaker_ = std::make_unique<RowBreaker>(bytes(), width, font(), tabStop());
  rows_.assign(1, 0);
  laidOutWidth_ = width;
  // The rows up to the top one's, so that it stays on top.
  while (breaker_ && rows_.back() <= top) breakStep(kBreakStep);
  if (!parts_ && size_ <= kBreakAtOnce)
    allRows();
  else if (breaker_)
    breakTimer_->start();
  updateScrollBar();
  verticalScrollBar()->setValue(int(rowOf(top)));
}

void LineListView::breakStep(qsizetype part) const {
  const qsizetype until = breaker_->reached() + part;
  while (parts_ && size_ < until) writePart(size_t(part));
  if (!breaker_->breakUpTo(until, rows_) && !parts_) breaker_.reset();
}

void LineListView::rowsUpTo(qsizetype count) const {
  while (breaker_ && qsizetype(rows_.size()) < count) breakStep(kBreakStep);
}

// The scroll bar follows at the next part's turn.
void LineListView::allRows() const {
  allText();
  if (breaker_) breakStep(size_);
}

void LineListView::breakMore() {
  QElapsedTimer turn;
  turn.start();
  while (breaker_ && turn.elapsed() < kTurnMs) breakStep(kBreakPart);
  if (!breaker_ || !barShown_.isValid() || barShown_.elapsed() >= kBarMs) {
    updateScrollBar();
    barShown_.start();
    if (toEnd_) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Rows shown in place of those not broken yet give way to them.
    if (behind_) viewport()->update();
  }
  if (breaker_)
    breakTimer_->start();
  else
    toEnd_ = false;
}

void LineListView::updateScrollBar() {
  const int page = int(pageRows());
  // While rows are left to break, as many as the part broken promises.
  qsizetype rows = qsizetype(rows_.size());
  if (breaker_ && breaker_->reached() > 0)
    rows = qMax(rows,
                qsizetype(double(rows) * double(parts_ ? qMax(size_, qsizetype(bound_)) : size_) /
                          double(breaker_->reached())));
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(page);
  bar->setRange(0, int(qMin<qsizetype>(INT_MAX, qMax<qsizetype>(0, rows - page))));
}

qsizetype LineListView::pageRows() const { return qMax(1, viewport()->height() / rowHeight()); }

// The scroll bar's row, its rows broken as far as kBreakAtOnce more at
// most. Beyond that, the last page of the rows broken shows, as far as
// they have come, until the parts between events reach the bar's row.
qsizetype LineListView::topRow() const {
  const qsizetype wanted = qMax(0, verticalScrollBar()->value());
  const qsizetype reach = wanted + pageRows() + 2;  // up to where the last row shown ends
  const qsizetype most = breaker_ ? breaker_->reached() + kBreakAtOnce : 0;
  while (breaker_ && qsizetype(rows_.size()) < reach && breaker_->reached() < most)
    breakStep(kBreakStep);
  behind_ = breaker_ && qsizetype(rows_.size()) < reach;
  if (!behind_) return qMin(wanted, qsizetype(rows_.size()) - 1);
  // Only rows whose end is known.
  return qMax<qsizetype>(0, qsizetype(rows_.size()) - 1 - pageRows());
}

qsizetype LineListView::rowOf(qsizetype pos) const {
  return qsizetype(std::upper_bound(rows_.begin(), rows_.end(), pos) - rows_.begin()) - 1;
}

namespace {

std::unique_ptr<QTextLayout> layoutOf(const QString& row, const QFont& font, QPaintDevice* device,
                                      int tabStop) {
  auto layout = std::make_unique<QTextLayout>(row, font, device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(tabStop);
  layout->setTextOption(option);
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  return layout;
}

}  // namespace

qsizetype LineListView::posAt(const QPoint& p) const {
  // The rows up to the one shown there, not all of them.
  const qsizetype wanted = qMax<qsizetype>(0, topRow() + p.y() / rowHeight());
  rowsUpTo(wanted + 2);
  const qsizetype r = qMin(wanted, qsizetype(rows_.size()) - 1);
  const auto layout = layoutOf(row(r), font(), viewport(), tabStop());
  return rows_[size_t(r)] + layout->lineAt(0).xToCursor(p.x() - kMargin);
}

void LineListView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::WindowText));
  const int h = rowHeight();
  const auto [from, to] = std::minmax(anchor_, cursor_);
  const qsizetype first = topRow();
  // While rows are broken, the last one begun may not have its end yet.
  const qsizetype ended = qsizetype(rows_.size()) - (breaker_ ? 1 : 0);
  int y = 0;
  for (qsizetype r = first; r < ended && y < viewport()->height(); ++r, y += h) {
    const QString shown = row(r);
    const qsizetype start = rows_[size_t(r)];
    QList<QTextLayout::FormatRange> selection;
    if (from < start + shown.size() && to > start) {
      QTextLayout::FormatRange range;
      range.start = int(qMax(from, start) - start);
      range.length = int(qMin(to, start + shown.size()) - start) - range.start;
      range.format.setBackground(palette().highlight());
      range.format.setForeground(palette().highlightedText());
      selection << range;
    }
    layoutOf(shown, font(), viewport(), tabStop())->draw(&p, QPointF(kMargin, y), selection);
  }
}

void LineListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
  updateScrollBar();
}

void LineListView::scrollContentsBy(int, int) { viewport()->update(); }

// The keys move as far as the rows are broken, which they break as they
// need; End, wanting the last rows, goes to them as they come (the view
// meanwhile shows the rows at the end of those broken so far), and a copy
// of a selection that reaches text not written yet is made once it is.
void LineListView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event->key() == Qt::Key_Home || event == QKeySequence::MoveToStartOfDocument) {
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
  } else if (event->key() == Qt::Key_End || event == QKeySequence::MoveToEndOfDocument) {
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    toEnd_ = rowsPending();
  } else {
    // Paging and the arrow keys; Enter and Escape go on to the box.
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LineListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  cursor_ = posAt(event->position().toPoint());
  selectedToEnd_ = false;
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = cursor_;
  viewport()->update();
}

void LineListView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  QPoint p = event->position().toPoint();
  // Dragging past an edge scrolls a row at a time.
  QScrollBar* bar = verticalScrollBar();
  if (p.y() < 0) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    p.setY(0);
  } else if (p.y() >= viewport()->height()) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    p.setY(viewport()->height() - 1);
  }
  cursor_ = posAt(p);
  selectedToEnd_ = false;
  viewport()->update();
}

void LineListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && anchor_ != cursor_ &&
      QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace brisklet
