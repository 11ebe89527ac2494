// The event pump: each kind reaches its handler, clicks reach the posting container's command and the image
// panel's clicks its viewer action, events posted while pumping, and the file list's focus colour.
#include "app/event_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/file_operations.h"
#include "app/image_cube.h"
#include "app/list_selection.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/confirm_box.h"
#include "browser/image_search.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "engine/message_queue.h"
#include "ui/container.h"
#include "ui/menu.h"
#include "ui/slider.h"

namespace {

// The handlers put into the tables are lambdas that capture nothing, so what they receive is kept
// here, outside the fixture, and cleared before each test.
std::vector<std::string> g_calls;

// Ids are written in decimal: container 0x2000 with control 1 gives "menubar 8192/1", and 0x2013
// shows as 8211.
void Record(const char* handler, const sEvent* event) {
  g_calls.push_back(std::string(handler) + " " + std::to_string(event->id) + "/" + std::to_string(event->control));
}

// The last two fields stay zero; a test that needs param2 sets it on the returned event.
sEvent Event(int id, int control, int code, int param1 = 0) { return sEvent{id, control, code, param1, 0, 0}; }

// Each test pumps its own queue, reached through the global pointer. The queue dies with the
// fixture, so TearDown takes the pointer away first.
class EventPumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_messageQueue = &queue_;
    // The first test relies on every command entry being null after this call. TearDown repeats it
    // so that a test's handlers are not left for the next one.
    SizeHandlerTables();
  }
  void TearDown() override {
    g_messageQueue = nullptr;
    SizeHandlerTables();
  }
  // A refused post fails the test, but the assertion only leaves this helper: the test body runs
  // on.
  void Post(const sEvent& event) { ASSERT_TRUE(queue_.Post(event)); }
  cMessageQueue queue_;
};

TEST_F(EventPumpTest, TablesHaveTheirSizesAndStartEmpty) {
  // One entry per id: containers 0x2000 to 0x2013 make 20, image panel controls 769 to 786 make
  // 18, and effects 1 to 17 make 17.
  EXPECT_EQ(CommandTable.size(), 20u);
  EXPECT_EQ(ViewerActionTable.size(), 18u);
  EXPECT_EQ(TransitionTable.size(), 17u);
  for (auto entry : CommandTable) EXPECT_EQ(entry, nullptr);
}

TEST_F(EventPumpTest, EachKindReachesItsHandler) {
  // Clicks are recorded through the tables; the other kinds are seen by what their handlers do.
  for (int i = 0; i < kCommandCount; ++i) {
    // Entry 2 belongs to container 0x2002, the image panel, whose clicks go on to the second table
    // by control id.
    if (i == 2) continue;
    CommandTable[size_t(i)] = [](sEvent* e) { Record("click", e); };
  }
  // The first and last entries get names of their own (0x2013 - 0x2000 = 19). The others log
  // "click", so an event sent to a wrong entry shows up in the list.
  CommandTable[0] = [](sEvent* e) { Record("menubar", e); };
  CommandTable[19] = [](sEvent* e) { Record("cubebar", e); };
  CommandTable[2] = DispatchViewerAction;
  // The index is the control id less 769: 769 gives 0 and 786 gives 17.
  ViewerActionTable[0] = [](sEvent* e) { Record("slideshow", e); };
  ViewerActionTable[17] = [](sEvent* e) { Record("strip", e); };

  cUiContainer bar, config, modelPanel;
  cUiMenu* modelMenu = CreateUiMenu(288);
  ASSERT_TRUE(bar.AddChild(modelMenu));
  bar.rect = RECT{10, 20, 110, 60};
  cUiSlider* red = CreateUiSlider(1042);
  red->maximum = 255;
  red->SetValue(0x12);
  ASSERT_TRUE(config.AddChild(red));
  auto* sample = new cUiWindow;
  sample->id = 1045;
  ASSERT_TRUE(config.AddChild(sample));
  // These globals now point at locals of this test, so they must be null again before it returns.
  g_browserBar = &bar;
  g_configContainer = &config;
  g_modelPanel = &modelPanel;
  // Both start at the opposite of the expected result, so the checks below cannot pass unless the
  // handlers ran.
  g_autoRotateAxis = 0;
  g_keepHistory = true;

  Post(Event(0x200c, 779, kUiEventPressed));  // the automatic turn about Y starts
  Post(Event(0x2000, 1, kUiEventClicked));
  Post(Event(0x2013, 519, kUiEventClicked));
  Post(Event(0x2002, 769, kUiEventClicked));
  Post(Event(0x2002, 786, kUiEventClicked));
  // The three clicks from here must be dropped by the dispatcher: 787 gives index 18, one past the
  // end, 0 gives -769, and 772 gives entry 3, which is still null.
  Post(Event(0x2002, 787, kUiEventClicked));  // past the viewer actions
  Post(Event(0x2002, 0, kUiEventClicked));    // a key whose button is disabled
  Post(Event(0x2002, 772, kUiEventClicked));  // an empty slot
  // Just outside the command table on either side: 0x2014 would be entry 20 and 0x1FFF entry -1.
  Post(Event(0x2014, 1, kUiEventClicked));    // no such container
  Post(Event(0x1FFF, 1, kUiEventClicked));
  Post(Event(0x2005, 65537, kUiEventDoubleClick));
  sEvent right = Event(0x2009, 269, kUiEventRightButton);
  // The low 16 bits hold x and the high 16 bits y.
  right.param2 = (70 << 16) | 50;  // the favourite-model menu opens at (50, 70)
  Post(right);
  Post(Event(0x2003, 0x700, kUiEventListKey, 13));
  Post(Event(0x2004, 1042, kUiEventValueChanged));  // the configuration's sample takes the sliders' colour
  Post(Event(0x2000, 1290, kUiEventSelected, 2));     // history off
  // Container 0x2000 has a click handler, so the log would show this event if an unknown kind were
  // taken for a click.
  Post(Event(0x2000, 1, 0x4000));                     // an unknown kind
  PumpEvents();
  // Only the four valid clicks are logged, in the order they were posted; the presses, keys and
  // other kinds never pass through the click tables.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"menubar 8192/1", "cubebar 8211/519", "slideshow 8194/769",
                                               "strip 8194/786"}));
  EXPECT_EQ(g_autoRotateAxis, 1);
  EXPECT_TRUE(modelMenu->IsVisible());
  // The menu's position is relative to its container: 50 - 10 = 40 across and 70 - 20 = 50 down.
  EXPECT_EQ(modelMenu->positionX, 40);
  EXPECT_EQ(modelMenu->positionY, 50);
  // Only the red slider exists here. Its 0x12 lands in the red byte, green and blue come out as 0,
  // and alpha is full.
  EXPECT_EQ(sample->color1, 0xFF120000u);
  EXPECT_FALSE(g_keepHistory);
  sEvent left;
  EXPECT_FALSE(queue_.Pop(left));  // the queue is empty after the pass

  g_browserBar = nullptr;
  g_configContainer = nullptr;
  g_modelPanel = nullptr;
  g_autoRotateAxis = 0;
  g_keepHistory = false;
}

