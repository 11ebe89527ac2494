// Speed of the Direct3D 9 device on OpenGL: lit triangles from memory, textured screen quads, an unchanged state.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9/tests/hidden_device.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;

HiddenDevice& Shared() {
  static HiddenDevice d(kWidth, kHeight);
  return d;
}

struct SceneVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

void Frame(IDirect3DDevice9* d, const std::function<void()>& draw) {
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff202020, 1.0f, 0);
  d->BeginScene();
  draw();
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
}

void BM_LitTrianglesFromMemory(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d) {
    state.SkipWithError("no device");
    return;
  }
  const int triangles = 100000;
  std::vector<SceneVertex> v(size_t(triangles) * 3);
  for (int i = 0; i < triangles; ++i) {
    float x = float(i % 400) / 20.0f - 10.0f, y = float(i / 400) / 20.0f - 6.0f;
    SceneVertex a{x, y, 20, 0, 0, -1, 0, 0}, b{x, y + 0.05f, 20, 0, 0, -1, 0, 1}, c{x + 0.05f, y, 20, 0, 0, -1, 1, 0};
    v[size_t(i) * 3] = a;
    v[size_t(i) * 3 + 1] = b;
    v[size_t(i) * 3 + 2] = c;
  }
  D3DMATRIX proj{};
  float ys = 1.0f / std::tan(0.3927f), zn = 1, zf = 100;
  proj._11 = ys * kHeight / kWidth;
  proj._22 = ys;
  proj._33 = zf / (zf - zn);
  proj._34 = 1;
  proj._43 = -zn * zf / (zf - zn);
  d->SetTransform(D3DTS_PROJECTION, &proj);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0.2f, -0.3f, 1};
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL9 m{};
  m.Diffuse = m.Ambient = {0.8f, 0.7f, 0.6f, 1};
  d->SetMaterial(&m);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetTexture(0, nullptr);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  for (auto _ : state)
    Frame(d, [&] { d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, v.data(), sizeof(SceneVertex)); });
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LitTrianglesFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TexturedScreenQuads(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DTexture9* textures[4] = {};
  for (IDirect3DTexture9*& t : textures) {
    d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    std::memset(lr.pBits, 0x80, size_t(lr.Pitch) * 64);
    t->UnlockRect(0);
  }
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (auto _ : state) {
    Frame(d, [&] {
      for (int i = 0; i < int(state.range(0)); ++i) {
        float x = float(i % 50) * 16, y = float(i / 50) * 14;
        D3DCOLOR c = (i % 3) ? 0xffffffff : 0x80ffffff;
        // What a text run and widget skins change between quads: texture, alpha op, colour.
        d->SetTexture(0, textures[(i / 7) % 4]);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, c >> 24 == 0xff ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        ScreenVertex q[4] = {{x - 0.5f, y + 13.5f, 0, 1, c, 0, 1},
                             {x - 0.5f, y - 0.5f, 0, 1, c, 0, 0},
                             {x + 15.5f, y + 13.5f, 0, 1, c, 1, 1},
                             {x + 15.5f, y - 0.5f, 0, 1, c, 1, 0}};
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex));
      }
    });
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  d->SetTexture(0, nullptr);
  for (IDirect3DTexture9* t : textures) t->Release();
}
BENCHMARK(BM_TexturedScreenQuads)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnchangedSetRenderState(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d) {
    state.SkipWithError("no device");
    return;
  }
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  for (auto _ : state) benchmark::DoNotOptimize(d->SetRenderState(D3DRS_LIGHTING, TRUE));
}
BENCHMARK(BM_UnchangedSetRenderState);

}  // namespace
