// The program's entry: the main window's class and creation, start-up in its fixed order, the main loop with its
// message, idle and frame passes, and the exit sequence. WinMain itself is declared by the platform layer
// (platform/win32.h); the steps are public so that a test can drive the loop one pass at a time.
#pragma once

#include "platform/win32/types.h"

struct MSG;

// Registers the "MIRTHANE" class with MainWndProc; the result is ignored.
void RegisterMainWindowClass(HINSTANCE instance);
// Opens the main window over the desktop's work area into g_mainWindow and shows it; false when none was made.
bool CreateMainWindow(HINSTANCE instance, int showCommand);

// What start-up reached.
enum eStartResult : int {
  kStartFailed = 0,        // no window or no lists: nothing more runs, the exit code is 0
  kStartScreenFailed = 1,  // the main screen could not be made: its message was shown, the exit sequence follows
  kStartReady = 2,         // the main loop may run
};
// Sizes CommandTable, ViewerActionTable and TransitionTable and puts every handler in its slot.
void FillHandlerTables();

// Test seam: the module path start-up takes the program's folder from; null (the default) reads the running
// program's own.
void SetModulePathForStartUp(const char* path);

// Start-up up to the main loop: the handler tables, the window, the program folder, the lists, the options and
// the main screen.
eStartResult StartApplication(HINSTANCE instance, int showCommand);

// One pass of the main loop on message (zeroed before the first): a message pass, an idle pass or a frame pass.
// False once the loop ends: WM_QUIT was taken or the mode function gave false.
bool RunMainLoopPass(MSG* message);
// The idle pass: the welcome particles advance, then a 50 ms sleep; nothing is drawn.
void RunIdlePass();
// The frame pass: the device following a settled client size, deferred calls, receivers, the viewer's free scroll
// bars, the event pump, the mode function.
// Returns the mode function's result.
bool RunFramePass();
// Calls every entry of g_deferredCalls, those appended meanwhile included, then empties it.
void RunDeferredCalls();

// The exit sequence: shut-down, the window and its class, COM, the receiver registry. Returns the exit code: the
// wParam of the last message, 0 when the loop never ran (message null).
int RunExitSequence(const MSG* message);
