// The image transitions on the real device and the fake clock: every effect runs to its end and leaves the new
// image, the effects' shapes midway, the choice of effect and flip variant, and device loss and resizing during
// an effect.
#include <cmath>
#include <set>

#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/screen_globals.h"
#include "app/tests/effects_device.h"
#include "app/transition_frames.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"

namespace {

constexpr uint32_t kOldLight = 0xFFE02020, kOldDark = 0xFFA00000;
constexpr uint32_t kNewLight = 0xFF2020E0, kNewDark = 0xFF0000A0;
constexpr uint32_t kMarker = 0xFFFFFFFF;

cTexture* g_shownImage = nullptr;  // what the test document draws

bool DrawTestDocument() {
  if (g_shownImage) {
    g_graphics->DrawTexture(g_shownImage, 0.0f, 0.0f, float(g_clientWidth), float(g_clientHeight), 0xFFFFFFFF);
  }
  return true;
}

bool IsOld(uint32_t p) { return ((p >> 16) & 0xFF) > 150 && (p & 0xFF) < 100; }
bool IsNew(uint32_t p) { return (p & 0xFF) > 150 && ((p >> 16) & 0xFF) < 100; }
bool IsBare(uint32_t p) { return (p & 0xFFFFFF) == 0; }

struct sCardVertex {
  float x, y, z, u, v;
};

class TransitionTest : public ViewerDeviceTest {
 protected:
  void SetUp() override {
    ViewerDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    oldImage_ = Striped(kOldLight, kOldDark, false);
    newImage_ = Striped(kNewLight, kNewDark, false);
    markedImage_ = Striped(kNewLight, kNewDark, true);
    g_contentDraw = DrawTestDocument;
    g_cubeBaseDistance = float(kHeight) / 2.0f / std::tan(float(M_PI) / 8.0f);
    g_documentSize = 100.0f;
    g_viewerCamera = new cModelViewCamera;
    g_backdropCamera = new cModelViewCamera;
    g_backdropCamera->SetViewParams({0.0f, 0.0f, -g_cubeBaseDistance}, {0.0f, 0.0f, 0.0f});
    g_transitionRenderer = new cRenderer;
    g_transitionRenderer->graphics = g_graphics;
    ASSERT_TRUE(g_transitionRenderer->CreateVertexBuffer(12 * sizeof(sCardVertex), D3DUSAGE_WRITEONLY,
                                                         D3DFVF_XYZ | D3DFVF_TEX1));
    g_transitionRenderer->Register();
    LayOutCard();
    ResetTransitionState();
  }

  void TearDown() override {
    EndTransition();
    g_transitionFrom = g_transitionTo = nullptr;
    g_contentDraw = nullptr;
    g_shownImage = nullptr;
    delete g_transitionRenderer;
    g_transitionRenderer = nullptr;
    delete g_viewerCamera;
    g_viewerCamera = nullptr;
    delete g_backdropCamera;
    g_backdropCamera = nullptr;
    ViewerDeviceTest::TearDown();
  }

  static void ResetTransitionState() {
    EndTransition();
    g_transitionEffect = -1;
    g_transitionGroup = 0;
    g_lastFlipSubKind = -1;
    g_transitionDuration = 1500;
  }

