// Key-frame animation, world and skin matrices, bone blending and the per-mesh draw of cModel.
#include <climits>
#include <cmath>
#include <memory>
#include <new>

#include "engine/graphics.h"
#include "engine/render_settings.h"
#include "engine/texture_manager.h"
#include "models/scene/model.h"
#include "models/scene/model_helpers.h"

namespace {

constexpr DWORD kDynamicWriteOnly = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;

// The key at or before t (starting from the shared cache when it is still at or before t) and the blend
// factor towards the next key, which wraps to key 0; f is 0 when the two keys coincide.
template <typename Key>
int FindKey(const Key* keys, int count, double t, double duration, int* cache, float* factor, int* next) {
  // The cursor is shared by the channels of an animation, so it may come from a longer key list or
  // a later time. In both cases the search restarts at key 0.
  int i = (*cache < count && keys[*cache].time <= t) ? *cache : 0;
  while (i < count - 1 && keys[i + 1].time <= t) ++i;
  *next = (i + 1) % count;
  // From the last key back to key 0 the difference is negative. With a duration of 10, a last key
  // at 8 and key 0 at 0, dt is -8 + 10 = 2, and t = 9 gives a factor of 0.5.
  double dt = keys[*next].time - keys[i].time;
  if (dt < 0) dt += duration;
  *factor = dt > 0 ? static_cast<float>(t - keys[i].time) / static_cast<float>(dt) : 0.0f;
  // Pointing next at the same key tells the samplers, which compare addresses, to return the key
  // unblended. A single key ends up here when its dt is 0.
  if (!(dt > 0)) *next = i;
  *cache = i;
  return i;
}

// Blends linearly between the two keys that FindKey picks. Without keys it returns none, which
// Animate sets to 0 for positions and 1 for scales, so a missing track changes nothing.
sVector3 SampleVector(const SCENE::sVectorKey* keys, int count, double t, double duration, int* cache,
                      sVector3 none) {
  if (!keys || count <= 0) return none;
  float f;
  int next;
  const SCENE::sVectorKey& a = keys[FindKey(keys, count, t, duration, cache, &f, &next)];
  const SCENE::sVectorKey& b = keys[next];
  if (&a == &b) return {a.x, a.y, a.z};
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

// Rotations are blended with a slerp; a track without keys gives the identity rotation.
sQuaternion SampleRotation(const SCENE::sQuatKey* keys, int count, double t, double duration, int* cache) {
  if (!keys || count <= 0) return {0, 0, 0, 1};
  float f;
  int next;
  const SCENE::sQuatKey& a = keys[FindKey(keys, count, t, duration, cache, &f, &next)];
  const SCENE::sQuatKey& b = keys[next];
  const sQuaternion qa{a.x, a.y, a.z, a.w};
  if (&a == &b) return qa;
  return SlerpQuaternions(qa, {b.x, b.y, b.z, b.w}, f);
}

void Accumulate(sVector3* sum, const sVector3& v, float w) {
  sum->x += w * v.x;
  sum->y += w * v.y;
  sum->z += w * v.z;
}

}  // namespace

// Writes only the local matrices of the nodes that the channels name; other nodes keep theirs.
// World matrices are stale until UpdateTransforms has run.
void cModel::Animate(double seconds) {
  if (!animations || currentAnimation < 0 || currentAnimation >= animationCount || length == 0.0) return;
  const SCENE::sAnimation* animation = animations[currentAnimation];
  if (!animation) return;
  const double duration = animation->duration;
  // Time wraps at the end of the animation: 23 seconds into a duration of 10 samples at 3. A
  // duration of 0 or less, such as the -1 from InitAnimation, holds the pose at time 0.
  const double t = duration > 0 ? std::fmod(seconds, duration) : 0.0;
  for (int c = 0; c < animation->channelCount; ++c) {
    const SCENE::sAnimChannel* channel = animation->channels[c];
    if (!channel) continue;
    const sVector3 p = SampleVector(channel->positionKeys, channel->positionKeyCount, t, duration,
                                    &positionKeyIndex, {0, 0, 0});
    const sQuaternion q = SampleRotation(channel->rotationKeys, channel->rotationKeyCount, t, duration,
                                         &rotationKeyIndex);
    const sVector3 s =
        SampleVector(channel->scaleKeys, channel->scaleKeyCount, t, duration, &scaleKeyIndex, {1, 1, 1});
    if (!channel->name) continue;
    const auto it = channelMap.find(channel->name);
    if (it == channelMap.end() || !it->second) continue;
    // Vectors are rows here, so the scale applies first, then the rotation, and the translation
    // goes into the last row. Another order would scale or rotate the translation as well.
    sMatrix local = MultiplyMatrices(BuildScalingMatrix(s.x, s.y, s.z), BuildMatrixFromQuaternion(q));
    local.m[3][0] += p.x;
    local.m[3][1] += p.y;
    local.m[3][2] += p.z;
    it->second->local = local;
  }
}

// The parent's world must be final before its children use it, hence the walk from the top down. A
// node without a parent keeps the world matrix it already has, so its local matrix has no effect
// here.
void cModel::UpdateTransforms(SCENE::sNode* node) {
  if (!node) return;
  if (node->parent) node->world = MultiplyMatrices(node->local, node->parent->world);
  for (int i = 0; i < node->childCount; ++i) UpdateTransforms(node->children[i]);
}

// Builds offset * bone node's world * inverse of the mesh node's world. The last factor brings the
// result back into the mesh node's space, because FillTransformedVertices multiplies by that
// node's world afterwards. It needs current world matrices, so UpdateTransforms comes first.
void cModel::UpdateSkin(SCENE::sNode* node, SCENE::sMesh* mesh) {
  if (!node || !mesh || !mesh->bones || mesh->boneCount <= 0) return;
  sMatrix inverse;
  // A mesh node without an inverse leaves its bones in model space.
  const bool invertible = InvertMatrix(node->world, &inverse) != nullptr;
  for (int b = 0; b < mesh->boneCount; ++b) {
    SCENE::sBone* bone = mesh->bones[b];
    if (!bone) continue;
    sMatrix skin = bone->offsetMatrix;
    // A bone without a name or a matching node falls back to its offset matrix alone.
    if (bone->name) {
      const auto it = boneMap.find(bone->name);
      if (it != boneMap.end() && it->second) skin = MultiplyMatrices(skin, it->second->world);
    }
    if (invertible) skin = MultiplyMatrices(skin, inverse);
    bone->skinMatrix = skin;
  }
}

void cModel::ToD3DMaterial(const SCENE::sMaterial& material, sRenderSettings* settings) {
  D3DMATERIAL9& out = settings->material;
  out.Diffuse = {material.diffuse[0], material.diffuse[1], material.diffuse[2], material.diffuse[3]};
  out.Ambient = {material.ambient[0], material.ambient[1], material.ambient[2], material.ambient[3]};
  out.Specular = {material.specular[0], material.specular[1], material.specular[2], material.specular[3]};
  out.Emissive = {material.emissive[0], material.emissive[1], material.emissive[2], material.emissive[3]};
  // A power that is not a number would leave the lighting undefined.
  float power = std::isnan(material.power) ? 0.0f : material.power;
  // Limits the power to 0 to 128: 200 becomes 128 and -5 becomes 0.
  out.Power = power < 0.0f ? 0.0f : (power > 128.0f ? 128.0f : power);
}

// Walks each bone's weight list once, in step with the vertices, instead of searching it per
// vertex. This relies on the weights being sorted by rising vertexIndex with no vertex repeated
// within a bone. For weights on vertices 2 and 5 the cursor waits at 0 until v is 2, then at 1
// until v is 5. An entry out of order would hold its cursor, and the rest of that bone's weights
// would be ignored.
bool cModel::BlendBones(const SCENE::sMesh* mesh, SCENE::sVertex* out, bool exactDivide) {
  const int boneCount = mesh->boneCount;
  std::unique_ptr<int[]> cursors(new (std::nothrow) int[size_t(boneCount)]());
  if (!cursors) return false;
  for (int v = 0; v < mesh->vertexCount; ++v) {
    const SCENE::sVertex& in = mesh->vertices[v];
    const sVector3 position{in.x, in.y, in.z};
    // The fourth component 0 keeps the translation of the skin matrix out of the normal.
    const sVector4 normal{in.nx, in.ny, in.nz, 0.0f};
    sVector3 p{0, 0, 0}, n{0, 0, 0};
    float w = 0.0f;
    bool reached = false;
    for (int b = 0; b < boneCount; ++b) {
      const SCENE::sBone* bone = mesh->bones[b];
      if (!bone || !bone->weights || cursors[b] >= bone->weightCount) continue;
      const SCENE::sWeight& weight = bone->weights[cursors[b]];
      if (weight.vertexIndex != v) continue;
      Accumulate(&p, TransformCoord(position, bone->skinMatrix), weight.weight);
      const sVector4 turned = TransformVec4(normal, bone->skinMatrix);
      Accumulate(&n, {turned.x, turned.y, turned.z}, weight.weight);
      w += weight.weight;
      ++cursors[b];
      reached = true;
    }
    // A vertex that no bone reaches is copied unchanged; the empty sums would otherwise move it to
    // the origin.
    if (!reached) {
      out[v] = in;
      continue;
    }
    // Weights that do not add up to 1 are evened out: with a sum of 0.8, an x of 8 becomes 10. A
    // sum of 0 is left alone to avoid dividing by it.
    if (w != 1.0f && w != 0.0f) {
      if (exactDivide) {
        DivideVector3(&p, w);
        DivideVector3(&n, w);
      } else {
        const float inverse = 1.0f / w;
        p = {p.x * inverse, p.y * inverse, p.z * inverse};
        n = {n.x * inverse, n.y * inverse, n.z * inverse};
      }
    }
    // Only this mode returns unit normals; with exactDivide they keep the length that the blend
    // gave them.
    if (!exactDivide) NormalizeVec3InPlace(n);
    out[v] = {p.x, p.y, p.z, n.x, n.y, n.z, in.u, in.v};
  }
  return true;
}

// Creates and locks the vertex buffer, lets fill write exactly vertexCount vertices into it, then
// draws triangleCount triangles. Any failing step returns false before the draw.
template <typename Fill>
bool cModel::DrawThroughBuffer(SCENE::sMesh* mesh, Fill fill) {
  // Checked by division, so the byte count below cannot overflow a UINT.
  if (mesh->vertexCount <= 0 || size_t(mesh->vertexCount) > UINT_MAX / sizeof(SCENE::sVertex)) return false;
  const UINT bytes = UINT(mesh->vertexCount) * UINT(sizeof(SCENE::sVertex));
  if (!renderer.CreateVertexBuffer(bytes, kDynamicWriteOnly, SCENE::kVertexFvf)) return false;
  void* data = nullptr;
  if (!renderer.LockVertexBuffer(&data) || !data) return false;
  const bool filled = fill(static_cast<SCENE::sVertex*>(data));
  // Unlocks before looking at the result, so a failed fill does not leave the buffer locked.
  renderer.UnlockVertexBuffer();
  if (!filled) return false;
  IDirect3DDevice9* device = renderer.graphics ? renderer.graphics->device : nullptr;
  if (!device) return false;
  device->SetStreamSource(0, renderer.vertexBuffer, 0, sizeof(SCENE::sVertex));
  device->SetFVF(renderer.vertexFormat);
  return renderer.DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(mesh->triangleCount));
}

