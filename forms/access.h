// What keeps the windows readable and reachable whatever the desktop: text
// colours that keep their contrast in any palette, buttons that Enter
// presses, a name label that shortens itself, links and an alert that a
// screen reader can tell apart, and news that it speaks.
#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

class QAbstractButton;

namespace a11y {

// WCAG 2 contrast: the lighter colour's relative luminance plus 0.05 over
// the darker's plus 0.05, from 1 to 21.
double contrast(const QColor& a, const QColor& b);

// The least contrast any text keeps with what it is drawn on.
inline constexpr double kReadable = 4.5;

// The least contrast a focus frame keeps with the colours next to it.
inline constexpr double kVisible = 3.0;

// `wanted` where it reads on `background`; otherwise the same hue made
// lighter (on a dark background) or darker until it does, and at worst the
// black or white that reads best.
QColor readableOn(const QColor& wanted, const QColor& background);

// `wanted` where it keeps `least` contrast with each of the colours
// `around` it; otherwise the same hue made lighter or darker until it does,
// and at worst the black or white that stands out best.
QColor visibleOn(const QColor& wanted, const QList<QColor>& around, double least = kVisible);

// The label's text colour as the layout gives it, adjusted to the label's
// background in the current palette. Where it must be adjusted and the
// palette's own colour for `role` reads better, that colour instead: a
// high-contrast theme's link or highlight colour is chosen for reading. A
// link label takes the link colour's role unless told otherwise. Called
// again when the palette changes.
void keepReadable(QWidget* label, QPalette::ColorRole role = QPalette::NoRole);

// Enter and Return press the button while it has the focus, as Space does,
// instead of reaching the window's default button.
void pressOnEnter(QAbstractButton* button);

// Marks the alert label's text as news with the alert event, which bridges
// other than Qt's AT-SPI one pass on. Orca hears the text from announce()
// below.
void announce(QLabel* label);

// Tests only: also called with every label announced; an empty function
// stops that. (Qt passes accessibility events on only while a screen reader
// listens.)
void setAnnounceObserver(std::function<void(QLabel*)> observer);

// Has a screen reader speak `text` now, from `window`. Orca speaks a
// notification when it is shown, and reads its name at that moment; Qt's
// AT-SPI bridge passes on that showing, while it sends the object instead of
// the new text with a name or description change, which Orca cannot speak.
// So the text is the name of a notification in the window that is shown and
// hidden again at once: never drawn, never in the way, and holding the text
// until the next one.
void announce(QWidget* window, const QString& text);

// Tests only: also called with every text announced; an empty function
// stops that.
void setAnnouncementObserver(std::function<void(QWidget* window, const QString& text)> observer);

}  // namespace a11y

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

}  // namespace brisklet
