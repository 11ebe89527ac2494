// The texture manager: handles from 2000, sharing by name, reference counts, the idle purge on a controllable
// clock, render targets across device loss, and failures that are not cached.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/tests/graphics_fixture.h"
#include "tools/wbmp_writer.h"

namespace {

// Exercises the texture manager through its handles, with small WBMP files as images. A load looks
// the name up first, and only a new name takes the next handle; GetTexture then turns a handle
// into a texture, or null once it is gone. References decide what Purge may delete, and the fake
// clock decides when, so the tests move time forward instead of waiting. The last test needs no
// device, since it checks only how handles are numbered.
std::vector<uint8_t> Wbmp() { return tools::BuildWbmp(2, 2, {1, 0, 0, 1}); }

}  // namespace

TEST_F(GraphicsTest, ManagerSharesByNameAndCountsReferences) {
  const std::string path = Write("a.wbmp", Wbmp());
  const int handle = manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false);
  EXPECT_EQ(handle, kFirstTextureHandle);
  // The name alone decides a match: another format and flag still return the first texture, with
  // one more reference.
  EXPECT_EQ(manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_UNKNOWN, true), handle);
  cTexture* texture = manager_->GetTexture(handle);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->referenceCount, 2);
  EXPECT_EQ(texture->handle, handle);
  EXPECT_EQ(manager_->AddRef(handle), handle);
  EXPECT_EQ(texture->referenceCount, 3);
  manager_->Release(handle);
  manager_->Release(handle);
  manager_->Release(handle);
  EXPECT_EQ(texture->referenceCount, 0);
  // The count may fall below zero without deleting the texture. FindByName adds a reference of its
  // own, which brings -1 back to 0.
  manager_->Release(handle);
  EXPECT_EQ(texture->referenceCount, -1);
  EXPECT_EQ(manager_->FindByName(path.c_str()), handle);  // taken back into use
  EXPECT_EQ(texture->referenceCount, 0);

  EXPECT_EQ(manager_->GetTexture(0), nullptr);
  EXPECT_EQ(manager_->GetTexture(1999), nullptr);
  EXPECT_EQ(manager_->AddRef(0), 0);
  manager_->Release(4711);
  EXPECT_EQ(manager_->LoadTexture(graphics_, nullptr, D3DFMT_A8R8G8B8, false), 0);
  EXPECT_EQ(manager_->LoadTexture(graphics_, "", D3DFMT_A8R8G8B8, false), 0);

  const int other = manager_->LoadTexture(graphics_, Write("b.wbmp", Wbmp()).c_str(), D3DFMT_A8R8G8B8, false);
  EXPECT_EQ(other, kFirstTextureHandle + 1);
  // Deleting ignores the reference count and must drop the name too, or FindByName would return a
  // handle that no longer resolves.
  manager_->DeleteTexture(handle);
  EXPECT_EQ(manager_->GetTexture(handle), nullptr);
  EXPECT_EQ(manager_->FindByName(path.c_str()), 0);
  // Handles are not reused.
  EXPECT_EQ(manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false), kFirstTextureHandle + 2);
}

TEST_F(GraphicsTest, AFailedLoadTakesAHandleButIsNotRemembered) {
  const std::string path = PathOf("late.wbmp");
  // A file left by an earlier run would make the first load succeed.
  std::remove(path.c_str());
  EXPECT_EQ(manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false), 0);
  EXPECT_TRUE(manager_->nameMap.empty());
  Write("late.wbmp", Wbmp());
  // The failed load used up 2000, so this one gets 2001. It succeeds because the failure left no
  // name behind to be found.
  EXPECT_EQ(manager_->LoadTexture(graphics_, path.c_str(), D3DFMT_A8R8G8B8, false), kFirstTextureHandle + 1);
}

