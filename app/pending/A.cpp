// Stand-ins for the program entry, the main screen, the window procedure and the home screen until their real
// definitions land; every one does nothing and gives a neutral value.
#include "app/home_mode.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/window_proc.h"
#include "platform/win32/messages.h"

// Gives the shared window, layout and mouse variables their definitions and start values, and
// supplies do-nothing bodies for the start-up, loop, layout, key and mode calls. The functions are
// weak: a strong definition in the same link replaces one without a duplicate-symbol error. The
// variables are ordinary definitions, so a second definition of one would clash. No body here
// reads or writes them, so they keep their start values until other code sets them.
RECT g_clientRect = {};
RECT g_currentClientRect = {};
int g_clientWidth = 0;
int g_clientHeight = 0;
// Starts at 1, the factor that leaves a multiplied size unchanged.
float g_uiScale = 1.0f;
int g_panelButtonSlot = 42;
int g_panelButtonInset = 9;
int g_gotoPrefixWidth = 0;
int g_gotoSuffixWidth = 0;
int g_mouseX = 0;
int g_mouseY = 0;
int g_hoverIndex = -1;
int g_dragX = 0;
int g_dragY = 0;

__attribute__((weak)) void RegisterMainWindowClass(HINSTANCE) {}
__attribute__((weak)) bool CreateMainWindow(HINSTANCE, int) { return false; }
__attribute__((weak)) void SetModulePathForStartUp(const char*) {}
// On kStartFailed AppTest::Start() leaves started_ and running_ false, so Run() makes no pass and
// TearDown() runs no exit sequence.
__attribute__((weak)) eStartResult StartApplication(HINSTANCE, int) { return kStartFailed; }
__attribute__((weak)) bool RunMainLoopPass(MSG*) { return false; }
__attribute__((weak)) void RunIdlePass() {}
__attribute__((weak)) bool RunFramePass() { return false; }
__attribute__((weak)) void RunDeferredCalls() {}
__attribute__((weak)) int RunExitSequence(const MSG*) { return 0; }

__attribute__((weak)) bool CreateMainScreen() { return false; }
__attribute__((weak)) void SetDefaultRenderStates() {}
__attribute__((weak)) void OnDeviceResize() {}
__attribute__((weak)) void LayoutMiniPanel() {}
__attribute__((weak)) void LayoutDialog(cUiContainer*) {}
__attribute__((weak)) void LayoutBrowserGrid(cUiContainer*) {}
__attribute__((weak)) void LayoutBrowserBar() {}
__attribute__((weak)) bool ShutdownApplication() { return false; }

__attribute__((weak)) LRESULT CALLBACK MainWndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
__attribute__((weak)) bool OnCtrlKey(int) { return false; }
__attribute__((weak)) bool OnBrowserKey(int) { return false; }
__attribute__((weak)) bool OnCompactViewKey(int) { return false; }
__attribute__((weak)) bool OnImageKey(int) { return false; }
__attribute__((weak)) bool OnModelKey(int) { return false; }
__attribute__((weak)) bool OnHomeKey() { return false; }

// False is the answer by which a ModeFunction ends the program.
__attribute__((weak)) bool HomeModeFrame(bool) { return false; }
__attribute__((weak)) bool HelpModeFrame(bool) { return false; }
__attribute__((weak)) bool ConfigModeFrame(bool) { return false; }
__attribute__((weak)) void DrawBrowserStatus() {}
