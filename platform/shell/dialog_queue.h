// Test seam of the open, save and folder dialogs: while it is on no dialog window appears; each dialog records
// what it would have shown and takes the next queued answer (a cancel when the queue is empty).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/messages.h"

enum class PlatformDialogKind { kOpen, kSave, kFolder };

struct PlatformDialogRecord {
  PlatformDialogKind kind = PlatformDialogKind::kOpen;
  HWND owner = nullptr;
  std::string title;
  std::string folder;  // the folder it opens in, "" for the chooser's own choice
  std::string name;    // the file name it starts with
  std::vector<std::pair<std::string, std::string>> filters;  // label, ';'-separated patterns
  DWORD filter_index = 0;                                    // 1-based, the filter it opens on
  DWORD flags = 0;
  // The folder browser as its callback left it: the folder selected by path and where it was placed.
  std::string selection;
  bool placed = false;
  bool topmost = false;
  POINT position{0, 0};
};

// The size a queued folder browser reports for itself.
constexpr int kPlatformQueuedDialogWidth = 420;
constexpr int kPlatformQueuedDialogHeight = 480;

void PlatformUseDialogQueue(bool on);
// The person picks path (in the folder browser also when typed into its edit box); filter_index 0 keeps the
// filter the dialog opened on. A dialog that would not take the path (a file that must exist and does not, a
// name too long for the buffer) stays open and takes the next answer.
void PlatformQueueDialogAnswer(const std::string& path, DWORD filter_index = 0);
void PlatformQueueDialogCancel();
std::vector<PlatformDialogRecord> PlatformTakeDialogLog();
