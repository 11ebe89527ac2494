// Screenshots: the back buffer as it stands, written to an image file before the frame is presented.
#include "engine/graphics.h"

bool cGraphics::SaveScreenshot(const char* file, D3DXIMAGE_FILEFORMAT format) {
  if (!device || !file) return false;
  IDirect3DSurface9* backBuffer = nullptr;
  if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer) return false;
  const HRESULT hr = D3DXSaveSurfaceToFileA(file, format, backBuffer, nullptr, nullptr);
  backBuffer->Release();
  return SUCCEEDED(hr);
}
