// The file actions on the real device and file system: names fixed to the chosen format, screenshots read from
// the frame, exports in the nine formats read back, failed saves that leave every file as it was, the trash (of
// a temporary data home), copies and moves, and the wallpaper dialog.
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/file_operations.h"
#include "app/file_paths.h"
#include "app/image_manager.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/tests/effects_device.h"
#include "codecs/png.h"
#include "engine/font.h"
#include "engine/model_view_camera.h"
#include "platform/com.h"
#include "platform/commdlg.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/shell.h"
#include "platform/win32/resources.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// GLib reads the data home once, so the trash of the tests is set before anything starts.
struct DataHome {
  tools::FixtureDir dir;
  std::string trash;
  DataHome() {
    const std::string home = dir.Path("data");
    fs::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    trash = home + "/Trash";
  }
};
DataHome g_home;
// The desktop's settings in memory, for this process only; chosen before GSettings starts.
const bool g_memorySettings = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

std::string DesktopSetting(const char* key) {
  GSettings* settings = g_settings_new("org.gnome.desktop.background");
  char* value = g_settings_get_string(settings, key);
  std::string text = value;
  g_free(value);
  g_object_unref(settings);
  return text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FixFileExtension, KeepsTheChosenExtensionOrPutsItOnTheNameAlone) {
  struct sCase {
    const char* path;
    const char* ext;
    const char* altExt;
    const char* fixed;
  } cases[] = {
      {"a.PNG", "png", nullptr, "a.PNG"},
      {"a.bmp", "png", nullptr, "a.png"},
      {"a", "tga", nullptr, "a.tga"},
      {"a.jpeg", "jpg", "jpeg", "a.jpeg"},
      {"a.JPG", "jpg", "jpeg", "a.JPG"},
      {"/tmp/my.pics/shot", "png", nullptr, "/tmp/my.pics/shot.png"},
      {"C:\\my.pics\\shot", "png", nullptr, "C:\\my.pics\\shot.png"},
      {"/tmp/my.pics/shot.x.bmp", "dds", nullptr, "/tmp/my.pics/shot.x.dds"},
  };
  for (const sCase& c : cases) {
    char path[520];
    std::snprintf(path, sizeof path, "%s", c.path);
    FixFileExtension(path, c.ext, c.altExt);
    EXPECT_STREQ(path, c.fixed) << c.path;
  }
  // A name at the limit is shortened so that the extension still fits.
  char path[520];
  std::memset(path, 'n', 519);
  path[519] = '\0';
  FixFileExtension(path, "png", nullptr);
  EXPECT_EQ(std::strlen(path), 519u);
  EXPECT_STREQ(path + 515, ".png");
}

