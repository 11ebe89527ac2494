// D3DXSaveSurfaceToFileA and D3DXSaveTextureToFileA: 32-bit surfaces written as BMP, DIB, JPG, TGA, PNG, DDS,
// PPM, HDR or PFM.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "platform/d3dx9/image.h"

namespace zd3dx {
namespace {

// Turns a Direct3D surface into the bytes of an image file and writes them to disk. Saving a
// texture means saving its level 0 surface: ReadSurface copies that into a tightly packed vector,
// top row first, EncodeImage checks it and calls one encoder, and WriteFile stores the result. The
// encoders append to a shared output vector, so the order of the Put calls is the file layout.
// Multi-byte values go out low byte first, which makes a 0xAARRGGBB pixel the bytes blue, green,
// red, alpha. Encoding finishes in memory before the file is opened.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(std::vector<uint8_t>* out, const std::string& text) { out->insert(out->end(), text.begin(), text.end()); }

void EncodeBmp(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  // Rows of 4-byte pixels are already multiples of 4 bytes, so the row padding BMP asks for is
  // never needed.
  const uint32_t bits = w * h * 4;
  out->push_back('B');
  out->push_back('M');
  // 54 is the number of header bytes written ahead of the pixels. A 2 by 2 image has 16 pixel
  // bytes and a file size of 70.
  Put32(out, 54 + bits);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, w);
  Put32(out, h);  // bottom-up
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, bits);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // Testing before decrementing lets the unsigned counter visit row 0 and stop without wrapping.
  for (UINT y = h; y-- > 0;)
    for (UINT x = 0; x < w; ++x) Put32(out, pixels[size_t(y) * w + x]);
}

void EncodeTga(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  // Width and height have two bytes each here; EncodeImage turns away larger sizes before this is
  // called.
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h),
                              uint8_t(h >> 8), 32, 0x28};  // 8 alpha bits, top row first
  out->insert(out->end(), header, header + 18);
  for (uint32_t p : pixels) Put32(out, p);
}

void EncodeDds(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  PutText(out, "DDS ");
  // The header after the four-letter mark must come to exactly 124 bytes, so adding or dropping a
  // field below would shift every pixel.
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  // Height comes before width in this format, the reverse of the BMP and TGA headers.
  Put32(out, h);
  Put32(out, w);
  Put32(out, w * 4);
  Put32(out, 0);
  Put32(out, 1);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  // This 32 is the byte size of the pixel format block, the eight values from here through the
  // alpha mask; the second 32 is the bits per pixel.
  Put32(out, 32);
  Put32(out, 0x41);  // RGB with alpha
  Put32(out, 0);
  Put32(out, 32);
  // The masks for red, green, blue and alpha describe the pixel as Put32 stores it, so the data
  // needs no reordering.
  Put32(out, 0x00FF0000);
  Put32(out, 0x0000FF00);
  Put32(out, 0x000000FF);
  Put32(out, 0xFF000000);
  Put32(out, 0x1000);  // texture
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (uint32_t p : pixels) Put32(out, p);
}

void EncodePpm(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  PutText(out, "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n");
  for (uint32_t p : pixels) {
    // The format stores red first and has no alpha, so the channels are picked out by hand and the
    // top byte is dropped.
    out->push_back(uint8_t(p >> 16));
    out->push_back(uint8_t(p >> 8));
    out->push_back(uint8_t(p));
  }
}

void EncodePfm(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  PutText(out, "PF\n" + std::to_string(w) + " " + std::to_string(h) + "\n-1.000000\n");  // negative: little-endian
  for (UINT y = h; y-- > 0;) {  // bottom row first
    for (UINT x = 0; x < w; ++x) {
      const uint32_t p = pixels[size_t(y) * w + x];
      // Red, green, blue: each byte is scaled to 0 to 1, so 255 becomes 1.0. Alpha is not stored.
      for (int shift : {16, 8, 0}) {
        const float v = float((p >> shift) & 0xFF) / 255.0f;
        uint32_t bits;
        // Copying the bits lets Put32 write the float low byte first, as the negative scale in the
        // header promises.
        std::memcpy(&bits, &v, 4);
        Put32(out, bits);
      }
    }
  }
}

