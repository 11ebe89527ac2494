// Vertex and index buffers: a CPU copy written through Lock and uploaded to a pooled GL buffer on Unlock.
#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// Equals 1,073,741,824 bytes. Both Create functions check it before the CPU copy is allocated, so
// an oversized request fails as an invalid call, not as out of memory.
constexpr UINT kMaxBufferBytes = 1u << 30;

}  // namespace

// The CPU copy is allocated first, so running out of memory returns before a GL name is taken.
// TakeBuffer also makes the context current for the GL calls after it.
HRESULT BufferStore::InitStore(Device* device, UINT length) {
  try {
    bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  gl_buffer_ = device->TakeBuffer();
  glBindBuffer(GL_COPY_WRITE_BUFFER, gl_buffer_);
  // A pooled name may still carry its previous owner's storage, so it is given fresh storage of
  // this length here.
  glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(length), nullptr, GL_DYNAMIC_DRAW);
  return D3D_OK;
}

HRESULT BufferStore::LockRange(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 40
  // accepts size 60 and refuses 61. Size 0 skips the range test, and a second Lock before Unlock
  // fails.
  if (locked_ || offset > bytes_.size() || (size != 0 && size > bytes_.size() - offset)) return D3DERR_INVALIDCALL;
  locked_ = true;
  read_only_ = flags & D3DLOCK_READONLY;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStore::UnlockRange(Device* device) {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // The lock is already cleared by now, so a read-only lock or an orphaned buffer ends
  // successfully without an upload.
  if (read_only_ || !device || !gl_buffer_) return D3D_OK;
  // The whole copy is re-sent: buffers here are written whole, and orphaning keeps the GPU from stalling.
  device->MakeCurrent();
  glBindBuffer(GL_COPY_WRITE_BUFFER, gl_buffer_);
  glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes_.size()), bytes_.data(), GL_DYNAMIC_DRAW);
  return D3D_OK;
}

HRESULT VertexBuffer::Create(Device* device, UINT length, DWORD usage, DWORD, D3DPOOL pool, VertexBuffer** out) {
  if (length == 0 || length > kMaxBufferBytes || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (usage & ~DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS | D3DUSAGE_SOFTWAREPROCESSING |
                     D3DUSAGE_DONOTCLIP))
    return D3DERR_INVALIDCALL;
  VertexBuffer* b = new VertexBuffer(device, pool);
  HRESULT hr = b->InitStore(device, length);
  if (FAILED(hr)) {
    // A new object starts with one reference, so this deletes it.
    b->Release();
    return hr;
  }
  *out = b;
  return D3D_OK;
}

HRESULT IndexBuffer::Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IndexBuffer** out) {
  if (length == 0 || length > kMaxBufferBytes || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  if (usage & ~DWORD(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS | D3DUSAGE_SOFTWAREPROCESSING |
                     D3DUSAGE_DONOTCLIP))
    return D3DERR_INVALIDCALL;
  IndexBuffer* b = new IndexBuffer(device, pool);
  // Bytes per index, set only after the format check has left two possibilities.
  b->index_size_ = format == D3DFMT_INDEX32 ? 4 : 2;
  HRESULT hr = b->InitStore(device, length);
  if (FAILED(hr)) {
    b->Release();
    return hr;
  }
  *out = b;
  return D3D_OK;
}

template <class Interface>
GpuBuffer<Interface>::~GpuBuffer() {
  // Done here because Resource's destructor runs too late to reach this class's DropGl.
  DropGl();
}

template <class Interface>
void GpuBuffer<Interface>::DropGl() {
  // After Orphan the device pointer is null, so the later destructor cannot give the name back
  // twice.
  if (device_) device_->GiveBackBuffer(gl_buffer_);
  gl_buffer_ = 0;
}

template <class Interface>
HRESULT GpuBuffer<Interface>::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!device_) return D3DERR_INVALIDCALL;
  return LockRange(offset, size, data, flags);
}

template <class Interface>
HRESULT GpuBuffer<Interface>::Unlock() {
  return UnlockRange(device_);
}

// The member bodies live in this file, so both instantiations must be emitted here for other files
// to link.
template class GpuBuffer<IDirect3DVertexBuffer9>;
template class GpuBuffer<IDirect3DIndexBuffer9>;

}  // namespace zd3d
