// The main window: its set-up, the handlers of its buttons, clock and input
// box, the drill's display elements, and what a screen reader is told of
// each step.
#include "forms/windows/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMoveEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "drill/cp1251.h"
#include "drill/reports.h"
#include "drill/syserror.h"
#include "forms/desktop/announcements.h"
#include "forms/desktop/contrast.h"
#include "forms/desktop/svgicon.h"
#include "forms/qttext.h"
#include "forms/widgets/labels.h"
#include "forms/widgets/pressonenter.h"
#include "forms/widgets/textrows.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMistakes.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/help.h"
#include "forms/windows/msgbox.h"
#include "settings/settingsfile.h"

TfMain* fMain = nullptr;

using brisklet::fromQt;
using brisklet::toQt;
using drill::Element;

namespace {

// How long closing waits for a load to stop once asked: a cancelled load
// stops within one read of the file.
constexpr std::chrono::seconds kLoadStopWait{3};

// The decimal separator of the user's locale, as one Windows-1251 byte.
char decimalSeparator() {
  const QString point = QLocale().decimalPoint();
  if (point.size() != 1) return '.';
  const char c = cp1251::fromUnicode(point.at(0).unicode());
  return c == '?' ? '.' : c;
}

}  // namespace

TfMain::TfMain(std::string folder, QWidget* parent)
    : TfMain(settings::folderInstall(folder), parent) {}

TfMain::TfMain(const settings::Folders& folders, QWidget* parent)
    : QWidget(parent), folders_(folders), run_(*this, *this, folders_.linesFolders) {
  // The layout names Liberation Sans, the stand-in for the Windows fonts the
  // window was drawn for: "MS Sans Serif" 8 pt (the window), 10 pt (the
  // input box) and "Verdana" 12 pt bold (the grade). Naming a missing family
  // costs a search of the font configuration before the first paint. It
  // also gives the current line its navy and the grade its red.
  setupUi(this);
  setUpWindow();
  setUpIcons();
  createMenu();
  createClock();
  connectHandlers();
  setUpKeyboard();
  setUpReadability();
  setUpReview();
  connect(eInput, &brisklet::InputEdit::textChanged, this, &TfMain::eInputChange);
  run_.setLoader([this](const drill::DrillRun::Load& load) { loads_.run(load, WordsFile); });
  FormCreate();
}

// Fixed client area, minimise but no maximise, centred on the screen.
void TfMain::setUpWindow() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(345, 178);
  setWindowTitle(brisklet::applicationTitle());
  centreOnScreen();
  eWord->setAttribute(Qt::WA_TranslucentBackground);
  // The layout's label boxes fit their first texts in Liberation Sans; a
  // label is sized to its text whenever the text changes.
  lblOcenka->hide();
  sbStats->hide();
  eWordText_ = fromQt(eWord->text());
  // The clock labels grow leftwards from the group box's right side; their
  // captions keep their place unless the clock needs it.
  captionRight_ = lblLimitStr->geometry().right();
  gradeHome_ = lblOcenka->pos();
  // The counters' first texts are the layout's, in boxes drawn for them in
  // Liberation Sans; another system's rendering of the font may need a
  // pixel more.
  for (QLabel* counter : {lblCount, lblErrors, lblCorrect, lblElapsed}) fitLabel(counter);
}

void TfMain::setUpIcons() {
  sbSettings->setIcon(brisklet::svgIcon(":/icons/settings.svg"));
  sbHelp->setIcon(brisklet::svgIcon(":/icons/help.svg"));
  sbAbout->setIcon(brisklet::svgIcon(":/icons/about.svg"));
  sbStats->setIcon(brisklet::svgIcon(":/icons/stats.svg"));
}

// The input box's menu holds one hidden item, the line list.
void TfMain::createMenu() {
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  N1 = PopupMenu->addAction(brisklet::fromUtf8Literal("Список слов"));
  N1->setObjectName("N1");
  N1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
  N1->setVisible(false);
}

