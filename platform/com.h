// The COM subset the system calls: CoInitialize, CoCreateInstance, the task allocator and IActiveDesktop.
#pragma once

#include "platform/win32.h"
#include "platform/shell/com_runtime.h"
#include "platform/shell/active_desktop.h"
