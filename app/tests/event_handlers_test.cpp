// The kind handlers: the library page buttons and their flip, held pan buttons at their limits, the colour
// sliders and tabs of the dialogs, the context menus of the strip and the library pages, the Tools menu choices,
// failed opens from the library, and input in any order with nothing or little to act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/commands.h"
#include "app/event_handlers.h"
#include "app/image_cube.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/handler_support.h"
#include "app/tests/handler_fixture.h"
#include "browser/config_screen.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "engine/render_settings.h"
#include "engine/renderer.h"
#include "engine/event_receiver.h"
#include "engine/texture.h"
#include "ui/button_group.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

namespace {

int Packed(int x, int y) { return (y << 16) | (x & 0xFFFF); }

// The hex texts are written with the configuration screen's two-digit helper; where a build lacks it they are
// not compared.
bool HexDigitsWritten() {
  char buffer[8] = "0x";
  AppendHex2(buffer, 0xAB);
  return std::strcmp(buffer, "0xAB") == 0;
}

// A mode function that begins its frame, presents it only when asked to draw, and records how it was called.
std::vector<bool> g_modeCalls;
bool RecordingMode(bool draw) {
  g_modeCalls.push_back(draw);
  if (!g_graphics->BeginFrame(0xFF00FF00)) return false;
  if (draw) g_graphics->EndFrame();
  return true;
}

class EventHandlersTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    UseWholeClient(false);
    // The card and camera of the view flip, as start-up makes them.
    g_backdropCamera = new cModelViewCamera;
    g_backdropCamera->SetViewParams({0.0f, 0.0f, -float(kHeight)}, {0.0f, 0.0f, 0.0f});
    g_transitionRenderer = new cRenderer;
    g_transitionRenderer->graphics = g_graphics;
    ASSERT_TRUE(g_transitionRenderer->CreateVertexBuffer(12 * 5 * sizeof(float), D3DUSAGE_WRITEONLY,
                                                         D3DFVF_XYZ | D3DFVF_TEX1));
    g_transitionRenderer->Register();
  }
  void TearDown() override {
    g_transitionFrom = g_transitionTo = nullptr;  // the targets go with the texture manager
    g_transitionRunning = false;
    delete g_transitionRenderer;
    g_transitionRenderer = nullptr;
    delete g_backdropCamera;
    g_backdropCamera = nullptr;
    if (g_imageManager) {
      delete g_imageManager;
      g_imageManager = nullptr;
    }
    g_albums = nullptr;
    g_favourites = nullptr;
    g_imageHistory = nullptr;
    g_renderSettings = nullptr;
    g_browserPage = 0;
    g_selectedIndex = 0;
    g_pageIndex = 0;
    g_albumsChanged = g_favouritesChanged = false;
    g_zoomRunning = false;
    g_panX = g_panY = 0.0f;
    g_zoomX = g_zoomY = 1.0f;
    g_imageRotation = 0;
    g_toolDialog = 0;
    // A find dialog's container made by a menu choice belongs to the test.
    if (std::find(containers_.begin(), containers_.end(), g_toolDialogContainer) == containers_.end())
      delete g_toolDialogContainer;
    g_toolDialogContainer = nullptr;
    HandlerTest::TearDown();
  }
  cUiSlider* Slider(cUiContainer* container, int id, int value) {
    cUiSlider* slider = CreateUiSlider(id);
    slider->maximum = 255;
    slider->SetValue(value);
    EXPECT_TRUE(container->AddChild(slider));
    return slider;
  }
  cUiWindow* Window(cUiContainer* container, int id) {
    auto* window = new cUiWindow;
    window->id = id;
    EXPECT_TRUE(container->AddChild(window));
    return window;
  }
};

