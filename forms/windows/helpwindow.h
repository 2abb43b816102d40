// The program's own help window: the help pages, compiled into the program,
// in a text browser, with their contents beside them. Help opens it when the
// desktop has no viewer for the help file.
#pragma once

#include <QUrl>
#include <QWidget>

class QListWidget;
class QPushButton;
class QTextBrowser;
class QToolButton;

namespace brisklet {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of its own, closed with `owner`, and by Esc, Ctrl+W or its
  // close button.
  explicit HelpWindow(QWidget* owner = nullptr);

  // Shows `owner`'s help window, made at the first call, at its first page
  // the first time and raised where it was afterwards.
  static HelpWindow* showFor(QWidget* owner);

  // The pages' own address: qrc:/help/index.html and the rest.
  static QUrl startPage();

  QListWidget* Contents = nullptr;
  QTextBrowser* Page = nullptr;
  QToolButton* Back = nullptr;
  QToolButton* Forward = nullptr;
  QPushButton* Close = nullptr;

 private:
  void follow(const QUrl& link);
  void pageShown(const QUrl& page);
};

}  // namespace brisklet
