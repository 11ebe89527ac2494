// Image file readers: JPEG (libjpeg-turbo), PNG (libpng), and our own BMP/DIB, TGA, DDS, HDR, PFM and PPM/PGM.
#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>


#include "platform/d3d9/dxt.h"
#include "platform/d3dx9/image.h"
#include "platform/win32/file_open.h"

namespace zd3dx {
namespace {

// Shared result for damaged, truncated, oversized and unsupported input; a failed pixel allocation
// in several decoders ends in it too.
constexpr HRESULT kBad = D3DXERR_INVALIDDATA;

// Assembled byte by byte, so the source needs no alignment and the host byte order plays no part.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before the shift; a plain promoted int would overflow in the top byte, for
// example with 0x80 << 24.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// No masking happens here: each channel must already lie in 0..255, or it spills into the one
// above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Sizes `pixels` and fills it with opaque black. A refused size or exhausted memory gives false,
// and width and height are written only on success.
bool Allocate(Image* out, UINT width, UINT height) {
  if (!ImageSizeAllowed(width, height)) return false;
  try {
    out->pixels.assign(size_t(width) * height, 0xFF000000u);
  } catch (const std::bad_alloc&) {
    out->pixels = std::vector<uint32_t>();
    return false;
  }
  out->width = width;
  out->height = height;
  return true;
}

// Clamps before converting, since casting an out-of-range float to uint8_t is undefined. The
// negated test also sends NaN to 0. In between it rounds to nearest: 0.5 gives 127.5 + 0.5, so
// 128.
uint8_t FloatToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return uint8_t(v * 255.0f + 0.5f);
}

// One channel of a masked pixel, widened to 8 bits.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // Finds the position of the lowest set bit and the largest value the field can hold. Mask 0x07E0
  // gives shift 5 and max 63. An empty mask returns early, as the bit search would never end and
  // `max` stays 0.
  explicit MaskChannel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  // Scales 0..max to 0..255 with rounding: for mask 0x07E0, pixel 0x0400 holds 32, and (32 * 255 +
  // 31) / 63 is 130. An empty mask yields `otherwise`, which also avoids dividing by a zero `max`.
  uint32_t Get(uint32_t pixel, uint32_t otherwise) const {
    if (!mask) return otherwise;
    return (((pixel & mask) >> shift) * 255 + max / 2) / max;
  }
};

// ---------------------------------------------------------------------------------------------------------------
// JPEG

struct JpegError {
  // Must stay the first member: the callbacks get only a pointer to `base` and cast it back to the
  // whole struct.
  jpeg_error_mgr base;
  jmp_buf jump;
  bool truncated;
};

