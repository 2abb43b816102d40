// News that a screen reader speaks: the result of a run as an alert, and
// the text of each step of a run as a notification.
#pragma once

#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace a11y {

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