void TfMain::createClock() {
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(1000);
}

void TfMain::connectHandlers() {
  connect(bbStart, &QPushButton::clicked, this, &TfMain::bbStartClick);
  connect(bbNext, &QPushButton::clicked, this, &TfMain::bbNextClick);
  connect(bbClose, &QPushButton::clicked, this, &TfMain::bbCloseClick);
  connect(Timer, &QTimer::timeout, this, &TfMain::TimerTimer);
  connect(sbSettings, &QToolButton::clicked, this, &TfMain::sbSettingsClick);
  connect(sbHelp, &QToolButton::clicked, this, &TfMain::sbHelpClick);
  connect(sbAbout, &QToolButton::clicked, this, &TfMain::sbAboutClick);
  connect(sbStats, &QToolButton::clicked, this, &TfMain::sbStatsClick);
  connect(N1, &QAction::triggered, this, &TfMain::N1Click);
}

void TfMain::setUpKeyboard() {
  eInput->installEventFilter(this);
  // The icon buttons come after the push buttons in the tab order and
  // press with Space or Enter; a click leaves the focus where it was.
  for (QToolButton* b : {sbSettings, sbHelp, sbAbout, sbStats}) a11y::pressOnEnter(b);
  // F1 opens the help wherever the focus is, as everywhere on the desktop.
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, &TfMain::sbHelpClick);
  // The first control in tab order that can take the focus, bbNext being disabled.
  eInput->setFocus();
}

// Ctrl+Alt+X opens the review wherever the focus is in the window: after a
// click on «Стоп» it is on «Пуск», not in the input box.
void TfMain::setUpReview() {
  auto* review = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X), this);
  review->setContext(Qt::WindowShortcut);
  connect(review, &QShortcut::activated, this, &TfMain::showMistakes);
}

// The current line's navy and the grade's red where they read on the
// palette's window colour, colours of the same hue that do elsewhere; the
// line is the current item, so a palette's highlight colour that reads
// better stands in for it.
void TfMain::setUpReadability() {
  a11y::keepReadable(eWord, QPalette::Highlight);
  a11y::keepReadable(lblOcenka);
}

void TfMain::eInputChange(const QString& text) {
  if (!run_.active()) return;
  const drill::WrongLayout before = layoutHint_.shown();
  // The hint reads the characters just before the caret, converted alone
  // rather than the whole text at each key.
  const qsizetype caret = eInput->cursorPosition();
  const qsizetype from = qMax<qsizetype>(0, caret - qsizetype{drill::kHintContext});
  const std::string beforeCaret = fromQt(text.mid(from, caret - from));
  const drill::WrongLayout now = layoutHint_.update(
      eWordText_, {static_cast<size_t>(text.size()), static_cast<size_t>(caret), beforeCaret});
  if (now == before) return;
  if (now == drill::WrongLayout::None)
    hideLayoutHint();
  else
    showLayoutHint(toQt(drill::layoutHintText(now)));
}

// In the statistics box, in two rows beside the counters of errors and
// right answers, ending where the clocks end: during a run the grade and
// the statistics button, which take that corner after it, are hidden, and
// those two counters stay short, unlike the line count above them. The
// window has no free strip as wide as the hint in one row. It is made for
// each showing and goes when the hint goes, so that the window holds no
// label without text.
void TfMain::showLayoutHint(const QString& hint) {
  if (!lblLayoutHint_) {
    lblLayoutHint_ = new QLabel(grpInfo);
    lblLayoutHint_->setObjectName("lblLayoutHint");
    lblLayoutHint_->setTextFormat(Qt::PlainText);
    lblLayoutHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Bold, to stand apart from the counters beside it.
    QFont bold = lblLayoutHint_->font();
    bold.setBold(true);
    lblLayoutHint_->setFont(bold);
  }
  // The two rows about as long, broken at the space nearest the middle;
  // a screen reader gets the sentence whole.
  QString rows = hint;
  const qsizetype middle = hint.size() / 2;
  const qsizetype before = hint.lastIndexOf(QLatin1Char(' '), middle);
  const qsizetype after = hint.indexOf(QLatin1Char(' '), middle);
  const qsizetype at =
      before < 0 || (after >= 0 && after - middle < middle - before) ? after : before;
  if (at >= 0) rows[at] = QLatin1Char('\n');
  lblLayoutHint_->setText(rows);
  lblLayoutHint_->setAccessibleName(hint);
  const QSize size = lblLayoutHint_->sizeHint();
  const int top = lblErrors->y();
  const int height = lblCorrect->geometry().bottom() + 1 - top;
  lblLayoutHint_->setGeometry(lblTime->geometry().right() + 1 - size.width(),
                              top + (height - size.height()) / 2, size.width(), size.height());
  lblLayoutHint_->show();
  a11y::announce(this, hint);
}

