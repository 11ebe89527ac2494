// MD2 files: the header checked against the file, frames decoded into one mesh each with the shared
// triangles, and playback that blends the current frame towards the next.
#include "models/mesh/model_md2.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/graphics.h"
#include "models/scene/byte_reader.h"

namespace {

// Frames times (vertices and indices) beyond this many bytes are treated as memory that is not there.
constexpr uint64_t kMeshBudget = uint64_t(1) << 30;

// Whether count records of size bytes at offset lie inside a file of fileSize bytes.
bool InFile(int32_t offset, int64_t count, int64_t size, size_t fileSize) {
  // The sum is done in 64 bits, so a huge 32-bit count cannot wrap round to a small size. Touching
  // the end is allowed: 10 records of 12 bytes at offset 68 end at byte 188, which fits a file of
  // 188 bytes but not one of 187.
  return offset >= 0 && count >= 0 && uint64_t(offset) + uint64_t(count) * uint64_t(size) <= fileSize;
}

}  // namespace

cModelMD2::~cModelMD2() { FreeRawData(); }

// Drops the decoded file data only; the header, the meshes and the materials stay, which lets
// BuildMeshes call this once the meshes hold their own copies.
void cModelMD2::FreeRawData() {
  frames.reset();
  triangles.reset();
  texCoords.reset();
}

void cModelMD2::Clear() {
  FreeRawData();
  ClearBase();
}

bool cModelMD2::Load() {
  if (!CanLoad()) return false;
  FreeRawData();
  sFileBytes bytes;
  if (!ReadFileBytes(path, &bytes)) {
    Clear();
    return false;
  }
  cByteReader file = bytes.Reader();
  sMD2Header& h = header;
  int32_t* fields = &h.ident;
  // The fields are filled in declaration order, so the members of sMD2Header must keep the order
  // of the file.
  for (int i = 0; i < 17; ++i) file.Read(&fields[i]);
  // Two float triples and a 16-byte name take 40 bytes, then each vertex takes 4: a frame of 100
  // vertices needs 440.
  const int64_t frameBytes = 40 + 4 * int64_t(h.vertexCount);
  // Counts and offsets come from the file: every block must lie inside it, and each frame must hold its
  // vertices within the frame size the block is read by.
  bool ok = !file.Failed() && std::memcmp(&h.ident, "IDP2", 4) == 0 && h.version == 8 && h.frameCount >= 1 &&
            h.vertexCount >= 0 && h.frameSize >= frameBytes &&
            InFile(h.frameOffset, h.frameCount, h.frameSize, bytes.size) &&
            InFile(h.triangleOffset, h.triangleCount, 12, bytes.size) &&
            InFile(h.texCoordOffset, h.texCoordCount, 4, bytes.size);
  if (ok) {
    // Negative counts were ruled out above, so the casts keep their values. A triangle costs three
    // 16-bit indices, 6 bytes. With 32-byte vertices, 1000 vertices and 2000 triangles make 44064
    // bytes a frame, and 200 such frames 8812800.
    const uint64_t perFrame = uint64_t(h.vertexCount) * sizeof(SCENE::sVertex) + uint64_t(h.triangleCount) * 6 + 64;
    ok = perFrame * uint64_t(h.frameCount) <= kMeshBudget;
  }
  if (ok) {
    // A failed allocation gives null instead of throwing, so it ends as a failed load like a bad
    // header does.
    frames.reset(new (std::nothrow) sMD2Frame[size_t(h.frameCount)]);
    triangles.reset(new (std::nothrow) sMD2Triangle[size_t(h.triangleCount) + 1]);
    texCoords.reset(new (std::nothrow) float[size_t(h.texCoordCount) + 1][2]);
    ok = frames && triangles && texCoords;
  }
  if (ok) {
    // The seek has to run before Sub, which takes its window from the cursor; the comma keeps the
    // two in that order.
    cByteReader block = (file.Seek(size_t(h.frameOffset)), file.Sub(size_t(h.frameCount) * size_t(h.frameSize)));
    for (int32_t f = 0; f < h.frameCount && ok; ++f) {
      sMD2Frame& frame = frames[size_t(f)];
      for (float& v : frame.scale) block.Read(&v);
      for (float& v : frame.translate) block.Read(&v);
      block.ReadBytes(frame.name, 16);
      // A name that fills all 16 bytes loses its last character to the terminator.
      frame.name[15] = 0;
      frame.vertices.reset(new (std::nothrow) sMD2Vertex[size_t(h.vertexCount) + 1]);
      ok = frame.vertices != nullptr;
      for (int32_t v = 0; ok && v < h.vertexCount; ++v) {
        // Positions are stored as bytes and spread over the frame's own box: byte 128 with scale
        // 0.5 and translate -32 gives 32. The fourth byte is an index into the normal table,
        // checked later in BuildMeshes.
        uint8_t packed[4] = {};
        block.ReadBytes(packed, 4);
        sMD2Vertex& out = frame.vertices[size_t(v)];
        out.x = packed[0] * frame.scale[0] + frame.translate[0];
        out.y = packed[1] * frame.scale[1] + frame.translate[1];
        out.z = packed[2] * frame.scale[2] + frame.translate[2];
        out.normal = packed[3];
      }
      ok = ok && !block.Failed();
    }
  }
  if (ok) {
    file.Seek(size_t(h.triangleOffset));
    for (int32_t t = 0; t < h.triangleCount; ++t) {
      for (uint16_t& v : triangles[size_t(t)].vertex) file.Read(&v);
      for (uint16_t& v : triangles[size_t(t)].texCoord) file.Read(&v);
    }
    file.Seek(size_t(h.texCoordOffset));
    for (int32_t t = 0; t < h.texCoordCount; ++t) {
      // These are whole texel positions; BuildMeshes divides them by the skin size.
      texCoords[size_t(t)][0] = float(file.Read<int16_t>());
      texCoords[size_t(t)][1] = float(file.Read<int16_t>());
    }
    ok = !file.Failed() && BuildMeshes();
  }
  // BuildMeshes can stop with some meshes filled and others not, so every failure after the file
  // is read goes through Clear.
  if (!ok) {
    Clear();
    return false;
  }
  ComputeBounds();
  return true;
}

