// Writes LightWave object files for the tests and the fuzzing seeds: IFF chunks (8-byte headers) and
// sub-chunks (6-byte headers), big-endian, lengths filled in and odd lengths padded when they close.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {

// Appends big-endian data to one byte buffer while a stack remembers the chunks still open. The
// constructor opens FORM and leaves it open, so whatever is written next nests inside it. Chunk
// and Sub reserve a zero length, which End fills in for the innermost open chunk. Bytes closes the
// chunks that are left, so nothing should be added after it. The writing calls return the writer
// so that they can be chained.
class LwoWriter {
 public:
  explicit LwoWriter(const char* formType = "LWO2") {
    Chunk("FORM");
    Id(formType);
  }

  LwoWriter& Chunk(const char* id) { return Open(id, false); }
  LwoWriter& Sub(const char* id) { return Open(id, true); }
  // Closes the innermost chunk; one must be open.
  LwoWriter& End() {
    const Open_ open = open_.back();
    open_.pop_back();
    const size_t length = bytes_.size() - open.dataStart;
    if (open.sub) {
      // The length has two bytes here, so a sub-chunk's data must stay below 65536 bytes.
      bytes_[open.dataStart - 2] = uint8_t(length >> 8);
      bytes_[open.dataStart - 1] = uint8_t(length);
    } else {
      for (int i = 0; i < 4; ++i) bytes_[open.dataStart - 4 + size_t(i)] = uint8_t(length >> (24 - 8 * i));
    }
    // The pad byte follows the length calculation: three data bytes store length 3 but take up
    // four, and the enclosing chunk counts all four.
    if (length & 1) bytes_.push_back(0);
    return *this;
  }

  // Copies exactly four characters, hence the trailing space in ids such as "KEY ".
  LwoWriter& Id(const char* id) { return Raw(id, 4); }
  LwoWriter& U1(uint32_t v) {
    bytes_.push_back(uint8_t(v));
    return *this;
  }
  LwoWriter& U2(uint32_t v) { return U1(v >> 8).U1(v); }
  LwoWriter& U4(uint32_t v) { return U2(v >> 16).U2(v); }
  LwoWriter& I2(int v) { return U2(uint32_t(uint16_t(int16_t(v)))); }
  LwoWriter& F4(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U4(v);
  }
  LwoWriter& F4s(std::initializer_list<float> values) {
    for (float f : values) F4(f);
    return *this;
  }
  // Two bytes below 0xFF00, else 0xFF and three bytes.
  LwoWriter& VX(uint32_t v) { return v < 0xFF00 ? U2(v) : U1(0xFF).U1(v >> 16).U2(v); }
  // Zero-terminated, padded to an even length.
  LwoWriter& S0(const std::string& text) {
    Raw(text.c_str(), text.size() + 1);
    // "uv" takes three bytes with its zero and gets a fourth; "f" takes two and gets none.
    if ((text.size() + 1) & 1) bytes_.push_back(0);
    return *this;
  }
  LwoWriter& Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }

  // Common chunks.
  LwoWriter& Points(std::initializer_list<std::initializer_list<float>> points) {
    Chunk("PNTS");
    for (const auto& p : points) F4s(p);
    return End();
  }
  LwoWriter& Polygons(const char* type, std::initializer_list<std::initializer_list<uint32_t>> faces) {
    Chunk("POLS").Id(type);
    for (const auto& f : faces) {
      U2(uint32_t(f.size()));
      for (uint32_t i : f) VX(i);
    }
    return End();
  }
  LwoWriter& Tags(std::initializer_list<std::string> names) {
    Chunk("TAGS");
    for (const auto& n : names) S0(n);
    return End();
  }
  // PTAG SURF (or SMGP) entries of (polygon, tag).
  LwoWriter& PolygonTags(const char* type, std::initializer_list<std::pair<uint32_t, uint32_t>> entries) {
    Chunk("PTAG").Id(type);
    for (const auto& e : entries) VX(e.first).U2(e.second);
    return End();
  }
  LwoWriter& Layer(uint32_t number, const std::string& name, int parent = -1) {
    Chunk("LAYR").U2(number).U2(0).F4s({0, 0, 0}).S0(name);
    // 0 is a valid parent, so a negative number stands for none and leaves the field out.
    if (parent >= 0) U2(uint32_t(parent));
    return End();
  }

  std::vector<uint8_t> Bytes() {
    while (!open_.empty()) End();
    return bytes_;
  }

 private:
  struct Open_ {
    // An offset stays valid when bytes_ grows and moves its storage. The length field ends just
    // before it, which is where End writes.
    size_t dataStart;
    bool sub;
  };
  LwoWriter& Open(const char* id, bool sub) {
    Id(id);
    for (int i = 0; i < (sub ? 2 : 4); ++i) bytes_.push_back(0);
    open_.push_back({bytes_.size(), sub});
    return *this;
  }

  std::vector<uint8_t> bytes_;
  std::vector<Open_> open_;
};

}  // namespace tools
