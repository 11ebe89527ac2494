// The library browser on a real device: a window of 800 x 600 pixels with the graphics device, texture manager,
// message queue and fonts, a fake clock, a temporary program folder with small skins in its "gui" folder, the
// application's lists made empty, and image folders written by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/texture_manager.h"
#include "tools/fixture_file.h"

class cUiButton;
class cUiComboBox;
class cUiContainer;

class BrowserTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  void SetUp() override;
  void TearDown() override;

  // A folder under the fixture folder, with a trailing '/'.
  std::string MakeFolder(const std::string& name);
  // A w x h PNG of one colour (0xAARRGGBB) at folder + name; returns its path.
  std::string WriteImage(const std::string& folder, const std::string& name, int w, int h, uint32_t colour);
  // Bytes that no image reader takes, under an image's name.
  std::string WriteDamaged(const std::string& folder, const std::string& name);
  std::string WriteText(const std::string& path, const std::string& text);
  // The program folder's file whole, or "<missing>".
  std::string ReadProgramFile(const std::string& name);
  std::string ProgramPath(const std::string& name) { return programFolder_ + name; }

  // Albums named A0, A1, ... over folders that each hold one picture of its own colour.
  void MakeAlbums(int count);
  void AddFavourite(const std::string& name, const std::string& path);

  // What the page buttons of the bar do: the page shown closed, the other one shown.
  static void SwitchTo(int page);
  // A clicked event of the control, sent to the handler the way the event pump does.
  static void Click(void (*handler)(sEvent*), int containerId, int control, int value = 0);
  // Widgets of the page shown and of the bar.
  cUiButton* Cell(int index);
  cUiButton* PageButton(int id);
  cUiComboBox* BarCombo(int id);
  // Indexes of the checked cells of the page shown.
  std::vector<int> CheckedCells();
  // Captions of the page's cells, "" for a hidden cell.
  std::vector<std::string> Captions();
  // The window's title.
  std::string Title();
  // One frame of every registered container over black, read back before it is presented.
  std::vector<uint32_t> DrawFrame();
  // The frame as a PNG in ZELMORA_UI_SCREENS (nothing without it).
  void SaveScreen(const std::vector<uint32_t>& pixels, const std::string& name);

  cGraphics* graphics_ = nullptr;
  cTextureManager* manager_ = nullptr;
  cMessageQueue* queue_ = nullptr;
  std::vector<cFont*> fonts_;
  HWND window_ = nullptr;
  tools::FixtureDir dir_;
  std::string programFolder_;
};
