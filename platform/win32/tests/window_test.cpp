// The main window under Xvfb: client size, full screen and back, title bytes, window longs, resources and boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main_class.h"
#include "platform/win32.h"
#include "platform/win32/hwnd.h"

namespace {

// Drives a real SDL window through the Win32 calls and compares what they report with what SDL
// says of the same window. The fixture registers the class and creates the window before each
// test, then takes both down. The procedure here leaves two traces a test can look for: the sum of
// the parameters for one user message, and a quit message with code 7 on destruction. The resource
// tests need no window and cover strings, icon, module path and scripted message boxes.
LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER + 5) return LRESULT(wparam + lparam);
  if (msg == WM_DESTROY) {
    PostQuitMessage(7);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(RegisterMainClass(Proc), 0);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_, 0));
    // The window starts hidden, and WS_MAXIMIZE is only recorded in its style; it takes effect
    // when a test shows the window with SW_SHOWDEFAULT.
    hwnd_ = CreateWindowExA(WS_EX_ACCEPTFILES, "MIRTHANE", "Zelmora", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, work_.left,
                            work_.top, work_.right - work_.left, work_.bottom - work_.top, nullptr, nullptr,
                            PlatformInstance(), nullptr);
    ASSERT_NE(hwnd_, nullptr);
  }
  void TearDown() override {
    // A failed assertion in SetUp still leads here, so the handle may be null. The window must go
    // before its class, because UnregisterClassA refuses while a live window uses it.
    if (hwnd_) DestroyWindow(hwnd_);
    EXPECT_TRUE(UnregisterClassA("MIRTHANE", PlatformInstance()));
    // Destroying the window posted a quit message, which must not reach the next test.
    PlatformResetMessageQueue();
  }
  RECT work_{};
  HWND hwnd_ = nullptr;
};

TEST_F(Window, IsAnOpenGlWindowWithTheWorkAreaAsClient) {
  EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd_)) & SDL_WINDOW_OPENGL);
  ShowWindow(hwnd_, SW_SHOWDEFAULT);
  UpdateWindow(hwnd_);
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  int w = 0, h = 0;
  SDL_GetWindowSize(SdlWindowFromHwnd(hwnd_), &w, &h);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  // The client is measured against SDL's own size, not the work area, so the check holds whatever
  // size the window was given.
  EXPECT_EQ(client.right, w);
  EXPECT_EQ(client.bottom, h);
  EXPECT_GT(w, 0);
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_EXSTYLE), LONG(WS_EX_ACCEPTFILES));
}

TEST_F(Window, GoesFullScreenOverTheDesktopAndBack) {
  ShowWindow(hwnd_, SW_SHOWDEFAULT);
  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  ASSERT_GT(desktop.right - desktop.left, 0);

  LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  // The user data slot keeps the windowed style until the way back reads it.
  SetWindowLongA(hwnd_, GWL_USERDATA, style);
  // This alone changes nothing on screen. The next SetWindowPos goes full screen because the style
  // is now frameless and the rectangle covers the whole display.
  SetWindowLongA(hwnd_, GWL_STYLE, LONG(WS_POPUP));
  ASSERT_TRUE(SetWindowPos(hwnd_, HWND_NOTOPMOST, desktop.left, desktop.top, desktop.right - desktop.left,
                           desktop.bottom - desktop.top, SWP_SHOWWINDOW));
  UpdateWindow(hwnd_);
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, desktop.right - desktop.left);
  EXPECT_EQ(client.bottom, desktop.bottom - desktop.top);
  EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd_)) & SDL_WINDOW_BORDERLESS);
  // GetWindowLongA adds WS_VISIBLE while the window is shown, so it is masked out.
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & ~WS_VISIBLE, LONG(WS_POPUP));
  // A call that neither moves nor sizes (a change of order only) keeps the window over the desktop.
  ASSERT_TRUE(SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  EXPECT_EQ(client.right, desktop.right - desktop.left);
  EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd_)) & SDL_WINDOW_FULLSCREEN_DESKTOP);

  const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
  // The framed style has to be back before the call below: with WS_POPUP still set, a rectangle
  // covering the display would keep the window full screen.
  SetWindowLongA(hwnd_, GWL_STYLE, GetWindowLongA(hwnd_, GWL_USERDATA));
  // The outer rectangle grows by the frame on each side: with a frame of 4, a work area from 0 to
  // 1280 gives x = -4 and a width of 1288.
  ASSERT_TRUE(SetWindowPos(hwnd_, HWND_NOTOPMOST, work_.left - cx, work_.top - cy,
                           work_.right - work_.left + 2 * cx, work_.bottom - work_.top + 2 * cy, SWP_SHOWWINDOW));
  ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  Uint32 flags = SDL_GetWindowFlags(SdlWindowFromHwnd(hwnd_));
  EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_FALSE(flags & SDL_WINDOW_BORDERLESS);
  ASSERT_TRUE(GetClientRect(hwnd_, &client));
  // The client is expected to get the whole grown width, as on a display without a window manager,
  // where no frame is taken off.
  EXPECT_EQ(client.right, work_.right - work_.left + 2 * cx);
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, LONG(WS_CAPTION));
}

