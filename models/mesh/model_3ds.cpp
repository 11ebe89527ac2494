// 3DS files: the chunk tree read through checked cursors, smoothing-group splits and vertex normals, the
// build of meshes and materials, and drawing mesh by mesh or through the key-frame tree.
#include "models/mesh/model_3ds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/model_helpers.h"

namespace {

// Turns the bytes of a 3DS file into finished meshes and draws them. Load opens the outermost
// chunk, the Read methods walk the nested chunks and fill objects, materials and key-frame nodes,
// EvaluateFrame poses the objects, SmoothObject splits vertices and sums normals, and BuildMeshes
// moves the result into the base class's arrays. Posing moves vertices and can append objects, so
// bounds, normals and mesh numbers are taken after it. A value cut short makes its Read method
// return false, and Load then clears the whole model.
constexpr uint16_t kMain = 0x4D4D;
constexpr uint16_t kProject = 0xC23D;
constexpr uint16_t kEditor = 0x3D3D;
constexpr uint16_t kEditorAlt = 0x3DAA;
constexpr uint16_t kNamedObject = 0x4000;
constexpr uint16_t kMaterial = 0xAFFF;
constexpr uint16_t kKeyframes = 0xB000;

// On failure the values before the missing one are already written, so the callers read into a
// local array first.
bool ReadFloats(cByteReader& reader, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (!reader.Read(&out[i])) return false;
  }
  return true;
}

// The first sub-chunk of a colour chunk: three floats or three bytes; any other leaves the colour.
bool ReadColor(cByteReader& body, float rgb[3]) {
  s3dsChunk sub;
  // An empty or damaged colour chunk is no error: the material keeps the colour it had.
  if (!Next3dsChunk(body, &sub)) return true;
  if (sub.id == 0x0010 || sub.id == 0x0013) {
    float value[3];
    if (!ReadFloats(sub.body, value, 3)) return false;
    std::memcpy(rgb, value, sizeof value);
  } else if (sub.id == 0x0011 || sub.id == 0x0012) {
    uint8_t value[3];
    if (!sub.body.ReadBytes(value, 3)) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = value[i] / 255.0f;
  }
  return true;
}

// The first sub-chunk of a percentage chunk: a 16-bit percentage or a float.
bool ReadPercent(cByteReader& body, float* value) {
  s3dsChunk sub;
  if (!Next3dsChunk(body, &sub)) return true;
  // The integer form counts hundredths, so 25 becomes 0.25; the float form below is stored
  // undivided.
  if (sub.id == 0x0030) {
    int16_t percent;
    if (!sub.body.Read(&percent)) return false;
    *value = percent / 100.0f;
  } else if (sub.id == 0x0031) {
    if (!sub.body.Read(value)) return false;
  }
  return true;
}

bool ReadByteColour(cByteReader& body, float rgb[3]) {
  uint8_t value[3];
  if (!body.ReadBytes(value, 3)) return false;
  for (int i = 0; i < 3; ++i) rgb[i] = value[i] / 255.0f;
  return true;
}

// Indices are stored as read from the file, so both the normal sums and the index buffers depend
// on this test.
bool FaceIsDrawable(const s3dsFace& face, size_t vertexCount) {
  return face.index[0] < vertexCount && face.index[1] < vertexCount && face.index[2] < vertexCount;
}

}  // namespace

bool Next3dsChunk(cByteReader& parent, s3dsChunk* chunk) {
  if (parent.Remaining() < 6) return false;
  const uint16_t id = parent.Read<uint16_t>();
  const uint32_t length = parent.Read<uint32_t>();
  // The length counts the 6-byte header, so 14 means a body of 8 bytes. The test for less than 6
  // comes first because the unsigned length - 6 would wrap to a huge number. Skipping the rest
  // leaves the parent empty, so a further call fails too instead of reading headers out of bad
  // data.
  if (length < 6 || length - 6 > parent.Remaining()) {
    parent.Skip(parent.Remaining());
    return false;
  }
  chunk->id = id;
  chunk->body = parent.Sub(length - 6);
  return true;
}

