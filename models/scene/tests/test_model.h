// A scene model whose load a test supplies, and builders of nodes, meshes, bones and animations.
#pragma once

#include <functional>
#include <initializer_list>

#include "models/scene/model.h"

class cTestModel : public cModel {
 public:
  bool Load() override {
    ++loads;
    return load ? load(this) : false;
  }
  std::function<bool(cTestModel*)> load;
  int loads = 0;
};

using Node = SCENE::sNode;

SCENE::sNode* TestNode(const char* name);
// A mesh of triangleCount triangles of zeroed vertices.
SCENE::sMesh* TestMesh(int triangleCount);
SCENE::sBone* AddTestBone(SCENE::sMesh* mesh, const char* name, std::initializer_list<SCENE::sWeight> weights);
// Appends an animation of the given duration to the model and sets its length.
SCENE::sAnimation* TestAnimation(cModel* model, double duration);
SCENE::sAnimChannel* AddTestChannel(SCENE::sAnimation* animation, const char* name, SCENE::sNode* node);
