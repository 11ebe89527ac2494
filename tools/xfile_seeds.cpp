// Writes the sample .x files (text, binary with 32- and 64-bit floats, skins, frames and meshes by reference)
// into a folder, as fuzzing seeds.
// Build: g++ -std=c++20 -I. tools/xfile_seeds.cpp -o xfile_seeds && ./xfile_seeds fuzz/seeds/xfile
#include <cstdio>
#include <string>
#include <vector>

#include "tools/xfile_samples.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xfile_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = Write(folder + "/skinned_text.x", tools::TextBytes(tools::kSkinnedQuadsText)) &&
                  Write(folder + "/binary32.x", tools::BinarySample(false)) &&
                  Write(folder + "/binary64.x", tools::BinarySample(true)) &&
                  Write(folder + "/skinned_away.x", tools::TextBytes(tools::XSkinnedAwayText())) &&
                  Write(folder + "/frame_reference.x", tools::TextBytes(tools::XFrameReferenceText())) &&
                  Write(folder + "/mesh_reference.x", tools::TextBytes(tools::XMeshReferenceText())) &&
                  Write(folder + "/missing_reference.x", tools::TextBytes(tools::XMissingReferenceText())) &&
                  Write(folder + "/reference_cycle.x", tools::TextBytes(tools::XReferenceCycleText()));
  return ok ? 0 : 1;
}
