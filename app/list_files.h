// The library's five lists and their files in the program's folder: the albums ("albums.dat"), the favourite
// images ("favorite.dat") and models ("xfavorite.dat"), and the recently opened images ("history.dat") and models
// ("xhistory.dat"). One entry per line, the name, a TAB and the path or folder, lines ending in CR LF.
#pragma once

#include <string>
#include <vector>

class cUiContainer;

struct sListEntry {
  std::string name;  // for the histories the file name without its extension
  std::string path;
};

struct sAlbum {
  std::string name;
  std::string folder;  // always ends with a separator
  int imageCount = 0;
  float size = 0.0f;  // KB
};

using sEntryList = std::vector<sListEntry>;
using sAlbumList = std::vector<sAlbum>;

extern sAlbumList* g_albums;
extern sEntryList* g_favourites;  // exists only while the library browser is open
extern sEntryList* g_modelFavourites;
extern sEntryList* g_imageHistory;
extern sEntryList* g_modelHistory;

constexpr int kHistoryLength = 25;
constexpr int kBrowserCellId = 0x10001;  // the first cell of a library page

// Appends the entries of the program folder's file; nothing for a null name or list or a file that cannot be read.
void ReadListFile(const char* name, sEntryList* list);
// Writes the list to the program folder's file, then frees it; a file that cannot be written is left as it was,
// and the list is freed all the same.
void WriteListFile(const char* name, sEntryList** list);
void FreeList(sEntryList** list);
// Appends the albums of "albums.dat" to g_albums.
void ReadAlbumsFile();
// Writes "albums.dat" when the albums changed, then frees them.
void WriteAlbumsFile();
void FreeAlbums();

// Records an opened file (when history is kept): an entry of the same path moves to the end under its old name;
// otherwise the name up to its last dot is appended, the oldest entry going once the list holds 25.
void AddHistoryEntry(sEntryList* list, const char* name, const char* path);
// Removes the first image-history entry of exactly that path.
void RemoveHistoryEntry(const char* path);
// Empties the image history and its page; the file keeps its lines until it is written at exit.
void ClearHistory();
// Each empties its list (nothing while it is empty). The albums and favourite images also empty their file at
// once and their page; the favourite models their file, combo box and model list; the model history its combo
// box, its file being written at exit.
void ClearAlbums();
void ClearFavourites();
void ClearModelFavourites();
void ClearModelHistory();
// Every cell of the page takes the text colour option.
void SetLibraryTextColour(cUiContainer* page);
void TabsToSpaces(char* text);
