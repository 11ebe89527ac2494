// The screens' test window, device, fonts, skins, program folder, clock and image files.
#include "browser/tests/screens_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/window.h"

// The graphics and widget test windows' shared pieces, compiled once into each browser test.
#include "ui/tests/ui_fixture.cpp"

namespace screens_test {

namespace {

// Sets up the program-wide globals the screens read before each test and takes them down
// afterwards. SetUp opens the window first, because the device and texture manager it copies come
// from that step, then creates the queue, the fonts and the folder and client-rectangle values.
// The helpers make windows, textures and image files on that device, so they work only between
// SetUp and TearDown. TearDown frees the textures, fonts and queue before it closes the window.
constexpr char kClassName[] = "ZelmoraScreensTest";

// slot is the address of a global font pointer, so one table both fills the globals in SetUp and
// empties them in TearDown.
struct sFontSlot {
  cFont** slot;
  const char* face;
  int height;
  bool bold;
};

const sFontSlot kFonts[] = {
    {&g_font12, "宋体", 12, false},      {&g_font14, "宋体", 14, false},  {&g_font18, "宋体", 18, false},
    {&g_font14Bold, "宋体", 14, true},   {&g_font30Bold, "宋体", 30, true}, {&g_fontArial14, "Arial", 14, false},
};

}  // namespace

sPicture MakePicture(UINT width, UINT height, const std::function<uint32_t(int, int)>& pixel) {
  sPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * height);
  // Pixels lie row by row: in a picture 4 wide, pixel (1, 2) is word 2 * 4 + 1 = 9.
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) picture.pixels[size_t(y) * width + x] = pixel(int(x), int(y));
  return picture;
}

void ScreensTest::SetUp() {
  // A failed ASSERT inside the helper leaves only the helper; this wrapper makes SetUp stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(ui_test::OpenWidgetWindow(kClassName, "Zelmora", kWidth, kHeight, &window_));
  g_mainWindow = window_;
  graphics_ = g_graphics;
  manager_ = g_textureManager;
  queue_ = new cMessageQueue;
  g_messageQueue = queue_;
  for (const sFontSlot& f : kFonts) {
    *f.slot = new cFont;
    // The font is already in its slot here, so TearDown, which googletest runs even after a failed
    // SetUp, still deletes it.
    ASSERT_TRUE((*f.slot)->Create(f.face, f.height, f.bold)) << f.face << " " << f.height;
  }
  // The painted skins beside the test programs; the program's folder is a temporary one.
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
  g_skinFolderLength = int(std::strlen(g_skinFolder));
  std::snprintf(g_programFolder, sizeof g_programFolder, "%s/", dir_.Path("").c_str());
  g_clientRect = RECT{0, 0, kWidth, kHeight};
  g_currentClientRect = g_clientRect;
  g_clientWidth = kWidth;
  g_clientHeight = kHeight;
}

void ScreensTest::TearDown() {
  for (cTexture* t : made_) delete t;
  made_.clear();
  g_activeWidgets.clear();
  g_doubleClickFilterArmed = false;
  for (const sFontSlot& f : kFonts) {
    delete *f.slot;
    *f.slot = nullptr;
  }
  delete queue_;
  g_messageQueue = nullptr;
  manager_ = nullptr;
  graphics_ = nullptr;
  g_mainWindow = nullptr;
  ui_test::CloseWidgetWindow(kClassName, &window_);
  D3D9TestRefuseTextureFormats(D3DFMT_UNKNOWN);
}

cUiWindow* ScreensTest::MakeFadeWindow() {
  cUiWindow* fade = new cUiWindow;
  fade->Create(graphics_, nullptr, &g_clientRect, (std::string(g_skinFolder) + "dot.png").c_str(), nullptr, true,
               false);
  // Colour 0 has zero alpha, so the window starts out fully transparent.
  fade->SetColor(0, true);
  g_fadeWindow = fade;
  return fade;
}

// TearDown does not clear g_feedbackWindow, so a test that deletes the window also resets the
// global.
cUiWindow* ScreensTest::MakeFeedbackWindow() {
  cUiWindow* feedback = new cUiWindow;
  const RECT place{0, 0, 400, 30};
  feedback->Create(graphics_, nullptr, &place, nullptr, nullptr, true, false);
  g_feedbackWindow = feedback;
  return feedback;
}

cTexture* ScreensTest::MakeTexture(const sPicture& picture) {
  made_.push_back(graphics_test::MakeTexture(graphics_, picture.width, picture.height, picture.pixels));
  return made_.back();
}

std::string ScreensTest::SaveImage(const std::string& path, const sPicture& picture, D3DXIMAGE_FILEFORMAT format) {
  std::error_code ignored;
  // The error is dropped because a folder that could not be made shows up as a failed save below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  cTexture* texture = MakeTexture(picture);
  EXPECT_EQ(D3DXSaveTextureToFileA(path.c_str(), format, texture->deviceTexture, nullptr), D3D_OK) << path;
  return path;
}

// Builds the event without posting it; the caller hands it to a handler. Fields not set here stay
// zero.
sEvent ScreensTest::Click(int containerId, int control) {
  sEvent e{};
  e.id = containerId;
  e.control = control;
  e.code = kUiEventClicked;
  e.time = timeGetTime();
  return e;
}

std::vector<uint32_t> ScreensTest::Pixels() { return graphics_test::BackBuffer(); }

std::string ScreensTest::SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name) {
  const char* folder = std::getenv("ZELMORA_UI_SCREENS");
  // Returns an empty string and writes nothing if the variable is unset or empty, or the picture
  // is not exactly 1024 * 768 = 786432 pixels.
  if (!folder || !*folder || pixels.size() != size_t(kWidth) * kHeight) return "";
  const std::string path = std::string(folder) + "/" + name;
  ui_test::SaveOpaquePng(path, pixels, kWidth, kHeight);
  return path;
}

std::vector<sEvent> ScreensTest::TakeEvents() { return ui_test::TakeEvents(queue_); }

}  // namespace screens_test
