// SDL events in, window messages out: the packing and synthesis the window procedure and the widgets rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main_class.h"
#include "platform/win32.h"

namespace {

// Injects hand-made SDL events and compares the Win32 messages that reach a window procedure.
// Small builders make the events; Pump injects them and runs a peek, translate and dispatch loop;
// Proc then appends the messages of interest to g_seen. Most tests compare that whole list, so a
// missing, extra or misplaced message fails them. The list and the message queue outlive a single
// test, which is why both are emptied before a new sequence is measured.
struct Seen {
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Seen& o) const { return msg == o.msg && wparam == o.wparam && lparam == o.lparam; }
};

// gtest finds this by argument lookup and uses it when a comparison fails. Hexadecimal makes the
// packed halves readable, and the stream is set back to decimal at the end.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{0x" << std::hex << s.msg << ", 0x" << s.wparam << ", 0x" << s.lparam << std::dec << "}";
}

// Global because the window procedure is a plain function and has no fixture to write to.
std::vector<Seen> g_seen;

// Keeps the record to the messages the tests predict; others a window may receive would upset the
// exact comparisons. The key range also takes in the character and system key messages.
bool Interesting(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         msg == WM_SETCURSOR || msg == WM_MOUSELEAVE || msg == WM_CAPTURECHANGED || msg == WM_DROPFILES ||
         msg == WM_CLOSE || msg == WM_DESTROY || msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_SIZE ||
         msg == WM_ACTIVATEAPP;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // For these two messages wparam carries a window or device context handle, which has no
  // predictable value, so 0 is recorded instead.
  if (Interesting(msg)) g_seen.push_back({msg, msg == WM_SETCURSOR || msg == WM_ERASEBKGND ? 0 : wparam, lparam});
  // CloseDestroysAndQuitCarriesTheCode expects this 3 back from Pump.
  if (msg == WM_DESTROY) PostQuitMessage(3);
  if (msg == WM_DROPFILES) return 0;  // the test reads and finishes the drop itself
  // Default handling drives the follow-up messages: WM_CLOSE leads to WM_DESTROY, and WM_PAINT to
  // WM_ERASEBKGND. As the message is recorded before this call, the cause comes first in g_seen.
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The buttons argument is SDL's mask of buttons held during the move, which the expected MK_ flags
// are derived from.
SDL_Event Motion(int x, int y, Uint32 buttons = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = buttons;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// The clicks argument is SDL's running count for quick presses: 1 for a single press, 2 for a
// double click, 3 for a third press.
SDL_Event Button(bool down, Uint8 button, Uint8 clicks, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A flipped event keeps the sign of y and changes only the direction field, so the receiver has to
// turn the value round.
SDL_Event Wheel(int y, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = float(y);
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// The modifiers travel in the event itself, so a test can have Ctrl, Alt or NumLock in force by
// setting mod, without pressing that key first.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = 0, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event starts zeroed and the last byte is left alone, so even text that gets cut stays
  // terminated.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Drop(Uint32 type, const char* file = nullptr) {
  SDL_Event e{};
  e.type = type;
  // SDL's field isn't const, but the names passed in are string literals, which may be neither
  // changed nor freed.
  e.drop.file = const_cast<char*>(file);
  return e;
}

// Going through SHORT and WORD keeps negative coordinates inside their 16 bits: -5 becomes 0xFFFB
// and -7 becomes 0xFFF9, giving 0xFFF9FFFB. Without this the sign bits of x would run into y.
LPARAM Point(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }
// Builds the lparam of a key message: repeat count 1 in the low word, scan code from bit 16,
// extended key in bit 24, previously down in bit 30, released in bit 31. A release implies that
// the key was down, so it sets both top bits: scan code 0x1E released gives 0xC01E0001.
LPARAM KeyBits(int scan, bool repeat = false, bool up = false, bool extended = false) {
  DWORD bits = 1 | DWORD(scan) << 16;
  if (extended) bits |= 1u << 24;
  if (repeat || up) bits |= 1u << 30;
  if (up) bits |= 1u << 31;
  return LPARAM(bits);
}

// Gives each test a newly registered class and one hidden window that accepts dropped files.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(RegisterMainClass(Proc), 0);
    // Left hidden, so that the only input is the one the test injects.
    hwnd_ = CreateWindowExA(WS_EX_ACCEPTFILES, "MIRTHANE", "Zelmora", WS_OVERLAPPEDWINDOW, 40, 30, 640, 480, nullptr,
                            nullptr, PlatformInstance(), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    // Creating the window can itself produce messages; they are thrown away so that a test sees
    // only what it causes.
    PlatformResetMessageQueue();
    g_seen.clear();
  }
  void TearDown() override {
    ReleaseCapture();
    // The pointer is null when creation failed or when the test has already closed the window.
    if (hwnd_) DestroyWindow(hwnd_);
    // The class goes after its window, and must go so that the next SetUp can register the name
    // again.
    UnregisterClassA("MIRTHANE", nullptr);
    // Destroying the window made Proc post a quit message, which would otherwise end the next
    // test's first Pump.
    PlatformResetMessageQueue();
  }
  // Runs the loop as the program does until nothing is left; returns the WM_QUIT code or -1.
  int Pump(const std::vector<SDL_Event>& events) {
    for (const SDL_Event& e : events) PlatformInjectSdlEvent(e);
    MSG msg{};
    // The guard ends the loop after 1000 messages, so one that keeps coming back, such as a paint
    // request that is never satisfied, fails a test instead of hanging it.
    for (int guard = 0; guard < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      // The quit message ends the loop at once and is not dispatched; anything behind it stays
      // queued.
      if (msg.message == WM_QUIT) return int(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return -1;
  }
  HWND hwnd_ = nullptr;
};

TEST_F(Messages, EventsBecomeWin32Messages) {
  // WM_MOUSEWHEEL carries screen coordinates while the other mouse messages use client ones, so
  // the wheel row adds the client area's origin to its point.
  POINT screen{0, 0};
  ClientToScreen(hwnd_, &screen);
  // Letters typed give only key messages; their characters come from separate text events. With
  // Ctrl held it is the reverse: the text event "1" yields nothing and the key gives the
  // character, C being the third letter and so 3. Two wheel steps down are -2 * 120 = -240, or
  // 0xFF10 in the high word. Keypad Enter differs from Return only by the extended bit, 0x011C0001
  // against 0x001C0001. The two exposures merge into one paint.
  struct Case {
    const char* name;
    std::vector<SDL_Event> in;
    std::vector<Seen> out;
  } cases[] = {
      {"move asks for the cursor first",
       {Motion(12, 34)},
       {{WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, 0, Point(12, 34)}}},
      {"double click replaces the second press",
       {Button(true, SDL_BUTTON_LEFT, 1, 5, 6), Button(false, SDL_BUTTON_LEFT, 1, 5, 6),
        Button(true, SDL_BUTTON_LEFT, 2, 5, 6), Button(false, SDL_BUTTON_LEFT, 2, 5, 6),
        Button(true, SDL_BUTTON_LEFT, 3, 5, 6)},
       {{WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 6)}, {WM_LBUTTONUP, 0, Point(5, 6)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, Point(5, 6)}, {WM_LBUTTONUP, 0, Point(5, 6)},
        {WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 6)}}},
      {"right double click",
       {Button(true, SDL_BUTTON_RIGHT, 1, 1, 2), Button(false, SDL_BUTTON_RIGHT, 1, 1, 2),
        Button(true, SDL_BUTTON_RIGHT, 2, 1, 2)},
       {{WM_RBUTTONDOWN, MK_RBUTTON, Point(1, 2)}, {WM_RBUTTONUP, 0, Point(1, 2)},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, Point(1, 2)}}},
      {"drag outside the client packs signed halves and asks no cursor",
       {Button(true, SDL_BUTTON_LEFT, 1, 3, 3), Motion(-5, -7, SDL_BUTTON_LMASK)},
       {{WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 3)}, {WM_MOUSEMOVE, MK_LBUTTON, Point(-5, -7)}}},
      {"move flags follow the buttons held, not a release that never came",
       {Button(true, SDL_BUTTON_LEFT, 1, 3, 3), Motion(4, 4), Motion(5, 5, SDL_BUTTON_RMASK)},
       {{WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 3)},
        {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, 0, Point(4, 4)},
        {WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)}, {WM_MOUSEMOVE, MK_RBUTTON, Point(5, 5)}}},
      {"wheel notches of 120 at the screen point",
       {Motion(100, 50), Wheel(1), Wheel(-2), Wheel(1, true)},
       {{WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, 0, Point(100, 50)},
        {WM_MOUSEWHEEL, WPARAM(120) << 16, Point(100 + screen.x, 50 + screen.y)},
        {WM_MOUSEWHEEL, WPARAM(WORD(SHORT(-240))) << 16, Point(100 + screen.x, 50 + screen.y)},
        {WM_MOUSEWHEEL, WPARAM(WORD(SHORT(-120))) << 16, Point(100 + screen.x, 50 + screen.y)}}},
      {"letter with auto-repeat, then release",
       {Key(true, SDLK_a, SDL_SCANCODE_A), Key(true, SDLK_a, SDL_SCANCODE_A, 0, true),
        Key(false, SDLK_a, SDL_SCANCODE_A)},
       {{WM_KEYDOWN, 'A', KeyBits(0x1E)}, {WM_KEYDOWN, 'A', KeyBits(0x1E, true)},
        {WM_KEYUP, 'A', KeyBits(0x1E, false, true)}}},
      {"Ctrl+C gives character 3, Ctrl+Return a line feed",
       {Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), Key(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
        Text("1"), Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL)},
       {{WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D)}, {WM_KEYDOWN, 'C', KeyBits(0x2E)}, {WM_CHAR, 3, KeyBits(0x2E)},
        {WM_KEYDOWN, VK_RETURN, KeyBits(0x1C)}, {WM_CHAR, 10, KeyBits(0x1C)}}},
      {"control characters come from the keys",
       {Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN), Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE),
        Key(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Key(true, SDLK_TAB, SDL_SCANCODE_TAB)},
       {{WM_KEYDOWN, VK_RETURN, KeyBits(0x1C)}, {WM_CHAR, 13, KeyBits(0x1C)},
        {WM_KEYDOWN, VK_BACK, KeyBits(0x0E)}, {WM_CHAR, 8, KeyBits(0x0E)},
        {WM_KEYDOWN, VK_ESCAPE, KeyBits(0x01)}, {WM_CHAR, 27, KeyBits(0x01)},
        {WM_KEYDOWN, VK_TAB, KeyBits(0x0F)}, {WM_CHAR, 9, KeyBits(0x0F)}}},
      {"UTF-8 text arrives one byte per character message",
       {Text("中a")},
       {{WM_CHAR, 0xE4, 1}, {WM_CHAR, 0xB8, 1}, {WM_CHAR, 0xAD, 1}, {WM_CHAR, 'a', 1}}},
      {"keypad digits follow NumLock; keypad Enter is Return; page keys",
       {Key(true, SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM), Key(true, SDLK_KP_1, SDL_SCANCODE_KP_1),
        Key(true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), Key(true, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP),
        Key(true, SDLK_F11, SDL_SCANCODE_F11)},
       {{WM_KEYDOWN, VK_NUMPAD1, KeyBits(0x4F)}, {WM_KEYDOWN, VK_END, KeyBits(0x4F)},
        {WM_KEYDOWN, VK_RETURN, KeyBits(0x1C, false, false, true)}, {WM_CHAR, 13, KeyBits(0x1C, false, false, true)},
        {WM_KEYDOWN, VK_PRIOR, KeyBits(0x49, false, false, true)}, {WM_KEYDOWN, VK_F11, KeyBits(0x57)}}},
      {"Alt combinations are system keys",
       {Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Key(true, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), Text("x")},
       {{WM_SYSKEYDOWN, VK_MENU, KeyBits(0x38) | LPARAM(1) << 29},
        {WM_SYSKEYDOWN, 'X', KeyBits(0x2D) | LPARAM(1) << 29}, {WM_SYSCHAR, 'x', 1}}},
      {"shift and control reach the mouse flags",
       {Key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Button(true, SDL_BUTTON_RIGHT, 1, 9, 9)},
       {{WM_KEYDOWN, VK_SHIFT, KeyBits(0x2A)}, {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, Point(9, 9)}}},
      {"minimise and restore report the state and the client size",
       {Window(SDL_WINDOWEVENT_MINIMIZED), Window(SDL_WINDOWEVENT_RESTORED)},
       {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}},
      {"focus activates the application",
       {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
       {{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATEAPP, 1, 0}}},
      {"an exposed window is painted once, erased first",
       {Window(SDL_WINDOWEVENT_EXPOSED), Window(SDL_WINDOWEVENT_EXPOSED)},
       {{WM_PAINT, 0, 0}, {WM_ERASEBKGND, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several rows end with a button or modifier still down and with no release to follow, so each
    // row begins from a reset.
    PlatformResetMessageQueue();
    g_seen.clear();
    // None of these sequences may close the program, hence no quit code.
    EXPECT_EQ(Pump(c.in), -1);
    EXPECT_EQ(g_seen, c.out);
  }
}

TEST_F(Messages, VirtualKeysFromSdlKeys) {
  // The two keypad rows differ only in NumLock, which decides between the digit and the page key.
  // In the last row the symbol is not a Latin letter, so the key code has to come from the scan
  // code.
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    WPARAM vk;
  } cases[] = {
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, VK_NEXT}, {SDLK_HOME, SDL_SCANCODE_HOME, 0, VK_HOME},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, VK_LEFT},         {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, VK_DOWN},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, VK_DELETE},   {SDLK_1, SDL_SCANCODE_1, 0, '1'},
      {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM, VK_NUMPAD3}, {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, VK_NEXT},
      {SDLK_F5, SDL_SCANCODE_F5, 0, VK_F5},               {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, VK_OEM_4},
      {SDLK_z, SDL_SCANCODE_Z, 0, 'Z'},
      {0x430, SDL_SCANCODE_F, 0, 'F'},  // a Cyrillic layout still gives the letter of the key's place
  };
  for (const Case& c : cases) {
    PlatformResetMessageQueue();
    g_seen.clear();
    Pump({Key(true, c.sym, c.scancode, c.mod)});
    // Stops here when nothing was recorded, because the next lines index the first entry.
    ASSERT_FALSE(g_seen.empty()) << c.sym;
    // Only the first message is compared, since some keys may add a character message after it.
    EXPECT_EQ(g_seen[0].msg, UINT(WM_KEYDOWN)) << c.sym;
    EXPECT_EQ(g_seen[0].wparam, c.vk) << c.sym;
  }
}

