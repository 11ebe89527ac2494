// Meshes and skin information from .x files on the real device: splitting, fans, subsets, materials, skinning,
// normals, clones, bad meshes, drawing and device resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/test_hooks.h"
#include "platform/d3d9/tests/hidden_device.h"
#include "platform/d3dx9.h"
#include "tools/fixture_file.h"
#include "tools/xfile_samples.h"

namespace {

// Tests here turn .x text or bytes into a mesh on a small hidden device and check what comes back.
// Load writes the bytes to a file, finds the first mesh object in it and hands that to one of the
// two D3DX loaders, which fill a Loaded. Loaded owns the results, and its helpers copy indices,
// vertices and the attribute table out of the mesh for comparison. It has to be destroyed before
// the fixture's TearDown, which expects the device's last reference to be its own.
constexpr UINT kWidth = 64, kHeight = 64;

struct Vertex {  // XYZ | NORMAL | DIFFUSE | TEX1
  D3DXVECTOR3 position, normal;
  D3DCOLOR colour;
  float u, v;
};
// 12 + 12 + 4 + 8 bytes. Vertices() copies raw vertex buffer bytes into this type, so padding or a
// reordered field would shift what the tests read.
static_assert(sizeof(Vertex) == 36, "layout");

// Owns one reference to each non-null interface and releases it at scope exit. A copy would
// release them twice. A test that swaps in another mesh must release the old one first.
struct Loaded {
  ID3DXMesh* mesh = nullptr;
  ID3DXSkinInfo* skin = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD num_materials = 0;
  // Starts as a failure, so a Load that stops at one of its own assertions is not taken for a
  // success by the test.
  HRESULT hr = E_FAIL;
  ~Loaded() {
    for (IUnknown* u : std::initializer_list<IUnknown*>{mesh, skin, adjacency, materials})
      if (u) u->Release();
  }
  // Needs a non-null materials buffer and i below num_materials; neither is checked. The reference
  // points into the buffer and lasts only as long as it does.
  const D3DXMATERIAL& Material(DWORD i) { return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer())[i]; }
  // The first call, with a null table, only asks for the number of entries; the second fills a
  // vector of that size.
  std::vector<D3DXATTRIBUTERANGE> Table() {
    DWORD n = 0;
    mesh->GetAttributeTable(nullptr, &n);
    std::vector<D3DXATTRIBUTERANGE> t(n);
    mesh->GetAttributeTable(t.data(), &n);
    return t;
  }
  std::vector<uint32_t> Indices() {
    void* p = nullptr;
    EXPECT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<uint32_t> out(mesh->GetNumFaces() * 3);
    // The option bit tells how wide the stored indices are. Both widths are returned as 32-bit
    // values, so tests compare them the same way.
    const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = wide ? static_cast<const uint32_t*>(p)[i] : static_cast<const uint16_t*>(p)[i];
    mesh->UnlockIndexBuffer();
    return out;
  }
  template <class V>
  std::vector<V> Vertices() {
    void* p = nullptr;
    // V must have exactly the mesh's stride. This check records a mismatch but does not stop the
    // copy below, which steps by sizeof(V).
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), sizeof(V));
    EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<V> out(static_cast<const V*>(p), static_cast<const V*>(p) + mesh->GetNumVertices());
    mesh->UnlockVertexBuffer();
    return out;
  }
};

