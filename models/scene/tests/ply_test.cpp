// The PLY loader: every property type in text and both byte orders, fans, clamped indices, normals from the
// file or from the faces, skipped elements and properties, splitting, and headers that promise too much.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "models/scene/model/ply.h"
#include "models/scene/scene_formats.h"
#include "models/scene/tests/scene_load_fixture.h"
#include "tools/scene_model_writers.h"

using MODEL::cModelPLY;

namespace {

struct Value {
  // The type name decides how many bytes a binary record gets; in text it is ignored. A double
  // holds each 32-bit integer exactly, so one field serves all the types.
  const char* type;
  double value;
};

// A PLY file in one of the three formats: header lines, then records written as text lines or binary values.
class PlyFile {
 public:
  explicit PlyFile(const std::string& format, const std::string& magic = "ply") : format_(format) {
    header_ = magic + "\nformat " + format + " 1.0\ncomment made by a test\n";
  }
  // Header and body are gathered separately, so a line may still be added after records have been
  // written. Returning the object allows calls to be chained.
  PlyFile& Line(const std::string& line) {
    header_ += line + "\n";
    return *this;
  }
  PlyFile& Record(std::initializer_list<Value> values) {
    if (format_ == "ascii") {
      std::ostringstream line;
      // Nine significant digits are enough to read a float back unchanged. Larger round numbers
      // switch to exponents: 3000000000 is written as 3e+09.
      line.precision(9);
      for (const Value& v : values) line << v.value << ' ';
      tools::AppendText(body_, line.str() + "\n");
    } else {
      for (const Value& v : values) tools::AppendPlyValue(body_, v.type, v.value, format_ == "binary_big_endian");
    }
    return *this;
  }
  // Adds text as it stands, for bodies that do not match what their header announces.
  PlyFile& Raw(const std::string& text) {
    tools::AppendText(body_, text);
    return *this;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    // The body starts right after this line's newline; in the binary formats one extra byte here
    // would shift all the values.
    tools::AppendText(out, header_ + "end_header\n");
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
  }

 private:
  std::string format_;
  std::string header_;
  std::vector<uint8_t> body_;
};

const char* const kFormats[] = {"ascii", "binary_little_endian", "binary_big_endian"};

// The unit cube's corners and its six quads, the vertex element first or the face element first.
PlyFile Cube(const std::string& format, bool facesFirst = false) {
  PlyFile f(format);
  auto vertexElement = [&] {
    f.Line("element vertex 8").Line("property float x").Line("property float y").Line("property float z");
  };
  auto vertices = [&] {
    // The bits of the number are the corner's coordinates: corner 5 is binary 101, so x = 1, y = 0
    // and z = 1.
    for (int i = 0; i < 8; ++i)
      f.Record({{"float", double(i & 1)}, {"float", double((i >> 1) & 1)}, {"float", double(i >> 2)}});
  };
  auto faces = [&] {
    // Each quad is wound so that its computed normal points out of the cube. For the first, the
    // edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), away from the cube, which
    // lies above z = 0.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
      f.Record({{"uchar", 4}, {"int", double(q[0])}, {"int", double(q[1])}, {"int", double(q[2])}, {"int", double(q[3])}});
  };
  if (!facesFirst) vertexElement();
  f.Line("element face 6").Line("property list uchar int vertex_indices");
  // The records carry no names, so the body must follow the order of the elements in the header.
  // With the faces first, the vertex element is announced only now, after the face lines.
  if (facesFirst) {
    vertexElement();
    faces();
    vertices();
  } else {
    vertices();
    faces();
  }
  return f;
}

}  // namespace