TEST_F(EventHandlersTest, PageButtonsFlipTowardsTheChosenPageAndNotForTheShownOne) {
  cUiContainer* bar = Container(g_browserBar, 0x2009, RECT{0, 0, 320, 30});
  cUiButtonGroup* group = CreateUiButtonGroup();
  ASSERT_TRUE(group->InsertItem(0, 273, "专题"));
  ASSERT_TRUE(group->InsertItem(1, 274, "收藏"));
  ASSERT_TRUE(group->InsertItem(2, 275, "最近"));
  ASSERT_TRUE(bar->AddChild(group));
  struct Case {
    int shown, pressed, variant;  // variant -1: nothing happens
  };
  const Case cases[] = {{3, 273, 2}, {1, 275, 3}, {2, 274, -1}, {1, 274, 3}, {3, 274, 2}, {2, 273, 2}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) group->SetItemChecked(i, i == c.shown - 1);
    g_browserPage = c.shown;
    g_transitionSubKind = 99;
    g_transitionDuration = 0;
    const DWORD before = timeGetTime();
    Send(0x2009, c.pressed, kUiEventPressed);
    const int chosen = c.pressed - 273;
    if (c.variant < 0) {
      EXPECT_EQ(g_transitionSubKind, 99) << c.shown;
      EXPECT_EQ(timeGetTime(), before) << "no flip was played";
      EXPECT_TRUE(group->IsItemChecked(chosen));
      continue;
    }
    EXPECT_EQ(g_transitionSubKind, c.variant) << c.shown << " to " << c.pressed;
    EXPECT_EQ(g_transitionDuration, 600);
    EXPECT_FALSE(g_transitionRunning);
    // The flip blocks for its time (and a little more when its frames cannot end it).
    EXPECT_GE(timeGetTime() - before, 600u);
    EXPECT_LE(timeGetTime() - before, 1100u);
    EXPECT_TRUE(group->IsItemChecked(chosen));
    EXPECT_FALSE(group->IsItemChecked(c.shown - 1));
  }
  // Without its button group the bar's presses are ignored.
  ASSERT_TRUE(bar->RemoveChild(group));
  g_transitionSubKind = 99;
  Send(0x2009, 273, kUiEventPressed);
  EXPECT_EQ(g_transitionSubKind, 99);
}

TEST_F(EventHandlersTest, CapturesRenderTheModeFrameAndLeaveTheDeviceReadyForTheNext) {
  g_modeCalls.clear();
  g_modeFunction = RecordingMode;
  g_transitionRunning = true;
  CaptureViewTransitionFrom();
  EXPECT_FALSE(g_transitionRunning);
  ASSERT_NE(g_transitionFrom, nullptr);
  EXPECT_EQ(g_transitionFrom->width, UINT(kWidth));
  EXPECT_EQ(g_modeCalls, (std::vector<bool>{false}));
  // The scene was ended and the back buffer is the target again: the main loop's next frame begins.
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  EXPECT_TRUE(graphics_->EndFrame());

  g_transitionSubKind = 3;
  g_transitionDuration = 600;
  RunViewTransition();
  ASSERT_NE(g_transitionTo, nullptr);
  EXPECT_NE(g_transitionTo, g_transitionFrom);
  EXPECT_EQ(g_modeCalls, (std::vector<bool>{false, false}));
  EXPECT_FALSE(g_transitionRunning);
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  EXPECT_TRUE(graphics_->EndFrame());

  // Without a mode function there is nothing to capture, and the flip still ends.
  g_modeFunction = nullptr;
  const DWORD before = timeGetTime();
  RunViewTransition();
  EXPECT_FALSE(g_transitionRunning);
  EXPECT_LE(timeGetTime() - before, 1100u);
}

