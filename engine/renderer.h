// At most one default-pool vertex buffer and one index buffer, released on device loss and made again, empty
// and with the same parameters, on reset; with a few draw calls forwarded to the device.
#pragma once

#include "engine/event_receiver.h"
#include "platform/d3d9.h"

class cGraphics;
class cTexture;

class cRenderer : public cEventReceiver {
 public:
  // Receiver kind 0 and order 1, no graphics object, no buffers.
  cRenderer() = default;
  ~cRenderer() override;
  cRenderer(const cRenderer&) = delete;
  cRenderer& operator=(const cRenderer&) = delete;

  bool OnLostDevice() override;
  bool OnResetDevice() override;

  bool Register();
  bool CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf);
  // 32-bit indices, length in bytes.
  bool CreateIndexBuffer(UINT length);
  void ReleaseBuffers();
  bool LockVertexBuffer(void** data);
  bool UnlockVertexBuffer();
  bool SetTexture(cTexture* texture);
  bool DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
  // Triangle lists of 32-byte model vertices.
  bool DrawIndexedUserPrimitives(const void* vertices, UINT vertexCount, UINT primitiveCount, const void* indices,
                                 D3DFORMAT indexFormat);
  bool Supports32BitIndices() const;

  DWORD vertexFormat = 0;
  UINT vertexBufferLength = 0;
  DWORD vertexBufferUsage = 0;
  D3DPOOL vertexBufferPool = D3DPOOL_DEFAULT;
  UINT indexBufferLength = 0;
  DWORD indexBufferUsage = 0;
  D3DPOOL indexBufferPool = D3DPOOL_DEFAULT;
  D3DFORMAT indexFormat = D3DFMT_INDEX32;
  // Set from a successful creation until ReleaseBuffers or the next creation; a device loss keeps them.
  bool vertexBufferMade = false;
  bool indexBufferMade = false;
  cGraphics* graphics = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;

 private:
  IDirect3DDevice9* Device() const;
  bool MakeVertexBuffer(UINT length, DWORD usage, DWORD fvf);
  bool MakeIndexBuffer(UINT length, DWORD usage, D3DFORMAT format);
};
