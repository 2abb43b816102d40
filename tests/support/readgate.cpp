// A gate for the real program's load, preloaded by the tests that time the
// window during a load (LD_PRELOAD): each read of the file named by
// BRISKLET_GATE_FILE from its start waits for one byte from the FIFO named
// by BRISKLET_GATE_FIFO. So the test, not the machine's speed, says when a
// load may go on, and a load held there stands for a read stuck on a hung
// network mount. Every other read goes straight through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

struct Gate {
  ReadFunction read = nullptr;
  bool active = false;
  dev_t dev = 0;
  ino_t ino = 0;
  int fifo = -1;
};

Gate& gate() {
  static Gate g;
  static std::once_flag once;
  std::call_once(once, [] {
    g.read = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    const char* file = std::getenv("BRISKLET_GATE_FILE");
    const char* fifo = std::getenv("BRISKLET_GATE_FIFO");
    struct stat st;
    if (!file || !fifo || ::stat(file, &st) != 0) return;
    // Read and write, so that opening never waits for the test, and the
    // FIFO never reads as ended while the test holds it open.
    g.fifo = ::open(fifo, O_RDWR | O_CLOEXEC);
    if (g.fifo < 0) return;
    g.dev = st.st_dev;
    g.ino = st.st_ino;
    g.active = true;
  });
  return g;
}

bool isGated(const Gate& g, int fd) {
  struct stat st;
  if (!g.active || ::fstat(fd, &st) != 0 || st.st_dev != g.dev || st.st_ino != g.ino) return false;
  return ::lseek(fd, 0, SEEK_CUR) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  Gate& g = gate();
  if (!g.read) {
    errno = ENOSYS;
    return -1;
  }
  if (isGated(g, fd)) {
    char go;
    while (g.read(g.fifo, &go, 1) < 0 && errno == EINTR) {
    }
  }
  return g.read(fd, buf, count);
}
