// Opening and closing documents with the real device: a model of every family, an image with the list of its
// folder, damaged files of every kind, the previous / next buttons and the way back to no document.
#include "app/documents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_globals.h"
#include "app/commands.h"
#include "app/document_globals.h"
#include "app/file_operations.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "engine/model_view_camera.h"
#include "engine/renderer.h"
#include "engine/tests/graphics_fixture.h"
#include "models/mesh/md3.h"
#include "models/mesh/xmodel.h"
#include "models/mesh/zelmora.h"
#include "models/scene/model.h"
#include "platform/win32.h"
#include "codecs/tests/tiff_writer.h"
#include "tools/b3d_writer.h"
#include "tools/gif_writer.h"
#include "tools/pcx_writer.h"
#include "tools/wbmp_writer.h"
#include "tools/lwo_writer.h"
#include "tools/md3_writer.h"
#include "tools/mesh_model_writers.h"
#include "tools/scene_model_writers.h"
#include "tools/xfile_samples.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/window.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters only, with no terminating zero, so Text("IDP3") is exactly four bytes
// long. A literal passed in ends at its first zero character, so it can't carry binary content.
Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

// Binary mode keeps line-end bytes untranslated, and the stream buffer iterators don't skip white
// space, so the result is the file byte for byte. A file that can't be opened gives an empty
// vector instead of an error.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A flat square of side 2 in the plane y = 0, centred on the origin. Its two triangles share the
// edge from vertex 0 to vertex 2, so four vertices are enough.
Bytes Model3ds() {
  tools::Object3ds quad;
  quad.name = "quad";
  quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad.faces = {{2, 3, 0}, {1, 2, 0}};
  return tools::Build3ds({quad});
}

// One textured triangle repeated in the given number of frames. The count decides what an open
// reports: the cases expect kAnimMd2 for 3 frames and kAnimNone for 1.
Bytes ModelMd2(int frames) {
  tools::Md2Model m;
  m.texCoords = {{0, 0}, {64, 32}, {255, 127}};
  m.triangles = {{0, 1, 2, 0, 1, 2}};
  for (int i = 0; i < frames; ++i) {
    tools::Md2Frame f;
    f.name = "frame" + std::to_string(i);
    // The vertices are the same in each frame; only the frame name differs. The tests look at the
    // number of frames, not at movement.
    f.vertices = {{0, 0, 0, 0}, {10, 0, 0, 5}, {0, 10, 0, 161}};
    m.frames.push_back(f);
  }
  return tools::BuildMd2(m);
}

// One triangle and one joint that moves from x = 0 to x = 1 between its two position keys. The
// time of the second key is the length of the animation: with 2.0 the cases expect kAnimMs3d, with
// 0.5 kAnimNone.
Bytes ModelMs3d(float lastKeyTime) {
  tools::Ms3dModel m;
  m.vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 1, 0}, 0}};
  m.triangles = {{{0, 1, 2}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, {0, 1, 0}, {0, 0, 1}, 0}};
  m.groups = {{"body", {0}, -1}};
  tools::Ms3dJoint root;
  root.name = "root";
  root.positionKeys = {{0, {0, 0, 0}}, {lastKeyTime, {1, 0, 0}}};
  m.joints = {root};
  return tools::BuildMs3d(m);
}

// One triangle, with a tag of the given name or, for a null pointer, no tag at all. The player
// test uses tags to join its parts: the lower part carries "tag_torso", the upper part "tag_head",
// and the head none.
tools::Md3Layout Md3Mesh(const char* tag) {
  tools::Md3Layout layout;
  tools::Md3SurfaceLayout s;
  s.vertices = {{0, 0, 0, 0, 0}, {64, 0, 0, 0, 0}, {0, 64, 0, 0, 0}};
  s.triangles = {{0, 1, 2}};
  s.texCoords = {{0, 0}, {1, 0}, {0, 1}};
  layout.surfaces = {s};
  if (tag) {
    // The tag count and the tag list have to agree, so both are set here together and both keep
    // their defaults when no tag is wanted.
    layout.tagsPerFrame = 1;
    layout.tags = {{tag, {0, 0, 1}, {}}};
  }
  return layout;
}

// Twenty-five identical lines, which the player test stores as animation.cfg next to the three
// model parts.
std::string Md3Config() {
  std::string config;
  for (int i = 0; i < 25; ++i) config += "0 1 0 20\n";
  return config;
}

// One node with one mesh of a single triangle. The triangle refers to vertices 0 to 2, so the
// vertex chunk is written and ended before it.
Bytes ModelB3d() {
  tools::B3dWriter w;
  w.Node("root");
  w.Begin("MESH").Int(-1);
  // Flags and texture coordinate sets are zero, so each vertex is just its three position floats.
  // Setting either would mean more floats per vertex.
  w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0}).Floats({1, 0, 0}).Floats({0, 1, 0}).End();
  w.Tris(-1, {0, 1, 2});
  return w.Bytes();
}

// One triangle in one layer. The polygon tag pair {0, 0} ties polygon 0 to tag 0, "skin", so the
// tag list and the polygons must both hold that index. The same bytes serve for the .lwo and the
// .lxo case.
Bytes ModelLwo() {
  tools::LwoWriter w;
  w.Tags({"skin"});
  w.Layer(0, "");
  w.Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  w.Polygons("FACE", {{0, 1, 2}});
  w.PolygonTags("SURF", {{0, 0}});
  return w.Bytes();
}

// A single facet facing +z. The binary and the text file are built from the same facet, and the
// truncated STL case relies on there being just one.
const std::vector<tools::StlFacet> kFacets = {{{0, 0, 1}, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}};

// The smallest scene that leads to a triangle through references: scene to visual scene "s", node
// "n", geometry "g", vertices "v", then source "p". Nine floats at a stride of 3 give the three
// vertices that the indices 0 1 2 use. Renaming an id without its # reference breaks the chain.
std::string ColladaTriangle() {
  return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\"><library_geometries><geometry id=\"g\"><mesh>"
         "<source id=\"p\"><float_array id=\"pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array><technique_common>"
         "<accessor source=\"#pa\" count=\"3\" stride=\"3\"/></technique_common></source>"
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
         "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1 2</p></triangles>"
         "</mesh></geometry></library_geometries><library_visual_scenes><visual_scene id=\"s\"><node id=\"n\">"
         "<instance_geometry url=\"#g\"/></node></visual_scene></library_visual_scenes>"
         "<scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n";
}

// A terrain of 3 by 2 points. The number of heights must be the product of the two sizes, here 6,
// so a change to either size needs a change to the list.
Bytes TerragenGrid() {
  // Appends the chunks in the order given, one directly after the other.
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  return tools::BuildTerragen(join({tools::TerragenU16("XPTS", 3), tools::TerragenU16("YPTS", 2),
                                    tools::TerragenAltw(100, 5, {0, 1, 2, 3, 4, 5})}));
}

