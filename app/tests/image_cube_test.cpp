// The image cube on the real device: the first page drawn on the front face with its thumbnails, picking, drags
// that turn and page within their limits, the click's snap turn, the wheel's bounds, the recent list newest first,
// double clicks and leaving with every thumbnail given back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/image_cube.h"
#include "app/list_files.h"
#include "app/screen_globals.h"
#include "app/tests/effects_device.h"
#include "app/view_geometry.h"
#include "app/window_proc.h"
#include "codecs/png.h"
#include "engine/math3d.h"
#include "engine/model_view_camera.h"
#include "ui/container.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kColours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

class ImageCubeTest : public ViewerDeviceTest {
 protected:
  ImageCubeTest() {
    width_ = kW;
    height_ = kH;
  }

  void SetUp() override {
    ViewerDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    std::snprintf(g_skinFolder, sizeof g_skinFolder, "%s/gui/", ZELMORA_BIN_DIR);
    g_skinFolderLength = int(std::strlen(g_skinFolder));
    g_cubeCamera = new cModelViewCamera;
    g_cubeBaseDistance = float(kH / 2) / std::tan(float(M_PI) / 8.0f);
    g_libCols = 3;
    g_libRows = 2;
    g_itemsPerPage = 6;
    g_cellWidth = 100;
    g_cellHeight = 80;
    g_normalColour = 0xFF808080;
    g_selectedColour = 0xFFFF3300;
    g_hoverColour = 0xFFFFCC00;
    g_selectedIndex = 0;
    g_hoverIndex = -1;
    g_modeFunction = BlankScreen;
    g_favourites = new sEntryList;
    g_imageHistory = new sEntryList;
    g_browserPage = 2;
  }

  void TearDown() override {
    ReleaseCubeFaces();
    delete g_cubeBar;
    g_cubeBar = nullptr;
    g_cubeActive = false;
    g_zoomRunning = false;
    g_splashTarget = nullptr;
    g_cubeFrameTarget = nullptr;
    delete g_cubeCamera;
    g_cubeCamera = nullptr;
    delete g_favourites;
    g_favourites = nullptr;
    delete g_imageHistory;
    g_imageHistory = nullptr;
    g_modeFunction = nullptr;
    g_browserPage = 0;
    ViewerDeviceTest::TearDown();
  }

  static bool BlankScreen(bool present) {
    if (!g_graphics->BeginFrame(0xFF000000)) return true;
    if (present) g_graphics->EndFrame();
    return true;
  }

  // count favourites, entry i a 40 x 30 picture of colour i mod 6.
  void Fill(sEntryList* list, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string path = dir_.Path("p" + std::to_string(i) + ".png");
      std::vector<uint32_t> pixels(40 * 30, kColours[i % 6]);
      BITMAPINFOHEADER header{};
      header.biWidth = 40;
      header.biHeight = 30;
      header.biBitCount = 32;
      ASSERT_TRUE(SavePng(path.c_str(), &header, pixels.data(), 160));
      list->push_back({"p" + std::to_string(i), path});
    }
    g_pageCount = count == 0 ? 0 : (count - 1) / g_itemsPerPage + 1;
  }

  void Enter(int count) {
    Fill(g_browserPage == 3 ? g_imageHistory : g_favourites, count);
    EnterImageCube();
    ASSERT_EQ(g_modeFunction, DrawImageCube);
    Advance(900);  // past the entry fade
    DrawImageCube(true);
  }

  // Where a point of the box lands on the screen under the cube's camera.
  static POINT Project(const sVector3& p, int row) {
    sMatrix world = IdentityMatrix();
    world.m[3][1] = -float(row * (g_cellHeight + 20));
    sMatrix all = MultiplyMatrices(MultiplyMatrices(world, g_cubeCamera->UpdateViewMatrix()), g_projectionMatrix);
    const sVector3 ndc = TransformCoord(p, all);
    return POINT{LONG((ndc.x + 1.0f) * 0.5f * kW), LONG((1.0f - ndc.y) * 0.5f * kH)};
  }
  static POINT CellCentre(int face, int column, int row) {
    const sCubeVertex* q = g_cubeFaceQuads[face][column];
    return Project({(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2, (q[0].z + q[3].z) / 2}, row);
  }

  // A drag by dx pixels in one move, from the centre.
  static void Drag(int dx) {
    g_dragX = kW / 2;
    g_dragY = kH / 2;
    OnCubeMouseMove(kW / 2 + dx, kH / 2, true);
  }

  static int References(int handle) {
    cTexture* texture = g_textureManager->GetTexture(handle);
    return texture ? texture->referenceCount : 0;
  }
};

