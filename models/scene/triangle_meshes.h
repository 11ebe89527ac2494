// Unindexed triangle lists split into meshes of at most 10,000 triangles, as the STL and PLY loaders keep
// them, and a writer that hands out the next triangle's three vertices in order.
#pragma once

#include <cstddef>

#include "models/scene/scene.h"

constexpr size_t kMaxMeshTriangles = 10000;

// Replaces the node's meshes by ceil(triangles / 10,000) meshes (one empty mesh for none), material index 0,
// each with its vertex array allocated but not filled. False when memory runs out; the meshes made so far
// then stay on the node for the model's clear to free.
bool MakeTriangleMeshes(SCENE::sNode* node, size_t triangles);

class cTriangleWriter {
 public:
  explicit cTriangleWriter(SCENE::sNode* node) : node_(node) {}
  // The three vertices of the next triangle, or null once every mesh is full.
  SCENE::sVertex* Next() {
    while (mesh_ < node_->meshCount && used_ >= node_->meshes[mesh_]->triangleCount) {
      ++mesh_;
      used_ = 0;
    }
    if (mesh_ >= node_->meshCount) return nullptr;
    return node_->meshes[mesh_]->vertices + 3 * size_t(used_++);
  }

 private:
  SCENE::sNode* node_;
  int mesh_ = 0;
  int used_ = 0;
};
