// The mesh-model base: the load entry, clearing, bounds, centre and radius, material conversion, the texture
// search, the extension table and a lit, textured draw of one index group.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/render_settings.h"
#include "engine/tests/graphics_fixture.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/tests/mesh_load_fixture.h"
#include "models/mesh/zelmora.h"

namespace {

// Walks the chain and compares addresses, so it tells whether this very receiver is registered,
// not an equal one. An empty (null) list gives false.
bool Listed(const sDeviceReceiverNode* list, const cEventReceiver* receiver) {
  for (; list; list = list->next)
    if (list->receiver == receiver) return true;
  return false;
}

}  // namespace

// The model is a local and the load entry reaches it through g_frameModel, so the global is set
// first and put back to null before the model goes out of scope.
TEST_F(MeshLoadTest, LoadEntryBindsCopiesThePathAndKeepsTheResult) {
  cTestZelmora model;
  g_frameModel = &model;
  EXPECT_FALSE(LoadZelmoraModel(nullptr));
  // A model and a path are both present here, so the null graphics pointer alone makes the load
  // fail. It is restored at once because the loads below bind to it.
  g_graphics = nullptr;
  EXPECT_FALSE(LoadZelmoraModel("a.3ds"));
  g_graphics = &graphics_;

  // The hook stands in for a file parser, so the paths given to the load entry need not exist.
  // With the other vertices at the origin, the box runs from (0, 0, 0) to (2, -4, 6).
  model.load = [](cTestZelmora* m) {
    AddTestMesh(m, 3, 1, -1);
    m->meshes[0].vertices[1] = {2, -4, 6, 0, 0, 0, 0, 0};
    m->ComputeBounds();
    return true;
  };
  ASSERT_TRUE(LoadZelmoraModel("some/where/a.3ds"));
  EXPECT_TRUE(model.loaded);
  EXPECT_STREQ(model.path, "some/where/a.3ds");
  EXPECT_EQ(model.graphics, &graphics_);
  EXPECT_EQ(model.textures, &textures_);
  EXPECT_EQ(model.renderer.graphics, &graphics_);
  EXPECT_TRUE(Listed(graphics_.lostList, &model.renderer));
  EXPECT_TRUE(Listed(graphics_.resetList, &model.renderer));
  sVector3 centre;
  float radius;
  ASSERT_TRUE(GetZelmoraCenterRadius(&centre, &radius));
  EXPECT_EQ(centre.x, 1.0f);
  EXPECT_EQ(centre.y, -2.0f);
  EXPECT_EQ(centre.z, 3.0f);
  // The centre is the middle of the box, (1, -2, 3), and the radius is its distance to a corner:
  // the square root of 14, about 3.74.
  EXPECT_FLOAT_EQ(radius, std::sqrt(1.0f + 4.0f + 9.0f));

  // A second load clears the first, even when it fails; the receiver stays listed once.
  model.load = [](cTestZelmora*) { return false; };
  EXPECT_FALSE(LoadZelmoraModel("b.3ds"));
  EXPECT_FALSE(model.loaded);
  EXPECT_EQ(model.meshes, nullptr);
  EXPECT_EQ(model.path, nullptr);
  EXPECT_EQ(model.graphics, nullptr);
  // FLT_MAX is the empty state of the minimum: any real coordinate is smaller, so the first vertex
  // merged replaces it.
  EXPECT_EQ(model.boundsMin.y, FLT_MAX);
  // Unlike the model's own pointer, the renderer's survives the failed load, as does its entry in
  // the receiver lists.
  EXPECT_EQ(model.renderer.graphics, &graphics_);
  int listed = 0;
  // Each match adds 1, so a second registration of the same renderer would show as 2.
  for (const sDeviceReceiverNode* n = graphics_.lostList; n; n = n->next) listed += n->receiver == &model.renderer;
  EXPECT_EQ(listed, 1);
  centre = {7, 7, 7};
  radius = 7;
  EXPECT_FALSE(GetZelmoraCenterRadius(&centre, &radius));  // outputs untouched
  EXPECT_EQ(centre.x, 7.0f);
  EXPECT_EQ(radius, 7.0f);
  g_frameModel = nullptr;
  EXPECT_FALSE(GetZelmoraCenterRadius(nullptr, nullptr));
}