class MeshTest : public testing::Test {
 protected:
  void SetUp() override {
    hidden_ = std::make_unique<HiddenDevice>(kWidth, kHeight);
    device_ = hidden_->device;
    ASSERT_NE(device_, nullptr);
  }
  // Also runs when SetUp failed its assertion, hence the test for null. Release returns the
  // references left, so anything but 0 means that some object still holds the device.
  void TearDown() override {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);  // meshes gave their buffers and the device back
      // hidden_ must not keep a pointer to the device released just above.
      hidden_->device = nullptr;
    }
    hidden_.reset();
  }

  // Loads the first Mesh object found depth-first in the file, with or without skin.
  void Load(const std::vector<uint8_t>& bytes, Loaded* out, bool skin = true) {
    ID3DXFile* file = nullptr;
    // A failed assertion in this helper leaves only the helper, not the calling test. Callers
    // therefore check hr before they use the mesh.
    ASSERT_EQ(D3DXFileCreate(&file), D3D_OK);
    ID3DXFileEnumObject* objects = nullptr;
    const std::string path = dir_.Write("mesh.x", bytes);
    ASSERT_EQ(file->CreateEnumObject(path.c_str(), D3DXF_FILELOAD_FROMFILE, &objects), D3D_OK);
    ID3DXFileData* mesh = nullptr;
    SIZE_T n = 0;
    objects->GetChildren(&n);
    for (SIZE_T i = 0; i < n && !mesh; ++i) {
      ID3DXFileData* top = nullptr;
      objects->GetChild(i, &top);
      // FindMesh returns a reference of its own, so top can be released whether or not the mesh is
      // top itself or lies below it.
      mesh = FindMesh(top);
      top->Release();
    }
    ASSERT_NE(mesh, nullptr);
    if (skin)
      out->hr = D3DXLoadSkinMeshFromXof(mesh, 0, device_, &out->adjacency, &out->materials, nullptr,
                                        &out->num_materials, &out->skin, &out->mesh);
    else
      out->hr = D3DXLoadMeshFromXof(mesh, 0, device_, &out->adjacency, &out->materials, nullptr, &out->num_materials,
                                    &out->mesh);
    // The tests read the loaded results after these releases, so mesh, skin and buffers may not
    // depend on the file objects staying alive.
    mesh->Release();
    objects->Release();
    file->Release();
  }
  // Tests the object itself before its children, in file order, and stops at the first match. The
  // result carries an added reference that the caller must release; null means that no mesh lies
  // in this subtree.
  static ID3DXFileData* FindMesh(ID3DXFileData* data) {
    GUID type{};
    data->GetType(&type);
    if (type == TID_D3DRMMesh) {
      data->AddRef();
      return data;
    }
    SIZE_T n = 0;
    data->GetChildren(&n);
    for (SIZE_T i = 0; i < n; ++i) {
      ID3DXFileData* child = nullptr;
      data->GetChild(i, &child);
      ID3DXFileData* found = FindMesh(child);
      // Releasing the child before looking at the result is fine even when both are the same
      // object, because the match was given its own reference.
      child->Release();
      if (found) return found;
    }
    return nullptr;
  }

  tools::FixtureDir dir_;
  std::unique_ptr<HiddenDevice> hidden_;
  // The same pointer as hidden_->device, not a second reference. TearDown releases it once for
  // both.
  IDirect3DDevice9* device_ = nullptr;
};

// Treats p as a row vector with w as its fourth component: 1 for positions, which adds the
// translation row, and 0 for normals, which leaves it out.
D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m, float w) {
  return D3DXVECTOR3(p.x * m._11 + p.y * m._21 + p.z * m._31 + w * m._41,
                     p.x * m._12 + p.y * m._22 + p.z * m._32 + w * m._42,
                     p.x * m._13 + p.y * m._23 + p.z * m._33 + w * m._43);
}

