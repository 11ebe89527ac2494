// The viewer's file-level actions behind their dialogs: screenshots, image exports, the model's texture, the open
// dialog, copies and moves of the current image, the viewer after its file went away, the slide show's step and
// the wallpaper tool dialog.
#include "app/file_operations.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/file_paths.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_selection.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "browser/item_dialogs.h"
#include "codecs/png.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/commdlg.h"
#include "platform/shell.h"
#include "platform/win32.h"
#include "platform/win32/file_open.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/window.h"

// The saves, the open dialog and the copy share a pattern: ask for a path, do the work, and
// remember the folder in a global for the next dialog. g_eraseBackground is set while a dialog is
// up and has to be cleared on each way out. Saves hand a writer callback and a pointer to its data
// to WriteThroughTemporary. Removal and the slide show step keep the file list, the image manager
// and the thumbnail strip in step, while the wallpaper dialog shares one container global with the
// other tool dialogs.
char* g_lastCopyFolder = nullptr;

namespace {

constexpr int kPathSize = 520;
constexpr int kFileListBox = 1792;
constexpr int kPreviousButton = 770;
constexpr int kNextButton = 771;

// The nine save formats, in the order of the save dialog's filters.
struct sSaveFormat {
  const char* ext;
  // A second spelling of the extension, null for all but jpg.
  const char* altExt;
  D3DXIMAGE_FILEFORMAT format;
};
constexpr sSaveFormat kSaveFormats[9] = {
    {"png", nullptr, D3DXIFF_PNG}, {"jpg", "jpeg", D3DXIFF_JPG}, {"bmp", nullptr, D3DXIFF_BMP},
    {"dib", nullptr, D3DXIFF_DIB}, {"tga", nullptr, D3DXIFF_TGA}, {"dds", nullptr, D3DXIFF_DDS},
    {"ppm", nullptr, D3DXIFF_PPM}, {"hdr", nullptr, D3DXIFF_HDR}, {"pfm", nullptr, D3DXIFF_PFM},
};

// Filter lists: label and patterns pairs, each text ending in a zero, the list in a second one.
const char kSaveFilters[] =
    "PNG (*.PNG)\0*.png\0JPG (*.JPG;*.JPEG)\0*.jpg;*.jpeg\0BMP (*.BMP)\0*.bmp\0DIB (*.DIB)\0*.dib\0"
    "TGA (*.TGA)\0*.tga\0DDS (*.DDS)\0*.dds\0PPM (*.PPM)\0*.ppm\0HDR (*.HDR)\0*.hdr\0PFM (*.PFM)\0*.pfm\0";
// Macros and not constants, so that the patterns can be joined with the labels and zeros around
// them into one literal.
#define IMAGE_PATTERNS \
  "*.jpeg;*.jpg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.tga;*.dds;*.dib;*.hdr;*.pfm;*.ppm;*.pcx;*.ico;*.cur;*.wbmp"
#define MODEL_PATTERNS "*.3ds;*.prj;*.obj;*.lwo;*.lxo;*.md2;*.md3;*.ms3d;*.x;*.b3d;*.stl;*.ply;*.dae;*.ter"
// The literal adds one zero of its own, so the explicit one at the end completes the pair that
// closes the list.
const char kImageFilter[] = "图像文件\0" IMAGE_PATTERNS "\0";
const char kOpenFilters[] = "所有支持的文件\0" MODEL_PATTERNS ";" IMAGE_PATTERNS "\0模型文件\0" MODEL_PATTERNS
                            "\0图像文件\0" IMAGE_PATTERNS "\0";

// Stores the pointers without copying, so file must be a writable buffer of at least kPathSize
// bytes that outlives the dialog. Its text on entry is the suggested name.
OPENFILENAMEA MakeDialog(const char* filters, char* file, const char* title, DWORD flags, const char* folder) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = g_mainWindow;
  ofn.hInstance = g_instance;
  ofn.lpstrFilter = filters;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathSize;
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = title;
  ofn.Flags = flags;
  return ofn;
}

// The dialog counts filters from 1, so 2 gives jpg. 0 or anything above 9 falls back to png, which
// keeps the index inside the table.
const sSaveFormat& SaveFormatOf(DWORD filterIndex) {
  return kSaveFormats[filterIndex >= 1 && filterIndex <= 9 ? filterIndex - 1 : 0];
}

