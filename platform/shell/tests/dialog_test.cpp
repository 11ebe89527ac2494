// Open, save and folder dialogs answered from the queue, and the real chooser on GTK driven through its window.
#include <gtest/gtest.h>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/commdlg.h"
#include "platform/shell.h"
#include "platform/shell/dialog_host.h"
#include "platform/shell/gtk_chooser.h"
#include "tools/fixture_file.h"

namespace {

namespace fs = std::filesystem;

// The chooser keeps its own settings; in a test they live in memory.
const bool g_memorySettings = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

// Label and patterns alternate, each ended by a zero. The literal's own terminator follows the
// last one and makes the double zero that ends the list. Filters count from 1, so 2 is the model
// files and 3 the images.
const char kOpenFilters[] =
    "所有支持的文件\0*.3ds;*.obj;*.lxo;*.png;*.jpg\0模型文件\0*.3ds;*.obj;*.lxo\0图像文件\0*.png;*.jpg\0";

// The structure keeps the pointers it is given, so filters and file must outlive the dialog call.
// The buffer works both ways: its text is the proposed name going in and the chosen path coming
// out, which is why tests empty or fill it first.
OPENFILENAMEA Structure(const char* filters, char* file, DWORD size) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hInstance = PlatformInstance();
  ofn.lpstrFilter = filters;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = size;
  return ofn;
}

// Answers come from a queue, so no window opens. Taking the log also empties it, which drops
// records of earlier tests, and TearDown turns the queue off again because the GtkChooser tests in
// this program need the real dialog. The folder is made canonical so that returned paths compare
// equal even when the temporary directory is reached through a link.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUseDialogQueue(true);
    PlatformTakeDialogLog();
    folder_ = fs::canonical(dir_.Path("")).string();
  }
  void TearDown() override { PlatformUseDialogQueue(false); }
  std::string File(const std::string& name) {
    std::string path = folder_ + "/" + name;
    // Lets a name carry a subfolder, as "photos/照片 1.jpg" does.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
    return path;
  }
  tools::FixtureDir dir_;
  std::string folder_;
};

TEST_F(Dialogs, OpenDialogReturnsTheQueuedPathAndFilter) {
  std::string path = File("模型 'one' \"两\".obj");
  char file[520] = "";
  OPENFILENAMEA ofn = Structure(kOpenFilters, file, sizeof(file));
  // The log is expected to show this folder without the trailing backslash.
  std::string initial = folder_ + "\\";
  ofn.lpstrInitialDir = initial.c_str();
  ofn.lpstrTitle = "请选择模型或图像文件";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  PlatformQueueDialogAnswer(path, 2);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), path);
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  // Both offsets count bytes, not characters: each Chinese character before the extension takes
  // three.
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "模型 'one' \"两\".obj");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "obj");

  auto log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PlatformDialogKind::kOpen);
  EXPECT_EQ(log[0].title, "请选择模型或图像文件");
  EXPECT_EQ(log[0].folder, folder_);
  // The log holds the filter the dialog opened on, while the structure now holds the one chosen,
  // 2.
  EXPECT_EQ(log[0].filter_index, 1u);
  ASSERT_EQ(log[0].filters.size(), 3u);
  EXPECT_EQ(log[0].filters[1], (std::pair<std::string, std::string>{"模型文件", "*.3ds;*.obj;*.lxo"}));
  EXPECT_EQ(log[0].filters[2].first, "图像文件");

  // A queued answer without a filter keeps the one the dialog opened on; a case-only difference finds the file.
  ofn.nFilterIndex = 3;
  file[0] = '\0';
  PlatformQueueDialogAnswer(folder_ + "/模型 'ONE' \"两\".OBJ");
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  // The result has the spelling found on disk, not the queued one.
  EXPECT_EQ(std::string(file), path);
  EXPECT_EQ(ofn.nFilterIndex, 3u);
}

