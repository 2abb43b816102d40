#include "forms/frmAbout.h"

#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "forms/desktop.h"
#include "forms/msgbox.h"
#include "forms/svgicon.h"

TfAbout* fAbout = nullptr;

TfAbout::TfAbout(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
  setupUi(this);
  // The layout names Liberation Sans, the installed stand-in for the
  // Windows font the dialog was drawn for ("MS Sans Serif" 8 pt).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(242, 150);

  // The name and version as the application's title gives them.
  if (!brisklet::applicationTitle().isEmpty()) lblBrisklet->setText(brisklet::applicationTitle());
  lblUrlGo->setText(webSiteUrl().host());
  lblTechSuppGo->setText(QString::fromLatin1(contacts::kSupportMail));
  for (QLabel* link : {lblUrlGo, lblTechSuppGo}) {
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    link->setPalette(blue);
    link->installEventFilter(this);
  }

  imgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The box's only control that takes the focus.
  btnOk->setFocus();

  connect(btnOk, &QPushButton::clicked, this, &TfAbout::btnOkClick);
  FormCreate();
}

TfAbout::~TfAbout() {
  if (fAbout == this) fAbout = nullptr;
}

QUrl TfAbout::webSiteUrl() { return QUrl(QString::fromLatin1(contacts::kWebSite)); }

QUrl TfAbout::supportMailUrl() {
  return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(contacts::kSupportMail) +
              QStringLiteral("?subject=Brisklet"));
}

void TfAbout::FormCreate() {
  // The white banner behind the title, the credit line and the logo.
  QPixmap banner(imgBg->size());
  banner.fill(Qt::white);
  imgBg->setPixmap(banner);
  imgBg->lower();
}

void TfAbout::setVisible(bool visible) {
  if (visible && !isVisible()) {
    // Over the main window the first time, afterwards where it last closed.
    place_.place(*this, mainWindow_);
    // The logo and the labels' sizes wait for the first showing: the box's
    // bold and underlined fonts are loaded then, not at start-up.
    if (imgLogo->pixmap().isNull()) {
      imgLogo->setPixmap(brisklet::svgIcon(":/icons/brisklet.svg").pixmap(32, 32));
      // Labels size themselves to their text.
      for (QLabel* l : findChildren<QLabel*>())
        if (l != imgBg && l != imgLogo) l->adjustSize();
    }
  }
  QDialog::setVisible(visible);
}

void TfAbout::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) {
    place_.remember(*this);
  }
  QDialog::hideEvent(event);
}

void TfAbout::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Esc does nothing; the title-bar button
  // still closes the box.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfAbout::eventFilter(QObject* watched, QEvent* event) {
  // A link is clicked when the left button is released over it.
  if ((watched == lblUrlGo || watched == lblTechSuppGo) &&
      event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* link = static_cast<QLabel*>(watched);
    if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
      if (link == lblUrlGo)
        lblUrlGoClick();
      else
        lblTechSuppGoClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfAbout::btnOkClick() { accept(); }

void TfAbout::lblUrlGoClick() { desktop::openUrl(webSiteUrl()); }

void TfAbout::lblTechSuppGoClick() { desktop::openUrl(supportMailUrl()); }