// Fixture that puts the test window, its device and its texture manager into the application's
// globals, so that the real open and close functions run on them. Panels and lists are left null;
// a test that needs one creates it, and the code under test has to cope with their absence in the
// others.
class DocumentTest : public GraphicsTest {
 protected:
  // The base class has to go first: the window, device and manager it provides are copied into the
  // globals right after.
  void SetUp() override {
    GraphicsTest::SetUp();
    g_mainWindow = window_;
    context_ = {graphics_, manager_};
    g_renderContext = &context_;
    g_clientRect = g_currentClientRect = RECT{0, 0, kWidth, kHeight};
    g_clientWidth = kWidth;
    g_clientHeight = kHeight;
    g_viewerCamera = new cModelViewCamera;
    g_imageRenderer = new cRenderer;
    g_imageRenderer->graphics = graphics_;
    ASSERT_TRUE(g_imageRenderer->CreateVertexBuffer(384, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    g_feedbackWindow = new cUiWindow;
    g_feedbackWindow->SetVisible(false);
    // The lock is a member of the fixture, so it outlives each open made by a test. The global
    // must point to it before the first open or close.
    g_documentLock = &lock_;
    InitializeCriticalSection(&lock_);
    g_imageHistory = new sEntryList;
    g_modelHistory = new sEntryList;
    g_viewMode = kView3D;
    // With source 0 the image list comes from the folder of the opened file. The favourites and
    // history test switches to 2 and 4 and puts 0 back.
    g_listSource = 0;
    g_thumbnailCount = 5;
    // The bare title is the state that failed opens have to bring back, so it is set before
    // anything can be opened.
    SetWindowTextA(window_, "Zelmora");
  }
  // The document is closed first, while the lock, camera, renderer and render context that it may
  // use still exist. They are then released, and the base class takes down the device last.
  void TearDown() override {
    CloseDocument();
    g_documentKind = kDocNone;
    g_animationKind = kAnimNone;
    // The loop runs over the addresses of the globals so that it can null them as well as delete
    // them. For a test that made no panel the pointer is null and the delete does nothing.
    for (cUiContainer** c : {&g_imagePanel, &g_fileListContainer}) {
      delete *c;
      *c = nullptr;
    }
    delete g_imageHistory;
    g_imageHistory = nullptr;
    delete g_modelHistory;
    g_modelHistory = nullptr;
    DeleteCriticalSection(&lock_);
    g_documentLock = nullptr;
    delete g_feedbackWindow;
    g_feedbackWindow = nullptr;
    delete g_imageRenderer;
    g_imageRenderer = nullptr;
    delete g_viewerCamera;
    g_viewerCamera = nullptr;
    g_renderContext = nullptr;
    g_mainWindow = nullptr;
    // The damaged model test arms this flag. Clearing it here keeps it from reaching the next test
    // when an assertion ends that one early.
    g_zoomRunning = false;
    GraphicsTest::TearDown();
  }

  // Reads the title back from the window itself. The buffer holds 519 characters and the
  // terminator, so a longer path would come back cut and the comparison would fail.
  std::string Title() {
    char title[520] = {};
    GetWindowTextA(window_, title, sizeof title);
    return title;
  }
  // Text counts only while the window is shown; a hidden window or a null text gives an empty
  // string. The window keeps its state between opens, so tests hide it before the open they check,
  // and a message seen afterwards must come from that open.
  std::string Feedback() {
    const char* text = g_feedbackWindow->GetText();
    return g_feedbackWindow->IsVisible() && text ? text : "";
  }
  // The state every failed open leaves.
  void ExpectNoDocument() {
    EXPECT_EQ(g_documentKind, kDocNone);
    EXPECT_EQ(g_animationKind, kAnimNone);
    EXPECT_EQ(g_contentDraw, nullptr);
    EXPECT_FALSE(g_documentLoading);
    EXPECT_EQ(g_imageManager, nullptr);
    EXPECT_EQ(g_stripContainer, nullptr);
    // The five pointers have unrelated types, so they are cast to void* to be checked in one loop.
    // A new kind of model needs its pointer added here, or a leftover of it goes unnoticed.
    for (void* model : {static_cast<void*>(g_sceneModel), static_cast<void*>(g_frameModel),
                        static_cast<void*>(g_md3Player), static_cast<void*>(g_md3Model),
                        static_cast<void*>(g_xMesh)})
      EXPECT_EQ(model, nullptr);
    EXPECT_TRUE(LockIsFree());
  }
  // The open left the lock on its way out: another thread can take it now.
  bool LockIsFree() {
    // The attempt has to come from another thread. A critical section lets its owner enter again,
    // so trying from the test's own thread would succeed even if the open had left it held.
    bool free = false;
    std::thread other([&] {
      free = lock_.mutex->try_lock();
      if (free) lock_.mutex->unlock();
    });
    // The thread writes to the local variable by reference, so it must have finished before the
    // value is returned.
    other.join();
    return free;
  }
  // The content is PNG whatever the name says, so "c.bmp" made here is a PNG with another
  // extension. Pixels share one opaque colour, and the size is widened before multiplying so that
  // large pictures don't overflow 32 bits.
  std::string WriteImage(const std::string& name, UINT width, UINT height) {
    return SaveImage(name, width, height, std::vector<uint32_t>(size_t(width) * height, 0xFF336699u), D3DXIFF_PNG);
  }

  sRenderContext context_{};
  CRITICAL_SECTION lock_{};
};

// One file to write and what opening it must produce. The extension in the name matters as much as
// the bytes: the same content appears under several names.
struct ModelCase {
  const char* name;
  Bytes bytes;
  int kind;
  int animation;
  ContentDrawFunction draw;
};

// A small model of every family and extension the viewer reads.
std::vector<ModelCase> ModelCases() {
  return {
      {"box.3ds", Model3ds(), kDocFrameModel, kAnimNone, DrawFrameModel},
      {"BOX.PRJ", Model3ds(), kDocFrameModel, kAnimNone, DrawFrameModel},
      {"shape.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"), kDocFrameModel, kAnimNone, DrawFrameModel},
      {"walk.ms3d", ModelMs3d(2.0f), kDocFrameModel, kAnimMs3d, DrawFrameModel},
      {"short.ms3d", ModelMs3d(0.5f), kDocFrameModel, kAnimNone, DrawFrameModel},  // under a second
      {"run.md2", ModelMd2(3), kDocFrameModel, kAnimMd2, DrawFrameModel},
      {"still.md2", ModelMd2(1), kDocFrameModel, kAnimNone, DrawFrameModel},  // one frame
      {"quads.x", Text(tools::kSkinnedQuadsText), kDocXMesh, kAnimNone, DrawXMesh},
      {"scene.xyz", Text(tools::kSkinnedQuadsText), kDocXMesh, kAnimNone, DrawXMesh},  // begins with "x"
      {"mesh.md3", tools::BuildMd3(Md3Mesh(nullptr)), kDocMd3, kAnimNone, DrawMd3Model},
      {"surface.lwo", ModelLwo(), kDocSceneModel, kAnimNone, DrawSceneModel},
      {"surface.lxo", ModelLwo(), kDocSceneModel, kAnimNone, DrawSceneModel},
      {"still.b3d", ModelB3d(), kDocSceneModel, kAnimNone, DrawSceneModel},  // no animation in the file
      {"part.stl", tools::BuildBinaryStl(kFacets), kDocSceneModel, kAnimNone, DrawSceneModel},
      {"text.stl", Text(tools::BuildTextStl(kFacets)), kDocSceneModel, kAnimNone, DrawSceneModel},
      {"cloud.ply", tools::BuildBinaryPly({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}), kDocSceneModel, kAnimNone,
       DrawSceneModel},
      {"tri.dae", Text(ColladaTriangle()), kDocSceneModel, kAnimNone, DrawSceneModel},
      {"land.ter", TerragenGrid(), kDocSceneModel, kAnimNone, DrawSceneModel},
  };
}

TEST_F(DocumentTest, EveryModelFamilyOpensWithItsKindCallbackAndCamera) {
  // The files are opened one after another in the same fixture, so from the second on each open
  // also has to replace the document before it, often one of another family.
  const std::vector<ModelCase> cases = ModelCases();
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.bytes);
    // Both values are set to something an open must clear, otherwise the checks below would hold
    // without the open doing anything.
    g_slideShowRunning = true;
    g_autoRotateAxis = 2;
    ASSERT_TRUE(OpenModelFile(path.c_str(), false));
    EXPECT_EQ(g_documentKind, c.kind);
    EXPECT_EQ(g_animationKind, c.animation);
    EXPECT_EQ(g_contentDraw, c.draw);
    EXPECT_FALSE(g_documentLoading);
    EXPECT_FALSE(g_slideShowRunning);
    EXPECT_EQ(g_autoRotateAxis, 0);
    EXPECT_EQ(Title(), "Zelmora - " + path);
    EXPECT_EQ(std::string(g_documentPath), path);
    EXPECT_GT(g_modelVertexCount, 0);
    EXPECT_GT(g_modelTriangleCount, 0);
    // The size has to be checked before the camera. Distance and tolerance are both multiples of
    // it, so with a size of 0 the next check would accept an eye lying on the centre.
    EXPECT_GT(g_documentSize, 0.0f);
    // The eye 2.2 radii in front of the centre, looking at it.
    EXPECT_NEAR(g_viewerCamera->lookAt.z - g_viewerCamera->eye.z, 2.2f * g_documentSize, 1e-3f * g_documentSize);
    // Exact equality is meant: the eye is moved away from the centre along z only, so x is the
    // same number in both.
    EXPECT_EQ(g_viewerCamera->eye.x, g_viewerCamera->lookAt.x);
    ASSERT_FALSE(g_modelHistory->empty());
    // New entries go to the back of the history, which is why the history is listed from the back
    // to the front when it serves as an image source.
    EXPECT_EQ(g_modelHistory->back().path, path);
    EXPECT_TRUE(LockIsFree());
  }
}

