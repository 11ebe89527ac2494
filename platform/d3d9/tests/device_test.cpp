// The device's interfaces: creation and caps, refused calls, the state shadow, state blocks, reference counts,
// the present interval.
#include <chrono>
#include <functional>

#include "platform/d3d9/tests/device_fixture.h"
#include "platform/d3d9/tests/hidden_device.h"
#include "platform/win32/hwnd.h"

namespace {

// Checks the Direct3D 9 device through its public interfaces, comparing return codes, getters,
// reference counts and pixels read back. The tests start from the fixture's fresh device with its
// scene already open. Most of them set state or resources, draw or call, and compare; the tests on
// GL cost and logging also take the hooks' counters before and after a step. The present tests
// close the scene first, because Present is refused inside one, and reopen it at the end. One of
// them replaces the pacing clock with a stepped one, the other measures real time.
class DeviceCallTest : public DeviceTest {};

TEST_F(DeviceCallTest, AdapterChecksAndCaps) {
  // The Direct3D 9 SDK version is 32, so asking with 31 must give no object.
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  // The mode depends on the machine's desktop, so the three display formats are accepted and the
  // one found is used in the checks below.
  EXPECT_TRUE(mode.Format == D3DFMT_X8R8G8B8 || mode.Format == D3DFMT_R5G6B5 || mode.Format == D3DFMT_X1R5G5B5);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, mode.Format, mode.Format, TRUE), D3D_OK);
  EXPECT_NE(d3d_->CheckDeviceType(0, D3DDEVTYPE_REF, mode.Format, mode.Format, TRUE), D3D_OK);
  // The rows pair each accepted use with a refused one: a colour format as depth buffer, L8 as
  // render target, a palette format as texture. The loop compares success with `ok`, so the
  // failure code itself is not fixed.
  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    bool ok;
  } cases[] = {{D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, true},
               {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, true},
               {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
               {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, false},
               {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
               {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, false},
               {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, true},
               {0, D3DRTYPE_TEXTURE, D3DFMT_P8, false}};
  for (const Case& c : cases)
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, c.usage, c.type, c.format) == D3D_OK, c.ok)
        << c.format;
  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_GE(caps.VertexShaderVersion, DWORD(D3DVS_VERSION(1, 1)));
  // A limit above 0xFFFF is how Direct3D tells that 32-bit indices can be used, which other tests
  // here do.
  EXPECT_GT(caps.MaxVertexIndex, 0xFFFFu);
  EXPECT_TRUE(caps.FVFCaps & D3DFVFCAPS_PSIZE);
  EXPECT_GE(caps.MaxPointSize, 50.0f);
  // Zero sizes take the window's client size and are written back.
  IDirect3DDevice9* second = nullptr;
  // A copy, because CreateDevice writes the chosen size and format back, and Pixel relies on the
  // width in params_.
  D3DPRESENT_PARAMETERS pp = params_;
  pp.BackBufferWidth = pp.BackBufferHeight = 0;
  pp.BackBufferFormat = D3DFMT_UNKNOWN;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, HwndFromSdlWindow(window_), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &pp, &second),
            D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, kWidth);
  EXPECT_EQ(pp.BackBufferHeight, kHeight);
  EXPECT_NE(pp.BackBufferFormat, D3DFMT_UNKNOWN);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &second), D3DERR_INVALIDCALL);
}

