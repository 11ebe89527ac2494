// The program's entry: the main window, start-up in its fixed order, the main loop and the exit sequence.
#include "app/main_loop.h"

#include <cstring>
#include <new>
#include <string>

#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/window_proc.h"
#include "browser/album_scan.h"
#include "engine/event_receiver.h"
#include "particles/particle_system.h"
#include "platform/shell/com_runtime.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"

namespace {

constexpr int kTitleId = 103;
constexpr int kClassNameId = 109;
constexpr int kIconId = 138;
constexpr char kSkinSubfolder[] = "gui/";

std::string g_modulePathOverride;  // empty: the running program's own path

// The program's folder with its trailing separator into g_skinFolder and g_programFolder; both empty when the
// module path is unknown or has no separator.
void TakeProgramFolder() {
  g_skinFolder[0] = '\0';
  if (!g_modulePathOverride.empty()) {
    if (g_modulePathOverride.size() < sizeof(g_skinFolder)) {
      std::memcpy(g_skinFolder, g_modulePathOverride.c_str(), g_modulePathOverride.size() + 1);
    }
  } else {
    GetModuleFileNameA(g_instance, g_skinFolder, sizeof(g_skinFolder));
  }
  char* cut = std::strrchr(g_skinFolder, '/');
  char* back = std::strrchr(g_skinFolder, '\\');
  if (back && (!cut || back > cut)) cut = back;
  if (cut) {
    cut[1] = '\0';
  } else {
    g_skinFolder[0] = '\0';
  }
  std::memcpy(g_programFolder, g_skinFolder, sizeof(g_programFolder));
}

// The four lists, each filled from its file as it is made; false when one cannot be allocated.
bool ReadLists() {
  g_imageHistory = new (std::nothrow) sEntryList;
  if (!g_imageHistory) return false;
  g_imageHistory->reserve(kHistoryLength);
  ReadListFile("history.dat", g_imageHistory);
  g_modelHistory = new (std::nothrow) sEntryList;
  if (!g_modelHistory) return false;
  g_modelHistory->reserve(kHistoryLength);
  ReadListFile("xhistory.dat", g_modelHistory);
  g_modelFavourites = new (std::nothrow) sEntryList;
  if (!g_modelFavourites) return false;
  ReadListFile("xfavorite.dat", g_modelFavourites);
  g_albums = new (std::nothrow) sAlbumList;
  if (!g_albums) return false;
  ReadAlbumsFile();
  for (sAlbum& album : *g_albums) ScanAlbumFolder(&album, 0, false);
  return true;
}

void AppendSkinSubfolder() {
  size_t n = std::strlen(g_skinFolder);
  if (n + sizeof(kSkinSubfolder) <= sizeof(g_skinFolder)) std::memcpy(g_skinFolder + n, kSkinSubfolder, sizeof(kSkinSubfolder));
  g_skinFolderLength = int(std::strlen(g_skinFolder));
}

}  // namespace

void SetModulePathForStartUp(const char* path) { g_modulePathOverride = path ? path : ""; }

void RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = g_windowClassName;
  RegisterClassExA(&wc);
}

bool CreateMainWindow(HINSTANCE instance, int showCommand) {
  g_instance = instance;
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  g_mainWindow = CreateWindowExA(WS_EX_ACCEPTFILES, g_windowClassName, g_windowTitle,
                                 WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, work.left, work.top, work.right - work.left,
                                 work.bottom - work.top, nullptr, nullptr, instance, nullptr);
  if (!g_mainWindow) return false;
  ShowWindow(g_mainWindow, showCommand);
  UpdateWindow(g_mainWindow);
  return true;
}

eStartResult StartApplication(HINSTANCE instance, int showCommand) {
  FillHandlerTables();
  LoadStringA(instance, kTitleId, g_windowTitle, sizeof(g_windowTitle));
  LoadStringA(instance, kClassNameId, g_windowClassName, sizeof(g_windowClassName));
  RegisterMainWindowClass(instance);
  CoInitialize(nullptr);
  if (!CreateMainWindow(instance, showCommand)) return kStartFailed;
  TakeProgramFolder();
  ReserveEventReceivers();
  if (!ReadLists()) {
    ShutdownApplication();
    return kStartFailed;
  }
  AppendSkinSubfolder();
  ReadOptions();
  if (!CreateMainScreen()) {
    std::string text = "抱歉！系统初始化出错，请确保directx版本不低于9.0。\t";
    MessageBoxA(g_mainWindow, text.c_str(), "错误提示", MB_ICONERROR);
    return kStartScreenFailed;
  }
  return kStartReady;
}

void RunDeferredCalls() {
  if (g_deferredCalls.empty()) return;
  // The count is read again after every call: an entry appended meanwhile runs in this pass too.
  for (size_t i = 0; i < g_deferredCalls.size(); ++i) {
    DeferredCall call = g_deferredCalls[i];
    if (call) call();
  }
  g_deferredCalls.clear();
}

void RunIdlePass() {
  if (g_welcomeParticles) {
    g_prevFrameSeconds = g_frameSeconds;
    g_frameSeconds = float(PlatformClock()) * 0.001f;
    g_welcomeParticles->Update(g_frameSeconds - g_prevFrameSeconds);
  }
  Sleep(50);
}

bool RunFramePass() {
  FollowClientSize();
  RunDeferredCalls();
  UpdateEventReceivers();
  if (g_miniPanel) {
    if (g_viewerVScroll) g_miniPanel->UpdateWidget(g_viewerVScroll);
    if (g_viewerHScroll) g_miniPanel->UpdateWidget(g_viewerHScroll);
  }
  PumpEvents();
  return g_modeFunction ? g_modeFunction(true) : true;
}

bool RunMainLoopPass(MSG* message) {
  if (PeekMessageA(message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(message);
    DispatchMessageA(message);
  } else if (g_windowInactive || g_documentLoading) {
    RunIdlePass();
  } else if (!RunFramePass()) {
    return false;
  }
  return message->message != WM_QUIT;
}

int RunExitSequence(const MSG* message) {
  ShutdownApplication();
  if (g_mainWindow) DestroyWindow(g_mainWindow);
  g_mainWindow = nullptr;
  UnregisterClassA(g_windowClassName, g_instance);
  CoUninitialize();
  EnterCriticalSection(&g_eventReceiverLock);
  g_eventReceivers.clear();
  LeaveCriticalSection(&g_eventReceiverLock);
  g_activeWidgets.clear();
  // Only WM_QUIT carries an exit code; a loop ended by its mode function exits with 0.
  return message && message->message == WM_QUIT ? int(message->wParam) : 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  eStartResult start = StartApplication(instance, showCommand);
  if (start == kStartFailed) return 0;
  MSG message = {};
  const MSG* last = nullptr;
  if (start == kStartReady) {
    while (RunMainLoopPass(&message)) {
    }
    last = &message;
  }
  return RunExitSequence(last);
}
