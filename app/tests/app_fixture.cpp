// The in-process viewer: program folder, start-up, loop passes, injected input, read-back and exit.
#include "app/tests/app_fixture.h"

#include <filesystem>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "codecs/png.h"
#include "engine/graphics.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32.h"
#include "ui/container.h"

namespace {

// Runs the viewer inside the test process on a fake clock. SetUp() prepares the clock, the message
// queues and the program folder, Start() resets the flags and starts the viewer, and Run() makes
// loop passes until one returns false. Injected events wait for those passes, so input has an
// effect only once Run() or Settle() follows. started_ records that an exit sequence is still
// owed, running_ that the loop may go on, and loopRan_ that message_ was handed to a pass. Close()
// or TearDown() pays the owed exit sequence once.
constexpr DWORD kStartTimeMs = 1000000;

// The flags a fresh process starts with (all false but the header's); an earlier start in this process may have
// left them otherwise.
void ClearScreenFlags() {
  for (bool* flag : {&g_windowInactive, &g_documentLoading, &g_eraseBackground, &g_slideShowRunning,
                     &g_slideTimerActive, &g_configOpen, &g_helpOpen, &g_libraryOpen, &g_stripShown,
                     &g_fileListShown, &g_modelListShown, &g_imagePanelShown, &g_modelPanelShown,
                     &g_navigatorShown, &g_compactScrollBars, &g_fullScreen, &g_overlayShown,
                     &g_overlayFading, &g_thumbnailsLoading, &g_albumsChanged, &g_favouritesChanged,
                     &g_modelFavouritesChanged, &g_cubeActive}) {
    *flag = false;
  }
  g_headerShown = true;
  g_optionsRead = false;  // no exit before the options are read writes them
}

}  // namespace

// The seams are set before any viewer code runs, so start-up already sees the fake time and an
// empty queue. The skin folder is linked, not copied, into the temporary folder, and a failed link
// ends the test here.
void AppTest::SetUp() {
  PlatformUseFakeTime(true, kStartTimeMs);
  PlatformUseMessageBoxQueue(true);
  PlatformResetMessageQueue();
  std::error_code error;
  std::filesystem::create_directory_symlink(std::string(ZELMORA_BIN_DIR) + "/gui", folder_.Path("gui"), error);
  ASSERT_FALSE(error) << error.message();
  SetModulePathForStartUp(folder_.Path("zelmora").c_str());
}

void AppTest::TearDown() {
  if (started_) {
    // Once the loop has ended, running_ is false and the window is left to the exit sequence; a
    // loop stopped midway still needs its window destroyed first.
    if (running_ && g_mainWindow) DestroyWindow(g_mainWindow);
    // Without a single pass message_ holds no message of the loop, so the exit sequence gets null
    // in its place.
    RunExitSequence(loopRan_ ? &message_ : nullptr);
    started_ = false;
    running_ = false;
  }
  SetModulePathForStartUp(nullptr);
  PlatformResetMessageQueue();
  // Taking the log and dropping the result empties it, so boxes recorded here do not show up in
  // the next test.
  PlatformTakeMessageBoxLog();
  PlatformUseMessageBoxQueue(false);
  PlatformUseFakeTime(false);
}

eStartResult AppTest::Start() {
  message_ = MSG{};
  loopRan_ = false;
  // Must come before StartApplication(), which may set some of these flags itself.
  ClearScreenFlags();
  eStartResult result = StartApplication(PlatformInstance(), SW_SHOWMAXIMIZED);
  // A result that is neither failed nor ready sets started_ but not running_: Run() then makes no
  // pass, yet TearDown() still runs the exit sequence.
  started_ = result != kStartFailed;
  running_ = result == kStartReady;
  return result;
}

bool AppTest::StartReady() {
  eStartResult result = Start();
  EXPECT_EQ(result, kStartReady);
  return result == kStartReady;
}

bool AppTest::Run(int passes, DWORD stepMs) {
  for (int i = 0; i < passes && running_; ++i) {
    loopRan_ = true;
    if (keepActive) g_windowInactive = false;
    if (!RunMainLoopPass(&message_)) running_ = false;
    // The clock also moves after the pass that ends the loop. At the default step, Run(5) takes
    // the clock 50 ms on.
    PlatformAdvanceFakeTime(stepMs);
  }
  return running_;
}

bool AppTest::Settle(int frames) {
  // Every pass takes at most one message; a few hundred covers any burst the tests make.
  MSG peek{};
  // PM_NOREMOVE only looks, leaving the message for the pass to take. These passes move the clock
  // too, 10 ms each, so a burst of 20 messages costs 200 ms before the final frames begin.
  for (int i = 0; i < 500 && running_ && PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE); ++i) Run(1);
  return Run(frames);
}

int AppTest::Close() {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Inject(close);
  // The limit of 1000 passes, 10 s of fake time, keeps a loop that never ends from hanging the
  // test; the exit sequence still runs after that failure.
  for (int i = 0; i < 1000 && running_; ++i) Run(1);
  EXPECT_FALSE(running_) << "the loop did not end after the window closed";
  // Cleared before the exit sequence so that TearDown() does not run it a second time.
  started_ = false;
  running_ = false;
  return RunExitSequence(loopRan_ ? &message_ : nullptr);
}

void AppTest::Inject(SDL_Event event) const { PlatformInjectSdlEvent(event); }

namespace {

SDL_Event KeyEvent(bool down, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

}  // namespace

void AppTest::KeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  Inject(KeyEvent(true, sym, scancode, mod));
}

void AppTest::KeyUp(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  Inject(KeyEvent(false, sym, scancode, mod));
}

void AppTest::Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  KeyDown(sym, scancode, mod);
  KeyUp(sym, scancode, mod);
}

void AppTest::DropFile(const std::string& path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // The receiver of an SDL drop event frees the name with SDL_free, so it must be a copy from
  // SDL's own allocator, not the string's buffer.
  e.drop.file = SDL_strdup(path.c_str());
  Inject(e);
}

std::vector<uint32_t> AppTest::BackBuffer(UINT* width, UINT* height) const {
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  // Without a device the vector stays empty and both sizes are reported as 0, which
  // SaveScreenshot() takes as nothing to save.
  if (g_graphics && g_graphics->device) D3D9TestReadBackBuffer(g_graphics->device, &pixels, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

std::string AppTest::SaveScreenshot(const std::string& name) const {
  UINT w = 0, h = 0;
  std::vector<uint32_t> pixels = BackBuffer(&w, &h);
  if (pixels.empty()) return "";
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = LONG(w);
  header.biHeight = LONG(h);
  header.biBitCount = 24;
  std::vector<uint8_t> rows(size_t(w) * h * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Bytes go out blue, green, red, and the top byte of the pixel is dropped: 0xFF102030 becomes
    // 30, 20, 10 in hex. Rows follow each other without padding, so the stride is exactly three
    // times the width.
    rows[i * 3 + 0] = uint8_t(pixels[i]);
    rows[i * 3 + 1] = uint8_t(pixels[i] >> 8);
    rows[i * 3 + 2] = uint8_t(pixels[i] >> 16);
  }
  // A plain name lands in the program folder, which is temporary; a name with a slash is used as a
  // path as it stands.
  std::string path = name.find('/') == std::string::npos ? FolderPath(name) : name;
  return SavePng(path.c_str(), &header, rows.data(), int(w) * 3) ? path : "";
}
