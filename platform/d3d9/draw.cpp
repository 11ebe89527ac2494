// Draw calls: FVF layouts, checks of counts and indices against the data, and the GL draws.
#include <algorithm>

#include "platform/d3d9/device.h"

namespace zd3d {

namespace {

// These numbers are the layout(location = N) values of the vertex shader in pipeline.cpp, from
// a_pos at 0 to a_uv at 5. Both lists have to change together.
enum Attribute : GLuint { kPosition = 0, kNormal, kDiffuse, kSpecular, kPointSize, kTexCoord };

template <class Index>
bool IndicesBelow(const void* data, UINT first, UINT count, int64_t base, uint64_t limit) {
  const Index* p = static_cast<const Index*>(data) + first;
  for (UINT i = 0; i < count; ++i) {
    // The sum is made in 64 signed bits so that it cannot wrap: base -2 with index 1 gives -1 and
    // is refused, where 32 unsigned bits would give a huge vertex number. A count of 0 reads
    // nothing and passes.
    int64_t v = base + int64_t(p[i]);
    if (v < 0 || uint64_t(v) >= limit) return false;
  }
  return true;
}

// Here first and count are in indices, not bytes. Any size other than 4 is read as 16-bit, so
// callers pass 2 or 4.
bool IndicesInRange(const void* data, UINT index_size, UINT first, UINT count, int64_t base, uint64_t limit) {
  return index_size == 4 ? IndicesBelow<uint32_t>(data, first, count, base, limit)
                         : IndicesBelow<uint16_t>(data, first, count, base, limit);
}

// Vertices of `stride` bytes from `offset` that fit in `bytes`.
uint64_t VerticesIn(uint64_t bytes, uint64_t offset, UINT stride, UINT vertex_size) {
  // Tests the offset first, because bytes - offset is unsigned and would wrap for an offset past
  // the end.
  if (offset > bytes || bytes - offset < vertex_size) return 0;
  // The last vertex needs only its own bytes, not a full stride. With 100 bytes, stride 32 and
  // 24-byte vertices this is 76 / 32 + 1 = 3, at 0, 32 and 64. The stride must not be 0, which
  // callers check beforehand.
  return (bytes - offset - vertex_size) / stride + 1;
}

}  // namespace

// Walks the FVF bits in memory order while off counts the bytes passed so far. XYZ, NORMAL and one
// two-float texture set give the normal at 12, the texture at 24 and a size of 32. On false the
// layout may be partly filled and must not be used.
bool LayoutFromFvf(DWORD fvf, VertexLayout* l) {
  *l = VertexLayout{};
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  UINT off = 0;
  if (position == D3DFVF_XYZ) {
    off = 12;
  } else if (position == D3DFVF_XYZRHW) {
    off = 16;
    l->rhw = true;
  } else {
    return false;
  }
  const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                      D3DFVF_TEXCOUNT_MASK | 0xffff0000u;
  // An element unknown here would shift every offset after it, so such a format is refused whole.
  // The upper 16 bits pass because they hold the component codes of the texture sets.
  if (fvf & ~known) return false;
  // Elements follow the position in this order when present.
  auto element = [&](DWORD bit, UINT bytes, bool* has, UINT* at) {
    if (!(fvf & bit)) return;
    *has = true;
    *at = off;
    off += bytes;
  };
  element(D3DFVF_NORMAL, 12, &l->has_normal, &l->normal);
  element(D3DFVF_PSIZE, 4, &l->has_psize, &l->psize);
  element(D3DFVF_DIFFUSE, 4, &l->has_diffuse, &l->diffuse);
  element(D3DFVF_SPECULAR, 4, &l->has_specular, &l->specular);
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The field can hold up to 15, but the upper 16 bits have two-bit codes for eight sets only; a
  // ninth would shift by 32.
  if (sets > 8) return false;
  for (UINT i = 0; i < sets; ++i) {
    // Indexed by the two-bit code of a set, whose order is not numeric: 0 means two floats, 1
    // three, 2 four and 3 one.
    static const UINT kComponents[4] = {2, 3, 4, 1};
    UINT n = kComponents[(fvf >> (16 + 2 * i)) & 3];
    // Only set 0 is drawn with. The others still add to the size, so that the stride and range
    // checks cover the whole vertex.
    if (i == 0) {
      l->has_tex = true;
      l->tex = off;
      l->tex_components = n;
    }
    off += 4 * n;
  }
  l->size = off;
  return true;
}

void Device::BindVertices(const VertexLayout& l, GLuint buffer, UINT stride, uintptr_t base) {
  // Attribute pointers name a buffer, a stride and an offset; draws that differ only in where their vertices
  // start pass that as their first vertex and leave the pointers alone.
  const VertexBinding want{buffer, stride, base, state_.fvf};
  // The FVF stands for the layout in this comparison, since CheckDraw derives the layout from
  // state_.fvf. A layout from any other source would be mistaken for the one already bound.
  if (gl_.vertices_set && gl_.vertices == want) return;
  gl_.vertices = want;
  gl_.vertices_set = true;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // With a buffer bound, GL takes the pointer argument as a byte offset into that buffer.
  auto at = [base](UINT offset) { return reinterpret_cast<const void*>(base + offset); };
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, l.rhw ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
  if (l.has_normal) {
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(l.normal));
  } else {
    // With its array off, an attribute reads the constant set here, so the shader gets a defined
    // value and not one left by an earlier draw.
    glDisableVertexAttribArray(kNormal);
    glVertexAttrib3f(kNormal, 0, 0, 0);
  }
  // D3DCOLOR is B, G, R, A in memory; a colour the vertex lacks reads as `absent`.
  auto colour = [&](GLuint index, bool has, UINT offset, float absent) {
    if (has) {
      glEnableVertexAttribArray(index);
      glVertexAttribPointer(index, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at(offset));
    } else {
      glDisableVertexAttribArray(index);
      glVertexAttrib4f(index, absent, absent, absent, absent);
    }
  };
  // White diffuse leaves a texture unchanged when the two are multiplied, and black specular adds
  // nothing.
  colour(kDiffuse, l.has_diffuse, l.diffuse, 1.0f);
  colour(kSpecular, l.has_specular, l.specular, 0.0f);
  if (l.has_psize) {
    glEnableVertexAttribArray(kPointSize);
    glVertexAttribPointer(kPointSize, 1, GL_FLOAT, GL_FALSE, GLsizei(stride), at(l.psize));
  } else {
    glDisableVertexAttribArray(kPointSize);
    glVertexAttrib1f(kPointSize, 1);
  }
  if (l.has_tex) {
    glEnableVertexAttribArray(kTexCoord);
    // The shader reads two coordinates, so extra ones are skipped; for a set of one float GL
    // supplies 0 as the second.
    glVertexAttribPointer(kTexCoord, GLint(std::min(l.tex_components, 2u)), GL_FLOAT, GL_FALSE, GLsizei(stride),
                          at(l.tex));
  } else {
    glDisableVertexAttribArray(kTexCoord);
    glVertexAttrib2f(kTexCoord, 0, 0);
  }
}

