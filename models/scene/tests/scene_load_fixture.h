// Loads generated files into a scene model through LoadSceneModel, with a render context but no device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/scene/model.h"
#include "tools/fixture_file.h"

class SceneLoadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_sceneModel = nullptr;
    g_renderContext = nullptr;
  }
  // Writes bytes under name and loads them into a new model of type Loader, kept in model_.
  template <typename Loader>
  bool Load(const std::string& name, const std::vector<uint8_t>& bytes) {
    model_ = std::make_unique<Loader>();
    g_sceneModel = model_.get();
    g_renderContext = &context_;
    return LoadSceneModel(dir_.Write(name, bytes).c_str());
  }
  template <typename Loader>
  bool Load(const std::string& name, const std::string& text) {
    return Load<Loader>(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // Every vertex of the root's meshes in order.
  std::vector<SCENE::sVertex> Vertices() const;
  std::vector<int> MeshTriangleCounts() const;
  // The model is as after a failed load: nothing held, nothing counted.
  void ExpectEmpty() const;

  sRenderContext context_{nullptr, nullptr};
  std::unique_ptr<cModel> model_;
  tools::FixtureDir dir_;
};