TEST_F(SceneLoadTest, PlyCubeInEveryFormat) {
  for (const char* format : kFormats) {
    ASSERT_TRUE(Load<cModelPLY>("cube.ply", Cube(format).Bytes())) << format;
    EXPECT_STREQ(model_->root->name, std::string(format) == "ascii" ? "<PLYAsciiRoot>" : "<PLYBinaryRoot>");
    // Six quads give two triangles each. The 36 drawn vertices are three for each triangle, while
    // vertexTotal counts the eight in the file.
    EXPECT_EQ(model_->triangleTotal, 12u);
    EXPECT_EQ(model_->vertexTotal, 8u);
    EXPECT_EQ(MeshTriangleCounts(), std::vector<int>{12});
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), 36u);
    // The first quad (0, 2, 3, 1) becomes (0, 2, 3) and (0, 3, 1).
    const int expected[6] = {0, 2, 3, 0, 3, 1};
    for (int k = 0; k < 6; ++k) {
      const int i = expected[k];
      EXPECT_EQ(v[size_t(k)].x, float(i & 1)) << format << " " << k;
      EXPECT_EQ(v[size_t(k)].y, float((i >> 1) & 1)) << format << " " << k;
      EXPECT_EQ(v[size_t(k)].z, float(i >> 2)) << format << " " << k;
    }
    // Computed normals: corner 0 is in three faces, each facing outwards.
    const float third = 1 / std::sqrt(3.0f);
    // Corner 0 starts the fan of all three of its quads, so two triangles of each contribute and
    // the three directions weigh the same. Their sum (-1, -1, -1) at length 1 has -1 / sqrt(3) in
    // each component.
    EXPECT_NEAR(v[0].nx, -third, 1e-5) << format;
    EXPECT_NEAR(v[0].ny, -third, 1e-5) << format;
    EXPECT_NEAR(v[0].nz, -third, 1e-5) << format;
    EXPECT_EQ(model_->boundsMax.z, 1.0f);
    EXPECT_EQ(model_->boundsMin.x, 0.0f);
    EXPECT_EQ(model_->materialCount, 0);
  }
}

TEST_F(SceneLoadTest, PlyElementOrderDoesNotMatter) {
  for (const char* format : kFormats) {
    ASSERT_TRUE(Load<cModelPLY>("cube.ply", Cube(format).Bytes())) << format;
    // Vertices and bounds are copied before the second load, which replaces the model's contents.
    const std::vector<SCENE::sVertex> usual = Vertices();
    const sVector3 low = model_->boundsMin, high = model_->boundsMax;
    ASSERT_TRUE(Load<cModelPLY>("faces_first.ply", Cube(format, true).Bytes())) << format;
    EXPECT_EQ(model_->triangleTotal, 12u) << format;
    EXPECT_EQ(model_->vertexTotal, 8u) << format;
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), usual.size()) << format;
    for (size_t i = 0; i < v.size(); ++i) {
      // Compared byte for byte, so positions, normals and texture coordinates must all agree. With
      // the faces first, the indices have to wait until the vertices have been read.
      EXPECT_EQ(std::memcmp(&v[i], &usual[i], sizeof v[i]), 0) << format << " vertex " << i;
    }
    EXPECT_EQ(std::memcmp(&model_->boundsMin, &low, sizeof low), 0) << format;
    EXPECT_EQ(std::memcmp(&model_->boundsMax, &high, sizeof high), 0) << format;
  }
}

TEST_F(SceneLoadTest, PlyIndicesAnswerToTheLastVertexElement) {
  // A second, smaller vertex element after the faces: every index is clamped to its two vertices, and the
  // bounds are theirs.
  for (const char* format : kFormats) {
    PlyFile f = Cube(format);
    // Cube has already written its header lines and records, so both the new element and its
    // records go after the faces.
    f.Line("element vertex 2").Line("property float x").Line("property float y").Line("property float z");
    f.Record({{"float", 10}, {"float", 11}, {"float", 12}}).Record({{"float", 20}, {"float", 21}, {"float", 22}});
    ASSERT_TRUE(Load<cModelPLY>("two_lists.ply", f.Bytes())) << format;
    EXPECT_EQ(model_->vertexTotal, 2u) << format;
    EXPECT_EQ(model_->triangleTotal, 12u) << format;
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), 36u) << format;
    // The first quad (0, 2, 3, 1) is now (0, 1, 1, 1).
    const float x[6] = {10, 20, 20, 10, 20, 20};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v[size_t(k)].x, x[k]) << format << " " << k;
    for (const SCENE::sVertex& vertex : v) EXPECT_TRUE(vertex.x == 10 || vertex.x == 20) << format;
    EXPECT_EQ(model_->boundsMin.x, 10.0f) << format;
    EXPECT_EQ(model_->boundsMin.z, 12.0f) << format;
    EXPECT_EQ(model_->boundsMax.y, 21.0f) << format;
  }
}

