// How the program breaks text into rows of pixels: a line of drill text for
// the current line's label, its tooltip and the line list's box, each on a
// bounded part of the line or in one linear pass, so that a line of
// megabytes costs no more than the rows it gives; and a dialog's short text,
// the settings' hint.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <string_view>
#include <vector>

class QFontMetrics;
class QScreen;

namespace brisklet {

// Where the rows of `text` start when it is broken at `width` pixels: after
// a '\n'; else after the last blank (space or tab) that leaves the row's
// other characters within the width, blanks hanging past the edge; else, in
// a run without one, before the character that would outgrow it. A tab
// reaches the next multiple of `tabStop` pixels from the row's start; no row
// holds more characters than `width`. The first row starts at 0. Stops once
// `maxRows` rows have begun. Linear in the length of the text it breaks.
std::vector<qsizetype> rowStarts(QStringView text, int width, const QFont& font, int tabStop,
                                 qsizetype maxRows = -1);
// The same for Windows-1251 text.
std::vector<qsizetype> rowStarts(std::string_view cp1251, int width, const QFont& font, int tabStop,
                                 qsizetype maxRows = -1);

// The rows of a Windows-1251 text broken a part at a time, the same as
// rowStarts gives at once (with no limit of rows): a view shows the first
// rows of megabytes while the rest are broken between events. The text
// must outlive it; it may grow while the rows are broken (see extend).
class RowBreaker {
 public:
  RowBreaker(std::string_view cp1251, int width, const QFont& font, int tabStop);
  ~RowBreaker();
  // Breaks the text on up to position `until`, appending the rows begun
  // to `rows`, which holds those begun so far ({0} at first). False once
  // the whole text is broken.
  bool breakUpTo(qsizetype until, std::vector<qsizetype>& rows);
  // Where the text is broken up to.
  qsizetype reached() const;
  // The same text, grown at its end: it is broken on from where it was.
  void extend(std::string_view cp1251);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// `text` with each tab drawn as blank space up to the next tab stop, one
// every eight average character widths from the start of the row.
QString expandTabs(const QString& text, const QFontMetrics& fm);

// What the current line's label shows of the Windows-1251 `line`: its first
// two rows at most at `width` pixels (the label breaks them itself, between
// words), or just the first where a run without a space fills the row,
// taken from a bounded head of the line.
QString firstRowsOf(std::string_view line, const QFontMetrics& fm, int width, const QFont& font);

// The current line's tooltip: `line` broken into rows three quarters of the
// screen wide, at most half the screen high, with "…" where it is cut (a
// line of megabytes would otherwise take seconds to lay out and cover the
// screen). A line that looks like markup is shown as it is.
QString toolTipOf(std::string_view line, const QFontMetrics& labelFm, const QScreen* screen);

// Rows of a dialog's short text, such as a hint naming a folder, no wider
// than `room` pixels: broken after a space; a word too wide for a row of
// its own after a '/' as well, and where that does not do, before the
// character that would outgrow the row. The spaces a row ends with are
// dropped.
QStringList wrappedRows(const QString& text, int room, const QFontMetrics& fm);

}  // namespace brisklet
