// A small TIFF writer for fixtures: either byte order, strips or tiles, planes, PackBits and LZW.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tiff_fixture {

// Builds complete TIFF files in memory from a plain description of a picture. WriteTiff takes the
// strips or tiles from rawStrips, or from EncodeStrips, which packs the samples row by row and
// then compresses each strip on its own. One growing byte buffer receives the header, the strips,
// the long tag values and the directory in that order, so an offset is simply the buffer's size
// when an item is appended. The header is written before the directory's place is known and is
// patched afterwards. Tag values are held as 32-bit numbers and narrowed on writing when their
// type is 3.
struct sTag {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  std::vector<uint32_t> values;
};

// The defaults describe one 8-bit grey pixel. With rawStrips set, samples is not read and
// compression only decides what the tags say.
struct sPicture {
  bool bigEndian = false;
  uint32_t width = 1;
  uint32_t height = 1;
  uint16_t bits = 8;
  uint16_t spp = 1;
  int photometric = 1;  // -1 leaves the tag out
  uint16_t planar = 1;
  uint16_t compression = 1;
  uint32_t rowsPerStrip = 0;  // 0 leaves the tag out
  uint32_t tileWidth = 0;     // tiles when both are set
  uint32_t tileLength = 0;
  std::vector<uint16_t> extraSamples;
  std::vector<uint16_t> colormap;  // all reds, then greens, then blues
  int orientation = 0;             // 0 leaves the tag out
  int inkSet = 0;                  // 0 leaves the tag out
  int fillOrder = 0;               // 0 leaves the tag out
  uint32_t faxOptions = 0;         // T4 options when non-zero
  bool lzwOldOrder = false;
  // A list that is too short is allowed: EncodeStrips stores 0 for the samples it lacks.
  std::vector<uint32_t> samples;                 // width x height x spp, pixel by pixel
  std::vector<std::vector<uint8_t>> rawStrips;   // when set: the strips or tiles as stored
  std::vector<sTag> tags;                        // added, or replacing a tag of the same number
  // Applied after tags, so a number in both lists ends up absent.
  std::vector<uint16_t> dropTags;
};

// Packs codes of varying width into bytes. Between calls fewer than 8 bits wait in acc_. A code
// must fit its width, because Put does not mask it and higher bits would spill into its
// neighbours.
class cBitWriter {
 public:
  explicit cBitWriter(bool lsbFirst = false) : lsbFirst_(lsbFirst) {}
  void Put(uint32_t code, int width) {
    if (lsbFirst_) {
      // New bits go above the waiting ones: Put(5, 3) then Put(1, 6) gives 13, so 0x0D is written
      // and one 0 bit waits.
      acc_ |= uint64_t(code) << count_;
      count_ += width;
      while (count_ >= 8) {
        out_.push_back(uint8_t(acc_));
        acc_ >>= 8;
        count_ -= 8;
      }
    } else {
      // New bits go below the waiting ones: Put(5, 3) then Put(1, 6) gives 101000001, so 0xA0 is
      // written and a single 1 waits.
      acc_ = (acc_ << width) | code;
      count_ += width;
      while (count_ >= 8) {
        out_.push_back(uint8_t(acc_ >> (count_ - 8)));
        count_ -= 8;
      }
      acc_ &= (uint64_t(1) << count_) - 1;
    }
  }
  // A string of '0' and '1'; any other character is ignored.
  void Put(const std::string& bits) {
    for (char c : bits) {
      if (c == '0' || c == '1') Put(uint32_t(c - '0'), 1);
    }
  }
  std::vector<uint8_t> Finish() {
    // Fills the last byte with zero bits. Nothing is waiting afterwards, so a second call returns
    // the same bytes.
    if (count_ > 0) Put(0, 8 - count_);
    return out_;
  }

 private:
  bool lsbFirst_;
  uint64_t acc_ = 0;
  int count_ = 0;
  std::vector<uint8_t> out_;
};