TEST(WriteThroughTemporary, AFailedWriteLeavesTheOldFileAndNoPartOfTheNewOne) {
  tools::FixtureDir dir;
  const std::string target = dir.Path("kept.png");
  WriteText(target, "the old picture");
  // A writer that runs out of room part-way.
  auto partial = [](const char* temporary, void*) {
    WriteText(temporary, "half of");
    return false;
  };
  EXPECT_FALSE(WriteThroughTemporary(target.c_str(), partial, nullptr));
  EXPECT_EQ(Read(target), "the old picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator{}), 1);

  auto whole = [](const char* temporary, void*) {
    WriteText(temporary, "the new picture");
    return true;
  };
  EXPECT_TRUE(WriteThroughTemporary(target.c_str(), whole, nullptr));
  EXPECT_EQ(Read(target), "the new picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("")), fs::directory_iterator{}), 1);
  // A folder that does not exist: nothing is made.
  EXPECT_FALSE(WriteThroughTemporary(dir.Path("missing/new.png").c_str(), whole, nullptr));
  EXPECT_FALSE(fs::exists(dir.Path("missing")));
}

// The viewer with one image document: a 40 x 30 picture of four coloured quarters.
class FileActionTest : public ViewerDeviceTest {
 protected:
  static constexpr UINT kImageW = 40, kImageH = 30;

  void SetUp() override {
    ViewerDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    PlatformUseDialogQueue(true);
    PlatformTakeDialogLog();
    PlatformUseMessageBoxQueue(true);
    PlatformTakeMessageBoxLog();
    g_viewerCamera = new cModelViewCamera;
    g_feedbackWindow = new cUiWindow;
    g_feedbackWindow->SetVisible(false);

    picture_.resize(size_t(kImageW) * kImageH);
    for (UINT y = 0; y < kImageH; ++y) {
      for (UINT x = 0; x < kImageW; ++x) {
        const uint32_t quarter = (x < kImageW / 2 ? 0 : 1) + (y < kImageH / 2 ? 0 : 2);
        const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        picture_[size_t(y) * kImageW + x] = colours[quarter];
      }
    }
    // The picture as a file, opened as the list's textures are (A8R8G8B8, own size).
    std::vector<uint32_t> bgra(picture_);
    BITMAPINFOHEADER header{};
    header.biWidth = kImageW;
    header.biHeight = kImageH;
    header.biBitCount = 32;
    imagePath_ = dir_.Path("quarters.png");
    ASSERT_TRUE(SavePng(imagePath_.c_str(), &header, bgra.data(), int(kImageW * 4)));
    handle_ = g_textureManager->LoadTexture(g_graphics, imagePath_.c_str(), D3DFMT_A8R8G8B8, false);
    ASSERT_NE(handle_, 0);
    g_imageManager = new cImageManager;
    sImageEntry entry;
    entry.textureHandle = handle_;
    entry.path = new char[imagePath_.size() + 1];
    std::memcpy(entry.path, imagePath_.c_str(), imagePath_.size() + 1);
    g_imageManager->entries.push_back(entry);
    g_imageManager->current = 0;
    g_documentKind = kDocImage;
    g_contentDraw = DrawPicture;
    s_path = imagePath_;
  }

  void TearDown() override {
    if (g_imageManager) {
      for (sImageEntry& e : g_imageManager->entries) delete[] e.path;
      g_imageManager->entries.clear();
    }
    delete g_imageManager;
    g_imageManager = nullptr;
    g_contentDraw = nullptr;
    g_documentKind = kDocNone;
    delete g_feedbackWindow;
    g_feedbackWindow = nullptr;
    delete g_viewerCamera;
    g_viewerCamera = nullptr;
    for (char** folder : {&g_lastScreenshot, &g_lastSavePath, &g_lastCopyFolder}) {
      delete[] *folder;
      *folder = nullptr;
    }
    PlatformUseDialogQueue(false);
    PlatformUseMessageBoxQueue(false);
    ViewerDeviceTest::TearDown();
  }

  // The document: the picture stretched over the left two thirds of the client area.
  static bool DrawPicture() {
    cTexture* texture = g_textureManager->GetTexture(g_textureManager->FindByName(s_path.c_str()));
    if (!texture) return false;
    g_graphics->DrawTexture(texture, 0.0f, 0.0f, float(kWidth) * 2.0f / 3.0f, float(kHeight), 0xFFFFFFFF);
    return true;
  }

  // A saved file read back as A8R8G8B8 pixels.
  std::vector<uint32_t> Decode(const std::string& path, UINT* w, UINT* h) {
    cTexture* texture = new cTexture;
    made_.push_back(texture);
    if (!texture->LoadFromFile(g_graphics, path.c_str(), D3DFMT_A8R8G8B8, false)) return {};
    *w = texture->width;
    *h = texture->height;
    std::vector<uint32_t> pixels = TexturePixels(texture);
    D3DSURFACE_DESC desc{};
    texture->deviceTexture->GetLevelDesc(0, &desc);
    if (desc.Width != *w) {
      std::vector<uint32_t> cut;
      for (UINT y = 0; y < *h; ++y) cut.insert(cut.end(), &pixels[size_t(y) * desc.Width], &pixels[size_t(y) * desc.Width + *w]);
      pixels.swap(cut);
    }
    return pixels;
  }

  std::string FeedbackText() const { return g_feedbackWindow->text ? g_feedbackWindow->text : ""; }

  static std::string s_path;
  std::vector<uint32_t> picture_;
  std::string imagePath_;
  int handle_ = 0;
};
std::string FileActionTest::s_path;

TEST_F(FileActionTest, ScreenshotIsTheDocumentFrameAsDrawn) {
  s_path = imagePath_;
  // The frame the document draws, read back before it is presented.
  ASSERT_TRUE(g_graphics->BeginFrame(g_backColour));
  DrawPicture();
  const std::vector<uint32_t> expected = Pixels();
  g_graphics->EndFrame();

  fs::create_directories(dir_.Path("shots"));
  PlatformQueueDialogAnswer(dir_.Path("shots/shot"), 3);  // BMP
  // What the back buffer holds after a present is undefined: only a read before it gives the frame.
  D3D9TestSetDiscardOnPresent(true);
  SaveScreenshot();
  D3D9TestSetDiscardOnPresent(false);
  const std::vector<PlatformDialogRecord> log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, PlatformDialogKind::kSave);
  EXPECT_EQ(log[0].title, "请输入图像文件名");
  EXPECT_EQ(log[0].filters.size(), 9u);
  EXPECT_EQ(log[0].filter_index, 1u);
  EXPECT_EQ(log[0].flags, DWORD(OFN_OVERWRITEPROMPT));
  UINT w = 0, h = 0;
  const std::vector<uint32_t> saved = Decode(dir_.Path("shots/shot.bmp"), &w, &h);
  ASSERT_EQ(w, UINT(kWidth));
  ASSERT_EQ(h, UINT(kHeight));
  for (int y = 0; y < kHeight; y += 7) {
    for (int x = 0; x < kWidth; x += 7) {
      EXPECT_TRUE(ColourNear(saved[size_t(y) * kWidth + x] | 0xFF000000, At(expected, x, y) | 0xFF000000, 2))
          << x << ", " << y;
    }
  }
  ASSERT_NE(g_lastScreenshot, nullptr);
  EXPECT_EQ(std::string(g_lastScreenshot), dir_.Path("shots") + "/");
  EXPECT_FALSE(g_eraseBackground);

  // The next dialog starts in that folder; a cancel saves nothing.
  SaveScreenshot();
  const std::vector<PlatformDialogRecord> again = PlatformTakeDialogLog();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].folder, dir_.Path("shots"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path("shots")), fs::directory_iterator{}), 1);
}

