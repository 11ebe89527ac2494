// The active-desktop object: the desktop wallpaper and how it is laid out.
#pragma once

#include "platform/shell/com_runtime.h"

inline constexpr CLSID CLSID_ActiveDesktop = {
    0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
inline constexpr IID IID_IActiveDesktop = {
    0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

#define WPSTYLE_CENTER 0
#define WPSTYLE_TILE 1
#define WPSTYLE_STRETCH 2

#define AD_APPLY_SAVE 0x00000001
#define AD_APPLY_HTMLGEN 0x00000002
#define AD_APPLY_REFRESH 0x00000004
#define AD_APPLY_ALL (AD_APPLY_SAVE | AD_APPLY_HTMLGEN | AD_APPLY_REFRESH)

struct WALLPAPEROPT {
  DWORD dwSize;  // sizeof(WALLPAPEROPT)
  DWORD dwStyle;
};
typedef const WALLPAPEROPT* LPCWALLPAPEROPT;

struct COMPONENTSOPT {
  DWORD dwSize;  // sizeof(COMPONENTSOPT)
  BOOL fEnableComponents;
  BOOL fActiveDesktop;
};
typedef const COMPONENTSOPT* LPCCOMPONENTSOPT;

// Changes are kept until ApplyChanges writes them to the desktop's settings.
struct IActiveDesktop : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR path, DWORD reserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD reserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDesktopItemOptions(LPCCOMPONENTSOPT options, DWORD reserved) = 0;
};
typedef IActiveDesktop* LPACTIVEDESKTOP;

// Test seam: the settings schema the wallpaper is written to (null: org.gnome.desktop.background). A schema
// that is not installed makes CoCreateInstance of the active desktop fail as on a desktop without one.
void PlatformUseWallpaperSchema(const char* schema_id);