// Each row of a table makes one wrong call on otherwise usable objects and must get
// D3DERR_INVALIDCALL. Afterwards the output pointers, a render state and the viewport are read to
// show that the refusals left them alone.
TEST_F(DeviceCallTest, InvalidCallsAreRefusedAndChangeNothing) {
  IDirect3DTexture9* plain = nullptr;  // DEFAULT pool, not lockable
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
  IDirect3DTexture9* managed = MakeTexture(2, 2, {1, 2, 3, 4});
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0x208, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  D3DLOCKED_RECT held;
  ASSERT_EQ(managed->LockRect(0, &held, nullptr, 0), D3D_OK);  // stays locked for the "locked twice" case

  D3DMATRIX m{};
  // Zeroed, so its Type is 0, which is none of the light types; the "light of no type" row depends
  // on that.
  D3DLIGHT9 light{};
  D3DLOCKED_RECT lr;
  void* p = nullptr;
  IDirect3DTexture9* t = nullptr;
  IDirect3DSurface9* s = nullptr;
  DWORD value = 0;
  // The draw that uses these declares three vertices, 0 to 2, so index 7 lies beyond them.
  const uint16_t bad_indices[3] = {0, 1, 7};
  // 24 floats are 96 bytes, exactly three vertices at the stride of 32 that the draws pass.
  const float verts[3 * 8] = {};
  const RECT outside{0, 0, 3, 3};
  // One pixel wider than the 64-pixel target; the check after the loop would read 65 had it been
  // stored.
  D3DVIEWPORT9 too_wide{0, 0, kWidth + 1, kHeight, 0, 1};
  // std::function gives the different lambdas one type. They capture by reference and run later in
  // the loop, so the resources and output variables must live until then. The rows also need the
  // scene that SetUp opened, for "scene begun twice" and "present inside a scene".
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"render state out of range", [&] { return device_->SetRenderState(D3DRENDERSTATETYPE(256), 1); }},
      {"render state to null", [&] { return device_->GetRenderState(D3DRS_LIGHTING, nullptr); }},
      {"stage out of range", [&] { return device_->SetTextureStageState(8, D3DTSS_COLOROP, 1); }},
      {"stage state 0", [&] { return device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(0), 1); }},
      {"sampler state out of range", [&] { return device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(14), 1); }},
      {"sampler out of range", [&] { return device_->SetSamplerState(8, D3DSAMP_ADDRESSU, 1); }},
      {"null matrix", [&] { return device_->SetTransform(D3DTS_WORLD, nullptr); }},
      {"unknown transform", [&] { return device_->SetTransform(D3DTRANSFORMSTATETYPE(4), &m); }},
      {"light out of range", [&] { return device_->SetLight(8, &light); }},
      {"light of no type", [&] { return device_->SetLight(1, &light); }},
      {"light never set", [&] { return device_->GetLight(3, &light); }},
      {"texture stage out of range", [&] { return device_->SetTexture(8, managed); }},
      {"stream 1", [&] { return device_->SetStreamSource(1, vb, 0, 32); }},
      {"viewport past the target", [&] { return device_->SetViewport(&too_wide); }},
      {"null material", [&] { return device_->SetMaterial(nullptr); }},
      {"texture 0 x 0", [&] { return device_->CreateTexture(0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr); }},
      {"texture too large",
       [&] { return device_->CreateTexture(100000, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr); }},
      {"texture of no format", [&] { return device_->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t, nullptr); }},
      {"managed render target",
       [&] { return device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr); }},
      {"null texture out", [&] { return device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"lock a default-pool texture", [&] { return plain->LockRect(0, &lr, nullptr, 0); }},
      {"lock a locked texture", [&] { return managed->LockRect(0, &lr, nullptr, 0); }},
      {"lock level 1", [&] { return plain->LockRect(1, &lr, nullptr, 0); }},
      {"lock outside the level", [&] { return plain->LockRect(0, &lr, &outside, 0); }},
      {"unlock an unlocked texture", [&] { return plain->UnlockRect(0); }},
      {"surface level 1", [&] { return plain->GetSurfaceLevel(1, &s); }},
      {"vertex buffer of 0 bytes", [&] { return device_->CreateVertexBuffer(0, 0, 0x112, D3DPOOL_DEFAULT, nullptr, nullptr); }},
      {"lock past the buffer", [&] { return vb->Lock(60, 8, &p, 0); }},
      {"unlock an unlocked buffer", [&] { return vb->Unlock(); }},
      {"index buffer of a colour format", [&] { return device_->CreateIndexBuffer(12, 0, D3DFMT_A8, D3DPOOL_DEFAULT, nullptr, nullptr); }},
      {"draw from null memory", [&] { return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 32); }},
      {"draw with no stream", [&] { return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }},
      {"index past the vertices",
       [&] { return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, bad_indices, D3DFMT_INDEX16, verts, 32); }},
      {"unknown primitive", [&] { return device_->DrawPrimitiveUP(D3DPRIMITIVETYPE(9), 1, verts, 32); }},
      {"clear the stencil", [&] { return device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1, 0); }},
      {"clear rectangles from null", [&] { return device_->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1, 0); }},
      {"null render target", [&] { return device_->SetRenderTarget(0, nullptr); }},
      {"second swap chain", [&] { return device_->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &s); }},
      {"scene begun twice", [&] { return device_->BeginScene(); }},
      {"present inside a scene", [&] { return device_->Present(nullptr, nullptr, nullptr, nullptr); }},
      {"null state block out", [&] { return device_->CreateStateBlock(D3DSBT_ALL, nullptr); }},
  };
  // With a vertex format set, the draw rows are not refused merely for lacking one. Lighting is
  // moved from its default of TRUE so that the later read can tell a kept value from a reset one.
  device_->SetFVF(0x112);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // With logging on, log entries are also made from these bad and null arguments. TearDown turns
  // it off.
  D3D9TestEnableCallLog(true);
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), D3DERR_INVALIDCALL) << name;
  // The creating and fetching rows share `t` and `s`, so a pointer written by any of them on
  // failure would show here.
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &value), D3D_OK);
  EXPECT_EQ(value, DWORD(FALSE));
  D3DVIEWPORT9 vp;
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kWidth);
  // Drawing outside a scene is refused too.
  device_->EndScene();
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, verts, 32), D3DERR_INVALIDCALL);
  // The scene was closed just above, so a second EndScene has nothing to end and is refused too.
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  device_->BeginScene();

  // Success here shows that the refused second lock left the first one in place.
  EXPECT_EQ(managed->UnlockRect(0), D3D_OK);
  ib->Release();
  vb->Release();
  managed->Release();
  plain->Release();
}

