// The settings dialog: the limit boxes and their keys, the open dialog, the
// copy of a chosen file into the lines folder, and OK and Cancel.
#include "forms/windows/frmSettings.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "drill/diskpath.h"
#include "drill/file.h"
#include "drill/loadcontrol.h"
#include "drill/run.h"
#include "drill/syserror.h"
#include "forms/desktop/desktop.h"
#include "forms/desktop/svgicon.h"
#include "forms/qttext.h"
#include "forms/widgets/pressonenter.h"
#include "forms/widgets/textrows.h"
#include "forms/windows/msgbox.h"
#include "settings/filecopy.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"

TfSettings* fSettings = nullptr;

using brisklet::fromQt;
using brisklet::toQt;

namespace {

// Why a copy failed, in the user's words.
QString copyFailureText(const settings::CopyFailure& f) {
  const char* text = nullptr;
  switch (drill::systemErrorOf(f.error)) {
    case drill::SystemError::Denied:
      text = f.reading ? "нет прав на чтение файла" : "нет прав на запись в папку";
      break;
    case drill::SystemError::Missing:
      text = f.reading ? "файл не найден" : "папки нет";
      break;
    case drill::SystemError::NotAFolder:
      text = "на пути к папке стоит файл";
      break;
    case drill::SystemError::IsFolder:
      text = "на месте файла стоит папка";
      break;
    case drill::SystemError::Invalid:
      text = f.reading ? "это не обычный файл" : "недопустимое имя";
      break;
    case drill::SystemError::DiskFull:
      text = "на диске нет места";
      break;
    case drill::SystemError::Quota:
      text = "превышена дисковая квота";
      break;
    case drill::SystemError::TooBig:
      text = "файл слишком велик";
      break;
    case drill::SystemError::ReadOnly:
      text = "диск только для чтения";
      break;
    case drill::SystemError::NameTooLong:
      text = "слишком длинное имя";
      break;
    case drill::SystemError::BadPath:
      text = "недопустимый путь: ссылки по кругу или запретное имя";
      break;
    case drill::SystemError::Io:
      text = "ошибка ввода-вывода";
      break;
    default:
      break;
  }
  if (text != nullptr) return brisklet::fromUtf8Literal(text);
  return brisklet::fromUtf8Literal("ошибка %1 (%2)")
      .arg(f.error)
      .arg(QString::fromUtf8(drill::systemErrorText(f.error)));
}

// What a copy or a comparison tells `control` (if any) of how far it has
// come; it stops when `control` asks.
settings::CopyProgress reportingTo(drill::LoadControl* control) {
  if (control == nullptr) return {};
  return [control](settings::CopyStage stage, uint64_t done, uint64_t total) {
    using Step = drill::LoadControl::Step;
    control->setFileBytes(total);
    const double part = total == 0 ? 1.0 : double(done) / double(total);
    const Step step = stage == settings::CopyStage::Copying   ? Step::Copying
                      : stage == settings::CopyStage::Syncing ? Step::Syncing
                                                              : Step::Comparing;
    return control->report(step, part);
  };
}

QString replaceQuestion(const QString& folder, const QString& name) {
  static const QString replace =
      brisklet::fromUtf8Literal("В папке %1 уже есть другой файл «%2».\n\nЗаменить его выбранным?");
  return replace.arg(folder, name);
}

}  // namespace

TfSettings::TfSettings(drill::DrillSettings& mainSettings, QWidget* mainWindow,
                       const settings::Folders& folders)
    : brisklet::DialogBase(mainWindow), main_(mainSettings), folders_(folders) {
  setupUi(this);
  // A folder install keeps the layout's «в папке с программой».
  if (folders_.systemInstall && !folders_.ownLinesFolder.empty())
    Label3->setText(brisklet::fromUtf8Literal("* Файл должен находиться в папке ") +
                    shownLinesFolder());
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
  fitHint();
}

void TfSettings::fitHint() {
  const QString hint = Label3->text();
  const QStringList rows =
      brisklet::wrappedRows(hint, width() - 2 * Label3->x(), Label3->fontMetrics());
  if (rows.size() < 2) return;
  const int before = Label3->height();
  Label3->setText(rows.join(QLatin1Char('\n')));
  Label3->setAccessibleName(hint);
  Label3->adjustSize();
  const int added = Label3->height() - before;
  for (QWidget* b : {static_cast<QWidget*>(bbOK), static_cast<QWidget*>(bbCancel)})
    b->move(b->x(), b->y() + added);
  setFixedSize(width(), height() + added);
}

QString TfSettings::shownLinesFolder() const {
  return desktop::shownFolder(brisklet::fromDiskName(folders_.ownLinesFolder));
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
  brisklet::DialogBase::hideEvent(event);
}

void TfSettings::closeEvent(QCloseEvent* event) {
  if (copies_.running()) {
    copies_.cancel();
    event->ignore();
    return;
  }
  brisklet::DialogBase::closeEvent(event);
}