TEST_F(FileActionTest, ExportInEachFormatReadsBackAsThePicture) {
  struct sCase {
    DWORD filter;
    const char* typed;
    const char* file;
    int tolerance;
  } cases[] = {
      {1, "out", "out.png", 0},   {2, "out", "out.jpg", 40},    {2, "keep.JPEG", "keep.JPEG", 40},
      {3, "out.png", "out.bmp", 0}, {4, "out", "out.dib", 0},   {5, "out", "out.tga", 0},
      {6, "out", "out.dds", 0},   {7, "out", "out.ppm", 0},     {8, "out", "out.hdr", 8},
      {9, "out", "out.pfm", 2},
  };
  int n = 0;
  for (const sCase& c : cases) {
    const std::string folder = dir_.Path("export" + std::to_string(++n));
    fs::create_directories(folder);
    PlatformQueueDialogAnswer(folder + "/" + c.typed, c.filter);
    ExportImage();
    EXPECT_EQ(FeedbackText(), "") << c.file;
    UINT w = 0, h = 0;
    const std::vector<uint32_t> pixels = Decode(folder + "/" + c.file, &w, &h);
    ASSERT_EQ(w, kImageW) << c.file;
    ASSERT_EQ(h, kImageH) << c.file;
    for (UINT y = 2; y < kImageH; y += 5) {
      for (UINT x = 2; x < kImageW; x += 5) {
        EXPECT_TRUE(ColourNear(pixels[size_t(y) * w + x] | 0xFF000000, picture_[size_t(y) * kImageW + x], c.tolerance))
            << c.file << " at " << x << ", " << y;
      }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << c.file;
    ASSERT_NE(g_lastSavePath, nullptr);
    EXPECT_EQ(std::string(g_lastSavePath), folder + "/");
  }
  // The PNG keeps the picture's alpha channel: RGBA.
  std::FILE* f = std::fopen((dir_.Path("export1") + "/out.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[26] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  EXPECT_EQ(head[24], 8);  // bits per channel
  EXPECT_EQ(head[25], 6);  // colour type RGBA
}

TEST_F(FileActionTest, FailedSavesSayDoAndLeaveEveryFileAsItWas) {
  // A folder with a dot and a name without extension: the file goes into that folder, nowhere else.
  fs::create_directories(dir_.Path("my.pics"));
  WriteText(dir_.Path("my.png"), "another file");
  PlatformQueueDialogAnswer(dir_.Path("my.pics/shot"), 1);
  ExportImage();
  EXPECT_TRUE(fs::exists(dir_.Path("my.pics/shot.png")));
  EXPECT_EQ(Read(dir_.Path("my.png")), "another file");

  // A folder that does not exist: nothing made.
  PlatformQueueDialogAnswer(dir_.Path("gone/out"), 1);
  ExportImage();
  PlatformQueueDialogAnswer(dir_.Path("gone/shot"), 1);
  SaveScreenshot();
  EXPECT_FALSE(fs::exists(dir_.Path("gone")));

  // A current image whose picture could not be loaded: the message, and an existing file of that name stays
  // whole.
  WriteText(dir_.Path("old.png"), "the old export");
  g_imageManager->entries[0].textureHandle = 0;
  PlatformQueueDialogAnswer(dir_.Path("old.png"), 1);
  ExportImage();
  EXPECT_EQ(FeedbackText(), "抱歉！保存图像失败。^_^");
  EXPECT_TRUE(g_feedbackWindow->IsVisible());
  EXPECT_EQ(Read(dir_.Path("old.png")), "the old export");
  g_imageManager->entries[0].textureHandle = handle_;

  // The format's extension lands on an existing file the dialog never named: replaced only on yes.
  WriteText(dir_.Path("taken.bmp"), "keep me");
  PlatformQueueMessageBoxAnswer(IDNO);
  PlatformQueueDialogAnswer(dir_.Path("taken"), 3);
  ExportImage();
  EXPECT_EQ(Read(dir_.Path("taken.bmp")), "keep me");
  ASSERT_EQ(PlatformTakeMessageBoxLog().size(), 1u);
  PlatformQueueMessageBoxAnswer(IDYES);
  PlatformQueueDialogAnswer(dir_.Path("taken"), 3);
  ExportImage();
  EXPECT_NE(Read(dir_.Path("taken.bmp")), "keep me");
  EXPECT_TRUE(fs::exists(dir_.Path("taken.bmp")));
}

TEST_F(FileActionTest, RecycledFilesGoToTheTrashAndOnlyThere) {
  const std::string path = dir_.Path("to-recycle.jpg");
  WriteText(path, "recycled bytes");
  EXPECT_TRUE(RecycleFile(path.c_str()));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Read(g_home.trash + "/files/to-recycle.jpg"), "recycled bytes");
  EXPECT_FALSE(g_eraseBackground);
  // Nothing to recycle: no success.
  EXPECT_FALSE(RecycleFile(dir_.Path("never-there.jpg").c_str()));
  EXPECT_FALSE(RecycleFile(""));
  EXPECT_FALSE(RecycleFile(nullptr));
}

TEST_F(FileActionTest, CopyAndMoveReportOnlyWhatWasDone) {
  fs::create_directories(dir_.Path("to"));
  const std::string source = imagePath_;
  const std::string bytes = Read(source);

  // Copy to a name typed without extension: the source's extension, and the folder remembered.
  PlatformQueueDialogAnswer(dir_.Path("to/copy"));
  EXPECT_EQ(CopyOrMoveFile(source.c_str(), FO_COPY), 0);
  const std::vector<PlatformDialogRecord> log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].title, "请输入目标文件名");
  EXPECT_EQ(log[0].name, "quarters.png");
  EXPECT_EQ(log[0].folder, fs::path(source).parent_path().string()) << "the folder of the current file";
  EXPECT_EQ(Read(dir_.Path("to/copy.png")), bytes);
  EXPECT_EQ(Read(source), bytes);
  ASSERT_NE(g_lastCopyFolder, nullptr);
  EXPECT_EQ(std::string(g_lastCopyFolder), dir_.Path("to") + "/");

  // Cancelled, onto itself, onto an existing file whose replacement is declined: not done, nothing changed.
  EXPECT_EQ(CopyOrMoveFile(source.c_str(), FO_COPY), 1);
  PlatformQueueDialogAnswer(source);
  EXPECT_EQ(CopyOrMoveFile(source.c_str(), FO_MOVE), -1);
  EXPECT_EQ(Read(source), bytes);
  WriteText(dir_.Path("to/other.png"), "other");
  PlatformQueueMessageBoxAnswer(IDNO);
  PlatformQueueDialogAnswer(dir_.Path("to/other.png"));
  EXPECT_EQ(CopyOrMoveFile(source.c_str(), FO_MOVE), -1);
  EXPECT_EQ(Read(dir_.Path("to/other.png")), "other");
  EXPECT_EQ(Read(source), bytes);
  // Into a folder that does not exist.
  PlatformQueueDialogAnswer(dir_.Path("nowhere/copy.png"));
  EXPECT_NE(CopyOrMoveFile(source.c_str(), FO_COPY), 0);
  EXPECT_FALSE(fs::exists(dir_.Path("nowhere")));

  // A move: the file is at its new place only; a dot in the folder's name takes nothing from the name.
  fs::create_directories(dir_.Path("to/a.b"));
  PlatformQueueDialogAnswer(dir_.Path("to/a.b/moved"));
  EXPECT_EQ(CopyOrMoveFile(source.c_str(), FO_MOVE), 0);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(Read(dir_.Path("to/a.b/moved.png")), bytes);
  EXPECT_EQ(std::string(g_lastCopyFolder), dir_.Path("to/a.b") + "/");
}

