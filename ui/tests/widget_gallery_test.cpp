// The widget gallery drawn with the skins the build paints: its screenshot is written and shows more than the
// background. The picture stays in the build folder for looking at.
#include "tools/widget_gallery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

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
  // Many colours, and the red of the selection in the focused input box.
  std::set<uint32_t> colours;
  bool red = false;
  const RECT box = gallery::kGalleryCells[4].place;
  for (int y = 0; y < int(image.height); y += 2) {
    for (int x = 0; x < int(image.width); x += 2) {
      const uint8_t* p = image.pixels + (size_t(y) * image.width + size_t(x)) * 4;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      if (x >= box.left && x < box.left + 250 && y >= box.top && y < box.top + 28 && p[0] > 200 && p[1] < 60 &&
          p[2] < 60)
        red = true;
    }
  }
  EXPECT_GT(colours.size(), 1000u);
  EXPECT_TRUE(red);
  FreePng(&image);
}

}  // namespace
