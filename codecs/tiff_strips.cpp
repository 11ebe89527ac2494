// TIFF strips and tiles: sizes, reading and decompressing one strip or tile, the band walks and PackBits.
#include <cstring>
#include <memory>
#include <new>

#include "codecs/tiff.h"

namespace {

// Turns the stored strips or tiles of a TIFF into rows of the raster. A gather function allocates
// buffers for one strip or tile, walks the image band by band through WalkStrips or WalkTiles, has
// Decompress fill the buffers, and hands the rows to TiffPutContig or TiffPutSeparate. Strips and
// tiles share the same arrays in the image (strips, byteCounts, stripCount), so only the index
// calculation tells them apart. With planarConfig 2 each sample has its own run of strips or
// tiles, and sizes then count one sample per pixel.
uint64_t SamplesPerRowUnit(const sTiffImage* image) {
  return image->planarConfig == 2 ? 1 : image->samplesPerPixel;
}

// Decompresses strip or tile number index into wanted bytes of output, with zeros where the data runs
// out early, so that it never shows stale or uninitialised bytes (LZW writes its own zeros).
void Decompress(sTiffImage* image, uint32_t index, size_t wanted, uint8_t* output) {
  if (image->compression != 5) std::memset(output, 0, wanted);
  const uint8_t* source = image->strips[index];
  // Without byteCounts the source counts as empty, so an uncompressed strip comes out as zeros.
  size_t bytes = image->byteCounts ? image->byteCounts[index] : 0;
  switch (image->compression) {
    // The copy is bounded by both sides: 500 stored bytes with 300 wanted copy 300, and 200 stored
    // bytes leave the last 100 zero.
    case 1: std::memcpy(output, source, bytes < wanted ? bytes : wanted); break;
    case 2:
    case 3:
    case 4: TiffDecodeCcitt(image, output, source, wanted, bytes); break;
    case 5: TiffDecodeLzw(output, source, wanted, bytes); break;
    case 32773: TiffDecodePackBits(wanted, source, output, bytes); break;
    // Decoder results are not looked at and an unlisted compression just leaves the zeros, so the
    // read functions still report success.
    default: break;
  }
  // Swapping comes after decompression because the codecs work on bytes, and only then do whole
  // samples lie in the output. Samples of 8 bits or fewer have no byte order.
  if (!image->littleEndian) {
    if (image->bitsPerSample == 16) SwapShortArray(output, wanted / 2);
    else if (image->bitsPerSample == 32) SwapLongArray(output, wanted / 4);
  }
}

struct sPlanes {
  std::unique_ptr<uint8_t[]> plane[4];
  bool Allocate(size_t size) {
    for (auto& p : plane) {
      // A size of 0 still allocates one byte, so null always means that memory ran out. Planes
      // allocated before a failure are freed with the struct.
      p.reset(new (std::nothrow) uint8_t[size ? size : 1]());
      if (!p) return false;
    }
    return true;
  }
};

// Which samples become planes: R, G, B, then alpha when there is one, or K for CMYK.
bool ReadsFourthPlane(const sTiffImage* image) { return image->alphaKind != 0 || image->photometric == 5; }

// The step from one image row to the next in the raster: only orientation 1 moves to higher
// addresses.
int64_t RowDirection(const sTiffImage* image) { return image->orientation == 1 ? 1 : -1; }

}  // namespace

// Rows are padded to whole bytes: 10 pixels of 1 bit are 10 bits and take 2 bytes. The product is
// formed in 64 bits so that a large width does not wrap.
uint64_t TiffScanlineSize(const sTiffImage* image) {
  return (uint64_t(image->width) * image->bitsPerSample * SamplesPerRowUnit(image) + 7) / 8;
}

uint64_t TiffTileRowSize(const sTiffImage* image) {
  if (image->tileLength == 0 || image->tileWidth == 0) return 0;
  return (uint64_t(image->tileWidth) * image->bitsPerSample * SamplesPerRowUnit(image) + 7) / 8;
}

