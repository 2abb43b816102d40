// A read-only view of a long text that lays out and paints only the rows it
// shows: the box of the line list, which may hold millions of lines or a
// run of megabytes without a space.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

namespace brisklet {

class LineListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LineListView(QWidget* parent = nullptr);

  // The text is Windows-1251 bytes, lines separated by '\n'. It is kept as
  // it is and converted row by row as the rows are drawn: a list of
  // millions of lines would take twice its size again as Qt's text.
  void setText(std::string cp1251);
  QString text() const;
  QString selectedText() const;
  qsizetype rowCount() const { return qsizetype(rows_.size()); }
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
  void updateScrollBar();
  qsizetype rowOf(qsizetype pos) const;
  qsizetype posAt(const QPoint& p) const;

  std::string_view rowBytes(qsizetype row) const;

  std::string text_;
  std::vector<qsizetype> rows_{0};
  int laidOutWidth_ = -1;
  qsizetype anchor_ = 0, cursor_ = 0;  // the selection, as text positions
};

}  // namespace brisklet
