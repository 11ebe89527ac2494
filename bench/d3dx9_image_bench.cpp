// Opening a 24-megapixel JPEG into a texture, against libjpeg-turbo's own decode of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/d3d9/tests/hidden_device.h"
#include "platform/d3dx9.h"

namespace {

// Splits the cost of loading a large JPEG into parts that can be compared: a plain libjpeg-turbo
// decode, the complete D3DX load, and the device work of creating and filling a texture of that
// size. The two loading benchmarks share one generated file, written on first use. The device
// benchmark needs no file and copies a constant colour instead.
constexpr UINT kWidth = 6000, kHeight = 4000;

// The static's initialiser encodes the file on the first call in the process, and later calls just
// return the path. Callers fetch it before their timed loop so that encoding is not measured.
const std::string& JpegPath() {
  static const std::string path = [] {
    std::string p = "/tmp/zelmora_d3dx9_bench_24mp.jpg";
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(p.c_str(), "wb");
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(kWidth * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < kHeight) {
      const UINT y = info.next_scanline;
      for (UINT x = 0; x < kWidth; ++x) {  // smooth gradients with some texture, like a photograph
        row[x * 3] = uint8_t(x * 255 / kWidth);
        row[x * 3 + 1] = uint8_t(y * 255 / kHeight);
        // The cast keeps the low 8 bits: x = 100, y = 10 gives 830 ^ 12 = 818, stored as 50.
        row[x * 3 + 2] = uint8_t((x * 7 + y * 13) ^ (x >> 3));
      }
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&info, &r, 1);
    }
    // Finishing flushes the last compressed data through the stdio destination, so it must come
    // before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return p;
  }();
  return path;
}

// Returns an empty vector when the file cannot be opened. The second resize trims the buffer to
// the bytes actually read.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  bytes.resize(size > 0 ? size_t(size) : 0);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

void BM_LibjpegTurboDecode(benchmark::State& state) {
  const std::string& path = JpegPath();
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // Reading is inside the timed loop because the D3DX loader also starts from a path. The output
    // buffer is allocated once, outside.
    std::vector<uint8_t> bytes = ReadFile(path);
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // The decoder reads straight from this buffer without copying it, so bytes must stay alive and
    // unchanged until decompression ends.
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // Set after jpeg_read_header, which fills in defaults, and before jpeg_start_decompress, which
    // uses it. BGRA is the byte order of D3DFMT_A8R8G8B8 in little-endian memory.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &pixels[size_t(info.output_scanline) * kWidth * 4];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond);

// Arg 0: the file's own size (the image viewer's case); arg 1: D3DX_DEFAULT, resampled to 8192 x 4096.
void BM_D3DXCreateTextureFromFileEx(benchmark::State& state) {
  const std::string& path = JpegPath();
  HiddenDevice bench(64, 64);
  if (!bench.device) {
    state.SkipWithError("no device");
    return;
  }
  const UINT side = state.range(0) ? D3DX_DEFAULT : D3DX_DEFAULT_NONPOW2;
  for (auto _ : state) {
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info;
    // One mip level is requested, so the time includes no filtering of a mip chain.
    if (FAILED(D3DXCreateTextureFromFileExA(bench.device, path.c_str(), side, side, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                            &texture))) {
      state.SkipWithError("load failed");
      return;
    }
    texture->Release();
  }
}
BENCHMARK(BM_D3DXCreateTextureFromFileEx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The device's share: a managed texture of the same size created and filled through LockRect; with arg 1 also
// drawn once, which makes the upload to video memory that a managed texture defers until it is first drawn.
void BM_DeviceTextureUpload(benchmark::State& state) {
  HiddenDevice bench(64, 64);
  if (!bench.device) {
    state.SkipWithError("no device");
    return;
  }
  // The field order must match the FVF set below: a transformed position with rhw, then one pair
  // of texture coordinates.
  struct Vertex {
    float x, y, z, rhw, u, v;
  };
  // Triangle strip order, bottom left, top left, bottom right, top right: two triangles cover the
  // whole 64 x 64 target.
  const Vertex quad[4] = {{0, 64, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {64, 64, 0, 1, 1, 1}, {64, 0, 0, 1, 1, 0}};
  const bool draw = state.range(0) != 0;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF804020u);
  bench.device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  for (auto _ : state) {
    IDirect3DTexture9* texture = nullptr;
    bench.device->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // Copied row by row because the locked pitch may be larger than the 24,000 bytes of a packed
    // row.
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, &pixels[size_t(y) * kWidth], kWidth * 4);
    texture->UnlockRect(0);
    if (draw) {
      bench.device->BeginScene();
      bench.device->SetTexture(0, texture);
      bench.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
      bench.device->EndScene();
      bench.device->Present(nullptr, nullptr, nullptr, nullptr);
      // The device holds a reference to a bound texture, so without unbinding it the Release below
      // would not free it.
      bench.device->SetTexture(0, nullptr);
    }
    texture->Release();
  }
}
BENCHMARK(BM_DeviceTextureUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