bool cModelMD2::BuildMeshes() {
  const sMD2Header& h = header;
  const uint32_t vertexCount = uint32_t(h.vertexCount);
  // Triangles that name a vertex the frames do not have are left out.
  uint32_t drawable = 0;
  for (int32_t t = 0; t < h.triangleCount; ++t) {
    const sMD2Triangle& tri = triangles[size_t(t)];
    // Each test adds 0 or 1. The loop that writes the indices below uses the same condition, so
    // the storage sized from this count is filled exactly.
    drawable += tri.vertex[0] < vertexCount && tri.vertex[1] < vertexCount && tri.vertex[2] < vertexCount;
  }
  vertexTotal = uint32_t(h.frameCount) * vertexCount;
  faceTotal = uint32_t(h.frameCount) * uint32_t(h.triangleCount);
  meshes = new (std::nothrow) sModelMesh[size_t(h.frameCount)]();
  materials = new (std::nothrow) sModelMaterial[1]();
  if (!meshes || !materials) return false;
  // The counts are set only once both arrays exist.
  meshCount = uint32_t(h.frameCount);
  materialCount = 1;

  // The texture coordinates are the same in every frame; a skin side of 0 gives coordinates 0.
  std::unique_ptr<float[][2]> uv(new (std::nothrow) float[vertexCount + 1][2]());
  if (!uv) return false;
  const float width = h.skinWidth ? float(h.skinWidth) : 0.0f;
  const float height = h.skinHeight ? float(h.skinHeight) : 0.0f;
  for (int32_t t = 0; t < h.triangleCount; ++t) {
    const sMD2Triangle& tri = triangles[size_t(t)];
    for (int c = 0; c < 3; ++c) {
      // Corners are checked one by one here. When several corners give the same vertex different
      // coordinates, the last one in file order stays.
      if (tri.vertex[c] >= vertexCount || tri.texCoord[c] >= uint32_t(h.texCoordCount)) continue;
      const float* st = texCoords[tri.texCoord[c]];
      // Texel 64 on a skin 256 wide becomes 0.25.
      uv[tri.vertex[c]][0] = width != 0 ? st[0] / width : 0.0f;
      uv[tri.vertex[c]][1] = height != 0 ? st[1] / height : 0.0f;
    }
  }

  for (uint32_t f = 0; f < meshCount; ++f) {
    const sMD2Frame& frame = frames[f];
    sModelMesh& mesh = meshes[f];
    mesh.name = CopyMeshName(frame.name);
    mesh.vertices = new (std::nothrow) SCENE::sVertex[vertexCount + 1]();
    mesh.groups = new (std::nothrow) sModelIndexGroup[1]();
    if (!mesh.vertices || !mesh.groups) return false;
    mesh.vertexCount = vertexCount;
    mesh.groupCount = 1;
    for (uint32_t v = 0; v < vertexCount; ++v) {
      const sMD2Vertex& in = frame.vertices[v];
      // Indices past the table get no normal.
      static const float kNone[3] = {0, 0, 0};
      const float* n = in.normal < kMd2NormalCount ? kMd2Normals[in.normal] : kNone;
      // Y and Z change places in positions and normals alike, so (1, 2, 3) is stored as (1, 3, 2).
      // The swap mirrors the space, while the triangles keep the corner order of the file.
      mesh.vertices[v] = {in.x, in.z, in.y, n[0], n[2], n[1], uv[v][0], uv[v][1]};
    }
    sModelIndexGroup& group = mesh.groups[0];
    group.material = 0;
    if (!AllocateIndices(&group, drawable, false)) return false;
    group.triangleCount = drawable;
    uint16_t* out = IndexGroupIndices16(group);
    for (int32_t t = 0; t < h.triangleCount; ++t) {
      const sMD2Triangle& tri = triangles[size_t(t)];
      if (tri.vertex[0] >= vertexCount || tri.vertex[1] >= vertexCount || tri.vertex[2] >= vertexCount) continue;
      for (uint16_t v : tri.vertex) *out++ = v;
    }
  }

  sModelMaterial& m = materials[0];
  for (int i = 0; i < 4; ++i) {
    m.diffuse[i] = 1.0f;
    m.ambient[i] = i < 3 ? 0.05f : 1.0f;
  }
  // Playback and drawing work from the meshes alone, so the decoded data can go.
  FreeRawData();
  return true;
}

