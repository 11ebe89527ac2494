// The image list of the open image document: the files of a folder, an album, the favourite images or the image
// history, a current position, and a sliding window of loaded textures around it.
#pragma once

#include <cstddef>
#include <vector>

class cGraphics;
class cTextureManager;

struct sImageEntry {
  int textureHandle = 0;  // 0 = not loaded
  char* path = nullptr;   // owned copy of the full path
};

// Positions are indices into entries; End() (the entry count) is the end position. While nothing is loaded all
// three window positions equal End(), also after entries are added.
class cImageManager {
 public:
  using Position = std::size_t;

  cImageManager() = default;
  virtual ~cImageManager();
  cImageManager(const cImageManager&) = delete;
  cImageManager& operator=(const cImageManager&) = delete;

  bool AddFile(const char* path);
  void Clear();
  bool LoadWindowAt(Position position);
  bool Select(const char* path, bool byName);
  void ReleaseWindow();
  int RemoveCurrent();  // +1 the next entry became current, -1 the previous one, 0 none
  bool Previous();
  bool Next();
  Position WindowFirst() const;
  Position WindowLast() const;
  Position Current() const;
  Position Begin() const { return 0; }
  Position End() const { return entries.size(); }

  cGraphics* graphics = nullptr;
  cTextureManager* textureManager = nullptr;
  unsigned int windowSize = 5;
  Position firstLoaded = 0;
  Position current = 0;
  Position lastLoaded = 0;
  std::vector<sImageEntry> entries;

 private:
  void LoadWindowAround(Position position);
  void LoadEntry(Position position);
  void ReleaseEntry(Position position);
  void DropLeavingEntry(Position position);
  void SetNothingLoaded();
};
