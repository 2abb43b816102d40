// Times how long a window takes to answer, from outside its process: an X
// client that sends the window _NET_WM_PING, the question a window manager
// asks to tell whether a program hangs, and waits for the reply, which the
// program sends from its GUI thread when it handles the event.
//   x_answer [--title TITLE] [--seconds S] [--gone TITLE] [--limit MS] WINDOW|-
// pings WINDOW (an id, decimal or 0x hex; or "-": the first viewable top
// level whose title begins with --title) one ping after another, each sent
// as soon as the last is answered and 20 ms have passed, for S seconds
// (default 5), or, with --gone, until a top level whose title begins with
// TITLE has been shown and is gone again. It prints
//   pings N median_ms M max_ms X longest_gap_ms G
// (G: the longest time without an answer, a ping's wait included) and exits
// 1 when a ping waits longer than --limit ms (default 1000), 2 on bad use,
// 3 when the window cannot be found or does not take pings.
//   x_answer --close WINDOW|-
// asks the window to close, as a window manager's close button does
// (WM_DELETE_WINDOW), and exits once the X server has passed it on.
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class Server {
 public:
  Server() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    protocols_ = atom(c_, "WM_PROTOCOLS");
    ping_ = atom(c_, "_NET_WM_PING");
    netName_ = atom(c_, "_NET_WM_NAME");
    utf8_ = atom(c_, "UTF8_STRING");
    // The program answers to the root window, for the window manager, with
    // a mask of structure events (Qt's) or substructure ones (the standard's);
    // any client that selects one of them there hears it.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }
  ~Server() { xcb_disconnect(c_); }
  bool ok() const { return !xcb_connection_has_error(c_); }

  std::string title(xcb_window_t w) {
    for (auto [prop, type] : {std::pair{netName_, utf8_}, std::pair{xcb_atom_t{XCB_ATOM_WM_NAME},
                                                                    xcb_atom_t{XCB_ATOM_STRING}}}) {
      Reply<xcb_get_property_reply_t> r(
          xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, prop, type, 0, 1024), nullptr));
      if (r && xcb_get_property_value_length(r.get()) > 0)
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           size_t(xcb_get_property_value_length(r.get())));
    }
    return {};
  }

  // A viewable top level whose title begins with `prefix`, or none. Without
  // a window manager the top levels are the root's children; with one,
  // their children.
  std::optional<xcb_window_t> find(const std::string& prefix) {
    std::vector<xcb_window_t> level{root_};
    for (int depth = 0; depth < 2; ++depth) {
      std::vector<xcb_window_t> next;
      for (xcb_window_t parent : level) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
        if (!tree) continue;
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
          Reply<xcb_get_window_attributes_reply_t> a(
              xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, kids[i]), nullptr));
          if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
          if (title(kids[i]).starts_with(prefix)) return kids[i];
          next.push_back(kids[i]);
        }
      }
      level = std::move(next);
    }
    return std::nullopt;
  }

  bool takesPings(xcb_window_t w) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, protocols_, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, ping_) != atoms + n;
  }

  // False when the server did not take the message.
  bool sendClose(xcb_window_t w) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = protocols_;
    e.data.data32[0] = atom(c_, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    // A flush only writes the request: the server may drop what it has not
    // yet handled when the client disconnects right after. A reply to a
    // later request means the message was passed on.
    Reply<xcb_get_input_focus_reply_t> handled(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return handled != nullptr;
  }

  void sendPing(xcb_window_t w, uint32_t serial) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = protocols_;
    e.data.data32[0] = ping_;
    e.data.data32[1] = serial;  // stands for the timestamp, echoed back
    e.data.data32[2] = w;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  // Waits up to `ms` for the reply to ping `serial`; false when none came.
  bool awaitReply(uint32_t serial, double ms) {
    const auto until = Clock::now() + std::chrono::duration<double, std::milli>(ms);
    for (;;) {
      while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
        const bool reply = (ev->response_type & 0x7F) == XCB_CLIENT_MESSAGE && [&] {
          const auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
          return m->type == protocols_ && m->data.data32[0] == ping_ && m->data.data32[1] == serial;
        }();
        std::free(ev);
        if (reply) return true;
      }
      if (xcb_connection_has_error(c_)) return false;
      const double left = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, std::max(1, int(left)));
    }
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, ping_ = 0, netName_ = 0, utf8_ = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: x_answer [--title TITLE] [--seconds S] [--gone TITLE] [--limit MS] "
               "WINDOW|-\n       x_answer --close [--title TITLE] WINDOW|-\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title, gone, target;
  double seconds = 5, limitMs = 1000;
  bool close = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--close")
      close = true;
    else if (i + 1 < argc && a == "--title")
      title = argv[++i];
    else if (i + 1 < argc && a == "--seconds")
      seconds = std::atof(argv[++i]);
    else if (i + 1 < argc && a == "--gone")
      gone = argv[++i];
    else if (i + 1 < argc && a == "--limit")
      limitMs = std::atof(argv[++i]);
    else if (target.empty())
      target = a;
    else
      return usage();
  }
  if (target.empty() || (target == "-" && title.empty())) return usage();

  Server x;
  if (!x.ok()) {
    std::fprintf(stderr, "x_answer: no X server\n");
    return 3;
  }
  std::optional<xcb_window_t> window;
  if (target == "-")
    window = x.find(title);
  else
    window = xcb_window_t(std::strtoul(target.c_str(), nullptr, 0));
  if (close && window) {
    if (x.sendClose(*window)) return 0;
    std::fprintf(stderr, "x_answer: the X server did not take the close message\n");
    return 3;
  }
  if (!window || !x.takesPings(*window)) {
    std::fprintf(stderr, "x_answer: no window that takes _NET_WM_PING\n");
    return 3;
  }

  std::vector<double> waits;
  double longestGap = 0;
  bool seen = false, late = false;
  const auto start = Clock::now();
  auto lastAnswer = start;
  for (uint32_t serial = 1;; ++serial) {
    if (gone.empty()) {
      if (msSince(start) >= seconds * 1000) break;
    } else {
      const bool shown = x.find(gone).has_value();
      if (seen && !shown) break;
      seen = seen || shown;
      // The window awaited never showed: give up after S seconds.
      if (!seen && msSince(start) >= seconds * 1000) {
        std::fprintf(stderr, "x_answer: no window '%s' within %g s\n", gone.c_str(), seconds);
        return 3;
      }
    }
    const auto sent = Clock::now();
    x.sendPing(*window, serial);
    // Waits on past the limit, to tell how long the window stays dumb.
    const bool answered = x.awaitReply(serial, std::max(limitMs * 30, 30000.0));
    const double wait = msSince(sent);
    waits.push_back(wait);
    longestGap = std::max(longestGap, msSince(lastAnswer));
    lastAnswer = Clock::now();
    if (wait > limitMs) late = true;
    if (!answered) {
      std::fprintf(stderr, "x_answer: ping %u unanswered after %.0f ms\n", serial, wait);
      late = true;
      break;
    }
    while (msSince(sent) < 20) ::poll(nullptr, 0, 1);
  }
  std::vector<double> sorted = waits;
  std::sort(sorted.begin(), sorted.end());
  std::printf("pings %zu median_ms %.1f max_ms %.1f longest_gap_ms %.1f\n", sorted.size(),
              sorted.empty() ? 0.0 : sorted[sorted.size() / 2],
              sorted.empty() ? 0.0 : sorted.back(), longestGap);
  return late ? 1 : 0;
}
