// ID3DXMesh over managed vertex and index buffers of the device, ID3DXBuffer, and D3DXComputeNormals.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/d3d9/com_object.h"
#include "platform/d3dx9/mesh_data.h"

namespace zd3dx {

namespace {

// Keeps mesh geometry in managed Direct3D buffers and serves it through the D3DX mesh interface.
// CreateMesh and cloning both go through Mesh::Create, which makes empty buffers, and Fill, which
// loads vertices, indices and the subset table; DrawSubset then draws from that table. While a
// mesh's vertices are locked by LockVertexBuffer, a process-wide map guarded by a mutex ties their
// address to the vertex format and count. D3DXComputeNormals works only through the public
// interface, locking both buffers and rewriting the normals in place. Plain byte buffers are
// handed out by CreateBuffer.
class Buffer final : public zd3d::ComObject<ID3DXBuffer> {
 public:
  Buffer(std::unique_ptr<uint8_t[]> bytes, size_t size) : bytes_(std::move(bytes)), size_(size) {}
  LPVOID GetBufferPointer() override { return bytes_.get(); }
  DWORD GetBufferSize() override { return DWORD(size_); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_;
};

// What is known about vertices behind a bare pointer while they are locked, so that
// FindLockedVertices can answer for an address alone.
struct LockedVertices {
  DWORD fvf;
  DWORD count;
};
std::mutex g_locked_lock;
// Call this only with g_locked_lock held. The map is allocated once and not deleted, so no
// destructor takes it away from a mesh released during exit.
std::unordered_map<const void*, LockedVertices>& Locked() {
  static auto* locked = new std::unordered_map<const void*, LockedVertices>();
  return *locked;
}

class Mesh final : public zd3d::ComObject<ID3DXMesh> {
 public:
  static HRESULT Create(IDirect3DDevice9* device, DWORD options, DWORD fvf, DWORD num_vertices, DWORD num_faces,
                        Mesh** out) {
    *out = nullptr;
    const VertexLayout layout = LayoutOf(fvf);
    if (!device || !layout.valid || num_vertices == 0 || num_faces == 0) return D3DERR_INVALIDCALL;
    // A mesh of up to 65535 vertices can keep 16-bit indices, the highest being 65534; one vertex
    // more switches to 32 bits. This has to happen before the index size and format are derived
    // from `options`.
    if (num_vertices > 0xFFFF) options |= D3DXMESH_32BIT;
    // The sizes are computed in 64 bits so that the limit below sees the true value and not a
    // wrapped one.
    const uint64_t vertex_bytes = uint64_t(num_vertices) * layout.stride;
    const uint64_t index_bytes = uint64_t(num_faces) * 3 * ((options & D3DXMESH_32BIT) ? 4 : 2);
    if (vertex_bytes > 0x7FFFFFFF || index_bytes > 0x7FFFFFFF) return E_OUTOFMEMORY;
    // The deleter calls Release, so each early return drops the mesh together with the buffers
    // made so far; the destructor accepts buffers that are still null.
    std::unique_ptr<Mesh, void (*)(Mesh*)> mesh(new Mesh(device, options, fvf, layout.stride, num_vertices, num_faces),
                                                [](Mesh* m) { m->Release(); });
    HRESULT hr = device->CreateVertexBuffer(UINT(vertex_bytes), 0, fvf, D3DPOOL_MANAGED, &mesh->vertices_, nullptr);
    if (FAILED(hr)) return hr;
    hr = device->CreateIndexBuffer(UINT(index_bytes), 0, (options & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
                                   D3DPOOL_MANAGED, &mesh->indices_, nullptr);
    if (FAILED(hr)) return hr;
    // Every face starts in attribute 0, but the range table stays empty, so DrawSubset draws
    // nothing until Fill has run.
    mesh->attributes_.assign(num_faces, 0);
    *out = mesh.release();
    return D3D_OK;
  }

  // Fills the buffers from 32-bit indices.
  HRESULT Fill(const void* vertices, const uint32_t* indices, const std::vector<DWORD>& attributes,
               std::vector<D3DXATTRIBUTERANGE> table) {
    void* at = nullptr;
    HRESULT hr = vertices_->Lock(0, 0, &at, 0);
    if (FAILED(hr)) return hr;
    // The source must hold num_vertices_ * stride_ bytes in exactly the layout of this mesh's
    // vertex format.
    std::memcpy(at, vertices, size_t(num_vertices_) * stride_);
    vertices_->Unlock();
    if (FAILED(hr = indices_->Lock(0, 0, &at, 0))) return hr;
    const size_t count = size_t(num_faces_) * 3;
    if (options_ & D3DXMESH_32BIT) {
      std::memcpy(at, indices, count * 4);
    } else {
      uint16_t* out = static_cast<uint16_t*>(at);
      // Narrowing loses nothing as long as the indices name existing vertices, because Create
      // chose 32 bits for meshes too large for this.
      for (size_t i = 0; i < count; ++i) out[i] = uint16_t(indices[i]);
    }
    indices_->Unlock();
    // The attributes and table change only after both buffers are loaded, so a failed lock leaves
    // the old ones in place.
    attributes_ = attributes;
    table_ = std::move(table);
    return D3D_OK;
  }

  HRESULT DrawSubset(DWORD attribute) override {
    for (const D3DXATTRIBUTERANGE& r : table_) {
      // The first non-empty range with this attribute is drawn and ends the call. An attribute
      // without such a range is not an error and draws nothing.
      if (r.AttribId != attribute || r.FaceCount == 0) continue;
      HRESULT hr;
      if (FAILED(hr = device_->SetFVF(fvf_)) || FAILED(hr = device_->SetStreamSource(0, vertices_, 0, stride_)) ||
          FAILED(hr = device_->SetIndices(indices_)))
        return hr;
      // Ranges count faces while the call wants an index position, so a range starting at face 10
      // starts at index 30.
      return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r.VertexStart, r.VertexCount, r.FaceStart * 3,
                                           r.FaceCount);
    }
    return D3D_OK;
  }
  DWORD GetNumFaces() override { return num_faces_; }
  DWORD GetNumVertices() override { return num_vertices_; }
  DWORD GetFVF() override { return fvf_; }
  DWORD GetNumBytesPerVertex() override { return stride_; }
  DWORD GetOptions() override { return options_; }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }

  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    *clone = nullptr;
    const VertexLayout to = LayoutOf(fvf), from = LayoutOf(fvf_);
    if (!to.valid || !device) return D3DERR_INVALIDCALL;
    // A mesh with 32-bit indices never yields a 16-bit clone, whatever the caller asked for, so no
    // index can be cut short.
    options |= options_ & D3DXMESH_32BIT;
    try {
      // Both staging vectors are allocated before anything is locked, so running out of memory
      // here leaves no buffer locked. The zero fill is what parts missing from the source end up
      // with.
      std::vector<uint8_t> vertices(size_t(num_vertices_) * to.stride, 0);
      std::vector<uint32_t> indices(size_t(num_faces_) * 3);
      const void* src = nullptr;
      HRESULT hr = vertices_->Lock(0, 0, const_cast<void**>(&src), D3DLOCK_READONLY);
      if (FAILED(hr)) return hr;
      auto copy = [&](int to_offset, int from_offset, size_t bytes) {
        // A negative offset means that the layout lacks this part. Parts only the source has are
        // dropped, and parts only the clone has stay zero: adding a normal gives zero normals,
        // which D3DXComputeNormals can then fill.
        if (to_offset < 0 || from_offset < 0) return;
        for (DWORD v = 0; v < num_vertices_; ++v)
          std::memcpy(&vertices[size_t(v) * to.stride + to_offset],
                      static_cast<const uint8_t*>(src) + size_t(v) * from.stride + from_offset, bytes);
      };
      copy(0, 0, 12);
      copy(to.normal, from.normal, 12);
      copy(to.diffuse, from.diffuse, 4);
      copy(to.specular, from.specular, 4);
      // Only sets present in both formats are copied, at the smaller of the two sizes: going from
      // 3 floats to 2 keeps the first 8 bytes.
      for (int i = 0; i < std::min(to.tex_sets, from.tex_sets); ++i)
        copy(to.tex[i], from.tex[i], size_t(std::min(to.tex_bytes[i], from.tex_bytes[i])));
      vertices_->Unlock();
      // `src` now points at indices, so the copy helper above must not be used after this line.
      if (FAILED(hr = indices_->Lock(0, 0, const_cast<void**>(&src), D3DLOCK_READONLY))) return hr;
      for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = (options_ & D3DXMESH_32BIT) ? static_cast<const uint32_t*>(src)[i]
                                                 : static_cast<const uint16_t*>(src)[i];
      indices_->Unlock();
      Mesh* made = nullptr;
      if (FAILED(hr = Create(device, options, fvf, num_vertices_, num_faces_, &made))) return hr;
      if (FAILED(hr = made->Fill(vertices.data(), indices.data(), attributes_, table_))) {
        made->Release();
        return hr;
      }
      *clone = made;
      return D3D_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override {
    if (!data) return D3DERR_INVALIDCALL;
    HRESULT hr = vertices_->Lock(0, 0, data, flags);
    // The address is remembered as well as registered, because unlocking is not told which pointer
    // was handed out.
    if (SUCCEEDED(hr)) NoteLockedVertices(locked_at_ = *data, fvf_, num_vertices_);
    return hr;
  }
  HRESULT UnlockVertexBuffer() override {
    HRESULT hr = vertices_->Unlock();
    // The entry stays if unlocking failed, since the vertices are then still treated as locked.
    if (SUCCEEDED(hr) && locked_at_) {
      ForgetLockedVertices(locked_at_);
      locked_at_ = nullptr;
    }
    return hr;
  }
  HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override {
    if (!data) return D3DERR_INVALIDCALL;
    return indices_->Lock(0, 0, data, flags);
  }
  HRESULT UnlockIndexBuffer() override { return indices_->Unlock(); }
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override {
    if (!size) return D3DERR_INVALIDCALL;
    // With a null table only the count is returned, so a caller can size its array first and call
    // again.
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = DWORD(table_.size());
    return D3D_OK;
  }

 private:
  Mesh(IDirect3DDevice9* device, DWORD options, DWORD fvf, DWORD stride, DWORD num_vertices, DWORD num_faces)
      : device_(device), options_(options), fvf_(fvf), stride_(stride), num_vertices_(num_vertices),
        num_faces_(num_faces) {
    device_->AddRef();
  }
  ~Mesh() override {
    // A leftover entry could later describe unrelated memory that happens to get the same address.
    if (locked_at_) ForgetLockedVertices(locked_at_);
    if (vertices_) vertices_->Release();
    if (indices_) indices_->Release();
    // The device is let go last, after the buffers that were created from it.
    device_->Release();
  }

  IDirect3DDevice9* device_;
  DWORD options_, fvf_, stride_, num_vertices_, num_faces_;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DIndexBuffer9* indices_ = nullptr;
  // Null unless the vertices are locked through LockVertexBuffer; the locks in Fill and
  // CloneMeshFVF are not registered.
  const void* locked_at_ = nullptr;
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
};

}  // namespace

void NoteLockedVertices(const void* data, DWORD fvf, DWORD count) {
  std::lock_guard<std::mutex> hold(g_locked_lock);
  // Noting an address again replaces its earlier entry.
  Locked()[data] = {fvf, count};
}

void ForgetLockedVertices(const void* data) {
  std::lock_guard<std::mutex> hold(g_locked_lock);
  Locked().erase(data);
}

bool FindLockedVertices(const void* data, DWORD* fvf, DWORD* count) {
  std::lock_guard<std::mutex> hold(g_locked_lock);
  auto it = Locked().find(data);
  // When nothing is registered for the address, both outputs are left untouched.
  if (it == Locked().end()) return false;
  *fvf = it->second.fvf;
  *count = it->second.count;
  return true;
}

HRESULT CreateBuffer(size_t size, ID3DXBuffer** buffer) {
  *buffer = nullptr;
  if (size > 0x7FFFFFFF) return E_OUTOFMEMORY;
  // The array is zeroed, and at least one byte is allocated so that an empty buffer still has a
  // real pointer. The recorded size remains 0.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]());
  if (!bytes) return E_OUTOFMEMORY;
  *buffer = new Buffer(std::move(bytes), size);
  return D3D_OK;
}

HRESULT CreateMesh(IDirect3DDevice9* device, DWORD options, const MeshData& data, ID3DXMesh** mesh) {
  *mesh = nullptr;
  Mesh* made = nullptr;
  // The face count comes from the attributes, one per face, so `data.indices` must hold three
  // entries for each of them.
  HRESULT hr = Mesh::Create(device, options, data.fvf, data.num_vertices, DWORD(data.attributes.size()), &made);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = made->Fill(data.vertices.data(), data.indices.data(), data.attributes, data.table))) {
    made->Release();
    return hr;
  }
  *mesh = made;
  return D3D_OK;
}

}  // namespace zd3dx

