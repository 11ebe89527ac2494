// B3D scene building: vertex normals, the unindexed meshes with their bones, materials and textures, and either
// the one animation in seconds or the node matrices baked into the vertices.
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "models/scene/model/b3d.h"
#include "models/scene/model_helpers.h"

namespace MODEL {

namespace {

// A triangle's three ids, when all of them index the file's vertex list.
bool TriangleInRange(const int32_t* ids, size_t vertexCount) {
  // The cast folds two tests into one: an id of -1 becomes 4294967295 and fails the upper limit.
  return uint32_t(ids[0]) < vertexCount && uint32_t(ids[1]) < vertexCount && uint32_t(ids[2]) < vertexCount;
}

template <typename Visit>
void ForEachNode(SCENE::sNode* node, Visit visit) {
  if (!node) return;
  visit(node);
  for (int i = 0; i < node->childCount; ++i) ForEachNode(node->children[i], visit);
}

}  // namespace

// Adds each face normal to its three shared vertices and then scales the sums to unit length,
// which smooths the shading across faces that share a vertex. It works on the loader's vertex
// list, so it must run before BuildNode copies the corners out.
void cModelB3D::ComputeNormals(SCENE::sNode* node) {
  ForEachNode(node, [this](SCENE::sNode* n) {
    for (int m = 0; m < n->meshCount; ++m) {
      const SCENE::sMesh* mesh = n->meshes[m];
      if (!mesh || !mesh->triangles) continue;
      for (int t = 0; t < mesh->triangleCount; ++t) {
        const int32_t* ids = mesh->triangles + 3 * t;
        if (!TriangleInRange(ids, vertices.size())) continue;
        sB3DVertex* corner[3] = {&vertices[size_t(ids[0])], &vertices[size_t(ids[1])], &vertices[size_t(ids[2])]};
        const sVector3 p0{corner[0]->position[0], corner[0]->position[1], corner[0]->position[2]};
        const sVector3 p1{corner[1]->position[0], corner[1]->position[1], corner[1]->position[2]};
        const sVector3 p2{corner[2]->position[0], corner[2]->position[1], corner[2]->position[2]};
        // Not normalised: larger faces weigh more.
        const sVector3 n3 = ComputeCrossProduct({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                                                {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
        for (sB3DVertex* v : corner) {
          // A normal that came from the file is not mixed with face normals.
          if (v->hasNormal) continue;
          v->normal[0] += n3.x;
          v->normal[1] += n3.y;
          v->normal[2] += n3.z;
        }
      }
    }
  });
  for (sB3DVertex& v : vertices) {
    sVector3 n{v.normal[0], v.normal[1], v.normal[2]};
    const float length = ComputeVec3Length(n);
    // A sum of zero, as for a vertex no triangle uses, has no direction and is left alone rather
    // than divided by zero.
    if (!(length > 0)) continue;
    v.normal[0] = n.x / length;
    v.normal[1] = n.y / length;
    v.normal[2] = n.z / length;
  }
}

// Replaces the indexed triangles by separate corners: corner k of triangle t becomes vertex 3t +
// k, so corner 1 of triangle 2 is vertex 7. A shared vertex is copied for each corner, and its
// bone weights are repeated under each new index. False means the vertex array could not be
// allocated, and Load then clears the model.
bool cModelB3D::BuildNode(SCENE::sNode* node) {
  for (int m = 0; m < node->meshCount; ++m) {
    SCENE::sMesh* mesh = node->meshes[m];
    if (!mesh || mesh->triangleCount <= 0 || !mesh->triangles) continue;
    const size_t count = size_t(mesh->triangleCount);
    mesh->vertices = new (std::nothrow) SCENE::sVertex[count * 3];
    if (!mesh->vertices) return false;
    mesh->vertexCount = int(count * 3);
    // The weight lists of the nodes that move this mesh, in the order they are first met.
    std::vector<SCENE::sNode*> boneOrder;
    std::map<SCENE::sNode*, std::vector<SCENE::sWeight>> weights;
    for (size_t t = 0; t < count; ++t) {
      const int32_t* ids = mesh->triangles + 3 * t;
      const bool inRange = TriangleInRange(ids, vertices.size());
      for (int k = 0; k < 3; ++k) {
        SCENE::sVertex& out = mesh->vertices[3 * t + size_t(k)];
        if (!inRange) {
          // A triangle with a bad id collapses to three zero vertices instead of being removed, so
          // 3t + k still holds for the triangles after it.
          out = SCENE::sVertex{};
          continue;
        }
        const sB3DVertex& in = vertices[size_t(ids[k])];
        out = {in.position[0], in.position[1], in.position[2], in.normal[0], in.normal[1], in.normal[2], in.u, in.v};
        for (int b = 0; b < in.boneCount; ++b) {
          SCENE::sNode* bone = in.boneNodes[b];
          auto found = weights.find(bone);
          if (found == weights.end()) {
            boneOrder.push_back(bone);
            found = weights.emplace(bone, std::vector<SCENE::sWeight>()).first;
          }
          found->second.push_back({int32_t(3 * t + size_t(k)), in.boneWeights[b]});
        }
      }
    }
    if (!boneOrder.empty()) {
      mesh->bones = new (std::nothrow) SCENE::sBone*[boneOrder.size()]();
      if (mesh->bones) {
        for (SCENE::sNode* boneNode : boneOrder) {
          const std::vector<SCENE::sWeight>& list = weights[boneNode];
          SCENE::sBone* bone = new (std::nothrow) SCENE::sBone;
          if (!bone) continue;
          SCENE::InitBone(bone);
          bone->weights = new (std::nothrow) SCENE::sWeight[list.size()];
          // The bone takes its node's name, by which MapBones later finds the node again.
          if (!bone->weights || !SCENE::SetName(bone, boneNode->name)) {
            SCENE::DestroyBone(bone);
            delete bone;
            continue;
          }
          std::copy(list.begin(), list.end(), bone->weights);
          bone->weightCount = int(list.size());
          // The inverse of the bone's rest matrix, so that multiplied by an unchanged world matrix
          // it gives the identity. A matrix with no inverse, such as one with a zero scale, falls
          // back to the identity.
          if (!InvertMatrix(boneNode->world, &bone->offsetMatrix)) bone->offsetMatrix = g_identityMatrix;
          // Counting only finished bones keeps the array free of gaps when one of them could not
          // be made.
          mesh->bones[mesh->boneCount++] = bone;
        }
      }
    }
    // The ids have done their work; without them a mesh is also passed over if BuildNode meets it
    // again.
    delete[] mesh->triangles;
    mesh->triangles = nullptr;
  }
  for (int c = 0; c < node->childCount; ++c) {
    if (!BuildNode(node->children[c])) return false;
  }
  return true;
}

// Either the model ends up owning the one animation, or its nodes' matrices are baked into the
// vertices. Failing to allocate materials or the animation list is not an error; only BuildNode
// can make this return false.
bool cModelB3D::BuildModel(SCENE::sNode* rootNode) {
  if (rootNode && !BuildNode(rootNode)) return false;

  if (!brushes.empty()) {
    materials = new (std::nothrow) SCENE::sMaterial[brushes.size()];
    if (materials) {
      // The materials keep the order of the brushes, so the brush id stored in a mesh is directly
      // its index here.
      for (size_t i = 0; i < brushes.size(); ++i) materials[i] = brushes[i]->material;
      materialCount = int(brushes.size());
    }
  }
  BindTextures(rootNode);

  for (auto it = channels.begin(); it != channels.end();) {
    SCENE::sAnimChannel* channel = *it;
    // A channel without keys moves nothing, and if kept it could make a still model count as
    // animated below.
    if (channel->positionKeyCount || channel->rotationKeyCount || channel->scaleKeyCount) {
      ++it;
      continue;
    }
    SCENE::DestroyAnimChannel(channel);
    delete channel;
    it = channels.erase(it);
  }

  // An animation is used only when the file has exactly one and some channel has keys; otherwise
  // the model is treated as still.
  if (animationList.size() == 1 && !channels.empty()) {
    SCENE::sAnimation** list = new (std::nothrow) SCENE::sAnimation*[1];
    if (!list) return true;  // no animation, and nothing baked
    SCENE::sAnimation* animation = animationList[0];
    if (!SCENE::SetChannels(animation, channels.data(), int(channels.size()))) {
      delete[] list;
      return true;
    }
    // An animation of no frames has no time scale: its keys all stand at its start.
    const double scale = frameCount > 0 ? length / double(frameCount) : 0.0;
    for (SCENE::sAnimChannel* channel : channels) {
      for (int k = 0; k < channel->positionKeyCount; ++k) channel->positionKeys[k].time *= scale;
      for (int k = 0; k < channel->rotationKeyCount; ++k) channel->rotationKeys[k].time *= scale;
      for (int k = 0; k < channel->scaleKeyCount; ++k) channel->scaleKeys[k].time *= scale;
    }
    list[0] = animation;
    animations = list;
    animationCount = 1;
    // The model now owns these objects. Emptying the lists deletes nothing, but it stops
    // ClearLoader from freeing them.
    animationList.clear();
    channels.clear();
    return true;
  }
  BakeStaticTransforms(rootNode);
  return true;
}

// Follows mesh to brush to texture name, and leaves the mesh untextured if either index is out of
// range. Each mesh asks for its own handle, which matches ReleaseTextures giving back one per
// mesh.
void cModelB3D::BindTextures(SCENE::sNode* node) {
  ForEachNode(node, [this](SCENE::sNode* n) {
    for (int m = 0; m < n->meshCount; ++m) {
      SCENE::sMesh* mesh = n->meshes[m];
      if (!mesh) continue;
      const int brush = mesh->materialIndex;
      if (brush < 0 || size_t(brush) >= brushes.size()) continue;
      const int texture = brushes[size_t(brush)]->textureId;
      if (texture < 0 || size_t(texture) >= textureNames.size()) continue;
      cModel::FindTexture(this, &mesh->texture, textureNames[size_t(texture)]);
    }
  });
}

// The plain draw applies no node matrix, so a still model needs its placement in the vertices
// themselves. The world matrices are left as they were, so a second run would move everything
// again.
void cModelB3D::BakeStaticTransforms(SCENE::sNode* node) {
  ForEachNode(node, [](SCENE::sNode* n) {
    if (IsIdentityMatrix(&n->world)) return;
    for (int m = 0; m < n->meshCount; ++m) {
      SCENE::sMesh* mesh = n->meshes[m];
      // Meshes with bones are left out, since their bones' matrices place them.
      if (!mesh || mesh->boneCount > 0 || !mesh->vertices) continue;
      for (int i = 0; i < mesh->vertexCount; ++i) {
        SCENE::sVertex& v = mesh->vertices[i];
        const sVector3 p = TransformCoord({v.x, v.y, v.z}, n->world);
        // The zero w keeps the translation out of a direction. Scaling still changes its length,
        // so it is made unit length again below.
        const sVector4 t = TransformVec4({v.nx, v.ny, v.nz, 0}, n->world);
        sVector3 normal{t.x, t.y, t.z};
        NormalizeVec3InPlace(normal);
        v = {p.x, p.y, p.z, normal.x, normal.y, normal.z, v.u, v.v};
      }
    }
  });
}

void cModelB3D::ComputeBounds(SCENE::sNode* node) {
  const bool animated = HasAnimation();
  ForEachNode(node, [this, animated](SCENE::sNode* n) {
    for (int m = 0; m < n->meshCount; ++m) {
      const SCENE::sMesh* mesh = n->meshes[m];
      if (!mesh || !mesh->vertices) continue;
      // Baked vertices already include the world matrix, and applying it again would count it
      // twice: a mesh moved 10 along x would be measured at 20.
      const bool throughNode = animated || mesh->boneCount > 0;
      for (int i = 0; i < mesh->vertexCount; ++i) {
        const SCENE::sVertex& v = mesh->vertices[i];
        const sVector3 p{v.x, v.y, v.z};
        AddToBounds(throughNode ? TransformCoord(p, n->world) : p);
      }
    }
  });
}

}  // namespace MODEL
