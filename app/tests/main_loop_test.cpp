// The main loop's passes: messages before frames, the idle pass of an inactive window, the frame pass's order,
// deferred calls appended while they run, the loop's end and the exit code.
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/screen_globals.h"
#include "app/tests/app_files.h"
#include "engine/event_receiver.h"
#include "engine/message_queue.h"
#include "platform/win32.h"
#include "ui/widget_types.h"
#include "tools/plain_window.h"

namespace {

// The fakes below all write to this one log, so its order is the order in which a pass ran its
// steps.
std::vector<std::string> g_log;
// What the mode function answers; false asks the loop to end.
bool g_modeResult = true;

bool LoggingMode(bool draw) {
  g_log.push_back(draw ? "frame" : "capture");
  return g_modeResult;
}

class cLoggingReceiver : public cEventReceiver {
 public:
  void OnFrame() override { g_log.push_back("receivers"); }
};

void LogClick(sEvent*) { g_log.push_back("pump"); }
void DeferredSecond() { g_log.push_back("deferred 2"); }
void DeferredFirst() {
  g_log.push_back("deferred 1");
  g_deferredCalls.push_back(DeferredSecond);  // appended while the calls run: runs in this pass too
}

// A key press and release, as SDL delivers them: two window messages.
void InjectKeyStroke() {
  // Both events are queued in one go, so a single call costs the loop two passes, one for each
  // message.
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = SDLK_F5;
  e.key.keysym.scancode = SDL_SCANCODE_F5;
  PlatformInjectSdlEvent(e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  PlatformInjectSdlEvent(e);
}

// Runs the loop on a fake clock starting at 50000, so sleeping moves the time by an exact amount
// that can be compared. The globals the loop reads are reset both before and after each test, and
// the message queue is emptied at both ends so that no input leaks across.
class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformUseFakeTime(true, 50000);
    PlatformResetMessageQueue();
    g_log.clear();
    g_modeResult = true;
    g_modeFunction = LoggingMode;
    g_windowInactive = g_documentLoading = false;
    window_ = tools::MakePlainWindow("ZelmoraMainLoopTest", 64, 48);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    g_modeFunction = nullptr;
    g_deferredCalls.clear();
    g_windowInactive = g_documentLoading = false;
    // The window is null when SetUp stopped at its assertion, and TearDown still runs then.
    if (window_) DestroyWindow(window_);
    PlatformResetMessageQueue();
    PlatformUseFakeTime(false);
  }
  ProgramFolder folder_;
  HWND window_ = nullptr;
  MSG message_{};
};

TEST_F(MainLoopTest, EveryWaitingMessageComesBeforeTheNextFrame) {
  for (int i = 0; i < 3; ++i) InjectKeyStroke();
  // Three strokes make six messages, so six passes handle one message each: even passes a key
  // press, odd ones a release. The log must stay empty until the seventh pass.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(RunMainLoopPass(&message_));
    EXPECT_EQ(message_.message, UINT(i % 2 ? WM_KEYUP : WM_KEYDOWN)) << i;
  }
  EXPECT_TRUE(g_log.empty());
  ASSERT_TRUE(RunMainLoopPass(&message_));
  EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
}

TEST_F(MainLoopTest, InactiveOrLoadingIdlesWithoutDrawing) {
  // Either flag alone must be enough to idle, so each is set and cleared in turn.
  for (bool* flag : {&g_windowInactive, &g_documentLoading}) {
    *flag = true;
    const DWORD before = timeGetTime();
    ASSERT_TRUE(RunMainLoopPass(&message_));
    EXPECT_EQ(timeGetTime() - before, 50u);  // the idle pass sleeps 50 ms
    EXPECT_TRUE(g_log.empty());
    *flag = false;
  }
  // Without welcome particles the frame clock stays where it was.
  g_frameSeconds = 1.5f;
  g_windowInactive = true;
  RunIdlePass();
  EXPECT_FLOAT_EQ(g_frameSeconds, 1.5f);
  g_windowInactive = false;
  // Once the flag is cleared, the very next pass draws again.
  ASSERT_TRUE(RunMainLoopPass(&message_));
  EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
}

TEST_F(MainLoopTest, FramePassRunsItsStepsInOrder) {
  cLoggingReceiver receiver;
  ASSERT_TRUE(AddEventReceiver(&receiver));
  cMessageQueue queue;
  g_messageQueue = &queue;
  // Has to come before the assignment below, which needs a slot 0 in the command table.
  SizeHandlerTables();
  CommandTable[0] = LogClick;
  // A click from id 0x2000 ends up in slot 0 of the command table, where LogClick was placed.
  queue.Post(sEvent{0x2000, 1, kUiEventClicked, 0, 0, 0});
  g_deferredCalls.push_back(DeferredFirst);

  ASSERT_TRUE(RunMainLoopPass(&message_));
  EXPECT_EQ(g_log, (std::vector<std::string>{"deferred 1", "deferred 2", "receivers", "pump", "frame"}));
  EXPECT_TRUE(g_deferredCalls.empty());
  g_log.clear();
  ASSERT_TRUE(RunMainLoopPass(&message_));
  // The click and the deferred calls were used up by the first pass, while receivers and frame
  // come round again.
  EXPECT_EQ(g_log, (std::vector<std::string>{"receivers", "frame"}));

  // Receiver and queue are locals, so they must be unhooked before the test returns.
  RemoveEventReceiver(&receiver);
  g_messageQueue = nullptr;
  SizeHandlerTables();
}

TEST_F(MainLoopTest, LoopEndsOnQuitOrWhenTheModeFunctionSaysSo) {
  // The exit code travels in the quit message, and RunExitSequence hands it back.
  PostQuitMessage(7);
  EXPECT_FALSE(RunMainLoopPass(&message_));
  EXPECT_EQ(message_.message, UINT(WM_QUIT));
  EXPECT_EQ(RunExitSequence(&message_), 7);
  EXPECT_EQ(RunExitSequence(nullptr), 0);  // the loop never ran

  g_modeFunction = LoggingMode;
  g_modeResult = false;
  message_ = MSG{};
  // The two key messages are handled first, so the mode function gets its turn in the third pass
  // and ends the loop. The key code is still in wParam then, and the exit code must nevertheless
  // be 0.
  InjectKeyStroke();
  EXPECT_TRUE(RunMainLoopPass(&message_));
  EXPECT_TRUE(RunMainLoopPass(&message_));
  EXPECT_NE(message_.wParam, 0u);
  EXPECT_FALSE(RunMainLoopPass(&message_));
  // Only a quit message carries an exit code.
  EXPECT_EQ(RunExitSequence(&message_), 0);
}

}  // namespace
