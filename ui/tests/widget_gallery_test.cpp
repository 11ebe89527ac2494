// The widget gallery drawn with the skins the build paints: its screenshot is written and shows more than the
// background. The picture stays in the build folder for looking at.
#include "tools/widget_gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

RECT CellOf(void (*build)(gallery::sGallery&, const RECT&)) {
  for (const gallery::sGalleryCell& cell : gallery::kGalleryCells)
    if (cell.build == build) return cell.place;
  ADD_FAILURE() << "no such cell";
  return RECT{};
}

TEST(WidgetGallery, WritesAScreenshotOfTheWidgets) {
  const std::string out = std::string(ZELMORA_BIN_DIR) + "/widget_gallery.png";
  std::remove(out.c_str());
  ASSERT_TRUE(gallery::WriteWidgetGallery((std::string(ZELMORA_BIN_DIR) + "/gui").c_str(), out.c_str()));
  std::FILE* file = std::fopen(out.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  sPngImage image{};
  ASSERT_TRUE(LoadPng(&image, file));
  std::fclose(file);
  EXPECT_EQ(image.width, gallery::kWidth);
  EXPECT_EQ(image.height, gallery::kHeight);
  // Many colours.
  std::set<uint32_t> colours;
  for (int y = 0; y < int(image.height); y += 2)
    for (int x = 0; x < int(image.width); x += 2) {
      const uint8_t* p = image.pixels + (size_t(y) * image.width + size_t(x)) * 4;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  EXPECT_GT(colours.size(), 1000u);
  // Whether some pixel of the area has the colour; the background has none of these colours there.
  const auto finds = [&](const RECT& area, auto colourMatches) {
    for (int y = std::max(0, int(area.top)); y < std::min(int(image.height), int(area.bottom)); ++y)
      for (int x = std::max(0, int(area.left)); x < std::min(int(image.width), int(area.right)); ++x)
        if (colourMatches(image.pixels + (size_t(y) * image.width + size_t(x)) * 4)) return true;
    return false;
  };
  // The red of the selection in the focused input box.
  const RECT box = CellOf(gallery::BuildInputBoxes);
  EXPECT_TRUE(finds(RECT{box.left, box.top, box.left + 250, box.top + 28},
                    [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }));
  // The orange of the list's selected second row, the list having no focus.
  const RECT list = CellOf(gallery::BuildListBoxes);
  EXPECT_TRUE(finds(RECT{list.left, list.top + 30, list.left + 160, list.top + 54},
                    [](const uint8_t* p) { return p[0] > 220 && p[1] > 130 && p[1] < 190 && p[2] < 80; }));
  // The red of the choice in the open combo box's drop list, below the box.
  const RECT combo = CellOf(gallery::BuildComboBoxes);
  EXPECT_TRUE(finds(RECT{combo.left, combo.top + 26, combo.left + 100, combo.top + 140},
                    [](const uint8_t* p) { return p[0] > 230 && p[1] < 100 && p[2] < 70; }));
  FreePng(&image);
}

}  // namespace
