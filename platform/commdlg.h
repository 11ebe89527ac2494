// The common dialogs the system calls: GetOpenFileNameA and GetSaveFileNameA, and their test queue.
#pragma once

#include "platform/win32.h"
#include "platform/shell/dialog_queue.h"
#include "platform/shell/file_dialog.h"
