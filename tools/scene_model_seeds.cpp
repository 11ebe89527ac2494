// Writes small STL, PLY and Terragen files to fuzz/seeds/{stl,ply,terragen}/. From the repository's root:
//   c++ -std=c++20 -I. tools/scene_model_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/scene_model_writers.h"

namespace {

void Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories("fuzz/seeds/" + folder);
  if (std::FILE* f = std::fopen(("fuzz/seeds/" + folder + "/" + name).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

int main() {
  const std::vector<tools::StlFacet> facets = {{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                               {{0, 1, 0}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}}};
  Save("stl", "binary.stl", tools::BuildBinaryStl(facets, "COLOR=\x10\x20\x30\xFF"));
  Save("stl", "solid_binary.stl", tools::BuildBinaryStl(facets, "solid binary"));
  Save("stl", "text.stl", Text(tools::BuildTextStl(facets)));
  Save("stl", "fan.stl", Text("solid f\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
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
  Save("terragen", "grid.ter", tools::BuildTerragen(join({tools::TerragenU16("XPTS", 3), tools::TerragenU16("YPTS", 2),
                                                          scal, crvm, tools::TerragenAltw(100, 5, {0, 1, 2, 3, 4, 5})})));
  Save("terragen", "size.ter", tools::BuildTerragen(join({tools::TerragenU16("SIZE", 2),
                                                          tools::TerragenAltw(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                                          std::vector<uint8_t>{'E', 'O', 'F', ' '}})));
  return 0;
}
