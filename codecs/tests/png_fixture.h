// Test support: PNG streams of any colour type encoded in memory, and PNG files decoded as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png_fixture {

struct sPngLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = 0;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;  // packed as the PNG stores them, top row first
  std::vector<uint8_t> palette;            // R, G, B per entry
  std::vector<uint8_t> paletteAlpha;       // tRNS of a palette image
  std::vector<uint16_t> transparent;       // tRNS of a grey (one value) or RGB (three values) image
  bool headerOnly = false;                 // stop after the signature and IHDR
};

// The PNG stream of layout; empty when libpng refuses it.
std::vector<uint8_t> EncodePng(const sPngLayout& layout);

struct sStoredPng {
  uint32_t width = 0;
  uint32_t height = 0;
  int colorType = -1;
  int bitDepth = 0;
  std::vector<std::vector<uint8_t>> rows;
};

// The file's image exactly as stored (no transforms); false when libpng cannot read it.
bool DecodePngFile(const std::string& path, sStoredPng* out);

// A path in the test temporary folder unique to this process and name.
std::string TempPath(const std::string& name);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace png_fixture
