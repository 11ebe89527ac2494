// The texture-file search shared by both model families.
#include "models/scene/texture_search.h"

#include <string>

#include "engine/texture_manager.h"

namespace {

// Tries candidate paths one after another and stops at the first that gives a non-zero handle. The
// folder string is shortened in place and keeps its trailing separator, so a candidate is a plain
// concatenation. Both kinds of slash count as separators.
size_t LastSeparator(const std::string& text) {
  const size_t backslash = text.rfind('\\');
  return backslash != std::string::npos ? backslash : text.rfind('/');
}

}  // namespace

int SearchTextureFile(cTextureManager* textures, cGraphics* graphics, const char* modelPath, const char* name) {
  if (!textures || !name || !*name) return 0;
  int handle = 0;
  auto tryLoad = [&](const std::string& candidate) {
    handle = textures->LoadTexture(graphics, candidate.c_str(), D3DFMT_UNKNOWN, true);
    return handle != 0;
  };
  const std::string texture(name);
  if (tryLoad(texture) || !modelPath) return handle;
  std::string folder(modelPath);
  const size_t cut = LastSeparator(folder);
  if (cut == std::string::npos) return 0;
  // The separator stays: "maps/a/b.x" leaves "maps/a/".
  folder.resize(cut + 1);
  if (tryLoad(folder + texture)) return handle;
  const size_t nameCut = LastSeparator(texture);
  if (nameCut != std::string::npos && tryLoad(folder + texture.substr(nameCut + 1))) return handle;
  // Each enclosing folder, nearest first.
  while (folder.size() > 1) {
    // The search starts before the trailing separator, so "maps/a/" becomes "maps/"; that has no
    // earlier separator, and the loop ends.
    const size_t previous = folder.find_last_of("\\/", folder.size() - 2);
    if (previous == std::string::npos) break;
    folder.resize(previous + 1);
    if (tryLoad(folder + texture)) return handle;
  }
  return 0;
}
