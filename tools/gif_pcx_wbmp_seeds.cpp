// Writes small GIF, PCX and WBMP files to fuzz/seeds/{gif,pcx,wbmp}/. From the repository's root:
//   c++ -std=c++20 -I. tools/gif_pcx_wbmp_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/gif_writer.h"
#include "tools/pcx_writer.h"
#include "tools/wbmp_writer.h"

namespace {

// Generates image seeds that vary the layout features a reader has to handle. main fills a layout
// structure for each GIF and PCX, or a list of pixels for each WBMP, passes it to the matching
// builder and hands the bytes to Save. Palette and Frame supply computed colours and pixels, so
// every run produces the same input for the builders.
std::vector<uint8_t> Palette(int entries) {
  std::vector<uint8_t> p;
  for (int i = 0; i < entries; ++i) p.insert(p.end(), {uint8_t(i * 5), uint8_t(i * 3), uint8_t(255 - i)});
  return p;
}

// The modulo keeps each index below colours, which must not exceed 1 << bits for the LZW encoder.
tools::GifFrameLayout Frame(int left, int top, int width, int height, int colours, int bits) {
  tools::GifFrameLayout f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.lzw.minCodeSize = bits;
  for (int i = 0; i < width * height; ++i) f.pixels.push_back(uint8_t((i / 3 + i % 7) % colours));
  return f;
}

void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  // The extension picks the folder, so global.gif goes to fuzz/seeds/gif.
  const std::string folder = "fuzz/seeds/" + name.substr(name.rfind('.') + 1);
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main() {
  tools::GifFileLayout a;
  a.width = 16;
  a.height = 12;
  a.globalPalette = Palette(16);
  a.frames = {Frame(0, 0, 16, 12, 16, 4)};
  Save("global.gif", tools::BuildGif(a));

  tools::GifFileLayout b;
  b.version = "87a";
  b.width = 9;
  b.height = 11;
  b.frames = {Frame(0, 0, 9, 11, 4, 2)};
  // Pixels stay in display order; BuildGif stores the 11 rows as 0, 8, 4, 2, 6, 10, then the odd
  // ones.
  b.frames[0].interlaced = true;
  b.frames[0].localPalette = Palette(4);
  Save("interlaced_local.gif", tools::BuildGif(b));

  tools::GifFileLayout c;
  c.width = 8;
  c.height = 8;
  c.globalPalette = Palette(256);
  c.frames = {Frame(0, 0, 8, 8, 200, 8), Frame(2, 2, 4, 4, 3, 2), Frame(1, 0, 6, 8, 8, 3)};
  c.frames[0].control = true;
  c.frames[0].transparent = 3;
  c.frames[0].disposal = 2;
  c.frames[0].delayCs = 10;
  c.frames[1].control = true;
  c.frames[1].disposal = 1;
  // A clear code after every 9 pixels restarts the dictionary several times within these 48
  // pixels.
  c.frames[2].lzw.clearAfter = 9;
  c.frames[2].blockSize = 5;
  c.beforeTrailer = {0x21, 0xFE, 2, 'h', 'i', 0, 0x21, 0xFF, 3, 'A', 'B', 'C', 1, 0, 0};
  Save("animated.gif", tools::BuildGif(c));

  tools::GifFileLayout d;
  d.width = 64;
  d.height = 64;
  d.globalPalette = Palette(2);
  d.frames = {Frame(0, 0, 64, 64, 2, 2)};
  // With one repeated index each code covers one pixel more than the last: 1 + 2 + ... + 90 =
  // 4095, so 91 data codes hold all 4096 pixels.
  d.frames[0].pixels.assign(64 * 64, 1);
  Save("long_strings.gif", tools::BuildGif(d));

  // bytesPerLine counts one plane and must hold a full row: 7 pixels of 4 bits are 28 bits, hence
  // 4 bytes.
  struct PcxSeed {
    const char* name;
    int bits, planes, width, height, bytesPerLine, version, paletteInfo;
    bool trailing;
  } pcx[] = {
      {"mono.pcx", 1, 1, 12, 5, 2, 5, 1, false},       {"ega.pcx", 4, 1, 7, 4, 4, 5, 1, false},
      {"system.pcx", 4, 1, 7, 4, 4, 3, 1, false},      {"planes.pcx", 1, 4, 9, 3, 2, 5, 1, false},
      {"grey.pcx", 2, 1, 5, 3, 2, 5, 2, false},        {"vga.pcx", 8, 1, 10, 6, 10, 5, 1, true},
      {"rgb.pcx", 8, 3, 6, 5, 6, 5, 1, false},         {"rgba.pcx", 8, 4, 3, 4, 4, 5, 1, false},
  };
  for (const PcxSeed& p : pcx) {
    tools::PcxLayout s;
    s.bitsPerPlane = p.bits;
    s.planes = p.planes;
    s.xmax = p.width - 1;
    s.ymax = p.height - 1;
    s.bytesPerLine = p.bytesPerLine;
    s.version = p.version;
    s.paletteInfo = p.paletteInfo;
    // Dividing by 4 first gives runs of four equal bytes: 0, 37, 74 and so on, wrapping at 256.
    for (int i = 0; i < p.height * p.planes * p.bytesPerLine; ++i) s.scanLines.push_back(uint8_t(i / 4 * 37));
    for (int i = 0; i < 48; ++i) s.colourMap.push_back(uint8_t(i * 5));
    if (p.trailing) s.trailing = Palette(256);
    Save(p.name, tools::BuildPcx(s));
  }

  struct WbmpSeed {
    const char* name;
    uint32_t width, height;
  } wbmp[] = {{"small.wbmp", 10, 2}, {"wide.wbmp", 200, 3}, {"odd.wbmp", 13, 7}};
  // Width 200 exceeds the 127 that a single byte of a WBMP size field can hold.
  for (const WbmpSeed& w : wbmp) {
    std::vector<uint8_t> bits;
    for (uint32_t i = 0; i < w.width * w.height; ++i) bits.push_back(uint8_t(i % 3 == 0));
    Save(w.name, tools::BuildWbmp(w.width, w.height, bits));
  }
  return 0;
}
