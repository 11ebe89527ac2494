// The click handlers and viewer actions: the slide show on the controllable clock, the model panel on an
// animated model, zoom and rotation steps, the favourite images file and its notice, the side panels' slides,
// the wallpaper dialog's exit, and what every action does without a document or without its widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/commands.h"
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/thumbnail_strip.h"
#include "app/event_pump.h"
#include "app/tests/handler_fixture.h"
#include "app/viewer_frame.h"
#include "models/mesh/model_md2.h"
#include "platform/shell/dialog_queue.h"
#include "models/mesh/zelmora.h"
#include "tools/mesh_model_writers.h"
#include "ui/list_box.h"
#include "ui/menu.h"

namespace {

constexpr float kPi = 3.14159265358979f;

int g_fires = 0;
void CountFire() { ++g_fires; }

char* CopyPath(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  return copy;
}

class CommandsTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    UseWholeClient(true);
  }
  void TearDown() override {
    PlatformUseDialogQueue(false);
    if (g_imageManager) {
      // The paths made here are freed here; the list itself goes as the image list lets it go.
      for (sImageEntry& e : g_imageManager->entries) delete[] e.path;
      g_imageManager->entries.clear();
      delete g_imageManager;
      g_imageManager = nullptr;
    }
    g_closingDialogs.clear();
    g_noticeWindow = nullptr;
    g_toolDialog = 0;
    g_frameModel = nullptr;
    g_documentPath[0] = '\0';
    g_stripShown = g_fileListShown = g_modelListShown = false;
    g_zoomX = g_zoomY = 1.0f;
    g_zoomPercent = 100.0f;
    g_imageRotation = 0;
    g_imageAngle = 0.0f;
    HandlerTest::TearDown();
  }
  // An image list of the paths, the entry at `current` current, every entry in the loaded window.
  void ImageList(const std::vector<std::string>& paths, size_t current) {
    g_imageManager = new cImageManager;
    for (const std::string& p : paths) g_imageManager->entries.push_back(sImageEntry{0, CopyPath(p)});
    g_imageManager->firstLoaded = 0;
    g_imageManager->lastLoaded = paths.size() - 1;
    g_imageManager->current = current;
    g_documentKind = kDocImage;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
};

TEST_F(CommandsTest, SlideShowStartsStepsByItsIntervalAndStops) {
  ImageList({"/p/a.png", "/p/b.png"}, 0);
  cUiButton* panelPlay = Button(Container(g_imagePanel, 0x2002, RECT{0, 200, 320, 236}), 769);
  cUiButton* miniPlay = Button(Container(g_miniPanel, 0x200f, RECT{100, 5, 220, 125}), 769);
  timer_->period = 2000;
  timer_->callback = CountFire;
  g_fires = 0;

  Send(0x2002, 769, kUiEventClicked);
  EXPECT_TRUE(g_slideShowRunning);
  EXPECT_TRUE(g_slideTimerActive);
  EXPECT_EQ(panelPlay->skin, g_stopSkin);
  EXPECT_EQ(miniPlay->skin, g_stopSkin);
  EXPECT_TRUE(timer_->enabled);
  EXPECT_EQ(timer_->last, timeGetTime());
  PlatformAdvanceFakeTime(1999);
  UpdateEventReceivers();
  EXPECT_EQ(g_fires, 0);
  PlatformAdvanceFakeTime(1);
  UpdateEventReceivers();
  EXPECT_EQ(g_fires, 1);
  PlatformAdvanceFakeTime(2000);
  UpdateEventReceivers();
  EXPECT_EQ(g_fires, 2);

  Send(0x200f, 769, kUiEventClicked);  // the mini panel's button stops it as well
  EXPECT_FALSE(g_slideShowRunning);
  EXPECT_FALSE(g_slideTimerActive);
  EXPECT_EQ(panelPlay->skin, g_playSkin);
  EXPECT_EQ(miniPlay->skin, g_playSkin);
  EXPECT_FALSE(timer_->enabled);
  PlatformAdvanceFakeTime(6000);
  UpdateEventReceivers();
  EXPECT_EQ(g_fires, 2);

  // The two flags never drift apart, however often the show is toggled.
  for (int i = 0; i < 5; ++i) {
    Send(0x2002, 769, kUiEventClicked);
    EXPECT_EQ(g_slideShowRunning, g_slideTimerActive);
  }
  StopSlideShow();
  EXPECT_FALSE(g_slideShowRunning || g_slideTimerActive || timer_->enabled);
  EXPECT_EQ(panelPlay->skin, g_playSkin);
}