TEST_F(MeshLoadTest, BoundsMergeEveryMeshAndAnEmptyModelGetsRadiusOne) {
  cTestZelmora model;
  g_frameModel = &model;
  model.load = [](cTestZelmora* m) {
    // The lowest x and highest y come from the first mesh, the lowest y and highest z from the
    // third. The mesh without vertices between them must neither add a point nor end the merge.
    AddTestMesh(m, 1, 0, -1)->vertices[0] = {-1, 5, 0, 0, 0, 0, 0, 0};
    AddTestMesh(m, 0, 0, -1);
    AddTestMesh(m, 2, 0, -1)->vertices[1] = {3, -1, 2, 0, 0, 0, 0, 0};
    m->ComputeBounds();
    return true;
  };
  ASSERT_TRUE(LoadZelmoraModel("m.ms3d"));
  EXPECT_EQ(model.boundsMin.x, -1.0f);
  EXPECT_EQ(model.boundsMin.y, -1.0f);
  EXPECT_EQ(model.boundsMax.y, 5.0f);
  EXPECT_EQ(model.boundsMax.z, 2.0f);

  model.load = [](cTestZelmora* m) {
    AddTestMesh(m, 0, 0, -1);
    m->ComputeBounds();
    return true;
  };
  ASSERT_TRUE(LoadZelmoraModel("empty.ms3d"));
  // The starting values differ from the expected ones, so the checks below pass only if the call
  // writes its outputs. Without a vertex it gives the origin and radius 1, not values worked out
  // from the FLT_MAX bounds.
  sVector3 centre{9, 9, 9};
  float radius = 0;
  ASSERT_TRUE(GetZelmoraCenterRadius(&centre, &radius));
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.z, 0.0f);
  EXPECT_EQ(radius, 1.0f);
}

TEST(MeshMaterial, PowerIsClampedAndColoursCopied) {
  sModelMaterial material{};
  for (int i = 0; i < 4; ++i) {
    // The channels get 0.1, 0.2, 0.3 and 0.4, so a swapped or skipped one shows up in the checks
    // of b and a.
    material.diffuse[i] = 0.1f * float(i + 1);
    material.emissive[i] = 0.5f;
  }
  sRenderSettings settings;
  InitRenderSettings(settings);
  settings.cullMode = 1;
  // Power is held to 0..128. NAN has its own case because every ordered comparison with it is
  // false, so a clamp built on comparisons could let it through; it must become 0.
  for (const auto& [power, expected] : {std::pair{200.0f, 128.0f}, {-5.0f, 0.0f}, {64.0f, 64.0f}, {NAN, 0.0f}}) {
    material.power = power;
    cZelmora::ToD3DMaterial(material, &settings);
    EXPECT_EQ(settings.material.Power, expected);
  }
  EXPECT_EQ(settings.material.Diffuse.b, 0.3f);
  EXPECT_EQ(settings.material.Diffuse.a, 0.4f);
  EXPECT_EQ(settings.material.Emissive.g, 0.5f);
  EXPECT_EQ(settings.cullMode, 1);  // the modes of the record are left alone
}