// Compares device and file number and not the text, so two spellings of one file count as the
// same. A path that stat cannot read gives false.
bool SamePath(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The save dialog of the screenshot and the export, with the name fixed to the chosen format. An existing file
// that the fixed name lands on and that the dialog did not ask about is replaced only when the person agrees.
bool AskSavePath(char* path, const char* folder, const sSaveFormat** format) {
  // Without this the dialog would take the buffer's stray bytes as a suggested name.
  path[0] = '\0';
  OPENFILENAMEA ofn = MakeDialog(kSaveFilters, path, "请输入图像文件名", OFN_OVERWRITEPROMPT, folder);
  if (!GetSaveFileNameA(&ofn)) return false;
  char chosen[kPathSize];
  // Keeps the name as the dialog returned it, since that is the one its overwrite prompt covered.
  // If "photo" is then fixed to "photo.jpg", the second name has not been asked about yet.
  std::snprintf(chosen, sizeof chosen, "%s", path);
  *format = &SaveFormatOf(ofn.nFilterIndex);
  FixFileExtension(path, (*format)->ext, (*format)->altExt);
  if (std::strcmp(chosen, path) != 0 && !PlatformResolvePath(path).empty()) {
    char question[kPathSize + 64];
    std::snprintf(question, sizeof question, "%s 已存在。\n要替换它吗？", PathName(path));
    if (MessageBoxA(g_mainWindow, question, "确认另存为", MB_YESNO | MB_ICONWARNING) != IDYES) return false;
  }
  return true;
}

// What the void pointer handed to WriteScreenshot points at.
struct sScreenshotWrite {
  D3DXIMAGE_FILEFORMAT format;
};

// Callback for WriteThroughTemporary: it writes to the temporary path it is given, not to the
// chosen one. It must run inside an open frame, as in SaveScreenshot.
bool WriteScreenshot(const char* temporary, void* data) {
  return g_graphics->SaveScreenshot(temporary, static_cast<sScreenshotWrite*>(data)->format);
}

// texture and its deviceTexture must not be null; ExportImage tests both before filling this.
struct sTextureWrite {
  cTexture* texture;
  D3DXIMAGE_FILEFORMAT format;
};

// PNG: the texture's own 32-bit pixels, rows top to bottom. Textures of another format (a file that could not be
// loaded as A8R8G8B8) go through the library's converting writer instead.
bool WriteTexture(const char* temporary, void* data) {
  const sTextureWrite& write = *static_cast<sTextureWrite*>(data);
  cTexture* texture = write.texture;
  D3DSURFACE_DESC desc{};
  // A failed query counts as not direct, so the zeroed desc is not used for sizes and the
  // library's writer takes over.
  const bool level = SUCCEEDED(texture->deviceTexture->GetLevelDesc(0, &desc));
  const bool direct = level && (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8);
  if (write.format != D3DXIFF_PNG || !direct) {
    return SUCCEEDED(D3DXSaveTextureToFileA(temporary, write.format, texture->deviceTexture, nullptr));
  }
  // The smaller size bounds the copy: a picture 100 wide in a surface 128 wide copies 100 pixels a
  // row, and a recorded size above the surface's cannot read past it.
  const UINT width = texture->width < desc.Width ? texture->width : desc.Width;
  const UINT height = texture->height < desc.Height ? texture->height : desc.Height;
  if (width == 0 || height == 0) return false;
  void* bits = nullptr;
  int pitch = 0;
  if (!texture->Lock(D3DLOCK_READONLY, &bits, &pitch) || !bits) return false;
  std::vector<uint32_t> pixels(size_t(width) * height);
  // Copied row by row because the pitch may be larger than width * 4. The vector is packed, which
  // is why SavePng gets width * 4 as its row size.
  for (UINT y = 0; y < height; ++y) {
    std::memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(bits) + size_t(y) * size_t(pitch),
                size_t(width) * 4);
  }
  // The lock ends here because the alpha fix and the file writing work on the copy.
  texture->Unlock();
  // The top byte of X8R8G8B8 is undefined; as alpha it could make the PNG transparent, so it is
  // set to opaque.
  if (desc.Format == D3DFMT_X8R8G8B8) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  }
  BITMAPINFOHEADER header{};
  header.biWidth = LONG(width);
  header.biHeight = LONG(height);
  header.biBitCount = 32;
  return SavePng(temporary, &header, pixels.data(), int(width * 4));
}

