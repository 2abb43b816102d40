// The About box: the program's name and version, the makers' credit line, and
// links to the web site and to the support address.
#pragma once

#include <QUrl>

#include "forms/windows/dialogbase.h"
#include "ui_frmAbout.h"

class QKeyEvent;
namespace brisklet {
class LinkLabel;
}

// The program's contacts, in this one place. The program has no site of its
// own yet, so both live under a domain reserved for examples.
namespace contacts {
inline constexpr char kWebSite[] = "https://www.example.org/brisklet/";
inline constexpr char kSupportMail[] = "support@example.org";
}  // namespace contacts

// The controls of the stored layout are the public fields of Ui::TfAbout.
class TfAbout : public brisklet::DialogBase, public Ui::TfAbout {
  Q_OBJECT

 public:
  // Centred on `mainWindow` the first time it is shown.
  explicit TfAbout(QWidget* mainWindow);
  ~TfAbout() override;

  // What the two links hand to the desktop.
  static QUrl webSiteUrl();
  static QUrl supportMailUrl();

 public slots:
  void btnOkClick();
  void lblUrlGoClick();
  void lblTechSuppGoClick();

 protected:
  void beforeShowing() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormCreate();
  void paintBanner();
  // Where the focused link's frame is drawn, in grpContacts.
  static QRect focusFrame(const brisklet::LinkLabel* link);
  void paintFocusFrame();
};

// The program's About box, created at start-up after the settings dialog.
extern TfAbout* fAbout;
