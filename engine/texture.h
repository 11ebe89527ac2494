// One Direct3D texture with its pixel size, format, sampler settings, source file, last use and, for GIF
// files, the decoder that supplies the later frames of an animation.
#pragma once

#include "engine/reference_counter.h"
#include "platform/d3d9.h"

class cGraphics;
struct sGifImage;
struct sIcoImage;
struct sPcxImage;
struct sTiffImage;
struct sWbmpImage;

constexpr int kMaxTextureName = 520;

class cTexture : public cReferenceCounter {
 public:
  cTexture();
  ~cTexture() override;

  // Picks the reader by the file's extension; the format and flag matter only on the D3DX path.
  bool LoadFromFile(cGraphics* graphics, const char* path, D3DFORMAT format, bool powerOfTwo);
  bool LoadWithD3DX(cGraphics* graphics, const char* path, D3DFORMAT format, bool powerOfTwo);
  bool LoadGif(cGraphics* graphics, const char* path);
  bool LoadIco(cGraphics* graphics, const char* path);
  bool LoadPcx(cGraphics* graphics, const char* path);
  bool LoadTiff(cGraphics* graphics, const char* path);
  bool LoadWbmp(cGraphics* graphics, const char* path);
  bool CreateRenderTarget(cGraphics* graphics, UINT width, UINT height, D3DPOOL pool);

  void SetFileName(const char* name);
  bool Lock(DWORD flags, void** bits, int* pitch);
  bool Unlock();
  bool Draw(const RECT* destination, const RECT* source, D3DCOLOR colour);

  // Releases the device texture, the GIF decoder and the name; keeps the sampler settings.
  void Empty();

  IDirect3DTexture9* deviceTexture = nullptr;
  cGraphics* graphics = nullptr;
  sGifImage* gifImage = nullptr;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int handle = 0;
  UINT width = 0;
  UINT height = 0;
  // D3DTEXTUREADDRESS and D3DTEXTUREFILTERTYPE values; holders may store any number, unknown ones bind as
  // wrap and no filter.
  DWORD addressU = D3DTADDRESS_WRAP;
  DWORD addressV = D3DTADDRESS_WRAP;
  DWORD minFilter = D3DTEXF_LINEAR;
  DWORD magFilter = D3DTEXF_LINEAR;
  D3DCOLOR borderColor = 0;
  DWORD lastUseTime = 0;
  char* fileName = nullptr;

 private:
  // Creates the managed A8R8G8B8 (else X8R8G8B8) texture of an upload and locks it.
  bool CreateUploadTexture(UINT w, UINT h, BYTE** bits, int* pitch);
  // Reads a decoded record, writes its pixels into a new texture and deletes the record unless the texture
  // keeps it (GIF). On any failure the record goes and the texture stays empty.
  template <typename Record, typename Read, typename Write>
  bool Upload(cGraphics* target, const char* path, Read read, void (*drop)(Record*), Write write);
};

// Delete a reader's record with all its buffers.
void DeleteGifImage(sGifImage* image);
void DeleteIcoImage(sIcoImage* image);
void DeletePcxImage(sPcxImage* image);
void DeleteTiffImage(sTiffImage* image);
void DeleteWbmpImage(sWbmpImage* image);

// Steps the GIF animation of the image on show; called once per drawn frame by the image viewer.
void AdvanceGifAnimation();

// The image on show, owned by the application.
extern cTexture* g_currentImage;