// The current entry of the image list, or null.
sImageEntry* CurrentEntry() {
  // An empty list or a position past its end gives null. The pointer leads into entries, so fetch
  // it again after the list changes, as RefreshAfterRemove does.
  if (!g_imageManager || g_imageManager->current >= g_imageManager->entries.size()) return nullptr;
  return &g_imageManager->entries[g_imageManager->current];
}

// The type is tested before the cast. Callers must expect null when the container or the list is
// not there.
cUiListBox* FileList() {
  if (!g_fileListContainer) return nullptr;
  cUiWindow* widget = g_fileListContainer->FindChild(kFileListBox);
  return widget && widget->type == kUiTypeListBox ? static_cast<cUiListBox*>(widget) : nullptr;
}

cUiButton* PanelButton(int id) {
  if (!g_imagePanel) return nullptr;
  cUiWindow* widget = g_imagePanel->FindChild(id);
  return widget && widget->type == kUiTypeButton ? static_cast<cUiButton*>(widget) : nullptr;
}

}  // namespace

void SaveScreenshot() {
  if (g_documentKind == kDocNone) return;
  char path[kPathSize];
  const sSaveFormat* format = nullptr;
  g_eraseBackground = true;
  // Asked before the frame begins, so no frame is held open while the dialog waits.
  if (AskSavePath(path, g_lastScreenshot, &format)) {
    // The document alone, read from the back buffer before the frame is presented.
    bool saved = false;
    // When the frame cannot begin, saved stays false and the failure message follows; EndFrame is
    // paired with a successful begin.
    if (g_graphics && g_graphics->BeginFrame(g_backColour)) {
      ApplyHeadLight(g_viewerCamera);
      SetImageTransform();
      if (g_contentDraw) g_contentDraw();
      sScreenshotWrite write{format->format};
      saved = WriteThroughTemporary(path, WriteScreenshot, &write);
      g_graphics->EndFrame();
    }
    if (!saved) ShowFeedback("抱歉！保存屏幕截图失败。^_^");
    // Remembered even when the write failed, so another try starts in the same folder.
    CopyFolderOf(path, &g_lastScreenshot);
  }
  g_eraseBackground = false;
}

// Writes the current entry's own texture, where SaveScreenshot writes what is drawn in the window.
void ExportImage() {
  if (!g_imageManager || g_imageManager->entries.empty()) return;
  char path[kPathSize];
  const sSaveFormat* format = nullptr;
  g_eraseBackground = true;
  if (!AskSavePath(path, g_lastSavePath, &format)) {
    g_eraseBackground = false;
    return;
  }
  // Looked up after the dialog has closed, so it is the entry current at the time of writing.
  sImageEntry* entry = CurrentEntry();
  cTexture* texture = entry && g_textureManager ? g_textureManager->GetTexture(entry->textureHandle) : nullptr;
  bool saved = false;
  // No entry, no manager or no device texture all leave saved false and end in the same message.
  if (texture && texture->deviceTexture) {
    sTextureWrite write{texture, format->format};
    saved = WriteThroughTemporary(path, WriteTexture, &write);
  }
  if (!saved) ShowFeedback("抱歉！保存图像失败。^_^");
  CopyFolderOf(path, &g_lastSavePath);
  g_eraseBackground = false;
}

void OpenTextureFile() {
  // The dialog starts in the open document's folder.
  char folder[kPathSize];
  std::snprintf(folder, sizeof folder, "%s", g_documentPath);
  // Cuts after the separator, which keeps it in the folder text. The cast is legal because folder
  // is a local writable array.
  if (char* separator = const_cast<char*>(LastPathSeparator(folder))) separator[1] = '\0';
  char path[kPathSize] = "";
  OPENFILENAMEA ofn = MakeDialog(kImageFilter, path, "请选择纹理文件",
                                 OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, folder[0] ? folder : nullptr);
  g_eraseBackground = true;
  const BOOL chosen = GetOpenFileNameA(&ofn);
  g_eraseBackground = false;
  if (!chosen || !g_textureManager) return;
  // The old texture is released once a new file has been chosen; cancelling the dialog keeps it.
  g_textureManager->Release(g_modelTexture);
  g_modelTexture = g_textureManager->LoadTexture(g_graphics, path, D3DFMT_UNKNOWN, false);
}