TEST_F(Dialogs, CancelAndRefusedChoicesChangeNothing) {
  std::string path = File("a.png");
  char file[520] = "untouched";
  OPENFILENAMEA ofn = Structure(kOpenFilters, file, sizeof(file));
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  PlatformQueueDialogCancel();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_FALSE(GetOpenFileNameA(&ofn));  // an empty queue cancels too
  // Choices the dialog does not take keep it open: a missing file, a folder, a path longer than the layer's
  // limit; the last answer is then taken.
  PlatformQueueDialogAnswer(folder_ + "/missing.png", 3);
  // One call works through all of these entries: three refusals, then the cancel that ends it.
  PlatformQueueDialogAnswer(folder_, 3);
  PlatformQueueDialogAnswer("/" + std::string(600, 'x') + ".png", 3);
  PlatformQueueDialogCancel();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), "untouched");
  // The refused answers carried filter 3, which must not leak into the structure.
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  // A buffer too small for the choice.
  char small[8] = "";
  OPENFILENAMEA tiny = Structure(kOpenFilters, small, sizeof(small));
  PlatformQueueDialogAnswer(path);
  EXPECT_FALSE(GetOpenFileNameA(&tiny));
  EXPECT_EQ(small[0], '\0');
  // A structure of another size is refused without a dialog.
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  // The four are the queued cancel, the empty queue, the call with three refused choices and the
  // small buffer. The structure of the wrong size adds none.
  EXPECT_EQ(PlatformTakeDialogLog().size(), 4u);
}

TEST_F(Dialogs, SaveDialogStartsWithTheNameAndFolderItIsGiven) {
  std::string current = File("photos/照片 1.jpg");
  char file[520];
  std::snprintf(file, sizeof(file), "%s", "照片 1.jpg");
  OPENFILENAMEA ofn = Structure("图像文件\0*.jpeg;*.jpg;*.png\0", file, sizeof(file));
  ofn.lpstrInitialDir = current.c_str();  // a file: the dialog opens in its folder
  ofn.lpstrTitle = "请输入目标文件名";
  // A save needs an existing folder but not an existing file, so this answer is passed over and
  // the next, a new name in a real folder, is taken.
  PlatformQueueDialogAnswer(folder_ + "/nowhere/copy.jpg");  // no such folder: not taken
  PlatformQueueDialogAnswer(folder_ + "/copy \"2\".jpg");
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder_ + "/copy \"2\".jpg");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  auto log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PlatformDialogKind::kSave);
  EXPECT_EQ(log[0].name, "照片 1.jpg");
  EXPECT_EQ(log[0].folder, folder_ + "/photos");

  // The default extension goes on a name without one.
  const char save_filters[] = "PNG (*.PNG)\0*.png\0JPG (*.JPG;*.JPEG)\0*.jpg;*.jpeg\0";
  file[0] = '\0';
  OPENFILENAMEA shot = Structure(save_filters, file, sizeof(file));
  shot.Flags = OFN_OVERWRITEPROMPT;
  shot.lpstrDefExt = "png";
  PlatformQueueDialogAnswer(folder_ + "/shot", 2);
  ASSERT_TRUE(GetSaveFileNameA(&shot));
  // The default extension decides, not the chosen filter: filter 2 lists *.jpg and *.jpeg, yet the
  // name gets .png.
  EXPECT_EQ(std::string(file), folder_ + "/shot.png");
  EXPECT_EQ(shot.nFilterIndex, 2u);
  EXPECT_EQ(PlatformTakeDialogLog()[0].flags, DWORD(OFN_OVERWRITEPROMPT));
}

// Travels to the callback as its data argument. The tests set select and keep_open beforehand and
// read messages, in order of arrival, and validated afterwards. An empty select sends no
// selection, and keep_open is what the callback returns for a name that is no folder.
struct BrowseState {
  std::vector<UINT> messages;
  std::string validated;
  std::string select;
  int keep_open = 0;
};

