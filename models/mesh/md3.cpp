// MD3 meshes: the checked load with its Y-up conversion, ".skin" files, tag links, and the frame-blending draw
// through the renderer's dynamic buffers.
#include "models/mesh/md3.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/graphics.h"
#include "engine/scene_vertex.h"
#include "engine/texture_manager.h"
#include "models/scene/byte_reader.h"
#include "models/scene/model_helpers.h"
#include "platform/win32/file_open.h"

// Loads an MD3 mesh into arrays that cModelMD3 owns, then draws it by blending two stored frames.
// Load fills the mesh it is given, lets ConvertAndBound turn everything to Y-up once, and sets
// loaded last; the draw methods refuse to run before that. LoadSkin and AttachToTag come after
// Load, because they need its texture manager, surfaces and tag arrays, and a new Load drops what
// they set. DrawTagged draws a mesh through DrawFrames and DrawSurface, then moves the device's
// world matrix to the linked tag for the next mesh.
cModelMD3* g_md3Model = nullptr;

namespace {

// One unit normal for each pair of stored bytes, at index lo * 256 + hi. It is shared by all
// meshes and filled by the first constructor that runs.
float g_normalTable[256 * 256][3];
bool g_normalTableBuilt = false;

constexpr size_t kMaxPath = 519;

struct sFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The signed cast makes bytes from 0x80 up negative, so they count as blank too. The terminating
// zero also counts, which is why the loops that skip blanks test for the end of the text first.
bool IsBlankOrHigh(char c) { return static_cast<signed char>(c) <= 0x20; }
// strchr also finds the terminator of its own search string, so a zero character has to be ruled
// out separately.
bool IsPunctuation(char c) { return std::strchr("{}()':,/", c) != nullptr && c != '\0'; }

// Whether count records of size bytes at offset lie inside a file of fileSize bytes.
bool BlockFits(int64_t offset, int64_t count, int64_t size, size_t fileSize) {
  // Dividing the room left, instead of multiplying count by size, keeps huge counts from
  // overflowing. With a 1000-byte file, offset 900 and 56-byte records, 100 / 56 gives room for
  // one record, so a count of 2 fails. A count of zero passes even at the very end of the file.
  return offset >= 0 && count >= 0 && size > 0 && offset <= int64_t(fileSize) &&
         count <= (int64_t(fileSize) - offset) / size;
}

void SwapYZ(float* v) { std::swap(v[1], v[2]); }

}  // namespace

void BuildMD3NormalTable() {
  if (g_normalTableBuilt) return;
  for (int lo = 0; lo < 256; ++lo) {
    // The low byte is the angle away from the up axis and the high byte the turn around it.
    // Dividing by 255 makes 255 the same full turn as 0. For lo = 0 the sine is zero and the
    // normal is (0, 1, 0) whatever hi is.
    const double lng = lo * 2.0 * M_PI / 255.0;
    for (int hi = 0; hi < 256; ++hi) {
      const double lat = hi * 2.0 * M_PI / 255.0;
      float* n = g_normalTable[lo * 256 + hi];
      n[0] = float(std::cos(lat) * std::sin(lng));
      // The cosine goes to y rather than z, so the table is already Y-up and ConvertAndBound
      // leaves the stored normal bytes alone.
      n[1] = float(std::cos(lng));
      n[2] = float(std::sin(lat) * std::sin(lng));
    }
  }
  g_normalTableBuilt = true;
}

const float* MD3Normal(uint8_t lo, uint8_t hi) { return g_normalTable[lo * 256 + hi]; }