void TfMain::hideLayoutHint() {
  delete lblLayoutHint_;
  lblLayoutHint_ = nullptr;
}

TfMain::~TfMain() {
  if (fMain == this) fMain = nullptr;
}

std::string TfMain::settingsPath() const { return folders_.settingsFile; }

void TfMain::FormCreate() {
  settings::load(*this, settingsPath());
  static const std::string words = cp1251::fromUtf8("Бд слов: ");
  setCaption(Element::lblBdWords, words + WordsFile);
}

void TfMain::FormClose() {
  if (closing_) return;
  closing_ = true;
  Timer->stop();
  // A load still running stops first: its list is about to go. A load
  // stuck in a read that does not return (a hung network mount) is not
  // waited out: the settings are saved and the program ends here, since
  // the list the load writes into cannot go while it runs.
  const bool loadEnded = loads_.cancelAndWait(kLoadStopWait);
  // A line list or review box still open reads the lines: they go with
  // the program once it closes.
  if (loadEnded && !linesShown()) run_.releaseLines();
  saveAtClose();
  if (!loadEnded) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

// A settings file that cannot be written is no reason to keep the user,
// but the user hears of it: the changed settings are lost otherwise
// without a word.
void TfMain::saveAtClose() {
  if (folders_.settingsFolder.empty()) return;  // no home to keep them in
  int error = 0;
  try {
    errno = 0;
    if (!folders_.prepareSettingsFolder())
      error = errno != 0 ? errno : drill::systemErrorNumber(drill::SystemError::Denied);
    else
      error = settings::save(*this, settingsPath()).error;
  } catch (const std::bad_alloc&) {
    error = drill::systemErrorNumber(drill::SystemError::NoMemory);
  }
  if (error != 0) brisklet::showErrorBox(this, settings::saveFailureText(settingsPath(), error));
}

// The outer bounds go to the centre of the screen; the frame's size is known
// only once the window exists, so the first showing centres it again.
void TfMain::centreOnScreen() {
  if (QScreen* s = screen())
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(),
                             s->availableGeometry())
             .topLeft());
}

void TfMain::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !centred_) {
    centred_ = true;
    centreOnScreen();
    // A window manager adds its frame only after the window is mapped.
    frameAwaited_ = frameGeometry().size() == size();
  }
  QWidget::showEvent(event);
}

void TfMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (frameAwaited_ && frameGeometry().size() != size()) {
    // The frame is known now: centre the outer bounds once more.
    frameAwaited_ = false;
    centreOnScreen();
  }
}

void TfMain::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

template <class Handler>
void TfMain::guarded(Handler&& handler) {
  if (closing_) return;
  try {
    handler();
  } catch (const drill::LoadCancelled&) {
    // Stopped by the user, or by closing: nothing to tell.
  } catch (const std::bad_alloc&) {
    brisklet::showErrorBox(this, "Out of memory");
  } catch (const std::exception& e) {
    brisklet::showErrorBox(this, e.what());
  } catch (...) {
    static const std::string unknown = cp1251::fromUtf8("Неизвестная ошибка");
    brisklet::showErrorBox(this, unknown);
  }
}

