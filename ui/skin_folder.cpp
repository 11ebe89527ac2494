// The skin folder and skin file paths.
#include "ui/skin_folder.h"

#include <cstring>

// Joins a folder and a file name. A null or empty folder gets no backslash, so the file name then
// stands alone.
std::string SkinFilePath(const char* folder, const char* file) {
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  if (file) path += file;
  if (path.size() > size_t(kMaxSkinPath)) path.resize(size_t(kMaxSkinPath));
  return path;
}

std::string SkinFilePath(const char* file) { return SkinFilePath(g_skinFolder, file); }
