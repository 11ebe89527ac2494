// TIFF reader: the decoded-image record and the operations that read, decompress and convert a TIFF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/win32.h"

struct sTiffDirEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;  // the value field as one 32-bit integer in host order
};

// Presence flags, first word.
enum : uint32_t {
  kTiffHasWidth = 0x4,
  kTiffHasLength = 0x8,
  kTiffHasBitsPerSample = 0x10,
  kTiffHasCompression = 0x20,
  kTiffHasPhotometric = 0x40,
  kTiffHasStripOffsets = 0x8000,
  kTiffHasOrientation = 0x10000,
  kTiffHasSamplesPerPixel = 0x20000,
  kTiffHasRowsPerStrip = 0x40000,
  kTiffHasStripByteCounts = 0x80000,
  kTiffHasPlanarConfig = 0x1000000,
};
// Presence flags, second word.
enum : uint32_t {
  kTiffHasColormap = 0x1000,
  kTiffHasTileWidth = 0x4000,
  kTiffHasTileLength = 0x8000,
  kTiffHasTileOffsets = 0x10000,
  kTiffHasTileByteCounts = 0x20000,
  kTiffHasInkSet = 0x40000,
  kTiffHasExtraSamples = 0x800000,
};

// Layout codes.
enum : int32_t {
  kTiffContigTiles = 1,
  kTiffSeparateTiles = 2,
  kTiffContigStrips = 3,
  kTiffSeparateStrips = 4,
};

struct sTiffColor {
  uint16_t r, g, b;
};

struct sTiffImage {
  uint16_t entryCount;
  sTiffDirEntry* entries;
  uint32_t flags1;
  uint32_t flags2;
  uint32_t width;
  uint32_t height;
  uint16_t bitsPerSample;
  uint16_t samplesPerPixel;
  uint32_t colormapCount;
  uint32_t alphaKind;  // 0 none, 1 associated, 2 unassociated
  uint32_t rowsPerStrip;
  uint16_t photometric;
  uint16_t planarConfig;
  uint16_t compression;
  uint16_t orientation;
  uint16_t fillOrder;
  uint16_t inkSet;
  uint16_t extraSampleCount;
  uint16_t stripCount;
  uint32_t tileLength;
  uint32_t tileWidth;
  uint32_t faxOptions;
  bool contiguous;
  bool tiled;
  uint32_t* raster;          // width x height ARGB, rows top to bottom
  const uint8_t** strips;    // start of each strip or tile in the file data
  sTiffColor* colormap;
  uint8_t* greyMap;
  uint32_t* bilevelMap;      // 256 lists of 8 pixels
  uint32_t* paletteMap;      // 256 lists of 8 pixels
  uint16_t* extraSamples;
  uint32_t* byteCounts;      // once decoding starts: clipped to the file, one per strip
  uint32_t* offsets;
  int32_t layout;
  int32_t routine;
  bool littleEndian;
  bool result;
};

// File and directory.
bool LoadTiff(const char* path, sTiffImage* image);
void InitTiff(sTiffImage* image);
void FreeTiff(sTiffImage* image);
bool TiffReadDirectory(sTiffImage* image, const uint8_t* data, size_t length);
bool TiffSetupDecoder(sTiffImage* image);
bool TiffCanDecode(sTiffImage* image);
uint32_t TiffStartRow(sTiffImage* image);
bool TiffDecodeImage(sTiffImage* image);
uint16_t SwapShort(uint16_t value);
uint32_t SwapLong(uint32_t value);
void SwapShortArray(void* values, size_t count);
void SwapLongArray(void* values, size_t count);
size_t GetFileLength(FILE* file);

// The largest raster, strip or tile buffer the reader allocates, in bytes.
constexpr uint64_t kTiffMaxBufferBytes = 0x10000000;

// Strips, tiles and decompression.
uint64_t TiffScanlineSize(const sTiffImage* image);
uint64_t TiffTileRowSize(const sTiffImage* image);
uint64_t TiffTileSize(const sTiffImage* image);
uint32_t TiffComputeStrip(const sTiffImage* image, uint32_t row, uint32_t sample);
uint32_t TiffComputeTile(const sTiffImage* image, uint32_t x, uint32_t y, uint32_t sample);
bool TiffReadTile(sTiffImage* image, uint32_t x, uint32_t y, uint32_t sample, uint8_t* output);
bool TiffReadStrip(sTiffImage* image, uint32_t strip, size_t wanted, uint8_t* output);
bool TiffGatherContigStrips(sTiffImage* image);
bool TiffGatherSeparateStrips(sTiffImage* image);
bool TiffGatherContigTiles(sTiffImage* image);
bool TiffGatherSeparateTiles(sTiffImage* image);
bool TiffDecodePackBits(size_t wanted, const uint8_t* source, uint8_t* output, size_t sourceBytes);
// Writes all wanted bytes: what the codes give, then zeros from where the data ends or breaks off.
bool TiffDecodeLzw(uint8_t* output, const uint8_t* source, size_t wanted, size_t sourceBytes);
bool TiffDecodeCcitt(sTiffImage* image, uint8_t* output, const uint8_t* source, size_t wanted,
                     size_t sourceBytes);

