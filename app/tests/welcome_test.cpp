// The welcome emblem on the real device: its four cells, the swirl drawn about the emitter, and the effect built
// afresh at each showing, left out on a device without per-vertex point size.
#include <cstdio>
#include <cstring>

#include "app/screen_globals.h"
#include "app/tests/effects_device.h"
#include "app/welcome.h"
#include "particles/particle_system.h"
#include "ui/skin_folder.h"
#include "ui/window.h"

namespace {

// Edge of a square cell in pixels. Four of them side by side make the 300-pixel width that the
// first test asserts.
constexpr int kCell = 75;

class WelcomeTest : public ViewerDeviceTest {
 protected:
  // Set in the constructor, so the size is in place before SetUp hands over to the base class.
  WelcomeTest() {
    width_ = 640;
    height_ = 480;
  }

  void SetUp() override {
    ViewerDeviceTest::SetUp();
    // A fatal failure in the base returns from the base's SetUp only, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
    g_skinFolderLength = int(std::strlen(g_skinFolder));
  }

  void TearDown() override {
    // The emblem goes first, while what the base set up still stands.
    ReleaseWelcome();
    ViewerDeviceTest::TearDown();
  }

  // One home-screen frame of the emblem on black; the pixels before the present.
  std::vector<uint32_t> DrawFrame(float seconds) {
    std::vector<uint32_t> pixels;
    // A frame that cannot begin gives an empty vector.
    if (!g_graphics->BeginFrame(0xFF000000)) return pixels;
    DrawWelcome(seconds);
    pixels = Pixels();
    g_graphics->EndFrame();
    return pixels;
  }

  // Where the four cells stand for the 640 x 480 client: about (320, 220).
  struct sCell {
    int left, top, sourceLeft;
  };
  // left and top are client pixels, sourceLeft is the cell's x in the picture. The left cell
  // covers 122 to 197 and the right one 442 to 517, which puts their middle at 319.5, half a pixel
  // from the emitter's 320.
  static constexpr sCell kCells[4] = {{122, 183, 0}, {442, 183, 75}, {283, 92, 150}, {283, 272, 225}};

  // Allows one pixel of slack on each side, so a cell's filtered edge does not count as light
  // outside it.
  static bool InCell(int x, int y) {
    for (const sCell& c : kCells) {
      if (x >= c.left - 1 && x <= c.left + kCell && y >= c.top - 1 && y <= c.top + kCell) return true;
    }
    return false;
  }

  int LitOutsideCells(const std::vector<uint32_t>& pixels) const {
    int lit = 0;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!InCell(x, y) && (At(pixels, x, y) & 0xFFFFFF) != 0) ++lit;
      }
    }
    return lit;
  }
};

TEST_F(WelcomeTest, CellsStandAboutThePointAboveTheCentre) {
  // Without this bit ShowWelcomeScreen makes no particle system, so the space between the cells
  // has to stay black.
  g_graphics->caps.FVFCaps &= ~DWORD(D3DFVFCAPS_PSIZE);  // the cells alone
  ShowWelcomeScreen();
  ASSERT_NE(g_welcomeWindow, nullptr);
  EXPECT_EQ(g_welcomeParticles, nullptr);
  cTexture* emblem = g_welcomeWindow->GetTexture(g_welcomeWindow->skin);
  ASSERT_NE(emblem, nullptr) << "welcome.png from the skin folder";
  ASSERT_EQ(emblem->width, 300u);
  const std::vector<uint32_t> source = TexturePixels(emblem);
  const std::vector<uint32_t> frame = DrawFrame(0.0f);
  SavePicture("welcome-cells");
  int compared = 0;
  for (const sCell& c : kCells) {
    // Samples 4, 13 and so on to 67 in both directions: 64 pixels a cell, 256 in all.
    for (int y = 4; y < kCell; y += 9) {
      for (int x = 4; x < kCell; x += 9) {
        const uint32_t texel = source[size_t(y) * 300 + size_t(c.sourceLeft + x)];
        const uint32_t alpha = texel >> 24;
        uint32_t expected = 0xFF000000;
        // The texel blended over black, channel by channel: 200 at alpha 128 gives 200 * 128 / 255
        // = 100. The comparison allows a difference of 12 for rounding and filtering.
        for (int shift = 0; shift < 24; shift += 8) expected |= (((texel >> shift) & 0xFF) * alpha / 255) << shift;
        EXPECT_TRUE(ColourNear(At(frame, c.left + x, c.top + y) | 0xFF000000, expected, 12))
            << "cell at " << c.left << ", " << c.top << " pixel " << x << ", " << y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
  EXPECT_EQ(LitOutsideCells(frame), 0);
}

TEST_F(WelcomeTest, SwirlIsDrawnAboutTheEmitter) {
  ShowWelcomeScreen();
  ASSERT_NE(g_welcomeParticles, nullptr) << "the script compiles on a device with per-vertex point size";
  EXPECT_EQ(g_welcomeParticles->sequences.size(), 4u);
  std::vector<uint32_t> frame;
  // Sixty steps of 0.05 make three seconds of swirl; the last frame is the one examined.
  for (int i = 0; i < 60; ++i) frame = DrawFrame(0.05f);
  SavePicture("welcome-swirl");
  EXPECT_GT(LitOutsideCells(frame), 200) << "the particles show between the cells";
  // They wheel about (320, 220): the far corners stay dark.
  for (int y = 0; y < 30; ++y) {
    // Reads the top left corner. Its nearest pixel, (29, 29), is about 348 pixels from the
    // emitter.
    for (int x = 0; x < 30; ++x) EXPECT_EQ(At(frame, x, y) & 0xFFFFFF, 0u);
  }
}

TEST_F(WelcomeTest, EachShowingStartsTheSwirlAfresh) {
  SetClientSize(1024, 768);
  ShowWelcomeScreen();
  ASSERT_NE(g_welcomeParticles, nullptr);
  // Half of 1024, and half of 768 less 20; the same rule gives (320, 220) for the 640 x 480
  // client.
  EXPECT_FLOAT_EQ(g_welcomeParticles->position.x, 512.0f);
  EXPECT_FLOAT_EQ(g_welcomeParticles->position.y, 364.0f);
  EXPECT_FALSE(g_welcomeParticles->worldSpace);
  // Two seconds of updates without drawing, enough for particles to be alive before the second
  // showing.
  for (int i = 0; i < 20; ++i) g_welcomeParticles->Update(0.1f);
  int living = 0;
  for (const auto& s : g_welcomeParticles->sequences) living += s->LivingParticles();
  EXPECT_GT(living, 0);

  // The effect is rebuilt here, so the pointer is read again and the count must start from zero.
  ShowWelcomeScreen();
  ASSERT_NE(g_welcomeParticles, nullptr);
  living = 0;
  for (const auto& s : g_welcomeParticles->sequences) living += s->LivingParticles();
  EXPECT_EQ(living, 0);

  // TearDown calls this once more, by then with both pointers null.
  ReleaseWelcome();
  EXPECT_EQ(g_welcomeWindow, nullptr);
  EXPECT_EQ(g_welcomeParticles, nullptr);
}

}  // namespace
