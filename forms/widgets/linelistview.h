// A read-only view of a long text that lays out and paints only the rows it
// shows: the box of the line list, which may hold millions of lines or a
// run of megabytes without a space.
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drill/textparts.h"

class QTimer;

namespace brisklet {

class RowBreaker;

class LineListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LineListView(QWidget* parent = nullptr);
  ~LineListView() override;

  // The text is Windows-1251 bytes, lines separated by '\n'. It is kept as
  // it is and converted row by row as the rows are drawn: a list of
  // millions of lines would take twice its size again as Qt's text.
  void setText(std::string cp1251);
  // The same for a text written a part at a time: the first rows show as
  // soon as their part is written, and the rest is written and broken into
  // rows between events, each turn of the event loop a bounded part, or at
  // once where all of it is wanted (the whole text, the row count, a key).
  void setText(std::unique_ptr<drill::TextParts> cp1251);
  QString text() const;
  QString selectedText() const;
  qsizetype rowCount() const;
  // Whether text or rows are still left to write or break between events.
  bool rowsPending() const { return breaker_ != nullptr || parts_ != nullptr; }
  bool textPending() const { return parts_ != nullptr; }
  // Row `row` as shown, without its line break.
  QString row(qsizetype row) const;

 public slots:
  void selectAll();
  void copy() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int rowHeight() const;
  int tabStop() const;
  int textWidth() const;
  void relayout();
  // The rows of a long text are broken a part at a time, the first ones
  // before the box is first drawn, the others between events, and any at
  // once where they are wanted: rowsUpTo breaks at least `count` rows (or
  // all there are), allRows all of them.
  void rowsUpTo(qsizetype count) const;
  void allRows() const;
  void allText() const;
  void copyWhenWritten() const;
  void writePart(size_t bytes) const;
  void breakStep(qsizetype part) const;
  void breakMore();
  void updateScrollBar();
  qsizetype pageRows() const;
  qsizetype topRow() const;
  qsizetype rowOf(qsizetype pos) const;
  qsizetype posAt(const QPoint& p) const;

  std::string_view rowBytes(qsizetype row) const;
  std::string_view bytes() const { return {text_, size_t(size_)}; }

  // The text: `whole_`'s, or written in parts into `written_`.
  std::string whole_;
  std::unique_ptr<char[]> written_;
  mutable std::unique_ptr<drill::TextParts> parts_;  // while parts are left to write
  const char* text_ = "";
  mutable qsizetype size_ = 0;
  size_t bound_ = 0;  // the size the whole text will have at most
  mutable std::vector<qsizetype> rows_{0};
  mutable std::unique_ptr<RowBreaker> breaker_;  // while rows are left to break
  QTimer* breakTimer_;
  QElapsedTimer barShown_;  // since the scroll bar last followed the parts
  int laidOutWidth_ = -1;
  // The selection, as text positions; the cursor follows the parts
  // written while the selection reaches their end.
  qsizetype anchor_ = 0;
  mutable qsizetype cursor_ = 0;
  bool selectedToEnd_ = false;       // the selection grows with the parts written
  mutable qsizetype copyFrom_ = -1;  // a copy to the end, made once the parts are written
  bool toEnd_ = false;               // End waits for the last rows
  mutable bool behind_ = false;      // the rows shown stand in for rows not broken yet
};

}  // namespace brisklet
