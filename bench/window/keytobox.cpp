// Times a box from outside the program, as a user meets it on an X server:
// Ctrl+Alt+Z (the line list) or Ctrl+Alt+ another letter (x: the mistakes
// review) typed through XTEST, as a keyboard types it, to the box's window
// mapped (its MapNotify), then Esc to close it again.
//   key_to_box WINDOW [ROUNDS] [LETTER] [watch [KEY]]
// WINDOW is the main window's id (decimal or 0x hex), whose input box has
// the focus; ROUNDS defaults to 9, LETTER to z. It prints each round, then
//   key_to_box_ms median M min A max B rounds N
// and exits 1 when a box does not show or close within 10 s.
// With "watch", the main window is pinged (_NET_WM_PING, which the
// program's event loop answers) all along, and the box's picture read
// every 20 ms until it has not changed for 3 s (at most 300 s): each round
// then tells the longest ping from the key to the box mapped, the time to
// the box's first rows (its top rows as they end up), the longest ping in
// all, and the time of the box's last change, its scroll bar settling; and
// each of them their median, min and max over the rounds; and until when
// the program was busy (30 ms of processor time in 100 ms, read from
// /proc), its parts written and broken. With KEY (such as Page_Down,
// ctrl+End or ctrl+a: key names joined by '+'), that key is typed in the
// box half a second after it maps, and each round tells the longest ping
// from the key on as well.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/measure.h"

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};

constexpr uint32_t kControlL = 0xffe3, kAltL = 0xffe9, kEscape = 0xff1b;

// The keysyms of the key names KEY may join.
uint32_t keysymOf(const std::string& name) {
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"ctrl", kControlL}, {"shift", 0xffe1},     {"Home", 0xff50}, {"End", 0xff57},
      {"Page_Up", 0xff55}, {"Page_Down", 0xff56}, {"Up", 0xff52},   {"Down", 0xff54}};
  for (const auto& [n, sym] : kNames)
    if (name == n) return sym;
  return name.size() == 1 ? uint32_t(uint8_t(name[0])) : 0;
}

class Keyboard {
 public:
  explicit Keyboard(xcb_connection_t* c) : c_(c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    first_ = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    map_.reset(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, first_, uint8_t(count)), nullptr));
  }
  xcb_keycode_t code(uint32_t keysym) const {
    if (!map_) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map_.get());
    const int n = xcb_get_keyboard_mapping_keysyms_length(map_.get());
    const int per = map_->keysyms_per_keycode;
    for (int i = 0; i < n; ++i)
      if (syms[i] == keysym) return xcb_keycode_t(first_ + i / per);
    return 0;
  }
  void press(xcb_keycode_t k, bool down) const {
    xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
  }

 private:
  xcb_connection_t* c_;
  xcb_keycode_t first_ = 0;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, Free> map_;
};

// Waits up to `seconds` for an event that `wanted` takes; `idle`, when
// given, runs every 2 ms at least.
bool waitFor(xcb_connection_t* c, double seconds,
             const std::function<bool(const xcb_generic_event_t*)>& wanted,
             const std::function<void()>& idle = {}) {
  const double end = bench::monotonicSeconds() + seconds;
  for (;;) {
    while (auto* e = xcb_poll_for_event(c)) {
      const bool done = wanted(e);
      std::free(e);
      if (done) return true;
    }
    const double left = end - bench::monotonicSeconds();
    if (left <= 0 || xcb_connection_has_error(c)) return false;
    if (idle) idle();
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, idle ? 2 : int(left * 1000) + 1);
  }
}

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, Free> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : XCB_NONE;
}