TEST_F(ImageCubeTest, FirstPageStandsOnTheFrontFaceAndPicksItsCells) {
  Enter(8);
  EXPECT_TRUE(g_cubeActive);
  ASSERT_NE(g_cubeBar, nullptr);
  EXPECT_EQ(g_cubeBar->containerId, 0x2013);
  EXPECT_NE(g_cubeBar->FindButton(kCubeCloseButton), nullptr);
  EXPECT_NE(g_cubeFrameTarget, nullptr);
  EXPECT_FALSE(g_zoomRunning) << "the entry fade ended and took its capture";
  EXPECT_EQ(g_textureManager->FindByName("SplashScreen"), 0);
  for (int i = 0; i < 6; ++i) EXPECT_NE(g_cubeState.current.textures[i], 0) << i;
  EXPECT_EQ(g_cubeState.next.face, 1);
  EXPECT_EQ(g_cubeState.next.page, 1);

  ASSERT_TRUE(g_graphics->BeginFrame(g_backColour));
  DrawCubeFaces(8);
  const std::vector<uint32_t> frame = Pixels();
  g_graphics->EndFrame();
  SavePicture("cube-front");
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      const POINT p = CellCentre(0, column, row);
      ASSERT_TRUE(p.x > 0 && p.x < kW && p.y > 0 && p.y < kH);
      EXPECT_TRUE(ColourNear(At(frame, p.x, p.y), kColours[row * 3 + column], 8))
          << "cell " << row * 3 + column << " at " << p.x << ", " << p.y;
      EXPECT_TRUE(PickCubeFaces(p.x, p.y, true));
      EXPECT_EQ(g_selectedIndex, row * 3 + column);
      EXPECT_EQ(g_cubeState.hoveredFace, 0);
    }
  }
  // Between the cells: the frame's gap, no pick.
  const POINT a = CellCentre(0, 0, 0), b = CellCentre(0, 1, 0);
  EXPECT_FALSE(PickCubeFaces((a.x + b.x) / 2, a.y, true));
}

TEST_F(ImageCubeTest, DragsTurnAndPageWithinTheirLimits) {
  struct sCase {
    int entries;
    std::vector<int> drags;  // pixels per move; negative moves left
    int angle;               // afterwards
    int currentPage;
  } cases[] = {
      {6, {-200}, 0, 0},                         // one page: nothing turns
      {12, {-300}, 89, 0},                       // one move turns at most 89 degrees, not 150
      {12, {-178, -178, -178}, 90, 0},           // two pages: stops with the second face square
      {12, {-178, -178, 60, 200, 200}, 0, 0},    // and back to the first, no further
      {8, {-20, 40}, 0, 0},                      // page 0: from 10 toward -10 stops at 0
      {30, {-178, -178, -178, -178}, 356, 3},    // five pages: one face per page
      {30, {-178, -178, -178, -178, -178, -178}, 0, 4},  // the last page square after a full turn, no further
  };
  for (const sCase& c : cases) {
    g_favourites->clear();
    ReleaseCubeFaces();
    Enter(c.entries);
    for (int dx : c.drags) Drag(dx);
    EXPECT_EQ(g_cubeState.angle, c.angle) << c.entries << " entries, " << c.drags.size() << " drags";
    EXPECT_EQ(g_cubeState.current.page, c.currentPage) << c.entries << " entries, " << c.drags.size() << " drags";
    LeaveImageCube();
    delete g_cubeBar;
    g_cubeBar = nullptr;
    Advance(900);
  }
}

TEST_F(ImageCubeTest, LaterPageDragPassesZeroAndPagesBack) {
  Enter(36);
  for (int i = 0; i < 5; ++i) Drag(-178);  // a full turn and a bit: page 4 on the front face
  ASSERT_EQ(g_cubeState.angle, 85);
  ASSERT_EQ(g_cubeState.current.page, 4);
  Drag(150);
  ASSERT_EQ(g_cubeState.angle, 10);
  Drag(40);  // on page 0 this stops at 0; here it passes it
  EXPECT_EQ(g_cubeState.angle, -10);
  EXPECT_EQ(g_cubeState.current.page, 3);
  EXPECT_EQ(g_cubeState.current.face, 3);
  EXPECT_EQ(g_cubeState.next.page, 4);
  EXPECT_EQ(g_cubeState.next.face, 0);
}