cModelMD3::cModelMD3() {
  BuildMD3NormalTable();
  // The box starts inside out, so the first position compared replaces both corners.
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

cModelMD3::~cModelMD3() { Clear(); }

// Also frees a mesh whose Load stopped halfway: header.surfaceCount covers just the surfaces
// begun, and arrays not yet made are null. The loop needs the header and the texture manager, so
// both are reset after it. Linked meshes are not owned; just the array of links is deleted.
void cModelMD3::Clear() {
  for (int32_t s = 0; surfaces && s < header.surfaceCount; ++s) {
    sMD3Surface& surface = surfaces[s];
    if (surface.texture && textures) textures->Release(surface.texture);
    delete[] surface.vertices;
    delete[] surface.triangles;
    delete[] surface.texCoords;
    delete[] surface.shaders;
  }
  delete[] surfaces;
  surfaces = nullptr;
  delete[] frames;
  frames = nullptr;
  delete[] tags;
  tags = nullptr;
  delete[] tagLinks;
  tagLinks = nullptr;
  textures = nullptr;
  delete[] path;
  path = nullptr;
  header = sMD3Header{};
  frameA = frameB = 0;
  fraction = 0;
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  vertexTotal = triangleTotal = 0;
  loaded = 0;
}

// Works on mesh, not on this object. A failure after Clear leaves loaded at 0 and whatever was
// already allocated in place, to be freed by the next Clear or the destructor.
bool cModelMD3::Load(cGraphics* graphicsObject, cModelMD3* mesh, const char* filePath,
                     cTextureManager* textureManager) {
  if (!graphicsObject || !filePath || !mesh) return false;
  mesh->Clear();
  sFileBytes bytes;
  if (!ReadFileBytes(filePath, &bytes)) return false;
  const size_t length = std::strlen(filePath);
  mesh->path = new (std::nothrow) char[length + 1];
  if (!mesh->path) return false;
  std::memcpy(mesh->path, filePath, length + 1);

  cByteReader in = bytes.Reader();
  sMD3Header h;
  if (!in.ReadBytes(&h, sizeof h) || std::memcmp(h.ident, "IDP3", 4) != 0 || h.version != 15) return false;
  mesh->graphics = graphicsObject;
  mesh->textures = textureManager;
  mesh->Register();
  const size_t size = bytes.size;
  // Every block must lie inside the file before anything is allocated for it.
  // One frame's tags must fit too: the tag links are made per tag whatever the frame count.
  if (!BlockFits(sizeof h, h.frameCount, sizeof(sMD3Frame), size) || !BlockFits(0, h.tagCount, sizeof(sMD3Tag), size) ||
      !BlockFits(h.tagsOffset, int64_t(h.frameCount) * h.tagCount, sizeof(sMD3Tag), size) ||
      !BlockFits(h.surfacesOffset, h.surfaceCount, 108, size)) {
    return false;
  }
  mesh->header = h;
  mesh->header.surfaceCount = 0;  // counts the surfaces made, for Clear
  mesh->frames = new (std::nothrow) sMD3Frame[size_t(h.frameCount)];
  mesh->tags = new (std::nothrow) sMD3Tag[size_t(h.frameCount) * size_t(h.tagCount)];
  // The trailing parentheses set each link to null, which DrawTagged reads as a tag with nothing
  // attached.
  mesh->tagLinks = new (std::nothrow) cModelMD3*[size_t(h.tagCount)]();
  // Zeroed surfaces give Clear null pointers and no texture to release when a later step fails.
  mesh->surfaces = new (std::nothrow) sMD3Surface[size_t(h.surfaceCount)]();
  if (!mesh->frames || !mesh->tags || !mesh->tagLinks || !mesh->surfaces) return false;
  // The reader still stands at byte 108, just past the header, the position at which the frame
  // block was checked.
  in.ReadBytes(mesh->frames, sizeof(sMD3Frame) * size_t(h.frameCount));
  in.Seek(size_t(h.tagsOffset));
  in.ReadBytes(mesh->tags, sizeof(sMD3Tag) * size_t(h.frameCount) * size_t(h.tagCount));
  // A name that fills its field keeps its first 63 characters.
  for (size_t t = 0; t < size_t(h.frameCount) * size_t(h.tagCount); ++t) mesh->tags[t].name[63] = '\0';

  int64_t start = h.surfacesOffset;
  // The surfaces' blocks of a sound file do not overlap: together they cannot claim more than the file holds.
  int64_t claimed = 0;
  for (int32_t s = 0; s < h.surfaceCount; ++s) {
    if (!BlockFits(start, 1, 108, size)) return false;
    in.Seek(size_t(start));
    char ident[4];
    int32_t fields[9];
    sMD3Surface& surface = mesh->surfaces[s];
    in.ReadBytes(ident, 4);
    in.ReadBytes(surface.name, 68);
    // The surface header is 4 + 68 + 36 = 108 bytes, the size checked before the seek. The offsets
    // among these fields count from the start of the surface, not of the file.
    in.ReadBytes(fields, sizeof fields);
    surface.name[67] = '\0';
    // Counted before its arrays are allocated, so that Clear frees them if one of the checks below
    // fails.
    ++mesh->header.surfaceCount;
    const int32_t frameCount = fields[0], shaderCount = fields[1], vertexCount = fields[2],
                  triangleCount = fields[3], trianglesOffset = fields[4], texOffset = fields[6],
                  verticesOffset = fields[7], endOffset = fields[8];
    // The signs are tested on their own because two negative counts would multiply to a plausible
    // positive one: -2 frames of -3 vertices make 6 records.
    if (vertexCount < 0 || frameCount < 0 ||
        !BlockFits(start + 108, shaderCount, sizeof(sMD3Shader), size) ||
        !BlockFits(start + int64_t(verticesOffset), int64_t(frameCount) * vertexCount, 8, size) ||
        !BlockFits(start + int64_t(trianglesOffset), triangleCount, 12, size) ||
        !BlockFits(start + int64_t(texOffset), vertexCount, 8, size)) {
      return false;
    }
    // Several surfaces could each pass the checks above while pointing at the same bytes. In a
    // 1000 KB file, two surfaces claiming the same 900 KB add up to 1800 KB and are refused, which
    // keeps memory use in proportion to the file.
    claimed += 108 + int64_t(shaderCount) * int64_t(sizeof(sMD3Shader)) + int64_t(frameCount) * vertexCount * 8 +
               int64_t(triangleCount) * 12 + int64_t(vertexCount) * 8;
    if (claimed > int64_t(size)) return false;
    surface.frameCount = frameCount;
    surface.shaderCount = shaderCount;
    surface.vertexCount = vertexCount;
    surface.triangleCount = triangleCount;
    const size_t vertexRecords = size_t(frameCount) * size_t(vertexCount);
    surface.shaders = new (std::nothrow) sMD3Shader[size_t(shaderCount) + 1];
    surface.vertices = new (std::nothrow) sMD3Vertex[vertexRecords + 1];
    surface.triangles = new (std::nothrow) int32_t[size_t(triangleCount) * 3 + 1];
    surface.texCoords = new (std::nothrow) float[size_t(vertexCount) * 2 + 1];
    if (!surface.shaders || !surface.vertices || !surface.triangles || !surface.texCoords) return false;
    // The shader records follow the surface header directly, so the reader is already in place;
    // the other blocks need a seek.
    in.ReadBytes(surface.shaders, sizeof(sMD3Shader) * size_t(shaderCount));
    in.Seek(size_t(start + verticesOffset));
    for (size_t v = 0; v < vertexRecords; ++v) {
      int16_t xyz[3];
      in.ReadBytes(xyz, 6);
      sMD3Vertex& out = surface.vertices[v];
      // Positions are stored as whole 64ths of a unit: 96 becomes 1.5, and the 16-bit range spans
      // -512 to just under 512.
      out.x = xyz[0] / 64.0f;
      out.y = xyz[1] / 64.0f;
      out.z = xyz[2] / 64.0f;
      in.ReadBytes(out.normal, 2);
    }
    in.Seek(size_t(start + trianglesOffset));
    in.ReadBytes(surface.triangles, size_t(triangleCount) * 12);
    // A triangle naming a vertex the surface does not have would read outside its frames.
    for (size_t i = 0; i < size_t(triangleCount) * 3; ++i) {
      if (surface.triangles[i] < 0 || surface.triangles[i] >= vertexCount) return false;
    }
    in.Seek(size_t(start + texOffset));
    in.ReadBytes(surface.texCoords, size_t(vertexCount) * 8);
    // Counts the vertices of all frames, so 10 frames of 100 vertices add 1000, while triangles
    // are counted once because the frames share them.
    mesh->vertexTotal += uint32_t(vertexRecords);
    mesh->triangleTotal += uint32_t(triangleCount);
    if (endOffset <= 0) {
      if (s + 1 < h.surfaceCount) return false;  // the next surface would start here again
      break;
    }
    start += endOffset;
  }
  // Has to follow the last surface, so that the bounds cover them all, and to run just once per
  // load, since a second exchange would undo the first.
  mesh->ConvertAndBound();
  mesh->indices32 = mesh->Supports32BitIndices() ? 1 : 0;
  mesh->loaded = 1;
  return true;
}

// The bounds take in the positions of all frames, not just the one shown, so the box holds still
// while the mesh animates.
void cModelMD3::ConvertAndBound() {
  for (int32_t s = 0; surfaces && s < header.surfaceCount; ++s) {
    sMD3Surface& surface = surfaces[s];
    const size_t records = size_t(surface.frameCount) * size_t(surface.vertexCount);
    for (size_t v = 0; v < records; ++v) {
      sMD3Vertex& p = surface.vertices[v];
      // (1, 2, 3) becomes (1, 3, 2). With no change of sign this is a mirror, not a rotation.
      std::swap(p.y, p.z);
      const sVector3 position{p.x, p.y, p.z};
      MinVector3(&boundsMin, &position, &boundsMin);
      MaxVector3(&boundsMax, &position, &boundsMax);
    }
  }
  // The product is taken in 64 bits, as in Load, so that it cannot overflow.
  for (int64_t t = 0; tags && t < int64_t(header.frameCount) * header.tagCount; ++t) {
    sMD3Tag& tag = tags[t];
    SwapYZ(tag.origin);
    // The axes change frame like the positions: rows and columns 1 and 2 exchanged.
    std::swap(tag.axis[1], tag.axis[2]);
    // Exchanging rows and columns together applies the mirror twice, so a rotation stays a
    // rotation and DrawTagged can turn it into a quaternion. Exchanging just one of them would
    // leave a reflection.
    for (auto& row : tag.axis) std::swap(row[1], row[2]);
  }
  for (int32_t f = 0; frames && f < header.frameCount; ++f) {
    // Without a sign change the smaller value stays the smaller one on its axis, so minimum and
    // maximum keep their roles.
    SwapYZ(frames[f].minimum);
    SwapYZ(frames[f].maximum);
    SwapYZ(frames[f].localOrigin);
  }
}

// The maximum comes first, and either pointer may be null. Both outputs stay untouched when
// nothing is loaded.
bool cModelMD3::GetBounds(sVector3* maximum, sVector3* minimum) const {
  if (!loaded) return false;
  if (maximum) *maximum = boundsMax;
  if (minimum) *minimum = boundsMin;
  return true;
}

bool GetMD3CenterRadius(sVector3* centre, float* radius) {
  const cModelMD3* mesh = g_md3Model;
  if (!mesh || !mesh->loaded) return false;
  BoxCenterRadius(mesh->boundsMin, mesh->boundsMax, centre, radius);
  return true;
}

// Searches the tags of the first frame and returns the index found, or -1. The link is kept per
// tag index and used at all frames, so it relies on each frame listing its tags in the same order.
// A tag matches when tagName begins with its stored name, case included. The child must outlive
// the link, and a null child removes it.
int cModelMD3::AttachToTag(const char* tagName, cModelMD3* child) {
  if (!tags || !tagLinks || !tagName || header.frameCount <= 0) return -1;
  for (int32_t t = 0; t < header.tagCount; ++t) {
    const size_t length = strnlen(tags[t].name, sizeof tags[t].name);
    if (std::strncmp(tags[t].name, tagName, length) == 0 && length <= std::strlen(tagName)) {
      tagLinks[t] = child;
      return t;
    }
  }
  return -1;
}

// The callers make sure that a and b are frames this surface has; they are not checked again here.
// False means there is no device or a buffer could not be made or locked.
bool cModelMD3::DrawSurface(const sMD3Surface& surface, float t, int a, int b) {
  IDirect3DDevice9* device = graphics ? graphics->device : nullptr;
  if (!device) return false;
  if (textures && surface.texture) graphics->SetTexture(textures->GetTexture(surface.texture));
  // Vertices lie frame by frame, so frame 3 of a 100-vertex surface starts at record 300.
  const sMD3Vertex* va = surface.vertices + size_t(a) * size_t(surface.vertexCount);
  const sMD3Vertex* vb = surface.vertices + size_t(b) * size_t(surface.vertexCount);
  // Blends vertex i of both frames: x values of 2 and 6 at t = 0.25 give 3. At t = 0 the result is
  // frame a itself, which DrawFrame relies on. Texture coordinates are stored once for all frames
  // and are copied.
  auto fill = [&](SCENE::sVertex* out, int32_t i) {
    const sMD3Vertex& p = va[i];
    const sMD3Vertex& q = vb[i];
    const float* na = MD3Normal(p.normal[0], p.normal[1]);
    const float* nb = MD3Normal(q.normal[0], q.normal[1]);
    *out = {p.x + t * (q.x - p.x),         p.y + t * (q.y - p.y),         p.z + t * (q.z - p.z),
            na[0] + t * (nb[0] - na[0]),   na[1] + t * (nb[1] - na[1]),   na[2] + t * (nb[2] - na[2]),
            surface.texCoords[2 * i],      surface.texCoords[2 * i + 1]};
  };
  bool ok = true;
  const UINT triangles = UINT(surface.triangleCount);
  if (triangles == 0 || surface.vertexCount == 0) {
    // Nothing to draw.
  } else if (indices32) {
    void* data = nullptr;
    ok = CreateIndexBuffer(triangles * 12) && SUCCEEDED(indexBuffer->Lock(0, 0, &data, 0));
    if (ok) {
      // The buffers hold this surface alone, so its own vertex numbers serve as indices without an
      // offset.
      std::memcpy(data, surface.triangles, size_t(triangles) * 12);
      indexBuffer->Unlock();
      ok = CreateVertexBuffer(UINT(surface.vertexCount) * 32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                              SCENE::kVertexFvf) &&
           LockVertexBuffer(&data);
    }
    if (ok) {
      SCENE::sVertex* out = static_cast<SCENE::sVertex*>(data);
      for (int32_t i = 0; i < surface.vertexCount; ++i) fill(out + i, i);
      // Direct3D needs the buffer unlocked before it draws from it.
      UnlockVertexBuffer();
      device->SetStreamSource(0, vertexBuffer, 0, 32);
      device->SetIndices(indexBuffer);
      device->SetFVF(SCENE::kVertexFvf);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(surface.vertexCount), 0, triangles);
    }
  } else {
    void* data = nullptr;
    // Without 32-bit indices each triangle gets three vertices of its own, so no index buffer is
    // needed: 100 triangles take 300 vertices of 32 bytes, 9600 bytes.
    ok = CreateVertexBuffer(triangles * 3 * 32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, SCENE::kVertexFvf) &&
         LockVertexBuffer(&data);
    if (ok) {
      SCENE::sVertex* out = static_cast<SCENE::sVertex*>(data);
      for (size_t c = 0; c < size_t(triangles) * 3; ++c) fill(out + c, surface.triangles[c]);
      UnlockVertexBuffer();
      device->SetStreamSource(0, vertexBuffer, 0, 32);
      device->SetFVF(SCENE::kVertexFvf);
      device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }
  }
  // Unbinds the texture, also after a failed buffer step, so that the next draw does not inherit
  // it.
  if (textures) graphics->SetTexture(nullptr);
  return ok;
}

