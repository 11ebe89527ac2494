// The image-search dialog and the search: the candidate list "images.log", the comparison of every candidate's
// colours with the index picture's, and the matches opened as an image document.
#include "browser/image_search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/event_pump.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "browser/browser_frame.h"
#include "browser/folder_browser.h"
#include "browser/histogram.h"
#include "browser/screen_capture.h"
#include "browser/screen_widgets.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/logger.h"
#include "engine/message_queue.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/commdlg.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"

// Searches by picture content in two halves joined by two stored paths. The dialog's confirm
// button trims and keeps the picture path and the folder path, fades out and installs
// RunImageSearch as the mode function. That call walks the folder, writes the picture paths to a
// text list, reads them back one by one, and keeps those whose histogram lies close to the index
// picture's. The hits are sorted and opened as an image document, after which the mode function is
// changed and the screen fades in again. Walk and comparison block inside this call, so they draw
// their own progress box and poll F5 at each step.
char* g_searchImagePath = nullptr;
SearchProgressHook g_searchProgressHook = nullptr;

namespace {

// Bytes of a path buffer with its terminating zero, so the longest path handled here is 519 bytes.
constexpr int kPathSize = 520;
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 240;
constexpr int kDialogId = 0x2012;
constexpr long kFadeMs = 600;
// The box is twice this wide, 300 pixels; the 300 in CompareImages' bar formula has to follow a
// change here.
constexpr int kBoxHalfWidth = 150;
constexpr int kBoxHeight = 60;
constexpr char kListName[] = "images.log";
constexpr char kNoMatch[] = "没有找到匹配图像或者操作已被取消。";
constexpr char kOpenFailed[] = "抱歉，打开图像文件出错！^_^";
constexpr char kCollecting[] = "正在收集图像文件..";
constexpr char kComparing[] = "正在分析图像文件..";
constexpr char kHint[] =
    "基于内容的搜素需要进行大量的计算，特别图像很多的时候，请耐心等待，可按F5键取消当前操作。";

constexpr sButtonColours kBrowseColours{0xC0E0E0E0, 0xC0FFFF99, 0xC0B0B0B0, 0xC0FFFFFF, 0x80FFFFCC};
constexpr sButtonColours kDialogColours{0xC0E0E0E0, 0xC0FFFF99, 0xC0B0B09B, 0xC0FFFFFF, 0x80FFFFCC};

// Only the high bit is tested, which is set while the key is down at the moment of the call. A tap
// released between two polls is not noticed, so F5 has to be held until the next step asks.
bool CancelKeyDown() { return (GetAsyncKeyState(VK_F5) & 0x8000) != 0; }

void Progress(int phase, unsigned done) {
  if (g_searchProgressHook) g_searchProgressHook(phase, done);
}

// The progress box: its outline round the upper half of the client's middle, the text centred in it.
RECT ProgressBox() {
  // A client area of 800 by 600 at 0, 0 gives cx 400 and cy 300, so the box is 250, 240 to 550,
  // 300: its bottom edge lies on the middle line.
  const int cx = int(g_clientRect.left) + g_clientWidth / 2;
  const int cy = int(g_clientRect.top) + g_clientHeight / 2;
  return RECT{cx - kBoxHalfWidth, cy - kBoxHeight, cx + kBoxHalfWidth, cy};
}

// The number of the last progress frame begun; 0 before the first.
unsigned g_lastProgressFrame = 0;

// What a progress frame shows: its line of text, and in the comparison the hint and the bar's half width.
struct sProgressLook {
  // Compared by address, not by content. That works because the texts are the constant arrays
  // above, each with one fixed address; a text built in a temporary buffer would not compare
  // reliably.
  const char* text = nullptr;
  int barHalf = -1;  // -1: no hint and no bar
  bool operator==(const sProgressLook& other) const { return text == other.text && barHalf == other.barHalf; }
};
// Describes the frame numbered g_lastProgressFrame; BeginProgressFrame sets both together, and
// ProgressFrameStands is right only while they belong together.
sProgressLook g_lastProgressLook;

// Whether the back buffer already holds, not yet shown, the progress frame that `look` would draw: nothing else
// has been begun since it, so drawing it again would give the same picture.
bool ProgressFrameStands(const sProgressLook& look) {
  // The frame number alone tells that nothing was begun since, not what the frame shows; the look
  // catches a bar that has grown or a change from collecting to comparing.
  return g_graphics && g_graphics->HoldsKeptFrame(g_lastProgressFrame) && look == g_lastProgressLook;
}

// Clears, begins and draws the box with its text; false when the frame could not begin. A progress frame draws
// flat on the screen, every fragment at the same depth, so over the last one, still in the back buffer, the
// depth buffer need not be cleared again.
bool BeginProgressFrame(const sProgressLook& look) {
  // On failure the number and the look stay those of the earlier frame, and the caller must not
  // call EndProgressFrame, since no sprite has been begun.
  if (!g_graphics || !g_graphics->BeginFrameOver(g_lastProgressFrame, 0xFF000000)) return false;
  // Read after the frame has begun, so that it is this frame's number the next step asks about.
  g_lastProgressFrame = g_graphics->FrameNumber();
  g_lastProgressLook = look;
  const RECT box = ProgressBox();
  g_graphics->DrawRectOutline(box.left, box.top, box.right, box.bottom);
  g_graphics->BeginSprite();
  // Without the font the box is shown as an empty outline; the search itself goes on.
  if (g_font30Bold) g_font30Bold->DrawTextInRect(box, look.text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xE0E0E0E0);
  return true;
}

// The box is shown at most once per refresh of the display.
void EndProgressFrame() {
  // Closes the sprite that BeginProgressFrame left open, so everything a step draws in between
  // lies inside that sprite.
  g_graphics->EndSprite();
  g_graphics->PresentWhenDue();
}

// One step's progress frame: the box, then whatever `more` draws over it. A frame that the back buffer already
// holds, not yet shown, is not drawn again; it is shown when a present is due, as a drawn one would be.
template <typename More>
void ShowProgressStep(const sProgressLook& look, More&& more) {
  // Three outcomes: the frame stands and is at most presented, it is drawn anew, or it cannot
  // begin and the step passes without a picture. The search does its work in all three.
  if (ProgressFrameStands(look)) {
    g_graphics->PresentKeptWhenDue();
  } else if (BeginProgressFrame(look)) {
    more();
    EndProgressFrame();
  }
}

// Text of the input box cut at both ends of blanks, tabs and line breaks, at most 519 bytes; null when empty.
char* TrimmedCopy(cUiInputBox* box) {
  const char* text = box->GetText();
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  // Text of blanks alone ends here. Past this test the first character is not a blank, so the loop
  // that trims the end stops at the latest there and the copy is never empty.
  if (!*text) return nullptr;
  size_t n = std::strlen(text);
  // Cut before the end is trimmed, so blanks that the cut leaves at the end go as well.
  if (n > kPathSize - 1) n = kPathSize - 1;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  // The caller owns the copy and frees it with delete[]; running out of memory looks to it like an
  // empty box.
  char* copy = new (std::nothrow) char[n + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

// Shows the picture in the preview 813: a new picture replaces the old one, the one already shown stays.
void ShowPreview(const char* path) {
  if (!g_imageSearchDialog || !g_textureManager) return;
  cUiWindow* preview = g_imageSearchDialog->FindChild(813);
  if (!preview) return;
  // A missing or empty path and a picture that does not load both give handle 0 and fall through
  // to the placeholder on the next line.
  int handle = path && *path ? g_textureManager->LoadTexture(g_graphics, path, D3DFMT_A8R8G8B8, false) : 0;
  if (!handle) handle = g_textureManager->LoadTexture(g_graphics, SkinFile("yulan.png"), D3DFMT_A8R8G8B8, false);
  if (!handle) return;
  // The same picture again: the load above took a further reference, which is given back so that
  // the preview keeps just its own.
  if (handle == preview->overlay) {
    g_textureManager->Release(handle);
    return;
  }
  // The widget gives back the handle it showed before; its reference is released only after the
  // new one is in place.
  const int previous = preview->SetOverlayTexture(handle);
  // The new picture can have another size than the old one, so the shown part is set to the whole
  // texture each time.
  if (cTexture* t = g_textureManager->GetTexture(handle)) preview->overlayRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
  if (previous) g_textureManager->Release(previous);
}

// Fades from the screen the mode function draws to black (out) or from black to it (in).
void FadeThroughBlack(bool out) {
  // The capture draws whatever g_modeFunction is at this moment, so callers fade out before they
  // change the mode and fade in after they have changed it.
  g_splashTarget = CaptureModeFrame("SplashScreen");
  if (!g_splashTarget) return;
  // The function turns elapsed milliseconds into a level from 0 to 255: after 300 of 600 ms it is
  // 127 on the way out and 128 on the way in. The unary plus makes plain function pointers of the
  // two lambdas, which otherwise have different types and could not be the two sides of one
  // conditional.
  RunScreenFade(g_splashTarget, PlatformClock(), kFadeMs, 0xFF000000,
                out ? +[](long e) { return int(255 * e / kFadeMs); } : +[](long e) { return 255 - int(255 * e / kFadeMs); });
  if (g_fadeWindow) g_fadeWindow->SetColor(0, true);
  DeleteCapture(g_splashTarget);
  g_splashTarget = nullptr;
}

// Reads both input boxes and arms the search without running it. A blank picture or folder path
// ends the call before anything on the screen has changed, with the dialog still open.
void StartImageSearch() {
  if (g_modeFunction == RunImageSearch || !g_imageSearchDialog) return;
  cUiWindow* image = FindWidget(g_imageSearchDialog, 808, kUiTypeInputBox);
  cUiWindow* folder = FindWidget(g_imageSearchDialog, 809, kUiTypeInputBox);
  if (!image || !folder) return;
  // Both old paths are freed and set to null before the first new one is taken, so an early return
  // leaves null and not a pointer to freed memory.
  delete[] g_searchImagePath;
  g_searchImagePath = nullptr;
  delete[] g_lastFindTarget;
  g_lastFindTarget = nullptr;
  g_searchImagePath = TrimmedCopy(static_cast<cUiInputBox*>(image));
  if (!g_searchImagePath) return;
  g_lastFindTarget = TrimmedCopy(static_cast<cUiInputBox*>(folder));
  if (!g_lastFindTarget) return;
  // Comes before the hiding below because the fade captures the current screen; afterwards the
  // dialog and the browser would vanish at once instead of fading.
  FadeThroughBlack(true);
  HideDocumentPanels();
  SetBrowserVisible(false);
  if (g_imageSearchDialog) g_imageSearchDialog->visible = false;
  // From here on the mode function does the work; the test at the top keeps a second click from
  // replacing the paths while it is set.
  g_modeFunction = RunImageSearch;
}

// The vector frees only its elements, not the strings they point to, so the hits must pass through
// here before the vector goes.
void FreeHits(std::vector<sSearchHit>* hits) {
  for (sSearchHit& hit : *hits) delete[] hit.path;
  hits->clear();
}

// The folder's entries, depth first; false when cancelled. Links to folders are listed as entries but never
// entered, so a link back up the tree cannot make the walk go round.
bool CollectFolder(const char* folder, cLogger* log, unsigned* count) {
  // Each level of the recursion has its own prefix, pattern, path and find handle, so coming back
  // from a subfolder the parent goes on where it was.
  char prefix[kPathSize];
  std::snprintf(prefix, sizeof prefix, "%s", folder);
  size_t length = std::strlen(prefix);
  if (length > 0 && prefix[length - 1] != '\\' && prefix[length - 1] != '/' && length + 1 < kPathSize) {
    prefix[length++] = '/';
    prefix[length] = '\0';
  }
  char pattern[kPathSize];
  // The pattern needs three more characters and the zero, so a prefix of 516 bytes is the longest
  // that fits. A longer one is passed over with true, because false would end the whole walk as
  // cancelled.
  if (length + 3 >= kPathSize) return true;
  std::snprintf(pattern, sizeof pattern, "%s*.*", prefix);
  WIN32_FIND_DATAA entry{};
  HANDLE find = FindFirstFileA(pattern, &entry);
  // A folder that cannot be listed counts as empty, and the walk goes on with its neighbours.
  if (find == INVALID_HANDLE_VALUE) return true;
  do {
    // Runs for every entry, also for folders and files that are no pictures, so the box stays
    // alive and F5 is polled in folders without any picture.
    ShowProgressStep(sProgressLook{kCollecting}, [] {});
    Progress(0, *count);
    if (CancelKeyDown()) {
      FindClose(find);
      return false;
    }
    const char* name = entry.cFileName;
    const size_t nameLength = std::strlen(name);
    // In a do-while loop continue jumps to the condition, so FindNextFileA still moves on to the
    // next entry. The test leaves room for the terminating zero copied below.
    if (length + nameLength >= kPathSize) continue;
    char path[kPathSize];
    std::memcpy(path, prefix, length);
    std::memcpy(path + length, name, nameLength + 1);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Entering "." or ".." would list the same folder or its parent again without end.
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      // A cancel travels up through all levels as false, and each level closes its own find handle
      // on the way.
      if (!CollectFolder(path, log, count)) {
        FindClose(find);
        return false;
      }
    } else if (IsImageFile(path)) {
      // One bare path a line is the form CompareImages reads back. The path goes through %s, so a
      // percent sign in a file name is not taken as a format.
      log->Write("%s\n", path);
      ++*count;
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return true;
}

// The log on the list file: appended, buffered in 8192 bytes, no level or time-stamp lines.
bool OpenList(cLogger* log, const char* path) {
  // Logging is off while the fields are changed and is switched on as the last step, so both
  // failure returns leave the logger disabled.
  log->enabled = false;
  log->Close();
  // Opened for appending, so lines of an earlier run would stay in front; RunImageSearch deletes
  // an old file first.
  log->file = std::fopen(path, "a");
  if (!log->file) return false;
  log->buffer.reset(new (std::nothrow) char[8192]);
  if (!log->buffer) {
    log->Close();
    return false;
  }
  log->buffer[0] = '\0';
  log->buffered = true;
  log->capacity = 8192;
  // One byte counts as used from the start, the terminating zero just written.
  log->used = 1;
  // A header line in the file would be read back as the path of a picture.
  log->header = false;
  log->enabled = true;
  return true;
}

}  // namespace

// Hits of equal distance need not keep the order they were found in, as a swap can carry one past
// the other: 0.03 (a), 0.03 (b), 0.01 becomes 0.01, 0.03 (b), 0.03 (a).
void SortSearchHits(std::vector<sSearchHit>* hits) {
  const size_t n = hits->size();
  // Written as i + 1 < n because n - 1 would wrap round to a huge number for an empty list.
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < n; ++j) {
      if ((*hits)[j].distance < (*hits)[best].distance) best = j;
    }
    if (best != i) std::swap((*hits)[i], (*hits)[best]);
  }
}

// Lays out the controls relative to the dialog's own corner and only then moves the whole to its
// place. The control ids given here are the ones the click handler and the find calls of this file
// rely on, so they change together.
void BuildImageSearchDialog() {
  if (g_imageSearchDialog) return;
  auto* dialog = new (std::nothrow) cUiContainer;
  if (!dialog) return;
  g_imageSearchDialog = dialog;
  cUiWindow* back = AddWindow(dialog, 512, RECT{0, 0, kDialogWidth, kDialogHeight}, "panel1.png", nullptr, true, nullptr);
  if (back) back->SetMargins(10, 10, 10, 10);
  const RECT titleRect{0, 10, kDialogWidth, 40};
  AddRule(dialog, 515, RECT{5, 45, 555, 46}, "dot.png", 0x80909090, "图像搜索", g_font18, &titleRect);
  AddLabel(dialog, 806, RECT{20, 70, 100, 110}, "索引图像：", g_font12, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, 0xFF000000);
  AddLabel(dialog, 807, RECT{20, 110, 100, 150}, "搜索位置：", g_font12, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, 0xFF000000);
  AddInputBox(dialog, 808, RECT{100, 78, 310, 102}, g_font12, true);
  if (cUiButton* browse = AddButton(dialog, 810, RECT{320, 79, 355, 101}, "button.png", 8, nullptr, nullptr, kBrowseColours)) {
    SetOverlaySkin(browse, "more.png");
  }
  AddInputBox(dialog, 809, RECT{100, 118, 310, 142}, g_font12, false);
  if (cUiButton* browse = AddButton(dialog, 811, RECT{320, 119, 355, 141}, "button.png", 8, nullptr, nullptr, kBrowseColours)) {
    SetOverlaySkin(browse, "more.png");
  }
  if (cUiWindow* rule = AddWindow(dialog, 526, RECT{365, 46, 366, 235}, "dot.png", nullptr, false, nullptr)) {
    rule->SetColor(0x80909090, true);
  }
  // Starts with the same picture ShowPreview falls back to.
  AddWindow(dialog, 813, RECT{376, 55, 526, 165}, nullptr, "yulan.png", false, nullptr);
  AddButton(dialog, 812, RECT{426, 200, 476, 224}, "button1.png", 8, g_font12, "刷新", kDialogColours);
  if (cUiButton* confirm = AddButton(dialog, 520, RECT{115, 200, 165, 224}, "button1.png", 8, g_font12, "确认", kDialogColours)) {
    confirm->SetDefault(true);
  }
  AddButton(dialog, 524, RECT{175, 200, 225, 224}, "button1.png", 8, g_font12, "清空", kDialogColours);
  AddButton(dialog, 521, RECT{235, 200, 285, 224}, "button1.png", 8, g_font12, "关闭", kDialogColours);
  StyleEditMenu(dialog);
  dialog->messageQueue = g_messageQueue;
  dialog->Register(kDialogId, kOrderBack);
  const RECT place = CentredRect(kDialogWidth, kDialogHeight);
  dialog->SetRect(&place);
  dialog->visible = true;
  // Destination first, then the start: the dialog begins just above the client area, 240 pixels
  // over its top, and takes 500 ms to come down to the centre. Closing passes the two places the
  // other way round.
  dialog->Slide(POINT{place.left, place.top}, POINT{place.left, LONG(g_clientRect.top) - kDialogHeight}, false, 500);
}

// Sorts the clicks by control id. Everything works on g_imageSearchDialog, so a click that arrives
// when the dialog is gone does nothing.
void OnImageSearchDialogClick(sEvent* event) {
  if (!event || !g_imageSearchDialog) return;
  cUiContainer* dialog = g_imageSearchDialog;
  switch (event->control) {
    case 521: {
      // Closing already: nothing more. While the dialog still slides in, the slide below hides it at once.
      if (std::find(g_closingDialogs.begin(), g_closingDialogs.end(), dialog) != g_closingDialogs.end()) return;
      dialog->Slide(POINT{dialog->rect.left, LONG(g_clientRect.top) - (dialog->rect.bottom - dialog->rect.top)},
                    POINT{dialog->rect.left, dialog->rect.top}, true, 500);
      // Noted as closing, which is what the test at the top of this case looks for at a second
      // click.
      g_closingDialogs.push_back(dialog);
      break;
    }
    case 524:
      for (int id : {808, 809}) {
        if (cUiWindow* box = FindWidget(dialog, id, kUiTypeInputBox)) static_cast<cUiInputBox*>(box)->Clear();
      }
      break;
    case 810:
      BrowseSearchImage();
      break;
    case 811:
      BrowseSearchFolder();
      break;
    // Takes the text as it stands in the box, so a path typed by hand can be previewed too;
    // without the box the placeholder is shown.
    case 812: {
      cUiWindow* box = FindWidget(dialog, 808, kUiTypeInputBox);
      ShowPreview(box ? box->GetText() : nullptr);
      break;
    }
    case 520:
      StartImageSearch();
      break;
    default:
      break;
  }
}

void BrowseSearchImage() {
  // Must start as an empty string, because the open-file dialog takes the buffer's content as the
  // first file name.
  char file[kPathSize] = "";
  OPENFILENAMEA open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = g_mainWindow;
  // The filter is a list of zero-terminated strings closed by one more zero; the literal's own
  // terminator supplies that last one.
  open.lpstrFilter =
      "图像文件\0*.jpeg;*.jpg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.tga;*.dds;*.dib;*.hdr;*.pfm;*.ppm;*.pcx;*.ico;*.cur;"
      "*.wbmp\0";
  open.lpstrFile = file;
  open.nMaxFile = kPathSize;
  open.lpstrTitle = "请选择一张图像";
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  g_eraseBackground = true;
  const BOOL chosen = GetOpenFileNameA(&open);
  // Reset before the result is tested, so a cancelled dialog does not leave it set.
  g_eraseBackground = false;
  // The open-file dialog handles messages while it is up, so the search dialog is checked again
  // before its boxes are touched.
  if (!chosen || !g_imageSearchDialog) return;
  if (cUiWindow* image = FindWidget(g_imageSearchDialog, 808, kUiTypeInputBox)) {
    image->SetText(file);
    image->SetFocus(true);
    // The widget's focus and the dialog's note of its focused box are set together, and the folder
    // box loses the focus below, so that the two agree.
    g_imageSearchDialog->focusedInputBox = static_cast<cUiInputBox*>(image);
  }
  if (cUiWindow* folder = FindWidget(g_imageSearchDialog, 809, kUiTypeInputBox)) folder->SetFocus(false);
  ShowPreview(file);
}

// A null argument means nothing to collect and gives true; false is kept for a cancel.
bool CollectImageFiles(const char* folder, cLogger* log, unsigned* count) {
  if (!folder || !log || !count) return true;
  return CollectFolder(folder, log, count);
}

// Reads up to count paths from the list and loads them one after another. One texture and one
// histogram serve for all candidates, so only the hits grow with the number of files. Leaving
// early by F5 keeps the hits found so far.
void CompareImages(const cHistogramRGB* index, std::vector<sSearchHit>* hits, FILE* list, int count) {
  if (!index || !hits || !list || !g_graphics) return;
  auto* texture = new (std::nothrow) cTexture;
  if (!texture) return;
  cHistogramRGB candidate;
  cUiWindow hint;
  // The hint's text is centred in the bottom 60 pixels of the client area; its skin is drawn only
  // in the one-pixel line along the top of that band.
  const RECT band{g_clientRect.left, g_clientRect.bottom - 60, g_clientRect.right, g_clientRect.bottom};
  const RECT rule{g_clientRect.left, g_clientRect.bottom - 60, g_clientRect.right, g_clientRect.bottom - 59};
  hint.Create(g_graphics, g_font14, &rule, SkinFile("dotline.png"), nullptr, false, false);
  hint.tile = true;
  hint.SetColor(0xC0C0C0C0, true);
  hint.textColor = 0xE0C00000;
  hint.textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  hint.SetTextRect(&band);
  hint.SetText(kHint);
  cUiWindow bar;
  bar.Create(g_graphics, nullptr, nullptr, SkinFile("dot.png"), nullptr, false, false);
  bar.SetColor(0x8000C000, true);
  const RECT box = ProgressBox();
  const int centre = (box.left + box.right) / 2;
  char path[kPathSize];
  // Counted from 1 so that the bar is full at the last file. The division by count below is
  // reached only when count is at least 1.
  for (int i = 1; i <= count; ++i) {
    ReadTextLine(path, list, kPathSize);
    // An empty line ends the comparison even when count promises more.
    if (!path[0]) break;
    // With 1000 files this is 0.149 for each file cut to whole pixels: 0 up to file 6, 1 from file
    // 7, 149 at the last. Steps between two changes have the same look, so their frame need not be
    // drawn again.
    const int half = int((300 - 2) * i * 0.5 / count);
    ShowProgressStep(sProgressLook{kComparing, half}, [&] {
      hint.Draw();
      // The bar grows to both sides from the middle and is 2 * half + 1 pixels wide. At 149 that
      // is 299, which leaves the box's outline at the left and the top uncovered.
      const RECT fill{centre - half, box.top + 1, centre + half + 1, box.bottom};
      bar.SetRect(&fill);
      bar.Draw();
    });
    Progress(1, unsigned(i));
    if (CancelKeyDown()) break;
    // The texture is reused, so the last picture is dropped first. With the sizes at 0, a file
    // whose load sets none fails the size test below instead of being compared with the previous
    // picture's size.
    texture->Empty();
    texture->width = texture->height = 0;
    texture->LoadFromFile(g_graphics, path, D3DFMT_A8R8G8B8, false);
    // Skipped only when both sides are below 16, the rule Build applies to the index picture: 15
    // by 15 is left out, 8 by 100 is compared.
    if (texture->width < kHistogramMinimumSide && texture->height < kHistogramMinimumSide) continue;
    // Fresh counts for every candidate: FillFromTexture frees the last picture's and counts from zero.
    if (!static_cast<cHistogram&>(candidate).FillFromTexture(texture)) continue;
    // Asked again because loading and counting a large picture can take far longer than the rest
    // of the step.
    if (CancelKeyDown()) break;
    const double distance = CompareHistograms(index, &candidate);
    // The limit itself still matches. The index picture is a hit too when it lies in the searched
    // folder, since its distance to itself is 0.
    if (distance <= kSearchMatchDistance) {
      const size_t n = std::strlen(path);
      // The line buffer is overwritten by the next path, so the hit gets its own copy, freed later
      // by FreeHits. When there is no memory for it, this one match is dropped and the comparison
      // goes on.
      char* copy = new (std::nothrow) char[n + 1];
      if (!copy) continue;
      std::memcpy(copy, path, n + 1);
      hits->push_back(sSearchHit{distance, copy});
    }
  }
  texture->Empty();
  delete texture;
}

// Replaces the open document with the hits. They must be sorted already, because the first one
// becomes the current picture, the window title and the history entry. The document lock is held
// from the first change to the last and released on both ways out.
bool ShowSearchResults(std::vector<sSearchHit>* hits) {
  if (!hits || hits->empty()) return false;
  if (g_documentLock) EnterCriticalSection(g_documentLock);
  g_documentLoading = true;
  // Read before the browser and the document are closed, since the old kind decides what has to be
  // cleared away.
  const int previousKind = g_documentKind;
  CloseLibraryBrowser();
  if (previousKind >= kDocSceneModel && g_modelListContainer) {
    g_modelListContainer->visible = false;
    if (cUiWindow* list = FindWidget(g_modelListContainer, 1793, kUiTypeListBox)) static_cast<cUiListBox*>(list)->Clear();
  }
  CloseDocument();
  g_slideShowRunning = false;
  g_autoRotateAxis = 0;
  g_animationKind = kAnimNone;
  delete g_stripContainer;
  g_stripContainer = new (std::nothrow) cUiContainer;
  delete g_imageManager;
  g_imageManager = new (std::nothrow) cImageManager;
  // If either object is missing the document is taken down again and left as kDocNone, and the
  // lock is released before the message is shown.
  if (!g_stripContainer || !g_imageManager) {
    if (previousKind != kDocNone) SetWindowTitle(nullptr);
    CloseDocument();
    g_documentKind = kDocNone;
    g_documentLoading = false;
    if (g_documentLock) LeaveCriticalSection(g_documentLock);
    ShowFeedback(kOpenFailed);
    return false;
  }
  // Stands only when there is no graphics or texture manager; otherwise g_thumbnailCount replaces
  // it below.
  g_imageManager->windowSize = 5;
  if (g_imagePanel && g_playSkin) {
    if (cUiWindow* play = g_imagePanel->FindChild(769)) {
      // The button takes over one reference of the shared play skin, so one is added first, and
      // the reference of the skin it replaces is given back.
      if (g_textureManager) g_textureManager->AddRef(g_playSkin);
      const int old = play->SetSkinTexture(g_playSkin);
      if (old && g_textureManager) g_textureManager->Release(old);
    }
  }
  if (g_graphics && g_textureManager) {
    g_imageManager->graphics = g_graphics;
    g_imageManager->textureManager = g_textureManager;
    g_imageManager->windowSize = unsigned(g_thumbnailCount);
  }
  for (const sSearchHit& hit : *hits) g_imageManager->AddFile(hit.path);
  g_imageManager->Select((*hits)[0].path, true);
  LayoutThumbnailStrip();
  if (g_stripContainer) g_stripContainer->visible = false;

  if (g_fileListContainer) {
    if (cUiWindow* widget = FindWidget(g_fileListContainer, kFileListId, kUiTypeListBox)) {
      auto* list = static_cast<cUiListBox*>(widget);
      list->Clear();
      int row = 0;
      // The item's data is the position of its entry in the image list.
      for (size_t i = 0; i < g_imageManager->entries.size(); ++i) {
        const sImageEntry& entry = g_imageManager->entries[i];
        if (!entry.path) continue;
        const char* slash = std::strrchr(entry.path, '/');
        const char* back = std::strrchr(entry.path, '\\');
        // Paths may mix both separators, so the later one counts: "C:/a\b.jpg" gives "b.jpg".
        if (!slash || (back && back > slash)) slash = back;
        if (!slash) continue;
        char name[kPathSize];
        std::snprintf(name, sizeof name, "%s", slash + 1);
        // Cuts at the last dot only, so "a.b.jpg" is listed as "a.b".
        if (char* dot = std::strrchr(name, '.')) *dot = '\0';
        // The row advances only for entries really inserted, so after a skipped one row and i
        // differ; the stored i still leads to the right picture.
        list->InsertItem(row++, name, int(i));
      }
      list->SetSelection(0);
      if (const char* first = list->GetItemText(0); first && *first) {
        AddHistoryEntry(g_imageHistory, first, (*hits)[0].path);
      }
    }
  }

  cTexture* current = nullptr;
  if (g_imageManager->Current() < g_imageManager->End() && g_textureManager) {
    current = g_textureManager->GetTexture(g_imageManager->entries[g_imageManager->Current()].textureHandle);
  }
  g_imageFileSizeKb = 0;
  // Stays 1 by 1 when no texture is there, and a zero size is raised to 1 below, so
  // SetupImageCamera always finds a size above zero.
  g_imageWidth = g_imageHeight = 1;
  if (current) {
    g_imageWidth = int(current->width);
    g_imageHeight = int(current->height);
    WIN32_FIND_DATAA found{};
    // The texture's own file name goes first; the closest hit's path stands in when it has none.
    const char* file = current->fileName ? current->fileName : (*hits)[0].path;
    HANDLE find = FindFirstFileA(file, &found);
    if (find != INVALID_HANDLE_VALUE) {
      g_imageFileSizeKb = float(found.nFileSizeLow) / 1024.0f;
      FindClose(find);
    }
    SetWindowTitle(file);
  }
  if (g_imageWidth == 0) g_imageWidth = 1;
  if (g_imageHeight == 0) g_imageHeight = 1;
  SetupImageCamera();

  // With a mini panel it takes the place of the file list, strip, image panel and menu; without
  // one, the list and the strip come back only if they were switched on.
  if (!g_miniPanel) {
    if (g_fileListShown && g_fileListContainer) g_fileListContainer->visible = true;
    if (g_stripShown && g_stripContainer) g_stripContainer->visible = true;
    if (g_imagePanel) g_imagePanel->visible = true;
  } else {
    if (cUiWindow* play = g_miniPanel->FindChild(769); play && g_playSkin) {
      if (g_textureManager) g_textureManager->AddRef(g_playSkin);
      const int old = play->SetSkinTexture(g_playSkin);
      if (old && g_textureManager) g_textureManager->Release(old);
      if (cTexture* t = play->GetTexture(g_playSkin)) play->skinRect = RECT{0, 0, LONG(t->width), LONG(t->height)};
    }
    g_miniPanel->visible = true;
    if (g_menuContainer) g_menuContainer->visible = false;
    UpdatePrevNextButtons(g_miniPanel);
    g_headerShown = false;
  }
  if (g_modelPanel) g_modelPanel->visible = false;
  UpdatePrevNextButtons(g_imagePanel);

  g_documentKind = kDocImage;
  g_documentLoading = false;
  if (g_menuContainer) {
    if (cUiWindow* widget = g_menuContainer->FindPopup(1280); widget && widget->type == kUiTypeMenu) {
      auto* menu = static_cast<cUiMenu*>(widget);
      for (int item : {1286, 1288}) {
        if (sUiMenuItem* entry = menu->FindItemById(item)) entry->flags |= kUiMenuItemEnabled;
      }
    }
  }
  // Installed after the manager, the camera and the panels are ready and still under the lock, so
  // the drawing does not start on a half-built document.
  g_contentDraw = DrawImageDocument;
  if (g_documentLock) LeaveCriticalSection(g_documentLock);
  return true;
}

// Holds the whole search in one call. Each way through, from a missing list file to a full set of
// hits, comes out at the code that shows the browser and panels again and fades in.
bool RunImageSearch(bool) {
  char listPath[kPathSize];
  std::vector<sSearchHit> hits;
  if (ProgramFilePath(kListName, listPath)) {
    if (FileExists(listPath)) DeleteFileA(listPath);
    cLogger log;
    if (OpenList(&log, listPath)) {
      unsigned count = 0;
      // The result is not used: after a cancel the list holds the pictures found until then and
      // the comparison starts on them, stopping at its first file if F5 is still down.
      CollectImageFiles(g_lastFindTarget, &log, &count);
      // Closed before the file is opened for reading, since lines still in the log's buffer would
      // be missing from the list.
      log.Close();
      int indexHandle = 0;
      if (g_textureManager && g_searchImagePath) {
        indexHandle = g_textureManager->LoadTexture(g_graphics, g_searchImagePath, D3DFMT_A8R8G8B8, false);
      }
      cHistogramRGB index;
      // Build refuses a null texture and one that is too small; the comparison is then left out
      // and the search ends like one without a match.
      const bool built = index.Build(g_textureManager ? g_textureManager->GetTexture(indexHandle) : nullptr);
      // The histogram holds counts of its own, so the texture can go as soon as it is built.
      if (indexHandle) g_textureManager->Release(indexHandle);
      if (built) {
        delete[] g_searchImagePath;
        g_searchImagePath = nullptr;
        if (FILE* list = std::fopen(listPath, "r")) {
          if (g_textureManager) {
            // Unused textures are purged at an interval of 0 before the long comparison; the
            // interval from g_cacheTime is put back right after it.
            g_textureManager->purgeInterval = 0;
            g_textureManager->Purge();
          }
          CompareImages(&index, &hits, list, int(count));
          if (g_textureManager) g_textureManager->purgeInterval = DWORD(g_cacheTime);
          std::fclose(list);
        }
      }
    }
    // The list is only a hand-over between the two phases and is removed whatever came of them.
    DeleteFileA(listPath);
  }
  SetBrowserVisible(true);
  RestoreDocumentPanels();
  if (hits.empty()) {
    ShowFeedback(kNoMatch);
    // The mode function has to change here, or the next call of it would run the whole search
    // again.
    g_modeFunction = g_libraryOpen ? HomeModeFrame : ViewerModeFrame;
  } else {
    SortSearchHits(&hits);
    const bool shown = ShowSearchResults(&hits);
    // Only after the document has been set up, because ShowSearchResults reads the paths up to its
    // end.
    FreeHits(&hits);
    if (!shown) {
      ReturnToBrowser();
    } else {
      g_modeFunction = ViewerModeFrame;
    }
  }
  // Last, because the fade captures the picture of the mode function chosen above.
  FadeThroughBlack(false);
  return true;
}