TEST_F(CommandsTest, OpeningAFileStopsARunningShowWhole) {
  // However the open dialog ends, the show does not stay looking as if it ran.
  ImageList({"/p/a.png", "/p/b.png"}, 0);
  cUiButton* play = Button(Container(g_imagePanel, 0x2002, RECT{0, 200, 320, 236}), 769);
  cUiButton* miniPlay = Button(Container(g_miniPanel, 0x200f, RECT{100, 5, 220, 125}), 769);
  Button(g_miniPanel, 795, RECT{30, 30, 60, 60});
  struct Case {
    int container, control;
  };
  // The dialogs are answered from the queue: cancelled, as an empty queue leaves them.
  PlatformUseDialogQueue(true);
  PlatformTakeDialogLog();
  for (const Case& c : {Case{0x2000, 1}, Case{0x200f, 795}}) {
    Send(0x2002, 769, kUiEventClicked);
    ASSERT_TRUE(g_slideShowRunning && timer_->enabled);
    Send(c.container, c.control, kUiEventClicked);
    const std::vector<PlatformDialogRecord> shown = PlatformTakeDialogLog();
    ASSERT_EQ(shown.size(), 1u) << c.container;
    EXPECT_EQ(shown[0].kind, PlatformDialogKind::kOpen);
    EXPECT_FALSE(g_slideShowRunning) << c.container;
    EXPECT_FALSE(g_slideTimerActive);
    EXPECT_FALSE(timer_->enabled);
    EXPECT_EQ(play->skin, g_playSkin);
    EXPECT_EQ(miniPlay->skin, g_playSkin);
    Send(0x2002, 769, kUiEventClicked);  // the next click starts it again
    EXPECT_TRUE(g_slideShowRunning && g_slideTimerActive && timer_->enabled);
    Send(0x2002, 769, kUiEventClicked);
  }
}