// Reads on past 63 characters so that the cursor ends behind the zero, where ReadObjectChunk and
// ReadMaterialGroup continue with the next field.
void Read3dsName(cByteReader& reader, char name[64]) {
  size_t kept = 0;
  uint8_t c;
  while (reader.Read(&c) && c != 0) {
    if (kept < 63) name[kept++] = char(c);
  }
  name[kept] = 0;
}

// instanceCopy, useCount and used stay at their defaults, so the copy starts as an object that no
// node has claimed.
std::unique_ptr<s3dsObject> s3dsObject::Clone() const {
  auto copy = std::make_unique<s3dsObject>();
  std::memcpy(copy->name, name, sizeof name);
  copy->vertices = vertices;
  copy->texCoords = texCoords;
  copy->faces = faces;
  for (const auto& group : materialGroups) copy->materialGroups.push_back(std::make_unique<s3dsMaterialGroup>(*group));
  copy->localMatrix = localMatrix;
  return copy;
}

cModel3DS::cModel3DS() = default;

cModel3DS::~cModel3DS() { ClearData(); }

// Drops the loader's own working data, not the meshes. nodes points into allNodes, so the two are
// reset together.
void cModel3DS::ClearData() {
  objects.clear();
  materials3ds.clear();
  nodes = nullptr;
  allNodes.clear();
  masterScale = 1.0f;
}

void cModel3DS::Clear() {
  ClearData();
  ClearBase();
}

