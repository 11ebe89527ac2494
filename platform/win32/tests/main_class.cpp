// The program's window class for the window tests.
#include "main_class.h"

// Registers a class with CS_DBLCLKS, without which its windows get no double-click messages, and
// returns the atom, or zero if registration fails.
ATOM RegisterMainClass(WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = PlatformInstance();
  wc.hIcon = LoadIconA(PlatformInstance(), MAKEINTRESOURCEA(138));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "MIRTHANE";
  return RegisterClassExA(&wc);
}