::testing::AssertionResult Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  // A NaN in either vector makes its comparison false, so it ends up as a failure.
  if (std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

TEST_F(MeshTest, SkinnedQuadsSplitByNormalsWithSubsetsMaterialsAndWeights) {
  Loaded l;
  Load(tools::TextBytes(tools::kSkinnedQuadsText), &l);
  ASSERT_EQ(l.hr, D3D_OK);
  EXPECT_EQ(l.mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  EXPECT_EQ(l.mesh->GetOptions(), 0u);
  // Vertices 1 and 2 lie on both quads with different normals: duplicates 6 and 7 follow the file's six.
  ASSERT_EQ(l.mesh->GetNumVertices(), 8u);
  EXPECT_EQ(l.mesh->GetNumFaces(), 4u);
  const std::vector<Vertex> v = l.Vertices<Vertex>();
  EXPECT_EQ(v[1].position, D3DXVECTOR3(1, 0, 0));
  EXPECT_EQ(v[1].normal, D3DXVECTOR3(0, 0, -1));
  EXPECT_EQ(v[6].position, D3DXVECTOR3(1, 0, 0));
  EXPECT_EQ(v[6].normal, D3DXVECTOR3(0, 1, 0));
  EXPECT_EQ(v[7].position, D3DXVECTOR3(1, 1, 0));
  EXPECT_EQ(v[6].u, 0.5f);  // texture coordinates and colours are copied to the duplicates
  EXPECT_EQ(v[7].v, 1.0f);
  EXPECT_EQ(v[0].colour, 0xFFFF0000u);
  EXPECT_EQ(v[5].colour, 0x800000FFu);
  EXPECT_EQ(v[3].colour, 0xFFFFFFFFu);
  // Fans (0, i, i + 1) of each face, in corner order, sorted by material.
  EXPECT_EQ(l.Indices(), (std::vector<uint32_t>{0, 3, 2, 0, 2, 1, 6, 7, 5, 6, 5, 4}));
  const std::vector<D3DXATTRIBUTERANGE> table = l.Table();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].AttribId, 0u);
  EXPECT_EQ(table[0].FaceCount, 2u);
  // Subset 0 uses indices 0 to 3 and subset 1 uses 4 to 7, where the duplicates 6 and 7 belong to
  // the second quad. Start and count give the span of vertices that a subset's indices fall in.
  EXPECT_EQ(table[0].VertexStart, 0u);
  EXPECT_EQ(table[0].VertexCount, 4u);
  EXPECT_EQ(table[1].AttribId, 1u);
  EXPECT_EQ(table[1].FaceStart, 2u);
  EXPECT_EQ(table[1].VertexStart, 4u);
  EXPECT_EQ(table[1].VertexCount, 4u);
  // Adjacency by position: the quads meet along the split edge.
  ASSERT_EQ(l.adjacency->GetBufferSize(), 4u * 3 * 4);
  // Three entries a face; entry e is the neighbour across the edge from corner e to the next one.
  // Face 0 is (0, 3, 2), so its entry 2 is edge 2-0. Face 2 starts with 6-7, which has the
  // positions of 1-2.
  const DWORD* adjacency = static_cast<const DWORD*>(l.adjacency->GetBufferPointer());
  EXPECT_EQ(adjacency[0 * 3 + 2], 1u);   // face 0's edge 2-0 is face 1's edge 0-2
  EXPECT_EQ(adjacency[1 * 3 + 1], 2u);   // face 1's edge 2-1 is face 2's edge 1-2
  // Edge 0-3 lies on the outer border; all bits set means no neighbour.
  EXPECT_EQ(adjacency[0 * 3 + 0], 0xFFFFFFFFu);

  // Materials: the referenced one with its texture name, then the inline one.
  ASSERT_EQ(l.num_materials, 2u);
  EXPECT_EQ(l.Material(0).MatD3D.Diffuse.r, 1.0f);
  EXPECT_EQ(l.Material(0).MatD3D.Power, 300.0f);
  EXPECT_EQ(l.Material(0).MatD3D.Specular.g, 0.5f);
  EXPECT_EQ(l.Material(0).MatD3D.Emissive.b, 0.25f);
  EXPECT_STREQ(l.Material(0).pTextureFilename, "C:\\models\\red.png");
  EXPECT_EQ(l.Material(1).MatD3D.Diffuse.b, 1.0f);
  EXPECT_EQ(l.Material(1).pTextureFilename, nullptr);

  // Skin: two bones; the weights of vertices 1 and 2 also move their duplicates 6 and 7.
  ASSERT_NE(l.skin, nullptr);
  ASSERT_EQ(l.skin->GetNumBones(), 2u);
  EXPECT_STREQ(l.skin->GetBoneName(0), "Bone1");
  EXPECT_STREQ(l.skin->GetBoneName(1), "Bone2");
  EXPECT_EQ(l.skin->GetBoneOffsetMatrix(1)->_41, -1.0f);
  EXPECT_EQ(l.skin->GetBoneName(2), nullptr);
  D3DXMATRIX bones[2], turn, move;
  D3DXMatrixRotationY(&turn, 0.5f);
  D3DXMatrixTranslation(&move, 3, 0, 1);
  // The offset comes first in the product, so a vertex goes into the bone's space and then takes
  // the bone's pose. UpdateSkinnedMesh is given the finished product and does not add the offset
  // itself.
  D3DXMatrixMultiply(&bones[0], l.skin->GetBoneOffsetMatrix(0), &turn);
  D3DXMatrixMultiply(&bones[1], l.skin->GetBoneOffsetMatrix(1), &move);
  ID3DXMesh* skinned = nullptr;
  // The clone has the same layout and vertex order as its source, so it can receive the skinned
  // vertices and already holds the colours that skinning leaves alone.
  ASSERT_EQ(l.mesh->CloneMeshFVF(l.mesh->GetOptions(), l.mesh->GetFVF(), device_, &skinned), D3D_OK);
  void* src = nullptr;
  void* dst = nullptr;
  ASSERT_EQ(l.mesh->LockVertexBuffer(D3DLOCK_READONLY, &src), D3D_OK);
  ASSERT_EQ(skinned->LockVertexBuffer(0, &dst), D3D_OK);
  // No separate matrices are passed for the normals, so they are turned by the bone matrices
  // themselves, as the expected values below assume.
  ASSERT_EQ(l.skin->UpdateSkinnedMesh(bones, nullptr, src, dst), D3D_OK);
  const Vertex* out = static_cast<const Vertex*>(dst);
  // Weights for bones 0 and 1. Vertices 4 and 5 belong to no bone; 6 and 7 repeat the rows of 1
  // and 2, whose duplicates they are.
  const struct {
    DWORD vertex;
    float w0, w1;
  } expected[] = {{0, 1, 0}, {1, 0.5f, 0.5f}, {2, 0, 1}, {3, 1, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0.5f, 0.5f}, {7, 0, 1}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.vertex);
    const Vertex& in = v[e.vertex];
    D3DXVECTOR3 p = in.position, n = in.normal;
    // A vertex without weights keeps its position and normal. A blend over zero weights would put
    // it at the origin instead.
    if (e.w0 + e.w1 > 0) {
      p = Transform(in.position, bones[0], 1) * e.w0 + Transform(in.position, bones[1], 1) * e.w1;
      n = Transform(in.normal, bones[0], 0) * e.w0 + Transform(in.normal, bones[1], 0) * e.w1;
    }
    EXPECT_TRUE(Near(out[e.vertex].position, p));
    EXPECT_TRUE(Near(out[e.vertex].normal, n));
    EXPECT_EQ(out[e.vertex].colour, in.colour);  // left as the clone had it
  }
  // The checks above read through out, which points into the locked buffer, so the unlock has to
  // wait until they are done.
  skinned->UnlockVertexBuffer();
  l.mesh->UnlockVertexBuffer();
  skinned->Release();
}