bool cModelMD3::DrawFrames(float t, int a, int b) {
  if (!loaded) return false;
  for (int32_t s = 0; s < header.surfaceCount; ++s) {
    const sMD3Surface& surface = surfaces[s];
    if (a < 0 || surface.frameCount <= a) continue;
    // With no second frame to blend towards, the mesh is drawn at a alone. DrawFrame runs its own
    // loop over the surfaces, so this one ends here.
    if (b == a || b < 0 || b >= surface.frameCount) return DrawFrame(a);
    if (!DrawSurface(surface, t, a, b)) return false;
  }
  return true;
}

bool cModelMD3::DrawFrame(int a) {
  if (!loaded) return false;
  for (int32_t s = 0; s < header.surfaceCount; ++s) {
    const sMD3Surface& surface = surfaces[s];
    // A surface without the frame is passed over, not treated as an error: a negative frame draws
    // nothing and still returns true.
    if (a < 0 || surface.frameCount <= a) continue;
    if (!DrawSurface(surface, 0.0f, a, a)) return false;
  }
  return true;
}

// Follows one link per mesh, the first tag that has a child. The world matrix is not put back at
// the end, so whoever draws next has to set its own.
bool cModelMD3::DrawTagged() {
  // A chain that links back to itself stops after every mesh has been drawn once per link.
  cModelMD3* mesh = this;
  // AttachToTag does not look for loops, so the limit is what ends a circular chain.
  for (int depth = 0; mesh && depth < 64; ++depth) {
    if (!mesh->DrawFrames(mesh->fraction, mesh->frameA, mesh->frameB)) return false;
    IDirect3DDevice9* device = mesh->graphics ? mesh->graphics->device : nullptr;
    if (!device) return true;
    D3DMATRIX worldRaw;
    // For a linked mesh this reads back the matrix set in the round before, so placements add up
    // along the chain.
    device->GetTransform(D3DTS_WORLD, &worldRaw);
    sMatrix world;
    std::memcpy(&world, &worldRaw, sizeof world);
    int32_t i = 0;
    while (i < mesh->header.tagCount && !mesh->tagLinks[i]) ++i;
    if (i >= mesh->header.tagCount || mesh->header.frameCount <= 0) return true;
    // Tags only at frames the mesh has: frame a alone when b is not one of them.
    const int32_t frames = mesh->header.frameCount;
    // With 10 frames, a frameA of 12 becomes 9, while a frameB of 12 falls back to a, which leaves
    // the tag unblended.
    const int32_t a = mesh->frameA < 0 ? 0 : mesh->frameA >= frames ? frames - 1 : mesh->frameA;
    const int32_t b = mesh->frameB < 0 || mesh->frameB >= frames ? a : mesh->frameB;
    // Tags lie frame by frame: with 3 tags per frame, tag 1 of frame 2 is record 7.
    const sMD3Tag& ta = mesh->tags[size_t(a) * size_t(mesh->header.tagCount) + size_t(i)];
    const sMD3Tag& tb = mesh->tags[size_t(b) * size_t(mesh->header.tagCount) + size_t(i)];
    auto rotation = [](const sMD3Tag& tag) {
      sMatrix m = IdentityMatrix();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = tag.axis[r][c];
      return BuildQuaternionFromMatrix(m);
    };
    const float f = mesh->fraction;
    // The rotations are blended as quaternions because mixing the axes number by number would
    // shrink and skew the attached mesh between frames.
    sMatrix tag = BuildMatrixFromQuaternion(SlerpQuaternions(rotation(ta), rotation(tb), f));
    // Row 3 holds the translation, and origins are blended in a straight line like the vertices,
    // so the child stays on its joint.
    for (int k = 0; k < 3; ++k) tag.m[3][k] = ta.origin[k] + f * (tb.origin[k] - ta.origin[k]);
    MultiplyMatrixInPlace(tag, world);
    D3DMATRIX placed;
    std::memcpy(&placed, &tag, sizeof placed);
    device->SetTransform(D3DTS_WORLD, &placed);
    mesh = mesh->tagLinks[i];
  }
  return true;
}

