// The buffer renderer: default-pool buffers released on loss and made again, empty, with the same parameters.
#include <gtest/gtest.h>

#include "engine/renderer.h"
#include "engine/tests/graphics_fixture.h"
#include "engine/scene_vertex.h"

// Takes one renderer through creating, locking, losing and releasing its buffers, then through
// drawing and destruction. It needs its graphics object before any creation, and Register so that
// it takes part in loss and recovery. The first test compares the device's count of default-pool
// resources and its call log with the renderer's own fields; the second checks that destruction
// leaves neither notification list pointing at it.
TEST_F(GraphicsTest, RendererBuffersComeBackEmptyAfterAReset) {
  D3D9TestSetStrictReset(true);
  // Counted before the renderer makes anything, so resources of the fixture drop out of the sums.
  // After three creations the count is up by 2, which shows that the 96-byte buffer was released
  // when the 128-byte one replaced it.
  const UINT others = D3D9TestDefaultPoolCount(graphics_->device);
  cRenderer renderer;
  EXPECT_FALSE(renderer.CreateVertexBuffer(64, 0, SCENE::kVertexFvf));  // no graphics object yet
  renderer.graphics = graphics_;
  EXPECT_TRUE(renderer.Register());
  ASSERT_TRUE(renderer.CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, SCENE::kVertexFvf));
  ASSERT_TRUE(renderer.CreateVertexBuffer(128, D3DUSAGE_WRITEONLY, SCENE::kVertexFvf));  // replaces the first
  ASSERT_TRUE(renderer.CreateIndexBuffer(48));
  EXPECT_EQ(D3D9TestDefaultPoolCount(graphics_->device), others + 2);
  void* data = nullptr;
  ASSERT_TRUE(renderer.LockVertexBuffer(&data));
  static_cast<uint8_t*>(data)[0] = 0xAB;
  EXPECT_TRUE(renderer.UnlockVertexBuffer());

  // Logging starts after the creations above, so the counts below see only what the recovery made.
  D3D9TestEnableCallLog(true);
  ASSERT_TRUE(LoseAndRecover());
  // Made again with the parameters of the last creation.
  EXPECT_EQ(CountCalls("CreateVertexBuffer(128,8,274,0)"), 1);
  // 520 is D3DUSAGE_DYNAMIC (512) plus D3DUSAGE_WRITEONLY (8), 102 is D3DFMT_INDEX32 and the last
  // 0 is the default pool; the caller gave only the length.
  EXPECT_EQ(CountCalls("CreateIndexBuffer(48,520,102,0)"), 1);
  D3D9TestEnableCallLog(false);
  ASSERT_NE(renderer.vertexBuffer, nullptr);
  ASSERT_NE(renderer.indexBuffer, nullptr);
  EXPECT_EQ(renderer.vertexBufferLength, 128u);
  EXPECT_EQ(renderer.vertexBufferUsage, DWORD(D3DUSAGE_WRITEONLY));
  EXPECT_EQ(renderer.vertexFormat, SCENE::kVertexFvf);
  EXPECT_EQ(renderer.indexBufferLength, 48u);
  EXPECT_EQ(renderer.indexBufferUsage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
  EXPECT_EQ(renderer.indexFormat, D3DFMT_INDEX32);
  EXPECT_EQ(D3D9TestDefaultPoolCount(graphics_->device), others + 2);
  ASSERT_TRUE(renderer.LockVertexBuffer(&data));
  EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0);  // empty: the owner writes it again
  EXPECT_TRUE(renderer.UnlockVertexBuffer());

  // Released before a loss, nothing is made again.
  renderer.ReleaseBuffers();
  ASSERT_TRUE(LoseAndRecover());
  EXPECT_EQ(renderer.vertexBuffer, nullptr);
  EXPECT_EQ(renderer.indexBuffer, nullptr);
  EXPECT_EQ(D3D9TestDefaultPoolCount(graphics_->device), others);
  EXPECT_FALSE(renderer.LockVertexBuffer(&data));
}

TEST_F(GraphicsTest, RendererDrawsAndLeavesTheListsWhenDestroyed) {
  {
    // The inner scope destroys the renderer while graphics_ is still alive, so its lists can be
    // checked afterwards.
    cRenderer renderer;
    renderer.graphics = graphics_;
    renderer.Register();
    const SCENE::sVertex vertices[3] = {};
    const DWORD indices[3] = {0, 1, 2};
    ASSERT_TRUE(graphics_->BeginFrame(0));
    EXPECT_TRUE(renderer.SetTexture(nullptr));
    graphics_->device->SetFVF(SCENE::kVertexFvf);
    EXPECT_TRUE(renderer.DrawIndexedUserPrimitives(vertices, 3, 1, indices, D3DFMT_INDEX32));
    graphics_->EndFrame();
    // 0xFFFF is the highest index that fits in 16 bits, so support starts one above it.
    graphics_->caps.MaxVertexIndex = 0xFFFF;
    EXPECT_FALSE(renderer.Supports32BitIndices());
    graphics_->caps.MaxVertexIndex = 0x10000;
    EXPECT_TRUE(renderer.Supports32BitIndices());
  }
  EXPECT_EQ(graphics_->lostList, nullptr);
  EXPECT_EQ(graphics_->resetList, nullptr);
  cRenderer alone;
  EXPECT_FALSE(alone.Supports32BitIndices());
  EXPECT_FALSE(alone.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
}
