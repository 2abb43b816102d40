// The main window: the current line, the input box, the run's display
// elements and the buttons for the settings, help and About.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "drill/display.h"
#include "drill/drillsettings.h"
#include "drill/keylayout.h"
#include "drill/run.h"
#include "forms/windows/loadprogress.h"
#include "settings/folders.h"
#include "ui_frmMain.h"

class QAction;
class QMenu;
class QTimer;

// The controls of the stored layout are the public fields of Ui::TfMain; the
// drill settings LimitMin, LimitSec and WordsFile those of DrillSettings.
class TfMain : public QWidget,
               public Ui::TfMain,
               public drill::DrillSettings,
               public drill::Display {
  Q_OBJECT

 public:
  // The settings file, the lines files and the help where `folders` says.
  explicit TfMain(const settings::Folders& folders, QWidget* parent = nullptr);
  // A folder install in `folder` (with its trailing '/'), for tests and tools.
  explicit TfMain(std::string folder, QWidget* parent = nullptr);
  ~TfMain() override;

  // Outside the stored layout: the input box's menu with its one hidden
  // item, and the run clock.
  QMenu* PopupMenu = nullptr;
  QAction* N1 = nullptr;
  QTimer* Timer = nullptr;
  // Outside the stored layout too: the label in the statistics box that
  // exists only while what is typed looks like the other keyboard layout.
  QLabel* layoutHint() const { return lblLayoutHint_; }

  const drill::DrillRun& run() const { return run_; }
  // Fixes the shuffle of every Start, for pictures that come out the same
  // each time.
  void setSeedSource(std::function<uint64_t()> seeds) { run_.setSeedSource(std::move(seeds)); }
  // Runs Start's load off the window's thread.
  brisklet::LoadRunner* loads() { return &loads_; }
  const settings::Folders& folders() const { return folders_; }

  // drill::Display
  std::string caption(drill::Element e) const override;
  void setCaption(drill::Element e, std::string_view text) override;
  void setVisible(drill::Element e, bool visible) override;
  void setEnabled(drill::Element e, bool enabled) override;
  void setFocus(drill::Element e) override;
  void showWarning(std::string_view text, std::string_view caption) override;

 public slots:
  void bbStartClick();
  void bbNextClick();
  void TimerTimer();
  void bbCloseClick();
  void sbSettingsClick();
  void sbHelpClick();
  void sbAboutClick();
  void sbStatsClick();
  void N1Click();
  // The «Разбор ошибок» window, Ctrl+Alt+X anywhere in the window; the
  // re-drill it asks for is started when it closes.
  void showMistakes();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The constructor's steps.
  void setUpWindow();
  void setUpIcons();
  void createMenu();
  void createClock();
  void connectHandlers();
  void setUpKeyboard();
  void setUpReadability();
  void setUpReview();
  // The re-drill «Разбор ошибок» asked for, run and told as a Start is.
  void startRedrill();
  // At the end of a run the banner's tooltip tells where the review is.
  void tellOfReview();
  void eInputChange(const QString& text);
  void showLayoutHint(const QString& hint);
  void hideLayoutHint();

  void FormCreate();
  void FormClose();
  void saveAtClose();
  // True when the key is used up by the input box's rules.
  bool eInputKeyDown(QKeyEvent* key);
  QWidget* widgetOf(drill::Element e) const;
  void fitLabel(QLabel* label);
  void arrangeClockRows();
  void arrangeGrade();
  static QString toldLine(std::string_view line);
  void describeCurrentLine();
  static QString toldResult(const drill::StepNews& news);
  void announceResult();
  // What a screen reader is told after Start, an answer, Stop and the tick
  // that ends a run: the window before the step, and the run's news.
  struct BeforeStep {
    bool active;
    bool startFocused;
    QString startCaption;
  };
  BeforeStep beforeStep() const;
  void tellStep(const BeforeStep& before);
  void centreOnScreen();
  // Runs a handler; an error is shown in the standard error box, never
  // passed on to Qt's event loop, and nothing runs once closing has begun.
  template <class Handler>
  void guarded(Handler&& handler);
  std::string settingsPath() const;
  bool loading() const;
  bool linesShown() const;

  settings::Folders folders_;
  drill::DrillRun run_;
  brisklet::LoadRunner loads_{this};
  // The caption of eWord, the line Next compares with; the label shows the
  // first row of it with its tabs expanded.
  std::string eWordText_;
  drill::LayoutHint layoutHint_;
  QLabel* lblLayoutHint_ = nullptr;
  bool closing_ = false;
  int linesShown_ = 0;  // line list and review boxes open (one may open over another)
  bool centred_ = false;
  bool frameAwaited_ = false;
  int captionRight_ = 0;  // where the clocks' captions end in the layout
  QPoint gradeHome_;      // the grade's place in the layout
};

// The program's main window, created at start-up.
extern TfMain* fMain;
