// The Win32 subset the system calls: types, windows, messages, input, files, time, sync, clipboard, drop, GDI.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/time.h"
#include "platform/win32/sync.h"
#include "platform/win32/gdi.h"
#include "platform/win32/file_open.h"
