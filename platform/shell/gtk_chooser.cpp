// The open, save and folder dialogs on GtkFileChooserNative, modal over the viewer's window.
#include "platform/shell/gtk_chooser.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <gdk/gdkx.h>

#include <clocale>
#include <cstring>
#include <vector>

#include "platform/shell/dialog_host.h"
#include "platform/shell/file_dialog.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

namespace shell_internal {

bool EnsureGtk() {
  static int state = 0;  // 1 started, -1 cannot start
  if (state == 0) {
    // On X11 the chooser must share the viewer's window system to be placed over its window.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver && std::strcmp(driver, "x11") == 0) gdk_set_allowed_backends("x11");
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    // GTK takes the locale from the environment for its own texts; numbers keep the program's "C" form.
    setlocale(LC_NUMERIC, "C");
  }
  return state == 1;
}

GtkFileFilter* MakeFileFilter(const std::string& label, const std::string& patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, label.c_str());
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string glob;
    for (size_t i = start; i < end; ++i) {
      char c = patterns[i];
      if (c == ' ') continue;
      // Letters match both cases, as the platform's patterns do; a bracket stands for itself.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        glob += {'[', char(c | 0x20), char(c & ~0x20), ']'};
      } else if (c == '[' || c == ']') {
        glob += {'[', c, ']'};
      } else {
        glob += c;
      }
    }
    if (!glob.empty()) gtk_file_filter_add_pattern(filter, glob.c_str());
    start = end + 1;
  }
  return filter;
}