// Applies the skin matrices only; the node's world matrix plays no part on this path.
bool cModel::FillSkinnedVertices(SCENE::sMesh* mesh) {
  return DrawThroughBuffer(mesh, [&](SCENE::sVertex* out) { return BlendBones(mesh, out, true); });
}

// Skins the vertices if the mesh has bones, then moves them by world on the processor, so the
// buffer holds placed vertices.
bool cModel::FillTransformedVertices(SCENE::sMesh* mesh, const sMatrix& world) {
  return DrawThroughBuffer(mesh, [&](SCENE::sVertex* out) {
    const bool boned = mesh->bones && mesh->boneCount > 0;
    if (boned && !BlendBones(mesh, out, false)) return false;
    const SCENE::sVertex* source = boned ? out : mesh->vertices;
    // The comparison is bit for bit, so an almost exact identity just takes the longer loop.
    // Skinned vertices are already in out and need no copy.
    if (IsIdentityMatrix(&world)) {
      if (!boned) std::copy(source, source + mesh->vertexCount, out);
      return true;
    }
    for (int v = 0; v < mesh->vertexCount; ++v) {
      // Taken by value because source and out are the same array for a mesh with bones.
      const SCENE::sVertex in = source[v];
      const sVector3 p = TransformCoord({in.x, in.y, in.z}, world);
      const sVector4 turned = TransformVec4({in.nx, in.ny, in.nz, 0.0f}, world);
      sVector3 n{turned.x, turned.y, turned.z};
      // A scale in the world matrix changes the length of the normal, so it is brought back to 1.
      NormalizeVec3InPlace(n);
      out[v] = {p.x, p.y, p.z, n.x, n.y, n.z, in.u, in.v};
    }
    return true;
  });
}