TEST_F(CommandsTest, ModelPanelPlaysTurnsAndTogglesTheAxesOfAnAnimatedModel) {
  tools::Md2Model md2;
  md2.texCoords = {{0, 0}, {64, 32}, {128, 128}};
  md2.triangles = {{0, 1, 2, 0, 1, 2}};
  for (int f = 0; f < 4; ++f) {
    tools::Md2Frame frame;
    frame.name = "run" + std::to_string(f + 1);
    frame.scale = {1, 1, 1};
    frame.translate = {float(f), 0, 0};
    for (int v = 0; v < 3; ++v) frame.vertices.push_back({uint8_t(v), uint8_t(2 * v), uint8_t(f), 0});
    md2.frames.push_back(frame);
  }
  tools::FixtureDir dir;
  cModelMD2 model;
  g_frameModel = &model;
  ASSERT_TRUE(LoadZelmoraModel(dir.Write("run.md2", tools::BuildMd2(md2)).c_str()));
  ASSERT_FALSE(model.animated);
  g_documentKind = kDocFrameModel;
  g_animationKind = kAnimMd2;

  cUiContainer* panel = Container(g_modelPanel, 0x200c, RECT{0, 200, 320, 236});
  cUiButton* play = Button(panel, 787);
  cUiButton* autoY = Button(panel, 779, RECT{0, 0, 24, 24}, true);
  cUiButton* autoZ = Button(panel, 792, RECT{0, 0, 24, 24}, true);
  cUiButton* autoX = Button(panel, 794, RECT{0, 0, 24, 24}, true);

  Send(0x200c, 787, kUiEventClicked);
  EXPECT_TRUE(model.animated);
  EXPECT_FLOAT_EQ(model.totalTime, 2.0f * 4 / 25);  // two seconds for 25 frames
  EXPECT_TRUE(g_slideShowRunning);
  EXPECT_EQ(play->skin, g_stopSkin);
  Send(0x200c, 787, kUiEventClicked);
  EXPECT_FALSE(g_slideShowRunning);
  EXPECT_EQ(play->skin, g_playSkin);

  // The toggles: each picks its axis, a second press turns it off, and the others are unchecked.
  struct Case {
    int button;
    int axis;
  };
  autoY->checked = true;
  for (const Case& c : {Case{779, 1}, Case{792, 2}, Case{794, 3}, Case{794, 0}, Case{779, 1}}) {
    Send(0x200c, c.button, kUiEventPressed);
    EXPECT_EQ(g_autoRotateAxis, c.axis) << c.button;
    if (c.button == 792) {
      EXPECT_FALSE(autoY->checked);
    }
  }
  autoZ->checked = autoX->checked = true;

  // A manual turn held for three frames: three steps of 45 degrees about Y, and the automatic turn is off.
  cModelViewCamera expected;
  expected.SetViewParams({0, 0, -10}, {0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    Send(0x200c, 778, kUiEventPressed);
    expected.RotateY(kPi / 4);
  }
  EXPECT_EQ(g_autoRotateAxis, 0);
  EXPECT_FALSE(autoY->checked || autoZ->checked || autoX->checked);
  for (float* q : {&camera_->trackball.currentQuaternion.x, &camera_->trackball.currentQuaternion.y,
                   &camera_->trackball.currentQuaternion.z, &camera_->trackball.currentQuaternion.w}) {
    const size_t i = size_t(q - &camera_->trackball.currentQuaternion.x);
    EXPECT_NEAR(*q, (&expected.trackball.currentQuaternion.x)[i], 1e-5f);
  }
  Send(0x200c, 791, kUiEventPressed);
  expected.RotateZ(kPi / 4);
  Send(0x200c, 793, kUiEventPressed);
  expected.RotateX(kPi / 4);
  EXPECT_NEAR(camera_->trackball.currentQuaternion.w, expected.trackball.currentQuaternion.w, 1e-5f);
  EXPECT_NEAR(camera_->trackball.currentQuaternion.x, expected.trackball.currentQuaternion.x, 1e-5f);

  // Zoom on the model: a tenth of the distance each way.
  Send(0x200c, 776, kUiEventClicked);
  EXPECT_NEAR(camera_->radius, 9.0f, 1e-4f);
  Send(0x200c, 777, kUiEventPressed);
  EXPECT_NEAR(camera_->radius, 9.9f, 1e-4f);
  EXPECT_TRUE(camera_->dirty);
  g_frameModel = nullptr;
}

TEST_F(CommandsTest, ZoomStepsStopAtTheirLimits) {
  ImageList({"/p/a.png"}, 0);
  g_imageRect = RECT{60, 20, 260, 170};  // 200 pixels wide
  g_imageWidth = 200;
  struct Case {
    float zoom;
    bool in;
    float zoomX, zoomY, percent;
  };
  const Case cases[] = {
      {1.0f, true, 1.2f, 1.2f, 120.0f},    // at 100 per cent the step is 0.2
      {0.9f, true, 1.0f, 1.0f, 100.0f},    // below it 0.1
      {4.9f, true, 5.0f, 5.0f, 500.0f},    // would pass 500: ends at exactly 500
      {5.0f, true, 5.0f, 5.0f, 500.0f},    // and the next click does nothing
      {1.0f, false, 0.8f, 0.8f, 80.0f},
      {0.1f, false, 0.0f, 0.0f, 0.0f},     // 10 per cent reaches 0
      {0.0f, false, 0.0f, 0.0f, 0.0f},     // and stays there
      {0.0f, true, 0.1f, 0.1f, 10.0f},     // zoomed in again from nothing
  };
  for (const Case& c : cases) {
    g_zoomX = g_zoomY = c.zoom;
    g_zoomPercent = 100.0f * c.zoom;
    Send(0x2002, c.in ? 776 : 777, kUiEventPressed);
    EXPECT_NEAR(g_zoomX, c.zoomX, 1e-5f) << c.zoom << (c.in ? " in" : " out");
    EXPECT_NEAR(g_zoomY, c.zoomY, 1e-5f) << c.zoom;
    EXPECT_NEAR(g_zoomPercent, c.percent, 1e-3f) << c.zoom;
  }
  // The vertical factor keeps its distance from the horizontal one at the top limit.
  g_zoomX = 4.9f;
  g_zoomY = 4.4f;
  g_zoomPercent = 490.0f;
  Send(0x2002, 776, kUiEventClicked);
  EXPECT_NEAR(g_zoomX, 5.0f, 1e-5f);
  EXPECT_NEAR(g_zoomY, 4.5f, 1e-5f);

  // In the 3D view the camera moves instead, by 15 per cent.
  g_viewMode = kView3D;
  g_zoomX = 1.0f;
  Send(0x2002, 776, kUiEventPressed);
  EXPECT_NEAR(camera_->radius, 8.5f, 1e-4f);
  EXPECT_EQ(g_zoomX, 1.0f);
}

TEST_F(CommandsTest, RotationStepsOfFortyFiveDegrees) {
  ImageList({"/p/a.png"}, 0);
  std::vector<int> seen;
  for (int i = 0; i < 8; ++i) {
    Send(0x2002, 778, kUiEventClicked);
    seen.push_back(g_imageRotation);
  }
  EXPECT_EQ(seen, (std::vector<int>{45, 90, 135, 180, 225, 270, 315, 0}));
  Send(0x2002, 779, kUiEventClicked);
  EXPECT_EQ(g_imageRotation, -45);
  EXPECT_NEAR(g_imageAngle, -kPi / 4, 1e-6f);
  for (int i = 0; i < 7; ++i) Send(0x2002, 779, kUiEventClicked);
  EXPECT_EQ(g_imageRotation, 0);

  // The image in the 3D view turns the camera about its view axis instead.
  g_viewMode = kView3D;
  cModelViewCamera expected;
  expected.SetViewParams({0, 0, -10}, {0, 0, 0});
  expected.RotateZ(-kPi / 4);
  Send(0x2002, 778, kUiEventClicked);
  EXPECT_EQ(g_imageRotation, 0);
  EXPECT_NEAR(camera_->trackball.currentQuaternion.z, expected.trackball.currentQuaternion.z, 1e-6f);
}

TEST_F(CommandsTest, FavouriteImagesFileGetsOneLinePerClickAndTheNoticeSitsAboveTheButton) {
  ImageList({"/pictures/holiday.beach.png"}, 0);
  cUiContainer* panel = Container(g_imagePanel, 0x2002, RECT{50, 200, 290, 236});
  Button(panel, 784, RECT{100, 4, 124, 28});
  cUiWindow notice;
  g_noticeWindow = &notice;
  notice.SetVisible(false);

  Send(0x2002, 784, kUiEventClicked);
  Send(0x2002, 784, kUiEventClicked);  // nothing tests for an entry already there
  EXPECT_EQ(Lines(program_.Read("favorite.dat")),
            (std::vector<std::string>{"holiday.beach\t/pictures/holiday.beach.png",
                                      "holiday.beach\t/pictures/holiday.beach.png"}));
  int tw = 0, th = 0;
  ASSERT_TRUE(g_font12->MeasureText("成功添加", int(std::strlen("成功添加")), tw, th));
  const int w = tw + 16, h = th + 10;
  EXPECT_EQ(notice.rect.left, 150 + (12 - w / 2));
  EXPECT_EQ(notice.rect.right - notice.rect.left, w);
  EXPECT_EQ(notice.rect.bottom, 204);
  EXPECT_EQ(notice.rect.bottom - notice.rect.top, h);
  EXPECT_STREQ(notice.GetText(), "成功添加");
  EXPECT_TRUE(notice.IsVisible());
  EXPECT_TRUE(g_noticeFading);
  EXPECT_EQ(g_noticeFadeDuration, 3000);
  EXPECT_EQ(g_noticeFadeStart, PlatformClock());

  // A name without an extension is written whole; without the notice window the line is still written.
  g_imageManager->entries[0].path[0] = '\0';
  delete[] g_imageManager->entries[0].path;
  g_imageManager->entries[0].path = CopyPath("/pictures/README");
  g_noticeWindow = nullptr;
  Send(0x2002, 784, kUiEventClicked);
  EXPECT_EQ(Lines(program_.Read("favorite.dat")).back(), "README\t/pictures/README");
}

TEST_F(CommandsTest, SidePanelsSlideInAndOutAndIgnoreAToggleWhileSliding) {
  ImageList({"/p/a.png"}, 0);
  cUiContainer* strip = Container(g_stripContainer, 0x2001, RECT{260, 35, 320, 200});
  cUiContainer* files = Container(g_fileListContainer, 0x2003, RECT{0, 35, 125, 200});
  strip->visible = files->visible = false;

  Send(0x2002, 786, kUiEventClicked);
  EXPECT_TRUE(g_stripShown);
  EXPECT_TRUE(strip->sliding && strip->visible && !strip->slideOut);
  EXPECT_EQ(strip->slideStart.x, kWidth);  // from beyond the client's right edge
  EXPECT_EQ(strip->slideEnd.x, 260);
  EXPECT_EQ(strip->slideDuration, 300u);
  PlatformAdvanceFakeTime(150);
  Send(0x2002, 786, kUiEventClicked);  // within the 300 ms: ignored
  EXPECT_TRUE(g_stripShown);
  PlatformAdvanceFakeTime(150);
  strip->UpdateSlide();
  EXPECT_FALSE(strip->sliding);
  EXPECT_EQ(strip->rect.left, 260);
  Send(0x2002, 786, kUiEventClicked);
  EXPECT_FALSE(g_stripShown);
  EXPECT_TRUE(strip->slideOut);
  EXPECT_EQ(strip->slideEnd.x, kWidth);
  PlatformAdvanceFakeTime(300);
  strip->UpdateSlide();
  EXPECT_FALSE(strip->visible);

  Send(0x2002, 785, kUiEventClicked);
  EXPECT_TRUE(g_fileListShown);
  EXPECT_EQ(files->slideStart.x, 0);  // its right edge comes in from the client's left edge
  EXPECT_EQ(files->slideEnd.x, 125);
  PlatformAdvanceFakeTime(100);
  files->UpdateSlide();
  EXPECT_EQ(files->rect.right, 125 * 100 / 300);
}

TEST_F(CommandsTest, PreviousAndNextAtTheEndsOnlyDisableTheirButton) {
  ImageList({"/p/a.png", "/p/b.png"}, 0);
  cUiContainer* panel = Container(g_imagePanel, 0x2002, RECT{0, 200, 320, 236});
  cUiButton* previous = Button(panel, 770);
  cUiButton* next = Button(panel, 771);
  cUiButton* miniPrevious = Button(Container(g_miniPanel, 0x200f, RECT{100, 5, 220, 125}), 770);
  Send(0x2002, 770, kUiEventClicked);
  EXPECT_FALSE(previous->IsEnabled());
  EXPECT_FALSE(miniPrevious->IsEnabled());
  EXPECT_TRUE(next->IsEnabled());
  EXPECT_EQ(g_imageManager->current, 0u);
  g_imageManager->current = 1;
  Send(0x200f, 771, kUiEventClicked);
  EXPECT_FALSE(next->IsEnabled());
  EXPECT_EQ(g_imageManager->current, 1u);
}

TEST_F(CommandsTest, StripAtTheStartOfTheListShowsOnlyTheImagesThere) {
  // Five cells and two images, the first current: a step back cannot be taken, and the strip shows the first
  // image in the middle cell, the second below it, and nothing in the other three cells.
  ImageList({"/p/a.png", "/p/b.png"}, 0);
  g_imageManager->windowSize = 5;
  cUiContainer* strip = Container(g_stripContainer, 0x2001, RECT{260, 35, 320, 235});
  std::vector<cUiWindow*> backs;
  std::vector<cUiButton*> cells;
  for (int k = 0; k < 5; ++k) {
    auto* back = new cUiWindow;
    back->id = kStripCellBackId + k;
    ASSERT_TRUE(strip->AddChild(back));
    backs.push_back(back);
    cells.push_back(Button(strip, kStripCellButtonId + k, RECT{0, LONG(40 * k), 60, LONG(40 * k + 36)}));
    cells.back()->overlay = 4000 + k;
  }
  cUiListBox* files = CreateUiListBox(kFileListId);
  ASSERT_TRUE(Container(g_fileListContainer, 0x2003, RECT{0, 35, 125, 200})->AddChild(files));
  ASSERT_TRUE(files->AddItem("a.png", 0));
  ASSERT_TRUE(files->AddItem("b.png", 1));
  files->SetSelection(0);

  ScrollThumbnailStrip(kStripCellButtonId + 1, kStripCellButtonId + 2);
  EXPECT_EQ(g_imageManager->current, 0u);
  EXPECT_EQ(files->selectedIndex, 0) << "the list keeps the image that is still current";
  const bool shown[5] = {false, false, true, true, false};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(backs[size_t(k)]->IsVisible(), shown[k]) << k;
    EXPECT_EQ(cells[size_t(k)]->IsVisible(), shown[k]) << k;
  }
  // The images have no thumbnails yet: the cells that show them hold none either.
  EXPECT_EQ(cells[2]->overlay, 0);
  EXPECT_EQ(cells[3]->overlay, 0);
  // The middle cell asked for itself: nothing at all happens.
  cells[0]->SetVisible(true);
  ScrollThumbnailStrip(kStripCellButtonId + 2, kStripCellButtonId + 2);
  EXPECT_TRUE(cells[0]->IsVisible());
}

