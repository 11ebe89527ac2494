// The image search: the order of the hits, the folder walk over links, unreadable folders and many files, the
// whole search over a temporary tree, cancelling with F5 at any point, and the dialog that starts it.
#include "browser/image_search.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/document_globals.h"
#include "app/home_mode.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/histogram.h"
#include "browser/tests/screens_fixture.h"
#include "engine/logger.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/container.h"
#include "ui/input_box.h"

namespace screens_test {
namespace {

namespace fs = std::filesystem;

// The same picture of many colours the histogram tests rank.
sPicture Gradient(UINT size, int redShift) {
  return MakePicture(size, size, [size, redShift](int x, int y) {
    const int r = std::min(255, x * 255 / int(size - 1) + redShift);
    const uint32_t g = uint32_t(y * 255 / int(size - 1));
    const uint32_t b = uint32_t((x + y) * 127 / int(size - 1));
    return 0xFF000000u | uint32_t(r) << 16 | g << 8 | b;
  });
}

sPicture Checks(UINT size) {
  return MakePicture(size, size, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFFF0000u : 0xFF0000FFu; });
}

TEST(SortSearchHits, SmallestFirstWithTheFirstOfEqualsTaken) {
  const struct {
    std::vector<double> distances;
    std::string order;
  } cases[] = {
      {{0.03, 0.01, 0.03}, "BAC"},
      {{0.03, 0.03, 0.01}, "CBA"},  // A, B, C = 0.03, 0.03, 0.01: the swap moves A behind B
      {{0.0, 0.0, 0.0}, "ABC"},
      {{0.05, 0.04, 0.02, 0.0}, "DCBA"},
      {{0.01}, "A"},
  };
  for (const auto& c : cases) {
    std::vector<sSearchHit> hits;
    char names[8][2] = {};
    for (size_t i = 0; i < c.distances.size(); ++i) {
      names[i][0] = char('A' + i);
      hits.push_back(sSearchHit{c.distances[i], names[i]});
    }
    SortSearchHits(&hits);
    std::string order;
    for (const sSearchHit& hit : hits) order += hit.path;
    EXPECT_EQ(order, c.order);
  }
}

class ImageSearchTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    fade_ = MakeFadeWindow();
    feedback_ = MakeFeedbackWindow();
    feedback_->SetVisible(false);
    g_libraryOpen = false;
    g_documentKind = kDocNone;
    g_thumbnailCount = 5;
    g_cacheTime = 10000;
    g_searchProgressHook = nullptr;
    s_pressAt = -1;
    s_pressPhase = -1;
    s_redraws = 0;
    root_ = dir_.Path("pictures");
    fs::create_directories(root_);
  }
  void TearDown() override {
    ReleaseF5();
    g_searchProgressHook = nullptr;
    for (const std::string& folder : locked_) chmod(folder.c_str(), 0755);
    delete g_imageManager;
    g_imageManager = nullptr;
    delete g_stripContainer;
    g_stripContainer = nullptr;
    delete g_imageSearchDialog;
    g_imageSearchDialog = nullptr;
    g_closingDialogs.clear();
    delete[] g_searchImagePath;
    g_searchImagePath = nullptr;
    SetOptionText(g_lastFindTarget, nullptr);
    g_fadeWindow = nullptr;
    g_feedbackWindow = nullptr;
    delete fade_;
    delete feedback_;
    g_modeFunction = nullptr;
    g_contentDraw = nullptr;
    g_documentKind = kDocNone;
    ScreensTest::TearDown();
  }

  static void PressF5() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_F5;
    e.key.keysym.scancode = SDL_SCANCODE_F5;
    PlatformInjectSdlEvent(e);
  }
  static void ReleaseF5() {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = SDLK_F5;
    e.key.keysym.scancode = SDL_SCANCODE_F5;
    PlatformInjectSdlEvent(e);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Presses F5 when the search has redrawn its box for the given phase and count.
  // A press during the walk is let go when the comparison starts, as a user's short press would be.
  static void PressAtHook(int phase, unsigned done) {
    ++s_redraws;
    if (phase == s_pressPhase && int(done) == s_pressAt) PressF5();
    if (phase == 1 && s_pressPhase == 0 && done == 1) ReleaseF5();
  }

  std::string Picture(const std::string& relative, const sPicture& picture) {
    return SaveImage(root_ + "/" + relative, picture, D3DXIFF_PNG);
  }
  static std::string WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The index picture, a copy of it, a slightly warmer copy, unrelated pictures, too small pictures, a damaged
  // file, a file that is no picture and a link back to the top of the tree.
  void MakeTree() {
    // Red one step warmer moves about 4 % of the pixels into the next cell: alike, but not identical.
    index_ = Picture("index.png", Gradient(128, 0));
    copy_ = Picture("b/copy.png", Gradient(128, 0));
    warmer_ = Picture("a/warmer.png", Gradient(128, 1));
    Picture("a/checks.png", Checks(64));
    Picture("c/tiny.png", Gradient(15, 0));
    WriteFile(root_ + "/c/damaged.jpg", std::string("\xFF\xD8\xFF\xE0 not really a JPEG"));
    WriteFile(root_ + "/c/notes.txt", "not a picture");
    fs::create_directory_symlink(root_, root_ + "/b/loop");
  }
  void Search(const std::string& index, const std::string& folder) {
    g_searchImagePath = new char[index.size() + 1];
    std::memcpy(g_searchImagePath, index.c_str(), index.size() + 1);
    SetOptionText(g_lastFindTarget, folder.c_str());
    g_modeFunction = RunImageSearch;
    EXPECT_TRUE(RunImageSearch(true));
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    if (!g_imageManager) return out;
    for (const sImageEntry& e : g_imageManager->entries) out.push_back(e.path ? e.path : "");
    return out;
  }
  std::string ListFile() const { return std::string(g_programFolder) + "images.log"; }
  // Whether the image list takes files on this build; the opened document is checked only then.
  std::vector<std::string> Collect(const std::string& folder, unsigned* count, bool* finished) {
    const std::string path = dir_.Path("collected.txt");
    cLogger log;
    log.file = std::fopen(path.c_str(), "w");
    log.enabled = true;
    *count = 0;
    *finished = CollectImageFiles(folder.c_str(), &log, count);
    log.Close();
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The colours of the tree's index picture.
  void BuildIndex(cHistogramRGB* index) {
    cTexture* texture = new cTexture;
    made_.push_back(texture);
    ASSERT_TRUE(texture->LoadFromFile(graphics_, index_.c_str(), D3DFMT_A8R8G8B8, false));
    ASSERT_TRUE(index->Build(texture));
  }
  // The comparison of the pictures the last Collect listed with the index.
  void CompareCollected(const cHistogramRGB& index, unsigned count, std::vector<sSearchHit>* hits) {
    FILE* list = std::fopen(dir_.Path("collected.txt").c_str(), "r");
    ASSERT_NE(list, nullptr);
    CompareImages(&index, hits, list, int(count));
    std::fclose(list);
  }

  static inline int s_pressAt = -1;
  static inline int s_pressPhase = -1;
  static inline int s_redraws = 0;
  cUiWindow* fade_ = nullptr;
  cUiWindow* feedback_ = nullptr;
  std::string root_;
  std::string index_, copy_, warmer_;
  std::vector<std::string> locked_;
};

TEST_F(ImageSearchTest, WalkListsEachPictureOnceAndNeverEntersLinks) {
  MakeTree();
  const std::string locked = root_ + "/locked";
  fs::create_directories(locked);
  Picture("locked/hidden.png", Gradient(16, 0));
  chmod(locked.c_str(), 0);
  locked_.push_back(locked);
  unsigned count = 0;
  bool finished = false;
  const std::vector<std::string> lines = Collect(root_, &count, &finished);
  EXPECT_TRUE(finished);
  const std::vector<std::string> expected = {root_ + "/a/checks.png", root_ + "/a/warmer.png", root_ + "/b/copy.png",
                                             root_ + "/c/damaged.jpg", root_ + "/c/tiny.png", root_ + "/index.png"};
  std::vector<std::string> found = lines;
  if (getuid() == 0) {
    // The superuser reads the locked folder all the same.
    found.erase(std::remove(found.begin(), found.end(), root_ + "/locked/hidden.png"), found.end());
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(count, lines.size());
  // With or without the trailing separator, the same candidates.
  unsigned again = 0;
  EXPECT_EQ(Collect(root_ + "/", &again, &finished), lines);
  EXPECT_EQ(again, count);
  // A folder that does not exist contributes nothing.
  EXPECT_TRUE(Collect(root_ + "/missing", &again, &finished).empty());
  EXPECT_TRUE(finished);
  EXPECT_EQ(again, 0u);
}

TEST_F(ImageSearchTest, ComparisonKeepsTheAlikeAndSortsThemClosestFirst) {
  MakeTree();
  unsigned count = 0;
  bool finished = false;
  const std::vector<std::string> listed = Collect(root_, &count, &finished);
  ASSERT_EQ(listed.size(), 6u);
  cHistogramRGB index;
  ASSERT_NO_FATAL_FAILURE(BuildIndex(&index));
  std::vector<sSearchHit> hits;
  ASSERT_NO_FATAL_FAILURE(CompareCollected(index, count, &hits));
  SortSearchHits(&hits);
  std::vector<std::string> order;
  for (const sSearchHit& hit : hits) order.push_back(hit.path);
  // The copy and the index picture itself (distance 0, in walk order), then the warmer copy; the checks, the
  // tiny and the damaged pictures are left out.
  EXPECT_EQ(order, (std::vector<std::string>{copy_, index_, warmer_}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].distance, 0.0);
  EXPECT_EQ(hits[1].distance, 0.0);
  EXPECT_GT(hits[2].distance, 0.0);
  for (sSearchHit& hit : hits) delete[] hit.path;
  hits.clear();

  // F5 while the fourth candidate is compared: the hits before it are kept.
  g_searchProgressHook = PressAtHook;
  s_pressPhase = 1;
  s_pressAt = 4;
  ASSERT_NO_FATAL_FAILURE(CompareCollected(index, count, &hits));
  ReleaseF5();
  order.clear();
  for (const sSearchHit& hit : hits) order.push_back(hit.path);
  EXPECT_EQ(order, (std::vector<std::string>{warmer_, copy_}));  // a/checks, a/warmer, b/copy compared
  for (sSearchHit& hit : hits) delete[] hit.path;
}

// Every step of the walk and of the comparison draws its box; it is presented only when one refresh of the
// display has passed since the last present, the frames between would never reach the screen.
TEST_F(ImageSearchTest, EveryStepDrawsItsBoxAndPresentsAtMostOncePerRefresh) {
  MakeTree();
  struct sStep {
    int phase;
    unsigned done;
    uint64_t presents;
    uint32_t barEnd;  // phase 1: the back buffer at the bar's right end for this step
  };
  static std::vector<sStep> steps;
  static unsigned candidates = 0;
  steps.clear();
  candidates = 0;
  // Each step takes 5 ms of the clock.
  g_searchProgressHook = [](int phase, unsigned done) {
    sStep step{phase, done, D3D9TestPresentCount(), 0};
    if (phase == 1) {
      std::vector<uint32_t> pixels;
      UINT width = 0;
      EXPECT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &width, nullptr));
      const int half = int((300 - 2) * done * 0.5 / candidates);
      const size_t at = size_t(kHeight / 2 - 60 + 3) * width + size_t(kWidth / 2 + half);
      step.barEnd = at < pixels.size() ? pixels[at] : 0;
    }
    steps.push_back(step);
    PlatformAdvanceFakeTime(5);
  };
  PlatformAdvanceFakeTime(1000);
  const uint64_t before = D3D9TestPresentCount();
  const DWORD start = timeGetTime();
  unsigned count = 0;
  bool finished = false;
  Collect(root_, &count, &finished);
  ASSERT_EQ(count, 6u);
  candidates = count;
  cHistogramRGB index;
  ASSERT_NO_FATAL_FAILURE(BuildIndex(&index));
  std::vector<sSearchHit> hits;
  ASSERT_NO_FATAL_FAILURE(CompareCollected(index, count, &hits));
  for (sSearchHit& hit : hits) delete[] hit.path;

  D3DDISPLAYMODE mode{};
  ASSERT_EQ(graphics_->direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  const uint64_t rate = mode.RefreshRate ? mode.RefreshRate : 60;
  ASSERT_GT(steps.size(), 12u);
  uint64_t last = before;
  DWORD lastShown = 0;
  int shown = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    const DWORD now = start + DWORD(5 * k);
    const bool due = k == 0 || uint64_t(now - lastShown) * rate >= 1000;
    EXPECT_EQ(steps[k].presents - last, due ? 1u : 0u);
    if (due) {
      lastShown = now;
      ++shown;
    }
    last = steps[k].presents;
    if (steps[k].phase == 1) EXPECT_NE(steps[k].barEnd, 0xFF000000u) << "bar of step " << steps[k].done;
  }
  EXPECT_LT(shown, int(steps.size()) / 2);
}

