// The dynamic-buffer read-back of the scene-model tests.
#include "models/scene/tests/device_model_fixture.h"

#include <cstring>

// Copies the dynamic buffer out under a read-only lock of its whole range; a null buffer or failed
// lock gives an empty vector.
std::vector<SCENE::sVertex> BufferVertices(const cRenderer& renderer) {
  std::vector<SCENE::sVertex> out;
  IDirect3DVertexBuffer9* buffer = renderer.vertexBuffer;
  void* data = nullptr;
  if (!buffer || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) return out;
  // The length is in bytes; division drops any partial vertex at the end.
  out.resize(renderer.vertexBufferLength / sizeof(SCENE::sVertex));
  std::memcpy(out.data(), data, out.size() * sizeof(SCENE::sVertex));
  buffer->Unlock();
  return out;
}
