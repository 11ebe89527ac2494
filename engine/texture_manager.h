// The owner of the system's textures: shared by name, handed out as handles from 2000 up, reference counted,
// and purged once nobody holds them and they have stayed unused for a while.
#pragma once

#include <map>
#include <string>

#include "platform/d3d9.h"

class cGraphics;
class cTexture;

constexpr int kFirstTextureHandle = 2000;
// A texture nobody holds survives purges until it has been unused this long.
constexpr DWORD kTextureIdleLimit = 5000;

class cTextureManager {
 public:
  cTextureManager() = default;
  virtual ~cTextureManager();
  cTextureManager(const cTextureManager&) = delete;
  cTextureManager& operator=(const cTextureManager&) = delete;

  int LoadTexture(cGraphics* graphics, const char* path, D3DFORMAT format, bool powerOfTwo);
  // On the application's graphics object, in the default pool.
  int CreateRenderTarget(const char* name, UINT width, UINT height);
  cTexture* GetTexture(int handle);
  int AddRef(int handle);
  void Release(int handle);
  void DeleteTexture(int handle);
  void Clear();
  void Purge();
  int FindByName(const char* name);
  int NewHandle();
  void ReleaseDefaultPool();

  int nextHandle = kFirstTextureHandle;
  DWORD purgeInterval = 10000;  // ms; the viewer sets it from the "cachetime" option
  DWORD lastPurgeTime = 0;
  std::map<int, cTexture*> handleMap;     // owns the textures
  std::map<std::string, cTexture*> nameMap;

 private:
  // Removes the texture from both maps and deletes it; returns the position after it in the handle map.
  std::map<int, cTexture*>::iterator Erase(std::map<int, cTexture*>::iterator it);
  template <typename Load>
  int AddNew(const char* name, Load load);
};

// The application's one texture manager.
extern cTextureManager* g_textureManager;
