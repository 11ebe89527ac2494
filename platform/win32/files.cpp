// Folder enumeration with the platform's wildcards, in sorted order, and deleting files.
#include "platform/win32/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/win32/file_open.h"

namespace {

// Lists folders by wildcard, matches names against patterns and deletes files. FindFirstFileA
// reads the whole folder at once into a FindState, sorted and filtered, and hands out its address
// as the handle; FindNextFileA then walks that snapshot and FindClose frees it. Files added or
// removed in between therefore do not disturb a running search. Folder names and single names go
// through PlatformResolvePath, so their case need not match the disk.
constexpr size_t kMaxPathBytes = 519;

// One search: next is the index of the entry that FindNextFileA returns next.
struct FindState {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// The live searches. A handle is looked up here before it is dereferenced, so a null, closed or
// foreign handle is just not found.
std::unordered_set<FindState*> g_finds;

FILETIME ToFileTime(time_t t) {
  // 100-nanosecond intervals since 1601-01-01.
  uint64_t ticks = (uint64_t(int64_t(t) + 11644473600LL)) * 10000000ULL;
  // The 64-bit count is stored as its low half, then its high half.
  return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

bool Fill(const std::string& path, const std::string& name, WIN32_FIND_DATAA* data) {
  // The name needs room for its terminator in cFileName, hence >= and not >.
  if (name.size() >= MAX_PATH || path.size() > kMaxPathBytes) return false;
  struct stat st, link;
  // lstat sees the link itself and stat what it points to; both are needed to report the target's
  // size and times along with the link attribute.
  if (lstat(path.c_str(), &link) != 0) return false;
  if (stat(path.c_str(), &st) != 0) st = link;  // a dangling link is listed as itself
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // Links carry the platform's link attribute, so a walk over folders can refuse to follow them.
  if (S_ISLNK(link.st_mode)) data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // struct stat has no portable creation time, so the modification time is given twice.
  data->ftCreationTime = ToFileTime(st.st_mtime);
  data->ftLastAccessTime = ToFileTime(st.st_atime);
  data->ftLastWriteTime = ToFileTime(st.st_mtime);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  data->nFileSizeHigh = DWORD(size >> 32);
  data->nFileSizeLow = DWORD(size);
  std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
  return true;
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

size_t Utf8Length(const char* s) {
  unsigned char c = static_cast<unsigned char>(*s);
  // Lets '?' and the backtracking step move over a whole character. The loop below stops at the
  // terminator, so a truncated sequence cannot lead past the end of the string.
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i)
    if (!s[i]) return i;
  return n;
}

// Linear time: only the last '*' seen needs a backtrack point.
bool Match(const char* p, const char* s) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '?') {
      ++p;
      s += Utf8Length(s);
    } else if (*p == '*') {
      // The star first stands for nothing; each later mismatch lets it take one more character.
      star = ++p;
      resume = s;
    } else if (*p && Fold(*p) == Fold(*s)) {
      ++p;
      ++s;
    } else if (star) {
      // For "*b" against "abb", the 'b' of the pattern is used up at the first b, the second b
      // mismatches, and the retry from there matches to the end.
      p = star;
      resume += Utf8Length(resume);
      s = resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // A trailing ".*" also matches a name without an extension.
  if (p[0] == '.' && p[1] == '*') {
    p += 2;
    while (*p == '*') ++p;
  }
  return *p == '\0';
}

}  // namespace

bool PlatformWildcardMatch(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  // "*.*" means any name, with or without a dot.
  if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  if (Match(pattern, name)) return true;
  // A trailing "." asks for names without an extension.
  size_t n = std::strlen(pattern);
  // "*." accepts "readme" because the dot is dropped and "*" is matched. The n > 1 test keeps a
  // lone "." from becoming an empty pattern.
  if (n > 1 && pattern[n - 1] == '.' && !std::strchr(name, '.'))
    return Match(std::string(pattern, n - 1).c_str(), name);
  return false;
}

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data || !*pattern || std::strlen(pattern) > kMaxPathBytes) return INVALID_HANDLE_VALUE;
  std::string full = pattern;
  size_t slash = full.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
  std::string mask = slash == std::string::npos ? full : full.substr(slash + 1);
  if (mask.empty()) return INVALID_HANDLE_VALUE;

  auto* state = new FindState;
  if (mask.find_first_of("*?") == std::string::npos) {
    // One name: found as the platform finds it, ignoring case.
    std::string path = PlatformResolvePath(pattern);
    WIN32_FIND_DATAA entry;
    if (!path.empty()) {
      size_t cut = path.rfind('/');
      if (Fill(path, cut == std::string::npos ? path : path.substr(cut + 1), &entry)) state->entries.push_back(entry);
    }
  } else {
    std::string dir_path = folder.empty() ? "." : PlatformResolvePath(folder.c_str());
    DIR* dir = dir_path.empty() ? nullptr : opendir(dir_path.c_str());
    if (dir) {
      std::vector<std::string> names;
      // "." and ".." are listed like other names when the mask matches them.
      while (dirent* e = readdir(dir))
        if (PlatformWildcardMatch(mask.c_str(), e->d_name)) names.emplace_back(e->d_name);
      closedir(dir);
      // The file system's order is arbitrary; a sorted list keeps every listing the same.
      std::sort(names.begin(), names.end());
      std::string base = folder.empty() ? "" : dir_path + (dir_path.back() == '/' ? "" : "/");
      for (const std::string& name : names) {
        WIN32_FIND_DATAA entry;
        if (Fill(base + name, name, &entry)) state->entries.push_back(entry);  // over-long paths are skipped
      }
    }
  }
  // A search with no entries never becomes a handle, so entries[0] below exists.
  if (state->entries.empty()) {
    delete state;
    return INVALID_HANDLE_VALUE;
  }
  *data = state->entries[0];
  state->next = 1;
  g_finds.insert(state);
  return state;
}

BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
  auto it = g_finds.find(static_cast<FindState*>(find));
  if (it == g_finds.end() || !data) return FALSE;
  FindState* state = *it;
  if (state->next >= state->entries.size()) return FALSE;
  *data = state->entries[state->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE find) {
  auto it = g_finds.find(static_cast<FindState*>(find));
  if (it == g_finds.end()) return FALSE;
  delete *it;
  // The set holds only the pointer, so a second FindClose finds nothing and returns FALSE.
  g_finds.erase(it);
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR path) {
  if (!path || !*path || std::strlen(path) > kMaxPathBytes) return FALSE;
  std::string target = PlatformResolvePath(path);
  if (target.empty()) return FALSE;
  struct stat st;
  // lstat does not follow links, so a link to a folder passes and unlink removes the link, not the
  // folder.
  if (lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;  // files only
  return unlink(target.c_str()) == 0 ? TRUE : FALSE;
}
