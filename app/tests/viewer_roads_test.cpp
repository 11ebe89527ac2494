// The whole viewer along its main roads: dropped pictures and models of every family drawn on the screen, damaged
// files refused with their message, an album opened from the library and the way back, and the fades from the
// viewer to the home screen, all on the fake clock.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/home_mode.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/screen_globals.h"
#include "app/tests/app_fixture.h"
#include "app/viewer_frame.h"
#include "codecs/png.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/mesh/xmodel.h"
#include "models/mesh/zelmora.h"
#include "platform/shell/dialog_queue.h"
#include "tools/fixture_file.h"
#include "tools/md3_writer.h"
#include "tools/mesh_model_writers.h"
#include "tools/obj_writer.h"
#include "tools/scene_model_writers.h"
#include "tools/xfile_samples.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/window.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

constexpr uint32_t kBackground = 0x203040;  // the viewer's background colour, set by the options below
constexpr char kImageFailed[] = "抱歉，打开图像文件出错！^_^";
constexpr char kModelFailed[] = "抱歉，打开模型文件出错！^_^";

// A square facing the camera on both sides, so that neither winding is culled: (-1, -1) to (1, 1) at z = 0.
const float kSquare[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
const int kSquareFaces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};

std::string ObjSquare() {
  std::string out;
  for (const auto& v : kSquare)
    out += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  for (const auto& f : kSquareFaces)
    out += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " + std::to_string(f[2] + 1) + "\n";
  return out;
}

std::string PlyTextSquare() {
  std::string out =
      "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 4\nproperty list uchar int vertex_indices\nend_header\n";
  for (const auto& v : kSquare)
    out += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
  for (const auto& f : kSquareFaces)
    out += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "\n";
  return out;
}

std::vector<tools::StlFacet> StlSquare() {
  std::vector<tools::StlFacet> facets;
  for (const auto& f : kSquareFaces) {
    tools::StlFacet facet{{0, 0, f[1] == 1 || f[2] == 3 ? -1.0f : 1.0f}, {}};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) facet.corners[k][c] = kSquare[f[k]][c];
    facets.push_back(facet);
  }
  return facets;
}

// The 3DS and MD2 files keep z up: the square stands in their x-z plane.
Bytes Square3ds() {
  tools::Object3ds square;
  square.name = "square";
  for (const auto& v : kSquare) square.vertices.push_back({v[0], v[2], v[1]});
  for (const auto& f : kSquareFaces) square.faces.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2])});
  return tools::Build3ds({square});
}

Bytes SquareMd2() {
  tools::Md2Model m;
  m.texCoords = {{0, 0}, {255, 0}, {255, 127}, {0, 127}};
  for (const auto& f : kSquareFaces)
    m.triangles.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), uint16_t(f[0]), uint16_t(f[1]),
                           uint16_t(f[2])});
  tools::Md2Frame frame;
  frame.name = "stand";
  frame.scale = {1.0f / 100, 1.0f / 100, 1.0f / 100};
  frame.translate = {-1, -1, -1};
  for (const auto& v : kSquare)
    frame.vertices.push_back({uint8_t((v[0] + 1) * 100), uint8_t(100), uint8_t((v[1] + 1) * 100), 0});
  m.frames = {frame};
  return tools::BuildMd2(m);
}

// Quake's files keep z up as well.
Bytes SquareMd3() {
  tools::Md3Layout layout;
  tools::Md3SurfaceLayout s;
  for (const auto& v : kSquare) s.vertices.push_back({int(v[0] * 64), 0, int(v[1] * 64), 0, 0});
  for (const auto& f : kSquareFaces) s.triangles.push_back({f[0], f[1], f[2]});
  s.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  layout.surfaces = {s};
  return tools::BuildMd3(layout);
}

std::string XSquare() {
  std::string out = "xof 0303txt 0032\nMesh Square {\n  4;\n";
  for (int i = 0; i < 4; ++i)
    out += "  " + std::to_string(kSquare[i][0]) + "; " + std::to_string(kSquare[i][1]) + "; " +
           std::to_string(kSquare[i][2]) + ";" + (i < 3 ? "," : ";") + "\n";
  out += "  4;\n";
  for (int i = 0; i < 4; ++i)
    out += "  3; " + std::to_string(kSquareFaces[i][0]) + ", " + std::to_string(kSquareFaces[i][1]) + ", " +
           std::to_string(kSquareFaces[i][2]) + ";" + (i < 3 ? "," : ";") + "\n";
  return out + "}\n";
}