TEST_F(GraphicsTest, PurgeDeletesOnlyUnheldTexturesIdlePastTheLimit) {
  const std::string idle = Write("idle.wbmp", Wbmp());
  const std::string recent = Write("recent.wbmp", Wbmp());
  const std::string held = Write("held.wbmp", Wbmp());
  const int idleHandle = manager_->LoadTexture(graphics_, idle.c_str(), D3DFMT_A8R8G8B8, false);
  const int heldHandle = manager_->LoadTexture(graphics_, held.c_str(), D3DFMT_A8R8G8B8, false);
  manager_->Release(idleHandle);
  // The two advances set the ages apart: idle reaches 3000 + 2001 = 5001 ms, recent only 2001 ms.
  // The held texture is as old as idle but keeps its reference.
  PlatformAdvanceFakeTime(3000);
  const int recentHandle = manager_->LoadTexture(graphics_, recent.c_str(), D3DFMT_A8R8G8B8, false);
  manager_->Release(recentHandle);
  PlatformAdvanceFakeTime(2001);  // idle: 5001 ms unused; recent: 2001 ms

  manager_->purgeInterval = 10000;
  // Only 5000 of the 10000 ms have passed, so Purge returns without deleting even the idle
  // texture.
  manager_->lastPurgeTime = timeGetTime() - 5000;
  manager_->Purge();  // the interval has not passed
  EXPECT_EQ(manager_->handleMap.size(), 3u);

  manager_->purgeInterval = 0;
  manager_->Purge();
  EXPECT_EQ(manager_->handleMap.count(idleHandle), 0u);
  EXPECT_EQ(manager_->FindByName(idle.c_str()), 0);
  // Getting the old handle back proves the texture survived, but the load also takes a reference,
  // which has to be released before the next purge can delete it.
  EXPECT_EQ(manager_->LoadTexture(graphics_, recent.c_str(), D3DFMT_A8R8G8B8, false), recentHandle);
  EXPECT_NE(manager_->GetTexture(heldHandle), nullptr);
  EXPECT_EQ(manager_->lastPurgeTime, timeGetTime());

  // The end of every frame purges when the interval has passed.
  manager_->Release(recentHandle);
  // The interval is still 0, so EndFrame purges at once, and 6000 ms is past the idle limit.
  PlatformAdvanceFakeTime(6000);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  graphics_->EndFrame();
  EXPECT_EQ(manager_->GetTexture(recentHandle), nullptr);
  EXPECT_NE(manager_->GetTexture(heldHandle), nullptr);
}

TEST_F(GraphicsTest, RenderTargetsResolveToNullAfterLossUntilRequestedAgain) {
  D3D9TestSetStrictReset(true);
  const int file = manager_->LoadTexture(graphics_, Write("f.wbmp", Wbmp()).c_str(), D3DFMT_A8R8G8B8, false);
  const int target = manager_->CreateRenderTarget("OffScreenImage", 64, 32);
  ASSERT_NE(target, 0);
  EXPECT_EQ(manager_->CreateRenderTarget("OffScreenImage", 8, 8), target);  // found by name, size not compared
  EXPECT_EQ(manager_->GetTexture(target)->referenceCount, 2);
  EXPECT_EQ(manager_->CreateRenderTarget("", 8, 8), 0);
  ASSERT_TRUE(graphics_->BeginFrame(0));
  // Using the target in a frame first checks that a texture that was bound does not block the
  // reset.
  ASSERT_TRUE(graphics_->SetRenderTarget(manager_->GetTexture(target)));
  graphics_->EndFrame();
  ASSERT_TRUE(LoseAndRecover());  // the reset succeeds only with every default-pool texture gone
  EXPECT_EQ(manager_->GetTexture(target), nullptr);
  EXPECT_NE(manager_->GetTexture(file), nullptr);
  // The loss removed the name along with the texture, so this call creates a new target under a
  // new handle instead of finding the old one.
  const int again = manager_->CreateRenderTarget("OffScreenImage", 64, 32);
  EXPECT_NE(again, 0);
  EXPECT_NE(again, target);
}

TEST(TextureManagerHandles, WrapBackToTheFirstHandleAndSkipTakenOnes) {
  cTextureManager manager;
  EXPECT_EQ(manager.NewHandle(), 2000);
  EXPECT_EQ(manager.NewHandle(), 2001);
  cTexture* taken = new cTexture;
  manager.handleMap[2000] = taken;
  // After INT32_MAX the counter returns to 2000, which the map holds, so 2001 comes next. That
  // number was handed out above but never entered in the map, and only the map makes a handle
  // taken.
  manager.nextHandle = INT32_MAX;
  EXPECT_EQ(manager.NewHandle(), INT32_MAX);
  EXPECT_EQ(manager.NewHandle(), 2001);
  manager.Clear();
  EXPECT_TRUE(manager.handleMap.empty());
}