TEST_F(FileActionTest, OpenDialogsStartWhereTheyShouldAndOpenTheChoice) {
  // The texture chooser starts in the open model's folder, whatever the window title says.
  fs::create_directories(dir_.Path("model"));
  std::snprintf(g_documentPath, sizeof g_documentPath, "%s", dir_.Path("model/ship.3ds").c_str());
  g_modelTexture = 0;
  PlatformQueueDialogAnswer(imagePath_);
  OpenTextureFile();
  std::vector<PlatformDialogRecord> log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].title, "请选择纹理文件");
  EXPECT_EQ(log[0].folder, dir_.Path("model"));
  EXPECT_NE(g_modelTexture, 0);
  g_textureManager->Release(g_modelTexture);
  // A file that cannot be loaded leaves no texture.
  const std::string broken = dir_.Path("broken.png");
  WriteText(broken, "not a picture");
  PlatformQueueDialogAnswer(broken);
  OpenTextureFile();
  EXPECT_EQ(g_modelTexture, 0);
  g_documentPath[0] = '\0';
  PlatformTakeDialogLog();

  // The open dialog's filters: all supported files, the models, the images.
  OpenFileDialog();
  log = PlatformTakeDialogLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].filters.size(), 3u);
  EXPECT_EQ(log[0].filters[0].first, "所有支持的文件");
  EXPECT_NE(log[0].filters[1].second.find("*.lxo"), std::string::npos);
  EXPECT_EQ(log[0].filters[1].second.find("*lxo"), std::string::npos);
  EXPECT_EQ(std::count(log[0].filters[1].second.begin(), log[0].filters[1].second.end(), ';'), 13);
  EXPECT_EQ(std::count(log[0].filters[2].second.begin(), log[0].filters[2].second.end(), ';'), 16);
  EXPECT_FALSE(g_eraseBackground);
}