// Alternates repeat runs and literal runs of at most 128 bytes. For 5 5 5 7 8 it writes 0xFE 5,
// then 0x01 7 8.
inline std::vector<uint8_t> PackBitsEncode(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    // A pair stays in the literal run; a repeat is used from three equal bytes on. The count byte
    // is 1 - run, from 0xFE for 3 down to 0x81 for 128.
    if (run >= 3) {
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    size_t start = i, n = 0;
    while (i < in.size() && n < 128) {
      // Stops where three equal bytes begin so that the outer loop can code them as a repeat. This
      // cannot happen on the first pass, as run was below 3, so n is at least 1 and n - 1 does not
      // wrap.
      if (i + 2 < in.size() && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
      ++i;
      ++n;
    }
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), in.begin() + long(start), in.begin() + long(start + n));
  }
  return out;
}

// LZW as the reader expects it: codes widen as its table reaches 511, 1023 and 2047 entries (one later
// in the old, least-significant-bit-first order), and a clear code comes before the table fills.
inline std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& in, bool oldOrder = false) {
  constexpr uint32_t kClear = 256, kEnd = 257;
  cBitWriter bits(oldOrder);
  // Both tables are indexed by prefix code * 256 + next byte. An entry counts only if its stamp
  // equals the current generation, so a clear just raises generation instead of wiping a million
  // entries.
  std::vector<uint32_t> stamp(4096 * 256, 0);
  std::vector<uint16_t> child(4096 * 256, 0);
  uint32_t generation = 1;
  uint32_t next = 258;
  uint32_t emitted = 0;  // codes since the last clear
  const uint32_t late = oldOrder ? 1 : 0;
  auto widthOf = [&](uint32_t index) {
    if (index <= 1) return 9;
    // The reader adds no entry for the first code after a clear, hence index - 2. Code 255 gives
    // 258 + 253 = 511 and is the first with 10 bits; in the old order it is code 256.
    uint32_t tableNext = std::min<uint32_t>(258 + (index - 2), 4096);
    int width = 9;
    for (uint32_t t : {511u, 1023u, 2047u}) width += tableNext >= t + late ? 1 : 0;
    return std::min(width, 12);
  };
  auto emit = [&](uint32_t code) {
    ++emitted;
    bits.Put(code, widthOf(emitted));
  };
  emit(kClear);
  emitted = 0;
  if (in.empty()) {
    emit(kEnd);
    return bits.Finish();
  }
  // w is the code of the longest match not yet emitted. The bytes A B A B give clear, 65, 66, 258,
  // end, where 258 stands for A B.
  uint32_t w = in[0];
  for (size_t i = 1; i < in.size(); ++i) {
    uint32_t c = in[i];
    uint32_t key = w * 256 + c;
    if (stamp[key] == generation) {
      w = child[key];
      continue;
    }
    emit(w);
    stamp[key] = generation;
    child[key] = uint16_t(next++);
    w = c;
    if (next >= 4093) {
      // The clear code still goes out at the current width, so emitted is reset after it. The
      // pending w was just set to a single byte and stays valid in the emptied table.
      emit(kClear);
      emitted = 0;
      next = 258;
      ++generation;
    }
  }
  emit(w);
  emit(kEnd);
  return bits.Finish();
}

class cTiffBuilder {
 public:
  explicit cTiffBuilder(bool bigEndian) : big_(bigEndian) {}
  // Gives the same buffer that U16 and U32 append to, so raw bytes and numbers can be mixed in
  // order.
  std::vector<uint8_t>& Bytes() { return out_; }
  void U16(uint16_t v) {
    if (big_) {
      out_.push_back(uint8_t(v >> 8));
      out_.push_back(uint8_t(v));
    } else {
      out_.push_back(uint8_t(v));
      out_.push_back(uint8_t(v >> 8));
    }
  }
  void U32(uint32_t v) {
    if (big_) {
      U16(uint16_t(v >> 16));
      U16(uint16_t(v));
    } else {
      U16(uint16_t(v));
      U16(uint16_t(v >> 16));
    }
  }
  // Overwrites four bytes that must already exist; it does not grow the buffer.
  void Put32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
  }

 private:
  bool big_;
  std::vector<uint8_t> out_;
};