TEST_F(ImageCubeTest, ClickSnapsTheClickedFaceSquare) {
  Enter(12);
  Drag(-90);  // 45 degrees
  ASSERT_EQ(g_cubeState.angle, 45);
  DrawImageCube(true);
  // A thumbnail of the current page (front face, still half seen): the cube turns back by 45 degrees.
  const POINT p = CellCentre(0, 0, 0);
  const long start = PlatformClock();
  OnCubeLeftButtonDown(p.x, p.y);
  EXPECT_EQ(g_selectedIndex, 0);
  EXPECT_EQ(g_cubeState.angle, 0);
  EXPECT_GE(PlatformClock() - start, 249);
  const sVector3 eye = g_cubeCamera->eye;
  EXPECT_NEAR(eye.x, 0.0f, 1.0f);
  EXPECT_NEAR(eye.z, -1.5f * g_cubeBaseDistance, 1.0f);
  // The same on the next page's face: the cube turns up to it.
  Drag(-90);
  DrawImageCube(true);
  const POINT q = CellCentre(1, 2, 0);
  OnCubeLeftButtonDown(q.x, q.y);
  EXPECT_EQ(g_selectedIndex, 8);
  EXPECT_EQ(g_cubeState.angle, 90);
  EXPECT_EQ(g_cubeState.next.page, 1) << "two pages: the second stays the next record";
  EXPECT_NEAR(g_cubeCamera->eye.x, 1.5f * g_cubeBaseDistance, 1.0f);
}

// A widget of the cube bar that notes the camera's turn (degrees, 0 facing the front face) at every frame.
class PoseRecorder : public cUiWindow {
 public:
  explicit PoseRecorder(std::vector<float>* poses) : poses_(poses) {}
  bool Draw() override { return DrawWithoutTooltip(); }
  bool DrawWithoutTooltip() override {
    const sVector3 eye = g_cubeCamera->eye;
    poses_->push_back(std::atan2(eye.x, -eye.z) * 180.0f / float(M_PI));
    return true;
  }

 private:
  std::vector<float>* poses_;
};

TEST_F(ImageCubeTest, SnapFramesTurnStepByStepBetweenTheStartAndTheEnd) {
  std::vector<float> poses;
  struct Step {
    std::vector<int> drags;
    int face, column;  // the clicked cell
    int from, to;      // the cube's angle before and after
  } steps[] = {
      {{-90}, 0, 0, 45, 0},   // down to the current page
      {{-90}, 1, 2, 45, 90},  // up to the next one
      {{-178, -178, -178, -178, -178, 150, 40, 40}, 3, 2, -30, -90},  // down from below zero
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.from << " to " << s.to);
    Enter(36);
    ASSERT_NE(g_cubeBar, nullptr);
    ASSERT_TRUE(g_cubeBar->visible);
    ASSERT_TRUE(g_cubeBar->AddChild(new PoseRecorder(&poses)));
    for (int dx : s.drags) Drag(dx);
    ASSERT_EQ(g_cubeState.angle, s.from);
    DrawImageCube(true);
    const POINT p = CellCentre(s.face, s.column, 0);
    poses.clear();
    OnCubeLeftButtonDown(p.x, p.y);
    ASSERT_EQ(g_cubeState.angle % 360, s.to % 360);
    ASSERT_GE(poses.size(), 3u);
    // Each frame on the way lies between the start and the end, a little further than the frame before.
    const float low = float(std::min(s.from, s.to)), high = float(std::max(s.from, s.to));
    const float sign = s.to > s.from ? 1.0f : -1.0f;
    int between = 0;
    for (size_t i = 0; i < poses.size(); ++i) {
      // Angles past a half turn come back as their negative; none of these turns reaches one.
      const float pose = poses[i];
      EXPECT_GE(pose, low - 0.5f) << i;
      EXPECT_LE(pose, high + 0.5f) << i;
      if (i > 0) EXPECT_GE(sign * (pose - poses[i - 1]), -0.5f) << i;
      between += pose > low + 1.0f && pose < high - 1.0f;
    }
    EXPECT_GE(between, 1);
    EXPECT_NEAR(poses.back(), float(s.to), 0.5f);
    LeaveImageCube();
    delete g_cubeBar;
    g_cubeBar = nullptr;
    Advance(900);
    g_favourites->clear();
    ReleaseCubeFaces();
  }
}

TEST_F(ImageCubeTest, ClickFromANegativeAngleTurnsDownAndPagesBack) {
  Enter(36);
  for (int i = 0; i < 5; ++i) Drag(-178);  // 85 degrees, page 4 in front
  Drag(150);                               // 10
  Drag(40);                                // -10: page 3 on the left face
  Drag(40);                                // -30
  ASSERT_EQ(g_cubeState.angle, -30);
  ASSERT_EQ(g_cubeState.current.page, 3);
  DrawImageCube(true);
  const POINT p = CellCentre(3, 2, 0);
  ASSERT_TRUE(p.x > 0 && p.x < kW && p.y > 0 && p.y < kH) << p.x << ", " << p.y;
  OnCubeLeftButtonDown(p.x, p.y);
  EXPECT_EQ(g_selectedIndex, 3 * 6 + 2);
  EXPECT_EQ(g_cubeState.angle, -90);
  EXPECT_EQ(g_cubeState.next.page, 3) << "the clicked page, seen square";
  EXPECT_EQ(g_cubeState.next.face, 3);
  EXPECT_EQ(g_cubeState.current.page, 2);
  EXPECT_NEAR(g_cubeCamera->eye.x, -1.5f * g_cubeBaseDistance, 1.0f);
  EXPECT_NEAR(g_cubeCamera->eye.z, 0.0f, 1.0f);
}