TEST_F(FileActionTest, RemovingTheLastImageReturnsToTheLibraryWithTheFade) {
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = new cUiListBox;
  list->id = 1792;
  ASSERT_TRUE(g_fileListContainer->AddChild(list));
  list->AddItem("quarters.png", 0);
  list->SetSelection(0);
  g_zoomRunning = false;
  RefreshAfterRemove();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(g_documentKind, kDocNone);
  EXPECT_TRUE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 1);
  EXPECT_EQ(g_zoomPhase, 2);
  EXPECT_EQ(g_zoomDuration, 800);
  g_zoomRunning = false;
  delete g_fileListContainer;
  g_fileListContainer = nullptr;
}

TEST_F(FileActionTest, SlideShowStartsOverAfterTheLastFile) {
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = new cUiListBox;
  list->id = 1792;
  ASSERT_TRUE(g_fileListContainer->AddChild(list));
  for (const char* name : {"a.png", "b.png", "c.png"}) list->AddItem(name, 0);
  list->SetSelection(2);
  g_transitionSubKind = 0;
  const int effect = g_transitionEffect;
  g_transitionEffect = kTransitionsOff;  // no effect of its own may choose another variant
  SlideShowNextImage();
  g_transitionEffect = effect;
  EXPECT_EQ(list->selectedIndex, 0);
  EXPECT_EQ(g_transitionSubKind, 3);
  delete g_fileListContainer;
  g_fileListContainer = nullptr;
}