void TfSettings::FormShow() {
  copy_.reset();
  // What copies killed part way left in the lines folder, before the user
  // looks into it.
  const bool tidying =
      tidying_.valid() && tidying_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  if (!folders_.ownLinesFolder.empty() && !tidying) {
    try {
      tidying_ = std::async(std::launch::async, [folder = folders_.ownLinesFolder] {
        settings::removeStaleCopies(folder);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the next copy removes them.
    }
  }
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
  settings::makeFolder(folders_.openFolder);
  OpenDialog->setDirectory(brisklet::fromDiskName(folders_.openFolder));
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
    brisklet::fitTitle(box);
    box.exec();
    return;
  }
  std::optional<AgreedCopy> copy;
  if (!takeIntoLinesFolder(chosen.first(), name, copy)) return;
  // After several choices, a failed copy goes back to what was there
  // before the first that needed one.
  if (copy) copy->before = copy_ ? copy_->before : lblWords->text();
  copy_ = std::move(copy);
  lastChosen_ = chosen.first();
  showWordsFile(name);
}

bool TfSettings::takeIntoLinesFolder(const QString& path, const QString& name,
                                     std::optional<AgreedCopy>& copy) {
  if (folders_.ownLinesFolder.empty()) return true;
  const std::string from = brisklet::toDiskName(path);
  // A name that belongs to no file yet is taken as it is: Start looks for it.
  if (!drill::statusOf(from)) return true;
  const std::string wordsFile = fromQt(name);
  // Already what Start reads by that name, or the same bytes where it will.
  const std::string& read = drill::folderHolding(folders_.linesFolders, wordsFile);
  if (settings::sameFile(from, drill::diskPath(read, wordsFile))) return true;
  const std::string to = drill::diskPath(folders_.ownLinesFolder, wordsFile);
  const std::optional<bool> same = compareAnswering(from, to, name);
  if (!same) return false;  // stopped: the choice is dropped
  if (*same) return true;

  const QString folder = shownLinesFolder();
  static const QString question = brisklet::fromUtf8Literal(
      "Программа ищет файл строк только в папке\n%1\n\n"
      "Скопировать туда файл «%2»?");
  if (!ask(question.arg(folder, name), true)) return false;
  const bool replaces = drill::statusOf(to).has_value();
  if (replaces && !ask(replaceQuestion(folder, name), false)) return false;
  copy = AgreedCopy{from, to, name, replaces, QString()};
  return true;
}

bool TfSettings::copyChosenFile() {
  if (!copy_) return true;
  const AgreedCopy copy = std::move(*copy_);
  copy_.reset();
  const QString folder = shownLinesFolder();
  // A file of that name may have come into the folder since the choice.
  if (!copy.replaces && drill::statusOf(copy.to)) {
    const std::optional<bool> same = compareAnswering(copy.from, copy.to, copy.name);
    if (same && *same) return true;
    if (!same || !ask(replaceQuestion(folder, copy.name), false)) {
      showWordsFile(copy.before);
      return false;
    }
  }
  folders_.prepareLinesFolder();
  settings::CopyFailure failure;
  try {
    copies_.run(
        [&](drill::LoadControl* control) {
          failure = settings::copyFileWhole(copy.from, copy.to, reportingTo(control));
        },
        fromQt(copy.name), brisklet::LoadProgress::Work::Copy);
  } catch (const drill::LoadCancelled&) {
    // A stop asked for once the copy had taken the old file's place comes
    // too late: the copy is made.
    if (!failure.cancelled && failure.error == 0) return true;
    failure.cancelled = true;
  }
  if (failure.cancelled) {
    showWordsFile(copy.before);
    return false;
  }
  if (failure.error == 0) return true;
  static const QString failed = brisklet::fromUtf8Literal(
      "Не удалось скопировать файл «%1» в папку %2: %3.\n\nФайл строк остался прежним.");
  QMessageBox box(QMessageBox::Warning, windowTitle(),
                  failed.arg(copy.name, folder, copyFailureText(failure)), QMessageBox::Ok, this);
  brisklet::fitTitle(box);
  box.exec();
  showWordsFile(copy.before);
  return false;
}

std::optional<bool> TfSettings::compareAnswering(const std::string& from, const std::string& to,
                                                 const QString& name) {
  bool same = false;
  try {
    copies_.run(
        [&](drill::LoadControl* control) {
          same = settings::sameBytes(from, to, reportingTo(control));
        },
        fromQt(name), brisklet::LoadProgress::Work::Compare);
  } catch (const drill::LoadCancelled&) {
    return std::nullopt;
  }
  return same;
}

bool TfSettings::ask(const QString& text, bool yesByDefault) {
  QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(brisklet::fromUtf8Literal("Да"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(brisklet::fromUtf8Literal("Нет"), QMessageBox::NoRole);
  box.setDefaultButton(yesByDefault ? yes : no);
  box.setEscapeButton(no);
  brisklet::fitTitle(box);
  box.exec();
  return box.clickedButton() == yes;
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
  const std::optional<uint32_t> v = settings::parseInt(fromQt(box->text()));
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
  // Last, so that a limit to correct copies nothing yet.
  if (!copyChosenFile()) return;
  main_.WordsFile = fromQt(lblWords->text());
  main_.LimitMin = minutes;
  main_.LimitSec = seconds;
  accept();
}

void TfSettings::bbCancelClick() { reject(); }