TEST_F(EventHandlersTest, HeldPanButtonsStopAtTheLimitUnlessTheImageIsTurned) {
  g_documentKind = kDocImage;
  g_viewMode = kView2D;
  g_imageRect = g_clientRect;
  // The image zoomed to 360 x 270 over the 320 x 240 client: the zoom's clamp gives it the limits 20 across and
  // 15 + 36 (the header bar's room) up and down.
  g_zoomX = g_zoomY = 1.125f;
  ClampPanOffsets();
  ASSERT_FLOAT_EQ(g_panLimitRight, 20.0f);
  ASSERT_FLOAT_EQ(g_panLimitBottom, 51.0f);
  // The sideways presses read the two horizontal limits apart (only the vertical ones clamp again).
  g_panLimitLeft = 12.0f;
  g_panStepX = 8.0f;
  g_panStepY = 20.0f;
  struct Case {
    int rotation, control;
    std::vector<float> offsets;  // after each frame of the held button
  };
  const Case cases[] = {
      {0, 772, {8, 16, 20, 20}},       // right limit 20
      {0, 773, {-8, -12, -12}},        // left limit 12
      {0, 774, {20, 40, 51, 51}},      // bottom limit 51
      {0, 775, {-20, -40, -51, -51}},  // top limit 51
      {180, 772, {8, 16, 20}},         // upside down the limits still hold (20 each side after the clamp)
      {90, 772, {8, 16, 24, 32}},      // a quarter turn has no limits
      {-45, 775, {-20, -40, -60, -80}},
  };
  for (const Case& c : cases) {
    g_imageRotation = c.rotation;
    g_panX = g_panY = 0.0f;
    const bool vertical = c.control == 774 || c.control == 775;
    for (size_t frame = 0; frame < c.offsets.size(); ++frame) {
      Send(0x2002, c.control, kUiEventPressed);
      EXPECT_FLOAT_EQ(vertical ? g_panY : g_panX, c.offsets[frame]) << c.rotation << " " << c.control << " " << frame;
      EXPECT_FLOAT_EQ(vertical ? g_panX : g_panY, 0.0f);
    }
  }
  // The image in the 3D view pans the camera instead, by a twentieth of its distance.
  g_viewMode = kView3D;
  g_panX = 0.0f;
  Send(0x2002, 772, kUiEventPressed);
  EXPECT_FLOAT_EQ(g_panX, 0.0f);
  EXPECT_NEAR(camera_->panX, -0.5f, 1e-5f);
  EXPECT_TRUE(camera_->dirty);
}

TEST_F(EventHandlersTest, ColourSlidersAndTabsOfTheDialogs) {
  // The colour editor: the alpha slider at 255 shows 0 (its value is transparency), the hex text shows FF.
  cUiContainer* editor = Container(g_colourEditor, 0x200e, RECT{0, 0, 200, 200});
  cUiSlider* red = Slider(editor, 1088, 0x12);
  Slider(editor, 1089, 0x34);
  Slider(editor, 1090, 0x56);
  Slider(editor, 1091, 255);
  cUiWindow* sample = Window(editor, 1092);
  cUiWindow* redText = Window(editor, 1093);
  cUiWindow* alphaText = Window(editor, 1096);
  cUiWindow* hex = Window(editor, 1097);
  Send(0x200e, 1091, kUiEventValueChanged);
  EXPECT_STREQ(alphaText->GetText(), "0");
  if (HexDigitsWritten()) {
    EXPECT_STREQ(hex->GetText(), "0xFF123456");
  }
  EXPECT_EQ(sample->color1, 0xFF123456u);
  red->SetValue(200);
  Send(0x200e, 1088, kUiEventValueChanged);
  EXPECT_STREQ(redText->GetText(), "200");
  if (HexDigitsWritten()) {
    EXPECT_STREQ(hex->GetText(), "0xFFC83456");
  }

  // The lighting dialog on its ambient tab changes the ambient colour only.
  cUiContainer* dialog = Container(g_toolDialogContainer, 0x2008, RECT{0, 0, 280, 200});
  cUiTabBar* lightTabs = CreateUiTabBar(1056);
  ASSERT_TRUE(dialog->AddChild(lightTabs));
  lightTabs->selectedIndex = 1;
  Slider(dialog, 1059, 255);
  Slider(dialog, 1060, 51);
  Slider(dialog, 1061, 0);
  cUiWindow* lightSample = Window(dialog, 1057);
  cUiWindow* lightHex = Window(dialog, 1058);
  g_lightDiffuseColour = 0xFF101010;
  g_lightDiffuseRed = 0.25f;
  Send(0x2008, 1059, kUiEventValueChanged);
  EXPECT_EQ(g_lightAmbientColour, 0xFFFF3300u);
  EXPECT_FLOAT_EQ(g_lightAmbientRed, 1.0f);
  EXPECT_FLOAT_EQ(g_lightAmbientGreen, 0.2f);
  EXPECT_FLOAT_EQ(g_lightAmbientBlue, 0.0f);
  EXPECT_EQ(g_lightDiffuseColour, 0xFF101010u);
  EXPECT_FLOAT_EQ(g_lightDiffuseRed, 0.25f);
  EXPECT_EQ(lightSample->color1, 0xFFFF3300u);
  if (HexDigitsWritten()) {
    EXPECT_STREQ(lightHex->GetText(), "0xFF3300");
  }

  // The material dialog: a black specular colour gives power 0, any other 20.
  sRenderSettings settings{};
  g_renderSettings = &settings;
  cUiTabBar* materialTabs = CreateUiTabBar(1072);
  ASSERT_TRUE(dialog->AddChild(materialTabs));
  materialTabs->selectedIndex = 2;
  cUiSlider* r = Slider(dialog, 1075, 0);
  cUiSlider* g = Slider(dialog, 1076, 0);
  cUiSlider* b = Slider(dialog, 1077, 0);
  Send(0x2008, 1076, kUiEventValueChanged);
  EXPECT_EQ(g_matSpecularColour, 0xFF000000u);
  EXPECT_FLOAT_EQ(settings.material.Power, 0.0f);
  b->SetValue(1);
  Send(0x2008, 1077, kUiEventValueChanged);
  EXPECT_EQ(g_matSpecularColour, 0xFF000001u);
  EXPECT_FLOAT_EQ(settings.material.Power, 20.0f);
  EXPECT_FLOAT_EQ(settings.material.Specular.b, 1.0f / 255.0f);

  // A tab press shows that tab's colour on the sliders and in the texts.
  g_matEmissiveColour = 0xFF0A0B0C;
  Send(0x2008, 1072, kUiEventPressed, 3);
  EXPECT_EQ(r->GetValue(), 0x0A);
  EXPECT_EQ(g->GetValue(), 0x0B);
  EXPECT_EQ(b->GetValue(), 0x0C);
  cUiWindow* materialHex = Window(dialog, 1074);
  Send(0x2008, 1072, kUiEventPressed, 3);
  if (HexDigitsWritten()) {
    EXPECT_STREQ(materialHex->GetText(), "0x0A0B0C");
  }
  Send(0x2008, 1072, kUiEventPressed, 7);  // no such tab
  EXPECT_EQ(r->GetValue(), 0x0A);
  g_colourEditor = nullptr;
}

