// Writes small LightWave files to fuzz/seeds/lwo/. From the repository's root:
//   c++ -std=c++20 -I. tools/lwo_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lwo_writer.h"

namespace {

// Builds two LightWave files in memory with LwoWriter, an LWO2 one with two layers and an LWOB
// one, and stores their bytes. Which chunk owns which data follows from the pairing of Chunk or
// Sub with End, so moving an End changes the owner of what comes after it. Save creates the
// directory before it opens the file, and a file that cannot be opened is left out.
void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories("fuzz/seeds/lwo");
  const std::string path = "fuzz/seeds/lwo/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  {
    tools::LwoWriter w;
    w.Tags({"skin", "other"});
    w.Layer(0, "");
    w.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}});
    w.Polygons("FACE", {{0, 1, 2, 3}, {0, 1, 4}});
    w.PolygonTags("SURF", {{0, 0}, {1, 1}});
    w.PolygonTags("SMGP", {{0, 1}});
    w.Chunk("VMAP").Id("TXUV").U2(2).S0("uv");
    // Point p gets (p & 1, p >> 1): 0 has (0, 0), 1 has (1, 0), 2 has (0, 1) and 3 has (1, 1).
    // Point 4 gets no entry.
    for (uint32_t p = 0; p < 4; ++p) w.VX(p).F4(float(p & 1)).F4(float(p >> 1));
    w.End();
    // Point 1 gets (0.5, 0.5) within polygon 1, in place of the (1, 0) from VMAP.
    w.Chunk("VMAD").Id("TXUV").U2(2).S0("uv").VX(1).VX(1).F4(0.5f).F4(0.5f).End();
    w.Chunk("CLIP").U4(1).Sub("STIL").S0("tex.png").End().End();
    w.Chunk("CLIP").U4(2).Sub("ISEQ").U1(3).U1(0).I2(0).U2(0).U2(1).U2(0).S0("f").S0(".png").End().End();
    w.Chunk("CLIP").U4(3).Sub("XREF").U4(1).S0("x").End().End();
    w.Chunk("SURF").S0("skin").S0("").Sub("COLR").F4(1).F4(0.5f).F4(0.25f).VX(0).End();
    w.Sub("SMAN").F4(1.2f).End();
    w.Sub("BLOK").Sub("IMAP").S0("\x80").Sub("CHAN").Id("COLR").End().Sub("OPAC").U2(0).F4(1).End().End();
    w.Sub("PROJ").U2(5).End().Sub("IMAG").VX(1).End().Sub("VMAP").S0("uv").End().Sub("WRAP").U2(1).U2(2).End();
    w.End();
    w.Sub("BLOK").Sub("SHDR").S0("\x80").Sub("FUNC").S0("f").End().End().End();
    w.End();
    w.Chunk("SURF").S0("other").S0("skin").End();
    w.Layer(1, "child", 0);
    w.Points({{2, 2, 2}, {3, 2, 2}, {2, 3, 2}});
    w.Polygons("FACE", {{0, 1, 2}});
    // SPAN, ENVL and FORM are still open after this line; Bytes closes them.
    w.Chunk("ENVL").VX(1).Sub("KEY ").F4(0).F4(1).End().Sub("KEY ").F4(1).F4(2).End().Sub("SPAN").Id("TCB ");
    Save("lwo2.lwo", w.Bytes());
  }
  {
    tools::LwoWriter w("LWOB");
    w.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    w.Chunk("SRFS").S0("a").S0("b").End();
    // A negative surface number announces detail polygons: -1 means surface 1, then come a count
    // of 1 and the detail polygon 1, 3, 2 with surface 2.
    w.Chunk("POLS").U2(3).U2(0).U2(1).U2(2).I2(-1).U2(1).U2(3).U2(1).U2(3).U2(2).I2(2).End();
    w.Chunk("SURF").S0("a").Sub("COLR").U1(200).U1(100).U1(50).U1(0).End().Sub("FLAG").U2(0x104).End();
    w.Sub("CTEX").S0("Planar Image Map").End().Sub("TIMG").S0("x.png").End().Sub("TFLG").U2(2).End();
    w.End();
    Save("lwob.lwo", w.Bytes());
  }
  return 0;
}
