// The model base: fields, clearing, the load entry with the channel and bone look-ups, bounds and textures.
#include "models/scene/model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/scene/model_helpers.h"
#include "models/scene/texture_search.h"

cModel::cModel() { InitFields(); }

cModel::~cModel() { ClearModel(); }

void cModel::InitFields() {
  // An inverted box: any finite first position is below this minimum and above the maximum, so
  // AddToBounds moves both corners onto it.
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  file = nullptr;
  path = nullptr;
  vertexTotal = 0;
  triangleTotal = 0;
  root = nullptr;
  positionKeyIndex = rotationKeyIndex = scaleKeyIndex = 0;
  // -1 marks that no animation has been mapped yet; MapAnimationTargets returns early once this is
  // 0, so the reset is what lets a reloaded model map its channels again.
  currentAnimation = -1;
  animationCount = 0;
  animations = nullptr;
  length = 0.0;
  materialCount = 0;
  materials = nullptr;
  loaded = false;
}

bool cModel::HasAnimation() { return animations && animationCount > 0; }

void cModel::Clear() { ClearModel(); }

// The handles stay in the meshes after they are released, so this is for a tree about to be
// deleted; a second pass would release them twice.
void cModel::ReleaseTextures(SCENE::sNode* node) {
  if (!node || !renderContext || !renderContext->textures) return;
  for (int i = 0; i < node->meshCount; ++i) {
    if (node->meshes[i]) renderContext->textures->Release(node->meshes[i]->texture);
  }
  for (int i = 0; i < node->childCount; ++i) ReleaseTextures(node->children[i]);
}

// The order matters: the texture handles live in the meshes, so they go before the tree, and
// InitFields comes last because it nulls the pointers and counts used above. After it a second
// call finds nothing to free. The render context stays bound.
void cModel::ClearModel() {
  if (renderContext) ReleaseTextures(root);
  for (int i = 0; i < animationCount; ++i) {
    if (!animations || !animations[i]) continue;
    SCENE::DestroyAnimation(animations[i]);
    delete animations[i];
  }
  delete[] animations;
  SCENE::DeleteNode(root);
  delete[] materials;
  delete[] path;
  if (file) std::fclose(file);
  channelMap.clear();
  boneMap.clear();
  renderer.ReleaseBuffers();
  InitFields();
}

void cModel::AddToBounds(const sVector3& position) {
  MinVector3(&boundsMin, &position, &boundsMin);
  MaxVector3(&boundsMax, &position, &boundsMax);
}

void cModel::MapAnimationTargets() {
  if (!animations || animationCount <= 0 || currentAnimation == 0) return;
  channelMap.clear();
  currentAnimation = 0;
  const SCENE::sAnimation* animation = animations[0];
  if (!animation) return;
  for (int i = 0; i < animation->channelCount; ++i) {
    const SCENE::sAnimChannel* channel = animation->channels[i];
    if (!channel || !channel->name) continue;
    // A channel built for a particular node keeps it, so copies that share a name each move.
    SCENE::sNode* node = channel->node ? channel->node : SCENE::FindNode(root, channel->name);
    // A channel whose name matches no node gets no entry.
    if (node) channelMap[channel->name] = node;
  }
}

void SortWeights(SCENE::sWeight* weights, int first, int last) {
  if (!weights || first >= last) return;
  // last is inclusive while std::sort wants one past the end: five weights arrive as 0 and 4 and
  // sort the range up to weights + 5.
  std::sort(weights + first, weights + last + 1,
            [](const SCENE::sWeight& a, const SCENE::sWeight& b) { return a.vertexIndex < b.vertexIndex; });
}

namespace {

// Every bone of every mesh of the subtree: the node's meshes first, then its children, depth first.
template <typename Visit>
void ForEachBone(SCENE::sNode* node, Visit visit) {
  if (!node) return;
  for (int i = 0; i < node->meshCount; ++i) {
    SCENE::sMesh* mesh = node->meshes[i];
    if (!mesh || !mesh->bones) continue;
    for (int b = 0; b < mesh->boneCount; ++b) {
      if (mesh->bones[b]) visit(mesh->bones[b]);
    }
  }
  for (int i = 0; i < node->childCount; ++i) ForEachBone(node->children[i], visit);
}

}  // namespace

void cModel::SortBoneWeights(SCENE::sNode* node) {
  ForEachBone(node, [](SCENE::sBone* bone) {
    // An empty list passes last = -1, which SortWeights turns away.
    if (bone->weights) SortWeights(bone->weights, 0, bone->weightCount - 1);
  });
}

void cModel::MapBones(SCENE::sNode* node) {
  ForEachBone(node, [this](SCENE::sBone* bone) {
    if (!bone->name) return;
    // The search starts at the root rather than at the node passed in, because a bone may name a
    // node outside that subtree.
    if (SCENE::sNode* target = SCENE::FindNode(root, bone->name)) boneMap[bone->name] = target;
  });
}

void cModel::FindTexture(cModel* model, int* handle, const char* name) {
  if (!model || !handle || !model->renderContext || !name) return;
  cTextureManager* textures = model->renderContext->textures;
  if (!textures) return;
  // The old handle is given back before it is overwritten, so calling this again for the same mesh
  // does not leave a texture held.
  if (*handle) textures->Release(*handle);
  *handle = SearchTextureFile(textures, model->renderContext->graphics, model->path, name);
}

bool LoadSceneModel(const char* path) {
  cModel* model = g_sceneModel;
  if (!g_renderContext || !model) return false;
  // Clearing comes first because it frees the old path, which SetName then fills for Load to read.
  model->ClearModel();
  model->renderContext = g_renderContext;
  if (!path || !SCENE::SetName(&model->path, path)) return false;
  model->renderer.graphics = g_renderContext->graphics;
  model->renderer.Register();
  model->loaded = model->Load();
  if (model->loaded) {
    model->MapAnimationTargets();
    model->SortBoneWeights(model->root);
    model->MapBones(model->root);
  } else {
    // The virtual Clear also frees what a derived loader gathered before it failed. It resets
    // loaded as well, so the return below still gives false.
    model->Clear();
  }
  return model->loaded;
}

bool GetSceneModelCenterRadius(sVector3* centre, float* radius) {
  const cModel* model = g_sceneModel;
  if (!model || !model->loaded) return false;
  BoxCenterRadius(model->boundsMin, model->boundsMax, centre, radius);
  return true;
}
