// The message queue: SDL events become the window messages the window procedure expects.
#pragma once

#include <functional>

#include <SDL.h>

#include "platform/win32/messages.h"

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
void WINAPI PostQuitMessage(int exit_code);

// Test seam: push an SDL event as a person would make it; the next PeekMessageA converts it. Window ids of
// window and mouse events are filled in for the main window. As SDL's own, a motion event names the buttons
// held in its state (SDL_BUTTON_LMASK...): the move's MK_ flags come from it.
void PlatformInjectSdlEvent(SDL_Event event);
// Test seam: sees every message as the layer posts or sends it (null turns it off).
void PlatformSetMessageHook(std::function<void(const MSG&)> hook);
// Drops every queued message and forgets the input state (between tests).
void PlatformResetMessageQueue();
