// Helpers shared by the shell, dialog and COM halves: path pieces and the log of partly honoured calls.
#include "platform/shell/shell_internal.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace shell_internal {

// Splits and joins paths as plain text without touching the disk, cutting only at '/', so a path
// with '\' has to pass ForwardSlashes first; a locked set keeps the stderr notes to one per text.
void NoteLimited(const char* what) {
  static std::mutex lock;
  static std::set<std::string> said;
  std::lock_guard<std::mutex> g(lock);
  if (said.insert(what).second) std::fprintf(stderr, "shell: %s: only partly supported\n", what);
}

std::string ForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // "/a/b/" gives "/a/b" here, while NameOf gives an empty name.
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Dropping "." lets FolderOf and NameOf of a bare name join back to that name.
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace shell_internal
