// Builders of scene records for the model tests.
#include "models/scene/tests/test_model.h"

#include <vector>

using namespace SCENE;

// Makes scene records with new and sets their fields once they are initialised, so a test can
// build just the scene it needs. A node or mesh comes back attached to nothing, while bones,
// animations and channels join the mesh, model or animation passed in and are also returned for
// further edits. Bones and animations are appended by copying the pointer array into one that is a
// slot longer.
sNode* TestNode(const char* name) {
  sNode* node = new sNode;
  CreateNode(node, name, nullptr);
  return node;
}

sMesh* TestMesh(int triangleCount) {
  sMesh* mesh = new sMesh;
  InitMesh(mesh);
  mesh->triangleCount = triangleCount;
  // Triangles share no vertices, so 2 triangles get 6 zeroed ones.
  mesh->vertexCount = 3 * triangleCount;
  mesh->vertices = new sVertex[size_t(mesh->vertexCount)]{};
  return mesh;
}

sBone* AddTestBone(sMesh* mesh, const char* name, std::initializer_list<sWeight> weights) {
  sBone* bone = new sBone;
  InitBone(bone);
  SetName(bone, name);
  bone->weightCount = int(weights.size());
  // A bone without weights still gets a one-element array, so the pointer is not null while
  // weightCount stays 0.
  bone->weights = new sWeight[weights.size() ? weights.size() : 1];
  std::copy(weights.begin(), weights.end(), bone->weights);
  sBone** grown = new sBone*[size_t(mesh->boneCount) + 1];
  std::copy(mesh->bones, mesh->bones + mesh->boneCount, grown);
  // The old count is the index of the new slot: with 2 bones the record goes to index 2 and the
  // count becomes 3.
  grown[mesh->boneCount++] = bone;
  delete[] mesh->bones;
  mesh->bones = grown;
  return bone;
}

sAnimation* TestAnimation(cModel* model, double duration) {
  sAnimation* animation = new sAnimation;
  InitAnimation(animation);
  animation->duration = duration;
  sAnimation** grown = new sAnimation*[size_t(model->animationCount) + 1];
  std::copy(model->animations, model->animations + model->animationCount, grown);
  grown[model->animationCount++] = animation;
  delete[] model->animations;
  model->animations = grown;
  // The latest duration replaces the length even when it is shorter: 5 and then 2 leaves 2.
  model->length = duration;
  return animation;
}

sAnimChannel* AddTestChannel(sAnimation* animation, const char* name, sNode* node) {
  sAnimChannel* channel = new sAnimChannel{};
  SetName(channel, name);
  channel->node = node;
  std::vector<sAnimChannel*> channels(animation->channels, animation->channels + animation->channelCount);
  channels.push_back(channel);
  // SetChannels takes the records over, so hand it copies of the pointers and let it free the old array only.
  sAnimChannel** array = animation->channels;
  animation->channels = nullptr;
  animation->channelCount = 0;
  delete[] array;
  SetChannels(animation, channels.data(), int(channels.size()));
  return channel;
}