HRESULT WINAPI D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  const zd3dx::VertexLayout layout = zd3dx::LayoutOf(mesh->GetFVF());
  // The mesh needs room for a normal, and its stride must agree with the computed layout, or the
  // offsets below would hit other vertex data.
  if (!layout.valid || layout.normal < 0 || layout.stride != mesh->GetNumBytesPerVertex()) return D3DERR_INVALIDCALL;
  const DWORD num_vertices = mesh->GetNumVertices(), num_faces = mesh->GetNumFaces();
  const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
  void* vertices = nullptr;
  void* indices = nullptr;
  // Locked for reading and writing: positions are read from the same memory that receives the
  // normals.
  HRESULT hr = mesh->LockVertexBuffer(0, &vertices);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices))) {
    mesh->UnlockVertexBuffer();
    return hr;
  }
  uint8_t* base = static_cast<uint8_t*>(vertices);
  auto position = [&](uint32_t v) {
    D3DXVECTOR3 p;
    std::memcpy(&p, base + size_t(v) * layout.stride, 12);
    return p;
  };
  try {
    // One running sum per vertex lets faces that share a vertex blend into a smooth normal.
    std::vector<D3DXVECTOR3> sums(num_vertices, D3DXVECTOR3(0, 0, 0));
    for (DWORD f = 0; f < num_faces; ++f) {
      uint32_t corner[3];
      for (int k = 0; k < 3; ++k)
        corner[k] = wide ? static_cast<const uint32_t*>(indices)[f * 3 + k]
                         : static_cast<const uint16_t*>(indices)[f * 3 + k];
      // A face naming a vertex that does not exist is skipped whole, which keeps the reads and
      // sums within bounds.
      if (corner[0] >= num_vertices || corner[1] >= num_vertices || corner[2] >= num_vertices) continue;
      const D3DXVECTOR3 a = position(corner[1]) - position(corner[0]);
      const D3DXVECTOR3 b = position(corner[2]) - position(corner[0]);
      D3DXVECTOR3 n;
      // Corner order decides the side: (0,0,0), (0,1,0), (1,0,0) gives (0, 0, -1).
      D3DXVec3Cross(&n, &a, &b);
      // Normalising first makes each face count equally whatever its area. A face without area
      // adds zero.
      D3DXVec3Normalize(&n, &n);
      for (uint32_t v : corner) sums[v] += n;
    }
    for (DWORD v = 0; v < num_vertices; ++v) {
      D3DXVECTOR3 n;
      // Faces pointing along x and z sum to (1, 0, 1), which becomes about (0.707, 0, 0.707). A
      // vertex used by no face gets a zero normal.
      D3DXVec3Normalize(&n, &sums[v]);
      std::memcpy(base + size_t(v) * layout.stride + layout.normal, &n, 12);
    }
  } catch (const std::bad_alloc&) {
    // The exception is caught here so that both buffers are still unlocked below.
    hr = E_OUTOFMEMORY;
  }
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return hr;
}