namespace {

gboolean PumpSdl(gpointer) {
  // The viewer's window keeps answering the window manager while the chooser is open; its input is
  // dropped when the chooser closes.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
  return G_SOURCE_CONTINUE;
}

// Handles what GTK has waiting, at most 100 events' worth, without blocking.
void RunPendingEvents() {
  for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

// Whether a window manager still keeps the window on screen: it sets WM_STATE while it manages the window and
// clears it, or sets it to withdrawn (0), once it has taken its frame away.
bool ManagedOnScreen(GdkWindow* window) {
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* value = nullptr;
  const bool managed = gdk_property_get(window, gdk_atom_intern_static_string("WM_STATE"), GDK_NONE, 0, 1, FALSE,
                                        &type, &format, &length, &value) &&
                       value && format == 32 && length >= 4 && *reinterpret_cast<unsigned long*>(value) != 0;
  g_free(value);
  return managed;
}

// Runs after the chooser's window was hidden, so that it is off the screen before the call returns: its
// unmap requests would otherwise wait in the display connection's buffer for the next GTK call, which may
// not come while the viewer runs, and leave a window that no one answers over the viewer's.
void TakeOffScreen(GdkWindow* window) {
  GdkDisplay* display = window ? gdk_window_get_display(window) : gdk_display_get_default();
  if (!display) return;
  // Every request sent and handled: without a window manager the window is now unmapped.
  gdk_display_sync(display);
  if (!window || !GDK_IS_X11_WINDOW(window)) return;
  // A window manager takes its frame away on its own time.
  const gint64 deadline = g_get_monotonic_time() + 2 * G_TIME_SPAN_SECOND;
  while (ManagedOnScreen(window) && g_get_monotonic_time() < deadline) {
    RunPendingEvents();
    g_usleep(2000);
  }
}

class GtkDialog final : public Dialog {
 public:
  explicit GtkDialog(const PlatformDialogRecord& r) : request_(r) {
    GtkFileChooserAction action = r.kind == PlatformDialogKind::kOpen   ? GTK_FILE_CHOOSER_ACTION_OPEN
                                  : r.kind == PlatformDialogKind::kSave ? GTK_FILE_CHOOSER_ACTION_SAVE
                                                                        : GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    const char* accept = r.kind == PlatformDialogKind::kOpen ? "打开(_O)"
                         : r.kind == PlatformDialogKind::kSave ? "保存(_S)"
                                                               : "确定";
    const char* title = !r.title.empty() ? r.title.c_str()
                        : r.kind == PlatformDialogKind::kOpen ? "打开"
                        : r.kind == PlatformDialogKind::kSave ? "另存为"
                                                              : "浏览文件夹";
    // The chooser makes its own dialog window at once; it is the new chooser window among the toplevels.
    GList* before = gtk_window_list_toplevels();
    native_ = gtk_file_chooser_native_new(title, nullptr, action, accept, "取消");
    GList* after = gtk_window_list_toplevels();
    for (GList* l = after; l; l = l->next) {
      if (!g_list_find(before, l->data) && GTK_IS_FILE_CHOOSER_DIALOG(l->data)) dialog_window_ = GTK_WINDOW(l->data);
    }
    g_list_free(before);
    g_list_free(after);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native_), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native_);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& [label, patterns] : r.filters) {
      GtkFileFilter* filter = MakeFileFilter(label, patterns);
      filters_.push_back(filter);
      gtk_file_chooser_add_filter(chooser, filter);
    }
    if (r.filter_index >= 1 && r.filter_index <= filters_.size())
      gtk_file_chooser_set_filter(chooser, filters_[r.filter_index - 1]);
    if (r.kind == PlatformDialogKind::kSave) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, (r.flags & OFN_OVERWRITEPROMPT) != 0);
      gtk_file_chooser_set_create_folders(chooser, TRUE);
    }
    if (!r.folder.empty()) gtk_file_chooser_set_current_folder(chooser, r.folder.c_str());
    if (r.kind == PlatformDialogKind::kSave && !r.name.empty())
      gtk_file_chooser_set_current_name(chooser, r.name.c_str());
    g_signal_connect(native_, "response", G_CALLBACK(OnResponse), this);
  }

  ~GtkDialog() override {
    g_signal_handlers_disconnect_by_data(native_, this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native_));
    g_object_unref(native_);
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
    RunPendingEvents();
    // What the person did on the viewer's window meanwhile is not the viewer's input; what the chooser
    // covered is drawn again.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
      win32_internal::ForgetInputState();
    }
    if (request_.owner) InvalidateRect(request_.owner, nullptr, TRUE);
  }

  void Show() override {
    done_ = false;
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native_));
    // A chooser of the desktop portal shows a window of its own instead.
    window_ = dialog_window_ && gtk_widget_get_visible(GTK_WIDGET(dialog_window_)) ? dialog_window_ : nullptr;
    if (window_) MakeTransient();
  }

  bool Wait(std::string* path, DWORD* filter_index) override {
    guint pump = g_timeout_add(100, PumpSdl, nullptr);
    while (!done_) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(pump);
    GdkWindow* shown = window_ ? gtk_widget_get_window(GTK_WIDGET(window_)) : nullptr;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(native_));
    TakeOffScreen(shown);
    window_ = nullptr;
    if (parent_) {
      g_object_unref(parent_);
      parent_ = nullptr;
    }
    if (response_ != GTK_RESPONSE_ACCEPT) return false;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native_);
    path->clear();
    if (char* name = gtk_file_chooser_get_filename(chooser)) {
      *path = name;
      g_free(name);
    }
    *filter_index = request_.filter_index;
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
    for (size_t i = 0; i < filters_.size(); ++i)
      if (filters_[i] == chosen) *filter_index = DWORD(i + 1);
    return true;
  }

  void SelectFolder(const std::string& path) override {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native_), path.c_str());
  }

  bool Rect(RECT* rect) override {
    if (!window_) return false;  // a chooser of the desktop portal places itself
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window_, &x, &y);
    gtk_window_get_size(window_, &width, &height);
    *rect = {x, y, x + width, y + height};
    return true;
  }

  void Place(int x, int y, bool move, bool topmost) override {
    if (!window_) return;
    if (move) gtk_window_move(window_, x, y);
    if (topmost) gtk_window_set_keep_above(window_, TRUE);
  }

  void Refuse(const char* reason) override {
    MessageBoxA(request_.owner, reason, request_.title.empty() ? nullptr : request_.title.c_str(),
                MB_OK | MB_ICONWARNING);
  }

 private:
  static void OnResponse(GtkNativeDialog*, gint response, gpointer self) {
    auto* dialog = static_cast<GtkDialog*>(self);
    dialog->response_ = response;
    dialog->done_ = true;
  }

  // Keeps the chooser above the viewer's window, as the platform's dialogs stay above their owner.
  void MakeTransient() {
    if (!win32_internal::FindRecord(request_.owner)) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SdlWindowFromHwnd(request_.owner), &info) || info.subsystem != SDL_SYSWM_X11) return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    if (!GDK_IS_X11_DISPLAY(display)) return;
    parent_ = gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(window_));
    if (parent_ && own) gdk_window_set_transient_for(own, parent_);
  }

  PlatformDialogRecord request_;
  GtkFileChooserNative* native_ = nullptr;
  std::vector<GtkFileFilter*> filters_;  // owned by the chooser
  GtkWindow* dialog_window_ = nullptr;   // the chooser's own dialog window
  GtkWindow* window_ = nullptr;          // that window while it is shown
  GdkWindow* parent_ = nullptr;
  bool done_ = false;
  gint response_ = GTK_RESPONSE_NONE;
};

}  // namespace

std::unique_ptr<Dialog> OpenGtkDialog(const PlatformDialogRecord& request) {
  if (!EnsureGtk()) return nullptr;
  return std::make_unique<GtkDialog>(request);
}

}  // namespace shell_internal