// A full tile, including the padding of tiles that reach past the right or bottom edge.
uint64_t TiffTileSize(const sTiffImage* image) { return uint64_t(image->tileLength) * TiffTileRowSize(image); }

// Strips are numbered down one plane, then on through the next. With height 100 and 30 rows per
// strip a plane has 4 strips, so row 65 of sample 1 is strip 2 + 4 = 6.
uint32_t TiffComputeStrip(const sTiffImage* image, uint32_t row, uint32_t sample) {
  // Zero counts as one row per strip, which keeps the divisions below defined.
  uint32_t rps = image->rowsPerStrip ? image->rowsPerStrip : 1;
  uint64_t strip = row / rps;
  if (image->planarConfig == 2) {
    if (sample >= image->samplesPerPixel) return 0;
    strip += uint64_t(sample) * ((uint64_t(image->height) + rps - 1) / rps);
  }
  // A number past the end becomes stripCount, which TiffReadStrip refuses.
  return strip > image->stripCount ? image->stripCount : static_cast<uint32_t>(strip);
}

// Tiles are numbered across, then down, then plane by plane. A 100 x 100 image in 32 x 32 tiles
// has 4 across and 4 down, so x 40, y 70 is tile 4 * 2 + 1 = 9, and 25 in the plane of sample 1.
uint32_t TiffComputeTile(const sTiffImage* image, uint32_t x, uint32_t y, uint32_t sample) {
  uint64_t dx = image->tileWidth == 0xFFFFFFFFu ? image->width : image->tileWidth;
  uint64_t dy = image->tileLength == 0xFFFFFFFFu ? image->height : image->tileLength;
  if (dx == 0 || dy == 0) return 0;
  uint64_t across = (uint64_t(image->width) + dx - 1) / dx;
  uint64_t tile;
  if (image->planarConfig == 2) {
    tile = across * (uint64_t(sample) * ((uint64_t(image->height) + dy - 1) / dy) + y / dy) + x / dx;
  } else {
    tile = across * (y / dy) + x / dx;
  }
  // Saturates instead of wrapping, since a wrapped number could name an existing tile.
  return tile > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(tile);
}

// Any pixel within a tile selects it. The output must hold TiffTileSize bytes even for a tile at
// the edge, because whole tiles are decompressed.
bool TiffReadTile(sTiffImage* image, uint32_t x, uint32_t y, uint32_t sample, uint8_t* output) {
  if (!image->strips || !output || x >= image->width || y >= image->height) return false;
  if (image->planarConfig == 2 && sample >= image->samplesPerPixel) return false;
  uint32_t tile = TiffComputeTile(image, x, y, sample);
  if (tile >= image->stripCount) return false;
  Decompress(image, tile, static_cast<size_t>(TiffTileSize(image)), output);
  return true;
}

// The caller guarantees room for wanted bytes, which may be fewer than the strip holds.
bool TiffReadStrip(sTiffImage* image, uint32_t strip, size_t wanted, uint8_t* output) {
  if (!image->strips || !output || strip >= image->stripCount) return false;
  Decompress(image, strip, wanted, output);
  return true;
}

namespace {

size_t StripBufferSize(const sTiffImage* image) {
  // Limited to the image height, so that a huge rowsPerStrip does not ask for a huge buffer.
  uint32_t rows = image->rowsPerStrip < image->height ? image->rowsPerStrip : image->height;
  return static_cast<size_t>(rows * TiffScanlineSize(image));
}

// The shared walk of both strip layouts; band(r, n, raster row, raster skew) converts rows r to r + n - 1.
template <typename Band>
void WalkStrips(sTiffImage* image, Band band) {
  // Must not be zero, because r % rps below divides by it.
  const uint32_t rps = image->rowsPerStrip;
  int64_t y = TiffStartRow(image);
  const int64_t dir = RowDirection(image);
  // Added to the raster pointer after each row. Going forward, the end of a row is the start of
  // the next; going backward, it takes two widths to reach the start of the previous row.
  const int64_t rasterSkew = image->orientation == 1 ? 0 : -2 * int64_t(image->width);
  for (uint32_t r = 0; r < image->height;) {
    uint32_t n = rps - r % rps;
    // The last band may be shorter: height 70 with 32 rows per strip gives bands of 32, 32 and 6.
    if (n > image->height - r) n = image->height - r;
    band(r, n, image->raster + y * image->width, rasterSkew);
    y += dir * n;
    r += n;
  }
}

}  // namespace