// The defaults are read before the test sets anything, as one write would hide a wrong starting
// value. Then a matrix and a render state make the round trip through setter and getter.
TEST_F(DeviceCallTest, GettersReturnTheShadowAndTheDefaults) {
  struct Default {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } defaults[] = {{D3DRS_ZENABLE, D3DZB_TRUE},        {D3DRS_ZWRITEENABLE, TRUE},
                  {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},    {D3DRS_CULLMODE, D3DCULL_CCW},
                  {D3DRS_LIGHTING, TRUE},             {D3DRS_COLORVERTEX, TRUE},
                  {D3DRS_NORMALIZENORMALS, FALSE},    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
                  {D3DRS_SRCBLEND, D3DBLEND_ONE},     {D3DRS_ALPHABLENDENABLE, FALSE},
                  {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_FILLMODE, D3DFILL_SOLID}};
  for (const Default& d : defaults) {
    // Starts with a value that no default in the table has, so a getter that succeeds without
    // writing is caught.
    DWORD v = 0xdead;
    ASSERT_EQ(device_->GetRenderState(d.state, &v), D3D_OK);
    EXPECT_EQ(v, d.value) << d.state;
  }
  DWORD op = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
  // Stage 1 is off by default while stage 0 modulates, so a fresh device draws with a single
  // texture stage.
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_DISABLE));

  D3DMATRIX world{};
  // Each cell gets its own value, such as -1 at [0][0] and about 1.22 at [1][2], so a swapped or
  // transposed matrix cannot pass. The comparison below is bit for bit.
  for (int i = 0; i < 16; ++i) world.m[i / 4][i % 4] = float(i) * 0.37f - 1.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  D3DMATRIX back{};
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &back), D3D_OK);
  EXPECT_EQ(std::memcmp(&world, &back, sizeof world), 0);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  DWORD lighting = 1;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, DWORD(FALSE));
  // Enabling a light that was never set gives the default light.
  ASSERT_EQ(device_->LightEnable(2, TRUE), D3D_OK);
  D3DLIGHT9 light{};
  // Enabling is what creates the light: GetLight on an index neither set nor enabled is refused,
  // as the "light never set" row above expects.
  ASSERT_EQ(device_->GetLight(2, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);
}

