// Window classes and windows: each window is an SDL window with the record the Win32 calls read and write.
#include "platform/win32/window.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/win32/frame_extents.h"
#include "platform/win32/gdi.h"
#include "platform/win32/hosted_window.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/input.h"
#include "platform/win32/resources.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {
namespace {

struct ClassRecord {
  std::string name;
  WNDCLASSEXA wc;
  ATOM atom;
};

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, ClassRecord, NoCaseLess> g_classes;
std::vector<std::unique_ptr<WindowRecord>> g_windows;
ATOM g_nextAtom = 0xC000;

// Frame thickness the system adds around a sizable window; the placement code grows rectangles by it.
constexpr int kFrameSize = 4;
constexpr int kCaptionHeight = 23;

// The desktop is not a window of ours: a distinct, never-dereferenced handle.
int g_desktopTag;
std::unordered_set<HostedWindow*> g_hosted;

}  // namespace

bool EnsureVideo() {
  // The layer holds its own reference, so that another user quitting the subsystem leaves the windows alive.
  static bool started = false;
  if (!started) {
    // Set even when someone else started SDL first: they are read when windows are made and clicks counted.
    // Client pixels and back-buffer pixels must agree; double clicks follow the platform's time and rectangle.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "500");
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  return started;
}

WindowRecord* FindRecord(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (auto& w : g_windows)
    if (!w->destroyed && w->sdl == SdlWindowFromHwnd(hwnd)) return w.get();
  return nullptr;
}

WindowRecord* FindRecordById(Uint32 id) {
  for (auto& w : g_windows)
    if (!w->destroyed && SDL_GetWindowID(w->sdl) == id) return w.get();
  return nullptr;
}

HWND MainWindow() {
  for (auto& w : g_windows)
    if (!w->destroyed) return HwndFromSdlWindow(w->sdl);
  return nullptr;
}

}  // namespace win32_internal

using namespace win32_internal;

