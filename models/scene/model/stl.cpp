// STL files: the text form's facet and vertex lines and the binary form's 50-byte facets, mirrored in z and
// wound the other way, in meshes of at most 10,000 triangles.
#include "models/scene/model/stl.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "models/scene/model_helpers.h"
#include "models/scene/triangle_meshes.h"
#include "platform/win32/file_open.h"

namespace MODEL {

namespace {

constexpr size_t kHeaderSize = 84;
constexpr size_t kFacetSize = 50;
constexpr size_t kFacetsPerRead = 4096;

// The running bounds of a load, merged into the model's at the end.
struct sBounds {
  float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  void Add(const SCENE::sVertex& v) {
    const float p[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
      if (p[i] < lo[i]) lo[i] = p[i];
      if (p[i] > hi[i]) hi[i] = p[i];
    }
  }
  void MergeInto(cModel* model) const {
    model->AddToBounds({lo[0], lo[1], lo[2]});
    model->AddToBounds({hi[0], hi[1], hi[2]});
  }
};

// A facet corner as stored: z mirrored, the facet's normal, texture coordinates 0.
SCENE::sVertex Convert(const float* p, const sVector3& n) { return {p[0], p[1], -p[2], n.x, n.y, -n.z, 0, 0}; }

long FileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  return size;
}

void SetColours(SCENE::sMaterial* material, const uint8_t* rgba) {
  for (int i = 0; i < 4; ++i) {
    material->diffuse[i] = material->specular[i] = rgba[i] / 255.0f;
    material->ambient[i] = i < 3 ? 0.05f : 1.0f;
    material->emissive[i] = i < 3 ? 0.0f : 1.0f;
  }
}

}  // namespace

cModelSTL::~cModelSTL() = default;

bool cModelSTL::IsAsciiFile() {
  char start[5];
  const bool text = file && std::fread(start, 1, 5, file) == 5 && std::memcmp(start, "solid", 5) == 0;
  if (file) std::fseek(file, 0, SEEK_SET);
  return text;
}

bool cModelSTL::ReadFacets(bool text) {
  if (text) {
    // The text form's triangles gather in a list that grows with the file; no memory for it fails the load.
    try {
      return ReadTextFacets();
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return ReadBinaryFacets(triangleTotal);
}

bool cModelSTL::ReadTextFacets() {
  std::vector<SCENE::sVertex> vertices;
  char line[512];
  sVector3 normal{0, 0, 0};
  float slots[3][3] = {};
  int inFacet = 0;
  sBounds bounds;
  while (std::fgets(line, sizeof line, file)) {
    ReadTrimmedLine(line, file);
    if (std::strncmp(line, "facet", 5) == 0) {
      sVector3 n{0, 0, 0};
      std::sscanf(line + 5, "%*s %f %f %f", &n.x, &n.y, &n.z);
      normal = NormalizeVec3(n);
      inFacet = 0;
    } else if (std::strncmp(line, "vertex", 6) == 0) {
      float p[3] = {0, 0, 0};
      std::sscanf(line + 6, "%f %f %f", &p[0], &p[1], &p[2]);
      // Past the third vertex the facet is a fan around its first: slot 1 takes slot 2's vertex.
      if (inFacet >= 3) std::memcpy(slots[1], slots[2], sizeof slots[1]);
      std::memcpy(slots[inFacet < 3 ? inFacet : 2], p, sizeof p);
      if (++inFacet >= 3) {
        for (int s = 2; s >= 0; --s) {
          vertices.push_back(Convert(slots[s], normal));
          bounds.Add(vertices.back());
        }
      }
    }
  }
  const size_t triangles = vertices.size() / 3;
  if (triangles > size_t(INT32_MAX) / 3 || !MakeTriangleMeshes(root, triangles)) return false;
  cTriangleWriter writer(root);
  for (size_t t = 0; t < triangles; ++t) std::memcpy(writer.Next(), &vertices[3 * t], 3 * sizeof(SCENE::sVertex));
  triangleTotal = unsigned(triangles);
  vertexTotal = unsigned(3 * triangles);
  if (triangles) bounds.MergeInto(this);
  return true;
}

bool cModelSTL::ReadBinaryFacets(unsigned int count) {
  if (!MakeTriangleMeshes(root, count)) return false;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kFacetsPerRead * kFacetSize]);
  if (!block) return false;
  cTriangleWriter writer(root);
  sBounds bounds;
  size_t left = count;
  bool ended = false;
  while (left) {
    const size_t wanted = left < kFacetsPerRead ? left : kFacetsPerRead;
    const size_t got = ended ? 0 : std::fread(block.get(), kFacetSize, wanted, file);
    if (got < wanted) ended = true;
    for (size_t i = 0; i < wanted; ++i) {
      SCENE::sVertex* out = writer.Next();
      if (i >= got) {  // a read error: what the file did not give stays zero
        std::memset(out, 0, 3 * sizeof(SCENE::sVertex));
        continue;
      }
      float f[12];
      std::memcpy(f, block.get() + i * kFacetSize, sizeof f);
      const sVector3 n{f[0], f[1], f[2]};
      out[0] = Convert(f + 9, n);
      out[1] = Convert(f + 6, n);
      out[2] = Convert(f + 3, n);
      bounds.Add(out[0]);
      bounds.Add(out[1]);
      bounds.Add(out[2]);
    }
    left -= wanted;
  }
  if (count) bounds.MergeInto(this);
  return true;
}

