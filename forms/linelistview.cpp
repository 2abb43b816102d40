/*
 * Shows read-only text in a scrolling view, wrapped to the viewport width, with mouse selection
 * and copying. The text stays one byte string, and a sorted list of row start offsets cuts it into
 * rows, so painting and hit testing work on one row at a time. The scroll bar counts rows, not
 * pixels, and its value is the first row drawn. Anchor and cursor are byte offsets into the same
 * string, yet they are mixed with QString indices, which relies on toQt giving one QChar per byte.
 */
#include "forms/linelistview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <memory>

#include "forms/qttext.h"
#include "forms/textrows.h"

namespace brisklet {

namespace {

constexpr int kMargin = 4;

}  // namespace

LineListView::LineListView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Rows are measured character by character; kerning would make the
  // drawn row a little narrower or wider than measured.
  QFont f = font();
  f.setKerning(false);
  setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  verticalScrollBar()->setSingleStep(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keeping the bar visible holds the viewport width steady, so wrapping can't change just because
  // a bar appears or goes.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LineListView::setText(std::string text) {
  text_ = std::move(text);
  anchor_ = cursor_ = 0;
  // One row at offset 0 keeps row lookups valid before layout, even for empty text.
  rows_.assign(1, 0);
  // Makes relayout() wrap again although the width is the same as before.
  laidOutWidth_ = -1;
  verticalScrollBar()->setValue(0);
  // A hidden view is laid out when it gets its size.
  if (isVisible()) relayout();
}

std::string_view LineListView::rowBytes(qsizetype r) const {
  const qsizetype start = rows_[size_t(r)];
  qsizetype end = size_t(r) + 1 < rows_.size() ? rows_[size_t(r) + 1] : qsizetype(text_.size());
  // The newline belongs to the row's range but isn't shown: "ab\ncd" with rows at 0 and 3 gives
  // "ab" for row 0. The length test keeps an empty row from reading the byte before it.
  if (end > start && text_[size_t(end) - 1] == '\n') --end;
  return std::string_view(text_).substr(size_t(start), size_t(end - start));
}

QString LineListView::row(qsizetype r) const { return toQt(rowBytes(r)); }
QString LineListView::text() const { return toQt(text_); }

QString LineListView::selectedText() const {
  // The cursor may lie before the anchor after a backward drag, so the two are ordered first.
  const auto [from, to] = std::minmax(anchor_, cursor_);
  return toQt(std::string_view(text_).substr(size_t(from), size_t(to - from)));
}

void LineListView::selectAll() {
  anchor_ = 0;
  cursor_ = qsizetype(text_.size());
  viewport()->update();
}

void LineListView::copy() const {
  if (anchor_ != cursor_) QGuiApplication::clipboard()->setText(selectedText());
}

int LineListView::rowHeight() const { return qMax(1, fontMetrics().lineSpacing()); }
int LineListView::tabStop() const { return qMax(1, 8 * fontMetrics().averageCharWidth()); }
int LineListView::textWidth() const { return viewport()->width() - 2 * kMargin; }

void LineListView::relayout() {
  const int width = textWidth();
  if (width == laidOutWidth_) return;
  // Remembers the offset of the top row, since row numbers change with the width while offsets
  // don't.
  const qsizetype top =
      rows_[size_t(qBound(0, verticalScrollBar()->value(), int(rows_.size()) - 1))];
  rows_ = rowStarts(text_, width, font(), tabStop());
  laidOutWidth_ = width;
  // The new range must be set before the value, which the bar would otherwise clamp to the old
  // range.
  updateScrollBar();
  verticalScrollBar()->setValue(int(rowOf(top)));
}

void LineListView::updateScrollBar() {
  const int page = qMax(1, viewport()->height() / rowHeight());
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(page);
  // The last value still fills the page: 100 rows with 20 to a page scroll to 80 at most.
  bar->setRange(0, int(qMin<qsizetype>(INT_MAX, qMax<qsizetype>(0, rowCount() - page))));
}

// Finds the last row starting at or before pos. With rows at 0, 10 and 20, pos 10 gives row 1 and
// pos 9 gives row 0.
qsizetype LineListView::rowOf(qsizetype pos) const {
  return qsizetype(std::upper_bound(rows_.begin(), rows_.end(), pos) - rows_.begin()) - 1;
}

namespace {

std::unique_ptr<QTextLayout> layoutOf(const QString& row, const QFont& font, QPaintDevice* device,
                                      int tabStop) {
  // The row is already wrapped, so it becomes a single line, with the same tab stops that
  // relayout() measured with.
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
  // A point below the last row counts as being on that row.
  const qsizetype r = qBound<qsizetype>(
      0, qsizetype(verticalScrollBar()->value()) + p.y() / rowHeight(), rowCount() - 1);
  const auto layout = layoutOf(row(r), font(), viewport(), tabStop());
  return rows_[size_t(r)] + layout->lineAt(0).xToCursor(p.x() - kMargin);
}

void LineListView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::WindowText));
  const int h = rowHeight();
  const auto [from, to] = std::minmax(anchor_, cursor_);
  int y = 0;
  for (qsizetype r = verticalScrollBar()->value(); r < rowCount() && y < viewport()->height();
       ++r, y += h) {
    const QString shown = row(r);
    const qsizetype start = rows_[size_t(r)];
    QList<QTextLayout::FormatRange> selection;
    if (from < start + shown.size() && to > start) {
      QTextLayout::FormatRange range;
      // Clips the selection to this row, relative to its start: for a row at 10 with 5 characters
      // and a selection from 12 to 30, start is 2 and length 3.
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
  // relayout() returns early when only the height changed, but the page size still needs updating.
  updateScrollBar();
}

// The scroll deltas are in rows, so the viewport is repainted instead of shifted by pixels.
void LineListView::scrollContentsBy(int, int) { viewport()->update(); }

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
  } else {
    // Paging and the arrow keys; Enter and Escape go on to the box.
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void LineListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  cursor_ = posAt(event->position().toPoint());
  // With Shift held the old anchor stays, so the click extends the selection.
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
    // Scrolling comes first because posAt() reads the bar's value; the clamped point then hits the
    // row just brought in at the edge.
    p.setY(0);
  } else if (p.y() >= viewport()->height()) {
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    p.setY(viewport()->height() - 1);
  }
  cursor_ = posAt(p);
  viewport()->update();
}

void LineListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && anchor_ != cursor_ &&
      QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace brisklet
