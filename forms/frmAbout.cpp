#include "forms/frmAbout.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

#include "forms/access.h"
#include "forms/desktop.h"
#include "forms/msgbox.h"
#include "forms/svgicon.h"

TfAbout* fAbout = nullptr;

TfAbout::TfAbout(QWidget* mainWindow) : TDialogBase(mainWindow) {
  // The layout names Liberation Sans, the installed stand-in for the
  // Windows font the dialog was drawn for ("MS Sans Serif" 8 pt). It gives
  // the links their blue and the banner's texts their black.
  setupUi(this);
  setDialogBorder(QSize(242, 150));

  // The name and version as the application's title gives them.
  if (!brisklet::applicationTitle().isEmpty()) lblBrisklet->setText(brisklet::applicationTitle());
  lblUrlGo->setText(webSiteUrl().host());
  lblUrlGo->setUrl(webSiteUrl());
  lblTechSuppGo->setText(QString::fromLatin1(contacts::kSupportMail));
  lblTechSuppGo->setUrl(supportMailUrl());
  // The blue of the links where it reads on the window's colour.
  a11y::keepReadable(lblUrlGo);
  a11y::keepReadable(lblTechSuppGo);

  imgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The box's only control that takes the focus.
  btnOk->setFocus();

  connect(btnOk, &QPushButton::clicked, this, &TfAbout::btnOkClick);
  connect(lblUrlGo, &TLinkLabel::clicked, this, &TfAbout::lblUrlGoClick);
  connect(lblTechSuppGo, &TLinkLabel::clicked, this, &TfAbout::lblTechSuppGoClick);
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
  // The white banner behind the title, the credit line and the logo, white
  // in every palette: its texts are black.
  QPixmap banner(imgBg->size());
  banner.fill(Qt::white);
  imgBg->setPixmap(banner);
  imgBg->lower();
}

void TfAbout::beforeShowing() {
  // The logo and the labels' sizes wait for the first showing: the box's
  // bold and underlined fonts are loaded then, not at start-up.
  if (!imgLogo->pixmap().isNull()) return;
  imgLogo->setPixmap(brisklet::svgIcon(":/icons/brisklet.svg").pixmap(32, 32));
  // Labels size themselves to their text.
  for (QLabel* l : findChildren<QLabel*>())
    if (l != imgBg && l != imgLogo) l->adjustSize();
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

void TfAbout::btnOkClick() { accept(); }

void TfAbout::lblUrlGoClick() { desktop::openUrl(webSiteUrl(), this); }

void TfAbout::lblTechSuppGoClick() { desktop::openUrl(supportMailUrl(), this); }
