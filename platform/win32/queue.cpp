// The message queue: SDL events become posted and sent window messages with Win32's parameter packing.
#include "platform/win32/queue.h"

#include <deque>
#include <string>
#include <vector>

#include "platform/win32/drop.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/input.h"
#include "platform/win32/time.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

using namespace win32_internal;

namespace {

// Turns SDL events into window messages and hands them to a Win32-style message loop. PeekMessageA
// drives it: it looks in the posted queue first, then at the quit flag, then converts one SDL
// event and looks again, and makes a paint message only when all of these are empty. Conversion
// either calls the window procedure at once through Send or appends to the queue through Post. All
// of this shares g_state, which has no lock, together with the input state kept elsewhere. That
// input state is updated before each mouse or key message is built, since the message's flags and
// position are read from it.
struct QueueState {
  std::deque<MSG> posted;
  // Quitting is a flag and not a queue entry, so messages already posted are delivered before
  // WM_QUIT.
  bool quit_posted = false;
  int quit_code = 0;
  std::function<void(const MSG&)> hook;
  // Names of a drop in progress (between SDL_DROPBEGIN and SDL_DROPCOMPLETE).
  bool drop_open = false;
  std::vector<std::string> drop_names;
};
QueueState g_state;

MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = timeGetTime();
  POINT p = LastMousePosition();
  // The remembered mouse position is relative to the client area, so a window is needed to turn it
  // into screen coordinates.
  if (hwnd) ClientToScreen(hwnd, &p);
  m.pt = p;
  return m;
}

