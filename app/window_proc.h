// The main window's procedure: input goes to the widgets first; what they leave becomes keyboard shortcuts
// (posted as the same events as the controls they stand for), mouse work on the image cube, the image view and
// the library pages, dropped files, size and activation changes and the cursor shape.
#pragma once

#include "platform/win32/types.h"

extern int g_mouseX;      // cursor in client coordinates at the last mouse move
extern int g_mouseY;
extern int g_hoverIndex;  // -1 after every mouse move; cube picking may set it again
extern int g_dragX;       // last button press or drag step in the cube and the image view
extern int g_dragY;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The shortcut tables; true when the key was taken.
bool OnCtrlKey(int key);
bool OnBrowserKey(int key);
bool OnCompactViewKey(int key);
bool OnImageKey(int key);
bool OnModelKey(int key);
// Posts the reset command; true.
bool OnHomeKey();

// Called at the start of every frame pass: once a client size that WM_SIZE reported has held through one frame
// (a drag of the frame reports many), the device is reset to it (cGraphics::Resize), which lays the screen out
// again. A minimised window or an empty client area resets nothing, nor does a size the back buffer already has.
void FollowClientSize();