void cModelMD2::StartTiming(float time) {
  if (lastFrame != firstFrame && time > 0) {
    timed = true;
    animated = true;
    // Both ends of the range count: time 1.5 over frames 40 to 45 is six frames of 0.25 each.
    // Update looks at timed to choose between playback and a still frame.
    timePerFrame = time / float(lastFrame - firstFrame + 1);
  } else {
    animated = true;
  }
}

bool cModelMD2::SetAnimation(const char* name, float time, float newSpeed, bool newLoop) {
  if (!name) return false;
  // The buffer holds 18 characters, so at most 17 are copied and the last place is kept for the
  // zero that strncpy may not write.
  std::strncpy(animationName, name, 17);
  animationName[17] = 0;
  const size_t length = std::strlen(animationName);
  const int finalFrame = int(meshCount) - 1;
  // Only the length of the asked name is compared, so "run" matches "run1" and "run2".
  auto matches = [&](uint32_t f) { return meshes[f].name && std::strncmp(meshes[f].name, animationName, length) == 0; };
  bool found = false;
  // The range is the first unbroken run of matches: with stand1, stand2, run1, stand3, the name
  // "stand" gives frames 0 to 1.
  for (uint32_t f = 0; meshes && f < meshCount; ++f) {
    if (!matches(f)) continue;
    firstFrame = int(f);
    uint32_t end = f;
    while (end + 1 < meshCount && matches(end + 1)) ++end;
    lastFrame = int(end);
    found = true;
    break;
  }
  // With no match the range ends at the last frame and firstFrame keeps its value.
  if (!found) lastFrame = finalFrame;
  totalTime = time;
  speed = newSpeed < 0 ? 1.0f : newSpeed;
  loop = newLoop;
  StartTiming(time);
  return true;
}