// Radiance RGBE with run-length scanlines (every run a literal, which readers accept) where the width allows it.
void EncodeHdr(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  PutText(out, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n");
  std::vector<uint8_t> rgbe(size_t(w) * 4);
  for (UINT y = 0; y < h; ++y) {
    for (UINT x = 0; x < w; ++x) {
      const uint32_t p = pixels[size_t(y) * w + x];
      const float c[3] = {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f};
      const float top = std::max(c[0], std::max(c[1], c[2]));
      uint8_t* e = &rgbe[size_t(x) * 4];
      // Black has no usable exponent and would divide by zero below, so it is stored as four zero
      // bytes.
      if (top < 1e-32f) {
        e[0] = e[1] = e[2] = e[3] = 0;
      } else {
        int exponent;
        // frexp splits the brightest channel into a fraction from 0.5 up to 1 and a power of two
        // shared by all three. For red 255, green 128, blue 0 the top is 1.0, the fraction 0.5 and
        // the exponent 1, so the scale is 128 and the bytes are 128, 64, 0 and 129.
        const float scale = std::frexp(top, &exponent) * 256.0f / top;
        for (int i = 0; i < 3; ++i) e[i] = uint8_t(std::min(255.0f, c[i] * scale));
        e[3] = uint8_t(exponent + 128);
      }
    }
    // The run-length form is defined only for widths from 8 to 32767; other widths get plain
    // four-byte pixels.
    if (w < 8 || w > 0x7FFF) {
      out->insert(out->end(), rgbe.begin(), rgbe.end());
      continue;
    }
    // These four bytes mark a run-length scanline and repeat its width, high byte first.
    const uint8_t line[4] = {2, 2, uint8_t(w >> 8), uint8_t(w)};
    out->insert(out->end(), line, line + 4);
    // Each scanline stores all its red bytes, then green, blue and exponent, not whole pixels.
    for (int channel = 0; channel < 4; ++channel) {
      for (UINT x = 0; x < w;) {
        // A count byte of up to 128 announces that many literal bytes, while larger values would
        // mean a repeated byte. A width of 300 is written as runs of 128, 128 and 44.
        const UINT run = std::min<UINT>(128, w - x);
        out->push_back(uint8_t(run));
        for (UINT k = 0; k < run; ++k) out->push_back(rgbe[size_t(x + k) * 4 + channel]);
        x += run;
      }
    }
  }
}

struct JpegError {
  // This must stay the first member: JpegFail receives a pointer to it and casts that back to the
  // whole JpegError.
  jpeg_error_mgr base;
  jmp_buf jump;
};
// libjpeg requires error_exit not to return, and its default handler ends the process. The jump
// goes back into EncodeJpeg, which reports failure instead.
void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool EncodeJpeg(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegFail;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates the output itself and grows it as needed, so EncodeJpeg has to free the
  // buffer.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 4;
  // This layout matches the pixels in memory on a little-endian machine, so rows are passed
  // without conversion and the fourth byte is ignored.
  info.in_color_space = JCS_EXT_BGRX;
  // The defaults depend on the input colour space, so that is set first; quality and sampling come
  // after, or they would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;  // full colour: screenshots hold text
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(&pixels[size_t(info.next_scanline) * w]));
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Finishing flushes the last data and settles `buffer` and `length`, so they are read only
  // afterwards.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out->assign(buffer, buffer + length);
  std::free(buffer);
  return true;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}
// libpng does not allow its error handler to return; the jump lands at the setjmp in EncodePng.
void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

bool EncodePng(UINT w, UINT h, const std::vector<uint32_t>& pixels, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The row table is built before setjmp, so a jump back finds it alive and the return there frees
  // it.
  std::vector<png_bytep> rows(h);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The pixels lie in memory as blue, green, red, alpha, while PNG stores red first; libpng swaps
  // them as it writes the rows.
  png_set_bgr(png);
  for (UINT y = 0; y < h; ++y)
    rows[y] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(&pixels[size_t(y) * w]));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The pixels of a lockable 32-bit surface; a render target that cannot be locked is copied out first.
