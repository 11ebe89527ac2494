// Sky dome geometry: quads over longitude and polar angle with shared vertices, accumulated normals and a seam.
#include "engine/sky_dome.h"

#include <cmath>
#include <new>

#include "engine/graphics.h"
#include "engine/texture.h"

namespace {

// Builds the upper half of a sphere as an indexed triangle list in memory and draws it from there.
// Build walks a grid of longitude and polar angle, noting for each triangle corner a shared vertex
// and the longitude asked for. It then sums face normals into the shared vertices, splits the
// vertices on the seam, and copies everything into flat arrays for Draw. The normals must come
// before the split, so that both sides of the seam inherit the same sum and shade alike.
constexpr float kPi = 3.1415927f;

// The longitude is the one requested, which may be 360 where the shared vertex says 0; the seam
// pass relies on that difference.
struct sIndexRecord {
  int vertex;
  int longitude;
};

}  // namespace

cSkyDome::cSkyDome() = default;

cSkyDome::~cSkyDome() {
  delete texture;
  texture = nullptr;
  Clear();
}

// The texture is left alone, so a rebuild can reuse it; only the destructor deletes it.
void cSkyDome::Clear() {
  delete[] vertices;
  vertices = nullptr;
  delete[] indices;
  indices = nullptr;
  vertexCount = 0;
  triangleCount = 0;
  built = false;
  renderer.ReleaseBuffers();
}

// Searches from the back, where the neighbouring corners were just added. Longitude 360 also
// matches 0, so the last column joins the first.
bool cSkyDome::FindVertex(const std::vector<sDomeVertex>& list, int longitude, int polar, int* index) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const sDomeVertex& v = list[static_cast<size_t>(i)];
    if (v.polar == polar && (v.longitude == longitude || (v.longitude == 0 && longitude == 360))) {
      *index = i;
      return true;
    }
  }
  return false;
}