// Sets one group of values, captures them in a block, overwrites each with a different one and
// applies the block. The getters must then give the first group again, and a draw must use the
// first texture.
TEST_F(DeviceCallTest, StateBlockRestoresWhatItCaptured) {
  IDirect3DTexture9* first = MakeTexture(1, 1, {0xffff0000});
  IDirect3DTexture9* second = MakeTexture(1, 1, {0xff00ff00});
  D3DMATERIAL9 material{};
  material.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  material.Power = 4;
  D3DMATRIX view{};
  view._11 = view._22 = view._33 = view._44 = 2;
  D3DVIEWPORT9 small{4, 4, 16, 16, 0, 1};
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetMaterial(&material);
  device_->SetViewport(&small);
  device_->SetFVF(0x144);
  device_->SetTexture(0, first);

  IDirect3DStateBlock9* block = nullptr;
  // Creating a D3DSBT_ALL block also captures the current state, so the values above must be set
  // before this line and there is no separate Capture call.
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
  first->Release();  // the block keeps what it captured alive

  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  D3DMATERIAL9 other{};
  D3DVIEWPORT9 full{0, 0, kWidth, kHeight, 0, 1};
  // Each value differs from the captured one; if one were equal, its check would pass even when
  // Apply skipped that state.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetMaterial(&other);
  device_->SetViewport(&full);
  device_->SetFVF(0x44);
  device_->SetTexture(0, second);

  ASSERT_EQ(block->Apply(), D3D_OK);
  DWORD v = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_NONE));
  device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
  EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, DWORD(D3DTADDRESS_MIRROR));
  device_->GetFVF(&v);
  EXPECT_EQ(v, 0x144u);
  D3DMATRIX m{};
  device_->GetTransform(D3DTS_VIEW, &m);
  EXPECT_EQ(std::memcmp(&m, &view, sizeof m), 0);
  D3DMATERIAL9 got{};
  device_->GetMaterial(&got);
  EXPECT_EQ(std::memcmp(&got, &material, sizeof got), 0);
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.X, 4u);
  EXPECT_EQ(vp.Width, 16u);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  // Fatal, because `bound` is released below. GetTexture added a reference that the test has to
  // give back.
  ASSERT_NE(bound, nullptr);
  // ... and it draws with the restored texture.
  device_->SetViewport(&full);
  // White times the red texel gives red, while green would mean that the second texture was still
  // bound. The full viewport is needed because the restored one starts at (4, 4) and would leave
  // out pixel (3, 3).
  DrawQuad(0, 0, 8, 8, 0xffffffff);
  EXPECT_EQ(Pixel(3, 3), 0xffff0000u);
  bound->Release();
  block->Release();
  // The device keeps a reference to its bound texture, so the first texture is let go here, after
  // the block has dropped its own.
  device_->SetTexture(0, nullptr);
  second->Release();
}