// The model loader adds normals to a skinned mesh after loading, so the skin information was made for a
// narrower layout than the meshes it is handed: it follows the meshes' own.
TEST_F(MeshTest, SkinningFollowsTheLayoutOfTheMeshesItIsGiven) {
  // One triangle and one bone with an identity offset. The bone moves vertices 1 and 2; vertex 0
  // has no weight and must stay where it is.
  const char* text =
      "xof 0302txt 0032\n"
      "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3; 0, 1, 2;;\n"
      "  SkinWeights { \"B\"; 2; 1, 2; 1.0, 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n";
  Loaded l;
  Load(tools::TextBytes(text), &l);
  ASSERT_EQ(l.hr, D3D_OK);
  ASSERT_NE(l.skin, nullptr);
  // The skin was made for 12-byte vertices, while the meshes used below have 24. Stepping by 12
  // would take the normal of vertex 0 for the position of vertex 1.
  EXPECT_EQ(l.skin->GetFVF(), DWORD(D3DFVF_XYZ));
  ID3DXMesh* with_normals = nullptr;
  ASSERT_EQ(l.mesh->CloneMeshFVF(0, D3DFVF_XYZ | D3DFVF_NORMAL, device_, &with_normals), D3D_OK);
  l.mesh->Release();
  // From here the clone belongs to l, whose destructor releases it.
  l.mesh = with_normals;
  ASSERT_EQ(D3DXComputeNormals(with_normals, nullptr), D3D_OK);
  ID3DXMesh* skinned = nullptr;
  // Cloned after the normals are computed, so both meshes hold the same finished vertices before
  // skinning.
  ASSERT_EQ(with_normals->CloneMeshFVF(0, with_normals->GetFVF(), device_, &skinned), D3D_OK);
  D3DXMATRIX bone;
  D3DXMatrixTranslation(&bone, 0, 0, 5);
  void* src = nullptr;
  void* dst = nullptr;
  with_normals->LockVertexBuffer(D3DLOCK_READONLY, &src);
  skinned->LockVertexBuffer(0, &dst);
  ASSERT_EQ(l.skin->UpdateSkinnedMesh(&bone, nullptr, src, dst), D3D_OK);
  const float* out = static_cast<const float*>(dst);  // 6 floats a vertex
  EXPECT_TRUE(Near(D3DXVECTOR3(out[0], out[1], out[2]), D3DXVECTOR3(0, 0, 0)));
  EXPECT_TRUE(Near(D3DXVECTOR3(out[6], out[7], out[8]), D3DXVECTOR3(0, 1, 5)));
  EXPECT_TRUE(Near(D3DXVECTOR3(out[9], out[10], out[11]), D3DXVECTOR3(0, 0, -1)));  // normals do not move
  EXPECT_TRUE(Near(D3DXVECTOR3(out[12], out[13], out[14]), D3DXVECTOR3(1, 0, 5)));
  skinned->UnlockVertexBuffer();
  with_normals->UnlockVertexBuffer();
  skinned->Release();
}

