// The mesh-model base: fields and clearing, the load entry, bounds, centre and radius, material conversion,
// the texture search and the draw of one index group.
#include "models/mesh/zelmora.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/graphics.h"
#include "engine/render_settings.h"
#include "engine/texture_manager.h"
#include "models/scene/model_helpers.h"
#include "models/scene/texture_search.h"

// Holds the state and helpers shared by mesh models. LoadZelmoraModel empties the current model,
// gives it graphics, textures and a path, and then lets Load fill it. ClearBase frees what the
// model owns and returns it to the InitFields state, so the same object can be loaded again. The
// box starts inverted and only grows as positions are merged. For a draw, ApplyMaterial sets the
// state and DrawIndexGroup sends the triangles. Indices are 16 or 32 bits wide, and allocation,
// reading and drawing must agree on which.
cZelmora* g_frameModel = nullptr;

// Replaces the group's indices with zeroed room for three per triangle: 100 triangles take 600
// bytes narrow or 1200 wide. Zero triangles succeed with a null pointer. The old pointer must be
// null or from the malloc family, and triangleCount is left for the caller to set.
bool AllocateIndices(sModelIndexGroup* group, uint32_t triangles, bool wide) {
  std::free(group->indices);
  group->indices = nullptr;
  const size_t width = wide ? sizeof(uint32_t) : sizeof(uint16_t);
  if (triangles == 0) return true;
  // Keeps the byte count from wrapping. With a 32-bit size_t and wide indices, at most 357913941
  // triangles pass.
  if (size_t(triangles) > SIZE_MAX / (3 * width)) return false;
  group->indices = std::calloc(size_t(triangles) * 3, width);
  return group->indices != nullptr;
}

// Here i counts indices, not triangles: corner c of triangle t is at 3 * t + c. No range is
// checked, and mesh.indices32 must match the width the group was allocated with.
uint32_t IndexAt(const sModelMesh& mesh, const sModelIndexGroup& group, uint32_t i) {
  return mesh.indices32 ? IndexGroupIndices32(group)[i] : IndexGroupIndices16(group)[i];
}

// Indices come from calloc and go back through free, while the arrays come from new[]. The final
// reset makes a second call harmless.
void FreeModelMesh(sModelMesh* mesh) {
  if (!mesh) return;
  for (uint32_t g = 0; mesh->groups && g < mesh->groupCount; ++g) std::free(mesh->groups[g].indices);
  delete[] mesh->name;
  delete[] mesh->groups;
  delete[] mesh->vertices;
  *mesh = sModelMesh{};
}

