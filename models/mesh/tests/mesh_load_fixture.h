// Loads generated files into a mesh model through LoadZelmoraModel on a graphics object without a device (no
// window needed), and a test loader whose Load a test supplies.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/mesh/zelmora.h"
#include "tools/fixture_file.h"

// A loader whose Load runs the given function; the base's Clear follows a false result.
class cTestZelmora : public cZelmora {
 public:
  bool Load() override {
    if (!CanLoad()) return false;
    const bool ok = load ? load(this) : true;
    if (!ok) Clear();
    return ok;
  }
  std::function<bool(cTestZelmora*)> load;
};

// A mesh of vertexCount vertices and one group of triangleCount 16-bit triangles (indices 0, 1, 2, ...
// modulo the vertex count), appended to the model's meshes.
sModelMesh* AddTestMesh(cZelmora* model, uint32_t vertexCount, uint32_t triangleCount, int material);

class MeshLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_graphics = &graphics_;
    g_textureManager = &textures_;
  }
  void TearDown() override {
    g_frameModel = nullptr;
    model_.reset();
    g_graphics = nullptr;
    g_textureManager = nullptr;
  }
  // Writes bytes under name and loads them into a new model of type Loader, kept in model_.
  template <typename Loader>
  bool Load(const std::string& name, const std::vector<uint8_t>& bytes) {
    model_ = std::make_unique<Loader>();
    g_frameModel = model_.get();
    return LoadZelmoraModel(dir_.Write(name, bytes).c_str());
  }
  template <typename Loader>
  Loader* Model() const {
    return dynamic_cast<Loader*>(model_.get());
  }
  // The model is as after a failed load: nothing held, nothing counted.
  void ExpectEmpty() const;

  cGraphics graphics_;
  cTextureManager textures_;
  std::unique_ptr<cZelmora> model_;
  tools::FixtureDir dir_;
};