  // Light and dark 10-pixel stripes, and with marked a white square in the top left corner.
  cTexture* Striped(uint32_t light, uint32_t dark, bool marked) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        uint32_t p = (x / 10) % 2 ? dark : light;
        if (marked && x < 40 && y < 40) p = kMarker;
        pixels[size_t(y) * kWidth + x] = p;
      }
    }
    return MakeTexture(kWidth, kHeight, pixels);
  }

  // The flip card as the scene geometry lays it out for the client size.
  static void LayOutCard() {
    void* data = nullptr;
    ASSERT_TRUE(g_transitionRenderer->LockVertexBuffer(&data));
    auto* v = static_cast<sCardVertex*>(data);
    const float w = kWidth / 2.0f, h = kHeight / 2.0f;
    const sCardVertex front[6] = {{-w, -h, 0, 0, 1}, {-w, h, 0, 0, 0}, {w, h, 0, 1, 0},
                                  {-w, -h, 0, 0, 1}, {w, h, 0, 1, 0},  {w, -h, 0, 1, 1}};
    for (int i = 0; i < 6; ++i) {
      v[i] = front[i];
      v[6 + i] = front[5 - i];
    }
    g_transitionRenderer->UnlockVertexBuffer();
  }

  // One viewer frame as the image document draws it: the current image unless the spin or the flip runs, then
  // the running effect. The pixels are read before the present.
  std::vector<uint32_t> DrawFrame() {
    std::vector<uint32_t> pixels;
    if (!g_graphics->BeginFrame(g_backColour)) return pixels;
    if (!(g_transitionRunning && g_transitionEffect >= 16)) DrawTestDocument();
    if (g_transitionStep) g_transitionStep();
    pixels = Pixels();
    g_graphics->EndFrame();
    return pixels;
  }

  // From the old image to the new one with the effect (and variant), up to the start of its clock.
  void Start(int effect, int variant, cTexture* to = nullptr) {
    g_shownImage = oldImage_;
    PrepareTransition(effect, variant);
    g_shownImage = to ? to : newImage_;
    CaptureNewImage();
  }

  static int Count(const std::vector<uint32_t>& pixels, bool (*test)(uint32_t)) {
    int n = 0;
    for (uint32_t p : pixels) n += test(p) ? 1 : 0;
    return n;
  }

  cTexture* oldImage_ = nullptr;
  cTexture* newImage_ = nullptr;
  cTexture* markedImage_ = nullptr;
};

struct sEffectCase {
  int effect;
  int variant;  // spin and flip; -1 elsewhere
  int total;    // ms until the effect ends
  bool oldShown;
};

const sEffectCase kEffectCases[] = {
    {1, -1, 1500, true},   {2, -1, 1500, true},   {3, -1, 1500, true},  {4, -1, 1500, true},
    {5, -1, 1500, true},   {6, -1, 1500, true},   {7, -1, 1500, true},  {8, -1, 1500, true},
    {9, -1, 1500, true},   {10, -1, 3000, true},  {11, -1, 3000, true}, {12, -1, 1500, true},
    {13, -1, 1500, true},  {14, -1, 1500, true},  {15, -1, 1500, true}, {16, 0, 1500, true},
    {16, 1, 1500, true},   {17, 0, 1000, true},   {17, 1, 1000, true},  {17, 2, 1000, true},
    {17, 3, 1000, true},   {17, 4, 1500, false},  {17, 5, 1500, false}, {17, 6, 1500, false},
    {17, 7, 1500, false},  {17, 8, 1500, false},  {17, 9, 1500, false}, {17, 10, 600, false},
    {17, 11, 600, false},
};

TEST_F(TransitionTest, EveryEffectRunsToItsEndAndLeavesTheNewImage) {
  for (const sEffectCase& c : kEffectCases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " variant " << c.variant);
    ResetTransitionState();
    Start(c.effect, c.variant);
    ASSERT_NE(g_transitionStep, nullptr);
    EXPECT_TRUE(g_transitionRunning);
    const int phases = c.effect == 10 || c.effect == 11 ? 2 : 1;
    EXPECT_EQ(g_transitionDuration * phases, c.total);

    // Three tenths of the way: no card stands edge-on then.
    Advance(DWORD(c.total * 3 / 10));
    const std::vector<uint32_t> early = DrawFrame();
    SavePicture("transition-" + std::to_string(c.effect) + "-" + std::to_string(c.variant));
    if (c.oldShown) {
      EXPECT_GT(Count(early, IsOld), 0) << "the old image still shows";
    } else {
      EXPECT_EQ(Count(early, IsOld), 0);
      EXPECT_GT(Count(early, IsNew), 0);
    }
    EXPECT_NE(g_transitionStep, nullptr);

    Advance(DWORD(c.total - c.total * 3 / 10));
    DrawFrame();
    EXPECT_EQ(g_transitionStep, nullptr);
    EXPECT_FALSE(g_transitionRunning);
    const std::vector<uint32_t> after = DrawFrame();
    EXPECT_EQ(Count(after, IsNew), kWidth * kHeight) << "only the new image is left";
  }
}

// Where the old image still covers the new one at a point in time (t as a fraction of one duration).
struct sProbe {
  int effect;
  float f;
  int x, y;
  char expect;  // 'o' old image, 'n' new image, 'b' bare background
};

