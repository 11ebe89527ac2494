// Input state: virtual keys from SDL keys, key and button states, mouse capture, leave tracking and cursors.
#include "platform/win32/input.h"

#include <chrono>
#include <map>

#include "platform/win32/hwnd.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {
namespace {

// What the converted events have said about the keyboard and the mouse so far.
struct InputState {
  bool keys[256] = {};  // as of the last converted key event
  WPARAM buttons = 0;   // MK_ flags of the buttons held
  POINT mouse{0, 0};    // client coordinates of the last mouse event
  // The window that holds the mouse capture, or null.
  HWND capture = nullptr;
  // The one window waiting for WM_MOUSELEAVE; a new request replaces the old one.
  HWND leave_tracked = nullptr;
  // The window the mouse was last reported inside; TrackMouseEvent uses it to tell whether the
  // mouse has already left.
  HWND mouse_inside = nullptr;
};
// One state for the whole process, with no lock around it. The Note and Forget functions, the
// capture calls and TrackMouseEvent change it.
InputState g_input;

// PC scan codes (set 1) by SDL scancode, with 0x100 marking the extended keys.
int ScanCode(SDL_Scancode s) {
  // F1 to F10 are consecutive in both numberings, 0x3B to 0x44; F11 and F12 are not, so they stand
  // in the table.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return 0x3B + (s - SDL_SCANCODE_F1);
  static const std::map<int, int> table = {
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
      {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
      {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
      {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
      {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
      {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
      {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
      {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
      {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
      {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
      {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
      {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
      {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
      {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x145}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
      {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
      {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
      {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
      {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_KP_ENTER, 0x11C}, {SDL_SCANCODE_RCTRL, 0x11D}, {SDL_SCANCODE_KP_DIVIDE, 0x135},
      {SDL_SCANCODE_PRINTSCREEN, 0x137}, {SDL_SCANCODE_RALT, 0x138}, {SDL_SCANCODE_HOME, 0x147},
      {SDL_SCANCODE_UP, 0x148}, {SDL_SCANCODE_PAGEUP, 0x149}, {SDL_SCANCODE_LEFT, 0x14B},
      {SDL_SCANCODE_RIGHT, 0x14D}, {SDL_SCANCODE_END, 0x14F}, {SDL_SCANCODE_DOWN, 0x150},
      {SDL_SCANCODE_PAGEDOWN, 0x151}, {SDL_SCANCODE_INSERT, 0x152}, {SDL_SCANCODE_DELETE, 0x153},
      {SDL_SCANCODE_LGUI, 0x15B}, {SDL_SCANCODE_RGUI, 0x15C}, {SDL_SCANCODE_APPLICATION, 0x15D},
  };
  auto it = table.find(s);
  // 0 means the key has no entry, and ScanBitsFromSdl then sets no bits.
  return it == table.end() ? 0 : it->second;
}

// Works from the scancode, so the keypad is told apart from the main keys that carry the same
// digits. Returns 0 for a key outside the keypad.
int KeypadKey(SDL_Scancode s, bool numlock) {
  // With NumLock off the keypad digits are the navigation keys, as on the platform.
  struct Pad {
    SDL_Scancode scancode;
    int digit_vk, nav_vk;
  };
  static const Pad pads[] = {
      {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END},
      {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT},
      {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR},
      {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME},
      {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR},
      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
  };
  for (const Pad& p : pads)
    if (p.scancode == s) return numlock ? p.digit_vk : p.nav_vk;
  // These keypad keys mean the same whether NumLock is on or off.
  switch (s) {
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
  }
}

// Takes the character the key gives without Shift. 0 sends the caller on to its other rules.
int PunctuationKey(int c) {
  switch (c) {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: return 0;
  }
}

// System cursors made so far, by their IDC_ name. LoadCursorA fills it and nothing here removes an
// entry, so a handle once given out stays valid for IsOurCursor.
std::map<LPCSTR, SDL_Cursor*>& Cursors() {
  static std::map<LPCSTR, SDL_Cursor*> cursors;
  return cursors;
}

bool IsOurCursor(HCURSOR cursor) {
  for (auto& c : Cursors())
    if (reinterpret_cast<HCURSOR>(c.second) == cursor) return true;
  return false;
}

}  // namespace

// The order matters: keypad keys by scancode first, then the layout's own symbol, and the physical
// position only as a last resort. Returns 0 when nothing fits.
int VirtualKeyFromSdl(const SDL_Keysym& key) {
  if (int pad = KeypadKey(key.scancode, (key.mod & KMOD_NUM) != 0)) return pad;
  SDL_Keycode sym = key.sym;
  // Virtual keys for letters are the upper-case ASCII codes, while SDL reports the lower-case
  // ones.
  if (sym >= 'a' && sym <= 'z') return int(sym - 'a' + 'A');
  if (sym >= '0' && sym <= '9') return int(sym);
  if (sym == ' ') return VK_SPACE;
  if (sym > 0 && sym < 128)
    if (int p = PunctuationKey(int(sym))) return p;
  switch (sym) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // Left and right modifiers fold into one virtual key, so the key state holds VK_SHIFT and not
    // the side that was pressed.
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + int(sym - SDLK_F1);
  // Layouts without Latin letters still give the shortcut keys their letter by position.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) return 'A' + (key.scancode - SDL_SCANCODE_A);
  // SDL's scancodes run from 1 to 9 and then 0, so 0 needs a line of its own. The letter rule
  // above turns the Cyrillic symbol 0x444 on the A key into 'A'.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9) return '1' + (key.scancode - SDL_SCANCODE_1);
  if (key.scancode == SDL_SCANCODE_0) return '0';
  return 0;
}

LPARAM ScanBitsFromSdl(SDL_Scancode scancode) {
  int code = ScanCode(scancode);
  // The scan code goes to bits 16 to 23 and the extended mark to bit 24, as key messages carry
  // them: right Ctrl, 0x11D, gives 0x011D0000.
  return LPARAM(code & 0xFF) << 16 | ((code & 0x100) ? LPARAM(1) << 24 : 0);
}

void NoteKey(int vkey, bool down) {
  // The range test guards the array and also drops 0, the value for a key without a virtual key.
  if (vkey > 0 && vkey < 256) g_input.keys[vkey] = down;
}

void NoteButton(int mk_flag, bool down) {
  if (down) g_input.buttons |= WPARAM(mk_flag);
  else g_input.buttons &= ~WPARAM(mk_flag);
}

// Clears held keys and buttons only; mouse position, capture and leave tracking stay as they are.
void ForgetInputState() {
  for (bool& k : g_input.keys) k = false;
  g_input.buttons = 0;
}

bool KeyIsDown(int vkey) { return vkey > 0 && vkey < 256 && g_input.keys[vkey]; }

WPARAM MouseKeyFlags() {
  // Buttons are already kept as MK_ flags; Shift and Control are added from the key state, giving
  // the set that mouse messages carry in wParam.
  WPARAM flags = g_input.buttons;
  if (g_input.keys[VK_SHIFT]) flags |= MK_SHIFT;
  if (g_input.keys[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

void NoteMousePosition(int x, int y) { g_input.mouse = {x, y}; }
POINT LastMousePosition() { return g_input.mouse; }

// Leave tracking is good for one notice: a true result also uses up the request, and the window
// must call TrackMouseEvent again for the next.
bool TakeLeaveTracking(HWND hwnd) {
  if (g_input.leave_tracked != hwnd) return false;
  g_input.leave_tracked = nullptr;
  return true;
}

void NoteMouseInside(HWND hwnd, bool inside) {
  if (inside) g_input.mouse_inside = hwnd;
  else if (g_input.mouse_inside == hwnd) g_input.mouse_inside = nullptr;
}

void ForgetWindowInput(HWND hwnd) {
  // Goes through ReleaseCapture rather than clearing the field, so SDL's capture ends too and hwnd
  // is sent WM_CAPTURECHANGED during this call.
  if (g_input.capture == hwnd) ReleaseCapture();
  if (g_input.leave_tracked == hwnd) g_input.leave_tracked = nullptr;
  if (g_input.mouse_inside == hwnd) g_input.mouse_inside = nullptr;
}

HWND CaptureWindow() { return g_input.capture; }

}  // namespace win32_internal

using namespace win32_internal;

namespace {

// Whether the keyboard holds vkey now: SDL's live state, then key events still waiting in SDL's queue.
bool LiveKeyDown(int vkey) {
  // Starts from the converted events, and the two sources below may then change the answer.
  bool down = KeyIsDown(vkey);
  int numkeys = 0;
  const Uint8* state = SDL_GetKeyboardState(&numkeys);
  // SDL's array is indexed by scancode. Each held key is translated as an event would be, so the
  // layout and NumLock count here as well, and either Shift key answers for VK_SHIFT.
  for (int s = 0; s < numkeys; ++s) {
    if (!state[s]) continue;
    SDL_Keysym key{};
    key.scancode = SDL_Scancode(s);
    key.sym = SDL_GetKeyFromScancode(SDL_Scancode(s));
    key.mod = SDL_GetModState();
    if (VirtualKeyFromSdl(key) == vkey) down = true;
  }
  SDL_Event events[64];
  // Peeking leaves the events in the queue, so they can still be turned into messages later. On an
  // error n is -1 and the loop does not run.
  int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
  // Events come oldest first, so the last one for the key decides, even over the live state.
  for (int i = 0; i < n; ++i)
    if (VirtualKeyFromSdl(events[i].key.keysym) == vkey) down = events[i].type == SDL_KEYDOWN;
  return down;
}

bool IsLeftRightAlias(int vkey, int* left, int* right) {
  switch (vkey) {
    case VK_SHIFT: *left = VK_LSHIFT; *right = VK_RSHIFT; return true;
    case VK_CONTROL: *left = VK_LCONTROL; *right = VK_RCONTROL; return true;
    case VK_MENU: *left = VK_LMENU; *right = VK_RMENU; return true;
    default: return false;
  }
}

}  // namespace

SHORT WINAPI GetKeyState(int vkey) {
  // Reads what converted events have recorded, not the live keyboard, so the answer keeps step
  // with the messages; GetAsyncKeyState is the live one.
  bool down = KeyIsDown(vkey);
  switch (vkey) {
    // Mouse buttons live in the MK_ flags and not in the key array.
    case VK_LBUTTON: down = g_input.buttons & MK_LBUTTON; break;
    case VK_RBUTTON: down = g_input.buttons & MK_RBUTTON; break;
    case VK_MBUTTON: down = g_input.buttons & MK_MBUTTON; break;
    default: break;
  }
  // The top bit makes the SHORT negative, so callers may test for < 0 as well as for the bit.
  SHORT result = down ? SHORT(0x8000) : 0;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Keymod mod = SDL_GetModState();
    // Bit 0 reports the toggle of Caps Lock and Num Lock, independent of whether the key is held
    // now.
    if ((vkey == VK_CAPITAL && (mod & KMOD_CAPS)) || (vkey == VK_NUMLOCK && (mod & KMOD_NUM))) result |= 1;
  }
  return result;
}

SHORT WINAPI GetAsyncKeyState(int vkey) {
  if (vkey <= 0 || vkey >= 256 || !SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  // Loops that take no messages still see keys pressed meanwhile. Reading the display's queue costs calls to
  // the system, so a loop asking many times in a row reads it at most once in 4 ms: a key is held far longer,
  // and a keyboard takes about as long to report it.
  static auto lastPump = std::chrono::steady_clock::time_point();
  const auto now = std::chrono::steady_clock::now();
  // The first call always pumps, since lastPump still has its initial value. After a pump at 0 ms,
  // calls at 1 and 3 ms reuse what it brought and one at 4 ms pumps again.
  if (lastPump == std::chrono::steady_clock::time_point() || now - lastPump >= std::chrono::milliseconds(4)) {
    SDL_PumpEvents();
    lastPump = now;
  }
  int left, right;
  bool down = LiveKeyDown(vkey);
  if (!down && IsLeftRightAlias(vkey, &left, &right)) down = KeyIsDown(left) || KeyIsDown(right);
  // For the mouse buttons SDL's mouse state replaces the keyboard answer altogether.
  if (vkey == VK_LBUTTON || vkey == VK_RBUTTON || vkey == VK_MBUTTON) {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    int b = vkey == VK_LBUTTON ? SDL_BUTTON_LEFT : vkey == VK_RBUTTON ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    // SDL_BUTTON turns a button number into its mask bit: left is 1 and gives 1, right is 3 and
    // gives 4.
    down = (buttons & SDL_BUTTON(b)) != 0;
  }
  // Only the top bit is ever set; the low bit for a press since the last call is not reported.
  return down ? SHORT(0x8000) : 0;
}

HWND WINAPI SetCapture(HWND hwnd) {
  HWND previous = g_input.capture;
  // An unknown or null window changes nothing and gets the current holder back.
  if (!FindRecord(hwnd)) return previous;
  g_input.capture = hwnd;
  SDL_CaptureMouse(SDL_TRUE);  // may fail without focus; moves inside still arrive
  // The new owner is recorded before the old one is told, so a handler that asks for the capture
  // window already sees hwnd. Taking the capture again for the same window sends nothing.
  if (previous && previous != hwnd) Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL WINAPI ReleaseCapture() {
  HWND previous = g_input.capture;
  // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
  // holder and the two do not call each other without end.
  g_input.capture = nullptr;
  if (previous) {
    SDL_CaptureMouse(SDL_FALSE);
    Send(previous, WM_CAPTURECHANGED, 0, 0);
  }
  return TRUE;
}

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  // A query writes its answer into the caller's structure and changes no state.
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = g_input.leave_tracked ? TME_LEAVE : 0;
    track->hwndTrack = g_input.leave_tracked;
    return TRUE;
  }
  // Requests without TME_LEAVE, such as hover alone, are accepted without effect.
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;
  if (!FindRecord(track->hwndTrack)) return FALSE;
  if (track->dwFlags & TME_CANCEL) {
    // Cancelling for a window that is not the tracked one leaves the other window's request in
    // place.
    if (g_input.leave_tracked == track->hwndTrack) g_input.leave_tracked = nullptr;
    return TRUE;
  }
  // A mouse already outside gets its notice at once, as on the platform.
  if (g_input.mouse_inside != track->hwndTrack) {
    // The request counts as answered by the message posted below, so TakeLeaveTracking will not
    // report a second leave for it.
    g_input.leave_tracked = nullptr;
    Post(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
  } else {
    // Stays set until TakeLeaveTracking uses it, a cancel or another request replaces it, or the
    // window's input is forgotten.
    g_input.leave_tracked = track->hwndTrack;
  }
  return TRUE;
}

// In milliseconds.
UINT WINAPI GetDoubleClickTime() { return 500; }

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  SDL_SystemCursor id;
  // The IDC_ names are small numbers cast to pointers, not strings, so they are compared by value
  // and must never be read through.
  if (name == IDC_ARROW) id = SDL_SYSTEM_CURSOR_ARROW;
  else if (name == IDC_CROSS) id = SDL_SYSTEM_CURSOR_CROSSHAIR;
  else if (name == IDC_IBEAM) id = SDL_SYSTEM_CURSOR_IBEAM;
  else if (name == IDC_WAIT) id = SDL_SYSTEM_CURSOR_WAIT;
  else if (name == IDC_HAND) id = SDL_SYSTEM_CURSOR_HAND;
  else return nullptr;
  // SDL can create cursors only once its video part is running.
  if (!EnsureVideo()) return nullptr;
  // A reference into the cache: the first load of a name creates its cursor and later loads return
  // the same handle. If creation fails the slot stays null, and the next call tries again.
  SDL_Cursor*& cursor = Cursors()[name];
  if (!cursor) cursor = SDL_CreateSystemCursor(id);
  return reinterpret_cast<HCURSOR>(cursor);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR previous = current;
  // A handle that LoadCursorA did not give out is ignored, so the cast to SDL_Cursor below only
  // meets cursors from the cache.
  if (cursor && !IsOurCursor(cursor)) return previous;
  // Remembered even while video is not running, so the next call still returns the right previous
  // cursor.
  current = cursor;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return previous;
  if (cursor) {
    SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    SDL_ShowCursor(SDL_ENABLE);
  } else {
    // A null cursor hides the pointer; the next call with a real one shows it again.
    SDL_ShowCursor(SDL_DISABLE);
  }
  return previous;
}
