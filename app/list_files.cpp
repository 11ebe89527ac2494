// The list files of the library: reading, writing, the history rules and clearing the image history.
#include "app/list_files.h"

#include <cstdio>
#include <cstring>

#include "app/browser_globals.h"
#include "app/helpers.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "engine/texture_manager.h"
#include "platform/win32/file_open.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

constexpr int kLineSize = 1024;
constexpr size_t kMaxPathBytes = 519;
constexpr const char* kAlbumsFile = "albums.dat";

bool IsBlankAfterTab(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A path the platform can open and a name it can show: not empty (a NUL after the TAB leaves nothing), within the
// path limit and in the platform's code page.
bool IsUsableEntry(const char* name, const char* path) {
  return *path && std::strlen(path) <= kMaxPathBytes && IsValidUtf8(name) && IsValidUtf8(path);
}

FILE* OpenProgramFile(const char* name) {
  char path[520];
  if (!ProgramFilePath(name, path)) return nullptr;
  return PlatformOpenFile(path, "rb");
}

// One line of a list file. A line break inside a path cannot be written, and a TAB or line break inside a name
// would split its line when read back: such a name gets blanks, such an entry is left out.
void AppendEntryLine(std::string& text, const std::string& name, const std::string& path) {
  if (path.find_first_of("\r\n") != std::string::npos) return;
  for (char c : name) text += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
  text += '\t';
  text += path;
  text += "\r\n";
}

void WriteProgramFile(const char* name, const std::string& text) {
  char path[520];
  if (ProgramFilePath(name, path)) WriteWholeFile(path, text);
}

}  // namespace

void ReadListFile(const char* name, sEntryList* list) {
  if (!name || !list) return;
  FILE* file = OpenProgramFile(name);
  if (!file) return;
  char line[kLineSize];
  for (;;) {
    ReadTextLine(line, file, kLineSize);
    if (!line[0]) break;
    const char* path = "/";
    if (char* tab = std::strchr(line, '\t')) {
      *tab = '\0';
      path = tab + 1;
      while (IsBlankAfterTab(*path)) ++path;
    }
    if (IsUsableEntry(line, path)) list->push_back(sListEntry{line, path});
  }
  std::fclose(file);
}

void FreeList(sEntryList** list) {
  if (!list) return;
  delete *list;
  *list = nullptr;
}

void WriteListFile(const char* name, sEntryList** list) {
  if (!list || !*list) return;
  if (name) {
    std::string text;
    for (const sListEntry& entry : **list) AppendEntryLine(text, entry.name, entry.path);
    WriteProgramFile(name, text);
  }
  FreeList(list);
}

void ReadAlbumsFile() {
  if (!g_albums) return;
  FILE* file = OpenProgramFile(kAlbumsFile);
  if (!file) return;
  char line[kLineSize];
  for (;;) {
    ReadTextLine(line, file, kLineSize);
    if (!line[0]) break;
    char* tab = std::strchr(line, '\t');
    if (!tab) continue;
    *tab = '\0';
    sAlbum album;
    album.name = line;
    album.folder = tab + 1;  // blanks after the TAB belong to the folder
    if (album.folder.empty() || (album.folder.back() != '/' && album.folder.back() != '\\')) album.folder += '/';
    if (!IsUsableEntry(album.name.c_str(), album.folder.c_str())) continue;
    g_albums->push_back(std::move(album));
  }
  std::fclose(file);
}

void FreeAlbums() {
  delete g_albums;
  g_albums = nullptr;
}

void WriteAlbumsFile() {
  if (g_albums && g_albumsChanged) {
    std::string text;
    for (const sAlbum& album : *g_albums) AppendEntryLine(text, album.name, album.folder);
    WriteProgramFile(kAlbumsFile, text);
  }
  FreeAlbums();
}

void AddHistoryEntry(sEntryList* list, const char* name, const char* path) {
  if (!g_keepHistory || !list || !name || !path) return;
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (it->path == path) {
      sListEntry entry = std::move(*it);
      list->erase(it);
      list->push_back(std::move(entry));
      return;
    }
  }
  const char* dot = std::strrchr(name, '.');
  std::string shortName = dot ? std::string(name, size_t(dot - name)) : std::string(name);
  if (list->size() >= size_t(kHistoryLength)) list->erase(list->begin());
  list->push_back(sListEntry{shortName, path});
}

void RemoveHistoryEntry(const char* path) {
  if (!g_imageHistory || !path) return;
  for (auto it = g_imageHistory->begin(); it != g_imageHistory->end(); ++it) {
    if (it->path == path) {
      g_imageHistory->erase(it);
      return;
    }
  }
}

void ClearHistory() {
  if (!g_imageHistory || g_imageHistory->empty()) return;
  g_imageHistory->clear();
  if (cUiContainer* page = g_recentPage) {
    for (int id : {259, 260, 276}) {
      if (cUiButton* button = page->FindButton(id)) button->SetEnabled(false);
    }
    int cells = g_libRows * g_libCols;
    for (int i = 0; i < cells; ++i) {
      cUiButton* cell = page->FindButton(kBrowserCellId + i);
      if (!cell) continue;
      cell->SetText(nullptr);
      int picture = cell->overlay;
      cell->overlay = 0;
      if (picture && g_textureManager) g_textureManager->Release(picture);
      if (cell->IsVisible()) cell->SetVisible(false);
    }
  }
  g_pageCount = 0;
  g_pageIndex = 0;
  g_selectedIndex = 0;
}

void SetLibraryTextColour(cUiContainer* page) {
  if (!page) return;
  int cells = g_libRows * g_libCols;
  for (int i = 0; i < cells; ++i) {
    if (cUiButton* cell = page->FindButton(kBrowserCellId + i)) cell->textColor = g_textColour;
  }
}

void TabsToSpaces(char* text) {
  if (!text) return;
  for (; *text; ++text) {
    if (*text == '\t') *text = ' ';
  }
}
