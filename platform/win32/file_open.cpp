// Case-insensitive path resolution behind PlatformOpenFile.
#include "platform/win32/file_open.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Finds the file on disk that a path means when its letter case or its slashes differ, and opens
// it. Backslashes become slashes and the exact path is tried first; only when that fails is the
// path rebuilt component by component, reading a folder for each part that does not exist as
// spelled. PlatformOpenFile relies on PlatformResolvePath for that search and falls back to the
// given name when creating.
constexpr size_t kMaxPathBytes = 519;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name ignoring ASCII case; the exact name wins, then the first
// in sorted order so the choice does not depend on the file system's order.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found) {
  // An empty folder stands for the current directory, the start of a relative path.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return false;
  std::string best = matches[0];
  for (const std::string& m : matches) {
    if (m == name) {
      best = m;
      break;
    }
    // With "Data" and "DATA" on disk, a search for "data" settles on "DATA", as 'A' sorts before
    // 'a'.
    if (m < best) best = m;
  }
  *found = best;
  return true;
}

}  // namespace

std::string PlatformResolvePath(const char* path) {
  if (!path || !*path) return std::string();
  std::string input(path);
  if (input.size() > kMaxPathBytes) return std::string();
  for (char& c : input) {
    if (c == '\\') c = '/';
  }
  if (Exists(input)) return input;

  std::string resolved;
  size_t pos = 0;
  if (input[0] == '/') {
    resolved.push_back('/');
    pos = 1;
  }
  // The bound is inclusive so that a path ending in a slash comes round once more with an empty
  // component and breaks; after a last named component, pos is size + 1.
  while (pos <= input.size()) {
    size_t next = input.find('/', pos);
    if (next == std::string::npos) next = input.size();
    std::string component = input.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) {
      if (next == input.size()) break;
      continue;
    }
    std::string candidate = resolved.empty() ? component : (resolved.back() == '/' ? resolved + component
                                                                                   : resolved + "/" + component);
    // Dot components are taken as written and never searched for.
    if (component == "." || component == ".." || Exists(candidate)) {
      resolved = candidate;
      continue;
    }
    std::string found;
    if (!FindEntry(resolved, component, &found)) return std::string();
    resolved = resolved.empty() ? found : (resolved.back() == '/' ? resolved + found : resolved + "/" + found);
  }
  // readdir also lists links whose target is gone, so the final path is tested once more.
  return Exists(resolved) ? resolved : std::string();
}

FILE* PlatformOpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  if (std::strlen(path) > kMaxPathBytes) return nullptr;
  std::string exact(path);
  for (char& c : exact) {
    if (c == '\\') c = '/';
  }
  struct stat st;
  if (stat(exact.c_str(), &st) == 0) {
    // Directories are refused here because fopen may succeed on one in read mode.
    if (S_ISDIR(st.st_mode)) return nullptr;
    return std::fopen(exact.c_str(), mode);
  }
  std::string resolved = PlatformResolvePath(exact.c_str());
  if (resolved.empty()) {
    // A new file is created under the name as given.
    return mode[0] == 'r' ? nullptr : std::fopen(exact.c_str(), mode);
  }
  if (stat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  return std::fopen(resolved.c_str(), mode);
}