TEST_F(DocumentTest, ModelPanelShowsTheAnimationButtonOnlyForAnAnimation) {
  const int slot = g_panelButtonSlot, inset = g_panelButtonInset;
  const int savedSlots = g_modelPanelSlots;
  // Sixteen slots are laid out below: the animation button in slot 0, the rotate button in slot 1
  // and the texture button in slot 15. In these cases the animation and texture buttons are shown
  // or hidden together, so the width is either 16 slots or 16 - 2 = 14.
  g_modelPanelSlots = 16;
  g_modelPanel = new cUiContainer;
  cUiWindow* background = CreateUiWidget(kUiTypeWindow, 768);
  cUiButton* animation = CreateUiButton(787);
  cUiButton* rotate = CreateUiButton(779);
  cUiButton* texture = CreateUiButton(790);
  // The order of the rectangles must match the order of the widgets in the next array, since the
  // loop pairs them by index.
  const RECT places[] = {{0, 0, 16 * slot, 32}, {inset, 4, inset + 24, 28}, {slot + inset, 4, slot + inset + 24, 28},
                         {15 * slot + inset, 4, 15 * slot + inset + 24, 28}};
  cUiWindow* widgets[] = {background, animation, rotate, texture};
  for (int i = 0; i < 4; ++i) {
    widgets[i]->SetRect(&places[i]);
    ASSERT_TRUE(g_modelPanel->AddChild(widgets[i]));
  }
  struct Case {
    const char* name;
    Bytes bytes;
    bool animated, textureShown;
    int slots;
  };
  // The order of the cases matters, because each open starts from the layout the previous one
  // left. Two models without animation in a row show that the shift isn't applied twice, and the
  // one after them shows that it is undone.
  const Case cases[] = {
      {"walk.ms3d", ModelMs3d(2.0f), true, true, 16},
      {"short.ms3d", ModelMs3d(0.5f), false, false, 14},  // under a second: out of the panel
      {"still.md2", ModelMd2(1), false, false, 14},       // stays out
      {"run.md2", ModelMd2(3), true, true, 16},           // back in slot 0
      {"still.b3d", ModelB3d(), false, false, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked by hand before each open so that the last expectation of the loop proves the open
    // released it.
    rotate->SetChecked(true, kUiStateNormal);
    ASSERT_TRUE(OpenModelFile(Write(c.name, c.bytes).c_str(), false));
    EXPECT_EQ(animation->IsEnabled(), c.animated);
    EXPECT_EQ(animation->IsVisible(), c.animated);
    EXPECT_EQ(texture->IsVisible(), c.textureShown);
    // The animation button sits in slot 0 with an animation, one slot to the left (out of sight) without.
    EXPECT_EQ(animation->GetRect()->left, c.animated ? inset : inset - slot);
    // The two buttons keep their distance, so without an animation the rotate button moves into
    // slot 0: inset - slot + slot = inset.
    EXPECT_EQ(rotate->GetRect()->left - animation->GetRect()->left, slot);
    EXPECT_EQ(background->Width(), c.slots * slot);
    // Centred at the bottom of the client area.
    const int margin = (kWidth - c.slots * slot) / 2;
    EXPECT_EQ(g_modelPanel->rect.left, margin);
    EXPECT_EQ(g_modelPanel->rect.right, kWidth - margin);
    EXPECT_EQ(g_modelPanel->rect.top, kHeight - 36);
    EXPECT_TRUE(g_modelPanel->visible);
    EXPECT_FALSE(rotate->checked);
  }
  // TearDown doesn't handle the model panel or its slot count, so the test puts both back itself.
  // The container goes with the widgets added to it, which are not deleted separately.
  delete g_modelPanel;
  g_modelPanel = nullptr;
  g_modelPanelSlots = savedSlots;
}

TEST_F(DocumentTest, ModelListIsFilledWhenAModelFollowsAnImageOrNothing) {
  g_modelListContainer = new cUiContainer;
  cUiListBox* list = CreateUiListBox(1793);
  list->selectionMode = 0;  // single selection, as the viewer makes it
  ASSERT_TRUE(g_modelListContainer->AddChild(list));
  // The global points to this local list, so it is set back to null before the test returns. The
  // paths need not exist: the test only looks at the rows made from them.
  sEntryList favourites = {{"一", "/models/one.3ds"}, {"二", "/models/two.obj"}};
  g_modelFavourites = &favourites;
  g_modelListShown = true;
  const std::string box = Write("box.3ds", Model3ds());
  const std::string other = Write("other.3ds", Model3ds());
  // First open of the test, with no document before it. The two rows expected next are the
  // favourites, not the two models in the folder.
  ASSERT_TRUE(OpenModelFile(box.c_str(), false));
  ASSERT_EQ(list->Count(), 2);
  EXPECT_STREQ(list->GetItemText(1), "二");
  EXPECT_EQ(list->GetNextSelected(-1), -1);
  EXPECT_TRUE(g_modelListContainer->visible);
  list->SetSelection(1);  // the user picks a row

  // Emptied by hand as a marker: if the next open filled the list again, the count would be 2
  // instead of 0.
  list->Clear();
  ASSERT_TRUE(OpenModelFile(other.c_str(), false));  // a model after a model: the list stays as it was
  EXPECT_EQ(list->Count(), 0);

  ASSERT_TRUE(OpenImageFile(WriteImage("pic.png", 2, 2).c_str(), false));
  EXPECT_FALSE(g_modelListContainer->visible);  // an image hides the model list
  ASSERT_TRUE(OpenModelFile(box.c_str(), false));
  EXPECT_EQ(list->Count(), 2);
  // The refilled list has no selection: no row stays highlighted from before.
  EXPECT_EQ(list->selectedIndex, -1);
  EXPECT_EQ(list->GetSelectedItem(), nullptr);

  g_modelListShown = false;
  g_modelFavourites = nullptr;
  delete g_modelListContainer;
  g_modelListContainer = nullptr;
}

// The three parts and the configuration in one folder turn the opened part into a player model,
// whereas mesh.md3, alone of its kind, is expected as kDocMd3. The title still names the part that
// was opened, not the folder.
TEST_F(DocumentTest, Md3FolderWithThreePartsOpensAsAPlayerModel) {
  std::filesystem::create_directories(dir_.Path("player"));
  const std::string lower = Write("player/lower.md3", tools::BuildMd3(Md3Mesh("tag_torso")));
  Write("player/upper.md3", tools::BuildMd3(Md3Mesh("tag_head")));
  Write("player/head.md3", tools::BuildMd3(Md3Mesh(nullptr)));
  Write("player/animation.cfg", Text(Md3Config()));
  ASSERT_TRUE(OpenModelFile(lower.c_str(), true));
  EXPECT_EQ(g_documentKind, kDocMd3Player);
  EXPECT_EQ(g_animationKind, kAnimMd3Player);
  EXPECT_EQ(g_contentDraw, DrawMd3Model);
  EXPECT_NE(g_md3Player, nullptr);
  EXPECT_EQ(Title(), "Zelmora - " + lower);
}

// Keeping the same model pointer is the sign that nothing was loaded again. The open still reports
// success, so a caller can't tell the two cases apart from the result.
TEST_F(DocumentTest, TheSameModelAgainIsNotReloaded) {
  const std::string path = Write("box.3ds", Model3ds());
  ASSERT_TRUE(OpenModelFile(path.c_str(), false));
  cZelmora* first = g_frameModel;
  g_fullScreen = true;  // the title is not kept in full screen; the open document's path is
  EXPECT_TRUE(OpenModelFile(path.c_str(), false));
  EXPECT_EQ(g_frameModel, first);
  const std::string other = Write("other.3ds", Model3ds());
  ASSERT_TRUE(OpenModelFile(other.c_str(), false));
  EXPECT_NE(std::string(g_documentPath), path);
  // Full screen is still on, so the title can't tell which model is open. A comparison against
  // anything but the current document's path would wrongly skip this load.
  ASSERT_TRUE(OpenModelFile(path.c_str(), false));  // A, B, then A again loads A
  EXPECT_EQ(std::string(g_documentPath), path);
  // TearDown doesn't reset this flag, so leaving it set would change how titles behave in the
  // tests that follow.
  g_fullScreen = false;
}

TEST_F(DocumentTest, DamagedModelsOfEveryKindShowTheMessageAndLeaveNoDocument) {
  const Bytes stl = tools::BuildBinaryStl(kFacets);
  // A binary STL is 80 bytes of header, 4 of facet count and 50 per facet, so the whole file has
  // 134 bytes. Cut to 90, it still announces one facet but holds just 6 bytes of it.
  const Bytes truncatedStl(stl.begin(), stl.begin() + 90);
  const Bytes box = Model3ds();
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty.3ds", {}},
      {"cut.3ds", Bytes(box.begin(), box.begin() + 10)},
      {"empty.obj", {}},
      {"junk.ms3d", Text("MS3D000000 not really")},
      {"empty.md2", {}},
      {"broken.md3", Text("IDP3")},
      {"broken.x", Text("xof 0303txt 0032\nMesh {")},
      {"empty.lwo", {}},
      {"empty.b3d", {}},
      {"cut.stl", truncatedStl},
      {"empty.ply", {}},
      {"broken.dae", Text("<COLLADA><library_geometries>")},
      {"empty.ter", {}},
      {"model.abc", Text("unknown extension")},
  };
  const std::string good = Write("good.3ds", box);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good model is opened before each damaged one, so the failure has to remove a real
    // document. Starting from an empty state, the checks would pass even if the failed open
    // cleared nothing.
    ASSERT_TRUE(OpenModelFile(good.c_str(), true));
    g_feedbackWindow->SetVisible(false);
    g_zoomRunning = true;  // armed by the caller
    std::string path = Write(c.name, c.bytes);
    EXPECT_FALSE(OpenModelFile(path.c_str(), true));
    ExpectNoDocument();
    EXPECT_EQ(Feedback(), "抱歉，打开模型文件出错！^_^");
    EXPECT_EQ(Title(), "Zelmora");
    EXPECT_FALSE(g_zoomRunning);  // disarmed: the next open does not shrink the screen unasked
    EXPECT_STREQ(g_documentPath, "");
  }
  // A missing file, and a path without a dot (changes nothing and reports success).
  EXPECT_FALSE(OpenModelFile(PathOf("missing.obj").c_str(), false));
  ExpectNoDocument();
  EXPECT_TRUE(OpenModelFile("/no/dot/here", false));
  EXPECT_EQ(g_documentKind, kDocNone);
}

