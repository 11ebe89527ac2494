// The wallpaper through the active desktop, written to GSettings' memory backend.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com.h"
#include "tools/fixture_file.h"

namespace {

// Chosen before GSettings starts: the desktop's settings live in memory for this process only.
const bool g_memoryBackend = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

// The length of -1 converts the terminator too, so 261 units hold at most 260 of text. A path that
// does not convert or fit comes back empty, and SetWallpaper refuses an empty path.
std::u16string Wide(const std::string& path) {
  WCHAR wide[261] = {};
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 261);
  return n > 0 ? std::u16string(wide) : std::u16string();
}

// Opens the settings afresh on each call, so it reads what reached the backend and not a value
// held by the desktop object. The schema has to be installed: g_settings_new aborts the process
// without it.
std::string Setting(const char* key) {
  GSettings* settings = g_settings_new("org.gnome.desktop.background");
  char* value = g_settings_get_string(settings, key);
  std::string text = value;
  g_free(value);
  g_object_unref(settings);
  return text;
}

// Builds the expected value with GLib's own escaping, where a space becomes %20. The path must be
// absolute; otherwise the result is empty.
std::string FileUri(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri ? uri : "";
  g_free(uri);
  return text;
}

class ActiveDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_memoryBackend);
    // S_OK, not S_FALSE, is demanded: an earlier test that left COM initialised fails here.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    // Undoes the schema change even when a test stops between its own two calls.
    PlatformUseWallpaperSchema(nullptr);
    CoUninitialize();
  }
  IActiveDesktop* Create() {
    IActiveDesktop* desktop = nullptr;
    // The caller owns the one reference handed back. On failure the result stays null, which the
    // tests check before using it.
    EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop,
                               reinterpret_cast<void**>(&desktop)),
              S_OK);
    return desktop;
  }
  std::string Picture(const std::string& name) {
    std::string path = dir_.Path(name);
    // The temporary stream closes at the end of this statement, so the file is on disk before its
    // path is used. ApplyChanges checks that the file exists; these bytes are no real image.
    std::ofstream(path, std::ios::binary) << "picture";
    return path;
  }
  tools::FixtureDir dir_;
};

// The steps the viewer takes to set its wallpaper.
bool SetWallpaper(IActiveDesktop* desktop, const std::string& path, DWORD style) {
  COMPONENTSOPT on{sizeof(COMPONENTSOPT), TRUE, TRUE};
  COMPONENTSOPT off{sizeof(COMPONENTSOPT), FALSE, FALSE};
  WALLPAPEROPT options{sizeof(WALLPAPEROPT), style};
  std::u16string wide = Wide(path);
  // The chain stops at the first failure, leaving the later calls unmade. A missing file passes
  // SetWallpaper and stops it at ApplyChanges.
  return SUCCEEDED(desktop->SetDesktopItemOptions(&on, 0)) && SUCCEEDED(desktop->SetWallpaper(wide.c_str(), 0)) &&
         SUCCEEDED(desktop->SetWallpaperOptions(&options, 0)) && SUCCEEDED(desktop->ApplyChanges(AD_APPLY_ALL)) &&
         SUCCEEDED(desktop->SetDesktopItemOptions(&off, 0));
}

// The names carry spaces, quotes and Chinese text to exercise the conversion to UTF-16 and then to
// a URI.
TEST_F(ActiveDesktop, StylesLandInTheDesktopSettings) {
  struct Case {
    const char* name;
    DWORD style;
    const char* options;
  } cases[] = {
      {"centre.png", WPSTYLE_CENTER, "centered"},
      {"tiled 'one'.jpg", WPSTYLE_TILE, "wallpaper"},
      {"拉伸 \"图\".bmp", WPSTYLE_STRETCH, "stretched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Picture(c.name);
    IActiveDesktop* desktop = Create();
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(SetWallpaper(desktop, path, c.style));
    // A count of 0 shows that no step kept a reference; the settings are read after the object is
    // gone.
    EXPECT_EQ(desktop->Release(), 0u);
    EXPECT_EQ(Setting("picture-uri"), FileUri(path));
    EXPECT_EQ(Setting("picture-uri-dark"), FileUri(path));
    EXPECT_EQ(Setting("picture-options"), c.options);
  }
}

TEST_F(ActiveDesktop, BadCallsFailAndChangeNothing) {
  std::string kept = Picture("kept.png");
  IActiveDesktop* desktop = Create();
  ASSERT_NE(desktop, nullptr);
  // Sets known values first, so the checks at the end can tell an unchanged setting from one never
  // written.
  ASSERT_TRUE(SetWallpaper(desktop, kept, WPSTYLE_TILE));

  std::u16string missing = Wide(dir_.Path("missing.png"));
  EXPECT_EQ(desktop->SetWallpaper(missing.c_str(), 0), S_OK);
  EXPECT_EQ(desktop->ApplyChanges(AD_APPLY_ALL), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // 600 characters exceed the layer's limit of 519 bytes.
  std::u16string too_long(600, u'x');
  EXPECT_EQ(desktop->SetWallpaper(too_long.c_str(), 0), E_INVALIDARG);
  EXPECT_EQ(desktop->SetWallpaper(u"", 0), E_INVALIDARG);
  EXPECT_EQ(desktop->SetWallpaper(nullptr, 0), E_INVALIDARG);
  WALLPAPEROPT unknown{sizeof(WALLPAPEROPT), 5};
  WALLPAPEROPT small{4, WPSTYLE_CENTER};
  EXPECT_EQ(desktop->SetWallpaperOptions(&unknown, 0), E_INVALIDARG);
  EXPECT_EQ(desktop->SetWallpaperOptions(&small, 0), E_INVALIDARG);
  EXPECT_EQ(desktop->SetWallpaperOptions(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(desktop->ApplyChanges(0x100), E_INVALIDARG);
  EXPECT_EQ(desktop->Release(), 0u);
  EXPECT_EQ(Setting("picture-uri"), FileUri(kept));
  EXPECT_EQ(Setting("picture-options"), "wallpaper");
}

TEST_F(ActiveDesktop, CreationFailsClearly) {
  // Starts non-null, so the check below proves that a failed creation clears the pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(IID_IActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, CLSID_ActiveDesktop, &object),
            E_NOINTERFACE);
  IUnknown* outer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&outer)),
            S_OK);
  // A live object is offered as the outer one; its count reaching 0 afterwards shows that the
  // refusal took no reference to it.
  EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, outer, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, &object),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(outer->Release(), 0u);
  EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, nullptr),
            E_POINTER);

  // A desktop without the wallpaper settings.
  PlatformUseWallpaperSchema("org.zelmora.no-such-schema");
  EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, &object),
            REGDB_E_CLASSNOTREG);
  PlatformUseWallpaperSchema(nullptr);

  // Every CoInitialize is matched; after the last CoUninitialize nothing is created.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // SetUp made the count 1 and the call above 2, so these two bring it to 0.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(CLSID_ActiveDesktop, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveDesktop, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);  // for TearDown
}

}  // namespace