TEST_F(CommandsTest, ModelFavouriteTakesTheOpenDocumentsPath) {
  sEntryList favourites;
  g_modelFavourites = &favourites;
  cUiListBox* list = CreateUiListBox(1793);
  ASSERT_TRUE(Container(g_modelListContainer, 0x200d, RECT{0, 35, 125, 200})->AddChild(list));
  g_documentKind = kDocFrameModel;
  g_modelFavouritesChanged = false;
  std::strcpy(g_documentPath, "/models/robot.md2");
  SetWindowTextA(window_, "Zelmora - /models/other.md2");  // a stale title is not read
  Send(0x200c, 788, kUiEventClicked);
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0].name, "robot.md2");
  EXPECT_EQ(favourites[0].path, "/models/robot.md2");
  ASSERT_EQ(list->Count(), 1);
  EXPECT_STREQ(list->GetItemText(0), "robot.md2");
  EXPECT_TRUE(g_modelFavouritesChanged);

  g_documentPath[0] = '\0';  // no document: nothing is added
  Send(0x200c, 788, kUiEventClicked);
  EXPECT_EQ(favourites.size(), 1u);

  // The list button shows and hides the model list at once.
  Send(0x200c, 789, kUiEventClicked);
  EXPECT_TRUE(g_modelListShown && g_modelListContainer->visible);
  Send(0x200c, 789, kUiEventClicked);
  EXPECT_FALSE(g_modelListShown || g_modelListContainer->visible);
  g_modelFavourites = nullptr;
  g_modelFavouritesChanged = false;
}

