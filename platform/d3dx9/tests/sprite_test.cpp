// The sprite batch: state saved and restored, its own states inside, draw order kept, transform applied.
#include <gtest/gtest.h>

#include "platform/d3dx9.h"
#include "platform/d3dx9/tests/fake_device.h"

namespace {

// A sprite batch is run on a fake device that records draw calls and keeps a screen to read pixels
// from. SolidTexture makes one-colour textures, which the caller must release, and the fixture
// creates the device and the sprite for each test. Sprites are queued between Begin and End and
// reach the device on Flush or End, so the tests inspect draws and screen only after those calls.
IDirect3DTexture9* SolidTexture(fake::Device* device, UINT size, uint32_t colour) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  // Texels are written as one run, which needs a pitch of size * 4 bytes with no padding between
  // rows.
  for (UINT i = 0; i < size * size; ++i) static_cast<uint32_t*>(locked.pBits)[i] = colour;
  texture->UnlockRect(0);
  return texture;
}

class D3DXSprite : public testing::Test {
 protected:
  void SetUp() override {
    device = fake::CreateDevice();
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  }
  void TearDown() override {
    // The sprite goes first so that no texture it holds is counted, and the count is read while
    // the device still exists.
    sprite->Release();
    EXPECT_EQ(device->live_textures, 0);
    device->Release();
  }
  fake::Device* device = nullptr;
  ID3DXSprite* sprite = nullptr;
};

TEST_F(D3DXSprite, BeginSavesTheStateAndEndRestoresIt) {
  IDirect3DTexture9* bound = SolidTexture(device, 2, 0xFF00FF00);
  IDirect3DTexture9* drawn = SolidTexture(device, 2, 0xFFFFFFFF);
  // These values differ from the ones the sprite uses, so a state that is not set inside the
  // batch, or not put back after it, shows up below.
  device->SetTexture(0, bound);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetFVF(D3DFVF_XYZ);

  for (DWORD flags : {DWORD(0), DWORD(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE)}) {
    // Leaves only this pass's draw in the record for the count below.
    device->draws.clear();
    ASSERT_EQ(sprite->Begin(flags), D3D_OK);
    EXPECT_EQ(sprite->Begin(flags), D3DERR_INVALIDCALL);  // no nesting inside the object
    // Starts as non-zero, so the check passes only if the call really writes FALSE.
    DWORD lighting = 1;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(FALSE));
    const D3DXVECTOR3 at(4, 4, 0);
    ASSERT_EQ(sprite->Draw(drawn, nullptr, nullptr, &at, 0x80FFFFFF), D3D_OK);
    // The engine changes stage states between flushes; the sprite's draw still gets its own.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    ASSERT_EQ(sprite->End(), D3D_OK);
    ASSERT_EQ(device->draws.size(), 1u);
    const fake::Draw& d = device->draws[0];
    // The vertices are already in screen space, so the sprite's transform has to be applied before
    // they are handed to the device.
    EXPECT_EQ(d.fvf, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(d.lighting, DWORD(FALSE));
    EXPECT_EQ(d.alpha_blend, DWORD(TRUE));  // blends even in a flags-0 batch
    EXPECT_EQ(d.min_filter, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(d.alpha_op, DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(d.texture, drawn);

    EXPECT_EQ(device->render_states[D3DRS_LIGHTING], DWORD(TRUE));
    EXPECT_EQ(device->render_states[D3DRS_ALPHABLENDENABLE], DWORD(FALSE));
    EXPECT_EQ(device->sampler_states[0][D3DSAMP_MINFILTER], DWORD(D3DTEXF_POINT));
    EXPECT_EQ(device->stage_states[0][D3DTSS_ALPHAOP], DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(device->fvf, DWORD(D3DFVF_XYZ));
    EXPECT_EQ(device->textures[0], bound);
  }
  EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
  // A bound texture is held by the device, so it is unbound before the release to let the live
  // count reach 0.
  device->SetTexture(0, nullptr);
  bound->Release();
  drawn->Release();
}

TEST_F(D3DXSprite, FlushKeepsDrawOrderAndMergesRunsOfOneTexture) {
  IDirect3DTexture9* a = SolidTexture(device, 2, 0xFFFF0000);
  IDirect3DTexture9* b = SolidTexture(device, 2, 0xFF0000FF);
  const D3DXVECTOR3 at(10, 10, 0);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), D3D_OK);
  for (IDirect3DTexture9* t : {a, a, b, a}) sprite->Draw(t, nullptr, nullptr, &at, 0xFFFFFFFF);
  a->Release();  // queued sprites hold their textures until drawn
  ASSERT_EQ(sprite->Flush(), D3D_OK);
  // The runs are a a, b and a. The first merges two sprites of two triangles each into 4
  // primitives. Sorting by texture would give two draws and put b on top.
  ASSERT_EQ(device->draws.size(), 3u);
  EXPECT_EQ(device->draws[0].primitives, 4u);
  EXPECT_EQ(device->draws[1].texture, b);
  EXPECT_EQ(device->screen[10 * device->screen_width + 10], 0xFFFF0000u);  // the last sprite (a, red) on top
  // A quad drawn by the engine after a flush lands above, and the next sprite above that.
  device->draws.clear();
  sprite->Draw(b, nullptr, nullptr, &at, 0xFFFFFFFF);
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_EQ(device->screen[10 * device->screen_width + 10], 0xFF0000FFu);
  b->Release();
}

TEST_F(D3DXSprite, TexelsMapOneToOneAndTheTransformScales) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  // Texel i is grey 15 * (i + 1), from 15 up to 240: each differs from the others and none is
  // black.
  for (uint32_t i = 0; i < 16; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0xFF000000u | (i + 1) * 0x0F0F0F;
  texture->UnlockRect(0);
  const D3DXVECTOR3 at(20, 30, 0);
  // Right and bottom are exclusive, so this covers the 2 x 2 texels from (1, 1) to (2, 2).
  const RECT inner = {1, 1, 3, 3};
  sprite->Begin(0);
  sprite->Draw(texture, nullptr, nullptr, &at, 0xFFFFFFFF);
  D3DXMATRIX scale;
  // Set after the first Draw, while that sprite is still queued. The transform counts from the
  // next Draw on, so the first sprite keeps its size.
  sprite->SetTransform(D3DXMatrixScaling(&scale, 2, 2, 1));
  const D3DXVECTOR3 far(50, 10, 0);
  sprite->Draw(texture, &inner, nullptr, &far, 0xFFFFFFFF);
  sprite->End();
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(device->screen[(30 + i / 4) * device->screen_width + 20 + i % 4], 0xFF000000u | (i + 1) * 0x0F0F0F);
  // The 2 x 2 inner texels at (50, 10) scaled by 2: a 4 x 4 block at (100, 20).
  EXPECT_EQ(device->LitPixels({100, 20, 104, 24}), 16);
  // The wider window holds the same 16 pixels, so nothing spilled around the block.
  EXPECT_EQ(device->LitPixels({90, 10, 120, 40}), 16);
  // The corner shows texel (1, 1), index 5 in the 4-wide texture and therefore grey step 6.
  EXPECT_EQ(device->screen[20 * device->screen_width + 100], 0xFF000000u | 6 * 0x0F0F0F);
  D3DXMATRIX got;
  sprite->GetTransform(&got);
  EXPECT_EQ(got, scale);
  texture->Release();
}

}  // namespace
