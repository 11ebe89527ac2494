// The window class the program registers, for tests that make its main window.
#pragma once

#include "platform/win32.h"

// Registers "MIRTHANE" as the program does, with proc as its window procedure.
ATOM RegisterMainClass(WNDPROC proc);
