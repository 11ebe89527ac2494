// Device loss and reset: injected loss drives TestCooperativeLevel and Reset; what survives a reset.
#include "platform/d3d9/tests/device_fixture.h"

namespace {

// Takes a device through loss and reset and checks the result code at each step.
// D3D9TestLoseDevice arms a loss, the next Present discovers it, TestCooperativeLevel tells when a
// reset may be tried, and Reset with a copy of params_ brings the device back. Each test closes
// the open scene before it presents or resets, and opens one again afterwards.
class ResetTest : public DeviceTest {
 protected:
  HRESULT Present() { return device_->Present(nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(ResetTest, InjectedLossDrivesTheCooperativeLevel) {
  device_->EndScene();
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // The argument 2 is the number of TestCooperativeLevel calls that still answer DEVICELOST after
  // the loss is found. From the third call on, the answer is DEVICENOTRESET until Reset succeeds.
  ASSERT_TRUE(D3D9TestLoseDevice(device_, 2));
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);  // lost only once Present finds it
  EXPECT_EQ(Present(), D3DERR_DEVICELOST);
  EXPECT_EQ(Present(), D3DERR_DEVICELOST);
  const HRESULT expected[] = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
  for (HRESULT e : expected) EXPECT_EQ(device_->TestCooperativeLevel(), e);
  // Reset takes a pointer it may write through, so it gets a copy and the fixture's parameters
  // stay as they were.
  D3DPRESENT_PARAMETERS pp = params_;
  ASSERT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(Present(), D3D_OK);
  device_->BeginScene();
}

TEST_F(ResetTest, StrictResetFailsWhileDefaultPoolResourcesLive) {
  D3D9TestSetStrictReset(true);
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0x208, 0x112, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DTexture9* managed = MakeTexture(2, 1, {0xff112233, 0xff445566});
  // The vertex buffer and the render target count; the managed texture does not, and so cannot
  // hold back a reset.
  EXPECT_EQ(D3D9TestDefaultPoolCount(device_), 2u);
  device_->EndScene();
  // Without a count there is no waiting phase: the first TestCooperativeLevel after the failed
  // Present already answers DEVICENOTRESET.
  D3D9TestLoseDevice(device_);
  EXPECT_EQ(Present(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  D3DPRESENT_PARAMETERS pp = params_;
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);
  // A refused reset leaves the device where it was, so the caller can release more resources and
  // try again.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  vb->Release();
  EXPECT_EQ(device_->Reset(&pp), D3DERR_INVALIDCALL);  // the render target still holds it back
  target->Release();
  EXPECT_EQ(D3D9TestDefaultPoolCount(device_), 0u);
  ASSERT_EQ(device_->Reset(&pp), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // The managed texture kept its pixels and still draws.
  D3DLOCKED_RECT lr;
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const uint32_t*>(lr.pBits)[1], 0xff445566u);
  managed->UnlockRect(0);
  device_->BeginScene();
  // The filters are set after the reset because a reset returns device state to its defaults.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetTexture(0, managed);
  DrawQuad(0, 0, 2, 1, 0xffffffff);
  // The lock above read the copy in memory; this pixel shows that the texture can also be drawn
  // after the reset.
  EXPECT_EQ(Pixel(1, 0), 0xff445566u);
  device_->SetTexture(0, nullptr);
  managed->Release();
}

TEST_F(ResetTest, ResetTakesTheNewBackBufferSizeAndDefaultState) {
  // Set to the opposite of its default, so that reading TRUE after the reset proves the state was
  // restored.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->EndScene();
  D3DPRESENT_PARAMETERS pp = params_;
  pp.BackBufferWidth = 40;
  pp.BackBufferHeight = 30;
  ASSERT_EQ(device_->Reset(&pp), D3D_OK);  // without the strict hook, a reset needs no loss first
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC d{};
  back->GetDesc(&d);
  EXPECT_EQ(d.Width, 40u);
  EXPECT_EQ(d.Height, 30u);
  back->Release();
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 40u);
  EXPECT_EQ(vp.Height, 30u);
  DWORD lighting = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(TRUE));
  device_->BeginScene();
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1, 0), D3D_OK);
  std::vector<uint32_t> pixels;
  UINT w = 0, h = 0;
  ASSERT_TRUE(D3D9TestReadBackBuffer(device_, &pixels, &w, &h));
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(pixels.size(), 40u * 30u);
  // The last of the 40 * 30 pixels has the clear colour, so the clear reached the far corner of
  // the resized buffer.
  EXPECT_EQ(pixels.back(), 0xff00ff00u);
  device_->EndScene();
  EXPECT_EQ(Present(), D3D_OK);  // a back buffer smaller than the window stretches over it
  device_->BeginScene();
}

}  // namespace
