// cZelmora, the base of the mesh-model loaders: indexed triangle meshes with materials, the load entry on the
// open model, bounds, centre and radius, the shared texture search and the draw of one index group.
#pragma once

#include <cstdint>

#include "engine/math3d.h"
#include "engine/renderer.h"
#include "engine/scene_vertex.h"

class cGraphics;
class cTextureManager;
struct sRenderSettings;

// One draw call: triangles of one material.
struct sModelIndexGroup {
  char name[64];
  int material;  // index into the model's materials, -1 for none
  uint32_t triangleCount;
  // 3 x triangleCount indices, 16-bit or 32-bit as the mesh's flag says (see IndexGroupIndices16/32).
  void* indices;
};

struct sModelMesh {
  char* name;  // null when the source had none
  uint32_t groupCount;
  sModelIndexGroup* groups;
  uint32_t vertexCount;
  SCENE::sVertex* vertices;
  uint8_t indices32;  // every group of the mesh holds 32-bit indices
};

struct sModelMaterial {
  char name[64];
  float diffuse[4];
  float ambient[4];
  float specular[4];
  float emissive[4];
  float power;
  float transparency;
  int shading;  // 1 flat, 2 Gouraud, 3 Phong; drawing always uses Gouraud
  int texture;  // texture-manager handle holding one reference, 0 for none
};

// The index storage of a group: zeroed room for 3 x triangles indices of the given width; false (and null)
// when the count is too large or memory runs out. The previous indices are freed.
bool AllocateIndices(sModelIndexGroup* group, uint32_t triangles, bool wide);
inline uint16_t* IndexGroupIndices16(const sModelIndexGroup& group) { return static_cast<uint16_t*>(group.indices); }
inline uint32_t* IndexGroupIndices32(const sModelIndexGroup& group) { return static_cast<uint32_t*>(group.indices); }
// The mesh's index i of group g, whichever the width.
uint32_t IndexAt(const sModelMesh& mesh, const sModelIndexGroup& group, uint32_t i);

class cZelmora {
 public:
  cZelmora();
  virtual ~cZelmora();
  cZelmora(const cZelmora&) = delete;
  cZelmora& operator=(const cZelmora&) = delete;

  virtual bool Render();
  // Animates to time (seconds) and draws.
  virtual bool Update(float time);
  virtual bool RenderMesh(uint32_t index);
  virtual void Clear();
  virtual bool IsAnimated();
  virtual bool SetAnimation(const char* name, float time, float speed, bool loop);
  virtual bool SetAnimationRange(int first, int last, float time, float speed, bool loop);
  virtual bool SetAnimationInterval(float start, float end, float speed, bool loop);
  // Reads the file named by path; a failing load has cleared the model.
  virtual bool Load() = 0;
  // Merges every mesh's vertex box into the bounds (which are not reset first).
  virtual void ComputeBounds();
  // Widens the bounds by one position.
  void AddToBounds(const sVector3& position);

  // Frees meshes, materials (their texture references) and path, and empties the model: unbound, not loaded.
  void ClearBase();
  static void ToD3DMaterial(const sModelMaterial& material, sRenderSettings* settings);
  // Releases handle, then looks name up as written, beside the model and in the folders above it.
  void FindTexture(int* handle, const char* name);

  // Applies the material with Gouraud, solid fill and counter-clockwise culling, and binds its texture; a
  // handle of 0 unbinds stage 0 when unbindEmpty is set and leaves the binding alone otherwise.
  void ApplyMaterial(const sModelMaterial& material, bool unbindEmpty);
  // Draws one index group from vertices (vertexCount of them) as an indexed triangle list.
  bool DrawIndexGroup(const sModelIndexGroup& group, bool indices32, const SCENE::sVertex* vertices,
                      uint32_t vertexCount);

  cGraphics* graphics = nullptr;
  cTextureManager* textures = nullptr;
  cRenderer renderer;
  uint32_t vertexTotal = 0;
  uint32_t faceTotal = 0;
  uint32_t meshCount = 0;
  sModelMesh* meshes = nullptr;
  uint32_t materialCount = 0;
  sModelMaterial* materials = nullptr;
  char* path = nullptr;
  sVector3 boundsMin{};
  sVector3 boundsMax{};
  bool animated = false;
  bool use32BitIndices = false;
  bool loaded = false;

 protected:
  void InitFields();
  // Both false when the model has no graphics object or is loaded already: a loader's Load begins with it.
  bool CanLoad() const { return graphics && !loaded; }
  // Whether the device takes vertex indices above 0xFFFF.
  bool DeviceTakes32BitIndices() const;
};

// Frees one mesh's groups, name and vertices and zeroes it.
void FreeModelMesh(sModelMesh* mesh);
// A heap copy of text for a mesh name; null for null, empty text or no memory.
char* CopyMeshName(const char* text);

// The open model of the family, owned by the document opener.
extern cZelmora* g_frameModel;

// Clears g_frameModel, binds g_graphics and g_textureManager, copies path and runs the loader.
bool LoadZelmoraModel(const char* path);
// The centre of the model's box and half its diagonal; false (outputs untouched) before a successful load.
// A model without vertices gives centre (0, 0, 0) and radius 1.
bool GetZelmoraCenterRadius(sVector3* centre, float* radius);
