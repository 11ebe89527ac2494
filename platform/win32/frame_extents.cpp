// The window manager's frame of a window not yet shown, through the X11 frame-extents request. Kept apart
// from the window code: the Xlib headers define names (Bool, Status, None, True) the Win32 types collide with.
#include "platform/win32/frame_extents.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace win32_internal {
namespace {

// How long to wait for the manager's answer; a running manager answers within a few milliseconds.
constexpr int kPollCount = 100;
constexpr Uint32 kPollMs = 2;

bool ManagerAnswersRequest(Display* display, Atom request) {
  Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == request;
  }
  if (data) XFree(data);
  return found;
}

bool ReadExtents(Display* display, ::Window window, Atom property, FrameExtents* extents) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool read = false;
  if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_CARDINAL && format == 32 && count == 4) {
    // Format-32 properties arrive as longs, in the order left, right, top, bottom.
    const long* v = reinterpret_cast<const long*>(data);
    auto fits = [](long n) { return n >= 0 && n <= 0xFFFF; };
    if (fits(v[0]) && fits(v[1]) && fits(v[2]) && fits(v[3])) {
      extents->left = int(v[0]);
      extents->right = int(v[1]);
      extents->top = int(v[2]);
      extents->bottom = int(v[3]);
      read = true;
    }
  }
  if (data) XFree(data);
  return read;
}

}  // namespace

bool AskFrameExtents(SDL_Window* window, FrameExtents* extents) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!ManagerAnswersRequest(display, request)) return false;

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xwindow;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
  // Each read is a round trip, so the manager's answer is seen as soon as it is set.
  for (int i = 0; i < kPollCount; ++i) {
    if (ReadExtents(display, xwindow, property, extents)) return true;
    SDL_Delay(kPollMs);
  }
  return false;
}

}  // namespace win32_internal
