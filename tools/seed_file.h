// Writes one fuzzing seed under fuzz/seeds/FOLDER/ (relative to the current folder, the repository's root).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

inline void SaveSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories("fuzz/seeds/" + folder);
  if (std::FILE* f = std::fopen(("fuzz/seeds/" + folder + "/" + name).c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace tools