// Returns null for empty text as well as for null or failed allocation. The caller owns the copy
// and frees it with delete[].
char* CopyMeshName(const char* text) {
  if (!text || !*text) return nullptr;
  const size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

cZelmora::cZelmora() { InitFields(); }

cZelmora::~cZelmora() { ClearBase(); }

// Overwrites the pointers without freeing them, so it belongs only in the constructor and at the
// end of ClearBase.
void cZelmora::InitFields() {
  graphics = nullptr;
  textures = nullptr;
  vertexTotal = faceTotal = 0;
  meshCount = 0;
  meshes = nullptr;
  materialCount = 0;
  materials = nullptr;
  path = nullptr;
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  animated = use32BitIndices = loaded = false;
}

bool cZelmora::Render() { return true; }
bool cZelmora::Update(float) { return true; }
bool cZelmora::RenderMesh(uint32_t) { return true; }
void cZelmora::Clear() { ClearBase(); }
bool cZelmora::IsAnimated() { return false; }
bool cZelmora::SetAnimation(const char*, float, float, bool) { return true; }
bool cZelmora::SetAnimationRange(int, int, float, float, bool) { return true; }
bool cZelmora::SetAnimationInterval(float, float, float, bool) { return true; }

void cZelmora::ClearBase() {
  for (uint32_t i = 0; meshes && i < meshCount; ++i) FreeModelMesh(&meshes[i]);
  // Textures go back to the manager while the materials still hold their handles and before
  // InitFields forgets the manager.
  if (textures && materials) {
    for (uint32_t i = 0; i < materialCount; ++i) {
      if (materials[i].texture) textures->Release(materials[i].texture);
    }
  }
  delete[] meshes;
  delete[] materials;
  delete[] path;
  renderer.ReleaseBuffers();
  InitFields();
}

// Extends the present box without resetting it; meshes with no vertices are passed over so they
// cannot distort it.
void cZelmora::ComputeBounds() {
  for (uint32_t i = 0; meshes && i < meshCount; ++i) {
    const sModelMesh& mesh = meshes[i];
    if (!mesh.vertices || mesh.vertexCount == 0) continue;
    sVector3 lo, hi;
    if (!ComputeBoundingBox(mesh.vertices, mesh.vertexCount, sizeof(SCENE::sVertex), &lo, &hi)) continue;
    MinVector3(&boundsMin, &lo, &boundsMin);
    MaxVector3(&boundsMax, &hi, &boundsMax);
  }
}

void cZelmora::AddToBounds(const sVector3& position) {
  MinVector3(&boundsMin, &position, &boundsMin);
  MaxVector3(&boundsMax, &position, &boundsMax);
}

// Writes only the material part of settings, so the caller has to initialise the rest first, as
// ApplyMaterial does.
void cZelmora::ToD3DMaterial(const sModelMaterial& material, sRenderSettings* settings) {
  D3DMATERIAL9& out = settings->material;
  out.Diffuse = {material.diffuse[0], material.diffuse[1], material.diffuse[2], material.diffuse[3]};
  out.Ambient = {material.ambient[0], material.ambient[1], material.ambient[2], material.ambient[3]};
  out.Specular = {material.specular[0], material.specular[1], material.specular[2], material.specular[3]};
  out.Emissive = {material.emissive[0], material.emissive[1], material.emissive[2], material.emissive[3]};
  // A power that is not a number would leave the lighting undefined.
  const float power = std::isnan(material.power) ? 0.0f : material.power;
  // NaN would fail both comparisons and slip through the clamp, hence the test before it. A power
  // of -5 gives 0 and 200 gives 128.
  out.Power = power < 0.0f ? 0.0f : (power > 128.0f ? 128.0f : power);
}

void cZelmora::FindTexture(int* handle, const char* name) {
  if (!handle) return;
  // The old texture is released before its handle is overwritten, so the handle must be 0 or valid
  // on entry.
  if (*handle && textures) textures->Release(*handle);
  *handle = SearchTextureFile(textures, graphics, path, name);
}

// Direct3D 9 devices report a MaxVertexIndex above 65535 when they accept 32-bit indices; exactly
// 65535 means 16-bit only.
bool cZelmora::DeviceTakes32BitIndices() const {
  return graphics && graphics->device && graphics->caps.MaxVertexIndex > 0xFFFF;
}

void cZelmora::ApplyMaterial(const sModelMaterial& material, bool unbindEmpty) {
  if (!graphics) return;
  sRenderSettings settings;
  InitRenderSettings(settings);
  settings.shadeMode = 2;
  settings.fillMode = 3;
  settings.cullMode = 3;
  ToD3DMaterial(material, &settings);
  graphics->ApplyRenderSettings(&settings);
  if (material.texture && textures) {
    graphics->SetTexture(textures->GetTexture(material.texture));
  } else if (unbindEmpty) {
    // Without unbindEmpty, a material that has no texture leaves the one already bound in place.
    graphics->SetTexture(nullptr);
  }
}

bool cZelmora::DrawIndexGroup(const sModelIndexGroup& group, bool indices32, const SCENE::sVertex* vertices,
                              uint32_t vertexCount) {
  IDirect3DDevice9* device = graphics ? graphics->device : nullptr;
  if (!device || !vertices || !group.indices || group.triangleCount == 0 || vertexCount == 0) return false;
  // The vertex format must be set before the draw and describe SCENE::sVertex, since the vertices
  // are passed straight from memory.
  device->SetFVF(SCENE::kVertexFvf);
  return renderer.DrawIndexedUserPrimitives(vertices, vertexCount, group.triangleCount, group.indices,
                                            indices32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
}

bool LoadZelmoraModel(const char* path) {
  cZelmora* model = g_frameModel;
  if (!g_graphics || !path || !model) return false;
  // Frees the model's own path before the argument is copied, so path must not point at it.
  model->ClearBase();
  model->graphics = g_graphics;
  model->textures = g_textureManager;
  model->renderer.graphics = g_graphics;
  model->renderer.Register();
  // Graphics, textures, renderer and path are all set before Load, because helpers such as
  // FindTexture read them.
  model->path = CopyMeshName(path);
  model->loaded = model->Load();
  return model->loaded;
}

bool GetZelmoraCenterRadius(sVector3* centre, float* radius) {
  const cZelmora* model = g_frameModel;
  if (!model || !model->loaded) return false;
  BoxCenterRadius(model->boundsMin, model->boundsMax, centre, radius);
  return true;
}