// The checks shared by the four draw calls. It changes no device state, so a draw refused here
// leaves the bound streams as they were. The primitive limit is tested before the vertex count is
// worked out from it.
HRESULT Device::CheckDraw(D3DPRIMITIVETYPE type, UINT primitive_count, GLenum* mode, UINT* vertex_count,
                          VertexLayout* layout) {
  if (!in_scene_ || primitive_count > caps_.MaxPrimitiveCount) return D3DERR_INVALIDCALL;
  if (!PrimitiveInfo(type, primitive_count, mode, vertex_count)) return D3DERR_INVALIDCALL;
  if (!LayoutFromFvf(state_.fvf, layout)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) {
  NoteCall("DrawPrimitiveUP", {(long long)type, (long long)primitive_count, (long long)stride});
  if (!vertices || stride == 0) return D3DERR_INVALIDCALL;
  GLenum mode;
  UINT n;
  VertexLayout layout;
  HRESULT hr = CheckDraw(type, primitive_count, &mode, &n, &layout);
  if (FAILED(hr) || stride < layout.size) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  // As on the platform, a draw from memory leaves stream 0 unset.
  Rebind(state_.stream, static_cast<VertexBuffer*>(nullptr));
  state_.stream_offset = state_.stream_stride = 0;
  // An empty draw succeeds after unsetting the stream like any other, but has to leave before n -
  // 1 below, which would wrap for 0.
  if (n == 0) return D3D_OK;
  MakeCurrent();
  if (!ApplyState(mode, layout)) return D3DERR_INVALIDCALL;
  // The caller's array may end right after the last vertex, so no full stride is read for it: 3
  // vertices of 24 bytes at stride 32 make 2 * 32 + 24 = 88 bytes.
  const uint64_t bytes = uint64_t(n - 1) * stride + layout.size;
  // The draw names its first vertex as at / stride, which is exact only if the data starts at a
  // multiple of the stride; Write is given the stride for that.
  const size_t at = vertex_ring_.Write(vertices, size_t(bytes), stride);
  // Base 0 keeps the binding equal from one draw to the next, so that the start moves only through
  // the first vertex.
  BindVertices(layout, vertex_ring_.buffer(), stride, 0);
  glDrawArrays(mode, GLint(at / stride), GLsizei(n));
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices,
                                       UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                       const void* vertices, UINT stride) {
  NoteCall("DrawIndexedPrimitiveUP", {(long long)type, (long long)min_index, (long long)num_vertices,
                                      (long long)primitive_count, (long long)index_format, (long long)stride});
  if (!indices || !vertices || stride == 0 || num_vertices == 0 ||
      (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  GLenum mode;
  UINT n;
  VertexLayout layout;
  HRESULT hr = CheckDraw(type, primitive_count, &mode, &n, &layout);
  if (FAILED(hr) || stride < layout.size) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  const UINT index_size = index_format == D3DFMT_INDEX32 ? 4 : 2;
  // Summed in 64 bits so that a large min_index cannot wrap. num_vertices is at least 1 here,
  // which also keeps vertex_end - 1 below from wrapping.
  const uint64_t vertex_end = uint64_t(min_index) + num_vertices;
  // Every index must name one of the vertices the caller said it passes.
  if (!IndicesInRange(indices, index_size, 0, n, 0, vertex_end)) return D3DERR_INVALIDCALL;
  Rebind(state_.stream, static_cast<VertexBuffer*>(nullptr));
  Rebind(state_.indices, static_cast<IndexBuffer*>(nullptr));
  state_.stream_offset = state_.stream_stride = 0;
  if (n == 0) return D3D_OK;
  MakeCurrent();
  if (!ApplyState(mode, layout)) return D3DERR_INVALIDCALL;
  // Indices count from the start of the caller's array, so the vertices before min_index are
  // copied too: min_index 4 with 3 vertices copies vertices 0 to 6.
  const uint64_t bytes = (vertex_end - 1) * stride + layout.size;
  const size_t at = vertex_ring_.Write(vertices, size_t(bytes), stride);
  BindVertices(layout, vertex_ring_.buffer(), stride, 0);
  const size_t first = index_ring_.Write(indices, size_t(n) * index_size);
  // The base vertex moves each index to where the vertices landed in the ring, so the indices are
  // uploaded unchanged.
  glDrawElementsBaseVertex(mode, GLsizei(n), index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(first), GLint(at / stride));
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  NoteCall("DrawPrimitive", {(long long)type, (long long)start_vertex, (long long)primitive_count});
  GLenum mode;
  UINT n;
  VertexLayout layout;
  HRESULT hr = CheckDraw(type, primitive_count, &mode, &n, &layout);
  if (FAILED(hr)) return hr;
  VertexBuffer* vb = state_.stream;
  const UINT stride = state_.stream_stride;
  if (!vb || stride < layout.size || stride == 0) return D3DERR_INVALIDCALL;
  // start_vertex counts from the stream offset, as VerticesIn does, and is added in 64 bits so
  // that a large start cannot wrap past the test.
  if (uint64_t(start_vertex) + n > VerticesIn(vb->bytes().size(), state_.stream_offset, stride, layout.size))
    return D3DERR_INVALIDCALL;
  if (n == 0) return D3D_OK;
  MakeCurrent();
  if (!ApplyState(mode, layout)) return D3DERR_INVALIDCALL;
  BindVertices(layout, vb->gl_buffer(), stride, state_.stream_offset);
  glDrawArrays(mode, GLint(start_vertex), GLsizei(n));
  return D3D_OK;
}

// min_index and num_vertices go into the call note only; the range test reads the indices
// themselves.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                                     UINT start_index, UINT primitive_count) {
  NoteCall("DrawIndexedPrimitive", {(long long)type, (long long)base_vertex, (long long)min_index,
                                    (long long)num_vertices, (long long)start_index, (long long)primitive_count});
  GLenum mode;
  UINT n;
  VertexLayout layout;
  HRESULT hr = CheckDraw(type, primitive_count, &mode, &n, &layout);
  if (FAILED(hr)) return hr;
  VertexBuffer* vb = state_.stream;
  IndexBuffer* ib = state_.indices;
  const UINT stride = state_.stream_stride;
  if (!vb || !ib || stride < layout.size || stride == 0) return D3DERR_INVALIDCALL;
  const UINT index_size = ib->index_size();
  // This has to come before IndicesInRange, which reads n indices from start_index on without
  // knowing where the buffer ends.
  if (uint64_t(start_index) + n > ib->bytes().size() / index_size) return D3DERR_INVALIDCALL;
  const uint64_t available = VerticesIn(vb->bytes().size(), state_.stream_offset, stride, layout.size);
  // Reads each index of the draw, so its cost grows with the draw. A negative base_vertex is fine
  // as long as every sum stays at 0 or above.
  if (!IndicesInRange(ib->bytes().data(), index_size, start_index, n, base_vertex, available))
    return D3DERR_INVALIDCALL;
  if (n == 0) return D3D_OK;
  MakeCurrent();
  if (!ApplyState(mode, layout)) return D3DERR_INVALIDCALL;
  BindVertices(layout, vb->gl_buffer(), stride, state_.stream_offset);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->gl_buffer());
  // GL wants the start as a byte offset: start_index 6 with 16-bit indices becomes 12.
  glDrawElementsBaseVertex(mode, GLsizei(n), index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(start_index) * index_size), base_vertex);
  return D3D_OK;
}

}  // namespace zd3d
