// Times a box from outside the program, as a user meets it on an X server:
// Ctrl+Alt+Z (the line list) or Ctrl+Alt+ another letter (x: the mistakes
// review) typed through XTEST, as a keyboard types it, to the box's window
// mapped (its MapNotify), then Esc to close it again.
//   key_to_box WINDOW [ROUNDS] [LETTER]
// WINDOW is the main window's id (decimal or 0x hex), whose input box has
// the focus; ROUNDS defaults to 9, LETTER to z. It prints each round, then
//   key_to_box_ms median M min A max B rounds N
// and exits 1 when a box does not show or close within 10 s.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/measure.h"

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};

constexpr uint32_t kControlL = 0xffe3, kAltL = 0xffe9, kEscape = 0xff1b;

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

// Waits up to `seconds` for an event that `wanted` takes.
bool waitFor(xcb_connection_t* c, double seconds,
             const std::function<bool(const xcb_generic_event_t*)>& wanted) {
  const double end = bench::monotonicSeconds() + seconds;
  for (;;) {
    while (auto* e = xcb_poll_for_event(c)) {
      const bool done = wanted(e);
      std::free(e);
      if (done) return true;
    }
    const double left = end - bench::monotonicSeconds();
    if (left <= 0 || xcb_connection_has_error(c)) return false;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, int(left * 1000) + 1);
  }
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
  const uint32_t letter = argc > 3 && argv[3][0] >= 'a' && argv[3][0] <= 'z' ? argv[3][0] : 'z';
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Top levels are mapped as the root's children (no window manager here).
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  const Keyboard keys(c);
  const xcb_keycode_t ctrl = keys.code(kControlL), alt = keys.code(kAltL), z = keys.code(letter),
                      esc = keys.code(kEscape);
  if (!ctrl || !alt || !z || !esc) return 2;

  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, main, XCB_CURRENT_TIME);
    xcb_flush(c);
    usleep(200000);  // the program settles: the last box's memory given back
    for (auto [k, down] :
         {std::pair{ctrl, true}, {alt, true}, {z, true}, {z, false}, {alt, false}, {ctrl, false}})
      keys.press(k, down);
    const double t0 = bench::monotonicSeconds();
    xcb_flush(c);
    xcb_window_t box = XCB_NONE;
    double t1 = 0;
    if (!waitFor(c, 10, [&](const xcb_generic_event_t* e) {
          if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY) return false;
          const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
          if (m->window == main || m->override_redirect) return false;
          t1 = bench::monotonicSeconds();
          box = m->window;
          return true;
        })) {
      std::fprintf(stderr, "key_to_box: no box within 10 s\n");
      return 1;
    }
    ms.push_back((t1 - t0) * 1000);
    std::printf("  round %d: %.1f ms\n", r + 1, ms.back());
    usleep(100000);  // drawn, and its last rows broken
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, box, XCB_CURRENT_TIME);
    keys.press(esc, true);
    keys.press(esc, false);
    xcb_flush(c);
    if (!waitFor(c, 10, [&](const xcb_generic_event_t* e) {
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
  xcb_disconnect(c);
  return 0;
}
