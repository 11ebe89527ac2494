// Textures: emptying, the choice of reader by extension, D3DX loads, render targets, locking and drawing.
#include "engine/texture.h"

#include <cstring>
#include <string>

#include "engine/graphics.h"
#include "platform/d3dx9.h"

// Gives a cTexture its contents and lets callers lock and draw them. LoadFromFile, LoadWithD3DX
// and CreateRenderTarget call Empty first, so a failure leaves no old image behind. LoadFromFile
// picks a reader and records the name once that reader succeeds; LoadWithD3DX and
// CreateRenderTarget leave the name to the caller. Lock, Unlock and Draw work on whatever the last
// load left and return false when there is no device texture.
cTexture::cTexture() = default;

cTexture::~cTexture() { Empty(); }

// Pointers are set to null, so a second call does no harm; LoadFromFile relies on that when
// LoadWithD3DX empties again. format keeps its old value, so test deviceTexture to learn whether
// an image is loaded. handle goes to 0 too, so an owner must set it after a load.
void cTexture::Empty() {
  if (deviceTexture) {
    deviceTexture->Release();
    deviceTexture = nullptr;
  }
  DeleteGifImage(gifImage);
  gifImage = nullptr;
  delete[] fileName;
  fileName = nullptr;
  graphics = nullptr;
  handle = 0;
  width = 0;
  height = 0;
  lastUseTime = 0;
}

bool cTexture::LoadFromFile(cGraphics* target, const char* requestedPath, D3DFORMAT requestedFormat,
                            bool powerOfTwo) {
  // The path may be this texture's own file name, which emptying deletes.
  const std::string source = requestedPath ? requestedPath : "";
  const char* path = source.c_str();
  Empty();
  if (!requestedPath || !*path) return false;
  // The last dot counts even in a folder name: "folder.d/x" gives "d/x", which falls through to
  // D3DX.
  const char* dot = std::strrchr(path, '.');
  if (!dot) return false;
  // Room for nine characters and a zero. Longer extensions are cut, which cannot produce a false
  // match because the longest name compared below has four.
  char extension[10] = {};
  for (int i = 0; i < 9 && dot[1 + i]; ++i) {
    const char c = dot[1 + i];
    extension[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  bool loaded;
  if (!std::strcmp(extension, "gif")) {
    loaded = LoadGif(target, path);
  } else if (!std::strcmp(extension, "ico") || !std::strcmp(extension, "cur")) {
    loaded = LoadIco(target, path);
  } else if (!std::strcmp(extension, "pcx")) {
    loaded = LoadPcx(target, path);
  } else if (!std::strcmp(extension, "tif") || !std::strcmp(extension, "tiff")) {
    loaded = LoadTiff(target, path);
  } else if (!std::strcmp(extension, "wbmp")) {
    loaded = LoadWbmp(target, path);
  } else {
    loaded = LoadWithD3DX(target, path, requestedFormat, powerOfTwo);
  }
  if (loaded) SetFileName(path);
  return loaded;
}

bool cTexture::LoadWithD3DX(cGraphics* target, const char* requestedPath, D3DFORMAT requestedFormat,
                            bool powerOfTwo) {
  const std::string source = requestedPath ? requestedPath : "";
  const char* path = source.c_str();
  Empty();
  if (!target || !requestedPath || !target->device) return false;
  graphics = target;
  // D3DX_DEFAULT rounds the sides up to powers of two; D3DX_DEFAULT_NONPOW2 keeps the file's own.
  const UINT size = powerOfTwo ? D3DX_DEFAULT : D3DX_DEFAULT_NONPOW2;
  D3DXIMAGE_INFO info{};
  auto load = [&](D3DFORMAT f) {
    return D3DXCreateTextureFromFileExA(target->device, path, size, size, 1, 0, f, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                        D3DX_DEFAULT, 0, &info, nullptr, &deviceTexture);
  };
  HRESULT hr = load(requestedFormat);
  // The second try lets D3DX take the format from the file. If that was already the request, it
  // would only repeat the same call.
  if (FAILED(hr) && requestedFormat != D3DFMT_UNKNOWN) hr = load(D3DFMT_UNKNOWN);
  if (FAILED(hr) || !deviceTexture) {
    deviceTexture = nullptr;
    graphics = nullptr;
    return false;
  }
  width = info.Width;
  height = info.Height;
  format = info.Format;
  lastUseTime = timeGetTime();
  return true;
}

bool cTexture::CreateRenderTarget(cGraphics* target, UINT targetWidth, UINT targetHeight, D3DPOOL pool) {
  Empty();
  if (!target || !target->device) return false;
  if (FAILED(target->device->CreateTexture(targetWidth, targetHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           pool, &deviceTexture, nullptr)) ||
      !deviceTexture) {
    deviceTexture = nullptr;
    return false;
  }
  D3DSURFACE_DESC desc{};
  if (FAILED(deviceTexture->GetLevelDesc(0, &desc))) {
    deviceTexture->Release();
    deviceTexture = nullptr;
    return false;
  }
  width = desc.Width;
  height = desc.Height;
  format = desc.Format;
  graphics = target;
  lastUseTime = timeGetTime();
  return true;
}

void cTexture::SetFileName(const char* name) {
  char* copy = nullptr;
  if (name) {
    // strnlen stops at the limit, so a name of 600 characters takes 521 bytes with its zero.
    const size_t length = strnlen(name, kMaxTextureName);
    copy = new char[length + 1];
    std::memcpy(copy, name, length);
    copy[length] = '\0';
  }
  delete[] fileName;  // only now: the name may be the old one
  fileName = copy;
}

// Locks the whole of level 0; a successful call needs an Unlock before the texture is drawn.
bool cTexture::Lock(DWORD flags, void** bits, int* pitch) {
  if (!deviceTexture) return false;
  D3DLOCKED_RECT locked{};
  if (FAILED(deviceTexture->LockRect(0, &locked, nullptr, flags))) return false;
  if (bits) *bits = locked.pBits;
  if (pitch) *pitch = locked.Pitch;
  return true;
}

bool cTexture::Unlock() {
  if (!deviceTexture) return false;
  return SUCCEEDED(deviceTexture->UnlockRect(0));
}

// True means that the call was passed on to graphics, not that anything was drawn.
bool cTexture::Draw(const RECT* destination, const RECT* source, D3DCOLOR colour) {
  if (!deviceTexture || !destination || !graphics) return false;
  if (source) {
    graphics->DrawTextureRegionInRect(this, *source, *destination, colour);
  } else {
    graphics->DrawTextureInRect(this, *destination, colour);
  }
  return true;
}
