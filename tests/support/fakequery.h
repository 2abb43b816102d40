// Fake desktop programs for the window tests: shell scripts put first on
// the path, and waiting for a fake xdg-mime without running the event loop
// (an answer it gives stays unread, as when a window closes before the
// program has read it).
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace windowtest {

// Writes the shell script `body` to `path`, runnable by its owner.
inline bool writeScript(const QString& path, const QString& body) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write("#!/bin/sh\n" + body.toUtf8());
  f.close();
  return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH set to `path` while alive, as it was afterwards however a test ends.
class ScopedPath {
 public:
  explicit ScopedPath(const QByteArray& path) : old_(qgetenv("PATH")) { qputenv("PATH", path); }
  ~ScopedPath() { qputenv("PATH", old_); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  QByteArray old_;
};

// Waits until the fake has written its PID to `pidFile` and, when
// `answered`, has ended without being reaped (a zombie). The PID, or 0 when
// that does not happen within 20 seconds.
inline pid_t waitForFakeQuery(const QString& pidFile, bool answered) {
  pid_t pid = 0;
  const auto state = [&pid] {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray text = stat.readAll();
    const qsizetype paren = text.lastIndexOf(')');
    return paren >= 0 && paren + 2 < text.size() ? text[paren + 2] : '?';
  };
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    QFile pidText(pidFile);
    if (!pid && pidText.open(QIODevice::ReadOnly)) pid = pidText.readAll().trimmed().toInt();
    if (pid > 0 && (!answered || state() == 'Z')) return pid;
    QThread::msleep(5);
  }
  return 0;
}

}  // namespace windowtest
