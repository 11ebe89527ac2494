// The OBJ loader: lines and face corners, relative indices, fans, welding and normals, MTL materials with
// their map options, index groups per material, damaged files, and a lit, textured draw.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/obj.h"
#include "models/mesh/tests/mesh_load_fixture.h"
#include "tools/obj_writer.h"

namespace {

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The position of the vertex behind index i of group g.
sVector3 Corner(const cZelmora* model, uint32_t g, uint32_t i) {
  const sModelMesh& mesh = model->meshes[0];
  const SCENE::sVertex& v = mesh.vertices[IndexAt(mesh, mesh.groups[g], i)];
  return {v.x, v.y, v.z};
}

}  // namespace

class ObjTest : public MeshLoadTest {
 protected:
  bool LoadObj(const std::string& text) { return Load<cModelOBJ>("model.obj", Text(text)); }
  void WriteFile(const std::string& name, const std::string& text) { dir_.Write(name, Text(text)); }
};

TEST_F(ObjTest, PositionsTextureCoordinatesAndFans) {
  ASSERT_TRUE(LoadObj(
      "# a comment\n"
      "v 2 4 6 2\n"
      "v 1 2 3 0\n"
      "v 0 0 0\n"
      "v 5\n"
      "v 9 9 9\n"
      "vt 0.25 0.75\n"
      "vt 0.5\n"
      "o ignored\ng ignored\ns off\n"
      "f 1/1 2/2 3/1 4/2 5/1\n"));
  const cZelmora* m = model_.get();
  EXPECT_EQ(m->faceTotal, 3u);
  EXPECT_EQ(m->meshCount, 1u);
  ASSERT_EQ(m->meshes[0].groups[0].triangleCount, 3u);
  // Fanned about the first corner, each triangle stored this, previous, first: (3, 2, 1), (4, 3, 1), (5, 4, 1).
  const float expected[9][3] = {{0, 0, 0}, {1, 2, -3}, {1, 2, -3}, {5, 0, 0}, {0, 0, 0}, {1, 2, -3},
                                {9, 9, -9}, {5, 0, 0}, {1, 2, -3}};
  for (uint32_t i = 0; i < 9; ++i) {
    const sVector3 p = Corner(m, 0, i);
    EXPECT_EQ(p.x, expected[i][0]) << i;
    EXPECT_EQ(p.y, expected[i][1]) << i;
    EXPECT_EQ(p.z, expected[i][2]) << i;
  }
  const sModelMesh& mesh = m->meshes[0];
  const SCENE::sVertex& first = mesh.vertices[IndexAt(mesh, mesh.groups[0], 2)];
  EXPECT_FLOAT_EQ(first.u, 0.25f);
  EXPECT_FLOAT_EQ(first.v, 0.25f);  // 1 - 0.75
  const SCENE::sVertex& second = mesh.vertices[IndexAt(mesh, mesh.groups[0], 1)];
  EXPECT_FLOAT_EQ(second.u, 0.5f);
  EXPECT_FLOAT_EQ(second.v, 0.0f);
  EXPECT_EQ(m->boundsMin.z, -9.0f);
  EXPECT_EQ(m->boundsMax.x, 9.0f);
}