// The three vertices coincide, so the model's own radius is 0. A camera placed at 2.2 times that
// radius would sit on the point it looks at and have no direction; the test asks for a positive
// size and an eye in front of the centre.
TEST_F(DocumentTest, ModelOfZeroExtentGetsACameraApartFromIt) {
  const std::string path = Write("point.obj", Text("v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n"));
  ASSERT_TRUE(OpenModelFile(path.c_str(), false));
  EXPECT_GT(g_documentSize, 0.0f);
  EXPECT_LT(g_viewerCamera->eye.z, g_viewerCamera->lookAt.z);
}

TEST_F(DocumentTest, ImageOpensWithTheImagesOfItsFolder) {
  const std::string a = WriteImage("a.png", 4, 3);
  const std::string b = WriteImage("b b 图片.png", 6, 2);  // spaces and Chinese characters
  const std::string c = WriteImage("c.bmp", 5, 5);
  Write("notes.txt", Text("not an image"));
  std::filesystem::create_directories(dir_.Path("d.png"));  // a folder named like an image
  // Different from the 5 that SetUp assigns, so the window size checked below shows that the open
  // takes the value in force at that time.
  g_thumbnailCount = 7;
  ASSERT_TRUE(OpenImageFile(b.c_str(), true));
  EXPECT_EQ(g_documentKind, kDocImage);
  EXPECT_EQ(g_contentDraw, DrawImageDocument);
  EXPECT_FALSE(g_documentLoading);
  ASSERT_NE(g_imageManager, nullptr);
  ASSERT_NE(g_stripContainer, nullptr);
  EXPECT_EQ(g_imageManager->windowSize, 7u);
  std::vector<std::string> listed;
  for (const sImageEntry& e : g_imageManager->entries) listed.push_back(e.path);
  // A folder may be listed in any order, so the paths are sorted before the comparison. The text
  // file and the folder "d.png" must both be missing from the result.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{a, b, c}));
  // Current() equal to End() means that no entry is current; it must be ruled out before the value
  // is used as an index.
  ASSERT_NE(g_imageManager->Current(), g_imageManager->End());
  EXPECT_EQ(g_imageManager->entries[g_imageManager->Current()].path, b);
  EXPECT_EQ(g_imageWidth, 6);
  EXPECT_EQ(g_imageHeight, 2);
  EXPECT_FLOAT_EQ(g_imageFileSizeKb, float(std::filesystem::file_size(b)) / 1024.0f);
  EXPECT_EQ(Title(), "Zelmora - " + b);
  EXPECT_NE(g_currentImage, nullptr);  // the 3D view's camera took the current texture
  EXPECT_EQ(g_documentSize, g_viewerCamera->radius);

  // Previous to the start, then next to the end: one entry per step in list order, each the picture of its file.
  while (g_imageManager->Current() != 0) ASSERT_TRUE(g_imageManager->Previous());
  for (size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      ASSERT_TRUE(g_imageManager->Next());
    }
    ASSERT_EQ(g_imageManager->Current(), i);
    // Stepping moves the position in the list. The current image is taken over when the camera is
    // set up, so this call is needed before the picture can be compared with its entry.
    SetupImageCamera();
    ASSERT_NE(g_currentImage, nullptr);
    EXPECT_STREQ(g_currentImage->fileName, g_imageManager->entries[i].path);
  }
}