namespace {

// Gives every destroyed window of the class back to SDL.
void ReleaseDestroyedWindows(const std::string& class_name) {
  for (size_t i = 0; i < g_windows.size();) {
    WindowRecord* w = g_windows[i].get();
    if (w->destroyed && strcasecmp(w->class_name.c_str(), class_name.c_str()) == 0) {
      SDL_DestroyWindow(w->sdl);
      g_windows.erase(g_windows.begin() + i);
    } else {
      ++i;
    }
  }
}

bool DesktopBounds(SDL_Rect* r) {
  if (!EnsureVideo() || SDL_GetDisplayBounds(0, r) != 0) {
    *r = {0, 0, 0, 0};
    return false;
  }
  return true;
}

// Decoration sizes the window manager adds around the client (all 0 without one).
void Borders(WindowRecord* w, int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  if (w->fullscreen) return;
  if (SDL_GetWindowBordersSize(w->sdl, top, left, bottom, right) != 0) *top = *left = *bottom = *right = 0;
}

bool Covers(int x, int y, int width, int height, const SDL_Rect& r) {
  return r.w > 0 && x <= r.x && y <= r.y && x + width >= r.x + r.w && y + height >= r.y + r.h;
}

bool IsFrameless(LONG style) { return (style & WS_POPUP) && !(style & (WS_CAPTION | WS_THICKFRAME)); }

void ApplyFrame(WindowRecord* w) {
  SDL_SetWindowBordered(w->sdl, IsFrameless(w->style) ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(w->sdl, (w->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !wc->lpfnWndProc)
    return 0;
  std::string name = wc->lpszClassName;
  if (name.empty() || g_classes.count(name)) return 0;
  ClassRecord record{name, *wc, g_nextAtom++};
  record.wc.lpszClassName = nullptr;  // the caller's buffer may not outlive the call
  record.wc.lpszMenuName = nullptr;
  g_classes.emplace(name, record);
  return record.atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE) {
  if (!class_name || IS_INTRESOURCE(class_name)) return FALSE;
  auto it = g_classes.find(class_name);
  if (it == g_classes.end()) return FALSE;
  for (auto& w : g_windows)
    if (!w->destroyed && strcasecmp(w->class_name.c_str(), class_name) == 0) return FALSE;  // still in use
  ReleaseDestroyedWindows(it->first);
  g_classes.erase(it);
  return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID) {
  if (!class_name || IS_INTRESOURCE(class_name)) return nullptr;
  auto it = g_classes.find(class_name);
  if (it == g_classes.end() || !EnsureVideo()) return nullptr;
  if (x == CW_USEDEFAULT) x = y = SDL_WINDOWPOS_UNDEFINED;
  if (width == CW_USEDEFAULT || width <= 0 || height <= 0) {
    width = 800;
    height = 600;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (IsFrameless(LONG(style))) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
  if (!sdl) return nullptr;
  // The size given is the outer one, frame included, as Win32 means it; SDL sizes the client. The manager places
  // the frame's corner at x, y, so the client is the given size less the frame, and the window restored from
  // maximised comes back within the rectangle it was created over.
  FrameExtents frame;
  if (!(flags & SDL_WINDOW_BORDERLESS) && AskFrameExtents(sdl, &frame))
    SDL_SetWindowSize(sdl, std::max(1, width - frame.left - frame.right),
                      std::max(1, height - frame.top - frame.bottom));

  auto record = std::make_unique<WindowRecord>();
  record->sdl = sdl;
  record->class_name = it->first;
  record->proc = it->second.wc.lpfnWndProc;
  record->class_style = it->second.wc.style;
  record->class_cursor = it->second.wc.hCursor;
  record->style = LONG(style & ~WS_VISIBLE);
  record->ex_style = LONG(ex_style);
  record->title = title ? title : "";
  record->accept_files = (ex_style & WS_EX_ACCEPTFILES) != 0;
  record->frame = frame;
  SDL_GetWindowSize(sdl, &record->last_width, &record->last_height);
  record->last_size_kind = SIZE_RESTORED;
  HICON icon = it->second.wc.hIcon;
  if (icon && icon == LoadIconA(PlatformInstance(), MAKEINTRESOURCEA(138)))
    SDL_SetWindowIcon(sdl, reinterpret_cast<SDL_Surface*>(icon));
  g_windows.push_back(std::move(record));
  HWND hwnd = HwndFromSdlWindow(sdl);
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWDEFAULT);
  return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  ForgetWindowInput(hwnd);
  Send(hwnd, WM_DESTROY, 0, 0);
  // The SDL window itself lives on (hidden) until its class goes: a device may still hold a context on it.
  w->destroyed = true;
  SDL_HideWindow(w->sdl);
  DropMessagesFor(hwnd);
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  BOOL was_visible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(w->sdl);
      break;
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(w->sdl);
      SDL_MaximizeWindow(w->sdl);
      w->style |= WS_MAXIMIZE;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      SDL_ShowWindow(w->sdl);
      SDL_MinimizeWindow(w->sdl);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      SDL_ShowWindow(w->sdl);
      SDL_RestoreWindow(w->sdl);
      w->style &= ~WS_MAXIMIZE;
      break;
    case SW_SHOWDEFAULT:
      SDL_ShowWindow(w->sdl);
      if (w->style & WS_MAXIMIZE) SDL_MaximizeWindow(w->sdl);
      break;
    default:
      SDL_ShowWindow(w->sdl);
      break;
  }
  if (command != SW_HIDE) {
    w->paint_pending = true;
    w->erase_pending = true;
  }
  return was_visible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  if (w->paint_pending) Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM, LPARAM lparam) {
  WindowRecord* w = FindRecord(hwnd);
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      if (w) {
        bool erase = w->erase_pending;
        w->paint_pending = w->erase_pending = false;
        if (erase) Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(nullptr)), 0);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;  // nothing to erase: the device draws every pixel
    case WM_SETCURSOR:
      if (w && LOWORD(lparam) == HTCLIENT && w->class_cursor) SetCursor(w->class_cursor);
      return 0;
    default:
      return 0;
  }
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  w->title = text ? text : "";
  SDL_SetWindowTitle(w->sdl, w->title.c_str());
  return TRUE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // A cut title would name another file: refuse rather than truncate, leaving an empty string.
  if (w->title.size() >= size_t(size)) {
    buffer[0] = '\0';
    return 0;
  }
  memcpy(buffer, w->title.c_str(), w->title.size() + 1);
  return int(w->title.size());
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: {
      LONG style = w->style;
      if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) style |= WS_VISIBLE;
      return style;
    }
    case GWL_EXSTYLE:
      return w->ex_style;
    case GWL_USERDATA:
      return w->user_data;
    default:
      return 0;
  }
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLongA(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      // As on the platform, a new frame takes effect with the next SetWindowPos.
      w->style = value & ~WS_VISIBLE;
      break;
    case GWL_EXSTYLE:
      w->ex_style = value;
      w->accept_files = (value & WS_EX_ACCEPTFILES) != 0;
      break;
    case GWL_USERDATA:
      w->user_data = value;
      break;
    default:
      return 0;
  }
  return old;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  if (HostedWindow* hosted = FindHostedWindow(hwnd))
    return hosted->Place(insert_after, x, y, width, height, flags) ? TRUE : FALSE;
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  SDL_Rect desktop;
  DesktopBounds(&desktop);
  bool want_fullscreen = IsFrameless(w->style) && !(flags & (SWP_NOMOVE | SWP_NOSIZE)) &&
                         Covers(x, y, width, height, desktop);
  bool keeps_geometry = (flags & SWP_NOMOVE) && (flags & SWP_NOSIZE);
  if (keeps_geometry) {
    // Only the order, the frame or the visibility changes: a full-screen window stays so.
    if (!w->fullscreen) ApplyFrame(w);
  } else if (want_fullscreen) {
    if (!w->fullscreen) {
      ApplyFrame(w);
      SDL_SetWindowPosition(w->sdl, desktop.x, desktop.y);
      SDL_SetWindowSize(w->sdl, desktop.w, desktop.h);
      if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) w->fullscreen = true;
    }
  } else {
    if (w->fullscreen) {
      SDL_SetWindowFullscreen(w->sdl, 0);
      w->fullscreen = false;
    }
    ApplyFrame(w);
    if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) {
      // Win32 places the outer rectangle; SDL places the client.
      int top, left, bottom, right;
      Borders(w, &top, &left, &bottom, &right);
      // Before the window is first shown, and just after its frame comes back (leaving full screen), SDL knows
      // no frame until the manager's next update: the client is sized by the frame the manager adds all the
      // same, while the position stays in SDL's terms, since SDL takes its own frame off again.
      FrameExtents size_frame{left, right, top, bottom};
      if (!(left | right | top | bottom) && !IsFrameless(w->style)) size_frame = w->frame;
      if (!(flags & SWP_NOSIZE))
        SDL_SetWindowSize(w->sdl, std::max(1, width - size_frame.left - size_frame.right),
                          std::max(1, height - size_frame.top - size_frame.bottom));
      if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, x + left, y + top);
    }
  }
  if (!(flags & SWP_NOZORDER)) {
    if (insert_after == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
    if (insert_after == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(w->sdl, SDL_FALSE);
  }
  if (flags & SWP_SHOWWINDOW) SDL_ShowWindow(w->sdl);
  if (flags & SWP_HIDEWINDOW) SDL_HideWindow(w->sdl);
  if (!(flags & SWP_NOREDRAW)) w->paint_pending = w->erase_pending = true;
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w || !rect) return FALSE;
  int width = 0, height = 0;
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = {0, 0, width, height};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == GetDesktopWindow()) {
    SDL_Rect d;
    if (!DesktopBounds(&d)) return FALSE;
    *rect = {d.x, d.y, d.x + d.w, d.y + d.h};
    return TRUE;
  }
  if (HostedWindow* hosted = FindHostedWindow(hwnd)) return hosted->Rect(rect) ? TRUE : FALSE;
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  int x = 0, y = 0, width = 0, height = 0, top, left, bottom, right;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  Borders(w, &top, &left, &bottom, &right);
  *rect = {x - left, y - top, x + width + right, y + height + bottom};
  return TRUE;
}