const sProbe kProbes[] = {
    {2, 0.5f, 100, 20, 'n'},  {2, 0.5f, 100, 130, 'o'},  {3, 0.5f, 100, 20, 'o'},   {3, 0.5f, 100, 130, 'n'},
    {4, 0.5f, 20, 75, 'n'},   {4, 0.5f, 190, 75, 'o'},   {5, 0.5f, 20, 75, 'o'},    {5, 0.5f, 190, 75, 'n'},
    {6, 0.5f, 100, 20, 'o'},  {6, 0.5f, 100, 75, 'n'},   {6, 0.5f, 100, 130, 'o'},  {7, 0.5f, 20, 75, 'o'},
    {7, 0.5f, 105, 75, 'n'},  {7, 0.5f, 190, 75, 'o'},
    // Comb: even rows uncovered from the left, odd ones from the right; the 10-pixel rest row (index 7) odd.
    {8, 0.5f, 50, 10, 'n'},   {8, 0.5f, 150, 10, 'o'},   {8, 0.5f, 50, 30, 'o'},    {8, 0.5f, 150, 30, 'n'},
    {8, 0.5f, 50, 145, 'o'},  {8, 0.5f, 150, 145, 'n'},
    // Column 9 odd (uncovered from the bottom), the rest column (index 10) even (from the top).
    {9, 0.5f, 190, 20, 'o'},  {9, 0.5f, 190, 130, 'n'},  {9, 0.5f, 205, 20, 'n'},   {9, 0.5f, 205, 130, 'o'},
    // Strips: odd rows stay whole in the first phase and go in the second; the rest row (n = 7) is odd.
    {10, 0.5f, 50, 10, 'n'},  {10, 0.5f, 150, 10, 'o'},  {10, 0.5f, 150, 30, 'o'},  {10, 0.5f, 150, 145, 'o'},
    {10, 1.5f, 150, 10, 'n'}, {10, 1.5f, 50, 30, 'o'},   {10, 1.5f, 150, 30, 'n'},  {10, 1.5f, 50, 145, 'o'},
    // Ten columns of 21 pixels.
    {11, 0.5f, 10, 20, 'n'},  {11, 0.5f, 10, 130, 'o'},  {11, 0.5f, 30, 20, 'o'},   {11, 1.5f, 30, 20, 'o'},
    {11, 1.5f, 30, 130, 'n'}, {11, 1.5f, 10, 130, 'n'},
    {12, 0.5f, 105, 75, 'n'}, {12, 0.5f, 10, 10, 'o'},   {13, 0.5f, 105, 75, 'n'},  {13, 0.5f, 112, 82, 'n'},
    {13, 0.5f, 4, 4, 'o'},    {14, 0.5f, 100, 2, 'n'},   {14, 0.5f, 100, 10, 'o'},  {14, 0.5f, 100, 17, 'n'},
    {15, 0.5f, 2, 75, 'n'},   {15, 0.5f, 10, 75, 'o'},   {15, 0.5f, 17, 75, 'n'},
    // The spin turns and shrinks the old frame over the bare background.
    {16, 0.5f, 105, 75, 'o'}, {16, 0.5f, 5, 5, 'b'},
};

TEST_F(TransitionTest, EffectsUncoverTheNewImageWhereTheyShould) {
  for (const sProbe& p : kProbes) {
    SCOPED_TRACE(testing::Message() << "effect " << p.effect << " at " << p.f << " (" << p.x << ", " << p.y << ")");
    ResetTransitionState();
    Start(p.effect, p.effect == 16 ? 0 : -1);
    Advance(DWORD(p.f * 1500.0f));
    const uint32_t pixel = At(DrawFrame(), p.x, p.y);
    switch (p.expect) {
      case 'o': EXPECT_TRUE(IsOld(pixel)) << std::hex << pixel; break;
      case 'n': EXPECT_TRUE(IsNew(pixel)) << std::hex << pixel; break;
      default: EXPECT_TRUE(IsBare(pixel)) << std::hex << pixel; break;
    }
  }
}

TEST_F(TransitionTest, FadeBlendsTheOldFrameAwayByItsAlpha) {
  Start(1, -1);
  Advance(750);
  const uint32_t pixel = At(DrawFrame(), 5, 75);  // a light stripe of both images
  const int red = int((pixel >> 16) & 0xFF), blue = int(pixel & 0xFF);
  EXPECT_NEAR(red, 0xE0 * 128 / 255 + 0x20 * 127 / 255, 6);
  EXPECT_NEAR(blue, 0x20 * 128 / 255 + 0xE0 * 127 / 255, 6);
}