TEST_F(CommandsTest, WallpaperDialogLeavesDownwardOnceHoweverOftenClosed) {
  ImageList({"/p/a.png"}, 0);
  g_toolDialog = 1;
  cUiContainer* dialog = Container(g_toolDialogContainer, 0x2008, RECT{100, 50, 200, 150});
  Send(0x2008, 519, kUiEventClicked);
  Send(0x2008, 519, kUiEventClicked);
  EXPECT_TRUE(dialog->sliding && dialog->slideOut);
  EXPECT_EQ(dialog->slideStart.x, 100);
  EXPECT_EQ(dialog->slideStart.y, 50);
  EXPECT_EQ(dialog->slideEnd.x, kWidth);
  EXPECT_EQ(dialog->slideEnd.y, kHeight + 50);
  EXPECT_EQ(dialog->slideDuration, 800u);
  EXPECT_EQ(g_closingDialogs, (std::vector<cUiContainer*>{dialog}));
}

TEST_F(CommandsTest, ToolsButtonOpensItsMenuCentredUnderItAndClosesIt) {
  cUiContainer* bar = Container(g_menuContainer, 0x2000, RECT{200, 5, 300, 35});
  Button(bar, 3, RECT{40, 0, 70, 24});
  cUiMenu* tools = CreateUiMenu(1280);
  ASSERT_TRUE(tools->Create(g_graphics, g_font12, nullptr, nullptr, nullptr, true, false));
  ASSERT_TRUE(tools->AppendItem(1282, "复位", false));
  ASSERT_TRUE(bar->AddChild(tools));
  tools->SetVisible(false);
  Send(0x2000, 3, kUiEventClicked);
  EXPECT_TRUE(tools->IsVisible());
  EXPECT_EQ(tools->positionX, 40 - (tools->Width() - 30) / 2);
  EXPECT_EQ(tools->positionY, 24);
  Send(0x2000, 3, kUiEventClicked);
  EXPECT_FALSE(tools->IsVisible());
}