void OpenFileDialog() {
  char path[kPathSize] = "";
  OPENFILENAMEA ofn = MakeDialog(kOpenFilters, path, "请选择模型或图像文件",
                                 OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR, g_lastPath);
  g_eraseBackground = true;
  if (!GetOpenFileNameA(&ofn)) {
    g_eraseBackground = false;
    return;
  }
  // g_eraseBackground stays set through the opening too, unlike in OpenTextureFile, where it is
  // cleared as soon as the dialog returns.
  OpenOutsideFile(path);
  CopyFolderOf(path, &g_lastPath);
  g_eraseBackground = false;
}

// Returns 0 when the shell did the whole job, 1 when the dialog was cancelled, and -1 for an
// unusable path, a target equal to the source or a failed operation. The operation is passed on as
// the shell's wFunc, such as FO_COPY or FO_MOVE. The image list is not touched here, even by a
// move.
int CopyOrMoveFile(const char* path, int operation) {
  if (!path || !*path || std::strlen(path) >= size_t(kPathSize)) return -1;
  // The shell reads pFrom as a list that ends in two zeros. For "a.png" this makes 7 zeroed bytes,
  // of which the first 5 are filled.
  std::vector<char> from(std::strlen(path) + 2, '\0');
  std::memcpy(from.data(), path, from.size() - 2);

  // One byte more than the dialog is told about, kept for the second zero set below.
  char target[kPathSize + 1] = "";
  const char* folder = g_lastCopyFolder;
  if (sImageEntry* entry = CurrentEntry()) {
    const char* current = entry->path;
    if (current) {
      // The suggested name comes from the current list entry, not from path; without an entry it
      // stays empty.
      std::snprintf(target, kPathSize, "%s", PathName(current));
      if (!folder) folder = current;
    }
  }
  OPENFILENAMEA ofn = MakeDialog(kImageFilter, target, "请输入目标文件名", 0, folder);
  g_eraseBackground = true;
  if (!GetSaveFileNameA(&ofn)) {
    g_eraseBackground = false;
    return 1;
  }
  // A name typed without an extension takes the source's; only the names count, not dots in folder names.
  const char* sourceDot = NameExtensionDot(path);
  // The length test leaves room for the closing zero: the joined name has at most 519 characters,
  // and one that would be longer goes without the extension.
  if (sourceDot && !NameExtensionDot(target) && std::strlen(target) + std::strlen(sourceDot) < size_t(kPathSize)) {
    std::strcat(target, sourceDot);
  }
  // pTo needs two zeros as well. The name has at most 519 characters, so this writes at index 520
  // at most, the last byte of target.
  target[std::strlen(target) + 1] = '\0';
  if (const char* separator = LastPathSeparator(target)) {
    const size_t length = size_t(separator - target) + 1;
    if (!g_lastCopyFolder || std::strncmp(g_lastCopyFolder, target, length) != 0) {
      CopyFolderOf(target, &g_lastCopyFolder);
    }
  }
  int result = -1;
  // A file is never copied or moved onto itself.
  const std::string source = PlatformResolvePath(path), destination = PlatformResolvePath(target);
  // An empty destination means that the target does not exist yet, so it cannot be the source.
  if (destination.empty() || !SamePath(source, destination)) {
    SHFILEOPSTRUCTA op{};
    op.hwnd = g_mainWindow;
    op.wFunc = UINT(operation);
    op.pFrom = from.data();
    op.pTo = target;
    // The shell's error boxes are off, so a failure shows in the result alone. Its replace
    // question still appears, because FOF_NOCONFIRMATION is not set.
    op.fFlags = FOF_SIMPLEPROGRESS | FOF_NOERRORUI;
    // Done only when the shell did all of it: a replace question answered no leaves the file as it was.
    if (SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted) result = 0;
  }
  g_eraseBackground = false;
  return result;
}

