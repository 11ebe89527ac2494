// Scene models loaded from files the tests write, on the engine's graphics test window and device, and the
// vertices a model's last draw left in its dynamic buffer.
#pragma once

#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/tests/graphics_fixture.h"
#include "models/scene/model.h"

// The vertices of the renderer's dynamic buffer, as the last skinned or animated draw wrote them.
std::vector<SCENE::sVertex> BufferVertices(const cRenderer& renderer);

template <typename Loader>
class DeviceModelTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    context_ = {graphics_, manager_};
    g_sceneModel = &model_;
    g_renderContext = &context_;
  }
  void TearDown() override {
    model_.Clear();
    model_.renderer.graphics = nullptr;
    g_sceneModel = nullptr;
    g_renderContext = nullptr;
    GraphicsTest::TearDown();
  }
  bool LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    return LoadSceneModel(Write(name, bytes).c_str());
  }
  // Mesh index of the first node of that name, or null.
  SCENE::sMesh* MeshOf(const char* node, int index = 0) {
    SCENE::sNode* n = SCENE::FindNode(model_.root, node);
    return n && index < n->meshCount ? n->meshes[index] : nullptr;
  }

  sRenderContext context_{};
  Loader model_;
};