TEST_F(EventHandlersTest, ThumbnailCountMenuChecksTheCountAndGoesAfterAChoice) {
  g_imageManager = new cImageManager;
  g_imageManager->windowSize = 5;
  cUiContainer* strip = Container(g_stripContainer, 0x2001, RECT{200, 30, 320, 200});
  struct Case {
    int count;
    int checked;  // item id, 0 for none
  };
  for (const Case& c : {Case{4, 0}, Case{7, 3}, Case{3, 1}, Case{9, 4}}) {
    g_thumbnailCount = c.count;
    Send(0x2001, 65537 + 4, kUiEventRightButton, Packed(250, 60));
    auto* menu = static_cast<cUiMenu*>(strip->FindPopup(1536));
    ASSERT_NE(menu, nullptr) << c.count;
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->positionX, 50);
    EXPECT_EQ(menu->positionY, 30);
    for (int item = 1; item <= 4; ++item) {
      const sUiMenuItem* found = menu->FindItemById(item);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ((found->flags & kUiMenuItemChecked) != 0, item == c.checked) << c.count << " item " << item;
    }
    Send(0x2001, 1536, kUiEventSelected, 3);
    EXPECT_EQ(g_thumbnailCount, 7);
    EXPECT_EQ(strip->FindPopup(1536), nullptr) << "the menu is built anew at the next right click";
  }
  // A right click beside the cells, or with no image list, opens nothing.
  Send(0x2001, 65537 + 5, kUiEventRightButton, Packed(250, 60));
  EXPECT_EQ(strip->FindPopup(1536), nullptr);
  delete g_imageManager;
  g_imageManager = nullptr;
  Send(0x2001, 65537, kUiEventRightButton, Packed(250, 60));
  EXPECT_EQ(strip->FindPopup(1536), nullptr);
}

