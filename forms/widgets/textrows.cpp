// Breaking text into rows: a table of advances and one pass over a drill
// line, the current line's label and tooltip, and the wrapping of a dialog's
// hint.
#include "forms/widgets/textrows.h"

#include <QFontMetrics>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <climits>
#include <type_traits>

#include "drill/cp1251.h"
#include "forms/qttext.h"

namespace brisklet {

namespace {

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
      return char16_t(cp1251::toUnicode(static_cast<unsigned char>(u)));
    else
      return u;
  }
  // The entry as far as known: kUnknown for a character not yet measured.
  int32_t known(Unit u) const { return table_[std::make_unsigned_t<Unit>(u)]; }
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

// A text broken into rows as far as asked, and on from there when asked
// again: the same rows as at once. Qt's text (char16_t) and Windows-1251
// bytes (char) are broken alike.
template <class Unit>
class Breaking {
 public:
  Breaking(const Unit* chars, qsizetype n, int width, const QFont& font, int tabStop)
      : chars_(chars),
        n_(n),
        pixels_(qMax(1, width)),
        // Widths are summed in 64ths of a pixel: whole pixels a character
        // would add up to rows that are wider or narrower than drawn.
        width_(int(qMin<qsizetype>(pixels_, INT_MAX / 128) * 64)),
        tabStop_(qBound(1, tabStop, INT_MAX / 128) * 64),
        fm_(font),
        advance_(fm_),
        spaceWidth_(advance_.of(QLatin1Char(' '))) {}
  Breaking(const Breaking&) = delete;
  Breaking& operator=(const Breaking&) = delete;

  // Breaks the text on up to position `until`, appending the rows begun to
  // `rows`, until `maxRows` rows have begun (none: -1). False once done.
  bool run(std::vector<qsizetype>& rows, qsizetype until, qsizetype maxRows);
  qsizetype reached() const { return reached_; }
  // The text reaching on to `n`, at the same place: the row's state at
  // the old end carries on.
  void extend(const Unit* chars, qsizetype n) {
    chars_ = chars;
    n_ = n;
    done_ = reached_ >= n_;
  }