HWND WINAPI GetDesktopWindow() { return reinterpret_cast<HWND>(&g_desktopTag); }

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (HostedWindow* hosted = FindHostedWindow(hwnd)) return hosted->Message(msg, wparam, lparam);
  return Send(hwnd, msg, wparam, lparam);
}

namespace win32_internal {

HWND AttachHostedWindow(HostedWindow* window) {
  g_hosted.insert(window);
  return reinterpret_cast<HWND>(window);
}

void DetachHostedWindow(HWND hwnd) { g_hosted.erase(reinterpret_cast<HostedWindow*>(hwnd)); }

HostedWindow* FindHostedWindow(HWND hwnd) {
  auto it = g_hosted.find(reinterpret_cast<HostedWindow*>(hwnd));
  return it == g_hosted.end() ? nullptr : *it;
}

}  // namespace win32_internal

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, PVOID pvparam, UINT) {
  if (action != SPI_GETWORKAREA || !pvparam || !EnsureVideo()) return FALSE;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return FALSE;
  *static_cast<RECT*>(pvparam) = {r.x, r.y, r.x + r.w, r.y + r.h};
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      SDL_Rect d;
      DesktopBounds(&d);
      return index == SM_CXSCREEN ? d.w : d.h;
    }
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kFrameSize;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

namespace {

BOOL Offset(HWND hwnd, LPPOINT point, int sign) {
  if (!point) return FALSE;
  if (hwnd == GetDesktopWindow()) return TRUE;
  WindowRecord* w = FindRecord(hwnd);
  if (!w) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  point->x += sign * x;
  point->y += sign * y;
  return TRUE;
}

}  // namespace

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) { return Offset(hwnd, point, -1); }
BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) { return Offset(hwnd, point, 1); }

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  WindowRecord* w = FindRecord(hwnd ? hwnd : MainWindow());
  if (!w) return FALSE;
  w->paint_pending = true;
  if (erase) w->erase_pending = true;
  return TRUE;
}