bool TiffGatherContigStrips(sTiffImage* image) {
  const uint64_t scanline = TiffScanlineSize(image);
  const size_t bufferSize = StripBufferSize(image);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize ? bufferSize : 1]);
  if (!buffer) return false;
  WalkStrips(image, [&](uint32_t r, uint32_t n, uint32_t* raster, int64_t rasterSkew) {
    const uint32_t rps = image->rowsPerStrip;
    bool last = r + n >= image->height;
    // The last strip is asked only for the rows the image still has, not for a full buffer.
    size_t wanted = last ? static_cast<size_t>(n * scanline) : bufferSize;
    // An unreadable strip leaves its band of the raster untouched and the walk goes on; only a
    // failed allocation makes the function return false.
    if (TiffReadStrip(image, TiffComputeStrip(image, r, 0), wanted, buffer.get())) {
      TiffPutContig(buffer.get() + (r % rps) * scanline, raster, rasterSkew, 0, image, image->width, n);
    }
  });
  return true;
}

bool TiffGatherSeparateStrips(sTiffImage* image) {
  const uint64_t scanline = TiffScanlineSize(image);
  const size_t bufferSize = StripBufferSize(image);
  sPlanes planes;
  if (!planes.Allocate(bufferSize)) return false;
  const bool fourth = ReadsFourthPlane(image);
  // Without a fourth sample, plane 3 stays at 255 for every band, because the loop below reads
  // only three planes.
  if (!fourth) std::memset(planes.plane[3].get(), 255, bufferSize);
  WalkStrips(image, [&](uint32_t r, uint32_t n, uint32_t* raster, int64_t rasterSkew) {
    const uint32_t rps = image->rowsPerStrip;
    size_t wanted = static_cast<size_t>((r % rps + n) * scanline);
    for (uint32_t s = 0; s < (fourth ? 4u : 3u); ++s) {
      // One unreadable plane skips the whole band, so samples left from the previous strip are
      // never mixed in.
      if (!TiffReadStrip(image, TiffComputeStrip(image, r, s), wanted, planes.plane[s].get())) return;
    }
    size_t at = (r % rps) * scanline;
    TiffPutSeparate(planes.plane[0].get() + at, planes.plane[1].get() + at, planes.plane[2].get() + at,
                    planes.plane[3].get() + at, raster, rasterSkew, 0, image, image->width, n);
  });
  return true;
}

namespace {

// The shared walk of both tile layouts; read(c, r) fills the tile buffers for the tile at (c, r).
template <typename Read, typename Put>
void WalkTiles(sTiffImage* image, Read read, Put put) {
  const uint32_t tw = image->tileWidth, tl = image->tileLength;
  const uint64_t tileRow = TiffTileRowSize(image);
  int64_t y = TiffStartRow(image);
  const int64_t dir = RowDirection(image);
  // Takes the pointer from the end of one tile row to the same column of the next raster row: for
  // width 100 and tile width 32 that is 68 forward, or -132 backward.
  const int64_t baseSkew = image->orientation == 1 ? int64_t(image->width) - tw : -(int64_t(tw) + image->width);
  for (uint32_t r = 0; r < image->height;) {
    uint32_t n = tl - r % tl;
    if (n > image->height - r) n = image->height - r;
    size_t at = static_cast<size_t>((r % tl) * tileRow);
    // The column is 64-bit so that c + tw cannot wrap near the largest widths.
    for (uint64_t c = 0; c < image->width; c += tw) {
      // A failed read gives up the rest of this row of tiles; the next row is still tried.
      if (!read(uint32_t(c), r)) break;
      uint32_t w = tw;
      uint32_t sourceSkew = 0;
      int64_t rasterSkew = baseSkew;
      // A tile crossing the right edge is cut. For width 100 and tile width 32, the tile at c 96
      // draws 4 pixels, skips 28 in the source, and its forward skew grows from 68 to 96, so 4 +
      // 96 is again one raster row.
      if (c + tw > image->width) {
        w = static_cast<uint32_t>(image->width - c);
        sourceSkew = static_cast<uint32_t>(c + tw - image->width);
        rasterSkew += sourceSkew;
      }
      put(at, image->raster + y * image->width + c, rasterSkew, sourceSkew, w, n);
    }
    y += dir * n;
    r += n;
  }
}

}  // namespace