TEST_F(Window, TitleReadsBackTheExactBytes) {
  const char* title = "Zelmora - /图片/a b.jpg";
  ASSERT_TRUE(SetWindowTextA(hwnd_, title));
  char buffer[520] = {};
  // The length counts bytes, not characters: in UTF-8 this title has 21 characters but 25 bytes.
  EXPECT_EQ(GetWindowTextA(hwnd_, buffer, sizeof(buffer)), int(std::strlen(title)));
  EXPECT_STREQ(buffer, title);
  char small[8] = "keep";
  EXPECT_EQ(GetWindowTextA(hwnd_, small, sizeof(small)), 0);  // a cut title would be another name
  EXPECT_STREQ(small, "");                                     // and stale bytes would be one too
  EXPECT_TRUE(SetWindowTextA(hwnd_, nullptr));
  EXPECT_EQ(GetWindowTextA(hwnd_, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Window, BadHandlesAndBuffersFailAndChangeNothing) {
  // A valid address that belongs to no window: lookups compare it with the handles they know and
  // find no match.
  HWND bogus = reinterpret_cast<HWND>(&work_);
  RECT r{1, 2, 3, 4};
  char buffer[4] = "abc";
  POINT p{5, 6};
  EXPECT_FALSE(GetClientRect(bogus, &r));
  EXPECT_FALSE(GetClientRect(nullptr, &r));
  EXPECT_FALSE(GetClientRect(hwnd_, nullptr));
  EXPECT_FALSE(GetWindowRect(bogus, &r));
  EXPECT_EQ(r.left, 1);
  // An unknown window leaves the buffer alone, unlike a buffer too small for the title, which is
  // emptied.
  EXPECT_EQ(GetWindowTextA(bogus, buffer, 4), 0);
  EXPECT_EQ(GetWindowTextA(hwnd_, nullptr, 4), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_FALSE(SetWindowTextA(nullptr, "x"));
  EXPECT_FALSE(ScreenToClient(bogus, &p));
  EXPECT_EQ(p.x, 5);
  EXPECT_FALSE(SetWindowPos(bogus, nullptr, 0, 0, 10, 10, 0));
  EXPECT_FALSE(DestroyWindow(bogus));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(DispatchMessageA(nullptr), 0);
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Window, ScreenAndClientPointsDifferByTheWindowOrigin) {
  int x = 0, y = 0;
  SDL_GetWindowPosition(SdlWindowFromHwnd(hwnd_), &x, &y);
  POINT p{10, -3};
  ASSERT_TRUE(ClientToScreen(hwnd_, &p));
  // Conversion adds the client origin, so with the window at 100, 50 the point 10, -3 becomes 110,
  // 47.
  EXPECT_EQ(p.x, 10 + x);
  EXPECT_EQ(p.y, -3 + y);
  ASSERT_TRUE(ScreenToClient(hwnd_, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -3);
}

TEST_F(Window, DestroyWindowSendsDestroyAndTheLoopSeesQuit) {
  ASSERT_TRUE(DestroyWindow(hwnd_));
  MSG msg{};
  // The procedure posted the quit while DestroyWindow was sending WM_DESTROY, so it is already
  // queued, with the exit code in wParam.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_QUIT));
  EXPECT_EQ(msg.wParam, WPARAM(7));
  EXPECT_FALSE(DestroyWindow(hwnd_));  // already gone
  RECT r;
  EXPECT_FALSE(GetClientRect(hwnd_, &r));
  // Keeps TearDown from destroying the window twice; the class can still be unregistered, since
  // destroyed windows do not count as users.
  hwnd_ = nullptr;
}

TEST_F(Window, SendMessageCallsTheProcedureAtOnce) {
  EXPECT_EQ(SendMessageA(hwnd_, WM_USER + 5, 2, 3), 5);
  // Neither a null handle nor the desktop has a procedure to call, so the answer is 0 and not 5.
  EXPECT_EQ(SendMessageA(nullptr, WM_USER + 5, 2, 3), 0);
  EXPECT_EQ(SendMessageA(GetDesktopWindow(), WM_USER + 5, 2, 3), 0);
}

TEST(Resources, StringsIconAndModulePath) {
  char buffer[100];
  EXPECT_EQ(LoadStringA(PlatformInstance(), 103, buffer, 100), 7);
  EXPECT_STREQ(buffer, "Zelmora");
  EXPECT_EQ(LoadStringA(PlatformInstance(), 109, buffer, 100), 8);
  EXPECT_STREQ(buffer, "MIRTHANE");
  EXPECT_EQ(LoadStringA(PlatformInstance(), 104, buffer, 100), 0);
  // The text has 7 characters and needs 8 bytes with its terminator, so a buffer of 7 is refused
  // and emptied.
  EXPECT_EQ(LoadStringA(PlatformInstance(), 103, buffer, 7), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_NE(LoadIconA(PlatformInstance(), MAKEINTRESOURCEA(138)), nullptr);
  EXPECT_EQ(LoadIconA(PlatformInstance(), MAKEINTRESOURCEA(139)), nullptr);

  char path[520] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  ASSERT_GT(n, 0u);
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(std::string(path).find("window_test"), std::string::npos);
  char tiny[4] = "abc";
  EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof(tiny)), 0u);
  EXPECT_STREQ(tiny, "");  // refused, and no stale bytes left to be taken for the program's folder
}

TEST(Resources, MessageBoxAnswersFromTheQueueWithoutAWindow) {
  PlatformUseMessageBoxQueue(true);
  // One answer is queued for two boxes, so the second has to fall back to IDOK.
  PlatformQueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "删除吗？", "提示", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "抱歉！系统初始化出错\t", "错误提示", MB_ICONERROR), IDOK);  // queue empty
  auto log = PlatformTakeMessageBoxLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "删除吗？");
  EXPECT_EQ(log[1].caption, "错误提示");
  EXPECT_EQ(log[1].type, UINT(MB_ICONERROR));
  PlatformUseMessageBoxQueue(false);
}

}  // namespace
