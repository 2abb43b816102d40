// The program's own labels: a file name that shortens itself to its room,
// the run's result that a screen reader hears as an alert, a link, and a
// line of text that Tab reaches and that shows the focus.
#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <optional>

namespace brisklet {

// A label for a file name: a text too wide for its room is drawn shortened
// with "…", and the whole text is its tooltip. text() stays the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);
  // Sized to the text, but never wider than `maxWidth`.
  void fitWidth(int maxWidth);
  bool isElided() const;
  // The whole text's width in the label's font. Measured once for each text
  // and font: the window sizes, arranges and paints the label with it, and
  // a long file name takes a while to lay out.
  int textWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable QString measuredText_;
  mutable std::optional<QFontMetrics> measuredIn_;
  mutable int measuredWidth_ = 0;
};

// A label that a screen reader announces as an alert: the result of a run.
// Its accessible name, when set, is what is told.
class AlertLabel : public QLabel {
  Q_OBJECT

 public:
  explicit AlertLabel(QWidget* parent = nullptr);
};

// A clickable link: blue and underlined by the layout, clicked by a left
// button release over it, and told to a screen reader as a link whose press
// action opens it.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);
  // The address it opens, which a screen reader gives as its description.
  void setUrl(const QUrl& url);
  QUrl url() const { return url_; }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QUrl url_;
};

// A line of text that Tab reaches, so that a screen reader reads it and
// its text can be selected and copied from the keyboard. While it has the
// focus a frame runs round it in its text colour, kept 3:1 at least from
// the window's (the text cursor alone, one pixel wide, does not show
// where the focus is).
class FocusLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FocusLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The frame's width, inside the label's edge; the text keeps clear of it.
  static constexpr int kFrameWidth = 2;
};

}  // namespace brisklet
