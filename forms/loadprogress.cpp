#include "forms/loadprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "forms/msgbox.h"
#include "forms/qttext.h"

namespace brisklet {

namespace {

// A load that ends within this is waited for without handling any event:
// every load of an ordinary file does, and Start then runs through as one
// handler, as it always has.
constexpr auto kWaitHere = std::chrono::milliseconds(50);
// How often a longer load is looked at: its end, its progress.
constexpr int kPollMs = 30;

bool isReady(const std::shared_future<void>& f) {
  return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QString stepText(const drill::LoadControl& control) {
  using Step = drill::LoadControl::Step;
  switch (control.currentStep()) {
    case Step::Opening:
      return fromUtf8Literal("Открытие файла");
    case Step::Reading: {
      const uint64_t bytes = control.fileBytes();
      const bool big = bytes >= (uint64_t{1} << 20);
      const QString size = QLocale(QLocale::Russian).toString(qulonglong(bytes >> (big ? 20 : 10)));
      return fromUtf8Literal("Чтение файла (") + size +
             fromUtf8Literal(big ? "\u00A0МБ)" : "\u00A0КБ)");
    }
    case Step::Parsing:
      return fromUtf8Literal("Разбор строк");
    case Step::Shuffling:
      return fromUtf8Literal("Перемешивание строк");
  }
  return {};
}

}  // namespace

LoadProgress::LoadProgress(QWidget* mainWindow, const std::string& fileName) : QDialog(mainWindow) {
  setObjectName("LoadProgress");
  // The main window's font and colours, as its other boxes have them.
  setAttribute(Qt::WA_WindowPropagation);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(fromUtf8Literal("Загрузка строк"));
  lblFile = new QLabel(fromUtf8Literal("Файл строк: ") + toQt(fileName), this);
  lblFile->setObjectName("lblFile");
  lblFile->setTextFormat(Qt::PlainText);
  lblStep = new QLabel(this);
  lblStep->setObjectName("lblStep");
  pbLoad = new QProgressBar(this);
  pbLoad->setObjectName("pbLoad");
  pbLoad->setRange(0, 1000);
  pbLoad->setFormat(QStringLiteral("%p\u00A0%"));
  bbCancel = new QPushButton(fromUtf8Literal("Отмена"), this);
  bbCancel->setObjectName("bbCancel");
  bbCancel->setDefault(true);
  connect(bbCancel, &QPushButton::clicked, this, &LoadProgress::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bbCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblFile);
  layout->addWidget(lblStep);
  layout->addWidget(pbLoad);
  layout->addLayout(buttons);
  // A long file name is cut rather than widening the box past its owner.
  lblFile->setMinimumWidth(1);
  setFixedSize(qMax(300, layout->sizeHint().width()), layout->sizeHint().height());
}

void LoadProgress::follow(const drill::LoadControl& control) {
  const QString step = stepText(control);
  if (lblStep->text() != step) lblStep->setText(step);
  pbLoad->setValue(int(control.done() * 1000));
}

// Esc, the title bar's close button and «Отмена» stop the load; the box
// goes when the load has ended.
void LoadProgress::reject() {
  bbCancel->setEnabled(false);
  emit cancelled();
}

LoadRunner::LoadRunner(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow) {}

LoadRunner::~LoadRunner() { cancelAndWait(); }

void LoadRunner::run(const drill::DrillRun::Load& load, const std::string& fileName) {
  drill::LoadControl control;
  std::exception_ptr error;
  std::promise<void> ended;
  ended_ = ended.get_future().share();
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        load(&control);
      } catch (...) {
        error = std::current_exception();
      }
      ended.set_value();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the load runs here, as it always could.
    ended_ = {};
    load(nullptr);
    return;
  }
  control_ = &control;
  // Whatever ends the wait, even an exception, the load ends before its
  // list is used again.
  struct Join {
    LoadRunner& runner;
    std::thread& worker;
    drill::LoadControl& control;
    ~Join() {
      // The wait ends early only when the program is quitting, or on an
      // exception: the load is stopped then.
      if (!isReady(runner.ended_)) control.cancel();
      worker.join();
      runner.control_ = nullptr;
      runner.ended_ = {};
    }
  };
  {
    const Join join{*this, worker, control};
    if (ended_.wait_for(kWaitHere) != std::future_status::ready) waitAnswering(fileName);
  }
  if (box_) {
    if (box_->isActiveWindow()) mainWindow_->activateWindow();
    delete box_;
    box_ = nullptr;
  }
  if (control.cancelled()) throw drill::LoadCancelled();
  if (error) std::rethrow_exception(error);
}

void LoadRunner::waitAnswering(const std::string& fileName) {
  QEventLoop loop;
  QElapsedTimer since;
  since.start();
  QTimer poll;
  poll.setInterval(kPollMs);
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (isReady(ended_)) {
      loop.quit();
    } else if (box_) {
      box_->follow(*control_);
    } else if (since.elapsed() >= showAfter_) {
      loop.quit();
    }
  });
  poll.start();
  // Until the box shows, input waits in its queue, as it does for a window
  // busy on this thread; a load that ends before then handles it after
  // Start, as ever. Everything else is handled: paints, the window
  // manager's pings.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (isReady(ended_) || since.elapsed() < showAfter_) return;  // ended, or quitting
  showBox(fileName);
  // From now on input reaches the box, and input meant for the main window
  // is dropped, except a request to close it.
  qApp->installEventFilter(this);
  loop.exec();
  qApp->removeEventFilter(this);
}

void LoadRunner::showBox(const std::string& fileName) {
  box_ = new LoadProgress(mainWindow_, fileName);
  box_->follow(*control_);
  connect(box_, &LoadProgress::cancelled, this, [this] {
    if (control_) control_->cancel();
  });
  box_->show();
  box_->activateWindow();
}

void LoadRunner::cancelAndWait() {
  if (!control_) return;
  control_->cancel();
  ended_.wait();
  if (box_) box_->hide();
}

bool LoadRunner::eventFilter(QObject* watched, QEvent* event) {
  if (!event->isInputEvent() && event->type() != QEvent::Shortcut)
    return QObject::eventFilter(watched, event);
  // The main window's own window, its controls, its shortcuts and its menu;
  // not the box, which the main window also owns.
  if (watched == mainWindow_->windowHandle()) return true;
  for (QObject* o = watched; o; o = o->parent()) {
    if (o == box_) return false;
    if (o == mainWindow_) return true;
  }
  return false;
}

}  // namespace brisklet