// Plays the viewer's callback: it centres the browser and preselects a folder once the browser is
// ready, and answers a failed validation with keep_open.
int CALLBACK Centre(HWND dlg, UINT msg, LPARAM lparam, LPARAM data) {
  auto* state = reinterpret_cast<BrowseState*>(data);
  state->messages.push_back(msg);
  if (msg == BFFM_INITIALIZED) {
    RECT box, desktop;
    EXPECT_TRUE(GetWindowRect(dlg, &box));
    EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    // Half of the space left over goes on each side: a desktop from 0 to 1920 and a box 600 wide
    // give x = 660.
    int x = desktop.left + ((desktop.right - desktop.left) - (box.right - box.left)) / 2;
    int y = desktop.top + ((desktop.bottom - desktop.top) - (box.bottom - box.top)) / 2;
    // SWP_NOSIZE makes the two zero sizes ignored, so the browser keeps the size just measured.
    EXPECT_TRUE(SetWindowPos(dlg, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE));
    if (!state->select.empty()) SendMessageA(dlg, BFFM_SETSELECTIONA, TRUE, LPARAM(state->select.c_str()));
  }
  if (msg == BFFM_VALIDATEFAILEDA) {
    // Copies the text at once, because the pointer is only known to be good during the callback.
    state->validated = reinterpret_cast<const char*>(lparam);
    return state->keep_open;
  }
  return 0;
}

// The folder browser as the viewer opens it.
BROWSEINFOA BrowseInfo(BrowseState* state, char* name, const char* title) {
  // Zeroing leaves pidlRoot NULL, the whole file system. The structure holds pointers to state and
  // name, so both must outlive the browser call; name and title may be null.
  BROWSEINFOA info{};
  info.pszDisplayName = name;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE;
  info.lpfn = Centre;
  info.lParam = LPARAM(state);
  return info;
}

TEST_F(Dialogs, FolderBrowserTalksToItsCallbackAndHandsBackAnItemList) {
  fs::create_directories(folder_ + "/专题 one");
  BrowseState state;
  state.select = folder_ + "\\专题 one\\";  // a remembered folder with its trailing backslash
  char name[520] = "";
  BROWSEINFOA info = BrowseInfo(&state, name, "请选择专题所在目录：");
  PlatformQueueDialogAnswer(folder_ + "/专题 one");
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info);
  ASSERT_NE(pidl, nullptr);
  // A single message: an answer that is a real folder never reaches validation.
  EXPECT_EQ(state.messages, std::vector<UINT>{BFFM_INITIALIZED});
  EXPECT_EQ(std::string(name), "专题 one");
  char path[520] = "";
  EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(std::string(path), folder_ + "/专题 one");

  auto log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PlatformDialogKind::kFolder);
  EXPECT_EQ(log[0].title, "请选择专题所在目录：");
  // The callback sent a backslash before the name and another after it; the first arrives as '/'
  // and the last is gone.
  EXPECT_EQ(log[0].selection, folder_ + "/专题 one");
  EXPECT_TRUE(log[0].placed && log[0].topmost);
  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  // Repeats the callback's formula with the width of a queued dialog, so it fails if GetWindowRect
  // reported another size to the callback.
  EXPECT_EQ(log[0].position.x, desktop.left + ((desktop.right - desktop.left) - kPlatformQueuedDialogWidth) / 2);

  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  allocator->Free(pidl);
  allocator->Release();
  EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));  // freed: it names nothing any more
  EXPECT_EQ(path[0], '\0');
  CoTaskMemFree(pidl);  // a second free is ignored
  // Laid out like a real item, with a little-endian size of 12 and then text, but not a block of
  // the task allocator, so it must be refused.
  char foreign[16] = {12, 0, 'x'};
  EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(foreign), path));
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

