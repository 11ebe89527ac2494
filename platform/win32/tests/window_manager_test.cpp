// The main window under a window manager: a private X server with openbox (skipped when either is not
// installed), in a fresh process so that SDL opens that server and not the one the other tests share.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_class.h"
#include "platform/win32.h"
#include "platform/win32/hwnd.h"

// After the Win32 names: Xlib defines macros (Bool, Status, None) that would reach into them.
#include <X11/Xlib.h>

extern char** environ;

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string file = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Starts an X server on a free display and returns its number, or -1.
int StartServer(pid_t* pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  *pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return *pid > 0 && !number.empty() ? std::atoi(number.c_str()) : -1;
}

// Waits until a manager has taken the display (it names its check window on the root).
bool ManagerRuns() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  bool runs = false;
  for (int i = 0; i < 500 && !runs; ++i) {
    int count = 0;
    Atom* names = XListProperties(display, DefaultRootWindow(display), &count);
    for (int k = 0; k < count; ++k) runs = runs || names[k] == check;
    if (names) XFree(names);
    if (!runs) usleep(20000);
  }
  XCloseDisplay(display);
  return runs;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

bool Maximised(HWND hwnd) { return (SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd)) & SDL_WINDOW_MAXIMIZED) != 0; }

bool Framed(HWND hwnd) {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(SdlWindowFromHwnd(hwnd), &top, &left, &bottom, &right);
  return top + left + bottom + right > 0;
}

bool Within(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Outer(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// Runs the message loop until the window is in the state wanted (or five seconds have passed: the manager
// answers in milliseconds, a loaded machine may take longer), then a little longer for a last configure.
template <typename Done>
void Settle(Done done) {
  auto pump = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    SDL_Delay(10);
  };
  for (int i = 0; i < 500 && !done(); ++i) pump();
  for (int i = 0; i < 5; ++i) pump();
}

enum class Route { kShown, kMaximisedThenRestored, kFullScreenAndBackThenRestored };

struct Case {
  const char* name;
  DWORD style;
  Route route;
};

// The viewer's way into full screen (frameless over the display) and out (its frame back, over the work area
// grown by the frame's thickness, then maximised); returns the rectangle it was placed over on the way out.
RECT FullScreenAndBack(HWND hwnd, const RECT& work) {
  SDL_Rect d;
  SDL_GetDisplayBounds(0, &d);
  SetWindowLongA(hwnd, GWL_STYLE, LONG(WS_POPUP));
  SetWindowPos(hwnd, HWND_NOTOPMOST, d.x, d.y, d.w, d.h, SWP_SHOWWINDOW);
  SDL_Window* sdl = SdlWindowFromHwnd(hwnd);
  Settle([sdl] { return (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; });
  const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
  RECT grown{work.left - cx, work.top - cy, work.right + cx, work.bottom + cy};
  SetWindowLongA(hwnd, GWL_STYLE, LONG(WS_OVERLAPPEDWINDOW));
  SetWindowPos(hwnd, HWND_NOTOPMOST, grown.left, grown.top, grown.right - grown.left, grown.bottom - grown.top,
               SWP_SHOWWINDOW);
  ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  return grown;
}

// Returns the number of failed checks, having told each on stderr.
int CheckWindows() {
  if (RegisterMainClass(Proc) == 0) return 100;
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return 101;
  const Case cases[] = {
      {"normal", WS_OVERLAPPEDWINDOW, Route::kShown},
      {"maximised over the work area", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, Route::kMaximisedThenRestored},
      {"back from full screen", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, Route::kFullScreenAndBackThenRestored},
  };
  int failures = 0;
  auto check = [&failures](bool ok, const char* name, const char* what, const RECT& r) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "%s: %s; rect %ld,%ld-%ld,%ld\n", name, what, long(r.left), long(r.top), long(r.right),
                 long(r.bottom));
  };
  for (const Case& c : cases) {
    RECT given = c.route == Route::kShown ? RECT{120, 90, 760, 570} : work;
    HWND hwnd = CreateWindowExA(WS_EX_ACCEPTFILES, "MIRTHANE", "Zelmora", c.style, given.left, given.top,
                                given.right - given.left, given.bottom - given.top, nullptr, nullptr,
                                PlatformInstance(), nullptr);
    if (!hwnd) return 102;
    const bool maximised = c.route != Route::kShown;
    ShowWindow(hwnd, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    auto maximised_in_work_area = [&] { return Maximised(hwnd) && Framed(hwnd) && Within(Outer(hwnd), work); };
    if (c.route == Route::kFullScreenAndBackThenRestored) {
      Settle(maximised_in_work_area);
      given = FullScreenAndBack(hwnd, work);
    }
    if (maximised) {
      Settle(maximised_in_work_area);
      check(maximised_in_work_area(), c.name, "maximised window leaves the work area", Outer(hwnd));
      ShowWindow(hwnd, SW_RESTORE);
    }
    Settle([&] { return !Maximised(hwnd) && Framed(hwnd) && Same(Outer(hwnd), given); });
    RECT outer = Outer(hwnd), client{};
    GetClientRect(hwnd, &client);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(SdlWindowFromHwnd(hwnd), &top, &left, &bottom, &right);
    check(top > 0, c.name, "no frame: the manager did not decorate the window", outer);
    check(Same(outer, given), c.name, "restored outer rectangle is not the one the window was placed over", outer);
    check(client.right + left + right == given.right - given.left &&
              client.bottom + top + bottom == given.bottom - given.top,
          c.name, "client plus frame is not the given size", client);
    DestroyWindow(hwnd);
  }
  UnregisterClassA("MIRTHANE", PlatformInstance());
  return failures;
}

// The whole run in the fresh process: servers up, the checks, servers down.
int RunUnderManager() {
  pid_t server = -1;
  int display = StartServer(&server);
  if (display < 0) {
    Stop(server);
    std::fprintf(stderr, "no X server\n");
    return 110;
  }
  setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  pid_t manager = Spawn({"openbox"});
  int result = 111;
  if (manager > 0 && ManagerRuns())
    result = CheckWindows();
  else
    std::fprintf(stderr, "openbox did not start\n");
  Stop(manager);
  Stop(server);
  return result;
}

TEST(WindowUnderManager, CreatedSizeIsTheOuterSizeAndTheRestoredWindowKeepsIt) {
  if (!OnPath("openbox") || !OnPath("Xvfb")) GTEST_SKIP() << "openbox or Xvfb is not installed";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _exit: the child's leak check would judge the X and GL libraries' process-lifetime allocations.
  EXPECT_EXIT(_exit(RunUnderManager()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
