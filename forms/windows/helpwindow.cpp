// The program's own help window: the contents beside the page, its buttons
// and keys, and links out of the help handed to the desktop.
#include "forms/windows/helpwindow.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/desktop/contrast.h"
#include "forms/desktop/desktop.h"
#include "forms/widgets/pressonenter.h"
#include "forms/windows/msgbox.h"

namespace brisklet {

namespace {

const QString kFolder = QStringLiteral("qrc:/help/");

// The contents are those of the compiled help file: the entries of toc.hhc,
// each a name and the page it opens.
void fillContents(QListWidget* list) {
  QFile toc(QStringLiteral(":/help/toc.hhc"));
  if (!toc.open(QIODevice::ReadOnly)) return;
  static const QRegularExpression entry(
      QStringLiteral("<param name=\"Name\" value=\"([^\"]*)\">\\s*"
                     "<param name=\"Local\" value=\"([^\"]*)\">"),
      QRegularExpression::CaseInsensitiveOption);
  const QString text = QString::fromUtf8(toc.readAll());
  for (auto it = entry.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    auto* item = new QListWidgetItem(m.captured(1), list);
    item->setData(Qt::UserRole, QUrl(kFolder + m.captured(2)));
  }
}

}  // namespace

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle(QString::fromUtf8("Справка — ") + applicationTitle());
  resize(760, 520);

  Back = new QToolButton(this);
  Back->setObjectName("Back");
  Back->setText(QString::fromUtf8("Назад"));
  Forward = new QToolButton(this);
  Forward->setObjectName("Forward");
  Forward->setText(QString::fromUtf8("Вперёд"));
  Back->setEnabled(false);
  Forward->setEnabled(false);
  Close = new QPushButton(QString::fromUtf8("Закрыть"), this);
  Close->setObjectName("Close");
  a11y::pressOnEnter(Close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Back);
  buttons->addWidget(Forward);
  buttons->addStretch();
  buttons->addWidget(Close);
  // Closed from the keyboard wherever the focus is in it.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);

  Contents = new QListWidget(this);
  Contents->setObjectName("Contents");
  Contents->setAccessibleName(QString::fromUtf8("Содержание"));
  fillContents(Contents);
  Page = new QTextBrowser(this);
  Page->setObjectName("Page");
  Page->setAccessibleName(QString::fromUtf8("Страница справки"));
  // Links are followed here: pages in the browser, other addresses by the
  // desktop.
  Page->setOpenLinks(false);
  // The links' blue, where it reads on the page's background: the pages
  // give links no colour of their own, and the text browser would take the
  // palette's blue as it is.
  const QPalette palette = Page->palette();
  const QColor link =
      a11y::readableOn(palette.color(QPalette::Link), palette.color(QPalette::Base));
  Page->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(link.name()));
  auto* split = new QSplitter(this);
  split->addWidget(Contents);
  split->addWidget(Page);
  split->setStretchFactor(1, 1);
  split->setSizes({250, 510});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(split, 1);

  connect(Close, &QPushButton::clicked, this, &QWidget::close);
  connect(Back, &QToolButton::clicked, Page, &QTextBrowser::backward);
  connect(Forward, &QToolButton::clicked, Page, &QTextBrowser::forward);
  connect(Page, &QTextBrowser::backwardAvailable, Back, &QToolButton::setEnabled);
  connect(Page, &QTextBrowser::forwardAvailable, Forward, &QToolButton::setEnabled);
  connect(Page, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
  connect(Page, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);
  connect(Contents, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { follow(item->data(Qt::UserRole).toUrl()); });
  connect(Contents, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { follow(item->data(Qt::UserRole).toUrl()); });

  Page->setSource(startPage());
}

QUrl HelpWindow::startPage() { return QUrl(kFolder + QStringLiteral("index.html")); }

HelpWindow* HelpWindow::showFor(QWidget* owner) {
  HelpWindow* w =
      owner ? owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  if (!w) w = new HelpWindow(owner);
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

void HelpWindow::follow(const QUrl& link) {
  const QUrl target = Page->source().resolved(link);
  if (target.scheme() == QLatin1String("qrc")) {
    if (target != Page->source()) Page->setSource(target);
  } else {
    desktop::openUrl(target, this);
  }
}

void HelpWindow::pageShown(const QUrl& page) {
  for (int i = 0; i < Contents->count(); ++i) {
    QListWidgetItem* item = Contents->item(i);
    if (item->data(Qt::UserRole).toUrl().path() == page.path()) {
      Contents->setCurrentItem(item);
      return;
    }
  }
  Contents->clearSelection();
}

}  // namespace brisklet