TEST_F(ImageCubeTest, WheelKeepsTheCameraBetweenItsBounds) {
  Enter(6);
  for (int i = 0; i < 20; ++i) OnCubeMouseWheel(-120);
  EXPECT_FLOAT_EQ(g_cubeCamera->radius, 1.5f * g_cubeBaseDistance);
  for (int i = 0; i < 20; ++i) OnCubeMouseWheel(240);
  EXPECT_FLOAT_EQ(g_cubeCamera->radius, 2.5f * g_cubeBaseDistance);
  OnCubeMouseWheel(-120);
  EXPECT_LT(g_cubeCamera->radius, 2.5f * g_cubeBaseDistance);
}

TEST_F(ImageCubeTest, RecentListShowsNewestFirstAndOpensOnlyPictures) {
  g_browserPage = 3;
  Fill(g_imageHistory, 4);
  // The newest entry is no picture.
  const std::string notes = dir_.Path("notes.txt");
  if (std::FILE* f = std::fopen(notes.c_str(), "wb")) std::fclose(f);
  g_imageHistory->push_back({"notes", notes});
  EnterImageCube();
  Advance(900);
  DrawImageCube(true);
  EXPECT_EQ(g_cubeState.current.textures[0], 0);
  cTexture* second = g_textureManager->GetTexture(g_cubeState.current.textures[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(second->fileName), (*g_imageHistory)[3].path);
  // A double click on the first cell picks it but opens nothing.
  const POINT p = CellCentre(0, 0, 0);
  g_dragX = p.x;
  g_dragY = p.y;
  g_listSource = 0;
  EXPECT_FALSE(OnCubeDoubleClick(p.x, p.y));
  EXPECT_EQ(g_selectedIndex, 0);
  EXPECT_EQ(g_listSource, 0);
  EXPECT_FALSE(g_zoomRunning);
  // Outside every thumbnail: nothing either.
  g_dragX = 5;
  g_dragY = 5;
  EXPECT_FALSE(OnCubeDoubleClick(5, 5));
  EXPECT_EQ(g_listSource, 0);
}

TEST_F(ImageCubeTest, AlbumCellWithoutAPictureOpensNothing) {
  g_browserPage = 1;
  sAlbumList* saved = g_albums;
  g_albums = new sAlbumList;
  for (const char* name : {"empty1", "empty2"}) {
    std::filesystem::create_directories(dir_.Path(name));
    sAlbum album;
    album.name = name;
    album.folder = dir_.Path(name) + "/";
    g_albums->push_back(album);
  }
  g_pageCount = 1;
  EnterImageCube();
  Advance(900);
  DrawImageCube(true);
  const POINT p = CellCentre(0, 1, 0);
  g_dragX = p.x;
  g_dragY = p.y;
  g_listSource = 0;
  EXPECT_FALSE(OnCubeDoubleClick(p.x, p.y));
  EXPECT_EQ(g_selectedIndex, 1);
  EXPECT_EQ(g_listSource, 0);
  ReleaseCubeFaces();
  delete g_albums;
  g_albums = saved;
}

TEST_F(ImageCubeTest, LeavingGivesEveryThumbnailBack) {
  Enter(20);  // four pages: turning onto the last one makes both records hold it
  for (int i = 0; i < 4; ++i) {
    Drag(-178);
    for (int f = 0; f < 8; ++f) DrawImageCube(true);  // the turned pages load one cell per frame
  }
  ASSERT_EQ(g_cubeState.angle, 270);
  ASSERT_EQ(g_cubeState.current.page, 3);
  ASSERT_EQ(g_cubeState.next.page, 3);
  std::vector<int> handles;
  for (const sCubeFace* r : {&g_cubeState.current, &g_cubeState.next}) {
    for (int t : r->textures) {
      if (t) handles.push_back(t);
    }
  }
  ASSERT_FALSE(handles.empty());
  LeaveImageCube();
  EXPECT_FALSE(g_cubeActive);
  EXPECT_EQ(g_cubeFrameTarget, nullptr);
  EXPECT_EQ(g_textureManager->FindByName("ShadowMap"), 0);
  EXPECT_TRUE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 16);
  for (int h : handles) EXPECT_LE(References(h), 0) << h;
  // Entering again during that fade ends it first.
  EnterImageCube();
  EXPECT_EQ(g_zoomKind, 15);
  EXPECT_NE(g_splashTarget, nullptr);
}

}  // namespace