TEST(MeshFormats, UnknownExtensionsHaveNoLoader) {
  // In "dir.3ds/file" the dot belongs to the folder, so the name has no extension. The cast gives
  // the null entry the same type as the strings, which the braced list needs.
  for (const char* path : {"a.xyz", "noextension", "dir.3ds/file", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(FindMeshModelFormat(path), nullptr) << (path ? path : "null");
    EXPECT_EQ(CreateMeshModelForFile(path), nullptr);
  }
}

TEST_F(GraphicsTest, MeshTextureSearchAndReleaseOnClear) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(PathOf("x")).parent_path();
  fs::create_directories(base / "m");
  const std::string png = SaveImage("wood.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  fs::copy_file(png, base / "m" / "wood.png");
  // With the original removed, the only copy lies in the model's folder, so no other place can
  // satisfy the search.
  fs::remove(png);
  cTestZelmora model;
  g_frameModel = &model;
  int handle = 0;
  model.load = [&](cTestZelmora* m) {
    m->materials = new sModelMaterial[1]();
    m->materialCount = 1;
    // Not as written, not beside the model with its folder: the bare name beside the model.
    m->FindTexture(&m->materials[0].texture, "maps\\wood.png");
    handle = m->materials[0].texture;
    return true;
  };
  ASSERT_TRUE(LoadZelmoraModel((base / "m" / "x.3ds").c_str()));
  ASSERT_NE(handle, 0);
  EXPECT_STREQ(manager_->GetTexture(handle)->fileName, (base / "m" / "wood.png").c_str());
  EXPECT_EQ(manager_->GetTexture(handle)->referenceCount, 1);
  // The extra reference raises the count to 2. When the next load clears the model the count falls
  // to 1, and the texture can still be inspected.
  manager_->AddRef(handle);
  model.load = nullptr;
  ASSERT_TRUE(LoadZelmoraModel("y.3ds"));  // the first model's reference is released
  EXPECT_EQ(manager_->GetTexture(handle)->referenceCount, 1);

  // FindTexture releases the handle it replaces; a missing file, or a path without folders, finds nothing.
  model.load = [&](cTestZelmora* m) {
    // The copy hands the test's own reference to FindTexture, which drops it and sets h to 0. The
    // outer handle keeps its number, so the count can be read after the load.
    int h = handle;
    m->FindTexture(&h, "nothing.png");
    EXPECT_EQ(h, 0);
    m->FindTexture(&h, "");
    EXPECT_EQ(h, 0);
    return true;
  };
  ASSERT_TRUE(LoadZelmoraModel("wood.3ds"));
  EXPECT_EQ(manager_->GetTexture(handle)->referenceCount, 0);
  model.Clear();
  g_frameModel = nullptr;
}

TEST_F(GraphicsTest, AnIndexGroupDrawsLitAndTextured) {
  const std::string png = SaveImage("green.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  cTestZelmora model;
  g_frameModel = &model;
  model.load = [&](cTestZelmora* m) {
    m->materials = new sModelMaterial[1]();
    m->materialCount = 1;
    // White diffuse under white light leaves the texture's green unchanged, and the vertex normals
    // point along -z, straight at the camera.
    for (int i = 0; i < 4; ++i) m->materials[0].diffuse[i] = 1;
    m->FindTexture(&m->materials[0].texture, png.c_str());
    sModelMesh* mesh = AddTestMesh(m, 3, 1, 0);
    // Clockwise as seen from the camera on -z, facing it.
    mesh->vertices[0] = {-1, -1, 0, 0, 0, -1, 0, 1};
    mesh->vertices[1] = {0, 1, 0, 0, 0, -1, 0.5f, 0};
    mesh->vertices[2] = {1, -1, 0, 0, 0, -1, 1, 1};
    return true;
  };
  // The hook ignores the model path, so the picture's path serves as well as any other.
  ASSERT_TRUE(LoadZelmoraModel(png.c_str()));
  ASSERT_NE(model.materials[0].texture, 0);
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(4);
  const sModelMesh& mesh = model.meshes[0];
  // The material goes to the device before the draw, since DrawIndexGroup is given only the group
  // and its vertices.
  model.ApplyMaterial(model.materials[0], true);
  EXPECT_TRUE(model.DrawIndexGroup(mesh.groups[0], false, mesh.vertices, mesh.vertexCount));
  const uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
  // This pixel lies outside the triangle and keeps the clear colour, hence its tolerance of 2
  // against 24 for the lit centre.
  const uint32_t corner = Pixel(2, 2);
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(centre, 0xFF00FF00, 24)) << std::hex << centre;  // lit white, texture green
  EXPECT_TRUE(ColourNear(corner, 0xFF000000, 2)) << std::hex << corner;
  model.Clear();
  g_frameModel = nullptr;
}