// Skips blanks and // comments, then takes a quoted string without its quotes, a single
// punctuation character, or a run up to the next blank or punctuation. The slash is punctuation,
// so an unquoted a/b.tga comes out as three tokens: a, / and b.tga.
const char* NextMD3Token(const char* text, char* token, size_t capacity) {
  if (!text || !token || capacity == 0) return nullptr;
  token[0] = '\0';
  const char* p = text;
  for (;;) {
    while (*p && IsBlankOrHigh(*p)) ++p;
    if (!*p) return nullptr;
    if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\n') ++p;
      continue;
    }
    break;
  }
  size_t n = 0;
  auto put = [&](char c) {
    // Characters beyond the capacity are dropped while the position still moves on, so an overlong
    // token is cut but not split into two.
    if (n + 1 < capacity) token[n++] = c;
  };
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') put(*p++);
    if (*p == '"') ++p;
  } else if (IsPunctuation(*p)) {
    put(*p++);
  } else {
    while (*p && !IsBlankOrHigh(*p) && !IsPunctuation(*p)) put(*p++);
  }
  token[n] = '\0';
  return p;
}

// Changes just the letters A to Z, whatever the locale, and hands a null pointer straight back.
char* LowerCaseInPlace(char* text) {
  for (char* p = text; p && *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
  }
  return text;
}