 private:
  const Unit* chars_;
  qsizetype n_;
  qsizetype pixels_;
  int width_, tabStop_;
  QFontMetricsF fm_;
  Advances<Unit> advance_;
  int spaceWidth_;
  // Where it stopped: the row's state there.
  qsizetype reached_ = 0, rowStart_ = 0, breakAt_ = -1;
  int x_ = 0, xAtBreak_ = 0;
  bool ink_ = false;  // the row holds more than blanks
  bool done_ = false;
};

template <class Unit>
bool Breaking<Unit>::run(std::vector<qsizetype>& rows, qsizetype until, qsizetype maxRows) {
  if (done_) return false;
  // The state in locals, where the loop keeps it in registers.
  qsizetype i = reached_, rowStart = rowStart_, breakAt = breakAt_;
  int x = x_, xAtBreak = xAtBreak_;
  bool ink = ink_, more = true;
  const qsizetype stop = qBound(i, until, n_);
  // False once the last row wanted has begun. Inlined: as a call, it would
  // keep the row's state in memory for the whole loop.
  auto newRow = [&](qsizetype at) __attribute__((always_inline)) {
    rows.push_back(at);
    rowStart = at;
    breakAt = -1;
    x = 0;
    ink = false;
    return more = maxRows < 0 || qsizetype(rows.size()) < maxRows;
  };
  // Character i, which fits, put on the row; a space is where it may break.
  auto place = [&](int32_t entry, int w) __attribute__((always_inline)) {
    x += w;
    if (entry & Advances<Unit>::kSpace) {
      breakAt = i + 1;
      xAtBreak = x;
    } else {
      ink = true;
    }
  };
  for (; i < stop; ++i) {
    // The common case, a loop of its own so that its state stays in
    // registers: a character or a space that fits, before the row holds as
    // many characters as it has pixels.
    for (const qsizetype fast = qMin(stop, rowStart + pixels_); i < fast; ++i) {
      const int32_t entry = advance_.known(chars_[i]);
      const int w = entry & Advances<Unit>::kWidth;
      if (entry < 0 || x + w > width_) break;
      place(entry, w);
    }
    if (i >= stop) break;
    const int32_t entry = advance_(chars_[i]);
    int w = entry & Advances<Unit>::kWidth;
    // Every drawn character takes a pixel at least: a row holds no more
    // characters than the width has pixels, whatever their advances say.
    const bool full = i - rowStart >= pixels_;
    if (entry >= 0 && x + w <= width_ && !full) {
      place(entry, w);  // measured just now
      continue;
    }
    // A line break, a blank, a surrogate or a full row; else a character
    // that does not fit, for which only its width counts.
    if (entry < 0 || (entry & Advances<Unit>::kSpace) || full) {
      const char16_t c = advance_.unicode(chars_[i]);
      if (c == u'\n') {
        if (!newRow(i + 1)) break;
        continue;
      }
      // A surrogate pair is measured at its first half and never split.
      if (QChar::isLowSurrogate(c) && i > rowStart) continue;
      if (full && !newRow(i)) break;
      if (isBlank(c)) {
        // Blanks after a word hang past the edge, and the row may break
        // after them; a row of blanks alone breaks at the edge like a word.
        const auto advanceAt = [&](int at) {
          return c == u'\t' ? tabStop_ - at % tabStop_ : spaceWidth_;
        };
        if (!ink && i > rowStart && x + advanceAt(x) > width_ && !newRow(i)) break;
        x += advanceAt(x);
        breakAt = i + 1;
        xAtBreak = x;
        continue;
      }
      if (QChar::isSurrogate(c)) {
        const QChar pair[2] = {QChar(c),
                               QChar(i + 1 < n_ ? advance_.unicode(chars_[i + 1]) : u'\0')};
        w = advance_.of(QChar::isHighSurrogate(c) && i + 1 < n_ ? QString(pair, 2)
                                                                : QString(pair, 1));
      }
    }
    if (x + w > width_ && i > rowStart) {
      if (breakAt > rowStart) {
        const int carried = x - xAtBreak;
        if (!newRow(breakAt)) break;
        x = carried;
      }
      if (x + w > width_ && i > rowStart && !newRow(i)) break;
    }
    x += w;
    ink = true;
  }
  reached_ = i;
  rowStart_ = rowStart;
  breakAt_ = breakAt;
  x_ = x;
  xAtBreak_ = xAtBreak;
  ink_ = ink;
  done_ = !more || i >= n_;
  return !done_;
}

template <class Unit>
std::vector<qsizetype> breakRows(const Unit* chars, qsizetype n, int width, const QFont& font,
                                 int tabStop, qsizetype maxRows) {
  std::vector<qsizetype> rows{0};
  if (maxRows == 1) return rows;
  Breaking<Unit>(chars, n, width, font, tabStop).run(rows, n, maxRows);
  return rows;
}

// Every drawn character takes a pixel at least, so two rows of the current
// line's label hold fewer characters than this.
constexpr size_t kLabelHead = 1024;

QString firstRows(const QString& expanded, int width, const QFont& font) {
  const std::vector<qsizetype> rows = rowStarts(expanded, width, font, 1, 3);
  if (rows.size() < 2) return expanded;
  const QChar last = expanded.at(rows[1] - 1);
  if (last != QLatin1Char(' ') && last != QLatin1Char('\n')) return expanded.left(rows[1]);
  return rows.size() > 2 ? expanded.left(rows[2]) : expanded;
}

// The pieces of `text` that each end after a run of `at`.
QStringList piecesAfter(const QString& text, QChar at) {
  QStringList pieces;
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == at && (i + 1 == text.size() || text[i + 1] != at)) {
      pieces << text.mid(from, i + 1 - from);
      from = i + 1;
    }
  if (from < text.size()) pieces << text.mid(from);
  return pieces;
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

class RowBreaker::Impl : public Breaking<char> {
 public:
  using Breaking<char>::Breaking;
};

RowBreaker::RowBreaker(std::string_view cp1251, int width, const QFont& font, int tabStop)
    : impl_(std::make_unique<Impl>(cp1251.data(), qsizetype(cp1251.size()), width, font, tabStop)) {
}

RowBreaker::~RowBreaker() = default;

bool RowBreaker::breakUpTo(qsizetype until, std::vector<qsizetype>& rows) {
  return impl_->run(rows, until, -1);
}

qsizetype RowBreaker::reached() const { return impl_->reached(); }

void RowBreaker::extend(std::string_view cp1251) {
  impl_->extend(cp1251.data(), qsizetype(cp1251.size()));
}

// Linear: the row's width is carried along, never measured again.
QString expandTabs(const QString& text, const QFontMetrics& fm) {
  if (!text.contains(QLatin1Char('\t'))) return text;
  const int stop = qMax(1, 8 * fm.averageCharWidth());
  const int space = qMax(1, fm.horizontalAdvance(QLatin1Char(' ')));
  QString out;
  out.reserve(text.size());
  int x = 0;
  for (QChar ch : text) {
    if (ch != QLatin1Char('\t')) {
      out += ch;
      x += fm.horizontalAdvance(ch);
      continue;
    }
    const int next = (x / stop + 1) * stop;
    const int spaces = (next - x + space - 1) / space;
    out += QString(spaces, QLatin1Char(' '));
    x += spaces * space;
  }
  return out;
}

QString firstRowsOf(std::string_view line, const QFontMetrics& fm, int width, const QFont& font) {
  return firstRows(expandTabs(toQt(line.substr(0, kLabelHead)), fm), width, font);
}

QString toolTipOf(std::string_view line, const QFontMetrics& labelFm, const QScreen* screen) {
  const QFont font = QToolTip::font();
  const QFontMetrics fm(font);
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const int width = qMax(200, area.width() * 3 / 4);
  const qsizetype maxRows = qMax(1, area.height() / 2 / qMax(1, fm.lineSpacing()));
  // No row holds more characters than it has pixels.
  const size_t head = size_t(width) * size_t(maxRows);
  const bool cutHead = line.size() > head;
  const QString expanded = expandTabs(toQt(line.substr(0, head)), labelFm);
  // Each row leaves room for the "…".
  const int rowWidth = width - fm.horizontalAdvance(QChar(0x2026));
  const std::vector<qsizetype> rows = rowStarts(expanded, rowWidth, font, 1, maxRows + 1);
  const bool cut = cutHead || qsizetype(rows.size()) > maxRows;
  QString tip;
  tip.reserve(expanded.size() + qsizetype(rows.size()) + 1);
  for (size_t r = 0; r < rows.size() && qsizetype(r) < maxRows; ++r) {
    const qsizetype end = r + 1 < rows.size() ? rows[r + 1] : expanded.size();
    QStringView row = QStringView(expanded).mid(rows[r], end - rows[r]);
    if (row.endsWith(QLatin1Char('\n'))) row.chop(1);
    // The blanks a row ends with would only push the "…" or the tooltip's
    // edge out.
    if (cut || r + 1 < rows.size())
      while (row.endsWith(QLatin1Char(' '))) row.chop(1);
    if (r > 0) tip += QLatin1Char('\n');
    tip += row;
  }
  if (cut) tip += QChar(0x2026);
  // A line that looks like markup is shown as it is, not rendered.
  if (Qt::mightBeRichText(tip))
    tip = QStringLiteral("<p style='white-space:pre'>") +
          tip.toHtmlEscaped().replace('\n', "<br>") + QStringLiteral("</p>");
  return tip;
}

// Each row is measured whole, as the label draws it: the text is a
// sentence, not a drill line.
QStringList wrappedRows(const QString& text, int room, const QFontMetrics& fm) {
  const auto chopped = [](QString row) {
    while (row.endsWith(QLatin1Char(' '))) row.chop(1);
    return row;
  };
  const auto fits = [&](const QString& row) { return fm.horizontalAdvance(chopped(row)) <= room; };
  QStringList rows;
  QString row;
  const auto endRow = [&] {
    if (!row.isEmpty()) rows << chopped(row);
    row.clear();
  };
  for (const QString& word : piecesAfter(text, QLatin1Char(' '))) {
    if (fits(row + word)) {
      row += word;
      continue;
    }
    if (fits(word)) {
      endRow();
      row = word;
      continue;
    }
    for (QString part : piecesAfter(word, QLatin1Char('/'))) {
      if (fits(row + part)) {
        row += part;
        continue;
      }
      endRow();
      while (!fits(part)) {
        qsizetype n = part.size() - 1;
        while (n > 1 && !fits(part.left(n))) --n;
        rows << part.left(n);
        part = part.mid(n);
      }
      row = part;
    }
  }
  endRow();
  return rows;
}

}  // namespace brisklet
