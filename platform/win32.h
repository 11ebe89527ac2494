// The Win32 subset the system calls: types, windows, messages, input, files, time, sync, clipboard, drop, GDI.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"
#include "platform/win32/sync.h"
#include "platform/win32/gdi.h"
#include "platform/win32/file_open.h"
#include "platform/win32/window.h"
#include "platform/win32/queue.h"
#include "platform/win32/input.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/codepage.h"
#include "platform/win32/drop.h"
#include "platform/win32/resources.h"

// The program's entry, defined by the application and called by the layer's main.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command);