TEST_F(MeshTest, FanQuadWithoutNormalsGainsComputedOnesThroughAClone) {
  const char* text =
      "xof 0302txt 0032\n"
      "Mesh { 4; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;; 1; 4; 0, 1, 2, 3;; }\n";
  Loaded l;
  Load(tools::TextBytes(text), &l);
  ASSERT_EQ(l.hr, D3D_OK);
  EXPECT_EQ(l.skin, nullptr);  // no skin data
  EXPECT_EQ(l.num_materials, 0u);
  // Without a material list no buffer is made, so Material() must not be called on this mesh.
  EXPECT_EQ(l.materials, nullptr);
  EXPECT_EQ(l.mesh->GetFVF(), DWORD(D3DFVF_XYZ));
  EXPECT_EQ(l.mesh->GetNumFaces(), 2u);
  EXPECT_EQ(l.Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // A mesh without materials still gets one attribute range, so its faces can be drawn as subset
  // 0.
  ASSERT_EQ(l.Table().size(), 1u);
  EXPECT_EQ(l.Table()[0].AttribId, 0u);

  ID3DXMesh* clone = nullptr;
  ASSERT_EQ(l.mesh->CloneMeshFVF(l.mesh->GetOptions(), l.mesh->GetFVF() | D3DFVF_NORMAL, device_, &clone), D3D_OK);
  // Handing the clone to l lets Indices() and Vertices() read it. The adjacency from loading still
  // fits, because the clone keeps the faces and vertices in the same order, as checked below.
  l.mesh->Release();
  l.mesh = clone;
  EXPECT_EQ(clone->GetNumVertices(), 4u);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 24u);
  EXPECT_EQ(l.Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  struct PositionNormal {
    D3DXVECTOR3 position, normal;
  };
  EXPECT_EQ(l.Vertices<PositionNormal>()[2].normal, D3DXVECTOR3(0, 0, 0));  // added elements start at zero
  ASSERT_EQ(D3DXComputeNormals(clone, static_cast<const DWORD*>(l.adjacency->GetBufferPointer())), D3D_OK);
  const std::vector<PositionNormal> v = l.Vertices<PositionNormal>();
  EXPECT_EQ(v[2].position, D3DXVECTOR3(1, 1, 0));
  for (const PositionNormal& p : v) EXPECT_TRUE(Near(p.normal, D3DXVECTOR3(0, 0, -1)));  // clockwise faces -z

  D3DXVECTOR3 lo, hi;
  void* p = nullptr;
  clone->LockVertexBuffer(D3DLOCK_READONLY, &p);
  // Positions come first in the vertex, so the start of the buffer serves as a position pointer,
  // and the 24-byte stride steps over the normals.
  ASSERT_EQ(D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(p), clone->GetNumVertices(),
                                   clone->GetNumBytesPerVertex(), &lo, &hi),
            D3D_OK);
  clone->UnlockVertexBuffer();
  EXPECT_EQ(lo, D3DXVECTOR3(-1, -1, 0));
  EXPECT_EQ(hi, D3DXVECTOR3(1, 1, 0));
}