bool cModel3DS::Load() {
  if (!CanLoad()) return false;
  ClearData();
  bool ok = false;
  try {
    sFileBytes bytes;
    if (!ReadFileBytes(path, &bytes)) {
      Clear();
      return false;
    }
    cByteReader file = bytes.Reader();
    const uint16_t id = file.Read<uint16_t>();
    const uint32_t length = file.Read<uint32_t>();
    // A first chunk that claims more than the file holds is a file cut short.
    ok = !file.Failed() && (id == kMain || id == kProject) && length >= 6 && length - 6 <= file.Remaining();
    if (ok) {
      cByteReader body = file.Sub(length - 6);
      ok = ReadEditChunk(body);
    }
    // Runs before meshCount, bounds and normals are worked out, because it moves vertices and may
    // append copies of shared objects.
    if (ok && nodes) ok = EvaluateFrame(0.0f);
    if (ok) {
      meshCount = uint32_t(objects.size());
      for (const auto& object : objects) {
        for (const s3dsVertex& v : object->vertices) AddToBounds(v.position);
      }
      PrepareObjects();
      ok = BuildMeshes();
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) Clear();
  return ok;
}

bool cModel3DS::ReadEditChunk(cByteReader& body) {
  // Editor containers nest; their bodies wait on a stack rather than on the call stack.
  std::vector<cByteReader> open{body};
  s3dsChunk chunk;
  while (!open.empty()) {
    if (!Next3dsChunk(open.back(), &chunk)) {
      // A container that is used up, or that ends early on a bad child, hands back to the one
      // enclosing it.
      open.pop_back();
      continue;
    }
    bool ok = true;
    switch (chunk.id) {
      case kEditor:
      case kEditorAlt:
        open.push_back(chunk.body);
        break;
      case kNamedObject:
        ok = ReadObjectChunk(chunk.body);
        break;
      case kMaterial:
        ok = ReadMaterialChunk(chunk.body);
        break;
      case kKeyframes:
        ok = ReadKeyframeChunk(chunk.body);
        break;
      default:
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool cModel3DS::ReadObjectChunk(cByteReader& body) {
  auto object = std::make_unique<s3dsObject>();
  Read3dsName(body, object->name);
  s3dsObject* read = object.get();
  objects.push_back(std::move(object));
  return ReadObjectChildren(body, read);
}

bool cModel3DS::ReadObjectChildren(cByteReader& body, s3dsObject* object) {
  // A triangle-mesh container's children count as the object's own: its body is read next, then the rest.
  std::vector<cByteReader> open{body};
  s3dsChunk chunk;
  while (!open.empty()) {
    if (!Next3dsChunk(open.back(), &chunk)) {
      open.pop_back();
      continue;
    }
    cByteReader& in = chunk.body;
    switch (chunk.id) {
      case 0x0100:
        if (!in.Read(&masterScale)) return false;
        break;
      case 0x4100:
        open.push_back(in);
        break;
      case 0x4110: {
        const uint16_t count = in.Read<uint16_t>();
        for (uint16_t i = 0; i < count; ++i) {
          float p[3];
          if (!ReadFloats(in, p, 3)) return false;
          // y and z change places: the file's (1, 2, 3) is stored as (1, 3, 2). The normal starts
          // at zero because SmoothObject adds face normals onto it.
          object->vertices.push_back({{p[0], p[2], p[1]}, {0, 0, 0}});
          ++vertexTotal;
        }
        if (in.Failed()) return false;
        break;
      }
      case 0x4120:
        if (!ReadFaces(in, object)) return false;
        break;
      case 0x4140: {
        const uint16_t count = in.Read<uint16_t>();
        for (uint16_t i = 0; i < count; ++i) {
          float uv[2];
          if (!ReadFloats(in, uv, 2)) return false;
          // v is turned round: 0.25 in the file becomes 0.75.
          object->texCoords.push_back({uv[0], 1.0f - uv[1]});
        }
        if (in.Failed()) return false;
        break;
      }
      case 0x4160: {
        float m[12];
        if (!ReadFloats(in, m, 12)) return false;
        // Brings the file's four rows of three into the swapped axes of the vertices: the second
        // and third rows trade places, and so do the y and z columns. The last row is the
        // translation.
        SetMatrix(&object->localMatrix, m[0], m[2], m[1], 0, m[6], m[8], m[7], 0, m[3], m[5], m[4], 0, m[9],
                  m[11], m[10], 1);
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool cModel3DS::ReadFaces(cByteReader& in, s3dsObject* object) {
  const uint16_t count = in.Read<uint16_t>();
  const size_t first = object->faces.size();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t f[4];
    for (uint16_t& v : f) in.Read(&v);
    if (in.Failed()) return false;
    // Swapping y and z mirrors the model and would turn its faces inside out, so the corners are
    // stored in reverse: 0, 1, 2 becomes 2, 1, 0. The fourth value of the record is read and
    // dropped.
    object->faces.push_back({{f[2], f[1], f[0]}, 0});
    ++faceTotal;
  }
  if (in.Failed()) return false;
  s3dsChunk chunk;
  while (Next3dsChunk(in, &chunk)) {
    if (chunk.id == 0x4130) {
      if (!ReadMaterialGroup(chunk.body, object)) return false;
    } else if (chunk.id == 0x4150) {
      // One value for each face this chunk added, starting at first; a shorter list fails the
      // load. Without a list the faces keep smoothing 0 and share their vertices.
      for (size_t i = first; i < object->faces.size(); ++i) {
        if (!chunk.body.Read(&object->faces[i].smoothing)) return false;
      }
    }
  }
  return true;
}

bool cModel3DS::ReadMaterialGroup(cByteReader& in, s3dsObject* object) {
  char name[64];
  Read3dsName(in, name);
  auto group = std::make_unique<s3dsMaterialGroup>();
  group->material = 0;
  // Looks among the materials read so far, and the first of equal names wins. Without a match the
  // group keeps material 0; if the file has no materials, RenderMesh finds 0 out of range and
  // clears the texture.
  for (size_t i = 0; i < materials3ds.size(); ++i) {
    if (std::strcmp(materials3ds[i]->name, name) == 0) {
      group->material = uint16_t(i);
      break;
    }
  }
  const uint16_t count = in.Read<uint16_t>();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t face;
    if (!in.Read(&face)) return false;
    group->faces.push_back(face);
  }
  if (in.Failed()) return false;
  object->materialGroups.push_back(std::move(group));
  return true;
}

bool cModel3DS::ReadMaterialChunk(cByteReader& body) {
  // Material groups refer to a material by its position here, so the order must hold until
  // BuildMeshes has copied the list.
  materials3ds.push_back(std::make_unique<s3dsMaterial>());
  s3dsMaterial* material = materials3ds.back().get();
  s3dsChunk chunk;
  while (Next3dsChunk(body, &chunk)) {
    cByteReader& in = chunk.body;
    bool ok = true;
    switch (chunk.id) {
      case 0xA000: Read3dsName(in, material->name); break;
      case 0xA010: ok = ReadColor(in, material->ambient); break;
      case 0xA020: ok = ReadColor(in, material->diffuse); break;
      case 0xA030: ok = ReadColor(in, material->specular); break;
      case 0xA040: ok = ReadPercent(in, &material->shininess); break;
      case 0xA041: ok = ReadPercent(in, &material->shininessStrength); break;
      case 0xA050: ok = ReadPercent(in, &material->transparency); break;
      case 0xA100: {
        uint16_t shading;
        ok = in.Read(&shading);
        material->shading = shading;
        break;
      }
      case 0xA200: ok = ReadMapChunk(in, material, k3dsTextureMap); break;
      case 0xA33A: ok = ReadMapChunk(in, material, k3dsSecondTextureMap); break;
      case 0xA210: ok = ReadMapChunk(in, material, k3dsOpacityMap); break;
      case 0xA204: ok = ReadMapChunk(in, material, k3dsSpecularMap); break;
      // These four share kind 9, outside the 1 to 8 that CopyMaterial searches, so such a map is
      // kept but does not supply the texture.
      case 0xA33E:
      case 0xA340:
      case 0xA342:
      case 0xA348: ok = ReadMapChunk(in, material, k3dsMask); break;
      default: break;
    }
    if (!ok) return false;
  }
  return true;
}

bool cModel3DS::ReadMapChunk(cByteReader& body, s3dsMaterial* material, int kind) {
  s3dsMap map;
  map.kind = kind;
  s3dsChunk chunk;
  while (Next3dsChunk(body, &chunk)) {
    cByteReader& in = chunk.body;
    bool ok = true;
    switch (chunk.id) {
      case 0x0030: {
        int16_t amount;
        ok = in.Read(&amount);
        map.amount = amount / 100.0f;
        break;
      }
      case 0xA300: Read3dsName(in, map.fileName); break;
      case 0xA351: ok = in.Read(&map.tiling); break;
      case 0xA353: ok = in.Read(&map.blur); break;
      case 0xA354: ok = in.Read(&map.uScale); break;
      case 0xA356: ok = in.Read(&map.vScale); break;
      case 0xA358: ok = in.Read(&map.uOffset); break;
      case 0xA35A: ok = in.Read(&map.vOffset); break;
      case 0xA35C: ok = in.Read(&map.rotation); break;
      case 0xA360: ok = ReadByteColour(in, map.tint1); break;
      case 0xA362: ok = ReadByteColour(in, map.tint2); break;
      case 0xA364: ok = ReadByteColour(in, map.redTint); break;
      case 0xA366: ok = ReadByteColour(in, map.greenTint); break;
      case 0xA368: ok = ReadByteColour(in, map.blueTint); break;
      default: break;
    }
    if (!ok) return false;
  }
  // Keeps file order, on which CopyMaterial relies when several maps have the same kind.
  material->maps.push_back(map);
  return true;
}

void cModel3DS::PrepareObjects() {
  for (const auto& object : objects) SmoothObject(object.get());
}

// Gives each smoothing value at a shared vertex its own copy, so normals blend within a value and
// stay sharp between values. Values are compared whole, not by bits: faces with 1 and 3 are split.
// Say an object has 8 vertices and the first one split is used by faces with values 1, 1, 2 and 4.
// The two 1s keep the original; going from the latest face back, 4 gets new vertex 8 and 2 gets
// vertex 9.
void cModel3DS::SmoothObject(s3dsObject* object) {
  const size_t vertexCount = object->vertices.size();
  if (object->faces.empty() || vertexCount == 0) return;
  struct sUse {
    uint32_t face;
    uint8_t corner;
  };
  // Each vertex's uses, latest face first.
  std::vector<std::vector<sUse>> uses(vertexCount);
  for (uint32_t f = 0; f < object->faces.size(); ++f) {
    for (uint8_t c = 0; c < 3; ++c) {
      const uint32_t v = object->faces[f].index[c];
      if (v < vertexCount) uses[v].push_back({f, c});
    }
  }
  for (auto& list : uses) std::reverse(list.begin(), list.end());

  // Taken before the vertices grow. When it holds, coordinates are appended along with vertices,
  // so BuildMeshes still finds the sizes equal.
  const bool perVertexCoords = object->texCoords.size() == vertexCount;
  struct sSplit {
    uint32_t face;
    uint8_t corner;
    uint32_t vertex;
  };
  std::vector<sSplit> splits;
  std::vector<uint32_t> sources;  // the shared vertex each new vertex copies
  std::vector<uint8_t> processed(vertexCount, 0);
  std::unordered_map<uint32_t, uint32_t> newByValue;
  for (const s3dsFace& face : object->faces) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = face.index[c];
      if (v >= vertexCount || processed[v]) continue;
      // The first face that uses the vertex decides which value keeps the original; the mark stops
      // later faces from splitting it again.
      processed[v] = 1;
      newByValue.clear();
      for (const sUse& use : uses[v]) {
        const uint32_t value = object->faces[use.face].smoothing;
        if (value == face.smoothing) continue;
        // A value seen before gets the number already handed out. The number is the new vertex's
        // future place behind the existing ones, so sources must later be appended in this same
        // order.
        auto [it, added] = newByValue.try_emplace(value, uint32_t(vertexCount + sources.size()));
        if (added) sources.push_back(v);
        splits.push_back({use.face, use.corner, it->second});
      }
    }
  }
  // The splits are applied together or not at all. If 60000 vertices would grow to 66000 and the
  // device lacks 32-bit indices, the vertices stay shared and normals blend across smoothing
  // borders.
  if (!sources.empty() && (vertexCount + sources.size() <= 65535 || DeviceTakes32BitIndices())) {
    for (const sSplit& s : splits) object->faces[s.face].index[s.corner] = s.vertex;
    for (uint32_t source : sources) {
      object->vertices.push_back(object->vertices[source]);
      if (perVertexCoords) object->texCoords.push_back(object->texCoords[source]);
    }
  }

  std::vector<s3dsVertex>& vertices = object->vertices;
  std::vector<uint8_t> used(vertices.size(), 0);
  for (const s3dsFace& face : object->faces) {
    if (!FaceIsDrawable(face, vertices.size())) continue;
    const sVector3& a = vertices[face.index[0]].position;
    const sVector3& b = vertices[face.index[1]].position;
    const sVector3& c = vertices[face.index[2]].position;
    // Left at its raw length, twice the triangle's area, so large faces weigh more: a right
    // triangle with legs of 2 adds a vector of length 4.
    const sVector3 n = ComputeCrossProduct({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
    for (uint32_t index : face.index) {
      sVector3& sum = vertices[index].normal;
      sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
      used[index] = 1;
    }
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Vertices without a drawable face, or whose face normals cancel out, keep a zero normal
    // instead of being divided by zero.
    if (used[i] && ComputeVec3Length(vertices[i].normal) > 0) NormalizeVec3InPlace(vertices[i].normal);
  }
}

// Mesh number o comes from object number o, because the nodes' meshIndex counts that way; an
// object without faces therefore leaves an empty mesh in its place.
bool cModel3DS::BuildMeshes() {
  // Asks for at least one element, so null means that memory ran out, and zeroes the array, so a
  // build that stops halfway leaves the remaining meshes empty.
  meshes = new (std::nothrow) sModelMesh[objects.size() ? objects.size() : 1]();
  if (!meshes) return false;
  meshCount = uint32_t(objects.size());
  const bool device32 = DeviceTakes32BitIndices();
  for (size_t o = 0; o < objects.size(); ++o) {
    const s3dsObject& object = *objects[o];
    sModelMesh& mesh = meshes[o];
    if (object.faces.empty()) continue;
    const size_t vertexCount = object.vertices.size();
    mesh.name = CopyMeshName(object.name);
    mesh.indices32 = vertexCount > 0xFFFF && device32;
    // Faces that name a missing vertex are left out of every group.
    auto fill = [&](sModelIndexGroup* group, auto faceAt, size_t count) {
      size_t drawable = 0;
      // The first pass counts and the second writes, so the buffer fits exactly; both must apply
      // the same test or the writes would run past its end.
      for (size_t i = 0; i < count; ++i) {
        const s3dsFace* face = faceAt(i);
        drawable += face && FaceIsDrawable(*face, vertexCount);
      }
      if (!AllocateIndices(group, uint32_t(drawable), mesh.indices32)) return false;
      group->triangleCount = uint32_t(drawable);
      size_t at = 0;
      for (size_t i = 0; i < count; ++i) {
        const s3dsFace* face = faceAt(i);
        if (!face || !FaceIsDrawable(*face, vertexCount)) continue;
        for (uint32_t index : face->index) {
          if (mesh.indices32) {
            IndexGroupIndices32(*group)[at++] = index;
          } else {
            IndexGroupIndices16(*group)[at++] = uint16_t(index);
          }
        }
      }
      return true;
    };
    // Without material groups the object's whole face list forms one group. With them, a face that
    // no group lists is not drawn.
    const size_t groupCount = object.materialGroups.empty() ? 1 : object.materialGroups.size();
    mesh.groups = new (std::nothrow) sModelIndexGroup[groupCount]();
    if (!mesh.groups) return false;
    mesh.groupCount = uint32_t(groupCount);
    if (object.materialGroups.empty()) {
      mesh.groups[0].material = -1;
      if (!fill(&mesh.groups[0], [&](size_t i) { return &object.faces[i]; }, object.faces.size())) return false;
    } else {
      for (size_t g = 0; g < groupCount; ++g) {
        const s3dsMaterialGroup& source = *object.materialGroups[g];
        mesh.groups[g].material = source.material;
        // Group entries that name no face of the object are skipped.
        auto faceAt = [&](size_t i) -> const s3dsFace* {
          const uint16_t f = source.faces[i];
          return f < object.faces.size() ? &object.faces[f] : nullptr;
        };
        if (!fill(&mesh.groups[g], faceAt, source.faces.size())) return false;
      }
    }
    mesh.vertices = new (std::nothrow) SCENE::sVertex[vertexCount ? vertexCount : 1]();
    if (!mesh.vertices) return false;
    mesh.vertexCount = uint32_t(vertexCount);
    const bool coords = object.texCoords.size() == vertexCount;
    for (size_t v = 0; v < vertexCount; ++v) {
      const s3dsVertex& in = object.vertices[v];
      mesh.vertices[v] = {in.position.x, in.position.y, in.position.z, in.normal.x, in.normal.y, in.normal.z,
                          coords ? object.texCoords[v].first : 0.0f, coords ? object.texCoords[v].second : 0.0f};
    }
    // Frees the source as soon as its mesh exists; the null entry keeps the other objects' numbers
    // unchanged.
    objects[o].reset();
  }
  objects.clear();

  materials = new (std::nothrow) sModelMaterial[materials3ds.size() ? materials3ds.size() : 1]();
  if (!materials) return false;
  materialCount = uint32_t(materials3ds.size());
  for (size_t m = 0; m < materials3ds.size(); ++m) CopyMaterial(*materials3ds[m], &materials[m]);
  materials3ds.clear();
  return true;
}

void cModel3DS::CopyMaterial(const s3dsMaterial& from, sModelMaterial* to) {
  std::memcpy(to->name, from.name, sizeof to->name);
  // Alpha is what transparency leaves, so 0.25 gives 0.75. Specular is scaled by its strength,
  // which defaults to 0, so a material without that chunk gets no highlight. A shininess of 0.1
  // becomes a power of 12.8.
  const float alpha = 1.0f - from.transparency;
  for (int i = 0; i < 3; ++i) {
    to->diffuse[i] = from.diffuse[i];
    to->ambient[i] = from.ambient[i];
    to->specular[i] = from.specular[i] * from.shininessStrength;
    to->emissive[i] = 0;
  }
  to->diffuse[3] = to->ambient[3] = to->specular[3] = alpha;
  to->emissive[3] = 0;
  to->power = from.shininess * 128.0f;
  to->shading = from.shading == 1 ? 1 : (from.shading == 3 ? 3 : 2);
  to->texture = 0;
  // The texture comes from the first map, by kind and then in file order, whose file is found.
  for (int kind = 1; kind <= 8; ++kind) {
    for (const s3dsMap& map : from.maps) {
      if (map.kind != kind) continue;
      FindTexture(&to->texture, map.fileName);
      // A map whose file was not found leaves 0 here, and the search goes on with the next one.
      if (!to->texture) continue;
      if (cTexture* texture = textures ? textures->GetTexture(to->texture) : nullptr) {
        const DWORD mode = (map.tiling & 0x2) ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
        texture->addressU = texture->addressV = mode;
      }
      // Without bit 0x20 a textured material trades the file's colours for fixed greys, so they do
      // not tint the image; alpha in element 3 stays.
      if (!(map.tiling & 0x20)) {
        for (int i = 0; i < 3; ++i) {
          to->diffuse[i] = 0.8f;
          to->ambient[i] = 0.2f;
          to->specular[i] = 0.0f;
        }
      }
      return;
    }
  }
}

// Returns false for a number out of range and for the empty meshes that objects without faces
// leave behind.
bool cModel3DS::RenderMesh(uint32_t index) {
  if (index >= meshCount || !meshes || !meshes[index].vertices || meshes[index].vertexCount == 0) return false;
  const sModelMesh& mesh = meshes[index];
  if (graphics && graphics->device) graphics->device->SetFVF(SCENE::kVertexFvf);
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    const sModelIndexGroup& group = mesh.groups[g];
    if (group.triangleCount == 0) continue;
    // Both -1 and a number beyond the list fall to the branch that clears the texture; otherwise
    // the previous group's would stay set.
    if (group.material >= 0 && uint32_t(group.material) < materialCount) {
      ApplyMaterial(materials[group.material], true);
    } else if (graphics) {
      graphics->SetTexture(nullptr);
    }
    DrawIndexGroup(group, mesh.indices32, mesh.vertices, mesh.vertexCount);
  }
  return true;
}

bool cModel3DS::Render() {
  if (!loaded) return false;
  // With a node tree the meshes are reached through the nodes bound to them, so an object that no
  // node names is not drawn.
  if (nodes) {
    RenderNodes(nodes);
  } else {
    for (uint32_t i = 0; i < meshCount; ++i) RenderMesh(i);
  }
  return true;
}
