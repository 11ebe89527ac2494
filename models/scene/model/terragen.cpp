// Terragen files: the chunk scan after the "TERRAGEN" "TERRAIN " words, the "ALTW" elevation grid and the
// triangles built from it.
#include "models/scene/model/terragen.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "models/scene/byte_reader.h"
#include "models/scene/model_helpers.h"

namespace MODEL {

namespace {

// Length of the two 8-byte words that open the file. Load refuses a file of this size or less, so
// at least one byte follows them.
constexpr size_t kHeaderSize = 16;

// Points are stored row by row, so the point at column x of row y is points[y * width + x]. The
// pointer stays null until ReadElevations has allocated it, and Load takes a null pointer as "no
// elevations".
struct sGrid {
  std::unique_ptr<SCENE::sVertex[]> points;
  int width = 0;   // points along x
  int height = 0;  // points along y
};

// The elevations after "ALTW": one vertex per point, normals still zero. False when they do not fit.
bool ReadElevations(cByteReader& in, int width, int height, sGrid* grid) {
  int16_t heightScale, baseHeight;
  if (!in.Read(&heightScale) || !in.Read(&baseHeight)) return false;
  // A cell needs four corners, hence two points each way. An "ALTW" chunk that comes before the
  // size chunks arrives with 0 here and fails.
  if (width <= 1 || height <= 1) return false;
  // The product is formed in 64 bits because a "SIZE" of 65535 gives 65536 points a side, and
  // 65536 * 65536 no longer fits in 32.
  const uint64_t points = uint64_t(width) * uint64_t(height);
  // Two bytes per elevation are checked up front, so the loop below can read without testing each
  // value.
  if (2 * points > in.Remaining()) return false;
  // A scale of 16384 gives 0.25, so with a base height of 100 an elevation of 400 ends at 200. A
  // stored scale of 0 means the elevations are used as they are.
  const float factor = heightScale == 0 ? 1.0f : float(heightScale) / 65536.0f;
  grid->points.reset(new (std::nothrow) SCENE::sVertex[points]);
  if (!grid->points) return false;
  grid->width = width;
  grid->height = height;
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const float e = float(in.Read<int16_t>());
      grid->points[size_t(i) * size_t(width) + size_t(j)] = {
          float(j), float(i), float(baseHeight) + factor * e, 0, 0, 0, float(j) / float(width),
          float(i) / float(height)};
    }
  }
  return true;
}

void AddNormal(SCENE::sVertex& v, const sVector3& n) {
  v.nx += n.x;
  v.ny += n.y;
  v.nz += n.z;
}

