// The settings dialog: the time limit in minutes and seconds, and the name of
// the lines file. It edits the main window's own drill settings.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "drill/drillsettings.h"
#include "forms/windows/dialogbase.h"
#include "forms/windows/loadprogress.h"
#include "settings/folders.h"
#include "ui_frmSettings.h"

class QCloseEvent;
class QFileDialog;
class QKeyEvent;
class QLineEdit;

// The controls of the stored layout are the public fields of Ui::TfSettings.
// The dialog keeps no settings of its own: its controls are the working copy,
// filled from the main window at every showing and stored back by OK.
class TfSettings : public brisklet::DialogBase, public Ui::TfSettings {
  Q_OBJECT

 public:
  // `mainSettings` are the main window's drill settings, which OK writes;
  // the dialog is centred on `mainWindow` the first time it is shown. The
  // open dialog starts in the folders' openFolder, made when missing, and a
  // file chosen outside the user's lines folder is offered a copy into it,
  // which OK makes.
  TfSettings(drill::DrillSettings& mainSettings, QWidget* mainWindow,
             const settings::Folders& folders);
  ~TfSettings() override;

  // The open dialog of the "Загрузить..." button, kept for the program's
  // whole run like the dialog itself. It is made at the first click: Qt's
  // file dialog takes longer to build than the rest of the start-up windows.
  QFileDialog* OpenDialog = nullptr;

  // Runs OK's copy into the lines folder off this thread, with the load's
  // progress box past half a second.
  brisklet::LoadRunner* copies() { return &copies_; }

 public slots:
  void sbSettingsClick();
  void bbOKClick();
  void bbCancelClick();

 protected:
  void beforeShowing() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Closing the dialog while it copies stops the copy; the dialog stays.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A copy into the lines folder that the user agreed to, made only by OK,
  // so that Cancel leaves the folder as it was.
  struct AgreedCopy {
    std::string from, to;
    QString name;
    bool replaces = false;  // replacing a different file there was agreed to
    QString before;         // the name shown before: what a failed copy goes back to
  };

  void FormShow();
  QFileDialog* openDialog();
  // Runs the open dialog; afterwards this dialog is the active window again
  // and the control that had the focus has it back.
  int runOpenDialog();
  // Shows the lines file's name, shortened if it does not fit its room.
  void showWordsFile(const QString& name);
  // True when Start will read the chosen file `path` by its `name`: it is in
  // the lines folder, or the user agrees to a copy there, which `copy` then
  // holds for OK to make. A file that does not exist is taken by its name
  // alone.
  bool takeIntoLinesFolder(const QString& path, const QString& name,
                           std::optional<AgreedCopy>& copy);
  // Makes the copy agreed to, if any, before OK stores the choice. False,
  // with the old choice shown again, when it fails, is stopped, or the user
  // declines to replace a file that came into the lines folder meanwhile.
  bool copyChosenFile();
  // Whether `from` and `to` hold the same bytes, compared off this thread
  // like the copy, with its box past half a second; nullopt when the user
  // stopped the comparison.
  std::optional<bool> compareAnswering(const std::string& from, const std::string& to,
                                       const QString& name);
  // A question with the buttons «Да» and «Нет»; true for «Да».
  bool ask(const QString& text, bool yesByDefault);
  // In a system install the hint names the user's lines folder; it wraps
  // within the dialog, which grows by the rows it adds.
  void fitHint();
  // The lines folder as the user knows it: "~/" for the home folder.
  QString shownLinesFolder() const;
  // True when the key is discarded: the minutes and seconds boxes take
  // digits and Backspace only.
  bool eMinKeyPress(QKeyEvent* key);
  // The value of a minutes or seconds box, over 59 shown and taken as 59.
  // False, with a beep and the box selected, when the box does not hold a
  // number of 0 or more.
  bool takeLimit(QLineEdit* box, uint32_t& value);

  drill::DrillSettings& main_;
  settings::Folders folders_;
  std::optional<AgreedCopy> copy_;
  QString lastChosen_;           // the full path chosen last in the open dialog
  QPointer<QWidget> lastFocus_;  // the control that had the focus then
  bool labelsFitted_ = false;
  brisklet::LoadRunner copies_{this};
  // The removal of what killed copies left in the lines folder, at each
  // showing: a file of gigabytes takes the system most of a second to
  // remove, so it goes on a thread of its own (waited for at the end).
  std::future<void> tidying_;
};

// The program's settings dialog, created at start-up after the main window.
extern TfSettings* fSettings;