TEST_F(TransitionTest, FlipEndsOnTheNewImageTheRightWayRound) {
  // The back faces mirror their coordinates so that the turned card reads correctly; the hinged and spinning
  // variants end on the front face.
  for (int variant = 0; variant < 12; ++variant) {
    SCOPED_TRACE(testing::Message() << "variant " << variant);
    ResetTransitionState();
    Start(17, variant, markedImage_);
    Advance(DWORD(g_transitionDuration));
    const std::vector<uint32_t> last = DrawFrame();
    EXPECT_EQ(g_transitionStep, nullptr);
    EXPECT_TRUE(ColourNear(At(last, 15, 15), kMarker, 40)) << "the marked corner is at the top left";
    EXPECT_TRUE(IsNew(At(last, kWidth - 15, kHeight - 15)));
    EXPECT_TRUE(IsNew(At(last, 15, kHeight - 15)));
    EXPECT_TRUE(IsNew(At(last, kWidth - 15, 15)));
  }
}

TEST_F(TransitionTest, IrisAndDissolveCutTheirHolesIntoTheOldFrame) {
  for (int effect : {12, 13}) {
    SCOPED_TRACE(testing::Message() << "effect " << effect);
    ResetTransitionState();
    Start(effect, -1);
    Advance(700);
    DrawFrame();
    const std::vector<uint32_t> frame = TexturePixels(g_transitionFrom);
    ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(frame[size_t(kHeight / 2) * kWidth + kWidth / 2] >> 24, 0u) << "the centre is cut out";
    EXPECT_EQ(frame[2 * kWidth + 2] >> 24, 0xFFu) << "the corner is still there";
    if (effect == 13) {
      EXPECT_GT(g_dissolveRadius, 0);
    }
    // Later frames only add to the hole: with the clock turned back nothing is restored.
    g_transitionStart += 300;
    DrawFrame();
    EXPECT_EQ(TexturePixels(g_transitionFrom)[size_t(kHeight / 2) * kWidth + kWidth / 2] >> 24, 0u);
  }
}

TEST_F(TransitionTest, GroupsChooseTheirEffects) {
  for (int last : {-1, 1, 5, 17}) EXPECT_EQ(ChooseTransitionEffect(kTransitionFadeGroup, last), 1);
  for (int group : {0, int(kTransitionOther), 7}) EXPECT_EQ(ChooseTransitionEffect(group, 17), 17);
  struct sRange {
    int group, low, high;
  };
  for (const sRange& r : {sRange{kTransitionScan, 2, 11}, sRange{kTransitionZoom, 12, 16}}) {
    int last = -1;
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
      const int e = ChooseTransitionEffect(r.group, last);
      EXPECT_GE(e, r.low);
      EXPECT_LE(e, r.high);
      EXPECT_NE(e, last) << "no effect follows itself";
      seen.insert(e);
      last = e;
    }
    EXPECT_EQ(int(seen.size()), r.high - r.low + 1);
  }
}

TEST_F(TransitionTest, RandomGroupLetsOnlyTheFlipFollowItself) {
  int after17Draw17 = 0, after17DrawHigh = 0;
  for (unsigned seed = 1; seed < 400; ++seed) {
    PlatformSeedRand(seed);
    const int draw = RandomInRange(1, 23);
    PlatformSeedRand(seed);
    const int chosen = ChooseTransitionEffect(kTransitionRandom, 17);
    if (draw == 17) {
      EXPECT_EQ(chosen, 16);
      ++after17Draw17;
    } else if (draw > 17) {
      EXPECT_EQ(chosen, 17);
      ++after17DrawHigh;
    } else {
      EXPECT_EQ(chosen, draw);
    }
    PlatformSeedRand(seed);
    const int afterFive = ChooseTransitionEffect(kTransitionRandom, 5);
    EXPECT_EQ(afterFive, draw == 5 ? 6 : draw > 17 ? 17 : draw);
  }
  EXPECT_GT(after17Draw17, 0);
  EXPECT_GT(after17DrawHigh, 0);
}

