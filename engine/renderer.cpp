// Vertex and index buffers that follow device loss and reset, and the draws forwarded to the device.
#include "engine/renderer.h"

#include "engine/graphics.h"
#include "engine/texture.h"

namespace {

// Keeps each buffer's creation parameters beside the buffer, so that a device reset can make it
// again. The two Create methods record the parameters and set a made flag once creation has
// succeeded. OnLostDevice drops the buffers but leaves the flags, and OnResetDevice uses them to
// decide what to rebuild through the same Make helpers. The contents are not restored, so the
// owner has to fill the buffers again. The graphics pointer must be set before Register or a
// creation.
template <typename T>
void ReleaseAndNull(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

// Both registrations are removed first, so the graphics object keeps no pointer to a dead
// receiver. It must therefore still exist at this point if the pointer is set.
cRenderer::~cRenderer() {
  if (graphics) {
    graphics->RemoveLostReceiver(this);
    graphics->RemoveResetReceiver(this);
  }
  ReleaseBuffers();
}

IDirect3DDevice9* cRenderer::Device() const { return graphics ? graphics->device : nullptr; }

bool cRenderer::Register() {
  if (graphics) {
    graphics->AddDeviceReceiver(this, true);
    graphics->AddDeviceReceiver(this, false);
  }
  return true;
}

// Overwrites the pointer without releasing it, so callers release the old buffer first. The made
// flag is left alone: after a failed reset it is still set, and the next reset tries again.
bool cRenderer::MakeVertexBuffer(UINT length, DWORD usage, DWORD fvf) {
  IDirect3DDevice9* device = Device();
  if (!device || FAILED(device->CreateVertexBuffer(length, usage, fvf, D3DPOOL_DEFAULT, &vertexBuffer, nullptr))) {
    vertexBuffer = nullptr;
    return false;
  }
  return vertexBuffer != nullptr;
}

bool cRenderer::MakeIndexBuffer(UINT length, DWORD usage, D3DFORMAT format) {
  IDirect3DDevice9* device = Device();
  if (!device || FAILED(device->CreateIndexBuffer(length, usage, format, D3DPOOL_DEFAULT, &indexBuffer, nullptr))) {
    indexBuffer = nullptr;
    return false;
  }
  return indexBuffer != nullptr;
}

// Without a graphics object the old buffer is kept; past that check it is gone even when the new
// creation fails.
bool cRenderer::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf) {
  if (!graphics) return false;
  ReleaseAndNull(vertexBuffer);
  vertexBufferMade = false;
  if (!MakeVertexBuffer(length, usage, fvf)) return false;
  vertexBufferLength = length;
  vertexBufferUsage = usage;
  vertexFormat = fvf;
  vertexBufferPool = D3DPOOL_DEFAULT;
  vertexBufferMade = true;
  return true;
}

bool cRenderer::CreateIndexBuffer(UINT length) {
  if (!graphics) return false;
  ReleaseAndNull(indexBuffer);
  indexBufferMade = false;
  constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
  if (!MakeIndexBuffer(length, kUsage, D3DFMT_INDEX32)) return false;
  indexBufferLength = length;
  indexBufferUsage = kUsage;
  indexFormat = D3DFMT_INDEX32;
  indexBufferPool = D3DPOOL_DEFAULT;
  indexBufferMade = true;
  return true;
}

void cRenderer::ReleaseBuffers() {
  ReleaseAndNull(vertexBuffer);
  ReleaseAndNull(indexBuffer);
  vertexBufferMade = false;
  indexBufferMade = false;
}

bool cRenderer::LockVertexBuffer(void** data) {
  if (!vertexBuffer || !data) return false;
  // Offset and size 0 lock the whole buffer; UnlockVertexBuffer must follow before it is drawn
  // from.
  return SUCCEEDED(vertexBuffer->Lock(0, 0, data, 0));
}

bool cRenderer::UnlockVertexBuffer() { return vertexBuffer && SUCCEEDED(vertexBuffer->Unlock()); }

bool cRenderer::SetTexture(cTexture* texture) { return graphics && graphics->SetTexture(texture); }

// Sets no stream source or vertex format; the caller binds both beforehand.
bool cRenderer::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  IDirect3DDevice9* device = Device();
  return device && SUCCEEDED(device->DrawPrimitive(type, startVertex, primitiveCount));
}

bool cRenderer::DrawIndexedUserPrimitives(const void* vertices, UINT vertexCount, UINT primitiveCount,
                                          const void* indices, D3DFORMAT format) {
  IDirect3DDevice9* device = Device();
  // The stride of 32 must match the size of SCENE::sVertex. Direct3D clears stream 0 and the index
  // binding after this call, so a following DrawPrimitive needs its stream bound again.
  return device && SUCCEEDED(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, primitiveCount,
                                                            indices, format, vertices, 32));
}

bool cRenderer::Supports32BitIndices() const { return Device() && graphics->caps.MaxVertexIndex > 0xFFFF; }

// Direct3D 9 refuses to reset a device while default-pool resources are still held.
bool cRenderer::OnLostDevice() {
  if (vertexBufferMade && vertexBufferPool == D3DPOOL_DEFAULT) ReleaseAndNull(vertexBuffer);
  if (indexBufferMade && indexBufferPool == D3DPOOL_DEFAULT) ReleaseAndNull(indexBuffer);
  return true;
}

bool cRenderer::OnResetDevice() {
  bool result = true;
  if (vertexBufferMade && vertexBufferPool == D3DPOOL_DEFAULT) {
    // A receiver may be told of a reset twice; the buffer of the first telling is replaced.
    ReleaseAndNull(vertexBuffer);
    if (!MakeVertexBuffer(vertexBufferLength, vertexBufferUsage, vertexFormat)) result = false;
  }
  if (indexBufferMade && indexBufferPool == D3DPOOL_DEFAULT) {
    ReleaseAndNull(indexBuffer);
    if (!MakeIndexBuffer(indexBufferLength, indexBufferUsage, indexFormat)) result = false;
  }
  return result;
}