std::string ColladaSquare() {
  return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
         "<source id=\"p\"><float_array id=\"pa\" count=\"12\">-1 -1 0 1 -1 0 1 1 0 -1 1 0</float_array>"
         "<technique_common><accessor source=\"#pa\" count=\"4\" stride=\"3\"/></technique_common></source>"
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
         "<triangles count=\"4\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
         "<p>0 1 2 0 2 3 0 2 1 0 3 2</p></triangles>"
         "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\"><node id=\"n\">"
         "<instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes>"
         "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
}

uint8_t Red(uint32_t p) { return uint8_t(p >> 16); }
uint8_t Green(uint32_t p) { return uint8_t(p >> 8); }
uint8_t Blue(uint32_t p) { return uint8_t(p); }

bool Near(uint32_t a, uint32_t b, int tolerance) {
  return std::abs(Red(a) - Red(b)) <= tolerance && std::abs(Green(a) - Green(b)) <= tolerance &&
         std::abs(Blue(a) - Blue(b)) <= tolerance;
}

std::string Hex(uint32_t p) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", unsigned(p & 0xFFFFFF));
  return text;
}

class ViewerRoadTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // A known background, the 2 x 2 library grid and the plain image view; no image effect between pictures.
    WriteFile("options.dat", "backred 32\r\nbackgreen 48\r\nbackblue 64\r\nlibrows 2\r\nlibcols 2\r\n"
                             "thumbnails 5\r\nimageeffect 0\r\nhistory 1\r\ntooltip 0\r\n");
    g_viewMode = kView2D;
  }

  // A picture of one colour (0xRRGGBB) in the documents folder; its path.
  std::string Picture(const std::string& name, uint32_t colour, int width = 64, int height = 48) const {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 24;
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < rows.size(); i += 3) {
      rows[i] = Blue(colour);
      rows[i + 1] = Green(colour);
      rows[i + 2] = Red(colour);
    }
    const std::string path = docs_.Path(name);
    EXPECT_TRUE(SavePng(path.c_str(), &header, rows.data(), width * 3)) << path;
    return path;
  }
  std::string Document(const std::string& name, const Bytes& bytes) const { return docs_.Write(name, bytes); }

  std::string Title() const {
    char title[600] = {};
    if (g_mainWindow) GetWindowTextA(g_mainWindow, title, sizeof title);
    return title;
  }
  static std::string Feedback() {
    const char* text = g_feedbackWindow ? g_feedbackWindow->GetText() : nullptr;
    return g_feedbackWindow && g_feedbackWindow->IsVisible() && text ? text : "";
  }

  // Drops the file and lets the viewer draw its frames (the zoom and fades of 10 ms passes included).
  void DropAndSettle(const std::string& path) {
    DropFile(path);
    Settle(40);
  }

  uint32_t CentrePixel() const {
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = BackBuffer(&w, &h);
    if (pixels.empty()) return 0;
    return pixels[size_t(h / 2) * w + w / 2] & 0xFFFFFF;
  }
  // Pixels of the screen's middle quarter near the colour.
  size_t PixelsNear(uint32_t colour) const {
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = BackBuffer(&w, &h);
    size_t near = 0;
    for (UINT y = h / 4; y < h * 3 / 4; ++y)
      for (UINT x = w / 4; x < w * 3 / 4; ++x) near += Near(pixels[size_t(y) * w + x], colour, 6);
    return near;
  }
  // Pixels away from the background colour in the screen's middle quarter, or, `anywhere`, in the band between
  // the header and the panel (no widget reaches either).
  size_t DrawnPixels(bool anywhere = false) const {
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = BackBuffer(&w, &h);
    size_t lit = 0;
    for (UINT y = anywhere ? h / 8 : h / 4; y < h * 3 / 4; ++y) {
      for (UINT x = anywhere ? 0 : w / 4; x < (anywhere ? w : w * 3 / 4); ++x) {
        const uint32_t p = pixels[size_t(y) * w + x];
        if (!Near(p, kBackground, 16)) ++lit;
      }
    }
    return lit;
  }

  // Pixels away from the background colour in the band between the header and the panel, within the columns
  // from `left` to `right` (fractions of the width).
  size_t DrawnPixelsIn(float left, float right) const {
    UINT w = 0, h = 0;
    std::vector<uint32_t> pixels = BackBuffer(&w, &h);
    size_t lit = 0;
    for (UINT y = h / 8; y < h * 3 / 4; ++y)
      for (UINT x = UINT(left * float(w)); x < UINT(right * float(w)); ++x)
        lit += !Near(pixels[size_t(y) * w + x], kBackground, 16);
    return lit;
  }

  // A left press and release at the client point; `clicks` 2 makes the press the second of a double click.
  void Press(int x, int y, int clicks) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = Uint8(clicks);
      e.button.x = x;
      e.button.y = y;
      Inject(e);
    }
  }
  void DoubleClick(int x, int y) {
    Press(x, y, 1);
    Press(x, y, 2);
  }
  void Ctrl(SDL_Keycode sym, SDL_Scancode scancode) {
    KeyDown(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    Key(sym, scancode, KMOD_LCTRL);
    KeyUp(SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  }

  void Shot(const std::string& name) const {
    const std::string path = SaveScreenshot(std::string(ZELMORA_BIN_DIR) + "/" + name);
    EXPECT_FALSE(path.empty());
  }

  tools::FixtureDir docs_;
};

TEST_F(ViewerRoadTest, DroppedPictureAndModelsOfEveryFamilyAreDrawn) {
  struct Case {
    std::string name;
    Bytes bytes;  // empty: the picture
    int kind;
    bool squareAtCentre;  // the model covers the screen's centre
  };
  const std::vector<Case> cases = {
      {"picture.png", {}, kDocImage, false},
      {"square.obj", Text(ObjSquare()), kDocFrameModel, true},
      {"square.3ds", Square3ds(), kDocFrameModel, true},
      {"square.md2", SquareMd2(), kDocFrameModel, true},
      {"square.x", Text(XSquare()), kDocXMesh, true},
      {"skinned.x", Text(tools::XSkinnedAwayText()), kDocXMesh, true},  // frames and a skin
      {"square.md3", SquareMd3(), kDocMd3, true},
      {"square.stl", Text(tools::BuildTextStl(StlSquare())), kDocSceneModel, true},
      {"square.ply", Text(PlyTextSquare()), kDocSceneModel, true},
      {"square.dae", Text(ColladaSquare()), kDocSceneModel, true},
      {"picture.png", {}, kDocImage, false},  // and a picture again after the models
  };
  const uint32_t picture = 0xE07010;
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  ASSERT_EQ(g_modeFunction, HomeModeFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes.empty() ? Picture(c.name, picture) : Document(c.name, c.bytes);
    DropAndSettle(path);
    ASSERT_TRUE(Running());
    EXPECT_EQ(g_documentKind, c.kind);
    EXPECT_EQ(Feedback(), "");
    EXPECT_EQ(Title(), "Zelmora - " + path);
    EXPECT_EQ(g_modeFunction, ViewerModeFrame);
    EXPECT_FALSE(g_libraryOpen);
    EXPECT_FALSE(g_documentLoading);
    const uint32_t centre = CentrePixel();
    if (c.kind == kDocImage) {
      EXPECT_TRUE(Near(centre, picture, 8)) << Hex(centre);
    } else {
      if (c.squareAtCentre) {
        EXPECT_FALSE(Near(centre, kBackground, 8)) << Hex(centre);
        EXPECT_GT(DrawnPixels(), 100u);
      } else {
        EXPECT_GT(DrawnPixels(true), 100u);
      }
    }
    Shot("viewer_road_" + c.name + ".png");
  }
  EXPECT_EQ(Close(), 0);
}

// What the camera is aimed at and what shows, for a dropped model: the centre and radius of its bounds, and
// where its pixels are (the screen's centre, or both sides of it with the centre between them empty).
struct FramedCase {
  std::string name;
  Bytes bytes;
  sVector3 centre;
  float radius;
  bool sides;
};

void ExpectFramed(const FramedCase& c, const sVector3& centre, float radius) {
  EXPECT_NEAR(centre.x, c.centre.x, 1e-3f);
  EXPECT_NEAR(centre.y, c.centre.y, 1e-3f);
  EXPECT_NEAR(centre.z, c.centre.z, 1e-3f);
  EXPECT_NEAR(radius, c.radius, 1e-3f);
  EXPECT_EQ(g_documentSize, radius);
}

TEST_F(ViewerRoadTest, Ms3dModelsAreFramedAndDrawnAsFirstPosed) {
  const FramedCase cases[] = {
      // No material in the file: the one it gets is opaque.
      {"bare.ms3d", tools::BuildMs3d(tools::Ms3dSquare()), {0, 0, 0}, std::sqrt(2.0f), false},
      // The first key moves the root 30 along the file's x, which the loader turns to -x.
      {"moved.ms3d", tools::BuildMs3d(tools::Ms3dMovedSquare()), {-30, 0, 0}, std::sqrt(2.0f), false},
  };
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  for (const FramedCase& c : cases) {
    SCOPED_TRACE(c.name);
    DropAndSettle(Document(c.name, c.bytes));
    ASSERT_EQ(g_documentKind, kDocFrameModel);
    EXPECT_EQ(Feedback(), "");
    sVector3 centre{};
    float radius = 0;
    ASSERT_TRUE(GetZelmoraCenterRadius(&centre, &radius));
    ExpectFramed(c, centre, radius);
    const uint32_t pixel = CentrePixel();
    EXPECT_FALSE(Near(pixel, kBackground, 16)) << Hex(pixel);
    EXPECT_GT(DrawnPixels(), 10000u);
    Shot("viewer_road_" + c.name + ".png");
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerRoadTest, XModelsAreFramedAndDrawnWhereTheirFramesAndBonesPutThem) {
  const float twoSquares = std::sqrt(17.0f);  // squares 6 apart: a box 8 by 2
  const FramedCase cases[] = {
      {"skinned_away.x", Text(tools::XSkinnedAwayText()), {0, 5, 0}, std::sqrt(2.0f), false},
      {"frame_reference.x", Text(tools::XFrameReferenceText()), {0, 0, 0}, twoSquares, true},
      {"mesh_reference.x", Text(tools::XMeshReferenceText()), {3, 0, 0}, twoSquares, true},
      // References to no object, or to the frame around them, are passed over.
      {"missing_reference.x", Text(tools::XMissingReferenceText()), {0, 0, 0}, std::sqrt(2.0f), false},
      {"reference_cycle.x", Text(tools::XReferenceCycleText()), {0, 0, 0}, std::sqrt(2.0f), false},
  };
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  for (const FramedCase& c : cases) {
    SCOPED_TRACE(c.name);
    DropAndSettle(Document(c.name, c.bytes));
    ASSERT_EQ(g_documentKind, kDocXMesh);
    EXPECT_EQ(Feedback(), "");
    sVector3 centre{};
    float radius = 0;
    ASSERT_TRUE(GetXCenterRadius(&centre.x, &centre.y, &centre.z, &radius));
    ExpectFramed(c, centre, radius);
    const uint32_t pixel = CentrePixel();
    if (c.sides) {
      EXPECT_TRUE(Near(pixel, kBackground, 16)) << Hex(pixel);
      EXPECT_GT(DrawnPixelsIn(0.0f, 0.45f), 5000u);
      EXPECT_GT(DrawnPixelsIn(0.55f, 1.0f), 5000u);
    } else {
      EXPECT_FALSE(Near(pixel, kBackground, 16)) << Hex(pixel);
      EXPECT_GT(DrawnPixels(), 10000u);
    }
    Shot("viewer_road_" + c.name + ".png");
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerRoadTest, DamagedFilesShowTheirMessageAndTheNextPictureOpens) {
  const Bytes square = Square3ds();
  const Bytes stl = tools::BuildBinaryStl(StlSquare());
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      // A picture that does not read gets the picture's message; no model loader is tried on it.
      {"empty.png", {}, kImageFailed},
      {"junk.jpg", Text("not a picture at all"), kImageFailed},
      {"cut.3ds", Bytes(square.begin(), square.begin() + 12), kModelFailed},
      {"empty.obj", {}, kModelFailed},
      {"cut.md2", Bytes(8, 'I'), kModelFailed},
      {"broken.x", Text("xof 0303txt 0032\nMesh {"), kModelFailed},
      {"broken.md3", Text("IDP3"), kModelFailed},
      {"cut.stl", Bytes(stl.begin(), stl.begin() + 90), kModelFailed},
      {"empty.ply", {}, kModelFailed},
      {"broken.dae", Text("<COLLADA><library_geometries>"), kModelFailed},
  };
  const uint32_t good = 0x30C050;
  const std::string picture = Picture("good.png", good);
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropAndSettle(Document(c.name, c.bytes));
    ASSERT_TRUE(Running());
    EXPECT_EQ(Feedback(), c.message);
    EXPECT_EQ(g_documentKind, kDocNone);
    EXPECT_FALSE(g_documentLoading);
    EXPECT_EQ(g_modeFunction, HomeModeFrame);  // back to the library, not stuck on a loading screen
    EXPECT_TRUE(g_libraryOpen);
    EXPECT_EQ(Title().rfind("Zelmora", 0), 0u);
    if (std::string(c.name) == "cut.3ds") Shot("viewer_road_damaged.png");
    if (std::string(c.name) == "junk.jpg") Shot("viewer_road_damaged_picture.png");

    DropAndSettle(picture);
    EXPECT_EQ(g_documentKind, kDocImage);
    EXPECT_EQ(Title(), "Zelmora - " + picture);
    EXPECT_EQ(g_modeFunction, ViewerModeFrame);
    const uint32_t centre = CentrePixel();
    EXPECT_TRUE(Near(centre, good, 8)) << Hex(centre);
  }
  // The open dialog's road: the same message for the same picture.
  PlatformUseDialogQueue(true);
  PlatformQueueDialogAnswer(docs_.Path("junk.jpg"));
  Ctrl(SDLK_o, SDL_SCANCODE_O);
  Settle(40);
  EXPECT_EQ(Feedback(), kImageFailed);
  EXPECT_EQ(g_documentKind, kDocNone);
  EXPECT_TRUE(g_libraryOpen);
  PlatformUseDialogQueue(false);
  EXPECT_EQ(Close(), 0);
}

// The square of kSquare as a mesh editor writes it, both windings, every corner with a texture coordinate and
// the normal given: lines separated by `blank`, its material "skin" from "square.mtl".
std::string ObjSquareWithNormal(float normalLength, const std::string& blank) {
  tools::ObjMesh mesh;
  mesh.library = "square.mtl";
  mesh.material = "skin";
  for (const auto& v : kSquare) mesh.positions.push_back({v[0], v[1], v[2]});
  mesh.texCoords = {{0.5f, 0.5f}};
  mesh.normals = {{0, 0, normalLength}};
  for (const auto& f : kSquareFaces) mesh.faces.push_back({{f[0] + 1, 1, 1}, {f[1] + 1, 1, 1}, {f[2] + 1, 1, 1}});
  return tools::BuildObjText(mesh, blank);
}

TEST_F(ViewerRoadTest, ObjFilesFromOtherToolsAreTexturedAndLitAsWritten) {
  const uint32_t texel = 0x4080C0;
  Picture("my tex.png", texel, 8, 8);
  tools::MtlMaterial skin;
  skin.name = "skin";
  skin.ambient = {0.2f, 0.2f, 0.2f};
  skin.diffuse = {0.6f, 0.6f, 0.6f};
  skin.diffuseMap = "my tex.png";
  const struct {
    const char* name;
    std::string blank;  // between keywords and arguments, in the OBJ and the MTL file
    float normalLength;
  } cases[] = {{"unit.obj", " ", 1}, {"tabs.obj", "\t", 1}, {"long.obj", " ", 5}, {"both.obj", " \t", 5}};
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  uint32_t unitColour = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document("square.mtl", Text(tools::BuildMtlText({skin}, c.blank)));
    DropAndSettle(Document(c.name, Text(ObjSquareWithNormal(c.normalLength, c.blank))));
    ASSERT_EQ(g_documentKind, kDocFrameModel);
    ASSERT_NE(g_frameModel, nullptr);
    ASSERT_EQ(g_frameModel->materialCount, 2u);
    const sModelMaterial& material = g_frameModel->materials[1];
    EXPECT_STREQ(material.name, "skin");
    EXPECT_FLOAT_EQ(material.diffuse[0], 0.6f);
    EXPECT_EQ(g_frameModel->meshes[0].groups[1].triangleCount, 4u);  // every face in "skin"
    const cTexture* texture = g_textureManager->GetTexture(material.texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(std::string(texture->fileName).find("my tex.png"), std::string::npos) << texture->fileName;
    const uint32_t centre = CentrePixel();
    // The texture's hue, darkened by the light: blue above green above red.
    EXPECT_GT(Blue(centre), Green(centre) + 20) << Hex(centre);
    EXPECT_GT(Green(centre), Red(centre) + 20) << Hex(centre);
    if (c.normalLength == 1 && c.blank == " ") unitColour = centre;
    EXPECT_TRUE(Near(centre, unitColour, 2)) << Hex(centre) << " against " << Hex(unitColour);
    Shot(std::string("viewer_road_") + c.name + ".png");
  }
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerRoadTest, PictureOpensFromAnAlbumOnTheSecondPageAndTheLibraryComesBack) {
  // Five albums on a 2 x 2 grid: the last one is alone on the second page.
  const uint32_t colours[] = {0x800000, 0x008000, 0x000080, 0x808000, 0x20D0F0};
  std::string albums;
  std::vector<std::string> folders;
  for (int i = 0; i < 5; ++i) {
    const std::string folder = docs_.Path("album" + std::to_string(i)) + "/";
    std::filesystem::create_directories(folder);
    folders.push_back(folder);
    albums += "专题" + std::to_string(i) + "\t" + folder + "\r\n";
  }
  std::vector<std::string> last;
  for (const char* name : {"a.png", "b.png", "c.png"}) last.push_back(Picture(std::string("album4/") + name, colours[4]));
  for (int i = 0; i < 4; ++i) Picture("album" + std::to_string(i) + "/only.png", colours[i]);
  WriteFile("albums.dat", albums);

  if (!StartReady()) return;
  ASSERT_TRUE(Settle(20));
  ASSERT_EQ(g_browserPage, 1);
  ASSERT_NE(g_albumPage, nullptr);
  EXPECT_EQ(g_pageCount, 2);
  EXPECT_EQ(Title(), "Zelmora - " + folders[0]);

  Key(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN);
  ASSERT_TRUE(Settle(20));
  EXPECT_EQ(g_pageIndex, 1);
  EXPECT_EQ(g_selectedIndex, 4);
  EXPECT_EQ(Title(), "Zelmora - " + folders[4]);
  cUiWindow* cell = g_albumPage->FindAnyChild(kBrowserCellId);
  ASSERT_NE(cell, nullptr);
  EXPECT_NE(cell->overlay, 0);
  Shot("viewer_road_album_page.png");

  const RECT& page = g_albumPage->rect;
  DoubleClick(int(page.left + (cell->rect.left + cell->rect.right) / 2),
              int(page.top + (cell->rect.top + cell->rect.bottom) / 2));
  ASSERT_TRUE(Settle(200));  // the zoom into the picture runs its course
  ASSERT_EQ(g_documentKind, kDocImage);
  EXPECT_FALSE(g_libraryOpen);
  EXPECT_EQ(g_modeFunction, ViewerModeFrame);
  EXPECT_FALSE(g_zoomRunning);
  ASSERT_NE(g_imageManager, nullptr);
  std::vector<std::string> listed;
  for (const sImageEntry& e : g_imageManager->entries) listed.push_back(e.path);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, last);  // the album's pictures, no other
  const std::string shown = g_imageManager->entries[g_imageManager->Current()].path;
  EXPECT_EQ(Title(), "Zelmora - " + shown);
  uint32_t centre = CentrePixel();
  EXPECT_TRUE(Near(centre, colours[4], 8)) << Hex(centre);
  Shot("viewer_road_album_picture.png");

  // Home (Ctrl+L): the viewer fades out, the library page comes back over the open picture.
  Ctrl(SDLK_l, SDL_SCANCODE_L);
  ASSERT_TRUE(Settle(300));
  EXPECT_EQ(g_modeFunction, HomeModeFrame);
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_TRUE(g_libraryOpen);
  EXPECT_EQ(g_browserPage, 1);
  ASSERT_NE(g_albumPage, nullptr);
  EXPECT_TRUE(g_albumPage->visible);
  ASSERT_NE(g_browserBar, nullptr);
  EXPECT_TRUE(g_browserBar->visible);
  EXPECT_EQ(g_documentKind, kDocImage);  // the picture stays open behind the library
  // The page is built afresh: its first page, the first album selected and named in the title, its pictures in.
  EXPECT_EQ(g_pageIndex, 0);
  EXPECT_EQ(g_selectedIndex, 0);
  EXPECT_EQ(Title(), "Zelmora - " + folders[0]);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    cUiWindow* album = g_albumPage->FindAnyChild(kBrowserCellId + i);
    ASSERT_NE(album, nullptr);
    EXPECT_NE(album->overlay, 0);
    EXPECT_STREQ(album->GetText(), ("专题" + std::to_string(i)).c_str());
  }
  Shot("viewer_road_album_back.png");

  // Back to the picture (Ctrl+C on the page): its title and its screen return.
  Ctrl(SDLK_c, SDL_SCANCODE_C);
  ASSERT_TRUE(Settle(300));
  EXPECT_EQ(g_modeFunction, ViewerModeFrame);
  EXPECT_FALSE(g_libraryOpen);
  EXPECT_EQ(Title(), "Zelmora - " + shown);
  centre = CentrePixel();
  EXPECT_TRUE(Near(centre, colours[4], 8)) << Hex(centre);
  EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerRoadTest, HomeFadesFromTheViewerToTheHomeScreen) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {{"picture.png", {}}, {"square.obj", Text(ObjSquare())}};
  if (!StartReady()) return;
  ASSERT_TRUE(Settle());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes.empty() ? Picture(c.name, 0xFF00FF, 400, 300) : Document(c.name, c.bytes);
    DropAndSettle(path);
    ASSERT_EQ(g_modeFunction, ViewerModeFrame);
    const bool image = g_documentKind == kDocImage;
    const uint32_t document = CentrePixel();  // the picture's or the lit square's colour
    ASSERT_FALSE(Near(document, kBackground, 8)) << Hex(document);
    ASSERT_GT(PixelsNear(document), 10000u);
    cUiContainer* panel = image ? g_imagePanel : g_modelPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->visible);

    Ctrl(SDLK_l, SDL_SCANCODE_L);
    Settle(0);
    Run(3);  // the key's choice reaches its handler on a frame pass
    ASSERT_TRUE(g_zoomRunning);
    EXPECT_EQ(g_zoomKind, 1);
    EXPECT_EQ(g_zoomPhase, 1);
    // Half way through the 1200 ms of the fade out the viewer still draws, dimmed towards the background.
    Run(57);
    EXPECT_EQ(g_modeFunction, ViewerModeFrame);
    EXPECT_EQ(g_zoomPhase, 1);
    // Then the home screen takes over and fades in over another 1200 ms.
    Run(70);
    EXPECT_EQ(g_modeFunction, HomeModeFrame);
    EXPECT_EQ(g_zoomPhase, 2);
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(g_libraryOpen);
    Run(130);
    EXPECT_FALSE(g_zoomRunning);
    EXPECT_EQ(g_zoomKind, 0);
    EXPECT_EQ(g_modeFunction, HomeModeFrame);
    ASSERT_NE(g_albumPage, nullptr);
    EXPECT_TRUE(g_albumPage->visible);
    // The home screen is drawn, not the document.
    EXPECT_LT(PixelsNear(document), 100u);
    Shot(std::string("viewer_road_home_") + c.name + ".png");
  }
  EXPECT_EQ(Close(), 0);
}

}  // namespace
