// Stand-ins for the panels and menus, the view modes and the list selection until they are built.
#include "app/list_selection.h"
#include "app/panels.h"
#include "app/view_modes.h"

// Defines the panel skins, the slot count and the mini panel snapshot with empty start values, and
// gives the panel, menu, view mode and selection calls weak bodies without effect. A strong
// definition in the same link replaces such a body.
int g_playSkin = 0;
int g_stopSkin = 0;
int g_modelPanelSlots = 0;
cTexture* g_miniPanelSnapshot = nullptr;

__attribute__((weak)) bool BuildMainMenu() { return false; }
__attribute__((weak)) bool BuildImagePanel() { return false; }
__attribute__((weak)) bool BuildModelPanel() { return false; }
__attribute__((weak)) bool BuildMiniPanel() { return false; }
// Null is the agreed answer for a menu that cannot be made, so callers must test for it before
// they append items.
__attribute__((weak)) cUiMenu* CreateApplicationMenu(int) { return nullptr; }
__attribute__((weak)) bool AppendItemMenuItems(cUiMenu*) { return false; }
__attribute__((weak)) bool AppendThumbnailCountItems(cUiMenu*) { return false; }

__attribute__((weak)) void EnterFullScreen() {}
__attribute__((weak)) void LeaveFullScreen() {}
__attribute__((weak)) void EnterCompactMode() {}
__attribute__((weak)) void LeaveCompactMode() {}
__attribute__((weak)) void SnapshotMiniPanel() {}

__attribute__((weak)) void OnImageListSelect(sEvent*) {}
__attribute__((weak)) void OnModelListSelect(sEvent*) {}
__attribute__((weak)) void SetThumbnailCount() {}