sVector3 Minus(const SCENE::sVertex& a, const SCENE::sVertex& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

cTerragen::~cTerragen() = default;

bool cTerragen::Load() {
  if (!renderContext || loaded || !path) return false;
  sFileBytes bytes;
  if (!ReadFileBytes(path, &bytes) || bytes.size <= kHeaderSize) return false;
  // Once AddMesh succeeds the node owns the mesh, so the later failure returns leave it attached
  // to root instead of deleting it.
  root = new (std::nothrow) SCENE::sNode;
  SCENE::sMesh* mesh = new (std::nothrow) SCENE::sMesh;
  if (!root || !mesh) {
    delete mesh;
    return false;
  }
  SCENE::InitMesh(mesh);
  // CreateNode resets the node, so it has to run before AddMesh. If either fails the mesh is not
  // yet on the node and must be deleted here.
  if (!SCENE::CreateNode(root, "<TERRAIN>", nullptr) || !SCENE::AddMesh(root, mesh)) {
    SCENE::DeleteMesh(mesh);
    return false;
  }
  cByteReader in = bytes.Reader();
  if (!in.StartsWith("TERRAGENTERRAIN ", kHeaderSize)) return false;
  in.Skip(kHeaderSize);

  // Default spacing, kept unless a "SCAL" chunk replaces it.
  root->local = BuildScalingMatrix(30, 30, 30);
  int width = 0, height = 0;
  sGrid grid;
  bool scanning = true;
  // Every chunk starts on a 4-byte boundary; a chunk cut off by the end of the file ends the scan, and an
  // unknown tag is stepped over.
  while (scanning && in.Remaining() >= 4) {
    char tag[4];
    in.ReadBytes(tag, 4);
    auto is = [&](const char* name) { return std::memcmp(tag, name, 4) == 0; };
    if (is("XPTS") || is("YPTS") || is("SIZE")) {
      uint16_t value;
      if (!in.Read(&value)) break;
      if (is("XPTS")) width = value;
      else if (is("YPTS")) height = value;
      else width = height = int(value) + 1;
    } else if (is("SCAL")) {
      float scale[3];
      if (!in.Read(&scale[0]) || !in.Read(&scale[1]) || !in.Read(&scale[2])) break;
      root->local = BuildScalingMatrix(scale[0], scale[1], scale[2]);
    } else if (is("CRAD")) {
      if (!in.Skip(4)) break;
    } else if (is("CRVM")) {
      if (!in.Skip(1)) break;
    } else if (is("ALTW")) {
      // The scan ends with the elevations, so the size and scale chunks count only when they come
      // before this one.
      if (!ReadElevations(in, width, height, &grid)) return false;
      scanning = false;
    } else if (is("EOF ")) {
      scanning = false;
    }
    in.Align(4);
  }
  bytes.data.reset();
  // The root has no parent and UpdateTransforms leaves such a node's world alone, so it is set
  // here.
  root->world = root->local;
  // A file without elevations still loads; its mesh keeps a triangle count of 0 and DrawMesh
  // passes over it.
  if (!grid.points) {
    loaded = true;
    return true;
  }

  const uint64_t cells = uint64_t(grid.width - 1) * uint64_t(grid.height - 1);
  // Three vertices per triangle must fit in an int. A grid of 257 by 257 points has 65536 cells,
  // 131072 triangles and 393216 vertices.
  if (2 * cells > uint64_t(INT32_MAX) / 3) return false;
  const int triangles = int(2 * cells);
  mesh->vertices = new (std::nothrow) SCENE::sVertex[3 * size_t(triangles)];
  if (!mesh->vertices) return false;
  mesh->triangleCount = triangles;
  mesh->vertexCount = 3 * triangles;
  triangleTotal = unsigned(triangles);
  // This total counts the shared grid points, 66049 for 257 by 257, not the expanded vertices of
  // the mesh.
  vertexTotal = unsigned(uint64_t(grid.width) * uint64_t(grid.height));

  // Corner indices of each triangle, cells row by row: (A, B, C) and (A, C, D).
  std::unique_ptr<uint32_t[]> corners(new (std::nothrow) uint32_t[3 * size_t(triangles)]);
  if (!corners) return false;
  SCENE::sVertex* p = grid.points.get();
  const uint32_t w = uint32_t(grid.width);
  size_t k = 0;
  for (uint32_t i = 0; i + 1 < uint32_t(grid.height); ++i) {
    for (uint32_t j = 0; j + 1 < w; ++j) {
      // With w = 4, i = 1 and j = 2 the corners are a = 6, b = 10, c = 11 and d = 7.
      const uint32_t a = i * w + j, b = (i + 1) * w + j, c = (i + 1) * w + j + 1, d = i * w + j + 1;
      // Unnormalised face normals: larger faces weigh more.
      const sVector3 n1 = ComputeCrossProduct(Minus(p[b], p[a]), Minus(p[c], p[a]));
      const sVector3 n2 = ComputeCrossProduct(Minus(p[c], p[a]), Minus(p[d], p[a]));
      // The sums build up in the grid points, which neighbouring cells share; that is what smooths
      // the normals. They can be normalised only after the last cell.
      for (uint32_t v : {a, b, c}) AddNormal(p[v], n1);
      for (uint32_t v : {a, c, d}) AddNormal(p[v], n2);
      const uint32_t list[6] = {a, b, c, a, c, d};
      std::memcpy(&corners[k], list, sizeof list);
      k += 6;
    }
  }
  for (size_t v = 0; v < size_t(vertexTotal); ++v) {
    sVector3 n{p[v].nx, p[v].ny, p[v].nz};
    NormalizeVec3InPlace(n);
    p[v].nx = n.x;
    p[v].ny = n.y;
    p[v].nz = n.z;
  }
  // The mesh is drawn without an index array, so shared points are written out once per corner.
  // Positions are scaled here because DrawMesh applies no node matrix to a model without
  // animations.
  for (size_t v = 0; v < size_t(mesh->vertexCount); ++v) {
    SCENE::sVertex out = p[corners[v]];
    const sVector3 placed = TransformCoord({out.x, out.y, out.z}, root->world);
    out.x = placed.x;
    out.y = placed.y;
    out.z = placed.z;
    mesh->vertices[v] = out;
    AddToBounds(placed);
  }
  loaded = true;
  return true;
}

}  // namespace MODEL
