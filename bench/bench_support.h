// What the benchmarks share: the process's memory and JPEG files written through D3DX from a generated pattern.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/d3dx9.h"

namespace bench {

// The resident set now, in KiB.
inline long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The largest resident set so far, in KiB.
inline long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A pattern that does not compress to nothing.
inline uint32_t Pattern(UINT x, UINT y) {
  return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
}

// A JPEG of width x height at the path, each pixel(x, y) as 0xAARRGGBB; false when it cannot be written.
inline bool WriteJpeg(IDirect3DDevice9* device, const std::string& path, UINT width, UINT height,
                      const std::function<uint32_t(UINT, UINT)>& pixel = Pattern) {
  IDirect3DTexture9* source = nullptr;
  if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &source, nullptr))) {
    return false;
  }
  D3DLOCKED_RECT locked{};
  source->LockRect(0, &locked, nullptr, 0);
  for (UINT y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch);
    for (UINT x = 0; x < width; ++x) row[x] = pixel(x, y);
  }
  source->UnlockRect(0);
  const bool saved = SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_JPG, source, nullptr));
  source->Release();
  return saved;
}

// A copy of the file at `to`, over any file there.
inline void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace bench