// libjpeg does not expect error_exit to return, so control jumps back to the setjmp in DecodeJpeg,
// which frees the decoder and reports the failure.
void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// libjpeg pads a file that ends early with grey and only warns; a cut file is a damaged file here.
void JpegWarn(j_common_ptr info, int level) {
  // Warnings arrive with a negative level, trace messages with zero or more. Only the early end of
  // data is recorded; other warnings are dropped without output and do not fail the decode.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

// Rows go to `target` (`pitch` bytes apart) when given, else into out->pixels. Kept apart from the function
// that sets the jump, so that the variables it changes do not live in that frame.
void ReadJpegRows(jpeg_decompress_struct* info, bool cmyk, Image* out, uint8_t* target, size_t pitch,
                  std::vector<uint8_t>* row) {
  // Without a target the image owns the pixels. Failure leaves through error_exit, so it takes the
  // same jump and clean-up as an error inside libjpeg.
  if (!target) {
    if (!Allocate(out, info->image_width, info->image_height)) {
      info->err->msg_code = JERR_OUT_OF_MEMORY;
      info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    // The decoder writes bytes in B, G, R, A order, which a little-endian machine reads back as
    // 0xAARRGGBB words, so rows can land in `pixels` directly.
    target = reinterpret_cast<uint8_t*>(out->pixels.data());
    pitch = size_t(info->image_width) * 4;
  }
  // Four ink bytes per pixel are read here first, because each pixel has to be converted before it
  // can be stored.
  if (cmyk) row->resize(size_t(info->output_width) * 4);
  while (info->output_scanline < info->output_height) {
    auto* dest = reinterpret_cast<uint32_t*>(target + size_t(info->output_scanline) * pitch);
    JSAMPROW rows[1] = {cmyk ? row->data() : reinterpret_cast<JSAMPROW>(dest)};
    // Leaving early keeps output_scanline below output_height, which DecodeJpeg checks afterwards.
    if (jpeg_read_scanlines(info, rows, 1) != 1) break;
    if (cmyk) {  // Adobe writes the inks inverted
      for (UINT x = 0; x < info->output_width; ++x) {
        const uint8_t* p = &(*row)[size_t(x) * 4];
        // With inverted inks 255 means no ink, so a colour is its ink value times the black value.
        // An ink of 200 with black at 128 gives 200 * 128 / 255 = 100.
        dest[x] = Argb(255, p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255);
      }
    }
  }
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, bool info_only, Image* out, uint8_t* target = nullptr,
                   size_t pitch = 0) {
  jpeg_decompress_struct info;
  JpegError error;
  // The error handlers have to be in place before jpeg_create_decompress, which can itself raise
  // an error.
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegFail;
  error.base.emit_message = JpegWarn;
  error.truncated = false;
  std::vector<uint8_t> row;  // CMYK rows; owned here, as a jump skips the destructors of the frames it leaves
  // Returns 0 when first called; a later JpegFail comes back here with 1. It must run before any
  // libjpeg call that can fail.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return kBad;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads from `data` in place, so the buffer has to outlive the decoder.
  jpeg_mem_src(&info, data, (unsigned long)size);
  // The size is judged from the header alone, before jpeg_start_decompress sets up its working
  // buffers.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !ImageSizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return kBad;
  }
  // The header fields are filled in even when the rows go to an outside target.
  out->width = info.image_width;
  out->height = info.image_height;
  out->file_format = D3DFMT_X8R8G8B8;
  out->kind = D3DXIFF_JPG;
  if (info_only) {
    jpeg_destroy_decompress(&info);
    return D3D_OK;
  }
  // libjpeg turns YCCK into CMYK but not into RGB, so both kinds are read as CMYK and converted in
  // ReadJpegRows. The rest uses the libjpeg-turbo BGRA output, whose fourth byte is 0xFF.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  ReadJpegRows(&info, cmyk, out, target, pitch, &row);
  // Taken before jpeg_finish_decompress, which reads on towards the end marker and may set
  // `truncated` itself; a warning raised only there does not fail the decode.
  const bool complete = info.output_scanline == info.output_height && !error.truncated;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (!complete) return kBad;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// PNG

struct PngSource {
  const uint8_t* data;
  size_t size;
  // Stays at or below `size`, which keeps the subtraction in PngRead from wrapping.
  size_t offset;
};

void PngRead(png_structp png, png_bytep dest, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return: it ends in PngErrorExit, so the copy below runs only when enough
  // bytes are left.
  if (length > source->size - source->offset) png_error(png, "truncated");
  std::memcpy(dest, source->data + source->offset, length);
  source->offset += length;
}

// An empty handler keeps libpng from printing its warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}
// Jumps to the setjmp in DecodePng. libpng must not get control back from its error handler.
void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

HRESULT DecodePng(const uint8_t* data, size_t size, bool info_only, Image* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
  if (!png) return E_OUTOFMEMORY;
  png_infop info = png_create_info_struct(png);
  PngSource source{data, size, 0};
  std::vector<png_bytep> rows;
  // One exit for a missing info struct and for every later libpng error, including those that
  // DecodePng raises itself with png_error. From here on, failing that way frees both structs.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return kBad;
  }
  // Makes libpng refuse overlong sides while it parses the header; the total pixel count is
  // checked separately below.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_read_fn(png, &source, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int colour = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  // A tRNS chunk gives transparency to colour types that have no alpha channel of their own, so it
  // counts as alpha below.
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (!ImageSizeAllowed(width, height)) png_error(png, "size");
  out->width = width;
  out->height = height;
  out->kind = D3DXIFF_PNG;
  out->has_alpha = (colour & PNG_COLOR_MASK_ALPHA) || trns;
  switch (colour) {
    case PNG_COLOR_TYPE_PALETTE: out->file_format = D3DFMT_P8; break;
    // Transparency wins over depth: 16-bit grey with tRNS is reported as A8L8, without it as L16.
    // Depths below 8 bits are reported as L8.
    case PNG_COLOR_TYPE_GRAY: out->file_format = trns ? D3DFMT_A8L8 : depth == 16 ? D3DFMT_L16 : D3DFMT_L8; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: out->file_format = D3DFMT_A8L8; break;
    default:
      // There is no 16-bit format without alpha in this mapping, so 16-bit RGB is reported as
      // A16B16G16R16 too, while has_alpha still tells the two apart.
      out->file_format = depth == 16 ? D3DFMT_A16B16G16R16 : out->has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
      break;
  }
  if (info_only) {
    png_destroy_read_struct(&png, &info, nullptr);
    return D3D_OK;
  }
  // From here the transformations bring every colour type to 8-bit B, G, R, A. This one turns
  // palettes into RGB, low-depth grey into 8 bits and tRNS into an alpha channel.
  png_set_expand(png);
  // Keeps the high byte of each 16-bit sample.
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque fourth byte only where no alpha channel exists, so real alpha is kept.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Applies the requested transformations to `info`; they must all be set by now, and the row size
  // below is only meaningful after this call.
  png_read_update_info(png, info);
  // The row pointers assume exactly four bytes per pixel, so any other layout would write past a
  // row.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "layout");
  if (!Allocate(out, width, height)) png_error(png, "out of memory");
  rows.resize(height);
  // The pointers lead straight into `pixels`, so the vector must not be resized before
  // png_read_image is done.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(&out->pixels[size_t(y) * width]);
  // Handles all interlace passes in one call. Chunks after the image data are not read.
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// BMP and DIB: 1/4/8-bit palettes, 16/24/32-bit with or without bit fields, RLE4/RLE8, top-down rows.

HRESULT DecodeBmp(const uint8_t* data, size_t size, bool info_only, Image* out) {
  // 14 bytes of file header plus 12 for the shortest info header, so the fixed reads just below
  // stay in range.
  if (size < 14 + 12) return kBad;
  const uint32_t bits_offset = Le32(data + 10);
  const uint8_t* h = data + 14;
  const uint32_t header_size = Le32(h);
  // Compared by subtraction, as adding 14 to a huge header_size could wrap in 32 bits.
  if (header_size < 12 || header_size > size - 14) return kBad;
  int64_t width, height;
  uint32_t bpp, compression = 0, colours_used = 0;
  // The 12-byte header has 16-bit sides and neither compression nor colour count, so those two
  // keep their zeros.
  if (header_size == 12) {
    width = Le16(h + 4);
    height = int16_t(Le16(h + 6));
    bpp = Le16(h + 10);
  } else {
    if (header_size < 40) return kBad;
    // Held in 64 bits so that negating a height of -2147483648 is well defined; the size check
    // then refuses the result.
    width = int32_t(Le32(h + 4));
    height = int32_t(Le32(h + 8));
    bpp = Le16(h + 14);
    compression = Le32(h + 16);
    colours_used = Le32(h + 32);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  // A zero height is refused by ImageSizeAllowed; a negative width has to be caught first, as the
  // cast would make it huge.
  if (width <= 0 || !ImageSizeAllowed(uint64_t(width), uint64_t(height))) return kBad;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (compression == 3 || compression == 6) {
    const size_t count = compression == 6 ? 4 : 3;
    const size_t at = 14 + 40;  // after a 40-byte header, or inside a longer one: the same place
    if (at + count * 4 > size) return kBad;
    for (size_t i = 0; i < count; ++i) masks[i] = Le32(data + at + i * 4);
    // Headers of 56 bytes or more carry an alpha mask of their own, used even when the compression
    // value promises three masks. header_size was checked against the file, so the read is in
    // range.
    if (header_size >= 56) masks[3] = Le32(data + 14 + 52);
  } else if (bpp == 16) {
    // Without bit fields 16-bit pixels are 5-5-5, and the top bit is not taken as alpha.
    masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
  }
  const bool rle = compression == 1 || compression == 2;
  // Run-length coding is accepted only with its own depth: 1 with 8 bits, 2 with 4 bits.
  if (!(compression == 0 || compression == 3 || compression == 6 || (compression == 1 && bpp == 8) ||
        (compression == 2 && bpp == 4)))
    return kBad;
  switch (bpp) {
    case 1: case 4: case 8: out->file_format = D3DFMT_P8; break;
    case 16:
      out->file_format = masks[3] ? D3DFMT_A1R5G5B5 : masks[1] == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
      break;
    case 24: out->file_format = D3DFMT_R8G8B8; break;
    case 32: out->file_format = masks[3] ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8; break;
    default: return kBad;
  }
  out->kind = D3DXIFF_BMP;
  out->width = UINT(width);
  out->height = UINT(height);
  out->has_alpha = masks[3] != 0;
  if (info_only) return D3D_OK;

  uint32_t palette[256];
  // Indices beyond the stored entries show as opaque black.
  std::fill(palette, palette + 256, 0xFF000000u);
  if (bpp <= 8) {
    // The 12-byte header goes with 3-byte entries, the longer ones with 4-byte entries whose last
    // byte is ignored.
    const size_t entry = header_size == 12 ? 3 : 4;
    // Zero means a full palette: 16 entries at 4 bits. Larger claims are cut to the array size,
    // and then to what the file can hold.
    size_t count = colours_used ? colours_used : (1u << bpp);
    if (count > 256) count = 256;
    const size_t at = 14 + size_t(header_size);
    if (at > size) return kBad;
    count = std::min(count, (size - at) / entry);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = data + at + i * entry;
      palette[i] = Argb(255, p[2], p[1], p[0]);
    }
  }
  if (bits_offset >= size) return kBad;
  if (!Allocate(out, UINT(width), UINT(height))) return kBad;
  const uint8_t* bits = data + bits_offset;
  const size_t available = size - bits_offset;
  // Maps a stored row to its place in the top-first image. In a bottom-up file 10 rows high,
  // stored row 0 becomes row 9.
  auto row_of = [&](uint64_t y) { return top_down ? y : uint64_t(height) - 1 - y; };

  if (rle) {
    // Pixels the stream never reaches stay transparent black, as skipped runs are meant to.
    std::fill(out->pixels.begin(), out->pixels.end(), 0u);
    out->has_alpha = true;
    size_t at = 0;
    uint64_t x = 0, y = 0;
    // Pixels outside the image are dropped but still advance x, so an overlong run never wraps
    // into the next row.
    auto put = [&](uint32_t index) {
      if (x < uint64_t(width) && y < uint64_t(height)) out->pixels[row_of(y) * width + x] = palette[index & 0xFF];
      ++x;
    };
    // Every step starts with a pair of bytes: a count and a value, or zero and an escape code.
    while (at + 2 <= available && y < uint64_t(height)) {
      const uint8_t count = bits[at], value = bits[at + 1];
      at += 2;
      if (count) {
        // At 4 bits the two halves of the byte alternate, high half first: count 5 with 0x7A gives
        // 7, A, 7, A, 7.
        for (int i = 0; i < count; ++i) put(bpp == 8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4));
      } else if (value == 0) {
        // Escape 0 ends the row, 1 ends the picture, and 2 moves right and down by the next two
        // bytes.
        x = 0;
        ++y;
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        if (at + 2 > available) break;
        x += bits[at];
        y += bits[at + 1];
        at += 2;
      } else {
        // Values from 3 up announce that many literal pixels. At 4 bits, 5 pixels take 3 bytes.
        const size_t bytes = bpp == 8 ? value : (value + 1) / 2;
        // A literal run that is cut short ends the loop; the pixels placed so far are kept and the
        // decode still succeeds.
        if (bytes > available - at) break;
        for (int i = 0; i < value; ++i) put(bpp == 8 ? bits[at + i] : (i & 1) ? (bits[at + i / 2] & 0x0F) : (bits[at + i / 2] >> 4));
        // Literal runs are padded to an even length, so 3 bytes advance by 4. With the padding
        // missing at the very end, `at` passes `available` by one, and the loop test then stops.
        at += (bytes + 1) & ~size_t(1);
      }
    }
    return D3D_OK;
  }

  // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // Covers all rows at once, so the pixel loops below need no bounds checks.
  if (stride * uint64_t(height) > available) return kBad;
  const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
  for (uint64_t y = 0; y < uint64_t(height); ++y) {
    const uint8_t* src = bits + y * stride;
    uint32_t* dest = &out->pixels[row_of(y) * width];
    for (uint64_t x = 0; x < uint64_t(width); ++x) {
      switch (bpp) {
        // The leftmost pixel sits in the highest bit; at 4 bits it sits in the high half.
        case 1: dest[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: dest[x] = palette[(src[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
        case 8: dest[x] = palette[src[x]]; break;
        case 24: dest[x] = Argb(255, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
        default: {
          const uint32_t p = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
          // A missing alpha mask gives 255, a missing colour mask 0.
          dest[x] = Argb(a.Get(p, 255), r.Get(p, 0), g.Get(p, 0), b.Get(p, 0));
        }
      }
    }
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// DDS: the top level of a 2-D texture, DXT1-5 or uncompressed with bit masks.

HRESULT DecodeDds(const uint8_t* data, size_t size, bool info_only, Image* out) {
  // The 4-byte signature and the 124-byte header make 128 bytes; both size fields, the header's
  // and the pixel format's, must hold their fixed values.
  if (size < 128 || Le32(data + 4) != 124 || Le32(data + 76) != 32) return kBad;
  const uint32_t height = Le32(data + 12), width = Le32(data + 16), mips = Le32(data + 28);
  const uint32_t pf_flags = Le32(data + 80), fourcc = Le32(data + 84), bit_count = Le32(data + 88);
  const uint32_t masks[4] = {Le32(data + 92), Le32(data + 96), Le32(data + 100), Le32(data + 104)};
  const uint32_t caps2 = Le32(data + 112);
  if (caps2 & (0x200 | 0x200000)) return kBad;  // cube maps and volumes are not 2-D textures
  if (!ImageSizeAllowed(width, height)) return kBad;
  out->width = width;
  out->height = height;
  // A count of 0 stands for a single level. The count is only reported: just the top level is
  // decoded.
  out->mip_levels = mips ? mips : 1;
  out->kind = D3DXIFF_DDS;
  const bool compressed = (pf_flags & 0x4) != 0;
  int block_bytes = 0;
  if (compressed) {
    switch (fourcc) {
      case D3DFMT_DXT1: block_bytes = 8; break;
      case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: block_bytes = 16; break;
      default: return kBad;
    }
    // The D3DFMT_DXTn values are the four-character codes themselves, so the code converts
    // directly.
    out->file_format = D3DFORMAT(fourcc);
    // True for DXT1 as well, since its blocks can hold fully transparent pixels.
    out->has_alpha = true;
  } else {
    if (!(bit_count == 8 || bit_count == 16 || bit_count == 24 || bit_count == 32)) return kBad;
    const bool alpha = (pf_flags & 0x1) || (pf_flags & 0x2);
    const bool luminance = (pf_flags & 0x20000) != 0;
    // Needs both an alpha flag and a non-empty mask; the pixel loop relies on this to decide
    // whether to read alpha.
    out->has_alpha = alpha && masks[3];
    if (luminance) out->file_format = out->has_alpha ? D3DFMT_A8L8 : D3DFMT_L8;
    else if (bit_count == 8 && (pf_flags & 0x2)) out->file_format = D3DFMT_A8;
    else if (bit_count == 16) out->file_format = out->has_alpha ? (masks[3] == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_A4R4G4B4)
                                                                 : masks[1] == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
    else if (bit_count == 24) out->file_format = D3DFMT_R8G8B8;
    else if (bit_count == 32) out->file_format = masks[0] == 0xFF ? (out->has_alpha ? D3DFMT_A8B8G8R8 : D3DFMT_X8B8G8R8)
                                                                  : (out->has_alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
    else out->file_format = D3DFMT_L8;
  }
  if (info_only) return D3D_OK;
  const uint8_t* bits = data + 128;
  const size_t available = size - 128;
  if (!Allocate(out, width, height)) return kBad;
  if (compressed) {
    // Partial blocks count as whole ones: 5 x 5 pixels need 2 x 2 blocks, 32 bytes for DXT1 and 64
    // for the others.
    const uint64_t bw = (uint64_t(width) + 3) / 4, bh = (uint64_t(height) + 3) / 4;
    if (bw * bh * block_bytes > available) return kBad;
    zd3d::DecodeDxt(D3DFORMAT(fourcc), bits, width, height, reinterpret_cast<uint8_t*>(out->pixels.data()));
    return D3D_OK;
  }
  const uint64_t pixel_bytes = bit_count / 8;
  // Rows are taken as tightly packed, with no padding between them.
  if (uint64_t(width) * height * pixel_bytes > available) return kBad;
  const bool luminance = (pf_flags & 0x20000) != 0;
  // An empty alpha mask makes Get return 255, so files without alpha come out opaque.
  const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(out->has_alpha ? masks[3] : 0);
  for (uint64_t i = 0; i < uint64_t(width) * height; ++i) {
    const uint8_t* p = bits + i * pixel_bytes;
    uint32_t v = 0;
    // Joins one to four bytes, lowest first, so the same masks work at every pixel size.
    for (uint64_t k = 0; k < pixel_bytes; ++k) v |= uint32_t(p[k]) << (8 * k);
    if (luminance) {
      // Grey is read through the red mask and copied to all three colours.
      const uint32_t l = r.Get(v, 0);
      out->pixels[i] = Argb(a.Get(v, 255), l, l, l);
    } else if (out->file_format == D3DFMT_A8) {
      out->pixels[i] = Argb(a.Get(v, 255), 0, 0, 0);
    } else {
      out->pixels[i] = Argb(a.Get(v, 255), r.Get(v, 0), g.Get(v, 0), b.Get(v, 0));
    }
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// PPM/PGM (binary, 8 or 16 bits) and PFM: a text header of whitespace-separated tokens, then samples.

struct HeaderReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  // Reads one token; '#' starts a comment (PPM only).
  bool Token(std::string* token, bool comments) {
    // Skips whitespace and comments, then collects up to 32 characters. `at` is left on the byte
    // that ended the token. A NUL byte ends one too, because strchr also matches the terminator of
    // its set.
    token->clear();
    while (at < size) {
      const char c = char(data[at]);
      if (comments && c == '#') {
        while (at < size && data[at] != '\n') ++at;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at;
      } else {
        break;
      }
    }
    while (at < size && !std::strchr(" \t\r\n#", char(data[at])) && token->size() < 32) token->push_back(char(data[at++]));
    return !token->empty();
  }
  bool Number(uint64_t* value, bool comments) {
    std::string t;
    // At most 9 digits, so std::stoull cannot throw and the value stays below 10^9. Signs are
    // refused by the digit test.
    if (!Token(&t, comments) || t.size() > 9) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    *value = std::stoull(t);
    return true;
  }
};

HRESULT DecodePpm(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return kBad;
  const bool rgb = data[1] == '6';
  // Starts after the two signature characters.
  HeaderReader header{data, size, 2};
  uint64_t width, height, max_value;
  if (!header.Number(&width, true) || !header.Number(&height, true) || !header.Number(&max_value, true)) return kBad;
  if (max_value == 0 || max_value > 65535 || !ImageSizeAllowed(width, height)) return kBad;
  if (header.at >= size) return kBad;
  ++header.at;  // the single whitespace byte before the samples
  out->width = UINT(width);
  out->height = UINT(height);
  out->kind = D3DXIFF_PPM;
  const bool wide = max_value > 255;
  out->file_format = rgb ? (wide ? D3DFMT_A16B16G16R16 : D3DFMT_X8R8G8B8) : (wide ? D3DFMT_L16 : D3DFMT_L8);
  if (info_only) return D3D_OK;
  const uint64_t channels = rgb ? 3 : 1, sample_bytes = wide ? 2 : 1;
  // The size limit was applied above, so this product cannot overflow, and `sample` can read
  // without checks of its own.
  if (width * height * channels * sample_bytes > size - header.at) return kBad;
  Allocate(out, UINT(width), UINT(height));
  const uint8_t* p = data + header.at;
  auto sample = [&]() -> uint32_t {
    // Two-byte samples are stored high byte first.
    uint32_t v = wide ? (uint32_t(p[0]) << 8 | p[1]) : p[0];
    p += sample_bytes;
    if (v > max_value) v = uint32_t(max_value);
    // Scales to 0..255 with rounding: with a maximum of 15, a 7 becomes (1785 + 7) / 15 = 119.
    return uint32_t((uint64_t(v) * 255 + max_value / 2) / max_value);
  };
  for (uint32_t& pixel : out->pixels) {
    // Separate statements fix the reading order; as arguments of one call, the samples could be
    // read in any order.
    const uint32_t r = sample();
    const uint32_t g = rgb ? sample() : r;
    const uint32_t b = rgb ? sample() : r;
    pixel = Argb(255, r, g, b);
  }
  return D3D_OK;
}

HRESULT DecodePfm(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (size < 2 || data[0] != 'P' || (data[1] != 'F' && data[1] != 'f')) return kBad;
  const bool rgb = data[1] == 'F';
  HeaderReader header{data, size, 2};
  uint64_t width, height;
  std::string scale_text;
  if (!header.Number(&width, false) || !header.Number(&height, false) || !header.Token(&scale_text, false))
    return kBad;
  char* end = nullptr;
  // Only the sign is used, to choose the byte order: negative means little-endian. Zero is
  // refused, and so is trailing text after the number.
  const double scale = std::strtod(scale_text.c_str(), &end);
  if (*end || scale == 0.0 || !ImageSizeAllowed(width, height) || header.at >= size) return kBad;
  ++header.at;
  out->width = UINT(width);
  out->height = UINT(height);
  out->kind = D3DXIFF_PFM;
  out->file_format = rgb ? D3DFMT_A32B32G32R32F : D3DFMT_R32F;
  if (info_only) return D3D_OK;
  const uint64_t channels = rgb ? 3 : 1;
  if (width * height * channels * 4 > size - header.at) return kBad;
  Allocate(out, UINT(width), UINT(height));
  const bool little = scale < 0;
  const uint8_t* p = data + header.at;
  auto sample = [&]() {
    uint32_t bits = little ? Le32(p) : (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    p += 4;
    float v;
    std::memcpy(&v, &bits, 4);
    // Values above 1.0 become 255 and negative ones 0; the range beyond that is lost.
    return FloatToByte(v);
  };
  for (uint64_t y = 0; y < height; ++y) {  // rows run bottom to top
    uint32_t* row = &out->pixels[(height - 1 - y) * width];
    for (uint64_t x = 0; x < width; ++x) {
      const uint32_t r = sample();
      const uint32_t g = rgb ? sample() : r;
      const uint32_t b = rgb ? sample() : r;
      row[x] = Argb(255, r, g, b);
    }
  }
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------------------
// TGA: colour-mapped, true-colour and grey, raw or run-length coded, any origin.

HRESULT DecodeTga(const uint8_t* data, size_t size, bool info_only, Image* out) {
  // The fixed header is 18 bytes; the id text and the colour map follow it.
  if (size < 18) return kBad;
  const uint8_t id_length = data[0], colour_map = data[1], type = data[2], bpp = data[16], descriptor = data[17];
  const UINT map_first = Le16(data + 3), map_length = Le16(data + 5), map_bpp = data[7];
  const UINT width = Le16(data + 12), height = Le16(data + 14);
  if (colour_map > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return kBad;
  if (!ImageSizeAllowed(width, height)) return kBad;
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3.
  const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11, rle = type >= 9;
  const bool map_ok = map_bpp == 15 || map_bpp == 16 || map_bpp == 24 || map_bpp == 32;
  // With no signature to go by, these checks are what turns away unrelated files. Mapped pixels
  // need a colour map and 8- or 16-bit indices, and grey must be 8 bits; a true-colour file may
  // carry a map as well, which is only stepped over.
  if ((colour_map && !map_ok) || (mapped ? (!colour_map || (bpp != 8 && bpp != 16))
                                         : grey ? bpp != 8 : !(bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32)))
    return kBad;
  const int alpha_bits = descriptor & 0x0F;
  out->width = width;
  out->height = height;
  out->kind = D3DXIFF_TGA;
  if (mapped) out->file_format = D3DFMT_P8;
  else if (grey) out->file_format = D3DFMT_L8;
  else if (bpp == 24) out->file_format = D3DFMT_R8G8B8;
  else if (bpp == 32) out->file_format = alpha_bits ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  else out->file_format = alpha_bits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
  // Bits 0 to 3 of the descriptor tell whether the fourth byte or the top bit means alpha. Mapped
  // images report none here.
  out->has_alpha = (bpp == 32 || bpp == 16) && alpha_bits && !mapped;
  if (info_only) return D3D_OK;

  // A 32-bit colour map keeps its alpha in the pixels, although has_alpha stays false for mapped
  // images.
  const bool keep_alpha = out->has_alpha || (mapped && map_bpp == 32);
  auto colour = [keep_alpha](const uint8_t* p, UINT bits) -> uint32_t {
    switch (bits) {
      case 8: return Argb(255, p[0], p[0], p[0]);
      case 15:
      case 16: {
        const uint32_t v = Le16(p);
        const uint32_t a = (bits == 16 && keep_alpha) ? ((v & 0x8000) ? 255 : 0) : 255;
        // Each 5-bit value is scaled and truncated: 31 gives 255, 16 gives 16 * 255 / 31 = 131.
        return Argb(a, ((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
      }
      case 24: return Argb(255, p[2], p[1], p[0]);
      default: return Argb(keep_alpha ? p[3] : 255, p[2], p[1], p[0]);
    }
  };
  size_t at = 18 + size_t(id_length);
  std::vector<uint32_t> palette;
  if (colour_map) {
    const size_t entry = (map_bpp + 7) / 8;
    // `at` may already lie past the end because of the id length; the min keeps the subtraction
    // from wrapping.
    if (size_t(map_length) * entry > size - std::min(size, at)) return kBad;
    // The map may start at an index above 0; the slots before it stay opaque black, so pixel
    // indices need no adjusting.
    palette.assign(size_t(map_first) + map_length, 0xFF000000u);
    for (UINT i = 0; i < map_length; ++i) palette[map_first + i] = colour(data + at + i * entry, map_bpp);
    at += size_t(map_length) * entry;
  }
  if (at > size) return kBad;
  const size_t pixel_bytes = (bpp + 7) / 8;
  const uint64_t count = uint64_t(width) * height;
  // Each coded packet covers at most 128 pixels: a file too short even for that is refused before allocating.
  const uint64_t least = rle ? (count + 127) / 128 * (1 + pixel_bytes) : count * pixel_bytes;
  if (least > size - at) return kBad;
  Allocate(out, width, height);
  auto value = [&](const uint8_t* p) -> uint32_t {
    if (!mapped) return colour(p, grey ? 8 : bpp);
    const UINT index = bpp == 8 ? p[0] : Le16(p);
    // An index outside the map gives opaque black and does not fail the file.
    return index < palette.size() ? palette[index] : 0xFF000000u;
  };
  const bool right_to_left = descriptor & 0x10, top_down = descriptor & 0x20;
  // Turns the running pixel number into a position for any of the four origins. Counting in one
  // sequence lets a packet run on from one row into the next.
  auto place = [&](uint64_t i, uint32_t pixel) {
    const uint64_t x = i % width, y = i / width;
    out->pixels[(top_down ? y : height - 1 - y) * width + (right_to_left ? width - 1 - x : x)] = pixel;
  };
  uint64_t i = 0;
  while (i < count) {
    if (!rle) {
      place(i++, value(data + at));
      at += pixel_bytes;
      continue;
    }
    if (at >= size) return kBad;
    const uint8_t header = data[at++];
    // The low 7 bits hold the length minus one, so 0x83 repeats one pixel 4 times. The last packet
    // is cut to the pixels still wanted.
    const uint64_t run = std::min<uint64_t>((header & 0x7F) + 1, count - i);
    if (header & 0x80) {
      if (pixel_bytes > size - at) return kBad;
      const uint32_t pixel = value(data + at);
      at += pixel_bytes;
      for (uint64_t k = 0; k < run; ++k) place(i++, pixel);
    } else {
      // Only the pixels that will be used have to be present, as `run` was already cut.
      if (run * pixel_bytes > size - at) return kBad;
      for (uint64_t k = 0; k < run; ++k, at += pixel_bytes) place(i++, value(data + at));
    }
  }
  return D3D_OK;
}

// Radiance RGBE: header lines up to an empty line, the "-Y h +X w" resolution line, then flat or run-length
// coded scanlines.
HRESULT DecodeHdr(const uint8_t* data, size_t size, bool info_only, Image* out) {
  size_t at = 0;
  // Reads up to a newline and steps over it. Only the first 256 characters are kept, the rest
  // skipped; a line without a newline counts as truncated.
  auto line = [&](std::string* text) {
    text->clear();
    while (at < size && data[at] != '\n') {
      if (text->size() < 256) text->push_back(char(data[at]));
      ++at;
    }
    if (at >= size) return false;
    ++at;
    return true;
  };
  std::string text;
  // A file without a FORMAT line is taken as RGBE.
  bool rgbe = true;
  do {
    if (!line(&text)) return kBad;
    if (text.rfind("FORMAT=", 0) == 0) rgbe = text == "FORMAT=32-bit_rle_rgbe";
  } while (!text.empty());
  if (!rgbe || !line(&text)) return kBad;
  unsigned long long height = 0, width = 0;
  char tail = 0;
  // The extra %c catches anything after the width: sscanf would then return 3. Other axis orders
  // and directions are refused.
  if (std::sscanf(text.c_str(), "-Y %llu +X %llu%c", &height, &width, &tail) != 2) return kBad;
  if (!ImageSizeAllowed(width, height)) return kBad;
  out->width = UINT(width);
  out->height = UINT(height);
  out->kind = D3DXIFF_HDR;
  out->file_format = D3DFMT_A32B32G32R32F;
  if (info_only) return D3D_OK;
  Allocate(out, UINT(width), UINT(height));
  // One scanline with its four channels interleaved, reused for every row.
  std::vector<uint8_t> scan(size_t(width) * 4);
  for (uint64_t y = 0; y < height; ++y) {
    if (size - at < 4) return kBad;
    // Two bytes of 2 and a clear top bit mark a coded scanline, possible only for widths 8 to
    // 32767. Each row is judged by itself, so a file can mix both kinds.
    const bool coded = width >= 8 && width <= 0x7FFF && data[at] == 2 && data[at + 1] == 2 && !(data[at + 2] & 0x80);
    if (coded) {
      if ((uint64_t(data[at + 2]) << 8 | data[at + 3]) != width) return kBad;
      at += 4;
      // A coded scanline stores each channel in full before the next, so bytes are spread 4 apart.
      for (int channel = 0; channel < 4; ++channel) {
        for (uint64_t x = 0; x < width;) {
          if (at >= size) return kBad;
          uint32_t count = data[at++];
          // Counts above 128 repeat the next byte: 131 means 3 copies. Smaller counts announce
          // that many literal bytes.
          const bool run = count > 128;
          if (run) count -= 128;
          // A zero count would never advance x, and one longer than the rest of the row would
          // overrun `scan`.
          if (count == 0 || count > width - x || (run ? size - at < 1 : size - at < count)) return kBad;
          for (uint32_t k = 0; k < count; ++k) scan[(x + k) * 4 + channel] = run ? data[at] : data[at + k];
          at += run ? 1 : count;
          x += count;
        }
      }
    } else {
      if (size - at < width * 4) return kBad;
      std::memcpy(scan.data(), data + at, size_t(width) * 4);
      at += size_t(width) * 4;
    }
    for (uint64_t x = 0; x < width; ++x) {
      const uint8_t* e = &scan[x * 4];
      // The shared exponent is biased by 128, and another 8 scales the byte mantissas. Exponent
      // 128 gives 2^-8, so a mantissa of 128 becomes 0.5. Exponent 0 means black.
      const float f = e[3] ? std::ldexp(1.0f, int(e[3]) - 136) : 0.0f;
      out->pixels[y * width + x] = Argb(255, FloatToByte(e[0] * f), FloatToByte(e[1] * f), FloatToByte(e[2] * f));
    }
  }
  return D3D_OK;
}

}  // namespace

// With a non-null target no pixel memory is allocated, and the header data goes to a throwaway
// Image. The target needs four bytes per pixel in each row, and a decode that fails midway leaves
// the rows already written.
HRESULT DecodeJpegInto(const uint8_t* data, size_t size, uint8_t* target, size_t pitch) {
  Image header;
  return DecodeJpeg(data, size, false, &header, target, pitch);
}

// The sides are tested first, so the product cannot overflow. The product limit is the tighter one
// for large images: 32768 x 4096 just fits, 32768 x 32768 does not.
bool ImageSizeAllowed(uint64_t width, uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

HRESULT DecodeImage(const uint8_t* data, size_t size, bool info_only, Image* out) {
  *out = Image();
  HRESULT hr = kBad;
  // The leading bytes choose the decoder, whatever the file is called. Each test checks `size`
  // before it looks at the data.
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) hr = DecodeJpeg(data, size, info_only, out);
  else if (size >= 8 && !png_sig_cmp(data, 0, 8)) hr = DecodePng(data, size, info_only, out);
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M') hr = DecodeBmp(data, size, info_only, out);
  else if (size >= 4 && !std::memcmp(data, "DDS ", 4)) hr = DecodeDds(data, size, info_only, out);
  else if (size >= 2 && data[0] == '#' && data[1] == '?') hr = DecodeHdr(data, size, info_only, out);
  else if (size >= 2 && data[0] == 'P' && (data[1] == 'F' || data[1] == 'f')) hr = DecodePfm(data, size, info_only, out);
  else if (size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6')) hr = DecodePpm(data, size, info_only, out);
  else hr = DecodeTga(data, size, info_only, out);  // TGA has no signature: tried last, its header checked
  // Drops header fields and pixels a decoder had filled in before failing, so a caller sees either
  // a full result or an empty Image.
  if (FAILED(hr)) *out = Image();
  return hr;
}

HRESULT ReadFileBytes(const char* path, std::vector<uint8_t>* bytes) {
  // Cleared first, so earlier content does not survive a failed call.
  bytes->clear();
  if (!path) return D3DERR_INVALIDCALL;
  FILE* file = PlatformOpenFile(path, "rb");
  if (!file) return D3DXERR_INVALIDDATA;
  // Closes the file on every return below.
  std::unique_ptr<FILE, int (*)(FILE*)> owner(file, std::fclose);
  if (std::fseek(file, 0, SEEK_END) != 0) return D3DXERR_INVALIDDATA;
  const long length = std::ftell(file);
  // Refuses empty files, and also the -1 with which ftell reports an error. The rewind is needed
  // because the length was found by seeking to the end.
  if (length <= 0 || uint64_t(length) > kMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0) return D3DXERR_INVALIDDATA;
  bytes->resize(size_t(length));
  // A short read counts as failure, and the partly filled buffer is not handed out.
  if (std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
    bytes->clear();
    return D3DXERR_INVALIDDATA;
  }
  return D3D_OK;
}

}  // namespace zd3dx