// An icon (type 1) or cursor (type 2) of one 32-bit entry of width x height, every pixel opaque.
Bytes IconFile(uint16_t type, uint8_t width, uint8_t height) {
  Bytes out;
  // Writes the low 16 bits, low byte first. The 32-bit helper builds on it by writing the low half
  // before the high half, which gives little-endian order throughout.
  auto put16 = [&](uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  // The mask has one bit per pixel and its rows are padded to 32 bits. Widths of 8 and 16 both
  // give (width + 31) / 32 = 1, so 4 bytes per row.
  const uint32_t maskRow = ((width + 31) / 32) * 4;
  // Header, 32-bit pixels and mask together. For 8 x 8 this is 40 + 256 + 32 = 328 bytes, for 16 x
  // 16 it is 40 + 1024 + 64 = 1128.
  const uint32_t size = 40 + 4u * width * height + maskRow * height;
  put16(0), put16(type), put16(1);
  out.push_back(width), out.push_back(height), out.push_back(0), out.push_back(0);
  // These two fields depend on the type: an icon stores planes and bit depth, 1 and 32, while a
  // cursor stores its hot spot, here 0, 0. The image data starts at 6 + 16 = 22, right after the
  // file header and the single directory entry.
  put16(type == 2 ? 0 : 1), put16(type == 2 ? 0 : 32), put32(size), put32(6 + 16);
  // The height in the bitmap header counts the colour rows and the mask rows, so it is twice the
  // picture's: 16 for an 8 x 8 icon.
  put32(40), put32(width), put32(2u * height), put16(1), put16(32), put32(0), put32(0), put32(0), put32(0),
      put32(0), put32(0);
  for (uint32_t i = 0; i < uint32_t(width) * height; ++i) put32(0xFF20A040u);
  // A zero mask bit leaves its pixel opaque, in agreement with the full alpha of the pixels above.
  out.insert(out.end(), size_t(maskRow) * height, 0);
  return out;
}

TEST_F(DocumentTest, EveryImageFormatOpensAtItsSize) {
  struct Saved {
    const char* name;
    D3DXIMAGE_FILEFORMAT format;
  };
  const Saved saved[] = {{"a.jpg", D3DXIFF_JPG}, {"a.jpeg", D3DXIFF_JPG}, {"a.png", D3DXIFF_PNG},
                         {"a.bmp", D3DXIFF_BMP}, {"a.dib", D3DXIFF_DIB},  {"a.tga", D3DXIFF_TGA},
                         {"a.dds", D3DXIFF_DDS}, {"a.ppm", D3DXIFF_PPM},  {"a.hdr", D3DXIFF_HDR},
                         {"a.pfm", D3DXIFF_PFM}};
  struct Case {
    std::string path;
    int width, height;
  };
  // The files are all written before the first open, since each open must list the whole folder
  // and the number of entries is compared with the number of cases.
  std::vector<Case> cases;
  for (const Saved& s : saved)
    cases.push_back({SaveImage(s.name, 7, 5, std::vector<uint32_t>(35, 0xFF8040C0u), s.format), 7, 5});

  tools::GifFileLayout gif;
  gif.width = 6, gif.height = 4;
  gif.globalPalette = {0, 0, 0, 255, 255, 255};
  tools::GifFrameLayout frame;
  frame.width = 6, frame.height = 4;
  // Palette index 1 is the second colour, white. The 24 pixels are the 6 x 4 of the frame, which
  // covers the whole picture.
  frame.pixels.assign(24, 1);
  gif.frames = {frame};
  cases.push_back({Write("b.gif", tools::BuildGif(gif)), 6, 4});

  tools::PcxLayout pcx;
  // The maxima are inclusive, so 3 and 2 mean 4 columns and 3 rows. The data is 3 rows of 3 planes
  // of 4 bytes, 36 bytes in all.
  pcx.xmax = 3, pcx.ymax = 2, pcx.bytesPerLine = 4, pcx.planes = 3;
  pcx.scanLines.assign(3 * 3 * 4, 0x80);
  cases.push_back({Write("b.pcx", tools::BuildPcx(pcx)), 4, 3});

  // At one bit per pixel, a width of 9 needs two bytes per row with the second almost unused, so
  // the row padding is exercised too.
  cases.push_back({Write("b.wbmp", tools::BuildWbmp(9, 2, std::vector<uint8_t>(18, 1))), 9, 2});

  tiff_fixture::sPicture tiff;
  tiff.width = 5, tiff.height = 3, tiff.spp = 3;
  // Photometric 2 is RGB in TIFF, which goes with the three samples per pixel set above.
  tiff.photometric = 2;
  tiff.samples.assign(5 * 3 * 3, 200);
  cases.push_back({Write("b.tif", tiff_fixture::WriteTiff(tiff)), 5, 3});
  // The same picture again in the other byte order, so both orders must give the same size.
  tiff.bigEndian = true;
  cases.push_back({Write("b.tiff", tiff_fixture::WriteTiff(tiff)), 5, 3});

  cases.push_back({Write("b.ico", IconFile(1, 8, 8)), 8, 8});
  cases.push_back({Write("b.cur", IconFile(2, 16, 16)), 16, 16});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(OpenImageFile(c.path.c_str(), false));
    EXPECT_EQ(g_documentKind, kDocImage);
    EXPECT_EQ(g_imageWidth, c.width);
    EXPECT_EQ(g_imageHeight, c.height);
    EXPECT_EQ(Title(), "Zelmora - " + c.path);
    EXPECT_EQ(g_imageManager->entries.size(), cases.size());  // the whole folder, every format listed
  }
}

