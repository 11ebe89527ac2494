// Shared state of the window, queue and input halves: the record kept per window and the crossings between them.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/win32/frame_extents.h"
#include "platform/win32/messages.h"

namespace win32_internal {

struct WindowRecord {
  SDL_Window* sdl = nullptr;
  std::string class_name;
  WNDPROC proc = nullptr;
  UINT class_style = 0;
  HCURSOR class_cursor = nullptr;
  LONG style = 0;
  LONG ex_style = 0;
  LONG user_data = 0;
  std::string title;  // the exact bytes last set
  bool accept_files = false;
  bool destroyed = false;
  bool fullscreen = false;
  bool paint_pending = false;
  bool erase_pending = false;
  // The frame the window manager said it would add when the window was made (none without a manager).
  FrameExtents frame;
  // Last WM_SIZE sent, so that repeated SDL size events send one message.
  int last_size_kind = -1;
  int last_width = -1;
  int last_height = -1;
};

// SDL's video subsystem, started once with the hints the layer relies on. False when it cannot start.
bool EnsureVideo();

// The live record of hwnd, or null for a handle that is not (or no longer) a window of ours.
WindowRecord* FindRecord(HWND hwnd);
// The record of the SDL window with this id, or null.
WindowRecord* FindRecordById(Uint32 id);
// The first live window (the main window), or null.
HWND MainWindow();

// Calls the window procedure at once, as Win32 sends a message.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Appends to the message queue.
void Post(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Drops queued messages of a window that is gone.
void DropMessagesFor(HWND hwnd);

// The HDROP of a finished drop, released by DragFinish.
HDROP MakeDrop(std::vector<std::string> names);

// Input state the queue keeps from the events it converts.
void NoteKey(int vkey, bool down);
void NoteButton(int mk_flag, bool down);
void ForgetInputState();
bool KeyIsDown(int vkey);
WPARAM MouseKeyFlags();
void NoteMousePosition(int x, int y);
POINT LastMousePosition();  // client coordinates of the last mouse event
bool TakeLeaveTracking(HWND hwnd);  // true once after TrackMouseEvent armed it
void NoteMouseInside(HWND hwnd, bool inside);
void ForgetWindowInput(HWND hwnd);  // capture and tracking of a window that goes away
HWND CaptureWindow();

// The Win32 virtual key and the scan-code bits (16-24 of a key message's lParam) of an SDL key.
int VirtualKeyFromSdl(const SDL_Keysym& key);
LPARAM ScanBitsFromSdl(SDL_Scancode scancode);

}  // namespace win32_internal
