// The whole viewer in-process: the real start-up in a temporary program folder holding the skin folder, the main
// loop driven pass by pass on the fake clock, platform events injected as a person makes them, the back buffer
// read back, and the exit sequence.
//
// Use: derive a TEST_F from AppTest; write the program folder's files (WriteFile) before Start() or
// StartReady(); drive the loop with Run() or Settle(); inject input with Key(), DropFile() or Inject(); read
// the screen with BackBuffer() or SaveScreenshot(); end with Close(), which returns the exit code (TearDown ends
// a viewer still running). The clock is the platform's fake clock (timeGetTime and clock both), moved 10 ms per
// pass unless Run() is given another step; message boxes are recorded, not shown (PlatformTakeMessageBoxLog).
// Every start begins with the screen and list flags false, as a fresh process does; other globals keep what an
// earlier start in the same process left, so a test that needs a setting writes it to "options.dat".
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "platform/win32/messages.h"
#include "app/tests/app_files.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Ends a viewer still running (exit sequence included) and restores the platform's seams.
  void TearDown() override;

  // Start-up in the program folder; the main loop may run after kStartReady.
  eStartResult Start();
  // Start(), expecting the viewer to come up; true when it runs.
  bool StartReady();
  // Up to `passes` passes of the main loop, the fake clock advancing `stepMs` per pass; false once it ended.
  // Tests share one X display, where another test's window may take the focus at any time and deactivate this
  // one (the loop would idle): unless keepActive is cleared, every pass starts with the window active.
  bool Run(int passes, DWORD stepMs = 10);
  bool keepActive = true;
  // Passes until the platform has no message left for the loop, then `frames` passes more.
  bool Settle(int frames = 3);
  // Closes the window as the title bar's close button does, runs the loop to its end and the exit sequence;
  // returns the exit code.
  int Close();
  bool Running() const { return running_; }

  // Injected input, as SDL delivers it to the platform.
  void KeyDown(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE);
  void KeyUp(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE);
  // A press and its release.
  void Key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE);
  void DropFile(const std::string& path);
  void Inject(SDL_Event event) const;

  // The back buffer, top row first, with its size.
  std::vector<uint32_t> BackBuffer(UINT* width = nullptr, UINT* height = nullptr) const;
  // The back buffer as a PNG file; its path, or "" when it could not be written.
  std::string SaveScreenshot(const std::string& name) const;

  // Files of the program folder.
  std::string FolderPath(const std::string& name = "") const { return folder_.Path(name); }
  void WriteFile(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
  // The file's bytes, or "<missing>".
  std::string ReadFile(const std::string& name) const { return folder_.Read(name); }

  ProgramFolder folder_;
  MSG message_{};

 private:
  bool running_ = false;
  bool started_ = false;
  bool loopRan_ = false;
};
