// Writes small B3D files to fuzz/seeds/b3d/. From the repository's root:
//   c++ -std=c++20 -I. tools/b3d_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/b3d_writer.h"

namespace {

// Builds two small B3D models in memory, one static and one with a bone and keys, and stores them
// as seed files. Each block in main has its own writer, whose calls append chunks in file order.
// Bytes closes the chunks still open, which fills in their lengths, before Save writes the result.
void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories("fuzz/seeds/b3d");
  const std::string path = "fuzz/seeds/b3d/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  {
    tools::B3dWriter w;
    w.Begin("TEXS").Str("skin.png").Ints({1, 2}).Floats({0, 0, 1, 1, 0}).End();
    w.Begin("BRUS").Int(1).Str("brush").Floats({1, 0.5f, 0.25f, 1, 0.3f}).Ints({1, 0x11, 0}).End();
    w.Node("root", {0, 1, 0}, {2, 2, 2}, {0.7071f, 0, 0, 0.7071f});
    w.Begin("MESH").Int(0);
    // Flag 1 adds a normal, so each vertex takes 3 + 3 + 2 = 8 floats.
    w.Begin("VRTS").Ints({1, 1, 2});
    w.Floats({0, 0, 0, 0, 0, 1, 0, 0}).Floats({1, 0, 0, 0, 0, 1, 1, 0}).Floats({0, 1, 0, 0, 0, 1, 0, 1}).End();
    w.Tris(0, {0, 1, 2});
    Save("static.b3d", w.Bytes());
  }
  {
    tools::B3dWriter w;
    w.Node("root").Begin("ANIM").Ints({0, 30}).Float(30).End();
    w.Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({2, 0, 0}).Floats({0, 0, 0, 1, 1, 1, 1}).Floats({1, 0, 0, 1, 1, 1, 1});
    w.Floats({0, 1, 0, 1, 1, 1, 1}).End();
    // Tris closes its own chunk, so this End closes MESH and makes the bone node its sibling
    // inside root.
    w.Tris(-1, {0, 1, 2}).End();
    w.Node("bone", {1, 0, 0}).Begin("BONE").Int(0).Float(1).Int(1).Float(0.5f).End();
    w.Begin("KEYS").Int(7).Int(1).Floats({1, 0, 0, 1, 1, 1, 1, 0, 0, 0}).Int(31).Floats({1, 2, 0, 1, 1, 1, 0, 0, 1, 0});
    Save("animated.b3d", w.Bytes());
  }
  return 0;
}
