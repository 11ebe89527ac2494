// Paints every skin file of the table into the given folder (the build writes bin/gui/ with it).
#include <cstdio>
#include <filesystem>
#include <string>

#include "gui/skins.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: paint_skins FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  size_t count = 0;
  const skins::sSkinFile* files = skins::SkinFiles(&count);
  int failed = 0;
  for (size_t i = 0; i < count; ++i) {
    std::string error;
    if (!skins::WriteSkinFile(files[i], folder, &error)) {
      std::fprintf(stderr, "paint_skins: %s\n", error.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
