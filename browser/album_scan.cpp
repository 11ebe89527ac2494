// Album folders: counting their images and finding the first picture that loads, for a cell or a cube face,
// and the per-frame loader that fills the cells of a freshly turned page one cell per frame.
#include "browser/album_scan.h"

#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/helpers.h"
#include "app/image_cube.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

constexpr size_t kPathBytes = 520;

// Walks the supported images of the album's folder in listing order. `visit` gets the full path and the file's
// size (the low 32 bits) and returns false to stop the walk. False when the folder cannot be listed.
template <typename Visit>
bool WalkAlbumImages(const sAlbum& album, Visit visit) {
  const std::string& folder = album.folder;
  if (folder.size() + 3 >= kPathBytes) return false;
  const std::string pattern = folder + "*.*";
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  std::string path;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (folder.size() + std::strlen(found.cFileName) >= kPathBytes) continue;
    path.assign(folder).append(found.cFileName);
    if (!IsImageFile(path.c_str())) continue;
    if (!visit(path.c_str(), found.nFileSizeLow)) break;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return true;
}

cUiButton* AlbumCell(int cellIndex) {
  if (!g_albumPage) return nullptr;
  cUiWindow* widget = g_albumPage->FindAnyChild(kBrowserCellId + cellIndex);
  return widget && widget->type == kUiTypeButton ? static_cast<cUiButton*>(widget) : nullptr;
}

// The first image of the walk that loads, into the face's next slot.
void StoreInFace(sCubeFace* face, int handle) {
  if (!face || face->loaded < 0 || face->loaded >= kCubeMaxCells) {
    if (handle && g_textureManager) g_textureManager->Release(handle);
    return;
  }
  int& slot = face->textures[face->loaded];
  if (slot && slot != handle && g_textureManager) g_textureManager->Release(slot);
  slot = handle;
}

// The per-frame loader's step for the page; fill(cell, display index) fills an existing cell.
void LoadNextCell(cUiContainer* page, int pageKind) {
  if (g_nextThumbnail >= g_itemsPerPage || g_itemsPerPage <= 0) {
    g_thumbnailsLoading = false;
    return;
  }
  if (!FindCell(page, g_nextThumbnail)) {
    ++g_nextThumbnail;
    return;
  }
  const int display = (g_selectedIndex - g_selectedIndex % g_itemsPerPage) + g_nextThumbnail;
  FillCell(pageKind, g_nextThumbnail, display);
  ++g_nextThumbnail;
}

}  // namespace

void ScanAlbumFolder(sAlbum* album, int cellIndex, bool loadPicture) {
  if (!album) return;
  bool wanted = loadPicture;
  WalkAlbumImages(*album, [&](const char* path, DWORD size) {
    album->size += float(size) / 1024.0f;
    album->imageCount += 1;
    if (wanted) {
      cUiButton* cell = AlbumCell(cellIndex);
      if (!cell) {
        wanted = false;
      } else {
        SetCellPicture(cell, LoadPicture(path));
        if (cell->overlay) wanted = false;
      }
    }
    return true;  // the whole folder is counted
  });
  if (wanted && album->imageCount == 0) SetCellPicture(AlbumCell(cellIndex), 0);
}

void LoadAlbumThumbnail(sAlbum* album, int cellIndex) {
  if (!album) return;
  WalkAlbumImages(*album, [&](const char* path, DWORD) {
    cUiButton* cell = AlbumCell(cellIndex);
    if (!cell) return false;
    SetCellPicture(cell, LoadPicture(path));
    return cell->overlay == 0;
  });
}

void ScanAlbumForCube(sAlbum* album, sCubeFace* face) {
  if (!album) return;
  bool wanted = face != nullptr;
  WalkAlbumImages(*album, [&](const char* path, DWORD size) {
    album->size += float(size) / 1024.0f;
    album->imageCount += 1;
    if (wanted) {
      const int handle = LoadPicture(path);
      StoreInFace(face, handle);
      if (handle) wanted = false;
    }
    return true;
  });
}

void LoadAlbumThumbnailForCube(sAlbum* album, sCubeFace* face) {
  if (!album || !face) return;
  WalkAlbumImages(*album, [&](const char* path, DWORD) {
    const int handle = LoadPicture(path);
    StoreInFace(face, handle);
    return handle == 0;
  });
}

std::string FirstAlbumImage(const sAlbum& album) {
  std::string found;
  WalkAlbumImages(album, [&](const char* path, DWORD) {
    found = path;
    return false;
  });
  return found;
}

void LoadNextAlbumThumbnail() { LoadNextCell(g_albumPage, kBrowserPageAlbums); }
void LoadNextFavouriteThumbnail() { LoadNextCell(g_favouritePage, kBrowserPageFavourites); }
void LoadNextRecentThumbnail() { LoadNextCell(g_recentPage, kBrowserPageRecent); }
