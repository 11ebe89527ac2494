// Writes small STL, PLY and Terragen files to fuzz/seeds/{stl,ply,terragen}/. From the repository's root:
//   c++ -std=c++20 -I. tools/scene_model_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/seed_file.h"
#include "tools/scene_model_writers.h"

namespace {

// Builds a handful of tiny meshes and terrains in memory and hands each one to SaveSeed as a
// finished byte vector. The shared writers make the regular binary files, so their counts follow
// from the data passed in. Files with unusual headers are spelled out as text, and Text turns such
// strings into bytes. In the one hand-made binary PLY, the values appended after the header must
// follow the order and types which that header declares.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

int main() {
  const std::vector<tools::StlFacet> facets = {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                               {{0, 1, 0}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}}};
  // The header is 10 bytes long and gets padded to 80, so the file has 80 + 4 + 2 * 50 = 184
  // bytes.
  tools::SaveSeed("stl", "binary.stl", tools::BuildBinaryStl(facets, "COLOR=\x10\x20\x30\xFF"));
  // The same binary body behind a header that starts with "solid", the word that opens a text STL,
  // so the first word alone does not tell the two forms apart.
  tools::SaveSeed("stl", "solid_binary.stl", tools::BuildBinaryStl(facets, "solid binary"));
  tools::SaveSeed("stl", "text.stl", Text(tools::BuildTextStl(facets)));
  // One facet with four vertices and no loop lines, so a reader has to split it into triangles or
  // turn it down.
  tools::SaveSeed("stl", "fan.stl", Text("solid f\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
                              "endfacet\nendsolid\n"));

  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  std::vector<uint8_t> scal;
  tools::AppendText(scal, "SCAL");
  for (float v : {10.0f, 10.0f, 2.0f}) tools::AppendLittleEndian(scal, v);
  std::vector<uint8_t> crvm{'C', 'R', 'V', 'M', 1, 0, 0, 0};
  // 3 x 2 points need the six elevations given here. The chunk takes 4 + 4 + 12 = 20 bytes, which
  // needs no padding.
  tools::SaveSeed("terragen", "grid.ter", tools::BuildTerragen(join({tools::TerragenU16("XPTS", 3), tools::TerragenU16("YPTS", 2),
                                                          scal, crvm, tools::TerragenAltw(100, 5, {0, 1, 2, 3, 4, 5})})));
  // Nine elevations make a 3 x 3 grid for a SIZE of 2, as that chunk holds the points of a side
  // less one. Its 26 bytes are padded to 28.
  tools::SaveSeed("terragen", "size.ter", tools::BuildTerragen(join({tools::TerragenU16("SIZE", 2),
                                                          tools::TerragenAltw(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                                          std::vector<uint8_t>{'E', 'O', 'F', ' '}})));

  // Four corners of a unit square and three triangles; the third one overlaps the first two.
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  const std::vector<int32_t> triangles = {0, 1, 2, 0, 2, 3, 3, 1, 2};
  tools::SaveSeed("ply", "little.ply", tools::BuildBinaryPly(xyz, triangles));
  tools::SaveSeed("ply", "big.ply", tools::BuildBinaryPly(xyz, triangles, true));
  // The last face line reads as flags 0, count 3 and indices 3, 2 and 99, the last of them beyond
  // the four vertices.
  tools::SaveSeed("ply", "text.ply", Text("ply\nformat ascii 1.0\ncomment all kinds\nelement material 1\nproperty float ambient_red\n"
                               "property list uchar float extra\nelement vertex 4\nproperty float x\nproperty double y\n"
                               "property short z\nproperty float nx\nproperty float ny\nproperty float nz\n"
                               "property uchar red\nproperty float u\nproperty float v\nelement face 2\n"
                               "property uchar flags\nproperty list uint8 int vertex_index\nend_header\n"
                               "0.5 2 1 2\n0 0 0 0 0 1 255 0 0\n1 0 0 0 0 1 255 1 0\n1 1 0 0 0 1 255 1 1\n"
                               "0 1 0 0 0 1 255 0 1\n1 4 0 1 2 3\n0 3 3 2 99\n"));
  std::vector<uint8_t> typed = Text("ply\nformat binary_big_endian 1.0\nelement vertex 3\nproperty int8 x\n"
                                    "property uint16 y\nproperty int32 z\nproperty uint32 u\nproperty float64 v\n"
                                    "element face 1\nproperty list ushort uint vertex_indices\nend_header\n");
  // Each vertex takes 1 + 2 + 4 + 4 + 8 = 19 bytes, written in the order of the header's
  // properties. For i = 2 the values are 2, 4, -2, 2 and 1.0.
  for (int i = 0; i < 3; ++i) {
    tools::AppendPlyValue(typed, "int8", i, true);
    tools::AppendPlyValue(typed, "uint16", 2 * i, true);
    tools::AppendPlyValue(typed, "int32", -i, true);
    tools::AppendPlyValue(typed, "uint32", i, true);
    tools::AppendPlyValue(typed, "float64", 0.5 * i, true);
  }
  // The leading 3 is the list's count and goes out as ushort, the indices as uint. The test on the
  // value works because no index here equals 3.
  for (double v : {3.0, 0.0, 1.0, 2.0}) tools::AppendPlyValue(typed, v == 3.0 ? "ushort" : "uint", v, true);
  tools::SaveSeed("ply", "typed.ply", typed);
  // The face element before the vertex element, and a second, smaller vertex element after them.
  tools::SaveSeed("ply", "faces_first.ply", Text("ply\nformat ascii 1.0\nelement face 2\nproperty list uchar int vertex_indices\n"
                                      "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                                      "element vertex 2\nproperty float x\nend_header\n3 0 1 2\n4 0 2 3 9\n"
                                      "0 0 0\n1 0 0\n1 1 0\n0 1 0\n5\n6\n"));
  return 0;
}
