// The active desktop on GSettings: the wallpaper goes to org.gnome.desktop.background as a file URI for the
// light and the dark style, and the layout as "centered", "wallpaper" (tiled) or "stretched".
#include "platform/shell/active_desktop.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

#include "platform/shell/shell_internal.h"
#include "platform/win32/codepage_internal.h"
#include "platform/win32/file_open.h"

using namespace shell_internal;

namespace {

constexpr char kDefaultSchema[] = "org.gnome.desktop.background";
std::string g_schemaId = kDefaultSchema;

// The installed schema with the keys the wallpaper needs, or null.
GSettingsSchema* FindSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  // TRUE also searches the parent schema sources. The lookup hands back a reference that the
  // caller owns.
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, g_schemaId.c_str(), TRUE);
  // GSettings aborts the process when asked for a key its schema lacks, so both keys are checked
  // before the schema is used.
  if (schema && (!g_settings_schema_has_key(schema, "picture-uri") ||
                 !g_settings_schema_has_key(schema, "picture-options"))) {
    g_settings_schema_unref(schema);
    return nullptr;
  }
  return schema;
}

// Null marks an unknown style, which SetWallpaperOptions uses as its validity test.
const char* LayoutName(DWORD style) {
  switch (style) {
    case WPSTYLE_CENTER: return "centered";
    case WPSTYLE_TILE: return "wallpaper";
    case WPSTYLE_STRETCH: return "stretched";
    default: return nullptr;
  }
}

// The setters only check and store pending values; ApplyChanges writes them to GSettings, and an
// empty string means nothing is pending for that key. The object takes over the caller's schema
// reference and starts with a count of one.
class ActiveDesktop final : public IActiveDesktop {
 public:
  explicit ActiveDesktop(GSettingsSchema* schema) : schema_(schema) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IActiveDesktop) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IActiveDesktop*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after the delete.
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR path, DWORD reserved) override {
    if (!path || reserved) return E_INVALIDARG;
    // The scan stops at most one unit past the limit, so an overlong string isn't walked to its
    // end.
    size_t n = 0;
    while (path[n] && n <= kMaxPathBytes) ++n;
    if (n == 0 || path[n]) return E_INVALIDARG;
    bool bad = false;
    std::string utf8 = win32_internal::Utf16ToUtf8(path, n, kMaxPathBytes + 1, &bad);
    // The limit is checked again in bytes, since one UTF-16 unit can become three UTF-8 bytes. A
    // refused path leaves the earlier pending one in place.
    if (bad || utf8.size() > kMaxPathBytes) return E_INVALIDARG;
    path_ = utf8;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetWallpaperOptions(LPCWALLPAPEROPT options, DWORD reserved) override {
    if (!options || reserved || options->dwSize != sizeof(WALLPAPEROPT) || !LayoutName(options->dwStyle))
      return E_INVALIDARG;
    layout_ = LayoutName(options->dwStyle);
    return S_OK;
  }

  // Desktop components have no counterpart here; the call is accepted and changes nothing.
  HRESULT STDMETHODCALLTYPE SetDesktopItemOptions(LPCCOMPONENTSOPT options, DWORD reserved) override {
    if (!options || reserved || options->dwSize != sizeof(COMPONENTSOPT)) return E_INVALIDARG;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE ApplyChanges(DWORD flags) override {
    if (flags & ~DWORD(AD_APPLY_ALL)) return E_INVALIDARG;
    std::string uri;
    // The URI is built before any setting is touched, so a missing file changes nothing and keeps
    // the pending values.
    if (!path_.empty()) {
      HRESULT hr = FileUri(&uri);
      if (FAILED(hr)) return hr;
    }
    GObjectOwner<GSettings> settings(g_settings_new_full(schema_, nullptr, nullptr));
    // The dark key is optional: FindSchema doesn't demand it, so it is written only where the
    // schema has it.
    bool dark = g_settings_schema_has_key(schema_, "picture-uri-dark");
    // Only keys about to change must be writable; a locked layout key doesn't block a change of
    // picture alone.
    if ((!uri.empty() && (!g_settings_is_writable(settings.get(), "picture-uri") ||
                          (dark && !g_settings_is_writable(settings.get(), "picture-uri-dark")))) ||
        (!layout_.empty() && !g_settings_is_writable(settings.get(), "picture-options")))
      return E_ACCESSDENIED;
    // All keys change together, so the desktop never shows the new picture in the old layout.
    g_settings_delay(settings.get());
    bool ok = true;
    if (!uri.empty()) {
      ok = g_settings_set_string(settings.get(), "picture-uri", uri.c_str()) && ok;
      if (dark) ok = g_settings_set_string(settings.get(), "picture-uri-dark", uri.c_str()) && ok;
    }
    if (!layout_.empty()) ok = g_settings_set_string(settings.get(), "picture-options", layout_.c_str()) && ok;
    if (!ok) {
      // This drops the delayed writes, while path_ and layout_ stay set for another attempt.
      g_settings_revert(settings.get());
      return E_FAIL;
    }
    g_settings_apply(settings.get());
    // GSettings writes asynchronously; without this wait, a process that exits soon could lose the
    // change.
    g_settings_sync();
    path_.clear();
    layout_.clear();
    return S_OK;
  }

 private:
  // Being private, it forces callers to end the object's life through Release.
  ~ActiveDesktop() override { g_settings_schema_unref(schema_); }

  // The wallpaper as an absolute file URI; the file must exist.
  HRESULT FileUri(std::string* uri) const {
    std::string file = PlatformResolvePath(path_.c_str());
    struct stat st;
    // stat follows symbolic links, so a link to a picture passes while a directory fails.
    if (file.empty() || stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    char* absolute = g_canonicalize_filename(file.c_str(), nullptr);
    file = absolute;
    g_free(absolute);
    GErrorOwner error;
    char* made = g_filename_to_uri(file.c_str(), nullptr, error.out());
    if (!made) return E_INVALIDARG;
    *uri = made;
    g_free(made);
    return S_OK;
  }

  GSettingsSchema* schema_;
  std::atomic<ULONG> count_{1};
  std::string path_;    // UTF-8, as given
  std::string layout_;  // the picture-options value
};

}  // namespace

// Null restores the default. Objects already created keep the schema they were given.
void PlatformUseWallpaperSchema(const char* schema_id) { g_schemaId = schema_id ? schema_id : kDefaultSchema; }

namespace shell_internal {

HRESULT CreateActiveDesktop(REFIID iid, void** object) {
  GSettingsSchema* schema = FindSchema();
  if (!schema) return REGDB_E_CLASSNOTREG;  // no desktop that keeps a wallpaper setting
  auto* desktop = new ActiveDesktop(schema);
  // A successful query raises the count to two and Release leaves the caller's one. If the query
  // fails, Release deletes the object and its schema reference.
  HRESULT hr = desktop->QueryInterface(iid, object);
  desktop->Release();
  return hr;
}

}  // namespace shell_internal
