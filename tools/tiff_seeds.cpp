// Writes small TIFF files of every layout the reader knows into a folder, as fuzzing seeds.
// Build: g++ -std=c++20 -I. tools/tiff_seeds.cpp -o tiff_seeds && ./tiff_seeds fuzz/seeds/tiff
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/tests/tiff_writer.h"

using tiff_fixture::sPicture;

namespace {

// Builds a list of named pictures in memory, then writes each as NAME.tif into the folder given as
// the first argument. Plain layouts get samples from a fixed-seed generator, so every run makes
// the same pixels; the fax layouts carry hand-coded strips instead. One picture variable is
// reassigned or adjusted between entries.
sPicture Image(uint32_t w, uint32_t h, uint16_t bits, uint16_t spp, int photometric) {
  sPicture s;
  s.width = w;
  s.height = h;
  s.bits = bits;
  s.spp = spp;
  s.photometric = photometric;
  uint32_t x = 7;
  for (size_t i = 0; i < size_t(w) * h * spp; ++i) {
    x = x * 1103515245u + 12345;
    s.samples.push_back((x >> 8) % (1u << bits));
  }
  return s;
}

std::vector<uint8_t> Bits(const std::string& bits) {
  tiff_fixture::cBitWriter w;
  w.Put(bits);
  return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tiff_seeds FOLDER\n");
    return 2;
  }
  std::vector<std::pair<std::string, sPicture>> seeds;
  // The list keeps its own copy, so changing s or fax afterwards leaves earlier entries alone.
  auto add = [&](const std::string& name, sPicture s) { seeds.emplace_back(name, s); };
  add("bilevel", Image(13, 5, 1, 1, 0));
  sPicture s = Image(13, 5, 1, 1, 1);
  s.bigEndian = true;
  s.compression = 32773;
  add("bilevel_be_packbits", s);
  s = Image(9, 4, 4, 1, 0);
  s.compression = 5;
  add("grey4_lzw", s);
  s = Image(6, 4, 16, 1, 1);
  s.bigEndian = true;
  s.rowsPerStrip = 2;
  add("grey16_be", s);
  s = Image(7, 5, 4, 1, 3);
  // Three channels of 16 entries for 4-bit indices; the largest, 47 * 1300 = 61100, still fits 16
  // bits.
  for (int i = 0; i < 48; ++i) s.colormap.push_back(uint16_t(i * 1300));
  add("palette4", s);
  s = Image(8, 6, 8, 3, 2);
  s.compression = 5;
  s.rowsPerStrip = 3;
  add("rgb8_lzw", s);
  s = Image(8, 6, 8, 3, 2);
  s.compression = 5;
  s.lzwOldOrder = true;
  add("rgb8_lzw_old", s);
  s = Image(8, 6, 8, 4, 2);
  s.extraSamples = {2};
  s.compression = 32773;
  add("rgba8_packbits", s);
  s = Image(5, 4, 16, 3, 2);
  s.bigEndian = true;
  add("rgb16_be", s);
  s = Image(6, 3, 8, 4, 5);
  add("cmyk8", s);
  s = Image(7, 5, 8, 4, 2);
  s.planar = 2;
  s.extraSamples = {1};
  s.rowsPerStrip = 2;
  add("separate_rgba", s);
  s = Image(21, 17, 8, 3, 2);
  // 21x17 needs 2x2 tiles, with only 5 columns used on the right and 1 row at the bottom.
  s.tileWidth = 16;
  s.tileLength = 16;
  s.compression = 5;
  add("tiles_rgb_lzw", s);
  s = Image(21, 17, 8, 4, 5);
  s.tileWidth = 16;
  s.tileLength = 16;
  s.planar = 2;
  s.orientation = 4;
  add("tiles_separate_cmyk", s);
  s = Image(5, 3, 12, 3, 2);
  add("rgb12", s);
  const std::string eol = "000000000001";
  sPicture fax = Image(8, 3, 1, 1, 0);
  fax.samples.clear();
  fax.compression = 3;
  // Runs in each row must add up to the width: 3 white, 2 black, 3 white make 8.
  fax.rawStrips = {Bits(eol + "1000 11 1000" + eol + "00110101 000101" + eol +
                        "000111 010 000111 010 000111 010 000111 010" + eol + eol)};
  add("g3_1d", fax);
  fax.faxOptions = 1;
  // The bit after each EOL tags the row: 1 for one-dimensional, 0 for coded against the row above.
  // The second row repeats the first; the third shifts its edges from 3 and 5 to 0 and 8, all
  // black.
  fax.rawStrips = {Bits(eol + "1 1000 11 1000" + eol + "0 111" + eol + "0 0000010 0000011" + eol + eol)};
  add("g3_2d", fax);
  // fax still holds the previous entry's settings, so the two-dimensional flag is cleared here.
  fax.faxOptions = 0;
  fax.compression = 4;
  fax.height = 4;
  fax.rawStrips = {Bits("001 000111 010 1 0001 001 0111 11 1 111 001 00110101 000101" + eol + eol)};
  add("g4", fax);
  fax.compression = 2;
  fax.height = 2;
  // No EOLs here: zero bits pad each row to a byte boundary, 10 code bits to 16, then 14 to 16.
  fax.rawStrips = {Bits("1000 11 1000 000000 00110101 000101 00")};
  add("mh", fax);
  for (const auto& [name, picture] : seeds) {
    std::string path = std::string(argv[1]) + "/" + name + ".tif";
    if (!tiff_fixture::WriteFile(path, tiff_fixture::WriteTiff(picture))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
