// Drawing 10,000 glyphs per frame: 200 lines of 50 characters, Chinese and Latin, in one sprite batch.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/d3d9/tests/hidden_device.h"
#include "platform/d3dx9.h"

namespace {

// Times whole frames of text drawn by a D3DX font through one sprite. Device, font, sprite and
// string are made before the timed loop, so an iteration covers clearing, drawing and presenting.
// The strings drawn between the sprite's Begin and End are submitted together.
void BM_DrawText10000Glyphs(benchmark::State& state) {
  HiddenDevice bench(1280, 1024);
  if (!bench.device) {
    state.SkipWithError("no device");
    return;
  }
  D3DXFONT_DESCA desc{};
  desc.Height = 12;
  desc.MipLevels = D3DX_DEFAULT;
  desc.CharSet = 1;
  desc.Quality = 4;
  std::strcpy(desc.FaceName, "宋体");
  ID3DXFont* font = nullptr;
  ID3DXSprite* sprite = nullptr;
  if (FAILED(D3DXCreateFontIndirectA(bench.device, &desc, &font)) || FAILED(D3DXCreateSprite(bench.device, &sprite))) {
    state.SkipWithError("no font");
    return;
  }
  std::string line;
  for (int i = 0; i < 5; ++i) line += "图像 Zelmora";  // 10 glyphs a time, 50 per line
  for (auto _ : state) {
    bench.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    bench.device->BeginScene();
    sprite->Begin(0);
    for (int row = 0; row < 200; ++row) {
      // Rows are 12 pixels high but 5 apart, so they overlap and all 200 fit the 1024-pixel
      // target: the last spans 995 to 1007.
      RECT rect = {0, row * 5, 1280, row * 5 + 12};
      font->DrawTextA(sprite, line.c_str(), -1, &rect, DT_VCENTER, 0xFFFFFFFF);
    }
    sprite->End();
    bench.device->EndScene();
    bench.device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  sprite->Release();
  font->Release();
}
BENCHMARK(BM_DrawText10000Glyphs)->Unit(benchmark::kMillisecond);

}  // namespace
