// The shell subset the system calls: file operations to the trash, copies and moves, the folder browser and
// its item lists, and dropped files.
#pragma once

#include "platform/win32.h"
#include "platform/shell/dialog_queue.h"
#include "platform/shell/file_operation.h"
#include "platform/shell/folder_browser.h"
