// Texture sharing by name and handle, reference counts and the idle purge.
#include "engine/texture_manager.h"

#include "engine/graphics.h"
#include "engine/texture.h"

// Shares textures between callers by name and by integer handle, 0 meaning none. handleMap owns
// the textures and nameMap only points at them, so removal goes through Erase, or Clear for the
// whole set, to keep both in step. Asking for a name already held raises its count instead of
// loading. Release only lowers the count; the texture goes later, in Purge, once its count is zero
// or less and it has been idle long enough.
cTextureManager::~cTextureManager() { Clear(); }

std::map<int, cTexture*>::iterator cTextureManager::Erase(std::map<int, cTexture*>::iterator it) {
  cTexture* texture = it->second;
  // The texture owns the name, so its entry has to be looked up before the delete.
  if (texture->fileName) {
    auto named = nameMap.find(texture->fileName);
    if (named != nameMap.end() && named->second == texture) nameMap.erase(named);
  }
  delete texture;
  return handleMap.erase(it);
}

// A new texture under a new handle, entered in both maps when its load succeeds; a failed load leaves the handle
// taken and unused.
template <typename Load>
int cTextureManager::AddNew(const char* name, Load load) {
  const int handle = NewHandle();
  cTexture* texture = new cTexture;
  if (!load(texture)) {
    delete texture;
    return 0;
  }
  texture->SetFileName(name);
  // Set after the load, because loading empties the texture and zeroes its handle.
  texture->handle = handle;
  handleMap[handle] = texture;
  nameMap[name] = texture;
  return handle;
}

int cTextureManager::LoadTexture(cGraphics* graphics, const char* path, D3DFORMAT format, bool powerOfTwo) {
  if (!path || !*path) return 0;
  // A hit returns the texture as it was first made; the format and flag given now play no part.
  if (const int found = FindByName(path)) return found;
  return AddNew(path, [&](cTexture* t) { return t->LoadFromFile(graphics, path, format, powerOfTwo); });
}

int cTextureManager::CreateRenderTarget(const char* name, UINT width, UINT height) {
  if (!name || !*name) return 0;
  if (const int found = FindByName(name)) return found;
  return AddNew(name, [&](cTexture* t) { return t->CreateRenderTarget(g_graphics, width, height, D3DPOOL_DEFAULT); });
}

cTexture* cTextureManager::GetTexture(int handle) {
  if (handle == 0) return nullptr;
  auto it = handleMap.find(handle);
  if (it == handleMap.end()) return nullptr;
  it->second->lastUseTime = timeGetTime();
  return it->second;
}

int cTextureManager::AddRef(int handle) {
  if (handle == 0) return 0;
  auto it = handleMap.find(handle);
  if (it != handleMap.end()) it->second->ChangeCount(1);
  return handle;
}

void cTextureManager::Release(int handle) {
  if (handle == 0) return;
  auto it = handleMap.find(handle);
  if (it != handleMap.end()) it->second->ChangeCount(-1);
}

// Ignores the reference count, so pointers from GetTexture to this texture are dead afterwards.
void cTextureManager::DeleteTexture(int handle) {
  if (handle == 0) return;
  auto it = handleMap.find(handle);
  if (it != handleMap.end()) Erase(it);
}

void cTextureManager::Clear() {
  for (auto& entry : handleMap) delete entry.second;
  nameMap.clear();
  handleMap.clear();
}

void cTextureManager::Purge() {
  const DWORD now = timeGetTime();
  // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10 is
  // 32 ms.
  if (now - lastPurgeTime <= purgeInterval) return;
  for (auto it = handleMap.begin(); it != handleMap.end();) {
    cTexture* texture = it->second;
    if (texture->referenceCount <= 0 && now - texture->lastUseTime > kTextureIdleLimit) {
      it = Erase(it);
    } else {
      ++it;
    }
  }
  lastPurgeTime = now;
}

int cTextureManager::FindByName(const char* name) {
  if (!name) return 0;
  auto it = nameMap.find(name);
  if (it == nameMap.end()) return 0;
  cTexture* texture = it->second;
  texture->ChangeCount(1);
  texture->lastUseTime = timeGetTime();
  return texture->handle;
}

int cTextureManager::NewHandle() {
  // Handles in use are skipped, and INT32_MAX steps to 0 so that the addition cannot overflow. 0
  // is not handed out but sends the search back to kFirstTextureHandle.
  for (;;) {
    while (handleMap.count(nextHandle)) nextHandle = nextHandle == INT32_MAX ? 0 : nextHandle + 1;
    if (nextHandle != 0 && nextHandle > 0) break;
    nextHandle = kFirstTextureHandle;
  }
  const int result = nextHandle;
  nextHandle = result == INT32_MAX ? 0 : result + 1;
  return result;
}

// Direct3D 9 needs default-pool resources released before a device reset, while managed ones
// survive it. The textures found here are deleted whatever their reference count.
void cTextureManager::ReleaseDefaultPool() {
  for (auto it = handleMap.begin(); it != handleMap.end();) {
    IDirect3DTexture9* deviceTexture = it->second->deviceTexture;
    D3DSURFACE_DESC desc{};
    if (deviceTexture && SUCCEEDED(deviceTexture->GetLevelDesc(0, &desc)) && desc.Pool == D3DPOOL_DEFAULT) {
      it = Erase(it);
    } else {
      ++it;
    }
  }
}
