// The clipboard over SDL's (UTF-8) clipboard, behind a backend tests can replace.
#include "platform/win32/clipboard.h"

#include "platform/win32/codepage_internal.h"
#include "platform/win32/memory.h"
#include "platform/win32/memory_internal.h"
#include "platform/win32/window_internal.h"

using namespace win32_internal;

namespace {

// Maps the Win32 clipboard calls onto a text-only backend, which is SDL's clipboard unless another
// is set. Callers open the clipboard first: the empty, set and get calls fail while g_open is
// false. Text set by a caller is copied into the backend and the caller's block is freed, while
// reading builds a new global block from the backend's text. That block is kept in g_handedOut and
// is freed by the next successful read, set, empty or change of backend, so callers must copy what
// they need before then.
class SdlClipboard : public PlatformClipboardBackend {
 public:
  bool Open() override { return EnsureVideo(); }
  bool GetText(std::string* utf8) override {
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    *utf8 = text;
    SDL_free(text);
    return !utf8->empty();
  }
  bool SetText(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }
  void Close() override {}
};

SdlClipboard g_sdlClipboard;
PlatformClipboardBackend* g_backend = &g_sdlClipboard;
bool g_open = false;
// The block last handed out by GetClipboardData: the clipboard owns it until the contents change.
HGLOBAL g_handedOut = nullptr;

void DropHandedOut() {
  if (g_handedOut) GlobalFree(g_handedOut);
  g_handedOut = nullptr;
}

}  // namespace

BOOL WINAPI OpenClipboard(HWND) {
  // A second open fails until the first is closed, even within the same program.
  if (g_open || !g_backend->Open()) return FALSE;
  g_open = true;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  g_backend->Close();
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  if (!g_open) return FALSE;
  DropHandedOut();
  return g_backend->SetText("") ? TRUE : FALSE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  if (!g_open || !data) return nullptr;
  std::string bytes;
  if ((format != CF_TEXT && format != CF_OEMTEXT) || !ReadGlobalBytes(data, &bytes, true)) return nullptr;
  // Storing comes before freeing, so on failure the block still belongs to the caller.
  if (!g_backend->SetText(bytes)) return nullptr;
  // The system owns the block from here on; its text now lives in the backend.
  DropHandedOut();
  GlobalFree(data);
  // The handle only signals success here; its memory is already freed.
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  if (!g_open) return nullptr;
  std::string text;
  if (!g_backend->GetText(&text)) return nullptr;
  DropHandedOut();
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    // The extra byte carries the ending null: "hi" takes 3 bytes here and 6 as UTF-16 below.
    g_handedOut = MakeGlobalBytes(text.c_str(), text.size() + 1);
  } else if (format == CF_UNICODETEXT) {
    std::u16string wide = Utf8ToUtf16(text.data(), text.size(), nullptr);
    g_handedOut = MakeGlobalBytes(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  }
  return g_handedOut;
}

void PlatformSetClipboardBackend(PlatformClipboardBackend* backend) {
  // Closing before the switch makes Close reach the backend that was opened. A null argument
  // brings back SDL's.
  if (g_open) CloseClipboard();
  DropHandedOut();
  g_backend = backend ? backend : &g_sdlClipboard;
}