// Brings the viewer in line after the current image's file has gone. The entry leaves the manager
// first, then the list box, and the strip is laid out again. After that either the new current
// image is set up or, with none left, the browser returns.
void RefreshAfterRemove() {
  if (!g_imageManager) return;
  const int direction = g_imageManager->RemoveCurrent();
  cUiListBox* list = FileList();
  if (!list) return;
  // Read before RemoveItem can change it. With row 4 removed, a negative direction selects row 3,
  // zero clears the selection, and a positive one leaves it where RemoveItem put it.
  const int selected = list->selectedIndex;
  list->RemoveItem(selected);
  if (direction < 0) {
    list->SetSelection(selected - 1);
  } else if (direction == 0) {
    list->SetSelection(-1);
  }
  const int index = list->selectedIndex;
  LayoutThumbnailStrip();
  // No valid row means that no image is left: the document is closed and the zoom globals are
  // filled, with g_zoomRunning set last.
  if (!list->IsValidIndex(index)) {
    CloseDocument();
    g_documentKind = kDocNone;
    ReturnToBrowser();
    g_zoomKind = 1;
    g_zoomPhase = 2;
    g_zoomStart = PlatformClock();
    g_zoomDuration = 800;
    g_zoomRunning = true;
    return;
  }
  // The current entry's picture, or none when its file could not be loaded: never the removed one.
  const cImageManager::Position at = g_imageManager->current;
  sImageEntry* entry = CurrentEntry();
  if (entry && entry->path) SetWindowTitle(entry->path);
  cTexture* texture = entry && g_textureManager ? g_textureManager->GetTexture(entry->textureHandle) : nullptr;
  g_currentImage = texture;
  if (texture) {
    g_imageFileSizeKb = float(QueryFileSize(texture->fileName)) / 1024.0f;
    // The sizes stay at 1 or more, with or without a texture, so dividing by them cannot meet a
    // zero.
    g_imageWidth = int(texture->width) > 0 ? int(texture->width) : 1;
    g_imageHeight = int(texture->height) > 0 ? int(texture->height) : 1;
  } else {
    g_imageWidth = 1;
    g_imageHeight = 1;
  }
  SetupImageCamera();

  cUiButton* previous = PanelButton(kPreviousButton);
  cUiButton* next = PanelButton(kNextButton);
  // A lone entry is both first and last, so it is tested first; the later branches would disable
  // just one of the two buttons. Nothing is enabled here.
  if (g_imageManager->entries.size() == 1) {
    if (next) next->SetEnabled(false);
    if (previous) previous->SetEnabled(false);
  } else if (at == g_imageManager->Begin()) {
    if (previous) previous->SetEnabled(false);
  } else if (at + 1 == g_imageManager->End()) {
    if (next) next->SetEnabled(false);
  }
}

// From the last row it wraps to the first through an ordinary list selection; otherwise the strip
// scrolls on by one inside an image transition.
void SlideShowNextImage() {
  cUiListBox* list = FileList();
  // The count test matters for an empty list: a selectedIndex of -1 would equal Count() - 1 and
  // pass for the last row.
  if (list && list->Count() > 0 && list->selectedIndex == list->Count() - 1) {
    g_transitionSubKind = 3;
    // Set before OnImageListSelect, which gets no event that could tell it the row.
    list->SetSelection(0);
    OnImageListSelect(nullptr);
    return;
  }
  if (!g_imageManager) return;
  BeginImageTransition();
  // With a windowSize of 7, middle is 3 and the call gets 65541 and 65540: one past the middle,
  // then the middle itself, counted from 65537.
  const int middle = int(g_imageManager->windowSize / 2);
  ScrollThumbnailStrip(65537 + middle + 1, 65537 + middle);
  CaptureNewImage();
}

namespace {

constexpr D3DCOLOR kChoiceColours[5] = {0xFFFFFFFF, 0xFFFFCC33, 0xFFFF9933, 0xFFCCCCCC, 0xFFFFFFCC};
constexpr D3DCOLOR kCloseColours[5] = {0x80E0E0E0, 0x80FFFF99, 0x80B0B0B0, 0x80FFFFFF, 0x80FFFFCC};

// Takes the widget over: the container gets it, or it is deleted when refused, so the caller must
// not delete it. Null is accepted, which lets a failed MakeChoice be passed straight in.
void AddWidget(cUiContainer* container, cUiWindow* widget) {
  if (widget && !container->AddChild(widget)) delete widget;
}

// One of the three text choices, centred in its 70-pixel column.
cUiButton* MakeChoice(int id, int column, const char* label) {
  cUiButton* button = CreateUiButton(id);
  if (!button) return nullptr;
  int w = 0, h = 0;
  if (g_font12) g_font12->MeasureText(label, int(std::strlen(label)), w, h);
  // A label 30 wide in the column at 25 starts at 25 + 20 = 45. Without a font the width stays 0.
  const int x = column + (70 - w) / 2;
  const RECT place{x, 70, x + w, 70 + h};
  if (!button->Create(g_graphics, g_font12, &place, nullptr, nullptr, false, false)) {
    delete button;
    return nullptr;
  }
  button->textLook = true;
  button->eventMask = kUiEventClicked;
  for (int i = 0; i < 5; ++i) button->stateColors[i] = kChoiceColours[i];
  button->SetText(label);
  return button;
}

}  // namespace