TEST_F(Dialogs, FolderBrowserValidatesTypedNames) {
  BrowseState state;
  BROWSEINFOA info = BrowseInfo(&state, nullptr, nullptr);
  // The callback returns 0: the browser closes with nothing chosen.
  PlatformQueueDialogAnswer(folder_ + "/no such folder");
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_EQ(state.messages, (std::vector<UINT>{BFFM_INITIALIZED, BFFM_VALIDATEFAILEDA}));
  EXPECT_EQ(state.validated, folder_ + "/no such folder");
  EXPECT_TRUE(PlatformTakeDialogLog()[0].selection.empty());  // nothing preselected
  // Non-zero keeps it open for the next answer; a file is no folder either.
  state = BrowseState{};
  state.keep_open = 1;
  std::string plain = File("plain.txt");
  PlatformQueueDialogAnswer(plain);
  PlatformQueueDialogAnswer(folder_);
  // This one call takes both answers: the plain file fails validation, the callback keeps the
  // browser open, and the folder is accepted.
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info);
  ASSERT_NE(pidl, nullptr);
  EXPECT_EQ(state.validated, plain);
  char path[520];
  EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(std::string(path), folder_);
  CoTaskMemFree(pidl);
  // A typed name longer than the layer's paths reaches the callback cut between characters.
  std::string long_name = "/" + std::string(300, 'a');
  // Now 301 + 100 * 3 = 601 bytes, past the limit of 519.
  for (int i = 0; i < 100; ++i) long_name += "图";
  state = BrowseState{};
  PlatformQueueDialogAnswer(long_name);
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_LE(state.validated.size(), 519u);
  // After the first 301 bytes 218 remain, room for 72 whole characters of three bytes: 301 + 216 =
  // 517. Both 517 and 301 leave 1 when divided by 3, while a cut inside a character would leave
  // another remainder.
  EXPECT_EQ(state.validated.size() % 3, 301u % 3);  // whole three-byte characters after the 301 bytes
  // Searching backwards from position 0 can match only at the start, so this checks that the text
  // is a prefix of the typed name.
  EXPECT_EQ(long_name.rfind(state.validated, 0), 0u);
  PlatformQueueDialogCancel();
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
}

TEST(FileFilter, PatternsMatchNamesWhateverTheirCase) {
  // The patterns cover the conversion's special cases: "*.PNG" becomes "*.[pP][nN][gG]", the space
  // before "*lxo" is dropped, and "[x]" becomes "[[][xX][]]", so the brackets are matched as
  // themselves and "x1.b" does not fit.
  GtkFileFilter* filter = shell_internal::MakeFileFilter("图像文件", "*.jpeg;*.PNG; *lxo;[x]*.b");
  // A new filter starts with a floating reference. Sinking it makes the test the owner, so the
  // unref at the end frees it.
  g_object_ref_sink(filter);
  struct Case {
    const char* name;
    bool match;
  } cases[] = {{"a.png", true}, {"B.PNG", true}, {"c.JpEg", true}, {"图片.Png", true}, {"d.gif", false},
               {"a.png.txt", false}, {"model.LXO", true}, {"modellxo", true}, {"[x]1.b", true}, {"x1.b", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkFileFilterInfo info{};
    // Tells GTK which fields of info are filled; the patterns are compared with the display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter, &info) != FALSE, c.match);
  }
  g_object_unref(filter);
}

// Counts only visible choosers, since a hidden one can still be among the toplevels. The list is
// freed but its windows are not, so the pointer returned is borrowed and good only while the
// dialog lives.
GtkFileChooserDialog* FindChooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_FILE_CHOOSER_DIALOG(l->data);
  g_list_free(windows);
  return found;
}

// The real chooser: a GLib timeout plays the person, through the chooser's own window.
class GtkChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_memorySettings);
    // Starts GTK before each test or skips it where no display can be opened.
    if (!shell_internal::EnsureGtk()) GTEST_SKIP() << "no display for GTK";
  }
  tools::FixtureDir dir_;
};

// The script for Act and its notes. Tests set folder, name, select and accept; Act fills in the
// title, filter labels, window ids and position, and keeps its two counters here. The timeout
// holds a bare pointer to it, so it must stay alive until Act removes itself.
struct Person {
  std::string title;
  std::vector<std::string> filters;
  std::string folder;
  std::string name;
  std::string select;  // a file for the open dialog to choose
  bool accept = false;
  int ticks = 0;
  int filled = 0;
  unsigned long transient_for = 0;
  unsigned long window = 0;  // the chooser's window on X11
  int x = -1, y = -1;
};