// A step's frame drawn over the last one kept in the back buffer is the frame drawn over a cleared screen, for
// every depth test the outline may be drawn with.
TEST_F(ImageSearchTest, EveryStepsFrameIsTheSameWhetherTheLastWasShownOrKept) {
  MakeTree();
  struct sDepth {
    DWORD enable, write, test;
  };
  const sDepth depths[] = {{TRUE, TRUE, D3DCMP_LESSEQUAL}, {TRUE, TRUE, D3DCMP_LESS},
                           {TRUE, TRUE, D3DCMP_GREATEREQUAL}, {TRUE, FALSE, D3DCMP_LESS}, {FALSE, TRUE, D3DCMP_LESS}};
  static std::vector<std::vector<uint32_t>> frames;
  static DWORD stepMs = 0;
  g_searchProgressHook = [](int, unsigned) {
    std::vector<uint32_t> pixels;
    UINT width = 0;
    EXPECT_TRUE(D3D9TestReadBackBuffer(g_graphics->device, &pixels, &width, nullptr));
    frames.push_back(std::move(pixels));
    PlatformAdvanceFakeTime(stepMs);
  };
  IDirect3DDevice9* device = graphics_->device;
  for (const sDepth& depth : depths) {
    SCOPED_TRACE(testing::Message() << "depth " << depth.enable << depth.write << depth.test);
    std::vector<std::vector<uint32_t>> runs[2];
    uint64_t presents[2] = {};
    size_t scenes[2] = {};  // scenes begun by the walk and the comparison
    for (int run = 0; run < 2; ++run) {
      device->SetRenderState(D3DRS_ZENABLE, depth.enable);
      device->SetRenderState(D3DRS_ZWRITEENABLE, depth.write);
      device->SetRenderState(D3DRS_ZFUNC, depth.test);
      // First every frame shown (a second per step), then most kept (a millisecond per step).
      stepMs = run == 0 ? 1000 : 1;
      PlatformAdvanceFakeTime(1000);
      frames.clear();
      const uint64_t before = D3D9TestPresentCount();
      D3D9TestClearCallLog();
      D3D9TestEnableCallLog(true);
      unsigned count = 0;
      bool finished = false;
      Collect(root_, &count, &finished);
      ASSERT_EQ(count, 6u);
      cHistogramRGB index;
      ASSERT_NO_FATAL_FAILURE(BuildIndex(&index));
      std::vector<sSearchHit> hits;
      ASSERT_NO_FATAL_FAILURE(CompareCollected(index, count, &hits));
      for (sSearchHit& hit : hits) delete[] hit.path;
      presents[run] = D3D9TestPresentCount() - before;
      D3D9TestEnableCallLog(false);
      const std::vector<std::string>& calls = D3D9TestCallLog();
      scenes[run] = size_t(std::count(calls.begin(), calls.end(), std::string("BeginScene()")));
      runs[run] = std::move(frames);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(presents[0], runs[0].size());
    EXPECT_LT(presents[1], runs[1].size() / 2);
    // Shown, every step draws its frame; kept, a walk step whose box is the one already in the back buffer does
    // not draw it again, while each comparison step moves the bar and draws.
    EXPECT_EQ(scenes[0], runs[0].size());
    EXPECT_LT(scenes[1], runs[1].size());
    EXPECT_GE(scenes[1], 6u);
    for (size_t k = 0; k < runs[0].size(); ++k) EXPECT_TRUE(runs[0][k] == runs[1][k]) << "step " << k;
  }
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

TEST_F(ImageSearchTest, SearchRanksTheCopyFirstTheShiftedCopyNextAndLeavesTheRestOut) {
  MakeTree();
  Search(index_, root_);
  EXPECT_FALSE(fs::exists(ListFile()));
  EXPECT_EQ(g_searchImagePath, nullptr);
  EXPECT_STREQ(g_lastFindTarget, root_.c_str());  // remembered for the next run
  // The index picture and its copy (distance 0, in walk order), then the warmer copy.
  EXPECT_EQ(Entries(), (std::vector<std::string>{copy_, index_, warmer_}));
  EXPECT_EQ(g_documentKind, kDocImage);
  EXPECT_EQ(g_contentDraw, &DrawImageDocument);
  EXPECT_EQ(g_modeFunction, &ViewerModeFrame);
  EXPECT_FALSE(g_documentLoading);
  EXPECT_EQ(g_fadeWindow->GetColor(true), 0u);
}

TEST_F(ImageSearchTest, NoMatchShowsTheMessageAndGoesBackWhereItCameFrom) {
  Picture("tiny1.png", Gradient(15, 0));
  Picture("tiny2.png", Gradient(15, 0));
  const std::string index = SaveImage(dir_.Path("index.png"), Gradient(64, 0), D3DXIFF_PNG);
  const struct {
    bool library;
    ModeFunction mode;
  } cases[] = {{false, &ViewerModeFrame}, {true, &HomeModeFrame}};
  for (const auto& c : cases) {
    g_libraryOpen = c.library;
    feedback_->SetVisible(false);
    Search(index, root_);
    EXPECT_EQ(g_modeFunction, c.mode);
    EXPECT_TRUE(feedback_->IsVisible());
    EXPECT_STREQ(feedback_->GetText(), "没有找到匹配图像或者操作已被取消。");
    EXPECT_EQ(g_imageManager, nullptr);
    EXPECT_FALSE(fs::exists(ListFile()));
  }
  g_libraryOpen = false;
  // An index picture that cannot be loaded or is too small: no hits, and its path is kept.
  for (const std::string& bad : {dir_.Path("absent.png"), root_ + "/tiny1.png"}) {
    feedback_->SetVisible(false);
    Search(bad, root_);
    EXPECT_TRUE(feedback_->IsVisible());
    ASSERT_NE(g_searchImagePath, nullptr);
    EXPECT_EQ(std::string(g_searchImagePath), bad);
    delete[] g_searchImagePath;
    g_searchImagePath = nullptr;
  }
}

TEST_F(ImageSearchTest, F5CancelsAtAnyPointAndKeepsTheHitsFoundSoFar) {
  MakeTree();
  // Held from the start: the walk stops at its first entry, nothing is compared.
  PressF5();
  Search(index_, root_);
  EXPECT_TRUE(feedback_->IsVisible());
  EXPECT_EQ(g_imageManager, nullptr);
  EXPECT_FALSE(fs::exists(ListFile()));
  ReleaseF5();

  // Pressed in the middle of the walk: the comparison runs over what was listed (a/checks.png, a/warmer.png).
  g_searchProgressHook = PressAtHook;
  s_pressPhase = 0;
  s_pressAt = 2;
  feedback_->SetVisible(false);
  Search(index_, root_);
  ReleaseF5();
  EXPECT_FALSE(fs::exists(ListFile()));
  EXPECT_EQ(Entries(), (std::vector<std::string>{warmer_}));
  EXPECT_FALSE(fs::exists(ListFile()));

  // Pressed while comparing the fourth candidate: the two hits before it are shown, closest first.
  s_pressPhase = 1;
  s_pressAt = 4;
  s_redraws = 0;
  Search(index_, root_);
  ReleaseF5();
  EXPECT_EQ(Entries(), (std::vector<std::string>{copy_, warmer_}));
  EXPECT_FALSE(fs::exists(ListFile()));
  EXPECT_EQ(g_modeFunction, &ViewerModeFrame);
}

TEST_F(ImageSearchTest, TenThousandFilesAreWalkedAndTheWalkCancels) {
  for (int i = 0; i < 10000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/many/f%05d.%s", root_.c_str(), i, i % 10 ? "dat" : "jpg");
    if (i == 0) fs::create_directories(root_ + "/many");
    std::ofstream(name) << 'x';
  }
  // The walk runs without a device here: its box would be presented once per entry, thousands of frames that
  // show nothing this test looks at; the smaller trees above walk with the device.
  cGraphics* const device = g_graphics;
  g_graphics = nullptr;
  unsigned count = 0;
  bool finished = false;
  EXPECT_EQ(Collect(root_, &count, &finished).size(), 1000u);
  EXPECT_TRUE(finished);
  EXPECT_EQ(count, 1000u);
  g_searchProgressHook = PressAtHook;
  s_pressPhase = 0;
  s_pressAt = 500;
  s_redraws = 0;
  const std::vector<std::string> cut = Collect(root_, &count, &finished);
  g_graphics = device;
  EXPECT_FALSE(finished);
  EXPECT_EQ(count, 500u);
  EXPECT_LT(s_redraws, 10000);
}

TEST_F(ImageSearchTest, DialogStartsASearchWithTrimmedInputsOnlyOnce) {
  BuildImageSearchDialog();
  ASSERT_NE(g_imageSearchDialog, nullptr);
  cUiContainer* dialog = g_imageSearchDialog;
  EXPECT_EQ(dialog->containerId, 0x2012);
  EXPECT_EQ(dialog->homeRect.left, 232);  // 560 x 240 centred on 1024 x 768
  EXPECT_EQ(dialog->homeRect.top, 264);
  EXPECT_TRUE(dialog->sliding);
  BuildImageSearchDialog();  // once only
  EXPECT_EQ(g_imageSearchDialog, dialog);
  for (int id : {512, 515, 806, 807, 808, 810, 809, 811, 526, 813, 812, 520, 524, 521}) {
    EXPECT_NE(dialog->FindChild(id), nullptr) << id;
  }
  auto* image = static_cast<cUiInputBox*>(dialog->FindChild(808));
  auto* folder = static_cast<cUiInputBox*>(dialog->FindChild(809));
  EXPECT_TRUE(image->HasFocus());

  // An empty field stops the start.
  image->SetText(" \t ");
  folder->SetText("/somewhere");
  sEvent confirm = Click(0x2012, 520);
  OnImageSearchDialogClick(&confirm);
  EXPECT_NE(g_modeFunction, &RunImageSearch);
  EXPECT_EQ(g_searchImagePath, nullptr);

  image->SetText("  /pictures/index.png\t");
  folder->SetText("\t/pictures \n");
  OnImageSearchDialogClick(&confirm);
  EXPECT_EQ(g_modeFunction, &RunImageSearch);
  ASSERT_NE(g_searchImagePath, nullptr);
  EXPECT_STREQ(g_searchImagePath, "/pictures/index.png");
  EXPECT_STREQ(g_lastFindTarget, "/pictures");
  EXPECT_FALSE(dialog->visible);  // hidden while the search runs
  // Pressed again while the search is pending: nothing changes.
  char* pending = g_searchImagePath;
  image->SetText("/other.png");
  OnImageSearchDialogClick(&confirm);
  EXPECT_EQ(g_searchImagePath, pending);

  // Clear empties both fields; close slides the dialog up and hands it to the closing list.
  sEvent clear = Click(0x2012, 524);
  OnImageSearchDialogClick(&clear);
  EXPECT_STREQ(image->GetText(), "");
  EXPECT_STREQ(folder->GetText(), "");
  dialog->sliding = false;
  sEvent close = Click(0x2012, 521);
  OnImageSearchDialogClick(&close);
  EXPECT_TRUE(dialog->sliding);
  EXPECT_TRUE(dialog->slideOut);
  EXPECT_EQ(dialog->slideEnd.y, -240);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  EXPECT_EQ(g_closingDialogs[0], dialog);
}

TEST_F(ImageSearchTest, CloseHidesTheDialogAtOnceWhileItSlidesInAndTheFolderStartsEmpty) {
  SetOptionText(g_lastFindTarget, "/pictures/last");
  BuildImageSearchDialog();
  cUiContainer* dialog = g_imageSearchDialog;
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->sliding);
  EXPECT_STREQ(static_cast<cUiInputBox*>(dialog->FindChild(809))->GetText(), "");
  sEvent close = Click(0x2012, 521);
  OnImageSearchDialogClick(&close);
  EXPECT_FALSE(dialog->visible);
  EXPECT_FALSE(dialog->sliding);
  EXPECT_EQ(dialog->rect.top, dialog->homeRect.top);
  OnImageSearchDialogClick(&close);  // closed already: nothing more
  EXPECT_FALSE(dialog->visible);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  EXPECT_EQ(g_closingDialogs[0], dialog);
  // The next frame takes it away.
  HomeModeFrame(true);
  EXPECT_EQ(g_imageSearchDialog, nullptr);
  EXPECT_TRUE(g_closingDialogs.empty());
}

}  // namespace
}  // namespace screens_test
