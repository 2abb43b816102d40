#include "forms/frmSettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <optional>

#include "app/folders.h"
#include "forms/access.h"
#include "forms/desktop.h"
#include "forms/qttext.h"
#include "forms/svgicon.h"
#include "settings/settingsfile.h"

TfSettings* fSettings = nullptr;

using brisklet::fromQt;
using brisklet::toQt;

TfSettings::TfSettings(drill::DrillSettings& mainSettings, QWidget* mainWindow)
    : TfSettings(mainSettings, mainWindow,
                 QFile::encodeName(QCoreApplication::applicationDirPath() + '/').toStdString()) {}

TfSettings::TfSettings(drill::DrillSettings& mainSettings, QWidget* mainWindow,
                       std::string openFolder)
    : TDialogBase(mainWindow), main_(mainSettings), openFolder_(std::move(openFolder)) {
  setupUi(this);
  // The layout names Liberation Sans, the installed stand-in for the
  // Windows font the dialog was drawn for ("MS Sans Serif" 8 pt).
  sbSettings->setIcon(brisklet::svgIcon(":/dialogs/open.svg"));
  a11y::pressOnEnter(sbSettings);
  setDialogBorder(QSize(273, 137));

  for (QLineEdit* box : {static_cast<QLineEdit*>(eMin), static_cast<QLineEdit*>(eSec)}) {
    box->installEventFilter(this);
    // Every typed character must reach the digits filter as a key, and no
    // text may be dropped in; pasting stays possible, as in any edit box.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setAcceptDrops(false);
  }

  connect(sbSettings, &QToolButton::clicked, this, &TfSettings::sbSettingsClick);
  connect(bbOK, &QPushButton::clicked, this, &TfSettings::bbOKClick);
  connect(bbCancel, &QPushButton::clicked, this, &TfSettings::bbCancelClick);
}

// The labels are sized to their texts at the first showing, not at
// start-up, where nobody sees them yet.
void TfSettings::beforeShowing() {
  if (labelsFitted_) return;
  labelsFitted_ = true;
  for (QLabel* l : findChildren<QLabel*>()) l->adjustSize();
}

TfSettings::~TfSettings() {
  if (fSettings == this) fSettings = nullptr;
}

void TfSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  FormShow();
  QWidget* focus = lastFocus_ != nullptr && isAncestorOf(lastFocus_) ? lastFocus_.data() : eMin;
  focus->setFocus();
}

void TfSettings::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) lastFocus_ = focusWidget();
  TDialogBase::hideEvent(event);
}

void TfSettings::FormShow() {
  eMin->setText(QString::number(main_.LimitMin));
  eSec->setText(QString::number(main_.LimitSec));
  showWordsFile(toQt(main_.WordsFile));
}

void TfSettings::showWordsFile(const QString& name) {
  lblWords->setText(name);
  // Its room ends where the group box's frame does, as far from it as the
  // label's caption is from the other side.
  lblWords->fitWidth(grpWordsDB->width() - lblFname->x() - lblWords->x());
}

bool TfSettings::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == eMin || watched == eSec) && event->type() == QEvent::KeyPress)
    return eMinKeyPress(static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}

bool TfSettings::eMinKeyPress(QKeyEvent* key) {
  switch (key->key()) {
    // The dialog's own keys (OK, Cancel, the next control) act before any
    // character is typed, and Delete is a key, not a character.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return false;
    default:
      break;
  }
  const QString text = key->text();
  // Keys that type nothing (arrows, Home, Shift+Insert) keep their effect.
  if (text.isEmpty()) return false;
  // With Ctrl or Alt held a key types a control character or nothing at all,
  // so Ctrl+C, Ctrl+V and Ctrl+X are refused along with the letters.
  const bool plain =
      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && text.size() == 1) {
    const QChar c = text.at(0);
    if (c == QChar(u'\b') || (c >= QChar(u'0') && c <= QChar(u'9'))) return false;
  }
  desktop::beep();
  return true;
}

QFileDialog* TfSettings::openDialog() {
  if (OpenDialog != nullptr) return OpenDialog;
  static const QString filter = brisklet::fromUtf8Literal("Текстовые файлы (*.txt)");
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName("OpenDialog");
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The name need not belong to an existing file: Start looks for it.
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setNameFilter(filter);
  OpenDialog->setDefaultSuffix("txt");
  // Qt's own dialog everywhere: a desktop's native one may insist on an
  // existing file, and speaks the desktop's language rather than Russian.
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);

  return OpenDialog;
}

void TfSettings::sbSettingsClick() {
  openDialog();
  // The folder is a file-system name, not program text.
  brisklet::MakeFolder(openFolder_);
  OpenDialog->setDirectory(QFile::decodeName(openFolder_.c_str()));
  OpenDialog->selectFile(lastChosen_);
  if (runOpenDialog() != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog->selectedFiles();
  if (chosen.isEmpty()) return;
  // Only the name: Start looks for it in the program's folder.
  const QString name = QFileInfo(chosen.first()).fileName();
  // The settings file holds the name as Windows-1251 text on one line.
  if (toQt(fromQt(name)) != name || name.contains(QLatin1Char('\n')) ||
      name.contains(QLatin1Char('\r'))) {
    static const QString refusal = brisklet::fromUtf8Literal(
        "Имя файла нельзя сохранить в настройках: в нём есть знаки, которых нет в "
        "кириллической кодировке Windows-1251, или перевод строки.\n"
        "Переименуйте файл или выберите другой.");
    QMessageBox box(QMessageBox::Warning, windowTitle(), refusal, QMessageBox::Ok, this);
    box.setInformativeText(name);
    box.exec();
    return;
  }
  lastChosen_ = chosen.first();
  showWordsFile(name);
}

int TfSettings::runOpenDialog() {
  QPointer<QWidget> focus = focusWidget();
  const int result = OpenDialog->exec();
  // The name box's completer list may outlive the open dialog, still
  // holding the keyboard; and the activation may stay elsewhere.
  for (QCompleter* c : OpenDialog->findChildren<QCompleter*>())
    if (c->popup() != nullptr) c->popup()->hide();
  activateWindow();
  if (focus != nullptr) focus->setFocus(Qt::OtherFocusReason);
  return result;
}

bool TfSettings::takeLimit(QLineEdit* box, uint32_t& value) {
  const std::optional<uint32_t> v = settings::ParseInt(fromQt(box->text()));
  // A pasted negative number would be held as a huge unsigned limit.
  if (!v || static_cast<int32_t>(*v) < 0) {
    desktop::beep();
    box->setFocus();
    box->selectAll();
    return false;
  }
  value = *v;
  if (value > 59) {
    value = 59;
    box->setText("59");
  }
  return true;
}

void TfSettings::bbOKClick() {
  // Both boxes are checked before anything is stored, so a box that the
  // user must correct loses none of the other edits.
  uint32_t minutes = 0;
  uint32_t seconds = 0;
  if (!takeLimit(eMin, minutes) || !takeLimit(eSec, seconds)) return;
  main_.WordsFile = fromQt(lblWords->text());
  main_.LimitMin = minutes;
  main_.LimitSec = seconds;
  accept();
}

void TfSettings::bbCancelClick() { reject(); }