TEST_F(FileActionTest, WallpaperTakesTheChosenStyle) {
  ASSERT_TRUE(g_memorySettings);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  const char* options[3] = {"centered", "wallpaper", "stretched"};
  for (int style = 0; style < 3; ++style) {
    EXPECT_TRUE(SetDesktopWallpaper(imagePath_.c_str(), style));
    EXPECT_EQ(DesktopSetting("picture-options"), options[style]);
  }
  // A desktop without the settings: false, nothing half done.
  PlatformUseWallpaperSchema("org.zelmora.no-such-schema");
  EXPECT_FALSE(SetDesktopWallpaper(imagePath_.c_str(), 2));
  PlatformUseWallpaperSchema(nullptr);
  EXPECT_FALSE(SetDesktopWallpaper(dir_.Path("missing.png").c_str(), 0));
  EXPECT_EQ(DesktopSetting("picture-options"), "stretched");
  CoUninitialize();
}

TEST_F(FileActionTest, WallpaperDialogSlidesInCentredAndOutAgain) {
  g_toolDialog = 0;
  BuildWallpaperDialog();
  ASSERT_NE(g_toolDialogContainer, nullptr);
  EXPECT_EQ(g_toolDialog, 1);
  cUiContainer* dialog = g_toolDialogContainer;
  EXPECT_EQ(dialog->containerId, 0x2008);
  EXPECT_EQ(dialog->homeRect.left, kWidth / 2 - 130);
  EXPECT_EQ(dialog->homeRect.top, kHeight / 2 - 80);
  EXPECT_EQ(dialog->homeRect.right - dialog->homeRect.left, 260);
  EXPECT_EQ(dialog->homeRect.bottom - dialog->homeRect.top, 160);
  EXPECT_TRUE(dialog->visible);
  EXPECT_TRUE(dialog->sliding);
  for (int id : {801, 800, 802, 519}) EXPECT_NE(dialog->FindButton(id), nullptr) << id;
  EXPECT_LT(dialog->FindButton(801)->rect.left, dialog->FindButton(800)->rect.left);
  EXPECT_LT(dialog->FindButton(800)->rect.left, dialog->FindButton(802)->rect.left);

  Advance(900);
  dialog->UpdateSlide();
  EXPECT_FALSE(dialog->sliding);
  BuildWallpaperDialog();  // the button again: out
  EXPECT_TRUE(dialog->sliding);
  EXPECT_TRUE(dialog->slideOut);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  EXPECT_EQ(g_closingDialogs[0], dialog);
  g_closingDialogs.clear();
  delete dialog;
  g_toolDialogContainer = nullptr;
  g_toolDialog = 0;
}

}  // namespace