bool TiffGatherContigTiles(sTiffImage* image) {
  const size_t tileSize = static_cast<size_t>(TiffTileSize(image));
  std::unique_ptr<uint8_t[]> tile(new (std::nothrow) uint8_t[tileSize ? tileSize : 1]);
  if (!tile) return false;
  uint8_t* buffer = tile.get();
  WalkTiles(
      image, [&](uint32_t c, uint32_t r) { return TiffReadTile(image, c, r, 0, buffer); },
      [&](size_t at, uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew, uint32_t w, uint32_t h) {
        TiffPutContig(buffer + at, raster, rasterSkew, sourceSkew, image, w, h);
      });
  return true;
}

bool TiffGatherSeparateTiles(sTiffImage* image) {
  const size_t tileSize = static_cast<size_t>(TiffTileSize(image));
  sPlanes planes;
  if (!planes.Allocate(tileSize)) return false;
  const bool fourth = ReadsFourthPlane(image);
  if (!fourth) std::memset(planes.plane[3].get(), 255, tileSize);
  WalkTiles(
      image,
      [&](uint32_t c, uint32_t r) {
        for (uint32_t s = 0; s < (fourth ? 4u : 3u); ++s) {
          // A tile counts as read only when all its planes were, so put never sees a partial set.
          if (!TiffReadTile(image, c, r, s, planes.plane[s].get())) return false;
        }
        return true;
      },
      [&](size_t at, uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew, uint32_t w, uint32_t h) {
        TiffPutSeparate(planes.plane[0].get() + at, planes.plane[1].get() + at, planes.plane[2].get() + at,
                        planes.plane[3].get() + at, raster, rasterSkew, sourceSkew, image, w, h);
      });
  return true;
}

// Returns false when the source ends before wanted bytes are written; what was decoded until then
// stays in the output.
bool TiffDecodePackBits(size_t wanted, const uint8_t* source, uint8_t* output, size_t sourceBytes) {
  size_t in = 0, out = 0;
  while (out < wanted) {
    if (in >= sourceBytes) return false;
    // The control byte is signed: 0 to 127 copies the next n + 1 bytes, while -1 to -127 repeats
    // the next byte 1 - n times. 0xFE is -2 and gives 3 copies.
    int n = static_cast<int8_t>(source[in++]);
    // -128 is a filler that takes up only itself.
    if (n == -128) continue;
    if (n < 0) {
      if (in >= sourceBytes) return false;
      size_t run = size_t(1 - n);
      if (run > wanted - out) run = wanted - out;
      std::memset(output + out, source[in++], run);
      out += run;
    } else {
      // A literal is cut to the source as well as to the output.
      size_t run = size_t(n) + 1;
      if (run > wanted - out) run = wanted - out;
      // The position then advances by the uncut length and may pass the end of the source, which
      // the test at the top of the loop catches.
      if (run > sourceBytes - in) run = sourceBytes - in;
      std::memcpy(output + out, source + in, run);
      in += size_t(n) + 1;
      out += run;
    }
  }
  return true;
}
