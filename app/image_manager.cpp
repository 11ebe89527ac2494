// The image list of the open image document and its sliding window of loaded textures.
#include "app/image_manager.h"

#include <cstring>
#include <new>

#include "engine/texture.h"
#include "engine/texture_manager.h"

namespace {

constexpr D3DFORMAT kImageFormat = D3DFMT_A8R8G8B8;

// The bare file name: the text after the last separator, or null when the path has none.
const char* FileNameOf(const char* path) {
  const char* name = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

}  // namespace

cImageManager::~cImageManager() { Clear(); }

bool cImageManager::AddFile(const char* path) {
  if (!path) return false;
  size_t length = std::strlen(path);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return false;
  std::memcpy(copy, path, length + 1);
  bool nothingLoaded = lastLoaded == End();
  try {
    entries.push_back(sImageEntry{0, copy});
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return false;
  }
  if (nothingLoaded) SetNothingLoaded();  // the end moved with the new entry
  return true;
}

void cImageManager::Clear() {
  for (sImageEntry& entry : entries) {
    if (textureManager) textureManager->Release(entry.textureHandle);
    delete[] entry.path;
  }
  entries.clear();
  SetNothingLoaded();
  windowSize = 5;
}

void cImageManager::SetNothingLoaded() { firstLoaded = current = lastLoaded = End(); }

void cImageManager::LoadEntry(Position position) {
  sImageEntry& entry = entries[position];
  entry.textureHandle = textureManager ? textureManager->LoadTexture(graphics, entry.path, kImageFormat, false) : 0;
}

// The handle is cleared with its reference, so that a later release of the whole list cannot drop a
// reference that the entry no longer holds.
void cImageManager::ReleaseEntry(Position position) {
  sImageEntry& entry = entries[position];
  if (entry.textureHandle && textureManager) textureManager->Release(entry.textureHandle);
  entry.textureHandle = 0;
}

// The entry a step pushes out of the window: released, and its texture deleted at once when nobody else holds
// it. Left to the manager's idle purge, every picture stepped past would stay in memory for the whole cache
// time, and holding the next key through a folder of large photos would fill the memory.
void cImageManager::DropLeavingEntry(Position position) {
  sImageEntry& entry = entries[position];
  if (entry.textureHandle && textureManager) {
    textureManager->Release(entry.textureHandle);
    cTexture* texture = textureManager->GetTexture(entry.textureHandle);
    if (texture && texture->referenceCount <= 0) textureManager->DeleteTexture(entry.textureHandle);
  }
  entry.textureHandle = 0;
}

void cImageManager::LoadWindowAround(Position position) {
  Position half = windowSize / 2;
  firstLoaded = lastLoaded = current = position;
  for (Position steps = 0;; ++steps) {
    LoadEntry(firstLoaded);
    if (firstLoaded == Begin() || steps == half) break;
    --firstLoaded;
  }
  for (Position steps = 0; lastLoaded + 1 < End() && steps < half; ++steps) {
    ++lastLoaded;
    LoadEntry(lastLoaded);
  }
}

bool cImageManager::LoadWindowAt(Position position) {
  if (position >= End()) {
    SetNothingLoaded();
    return false;
  }
  LoadWindowAround(position);
  return true;
}

bool cImageManager::Select(const char* path, bool byName) {
  if (!graphics || !path) return false;
  const char* wanted = path;
  if (byName) {
    wanted = FileNameOf(path);
    if (!wanted) return false;
  }
  size_t length = std::strlen(wanted);
  for (Position i = Begin(); i < End(); ++i) {
    const char* candidate = entries[i].path;
    if (byName) {
      candidate = FileNameOf(candidate);
      if (!candidate) continue;
    }
    if (std::strlen(candidate) == length && std::memcmp(candidate, wanted, length) == 0) {
      LoadWindowAround(i);
      return true;
    }
  }
  SetNothingLoaded();
  return false;
}

void cImageManager::ReleaseWindow() {
  if (lastLoaded < End())
    for (Position i = firstLoaded; i <= lastLoaded && i < End(); ++i) ReleaseEntry(i);
  SetNothingLoaded();
}

int cImageManager::RemoveCurrent() {
  if (lastLoaded >= End()) return 0;
  Position last = End() - 1;
  int direction = 0;
  if (lastLoaded != last)
    direction = 1;
  else if (firstLoaded != Begin())
    direction = -1;
  else if (current != lastLoaded)
    direction = 1;
  else if (current != firstLoaded)
    direction = -1;
  const char* neighbour = direction ? entries[current + direction].path : nullptr;

  Position removed = current;
  int removedHandle = entries[removed].textureHandle;
  for (Position i = firstLoaded; i <= lastLoaded; ++i) ReleaseEntry(i);
  if (removedHandle && textureManager) textureManager->DeleteTexture(removedHandle);
  // The neighbour's path lives in its own entry, which stays, so it can be searched for after the removal.
  delete[] entries[removed].path;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(removed));
  SetNothingLoaded();
  if (neighbour) Select(neighbour, false);
  return direction;
}

bool cImageManager::Previous() {
  if (!graphics || lastLoaded >= End()) return false;
  Position half = windowSize / 2;
  if (firstLoaded == Begin()) {
    if (current == firstLoaded) return true;  // the start is reached
  } else {
    --firstLoaded;
    LoadEntry(firstLoaded);
  }
  if (lastLoaded - current >= half) {
    DropLeavingEntry(lastLoaded);
    --lastLoaded;
  }
  --current;
  return true;
}

bool cImageManager::Next() {
  if (!graphics || lastLoaded >= End()) return false;
  Position half = windowSize / 2;
  Position last = End() - 1;
  if (lastLoaded == last) {
    if (current == lastLoaded) return true;  // the end is reached
  } else {
    ++lastLoaded;
    LoadEntry(lastLoaded);
  }
  if (current - firstLoaded >= half) {
    DropLeavingEntry(firstLoaded);
    ++firstLoaded;
  }
  ++current;
  return true;
}

cImageManager::Position cImageManager::WindowFirst() const { return entries.empty() ? End() : firstLoaded; }
cImageManager::Position cImageManager::WindowLast() const { return entries.empty() ? End() : lastLoaded; }
cImageManager::Position cImageManager::Current() const { return entries.empty() ? End() : current; }