TEST_F(Messages, MouseLeaveOnlyAfterTracking) {
  Pump({Motion(10, 10), Window(SDL_WINDOWEVENT_LEAVE)});
  g_seen.clear();
  Pump({Motion(10, 10)});
  // A tracking request covers one leave only. The first leave event below uses it up and the
  // second finds none, so a single WM_MOUSELEAVE is expected; a widget has to ask again after each
  // one.
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  g_seen.clear();
  Pump({Window(SDL_WINDOWEVENT_LEAVE), Window(SDL_WINDOWEVENT_LEAVE)});
  EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_MOUSELEAVE, 0, 0}}));  // once, with the point (0, 0)
}

TEST_F(Messages, CaptureChangesAreSent) {
  // SetCapture returns the previous holder: none at first, then the window itself. Taking the
  // capture again changes nothing, so no message is expected.
  EXPECT_EQ(SetCapture(hwnd_), nullptr);
  EXPECT_EQ(SetCapture(hwnd_), hwnd_);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(ReleaseCapture());
  // There is no Pump before this check, so the message must reach the procedure from inside
  // ReleaseCapture. The lparam of 0 says that no other window takes over.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_CAPTURECHANGED, 0, 0}}));
  // Losing the focus mid-drag cancels the capture, so the drag ends although its release goes elsewhere.
  SetCapture(hwnd_);
  g_seen.clear();
  Pump({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
  // The order matters: a drag is ended before the procedure hears that the application is
  // inactive.
  EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_CAPTURECHANGED, 0, 0}, {WM_ACTIVATEAPP, 0, 0}}));
  // Null as the previous holder confirms that the capture was really given up and not merely
  // reported so.
  EXPECT_EQ(SetCapture(hwnd_), nullptr);
}