TEST_F(DocumentTest, FileListNamesEachEntryAndSelectsTheCurrentOne) {
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = CreateUiListBox(1792);
  ASSERT_TRUE(g_fileListContainer->AddChild(list));
  WriteImage("one.png", 2, 2);
  // Two dots in the name tell a cut at the last dot from a cut at the first.
  const std::string two = WriteImage("two.v2.png", 2, 2);
  g_fileListShown = true;
  ASSERT_TRUE(OpenImageFile(two.c_str(), false));
  ASSERT_EQ(list->Count(), 2);
  int selected = list->GetNextSelected(-1);
  // -1 means that no row is selected; it is ruled out here because the value serves as a row index
  // below.
  ASSERT_GE(selected, 0);
  EXPECT_STREQ(list->GetItemText(selected), "two.v2");  // cut at the name's last dot
  // Each item's data is the index of its entry in the image list.
  EXPECT_EQ(g_imageManager->entries[size_t(list->GetItemData(selected))].path, two);
  EXPECT_TRUE(g_fileListContainer->visible);
  ASSERT_FALSE(g_imageHistory->empty());  // the open is recorded under the item's text
  EXPECT_EQ(g_imageHistory->back().path, two);
  // The recorded name loses one more part than the row does: "two.v2.png" is listed as "two.v2"
  // and recorded as "two".
  EXPECT_EQ(g_imageHistory->back().name, "two");
  CloseDocument();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(g_fileListContainer->visible);
  g_fileListShown = false;
}

TEST_F(DocumentTest, FavouritesAndHistoryListTheirOwnPicturesInTheirOrder) {
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = CreateUiListBox(1792);
  ASSERT_TRUE(g_fileListContainer->AddChild(list));
  // Each picture has a folder of its own. A folder listing would find just one file, so three
  // entries prove that the list came from the chosen source.
  for (const char* folder : {"p", "q", "r"}) std::filesystem::create_directories(dir_.Path(folder));
  // The width of each picture is its index plus 2, which lets the image width tell further down
  // which of the three was loaded.
  const std::vector<sListEntry> kept = {{"甲", WriteImage("p/one.png", 2, 2)},
                                        {"乙", WriteImage("q/two.png", 3, 3)},
                                        {"丙", WriteImage("r/three.png", 4, 4)}};
  struct Case {
    int source;
    int selected;
    std::vector<int> order;  // indices into kept, as listed
    int current;             // index into kept
  };
  // The selected index is a position in the list as shown. In the history case position 0 is
  // kept[2], the newest, because that list is reversed; in the favourites case position 1 is
  // kept[1].
  const Case cases[] = {
      {2, 1, {0, 1, 2}, 1},  // the favourites in list order
      {4, 0, {2, 1, 0}, 2},  // the history newest first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A copy for each case. The global points to it during the loop body and is set back to null
    // before the copy is destroyed; the history is filled anew so that it holds just these three
    // entries.
    sEntryList favourites = kept;
    *g_imageHistory = kept;
    g_favourites = &favourites;
    g_listSource = c.source;
    g_selectedIndex = c.selected;
    ASSERT_TRUE(OpenImageFile(kept[size_t(c.current)].path.c_str(), true));
    ASSERT_EQ(g_imageManager->entries.size(), 3u);
    ASSERT_EQ(list->Count(), 3);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(g_imageManager->entries[i].path, kept[size_t(c.order[i])].path);
      EXPECT_EQ(std::string(list->GetItemText(int(i))), kept[size_t(c.order[i])].name);
    }
    EXPECT_EQ(g_imageManager->Current(), size_t(c.selected));
    EXPECT_EQ(list->GetNextSelected(-1), c.selected);
    EXPECT_EQ(g_imageWidth, c.current + 2);

    // A position beyond the list has no picture to show: the open fails and leaves nothing behind.
    g_selectedIndex = 3;
    g_feedbackWindow->SetVisible(false);
    EXPECT_FALSE(OpenImageFile(kept[0].path.c_str(), true));
    ExpectNoDocument();
    EXPECT_EQ(Feedback(), "抱歉，打开图像文件出错！^_^");
    g_favourites = nullptr;
  }
  // Both values decide which picture an open shows. SetUp restores the source but not the selected
  // index, so the test clears it.
  g_listSource = 0;
  g_selectedIndex = 0;
}

