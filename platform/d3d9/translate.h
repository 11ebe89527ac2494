// Translations of Direct3D 9 enumerations into OpenGL values: formats, blend, compare, address, filter, primitives.
#pragma once

#include <epoxy/gl.h>

#include "platform/d3d9.h"

namespace zd3d {

// How a D3D format is kept on the CPU (D3D byte order) and in GL.
struct FormatInfo {
  UINT bytes_per_pixel = 0;  // 0 for block-compressed formats
  UINT block_bytes = 0;      // bytes per 4 x 4 block (DXT), else 0
  GLenum internal_format = 0;
  GLenum gl_format = 0;
  GLenum gl_type = 0;
  GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool render_target = false;  // may be a render-target texture
};

// False for formats the device does not offer as textures or surfaces.
bool LookupFormat(D3DFORMAT format, FormatInfo* info);
bool IsDepthFormat(D3DFORMAT format);
// Bytes of one row (or one row of 4 x 4 blocks) and the number of such rows.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT RowCount(const FormatInfo& info, UINT height);

// Byte offset of a locked rectangle's first row inside a level; D3DERR_INVALIDCALL for a rectangle outside it
// (or, for block formats, not on a block boundary). A null rectangle is the whole level.
HRESULT LockOffset(const FormatInfo& info, UINT width, UINT height, const RECT* rect, size_t* offset);

GLenum BlendFactor(DWORD blend);
GLenum BlendEquation(DWORD op);
GLenum CompareFunc(DWORD cmp);
GLenum AddressMode(DWORD mode, bool have_mirror_once);
GLenum FilterMode(DWORD filter);
GLenum PolygonMode(DWORD fill);
// GL primitive mode and vertex count for a D3D primitive type and count; false for an unknown type.
bool PrimitiveInfo(D3DPRIMITIVETYPE type, UINT primitive_count, GLenum* mode, UINT* vertex_count);

}  // namespace zd3d