// Pings a window again and again, one ping out at a time, and keeps how
// long each took to come back.
class Pinger {
 public:
  Pinger(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
      : c_(c), window_(window), root_(root) {
    protocols_ = atomOf(c, "WM_PROTOCOLS");
    ping_ = atomOf(c, "_NET_WM_PING");
  }
  // Sends the next ping when none is out and the last came back 5 ms ago.
  void tick() {
    const double t = bench::monotonicSeconds();
    if (out_ || t < back_ + 0.005) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window_;
    e.type = protocols_;
    e.data.data32[0] = ping_;
    e.data.data32[1] = ++serial_;
    e.data.data32[2] = window_;
    xcb_send_event(c_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
    out_ = true;
    sent_ = t;
  }
  // Takes the answer to the ping out, if `e` is it.
  bool take(const xcb_generic_event_t* e) {
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    if (m->window != root_ || m->data.data32[0] != ping_) return false;
    if (out_ && m->data.data32[1] == serial_) {
      back_ = bench::monotonicSeconds();
      pings_.push_back({sent_, back_});
      out_ = false;
    }
    return true;
  }
  // The longest ping sent from `from` up to `to`, in ms, one still out
  // counted to now.
  double longest(double from, double to) const {
    double most = 0;
    for (const auto& [sent, back] : pings_)
      if (back >= from && sent < to) most = std::max(most, back - std::max(sent, from));
    if (out_ && sent_ < to)
      most = std::max(most, bench::monotonicSeconds() - std::max(sent_, from));
    return most * 1000;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_, root_;
  xcb_atom_t protocols_ = XCB_NONE, ping_ = XCB_NONE;
  uint32_t serial_ = 0;
  bool out_ = false;
  double sent_ = 0, back_ = 0;
  std::vector<std::pair<double, double>> pings_;
};

// A hash of the window's picture, whole and of its top band (its first
// rows, left of the scroll bar); zero when it cannot be read.
struct Picture {
  uint64_t whole = 0, top = 0;
};

Picture pictureOf(xcb_connection_t* c, xcb_window_t w) {
  std::unique_ptr<xcb_get_geometry_reply_t, Free> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
  if (!g) return {};
  std::unique_ptr<xcb_get_image_reply_t, Free> img(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, g->width, g->height, ~0u), nullptr));
  if (!img) return {};
  const uint8_t* p = xcb_get_image_data(img.get());
  const int n = xcb_get_image_data_length(img.get());
  const int stride = g->height ? n / g->height : 0;
  const auto fnv = [](uint64_t h, const uint8_t* b, int len) {
    for (int i = 0; i < len; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
  };
  Picture pic;
  pic.whole = fnv(0xcbf29ce484222325ull, p, n);
  const int bandRows = std::min<int>(g->height, 60), bandBytes = std::max(0, stride - 30 * 4);
  pic.top = 0xcbf29ce484222325ull;
  for (int y = 0; y < bandRows; ++y) pic.top = fnv(pic.top, p + y * stride, bandBytes);
  return pic;
}

// The program's processor time so far, in seconds; -1 when unknown.
double cpuSeconds(uint32_t pid) {
  if (!pid) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // utime and stime are the 14th and 15th fields; the 2nd, in brackets,
  // may hold spaces.
  const char* p = std::strrchr(buf, ')');
  unsigned long utime = 0, stime = 0;
  if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                        &stime) != 2)
    return -1;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

uint32_t pidOf(xcb_connection_t* c, xcb_window_t w) {
  const xcb_atom_t netWmPid = atomOf(c, "_NET_WM_PID");
  std::unique_ptr<xcb_get_property_reply_t, Free> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!r || xcb_get_property_value_length(r.get()) < 4) return 0;
  return *static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
}

struct Watched {
  double pingToMap, firstRows, pingMost, settled, busy, afterKey;
};

// A key typed in the box while it is watched: its key codes, pressed in
// order and released the other way round.
struct Chord {
  const Keyboard* keys = nullptr;
  std::vector<xcb_keycode_t> codes;
};

// From the box mapped at `mapped` (the key at `t0`), until its picture
// has not changed for 3 s.
// The program `pid` counts as busy while it took 30 ms of processor time
// or more in the last 100 ms; it is watched until it has been idle and its
// picture unchanged for 3 s.
Watched watchBox(xcb_connection_t* c, xcb_window_t box, Pinger& pinger, double t0, double mapped,
                 uint32_t pid, const Chord& chord) {
  std::vector<std::pair<double, Picture>> seen;
  std::vector<std::pair<double, double>> cpu;  // (time, processor seconds)
  double changed = mapped, busy = mapped, nextLook = 0, keyAt = 0;
  for (;;) {
    const double t = bench::monotonicSeconds();
    if (!chord.codes.empty() && keyAt == 0 && t >= mapped + 0.5) {
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, box, XCB_CURRENT_TIME);
      for (const xcb_keycode_t k : chord.codes) chord.keys->press(k, true);
      for (auto k = chord.codes.rbegin(); k != chord.codes.rend(); ++k)
        chord.keys->press(*k, false);
      xcb_flush(c);
      keyAt = t;
      busy = changed = t;
    }
    if (t >= nextLook) {
      const Picture pic = pictureOf(c, box);
      if (seen.empty() || pic.whole != seen.back().second.whole) changed = t;
      seen.push_back({t, pic});
      cpu.push_back({t, cpuSeconds(pid)});
      size_t back = cpu.size() - 1;
      while (back > 0 && cpu[back].first > t - 0.1) --back;
      if (cpu[back].second >= 0 && cpu.back().second - cpu[back].second >= 0.03) busy = t;
      nextLook = t + 0.02;
      if ((t - changed > 3 && t - busy > 3) || t - t0 > 300) break;
    }
    while (auto* e = xcb_poll_for_event(c)) {
      pinger.take(e);
      std::free(e);
    }
    pinger.tick();
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, 2);
  }
  size_t changes = 0, unread = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    unread += seen[i].second.whole == 0;
    changes += i > 0 && seen[i].second.whole != seen[i - 1].second.whole;
  }
  std::printf("    %zu pictures read, %zu changes, %zu unread\n", seen.size(), changes, unread);
  const double end = bench::monotonicSeconds();
  Watched w{pinger.longest(t0, mapped), 0,
            pinger.longest(t0, end),    (changed - t0) * 1000,
            (busy - t0) * 1000,         keyAt > 0 ? pinger.longest(keyAt, end) : 0};
  const uint64_t finalTop = seen.back().second.top;
  for (const auto& [t, pic] : seen)
    if (pic.top == finalTop) {
      w.firstRows = (t - t0) * 1000;
      break;
    }
  return w;
}