TEST_F(EventPumpTest, TheTablesTheViewerFillsHoldEachContainersButtonsAndEffectsHandler) {
  FillHandlerTables();
  // Each container's clicks, by its message id.
  const struct {
    int container;
    CommandHandler handler;
  } commands[] = {
      {0x2000, OnMainMenuClick},      {0x2001, OnThumbnailClick},          {0x2002, DispatchViewerAction},
      {0x2003, OnImageListSelect},    {0x2004, OnSystemConfigClick},       {0x2005, OnAlbumPageClick},
      {0x2006, OnFavouritePageClick}, {0x2007, OnRecentPageClick},         {0x2008, OnToolDialogClick},
      {0x2009, OnBrowserFrameClick},  {0x200a, OnAlbumDialogClick},        {0x200b, OnItemDialogClick},
      {0x200c, OnModelPanelClick},    {0x200d, OnModelListSelect},         {0x200e, OnColourEditorClick},
      {0x200f, OnMiniPanelClick},     {0x2010, OnConfirmClearClick},       {0x2011, OnConfirmClearModelsClick},
      {0x2012, OnImageSearchDialogClick}, {0x2013, OnCubeCloseClick},
  };
  // Checked before the loop, so no row can index past the table and no entry can go without a row.
  ASSERT_EQ(CommandTable.size(), std::size(commands));
  for (const auto& c : commands)
    EXPECT_EQ(CommandTable[size_t(c.container - 0x2000)], c.handler) << std::hex << c.container;
  // Each image panel button's click, by its control id; the move buttons post presses only.
  const struct {
    int control;
    CommandHandler handler;
  } actions[] = {
      {769, ToggleSlideShow},      {770, ShowPreviousImage},       {771, ShowNextImage},     {772, nullptr},
      {773, nullptr},              {774, nullptr},                 {775, nullptr},           {776, ZoomIn},
      {777, ZoomOut},              {778, RotateImageClockwise},    {779, RotateImageAnticlockwise},
      {780, RecycleCurrentImage},  {781, CopyCurrentImage},        {782, MoveCurrentImage},
      {784, AddImageToFavourites}, {785, ToggleFileList},          {786, ToggleThumbnailStrip},
  };
  // The extra one is 783, left out of the rows because its entry is a wrapper with no named
  // function to compare with.
  ASSERT_EQ(ViewerActionTable.size(), std::size(actions) + 1);
  for (const auto& a : actions) EXPECT_EQ(ViewerActionTable[size_t(a.control - 769)], a.handler) << a.control;
  // The wallpaper button's entry wraps its builder: a click through the pump closes an open wallpaper dialog.
  cUiContainer wallpaper;
  const RECT place{10, 10, 110, 60};
  wallpaper.SetRect(&place);
  wallpaper.visible = true;
  // Dialog number 1 together with a container counts as the wallpaper dialog being open, so the
  // builder slides it out instead of making a new one.
  g_toolDialog = 1;
  g_toolDialogContainer = &wallpaper;
  Post(Event(0x2002, 783, kUiEventClicked));
  PumpEvents();
  EXPECT_TRUE(wallpaper.sliding);
  EXPECT_TRUE(wallpaper.slideOut);
  EXPECT_NE(std::find(g_closingDialogs.begin(), g_closingDialogs.end(), &wallpaper), g_closingDialogs.end());
  // The closing list holds a pointer to a local, which has to go before the container does.
  std::erase(g_closingDialogs, &wallpaper);
  g_toolDialogContainer = nullptr;
  g_toolDialog = 0;
  // Each image transition, by its effect number.
  const TransitionStep effects[] = {
      TransitionFade,           TransitionWipeDown,         TransitionWipeUp,          TransitionWipeRight,
      TransitionWipeLeft,       TransitionSplitVertical,    TransitionSplitHorizontal, TransitionCombHorizontal,
      TransitionCombVertical,   TransitionStripsHorizontal, TransitionStripsVertical,  TransitionIris,
      TransitionDissolve,       TransitionBlindsHorizontal, TransitionBlindsVertical,  TransitionSpin,
      TransitionFlip3D,
  };
  ASSERT_EQ(TransitionTable.size(), std::size(effects));
  // Effects are numbered from 1, table entries from 0: effect 17, the 3D flip, is entry 16.
  for (size_t i = 0; i < std::size(effects); ++i) EXPECT_EQ(TransitionTable[i], effects[i]) << "effect " << i + 1;
}

