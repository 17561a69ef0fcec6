// Sees a program's windows appear the way a user's eye does, from another X client:
//   rxm5620-mapwatch TITLE PROGRAM [ARGUMENTS...]
// starts PROGRAM and polls the X server's top-level windows for their map state. Each
// window that becomes viewable prints "viewable <ms since exec> <title>" on stdout; once a
// window whose title contains TITLE is viewable, "resident <MB>" gives PROGRAM's resident
// memory, PROGRAM is ended and the watch exits 0 (1 if PROGRAM ends first or nothing is
// seen within 60 s).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
      &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

std::string Title(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netName, xcb_atom_t utf8) {
  for (auto [property, type] : {std::pair{netName, utf8}, {XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 256), nullptr),
        &std::free);
    if (reply && xcb_get_property_value_length(reply.get()) > 0) {
      return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rxm5620-mapwatch TITLE PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "rxm5620-mapwatch: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    std::perror("rxm5620-mapwatch: exec");
    _exit(127);
  }

  std::set<xcb_window_t> seen;
  int result = 1;
  while (Clock::now() - start < std::chrono::seconds(60)) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "rxm5620-mapwatch: %s ended before its window was seen\n", argv[2]);
      return 1;
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr),
                                       &std::free);
    if (!tree) break;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    bool found = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (seen.count(windows[i])) continue;
      Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, windows[i]), nullptr),
          &std::free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      seen.insert(windows[i]);
      const std::string title = Title(c, windows[i], netName, utf8);
      std::printf("viewable %.1f %s\n", ms, title.c_str());
      std::fflush(stdout);
      found = found || title.find(wanted) != std::string::npos;
    }
    if (found) {
      // The program's resident memory at that moment, as the kernel counts it.
      std::FILE* status = std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
      char line[256];
      while (status && std::fgets(line, sizeof line, status)) {
        long kilobytes = 0;
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) {
          std::printf("resident %.1f MB\n", kilobytes / 1024.0);
        }
      }
      if (status) std::fclose(status);
      result = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(c);
  return result;
}