TEST_F(TransitionTest, FlipNeverRepeatsItsVariant) {
  g_shownImage = oldImage_;
  int last = g_lastFlipSubKind;
  for (int i = 0; i < 100; ++i) {
    PrepareTransition(17, -1);
    EXPECT_NE(g_transitionSubKind, last);
    EXPECT_EQ(g_lastFlipSubKind, g_transitionSubKind);
    EXPECT_GE(g_transitionSubKind, 0);
    EXPECT_LE(g_transitionSubKind, 11);
    last = g_transitionSubKind;
  }
  // After variant 11 a draw of 11 gives 10.
  for (unsigned seed = 1; seed < 400; ++seed) {
    PlatformSeedRand(seed);
    if (RandomInRange(0, 11) != 11) continue;
    PlatformSeedRand(seed);
    g_lastFlipSubKind = 11;
    PrepareTransition(17, -1);
    EXPECT_EQ(g_transitionSubKind, 10);
    return;
  }
  ADD_FAILURE() << "no seed draws 11";
}

TEST_F(TransitionTest, BeginChoosesFromTheGroupAndCapturesTheOldFrame) {
  g_transitionGroup = 0;  // before the options are read: the flip
  g_shownImage = oldImage_;
  BeginImageTransition();
  EXPECT_EQ(g_transitionEffect, 17);
  EXPECT_EQ(g_transitionStep, TransitionFlip3D);
  EXPECT_FALSE(g_transitionRunning);

  g_transitionGroup = kTransitionFadeGroup;
  BeginImageTransition();
  EXPECT_EQ(g_transitionStep, TransitionFade);
  ASSERT_NE(g_transitionFrom, nullptr);
  const std::vector<uint32_t> captured = TexturePixels(g_transitionFrom);
  ASSERT_EQ(captured.size(), size_t(kWidth) * kHeight);
  EXPECT_TRUE(ColourNear(captured[75 * kWidth + 5], kOldLight, 8));
  EXPECT_TRUE(ColourNear(captured[75 * kWidth + 15], kOldDark, 8));
}

TEST_F(TransitionTest, NothingRunsWhileOffOrWhileTheWindowIsResized) {
  g_transitionEffect = kTransitionsOff;
  g_transitionGroup = kTransitionFadeGroup;
  BeginImageTransition();
  EXPECT_EQ(g_transitionEffect, kTransitionsOff);
  EXPECT_EQ(g_transitionStep, nullptr);
  CaptureNewImage();
  EXPECT_FALSE(g_transitionRunning);

  g_transitionEffect = -1;
  g_currentClientRect.right = kWidth + 30;  // the size the window is being dragged to
  g_transitionRunning = true;
  BeginImageTransition();
  EXPECT_EQ(g_transitionStep, nullptr);
  EXPECT_FALSE(g_transitionRunning);
  CaptureNewImage();
  EXPECT_FALSE(g_transitionRunning);
}

TEST_F(TransitionTest, DeviceLossDuringAnEffectEndsItOnTheNewImage) {
  for (const sEffectCase& c : {sEffectCase{2, -1, 1500, true}, sEffectCase{12, -1, 1500, true},
                               sEffectCase{17, 0, 1000, true}, sEffectCase{17, 6, 1500, false}}) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " variant " << c.variant);
    ResetTransitionState();
    Start(c.effect, c.variant);
    Advance(200);
    DrawFrame();
    ASSERT_TRUE(g_graphics->BeginFrame(0));
    ASSERT_TRUE(D3D9TestLoseDevice(g_graphics->device));
    g_graphics->EndFrame();
    ASSERT_TRUE(g_graphics->deviceLost);
    Advance(100);
    DrawFrame();  // the frame that resets the device takes the render targets with it
    DrawFrame();
    EXPECT_EQ(g_transitionStep, nullptr);
    EXPECT_EQ(g_transitionFrom, nullptr);
    const std::vector<uint32_t> after = DrawFrame();
    EXPECT_EQ(Count(after, IsNew), kWidth * kHeight);
  }
}

TEST_F(TransitionTest, TableHoldsTheEffectsInOrder) {
  SizeHandlerTables();
  FillTransitionTable();
  ASSERT_EQ(TransitionTable.size(), size_t(kTransitionCount));
  EXPECT_EQ(TransitionTable[0], TransitionFade);
  EXPECT_EQ(TransitionTable[9], TransitionStripsHorizontal);
  EXPECT_EQ(TransitionTable[12], TransitionDissolve);
  EXPECT_EQ(TransitionTable[16], TransitionFlip3D);
}

}  // namespace