// Device state is compared with what was last sent to GL when a draw comes, not when it is set.
// The test counts GL state calls around repeated, changed and changed-back states.
TEST_F(DeviceCallTest, AnUnchangedStateCostsNoGlCall) {
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawColouredQuad(0, 0, 8, 8, 0x80ff0000);
  // Taken after a first draw, which has already sent these states; from here on the same settings
  // must add nothing.
  uint64_t before = D3D9TestGlStateCallCount();
  D3D9TestEnableCallLog(true);
  // Clearing also zeroes the call count, so the fixture's and the first draw's calls are left out
  // of the 4 expected below.
  D3D9TestClearCallLog();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawColouredQuad(0, 0, 8, 8, 0x80ff0000);
  EXPECT_EQ(D3D9TestGlStateCallCount(), before);
  // Two SetRenderState calls, plus the SetFVF and DrawPrimitiveUP that DrawColouredQuad makes.
  // Unchanged states are still counted and logged as calls, though they cost no GL call.
  EXPECT_EQ(D3D9TestCallCount(), 4u);
  ASSERT_EQ(D3D9TestCallLog().size(), 4u);
  EXPECT_EQ(D3D9TestCallLog()[0], "SetRenderState(27,1)");
  // Triangle strip is 5, with 2 triangles and a stride of 20 bytes: four floats and a colour.
  EXPECT_EQ(D3D9TestCallLog()[3], "DrawPrimitiveUP(5,2,20)");
  // A change costs GL calls at the next draw only; setting it back before drawing costs nothing.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_EQ(D3D9TestGlStateCallCount(), before);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawColouredQuad(0, 0, 8, 8, 0x80ff0000);
  EXPECT_EQ(D3D9TestGlStateCallCount(), before);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  DrawColouredQuad(0, 0, 8, 8, 0x80ff0000);
  // The quad is wound clockwise, so this cull mode discards it, yet the new state is still sent to
  // GL and counted.
  EXPECT_GT(D3D9TestGlStateCallCount(), before);
}

// A texture stage operation picks the program of the draw: going back to one drawn before switches back to it and
// sends nothing else.
TEST_F(DeviceCallTest, AStateDrawnBeforeReusesItsProgram) {
  IDirect3DTexture9* t = MakeTexture(1, 1, {0x80ff0000});
  device_->SetTexture(0, t);
  // Draws once with each operation, so that both programs exist before anything is counted.
  for (DWORD op : {D3DTOP_SELECTARG1, D3DTOP_MODULATE}) {
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    DrawQuad(0, 0, 8, 8, 0x80ffffff);
  }
  // The loop above ended on MODULATE, so starting with SELECTARG1 makes each of the three rounds a
  // real change.
  for (DWORD op : {D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_SELECTARG1}) {
    const uint64_t before = D3D9TestGlStateCallCount();
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    DrawQuad(0, 0, 8, 8, 0x80ffffff);
    // Exactly one call, the program switch; a uniform or texture sent again would make it more.
    // Later rounds follow a read-back by Pixel, which therefore must not cause state to be sent
    // again either.
    EXPECT_EQ(D3D9TestGlStateCallCount(), before + 1) << "alpha op " << op;
    // SELECTARG1 keeps the texture's alpha, 0x80. MODULATE multiplies it by the vertex alpha: 128
    // * 128 / 255 is about 64, or 0x40. Blending is off by default, so the result lands in the
    // back buffer as it is.
    EXPECT_NEAR(Channel(Pixel(4, 4), 24), op == D3DTOP_SELECTARG1 ? 0x80 : 0x40, 1);
  }
  device_->SetTexture(0, nullptr);
  t->Release();
}

