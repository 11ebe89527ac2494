// Loading a 1 M-triangle binary .x mesh (normals, texture coordinates, one material) into a D3DX mesh, against
// reading the file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/tests/hidden_device.h"
#include "platform/d3dx9.h"
#include "tools/xfile_writer.h"

namespace {

// Compares loading a large .x mesh through D3DX with merely reading the same bytes, which gives a
// lower bound for the load. The mesh is a rippled grid, generated and written once, on the first
// request for its path. Both benchmarks ask for that path before timing starts.
constexpr uint32_t kSide = 708;  // 708 x 708 vertices: 2 x 707 x 707 = 999,698 triangles

const std::string& MeshPath() {
  static const std::string path = [] {
    std::string p = "/tmp/zelmora_d3dx9_bench_1m.x";
    std::vector<double> positions, normals, coords;
    // Starts with the face count, followed by a 3 and three indices per face. Normals are stored
    // one per vertex, so the same array also serves as the face list of MeshNormals.
    std::vector<uint32_t> faces = {2 * (kSide - 1) * (kSide - 1)};
    for (uint32_t y = 0; y < kSide; ++y)
      for (uint32_t x = 0; x < kSide; ++x) {
        // The ripple keeps z between 0 and 0.016: x = 1, y = 1 gives 20 % 17 = 3, so 0.003.
        positions.insert(positions.end(), {x * 0.01, y * 0.01, ((x * 7 + y * 13) % 17) * 0.001});
        normals.insert(normals.end(), {0.0, 0.0, -1.0});
        coords.insert(coords.end(), {x / double(kSide), y / double(kSide)});
      }
    for (uint32_t y = 0; y + 1 < kSide; ++y)
      for (uint32_t x = 0; x + 1 < kSide; ++x) {
        const uint32_t i = y * kSide + x;
        // Splits each cell along one diagonal: cell 0 gives triangles (0, 708, 709) and (0, 709,
        // 1).
        faces.insert(faces.end(), {3, i, i + kSide, i + kSide + 1, 3, i, i + kSide + 1, i + 1});
      }
    tools::XBinaryWriter w;
    w.Open("Frame", "Root").Open("Mesh", "Big");
    w.Ints({kSide * kSide}).Floats(positions).Ints(faces);
    w.Open("MeshNormals").Ints({kSide * kSide}).Floats(normals).Ints(faces).Close();
    w.Open("MeshTextureCoords").Ints({kSide * kSide}).Floats(coords).Close();
    // One material, one face entry, and that entry's material index, 0.
    w.Open("MeshMaterialList").Ints({1, 1, 0});
    w.Open("Material").Floats({0.8, 0.8, 0.8, 1, 10, 0, 0, 0, 0, 0, 0});
    // These three closes end TextureFilename, Material and MeshMaterialList; the next line ends
    // Mesh and Frame.
    w.Open("TextureFilename").String("big.png").Close().Close().Close();
    w.Close().Close();
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = MeshPath();
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Allocated anew in each iteration, so the baseline includes the cost of the buffer.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("read failed");
    std::fclose(f);
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_LoadMesh(benchmark::State& state) {
  const std::string& path = MeshPath();
  HiddenDevice hidden(64, 64);
  if (!hidden.device) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    ID3DXFile* file = nullptr;
    ID3DXFileEnumObject* objects = nullptr;
    ID3DXFileData *frame = nullptr, *data = nullptr;
    D3DXFileCreate(&file);
    if (FAILED(file->CreateEnumObject(path.c_str(), D3DXF_FILELOAD_FROMFILE, &objects))) {
      state.SkipWithError("parse failed");
      file->Release();
      return;
    }
    // Follows the nesting MeshPath writes: the first top-level object is the frame, and its first
    // child is the mesh data the loader takes.
    objects->GetChild(0, &frame);
    frame->GetChild(0, &data);
    ID3DXBuffer *adjacency = nullptr, *materials = nullptr;
    DWORD num_materials = 0;
    ID3DXSkinInfo* skin = nullptr;
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXLoadSkinMeshFromXof(data, 0, hidden.device, &adjacency, &materials, nullptr, &num_materials, &skin,
                                       &mesh)))
      state.SkipWithError("load failed");
    state.counters["triangles"] = mesh ? mesh->GetNumFaces() : 0;
    // Pointers start as null and are checked here, so this one list cleans up after both a
    // successful and a failed load.
    for (IUnknown* u : std::initializer_list<IUnknown*>{mesh, skin, adjacency, materials, data, frame, objects, file})
      if (u) u->Release();
  }
}

BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMesh)->Unit(benchmark::kMillisecond);

}  // namespace
