// Writes small MD3 meshes to fuzz/seeds/md3/. From the repository's root:
//   c++ -std=c++20 -I. tools/md3_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>

#include "tools/md3_writer.h"

// Describes a mesh of two frames with one tag per frame and two identical surfaces, lets BuildMd3
// turn it into bytes and writes them to one seed file.
int main() {
  tools::Md3Layout layout;
  layout.frames = 2;
  layout.tagsPerFrame = 1;
  layout.tags = {{"tag_torso", {0, 0, 1}, {}}, {"tag_torso", {0, 0, 2}, {0, 1, 0, -1, 0, 0, 0, 0, 1}}};
  tools::Md3SurfaceLayout s;
  s.frames = 2;
  // Six vertices over two frames make three per frame. 64 file units are 1.0, so the second frame
  // is the first moved by 1 in z.
  s.vertices = {{0, 0, 0, 0, 0}, {64, 0, 0, 10, 20}, {0, 64, 0, 30, 40},
                {0, 0, 64, 0, 0}, {64, 0, 64, 10, 20}, {0, 64, 64, 30, 40}};
  s.triangles = {{0, 1, 2}};
  s.texCoords = {{0, 0}, {1, 0}, {0, 1}};
  layout.surfaces = {s, s};
  std::filesystem::create_directories("fuzz/seeds/md3");
  const std::vector<uint8_t> bytes = tools::BuildMd3(layout);
  if (std::FILE* f = std::fopen("fuzz/seeds/md3/two_surfaces.md3", "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