// Release returns the references left, which lets the test see who else holds an object: a surface
// its texture, the device a bound texture. The last part releases the device while a texture and a
// buffer still live.
TEST_F(DeviceCallTest, ReferenceCounts) {
  IDirect3DTexture9* t = MakeTexture(2, 2, {0xff010203, 0xff040506, 0xff070809, 0xff0a0b0c});
  IDirect3DSurface9* s = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
  EXPECT_EQ(t->Release(), 1u);  // the surface holds the texture
  D3DSURFACE_DESC d{};
  ASSERT_EQ(s->GetDesc(&d), D3D_OK);
  EXPECT_EQ(d.Width, 2u);
  EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
  // Index 3 is the second pixel of the second row, so a wrong row step would show here.
  EXPECT_EQ(SurfacePixels(s)[3], 0xff0a0b0cu);
  EXPECT_EQ(s->Release(), 0u);

  // A texture bound to the device lives while bound.
  IDirect3DTexture9* bound = MakeTexture(1, 1, {0xff00ff00});
  device_->SetTexture(0, bound);
  // The one reference left is the device's. After SetTexture(0, nullptr) below, `bound` must not
  // be used again.
  EXPECT_EQ(bound->Release(), 1u);
  DrawQuad(0, 0, 4, 4, 0xffffffff);
  EXPECT_EQ(Pixel(1, 1), 0xff00ff00u);
  device_->SetTexture(0, nullptr);

  // A resource outliving its device can still be released; its calls fail.
  IDirect3DTexture9* late = MakeTexture(1, 1, {0});
  IDirect3DVertexBuffer9* vb = nullptr;
  device_->CreateVertexBuffer(32, 0, 0x112, D3DPOOL_DEFAULT, &vb, nullptr);
  device_->EndScene();
  EXPECT_EQ(device_->Release(), 0u);
  // Keeps TearDown from ending the scene on, and releasing, a device that is already gone.
  device_ = nullptr;
  D3DLOCKED_RECT lr;
  void* p;
  EXPECT_EQ(late->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(late->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
}

// Fills a buffer with four vertices and another with six indices, draws them once correctly, then
// tries ranges that run over either end.
TEST_F(DeviceCallTest, BufferDrawsCheckTheirRanges) {
  struct V {
    float x, y, z, rhw;
    D3DCOLOR c;
  };
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(V), 0x208, 0x44, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(6 * 4, 0x208, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  // A lock of offset 0 and size 0 covers the whole buffer.
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  V quad[4] = {{0, 0, 0, 1, 0xff0000ff}, {10, 0, 0, 1, 0xff0000ff}, {0, 10, 0, 1, 0xff0000ff}, {10, 10, 0, 1, 0xff0000ff}};
  std::memcpy(p, quad, sizeof quad);
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  // Two triangles sharing the edge between vertices 1 and 2. Both are clockwise on screen.
  const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(0x44);
  device_->SetStreamSource(0, vb, 0, sizeof(V));
  device_->SetIndices(ib);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  // (5, 5) lies on the diagonal from (10, 0) to (0, 10) that the two triangles share, so a gap
  // between them would show.
  EXPECT_EQ(Pixel(5, 5), 0xff0000ffu);
  // The limits are vertices 0 to 3 and indices 0 to 5. Two strip triangles from vertex 1 read 1 to
  // 4. Two list triangles from index 3 read 3 to 8. A base of 1 turns index 3 into vertex 4, and a
  // base of -1 turns index 0 into vertex -1.
  struct Case {
    const char* name;
    std::function<HRESULT()> draw;
    HRESULT expected;
  } cases[] = {
      {"all four vertices", [&] { return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); }, D3D_OK},
      {"one vertex too many", [&] { return device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2); }, D3DERR_INVALIDCALL},
      {"indices past the buffer", [&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2); },
       D3DERR_INVALIDCALL},
      {"base vertex past the vertices", [&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2); },
       D3DERR_INVALIDCALL},
      {"negative base vertex", [&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2); },
       D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.draw(), c.expected) << c.name;
  // A draw from memory leaves stream 0 unset, as on the platform.
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V));
  // Starts non-null, so the null expected below has to come from the getter.
  IDirect3DVertexBuffer9* stream = vb;
  UINT offset = 1, stride = 1;
  device_->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, nullptr);
  // Stream 0 was unset by the draw from memory, so unbinding the indices leaves the device holding
  // neither buffer before the releases.
  device_->SetIndices(nullptr);
  ib->Release();
  vb->Release();
}

// A clock that stands still until the device sleeps on it or the test moves it.
struct SteppedClock {
  // Static, as the hook takes plain function pointers that carry no object. The values outlive a
  // test, so each user must set its own starting time.
  static inline uint64_t now = 0;
  static inline std::vector<uint64_t> sleeps;
  static uint64_t Now() { return now; }
  static void Sleep(uint64_t ns) {
    sleeps.push_back(ns);
    // Moving time on by exactly the requested wait ends it at once, so the test takes no real time
    // and can compare to the nanosecond.
    now += ns;
  }
};

