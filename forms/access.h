// What keeps the windows readable and reachable whatever the desktop: text
// colours that keep their contrast in any palette, buttons that Enter
// presses, a name label that shortens itself, links and an alert that a
// screen reader can tell apart.
#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QUrl>
#include <functional>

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

// Tells a screen reader that the alert label's text is news. Qt's AT-SPI
// bridge passes on only the label's showing (an alert becoming visible,
// which Orca speaks, reading the name it has by then); other bridges pass on
// the alert event sent here.
void announce(QLabel* label);

// Tests only: also called with every label announced; an empty function
// stops that. (Qt passes accessibility events on only while a screen reader
// listens.)
void setAnnounceObserver(std::function<void(QLabel*)> observer);

}  // namespace a11y

// A label for a file name: a text too wide for its room is drawn shortened
// with "…", and the whole text is its tooltip. text() stays the whole text.
class TElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  // Sized to the text, but never wider than `maxWidth`.
  void fitWidth(int maxWidth);
  bool isElided() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A label that a screen reader announces as an alert: the result of a run.
// Its accessible name, when set, is what is told.
class TAlertLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TAlertLabel(QWidget* parent = nullptr);
};

// A clickable link: blue and underlined by the layout, clicked by a left
// button release over it, and told to a screen reader as a link whose press
// action opens it.
class TLinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TLinkLabel(QWidget* parent = nullptr);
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