TEST_F(SceneLoadTest, PlyEveryPropertyType) {
  for (const char* format : kFormats) {
    PlyFile f(format);
    f.Line("element vertex 3");
    // Each type is tied to one property that ends up in the vertex, so a wrong width or sign can
    // be seen there.
    const char* types[] = {"char", "uchar", "short", "ushort", "int", "uint", "float", "double"};
    const char* names[] = {"x", "y", "z", "nx", "ny", "nz", "u", "v"};
    for (int i = 0; i < 8; ++i) f.Line(std::string("property ") + types[i] + " " + names[i]);
    // These values are read past and not stored. If one were skipped with the wrong width, the
    // second binary record would start at the wrong byte and v[1].x would not be -6.
    f.Line("property int8 red").Line("property uint16 green").Line("property float64 blue");
    f.Line("element face 1").Line("property list uint8 uint32 vertex_index");
    for (int r = 0; r < 3; ++r) {
      // Several values fit only the type they are given: read as signed, 200 would be -56, 60000
      // would be -5536, and 3000000000 would be negative.
      f.Record({{"char", -5.0 - r}, {"uchar", 200}, {"short", -300}, {"ushort", 60000}, {"int", -70000},
                {"uint", 3000000000.0}, {"float", 0.25}, {"double", 0.75}, {"int8", 1}, {"uint16", 2}, {"float64", 3}});
    }
    f.Record({{"uint8", 3}, {"uint32", 0}, {"uint32", 1}, {"uint32", 2}});
    ASSERT_TRUE(Load<cModelPLY>("types.ply", f.Bytes())) << format;
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].x, -6.0f) << format;
    EXPECT_EQ(v[0].y, 200.0f) << format;
    EXPECT_EQ(v[0].z, -300.0f) << format;
    EXPECT_EQ(v[0].nx, 60000.0f) << format;  // read from the file: not normalised
    EXPECT_EQ(v[0].ny, -70000.0f) << format;
    EXPECT_EQ(v[0].nz, 3000000000.0f) << format;
    EXPECT_EQ(v[0].u, 0.25f) << format;
    EXPECT_EQ(v[0].v, 0.75f) << format;
  }
}