// Adds what the pacing tests share: the length of a refresh, a Reset to another interval and a
// short Present.
class PresentIntervalTest : public DeviceTest {
 protected:
  void TearDown() override {
    // The clock belongs to the process, not to the device; left in place it would pace the
    // presents of later tests.
    D3D9TestSetPresentClock(nullptr, nullptr);
    DeviceTest::TearDown();
  }
  // One refresh of the adapter's display mode, 60 Hz when it gives no rate.
  uint64_t Period() {
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
    // Whole nanoseconds, rounded down: 60 Hz gives 16666666.
    return 1000000000ull / (mode.RefreshRate ? mode.RefreshRate : 60);
  }
  // Changes the interval on the live device by Reset. A failed ASSERT leaves just this helper, and
  // the calling test goes on.
  void UseInterval(UINT interval) {
    D3DPRESENT_PARAMETERS p = HiddenDeviceParams(kWidth, kHeight);
    p.PresentationInterval = interval;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
  }
  HRESULT Present() { return device_->Present(nullptr, nullptr, nullptr, nullptr); }
};

// For each interval the test presents once to set a starting point, then once after a quarter of a
// refresh and once after two refreshes. Only the quick one may sleep, and only when paced.
TEST_F(PresentIntervalTest, PresentReturnsOneRefreshAfterThePreviousUnlessImmediate) {
  const uint64_t period = Period();
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  D3D9TestSetPresentClock(SteppedClock::Now, SteppedClock::Sleep);
  SteppedClock::now = 1000 * period;
  struct Case {
    UINT interval;
    bool paced;
  } cases[] = {{D3DPRESENT_INTERVAL_DEFAULT, true}, {D3DPRESENT_INTERVAL_ONE, true},
               {D3DPRESENT_INTERVAL_IMMEDIATE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    UseInterval(c.interval);
    // Ten refreshes pass first, so the opening Present owes no wait to the case before it.
    SteppedClock::now += 10 * period;
    ASSERT_EQ(Present(), D3D_OK);
    // Drops anything slept so far, so the comparison below sees the second Present alone.
    SteppedClock::sleeps.clear();
    const uint64_t first = SteppedClock::now;
    // A quick frame waits out the rest of the refresh; a slow one does not wait at all.
    SteppedClock::now += period / 4;
    ASSERT_EQ(Present(), D3D_OK);
    if (c.paced) {
      // At 60 Hz the quarter is 4166666 ns and the wait 12500000 ns, in a single sleep. It is
      // written as a subtraction because 3 * period / 4 would round to 12499999.
      EXPECT_EQ(SteppedClock::sleeps, std::vector<uint64_t>{period - period / 4});
      EXPECT_EQ(SteppedClock::now - first, period);
    } else {
      EXPECT_TRUE(SteppedClock::sleeps.empty());
    }
    SteppedClock::sleeps.clear();
    SteppedClock::now += 2 * period;
    ASSERT_EQ(Present(), D3D_OK);
    // Two refreshes have gone by since the last Present, so even a paced one is already late and
    // returns without waiting.
    EXPECT_TRUE(SteppedClock::sleeps.empty());
  }
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

// Sets no clock of its own, so the system's clock and sleep do the pacing.
TEST_F(PresentIntervalTest, PacedPresentsAreARefreshApartOnTheSystemClock) {
  const auto period = std::chrono::nanoseconds(Period());
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  UseInterval(D3DPRESENT_INTERVAL_DEFAULT);
  // Gives the following presents one to keep their distance from; the timing starts after it.
  ASSERT_EQ(Present(), D3D_OK);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Present(), D3D_OK);
  // Three waits take about 50 ms at 60 Hz. There is just a lower bound, as a busy machine may take
  // longer, and steady_clock is not moved by changes to the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * period);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
}

}  // namespace