// Packs one row of samples as the file stores them.
inline void PackRow(std::vector<uint8_t>& out, const std::vector<uint32_t>& samples, unsigned bits, bool big) {
  if (bits == 8) {
    for (uint32_t s : samples) out.push_back(uint8_t(s));
  } else if (bits == 16 || bits == 32) {
    for (uint32_t s : samples) {
      for (unsigned b = 0; b < bits / 8; ++b) {
        // A 16-bit sample uses shifts 8 and 0 in big-endian order, 0 and 8 in little-endian order.
        unsigned shift = big ? bits - 8 - 8 * b : 8 * b;
        out.push_back(uint8_t(s >> shift));
      }
    }
  } else {
    // A fresh writer for each row makes every row start on a byte: three 4-bit samples take two
    // bytes, the last four bits being 0.
    cBitWriter w;
    for (uint32_t s : samples) w.Put(s, int(bits));
    std::vector<uint8_t> packed = w.Finish();
    out.insert(out.end(), packed.begin(), packed.end());
  }
}

inline std::vector<std::vector<uint8_t>> EncodeStrips(const sPicture& s) {
  const bool tiled = s.tileWidth && s.tileLength;
  // Separate planes give one full set of strips per sample, with plane 0 first; otherwise one set
  // holds all samples interleaved.
  const uint32_t planes = s.planar == 2 ? s.spp : 1;
  const uint32_t perPixel = s.planar == 2 ? 1 : s.spp;
  auto sample = [&](uint32_t x, uint32_t y, uint32_t c) -> uint32_t {
    // Tiles at the right and bottom edges reach past the picture and are filled with 0, so each
    // tile has its full size.
    if (x >= s.width || y >= s.height) return 0;
    size_t i = (size_t(y) * s.width + x) * s.spp + c;
    return i < s.samples.size() ? s.samples[i] : 0;
  };
  auto row = [&](std::vector<uint8_t>& out, uint32_t x0, uint32_t count, uint32_t y, uint32_t plane) {
    std::vector<uint32_t> values;
    for (uint32_t x = x0; x < x0 + count; ++x) {
      for (uint32_t c = 0; c < perPixel; ++c) values.push_back(sample(x, y, s.planar == 2 ? plane : c));
    }
    PackRow(out, values, s.bits, s.bigEndian);
  };
  std::vector<std::vector<uint8_t>> strips;
  for (uint32_t p = 0; p < planes; ++p) {
    if (tiled) {
      for (uint32_t ty = 0; ty < s.height; ty += s.tileLength) {
        for (uint32_t tx = 0; tx < s.width; tx += s.tileWidth) {
          std::vector<uint8_t> tile;
          for (uint32_t y = ty; y < ty + s.tileLength; ++y) row(tile, tx, s.tileWidth, y, p);
          strips.push_back(tile);
        }
      }
    } else {
      // The last strip may be shorter: height 10 with 4 rows per strip gives 4, 4 and 2.
      uint32_t rps = s.rowsPerStrip && s.rowsPerStrip < s.height ? s.rowsPerStrip : s.height;
      for (uint32_t y0 = 0; y0 < s.height; y0 += rps) {
        std::vector<uint8_t> strip;
        for (uint32_t y = y0; y < std::min(s.height, y0 + rps); ++y) row(strip, 0, s.width, y, p);
        strips.push_back(strip);
      }
    }
  }
  for (auto& strip : strips) {
    if (s.compression == 5) strip = LzwEncode(strip, s.lzwOldOrder);
    else if (s.compression == 32773) strip = PackBitsEncode(strip);
  }
  return strips;
}

