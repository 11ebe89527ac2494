// The viewer widget tests' window, device, skins, containers, input and read-back.
#include "app/tests/viewer_widgets.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "codecs/png.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/tests/graphics_fixture.h"
#include "engine/texture_manager.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/scroll_bar.h"
#include "ui/tests/ui_fixture.h"

namespace {

// SetUp opens the window under this class name, and TearDown closes it with the same one.
constexpr char kClassName[] = "ZelmoraViewerWidgetsTest";

// The caller owns the font. A failed Create marks the test as failed but does not stop it, and the
// font is still returned.
cFont* MakeFont(int height) {
  auto* font = new cFont;
  EXPECT_TRUE(font->Create("宋体", height, false));
  return font;
}

}  // namespace

// The window comes first because the client rectangle is read from it. If opening fails fatally,
// SetUp returns here with the globals below untouched, and TearDown still runs.
void ViewerWidgetsTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(ui_test::OpenWidgetWindow(kClassName, "Zelmora", kWidth, kHeight, &window_));
  g_mainWindow = window_;
  GetClientRect(window_, &g_clientRect);
  g_currentClientRect = g_clientRect;
  g_clientWidth = g_clientRect.right - g_clientRect.left;
  g_clientHeight = g_clientRect.bottom - g_clientRect.top;
  g_panelButtonSlot = 42;
  g_panelButtonInset = 9;
  std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
  // Measured on the stored text, so it agrees with the buffer even when snprintf had to cut the
  // path.
  g_skinFolderLength = int(std::strlen(g_skinFolder));
  g_messageQueue = &queue_;
  g_font12 = MakeFont(12);
  g_font14 = MakeFont(14);
  g_menuContainer = new cUiContainer;
  g_imagePanel = new cUiContainer;
  g_modelPanel = new cUiContainer;
  g_fileListContainer = new cUiContainer;
  g_modelListContainer = new cUiContainer;
}

void ViewerWidgetsTest::TearDown() {
  // Widgets go before the fonts, the queue and the window. SetUp does not make g_miniPanel or
  // g_stripContainer; a pointer still null passes through delete without effect.
  for (cUiContainer** c : {&g_miniPanel, &g_stripContainer, &g_modelListContainer, &g_fileListContainer,
                           &g_modelPanel, &g_imagePanel, &g_menuContainer}) {
    delete *c;
    *c = nullptr;
  }
  for (cUiScrollBar** bar : {&g_viewerVScroll, &g_viewerHScroll}) {
    delete *bar;
    *bar = nullptr;
  }
  // Emptied so that no entry carries over into the next test.
  g_activeWidgets.clear();
  delete g_font14;
  g_font14 = nullptr;
  delete g_font12;
  g_font12 = nullptr;
  g_messageQueue = nullptr;
  ui_test::CloseWidgetWindow(kClassName, &window_);
  g_mainWindow = nullptr;
}

// Press and release are pumped separately, so a test can read state or move the clock between
// them.
void ViewerWidgetsTest::LeftDown(int x, int y) { ui_test::Pump({ui_test::MouseButton(true, SDL_BUTTON_LEFT, 1, x, y)}); }
void ViewerWidgetsTest::LeftUp(int x, int y) { ui_test::Pump({ui_test::MouseButton(false, SDL_BUTTON_LEFT, 1, x, y)}); }

void ViewerWidgetsTest::Advance(DWORD ms) { PlatformAdvanceFakeTime(ms); }

void ViewerWidgetsTest::Move(int x, int y) { ui_test::Pump({ui_test::MouseMotion(x, y)}); }

// A widget's rectangle is relative to its container: with the container's left at 100 and the
// widget from 20 to 60, x is 140. An unknown id fails the test and returns from this method alone.
void ViewerWidgetsTest::Click(cUiContainer* container, int id) {
  cUiWindow* widget = container->FindAnyChild(id);
  ASSERT_NE(widget, nullptr) << id;
  const RECT* r = widget->GetRect();
  const int x = int(container->rect.left + (r->left + r->right) / 2);
  const int y = int(container->rect.top + (r->top + r->bottom) / 2);
  Move(x, y);
  LeftDown(x, y);
  LeftUp(x, y);
}

std::vector<sEvent> ViewerWidgetsTest::TakeEvents() { return ui_test::TakeEvents(&queue_); }

std::vector<uint32_t> ViewerWidgetsTest::DrawFrame() { return ui_test::DrawWidgets(g_graphics, under_); }

std::string ViewerWidgetsTest::SaveScreen(const std::vector<uint32_t>& pixels, int width, int height,
                                          const char* name) {
  const std::string path = std::string(ZELMORA_BIN_DIR) + "/" + name;
  // A failed write marks the test as failed, yet the path is still returned.
  EXPECT_TRUE(ui_test::SaveOpaquePng(path, pixels, width, height));
  return path;
}

std::string ViewerWidgetsTest::TextureName(int handle) {
  cTexture* texture = g_textureManager ? g_textureManager->GetTexture(handle) : nullptr;
  if (!texture || !texture->fileName) return "";
  // "gui/back.png" gives "back.png"; a name without a slash comes back whole.
  const char* slash = std::strrchr(texture->fileName, '/');
  return slash ? slash + 1 : texture->fileName;
}