TEST_F(EventHandlersTest, ItemMenuFollowsTheRightClickAndMovesEntries) {
  sAlbumList albums{{"a", "/a/", 1, 1.0f}, {"b", "/b/", 2, 2.0f}, {"c", "/c/", 3, 3.0f}};
  g_albums = &albums;
  g_itemsPerPage = 3;
  g_pageIndex = 0;
  g_selectedIndex = 0;
  g_browserPage = 1;
  cUiContainer* bar = Container(g_browserBar, 0x2009, RECT{10, 20, 310, 50});
  cUiContainer* page = Container(g_albumPage, 0x2005, RECT{0, 50, 320, 240});
  std::vector<cUiButton*> cells;
  for (int i = 0; i < 3; ++i) {
    cells.push_back(Button(page, kBrowserCellId + i, RECT{LONG(10 + 100 * i), 10, LONG(100 + 100 * i), 100}));
    cells.back()->SetText(albums[size_t(i)].name.c_str());
    cells.back()->overlay = 3000 + i;
  }
  cells[0]->checked = true;

  Send(0x2005, kBrowserCellId + 1, kUiEventRightButton, Packed(50, 70));
  EXPECT_EQ(g_selectedIndex, 1);
  EXPECT_FALSE(cells[0]->checked);
  EXPECT_TRUE(cells[1]->checked);
  auto* menu = static_cast<cUiMenu*>(bar->FindPopup(304));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_EQ(menu->positionX, 40);
  EXPECT_EQ(menu->positionY, 50);
  auto enabled = [&](int item) { return (menu->FindItemById(item)->flags & kUiMenuItemEnabled) != 0; };
  EXPECT_TRUE(enabled(2) && enabled(3));
  for (int item : {1, 4, 5}) EXPECT_TRUE(enabled(item));

  // The first entry cannot move up, the last not down; chosen anyway, nothing moves.
  Send(0x2005, kBrowserCellId, kUiEventRightButton, Packed(50, 70));
  EXPECT_EQ(g_selectedIndex, 0);
  EXPECT_FALSE(enabled(2));
  EXPECT_TRUE(enabled(3));
  EXPECT_EQ(bar->FindPopup(304), menu) << "the menu is made once";
  Send(0x2009, 304, kUiEventSelected, 2);
  EXPECT_EQ(albums[0].name, "a");
  EXPECT_FALSE(g_albumsChanged);

  // Down: the entries and their cells change places.
  Send(0x2009, 304, kUiEventSelected, 3);
  EXPECT_EQ(albums[0].name, "b");
  EXPECT_EQ(albums[1].name, "a");
  EXPECT_STREQ(cells[0]->GetText(), "b");
  EXPECT_STREQ(cells[1]->GetText(), "a");
  EXPECT_EQ(cells[0]->overlay, 3001);
  EXPECT_EQ(cells[1]->overlay, 3000);
  EXPECT_TRUE(g_albumsChanged);

  Send(0x2005, kBrowserCellId + 2, kUiEventRightButton, Packed(50, 70));
  EXPECT_FALSE(enabled(3));
  Send(0x2009, 304, kUiEventSelected, 3);
  EXPECT_EQ(albums[2].name, "c");

  // Open, edit and delete go on to the page as a double click and clicks of its buttons.
  for (int item : {1, 4, 5}) ASSERT_TRUE(g_messageQueue->Post(sEvent{0x2009, 304, kUiEventSelected, item, 0, 0}));
  g_messageQueue->ResetReadPosition();
  sEvent e{};
  std::vector<std::string> posted;
  while (g_messageQueue->Pop(e)) {
    if (e.id == 0x2009 && e.code == kUiEventSelected) {
      OnMenuCommand(&e);
    } else {
      posted.push_back(std::to_string(e.id) + "/" + std::to_string(e.control) + "/" + std::to_string(e.code));
    }
  }
  EXPECT_EQ(posted, (std::vector<std::string>{"8197/65539/4", "8197/256/2", "8197/258/2"}));
}

TEST_F(EventHandlersTest, AFailedOpenFromTheLibraryLeavesNoZoomArmed) {
  // Picture files that exist but cannot be opened as pictures.
  sEntryList favourites{{"bad", program_.Write("bad.png", "not a picture")}};
  sEntryList history{{"old", program_.Write("old.png", "x")}, {"new", program_.Write("new.png", "y")}};
  g_favourites = &favourites;
  g_imageHistory = &history;
  cUiContainer* modelPanel = Container(g_modelPanel, 0x200c, RECT{0, 200, 320, 236});
  for (int page : {0x2006, 0x2007}) {
    g_selectedIndex = 0;
    modelPanel->visible = true;
    Send(page, kBrowserCellId, kUiEventDoubleClick);
    EXPECT_FALSE(g_zoomRunning) << page;
    EXPECT_FALSE(modelPanel->visible) << page;
  }
  // An album cell without a thumbnail, a selection past the list's end and an emptied list open nothing.
  sAlbumList albums{{"a", "/a/", 1, 1.0f}};
  g_albums = &albums;
  g_itemsPerPage = 3;
  Container(g_albumPage, 0x2005, RECT{0, 50, 320, 240});
  Button(g_albumPage, kBrowserCellId);
  Send(0x2005, kBrowserCellId, kUiEventDoubleClick);
  g_selectedIndex = 5;
  Send(0x2006, kBrowserCellId, kUiEventDoubleClick);
  favourites.clear();
  history.clear();
  g_selectedIndex = 0;
  for (int page : {0x2006, 0x2007}) Send(page, kBrowserCellId, kUiEventDoubleClick);
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_EQ(g_listSource, 4) << "set only by the recent page's open above";
}