TEST_F(MeshTest, BinaryMeshesLoadWithEitherFloatSize) {
  for (bool doubles : {false, true}) {
    SCOPED_TRACE(doubles ? "0064" : "0032");
    // Declared inside the loop, so the first mesh is released before the second file is loaded.
    Loaded l;
    Load(tools::BinarySample(doubles), &l, false);
    ASSERT_EQ(l.hr, D3D_OK);
    EXPECT_EQ(l.mesh->GetFVF(), DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    ASSERT_EQ(l.mesh->GetNumVertices(), 3u);
    struct PositionNormal {
      D3DXVECTOR3 position, normal;
    };
    const std::vector<PositionNormal> v = l.Vertices<PositionNormal>();
    EXPECT_EQ(v[1].position, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(v[1].normal, D3DXVECTOR3(0, 0, -1));
    ASSERT_EQ(l.num_materials, 1u);
    // Values such as 0.5 and 8 are exact in both float sizes, so the narrowed doubles can be
    // compared without a tolerance.
    EXPECT_EQ(l.Material(0).MatD3D.Diffuse.g, 0.5f);
    EXPECT_EQ(l.Material(0).MatD3D.Power, 8.0f);
    EXPECT_STREQ(l.Material(0).pTextureFilename, "tri.png");
  }
}

TEST_F(MeshTest, ManyVerticesTakeThirtyTwoBitIndices) {
  using W = tools::XBinaryWriter;
  // 300 * 250 is more than the 65,536 vertices that a 16-bit index can tell apart.
  constexpr uint32_t kColumns = 300, kRows = 250;  // 75,000 vertices
  std::vector<double> positions;
  // The list opens with the face count, 299 * 249 = 74,451 quads. Each quad then adds its corner
  // count and four indices; the first adds 4, 0, 300, 301, 1.
  std::vector<uint32_t> faces = {(kColumns - 1) * (kRows - 1)};
  for (uint32_t y = 0; y < kRows; ++y)
    for (uint32_t x = 0; x < kColumns; ++x) positions.insert(positions.end(), {double(x), double(y), 0.0});
  for (uint32_t y = 0; y + 1 < kRows; ++y)
    for (uint32_t x = 0; x + 1 < kColumns; ++x) {
      const uint32_t i = y * kColumns + x;
      faces.insert(faces.end(), {4, i, i + kColumns, i + kColumns + 1, i + 1});
    }
  W w;
  w.Open("Mesh", "Grid").Ints({kColumns * kRows}).Floats(positions).Ints(faces).Close();
  Loaded l;
  Load(w.bytes, &l, false);
  ASSERT_EQ(l.hr, D3D_OK);
  EXPECT_EQ(l.mesh->GetOptions() & D3DXMESH_32BIT, DWORD(D3DXMESH_32BIT));
  EXPECT_EQ(l.mesh->GetNumFaces(), 2u * (kColumns - 1) * (kRows - 1));
  const std::vector<uint32_t> indices = l.Indices();
  // The highest index must be 74,999. Cut to 16 bits it would have become 9,463.
  EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), kColumns * kRows - 1);
  ID3DXMesh* clone = nullptr;  // clones keep the wide indices
  ASSERT_EQ(l.mesh->CloneMeshFVF(0, D3DFVF_XYZ | D3DFVF_NORMAL, device_, &clone), D3D_OK);
  EXPECT_EQ(clone->GetOptions() & D3DXMESH_32BIT, DWORD(D3DXMESH_32BIT));
  clone->Release();
}