// Each coordinate is cut to a signed 16-bit half, so points left of or above the client survive:
// (-5, 10) packs as 0x000AFFFB, and the receiver must sign-extend it.
LPARAM PackPoint(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

bool InClient(HWND hwnd, int x, int y) {
  RECT r;
  return GetClientRect(hwnd, &r) && x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

void ConvertWindowEvent(const SDL_WindowEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  if (!w) return;
  HWND hwnd = HwndFromSdlWindow(w->sdl);
  // One resize can reach us as several SDL events, for example a maximize plus a size change.
  // WM_SIZE is sent only when the kind, width or height differs from the last one sent. Minimized
  // counts as 0 by 0.
  auto send_size = [&](int kind) {
    int width = 0, height = 0;
    if (kind != SIZE_MINIMIZED) SDL_GetWindowSize(w->sdl, &width, &height);
    if (kind == w->last_size_kind && width == w->last_width && height == w->last_height) return;
    // Recorded before Send, because the procedure runs inside that call; the record is not touched
    // afterwards.
    w->last_size_kind = kind;
    w->last_width = width;
    w->last_height = height;
    Send(hwnd, WM_SIZE, WPARAM(kind), kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(width, height));
  };
  auto current_kind = [&] {
    Uint32 flags = SDL_GetWindowFlags(w->sdl);
    if (flags & SDL_WINDOW_MINIMIZED) return SIZE_MINIMIZED;
    return (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
  };
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      send_size(current_kind());
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      send_size(SIZE_MINIMIZED);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      send_size(SIZE_MAXIMIZED);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      // A restore can lead back to a maximized window, so the flags are asked; whatever else they
      // say, it is reported as restored.
      send_size(current_kind() == SIZE_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Send(hwnd, WM_ACTIVATEAPP, 1, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // As on the platform, deactivation cancels a capture, so a drag ends instead of waiting for a release
      // that another window receives.
      if (CaptureWindow()) ReleaseCapture();
      ForgetInputState();  // keys released elsewhere never report back
      Send(hwnd, WM_ACTIVATEAPP, 0, 0);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // No WM_PAINT is posted here; PeekMessageA makes it from the record's paint_pending once
      // nothing else waits.
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case SDL_WINDOWEVENT_ENTER:
      NoteMouseInside(hwnd, true);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      NoteMouseInside(hwnd, false);
      if (TakeLeaveTracking(hwnd)) Post(hwnd, WM_MOUSELEAVE, 0, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Send(hwnd, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void ConvertMotion(const SDL_MouseMotionEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  if (!w) return;
  HWND hwnd = HwndFromSdlWindow(w->sdl);
  // Must precede the messages below, because MakeMsg stamps each of them with this position.
  NoteMousePosition(e.x, e.y);
  // The event carries the buttons held at that moment: a release that never reached us (or a press made
  // while another window had the focus) must not leave the drag flags wrong.
  static const struct { Uint32 mask; int flag; } kButtons[] = {
      {SDL_BUTTON_LMASK, MK_LBUTTON}, {SDL_BUTTON_RMASK, MK_RBUTTON}, {SDL_BUTTON_MMASK, MK_MBUTTON},
      {SDL_BUTTON_X1MASK, MK_XBUTTON1}, {SDL_BUTTON_X2MASK, MK_XBUTTON2}};
  for (const auto& b : kButtons) NoteButton(b.flag, (e.state & b.mask) != 0);
  bool inside = InClient(hwnd, e.x, e.y);
  // Motion over the client also proves the mouse is inside, even when no enter event came first.
  if (inside) NoteMouseInside(hwnd, true);
  // The platform asks for the cursor shape before each move over the client, unless the mouse is captured.
  if (inside && !CaptureWindow()) Send(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Post(hwnd, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(e.x, e.y));
}

void ConvertButton(const SDL_MouseButtonEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  if (!w) return;
  HWND hwnd = HwndFromSdlWindow(w->sdl);
  UINT down_msg, flag;
  WPARAM extra = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT: down_msg = WM_LBUTTONDOWN; flag = MK_LBUTTON; break;
    case SDL_BUTTON_RIGHT: down_msg = WM_RBUTTONDOWN; flag = MK_RBUTTON; break;
    case SDL_BUTTON_MIDDLE: down_msg = WM_MBUTTONDOWN; flag = MK_MBUTTON; break;
    // For the X buttons the high word of wParam says which one it was, as both share the same
    // message numbers.
    case SDL_BUTTON_X1: down_msg = WM_XBUTTONDOWN; flag = MK_XBUTTON1; extra = WPARAM(XBUTTON1) << 16; break;
    case SDL_BUTTON_X2: down_msg = WM_XBUTTONDOWN; flag = MK_XBUTTON2; extra = WPARAM(XBUTTON2) << 16; break;
    default: return;
  }
  NoteMousePosition(e.x, e.y);
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  // Noted before MouseKeyFlags is read, so a press carries its own button's flag and a release no
  // longer does.
  NoteButton(int(flag), down);
  UINT msg = down_msg;
  if (!down) {
    // SDL counts presses in a row, so presses 1, 2, 3, 4 give DOWN, DBLCLK, DOWN, DBLCLK. This
    // relies on Win32 numbering each button's messages as DOWN, UP, DBLCLK in sequence, and on the
    // window class asking for double clicks.
    msg = down_msg + 1;
  } else if ((w->class_style & CS_DBLCLKS) && e.clicks >= 2 && e.clicks % 2 == 0) {
    // The second press of a double click arrives as DBLCLK in place of DOWN.
    msg = down_msg + 2;
  }
  Post(hwnd, msg, MouseKeyFlags() | extra, PackPoint(e.x, e.y));
}

void ConvertWheel(const SDL_MouseWheelEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  // A purely horizontal scroll has y of 0 and makes no message.
  if (!w || e.y == 0) return;
  HWND hwnd = HwndFromSdlWindow(w->sdl);
  int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
  POINT p = LastMousePosition();
  // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates in lParam.
  ClientToScreen(hwnd, &p);
  // The distance sits as a signed 16-bit value in the high word: one notch back is -120, stored as
  // 0xFF88. The low word keeps the button and modifier flags.
  WPARAM wparam = (MouseKeyFlags() & 0xFFFF) | (WPARAM(WORD(SHORT(notches * WHEEL_DELTA))) << 16);
  Post(hwnd, WM_MOUSEWHEEL, wparam, PackPoint(p.x, p.y));
}

void ConvertKey(const SDL_KeyboardEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  // Keys for an unknown window id go to the main window, unlike mouse events, which are dropped.
  HWND hwnd = w ? HwndFromSdlWindow(w->sdl) : MainWindow();
  if (!hwnd) return;
  int vk = VirtualKeyFromSdl(e.keysym);
  if (vk == 0) return;
  bool down = e.type == SDL_KEYDOWN;
  // Read before NoteKey overwrites it, because the previous state decides bit 30 below.
  bool was_down = KeyIsDown(vk);
  // For Shift, Ctrl and Alt this is provisional. The side-specific keys are noted next and the
  // generic state is then rebuilt from both: with both Shifts down, releasing the left one clears
  // VK_SHIFT here, and the right one sets it again.
  NoteKey(vk, down);
  switch (e.keysym.sym) {
    case SDLK_LSHIFT: NoteKey(VK_LSHIFT, down); break;
    case SDLK_RSHIFT: NoteKey(VK_RSHIFT, down); break;
    case SDLK_LCTRL: NoteKey(VK_LCONTROL, down); break;
    case SDLK_RCTRL: NoteKey(VK_RCONTROL, down); break;
    case SDLK_LALT: NoteKey(VK_LMENU, down); break;
    case SDLK_RALT: NoteKey(VK_RMENU, down); break;
    default: break;
  }
  // A generic shift key stays down while the other side still is.
  if (vk == VK_SHIFT) NoteKey(VK_SHIFT, KeyIsDown(VK_LSHIFT) || KeyIsDown(VK_RSHIFT));
  if (vk == VK_CONTROL) NoteKey(VK_CONTROL, KeyIsDown(VK_LCONTROL) || KeyIsDown(VK_RCONTROL));
  if (vk == VK_MENU) NoteKey(VK_MENU, KeyIsDown(VK_LMENU) || KeyIsDown(VK_RMENU));
  bool alt = KeyIsDown(VK_MENU) || (e.keysym.mod & KMOD_ALT);
  bool ctrl = KeyIsDown(VK_CONTROL) || (e.keysym.mod & KMOD_CTRL);
  // The low word is the repeat count, always 1 here, since each SDL repeat gets its own message.
  LPARAM bits = 1 | ScanBitsFromSdl(e.keysym.scancode);
  if (alt) bits |= LPARAM(1) << 29;
  UINT msg;
  if (down) {
    // Bit 30 says the key was already down, which lets a receiver tell auto-repeat from a fresh
    // press.
    if (e.repeat || was_down) bits |= LPARAM(1) << 30;
    // Alt without Ctrl makes a system key, while Ctrl+Alt stays an ordinary one because it may be
    // AltGr. Alt itself is tested by its code, since on its release the alt state may already be
    // clear. F10 is a system key on its own.
    msg = ((alt && !ctrl) || vk == VK_MENU || vk == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  } else {
    // A release always has the previous-state bit and the transition bit set.
    bits |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    msg = ((alt && !ctrl) || vk == VK_MENU || vk == VK_F10) ? WM_SYSKEYUP : WM_KEYUP;
  }
  Post(hwnd, msg, WPARAM(vk), LPARAM(DWORD(bits)));
}

void ConvertText(const SDL_TextInputEvent& e) {
  WindowRecord* w = FindRecordById(e.windowID);
  HWND hwnd = w ? HwndFromSdlWindow(w->sdl) : MainWindow();
  if (!hwnd) return;
  // Ctrl combinations type nothing on the platform (Ctrl+Alt is AltGr and does).
  if (KeyIsDown(VK_CONTROL) && !KeyIsDown(VK_MENU)) return;
  // One narrow byte per character message; left-Alt combinations are system characters, as on the platform
  // (the right Alt may be AltGr, which types).
  UINT msg = (KeyIsDown(VK_LMENU) && !KeyIsDown(VK_CONTROL)) ? WM_SYSCHAR : WM_CHAR;
  // SDL text is UTF-8, so a character outside ASCII becomes several messages: é arrives as 0xC3
  // and then 0xA9. The unsigned cast keeps such bytes from turning into negative values.
  for (const char* p = e.text; *p; ++p) Post(hwnd, msg, WPARAM(static_cast<unsigned char>(*p)), 1);
}

void FinishDrop(Uint32 window_id) {
  g_state.drop_open = false;
  std::vector<std::string> names;
  // Swapped out before any check, so a drop that is refused leaves no names behind for the next
  // one.
  names.swap(g_state.drop_names);
  WindowRecord* w = FindRecordById(window_id);
  HWND hwnd = w ? HwndFromSdlWindow(w->sdl) : MainWindow();
  w = FindRecord(hwnd);
  if (!w || !w->accept_files || names.empty()) return;
  // The handle travels in wParam and has to be released with DragFinish. DropMessagesFor and
  // PlatformResetMessageQueue do that for drops still in the queue.
  Post(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(std::move(names))), 0);
}

void Convert(SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing is only a request to the main window here; WM_QUIT comes from PostQuitMessage
      // alone.
      if (HWND hwnd = MainWindow()) Send(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      ConvertWindowEvent(e.window);
      break;
    case SDL_MOUSEMOTION:
      ConvertMotion(e.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ConvertButton(e.button);
      break;
    case SDL_MOUSEWHEEL:
      ConvertWheel(e.wheel);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ConvertKey(e.key);
      break;
    case SDL_TEXTINPUT:
      ConvertText(e.text);
      break;
    case SDL_DROPBEGIN:
      g_state.drop_open = true;
      g_state.drop_names.clear();
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        g_state.drop_names.emplace_back(e.drop.file);
        // The event owns this string, so it is freed once the name has been copied.
        SDL_free(e.drop.file);
        e.drop.file = nullptr;
      }
      if (!g_state.drop_open) FinishDrop(e.drop.windowID);  // a driver that sends no begin/complete pair
      break;
    case SDL_DROPTEXT:
      SDL_free(e.drop.file);
      e.drop.file = nullptr;
      break;
    case SDL_DROPCOMPLETE:
      FinishDrop(e.drop.windowID);
      break;
    default:
      break;
  }
}

bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  // A range of 0 to 0 means no message filter, just as a null hwnd means no window filter.
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

}  // namespace

namespace win32_internal {

LRESULT Send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowRecord* w = FindRecord(hwnd);
  if (!w || !w->proc) return 0;
  // The hook sees the message before the procedure runs, so nested sends are reported after the
  // one that caused them.
  if (g_state.hook) g_state.hook(MakeMsg(hwnd, msg, wparam, lparam));
  return w->proc(hwnd, msg, wparam, lparam);
}

void Post(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  MSG m = MakeMsg(hwnd, msg, wparam, lparam);
  // Posted messages are reported when queued, so neither PeekMessageA nor DispatchMessageA reports
  // them again.
  if (g_state.hook) g_state.hook(m);
  g_state.posted.push_back(m);
}

void DropMessagesFor(HWND hwnd) {
  for (auto it = g_state.posted.begin(); it != g_state.posted.end();) {
    if (it->hwnd == hwnd) {
      // A drop that will not be delivered still owns its file list, which must be released with
      // it.
      if (it->message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(it->wParam));
      it = g_state.posted.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace win32_internal

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  if (!msg) return FALSE;
  for (;;) {
    for (auto it = g_state.posted.begin(); it != g_state.posted.end(); ++it) {
      // Messages that fail the filter stay queued in order for a later call.
      if (!Matches(*it, hwnd, filter_min, filter_max)) continue;
      *msg = *it;
      if (remove & PM_REMOVE) g_state.posted.erase(it);
      return TRUE;
    }
    // WM_QUIT belongs to no window, so only the message range is applied to it and the window
    // filter is ignored.
    if (g_state.quit_posted && Matches(MakeMsg(nullptr, WM_QUIT, 0, 0), nullptr, filter_min, filter_max)) {
      *msg = MakeMsg(nullptr, WM_QUIT, WPARAM(g_state.quit_code), 0);
      if (remove & PM_REMOVE) g_state.quit_posted = false;
      return TRUE;
    }
    // One SDL event at a time, so that messages sent while converting keep their order with posted ones.
    SDL_Event e;
    // Converting may post a match, post none or only send, so the loop starts over until SDL has
    // nothing left. Polling before the event subsystem is up is avoided.
    if (!SDL_WasInit(SDL_INIT_EVENTS) || !SDL_PollEvent(&e)) break;
    Convert(e);
  }
  // Nothing else waits: a window that needs painting gets WM_PAINT, once per request.
  HWND target = hwnd ? hwnd : MainWindow();
  // Looked up after the loop, because converting an event can run window procedures that change
  // the windows.
  WindowRecord* w = FindRecord(target);
  MSG paint = MakeMsg(target, WM_PAINT, 0, 0);
  if (w && w->paint_pending && Matches(paint, hwnd, filter_min, filter_max)) {
    *msg = paint;
    if (remove & PM_REMOVE) w->paint_pending = false;
    // WM_PAINT never passes through Post, so the hook is told here.
    if (g_state.hook) g_state.hook(*msg);
    return TRUE;
  }
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // SDL sends text only for printable characters; the control characters come from the keys.
  int vk = int(msg->wParam);
  // Modifier states are read now and are not part of the message. PeekMessageA stops polling as
  // soon as a message matches, so they normally still belong to this key.
  bool ctrl = KeyIsDown(VK_CONTROL);
  bool shift = KeyIsDown(VK_SHIFT);
  bool alt = KeyIsDown(VK_MENU);
  // The mark for no character is -1, because 0 is a real result for Ctrl+Shift+2.
  int code = -1;
  if (vk == VK_BACK) code = ctrl ? 0x7F : 8;
  else if (vk == VK_TAB && !ctrl) code = 9;
  else if (vk == VK_RETURN) code = ctrl ? 10 : 13;
  else if (vk == VK_ESCAPE) code = 27;
  else if (ctrl && !alt) {
    // Ctrl with a letter gives its place in the alphabet: C is 0x43, less 0x40 is 3.
    if (vk >= 'A' && vk <= 'Z') code = vk - 0x40;
    else if (vk == VK_OEM_4) code = 27;
    else if (vk == VK_OEM_5) code = 28;
    else if (vk == VK_OEM_6) code = 29;
    else if (vk == '2' && shift) code = 0;
    else if (vk == '6' && shift) code = 30;
    else if (vk == VK_OEM_MINUS && shift) code = 31;
  }
  if (code < 0) return FALSE;
  UINT out = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  Post(msg->hwnd, out, WPARAM(code), msg->lParam);
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  WindowRecord* w = FindRecord(msg->hwnd);
  // The window may be gone by the time its message is dispatched; the result is then 0.
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void WINAPI PostQuitMessage(int exit_code) {
  g_state.quit_posted = true;
  // Repeated calls before the message is fetched yield one WM_QUIT with the latest code.
  g_state.quit_code = exit_code;
  if (g_state.hook) g_state.hook(MakeMsg(nullptr, WM_QUIT, WPARAM(exit_code), 0));
}

void PlatformInjectSdlEvent(SDL_Event event) {
  EnsureVideo();
  HWND main = MainWindow();
  // An id of 0 in the event means unset and is replaced by the main window's id.
  Uint32 id = main ? SDL_GetWindowID(SdlWindowFromHwnd(main)) : 0;
  switch (event.type) {
    case SDL_WINDOWEVENT: if (!event.window.windowID) event.window.windowID = id; break;
    case SDL_MOUSEMOTION: if (!event.motion.windowID) event.motion.windowID = id; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: if (!event.button.windowID) event.button.windowID = id; break;
    case SDL_MOUSEWHEEL: if (!event.wheel.windowID) event.wheel.windowID = id; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: if (!event.key.windowID) event.key.windowID = id; break;
    case SDL_TEXTINPUT: if (!event.text.windowID) event.text.windowID = id; break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPCOMPLETE: if (!event.drop.windowID) event.drop.windowID = id; break;
    default: break;
  }
  // Convert frees the name with SDL_free, so the queue gets its own copy and the caller keeps the
  // original.
  if (event.type == SDL_DROPFILE && event.drop.file) event.drop.file = SDL_strdup(event.drop.file);
  SDL_PushEvent(&event);
}

void PlatformSetMessageHook(std::function<void(const MSG&)> hook) { g_state.hook = std::move(hook); }

void PlatformResetMessageQueue() {
  SDL_Event e;
  // Events are discarded without Convert, so no window procedure runs; the strings they own are
  // freed here.
  while (SDL_WasInit(SDL_INIT_EVENTS) && SDL_PollEvent(&e)) {
    if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file) SDL_free(e.drop.file);
  }
  for (const MSG& m : g_state.posted)
    if (m.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(m.wParam));
  // Cleared after the loop above has released the file lists of waiting drops. The hook stays
  // installed.
  g_state.posted.clear();
  g_state.quit_posted = false;
  g_state.quit_code = 0;
  g_state.drop_open = false;
  g_state.drop_names.clear();
  ForgetInputState();
  if (HWND main = MainWindow()) {
    WindowRecord* w = FindRecord(main);
    w->paint_pending = w->erase_pending = false;
  }
}