TEST_F(DocumentTest, DamagedImagesShowTheMessageAndLeaveNoDocument) {
  const std::string good = WriteImage("good.png", 3, 3);
  const char* names[] = {"empty.jpg", "empty.png", "junk.bmp", "junk.gif", "junk.tif", "junk.pcx",
                         "junk.ico",  "junk.wbmp", "junk.tga", "junk.dds"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The search from position 0 tests whether the name begins with "empty". Those files get no
    // bytes at all, the others a short text that fits none of the formats.
    std::string path = Write(name, std::string(name).rfind("empty", 0) == 0 ? Bytes{} : Text("not a picture"));
    // A readable image is opened first, so that each failure has a real document to remove.
    ASSERT_TRUE(OpenImageFile(good.c_str(), false));
    g_feedbackWindow->SetVisible(false);
    EXPECT_FALSE(OpenImageFile(path.c_str(), false));
    ExpectNoDocument();
    EXPECT_EQ(Feedback(), "抱歉，打开图像文件出错！^_^");
    EXPECT_EQ(Title(), "Zelmora");
  }
  EXPECT_FALSE(OpenImageFile(PathOf("gone.png").c_str(), false));  // not in its folder's listing
  ExpectNoDocument();
}

// Every good fixture cut short at several lengths: an open either shows the file or fails with its message and
// leaves no document; nothing is read past the bytes that are there.
TEST_F(DocumentTest, TruncatedFilesOfEveryKindOpenOrFailCleanly) {
  struct Sample {
    std::string name;
    Bytes bytes;
    bool image;
  };
  std::vector<Sample> samples;
  for (const ModelCase& c : ModelCases()) samples.push_back({c.name, c.bytes, false});
  for (const char* name : {"p.png", "p.jpg", "p.bmp", "p.tga", "p.dds"}) {
    // The letter after "p." selects the format: 'p', 'j', 'b' and 't' for PNG, JPEG, BMP and TGA,
    // and what remains is DDS. A further name needs a branch of its own, or it would be saved as
    // DDS.
    const D3DXIMAGE_FILEFORMAT format = name[2] == 'p'   ? D3DXIFF_PNG
                                        : name[2] == 'j' ? D3DXIFF_JPG
                                        : name[2] == 'b' ? D3DXIFF_BMP
                                        : name[2] == 't' ? D3DXIFF_TGA
                                                         : D3DXIFF_DDS;
    const std::string path =
        SaveImage(std::string("whole_") + name, 9, 7, std::vector<uint32_t>(63, 0xFF102030u), format);
    samples.push_back({name, ReadBytes(path), true});
    // The whole picture is needed only for its bytes; it is deleted so that it doesn't stay behind
    // in the folder.
    std::filesystem::remove(path);
  }
  for (const Sample& s : samples) {
    // A file of 100 bytes is cut to 1, 33, 50 and 99. The short cuts hit the headers, the last one
    // the end of the data.
    for (size_t length : {size_t(1), s.bytes.size() / 3, s.bytes.size() / 2, s.bytes.size() - 1}) {
      SCOPED_TRACE(testing::Message() << s.name << " cut to " << length << " of " << s.bytes.size());
      std::filesystem::create_directories(dir_.Path("cut"));
      // The length is part of the name, so no two cuts of a sample share a path. With the same
      // path, a model that did open could be taken for the one already open and not be loaded
      // again.
      const std::string path = Write("cut/" + std::to_string(length) + "_" + s.name,
                                     Bytes(s.bytes.begin(), s.bytes.begin() + std::ptrdiff_t(length)));
      g_feedbackWindow->SetVisible(false);
      const bool opened = s.image ? OpenImageFile(path.c_str(), false) : OpenModelFile(path.c_str(), false);
      EXPECT_FALSE(g_documentLoading);
      EXPECT_TRUE(LockIsFree());
      // Some formats can still be shown without their last bytes, so either result is accepted.
      // What is checked is that the state afterwards agrees with the result returned.
      if (opened) {
        EXPECT_NE(g_documentKind, kDocNone);
        EXPECT_NE(g_contentDraw, nullptr);
        EXPECT_EQ(Title(), "Zelmora - " + path);
      } else {
        ExpectNoDocument();
        EXPECT_EQ(Feedback(), s.image ? "抱歉，打开图像文件出错！^_^" : "抱歉，打开模型文件出错！^_^");
      }
      // Removed before the next cut, so that an image open finds just its own file in the folder.
      std::filesystem::remove(path);
    }
  }
}

// With a single image there is nowhere to step, so all three buttons must be disabled. With two,
// the position in the list decides which of previous and next is available.
TEST_F(DocumentTest, PreviousAndNextButtonsFollowTheList) {
  g_imagePanel = new cUiContainer;
  cUiButton* play = CreateUiButton(769);
  cUiButton* previous = CreateUiButton(770);
  cUiButton* next = CreateUiButton(771);
  for (cUiButton* b : {play, previous, next}) ASSERT_TRUE(g_imagePanel->AddChild(b));
  const std::string only = WriteImage("only.png", 2, 2);
  ASSERT_TRUE(OpenImageFile(only.c_str(), false));
  EXPECT_TRUE(g_imagePanel->visible);
  EXPECT_FALSE(play->IsEnabled());
  EXPECT_FALSE(previous->IsEnabled());
  EXPECT_FALSE(next->IsEnabled());

  WriteImage("second.png", 2, 2);
  // The path is the one already open, yet the folder has to be read again: the new file must
  // appear in the list.
  ASSERT_TRUE(OpenImageFile(only.c_str(), false));
  ASSERT_EQ(g_imageManager->entries.size(), 2u);
  // Walk to the second entry whichever order the folder listed them in.
  if (g_imageManager->Current() == 0) {
    ASSERT_TRUE(g_imageManager->Next());
  }
  // The step above changes the list alone; the buttons follow when this is called.
  UpdatePrevNextButtons(g_imagePanel);
  EXPECT_TRUE(play->IsEnabled());
  EXPECT_TRUE(previous->IsEnabled());
  EXPECT_FALSE(next->IsEnabled());
  // While the slide show runs, the manual steps are locked whatever the position, and the play
  // button stays available.
  g_slideShowRunning = true;
  UpdatePrevNextButtons(g_imagePanel);
  EXPECT_FALSE(previous->IsEnabled());
  EXPECT_FALSE(next->IsEnabled());
  EXPECT_TRUE(play->IsEnabled());
  // TearDown doesn't reset this flag, so it must not stay set for the next test.
  g_slideShowRunning = false;
}

