// Writes fixture bytes to a file of a temporary folder for readers that take a path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

class FixtureDir {
 public:
  FixtureDir() {
    char pattern[] = "/tmp/zelmora-fixture-XXXXXX";
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "/tmp";
  }
  ~FixtureDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FixtureDir(const FixtureDir&) = delete;
  FixtureDir& operator=(const FixtureDir&) = delete;

  // The path of name in the folder, for files a test has written there some other way.
  std::string Path(const std::string& name) const { return (root_ / name).string(); }

  // Writes bytes under name and returns the file's path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = Path(name);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tools