// Fax decoding state for one strip or tile.
struct sTiffFaxState {
  uint32_t rowBytes;
  int64_t rowWidth;
  int64_t a0;
  int64_t b1;
  int64_t refIndex;      // next reference run after b1
  uint64_t bits;         // accumulator, next bit in the top position of the low bitCount bits
  int bitCount;
  int64_t pending;       // run being accumulated, not yet closed
  bool eol;
  bool modifiedHuffman;  // compression 2: no EOLs, rows start on byte boundaries
  int64_t* runs;
  uint32_t runCount;
  int64_t* refRuns;
  uint32_t refCount;
  uint32_t runCapacity;
  const uint8_t* source;
  const uint8_t* sourceStart;
  const uint8_t* sourceEnd;
  const uint8_t* byteTable;
};

void TiffFaxFillRow(sTiffFaxState* fax, uint8_t* row);
bool TiffFaxSkipToEol(sTiffFaxState* fax);
void TiffFaxFixRunTotal(sTiffFaxState* fax);
bool TiffFaxReadRow1D(sTiffFaxState* fax);
bool TiffFaxReadRow2D(sTiffFaxState* fax);
bool TiffFaxRows1D(sTiffFaxState* fax, uint8_t* output, size_t wanted);
bool TiffFaxRowsTagged(sTiffFaxState* fax, uint8_t* output, size_t wanted);
bool TiffFaxRowsG4(sTiffFaxState* fax, uint8_t* output, size_t wanted);

// Pixel conversion.
bool TiffBuildMaps(sTiffImage* image);
bool TiffBuildGreyMap(sTiffImage* image);
bool TiffBuildBilevelMap(sTiffImage* image);
bool TiffBuildPaletteMap(sTiffImage* image);
int TiffColormapBits(const sTiffImage* image);
void TiffNarrowColormap(sTiffImage* image);
void TiffFreeMaps(sTiffImage* image);
bool TiffPickContigRoutine(sTiffImage* image);
bool TiffPickSeparateRoutine(sTiffImage* image);
// Skews are in pixels; the source rows of a band are (w + source skew) pixels long, each starting on a byte.
void TiffPutContig(const uint8_t* source, uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew,
                   const sTiffImage* image, uint32_t w, uint32_t h);
void TiffPutSeparate(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                     uint32_t* raster, int64_t rasterSkew, uint32_t sourceSkew, const sTiffImage* image,
                     uint32_t w, uint32_t h);

// One band handed to a pixel routine: source rows (one per plane for separate data) of srcStride bytes,
// raster rows rowStep pixels apart (negative for bottom-up images).
struct sTiffBand {
  const uint8_t* src[4];
  size_t srcStride;
  uint32_t* raster;
  int64_t rowStep;
  uint32_t w;
  uint32_t h;
  uint32_t step;  // samples from one pixel to the next in contiguous data
  const sTiffImage* image;
};

void TiffPutPalette1(const sTiffBand& band);
void TiffPutPalette2(const sTiffBand& band);
void TiffPutPalette4(const sTiffBand& band);
void TiffPutPalette8(const sTiffBand& band);
void TiffPutPalette16(const sTiffBand& band);
void TiffPutGrey1(const sTiffBand& band);
void TiffPutGrey2(const sTiffBand& band);
void TiffPutGrey4(const sTiffBand& band);
void TiffPutGrey8(const sTiffBand& band);
void TiffPutGrey16(const sTiffBand& band);
void TiffPutRgb2(const sTiffBand& band);
void TiffPutRgb4(const sTiffBand& band);
void TiffPutRgb8(const sTiffBand& band);
void TiffPutRgbaAssoc8(const sTiffBand& band);
void TiffPutRgbaUnassoc8(const sTiffBand& band);
void TiffPutRgb16(const sTiffBand& band);
void TiffPutRgbOther(const sTiffBand& band);
void TiffPutCmyk8(const sTiffBand& band);
void TiffPutCmyk16(const sTiffBand& band);
void TiffPutSepRgb8(const sTiffBand& band);
void TiffPutSepRgbaAssoc8(const sTiffBand& band);
void TiffPutSepRgbaUnassoc8(const sTiffBand& band);
void TiffPutSepRgb16(const sTiffBand& band);
void TiffPutSepRgbOther(const sTiffBand& band);
void TiffPutSepCmyk(const sTiffBand& band);