// Finds the chooser, fills it in on the first tick and presses its button a few ticks later, once the chooser
// has loaded its folder.
gboolean Act(gpointer data) {
  auto* person = static_cast<Person*>(data);
  GtkFileChooserDialog* dialog = FindChooser();
  // Waits for the chooser to appear; at 20 ms a tick, 500 ticks give up after about ten seconds.
  if (!dialog) return ++person->ticks < 500 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (person->filled == 0) {
    person->title = gtk_window_get_title(GTK_WINDOW(dialog));
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    for (GSList* l = filters; l; l = l->next)
      person->filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
    // A name is set only for the save dialog. Position 1 counts from zero and so picks the second
    // filter, which the dialog reports as filter index 2.
    if (person->accept && !person->name.empty()) {
      gtk_file_chooser_set_current_folder(chooser, person->folder.c_str());
      gtk_file_chooser_set_current_name(chooser, person->name.c_str());
      gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
    }
    if (!person->select.empty()) gtk_file_chooser_select_filename(chooser, person->select.c_str());
    // Frees the list alone; the filters belong to the chooser.
    g_slist_free(filters);
    GdkWindow* own = gtk_widget_get_window(GTK_WIDGET(dialog));
    // The id is kept as a number because the window object does not outlive the dialog, while a
    // test still looks for that id on the screen.
    if (GDK_IS_X11_WINDOW(own)) person->window = GDK_WINDOW_XID(own);
    // The window it stays above, as the window system knows it.
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* value = nullptr;
    // GDK hands 32-bit properties back as an array of longs, eight bytes each on 64-bit Linux, so
    // the value is read as an unsigned long although the format says 32.
    if (gdk_property_get(gtk_widget_get_window(GTK_WIDGET(dialog)), gdk_atom_intern_static_string("WM_TRANSIENT_FOR"),
                         GDK_NONE, 0, 1, FALSE, &type, &format, &length, &value) &&
        value && format == 32 && length >= 4)
      person->transient_for = *reinterpret_cast<unsigned long*>(value);
    g_free(value);
    // A click on the viewer's window while the chooser is open.
    SDL_Event click{};
    // Stands for a click that must not reach the viewer: closing the chooser flushes the waiting
    // input.
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.x = click.button.y = 10;
    PlatformInjectSdlEvent(click);
  }
  // The first tick fills in and counts 1, so the button is pressed on the fifth at the earliest.
  if (++person->filled < 5) return G_SOURCE_CONTINUE;
  // Only the open dialog sets select. Pressing before the file is shown as chosen would accept
  // nothing, so the ticks go on until it is; from 500 on the button is pressed regardless.
  if (!person->select.empty() && person->filled < 500) {
    // The choice shows once the chooser has loaded the folder.
    char* chosen = gtk_file_chooser_get_filename(chooser);
    const bool shown = chosen && person->select == chosen;
    g_free(chosen);
    if (!shown) return G_SOURCE_CONTINUE;
  }
  // Read before the press, while the window is still on screen.
  gtk_window_get_position(GTK_WINDOW(dialog), &person->x, &person->y);
  GtkWidget* button =
      gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), person->accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
  if (button) gtk_button_clicked(GTK_BUTTON(button));
  return G_SOURCE_REMOVE;
}

