// TIFF reader: the file, its byte order, the first directory, the checks and the decoding set-up.
#include "codecs/tiff.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Loads a TIFF file and decodes its first directory into a raster of one 32-bit value per pixel.
// LoadTiff checks the header and copies the directory entries into the record; TiffReadDirectory
// turns them into fields, presence flags and pointers into the file's bytes. TiffDecodeImage then
// lets TiffSetupDecoder settle absent tags, test the combination and choose a layout, and calls
// the gather function for it. The record owns its arrays but not the file's bytes, which last only
// while LoadTiff runs. Its pointers must be null or owned before FreeTiff or LoadTiff, as both
// delete them.
struct sFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Reads the file's numbers in its own byte order.
struct sTiffReader {
  const uint8_t* data;
  size_t length;
  bool little;

  uint16_t U16(size_t at) const {
    return little ? uint16_t(data[at] | (data[at + 1] << 8)) : uint16_t((data[at] << 8) | data[at + 1]);
  }
  uint32_t U32(size_t at) const {
    // The bytes are widened to unsigned first, so shifting one by 24 cannot reach a sign bit.
    uint32_t b0 = data[at], b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
    return little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
  }
  // Subtracting from length instead of adding to offset avoids overflow. With length 100, offset
  // 96 holds 4 bytes but not 5.
  bool Holds(uint64_t offset, uint64_t bytes) const { return offset <= length && bytes <= length - offset; }
};

// The first and second 16-bit values of a value field, in file order.
uint16_t FirstShort(const sTiffReader& rd, uint32_t value) {
  // U32 has already applied the byte order, so the first two bytes are the low half in a
  // little-endian file and the high half otherwise. A SHORT 8 arrives as 0x00000008 or 0x00080000,
  // and both give 8.
  return rd.little ? uint16_t(value & 0xFFFF) : uint16_t(value >> 16);
}
uint16_t SecondShort(const sTiffReader& rd, uint32_t value) {
  return rd.little ? uint16_t(value >> 16) : uint16_t(value & 0xFFFF);
}
uint32_t ByType(const sTiffReader& rd, const sTiffDirEntry& e) {
  return e.type == 3 ? FirstShort(rd, e.value) : e.value;
}

enum class eArrayRead { kOk, kNoMemory, kOutside };

// An offsets or byte-counts array of n values; false when it lies outside the file or memory runs out.
eArrayRead ReadValueArray(const sTiffReader& rd, const sTiffDirEntry& e, uint32_t n, uint32_t** out) {
  uint32_t* values = new (std::nothrow) uint32_t[n ? n : 1]();
  if (!values) return eArrayRead::kNoMemory;
  // One value, or two SHORTs, fit in the entry's four bytes; anything longer makes e.value an
  // offset into the file.
  if (n == 1) {
    values[0] = ByType(rd, e);
  } else if (n == 2 && e.type == 3) {
    values[0] = FirstShort(rd, e.value);
    values[1] = SecondShort(rd, e.value);
  } else {
    size_t size = e.type == 3 ? 2 : 4;
    if (!rd.Holds(e.value, uint64_t(n) * size)) {
      delete[] values;
      return eArrayRead::kOutside;
    }
    for (uint32_t i = 0; i < n; ++i) {
      values[i] = size == 2 ? rd.U16(e.value + i * 2) : rd.U32(e.value + size_t(i) * 4);
    }
  }
  delete[] *out;
  *out = values;
  return eArrayRead::kOk;
}

// After the walk: one byte count per strip, every strip clipped to the file, and the strip pointers.
bool BuildStripPointers(sTiffImage* image, const sTiffReader& rd, uint32_t byteCountEntries) {
  uint32_t n = image->stripCount;
  delete[] image->strips;
  image->strips = nullptr;
  // Without offsets there is nothing to point at; TiffCanDecode refuses such a record later
  // because the offset flags are missing.
  if (!image->offsets) return true;
  uint32_t* counts = new (std::nothrow) uint32_t[n ? n : 1]();
  image->strips = new (std::nothrow) const uint8_t*[n ? n : 1];
  if (!counts || !image->strips) {
    delete[] counts;
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // In a file of 1000 bytes, offset 900 with count 200 is cut to 100 bytes, and offset 1200
    // becomes 1000 with count 0.
    uint64_t offset = image->offsets[i] < rd.length ? image->offsets[i] : rd.length;
    // byteCountEntries is the array's length when it was read. A later offsets tag can raise
    // stripCount, and strips beyond the array then get count 0.
    uint64_t count = (image->byteCounts && i < byteCountEntries) ? image->byteCounts[i] : 0;
    if (count > rd.length - offset) count = rd.length - offset;
    image->strips[i] = rd.data + offset;
    counts[i] = static_cast<uint32_t>(count);
  }
  delete[] image->byteCounts;
  image->byteCounts = counts;
  return true;
}

}  // namespace