// Works as a toggle. With the dialog already up (g_toolDialog 1) it slides it out and queues it
// for closing; otherwise it closes another open tool dialog, builds this one and slides it in. A
// widget that cannot be made is left out and the dialog still opens.
void BuildWallpaperDialog() {
  if (g_toolDialog == 1) {
    // A dialog that is still sliding is left alone, which keeps repeated calls from queueing it
    // twice.
    if (g_toolDialogContainer && !g_toolDialogContainer->sliding) {
      cUiContainer* dialog = g_toolDialogContainer;
      const int height = dialog->rect.bottom - dialog->rect.top;
      // Uses the same corner as the opening slide: a height of 160 gives 80 below the client
      // area's bottom.
      dialog->Slide(POINT{g_clientRect.right, g_clientRect.bottom + height / 2},
                    POINT{dialog->rect.left, dialog->rect.top}, true, 800);
      g_closingDialogs.push_back(dialog);
    }
    return;
  }
  if (g_toolDialogContainer) CloseToolDialog();
  cUiContainer* dialog = new (std::nothrow) cUiContainer;
  // Stored before the null test, so a failed allocation leaves null here and not the dialog closed
  // above.
  g_toolDialogContainer = dialog;
  if (!dialog) return;
  const int x = g_clientWidth / 2 + g_clientRect.left, y = g_clientHeight / 2 + g_clientRect.top;
  // 130 and 80 are half of the 260 by 160 panel, which centres it in the client area.
  const RECT place{x - 130, y - 80, x + 130, y + 80};
  char skin[kPathSize];

  if (cUiWindow* back = new (std::nothrow) cUiWindow) {
    // The widgets' rectangles are relative to the dialog, so the panel starts at 0, 0; place
    // positions the whole.
    const RECT r{0, 0, 260, 160};
    if (back->Create(g_graphics, nullptr, &r, FillSkinPath("panel1.png", skin), nullptr, true, false)) {
      back->id = 512;
      back->color1 = 0xC0FFFFFF;
      back->SetMargins(8, 8, 8, 8);
      AddWidget(dialog, back);
    } else {
      delete back;
    }
  }
  if (cUiWindow* title = new (std::nothrow) cUiWindow) {
    // The widget itself is a line one pixel high at 45; its text gets a rectangle of its own above
    // it, from 10 to 40.
    const RECT r{5, 45, 255, 46};
    if (title->Create(g_graphics, g_font18, &r, FillSkinPath("dot1.png", skin), nullptr, false, false)) {
      title->id = 515;
      const RECT textPlace{30, 10, 230, 40};
      title->SetTextRect(&textPlace);
      title->color1 = 0x80909090;
      title->textFormat = DT_CENTER | DT_VCENTER;
      title->SetText("设置墙纸");
      AddWidget(dialog, title);
    } else {
      delete title;
    }
  }
  // The columns at 25, 95 and 165 are 70 wide and end at 235, which leaves 25 free on both sides
  // of the panel.
  AddWidget(dialog, MakeChoice(801, 25, "[平铺]"));
  AddWidget(dialog, MakeChoice(800, 95, "[居中]"));
  AddWidget(dialog, MakeChoice(802, 165, "[拉伸]"));
  if (cUiButton* close = CreateUiButton(519)) {
    const RECT r{100, 120, 160, 144};
    if (close->Create(g_graphics, g_font12, &r, FillSkinPath("button1.png", skin), nullptr, true, false)) {
      close->eventMask = kUiEventClicked;
      close->SetMargins(8, 8, 8, 8);
      close->textFormat = DT_CENTER | DT_VCENTER;
      for (int i = 0; i < 5; ++i) close->stateColors[i] = kCloseColours[i];
      close->SetText("关闭");
      AddWidget(dialog, close);
    } else {
      delete close;
    }
  }

  // The find dialog registers the same id, so clicks from both reach one CommandTable slot, number
  // 8. g_toolDialog tells them apart: 1 here, 2 there.
  dialog->Register(0x2008, 2);
  dialog->SetRect(&place);
  dialog->visible = true;
  if (!dialog->sliding) {
    // The two points are swapped against the closing slide and the flag is false: here the
    // dialog's place comes first and the corner second.
    dialog->Slide(POINT{place.left, place.top}, POINT{g_clientRect.right, g_clientRect.bottom + 80}, false, 800);
  }
  g_toolDialog = 1;
}