TEST_F(GtkChooser, KeepsNumbersInTheCLocale) {
  // Starting GTK adopts the environment's locale, where a decimal comma would print "1,5".
  // EnsureGtk sets the numeric part back to "C" afterwards, and both checks depend on that.
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  std::snprintf(text, sizeof(text), "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
}

TEST_F(GtkChooser, SaveDialogReturnsThePathAndFilterChosenInIt) {
  std::string folder = fs::canonical(dir_.Path("")).string();
  Person person;
  person.accept = true;
  person.folder = folder;
  person.name = "截图 1.jpg";
  // Has to be added before the dialog call, which blocks; the dialog runs the same main loop, and
  // that is what fires the timeout.
  g_timeout_add(20, Act, &person);
  char file[520] = "";
  OPENFILENAMEA ofn = Structure("PNG (*.PNG)\0*.png\0JPG (*.JPG;*.JPEG)\0*.jpg;*.jpeg\0", file, sizeof(file));
  ofn.lpstrTitle = "请输入图像文件名";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/截图 1.jpg");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(person.title, "请输入图像文件名");
  EXPECT_EQ(person.filters, (std::vector<std::string>{"PNG (*.PNG)", "JPG (*.JPG;*.JPEG)"}));
}

TEST_F(GtkChooser, CancelledOpenDialogChangesNothing) {
  Person person;
  g_timeout_add(20, Act, &person);
  char file[520] = "kept";
  OPENFILENAMEA ofn = Structure(kOpenFilters, file, sizeof(file));
  ofn.lpstrTitle = "请选择模型或图像文件";
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(file, "kept");
  EXPECT_EQ(person.title, "请选择模型或图像文件");
  EXPECT_EQ(person.filters.size(), 3u);
  EXPECT_EQ(FindChooser(), nullptr);  // closed again
  int choosers = 0;
  GList* windows = gtk_window_list_toplevels();
  // Counts hidden choosers too, which FindChooser passes over: the dialog must be destroyed, not
  // just hidden.
  for (GList* l = windows; l; l = l->next) choosers += GTK_IS_FILE_CHOOSER_DIALOG(l->data) ? 1 : 0;
  g_list_free(windows);
  EXPECT_EQ(choosers, 0);  // and gone
}

TEST_F(GtkChooser, FolderBrowserIsPlacedAndPreselectedByItsCallback) {
  std::string folder = fs::canonical(dir_.Path("")).string();
  fs::create_directories(folder + "/搜索 位置");
  BrowseState state;
  state.select = folder + "/搜索 位置";
  Person person;
  // The person sets no folder or name and only accepts, so the path returned can come only from
  // the callback's selection.
  person.accept = true;
  g_timeout_add(20, Act, &person);
  char name[520] = "";
  BROWSEINFOA info = BrowseInfo(&state, name, "请指定搜素位置：");
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info);
  ASSERT_NE(pidl, nullptr);
  char path[520] = "";
  EXPECT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_EQ(std::string(path), folder + "/搜索 位置");
  EXPECT_EQ(std::string(name), "搜索 位置");
  CoTaskMemFree(pidl);
  EXPECT_EQ(person.title, "请指定搜素位置：");
  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  EXPECT_GT(person.x, desktop.left);  // centred rather than at the corner
  EXPECT_GT(person.y, desktop.top);
}

// The screen as another program sees it, over a display connection of its own: a request still waiting in
// the chooser's connection is not seen here.
class WindowTree {
 public:
  // Connects to the server named by DISPLAY; on failure the pointer stays null, so Open has to be
  // checked before OnScreen is used.
  WindowTree() : display_(XOpenDisplay(nullptr)) {}
  ~WindowTree() {
    if (display_) XCloseDisplay(display_);
  }
  // A copy would close the same connection twice.
  WindowTree(const WindowTree&) = delete;
  WindowTree& operator=(const WindowTree&) = delete;
  bool Open() const { return display_ != nullptr; }

  // Whether a mapped window at the top of the tree is the window or holds it (a window manager's frame).
  bool OnScreen(Window window) {
    // Windows may go while the tree is walked; their errors are ignored.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool found = false;
    for (Window top : Children(DefaultRootWindow(display_))) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, top, &attributes) && attributes.map_state == IsViewable &&
          (top == window || Holds(top, window)))
        found = true;
    }
    // Waits until the server has answered everything sent, so late errors still meet the ignoring
    // handler. The handler belongs to the whole process, GTK's connection included, so the
    // previous one is put back straight after.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return found;
  }

 private:
  std::vector<Window> Children(Window parent) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    // A window that has gone makes the query fail and yields an empty list, which ends that branch
    // of the walk.
    if (XQueryTree(display_, parent, &root, &up, &children, &count) && children)
      out.assign(children, children + count);
    if (children) XFree(children);
    return out;
  }
  bool Holds(Window parent, Window window) {
    // Searches depth first. Whether the inner windows are mapped is not asked; the caller tests
    // only the one at the top.
    for (Window child : Children(parent))
      if (child == window || Holds(child, window)) return true;
    return false;
  }

  Display* display_;
};