TEST_F(CommandsTest, WithoutADocumentOrItsWidgetsEveryActionIsHarmless) {
  // Every viewer action, model and mini panel click and held button, with nothing open and no panels.
  g_zoomX = g_zoomY = 1.0f;
  g_zoomPercent = 100.0f;
  const int imageClicks[] = {769, 770, 771, 772, 776, 777, 778, 779, 780, 781, 782, 784, 785, 786, 787, 0};
  for (int control : imageClicks) Send(0x2002, control, kUiEventClicked);
  for (int control : {772, 773, 774, 775, 776, 777}) Send(0x2002, control, kUiEventPressed);
  for (int control : {776, 777, 787, 788, 789, 791}) Send(0x200c, control, kUiEventClicked);
  for (int control : {772, 773, 774, 775, 778, 779, 791, 792, 793, 794}) Send(0x200c, control, kUiEventPressed);
  for (int control : {769, 770, 771, 797}) Send(0x200f, control, kUiEventClicked);
  for (int control : {65537, 65539}) Send(0x2001, control, kUiEventClicked);
  for (int dialog = 0; dialog <= 4; ++dialog) {
    g_toolDialog = dialog;
    Send(0x2008, 519, kUiEventClicked);
  }
  g_toolDialog = 0;
  Send(0x2000, 3, kUiEventClicked);
  EXPECT_FALSE(g_slideShowRunning || g_slideTimerActive || timer_->enabled);
  EXPECT_EQ(g_zoomX, 1.0f);
  EXPECT_EQ(g_zoomPercent, 100.0f);
  EXPECT_EQ(g_imageRotation, 0);
  EXPECT_EQ(program_.Read("favorite.dat"), "<missing>");
  EXPECT_FALSE(g_stripShown || g_fileListShown);
  EXPECT_TRUE(g_closingDialogs.empty());

  // A slide show asked for while an image is open, with the slide button missing from the panels, still runs.
  ImageList({"/p/a.png"}, 0);
  Container(g_imagePanel, 0x2002, RECT{0, 200, 320, 236});
  Send(0x2002, 769, kUiEventClicked);
  EXPECT_TRUE(g_slideShowRunning && timer_->enabled);
  Send(0x2002, 769, kUiEventClicked);
  EXPECT_FALSE(g_slideShowRunning || timer_->enabled);
}

}  // namespace
