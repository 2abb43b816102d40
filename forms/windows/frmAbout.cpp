// The About box: its banner, the links and their focus frame, and the keys
// that open them.
#include "forms/windows/frmAbout.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "forms/desktop/contrast.h"
#include "forms/desktop/desktop.h"
#include "forms/desktop/svgicon.h"
#include "forms/widgets/labels.h"
#include "forms/windows/msgbox.h"

TfAbout* fAbout = nullptr;

namespace {

// The width of the focused link's frame, drawn just outside the label.
constexpr int kFocusWidth = 2;

}  // namespace

TfAbout::TfAbout(QWidget* mainWindow) : brisklet::DialogBase(mainWindow) {
  // The layout names Liberation Sans, the installed stand-in for the
  // Windows font the dialog was drawn for ("MS Sans Serif" 8 pt). It gives
  // the links their blue and the banner's texts their black, as a light
  // desktop shows them.
  setupUi(this);
  setDialogBorder(QSize(242, 150));

  // The name and version as the application's title gives them.
  if (!brisklet::applicationTitle().isEmpty()) lblBrisklet->setText(brisklet::applicationTitle());
  // The links' texts come at the first showing: a label that takes the
  // focus lays its text out in a text document, which start-up need not pay
  // for a box nobody sees yet.
  lblUrlGo->setUrl(webSiteUrl());
  lblTechSuppGo->setUrl(supportMailUrl());
  // The blue of the links where it reads on the window's colour.
  a11y::keepReadable(lblUrlGo, QPalette::Link);
  a11y::keepReadable(lblTechSuppGo, QPalette::Link);

  imgLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Tab reaches the links (in the layout's tab order, before OK); Enter and
  // Space open the focused one, whose frame the contacts' group box draws
  // around it.
  for (brisklet::LinkLabel* link : {lblUrlGo, lblTechSuppGo}) link->installEventFilter(this);
  grpContacts->installEventFilter(this);

  connect(btnOk, &QPushButton::clicked, this, &TfAbout::btnOkClick);
  connect(lblUrlGo, &brisklet::LinkLabel::clicked, this, &TfAbout::lblUrlGoClick);
  connect(lblTechSuppGo, &brisklet::LinkLabel::clicked, this, &TfAbout::lblTechSuppGoClick);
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
  paintBanner();
  imgBg->lower();
}

// The banner behind the title, the credit line and the logo: white with
// black texts, unless the window's colour is dark. Then a white band would
// glare out of the desktop: it takes the palette's colour for text fields,
// and its texts the colour for text on them.
void TfAbout::paintBanner() {
  const QColor window = palette().color(QPalette::Window);
  const bool dark = a11y::contrast(window, Qt::white) > a11y::contrast(window, Qt::black);
  const QColor band = dark ? palette().color(QPalette::Base) : QColor(Qt::white);
  const QColor text =
      dark ? a11y::readableOn(palette().color(QPalette::Text), band) : QColor(Qt::black);
  QPixmap banner(imgBg->size());
  banner.fill(band);
  imgBg->setPixmap(banner);
  for (QLabel* label : {lblBrisklet, lblAuthor}) {
    QPalette p = label->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, text);
    p.setColor(QPalette::Inactive, QPalette::WindowText, text);
    label->setPalette(p);
  }
}

void TfAbout::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) paintBanner();
  brisklet::DialogBase::changeEvent(event);
}

void TfAbout::beforeShowing() {
  // OK has the focus whenever the box is shown, wherever Tab left it.
  btnOk->setFocus();
  // The logo and the labels' sizes wait for the first showing: the box's
  // bold and underlined fonts are loaded then, not at start-up.
  if (!imgLogo->pixmap().isNull()) return;
  lblUrlGo->setText(webSiteUrl().host());
  lblTechSuppGo->setText(QString::fromLatin1(contacts::kSupportMail));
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

bool TfAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grpContacts && event->type() == QEvent::Paint) {
    // The group box first, then the frame over it; the label, drawn after
    // its parent, leaves it alone, as the frame runs outside the label.
    static_cast<QObject*>(grpContacts)->event(event);
    paintFocusFrame();
    return true;
  }
  auto* link = qobject_cast<brisklet::LinkLabel*>(watched);
  if (!link) return brisklet::DialogBase::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    grpContacts->update(focusFrame(link));
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool opens =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      // Held down, the key opens the link once.
      if (!key->isAutoRepeat()) emit link->clicked();
      return true;  // not OK's, as the window's default button
    }
  }
  return brisklet::DialogBase::eventFilter(watched, event);
}

QRect TfAbout::focusFrame(const brisklet::LinkLabel* link) {
  return link->geometry().adjusted(-kFocusWidth, -kFocusWidth, kFocusWidth, kFocusWidth);
}

void TfAbout::paintFocusFrame() {
  for (brisklet::LinkLabel* link : {lblUrlGo, lblTechSuppGo}) {
    if (!link->hasFocus()) continue;
    // In the link's own colour, which keeps its contrast with the window's.
    const QColor colour = link->palette().color(QPalette::WindowText);
    const QRect r = focusFrame(link);
    QPainter p(grpContacts);
    p.fillRect(r.left(), r.top(), r.width(), kFocusWidth, colour);
    p.fillRect(r.left(), r.bottom() - kFocusWidth + 1, r.width(), kFocusWidth, colour);
    p.fillRect(r.left(), r.top(), kFocusWidth, r.height(), colour);
    p.fillRect(r.right() - kFocusWidth + 1, r.top(), kFocusWidth, r.height(), colour);
  }
}

void TfAbout::btnOkClick() { accept(); }

void TfAbout::lblUrlGoClick() { desktop::openUrl(webSiteUrl(), this); }

void TfAbout::lblTechSuppGoClick() { desktop::openUrl(supportMailUrl(), this); }