TEST_F(GtkChooser, EveryKindIsOffTheScreenWhenItReturns) {
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) GTEST_SKIP() << "the chooser is not on X11";
  WindowTree tree;
  ASSERT_TRUE(tree.Open());
  std::string folder = fs::canonical(dir_.Path("")).string();
  std::ofstream(folder + "/图像.png") << "x";
  fs::create_directories(folder + "/专题");
  // Each kind as the viewer opens it; true when it returned a choice.
  struct Kind {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and get all they need as
    // arguments.
    bool (*run)(const std::string& folder, bool accept, Person* person);
  } kinds[] = {
      {"open",
       [](const std::string& folder, bool accept, Person* person) {
         // With no file selected, a cancelled round presses its button without waiting for a
         // choice to show.
         if (accept) person->select = folder + "/图像.png";
         char file[520] = "";
         OPENFILENAMEA ofn = Structure(kOpenFilters, file, sizeof(file));
         ofn.lpstrInitialDir = folder.c_str();
         return GetOpenFileNameA(&ofn) != FALSE;
       }},
      {"save",
       [](const std::string& folder, bool, Person* person) {
         person->folder = folder;
         person->name = "保存.png";
         char file[520] = "";
         OPENFILENAMEA ofn = Structure("PNG (*.PNG)\0*.png\0JPG (*.JPG)\0*.jpg\0", file, sizeof(file));
         return GetSaveFileNameA(&ofn) != FALSE;
       }},
      {"folder",
       [](const std::string& folder, bool, Person*) {
         BrowseState state;
         state.select = folder + "/专题";
         BROWSEINFOA info = BrowseInfo(&state, nullptr, "浏览");
         PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&info);
         // On a cancel the list is null, which CoTaskMemFree accepts.
         CoTaskMemFree(pidl);
         return pidl != nullptr;
       }},
  };
  // Even rounds cancel and odd ones accept, so each kind is closed five times either way, 30
  // dialogs in all. Repeating matters because a window manager removes its frame on its own time.
  for (int round = 0; round < 10; ++round) {
    const bool accept = round % 2 == 1;
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(testing::Message() << kind.name << ", round " << round << (accept ? ", accepted" : ", cancelled"));
      Person person;
      person.accept = accept;
      g_timeout_add(20, Act, &person);
      EXPECT_EQ(kind.run(folder, accept, &person), accept);
      // Stops here if Act never saw an X11 window; searching the screen for id 0 would prove
      // nothing.
      ASSERT_NE(person.window, 0u);
      // Nothing runs GTK's loop between the return and this look, so the call itself must have
      // taken the window away.
      EXPECT_FALSE(tree.OnScreen(person.window));
    }
  }
}

// The window procedure records its messages here, since it gets no pointer to the test.
std::vector<UINT> g_received;

LRESULT CALLBACK Viewer(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  g_received.push_back(msg);
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

TEST_F(GtkChooser, IsModalOverTheViewerWhichRepaintsAfterwards) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = Viewer;
  wc.hInstance = PlatformInstance();
  wc.lpszClassName = "MIRTHANE";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND viewer = CreateWindowExA(0, "MIRTHANE", "Zelmora", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                PlatformInstance(), nullptr);
  ASSERT_NE(viewer, nullptr);
  ShowWindow(viewer, SW_SHOW);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Showing the window brings messages of its own. They are handled and forgotten first, so a
  // WM_PAINT seen later comes from the time after the chooser opened.
  g_received.clear();

  Person person;
  g_timeout_add(20, Act, &person);
  char file[520] = "";
  OPENFILENAMEA ofn = Structure(kOpenFilters, file, sizeof(file));
  ofn.hwndOwner = viewer;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));

  SDL_SysWMinfo info;
  // SDL compares this version with its own and fails the call when it is not filled in.
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(reinterpret_cast<SDL_Window*>(viewer), &info));
  if (info.subsystem == SDL_SYSWM_X11) {
    // Act read this from the chooser's property on the server, so it shows what a window manager
    // would see.
    EXPECT_EQ(person.transient_for, (unsigned long)info.info.x11.window);
  }
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Closing the chooser invalidates its owner, which brings the WM_PAINT. The click Act injected
  // must be missing from the same record.
  EXPECT_NE(std::find(g_received.begin(), g_received.end(), UINT(WM_PAINT)), g_received.end());
  EXPECT_EQ(std::find(g_received.begin(), g_received.end(), UINT(WM_LBUTTONDOWN)), g_received.end());
  DestroyWindow(viewer);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  UnregisterClassA("MIRTHANE", PlatformInstance());
}

}  // namespace
