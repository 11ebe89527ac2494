// The process entry: keeps number formatting in the C locale and hands over to the program's WinMain.
#include <clocale>

#include "platform/win32.h"

int main(int, char**) {
  setlocale(LC_NUMERIC, "C");
  return WinMain(PlatformInstance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
}