void printStats(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%s median %.1f min %.1f max %.1f rounds %zu\n", what, v[v.size() / 2], v.front(),
              v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: key_to_box WINDOW [ROUNDS] [LETTER]\n");
    return 2;
  }
  const auto main = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  // A lower-case letter's keysym is its code.
  int arg = 3;
  uint32_t letter = 'z';
  if (argc > arg && argv[arg][0] >= 'a' && argv[arg][0] <= 'z' && argv[arg][1] == '\0')
    letter = uint32_t(argv[arg++][0]);
  const bool watch = argc > arg && std::strcmp(argv[arg], "watch") == 0;
  const int keyArg = arg + 1;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Top levels are mapped as the root's children (no window manager here).
  // The answers to pings come to the root too.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  const Keyboard keys(c);
  const xcb_keycode_t ctrl = keys.code(kControlL), alt = keys.code(kAltL), z = keys.code(letter),
                      esc = keys.code(kEscape);
  if (!ctrl || !alt || !z || !esc) return 2;
  Chord chord{&keys, {}};
  if (watch && argc > keyArg) {
    const std::string names = argv[keyArg];
    for (size_t from = 0; from <= names.size();) {
      const size_t plus = std::min(names.find('+', from), names.size());
      const xcb_keycode_t k = keys.code(keysymOf(names.substr(from, plus - from)));
      if (!k) {
        std::fprintf(stderr, "key_to_box: no key %s\n", names.substr(from, plus - from).c_str());
        return 2;
      }
      chord.codes.push_back(k);
      from = plus + 1;
    }
  }

  Pinger pinger(c, main, root);
  const uint32_t pid = watch ? pidOf(c, main) : 0;
  std::vector<double> ms;
  std::vector<Watched> watched;
  for (int r = 0; r < rounds; ++r) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, main, XCB_CURRENT_TIME);
    xcb_flush(c);
    usleep(200000);  // the program settles: the last box's memory given back
    while (auto* e = xcb_poll_for_event(c)) {
      pinger.take(e);
      std::free(e);
    }
    for (auto [k, down] :
         {std::pair{ctrl, true}, {alt, true}, {z, true}, {z, false}, {alt, false}, {ctrl, false}})
      keys.press(k, down);
    const double t0 = bench::monotonicSeconds();
    xcb_flush(c);
    xcb_window_t box = XCB_NONE;
    double t1 = 0;
    const auto ping = [&] {
      if (watch) pinger.tick();
    };
    if (!waitFor(
            c, 10,
            [&](const xcb_generic_event_t* e) {
              if (pinger.take(e) || (e->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
              const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
              if (m->window == main || m->override_redirect) return false;
              t1 = bench::monotonicSeconds();
              box = m->window;
              return true;
            },
            ping)) {
      std::fprintf(stderr, "key_to_box: no box within 10 s\n");
      return 1;
    }
    ms.push_back((t1 - t0) * 1000);
    std::printf("  round %d: %.1f ms\n", r + 1, ms.back());
    if (watch) {
      watched.push_back(watchBox(c, box, pinger, t0, t1, pid, chord));
      const Watched& w = watched.back();
      std::printf(
          "    longest ping to mapped %.1f ms, first rows %.1f ms, longest ping %.1f ms, "
          "settled %.1f ms, busy until %.1f ms\n",
          w.pingToMap, w.firstRows, w.pingMost, w.settled, w.busy);
      if (!chord.codes.empty())
        std::printf("    longest ping after %s %.1f ms\n", argv[keyArg], w.afterKey);
    } else {
      usleep(100000);  // drawn, and its last rows broken
    }
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, box, XCB_CURRENT_TIME);
    keys.press(esc, true);
    keys.press(esc, false);
    xcb_flush(c);
    if (!waitFor(c, 10, [&](const xcb_generic_event_t* e) {
          if (pinger.take(e)) return false;
          return (e->response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                 reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == box;
        })) {
      std::fprintf(stderr, "key_to_box: the box did not close within 10 s\n");
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::printf("key_to_box_ms median %.1f min %.1f max %.1f rounds %zu\n", ms[ms.size() / 2],
              ms.front(), ms.back(), ms.size());
  if (watch) {
    const auto of = [&](double Watched::*field) {
      std::vector<double> v;
      for (const Watched& w : watched) v.push_back(w.*field);
      return v;
    };
    printStats("ping_to_map_ms", of(&Watched::pingToMap));
    printStats("first_rows_ms", of(&Watched::firstRows));
    printStats("longest_ping_ms", of(&Watched::pingMost));
    printStats("settled_ms", of(&Watched::settled));
    printStats("busy_until_ms", of(&Watched::busy));
    if (!chord.codes.empty()) printStats("after_key_ping_ms", of(&Watched::afterKey));
  }
  xcb_disconnect(c);
  return 0;
}