TEST_F(SceneLoadTest, PlyIndicesNormalsAndSkippedData) {
  for (const char* format : kFormats) {
    const bool text = std::string(format) == "ascii";
    PlyFile f(format);
    // A property with no element to belong to must not disturb the ones that follow.
    f.Line("property float ignored_before_any_element");
    // An element that the model does not use still has to be read past, including a list whose
    // length is known only from its own count.
    f.Line("element material 1").Line("property float ambient_red").Line("property list uchar float extra");
    f.Line("element vertex 8").Line("property float x").Line("property float y").Line("property float z");
    f.Line("property float nx").Line("property float ny").Line("property float nz");
    f.Line("property uchar red").Line("property uchar green").Line("property uchar blue");
    // The flags come before the list, so the reader must step over them in each face record to
    // find the count.
    f.Line("element face 3").Line("property uchar flags").Line("property list uchar int vertex_indices");
    f.Record({{"float", 0.5}, {"uchar", 2}, {"float", 1}, {"float", 2}});
    // Vertex i lies at x = i, so the x of a drawn vertex tells which index it came from.
    for (int i = 0; i < 8; ++i)
      f.Record({{"float", double(i)}, {"float", 0}, {"float", 0}, {"float", 3}, {"float", 4}, {"float", 0},
                {"uchar", 255}, {"uchar", 128}, {"uchar", 7}});
    f.Record({{"uchar", 9}, {"uchar", 3}, {"int", 0}, {"int", 99}, {"int", text ? -1.0 : 1.0}});
    f.Record({{"uchar", 9}, {"uchar", 2}, {"int", 0}, {"int", 1}});  // too few indices: dropped
    // Five indices make three triangles: (1, 2, 3), (1, 3, 4) and (1, 4, 5). Together with the
    // first face that is four triangles, or 12 vertices.
    f.Record({{"uchar", 9}, {"uchar", 5}, {"int", 1}, {"int", 2}, {"int", 3}, {"int", 4}, {"int", 5}});
    ASSERT_TRUE(Load<cModelPLY>("mixed.ply", f.Bytes())) << format;
    const std::vector<SCENE::sVertex> v = Vertices();
    ASSERT_EQ(v.size(), 12u) << format;  // 1 + 3 triangles
    EXPECT_EQ(v[1].x, 7.0f) << format;   // 99 clamped to the last vertex
    EXPECT_EQ(v[2].x, text ? 7.0f : 1.0f) << format;  // "-1" compared unsigned
    EXPECT_EQ(v[0].nx, 3.0f) << format;  // the file's normals, as they are
    EXPECT_EQ(v[0].ny, 4.0f) << format;
    EXPECT_EQ(v[3].x, 1.0f) << format;  // the fan of (1, 2, 3, 4, 5)
    EXPECT_EQ(v[10].x, 4.0f) << format;
    EXPECT_EQ(v[11].x, 5.0f) << format;
  }
  ASSERT_TRUE(Load<cModelPLY>("upper.ply", Cube("ascii").Bytes()));
  std::vector<uint8_t> upper = Cube("ascii").Bytes();
  upper[0] = 'P', upper[1] = 'L', upper[2] = 'Y';
  EXPECT_TRUE(Load<cModelPLY>("upper.ply", upper));
  upper[1] = 'l';
  // The first word may be all lower or all upper case, but "PlY" is refused. The refusal also
  // clears the model that the load before it had left.
  EXPECT_FALSE(Load<cModelPLY>("mixed_case.ply", upper));
  ExpectEmpty();
}

