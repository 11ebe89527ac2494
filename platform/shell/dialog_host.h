// One open, save or folder dialog while it runs: on GTK's native file chooser, or answered from the test queue.
#pragma once

#include <memory>
#include <string>

#include "platform/shell/dialog_queue.h"

namespace shell_internal {

class Dialog {
 public:
  virtual ~Dialog() = default;
  // Shows the dialog (again); Wait then waits for the person: true with the chosen path (empty for a choice
  // that is no local file) and the 1-based filter index.
  virtual void Show() = 0;
  virtual bool Wait(std::string* path, DWORD* filter_index) = 0;
  // The folder browser's callback messages.
  virtual void SelectFolder(const std::string& path) = 0;
  virtual bool Rect(RECT* rect) = 0;
  virtual void Place(int x, int y, bool move, bool topmost) = 0;
  // Tells the person why a choice was not taken (queued dialogs say nothing).
  virtual void Refuse(const char* reason) = 0;
};

// request.filter_index is already within 1..filters (or 0 without filters).
std::unique_ptr<Dialog> OpenDialog(const PlatformDialogRecord& request);

// The dialog as the queue answers it; null while the queue is off.
std::unique_ptr<Dialog> OpenQueuedDialog(const PlatformDialogRecord& request);
// The dialog on GTK; null when GTK cannot start (no display).
std::unique_ptr<Dialog> OpenGtkDialog(const PlatformDialogRecord& request);

// GTK started once, with the number locale kept at "C". False without a display.
bool EnsureGtk();

}  // namespace shell_internal