uint16_t SwapShort(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

// Reverses all four bytes: 0x11223344 becomes 0x44332211.
uint32_t SwapLong(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

// Works byte by byte in place, so values needs no particular alignment.
void SwapShortArray(void* values, size_t count) {
  uint8_t* p = static_cast<uint8_t*>(values);
  for (size_t i = 0; i < count; ++i, p += 2) {
    uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
  }
}

void SwapLongArray(void* values, size_t count) {
  uint8_t* p = static_cast<uint8_t*>(values);
  for (size_t i = 0; i < count; ++i, p += 4) {
    uint8_t t0 = p[0], t1 = p[1];
    p[0] = p[3];
    p[1] = p[2];
    p[2] = t1;
    p[3] = t0;
  }
}

// Returns 0 for an empty file as well as for a failure, and LoadTiff refuses both. The final seek
// puts the position back at the start for the read that follows.
size_t GetFileLength(FILE* file) {
  if (!file) return 0;
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0 || length < 0) return 0;
  return static_cast<size_t>(length);
}

// Overwrites the pointers without freeing them, so a record that owns buffers must go through
// FreeTiff. The byte order, the entries with their count, and result are not touched.
void InitTiff(sTiffImage* image) {
  image->flags1 = 0;
  image->flags2 = 0;
  image->width = 1;
  image->height = 1;
  image->bitsPerSample = 1;
  image->samplesPerPixel = 1;
  image->colormapCount = 0;
  image->alphaKind = 0;
  // Stands for one strip covering the whole image; TiffReadDirectory cuts it down to the height.
  image->rowsPerStrip = 0xFFFFFFFFu;
  image->photometric = 0;
  image->planarConfig = 1;
  image->compression = 1;
  image->orientation = 1;
  image->fillOrder = 1;
  image->inkSet = 1;
  image->extraSampleCount = 0;
  image->stripCount = 0;
  image->tileLength = 0;
  image->tileWidth = 0;
  image->faxOptions = 0;
  image->contiguous = true;
  image->tiled = false;
  image->raster = nullptr;
  image->strips = nullptr;
  image->colormap = nullptr;
  image->greyMap = nullptr;
  image->bilevelMap = nullptr;
  image->paletteMap = nullptr;
  image->extraSamples = nullptr;
  image->byteCounts = nullptr;
  image->offsets = nullptr;
  image->layout = 0;
  image->routine = 0;
}

// Frees the strip pointer array but not the bytes it points to, and leaves the defaults in place
// so the record can be loaded again. The directory entries stay.
void FreeTiff(sTiffImage* image) {
  delete[] image->raster;
  delete[] image->strips;
  delete[] image->colormap;
  TiffFreeMaps(image);
  delete[] image->extraSamples;
  delete[] image->byteCounts;
  delete[] image->offsets;
  InitTiff(image);
}

// Expects littleEndian, entries and entryCount to be set. A false return may leave some arrays
// filled; they hang on the record, and LoadTiff frees them through FreeTiff.
bool TiffReadDirectory(sTiffImage* image, const uint8_t* data, size_t length) {
  sTiffReader rd{data, length, image->littleEndian};
  uint32_t byteCountEntries = 0;
  for (uint16_t i = 0; i < image->entryCount; ++i) {
    const sTiffDirEntry& e = image->entries[i];
    eArrayRead read = eArrayRead::kOk;
    switch (e.tag) {
      case 256: image->width = ByType(rd, e); image->flags1 |= kTiffHasWidth; break;
      case 257: image->height = ByType(rd, e); image->flags1 |= kTiffHasLength; break;
      case 258:
        // Up to two values lie in the entry and the first is used. With more, the smallest of the
        // first three counts, so 8, 8, 4 gives 4.
        if (e.count <= 2) {
          image->bitsPerSample = FirstShort(rd, e.value);
        } else if (rd.Holds(e.value, 6)) {
          uint16_t least = rd.U16(e.value);
          for (int k = 1; k < 3; ++k) {
            uint16_t v = rd.U16(e.value + k * 2);
            if (v < least) least = v;
          }
          image->bitsPerSample = least;
        } else {
          read = eArrayRead::kOutside;
        }
        image->flags1 |= kTiffHasBitsPerSample;
        break;
      case 259: image->compression = FirstShort(rd, e.value); image->flags1 |= kTiffHasCompression; break;
      case 262: image->photometric = FirstShort(rd, e.value); image->flags1 |= kTiffHasPhotometric; break;
      case 266: image->fillOrder = FirstShort(rd, e.value); break;
      case 273:
      case 324:
        // The count is kept in 16 bits: a longer list gives its first 65,535 strips or tiles.
        image->stripCount = static_cast<uint16_t>(e.count > 0xFFFF ? 0xFFFF : e.count);
        // Strips and tiles share offsets, byteCounts and stripCount; only the flags tell which tag
        // supplied them.
        read = ReadValueArray(rd, e, image->stripCount, &image->offsets);
        if (e.tag == 273) image->flags1 |= kTiffHasStripOffsets;
        else image->flags2 |= kTiffHasTileOffsets;
        break;
      case 274: image->orientation = FirstShort(rd, e.value); image->flags1 |= kTiffHasOrientation; break;
      case 277: image->samplesPerPixel = FirstShort(rd, e.value); image->flags1 |= kTiffHasSamplesPerPixel; break;
      case 278: image->rowsPerStrip = ByType(rd, e); image->flags1 |= kTiffHasRowsPerStrip; break;
      case 279:
      case 325:
        // The length of this array comes from stripCount, so the counts are read only once the
        // offsets are known.
        if (image->offsets) {
          read = ReadValueArray(rd, e, image->stripCount, &image->byteCounts);
          byteCountEntries = image->stripCount;
        }
        if (e.tag == 279) image->flags1 |= kTiffHasStripByteCounts;
        else image->flags2 |= kTiffHasTileByteCounts;
        break;
      case 284: image->planarConfig = FirstShort(rd, e.value); image->flags1 |= kTiffHasPlanarConfig; break;
      case 292:
      case 293: image->faxOptions = e.value; break;
      case 320: {
        // The map holds all reds, then greens, then blues. With 768 values n is 256, and entry k
        // takes values k, 256 + k and 512 + k, 1536 bytes in all.
        uint32_t n = e.count / 3;
        if (!rd.Holds(e.value, uint64_t(n) * 6)) {
          read = eArrayRead::kOutside;
          break;
        }
        sTiffColor* map = new (std::nothrow) sTiffColor[n ? n : 1]();
        if (!map) return false;
        for (uint32_t k = 0; k < n; ++k) {
          map[k].r = rd.U16(e.value + size_t(k) * 2);
          map[k].g = rd.U16(e.value + (size_t(n) + k) * 2);
          map[k].b = rd.U16(e.value + (size_t(n) * 2 + k) * 2);
        }
        delete[] image->colormap;
        image->colormap = map;
        image->colormapCount = n;
        image->flags2 |= kTiffHasColormap;
        break;
      }
      case 322: image->tileWidth = ByType(rd, e); image->flags2 |= kTiffHasTileWidth; break;
      case 323: image->tileLength = ByType(rd, e); image->flags2 |= kTiffHasTileLength; break;
      case 332:
        image->inkSet = e.type == 3 ? FirstShort(rd, e.value) : uint16_t(e.value & 0xFFFF);
        image->flags2 |= kTiffHasInkSet;
        break;
      case 338: {
        if (e.count > 0xFFFF || (e.count > 2 && !rd.Holds(e.value, uint64_t(e.count) * 2))) {
          read = eArrayRead::kOutside;
          break;
        }
        uint16_t* kinds = new (std::nothrow) uint16_t[e.count ? e.count : 1]();
        if (!kinds) return false;
        if (e.count <= 2) {
          // Runs for a count of 0 too, which is why the array has at least one element.
          kinds[0] = FirstShort(rd, e.value);
          if (e.count == 2) kinds[1] = SecondShort(rd, e.value);
        } else {
          for (uint32_t k = 0; k < e.count; ++k) kinds[k] = rd.U16(e.value + size_t(k) * 2);
        }
        delete[] image->extraSamples;
        image->extraSamples = kinds;
        image->extraSampleCount = static_cast<uint16_t>(e.count > 0xFFFF ? 0xFFFF : e.count);
        image->flags2 |= kTiffHasExtraSamples;
        break;
      }
      default: break;
    }
    // A tag whose values lie outside the file makes the whole file unreadable.
    if (read != eArrayRead::kOk) return false;
  }
  // An explicit 0 would divide every strip computation by zero; take it as absent.
  if (!(image->flags1 & kTiffHasRowsPerStrip) || image->rowsPerStrip > image->height || image->rowsPerStrip == 0) {
    image->rowsPerStrip = image->height;
  }
  return BuildStripPointers(image, rd, byteCountEntries);
}

// Only reads the record. It needs tiled to be settled, so TiffSetupDecoder calls it after setting
// that field.
bool TiffCanDecode(sTiffImage* image) {
  const uint32_t f1 = image->flags1, f2 = image->flags2;
  if (!(f1 & kTiffHasWidth) || !(f1 & kTiffHasLength)) return false;
  if (image->tiled) {
    // Tiled files may use the strip tags for their offsets and counts, since both kinds land in
    // the same arrays.
    if (!(f2 & kTiffHasTileOffsets) && !(f1 & kTiffHasStripOffsets)) return false;
    if (!(f2 & kTiffHasTileByteCounts) && !(f1 & kTiffHasStripByteCounts)) return false;
    if (image->tileWidth == 0 || image->tileLength == 0) return false;
  } else if (!(f1 & kTiffHasStripOffsets) || !(f1 & kTiffHasStripByteCounts)) {
    return false;
  }
  const unsigned bits = image->bitsPerSample;
  const unsigned spp = image->samplesPerPixel;
  // At least one channel must remain after the extra samples, which also keeps the subtraction
  // below from wrapping.
  if (bits == 0 || spp == 0 || image->extraSampleCount >= spp) return false;
  switch (image->compression) {
    case 1:
    case 5:
    case 32773: break;
    case 2:
    case 3:
    case 4:
      // The fax codings 2, 3 and 4 are accepted for one-bit samples only.
      if (bits != 1) return false;
      break;
    default: return false;
  }
  const unsigned channels = uint16_t(spp - image->extraSampleCount);
  unsigned photometric = image->photometric;
  // Works on a local copy because the flag stays clear even after TiffSetupDecoder has filled the
  // field. That function may choose 0 where this picks 1, but both reach the same case below.
  if (!(f1 & kTiffHasPhotometric)) {
    if (channels == 1) photometric = 1;
    else if (channels == 3) photometric = 2;
    else return false;
  }
  switch (photometric) {
    case 0:
    case 1:
    // Interleaved samples narrower than a byte are refused: two 4-bit samples per pixel fail with
    // planarConfig 1 and pass with 2.
    case 3: return !(image->planarConfig == 1 && spp > 1 && bits < 8);
    case 2: return channels >= 3;
    case 5: return image->inkSet == 1 && channels >= 4;
    case 6: return image->planarConfig == 1;
    default: return false;
  }
}

// Reduces the orientation to 1 or 4 and returns the matching first row. For height 100,
// orientation 3 becomes 4 and gives 99. The height must not be 0.
uint32_t TiffStartRow(sTiffImage* image) {
  switch (image->orientation) {
    case 1: return 0;
    case 4: return image->height - 1;
    case 3:
    case 7:
    case 8: image->orientation = 4; return image->height - 1;
    default: image->orientation = 1; return 0;
  }
}

bool TiffSetupDecoder(sTiffImage* image) {
  // Only a single extra sample of kind 1 or 2, associated or unassociated alpha, is taken as
  // alpha; otherwise alphaKind keeps its value.
  if (image->extraSampleCount == 1 && image->extraSamples &&
      (image->extraSamples[0] == 1 || image->extraSamples[0] == 2)) {
    image->alphaKind = image->extraSamples[0];
  }
  const uint16_t channels = uint16_t(image->samplesPerPixel - image->extraSampleCount);
  if (!(image->flags1 & kTiffHasPhotometric)) {
    if (channels == 1) {
      unsigned c = image->compression;
      // In bilevel fax data 0 normally means white, so those codings default to 0 and other
      // single-channel images to 1.
      image->photometric = (c == 2 || c == 3 || c == 4) ? 0 : 1;
    } else if (channels == 3) {
      image->photometric = 2;
    } else {
      return false;
    }
  }
  if (image->planarConfig == 2 && channels > 1) image->contiguous = false;
  // One tile tag is enough to mark the file as tiled; if the other size is missing it is still 0,
  // and TiffCanDecode refuses the file.
  if (image->flags2 & (kTiffHasTileWidth | kTiffHasTileLength)) image->tiled = true;
  if (!TiffCanDecode(image)) return false;
  // Every buffer the decoding allocates stays within the same bound as the raster.
  uint64_t band = image->tiled ? TiffTileSize(image)
                               : uint64_t(image->rowsPerStrip < image->height ? image->rowsPerStrip : image->height) *
                                     TiffScanlineSize(image);
  // A band is one tile, or the rows of one strip. The strip product is formed in 64 bits so that
  // it is compared before it can be cut to 32, and an empty band is refused too.
  if (band == 0 || band > kTiffMaxBufferBytes) return false;
  if (image->tiled) image->layout = image->contiguous ? kTiffContigTiles : kTiffSeparateTiles;
  else image->layout = image->contiguous ? kTiffContigStrips : kTiffSeparateStrips;
  return image->contiguous ? TiffPickContigRoutine(image) : TiffPickSeparateRoutine(image);
}

// Frees the lookup maps on each way out, including a set-up that failed after building some of
// them.
bool TiffDecodeImage(sTiffImage* image) {
  if (!TiffSetupDecoder(image)) {
    TiffFreeMaps(image);
    return false;
  }
  bool ok = false;
  switch (image->layout) {
    case kTiffContigTiles: ok = TiffGatherContigTiles(image); break;
    case kTiffSeparateTiles: ok = TiffGatherSeparateTiles(image); break;
    case kTiffContigStrips: ok = TiffGatherContigStrips(image); break;
    case kTiffSeparateStrips: ok = TiffGatherSeparateStrips(image); break;
    default: break;
  }
  TiffFreeMaps(image);
  return ok;
}

bool LoadTiff(const char* path, sTiffImage* image) {
  // This and a failed open return before the record is touched, so an earlier image survives them.
  if (!path || !*path || !image) return false;
  std::unique_ptr<FILE, sFileCloser> file(PlatformOpenFile(path, "rb"));
  if (!file) return false;
  FreeTiff(image);
  image->result = false;
  // Frees everything loaded so far and returns false, so each later check can simply return
  // fail().
  auto fail = [image]() {
    FreeTiff(image);
    image->result = false;
    return false;
  };

  size_t length = GetFileLength(file.get());
  // Eight bytes of header and two for the entry count are the least a file can have; this also
  // covers the fixed reads at 2 and 4.
  if (length < 10) return fail();
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length]);
  if (!data || std::fread(data.get(), 1, length, file.get()) != length) return fail();
  file.reset();

  // Anything but MM is read as little-endian. The test for 42 then catches a wrong order, since
  // swapped bytes would read as 10752.
  image->littleEndian = !(data[0] == 'M' && data[1] == 'M');
  sTiffReader rd{data.get(), length, image->littleEndian};
  if (rd.U16(2) != 42) return fail();
  uint32_t dir = rd.U32(4);
  if (!rd.Holds(dir, 2)) return fail();
  uint16_t count = rd.U16(dir);
  // Each entry takes 12 bytes: a directory at 8 with 12 entries needs the bytes from 10 up to 154.
  // The sum is made in 64 bits so that a large offset cannot wrap.
  if (count == 0 || !rd.Holds(uint64_t(dir) + 2, uint64_t(count) * 12)) return fail();

  delete[] image->entries;
  // The count stays 0 until the new array exists, so a failed allocation does not leave a count
  // without entries.
  image->entryCount = 0;
  image->entries = new (std::nothrow) sTiffDirEntry[count];
  if (!image->entries) return fail();
  image->entryCount = count;
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = size_t(dir) + 2 + size_t(i) * 12;
    sTiffDirEntry& e = image->entries[i];
    e.tag = rd.U16(at);
    e.type = rd.U16(at + 2);
    e.count = rd.U32(at + 4);
    // Kept as one 32-bit number in the file's byte order; FirstShort and SecondShort later take
    // SHORTs out of it.
    e.value = rd.U32(at + 8);
  }

  if (!TiffReadDirectory(image, data.get(), length)) {
    delete[] image->entries;
    image->entries = nullptr;
    image->entryCount = 0;
    return fail();
  }
  // Checked before decoding because TiffStartRow subtracts 1 from the height and the raster needs
  // at least one pixel.
  if (image->width == 0 || image->height == 0) return fail();
  uint64_t rasterBytes = uint64_t(image->width) * image->height * 4;
  if (rasterBytes > kTiffMaxBufferBytes) return fail();
  // Rows that no strip reaches stay transparent black.
  image->raster = new (std::nothrow) uint32_t[uint64_t(image->width) * image->height]();
  if (!image->raster) return fail();

  image->result = TiffDecodeImage(image);
  if (!image->result) return fail();
  // These pointers lead into data, which is freed on return, so they must not outlive this call.
  delete[] image->strips;
  image->strips = nullptr;
  return true;
}
