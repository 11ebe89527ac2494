// Meshes in plain memory: vertex layouts of an FVF, a Mesh data object turned into vertices, triangles, subsets,
// materials and skin weights, and the objects (mesh, buffer, skin information) made from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9.h"
#include "platform/d3dx9/xfile_data.h"

namespace zd3dx {

// Byte offsets of the elements of an FVF vertex (-1 when absent). Only XYZ positions are laid out.
struct VertexLayout {
  bool valid = false;
  DWORD stride = 0;
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int tex_sets = 0;
  int tex[8] = {};
  int tex_bytes[8] = {};
};
VertexLayout LayoutOf(DWORD fvf);

struct SkinBone {
  std::string name;
  D3DXMATRIX offset;
  std::vector<DWORD> vertices;  // indices into the mesh's vertices, duplicates included
  std::vector<float> weights;
};

struct LoadedMaterial {
  D3DMATERIAL9 material{};
  std::string texture;  // empty when none
};

struct MeshData {
  DWORD fvf = D3DFVF_XYZ;
  DWORD num_vertices = 0;
  std::vector<uint8_t> vertices;                // num_vertices x the FVF's stride
  std::vector<uint32_t> indices;                // 3 per face, faces sorted by attribute
  std::vector<DWORD> attributes;                // one per face
  std::vector<D3DXATTRIBUTERANGE> table;        // one range per attribute in use
  std::vector<DWORD> adjacency;                 // 3 per face, when asked for
  std::vector<LoadedMaterial> materials;        // the material list's, in order
  bool has_skin = false;                        // an XSkinMeshHeader or SkinWeights child
  std::vector<SkinBone> bones;
};

// Reads a Mesh object and its children. D3DXERR_INVALIDDATA for malformed data (counts that do not fit,
// indices out of range), D3DXERR_LOADEDMESHASNODATA for a mesh without vertices or triangles.
HRESULT BuildMeshData(const XData& mesh, bool want_adjacency, MeshData* out);

// The attribute table of faces already sorted by attribute, with the vertex range each subset uses.
std::vector<D3DXATTRIBUTERANGE> MakeAttributeTable(const std::vector<DWORD>& attributes,
                                                   const std::vector<uint32_t>& indices);

HRESULT CreateBuffer(size_t size, ID3DXBuffer** buffer);
// A mesh on `device` holding the data's vertices, indices and attribute table.
HRESULT CreateMesh(IDirect3DDevice9* device, DWORD options, const MeshData& data, ID3DXMesh** mesh);
ID3DXSkinInfo* CreateSkinInfo(std::vector<SkinBone> bones, DWORD num_vertices, DWORD fvf);

// Vertex memory of meshes while locked, so skinning can read the layout of the meshes it is handed.
void NoteLockedVertices(const void* data, DWORD fvf, DWORD count);
void ForgetLockedVertices(const void* data);
bool FindLockedVertices(const void* data, DWORD* fvf, DWORD* count);

}  // namespace zd3dx