TEST_F(ObjTest, FaceLineForms) {
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    uint32_t triangles;
  } cases[] = {
      {"relative indices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", true, 1},
      {"tabs and a comment", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf\t1   2\t3 # 4 a//b\n", true, 1},
      {"words between corners", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 x 2 3\n", true, 1},
      {"a later position fills an index", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", true, 1},
      {"an index past every position", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", false, 0},
      {"index 0 with no position after it", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", false, 0},
      {"relative indices before the first", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -9 -8 -7\n", false, 0},
      {"positions without faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", false, 0},
      {"an empty file", "", false, 0},
      {"numbers beyond any list", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadObj(c.text), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(model_->faceTotal, c.triangles) << c.what;
    } else {
      ExpectEmpty();
    }
  }
  // The comment's "a//b" does not turn the corners into the position//normal form.
  ASSERT_TRUE(LoadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3 # x//y\n"));
  const sModelMesh& mesh = model_->meshes[0];
  EXPECT_FLOAT_EQ(mesh.vertices[IndexAt(mesh, mesh.groups[0], 2)].u, 0.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[IndexAt(mesh, mesh.groups[0], 1)].u, 1.0f);
}

TEST_F(ObjTest, NumberFormsOfPositionLines) {
  const float inf = INFINITY;
  const struct {
    std::string line;
    float x, y, z;  // as stored: z negated
  } cases[] = {
      {"v 1e-3 -.5 +2", 0.001f, -0.5f, -2},
      {"v 1. 1e 3", 1, 1, -3},  // an exponent without digits ends the number
      {"v 1-2-3", 1, -2, 3},
      {"v\t1 \t 2\t3", 1, 2, -3},
      {"v 5e5e5 7 8", 500000, 0, 0},  // the second "e" is no number: the rest is not read
      {"v 0x1p3 inf -1e40", 8, inf, inf},
      {"v 1e-50 00012 -0", 0, 12, 0},
      {"v 2 3 +-4", 2, 3, 0},
      {"v 1 2" + std::string(8190, ' ') + "3", 1, 2, 0},  // past the line buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 24));
    ASSERT_TRUE(LoadObj(c.line + "\nv 0 0 0\nv 0 0 0\nf 1 2 3\n"));
    const sVector3 p = Corner(model_.get(), 0, 2);  // stored (3, 2, 1): the last corner is position 1
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.z, c.z);
  }
}

// Decimals of every length read as the correctly rounded float, those of few digits as well as those of many.
TEST_F(ObjTest, DecimalsReadCorrectlyRounded) {
  std::mt19937 random(7);
  std::vector<std::string> numbers;
  for (int i = 0; i < 2700; ++i) {  // 900 positions, 300 faces
    std::string digits;
    const int length = 1 + int(random() % 12);
    for (int k = 0; k < length; ++k) digits += char('0' + random() % 10);
    digits.insert(digits.begin() + int(random() % (length + 1)), '.');
    if (random() % 4 == 0) digits += std::string(random() % 4, '0');
    numbers.push_back((random() % 2 ? "-" : "") + digits);
  }
  std::string text;
  for (size_t i = 0; i < numbers.size(); i += 3) text += "v " + numbers[i] + " " + numbers[i + 1] + " " + numbers[i + 2] + "\n";
  for (size_t i = 0; i < numbers.size() / 3; i += 3) text += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " + std::to_string(i + 3) + "\n";
  ASSERT_TRUE(LoadObj(text));
  for (size_t i = 0; i < numbers.size(); ++i) {
    const std::string& number = numbers[i];
    float expected = 0;
    const bool negative = number[0] == '-';
    std::from_chars(number.data() + (negative ? 1 : 0), number.data() + number.size(), expected);
    if (negative) expected = -expected;
    // Face t stores its positions 3t + 1, 3t + 2, 3t + 3 as corners 3t + 2, 3t + 1, 3t.
    const size_t position = i / 3;
    const sVector3 p = Corner(model_.get(), 0, uint32_t(position / 3 * 3 + 2 - position % 3));
    const float read = i % 3 == 0 ? p.x : i % 3 == 1 ? p.y : -p.z;
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << number << " read " << read;
  }
}

TEST_F(ObjTest, WeldingAndNormals) {
  // Two triangles of position//normal corners, then the same positions with other normals, and a
  // position/texture face whose normals are computed by area.
  ASSERT_TRUE(LoadObj(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 -2\nv 2 0 -2\n"
      "vn 0 0 1\nvn 1 0 0\n"
      "vt 0 0\n"
      "f 1//1 2//1 3//1\n"
      "f 1//1 3//1 2//1\n"
      "f 1//2 2//2 3//2\n"
      "f 1//2 2//2 3//2\n"
      "f 1/1 4/1 5/1\n"));
  const sModelMesh& mesh = model_->meshes[0];
  // The first face makes three vertices; the second reuses them (first pairs again); the third and fourth
  // make new ones each time; the last face makes two and meets position 1's first pair again.
  EXPECT_EQ(model_->vertexTotal, 3u + 3u + 3u + 2u);
  const sModelIndexGroup& g = mesh.groups[0];
  EXPECT_EQ(IndexAt(mesh, g, 3), IndexAt(mesh, g, 1));  // (3, 1, 2) stored as 2, 3, 1 order: position 3
  EXPECT_NE(IndexAt(mesh, g, 6), IndexAt(mesh, g, 9));  // the same non-first pair twice: two vertices
  const SCENE::sVertex& fileNormal = mesh.vertices[IndexAt(mesh, g, 0)];
  EXPECT_EQ(fileNormal.nz, -1.0f);  // z negated, taken as it is
  const SCENE::sVertex& computed = mesh.vertices[IndexAt(mesh, g, 12)];
  const float length = std::sqrt(computed.nx * computed.nx + computed.ny * computed.ny + computed.nz * computed.nz);
  EXPECT_NEAR(length, 1.0f, 1e-5);
  EXPECT_NEAR(std::fabs(computed.ny), 1.0f, 1e-5);  // the face lies in y = 0
}

TEST_F(ObjTest, MaterialLibraryMapsAndGroups) {
  WriteFile("tex.png", {});
  WriteFile("model.mtl",
            "Kd 0.1 0.2 0.3\n"  // before newmtl: changes "default"
            "newmtl late\n"
            "Kd 0.5 0.25\n"
            "d 0.5\n"
            "illum 1\n"
            "Ks 1 1 1\n"
            "Ns 40\n"
            "map_Kd -clamp on -bm 0.5 kd file.png\n"
            "map_Ka ka.png\n"
            "newmtl zero\n"
            "illum 0\n"
            "Tr 0.25\n"
            "map_Ks -blendu on s.png\n"
            "newmtl shiny\n"
            "Ks 0.5 0.5 0.5\n"
            "Ns 32\n"
            "bump  -clamp off b.png\n");
  ASSERT_TRUE(LoadObj(
      "mtllib model.mtl\n"
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
      "f 1 2 3\n"
      "usemtl late\n"
      "f 1 2 3\nf 2 4 3\n"
      "usemtl shiny\n"
      "f 2 4 3\n"
      "usemtl late\n"
      "f 1 3 4\n"));
  cModelOBJ* obj = Model<cModelOBJ>();
  ASSERT_EQ(obj->materialCount, 4u);  // default, late (made by usemtl, filled by newmtl), shiny, zero
  const sModelMaterial* m = obj->materials;
  EXPECT_STREQ(m[0].name, "default");
  EXPECT_FLOAT_EQ(m[0].diffuse[2], 0.3f);
  EXPECT_FLOAT_EQ(m[0].specular[3], 1.0f);
  EXPECT_STREQ(m[1].name, "late");
  EXPECT_FLOAT_EQ(m[1].diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(m[1].diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(m[1].diffuse[2], 0.8f);  // two numbers set red and green only
  EXPECT_FLOAT_EQ(m[1].ambient[3], 0.5f);
  EXPECT_FLOAT_EQ(m[1].specular[0], 0.0f);  // illum 1: black specular, no power
  EXPECT_FLOAT_EQ(m[1].power, 0.0f);
  EXPECT_STREQ(m[2].name, "shiny");
  EXPECT_FLOAT_EQ(m[2].specular[0], 0.5f);
  EXPECT_FLOAT_EQ(m[2].power, 32.0f);
  EXPECT_STREQ(m[3].name, "");  // illum 0: all zero
  EXPECT_FLOAT_EQ(m[3].diffuse[0], 0.0f);

  const sModelMesh& mesh = obj->meshes[0];
  ASSERT_EQ(mesh.groupCount, 4u);
  EXPECT_EQ(mesh.groups[0].triangleCount, 1u);
  EXPECT_EQ(mesh.groups[1].triangleCount, 3u);  // in file order, wherever usemtl names it
  EXPECT_EQ(mesh.groups[2].triangleCount, 1u);
  EXPECT_EQ(mesh.groups[3].triangleCount, 0u);
  EXPECT_EQ(Corner(obj, 1, 8).x, 0.0f);  // the last "late" triangle (4, 3, 1) ends at position 1
  EXPECT_EQ(Corner(obj, 1, 6).x, 1.0f);
}

TEST_F(ObjTest, KeywordsEndAtAnyBlankAndFileNormalsAreUnitLength) {
  // A textured quad in material "skin", its normals five units long but for one of zero length.
  tools::ObjMesh mesh;
  mesh.library = "model.mtl";
  mesh.material = "skin";
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.texCoords = {{0.25f, 0.75f}};
  mesh.normals = {{0, 0, 5}, {3, 0, 4}, {0, 0, 0}};
  mesh.faces = {{{1, 1, 1}, {2, 1, 2}, {3, 1, 1}}, {{1, 1, 3}, {3, 1, 3}, {4, 1, 3}}};
  tools::MtlMaterial skin;
  skin.name = "skin";
  skin.ambient = {0.1f, 0.1f, 0.1f};
  skin.diffuse = {0.2f, 0.4f, 0.6f};
  skin.illum = 1;
  skin.mapOptions = "-clamp on";
  skin.diffuseMap = "my tex.png";
  for (const char* blank : {" ", "\t", " \t ", "\t\t"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(blank)));
    WriteFile("model.mtl", tools::BuildMtlText({skin}, blank));
    ASSERT_TRUE(LoadObj(tools::BuildObjText(mesh, blank)));
    const cZelmora* m = model_.get();
    ASSERT_EQ(m->materialCount, 2u);
    EXPECT_STREQ(m->materials[1].name, "skin");
    EXPECT_FLOAT_EQ(m->materials[1].ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(m->materials[1].diffuse[1], 0.4f);
    EXPECT_FLOAT_EQ(m->materials[1].diffuse[2], 0.6f);
    EXPECT_FLOAT_EQ(m->materials[1].specular[3], 1.0f);  // illum 1
    const sModelMesh& built = m->meshes[0];
    EXPECT_EQ(built.groups[0].triangleCount, 0u);
    ASSERT_EQ(built.groups[1].triangleCount, 2u);
    // Stored (3, 2, 1): corner 1 of the first face is index 2, corner 2 index 1.
    const SCENE::sVertex& first = built.vertices[IndexAt(built, built.groups[1], 2)];
    EXPECT_FLOAT_EQ(first.nz, -1.0f);
    EXPECT_FLOAT_EQ(first.nx, 0.0f);
    EXPECT_FLOAT_EQ(first.u, 0.25f);
    EXPECT_FLOAT_EQ(first.v, 0.25f);
    const SCENE::sVertex& slanted = built.vertices[IndexAt(built, built.groups[1], 1)];
    EXPECT_FLOAT_EQ(slanted.nx, 0.6f);
    EXPECT_FLOAT_EQ(slanted.nz, -0.8f);
    const SCENE::sVertex& flat = built.vertices[IndexAt(built, built.groups[1], 5)];
    EXPECT_EQ(flat.nx, 0.0f);
    EXPECT_EQ(flat.ny, 0.0f);
    EXPECT_EQ(flat.nz, 0.0f);
  }
}

TEST(ObjMapOptions, OptionsAndFileNames) {
  struct Case {
    const char* text;
    const char* name;
    uint8_t clamp;
  } cases[] = {
      {"-clamp on tex.png", "tex.png", 1},
      {"-clamp off tex.png", "tex.png", 0},
      {"-bm 0.5 my file.png", "my file.png", 0},
      {"-s 1 1 1 -o 0 0 0 -mm 0 1 t.png", "t.png", 0},
      {"-blendu on t.png", "-blendu on t.png", 0},
      {"-bm x t.png", "-bm x t.png", 0},
      {"-clamp\ton\tmy tex.png", "my tex.png", 1},
      {"-s\t1 1\t1\t \t-bm\t0.5\tmy\ttex  file.png", "my\ttex  file.png", 0},
  };
  for (const Case& c : cases) {
    cModelOBJ model;
    sOBJMaterial material;
    model.ParseMapOptions(&material, c.text, 1);
    ASSERT_EQ(material.maps.size(), 1u);
    EXPECT_EQ(material.maps[0].fileName, c.name) << c.text;
    EXPECT_EQ(material.maps[0].clamp, c.clamp) << c.text;
  }
  cModelOBJ model;
  sOBJMaterial material;
  model.ParseMapOptions(&material, "a.png", 6);
  model.ParseMapOptions(&material, "b.png", 6);
  model.ParseMapOptions(&material, "c.png", 1);
  ASSERT_EQ(material.maps.size(), 2u);  // one record per kind; a later line replaces the name
  EXPECT_EQ(material.maps[0].fileName, "b.png");
}

TEST(ObjFormats, TheExtensionTableHasObj) {
  cZelmora* model = CreateMeshModelForFile("dir/Model.OBJ");
  EXPECT_NE(dynamic_cast<cModelOBJ*>(model), nullptr);
  delete model;
}

TEST_F(GraphicsTest, AnObjModelDrawsLitAndTexturedWithItsPreferredMap) {
  SaveImage("kd.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  SaveImage("ka.png", 2, 2, std::vector<uint32_t>(4, 0xFFFF0000), D3DXIFF_PNG);
  Write("model.mtl", Text("newmtl m\nKd 1 1 1\nKa 0 0 0\nmap_Ka ka.png\nmap_Kd -clamp on kd.png\n"));
  // Clockwise as seen from the camera on -z once z is negated.
  const std::string path = Write("model.obj", Text("mtllib model.mtl\nusemtl m\n"
                                                   "v -1 -1 0\nv 0 1 0\nv 1 -1 0\nvt 0.5 0.5\nvn 0 0 1\n"
                                                   "f 3/1/1 2/1/1 1/1/1\n"));
  cModelOBJ model;
  g_frameModel = &model;
  ASSERT_TRUE(LoadZelmoraModel(path.c_str()));
  ASSERT_EQ(model.materialCount, 2u);
  const cTexture* texture = manager_->GetTexture(model.materials[1].texture);
  ASSERT_NE(texture, nullptr);
  EXPECT_NE(std::string(texture->fileName).find("kd.png"), std::string::npos);
  EXPECT_EQ(texture->addressU, DWORD(D3DTADDRESS_BORDER));
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  LookAtOriginUnderWhiteLight(4);
  EXPECT_TRUE(model.Render());
  const uint32_t centre = Pixel(kWidth / 2, kHeight / 2);
  const uint32_t corner = Pixel(2, 2);
  graphics_->EndFrame();
  EXPECT_TRUE(ColourNear(centre, 0xFF00FF00, 24)) << std::hex << centre;
  EXPECT_TRUE(ColourNear(corner, 0xFF000000, 2)) << std::hex << corner;
  model.Clear();
  g_frameModel = nullptr;
}