bool cModel::DrawMesh(SCENE::sNode* node, SCENE::sMesh* mesh) {
  // A mesh that cannot be drawn counts as success, and the tree walks ignore the result, so one
  // bad mesh does not stop the others.
  if (!node || !mesh || mesh->triangleCount <= 0) return true;
  // The vertex array must hold every triangle drawn from it.
  if (!mesh->vertices || mesh->vertexCount / 3 < mesh->triangleCount) return true;
  if (materials && mesh->materialIndex >= 0 && mesh->materialIndex < materialCount) {
    sRenderSettings settings;
    // Gives the settings their defaults first, since ToD3DMaterial fills in only the material
    // part.
    InitRenderSettings(settings);
    ToD3DMaterial(materials[mesh->materialIndex], &settings);
    if (renderer.graphics) renderer.graphics->ApplyRenderSettings(&settings);
    if (renderContext && renderContext->textures)
      renderer.SetTexture(renderContext->textures->GetTexture(mesh->texture));
  } else {
    renderer.SetTexture(nullptr);
  }
  // An animated model is always placed by its node's world matrix, with or without bones. The
  // other two paths apply no node matrix, so those vertices must already be where they belong, as
  // cTerragen leaves them.
  if (animations) {
    FillTransformedVertices(mesh, node->world);
  } else if (mesh->bones && mesh->boneCount > 0) {
    FillSkinnedVertices(mesh);
  } else if (IDirect3DDevice9* device = renderer.graphics ? renderer.graphics->device : nullptr) {
    device->SetFVF(SCENE::kVertexFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(mesh->triangleCount), mesh->vertices, sizeof(SCENE::sVertex));
  }
  return true;
}