TEST_F(Messages, DroppedFilesArriveAsOneDrop) {
  std::vector<HDROP> drops;
  // The handle is picked up from the message as it passes. Proc returns without default handling
  // for a drop, so the handle is still usable after Pump.
  PlatformSetMessageHook([&](const MSG& m) {
    if (m.message == WM_DROPFILES) drops.push_back(reinterpret_cast<HDROP>(m.wParam));
  });
  Pump({Drop(SDL_DROPBEGIN), Drop(SDL_DROPFILE, "/tmp/图片/a.jpg"), Drop(SDL_DROPFILE, "/tmp/b.x"),
        Drop(SDL_DROPCOMPLETE)});
  // The hook refers to the local vector and must not outlive it.
  PlatformSetMessageHook(nullptr);
  ASSERT_EQ(drops.size(), 1u);
  HDROP drop = drops[0];
  char name[520] = {};
  // An index of 0xFFFFFFFF asks for the number of files. A null buffer, as in the next call, asks
  // for a name's length without its terminator.
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), UINT(std::strlen("/tmp/图片/a.jpg")));
  EXPECT_EQ(DragQueryFileA(drop, 0, name, sizeof(name)), UINT(std::strlen("/tmp/图片/a.jpg")));
  EXPECT_STREQ(name, "/tmp/图片/a.jpg");
  // "/tmp/b.x" needs 8 bytes and a terminator, which don't fit in 6. The buffer starts with other
  // text to show that it is emptied.
  char small[6] = "keep";
  EXPECT_EQ(DragQueryFileA(drop, 1, small, sizeof(small)), 0u);
  EXPECT_STREQ(small, "");  // an over-long name is refused, not cut, and the old bytes are not opened instead
  EXPECT_EQ(DragQueryFileA(drop, 2, name, sizeof(name)), 0u);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);  // released
  DragFinish(nullptr);

  // A window that does not take files gets no drop.
  SetWindowLongA(hwnd_, GWL_EXSTYLE, 0);
  g_seen.clear();
  // Its extended style is now 0, so WS_EX_ACCEPTFILES is gone and the same kind of sequence must
  // produce nothing.
  Pump({Drop(SDL_DROPBEGIN), Drop(SDL_DROPFILE, "/tmp/c.png"), Drop(SDL_DROPCOMPLETE)});
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(Messages, KeyStatesFollowTheKeyboard) {
  Pump({Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL)});
  // A key that is down sets the top bit of the 16-bit result, which makes it negative.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  Pump({Key(false, SDLK_LCTRL, SDL_SCANCODE_LCTRL)});
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // A loop that takes no messages still sees F5 go down and up.
  PlatformInjectSdlEvent(Key(true, SDLK_F5, SDL_SCANCODE_F5));
  // No Pump runs between the injection and this call, so GetAsyncKeyState has to take account of
  // waiting events by itself.
  EXPECT_TRUE(GetAsyncKeyState(VK_F5) & 0x8000);
  PlatformInjectSdlEvent(Key(false, SDLK_F5, SDL_SCANCODE_F5));
  EXPECT_FALSE(GetAsyncKeyState(VK_F5) & 0x8000);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(Messages, CloseDestroysAndQuitCarriesTheCode) {
  // The close event runs through default handling to WM_DESTROY, where Proc posts the code 3 that
  // Pump returns.
  EXPECT_EQ(Pump({Window(SDL_WINDOWEVENT_CLOSE)}), 3);
  EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the quit was taken once
  // The window no longer exists, so TearDown must not destroy it again.
  hwnd_ = nullptr;
}

}  // namespace
