// The device, texture manager, message queue, font and clock that the event and command handlers work with, in a
// window of their own, with a program folder for the data files and panels built from plain buttons.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/tests/app_files.h"
#include "engine/tests/graphics_fixture.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/texture_manager.h"
#include "engine/timer_task.h"
#include "platform/win32.h"
#include "platform/win32/queue.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/tests/ui_fixture.h"

class HandlerTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ui_test::OpenWidgetWindow(kClassName, "handlers", kWidth, kHeight, &window_,
                                                      ui_test::RouteToWidgets, 0));
    graphics_ = g_graphics;
    manager_ = g_textureManager;
    queue_ = new cMessageQueue;
    g_messageQueue = queue_;
    font_ = new cFont;
    ASSERT_TRUE(font_->Create("宋体", 12, false));
    g_font12 = font_;
    camera_ = new cModelViewCamera;
    camera_->SetViewParams({0, 0, -10}, {0, 0, 0});
    g_viewerCamera = camera_;
    timer_ = new cTimerTask;
    g_slideShowTimer = timer_;
    const std::string skins = program_.Path("gui/");
    std::strncpy(g_skinFolder, skins.c_str(), sizeof g_skinFolder - 1);
    g_skinFolderLength = int(std::strlen(g_skinFolder));
    SizeHandlerTables();
    FillTables();
  }

  // The entries start-up gives the viewer's containers and the image panel's buttons.
  static void FillTables() {
    CommandTable[0] = OnMainMenuClick;
    CommandTable[1] = OnThumbnailClick;
    CommandTable[2] = DispatchViewerAction;
    CommandTable[8] = OnToolDialogClick;
    CommandTable[12] = OnModelPanelClick;
    CommandTable[15] = OnMiniPanelClick;
    const CommandHandler actions[kViewerActionCount] = {
        ToggleSlideShow, ShowPreviousImage,  ShowNextImage,       nullptr,          nullptr,
        nullptr,         nullptr,            ZoomIn,              ZoomOut,          RotateImageClockwise,
        RotateImageAnticlockwise, RecycleCurrentImage, CopyCurrentImage, MoveCurrentImage, nullptr,
        AddImageToFavourites, ToggleFileList, ToggleThumbnailStrip};
    for (int i = 0; i < kViewerActionCount; ++i) ViewerActionTable[size_t(i)] = actions[i];
  }

  void TearDown() override {
    RemoveEventReceiver(timer_);
    for (cUiContainer** slot : slots_) *slot = nullptr;
    for (cUiContainer* c : containers_) delete c;
    containers_.clear();
    g_activeWidgets.clear();
    g_slideShowTimer = nullptr;
    delete timer_;
    g_viewerCamera = nullptr;
    delete camera_;
    g_font12 = nullptr;
    delete font_;
    g_messageQueue = nullptr;
    delete queue_;
    manager_ = nullptr;
    graphics_ = nullptr;
    ui_test::CloseWidgetWindow(kClassName, &window_);
    g_documentKind = kDocNone;
    g_animationKind = kAnimNone;
    g_slideShowRunning = g_slideTimerActive = false;
    g_autoRotateAxis = 0;
    g_viewMode = 0;
    g_modeFunction = nullptr;
  }

  // The window's whole client area as the viewer's, with the slide-show button's play and stop skins when asked.
  static void UseWholeClient(bool slideShowSkins) {
    g_clientRect = RECT{0, 0, kWidth, kHeight};
    g_clientWidth = kWidth;
    g_clientHeight = kHeight;
    if (slideShowSkins) {
      g_playSkin = 5001;
      g_stopSkin = 5002;
    }
  }

  // A registered, visible container at the rectangle, held in the global slot until the test ends.
  cUiContainer* Container(cUiContainer*& slot, int id, const RECT& place) {
    auto* container = new cUiContainer;
    containers_.push_back(container);
    slots_.push_back(&slot);
    container->Register(id, 1);
    container->SetRect(&place);
    container->visible = true;
    slot = container;
    return container;
  }
  // A button of that id at the rectangle, added to the container.
  cUiButton* Button(cUiContainer* container, int id, const RECT& rect = RECT{0, 0, 24, 24}, bool toggle = false) {
    cUiButton* button = CreateUiButton(id);
    EXPECT_TRUE(button->Create(g_graphics, nullptr, &rect, nullptr, nullptr, false, false));
    button->toggle = toggle;
    EXPECT_TRUE(container->AddChild(button));
    return button;
  }
  // A left click at the client point, through the window's messages to the widgets; then one pass of the pump.
  void ClickAt(int x, int y) {
    ui_test::Pump({ui_test::MouseButton(true, SDL_BUTTON_LEFT, 1, x, y),
                   ui_test::MouseButton(false, SDL_BUTTON_LEFT, 1, x, y)});
  }
  // The events queued and not yet pumped; they stay queued.
  std::vector<sEvent> Queued() {
    std::vector<sEvent> events;
    g_messageQueue->ResetReadPosition();
    sEvent e{};
    while (g_messageQueue->Pop(e)) events.push_back(e);
    for (const sEvent& event : events) g_messageQueue->Post(event);
    return events;
  }
  // Posts the event and runs one pass of the pump.
  void Send(int container, int control, int kind, int param1 = 0, int param2 = 0) {
    ASSERT_TRUE(g_messageQueue->Post(sEvent{container, control, kind, param1, param2, timeGetTime()}));
    PumpEvents();
  }

  cGraphics* graphics_ = nullptr;
  cTextureManager* manager_ = nullptr;
  cMessageQueue* queue_ = nullptr;
  cFont* font_ = nullptr;
  cModelViewCamera* camera_ = nullptr;
  cTimerTask* timer_ = nullptr;
  HWND window_ = nullptr;
  ProgramFolder program_;
  std::vector<cUiContainer*> containers_;
  std::vector<cUiContainer**> slots_;

 private:
  static constexpr char kClassName[] = "ZelmoraHandlerTest";
};
