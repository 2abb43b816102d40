#include "forms/linelistview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <type_traits>

#include "forms/qttext.h"

namespace brisklet {

namespace {

constexpr int kMargin = 4;

// The advance of each character, asked of the font once: the text of a
// drill file holds a few hundred different characters, and asking Qt for
// each of ten million would take seconds. Line breaks, blanks and
// surrogate halves are marked apart, so that the common case is one look-up.
// Units are Qt's UTF-16 (char16_t) or Windows-1251 bytes (char).
template <class Unit>
class Advances {
 public:
  // A space is marked too, but keeps its width: a row breaks after it.
  static constexpr int32_t kUnknown = -1, kSpecial = -2, kSpace = 1 << 30, kWidth = kSpace - 1;
  explicit Advances(const QFontMetricsF& fm)
      : fm_(fm), table_(sizeof(Unit) == 1 ? 0x100 : 0x10000, kUnknown) {}
  static char16_t unicode(Unit u) {
    if constexpr (sizeof(Unit) == 1)
      return char16_t(cp1251::ToUnicode(static_cast<unsigned char>(u)));
    else
      return u;
  }
  int operator()(Unit u) {
    int32_t& w = table_[std::make_unsigned_t<Unit>(u)];
    if (w == kUnknown) w = measure(unicode(u));
    return w;
  }
  // In 64ths of a pixel, the unit of the font's own advances.
  int of(const QString& s) const { return int(qBound(0.0, fm_.horizontalAdvance(s) * 64, 1e8)); }
  int of(QChar c) const { return int(qBound(0.0, fm_.horizontalAdvance(c) * 64, 1e8)); }

 private:
  int32_t measure(char16_t c) const {
    if (c == u'\n' || c == u'\t' || QChar::isSurrogate(c)) return kSpecial;
    return c == u' ' ? kSpace | of(QChar(c)) : of(QChar(c));
  }
  const QFontMetricsF& fm_;
  std::vector<int32_t> table_;
};

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Qt's text (char16_t) and Windows-1251 bytes (char) are broken alike.
template <class Unit>
std::vector<qsizetype> breakRows(const Unit* chars, qsizetype n, int width, const QFont& font,
                                 int tabStop, qsizetype maxRows) {
  std::vector<qsizetype> rows{0};
  if (maxRows == 1) return rows;
  const qsizetype pixels = qMax(1, width);
  // Widths are summed in 64ths of a pixel: whole pixels a character would
  // add up to rows that are wider or narrower than drawn.
  width = int(qMin<qsizetype>(pixels, INT_MAX / 128) * 64);
  tabStop = qBound(1, tabStop, INT_MAX / 128) * 64;
  const QFontMetricsF fm(font);
  Advances<Unit> advance(fm);
  const int spaceWidth = advance.of(QLatin1Char(' '));
  qsizetype rowStart = 0, breakAt = -1;
  int x = 0, xAtBreak = 0;
  bool ink = false;  // the row holds more than blanks
  // False once the last row wanted has begun.
  auto newRow = [&](qsizetype at) {
    rows.push_back(at);
    rowStart = at;
    breakAt = -1;
    x = 0;
    ink = false;
    return maxRows < 0 || qsizetype(rows.size()) < maxRows;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const int32_t entry = advance(chars[i]);
    int w = entry & Advances<Unit>::kWidth;
    // Every drawn character takes a pixel at least: a row holds no more
    // characters than the width has pixels, whatever their advances say.
    const bool full = i - rowStart >= pixels;
    if (entry >= 0 && x + w <= width && !full) {
      // The common case: a character or a space that fits.
      x += w;
      if (entry & Advances<Unit>::kSpace) {
        breakAt = i + 1;
        xAtBreak = x;
      } else {
        ink = true;
      }
      continue;
    }
    const char16_t c = advance.unicode(chars[i]);
    if (c == u'\n') {
      if (!newRow(i + 1)) break;
      continue;
    }
    // A surrogate pair is measured at its first half and never split.
    if (QChar::isLowSurrogate(c) && i > rowStart) continue;
    if (full && !newRow(i)) break;
    if (isBlank(c)) {
      // Blanks after a word hang past the edge, and the row may break after
      // them; a row of blanks alone breaks at the edge like a word.
      const auto advanceAt = [&](int at) {
        return c == u'\t' ? tabStop - at % tabStop : spaceWidth;
      };
      if (!ink && i > rowStart && x + advanceAt(x) > width && !newRow(i)) break;
      x += advanceAt(x);
      breakAt = i + 1;
      xAtBreak = x;
      continue;
    }
    if (QChar::isSurrogate(c)) {
      const QChar pair[2] = {QChar(c), QChar(i + 1 < n ? advance.unicode(chars[i + 1]) : u'\0')};
      w = advance.of(QChar::isHighSurrogate(c) && i + 1 < n ? QString(pair, 2) : QString(pair, 1));
    }
    if (x + w > width && i > rowStart) {
      if (breakAt > rowStart) {
        const int carried = x - xAtBreak;
        if (!newRow(breakAt)) break;
        x = carried;
      }
      if (x + w > width && i > rowStart && !newRow(i)) break;
    }
    x += w;
    ink = true;
  }
  return rows;
}

}  // namespace

std::vector<qsizetype> rowStarts(QStringView text, int width, const QFont& font, int tabStop,
                                 qsizetype maxRows) {
  return breakRows(text.utf16(), text.size(), width, font, tabStop, maxRows);
}

std::vector<qsizetype> rowStarts(std::string_view cp1251, int width, const QFont& font, int tabStop,
                                 qsizetype maxRows) {
  return breakRows(cp1251.data(), qsizetype(cp1251.size()), width, font, tabStop, maxRows);
}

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
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void LineListView::setText(std::string text) {
  text_ = std::move(text);
  anchor_ = cursor_ = 0;
  rows_.assign(1, 0);
  laidOutWidth_ = -1;
  verticalScrollBar()->setValue(0);
  // A hidden view is laid out when it gets its size.
  if (isVisible()) relayout();
}

std::string_view LineListView::rowBytes(qsizetype r) const {
  const qsizetype start = rows_[size_t(r)];
  qsizetype end = size_t(r) + 1 < rows_.size() ? rows_[size_t(r) + 1] : qsizetype(text_.size());
  if (end > start && text_[size_t(end) - 1] == '\n') --end;
  return std::string_view(text_).substr(size_t(start), size_t(end - start));
}

QString LineListView::row(qsizetype r) const { return toQt(rowBytes(r)); }
QString LineListView::text() const { return toQt(text_); }

QString LineListView::selectedText() const {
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
  const qsizetype top =
      rows_[size_t(qBound(0, verticalScrollBar()->value(), int(rows_.size()) - 1))];
  rows_ = rowStarts(text_, width, font(), tabStop());
  laidOutWidth_ = width;
  updateScrollBar();
  verticalScrollBar()->setValue(int(rowOf(top)));
}

void LineListView::updateScrollBar() {
  const int page = qMax(1, viewport()->height() / rowHeight());
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(page);
  bar->setRange(0, int(qMin<qsizetype>(INT_MAX, qMax<qsizetype>(0, rowCount() - page))));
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
  viewport()->update();
}

void LineListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && anchor_ != cursor_ &&
      QGuiApplication::clipboard()->supportsSelection())
    QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace brisklet
