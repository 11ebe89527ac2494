// Small image files of the system's own formats, made by the texture tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An icon (type 1) or cursor (type 2) of one bitmap entry. rows: height rows top-down of width pixels as
// 0xAARRGGBB (24 and 32 bits) or palette indices (1 to 8 bits); mask: height rows top-down of width bits.
std::vector<uint8_t> MakeIcon(uint16_t type, int width, int height, int bitsPerPixel,
                              const std::vector<uint32_t>& pixels, const std::vector<uint8_t>& mask,
                              const std::vector<uint32_t>& table = {});
// An icon or cursor file of one directory entry holding data as it stands (a bitmap or a PNG stream; width
// and height 0 mark a PNG entry).
std::vector<uint8_t> MakeIconOf(uint16_t type, uint8_t width, uint8_t height, uint16_t bitsPerPixel,
                                const std::vector<uint8_t>& data);
// An uncompressed little-endian 8-bit RGB TIFF of width x height pixels 0xRRGGBB, one strip.
std::vector<uint8_t> MakeTiff(int width, int height, const std::vector<uint32_t>& pixels);
