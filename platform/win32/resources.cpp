// Built-in resources (the two strings and the window icon), message boxes and the program's path.
#include "platform/win32/resources.h"

#include <unistd.h>

#include <cstring>
#include <deque>

#include "platform/win32/hwnd.h"
#include "platform/win32/window_internal.h"

using namespace win32_internal;

namespace {

// Answers the Win32 calls for strings, the icon, message boxes and the executable's path from data
// built into the program, SDL and the proc file system. The resource and path calls first check
// the instance handle. Message boxes have two modes: normally SDL shows them, but with the queue
// switched on they are logged and answered from g_boxAnswers without touching the display.
int g_instanceTag;

bool g_boxQueueOn = false;
std::deque<int> g_boxAnswers;
std::vector<PlatformMessageBoxRecord> g_boxLog;

struct StringResource {
  UINT id;
  const char* text;
};
constexpr StringResource kStrings[] = {{103, "Zelmora"}, {109, "MIRTHANE"}};
constexpr int kIconId = 138;

// Null counts as this program too, though LoadIconA refuses it separately.
bool IsOurInstance(HINSTANCE instance) { return !instance || instance == PlatformInstance(); }

// The window icon, drawn here: a blue tile with a white "Z".
SDL_Surface* MakeIcon() {
  const int n = 32;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<Uint8*>(s->pixels);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      Uint8* p = px + y * s->pitch + x * 4;
      // Distance into the 4-pixel margin, 0 in the middle: x = 0 and x = 31 both give 4. Corner
      // pixels beyond radius 4 become transparent, so (0, 0) with 16 + 16 = 32 is out, while (0,
      // 10) with 16 is in.
      int cx = x < 4 ? 4 - x : x > n - 5 ? x - (n - 5) : 0;
      int cy = y < 4 ? 4 - y : y > n - 5 ? y - (n - 5) : 0;
      bool inside = cx * cx + cy * cy <= 16;
      bool bar = (y >= 7 && y <= 10 && x >= 7 && x <= 24) || (y >= 21 && y <= 24 && x >= 7 && x <= 24);
      int d = x + y - 31;  // the diagonal from the top right to the bottom left
      // Five pixels wide on each row between the bars: x runs from 18 to 22 at y = 11, and from 9
      // to 13 at y = 20.
      bool diagonal = y > 10 && y < 21 && d >= -2 && d <= 2;
      p[0] = bar || diagonal ? 255 : Uint8(30 + y * 2);
      p[1] = bar || diagonal ? 255 : Uint8(90 + y * 3);
      p[2] = bar || diagonal ? 255 : 200;
      p[3] = inside ? 255 : 0;
    }
  }
  return s;
}

// The answer given in queue mode when no answer is waiting: the first button of the requested set.
int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

// Only the address matters: it is unique within the process and never null.
HINSTANCE PlatformInstance() { return reinterpret_cast<HINSTANCE>(&g_instanceTag); }

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!IsOurInstance(instance) || !buffer || size <= 0) return 0;
  for (const StringResource& s : kStrings) {
    if (s.id != id) continue;
    size_t n = std::strlen(s.text);
    // The terminator needs room as well: a text of 7 characters fails with size 7 and fits with
    // size 8, returning 7.
    if (n >= size_t(size)) {  // too small: an empty string, as every other call here
      buffer[0] = '\0';
      return 0;
    }
    std::memcpy(buffer, s.text, n + 1);
    return int(n);
  }
  return 0;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  // The name is compared as a pointer value, since MAKEINTRESOURCEA stores the number in the
  // pointer itself; it is never read as text.
  if (!IsOurInstance(instance) || !instance || name != MAKEINTRESOURCEA(kIconId)) return nullptr;
  // Drawn on the first accepted call and shared by later ones, so a caller must not free it.
  static SDL_Surface* icon = MakeIcon();
  return reinterpret_cast<HICON>(icon);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (g_boxQueueOn) {
    g_boxLog.push_back({text ? text : "", caption ? caption : "", type});
    if (g_boxAnswers.empty()) return FirstButton(type);
    int answer = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return answer;
  }
  if (!EnsureVideo()) return 0;
  struct Choice {
    int id;
    const char* label;
  };
  std::vector<Choice> choices;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{IDOK, "确定"}, {IDCANCEL, "取消"}}; break;
    case MB_ABORTRETRYIGNORE: choices = {{IDABORT, "中止"}, {IDRETRY, "重试"}, {IDIGNORE, "忽略"}}; break;
    case MB_YESNOCANCEL: choices = {{IDYES, "是"}, {IDNO, "否"}, {IDCANCEL, "取消"}}; break;
    case MB_YESNO: choices = {{IDYES, "是"}, {IDNO, "否"}}; break;
    case MB_RETRYCANCEL: choices = {{IDRETRY, "重试"}, {IDCANCEL, "取消"}}; break;
    default: choices = {{IDOK, "确定"}}; break;
  }
  int default_index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  // A default beyond the set falls back to the first button, as with MB_DEFBUTTON3 on a two-button
  // box.
  if (default_index >= int(choices.size())) default_index = 0;
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (size_t i = 0; i < choices.size(); ++i) {
    Uint32 flags = int(i) == default_index ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    // Escape picks Cancel, or the only button there is; sets such as Yes/No get no Escape button.
    if (choices[i].id == IDCANCEL || (choices.size() == 1)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, choices[i].id, choices[i].label});
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case MB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
  }
  WindowRecord* w = FindRecord(owner);
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = w ? w->sdl : nullptr;
  data.title = caption ? caption : "错误";
  data.message = text ? text : "";
  data.numbuttons = int(buttons.size());
  data.buttons = buttons.data();
  int answer = 0;
  if (SDL_ShowMessageBox(&data, &answer) != 0) return 0;
  // SDL reports a negative id when the box is closed without a choice. Yes/No then counts as No,
  // and a plain OK box as OK.
  if (answer < 0) answer = (type & MB_TYPEMASK) == MB_YESNO ? IDNO : (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
  return answer;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (!IsOurInstance(module) || !buffer || size == 0) return 0;
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path));
  // A path cut to the buffer would name another file: a buffer too small gets an empty string, so the
  // program's folder derived from it is empty rather than whatever the buffer held.
  if (n <= 0 || size_t(n) >= sizeof(path) || DWORD(n) >= size) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, path, size_t(n));
  buffer[n] = '\0';
  return DWORD(n);
}

void PlatformUseMessageBoxQueue(bool on) {
  g_boxQueueOn = on;
  // Unused answers are dropped so they cannot leak into a later run; the log stays until it is
  // taken.
  if (!on) g_boxAnswers.clear();
}

void PlatformQueueMessageBoxAnswer(int answer) { g_boxAnswers.push_back(answer); }

std::vector<PlatformMessageBoxRecord> PlatformTakeMessageBoxLog() {
  std::vector<PlatformMessageBoxRecord> log;
  // The swap empties the log, so each record is returned once.
  log.swap(g_boxLog);
  return log;
}
