// GetOpenFileNameA and GetSaveFileNameA: the structure read into a dialog request, the choice checked and
// written back.
#include "platform/shell/file_dialog.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell/dialog_host.h"
#include "platform/shell/shell_internal.h"
#include "platform/win32/file_open.h"

using namespace shell_internal;

namespace {

constexpr size_t kMaxFilterText = 4096;
constexpr int kMaxFilters = 64;

// The pairs of a "label\0patterns\0...\0\0" list; each text is read up to a bound.
bool ReadFilters(const char* list, std::vector<std::pair<std::string, std::string>>* filters) {
  if (!list) return true;
  for (int i = 0; *list; ++i) {
    if (i == kMaxFilters) return false;
    size_t n = strnlen(list, kMaxFilterText);
    if (n == kMaxFilterText) return false;
    std::string label(list, n);
    list += n + 1;
    if (!*list) {  // a label without patterns ends the list
      filters->emplace_back(label, "");
      break;
    }
    size_t m = strnlen(list, kMaxFilterText);
    if (m == kMaxFilterText) return false;
    filters->emplace_back(label, std::string(list, m));
    list += m + 1;
  }
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The absolute folder a dialog opens in: a folder as given, the folder of a file, or "" for none.
std::string StartFolder(const std::string& given) {
  if (given.empty() || given.size() > kMaxPathBytes) return "";
  std::string path = PlatformResolvePath(ForwardSlashes(given).c_str());
  if (path.empty()) return "";
  if (!IsFolder(path)) path = FolderOf(path);
  char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string folder = absolute;
  g_free(absolute);
  return IsFolder(folder) ? folder : "";
}

// The path to hand back for a choice, or "" with the reason it is not taken.
std::string Accept(const std::string& chosen, const OPENFILENAMEA& ofn, PlatformDialogKind kind,
                   std::string* reason) {
  if (chosen.empty()) {
    *reason = "所选的项目不是本地文件。";
    return "";
  }
  std::string path = chosen;
  std::string name = NameOf(path);
  if (kind == PlatformDialogKind::kSave && ofn.lpstrDefExt && *ofn.lpstrDefExt && name.find('.') == std::string::npos)
    path += std::string(".") + std::string(ofn.lpstrDefExt, strnlen(ofn.lpstrDefExt, 16));
  if (path.size() > kMaxPathBytes || path.size() >= ofn.nMaxFile) {
    *reason = "路径太长，请选择较短的路径。";
    return "";
  }
  std::string existing = PlatformResolvePath(path.c_str());
  if (IsFolder(existing) || NameOf(path).empty()) {
    *reason = "请选择一个文件。";
    return "";
  }
  if (kind == PlatformDialogKind::kOpen && (ofn.Flags & OFN_FILEMUSTEXIST)) {
    if (existing.empty()) {
      *reason = "找不到文件“" + NameOf(path) + "”。\n请检查文件名是否正确。";
      return "";
    }
    path = existing;  // the platform finds names whatever their case
  }
  if (((ofn.Flags & OFN_PATHMUSTEXIST) || kind == PlatformDialogKind::kSave) &&
      !IsFolder(PlatformResolvePath(FolderOf(path).c_str()))) {
    *reason = "找不到路径“" + FolderOf(path) + "”。\n请检查路径是否正确。";
    return "";
  }
  return path;
}

BOOL RunFileDialog(LPOPENFILENAMEA ofn, PlatformDialogKind kind) {
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA) || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  PlatformDialogRecord request;
  request.kind = kind;
  request.owner = ofn->hwndOwner;
  request.flags = ofn->Flags;
  if (ofn->lpstrTitle) request.title.assign(ofn->lpstrTitle, strnlen(ofn->lpstrTitle, kMaxFilterText));
  if (!ReadFilters(ofn->lpstrFilter, &request.filters)) return FALSE;
  DWORD count = DWORD(request.filters.size());
  request.filter_index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= count ? ofn->nFilterIndex : (count ? 1 : 0);

  // The name it starts with; a name with a folder also gives the folder when no other is named.
  size_t given = strnlen(ofn->lpstrFile, ofn->nMaxFile);
  std::string start = given < ofn->nMaxFile ? ForwardSlashes(std::string(ofn->lpstrFile, given)) : "";
  request.name = NameOf(start);
  if (ofn->lpstrInitialDir) request.folder = StartFolder(std::string(ofn->lpstrInitialDir, strnlen(ofn->lpstrInitialDir, kMaxPathBytes + 1)));
  if (request.folder.empty() && start.find('/') != std::string::npos) request.folder = StartFolder(FolderOf(start));

  std::unique_ptr<Dialog> dialog = OpenDialog(request);
  if (!dialog) return FALSE;
  std::string path;
  DWORD filter_index = request.filter_index;
  dialog->Show();
  for (;;) {
    std::string chosen;
    if (!dialog->Wait(&chosen, &filter_index)) return FALSE;
    std::string reason;
    path = Accept(chosen, *ofn, kind, &reason);
    if (!path.empty()) break;
    dialog->Refuse(reason.c_str());  // the dialog stays open
    dialog->Show();
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  ofn->nFilterIndex = filter_index;
  std::string name = NameOf(path);
  ofn->nFileOffset = WORD(path.size() - name.size());
  size_t dot = name.rfind('.');
  ofn->nFileExtension = WORD(dot == std::string::npos ? path.size() : ofn->nFileOffset + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    if (name.size() < ofn->nMaxFileTitle) {
      std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
    } else {
      ofn->lpstrFileTitle[0] = '\0';
    }
  }
  return TRUE;
}

}  // namespace

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, PlatformDialogKind::kOpen); }

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, PlatformDialogKind::kSave); }
