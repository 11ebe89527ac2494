// The viewer's entry: registers the window class, opens the main window over the work area and runs the
// message loop until the window closes.
#include "platform/win32.h"

namespace {

char g_windowTitle[100];
char g_windowClassName[100];

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ERASEBKGND:
      return 0;
    default:
      return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
  LoadStringA(instance, 103, g_windowTitle, 100);
  LoadStringA(instance, 109, g_windowClassName, 100);

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(138));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = g_windowClassName;
  RegisterClassExA(&wc);

  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  HWND hwnd = CreateWindowExA(WS_EX_ACCEPTFILES, g_windowClassName, g_windowTitle, WS_OVERLAPPEDWINDOW | WS_MAXIMIZE,
                              work.left, work.top, work.right - work.left, work.bottom - work.top, nullptr, nullptr,
                              instance, nullptr);
  if (!hwnd) {
    MessageBoxA(nullptr, "抱歉！系统初始化出错，请确保directx版本不低于9.0。", "错误提示", MB_ICONERROR);
    return 0;
  }
  ShowWindow(hwnd, show_command);
  UpdateWindow(hwnd);

  MSG msg = {};
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      Sleep(10);
    }
  }
  UnregisterClassA(g_windowClassName, instance);
  return int(msg.wParam);
}