// The mesh needs a texture manager, so Load has to come first. True means the file could be
// opened, not that a surface got a texture.
bool cModelMD3::LoadSkin(const char* modelFolder, cModelMD3* mesh, const char* skinPath) {
  if (!mesh || !mesh->textures || !skinPath) return false;
  std::unique_ptr<std::FILE, sFileCloser> file(PlatformOpenFile(skinPath, "rt"));
  if (!file) return false;
  char line[1024];
  while (std::fgets(line, sizeof line, file.get())) {
    char surfaceName[1024], token[1024], texture[1024] = "";
    const char* p = NextMD3Token(line, surfaceName, sizeof surfaceName);
    if (!p) continue;
    LowerCaseInPlace(surfaceName);
    // These lines name attachment points, which carry no texture.
    if (std::strncmp(surfaceName, "tag_", 4) == 0) continue;
    while ((p = NextMD3Token(p, token, sizeof token))) {
      if (token[0] == ',' || token[0] == '\\' || !std::strchr(token, '.')) continue;
      // The last token with a dot wins. For l_legs,models/players/x/band.tga the slashes split the
      // path, so just band.tga is kept and looked up in modelFolder. Both buffers hold 1024 bytes,
      // so the copy fits.
      std::strcpy(texture, token);
    }
    if (!texture[0]) continue;
    const std::string full = std::string(modelFolder ? modelFolder : "") + "/" + texture;
    if (full.size() > kMaxPath) continue;
    for (int32_t s = 0; s < mesh->header.surfaceCount; ++s) {
      sMD3Surface& surface = mesh->surfaces[s];
      if (std::strcmp(surface.name, surfaceName) != 0) continue;
      // Each surface holds its own texture number, which Clear releases once. Releasing the old
      // one first lets a skin be loaded over another without leaking it.
      if (surface.texture) mesh->textures->Release(surface.texture);
      surface.texture = mesh->textures->LoadTexture(mesh->graphics, full.c_str(), D3DFMT_UNKNOWN, true);
    }
  }
  return true;
}