bool cModelMD2::SetAnimationRange(int first, int last, float time, float newSpeed, bool newLoop) {
  totalTime = time;
  speed = newSpeed;
  loop = newLoop;
  // The range is stored unchecked; PlaybackFrames and RenderMesh bring it back to existing frames
  // when drawing.
  lastFrame = last;
  firstFrame = first;
  StartTiming(time);
  return true;
}

// The caller must pass a frame below meshCount and at least that mesh's vertexCount vertices;
// neither is checked here.
bool cModelMD2::DrawFrame(uint32_t frame, const SCENE::sVertex* vertices) {
  const sModelMesh& mesh = meshes[frame];
  if (materialCount > 0) ApplyMaterial(materials[0], false);
  DrawIndexGroup(mesh.groups[0], false, vertices, mesh.vertexCount);
  return true;
}

bool cModelMD2::RenderMesh(uint32_t index) {
  if (!loaded || meshCount == 0) return false;
  const uint32_t frame = index < meshCount ? index : meshCount - 1;
  return DrawFrame(frame, meshes[frame].vertices);
}

void cModelMD2::PlaybackFrames(float time, int* current, int* next, float* u) const {
  // With total time 1.5, frame time 0.25, speed 1 and frames 40 to 45, a looping clock at 1.6
  // wraps to 0.1: position 40.4, so frame 40 blends 0.4 towards 41. Without loop it holds at 1.5:
  // position 46 is capped to 45 and the blend is 0.
  const float t = (time > totalTime && !loop) ? totalTime : std::fmod(time * speed, totalTime);
  const float position = t / timePerFrame + float(firstFrame);
  // A range outside the frames, or a clock that is not a number, stays on frames that exist.
  const int last = int(meshCount) - 1;
  auto clamp = [last](long long f) { return int(f < 0 ? 0 : (f > last ? last : f)); };
  // The size is tested before the cast because converting a float that does not fit the integer is
  // undefined.
  const long long i = std::isfinite(position) && std::fabs(position) < 1e9f ? static_cast<long long>(position) : 0;
  *u = std::fmod(t, timePerFrame) / timePerFrame;
  if (!std::isfinite(*u)) *u = 0;
  *current = clamp(i < lastFrame ? i : lastFrame);
  *next = clamp(i + 1 > lastFrame ? firstFrame : i + 1);
}

bool cModelMD2::Update(float time) {
  if (!loaded || meshCount == 0) return false;
  if (!timed) {
    RenderMesh(uint32_t(firstFrame));
    return true;
  }
  int current, next;
  float u;
  PlaybackFrames(time, &current, &next, &u);
  // Every mesh has the same vertex count and order, so vertex v of one frame pairs with vertex v
  // of the other.
  const sModelMesh& a = meshes[current];
  const sModelMesh& b = meshes[next];
  std::unique_ptr<SCENE::sVertex[]> blend(new (std::nothrow) SCENE::sVertex[a.vertexCount + 1]);
  if (!blend) return false;
  for (uint32_t v = 0; v < a.vertexCount; ++v) {
    float from[8], to[8], out[8];
    std::memcpy(from, &a.vertices[v], sizeof from);
    std::memcpy(to, &b.vertices[v], sizeof to);
    // All eight floats are blended, normals included, without making the normals unit length
    // again. Texture coordinates are equal in both frames and so stay put.
    for (int k = 0; k < 8; ++k) out[k] = from[k] + u * (to[k] - from[k]);
    std::memcpy(&blend[v], out, sizeof out);
  }
  // The triangle list is the same in every frame, so the current frame's indices fit the blended
  // vertices.
  return DrawFrame(uint32_t(current), blend.get());
}