TEST_F(SceneLoadTest, PlyRefusals) {
  // Builds a file from bare text, for headers that PlyFile would not write, such as one without a
  // format line.
  auto header = [](const std::string& format, const std::string& rest) {
    std::vector<uint8_t> out;
    tools::AppendText(out, "ply\n" + format + rest);
    return out;
  };
  PlyFile noFaces("ascii");
  noFaces.Line("element vertex 3").Line("property float x").Line("element face 0").Line("property list uchar int vertex_indices");
  noFaces.Raw("1\n2\n3\n");
  PlyFile twoIndexFaces("binary_little_endian");
  // The vertices are read without trouble, but faces with two indices and one index give no
  // triangle, so nothing is left to draw.
  twoIndexFaces.Line("element vertex 3").Line("property float x").Line("element face 2").Line("property list uchar int vertex_indices");
  twoIndexFaces.Record({{"float", 1}, {"float", 2}, {"float", 3}});
  twoIndexFaces.Record({{"uchar", 2}, {"int", 0}, {"int", 1}}).Record({{"uchar", 1}, {"int", 2}});
  PlyFile hugeVertices("binary_little_endian");
  // The element has no properties, so a record takes no bytes and the file's size sets no limit on
  // the count. A loader that believed the header would reserve room for two billion vertices.
  hugeVertices.Line("element vertex 2147483647").Line("element face 1").Line("property list uchar int vertex_indices");
  hugeVertices.Record({{"uchar", 3}, {"int", 0}, {"int", 0}, {"int", 0}});
  PlyFile hugeText("ascii");
  hugeText.Line("element vertex 2000000000").Line("property float x").Line("element face 1").Line("property list uchar int vertex_indices");
  hugeText.Raw("1\n2\n3\n3 0 1 2\n");
  PlyFile hugeList("binary_big_endian");
  hugeList.Line("element vertex 3").Line("property float x").Line("element face 2000000000").Line("property list uint int vertex_indices");
  // The count is the largest 32-bit value. At 4 bytes an index the list's length does not fit in
  // 32 bits, and read as signed the count would be -1.
  hugeList.Record({{"float", 1}, {"float", 2}, {"float", 3}}).Record({{"uint", 4294967295.0}, {"int", 0}, {"int", 1}, {"int", 2}});
  PlyFile badCounts("ascii");
  // The list count has a signed type here. The three faces claim 9 indices where three follow,
  // then -5, and then 2147483647 with nothing after it.
  badCounts.Line("element vertex 3").Line("property float x").Line("element face 3").Line("property list int int vertex_indices");
  badCounts.Raw("1\n2\n3\n9 0 1 2\n-5 0 1 2\n2147483647\n");
  PlyFile zeroWidth("binary_little_endian");
  // The type name is unknown and its values take no bytes, so neither the two billion records nor
  // the 200 list items below move the reader forward.
  zeroWidth.Line("element vertex 3").Line("property float x").Line("element extra 2000000000").Line("property mystery m");
  zeroWidth.Line("element face 1").Line("property list uchar mystery vertex_indices");
  zeroWidth.Record({{"float", 1}, {"float", 2}, {"float", 3}}).Record({{"uchar", 200}});
  PlyFile listThenScalar("binary_little_endian");  // the last record's list leaves no room for its x
  listThenScalar.Line("element vertex 3").Line("property list uchar float extra").Line("property float x");
  listThenScalar.Line("element face 1").Line("property list uchar int vertex_indices");
  // Each record takes five bytes. The first two have an empty list and then x; the third spends
  // its five on the count 1 and the item 9.
  listThenScalar.Record({{"uchar", 0}, {"float", 1}, {"uchar", 0}, {"float", 2}, {"uchar", 1}, {"float", 9}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a scalar after a list that ends the file", listThenScalar.Bytes()},
      {"no format line", header("", "element vertex 0\nend_header\n")},
      {"unknown format", header("format binary_middle_endian 1.0\n", "end_header\n")},
      {"short magic", std::vector<uint8_t>{'p', 'l'}},
      {"a face element without records", noFaces.Bytes()},
      {"only faces of two indices or fewer", twoIndexFaces.Bytes()},
      {"faces without any vertex element", header("format ascii 1.0\n", "element face 1\nproperty list uchar int vertex_indices\nend_header\n3 0 1 2\n")},
      {"2^31 vertices of no bytes in a few bytes", hugeVertices.Bytes()},
      {"2e9 text vertices in a few lines", hugeText.Bytes()},
      {"a list count past the end", hugeList.Bytes()},
      {"counts larger than their lines, or negative", badCounts.Bytes()},
      {"items and records that take no bytes", zeroWidth.Bytes()},
  };
  for (const Case& c : cases) {
    // The reasons differ but the outcome must be the same: the load returns false and leaves an
    // empty model.
    EXPECT_FALSE(Load<cModelPLY>("bad.ply", c.bytes)) << c.what;
    ExpectEmpty();
    // Some of these files fail after their vertices have been read, so the loader's own list has
    // to be emptied too, not just the model.
    EXPECT_TRUE(static_cast<cModelPLY*>(model_.get())->vertexList.empty()) << c.what;
  }
}

TEST_F(SceneLoadTest, PlyTruncatedBodyKeepsWhatWasRead) {
  std::vector<uint8_t> bytes = Cube("binary_little_endian").Bytes();
  // A face record is one count byte and four indices of 4 bytes, 17 in all. Three whole quads are
  // left, which makes 6 triangles.
  bytes.resize(bytes.size() - 17 * 2 - 3);  // the last two faces cut, the one before them cut short
  ASSERT_TRUE(Load<cModelPLY>("cut.ply", bytes));
  EXPECT_EQ(model_->triangleTotal, 6u);
  std::vector<uint8_t> text = Cube("ascii").Bytes();
  // The last line is "4 1 3 7 5 " and a newline, 11 characters. Cutting 10 leaves only the count,
  // so five quads remain.
  text.resize(text.size() - 10);
  ASSERT_TRUE(Load<cModelPLY>("cut.ply", text));
  EXPECT_EQ(model_->triangleTotal, 10u);
}

TEST_F(SceneLoadTest, PlySplitsIntoMeshesOfTenThousand) {
  // 10000 is the most a mesh takes: exactly that many stay in one mesh, and a single triangle more
  // opens a second.
  struct Case {
    int triangles;
    std::vector<int> meshes;
  } cases[] = {{10000, {10000}}, {10001, {10000, 1}}, {25000, {10000, 10000, 5000}}};
  for (const Case& c : cases) {
    const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
    std::vector<int32_t> triangles;
    // Only the last triangle uses vertex 3, at (5, 5, 5). Finding its z at the very end shows that
    // splitting keeps the order and loses nothing from the last mesh.
    for (int t = 0; t < c.triangles; ++t) triangles.insert(triangles.end(), {0, 1, t == c.triangles - 1 ? 3 : 2});
    ASSERT_TRUE(Load<cModelPLY>("many.ply", tools::BuildBinaryPly(xyz, triangles, c.triangles % 2)));
    EXPECT_EQ(MeshTriangleCounts(), c.meshes);
    EXPECT_EQ(model_->triangleTotal, unsigned(c.triangles));
    EXPECT_EQ(Vertices().back().z, 5.0f);
  }
  // The extension is matched without regard to case, and the caller owns the model it gets.
  std::unique_ptr<cModel> model(CreateSceneModelForFile("bunny.PLY"));
  EXPECT_NE(dynamic_cast<cModelPLY*>(model.get()), nullptr);
}

TEST(PlyNames, TypesPropertiesAndElements) {
  struct Case {
    const char* text;
    int type;
    size_t used;
  } types[] = {{"int8 x", 0, 4},    {"uint16 x", 3, 6},  {"int16", 2, 5},   {"uint32", 5, 6},  {"int32", 4, 5},
               {"float32", 6, 7},   {"float64", 7, 7},   {"float", 6, 5},   {"uint", 5, 4},    {"int", 4, 3},
               {"uchar", 1, 5},     {"char", 0, 4},      {"ushort", 3, 6},  {"short", 2, 5},   {"double", 7, 6},
               {"uint8", 5, 4},     {"quad  y", 8, 6}};
  for (const Case& c : types) {
    // The start value 8 is also what an unknown word is expected to give. For such a word the
    // parser still moves on, past the word and its blanks: "quad  y" uses 6 characters.
    int type = 8;
    const char* after = MODEL::ParsePlyType(c.text, &type);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(size_t(after - c.text), c.used) << c.text;
  }
  // 30 is the start value and means that no name matched. A leading v is enough for "value" to
  // count as v, while "normal" matches none of nx, ny and nz.
  struct Name {
    const char* text;
    int id;
  } names[] = {{"vertex_indices", 12}, {"material_index", 15}, {"ambient_blue", 18}, {"diffuse_alpha", 23},
               {"specular_red", 24},   {"specular_power", 28},  {"opacity", 29},      {"x", 0},
               {"y", 1},               {"z", 2},                {"nx", 3},            {"ny", 4},
               {"nz", 5},              {"u", 6},                {"value", 7},         {"red", 30},
               {"normal", 30}};
  for (const Name& n : names) {
    int id = 30;
    MODEL::ParsePlyProperty(n.text, &id);
    EXPECT_EQ(id, n.id) << n.text;
  }
  int kind = 5;
  // The returned pointer is already past the blank, at the record count.
  EXPECT_STREQ(MODEL::ParsePlyElement("face 12", &kind), "12");
  EXPECT_EQ(kind, 1);
  // The plural is accepted because only the start of the word is compared.
  MODEL::ParsePlyElement("materials 1", &kind);
  EXPECT_EQ(kind, 4);
  kind = 5;
  // An unknown element leaves the kind as it was, so the caller has to set it beforehand.
  MODEL::ParsePlyElement("edge 1", &kind);
  EXPECT_EQ(kind, 5);
}