// While Start's load runs, input meant for the window is held back, but a
// button can still be pressed by other means (a screen reader's or an
// automation tool's press action, a timer): whatever starts, reads or
// changes a run is refused then, since the load's thread owns the lines.
bool TfMain::loading() const { return loads_.running(); }

// The line list's box writes its text from the run's lines while it is
// open, and the review makes its rows from the run's answers and lines as
// they scroll into view. Both are modal, but a press action or the clock
// still reaches the window then: what would replace the lines and the
// answers (a Start, the re-drill) is refused until the box closes. Stop,
// Next and the tick leave them as they are.
bool TfMain::linesShown() const { return linesShown_ > 0; }

void TfMain::bbStartClick() {
  if (loading() || (linesShown() && !run_.active())) return;
  const BeforeStep before = beforeStep();
  guarded([this] { run_.startOrStop(); });
  tellStep(before);
}

void TfMain::bbNextClick() {
  if (loading()) return;
  // An empty input only gets the warning box, which speaks for itself; a
  // tick may end the run while the box is open, and tells that itself.
  const bool answering = run_.active() && !eInput->text().isEmpty();
  const BeforeStep before = beforeStep();
  guarded([this] { run_.next(); });
  if (answering) tellStep(before);
}

void TfMain::TimerTimer() {
  if (loading()) return;
  const BeforeStep before = beforeStep();
  guarded([this] { run_.tick(); });
  tellStep(before);
}

void TfMain::bbCloseClick() { close(); }

// The settings dialog, the help file and the About box are wired in with
// their own windows.
void TfMain::sbSettingsClick() {
  if (loading()) return;
  guarded([] {
    if (fSettings) fSettings->exec();
  });
}

void TfMain::sbHelpClick() {
  guarded([this] { desktop::openHelp(brisklet::fromDiskName(folders_.helpFile), this); });
}

void TfMain::sbAboutClick() {
  guarded([] {
    if (fAbout) fAbout->exec();
  });
}

void TfMain::sbStatsClick() {
  if (loading()) return;
  guarded([this] { brisklet::showPlainBox(run_.statistics(decimalSeparator())); });
}

void TfMain::N1Click() {
  if (loading()) return;
  // The list's parts are written while the box is open (see linesShown).
  ++linesShown_;
  guarded([this] { brisklet::showPlainBox(std::make_unique<drill::LineListParts>(run_.lines())); });
  --linesShown_;
}

// Modal, as the line list's box is; the run's clock goes on meanwhile.
void TfMain::showMistakes() {
  if (loading()) return;
  bool redrill = false;
  ++linesShown_;  // see linesShown
  guarded([this, &redrill] {
    TfMistakes box(run_, this);
    redrill = box.exec() == TfMistakes::kRedrill;
  });
  --linesShown_;
  if (redrill) startRedrill();
}

void TfMain::startRedrill() {
  if (loading() || linesShown()) return;
  const BeforeStep before = beforeStep();
  guarded([this] { run_.redrill(); });
  tellStep(before);
}

void TfMain::tellOfReview() {
  static const QString review = brisklet::fromUtf8Literal("Ctrl+Alt+X — разбор ошибок");
  eWord->setToolTip(eWord->toolTip() + QLatin1Char('\n') + review);
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == eInput) {
    switch (event->type()) {
      case QEvent::KeyPress:
        return eInputKeyDown(static_cast<QKeyEvent*>(event));
      case QEvent::ContextMenu:
        // The box's menu holds only the hidden item: a right click or the
        // menu key focuses the box and offers no clipboard commands.
        eInput->setFocus(Qt::MouseFocusReason);
        event->accept();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TfMain::eInputKeyDown(QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
  const int k = key->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter) {
    // bbNext is the window's default button: plain Enter presses it while
    // it is enabled. Enter never reaches the box itself.
    if (mods == Qt::NoModifier && bbNext->isEnabled()) guarded([this] { bbNext->click(); });
    return true;
  }
  if (!(mods & Qt::ControlModifier)) return false;
  if (k == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    if (!closing_) N1->trigger();  // N1 is hidden, so QAction ignores its own shortcut.
    return true;
  }
  // With Ctrl held nothing is typed and none of the box's Ctrl+letter
  // commands (copy, cut, paste, select all) runs. Caret keys act as keys, as
  // does Ctrl+Insert (copy).
  switch (k) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
      return false;
    default:
      return true;
  }
}