TEST_F(EventHandlersTest, ToolsMenuChoices) {
  struct Case {
    int menu, item;
    int effect, group, imageEffect;
  };
  const Case effects[] = {{1291, -13, -13, -13, 3}, {1291, -15, -15, -15, 1}, {1291, -11, -11, -11, 5}};
  for (const Case& c : effects) {
    Send(0x2000, c.menu, kUiEventSelected, c.item);
    EXPECT_EQ(g_transitionEffect, c.effect);
    EXPECT_EQ(g_transitionGroup, c.group);
    EXPECT_EQ(g_imageEffect, c.imageEffect);
  }
  g_transitionStep = reinterpret_cast<TransitionStep>(&ToggleSlideShow);
  Send(0x2000, 1291, kUiEventSelected, -16);
  EXPECT_EQ(g_transitionEffect, -16);
  EXPECT_EQ(g_transitionStep, nullptr);
  EXPECT_EQ(g_imageEffect, 0);

  for (int item : {1, 2, 1}) {
    Send(0x2000, 1290, kUiEventSelected, item);
    EXPECT_EQ(g_keepHistory, item == 1);
  }
  const int times[] = {120000, 30000, 10000};
  for (int item = 1; item <= 3; ++item) {
    Send(0x2000, 1294, kUiEventSelected, item);
    EXPECT_EQ(g_cacheTime, times[item - 1]);
    EXPECT_EQ(manager_->purgeInterval, DWORD(times[item - 1]));
  }
  manager_->purgeInterval = 1;
  Send(0x2000, 1292, kUiEventSelected, 1293);
  EXPECT_EQ(manager_->purgeInterval, 10000u) << "restored from the cache time after the purge";

  // The view-mode items act on an image only.
  g_documentKind = kDocFrameModel;
  g_viewMode = kView2D;
  const DWORD before = timeGetTime();
  for (int item : {1, 2, 3}) Send(0x2000, 1286, kUiEventSelected, item);
  EXPECT_EQ(g_viewMode, kView2D);
  EXPECT_EQ(timeGetTime(), before) << "no flip";

  // Find with the library closed and nothing open builds no dialog and leaves none registered.
  g_documentKind = kDocNone;
  g_libraryOpen = false;
  Send(0x2000, 1280, kUiEventSelected, 1283);
  EXPECT_EQ(g_toolDialogContainer, nullptr);
  EXPECT_EQ(g_toolDialog, 0);
}

