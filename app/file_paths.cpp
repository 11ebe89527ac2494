// Path pieces of the file actions: the extension a save format asks for, and the folder a path lies in.
#include "app/file_paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr int kPathSize = 520;

}  // namespace

const char* LastPathSeparator(const char* path) {
  if (!path) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  return slash > backslash ? slash : backslash;
}

const char* PathName(const char* path) {
  const char* separator = LastPathSeparator(path);
  return separator ? separator + 1 : path;
}

const char* NameExtensionDot(const char* path) {
  if (!path) return nullptr;
  return std::strrchr(PathName(path), '.');
}

void FixFileExtension(char* path, const char* ext, const char* altExt) {
  if (!path || !ext) return;
  // The dot is looked for in the name alone: a dot in a folder's name is not an extension.
  char* dot = const_cast<char*>(NameExtensionDot(path));
  if (dot) {
    if ((altExt && strcasecmp(dot + 1, altExt) == 0) || strcasecmp(dot + 1, ext) == 0) return;
    *dot = '\0';
  }
  const size_t extLength = std::strlen(ext);
  if (extLength + 1 >= kPathSize) return;
  const size_t limit = kPathSize - 2 - extLength;
  if (std::strlen(path) > limit) path[limit] = '\0';
  std::strcat(path, ".");
  std::strcat(path, ext);
}

bool CopyFolderOf(const char* path, char** folder) {
  const char* separator = LastPathSeparator(path);
  if (!separator) return false;
  const size_t length = size_t(separator - path) + 1;
  char* copy = new char[length + 1];
  std::memcpy(copy, path, length);
  copy[length] = '\0';
  delete[] *folder;
  *folder = copy;
  return true;
}

bool WriteThroughTemporary(const char* path, bool (*write)(const char* temporary, void* data), void* data) {
  if (!path || !*path || !write) return false;
  static unsigned serial = 0;
  const char* name = PathName(path);
  // Hidden, in the same folder (so the rename stays on one file system), with the same extension.
  const std::string folder(path, size_t(name - path));
  const char* dot = NameExtensionDot(path);
  const std::string temporary = folder + ".zelmora-save-" + std::to_string(getpid()) + "-" +
                                std::to_string(++serial) + (dot ? dot : "");
  if (temporary.size() >= size_t(kPathSize)) return false;
  if (!write(temporary.c_str(), data)) {
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
