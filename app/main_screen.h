// The main screen: every long-lived object made in one fixed order with the Direct3D device, the device's default
// states, the layout of the whole screen after each device reset or size change, and shut-down, which saves the
// settings and lists and frees everything.
#pragma once

#include "platform/win32/types.h"

class cUiContainer;

// The client area as last laid out, and its size. g_currentClientRect is the rectangle widgets are laid out in;
// the 2-D transform scales it to the back buffer.
extern RECT g_clientRect;
extern RECT g_currentClientRect;
extern int g_clientWidth;
extern int g_clientHeight;
// Scale of the viewer panels on a client area at most 800 px wide (width / 1024); 1 until then.
extern float g_uiScale;
extern int g_panelButtonSlot;   // 42 px, less on a narrow client area
extern int g_panelButtonInset;  // (slot - 24) / 2
// Widths of "转到第 " and " 页" in the 12-pixel font: the browser bar's page field sits between them.
extern int g_gotoPrefixWidth;
extern int g_gotoSuffixWidth;

constexpr int kTopBandHeight = 35;    // header and menu
constexpr int kBrowserBarHeight = 32;
constexpr int kListColumnWidth = 125;
constexpr int kScrollBarWidth = 14;

// False when an object, the device, a vertex buffer, a panel or a list box cannot be made; what was made is left
// for ShutdownApplication.
bool CreateMainScreen();
// Blending, lighting and ambient states all drawing assumes; nothing without a device.
void SetDefaultRenderStates();
// The restore callback of g_graphics: lays the screen out again for the new client area.
void OnDeviceResize();
void LayoutMiniPanel();
void LayoutDialog(cUiContainer* dialog);
void LayoutBrowserGrid(cUiContainer* page);
void LayoutBrowserBar();
// Saves the settings and lists and frees every object; copes with objects never made. Returns true.
bool ShutdownApplication();