TEST_F(MeshTest, MalformedMeshesFail) {
  // A valid triangle whose Mesh block is left open. A case appends one bad child object and the
  // closing brace, so the failure comes from that child.
  const std::string head = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3; 0, 1, 2;;\n";
  // Builds 5,000 indices, all 0, and then 5,000 weights. The first of each is written outside the
  // loops so that commas stand only between values.
  std::string repeated = head + "SkinWeights { \"B\"; 5000; 0";  // one vertex named 5,000 times by one bone
  for (int i = 1; i < 5000; ++i) repeated += ",0";
  repeated += ";1";
  for (int i = 1; i < 5000; ++i) repeated += ",1";
  repeated += "; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }";
  // Two failure codes are told apart: contradictory data is invalid, while a mesh with no
  // vertices, or with no face of three corners, has no data.
  const struct {
    const char* what;
    std::string text;
    HRESULT expected;
  } cases[] = {
      {"influences past any vertex", repeated, D3DXERR_INVALIDDATA},
      {"index out of range", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3; 0, 1, 3;; }",
       D3DXERR_INVALIDDATA},
      {"no vertices", "xof 0302txt 0032\nMesh { 0;; 0;; }", D3DXERR_LOADEDMESHASNODATA},
      {"faces of two corners", "xof 0302txt 0032\nMesh { 2; 0;0;0;, 0;1;0;; 1; 2; 0, 1;; }",
       D3DXERR_LOADEDMESHASNODATA},
      {"normal faces that do not match", head + "MeshNormals { 1; 0;0;1;; 1; 4; 0,0,0,0;; } }", D3DXERR_INVALIDDATA},
      {"normal index out of range", head + "MeshNormals { 1; 0;0;1;; 1; 3; 0,0,1;; } }", D3DXERR_INVALIDDATA},
      {"too few texture coordinates", head + "MeshTextureCoords { 2; 0;0;, 1;1;; } }", D3DXERR_INVALIDDATA},
      {"colour of a missing vertex", head + "MeshVertexColors { 1; 3; 1;1;1;1;;; } }", D3DXERR_INVALIDDATA},
      {"material index out of range",
       head + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }", D3DXERR_INVALIDDATA},
      {"fewer materials than listed",
       head + "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       D3DXERR_INVALIDDATA},
      {"weight of a missing vertex",
       head + "SkinWeights { \"B\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }", D3DXERR_INVALIDDATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Loaded l;
    Load(tools::TextBytes(c.text), &l);
    EXPECT_EQ(l.hr, c.expected);
    // A failed load must leave the outputs null, or Loaded would release something that it was
    // never given.
    EXPECT_EQ(l.mesh, nullptr);
    EXPECT_EQ(l.adjacency, nullptr);
    EXPECT_EQ(l.materials, nullptr);
  }
  // A face without corners (first of all, found by fuzzing) adds no triangle.
  Loaded l;
  Load(tools::TextBytes("xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 2; 0;;, 3; 0, 1, 2;; }"), &l);
  ASSERT_EQ(l.hr, D3D_OK);
  EXPECT_EQ(l.mesh->GetNumFaces(), 1u);
}

TEST_F(MeshTest, DrawnSubsetsLightTheirPixelsAndSurviveAStrictReset) {
  // A red quad facing the camera at -z, and a blue subset 1 made of a small triangle off to the right.
  const char* text =
      "xof 0302txt 0032\n"
      "Mesh { 7; -1;-1;0;, -1;1;0;, 1;1;0;, 1;-1;0;, 1.5;-0.2;0;, 1.5;0.2;0;, 1.9;0;0;;\n"
      "  2; 4; 0, 1, 2, 3;, 3; 4, 5, 6;;\n"
      "  MeshNormals { 1; 0;0;-1;; 2; 4; 0,0,0,0;, 3; 0,0,0;; }\n"
      "  MeshMaterialList { 2; 2; 0, 1;;\n"
      "    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
      "    Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } } }\n";
  Loaded l;
  Load(tools::TextBytes(text), &l, false);
  ASSERT_EQ(l.hr, D3D_OK);

  D3DXMATRIX world, view, projection;
  D3DXMatrixIdentity(&world);
  const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The quad's edge, 1 unit out at distance 5, projects to 2.414 / 5 = 0.483, about 15 pixels from
  // the centre of the 64-pixel target. The triangle spans columns 55 to 61.
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  // The light shines along +z, straight against the normals at -z, so the full diffuse colour is
  // reached and the pixels can be compared exactly.
  light.Direction = {0, 0, 1};
  // Sets every transform, light and state that it needs on each call, because a device reset puts
  // them back to their defaults.
  auto draw = [&](std::vector<uint32_t>* pixels) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetTransform(D3DTS_WORLD, &world);
    device_->SetTransform(D3DTS_VIEW, &view);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0);
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    for (DWORD i = 0; i < l.num_materials; ++i) {
      // DrawSubset does not choose a material, so it has to be set before each subset.
      device_->SetMaterial(&l.Material(i).MatD3D);
      EXPECT_EQ(l.mesh->DrawSubset(i), D3D_OK);
    }
    EXPECT_EQ(l.mesh->DrawSubset(5), D3D_OK);  // no such subset: nothing drawn
    device_->EndScene();
    UINT w = 0, h = 0;
    ASSERT_TRUE(D3D9TestReadBackBuffer(device_, pixels, &w, &h));
  };
  auto check = [&](const std::vector<uint32_t>& pixels) {
    // Pixels are stored row by row, so (x, y) is at y * kWidth + x. The mask drops the top byte,
    // which carries no colour.
    EXPECT_EQ(pixels[32 * kWidth + 32] & 0xFFFFFF, 0xFF0000u);  // lit quad centre, full diffuse
    EXPECT_EQ(pixels[20 * kWidth + 40] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[2 * kWidth + 2] & 0xFFFFFF, 0u);          // outside
    EXPECT_EQ(pixels[32 * kWidth + 57] & 0xFFFFFF, 0x0000FFu);  // the blue triangle
  };
  std::vector<uint32_t> pixels;
  draw(&pixels);
  check(pixels);

  // The mesh keeps its data in memory: a reset while it is alive succeeds.
  D3D9TestSetStrictReset(true);
  // Reset fails while default-pool resources are alive, so the loaded mesh must not account for
  // any.
  EXPECT_EQ(D3D9TestDefaultPoolCount(device_), 0u);
  D3DPRESENT_PARAMETERS params = HiddenDeviceParams(kWidth, kHeight);
  ASSERT_TRUE(D3D9TestLoseDevice(device_));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->Reset(&params), D3D_OK);
  // The switch is not tied to a device, so it is turned off again for the tests that follow.
  D3D9TestSetStrictReset(false);
  // Draws the same mesh object without loading it again, which shows that its buffers came through
  // the reset with their contents.
  draw(&pixels);
  check(pixels);
}

}  // namespace