inline std::vector<uint8_t> WriteTiff(const sPicture& s) {
  const std::vector<std::vector<uint8_t>> strips = s.rawStrips.empty() ? EncodeStrips(s) : s.rawStrips;
  const bool tiled = s.tileWidth && s.tileLength;
  cTiffBuilder b(s.bigEndian);
  std::vector<uint8_t>& out = b.Bytes();
  out.push_back(s.bigEndian ? 'M' : 'I');
  out.push_back(s.bigEndian ? 'M' : 'I');
  b.U16(42);
  b.U32(0);  // directory offset, set below
  std::vector<uint32_t> offsets, counts;
  for (const auto& strip : strips) {
    offsets.push_back(uint32_t(out.size()));
    counts.push_back(uint32_t(strip.size()));
    out.insert(out.end(), strip.begin(), strip.end());
    // Keeps the next offset even; the padding byte is not part of the strip's count.
    if (out.size() & 1) out.push_back(0);
  }

  std::vector<sTag> tags;
  auto add = [&](uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
    tags.push_back(sTag{tag, type, std::move(values)});
  };
  add(256, 4, {s.width});
  add(257, 4, {s.height});
  add(258, 3, std::vector<uint32_t>(s.spp ? s.spp : 1, s.bits));
  add(259, 3, {s.compression});
  if (s.photometric >= 0) add(262, 3, {uint32_t(s.photometric)});
  if (s.fillOrder) add(266, 3, {uint32_t(s.fillOrder)});
  if (s.orientation) add(274, 3, {uint32_t(s.orientation)});
  add(277, 3, {s.spp});
  if (!tiled && s.rowsPerStrip) add(278, 4, {s.rowsPerStrip});
  add(284, 3, {s.planar});
  if (s.faxOptions) add(s.compression == 4 ? 293 : 292, 4, {s.faxOptions});
  if (!s.colormap.empty()) add(320, 3, std::vector<uint32_t>(s.colormap.begin(), s.colormap.end()));
  if (tiled) {
    add(322, 4, {s.tileWidth});
    add(323, 4, {s.tileLength});
    add(324, 4, offsets);
    add(325, 4, counts);
  } else {
    add(273, 4, offsets);
    add(279, 4, counts);
  }
  if (s.inkSet) add(332, 3, {uint32_t(s.inkSet)});
  if (!s.extraSamples.empty()) add(338, 3, std::vector<uint32_t>(s.extraSamples.begin(), s.extraSamples.end()));
  for (const sTag& t : s.tags) {
    // Removes the earlier tag first, so each number occurs once and the last one given wins.
    tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const sTag& o) { return o.tag == t.tag; }), tags.end());
    tags.push_back(t);
  }
  for (uint16_t drop : s.dropTags) {
    tags.erase(std::remove_if(tags.begin(), tags.end(), [&](const sTag& o) { return o.tag == drop; }), tags.end());
  }
  // Ascending order also puts the strip offsets (273) before their byte counts (279), which
  // TiffReadDirectory relies on.
  std::sort(tags.begin(), tags.end(), [](const sTag& a, const sTag& c) { return a.tag < c.tag; });

  // Values of more than four bytes go before the directory.
  std::vector<uint32_t> fields;
  for (const sTag& t : tags) {
    size_t size = t.values.size() * (t.type == 3 ? 2 : 4);
    if (size <= 4) {
      // Keeps fields in step with tags; the value itself goes into the entry later.
      fields.push_back(0);
      continue;
    }
    fields.push_back(uint32_t(out.size()));
    for (uint32_t v : t.values) {
      if (t.type == 3) b.U16(uint16_t(v));
      else b.U32(v);
    }
  }
  if (out.size() & 1) out.push_back(0);
  // The directory starts here, so the placeholder in the header can now be filled in.
  b.Put32At(4, uint32_t(out.size()));
  b.U16(uint16_t(tags.size()));
  for (size_t i = 0; i < tags.size(); ++i) {
    const sTag& t = tags[i];
    b.U16(t.tag);
    b.U16(t.type);
    b.U32(uint32_t(t.values.size()));
    size_t size = t.values.size() * (t.type == 3 ? 2 : 4);
    // Must be the same size rule as in the loop above: three SHORTs take 6 bytes and need an
    // offset, two fit in the entry.
    if (size > 4) {
      b.U32(fields[i]);
    } else if (t.type == 3) {
      // SHORTs fill the field from its first byte in both byte orders, with zeros after them.
      b.U16(t.values.empty() ? 0 : uint16_t(t.values[0]));
      b.U16(t.values.size() > 1 ? uint16_t(t.values[1]) : 0);
    } else {
      b.U32(t.values.empty() ? 0 : t.values[0]);
    }
  }
  b.U32(0);
  return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a failed write, and a failed close counts as failure because
  // buffered bytes may be lost there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace tiff_fixture