HRESULT ReadSurface(IDirect3DSurface9* surface, UINT* width, UINT* height, std::vector<uint32_t>* pixels) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  // The copying and all encoders assume 4 bytes per pixel in this channel order.
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
  if (!ImageSizeAllowed(desc.Width, desc.Height)) return D3DERR_INVALIDCALL;
  IDirect3DSurface9* source = surface;
  IDirect3DSurface9* copy = nullptr;
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  // `hr` keeps the lock's error, which is returned if the device cannot be obtained for the
  // fallback.
  if (FAILED(hr)) {
    IDirect3DDevice9* device = nullptr;
    if (FAILED(surface->GetDevice(&device)) || !device) return hr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target,
    // hence the values from `desc`.
    hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(surface, copy);
    device->Release();
    if (SUCCEEDED(hr)) hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
      if (copy) copy->Release();
      return hr;
    }
    // From here `source` is whichever surface is locked, and `copy` is non-null only when it has
    // to be released.
    source = copy;
  }
  if (!locked.pBits || locked.Pitch < INT(desc.Width * 4)) {
    source->UnlockRect();
    if (copy) copy->Release();
    return D3DERR_INVALIDCALL;
  }
  pixels->resize(size_t(desc.Width) * desc.Height);
  // Rows are copied one at a time because the pitch may be larger than the row. At 100 pixels
  // wide, 400 bytes are taken from each row whatever the pitch.
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(&(*pixels)[size_t(y) * desc.Width], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                size_t(desc.Width) * 4);
  source->UnlockRect();
  if (copy) copy->Release();
  // The top byte of this format has no defined meaning, so it is set to opaque; formats that keep
  // alpha would otherwise store arbitrary transparency.
  if (desc.Format == D3DFMT_X8R8G8B8)
    for (uint32_t& p : *pixels) p |= 0xFF000000u;
  *width = desc.Width;
  *height = desc.Height;
  return D3D_OK;
}

HRESULT WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return D3DERR_INVALIDCALL;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write. The result of closing counts too, because
  // buffered data may only reach the disk then.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return D3D_OK;
  std::remove(path);  // no half-written file is left behind
  return D3DERR_INVALIDCALL;
}

}  // namespace

HRESULT EncodeImage(D3DXIMAGE_FILEFORMAT format, UINT width, UINT height, const std::vector<uint32_t>& pixels,
                    std::vector<uint8_t>* out) {
  out->clear();
  // The encoders index by width and height without checks of their own, so the vector must hold
  // exactly that many pixels.
  if (!ImageSizeAllowed(width, height) || pixels.size() != size_t(width) * height) return D3DERR_INVALIDCALL;
  if (format == D3DXIFF_TGA && (width > 0xFFFF || height > 0xFFFF)) return D3DERR_INVALIDCALL;
  switch (format) {
    case D3DXIFF_BMP:
    case D3DXIFF_DIB: EncodeBmp(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_TGA: EncodeTga(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_DDS: EncodeDds(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_PPM: EncodePpm(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_PFM: EncodePfm(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_HDR: EncodeHdr(width, height, pixels, out); return D3D_OK;
    case D3DXIFF_JPG: return EncodeJpeg(width, height, pixels, out) ? D3D_OK : D3DERR_INVALIDCALL;
    case D3DXIFF_PNG: return EncodePng(width, height, pixels, out) ? D3D_OK : D3DERR_INVALIDCALL;
    default: return D3DERR_INVALIDCALL;
  }
}

}  // namespace zd3dx

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                                      const PALETTEENTRY* /*palette*/, const RECT* source_rect) {
  // Saving part of a surface is refused, not quietly widened to the whole.
  if (!file || !surface || source_rect) return D3DERR_INVALIDCALL;
  if (std::strlen(file) > 519) return D3DERR_INVALIDCALL;
  UINT width = 0, height = 0;
  std::vector<uint32_t> pixels;
  HRESULT hr = zd3dx::ReadSurface(surface, &width, &height, &pixels);
  if (FAILED(hr)) return hr;
  std::vector<uint8_t> bytes;
  // An encoding failure returns before the path is opened, so a file already there is left alone.
  hr = zd3dx::EncodeImage(format, width, height, pixels, &bytes);
  if (FAILED(hr)) return hr;
  return zd3dx::WriteFile(file, bytes);
}

HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR file, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY* palette) {
  // The type is checked before the cast below, since cube and volume textures share this base
  // interface but have no GetSurfaceLevel of that form.
  if (!file || !texture || texture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  IDirect3DSurface9* level = nullptr;
  HRESULT hr = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &level);
  if (FAILED(hr) || !level) return FAILED(hr) ? hr : D3DERR_INVALIDCALL;
  hr = D3DXSaveSurfaceToFileA(file, format, level, palette, nullptr);
  // GetSurfaceLevel added a reference, which is given back whether or not saving worked.
  level->Release();
  return hr;
}
