// Start's load on its own thread while the window goes on answering, and the
// progress box of a long load.
#include "forms/windows/loadprogress.h"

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
#include <stdexcept>
#include <system_error>
#include <thread>

#include "forms/qttext.h"
#include "forms/windows/msgbox.h"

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

// `bytes` in megabytes, or in kilobytes below a megabyte, as the unit of
// `whole` says.
QString sizeText(uint64_t bytes, uint64_t whole) {
  const bool big = whole >= (uint64_t{1} << 20);
  return QLocale(QLocale::Russian).toString(qulonglong(bytes >> (big ? 20 : 10)));
}

QString unitText(uint64_t whole) {
  return fromUtf8Literal(whole >= (uint64_t{1} << 20) ? "\u00A0МБ" : "\u00A0КБ");
}

// A step through the file's bytes with how far it has come: "Копирование
// (611 из 3 072 МБ)".
QString partText(const char* step, const drill::LoadControl& control) {
  const uint64_t bytes = control.fileBytes();
  const auto done = uint64_t(control.done() * double(bytes));
  return fromUtf8Literal(step) + fromUtf8Literal(" (") + sizeText(done, bytes) +
         fromUtf8Literal(" из ") + sizeText(bytes, bytes) + unitText(bytes) + ')';
}

QString stepText(const drill::LoadControl& control) {
  using Step = drill::LoadControl::Step;
  const uint64_t bytes = control.fileBytes();
  switch (control.currentStep()) {
    case Step::Opening:
      return fromUtf8Literal("Открытие файла");
    case Step::Reading:
      return fromUtf8Literal("Чтение файла (") + sizeText(bytes, bytes) + unitText(bytes) + ')';
    case Step::Copying:
      return partText("Копирование", control);
    case Step::Syncing:
      return fromUtf8Literal("Запись на диск");
    case Step::Comparing:
      return partText("Сравнение", control);
    case Step::Parsing:
      return fromUtf8Literal("Разбор строк");
    case Step::Shuffling:
      return fromUtf8Literal("Перемешивание строк");
  }
  return {};
}

}  // namespace

LoadProgress::LoadProgress(QWidget* mainWindow, const std::string& fileName, Work work)
    : QDialog(mainWindow) {
  setObjectName("LoadProgress");
  // The main window's font and colours, as its other boxes have them.
  setAttribute(Qt::WA_WindowPropagation);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  static const char* const titles[] = {"Загрузка строк", "Копирование файла строк",
                                       "Сравнение файлов строк"};
  setWindowTitle(fromUtf8Literal(titles[static_cast<int>(work)]));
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

// One load: what it reports to, its end, and its box once shown. It lives
// in the frame of the run() that started it, so nothing of it is shared
// with another load.
struct LoadRunner::Running {
  LoadProgress::Work work = LoadProgress::Work::Load;
  std::unique_ptr<drill::LoadControl> control;
  std::shared_future<void> ended;
  std::unique_ptr<LoadProgress> box;
};

LoadRunner::LoadRunner(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow) {}

LoadRunner::~LoadRunner() {
  if (!current_) return;
  current_->control->cancel();
  current_->ended.wait();
}

LoadProgress* LoadRunner::box() const { return current_ ? current_->box.get() : nullptr; }

void LoadRunner::run(const drill::DrillRun::Load& load, const std::string& fileName,
                     LoadProgress::Work work) {
  // The window refuses a second Start while one loads; this is the last
  // guard, since a second load would clear the list the first one fills.
  if (current_) throw std::logic_error("A load is already running");
  Running state;
  state.work = work;
  state.control = makeControl_ ? makeControl_() : std::make_unique<drill::LoadControl>();
  drill::LoadControl& control = *state.control;
  std::exception_ptr error;
  std::promise<void> ended;
  state.ended = ended.get_future().share();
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
    load(nullptr);
    return;
  }
  current_ = &state;
  // Whatever ends the wait, even an exception, the load ends before its
  // list is used again, and the box goes with `state`.
  struct Join {
    LoadRunner& runner;
    std::thread& worker;
    Running& state;
    ~Join() {
      // The wait ends early only when the program is quitting, or on an
      // exception: the load is stopped then.
      if (!isReady(state.ended)) state.control->cancel();
      worker.join();
      runner.current_ = nullptr;
    }
  };
  {
    const Join join{*this, worker, state};
    if (state.ended.wait_for(kWaitHere) != std::future_status::ready)
      waitAnswering(state, fileName);
  }
  if (state.box) {
    if (state.box->isActiveWindow()) mainWindow_->activateWindow();
    state.box.reset();
  }
  if (control.cancelled()) throw drill::LoadCancelled();
  if (error) std::rethrow_exception(error);
}

void LoadRunner::waitAnswering(Running& load, const std::string& fileName) {
  QEventLoop loop;
  QElapsedTimer since;
  since.start();
  QTimer poll;
  poll.setInterval(kPollMs);
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (isReady(load.ended)) {
      loop.quit();
    } else if (load.box) {
      load.box->follow(*load.control);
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
  if (isReady(load.ended) || since.elapsed() < showAfter_) return;  // ended, or quitting
  showBox(load, fileName);
  // From now on input reaches the box, and input meant for the main window
  // is dropped, except a request to close it.
  qApp->installEventFilter(this);
  struct Unfilter {
    LoadRunner* runner;
    ~Unfilter() { qApp->removeEventFilter(runner); }
  } const unfilter{this};
  loop.exec();
}

void LoadRunner::showBox(Running& load, const std::string& fileName) {
  load.box = std::make_unique<LoadProgress>(mainWindow_, fileName, load.work);
  load.box->follow(*load.control);
  drill::LoadControl* control = load.control.get();
  connect(load.box.get(), &LoadProgress::cancelled, this, [control] { control->cancel(); });
  load.box->show();
  load.box->activateWindow();
}

void LoadRunner::cancel() {
  if (current_) current_->control->cancel();
}

bool LoadRunner::cancelAndWait(std::chrono::milliseconds limit) {
  if (!current_) return true;
  current_->control->cancel();
  if (current_->ended.wait_for(limit) != std::future_status::ready) return false;
  if (current_->box) current_->box->hide();
  return true;
}

bool LoadRunner::eventFilter(QObject* watched, QEvent* event) {
  if (!event->isInputEvent() && event->type() != QEvent::Shortcut)
    return QObject::eventFilter(watched, event);
  // The main window's own window, its controls, its shortcuts and its menu;
  // not the box, which the main window also owns.
  if (watched == mainWindow_->windowHandle()) return true;
  const QObject* shown = box();
  for (QObject* o = watched; o; o = o->parent()) {
    if (o == shown) return false;
    if (o == mainWindow_) return true;
  }
  return false;
}

}  // namespace brisklet