bool cModel::DrawNode(SCENE::sNode* node) {
  if (!node) return true;
  for (int i = 0; i < node->meshCount; ++i) DrawMesh(node, node->meshes[i]);
  for (int i = 0; i < node->childCount; ++i) DrawNode(node->children[i]);
  return true;
}

// The skin matrices are relative to the node that holds the mesh, so they are rebuilt just before
// each mesh is drawn.
bool cModel::DrawNodeSkinned(SCENE::sNode* node) {
  if (!node) return true;
  for (int i = 0; i < node->meshCount; ++i) {
    SCENE::sMesh* mesh = node->meshes[i];
    if (!mesh) continue;
    UpdateSkin(node, mesh);
    DrawMesh(node, mesh);
  }
  for (int i = 0; i < node->childCount; ++i) DrawNodeSkinned(node->children[i]);
  return true;
}

// Draws with the world and skin matrices as they stand and advances no animation. The result says
// only whether the model is loaded, not whether the drawing worked.
bool cModel::Draw() {
  if (!loaded) return false;
  DrawNode(root);
  return true;
}

// The order matters: Animate sets local matrices, UpdateTransforms turns them into world matrices,
// and the skinning in DrawNodeSkinned reads those.
bool cModel::DrawAnimated(double seconds) {
  if (!loaded) return false;
  Animate(seconds);
  UpdateTransforms(root);
  DrawNodeSkinned(root);
  return true;
}
