// The Win32 subset the system calls: types, windows, messages, input, files, time, sync, clipboard, drop, GDI.
#pragma once

#include "platform/win32/types.h"
