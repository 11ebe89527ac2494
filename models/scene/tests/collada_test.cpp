// The COLLADA loader: geometry primitives, materials and textures, up axis, instance nodes, animations,
// skins, and documents that are damaged or hostile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "models/scene/collada/dae.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/scene_load_fixture.h"

using COLLADA::cModelDAE;

namespace {

// A document around the given libraries.
std::string Document(const std::string& body, const std::string& asset = "") {
  // The asset text goes ahead of the body because the COLLADA schema puts it first under the root
  // element. Left empty, the document names no up axis at all.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">\n" + asset + body +
         "\n</COLLADA>\n";
}

// count is the number of floats, not of elements, and the accessor gets count / stride: 12 values
// with stride 3 make an accessor of 4. The array takes the source's id plus "-a", which the
// accessor refers to. Some tests below search the result for text such as count="12" and replace
// it, so the order and spelling of the attributes matter to them.
std::string FloatSource(const std::string& id, const std::string& values, int count, int stride) {
  return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(count) + "\">" +
         values + "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
         std::to_string(count / stride) + "\" stride=\"" + std::to_string(stride) +
         "\"/></technique_common></source>\n";
}

// A geometry with four positions (the unit square's corners, z = 0 except corner 3) and the primitives given.
std::string Geometry(const std::string& id, const std::string& primitives,
                     const std::string& positions = "0 0 0  1 0 0  1 1 0  0 1 2") {
  // The three sources and the vertices element take the id plus -pos, -nrm, -uv and -vtx, and the
  // primitives must use those names. The position count is 12 whatever text is passed, so a caller
  // with its own positions gives four triples, unless it means the text to fall short of the
  // count.
  return "<geometry id=\"" + id + "\"><mesh>\n" + FloatSource(id + "-pos", positions, 12, 3) +
         FloatSource(id + "-nrm", "0 0 1  0 1 0", 6, 3) + FloatSource(id + "-uv", "0.25 0.75  1 0", 4, 2) +
         "<vertices id=\"" + id + "-vtx\"><input semantic=\"POSITION\" source=\"#" + id +
         "-pos\"/></vertices>\n" + primitives + "</mesh></geometry>\n";
}

// The input points at the vertices element, which in turn names the position source, so a loader
// has to follow two references to reach a coordinate. The offset says which integer of each
// vertex's group in the p list is the position index.
std::string VertexInput(const std::string& id, int offset = 0) {
  return "<input semantic=\"VERTEX\" source=\"#" + id + "-vtx\" offset=\"" + std::to_string(offset) + "\"/>";
}

// One triangles element of a single triangle over the geometry's positions.
std::string OneTriangle(const std::string& id, const std::string& p = "0 1 2") {
  // With one input at offset 0 a vertex takes a single integer, so "0 1 2" is the whole triangle.
  // No material symbol is given.
  return "<triangles count=\"1\">" + VertexInput(id) + "<p>" + p + "</p></triangles>";
}

// Kept apart from Geometry so that one library can hold several geometries, simply joined as text.
std::string Geometries(const std::string& geometries) {
  return "<library_geometries>\n" + geometries + "</library_geometries>\n";
}

// The scene element is what makes the visual scene the one in use. Its id "vs" also serves as a
// path prefix in an animation target of the nested animation test.
std::string VisualScene(const std::string& nodes) {
  return "<library_visual_scenes><visual_scene id=\"vs\">\n" + nodes +
         "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#vs\"/></scene>\n";
}

// A plain aggregate, so that expected corners can be written as bare braces in the case tables and
// kCorner can be constexpr.
struct Position {
  float x, y, z;
};

::testing::AssertionResult Near(const sVector3& actual, const Position& expected, float tolerance = 1e-4f) {
  // Each component is compared by itself, so the tolerance is per axis and not a distance. The
  // test is written as "within tolerance" rather than "outside it" so that a NaN component fails:
  // every comparison with NaN is false.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  // The message carries both points, because callers pass the result to EXPECT_TRUE, which could
  // otherwise print no more than false.
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                       << ") instead of (" << expected.x << ", " << expected.y << ", "
                                       << expected.z << ")";
}

// Copies the positions out into the test's own type. A null mesh gives an empty list, so a missing
// mesh shows up as a wrong vertex count and not as a crash.
std::vector<Position> PositionsOf(const SCENE::sMesh* mesh) {
  std::vector<Position> out;
  for (int i = 0; mesh && i < mesh->vertexCount; ++i)
    out.push_back({mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z});
  return out;
}

// The order counts as well as the set, since an unindexed triangle list has its meaning in the
// order. An empty expectation demands a mesh without vertices, or no mesh.
void ExpectPositions(const SCENE::sMesh* mesh, const std::vector<Position>& expected) {
  const std::vector<Position> actual = PositionsOf(mesh);
  // The loop below indexes both lists with one counter, so the sizes must agree first. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(Near({actual[i].x, actual[i].y, actual[i].z}, expected[i])) << "vertex " << i;
}

// The corners of Geometry's positions.
constexpr Position kCorner[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};

// Gives every document the name model.dae, so that the loader is chosen for COLLADA and relative
// image names have a folder to start from. The loaded result is read through model_, and pointers
// into it belong to the document loaded last.
class ColladaTest : public SceneLoadTest {
 protected:
  bool LoadDocument(const std::string& text) { return Load<cModelDAE>("model.dae", text); }
  // Null for a null parent or an index past the last child, so calls can be nested, as in
  // Child(Child(c, 0), 0), and a missing level ends in a null to assert on. A negative index is
  // not caught.
  SCENE::sNode* Child(const SCENE::sNode* node, int i) const {
    return node && i < node->childCount ? node->children[i] : nullptr;
  }
};

}  // namespace

// The capitals in "scene.DAE" prove that the lookup ignores letter case, as the table itself holds
// "dae". The cast then checks the concrete class behind the cModel pointer that the row's create
// returns.
TEST(ColladaFormats, DaeFilesHaveTheColladaLoader) {
  const sSceneModelFormat* row = FindSceneModelFormat("scene.DAE");
  ASSERT_NE(row, nullptr);
  cModel* model = row->create();
  EXPECT_NE(dynamic_cast<cModelDAE*>(model), nullptr);
  delete model;
}