bool cSkyDome::Build(float radius, float longitudeStep, float polarStep, const char* textureFile) {
  if (!g_graphics) return false;
  Clear();
  graphics = g_graphics;
  // Loaded on the first build only; later calls ignore textureFile.
  if (!texture) {
    texture = new cTexture;
    texture->LoadWithD3DX(graphics, textureFile, D3DFMT_A8R8G8B8, false);
  }
  renderer.graphics = graphics;
  graphics->AddDeviceReceiver(&renderer, true);
  graphics->AddDeviceReceiver(&renderer, false);

  // Fractions are cut off, so 7.9 counts as 7 and anything below 1 is rejected. By then the
  // previous dome is already freed.
  const int s = static_cast<int>(longitudeStep);
  const int t = static_cast<int>(polarStep);
  if (s < 1 || t < 1) return false;

  std::vector<sDomeVertex> list;
  std::vector<sIndexRecord> records;
  auto take = [&](int longitude, int polar) {
    int index = 0;
    if (!FindVertex(list, longitude, polar, &index)) {
      const float lambda = static_cast<float>(longitude) * kPi / 180.0f;
      const float theta = static_cast<float>(polar) * kPi / 180.0f;
      sDomeVertex v{};
      v.vertex.x = radius * std::sin(theta) * std::cos(lambda);
      v.vertex.y = radius * std::cos(theta);
      v.vertex.z = radius * std::sin(theta) * std::sin(lambda);
      v.vertex.u = 1.0f - static_cast<float>(longitude) / 360.0f;
      v.vertex.v = static_cast<float>(polar) / 90.0f;
      v.longitude = longitude;
      v.polar = polar;
      v.seamCopy = -1;
      list.push_back(v);
      index = static_cast<int>(list.size()) - 1;
    }
    records.push_back(sIndexRecord{index, longitude});
  };
  // The ring closes when s divides 360, and the rim reaches the horizon when t divides 90. Steps
  // of 30 and 15 give 12 by 6 cells, 144 triangles and 84 shared vertices, plus 7 seam copies.
  for (int polar = 0; polar <= 90 - t; polar += t) {
    for (int longitude = 0; longitude <= 360 - s; longitude += s) {
      take(longitude, polar + t);
      take(longitude, polar);
      take(longitude + s, polar);
      take(longitude, polar + t);
      take(longitude + s, polar);
      take(longitude + s, polar + t);
    }
  }

  for (size_t i = 0; i + 2 < records.size(); i += 3) {
    SCENE::sVertex& v0 = list[static_cast<size_t>(records[i].vertex)].vertex;
    SCENE::sVertex& v1 = list[static_cast<size_t>(records[i + 1].vertex)].vertex;
    SCENE::sVertex& v2 = list[static_cast<size_t>(records[i + 2].vertex)].vertex;
    const float ax = v1.x - v2.x, ay = v1.y - v2.y, az = v1.z - v2.z;
    const float bx = v0.x - v2.x, by = v0.y - v2.y, bz = v0.z - v2.z;
    // The cross product is as long as twice the triangle's area, so larger faces weigh more. With
    // a positive radius it points into the dome. Cells at the pole have one triangle of zero area,
    // which adds nothing.
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    for (SCENE::sVertex* v : {&v2, &v1, &v0}) {
      v->nx += nx;
      v->ny += ny;
      v->nz += nz;
    }
  }

  for (sIndexRecord& record : records) {
    if (record.longitude != 360) continue;
    const size_t shared = static_cast<size_t>(record.vertex);
    if (list[shared].seamCopy < 0) {
      // A local copy and indices are used because push_back may move the list. The shared vertex
      // has u = 1; with 30-degree steps the last column would otherwise run from 0.083 up to 1
      // instead of down to 0, squeezing the whole texture in backwards.
      sDomeVertex copy = list[shared];
      copy.vertex.u = 0.0f;
      copy.longitude = 360;
      copy.seamCopy = -1;
      list.push_back(copy);
      list[shared].seamCopy = static_cast<int>(list.size()) - 1;
    }
    record.vertex = list[shared].seamCopy;
  }

  // 16-bit indices: whole-degree steps of at least 1 keep the dome well below 65,536 vertices.
  indices = new (std::nothrow) WORD[records.size()];
  vertices = new (std::nothrow) SCENE::sVertex[list.size()];
  // One-degree steps give 91 rings of 361, or 32,851 vertices. Clear frees whichever of the two
  // arrays was allocated.
  if (!indices || !vertices || list.size() > 0xFFFF) {
    Clear();
    return false;
  }
  for (size_t i = 0; i + 2 < records.size(); i += 3) {
    // Reversing the corners makes the triangles clockwise when seen from inside, in line with the
    // inward normals.
    indices[i] = static_cast<WORD>(records[i + 2].vertex);
    indices[i + 1] = static_cast<WORD>(records[i + 1].vertex);
    indices[i + 2] = static_cast<WORD>(records[i].vertex);
  }
  triangleCount = static_cast<int>(records.size() / 3);
  for (size_t i = 0; i < list.size(); ++i) {
    SCENE::sVertex v = list[i].vertex;
    const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    if (length > 0.0f) {
      v.nx /= length;
      v.ny /= length;
      v.nz /= length;
    }
    vertices[i] = v;
  }
  vertexCount = static_cast<int>(list.size());
  built = true;
  return true;
}

// The arrays live in system memory, so they survive a device reset. A texture that did not load is
// replaced by none, and the dome is still drawn.
void cSkyDome::Draw() {
  if (!built || !graphics || !graphics->device) return;
  graphics->SetTexture(texture && texture->deviceTexture ? texture : nullptr);
  graphics->device->SetFVF(SCENE::kVertexFvf);
  graphics->device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertexCount),
                                           static_cast<UINT>(triangleCount), indices, D3DFMT_INDEX16, vertices,
                                           sizeof(SCENE::sVertex));
}
