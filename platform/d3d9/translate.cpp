// Translations of Direct3D 9 enumerations into OpenGL values; each a pure switch with an explicit default.
#include "platform/d3d9/translate.h"

namespace zd3d {

namespace {

// Maps Direct3D 9 values to their GL counterparts and works out how texture rows are laid out in
// memory. LookupFormat assembles a FormatInfo from small builders, and the row and offset
// functions then read it, using block_bytes to choose between counting pixels and counting 4 x 4
// blocks. No state is kept between calls. Unknown formats and primitive types are reported as
// false, while the blend, compare, address, filter and fill mappings fall back to a usable GL
// value.
FormatInfo Plain(UINT bpp, GLenum internal, GLenum format, GLenum type, bool rt = false) {
  FormatInfo f;
  f.bytes_per_pixel = bpp;
  f.internal_format = internal;
  f.gl_format = format;
  f.gl_type = type;
  f.render_target = rt;
  return f;
}

// Each argument names the stored channel that a shader sees as red, green, blue or alpha, or a
// constant zero or one.
FormatInfo Swizzled(FormatInfo f, GLint r, GLint g, GLint b, GLint a) {
  f.swizzle[0] = r;
  f.swizzle[1] = g;
  f.swizzle[2] = b;
  f.swizzle[3] = a;
  return f;
}

// Leaves bytes_per_pixel and the GL formats at 0, so a caller must test block_bytes before using
// them.
FormatInfo Block(UINT bytes) {
  FormatInfo f;
  f.block_bytes = bytes;
  return f;
}

}  // namespace

// Writes *info only on success. A null info is allowed, for just asking whether a format is
// supported.
bool LookupFormat(D3DFORMAT format, FormatInfo* info) {
  FormatInfo f;
  switch (format) {
    // The packed REV type reads each pixel as a 32-bit word with alpha in the top byte, which is
    // the 0xAARRGGBB layout.
    case D3DFMT_A8R8G8B8: f = Plain(4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true); break;
    case D3DFMT_X8R8G8B8:
      // The X byte may hold anything, so alpha is forced to one when sampled.
      f = Swizzled(Plain(4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_A8B8G8R8: f = Plain(4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE); break;
    case D3DFMT_X8B8G8R8:
      f = Swizzled(Plain(4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_R8G8B8: f = Plain(3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE); break;
    case D3DFMT_R5G6B5: f = Plain(2, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    case D3DFMT_A1R5G5B5: f = Plain(2, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV); break;
    case D3DFMT_X1R5G5B5:
      f = Swizzled(Plain(2, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    case D3DFMT_A4R4G4B4: f = Plain(2, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV); break;
    case D3DFMT_X4R4G4B4:
      f = Swizzled(Plain(2, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
      break;
    // Alpha is stored in the red channel and moved back by the swizzle; colour reads as black.
    case D3DFMT_A8: f = Swizzled(Plain(1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED); break;
    case D3DFMT_L8: f = Swizzled(Plain(1, GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE); break;
    // The first byte, luminance, lands in red and is copied to all three colours; the second,
    // alpha, lands in green.
    case D3DFMT_A8L8: f = Swizzled(Plain(2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN); break;
    case D3DFMT_L16:
      f = Swizzled(Plain(2, GL_R16, GL_RED, GL_UNSIGNED_SHORT), GL_RED, GL_RED, GL_RED, GL_ONE);
      break;
    case D3DFMT_A16B16G16R16: f = Plain(8, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT); break;
    case D3DFMT_A16B16G16R16F: f = Plain(8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT); break;
    case D3DFMT_A32B32G32R32F: f = Plain(16, GL_RGBA32F, GL_RGBA, GL_FLOAT); break;
    case D3DFMT_R32F: f = Swizzled(Plain(4, GL_R32F, GL_RED, GL_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE); break;
    case D3DFMT_DXT1: f = Block(8); break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: f = Block(16); break;
    default: return false;
  }
  if (info) *info = f;
  return true;
}

// LookupFormat refuses these formats, so depth support has to be asked for here.
bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D32:
    case D3DFMT_D24X8:
    case D3DFMT_D16: return true;
    default: return false;
  }
}

// Rows have no padding. Partial blocks count as whole ones: DXT1 at width 10 has 3 blocks of 8
// bytes, 24 in all, while R8G8B8 at width 5 has 15 bytes.
UINT RowPitch(const FormatInfo& info, UINT width) {
  if (info.block_bytes) return ((width + 3) / 4) * info.block_bytes;
  return width * info.bytes_per_pixel;
}

UINT RowCount(const FormatInfo& info, UINT height) { return info.block_bytes ? (height + 3) / 4 : height; }

// Where the locked rectangle starts inside a level kept `pitch` bytes a row.
HRESULT LockOffset(const FormatInfo& info, UINT width, UINT height, const RECT* rect, size_t* offset) {
  *offset = 0;
  if (!rect) return D3D_OK;
  // Signs are checked before the casts to UINT. Right and bottom are exclusive and so may equal
  // the level's size; empty rectangles are refused.
  if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
      UINT(rect->right) > width || UINT(rect->bottom) > height)
    return D3DERR_INVALIDCALL;
  UINT pitch = RowPitch(info, width);
  if (info.block_bytes) {
    // Only the top-left corner must sit on a block boundary. For DXT5 at width 64 the pitch is
    // 256, so left 8, top 4 gives 1 x 256 + 2 x 16 = 288.
    if ((rect->left & 3) || (rect->top & 3)) return D3DERR_INVALIDCALL;
    *offset = size_t(rect->top / 4) * pitch + size_t(rect->left / 4) * info.block_bytes;
  } else {
    *offset = size_t(rect->top) * pitch + size_t(rect->left) * info.bytes_per_pixel;
  }
  return D3D_OK;
}

GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_ADD: return GL_FUNC_ADD;
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// An unknown comparison lets everything pass.
GLenum CompareFunc(DWORD cmp) {
  switch (cmp) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    case D3DCMP_ALWAYS: return GL_ALWAYS;
    default: return GL_ALWAYS;
  }
}

GLenum AddressMode(DWORD mode, bool have_mirror_once) {
  switch (mode) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    // Without the mirror-once mode, clamping is the nearest substitute; the two differ for
    // coordinates below 0, which are no longer mirrored.
    case D3DTADDRESS_MIRRORONCE: return have_mirror_once ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// Returns no mipmap variants, so the result suits magnification or single-level sampling.
// Anisotropic becomes linear because GL sets the degree of anisotropy through a separate
// parameter.
GLenum FilterMode(DWORD filter) {
  switch (filter) {
    case D3DTEXF_NONE:
    case D3DTEXF_POINT: return GL_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC: return GL_LINEAR;
    default: return GL_LINEAR;
  }
}

GLenum PolygonMode(DWORD fill) {
  switch (fill) {
    case D3DFILL_POINT: return GL_POINT;
    case D3DFILL_WIREFRAME: return GL_LINE;
    case D3DFILL_SOLID: return GL_FILL;
    default: return GL_FILL;
  }
}

// Strips and fans share vertices: 10 triangles need 12 vertices as a strip but 30 as a list. A
// count of 0 gives 0 vertices, not the 1 or 2 that the formula alone would add.
bool PrimitiveInfo(D3DPRIMITIVETYPE type, UINT count, GLenum* mode, UINT* vertices) {
  uint64_t n = 0;
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; n = count; break;
    case D3DPT_LINELIST: *mode = GL_LINES; n = uint64_t(count) * 2; break;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; n = count ? uint64_t(count) + 1 : 0; break;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; n = uint64_t(count) * 3; break;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; n = count ? uint64_t(count) + 2 : 0; break;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; n = count ? uint64_t(count) + 2 : 0; break;
    default: return false;
  }
  // The count is held in 64 bits so this test can see an overflow: 0x60000000 listed triangles
  // need 0x120000000 vertices, which would wrap to 0x20000000. *mode has already been set by then,
  // but *vertices is left untouched.
  if (n > 0xFFFFFFFFu) return false;
  *vertices = UINT(n);
  return true;
}

}  // namespace zd3d