// Every primitive kind has to end as a plain triangle list. A polygon is split as a fan from its
// first vertex: the quad 0 1 2 3 becomes 0 1 2 and 0 2 3, and the triangle 3 2 1 after it stays as
// it is, which makes nine vertices from seven indices.
TEST_F(ColladaTest, PrimitivesBecomeTriangleLists) {
  const std::string g = "g";
  // Faces of fewer than three vertices make no triangle, yet their indices must be used up: with
  // counts 2 and 3 over "3 3 0 1 2", the first two integers go to the dropped face and the
  // triangle starts at 0. If they were not skipped, it would read 3 3 0.
  struct Case {
    const char* name;
    // With a second input at offset 1, a vertex takes two integers. The ten integers "0 9 1 9 2 9
    // 3 9 0 9" are therefore five vertices, 0 1 2 3 0, and a fan of three triangles. The last of
    // them, 0 3 0, has no area and is kept. The 9s lie past the two texture coordinates and must
    // not disturb the positions.
    std::string primitive;
    // The expected corners in drawing order, three to a triangle. A count above what the text
    // holds keeps only whole triangles: of "0 1 2 3 2" the last two integers are dropped. A
    // missing count means no triangles, and an index outside the positions, such as 4 or -1, gives
    // a vertex at the origin.
    std::vector<Position> positions;
  } cases[] = {
      {"triangles", "<triangles count=\"2\">" + VertexInput(g) + "<p>0 1 2 2 1 3</p></triangles>",
       {kCorner[0], kCorner[1], kCorner[2], kCorner[2], kCorner[1], kCorner[3]}},
      {"polylist quad then triangle",
       "<polylist count=\"2\">" + VertexInput(g) + "<vcount>4 3</vcount><p>0 1 2 3 3 2 1</p></polylist>",
       {kCorner[0], kCorner[1], kCorner[2], kCorner[0], kCorner[2], kCorner[3], kCorner[3], kCorner[2], kCorner[1]}},
      {"polylist count 2 is consumed",
       "<polylist count=\"2\">" + VertexInput(g) + "<vcount>2 3</vcount><p>3 3 0 1 2</p></polylist>",
       {kCorner[0], kCorner[1], kCorner[2]}},
      {"polygons of two integers a vertex",
       "<polygons count=\"1\">" + VertexInput(g) + "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"1\"/>" + "<p>0 9 1 9 2 9 3 9 0 9</p></polygons>",
       {kCorner[0], kCorner[1], kCorner[2], kCorner[0], kCorner[2], kCorner[3], kCorner[0], kCorner[3], kCorner[0]}},
      {"polygon with a hole keeps its outline",
       "<polygons count=\"1\">" + VertexInput(g) + "<ph><p>0 1 2 3</p><h>1 2 3</h><h>0 1 2</h></ph></polygons>",
       {kCorner[0], kCorner[1], kCorner[2], kCorner[0], kCorner[2], kCorner[3]}},
      {"triangles promising more than the text holds",
       "<triangles count=\"5\">" + VertexInput(g) + "<p>0 1 2 3 2</p></triangles>", {kCorner[0], kCorner[1], kCorner[2]}},
      {"triangles without a count", "<triangles>" + VertexInput(g) + "<p>0 1 2</p></triangles>", {}},
      {"index past the positions", "<triangles count=\"1\">" + VertexInput(g) + "<p>0 4 -1</p></triangles>",
       {kCorner[0], {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A lines primitive goes in front of each case. It must leave no mesh behind, so the count of
    // one below shows both that the lines were passed over and that the primitive after them was
    // still read.
    const std::string lines = "<lines count=\"1\">" + VertexInput(g) + "<p>0 1</p></lines>";
    ASSERT_TRUE(LoadDocument(Document(Geometries(Geometry(g, lines + c.primitive)))));
    // Also holds for the case without a count: its primitive still makes a mesh, only an empty
    // one.
    ASSERT_EQ(model_->root->meshCount, 1);
    const SCENE::sMesh* mesh = model_->root->meshes[0];
    ExpectPositions(mesh, c.positions);
    // The mesh's own count and the model's total are checked apart, since the total is summed over
    // the whole model. With one mesh they must be equal.
    EXPECT_EQ(mesh->triangleCount, int(c.positions.size() / 3));
    EXPECT_EQ(model_->triangleTotal, unsigned(c.positions.size() / 3));
    // A document with a single geometry and no scene has no extra root: the geometry itself is the
    // root node and gives it its name.
    EXPECT_STREQ(model_->root->name, "g");
  }
}

// Checks how the integers of one vertex are shared out among several inputs, what an index past
// the end of a source leaves in the vertex, and what becomes of a primitive whose input names a
// source that does not exist.
TEST_F(ColladaTest, NormalsTextureCoordinatesAndUnresolvedInputs) {
  const std::string g = "g";
  // Offsets 0, 1 and 2 make three integers a vertex. "0 0 0  1 1 1  2 7 7" reads as vertices whose
  // position, normal and coordinate indices are all 0, then all 1, then 2, 7 and 7, where both 7s
  // are past the end of their sources.
  const std::string inputs = VertexInput(g) + "<input semantic=\"NORMAL\" source=\"#g-nrm\" offset=\"1\"/>" +
                             "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"2\" set=\"0\"/>";
  const std::string primitives =
      "<triangles count=\"1\" material=\"m\">" + inputs + "<p>0 0 0  1 1 1  2 7 7</p></triangles>" +
      "<triangles count=\"1\" material=\"lost\">" + VertexInput(g) + "<input semantic=\"NORMAL\" source=\"#nowhere\" offset=\"0\"/>"
      "<p>0 1 2</p></triangles>" +
      "<triangles count=\"1\">" + VertexInput(g) + "<p>0 1 2</p></triangles>";
  ASSERT_TRUE(LoadDocument(Document(Geometries(Geometry(g, primitives)))));
  // The primitive naming a missing source makes no mesh.
  ASSERT_EQ(model_->root->meshCount, 2);
  // The first primitive, whose vertices all have normals and coordinates listed. The primitive
  // with the symbol "lost" left no mesh, so the mesh after this one comes from the third
  // primitive.
  const SCENE::sVertex* v = model_->root->meshes[0]->vertices;
  EXPECT_TRUE(Near({v[0].nx, v[0].ny, v[0].nz}, {0, 0, 1}));
  EXPECT_TRUE(Near({v[1].nx, v[1].ny, v[1].nz}, {0, 1, 0}));
  EXPECT_TRUE(Near({v[2].nx, v[2].ny, v[2].nz}, {0, 0, 0}));  // past the normals
  EXPECT_FLOAT_EQ(v[0].u, 0.25f);
  // The second coordinate is turned over on loading, from v up to v down: the file's 0.75 becomes
  // 1 - 0.75 = 0.25, and the 0 of the second pair becomes 1 below.
  EXPECT_FLOAT_EQ(v[0].v, 0.25f);
  EXPECT_FLOAT_EQ(v[1].u, 1.0f);
  EXPECT_FLOAT_EQ(v[1].v, 1.0f);
  EXPECT_FLOAT_EQ(v[2].u, 0.0f);  // past the coordinates: left as made
  const SCENE::sVertex* plain = model_->root->meshes[1]->vertices;
  // A primitive without a normal input keeps zero normals; the loader does not work them out from
  // the faces.
  EXPECT_TRUE(Near({plain[0].nx, plain[0].ny, plain[0].nz}, {0, 0, 0}));
}

// With two geometries and no scene there is no single node to be the root, so both hang under a
// made one called "<RootNode>", in document order. The unknown library in between has nested,
// empty and text elements to check that skipping it ends at the right tag.
TEST_F(ColladaTest, GeometriesWithoutInstancesGoUnderOneRoot) {
  const std::string body = Geometries(Geometry("a", OneTriangle("a")) +
                                      Geometry("b", OneTriangle("b", "1 2 3"))) +
                           "<library_unknown><x><y/><z>text</z></x><q/></library_unknown>";
  ASSERT_TRUE(LoadDocument(Document(body, "<asset><up_axis>Z_UP</up_axis></asset>")));
  EXPECT_STREQ(model_->root->name, "<RootNode>");
  ASSERT_EQ(model_->root->childCount, 2);
  EXPECT_STREQ(model_->root->children[0]->name, "a");
  EXPECT_STREQ(model_->root->children[1]->name, "b");
  // No instances: the up axis does not turn the geometry.
  ExpectPositions(model_->root->children[1]->meshes[0], {kCorner[1], kCorner[2], kCorner[3]});
  // The highest z is corner 3's 2, in the file's own axes. Had the Z_UP turn been applied, the 2
  // would stand in y and the greatest z would be 0.
  EXPECT_TRUE(Near(model_->boundsMax, {1, 1, 2}));
}

// Y_UP leaves the points alone. Z_UP takes (x, y, z) to (x, z, -y), so corner 3, (0, 1, 2), goes
// to (0, 2, -1). X_UP takes it to (-y, x, z), which gives (-1, 0, 2). The padded " Z_UP " shows
// that the text has to match exactly: it is turned like X_UP.
TEST_F(ColladaTest, UpAxisTurnsTheInstancedScene) {
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g", "1 2 3")));
  const std::string scene = VisualScene("<node id=\"n\"><instance_geometry url=\"#g\"/></node>");
  struct Case {
    const char* axis;
    std::vector<Position> positions;  // corners 1, 2, 3 after the turn
  } cases[] = {
      {"Y_UP", {kCorner[1], kCorner[2], kCorner[3]}},
      {"Z_UP", {{1, 0, 0}, {1, 0, -1}, {0, 2, -1}}},
      {"X_UP", {{0, 1, 0}, {-1, 1, 0}, {-1, 0, 2}}},
      {" Z_UP ", {{0, 1, 0}, {-1, 1, 0}, {-1, 0, 2}}},  // not trimmed: X up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    ASSERT_TRUE(LoadDocument(Document(geometry + scene, std::string("<asset><up_axis>") + c.axis + "</up_axis></asset>")));
    // Once a visual scene is in use, its nodes go below "<RootNode>" even when there is just one
    // of them, unlike the single geometry without a scene.
    EXPECT_STREQ(model_->root->name, "<RootNode>");
    SCENE::sNode* node = Child(model_->root, 0);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->meshCount, 1);
    // The model has no animation, so the turn is already baked into the vertices and can be read
    // there without any matrix.
    ExpectPositions(node->meshes[0], c.positions);
  }
}

// The transform elements multiply in document order, which means that the last one written acts on
// the point first. The lookat element in the list adds nothing to the expected positions.
TEST_F(ColladaTest, NodeTransformsComposeInDocumentOrder) {
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g")));
  const std::string scene = VisualScene(
      "<node id=\"n\"><translate>1 2 3</translate><rotate>0 0 1 90</rotate><lookat>0 0 1 0 0 0 0 1 0</lookat>"
      "<instance_geometry url=\"#g\"/>"
      "<node id=\"m\"><matrix>1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1</matrix><instance_geometry url=\"#g\"/></node></node>");
  ASSERT_TRUE(LoadDocument(Document(geometry + scene)));
  SCENE::sNode* n = Child(model_->root, 0);
  ASSERT_NE(n, nullptr);
  // Rotated first, then moved: (1, 0, 0) turns to (0, 1, 0) and goes to (1, 3, 3).
  ExpectPositions(n->meshes[0], {{1, 2, 3}, {1, 3, 3}, {0, 3, 3}});
  SCENE::sNode* m = Child(n, 0);
  ASSERT_NE(m, nullptr);
  // The file writes the matrix with the translation in its fourth column, 5 6 7. The loaded matrix
  // has it in the fourth row, as points are multiplied from the left, so the values must arrive
  // transposed.
  EXPECT_FLOAT_EQ(m->local.m[3][0], 5);
  EXPECT_FLOAT_EQ(m->local.m[3][2], 7);
  // Corner 0 goes through both nodes: m moves it to (5, 6, 7), n's quarter turn about z makes that
  // (-6, 5, 7), and n's translation gives (-5, 7, 10).
  ExpectPositions(m->meshes[0], {{-5, 7, 10}, {-5, 8, 10}, {-6, 8, 10}});
  // The box covers both baked meshes: the smallest y and z, 2 and 3, come from n's copy, while the
  // smallest x, -6, comes from m's.
  EXPECT_TRUE(Near(model_->boundsMin, {-6, 2, 3}));
  EXPECT_TRUE(Near(model_->boundsMax, {1, 8, 10}));
}

// Follows the chain from a primitive's symbol through the instance's binding to a material and on
// to its effect, with a break at each link: a binding to a missing material, a material with a
// missing effect, and an effect that holds only another profile.
TEST_F(ColladaTest, MaterialsComeFromEffects) {
  const std::string geometry = Geometries(Geometry(
      "g", "<triangles count=\"1\" material=\"red\">" + VertexInput("g") + "<p>0 1 2</p></triangles>"
           "<triangles count=\"1\" material=\"other\">" + VertexInput("g") + "<p>0 1 2</p></triangles>"));
  // The first effect has a second colour element spelled "Diffuse" and a specular colour of three
  // numbers only. The second effect offers a white diffuse colour, but under profile_GLSL, so none
  // of its values may turn up in the result.
  const std::string effects =
      "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"c\"><blinn>"
      "<diffuse><color>1 0 0 1</color></diffuse><Diffuse><color>0 0 1 1</color></Diffuse>"
      "<specular><color>0.5 0.5 0.5</color></specular><shininess><float>12</float></shininess>"
      "<transparency><float>0.5</float></transparency></blinn></technique></profile_COMMON></effect>"
      "<effect id=\"glsl\"><profile_GLSL><technique><phong><diffuse><color>1 1 1 1</color></diffuse></phong>"
      "</technique></profile_GLSL></effect></library_effects>";
  const std::string materials =
      "<library_materials><material id=\"mred\"><instance_effect url=\"#fx\"/></material>"
      "<material id=\"mlost\"><instance_effect url=\"#missing\"/></material>"
      "<material id=\"mglsl\"><instance_effect url=\"#glsl\"/></material></library_materials>";
  // The symbol "red" is bound twice, first to a target that does not exist. The search has to go
  // on to the second binding, or the first mesh would be left without material 0.
  const std::string scene = VisualScene(
      "<node id=\"n\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
      "<instance_material symbol=\"red\" target=\"#nowhere\"/><instance_material symbol=\"red\" target=\"#mred\"/>"
      "<instance_material symbol=\"other\" target=\"#mlost\"/></technique_common></bind_material>"
      "</instance_geometry></node>");
  ASSERT_TRUE(LoadDocument(Document(effects + materials + geometry + scene)));
  // All the materials of the library are loaded in document order, also the one that no mesh uses,
  // so the indices below are positions in the library.
  ASSERT_EQ(model_->materialCount, 3);
  const SCENE::sNode* n = Child(model_->root, 0);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->meshCount, 2);
  EXPECT_EQ(n->meshes[0]->materialIndex, 0);
  EXPECT_EQ(n->meshes[1]->materialIndex, 1);

  // The record is named after the material's id and not after its effect's. Shading 4 is the value
  // for blinn.
  const SCENE::sMaterial& red = model_->materials[0];
  EXPECT_STREQ(red.name, "mred");
  EXPECT_FLOAT_EQ(red.diffuse[0], 1);
  // Blue stays 0: the element "Diffuse" with its blue colour did not overwrite the real diffuse
  // colour.
  EXPECT_FLOAT_EQ(red.diffuse[2], 0);
  EXPECT_FLOAT_EQ(red.specular[0], 0.5f);
  EXPECT_FLOAT_EQ(red.power, 12);
  EXPECT_EQ(red.shading, 4);
  // The "Diffuse" colour went to the transparent colour, whose alpha 1 times 0.5 is every alpha.
  for (const float* colour : {red.diffuse, red.ambient, red.specular, red.emissive}) EXPECT_FLOAT_EQ(colour[3], 0.5f);

  // A material whose effect is missing still takes its place in the list, so later indices do not
  // shift, but it has no name and only default colours with an alpha of 1.
  const SCENE::sMaterial& lost = model_->materials[1];
  EXPECT_STREQ(lost.name, "");
  EXPECT_FLOAT_EQ(lost.ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(lost.diffuse[0], 0.6f);
  EXPECT_FLOAT_EQ(lost.specular[0], 0.4f);
  EXPECT_FLOAT_EQ(lost.diffuse[3], 1);
  EXPECT_FLOAT_EQ(lost.power, 20);

  // Another profile: the effect keeps its defaults, transparency 20 included.
  const SCENE::sMaterial& glsl = model_->materials[2];
  EXPECT_FLOAT_EQ(glsl.diffuse[0], 0.6f);
  EXPECT_FLOAT_EQ(glsl.diffuse[3], 20.0f);
  // Shading 3, phong, is a default here and not a result of the file's phong element, since the
  // colour inside that element was not taken either.
  EXPECT_EQ(glsl.shading, 3);
}

namespace {

// One textured triangle: a sampler of a surface of image "img", whose init_from is given.
std::string TexturedDocument(const std::string& initFrom) {
  // Position at offset 0 and coordinates at offset 1 make two integers a vertex: "0 0 1 1 2 0"
  // gives vertex 1 the second coordinate pair.
  const std::string inputs = VertexInput("g") + "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"1\"/>";
  // The image is reached by way of the sampler "samp", its surface "surf" and the image "img". The
  // diffuse texture names "other", which matches none of these ids, and the test still expects the
  // image and the sampler's settings on the mesh.
  return Document(
      "<library_images><image id=\"img\">" + initFrom + "</image></library_images>\n"
      "<library_effects><effect id=\"fx\"><profile_COMMON>"
      "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
      "<newparam sid=\"samp\"><sampler2D><source>surf</source><wrap_s>MIRROR</wrap_s><wrap_t>CLAMP</wrap_t>"
      "<minfilter>NEAREST</minfilter><magfilter>LINEAR_MIPMAP_LINEAR</magfilter></sampler2D></newparam>"
      "<technique sid=\"c\"><lambert><diffuse><texture texture=\"other\" texcoord=\"uv\"/></diffuse></lambert>"
      "</technique></profile_COMMON></effect></library_effects>\n"
      "<library_materials><material id=\"mat\"><instance_effect url=\"#fx\"/></material></library_materials>\n" +
      Geometries(Geometry("g", "<triangles count=\"1\" material=\"sym\">" + inputs + "<p>0 0 1 1 2 0</p></triangles>")) +
      VisualScene("<node id=\"n\"><instance_geometry url=\"#g\"><bind_material><technique_common>"
                  "<instance_material symbol=\"sym\" target=\"#mat\"/></technique_common></bind_material>"
                  "</instance_geometry></node>"));
}

}  // namespace

// Runs on the graphics fixture because the image has to become a real texture in the manager. Each
// pass loads the same document with the image's name written in another way.
TEST_F(GraphicsTest, ColladaTexturedTriangleFindsItsImage) {
  const std::string png = SaveImage("tex.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  const std::string folder = std::filesystem::path(png).parent_path().string();
  // The name may stand directly in init_from or in a ref element inside it, the form of COLLADA
  // 1.5, and in both places line breaks and indentation around it have to be removed before it is
  // a usable file name.
  const std::string cases[] = {
      "<init_from>tex.png</init_from>",
      "<init_from>\n        tex.png\n      </init_from>",
      "<init_from>\n        <ref>tex.png</ref>\n      </init_from>",
      "<init_from>\n        <ref>\n          tex.png\n        </ref>\n      </init_from>",
      "<init_from>file://" + folder + "/tex.png</init_from>",
  };
  sRenderContext context{graphics_, manager_};
  for (const std::string& initFrom : cases) {
    SCOPED_TRACE(initFrom);
    // A new model for every spelling, so a texture found in one pass cannot hide a failure in the
    // next.
    cModelDAE model;
    // LoadSceneModel receives only a path, so the model to fill and the render context are handed
    // over in these globals and must be set before the call.
    g_sceneModel = &model;
    g_renderContext = &context;
    const std::string text = TexturedDocument(initFrom);
    ASSERT_TRUE(LoadSceneModel(Write("textured.dae", std::vector<uint8_t>(text.begin(), text.end())).c_str()));
    const SCENE::sNode* n = model.root->childCount ? model.root->children[0] : nullptr;
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->meshCount, 1);
    const SCENE::sMesh* mesh = n->meshes[0];
    // The symbol "sym" is bound to the only material, so the index is 0. Shading 2 on the next
    // line is the value for lambert.
    EXPECT_EQ(mesh->materialIndex, 0);
    EXPECT_EQ(model.materials[0].shading, 2);
    cTexture* texture = manager_->GetTexture(mesh->texture);
    // A null texture here means that the spelling was not resolved to the saved file. It has to
    // end the test, since the lines below read through the pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::filesystem::path(texture->fileName).filename(), "tex.png");
    // The sampler's settings, not the plain texture reference.
    EXPECT_EQ(texture->addressU, DWORD(D3DTADDRESS_MIRROR));
    EXPECT_EQ(texture->addressV, DWORD(D3DTADDRESS_CLAMP));
    // NEAREST becomes point sampling. The magnifying filter names a mipmap mode, which has no
    // plain counterpart, so it ends as no filter and is not rounded to linear.
    EXPECT_EQ(texture->minFilter, DWORD(D3DTEXF_POINT));
    EXPECT_EQ(texture->magFilter, DWORD(D3DTEXF_NONE));
    EXPECT_FLOAT_EQ(mesh->vertices[1].u, 1.0f);
    // The pair in the file is (1, 0), and the second number is turned over to 1 - 0 = 1.
    EXPECT_FLOAT_EQ(mesh->vertices[1].v, 1.0f);
    model.Clear();
    // Both globals point at locals of this test, and the model goes out of scope with this pass,
    // so they are reset before it does.
    g_sceneModel = nullptr;
    g_renderContext = nullptr;
  }
}

namespace {

// A sampler over key times and values, and the channel that drives target with it.
std::string Channel(const std::string& id, const std::string& times, int keys, const std::string& values, int stride,
                    const std::string& target) {
  // keys counts the samples, and the value array holds keys x stride floats: 2 keys of stride 3
  // need 6 values. The interpolation input names a source "#x" that is not in the document, and
  // the tests still expect the channel to play, so a lost interpolation must not cost the whole
  // channel.
  return FloatSource(id + "-t", times, keys, 1) + FloatSource(id + "-v", values, keys * stride, stride) +
         "<sampler id=\"" + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id +
         "-t\"/><input semantic=\"OUTPUT\" source=\"#" + id + "-v\"/><input semantic=\"INTERPOLATION\" source=\"#x\"/>"
         "</sampler><channel source=\"#" + id + "-s\" target=\"" + target + "\"/>\n";
}

// Row 3 of the matrix holds the translation, since points are multiplied from the left.
sVector3 TranslationOf(const sMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

}  // namespace

// A library node is instanced at two places, a third node instances one of those two, and one node
// instances its own ancestor. All copies have to be animated by the single channel that targets
// "part", and the loop must be cut off.
TEST_F(ColladaTest, InstanceNodeUsedTwiceAnimatesEachCopy) {
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g")));
  const std::string library =
      "<library_nodes><node id=\"part\"><translate sid=\"t\">0 0 0</translate><instance_geometry url=\"#g\"/>"
      "</node></library_nodes>\n";
  // Without the cut, b's copy inside "inner" would contain another "inner" that asks for b again,
  // and so on without end.
  const std::string scene = VisualScene(
      "<node id=\"a\"><translate>10 0 0</translate><instance_node url=\"#part\"/></node>"
      "<node id=\"b\"><translate>-10 0 0</translate><instance_node url=\"#part\"/>"
      "<node id=\"inner\"><instance_node url=\"#b\"/></node></node>"
      "<node id=\"c\"><instance_node url=\"#a\"/></node>");
  const std::string animations = "<library_animations><animation id=\"move\">" +
                                 Channel("m", "0 1", 2, "0 0 0  0 2 0", 3, "part/t") + "</animation></library_animations>";
  ASSERT_TRUE(LoadDocument(Document(library + geometry + animations + scene)));
  SCENE::sNode* a = Child(model_->root, 0);
  SCENE::sNode* b = Child(model_->root, 1);
  SCENE::sNode* c = Child(model_->root, 2);
  // The children of these three are read below without further checks.
  ASSERT_TRUE(a && b && c);
  ASSERT_EQ(a->childCount, 1);
  EXPECT_STREQ(a->children[0]->name, "part");
  ASSERT_EQ(a->children[0]->meshCount, 1);
  // b's inner node names b, its own parent: nothing is added there.
  ASSERT_EQ(b->childCount, 2);
  EXPECT_EQ(Child(b, 0)->childCount, 0);
  // c copies a as written, and the copy gains its part once.
  ASSERT_EQ(c->childCount, 1);
  EXPECT_EQ(Child(c, 0)->childCount, 1);
  // The copies in the order a, b, c, which is also the order in which the channels are expected.
  // The one under c lies a level deeper, inside c's copy of a.
  std::vector<SCENE::sNode*> parts = {Child(a, 0), Child(b, 1), Child(Child(c, 0), 0)};

  ASSERT_EQ(model_->animationCount, 1);
  const SCENE::sAnimation* animation = model_->animations[0];
  // One channel in the file becomes three in the model, one for each copy of its target.
  ASSERT_EQ(animation->channelCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(animation->channels[i]->name, "part");
    // All three channels are named "part", so a search by name could find only one of the copies.
    // The node pointer is what keeps them apart.
    EXPECT_EQ(animation->channels[i]->node, parts[size_t(i)]);
  }
  EXPECT_DOUBLE_EQ(model_->length, 1.0);
  // Animate sets the pose at a time and UpdateTransforms then carries it down the tree from the
  // root, so the world matrices may be read only after both.
  model_->Animate(0.5);
  model_->UpdateTransforms(model_->root);
  // Halfway between y = 0 and y = 2 the part stands at y = 1, on top of the x of its parent: 10
  // under a, -10 under b, and 10 under c, which reaches it through its copy of a.
  const Position expected[3] = {{10, 1, 0}, {-10, 1, 0}, {10, 1, 0}};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Near(TranslationOf(parts[size_t(i)]->world), expected[i])) << i;
  // Animated: the vertices stay in node space, the bounds see them through the load-time matrices.
  ExpectPositions(parts[0]->meshes[0], {kCorner[0], kCorner[1], kCorner[2]});
  // At load time the part stands at y = 0, so the boxes reach from x = -10 to -9 under b and from
  // 10 to 11 under a, with y from 0 to 1. The movement to y = 2 is not included.
  EXPECT_TRUE(Near(model_->boundsMin, {-10, 0, 0}));
  EXPECT_TRUE(Near(model_->boundsMax, {11, 1, 0}));
}

// All channels below one top-level animation are joined into a single animation, however deep they
// lie, and the channels that drive the same node are joined into one channel with a common list of
// key times.
TEST_F(ColladaTest, NestedAnimationsPlayAsOne) {
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g")));
  const std::string scene = VisualScene(
      "<node id=\"n1\"><translate sid=\"t\">0 0 0</translate><scale sid=\"s\">1 1 1</scale>"
      "<instance_geometry url=\"#g\"/></node>"
      "<node id=\"n2\"><rotate sid=\"r\">0 0 1 0</rotate><instance_geometry url=\"#g\"/></node>");
  // Two targets must be refused: "vs/n1/t", whose first part is the scene and not a node, and
  // "n1/t.X.Y" with two member names. Their keys run to 9 seconds, and those of the ghost channel
  // to 5, so an accepted one would show in the length.
  const std::string animations =
      "<library_animations><animation id=\"outer\" name=\"walk\">"
      "<animation id=\"in1\">" + Channel("t", "0 1 2", 3, "0 0 0  1 0 0  2 0 0", 3, "n1/t") +
      "<animation id=\"deeper\">" + Channel("s", "0 0.5 1.5 2", 4, "1 1 1  2 2 2  2 2 2  1 1 1", 3, "n1/s") +
      Channel("bad1", "0 9", 2, "9 9 9  9 9 9", 3, "vs/n1/t") + Channel("bad2", "0 9", 2, "9 9 9  9 9 9", 3, "n1/t.X.Y") +
      "</animation></animation>"
      "<animation id=\"in2\">" + Channel("r", "0 1", 2, "0 90", 1, "n2/r.ANGLE") + "</animation>"
      "</animation></library_animations>"
      "<library_animations><animation>" + Channel("ghost", "0 5", 2, "0 0 0 1 1 1", 3, "ghost/t") +
      "</animation></library_animations>";
  ASSERT_TRUE(LoadDocument(Document(geometry + animations + scene)));
  // The second library holds only a channel for a node that does not exist, so it leaves no
  // animation behind.
  ASSERT_EQ(model_->animationCount, 1);
  const SCENE::sAnimation* animation = model_->animations[0];
  // The name comes from the outermost animation's name attribute, not from its id "outer" nor from
  // the animations inside it.
  EXPECT_STREQ(animation->name, "walk");
  EXPECT_DOUBLE_EQ(animation->duration, 2.0);
  EXPECT_DOUBLE_EQ(model_->length, 2.0);
  // One channel for n1, though two tracks drive it, and one for n2.
  ASSERT_EQ(animation->channelCount, 2);
  const SCENE::sAnimChannel* n1 = animation->channels[0];
  EXPECT_STREQ(n1->name, "n1");
  // Every key time of both tracks, each sample from both.
  const double times[] = {0, 0.5, 1, 1.5, 2};
  // The translation has no key at 0.5 or 1.5, so its values there are interpolated: halfway from 0
  // to 1 is 0.5. In the same way the scale at 1 second lies between two keys of 2 and is 2.
  const float x[] = {0, 0.5f, 1, 1.5f, 2};
  const float s[] = {1, 2, 2, 2, 1};
  ASSERT_EQ(n1->positionKeyCount, 5);
  ASSERT_EQ(n1->scaleKeyCount, 5);
  for (int k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(n1->positionKeys[k].time, times[k]);
    EXPECT_NEAR(n1->positionKeys[k].x, x[k], 1e-5f) << k;
    EXPECT_NEAR(n1->scaleKeys[k].y, s[k], 1e-5f) << k;
  }
  const SCENE::sAnimChannel* n2 = animation->channels[1];
  EXPECT_STREQ(n2->name, "n2");
  // Nothing is joined here, so the two keys of the file remain.
  ASSERT_EQ(n2->rotationKeyCount, 2);
  const SCENE::sQuatKey& turned = n2->rotationKeys[1];
  // A quaternion and its negative are the same turn, so z is compared without its sign. The
  // product z x w on the next line does not change when both signs flip, and being positive it
  // settles the direction. For 90 degrees both are sin 45 = cos 45, whose product is 0.5.
  EXPECT_NEAR(std::fabs(turned.z), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(turned.z * turned.w, 0.5f, 1e-5f);  // 90 degrees about +z
  EXPECT_NEAR(turned.x, 0, 1e-6f);
}

namespace {

// The mesh's vertices blended by its bones' skin matrices, optionally then through a node's world matrix
// (as a model with animations draws them).
std::vector<sVector3> SkinnedPositions(const SCENE::sMesh* mesh, const sMatrix* world = nullptr) {
  // Does on the processor what the drawing of a skin has to yield: each bone moves the vertex by
  // its skin matrix, and the results are averaged by weight. The tests can so compare positions
  // without reading anything back from the device.
  std::vector<sVector3> out;
  for (int v = 0; v < mesh->vertexCount; ++v) {
    sVector3 sum{0, 0, 0};
    float total = 0;
    for (int b = 0; b < mesh->boneCount; ++b) {
      const SCENE::sBone* bone = mesh->bones[b];
      for (int w = 0; w < bone->weightCount; ++w) {
        // The weights are listed per bone and not per vertex, so each vertex has to look through
        // all the lists and pick its own entries.
        if (bone->weights[w].vertexIndex != v) continue;
        const float weight = bone->weights[w].weight;
        const sVector3 p =
            TransformCoord({mesh->vertices[v].x, mesh->vertices[v].y, mesh->vertices[v].z}, bone->skinMatrix);
        sum = {sum.x + weight * p.x, sum.y + weight * p.y, sum.z + weight * p.z};
        total += weight;
      }
    }
    // Dividing by the sum makes weights that do not add up to 1 count as shares. Every vertex
    // needs at least one influence: with none the sum is 0 and the result is no number, which
    // makes Near fail.
    sVector3 p{sum.x / total, sum.y / total, sum.z / total};
    out.push_back(world ? TransformCoord(p, *world) : p);
  }
  return out;
}

// A skin of geometry g over joints j0 and j1 (inverse bind matrices given whole as a source), vertex v
// following joint v % 2 alone.
std::string TwoJointController(const std::string& bindSource, int vertices) {
  // For four vertices the counts are "1 1 1 1" and the pairs "0 0 1 0 0 0 1 0": the first number
  // of each pair is the joint, the second always points at the one weight, 1. The number must
  // match the geometry's positions, not the corners of its triangles, since the skin counts
  // positions.
  std::string vcount, pairs;
  for (int v = 0; v < vertices; ++v) {
    vcount += "1 ";
    pairs += std::to_string(v % 2) + " 0 ";
  }
  // The bind source passed in must have the id "binds", the skinned geometry the id "g", and the
  // scene nodes that serve as joints the names j0 and j1. A scene instances the result as "#skin".
  return "<library_controllers><controller id=\"skin\"><skin source=\"#g\">"
         "<source id=\"joints\"><name_array id=\"joints-a\" count=\"2\">j0 j1</name_array><technique_common>"
         "<accessor source=\"#joints-a\" count=\"2\"><param name=\"JOINT\" type=\"name\"/></accessor>"
         "</technique_common></source>" +
         bindSource + FloatSource("weights", "1", 1, 1) +
         "<joints><input semantic=\"JOINT\" source=\"#joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#binds\"/>"
         "</joints><vertex_weights count=\"" + std::to_string(vertices) + "\">"
         "<input semantic=\"JOINT\" source=\"#joints\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/>"
         "<vcount>" + vcount + "</vcount><v>" + pairs + "</v></vertex_weights></skin></controller></library_controllers>\n";
}

}  // namespace

// Two value sources that do not fit the target exactly: one has more values a key than a matrix
// can use, the other has an accessor but no array behind it.
TEST_F(ColladaTest, WideAndEmptyValueSources) {
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g")));
  const std::string scene = VisualScene(
      "<node id=\"n\"><translate sid=\"t\">0 0 0</translate><matrix sid=\"m\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
      "<instance_geometry url=\"#g\"/></node>");
  // Written by rows, a matrix has its translation in the values 3, 7 and 11, here 5 6 7. The 99 is
  // the 17th value and must be skipped, while the second key must begin after it, at value 17, to
  // give 8 9 10.
  const std::string matrices = "1 0 0 5 0 1 0 6 0 0 1 7 0 0 0 1 99  1 0 0 8 0 1 0 9 0 0 1 10 0 0 0 1 99";
  // Written by hand, because FloatSource always includes the array. The accessor refers to
  // "k-v-a", which exists nowhere, so every value read takes the fallback, -1.
  const std::string noArray = FloatSource("k-t", "0 1", 2, 1) +
                              "<source id=\"k-v\"><technique_common><accessor source=\"#k-v-a\" count=\"2\" stride=\"3\"/>"
                              "</technique_common></source><sampler id=\"k-s\"><input semantic=\"INPUT\" source=\"#k-t\"/>"
                              "<input semantic=\"OUTPUT\" source=\"#k-v\"/></sampler><channel source=\"#k-s\" target=\"n/t\"/>";
  struct Case {
    const char* what;
    std::string channels;
    Position first, second;
  } cases[] = {
      {"17 values a key: the first 16 make the matrix", Channel("k", "0 1", 2, matrices, 17, "n/m"), {5, 6, 7}, {8, 9, 10}},
      {"a value source without an array", noArray, {-1, -1, -1}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadDocument(Document(geometry + "<library_animations><animation>" + c.channels +
                                      "</animation></library_animations>" + scene)));
    ASSERT_EQ(model_->animationCount, 1);
    const SCENE::sAnimChannel* channel = model_->animations[0]->channels[0];
    // Both keys survive in either case: the number of keys follows the key times, and poor values
    // do not shorten it.
    ASSERT_EQ(channel->positionKeyCount, 2);
    const SCENE::sVectorKey* keys = channel->positionKeys;
    EXPECT_TRUE(Near({keys[0].x, keys[0].y, keys[0].z}, c.first));
    EXPECT_TRUE(Near({keys[1].x, keys[1].y, keys[1].z}, c.second));
  }
}

// Guards the way a missing stride is understood for bind matrices. Taken as 1, it would start the
// second matrix at value 1 of the array instead of value 16, and j1 would be bound with a shifted
// matrix.
TEST_F(ColladaTest, InverseBindMatricesWithoutAStride) {
  // Joint j1 stands two units up; its inverse bind matrix moves it back. The accessor gives no stride, as
  // real exporters write it: each matrix still takes 16 values.
  const std::string binds =
      "<source id=\"binds\"><float_array id=\"binds-a\" count=\"32\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
      "1 0 0 0 0 1 0 -2 0 0 1 0 0 0 0 1</float_array><technique_common><accessor source=\"#binds-a\" count=\"2\">"
      "<param name=\"TRANSFORM\" type=\"float4x4\"/></accessor></technique_common></source>";
  const std::string geometry = Geometries(Geometry("g", OneTriangle("g"), "0 0 0  1 2 0  0 3 0  0 0 0"));
  const std::string scene = VisualScene(
      "<node id=\"j0\"><node id=\"j1\"><translate>0 2 0</translate></node></node>"
      "<node id=\"body\"><instance_controller url=\"#skin\"/></node>");
  // Four skin vertices for the four positions, although the triangle uses just the first three of
  // them.
  ASSERT_TRUE(LoadDocument(Document(geometry + TwoJointController(binds, 4) + scene)));
  const SCENE::sMesh* mesh = Child(model_->root, 1)->meshes[0];
  ASSERT_EQ(mesh->boneCount, 2);
  // The -2 stands in the fourth column of the file's second row, and ends up in the fourth row
  // here, like any loaded translation.
  EXPECT_FLOAT_EQ(mesh->bones[1]->offsetMatrix.m[3][1], -2);
  // Drawn through the skin the vertices are the bind pose, and the model is framed around it.
  const std::vector<sVector3> drawn = SkinnedPositions(mesh);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(Near(drawn[0], {0, 0, 0}));
  // This vertex follows j1: the inverse bind matrix takes (1, 2, 0) to (1, 0, 0), and the joint,
  // two units up, brings it back to (1, 2, 0).
  EXPECT_TRUE(Near(drawn[1], {1, 2, 0}));
  EXPECT_TRUE(Near(drawn[2], {0, 3, 0}));
  EXPECT_TRUE(Near(model_->boundsMax, {1, 3, 0}));
}

// An animated model gets its turn from the node's world matrix at drawing time. If the skin
// matrices contained the turn as well, it would be applied twice, and the cylinder would lie down
// or jump when playing starts.
TEST_F(ColladaTest, AnimatedZUpSkinStandsTheSameBeforeAndAtTheFirstFrame) {
  // A cylinder along +z over two joints, in a Z_UP document whose j1 is animated.
  std::string positions, p;
  // Two rings of six points, at z = 0 and z = 4. Points 0 to 5 form the lower ring, and point k +
  // 6 lies straight above point k.
  const int sides = 6;
  for (int ring = 0; ring < 2; ++ring)
    for (int k = 0; k < sides; ++k)
      positions += std::to_string(std::cos(k * 6.2831853 / sides)) + " " + std::to_string(std::sin(k * 6.2831853 / sides)) +
                   " " + std::to_string(ring * 4) + "  ";
  for (int k = 0; k < sides; ++k) {
    // The remainder closes the ring: the last side runs from point 5 back to point 0. Each side is
    // two triangles, a b b+6 and a b+6 a+6.
    const int a = k, b = (k + 1) % sides;
    p += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(b + sides) + " " + std::to_string(a) + " " +
         std::to_string(b + sides) + " " + std::to_string(a + sides) + " ";
  }
  // Put together by hand, because the Geometry helper is tied to four positions and this one has
  // twelve, which are 36 floats.
  std::string geometry = "<geometry id=\"g\"><mesh>" + FloatSource("g-pos", positions, 3 * 2 * sides, 3) +
                         "<vertices id=\"g-vtx\"><input semantic=\"POSITION\" source=\"#g-pos\"/></vertices>"
                         "<triangles count=\"" + std::to_string(2 * sides) + "\">" + VertexInput("g") + "<p>" + p +
                         "</p></triangles></mesh></geometry>";
  // j1 stands at z = 4, so its inverse bind matrix moves by -4 along z, and at rest the two cancel
  // out.
  const std::string binds =
      FloatSource("binds", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 0 0 0 1 -4 0 0 0 1", 32, 16);
  std::string controller = TwoJointController(binds, 2 * sides);
  // Ring 0 follows j0, ring 1 j1.
  std::string pairs;
  for (int v = 0; v < 2 * sides; ++v) pairs += v < sides ? "0 0 " : "1 0 ";
  // The helper lets the joints alternate from vertex to vertex, which would tear the rings apart,
  // so the text between the v tags is replaced. The search for "<v>" with its closing bracket does
  // not stop at "<vcount>".
  controller.replace(controller.find("<v>") + 3, controller.find("</v>") - controller.find("<v>") - 3, pairs);
  const std::string scene = VisualScene(
      "<node id=\"j0\"><node id=\"j1\"><translate sid=\"t\">0 0 4</translate></node></node>"
      "<node id=\"body\"><instance_controller url=\"#skin\"/></node>");
  // The first key repeats the rest position, z = 4, so the pose at 0 seconds must be the loaded
  // one exactly. The second key only makes the channel a real movement.
  const std::string animations = "<library_animations><animation>" +
                                 Channel("lift", "0 1", 2, "0 0 4  0 0 6", 3, "j1/t") + "</animation></library_animations>";
  ASSERT_TRUE(LoadDocument(Document(Geometries(geometry) + controller + animations + scene,
                                    "<asset><up_axis>Z_UP</up_axis></asset>")));
  // Matters for the rest of the test: only an animated model keeps its skin in node space and
  // takes the scene's turn from the world matrix.
  ASSERT_TRUE(model_->HasAnimation());
  SCENE::sNode* body = Child(model_->root, 1);
  SCENE::sMesh* mesh = body->meshes[0];
  ASSERT_EQ(mesh->boneCount, 2);
  // The view before play: the loaded skin matrices, then the node's world matrix.
  const std::vector<sVector3> still = SkinnedPositions(mesh, &body->world);
  // Pose the nodes, update the world matrices from the root down, then rebuild the skin matrices
  // from them. In another order the skin would be made from matrices of an earlier state.
  model_->Animate(0.0);
  model_->UpdateTransforms(model_->root);
  model_->UpdateSkin(body, mesh);
  const std::vector<sVector3> first = SkinnedPositions(mesh, &body->world);
  ASSERT_EQ(still.size(), first.size());
  for (size_t v = 0; v < still.size(); ++v) {
    EXPECT_TRUE(Near(still[v], {first[v].x, first[v].y, first[v].z})) << v;
    // Upright: the document's z is the view's y.
    const float height = mesh->vertices[v].z;
    EXPECT_NEAR(still[v].y, height, 1e-4f) << v;
  }
}

// Poses a skin in which one vertex has a single joint, one is shared by halves, and one has a pair
// with a joint index that does not exist. The joints are named by sid in the skin, and the two
// joint inputs come in reverse order.
TEST_F(ColladaTest, TwoJointSkinPosedAtATime) {
  const std::string geometry = Geometries(Geometry(
      "g", OneTriangle("g"), "0 2 0  1 1 0  0 0 0  0 0 0"));
  // j1 sits one unit above j0; its inverse bind matrix moves it back. Vertex 0 follows j1, vertex 1 both
  // by half, vertex 2 j0 (and a joint index of -2, which counts for nothing).
  const std::string controllers =
      "<library_controllers><controller id=\"skin\"><skin source=\"#g\">"
      "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>"
      "<source id=\"joints\"><name_array id=\"joints-a\" count=\"2\">j0 j1s</name_array><technique_common>"
      "<accessor source=\"#joints-a\" count=\"2\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>" +
      FloatSource("binds", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1  1 0 0 0 0 1 0 -1 0 0 1 0 0 0 0 1", 32, 16) +
      FloatSource("weights", "1 0.5", 2, 1) +
      "<joints><input semantic=\"INV_BIND_MATRIX\" source=\"#binds\"/><input semantic=\"JOINT\" source=\"#joints\"/></joints>"
      "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#joints\" offset=\"0\"/>"
      "<input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/>"
      "<vcount>1 2 2</vcount><v>1 0  0 1 1 1  0 0 -2 0</v></vertex_weights></skin></controller></library_controllers>";
  const std::string scene = VisualScene(
      "<node id=\"j0\" sid=\"j0\"><node id=\"j1\" sid=\"j1s\"><translate sid=\"t\">0 1 0</translate>"
      "<rotate sid=\"r\">0 0 1 0</rotate></node></node>"
      "<node id=\"body\"><instance_controller url=\"#skin\"/></node>");
  // The target "j1/r.ANGLE" drives only the angle of the rotation, so a key is one number in
  // degrees and the axis stays the one written in the node.
  const std::string animations = "<library_animations><animation>" +
                                 Channel("bend", "0 1 2", 3, "0 90 180", 1, "j1/r.ANGLE") + "</animation></library_animations>";
  ASSERT_TRUE(LoadDocument(Document(geometry + controllers + animations + scene)));
  SCENE::sNode* body = Child(model_->root, 1);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->meshCount, 1);
  SCENE::sMesh* mesh = body->meshes[0];
  ASSERT_EQ(mesh->boneCount, 2);
  EXPECT_STREQ(mesh->bones[0]->name, "j0");
  EXPECT_STREQ(mesh->bones[1]->name, "j1");  // named by sid in the skin, by id in the scene
  // Joint 0 is used by vertices 1 and 2, joint 1 by vertices 0 and 1. A third weight on either
  // would mean that the pair with joint -2 had been counted.
  EXPECT_EQ(mesh->bones[0]->weightCount, 2);
  EXPECT_EQ(mesh->bones[1]->weightCount, 2);
  EXPECT_FLOAT_EQ(mesh->bones[1]->offsetMatrix.m[3][1], -1);

  // Can be called with one time after another, because the pose goes into the matrices and the
  // mesh's vertices are never changed. No world matrix is passed on, since the body node has no
  // transform.
  auto posed = [&](double seconds) {
    model_->Animate(seconds);
    model_->UpdateTransforms(model_->root);
    model_->UpdateSkin(body, mesh);
    return SkinnedPositions(mesh);
  };
  // The angle at 0 seconds is 0, so the skin has to give back the geometry's own positions.
  std::vector<sVector3> rest = posed(0.0);
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_TRUE(Near(rest[0], {0, 2, 0}));
  EXPECT_TRUE(Near(rest[1], {1, 1, 0}));
  EXPECT_TRUE(Near(rest[2], {0, 0, 0}));
  // At 1 s j1 has turned 90 degrees about z: (0, 2, 0) swings to (-1, 1, 0); (1, 1, 0) is half at
  // (1, 1, 0) and half at (0, 2, 0).
  std::vector<sVector3> bent = posed(1.0);
  // In steps: the inverse bind matrix moves (0, 2, 0) down to (0, 1, 0), the quarter turn makes
  // that (-1, 0, 0), and the joint's height of 1 lifts it to (-1, 1, 0).
  EXPECT_TRUE(Near(bent[0], {-1, 1, 0}));
  // The mean of the two halves: x = (1 + 0) / 2 = 0.5 and y = (1 + 2) / 2 = 1.5.
  EXPECT_TRUE(Near(bent[1], {0.5f, 1.5f, 0}));
  EXPECT_TRUE(Near(bent[2], {0, 0, 0}));
}

// The counterpart to the animated skin: without animation the skin matrix alone has to contain the
// turn to the view's axes. The same shape is loaded once through a skin and once as a plain mesh,
// and both must appear in the same place.
TEST_F(ColladaTest, StaticSkinIsTurnedWithTheScene) {
  const std::string geometry =
      Geometries(Geometry("g", OneTriangle("g", "1 2 3")) +
                 Geometry("h", OneTriangle("h", "1 2 3")));
  // The first vertex count is -3. It stands for no pairs, and the three pairs of the list go to
  // vertices 1, 2 and 3, the ones the triangle uses.
  const std::string controllers =
      "<library_controllers><controller id=\"skin\"><skin source=\"#g\">"
      "<source id=\"joints\"><name_array id=\"joints-a\" count=\"1\">j</name_array><technique_common>"
      "<accessor source=\"#joints-a\" count=\"1\"/></technique_common></source>" +
      FloatSource("binds", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 16, 16) + FloatSource("weights", "1", 1, 1) +
      "<joints><input semantic=\"JOINT\" source=\"#joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#binds\"/></joints>"
      "<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#joints\" offset=\"0\"/>"
      "<input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/><vcount>-3 1 1 1</vcount><v>0 0 0 0 0 0</v>"
      "</vertex_weights></skin></controller></library_controllers>";
  const std::string scene = VisualScene(
      "<node id=\"j\"/><node id=\"body\"><instance_controller url=\"#skin\"/></node>"
      "<node id=\"plain\"><instance_geometry url=\"#h\"/></node>");
  ASSERT_TRUE(LoadDocument(Document(geometry + controllers + scene, "<asset><up_axis>Z_UP</up_axis></asset>")));
  const SCENE::sMesh* skinned = Child(model_->root, 1)->meshes[0];
  const SCENE::sMesh* plain = Child(model_->root, 2)->meshes[0];
  ASSERT_EQ(skinned->boneCount, 1);
  // One weight for each corner of the triangle, all on the only joint.
  EXPECT_EQ(skinned->bones[0]->weightCount, 3);
  // The skinned copy keeps its vertices; drawn through its skin matrix it lies where the baked copy lies.
  ExpectPositions(skinned, {kCorner[1], kCorner[2], kCorner[3]});
  for (int v = 0; v < 3; ++v) {
    const sVector3 drawn = TransformCoord({skinned->vertices[v].x, skinned->vertices[v].y, skinned->vertices[v].z},
                                          skinned->bones[0]->skinMatrix);
    EXPECT_TRUE(Near(drawn, {plain->vertices[v].x, plain->vertices[v].y, plain->vertices[v].z})) << v;
  }
}

// Documents that are cut short, badly nested, or built to use up memory, stack or time. Each has
// to come back either as a failed load that leaves the model empty or as a loaded model with a
// root; the expected positions are left to the next test.
TEST_F(ColladaTest, DamagedAndHostileDocuments) {
  const std::string triangle = OneTriangle("g");
  const std::string good = Geometries(Geometry("g", triangle));
  // A file of plain numbers. They would pass as positions, so if an external reference were
  // followed, its content would be accepted quietly and not end in an error.
  const std::string secret = dir_.Write("secret.txt", {'5', ' ', '5', ' ', '5', ' ', '5', ' ', '5', ' ', '5'});
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [\n<!ENTITY l0 \"lol\">\n";
  // Each entity repeats the one before it ten times, so l9 stands for 10^9 copies of "lol", about
  // 3 GB of text, from a document of a few hundred bytes.
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<COLLADA><asset><up_axis>&l9;</up_axis></asset>" + good +
            "<library_nodes><node id=\"&l9;\" name=\"&l9;\"/></library_nodes></COLLADA>";
  // The same growth through parameter entities, which are expanded inside the document type
  // itself, before any element is reached. Here the load is expected to fail.
  std::string parameterLaughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [\n<!ENTITY % p0 \"<!ENTITY x 'lol'>\">\n";
  for (int i = 1; i < 10; ++i) {
    parameterLaughs += "<!ENTITY % p" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) parameterLaughs += "%p" + std::to_string(i - 1) + ";";
    parameterLaughs += "\">\n";
  }
  parameterLaughs += "%p9;\n]>\n<COLLADA>" + good + "</COLLADA>";
  // The entity stands where the positions belong. The document must load all the same, with the
  // entity's text left out.
  const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [<!ENTITY e SYSTEM \"file://" + secret +
                               "\">]>\n<COLLADA>" +
                               Geometries(Geometry("g", triangle, "&e;")) + "</COLLADA>";
  std::string deepNodes, deepAnimations;
  // 3000 levels are far more than the 256 of kMaxNodeDepth, and so are the 400 nested animations
  // below.
  for (int i = 0; i < 3000; ++i) deepNodes += "<node id=\"d" + std::to_string(i) + "\">";
  deepNodes += "<instance_geometry url=\"#g\"/>";
  for (int i = 0; i < 3000; ++i) deepNodes += "</node>";
  for (int i = 0; i < 400; ++i) deepAnimations += "<animation>";
  for (int i = 0; i < 400; ++i) deepAnimations += "</animation>";
  // Every node of a chain names the next two levels twice over: copies would double at every level.
  std::string web;
  // Each node is the parent of two copies of the next, so w1 would appear twice below w0, w2 four
  // times, and w39 2^39 times. The loader has to stop copying long before that. The last node
  // names w40, which does not exist.
  for (int i = 0; i < 40; ++i) {
    const std::string next = std::to_string(i + 1);
    web += "<node id=\"w" + std::to_string(i) + "\"><instance_node url=\"#w" + next + "\"/><instance_node url=\"#w" +
           next + "\"/><instance_geometry url=\"#g\"/></node>";
  }
  // A complete document with a scene, used below only to be cut off in the middle.
  const std::string full = Document(good + VisualScene("<node id=\"n\"><instance_geometry url=\"#g\"/></node>"));
  const std::string keyed = [&] {
    auto text = [](const char* times) {
      return "<library_animations><animation>" + Channel("k", times, 2, "0 0 0 1 1 1", 3, "n/t") +
             "</animation></library_animations>";
    };
    // 1e39 is above the largest float, about 3.4e38, so this key time reads as infinity.
    return text("0 1e39");
  }();
  const std::string scene = VisualScene("<node id=\"n\"><translate sid=\"t\">0 0 0</translate><instance_geometry url=\"#g\"/></node>");
  std::string longKeys = "<library_animations><animation>" + Channel("k", "0 1", 2, "0 0 0 1 1 1", 3, "n/t") +
                         "</animation></library_animations>";
  // The text searched for is 20 characters long and occurs only in the accessor of the key times,
  // because the value accessor has a stride of 3. The array itself keeps its true count of 2.
  longKeys.replace(longKeys.find("count=\"2\" stride=\"1\""), 20, "count=\"2147483647\" stride=\"1\"");

  // The cases that change count="12" hit the first match, which is the position array. 2^31 is one
  // more than an int32_t holds, and that load has to fail. 2^29 fits, but would take 2 GiB as
  // floats, and that document has to load.
  struct Case {
    const char* name;
    // Some cases aim at sums and not at single values: two vertex counts of 2000000000 add up to
    // more than an int32_t holds, and so does an offset of 2147483647 plus 1 for the size of the
    // vertex group. The offset of -5 would point ahead of the list.
    std::string text;
    // Whether the document must load. In the cases marked true a geometry can still be reached,
    // whole or in part; the failing ones have none, or break off before it.
    bool loads;
  } cases[] = {
      {"empty file", "", false},
      {"not XML", "solid cube\nfacet normal 0 0 1\n", false},
      {"no geometry", Document("<library_effects/>"), false},
      {"billion laughs", laughs, true},
      {"billion laughs through parameter entities", parameterLaughs, false},
      {"external DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA SYSTEM \"file://" + secret + "\">\n<COLLADA>" + good +
                           "</COLLADA>", true},
      {"external entity", external, true},
      {"array count of 2^31", Document(Geometries(Geometry("g", triangle).replace(
                                  Geometry("g", triangle).find("count=\"12\""), 10, "count=\"2147483648\""))),
       false},
      {"array count of 2^29 over a short text", Document(Geometries(Geometry("g", triangle).replace(
                                                    Geometry("g", triangle).find("count=\"12\""), 10, "count=\"536870912\""))),
       true},
      {"truncated", full.substr(0, full.size() / 2), true},
      {"mismatched end tags after the geometry", Document(good + "<library_nodes><node></nodes></library_nodes>"), true},
      {"a mismatched end tag before the geometry", Document("<library_nodes><node></nodes></library_nodes>" + good), true},
      {"nothing but a damaged element", Document("<library_nodes><node></nodes></library_nodes>"), false},
      {"unclosed elements", "<COLLADA>" + good.substr(0, good.size() - 40) + "<library_visual_scenes><node>", true},
      {"deep nodes", Document(good + "<library_visual_scenes><visual_scene>" + deepNodes + "</visual_scene></library_visual_scenes>"), true},
      {"deep animations", Document(good + "<library_animations>" + deepAnimations + "</library_animations>"), true},
      {"instance web", Document(good + VisualScene(web)), true},
      {"key time 1e39", Document(good + keyed + scene), true},
      {"key count of 2^31 - 1 over two keys", Document(good + longKeys + scene), true},
      {"huge vertex count in a skin",
       Document(good + "<library_controllers><controller id=\"s\"><skin source=\"#g\"><vertex_weights>"
                       "<vcount>2000000000 2000000000</vcount><v>0 0</v></vertex_weights></skin></controller>"
                       "</library_controllers>" + VisualScene("<node><instance_controller url=\"#s\"/></node>")),
       true},
      {"huge offsets", Document(Geometries(Geometry("g", "<triangles count=\"1\">" + VertexInput("g", 2147483647) +
                                                             "<p>0 1 2</p></triangles><triangles count=\"2147483647\">" + VertexInput("g", 2147483647) +
                                                             "<p>0 1 2</p></triangles><polylist>" + VertexInput("g", -5) +
                                                             "<vcount>3</vcount><p>0 1 2</p></polylist>"))),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool loaded = LoadDocument(c.text);
    EXPECT_EQ(loaded, c.loads);
    // After a failed load nothing of the document may remain in the model. The pass ends here,
    // since there is no root to look at.
    if (!loaded) {
      ExpectEmpty();
      continue;
    }
    ASSERT_NE(model_->root, nullptr);
    EXPECT_TRUE(model_->loaded);
  }
}

// Looks at what is in the model after a difficult document, and not just at whether it loaded.
// Every part loads another document into the same fixture.
TEST_F(ColladaTest, HostileDocumentsLoadWhatTheyCan) {
  const std::string triangle = OneTriangle("g");
  const std::string secret = dir_.Write("secret.txt", {'5', ' ', '5', ' ', '5'});
  // An external entity is not read: the positions stay 0.
  ASSERT_TRUE(LoadDocument("<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [<!ENTITY e SYSTEM \"file://" + secret +
                           "\">]>\n<COLLADA>" + Geometries(Geometry("g", triangle, "&e;")) + "</COLLADA>"));
  // Had the file been read, the first position would be (5, 5, 5).
  for (const SCENE::sVertex& v : Vertices()) EXPECT_TRUE(Near({v.x, v.y, v.z}, {0, 0, 0}));
  // A short text under a large count: the values it holds, then zeros.
  std::string big = Geometry("g", OneTriangle("g", "0 1 2000000"));
  big.replace(big.find("count=\"12\""), 10, "count=\"536870912\"");
  ASSERT_TRUE(LoadDocument(Document(Geometries(big))));
  ExpectPositions(model_->root->meshes[0], {kCorner[0], kCorner[1], {0, 0, 0}});
  // A geometry without primitives loads empty, and is framed as a unit around the origin.
  ASSERT_TRUE(LoadDocument(Document(Geometries("<geometry id=\"e\"><mesh/></geometry>"))));
  EXPECT_EQ(model_->root->meshCount, 0);
  // Starts away from the expected centre, so that the check below proves that the call wrote to
  // it.
  sVector3 centre{9, 9, 9};
  float radius = 0;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  EXPECT_TRUE(Near(centre, {0, 0, 0}));
  EXPECT_FLOAT_EQ(radius, 1.0f);
  // A damaged element before the geometry: the reader reads on past it.
  ASSERT_TRUE(LoadDocument(Document("<asset><contributor><author>me</authr></contributor></asset><library_images>"
                                    "<image id=\"i\" name=><init_from>a.png</init_from></image></library_images>" +
                                    Geometries(Geometry("g", triangle)))));
  ExpectPositions(model_->root->meshes[0], {kCorner[0], kCorner[1], kCorner[2]});
  // Effects nested deeper than the readers follow are passed over; what comes after them is read.
  std::string deep;
  // 100000 nested elements would exhaust the stack if each level were a call. The technique after
  // them must still be found, which means that the way out of the nesting is counted correctly.
  for (int i = 0; i < 100000; ++i) deep += "<extra>";
  for (int i = 0; i < 100000; ++i) deep += "</extra>";
  ASSERT_TRUE(LoadDocument(Document(
      "<library_effects><effect id=\"e\"><profile_COMMON>" + deep +
      "<technique sid=\"c\"><phong><diffuse><color>0 1 0 1</color></diffuse></phong></technique></profile_COMMON>"
      "</effect></library_effects><library_materials><material id=\"m\"><instance_effect url=\"#e\"/></material>"
      "</library_materials>" + Geometries(Geometry("g", triangle)))));
  ASSERT_EQ(model_->materialCount, 1);
  // Green from the effect's own technique. The default diffuse colour would be 0.6 in every
  // channel.
  EXPECT_FLOAT_EQ(model_->materials[0].diffuse[1], 1.0f);
  EXPECT_FLOAT_EQ(model_->materials[0].diffuse[0], 0.0f);
  // A complete skin whose vertex counts promise more pairs than it holds: each vertex uses the pairs there are.
  const std::string skinned = Geometries(Geometry("g", OneTriangle("g")));
  // The counts 1, 2 and 40000 ask for 40003 pairs, and the list has two.
  ASSERT_TRUE(LoadDocument(Document(
      skinned +
      "<library_controllers><controller id=\"s\"><skin source=\"#g\">"
      "<source id=\"joints\"><name_array id=\"joints-a\" count=\"1\">j</name_array><technique_common>"
      "<accessor source=\"#joints-a\" count=\"1\"/></technique_common></source>" +
      FloatSource("binds", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 16, 16) + FloatSource("weights", "1 0.5", 2, 1) +
      "<joints><input semantic=\"JOINT\" source=\"#joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#binds\"/></joints>"
      "<vertex_weights count=\"3\"><input semantic=\"JOINT\" source=\"#joints\" offset=\"0\"/>"
      "<input semantic=\"WEIGHT\" source=\"#weights\" offset=\"1\"/><vcount>1 2 40000</vcount><v>0 0  0 1</v>"
      "</vertex_weights></skin></controller></library_controllers>" +
      VisualScene("<node id=\"j\"/><node id=\"b\"><instance_controller url=\"#s\"/></node>"))));
  const SCENE::sMesh* mesh = Child(model_->root, 1)->meshes[0];
  ASSERT_EQ(mesh->boneCount, 1);
  ASSERT_EQ(mesh->bones[0]->weightCount, 2);  // vertex 0's pair and vertex 1's one pair; vertex 2 has none
  EXPECT_EQ(mesh->bones[0]->weights[0].vertexIndex, 0);
  EXPECT_EQ(mesh->bones[0]->weights[1].vertexIndex, 1);
  // Vertex 1's pair points at the second weight, 0.5, which is stored as written and is not scaled
  // up for the missing second pair.
  EXPECT_FLOAT_EQ(mesh->bones[0]->weights[1].weight, 0.5f);
  // A key time that is no finite number drops its channel: the model is static and baked.
  const std::string scene =
      VisualScene("<node id=\"n\"><translate sid=\"t\">0 0 5</translate><instance_geometry url=\"#g\"/></node>");
  ASSERT_TRUE(LoadDocument(Document(Geometries(Geometry("g", triangle)) + "<library_animations><animation>" +
                                    Channel("k", "0 1e39", 2, "0 0 0 1 1 1", 3, "n/t") + "</animation></library_animations>" +
                                    scene)));
  // With its only channel gone, the animation goes too, so the model counts as static. The node's
  // translation is therefore baked into the vertices: z is 5 below.
  EXPECT_EQ(model_->animationCount, 0);
  ExpectPositions(Child(model_->root, 0)->meshes[0], {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
}

namespace {

// A loader whose XML reader stands on the first element of text.
struct ReaderOn {
  // The enclosing element makes it legal to have several elements side by side in xml. text is
  // declared before loader, so it is built first and destroyed last, and the bytes given to
  // OpenMemory remain valid for as long as the reader exists.
  explicit ReaderOn(const std::string& xml) : text("<test>" + xml + "</test>") {
    loader.reader = std::make_unique<COLLADA::cXmlReader>();
    loader.reader->OpenMemory(text.data(), text.size());
    // This read stops at the enclosing element. The loop after it passes over blanks until the
    // first element inside, which is where the loader's Read functions expect the reader to be.
    loader.reader->Read();
    while (loader.reader->Read() && loader.reader->NodeType() != COLLADA::kXmlElement) {
    }
  }
  std::string text;
  cModelDAE loader;
};

}  // namespace

// Calls the element readers directly, without a whole document, and checks their defaults and that
// each leaves the reader at the end of its own element.
TEST(ColladaReaders, SourcesSamplersAndInputs) {
  {
    ReaderOn on("<source id=\"s\"><float_array id=\"a\" count=\"4\"> 1 2.5\n-3e1</float_array>"
                "<float_array id=\"b\" count=\"1\">9</float_array><technique_common>"
                "<accessor source=\"#a\" count=\"4\" stride=\"0\"><param name=\"X\"/><param/></accessor>"
                "</technique_common></source><after/>");
    COLLADA::sSource source;
    on.loader.ReadSource(&source);
    ASSERT_NE(source.array, nullptr);
    EXPECT_EQ(source.array->id, "a");
    // The array promises four values and has three, so the fourth is 0. An index of 4 is outside
    // the promised count, and there the caller's fallback, -1, is returned instead.
    const float expected[] = {1, 2.5f, -30, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(source.array->Value(i, -1), expected[i]);
    EXPECT_FLOAT_EQ(source.array->Value(4, -1), -1);
    ASSERT_EQ(source.accessors.size(), 1u);
    // A stride of 0 would put all elements in the same place, so it is read as 1.
    EXPECT_EQ(source.accessors[0].stride, 1);
    EXPECT_EQ(source.accessors[0].source, "a");
    EXPECT_EQ(source.accessors[0].params, (std::vector<std::string>{"X", ""}));
    ASSERT_TRUE(on.loader.reader->Read());
    EXPECT_STREQ(on.loader.reader->NodeName(), "after");  // the source's end was the last node read
  }
  {
    ReaderOn on("<source><name_array count=\"2\">j0 j1</name_array></source>");
    COLLADA::sSource source;
    on.loader.ReadSource(&source);
    // The index is checked against the names there are, and a null source is allowed: both give an
    // empty string, so callers need no test of their own.
    EXPECT_EQ(COLLADA::GetSourceName(&source, 1), "j1");
    EXPECT_EQ(COLLADA::GetSourceName(&source, 2), "");
    EXPECT_EQ(COLLADA::GetSourceName(nullptr, 0), "");
  }
  {
    ReaderOn on("<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#t\" offset=\"2\" idx=\"5\"/><SAMPLER></SAMPLER>"
                "<INPUT semantic=\"OUTPUT\" idx=\"3\" set=\"1\"/><input semantic=\"output\"/></sampler>");
    COLLADA::sSampler sampler;
    on.loader.ReadSampler(&sampler);
    ASSERT_EQ(sampler.inputs.size(), 3u);  // a closing tag in capitals does not end it
    EXPECT_EQ(sampler.inputs[0].semantic, COLLADA::kSemanticInput);
    EXPECT_EQ(sampler.inputs[0].source, "t");
    // An input has its offset in the attribute "offset" or in "idx". Where both are present, as
    // here with 2 and 5, "offset" wins; the next input has only idx="3" and takes that.
    EXPECT_EQ(sampler.inputs[0].offset, 2);
    EXPECT_EQ(sampler.inputs[1].offset, 3);
    EXPECT_EQ(sampler.inputs[1].set, 1);
    // Letter case matters for the values of semantic but not for element names: the element INPUT
    // was accepted above, while the value "output" is not recognised. The input is kept all the
    // same.
    EXPECT_EQ(sampler.inputs[2].semantic, COLLADA::kSemanticUnknown);  // keywords keep their case
  }
  // The numbers are those of Direct3D's own enumerations: 0 and 2 are its filters none and linear,
  // 1 and 5 its address modes wrap and mirror once.
  EXPECT_EQ(cModelDAE::ParseFilter("LINEAR_MIPMAP_LINEAR"), 0);
  EXPECT_EQ(cModelDAE::ParseFilter("LINEAR"), 2);
  EXPECT_EQ(cModelDAE::ParseAddressMode("WRAP"), 1);
  EXPECT_EQ(cModelDAE::ParseAddressMode("MIRROR_ONCE"), 5);
}

// Copying a node has to copy the whole tree below it and set the parent pointers anew, or the
// copy's children would point into the original. The second half checks how far the number
// scanners read.
TEST(ColladaRecords, NodeCopiesAndNumbers) {
  COLLADA::sNode outer, top;
  // top knows outer as its parent, but outer does not list it as a child. The copy can take over
  // this pointer unchanged, as it is meant for the same place in the tree.
  top.parent = &outer;
  top.id = "top";
  top.children.push_back(std::make_unique<COLLADA::sNode>());
  COLLADA::sNode* middle = top.children.back().get();
  middle->parent = &top;
  middle->children.push_back(std::make_unique<COLLADA::sNode>());
  middle->children.back()->parent = middle;
  middle->children.back()->id = "leaf";
  top.children.push_back(std::make_unique<COLLADA::sNode>());
  // Marks the second child as one that came from an instance. A plain copy keeps it; CopyDeclared
  // leaves it out, which is why declared ends with one child and not two.
  top.children.back()->instanced = true;

  COLLADA::sNode copy(top);
  EXPECT_EQ(copy.parent, &outer);
  ASSERT_EQ(copy.children.size(), 2u);
  // The children belong to the copy now, at every level, and not to top or to middle.
  EXPECT_EQ(copy.children[0]->parent, &copy);
  ASSERT_EQ(copy.children[0]->children.size(), 1u);
  EXPECT_EQ(copy.children[0]->children[0]->parent, copy.children[0].get());
  EXPECT_EQ(copy.children[0]->children[0]->id, "leaf");
  // Assigning a node to itself must not clear the children before they are copied.
  copy = copy;
  EXPECT_EQ(copy.children.size(), 2u);
  COLLADA::sNode declared;
  declared.CopyDeclared(top);
  EXPECT_EQ(declared.children.size(), 1u);

  // used is the number of characters the scanner moves on. Text that is no number must give 0 and
  // leave the pointer where it was, as "--1" does, while "1e-60" is too small for a float and
  // gives 0 but still uses all 5 characters.
  struct Number {
    const char* text;
    float value;
    size_t used;
  } numbers[] = {{"2.5x", 2.5f, 3}, {"+4", 4, 2}, {"-0.5e1", -5, 6}, {"--1", 0, 0}, {"abc", 0, 0}, {"1e-60", 0, 5}};
  for (const Number& n : numbers) {
    const char* at = n.text;
    EXPECT_FLOAT_EQ(COLLADA::ScanFloat(&at), n.value) << n.text;
    EXPECT_EQ(size_t(at - n.text), n.used) << n.text;
  }
  const char* huge = "1e39";
  // Too large a number becomes infinity and is not cut to the largest float, so that callers can
  // tell and refuse it, as happens with the key time of 1e39.
  EXPECT_TRUE(std::isinf(COLLADA::ScanFloat(&huge)));
  const char* big = "99999999999 -77";
  // Whole numbers stop at the limit of the type instead of wrapping round. All the digits are
  // still passed, so that the next number in the list, -77, is read from its own start.
  EXPECT_EQ(COLLADA::ScanInt(&big), INT32_MAX);
  big = COLLADA::PassBlanks(big);
  EXPECT_EQ(COLLADA::ScanInt(&big), -77);
}

// Goes the whole way from a document to pixels: image, material, winding, normals, node scale and
// bounds all have to be right for the middle of the picture to be green.
TEST_F(GraphicsTest, ColladaDocumentShowsItsGeometry) {
  SaveImage("green.png", 2, 2, std::vector<uint32_t>(4, 0xFF00FF00), D3DXIFF_PNG);
  // A textured quad facing the camera on -z, as one polygon of four vertices.
  const std::string text = Document(
      "<library_images><image id=\"img\"><init_from>green.png</init_from></image></library_images>"
      "<library_effects><effect id=\"fx\"><profile_COMMON><technique sid=\"c\"><lambert>"
      "<diffuse><texture texture=\"img\" texcoord=\"uv\"/></diffuse></lambert></technique></profile_COMMON>"
      "</effect></library_effects>"
      "<library_materials><material id=\"mat\"><instance_effect url=\"#fx\"/></material></library_materials>" +
      Geometries("<geometry id=\"q\"><mesh>" + FloatSource("q-pos", "-1 -1 0  1 -1 0  1 1 0  -1 1 0", 12, 3) +
                 FloatSource("q-nrm", "0 0 -1", 3, 3) + FloatSource("q-uv", "0 0 1 0 1 1 0 1", 8, 2) +
                 "<vertices id=\"q-vtx\"><input semantic=\"POSITION\" source=\"#q-pos\"/></vertices>"
                 "<polylist count=\"1\" material=\"sym\">" + VertexInput("q") +
                 "<input semantic=\"NORMAL\" source=\"#q-nrm\" offset=\"1\"/>"
                 "<input semantic=\"TEXCOORD\" source=\"#q-uv\" offset=\"2\"/>"
                 "<vcount>4</vcount><p>0 0 0 3 0 3 2 0 2 1 0 1</p></polylist></mesh></geometry>") +
      VisualScene("<node id=\"n\"><scale>1.5 1.5 1</scale><instance_geometry url=\"#q\"><bind_material>"
                  "<technique_common><instance_material symbol=\"sym\" target=\"#mat\"/></technique_common>"
                  "</bind_material></instance_geometry></node>"));
  sRenderContext context{graphics_, manager_};
  cModelDAE model;
  g_sceneModel = &model;
  g_renderContext = &context;
  ASSERT_TRUE(LoadSceneModel(Write("quad.dae", std::vector<uint8_t>(text.begin(), text.end())).c_str()));
  sVector3 centre;
  float radius = 0;
  ASSERT_TRUE(GetSceneModelCenterRadius(&centre, &radius));
  // The scale is part of the bounds: the corners lie at 1.5 in x and y, so the radius is the
  // square root of 1.5 x 1.5 x 2, about 2.12.
  EXPECT_NEAR(radius, std::sqrt(1.5f * 1.5f * 2), 1e-4f);

  // The camera on -z looking at the origin, one white light along its view.
  IDirect3DDevice9* device = graphics_->device;
  ASSERT_TRUE(graphics_->BeginFrame(0xFF000000));
  // From a distance of 4, a view of 60 degrees reaches 4 x tan 30 = 2.31 from the centre, and the
  // quad only 1.5. The background therefore stays visible at the edge of the picture.
  const std::pair<D3DTRANSFORMSTATETYPE, sMatrix> transforms[] = {
      {D3DTS_VIEW, BuildLookAtMatrix({0, 0, -4}, {0, 0, 0}, {0, 1, 0})},
      {D3DTS_PROJECTION, BuildPerspectiveMatrix(float(M_PI) / 3, float(kWidth) / kHeight, 0.1f, 100.0f)}};
  for (const auto& [state, matrix] : transforms) {
    D3DMATRIX m;
    // Both types hold 16 floats in the same order, so the bytes can be copied from one to the
    // other.
    std::memcpy(&m, &matrix, sizeof m);
    device->SetTransform(state, &m);
  }
  // Cleared first, so the light has no ambient or specular part. It shines along +z, straight
  // against the quad's normal, which gives full diffuse light.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  ASSERT_TRUE(model.Draw());
  // The picture is read back after drawing and before the frame is ended.
  const std::vector<uint32_t> pixels = Pixels();
  graphics_->EndFrame();
  // The pixels are stored row by row, so a pixel's index is its row times the width plus its
  // column. Each is 0xAARRGGBB: a shift by 8 gives green, a shift by 16 red. The limits are wide,
  // because the light and the material change the exact shade.
  const uint32_t middle = pixels[size_t(kHeight / 2) * kWidth + kWidth / 2];
  EXPECT_GT((middle >> 8) & 0xFF, 0x80u) << std::hex << middle;  // green, from the texture
  EXPECT_LT((middle >> 16) & 0xFF, 0x40u) << std::hex << middle;
  // Row 2, column 2 lies outside the quad and must still have the black that the frame began with,
  // which shows that the quad did not simply fill the whole picture.
  EXPECT_TRUE(ColourNear(pixels[2 * size_t(kWidth) + 2], 0xFF000000, 2));
  model.Clear();
  // The globals point at locals of this test and are reset before those go out of scope.
  g_sceneModel = nullptr;
  g_renderContext = nullptr;
}