QWidget* TfMain::widgetOf(Element e) const {
  switch (e) {
    case Element::eWord:
      return eWord;
    case Element::eInput:
      return eInput;
    case Element::bbStart:
      return bbStart;
    case Element::bbNext:
      return bbNext;
    case Element::lblErrors:
      return lblErrors;
    case Element::lblCorrect:
      return lblCorrect;
    case Element::lblElapsed:
      return lblElapsed;
    case Element::lblCount:
      return lblCount;
    case Element::lblBdWords:
      return lblBdWords;
    case Element::lblLimit:
      return lblLimit;
    case Element::lblTime:
      return lblTime;
    case Element::lblOcenka:
      return lblOcenka;
    case Element::sbStats:
      return sbStats;
    case Element::Timer:
      return nullptr;
  }
  return nullptr;
}

// Labels size themselves to their one-line text; a right-aligned one keeps
// its right edge.
void TfMain::fitLabel(QLabel* label) {
  const QRect old = label->geometry();
  const QFontMetrics fm = label->fontMetrics();
  const auto* elided = qobject_cast<const brisklet::ElidedLabel*>(label);
  label->resize(elided ? elided->textWidth() : fm.horizontalAdvance(label->text()),
                qMax(old.height(), fm.height()));
  if (label->alignment() & Qt::AlignRight) label->move(old.right() + 1 - label->width(), old.top());
  if (label == lblLimit || label == lblTime || label == lblBdWords) arrangeClockRows();
  if (label == lblCount || label == lblOcenka) arrangeGrade();
}

// The grade keeps its place beside the line count unless the count's
// digits reach it (eight of them do): then it goes to the row below, where
// the counters on the left are short, ending before the statistics button.
void TfMain::arrangeGrade() {
  constexpr int kGap = 5;
  if (lblCount->geometry().right() + kGap < gradeHome_.x())
    lblOcenka->move(gradeHome_);
  else
    lblOcenka->move(sbStats->x() - kGap - lblOcenka->width(), lblCount->geometry().bottom() + 2);
}

// The clocks grow leftwards up to "1193046:28:15"; their captions move
// left to stay clear of them, and the lines file's name is shortened to end
// before the caption of its row.
void TfMain::arrangeClockRows() {
  constexpr int kGap = 5;  // from a label's right edge to the next label
  for (auto [caption, clock] :
       {std::pair{lblLimitStr, lblLimit}, std::pair{lblTimeText, lblTime}}) {
    const int right = qMin(captionRight_, clock->x() - kGap);
    caption->move(right + 1 - caption->width(), caption->y());
  }
  lblBdWords->fitWidth(lblTimeText->x() - kGap + 1 - lblBdWords->x());
}

// A line as a screen reader is told it: of a huge line, as much as anyone
// listens to.
QString TfMain::toldLine(std::string_view line) {
  constexpr size_t kMostTold = 10000;
  return line.size() <= kMostTold ? toQt(line) : toQt(line.substr(0, kMostTold)) + QChar(0x2026);
}

// The input box describes what to type, so a screen reader reads the line
// when the focus comes into the box.
void TfMain::describeCurrentLine() { eInput->setAccessibleDescription(toldLine(eWordText_)); }

// How a run ended and its grade, as a sentence: «Ввод закончен. Оценка: 3».
QString TfMain::toldResult(const drill::StepNews& news) {
  QString banner = toQt(news.banner);
  if (!banner.isEmpty()) banner[0] = banner[0].toUpper();
  return banner + QStringLiteral(". ") + toQt(drill::gradeCaption(news.grade));
}