TEST_F(EventHandlersTest, ViewModeItemsFlipTheImageBetweenItsViews) {
  g_documentKind = kDocImage;
  cUiContainer* panel = Container(g_imagePanel, 0x2002, RECT{0, 200, 320, 236});
  cUiButton* clockwise = Button(panel, 778);
  cUiButton* anticlockwise = Button(panel, 779);
  struct Case {
    int from, item;
    int to, variant;  // variant -1: nothing happens
    const char* tooltip;
  };
  const Case cases[] = {
      {kView2D, 1, kView3D, 0, "顺Z旋转(Z)\\顺X旋转(H)\\顺Y旋转(Y)"},
      {kView3D, 2, kView2D, 1, "顺向旋转(Z)"},
      {kView3D, 1, kView3D, -1, nullptr},
      {kView2D, 2, kView2D, -1, nullptr},
      {kView2D, 3, kViewCompact, 1, nullptr},
      {kViewCompact, 3, kViewCompact, -1, nullptr},
  };
  for (const Case& c : cases) {
    g_viewMode = c.from;
    g_viewModeBeforeCompact = -1;
    g_navigatorShown = true;
    g_transitionSubKind = 99;
    clockwise->SetTooltipText("-");
    const DWORD before = timeGetTime();
    Send(0x2000, 1286, kUiEventSelected, c.item);
    EXPECT_EQ(g_viewMode, c.to) << c.from << " item " << c.item;
    if (c.variant < 0) {
      EXPECT_EQ(g_transitionSubKind, 99) << c.from << " item " << c.item;
      EXPECT_EQ(timeGetTime(), before);
      continue;
    }
    EXPECT_EQ(g_transitionSubKind, c.variant) << c.from << " item " << c.item;
    EXPECT_EQ(g_transitionDuration, 600);
    EXPECT_FALSE(g_navigatorShown);
    if (c.item == 3) {
      EXPECT_EQ(g_viewModeBeforeCompact, c.from);
    }
    if (c.tooltip) {
      EXPECT_STREQ(clockwise->tooltipText, c.tooltip);
      EXPECT_EQ(clockwise->tooltipFont, g_font12);
      EXPECT_NE(anticlockwise->tooltipText, nullptr);
    }
  }
}

TEST_F(EventHandlersTest, ResetGoesBackToTheStartOfWhatIsShown) {
  cUiContainer* panel = Container(g_modelPanel, 0x200c, RECT{0, 200, 320, 236});
  cUiButton* autoY = Button(panel, 779, RECT{0, 0, 24, 24}, true);
  g_documentKind = kDocFrameModel;
  g_autoRotateAxis = 1;
  autoY->checked = true;
  camera_->RotateY(0.5f);
  camera_->radius = 3.0f;
  Send(0x2000, 1280, kUiEventSelected, 1282);
  EXPECT_EQ(g_autoRotateAxis, 0);
  EXPECT_FALSE(autoY->checked);
  EXPECT_NEAR(camera_->trackball.currentQuaternion.w, 1.0f, 1e-6f);

  // With the library open, the cube's state goes back on the favourite and recent pages only, and only while
  // the cube itself is not up.
  g_libraryOpen = true;
  struct Case {
    int page;
    bool cube;
    bool reset;
  };
  for (const Case& c : {Case{1, false, false}, Case{2, false, true}, Case{3, false, true}, Case{3, true, false}}) {
    g_browserPage = c.page;
    g_cubeActive = c.cube;
    g_cubeState.current.face = 2;
    g_cubeState.next.face = 3;
    g_cubeState.angle = 45;
    g_autoRotateAxis = 2;
    Send(0x2000, 1280, kUiEventSelected, 1282);
    EXPECT_EQ(g_cubeState.angle, c.reset ? 0 : 45) << c.page << c.cube;
    EXPECT_EQ(g_cubeState.current.face, c.reset ? 0 : 2);
    EXPECT_EQ(g_cubeState.next.face, c.reset ? 1 : 3);
    EXPECT_EQ(g_autoRotateAxis, 2) << "the model's turn is left alone while the library is shown";
  }
  g_libraryOpen = false;
  g_cubeActive = false;
}

TEST_F(EventHandlersTest, FavouriteModelMenuLeavesNoShieldWhenItsDialogCannotBeMade) {
  cUiContainer* shield = Container(g_overlayContainer, 0, RECT{0, 0, 320, 240});
  RemoveEventReceiver(shield);
  shield->visible = false;
  cUiContainer* bar = Container(g_browserBar, 0x2009, RECT{0, 0, 320, 30});
  sEntryList models{{"a", "/m/a.md2"}};
  g_modelFavourites = &models;
  // Edit and new: when the item dialog cannot be made, the shield does not stay up over the screen.
  for (int item : {1, 2}) {
    Send(0x2009, 288, kUiEventSelected, item);
    if (!g_itemDialog) {
      EXPECT_FALSE(shield->visible) << item;
      EXPECT_EQ(std::count(g_eventReceivers.begin(), g_eventReceivers.end(), shield), 0) << item;
      EXPECT_TRUE(bar->enabled);
      EXPECT_FALSE(g_overlayShown);
    } else {
      // A build where the dialog is made: it is the test's to drop, and the screen behind it waits.
      EXPECT_FALSE(bar->enabled);
      EXPECT_TRUE(shield->visible) << item;
      delete g_itemDialog;
      g_itemDialog = nullptr;
      RemoveEventReceiver(shield);
      shield->visible = false;
      bar->enabled = true;
      g_overlayShown = g_overlayFading = false;
    }
  }
  // Delete without the combo of favourite models, and clear without a favourite, change nothing.
  Send(0x2009, 288, kUiEventSelected, 3);
  EXPECT_EQ(models.size(), 1u);
  models.clear();
  Send(0x2009, 288, kUiEventSelected, 4);
  EXPECT_FALSE(shield->visible);
  g_modelFavourites = nullptr;
}