long long cModelSTL::BinaryFacetCount() {
  const long size = FileSize(file);
  uint8_t header[kHeaderSize];
  if (size < long(kHeaderSize) || std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return -1;
  uint32_t count;
  std::memcpy(&count, header + 80, 4);
  std::fseek(file, 0, SEEK_SET);
  return uint64_t(size) == kHeaderSize + kFacetSize * uint64_t(count) ? static_cast<long long>(count) : -1LL;
}

bool cModelSTL::LoadBinary() {
  const long size = FileSize(file);
  uint8_t header[kHeaderSize];
  if (size < long(kHeaderSize) || std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return false;
  const void* colour = nullptr;
  for (size_t i = 0; i + 6 <= 80 && !colour; ++i)
    if (std::memcmp(header + i, "COLOR=", 6) == 0) colour = header + i + 6;
  // The four colour bytes follow the keyword, possibly past the 80-byte header.
  if (colour) SetColours(&materials[0], static_cast<const uint8_t*>(colour));
  if (!SCENE::SetName(root, "<STLBinaryRoot>")) return false;
  uint32_t count;
  std::memcpy(&count, header + 80, 4);
  if (uint64_t(count) > (uint64_t(size) - kHeaderSize) / kFacetSize) return false;
  triangleTotal = count;
  vertexTotal = 3 * count;
  return ReadFacets(false);
}

bool cModelSTL::Load() {
  if (!renderContext || loaded || !path) return false;
  file = PlatformOpenFile(path, "rb");
  if (!file) return false;
  root = new (std::nothrow) SCENE::sNode;
  if (!root) return false;
  SCENE::InitNode(root);
  materials = new (std::nothrow) SCENE::sMaterial[1];
  if (!materials) return false;
  materialCount = 1;
  SCENE::InitMaterial(&materials[0]);
  for (int i = 0; i < 4; ++i) materials[0].diffuse[i] = materials[0].ambient[i] = 1.0f;
  if (!MakeTriangleMeshes(root, 0)) return false;

  bool ok;
  if (IsAsciiFile()) {
    // A binary file whose header happens to start with "solid" reads as text without a facet; when its size
    // matches its facet count exactly it is read again as binary.
    const long long binaryCount = BinaryFacetCount();
    std::fclose(file);
    file = PlatformOpenFile(path, "r");
    if (!file || !SCENE::SetName(root, "<STLAsciiRoot>")) return false;
    ok = ReadFacets(true);
    if (ok && triangleTotal == 0 && binaryCount > 0) {
      std::fclose(file);
      file = PlatformOpenFile(path, "rb");
      if (!file) return false;
      ok = LoadBinary();
    }
  } else {
    ok = LoadBinary();
  }
  if (!ok) {
    Clear();
    return false;
  }
  std::fclose(file);
  file = nullptr;
  loaded = true;
  return true;
}

}  // namespace MODEL