TEST_F(DocumentTest, RemovingFromTheMiddleOrTheEndMakesTheNeighbourCurrentEverywhere) {
  g_imagePanel = new cUiContainer;
  cUiButton* previous = CreateUiButton(770);
  cUiButton* next = CreateUiButton(771);
  for (cUiButton* b : {CreateUiButton(769), previous, next}) ASSERT_TRUE(g_imagePanel->AddChild(b));
  g_fileListContainer = new cUiContainer;
  cUiListBox* list = CreateUiListBox(1792);
  list->selectionMode = 0;
  ASSERT_TRUE(g_fileListContainer->AddChild(list));
  // Each picture its own width; "d" is listed but never reads.
  std::vector<std::string> paths;
  // The widths follow from the number of paths so far: a is 2, b 3, c 4, e 6 and f 7. The expected
  // width of 6 near the end therefore identifies "e".
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    const std::string file = std::string(name) + ".png";
    paths.push_back(file == "d.png" ? Write(file, Text("no picture")) : WriteImage(file, UINT(2 + paths.size()), 3));
  }
  ASSERT_TRUE(OpenImageFile(paths[2].c_str(), false));
  ASSERT_EQ(g_imageManager->entries.size(), 6u);
  // The rest of the test works with fixed positions, so it stops here if the folder isn't listed
  // in the order a to f.
  for (size_t i = 0; i < paths.size(); ++i) ASSERT_EQ(g_imageManager->entries[i].path, paths[i]);
  auto kilobytes = [](const std::string& path) { return float(std::filesystem::file_size(path)) / 1024.0f; };
  // The image list, the selected row and the text of that row must agree; a removal that updated
  // only one of them would show up here.
  auto currentIs = [&](size_t index, const char* text) {
    EXPECT_EQ(g_imageManager->Current(), index);
    EXPECT_EQ(list->selectedIndex, int(index));
    EXPECT_STREQ(list->GetItemText(list->selectedIndex), text);
  };

  // From the middle: the next file takes the removed one's place; it does not read, so no picture is current.
  std::filesystem::remove(paths[2]);
  // The file is already gone from the disk, and this call brings the list, the rows and the title
  // in line. Six entries become five, and position 2 now holds "d". The paths vector keeps the old
  // numbering, so the entry at 2 is paths[3].
  RefreshAfterRemove();
  ASSERT_EQ(g_imageManager->entries.size(), 5u);
  currentIs(2, "d");
  EXPECT_EQ(Title(), "Zelmora - " + paths[3]);
  EXPECT_EQ(g_currentImage, nullptr);
  // With no picture to measure, the size falls back to 1 x 1 instead of keeping that of the
  // removed image.
  EXPECT_EQ(g_imageWidth, 1);
  EXPECT_EQ(g_imageHeight, 1);
  EXPECT_TRUE(previous->IsEnabled());
  EXPECT_TRUE(next->IsEnabled());

  // A strip step to the last file keeps the size's fraction.
  const int middle = int(g_imageManager->windowSize / 2);
  // The arguments differ by 2, which moves the current entry from 2 to 4. With a window of 5 the
  // middle is 2, so they are 65541 and 65539.
  ScrollThumbnailStrip(65537 + middle + 2, 65537 + middle);
  currentIs(4, "f");
  EXPECT_FLOAT_EQ(g_imageFileSizeKb, kilobytes(paths[5]));
  // Makes sure the size really has a fraction; if it were a whole number, the check above couldn't
  // notice a value cut to an integer.
  EXPECT_GT(g_imageFileSizeKb - float(int(g_imageFileSizeKb)), 0.0f);
  EXPECT_FALSE(next->IsEnabled());

  // From the end: the previous file becomes current, with its own picture and size, and stays the last.
  std::filesystem::remove(paths[5]);
  // The button is already disabled at the last entry. Enabling it by hand lets the final check
  // prove that the refresh disabled it again.
  next->SetEnabled(true);
  RefreshAfterRemove();
  ASSERT_EQ(g_imageManager->entries.size(), 4u);
  // Position 4 no longer exists among four entries, so the current one moves back to 3, which is
  // "e" or paths[4].
  currentIs(3, "e");
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(Title(), "Zelmora - " + paths[4]);
  ASSERT_NE(g_currentImage, nullptr);
  EXPECT_EQ(g_currentImage, manager_->GetTexture(g_imageManager->entries[3].textureHandle));
  EXPECT_EQ(g_imageWidth, 6);
  EXPECT_EQ(g_imageHeight, 3);
  EXPECT_FLOAT_EQ(g_imageFileSizeKb, kilobytes(paths[4]));
  EXPECT_GT(g_imageFileSizeKb, 0.0f);
  EXPECT_TRUE(previous->IsEnabled());
  EXPECT_FALSE(next->IsEnabled());
}

TEST_F(DocumentTest, LargeFolderLoadsOnlyTheWindowAndSurvivesRemovedFiles) {
  // Starting at 100000 keeps each number at six digits, so the names sort in the same order as the
  // numbers.
  for (int i = 0; i < 10000; ++i) Write("n" + std::to_string(100000 + i) + ".jpg", {});  // unreadable, listed
  std::vector<std::string> good;
  for (int i = 0; i < 3; ++i) good.push_back(WriteImage("good" + std::to_string(i) + ".png", 2, 2));
  ASSERT_TRUE(OpenImageFile(good[1].c_str(), false));
  EXPECT_EQ(g_imageManager->entries.size(), 10003u);
  size_t held = 0;
  // A nonzero handle means the entry holds a texture. Loading is tied to the window around the
  // current entry, not to the 10003 entries listed.
  for (const sImageEntry& e : g_imageManager->entries) held += e.textureHandle != 0;
  EXPECT_LE(held, 3u);  // at most the three readable files, all within the window
  // Remove every readable file but the current one while listed, and walk past them.
  std::filesystem::remove(good[0]);
  std::filesystem::remove(good[2]);
  // No refresh follows the removals, so the two deleted files are still entries. Each step has to
  // succeed even when a file that comes into the window can't be read.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(g_imageManager->Next());
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(g_imageManager->Previous());
}

TEST_F(DocumentTest, ClosingReturnsToNoDocument) {
  const std::string path = WriteImage("pic.png", 2, 2);
  ASSERT_TRUE(OpenImageFile(path.c_str(), false));
  CloseDocument();
  // The test sets the kind itself after closing, as TearDown does, so that the next open starts as
  // if nothing had been open.
  g_documentKind = kDocNone;
  EXPECT_EQ(g_imageManager, nullptr);
  EXPECT_EQ(g_stripContainer, nullptr);
  EXPECT_EQ(g_contentDraw, nullptr);
  EXPECT_EQ(g_currentImage, nullptr);
  // Textures may stay in the manager's map after the close; what matters is that nothing still
  // holds a reference to one.
  for (const auto& [handle, texture] : manager_->handleMap) EXPECT_LE(texture->referenceCount, 0);

  const std::string model = Write("box.3ds", Model3ds());
  ASSERT_TRUE(OpenModelFile(model.c_str(), false));
  CloseDocument();
  g_documentKind = kDocNone;
  EXPECT_EQ(g_frameModel, nullptr);
  EXPECT_EQ(g_contentDraw, nullptr);
  EXPECT_STREQ(g_documentPath, "");
  // A null path stands for no document and must give the bare title, without the separator.
  SetWindowTitle(nullptr);
  EXPECT_EQ(Title(), "Zelmora");
}

}  // namespace