// The end of a run and its grade, told once as an alert when the grade is
// written, which the run does once the step's news is made.
void TfMain::announceResult() {
  lblOcenka->setAccessibleName(toldResult(run_.news()));
  a11y::announce(lblOcenka);
}

TfMain::BeforeStep TfMain::beforeStep() const {
  return {run_.active(), bbStart->hasFocus(), bbStart->text()};
}

// Once the step is done, so that nothing the step does after it cuts the
// speech short, one announcement of everything it changed that the user
// needs: the caption of «Пуск»/«Стоп» where that button has the focus (as a
// screen reader tells the new name of the control in focus), whether the
// answer was right, and the line to type next or how the run ended with its
// grade.
void TfMain::tellStep(const BeforeStep& before) {
  if (closing_) return;
  const drill::StepNews& news = run_.news();
  QStringList told;
  if (before.startFocused && bbStart->text() != before.startCaption) told << bbStart->text();
  if (news.answered) {
    static const QString right = brisklet::fromUtf8Literal("Верно");
    static const QString wrong = brisklet::fromUtf8Literal("Неверно");
    told << (news.right ? right
                        : wrong + QStringLiteral(". ") + toQt(drill::errorsCaption(news.errors)));
  }
  if (news.nextLine)
    told << lblCurWord->text() + QLatin1Char(' ') + toldLine(*news.nextLine);
  else if (news.ended && before.active)
    told << toldResult(news);
  a11y::announce(this, told.join(QStringLiteral(". ")));
}

std::string TfMain::caption(Element e) const {
  if (e == Element::eWord) return eWordText_;
  QWidget* w = widgetOf(e);
  if (auto* l = qobject_cast<QLabel*>(w)) return fromQt(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return fromQt(b->text());
  if (auto* edit = qobject_cast<brisklet::InputEdit*>(w)) return fromQt(edit->text());
  return {};
}

void TfMain::setCaption(Element e, std::string_view text) {
  // A caption ends at its first NUL, as it does for any control's text.
  text = text.substr(0, text.find('\0'));
  QWidget* w = widgetOf(e);
  if (e == Element::eWord) {
    // The caption stays the whole line, for Next to compare; the label and
    // its tooltip get bounded parts of it.
    eWordText_ = std::string(text);
    // A new line: the hint goes and may show once for it.
    layoutHint_.newLine();
    hideLayoutHint();
    const QFontMetrics fm = eWord->fontMetrics();
    eWord->setText(brisklet::firstRowsOf(text, fm, eWord->width(), eWord->font()));
    eWord->setToolTip(brisklet::toolTipOf(text, fm, eWord->screen()));
    if (run_.news().ended) tellOfReview();
    describeCurrentLine();
    return;
  }
  const QString shown = toQt(text);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(shown);
    fitLabel(l);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(shown);
  } else if (auto* edit = qobject_cast<brisklet::InputEdit*>(w)) {
    edit->setText(shown);
  }
  if (e == Element::lblOcenka && lblOcenka->isVisible()) announceResult();
}

void TfMain::setVisible(Element e, bool visible) {
  if (QWidget* w = widgetOf(e)) w->setVisible(visible);
}

void TfMain::setEnabled(Element e, bool enabled) {
  if (e == Element::Timer) {
    // start() begins a fresh period, so a run's first tick comes a second after Start.
    if (enabled && !closing_)
      Timer->start();
    else
      Timer->stop();
    return;
  }
  if (QWidget* w = widgetOf(e)) w->setEnabled(enabled);
}

void TfMain::setFocus(Element e) {
  if (QWidget* w = widgetOf(e)) w->setFocus(Qt::OtherFocusReason);
}

void TfMain::showWarning(std::string_view text, std::string_view caption) {
  brisklet::showWarningBox(this, text, caption);
}