TEST_F(EventPumpTest, EventsPostedWhilePumping) {
  // Posted while an earlier event is handled: the same pass reaches it. Posted while the last one is handled:
  // it waits for the next pass.
  CommandTable[0] = [](sEvent* e) {
    Record("menubar", e);
    if (e->control == 1) g_messageQueue->Post(Event(0x2000, 2, kUiEventClicked));
    if (e->control == 2) g_messageQueue->Post(Event(0x2000, 4, kUiEventClicked));
  };
  // The queue goes 1, 3; handling 1 appends 2, giving 3, 2. When 2 is handled nothing is left
  // behind it, so the 4 it posts stays for the second pump.
  Post(Event(0x2000, 1, kUiEventClicked));
  Post(Event(0x2000, 3, kUiEventClicked));
  PumpEvents();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"menubar 8192/1", "menubar 8192/3", "menubar 8192/2"}));
  g_calls.clear();
  PumpEvents();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"menubar 8192/4"}));
}

TEST_F(EventPumpTest, OnlyTheFileListShowsItsFocus) {
  cUiContainer files, models;
  auto* fileList = new cUiWindow;
  // A plain window marked as a list box is enough, since the pump goes by the type field; the end
  // of the test relies on this too.
  fileList->type = kUiTypeListBox;
  fileList->id = 0x700;
  fileList->SetColor(0x80E0E0E0, true);
  ASSERT_TRUE(files.AddChild(fileList));
  auto* modelList = new cUiWindow;
  modelList->type = kUiTypeListBox;
  modelList->id = 0x701;
  modelList->SetColor(0x80E0E0E0, true);
  ASSERT_TRUE(models.AddChild(modelList));
  g_fileListContainer = &files;
  g_modelListContainer = &models;

  Post(Event(0x2003, 0x700, kUiEventFocusIn));
  // Same kind of event and same starting colour as the file list, so only the container can make
  // the difference.
  Post(Event(0x200d, 0x701, kUiEventFocusIn));
  PumpEvents();
  EXPECT_EQ(fileList->color1, 0xE0909090u);
  EXPECT_EQ(modelList->color1, 0x80E0E0E0u);
  Post(Event(0x2003, 0x700, kUiEventFocusOut));
  PumpEvents();
  EXPECT_EQ(fileList->color1, 0x80E0E0E0u);

  // The colour is back at its unfocused value by now, so a focus change that ignored the type
  // would show.
  fileList->type = kUiTypeWindow;  // not a list box: left alone
  Post(Event(0x2003, 0x700, kUiEventFocusIn));
  PumpEvents();
  EXPECT_EQ(fileList->color1, 0x80E0E0E0u);
  EXPECT_TRUE(g_calls.empty());
  g_fileListContainer = nullptr;
  g_modelListContainer = nullptr;
}

}  // namespace
