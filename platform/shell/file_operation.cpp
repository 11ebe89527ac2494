// SHFileOperationA on GIO: FO_DELETE to the freedesktop trash, FO_COPY and FO_MOVE through a hidden
// temporary file, so that a target is either the whole copy or untouched.
#include "platform/shell/file_operation.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/shell/shell_internal.h"
#include "platform/win32/file_open.h"
#include "platform/win32/resources.h"

using namespace shell_internal;

namespace {

int FromGError(const GError* e) {
  if (!e || e->domain != G_IO_ERROR) return ERROR_GEN_FAILURE;
  switch (e->code) {
    case G_IO_ERROR_NOT_FOUND: return ERROR_FILE_NOT_FOUND;
    case G_IO_ERROR_PERMISSION_DENIED:
    case G_IO_ERROR_READ_ONLY: return ERROR_ACCESS_DENIED;
    case G_IO_ERROR_NO_SPACE: return ERROR_DISK_FULL;
    case G_IO_ERROR_EXISTS: return ERROR_ALREADY_EXISTS;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ERROR_FILENAME_EXCED_RANGE;
    case G_IO_ERROR_NOT_SUPPORTED: return ERROR_NOT_SUPPORTED;
    case G_IO_ERROR_CANCELLED: return ERROR_CANCELLED;
    default: return ERROR_GEN_FAILURE;
  }
}

// The names of a double-NUL list. Each name is read only up to the layer's limit, so a list that is not
// terminated where a name should end is not read past it.
int ReadList(const char* list, std::vector<std::string>* names) {
  if (!list) return ERROR_INVALID_PARAMETER;
  while (*list) {
    size_t n = strnlen(list, kMaxPathBytes + 1);
    if (n > kMaxPathBytes) return ERROR_FILENAME_EXCED_RANGE;
    names->push_back(ForwardSlashes(std::string(list, n)));
    list += n + 1;
  }
  return names->empty() ? ERROR_INVALID_PARAMETER : 0;
}

bool StatPath(const std::string& path, struct stat* st) { return stat(path.c_str(), st) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A folder that can take a new file: 0, or why not.
int CheckFolder(const std::string& folder, std::string* resolved) {
  *resolved = PlatformResolvePath(folder.c_str());
  struct stat st;
  if (resolved->empty() || !StatPath(*resolved, &st) || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  if (access(resolved->c_str(), W_OK | X_OK) != 0) return ERROR_ACCESS_DENIED;
  return 0;
}

int Trash(const std::vector<std::string>& names, SHFILEOPSTRUCTA* op) {
  if (!(op->fFlags & FOF_ALLOWUNDO)) {
    // Deleting for good is nothing the program asks for; refusing it keeps every file recoverable.
    NoteLimited("SHFileOperationA FO_DELETE without FOF_ALLOWUNDO");
    return ERROR_NOT_SUPPORTED;
  }
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    std::string path = PlatformResolvePath(name.c_str());
    if (path.empty()) return ERROR_FILE_NOT_FOUND;
    paths.push_back(path);
  }
  for (const std::string& path : paths) {
    GObjectOwner<GFile> file(g_file_new_for_path(path.c_str()));
    GErrorOwner error;
    // Where the file cannot go to the trash it stays where it is: it is never deleted instead.
    if (!g_file_trash(file.get(), nullptr, error.out())) return FromGError(error.error);
  }
  return 0;
}

// Copies source to a new hidden file beside target, then renames it to target. The rename is the only step
// that touches target, so a failed copy leaves target as it was and no partial file behind.
int CopyThroughTemporary(GFile* source, const std::string& target, bool replace) {
  static unsigned serial = 0;
  std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary =
        JoinPath(folder, ".zelmora-copy-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    GObjectOwner<GFile> temp(g_file_new_for_path(temporary.c_str()));
    GErrorOwner error;
    if (!g_file_copy(source, temp.get(), G_FILE_COPY_NONE, nullptr, nullptr, nullptr, error.out())) {
      if (g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_EXISTS)) continue;  // a name in use
      int code = FromGError(error.error);
      g_file_delete(temp.get(), nullptr, nullptr);
      return code;
    }
    GObjectOwner<GFile> destination(g_file_new_for_path(target.c_str()));
    GFileCopyFlags flags = GFileCopyFlags(G_FILE_COPY_NO_FALLBACK_FOR_MOVE | (replace ? G_FILE_COPY_OVERWRITE : 0));
    if (!g_file_move(temp.get(), destination.get(), flags, nullptr, nullptr, nullptr, error.out())) {
      int code = FromGError(error.error);
      g_file_delete(temp.get(), nullptr, nullptr);
      return code;
    }
    return 0;
  }
  return ERROR_GEN_FAILURE;
}

int MoveOne(const std::string& source_path, const std::string& target, bool replace) {
  GObjectOwner<GFile> source(g_file_new_for_path(source_path.c_str()));
  GObjectOwner<GFile> destination(g_file_new_for_path(target.c_str()));
  GFileCopyFlags flags = GFileCopyFlags(G_FILE_COPY_NO_FALLBACK_FOR_MOVE | G_FILE_COPY_NOFOLLOW_SYMLINKS |
                                        (replace ? G_FILE_COPY_OVERWRITE : 0));
  GErrorOwner error;
  if (g_file_move(source.get(), destination.get(), flags, nullptr, nullptr, nullptr, error.out())) return 0;
  if (!g_error_matches(error.error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) return FromGError(error.error);
  // Another file system: a whole copy first, and the source goes only once the copy is in place.
  if (int code = CopyThroughTemporary(source.get(), target, replace)) return code;
  if (!g_file_delete(source.get(), nullptr, error.out())) return FromGError(error.error);
  return 0;
}

struct Transfer {
  std::string source;  // resolved
  std::string target;  // in a resolved folder
};

// The question the shell asks before it replaces a file.
bool AskToReplace(HWND owner, const std::string& target) {
  std::string text = "此位置已经包含同名文件“" + NameOf(target) + "”。\n\n是否用正在移动或复制的文件替换它？";
  return MessageBoxA(owner, text.c_str(), "确认文件替换", MB_YESNO | MB_ICONWARNING) == IDYES;
}

int CopyOrMove(const std::vector<std::string>& names, SHFILEOPSTRUCTA* op) {
  std::vector<std::string> targets;
  if (int code = ReadList(op->pTo, &targets)) return code;
  if (targets.size() != 1) return ERROR_INVALID_PARAMETER;
  std::string into = PlatformResolvePath(targets[0].c_str());
  struct stat st;
  bool into_folder = !into.empty() && StatPath(into, &st) && S_ISDIR(st.st_mode);
  if (names.size() > 1 && !into_folder) return ERROR_INVALID_PARAMETER;

  // Every name is checked before any file is touched, so a bad list changes nothing.
  std::vector<Transfer> transfers;
  for (const std::string& name : names) {
    Transfer t;
    t.source = PlatformResolvePath(name.c_str());
    if (t.source.empty() || !StatPath(t.source, &st)) return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(st.st_mode)) {
      NoteLimited("SHFileOperationA copy or move of a folder");
      return ERROR_NOT_SUPPORTED;
    }
    std::string wanted = into_folder ? JoinPath(into, NameOf(t.source)) : targets[0];
    if (wanted.size() > kMaxPathBytes) return ERROR_FILENAME_EXCED_RANGE;
    if (NameOf(wanted).empty()) return ERROR_PATH_NOT_FOUND;  // a folder that does not exist
    std::string folder;
    if (int code = CheckFolder(FolderOf(wanted), &folder)) return code;
    t.target = JoinPath(folder, NameOf(wanted));
    if (t.target.size() > kMaxPathBytes) return ERROR_FILENAME_EXCED_RANGE;
    if (op->wFunc == FO_MOVE && access(FolderOf(t.source).c_str(), W_OK | X_OK) != 0) return ERROR_ACCESS_DENIED;
    transfers.push_back(t);
  }

  int result = 0;
  for (Transfer& t : transfers) {
    // A file that exists under another case is the one the platform would replace.
    std::string existing = PlatformResolvePath(t.target.c_str());
    bool replace = false;
    if (!existing.empty()) {
      struct stat source_st, target_st;
      if (!StatPath(t.source, &source_st)) return ERROR_FILE_NOT_FOUND;
      if (StatPath(existing, &target_st)) {
        if (SameFile(source_st, target_st)) return DE_SAMEFILE;
        if (!S_ISREG(target_st.st_mode)) return ERROR_ALREADY_EXISTS;
      }
      if (!(op->fFlags & FOF_NOCONFIRMATION) && !AskToReplace(op->hwnd, existing)) {
        if (!result) result = ERROR_CANCELLED;  // this file stays as it is; the others go on
        continue;
      }
      t.target = existing;
      replace = true;
    }
    int code = 0;
    if (op->wFunc == FO_COPY) {
      GObjectOwner<GFile> source(g_file_new_for_path(t.source.c_str()));
      code = CopyThroughTemporary(source.get(), t.target, replace);
    } else {
      code = MoveOne(t.source, t.target, replace);
    }
    if (code) return code;
  }
  return result;
}

}  // namespace

int WINAPI SHFileOperationA(LPSHFILEOPSTRUCTA op) {
  if (!op) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = TRUE;  // until everything named is done
  std::vector<std::string> names;
  int result = ReadList(op->pFrom, &names);
  if (!result) {
    switch (op->wFunc) {
      case FO_DELETE: result = Trash(names, op); break;
      case FO_COPY:
      case FO_MOVE: result = CopyOrMove(names, op); break;
      default: result = ERROR_INVALID_PARAMETER; break;
    }
  }
  if (result == 0) op->fAnyOperationsAborted = FALSE;
  return result;
}