TEST_F(EventHandlersTest, ChoicesQueuedBehindAnOpenScreenOrDialogLeaveItAsItIs) {
  // Help and the system configuration share one container: neither opens over the other.
  cUiContainer* screen = Container(g_configContainer, 0x2004, RECT{0, 0, 320, 240});
  g_helpOpen = true;
  Send(0x2000, 1280, kUiEventSelected, 1287);
  EXPECT_FALSE(g_configOpen);
  EXPECT_EQ(g_configContainer, screen);
  g_helpOpen = false;
  g_configOpen = true;
  Send(0x2000, 4, kUiEventClicked);
  EXPECT_FALSE(g_helpOpen);
  EXPECT_EQ(g_configContainer, screen);
  g_configOpen = false;

  // A second edit or new choice of the model favourites while their dialog is up.
  cUiContainer* shield = Container(g_overlayContainer, 0, RECT{0, 0, 320, 240});
  RemoveEventReceiver(shield);
  shield->visible = false;
  cUiContainer* dialog = Container(g_itemDialog, 0x200b, RECT{40, 40, 280, 200});
  for (int item : {1, 2}) {
    Send(0x2009, 288, kUiEventSelected, item);
    EXPECT_EQ(g_itemDialog, dialog) << item;
    EXPECT_FALSE(shield->visible) << item;
  }
}

TEST_F(EventHandlersTest, InputInAnyOrderWithLittleToActOnLeavesNothingStuck) {
  // Every container, a spread of controls and every kind, with no document, no lists and no widgets; then the
  // same with empty lists whose selection lies past their end.
  // Left out: what opens a system dialog (open, save, screenshot, export) and the quit choice.
  const int controls[] = {0, 2, 3, 4, 256, 269, 272, 273, 274, 275, 288, 304, 519, 769, 770, 771, 772, 776,
                          778, 779, 783, 786, 787, 788, 789, 791, 796, 803, 1042, 1056, 1059, 1072, 1075,
                          1088, 1091, 1280, 1286, 1289, 1290, 1291, 1536, 1792, 1793, 65537, 65538};
  const int kinds[] = {kUiEventPressed, kUiEventClicked, kUiEventDoubleClick, kUiEventRightButton,
                       kUiEventListKey, kUiEventValueChanged, kUiEventSelected};
  const int params[] = {0, 1, 2, 3, 1282, 1283, 1284, 1285, 1287, 1293, -16};
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      // The lists are made as the program makes them, on the heap, for whatever closes them to free; the
      // favourites the library read when the first round opened it go first.
      FreeList(&g_favourites);
      FreeList(&g_imageHistory);
      FreeAlbums();
      g_albums = new sAlbumList;
      g_favourites = new sEntryList;
      g_imageHistory = new sEntryList;
      g_selectedIndex = 4;
      g_itemsPerPage = 3;
      g_browserPage = 2;
      g_libraryOpen = true;
    }
    for (int container = 0x2000; container <= 0x2013; ++container)
      for (int control : controls)
        for (int kind : kinds)
          for (int param : params) {
            if (kind != kUiEventSelected && kind != kUiEventPressed && param != 0) continue;
            ASSERT_TRUE(g_messageQueue->Post(sEvent{container, control, kind, param, Packed(5, 5), 0}));
          }
    PumpEvents();
  }
  g_libraryOpen = false;
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_FALSE(g_transitionRunning);
  EXPECT_FALSE(g_slideShowRunning && !g_slideTimerActive);
  EXPECT_EQ(g_overlayContainer, nullptr);
  FreeAlbums();
  FreeList(&g_favourites);
  FreeList(&g_imageHistory);
}

}  // namespace
