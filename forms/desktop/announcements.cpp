// Announcements: the alert event for the run's result, and the notification
// shown and hidden at once that has a screen reader speak a step's news.
#include "forms/desktop/announcements.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QWidget>
#include <utility>

namespace a11y {

namespace {

// The notification that announce() shows and hides: a child of the window
// with no size, no focus and no mouse, hidden but for the moment it tells.
class Notice : public QWidget {
 public:
  explicit Notice(QWidget* window) : QWidget(window) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
  }
};

class NoticeAccessible : public QAccessibleWidget {
 public:
  explicit NoticeAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* notice = dynamic_cast<Notice*>(object);
  return notice ? new NoticeAccessible(notice) : nullptr;
}

void installFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

std::function<void(QLabel*)>& announceObserver() {
  static std::function<void(QLabel*)> observer;
  return observer;
}

std::function<void(QWidget*, const QString&)>& announcementObserver() {
  static std::function<void(QWidget*, const QString&)> observer;
  return observer;
}

}  // namespace

void announce(QLabel* label) {
  QAccessibleEvent alert(label, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  if (announceObserver()) announceObserver()(label);
}

void setAnnounceObserver(std::function<void(QLabel*)> observer) {
  announceObserver() = std::move(observer);
}

void announce(QWidget* window, const QString& text) {
  if (!window || text.isEmpty()) return;
  if (announcementObserver()) announcementObserver()(window, text);
  Notice* notice = nullptr;
  for (QObject* child : window->children())
    if ((notice = dynamic_cast<Notice*>(child))) break;
  if (!notice) {
    installFactory();
    notice = new Notice(window);
  }
  // The name change drops the old text from the screen reader's cache; the
  // showing has it read.
  notice->setAccessibleName(text);
  notice->show();
  notice->hide();
}

void setAnnouncementObserver(std::function<void(QWidget*, const QString&)> observer) {
  announcementObserver() = std::move(observer);
}

}  // namespace a11y
