// MS3D files: the sections read through a checked cursor, the axis change, joints set up in their rest
// pose, the one mesh with a group per file group, key-frame posing and the rigidly skinned draw.
#include "models/mesh/model_ms3d.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/texture_manager.h"
#include "models/scene/byte_reader.h"

namespace {

// There is no terminating zero, so it is compared by its length of 10 bytes.
constexpr uint8_t kIdent[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};

// A fixed-size text field of the file, kept zero-terminated.
void ReadText(cByteReader& in, char* out, size_t size) {
  // The zero goes one place past the field, so out must hold size + 1 bytes: 33 for a 32-byte
  // name.
  in.ReadBytes(out, size);
  out[size] = 0;
}

void ReadFloats(cByteReader& in, float* out, int count) {
  for (int i = 0; i < count; ++i) in.Read(&out[i]);
}

void ReadKeys(cByteReader& in, uint16_t count, std::vector<sMS3DKeyframe>* keys) {
  // Stopping at the first failed read keeps a large count in a short file from filling the list
  // with empty keys.
  for (uint16_t k = 0; k < count && !in.Failed(); ++k) {
    sMS3DKeyframe key{};
    in.Read(&key.time);
    ReadFloats(in, key.value, 3);
    keys->push_back(key);
  }
}

// (x, y, z) -> (-x, y, -z): a half turn about Y.
void TurnAboutY(float* v) {
  // This serves positions, normals and Euler angles alike: under a half turn about Y, rotations
  // about X and Z change sign and those about Y do not. Being a rotation and no mirror, it leaves
  // the corner order of the triangles valid.
  v[0] = -v[0];
  v[2] = -v[2];
}

sMatrix WithPosition(sMatrix m, const float* position) {
  // The translation sits in the fourth row, so points are row vectors and in a product the left
  // matrix acts first.
  m.m[3][0] = position[0];
  m.m[3][1] = position[1];
  m.m[3][2] = position[2];
  return m;
}

sVector3 TurnNormal(const sVector3& n, const sMatrix& m) {
  // A w of 0 keeps the matrix's translation out of the normal. A normal of length 0 is returned as
  // it is, since it cannot be made unit length.
  const sVector4 turned = TransformVec4({n.x, n.y, n.z, 0.0f}, m);
  sVector3 out{turned.x, turned.y, turned.z};
  if (ComputeVec3Length(out) > 0) NormalizeVec3InPlace(out);
  return out;
}

// The first key whose time is not below d: 0 at or before the first key, the key count after the last.
size_t KeyAtOrAfter(const std::vector<sMS3DKeyframe>& keys, float d) {
  // Keys must be in rising time order. With times 0, 1 and 2, d = 1 gives 1, d = 1.5 gives 2 and d
  // = 5 gives 3, the count.
  size_t i = 0;
  while (i < keys.size() && keys[i].time < d) ++i;
  return i;
}

}  // namespace

sMatrix EulerRotationMatrix(const float angles[3]) {
  // Turns about X first, then Y, then Z, as the left factor acts first on row vectors.
  return MultiplyMatrices(MultiplyMatrices(BuildRotationXMatrix(angles[0]), BuildRotationYMatrix(angles[1])),
                          BuildRotationZMatrix(angles[2]));
}

// Must describe the same rotation as EulerRotationMatrix: Animate uses the matrix at or outside
// the end keys and this between keys, so a different order would make a joint jump. The half
// angles are the usual quaternion form.
sQuaternion EulerRotationQuaternion(const float angles[3]) {
  const sQuaternion x{std::sin(angles[0] / 2), 0, 0, std::cos(angles[0] / 2)};
  const sQuaternion y{0, std::sin(angles[1] / 2), 0, std::cos(angles[1] / 2)};
  const sQuaternion z{0, 0, std::sin(angles[2] / 2), std::cos(angles[2] / 2)};
  // x, then y, then z.
  return MultiplyQuaternions(z, MultiplyQuaternions(y, x));
}

cModelMS3D::~cModelMS3D() { FreeRawData(); }

void cModelMS3D::FreeRawData() {
  // Handles not yet handed to the model's materials are released with their records.
  for (const sMS3DMaterial& m : rawMaterials) {
    if (m.textureHandle && textures) textures->Release(m.textureHandle);
  }
  rawVertices.clear();
  rawTriangles.clear();
  rawGroups.clear();
  rawMaterials.clear();
  joints.clear();
  jointCount = 0;
  boneIds.reset();
  skinned.reset();
  // A length of 0 stands for no interval, which Animate answers with the first keys.
  startTime = endTime = length = 0;
  speed = 1.0f;
  totalTime = 0;
  loop = false;
  // The skinned buffer is gone, so the next Render has to allocate it and copy the vertices again.
  copyNeeded = true;
}

void cModelMS3D::Clear() {
  FreeRawData();
  ClearBase();
}

bool cModelMS3D::SetAnimationInterval(float start, float end, float newSpeed, bool newLoop) {
  startTime = start;
  endTime = end;
  // Equal start and end give length 0, which plays as if no interval were set.
  length = end - start;
  speed = newSpeed;
  loop = newLoop;
  animated = true;
  return true;
}

bool cModelMS3D::Load() {
  if (!CanLoad()) return false;
  FreeRawData();
  bool ok = false;
  // The raw vectors throw when memory runs out; the catch below turns that into an ordinary failed
  // load that also goes through Clear.
  try {
    sFileBytes bytes;
    ok = ReadFileBytes(path, &bytes);
    cByteReader in = bytes.Reader();
    uint8_t ident[10] = {};
    int32_t version = 0;
    // The chain reads in file order and stops at the first failure, so the version is read only
    // after the signature bytes.
    ok = ok && in.ReadBytes(ident, 10) && in.Read(&version) && std::memcmp(ident, kIdent, 10) == 0 && version >= 3;

    // The four sections: anything cut short inside them fails the load.
    if (ok) {
      vertexTotal = in.Read<uint16_t>();
      for (uint32_t i = 0; i < vertexTotal && !in.Failed(); ++i) {
        sMS3DVertex v{};
        in.Read(&v.flags);
        ReadFloats(in, v.position, 3);
        in.Read(&v.bone);
        in.Read(&v.referenceCount);
        rawVertices.push_back(v);
      }
      faceTotal = in.Read<uint16_t>();
      for (uint32_t i = 0; i < faceTotal && !in.Failed(); ++i) {
        sMS3DTriangle t{};
        in.Read(&t.flags);
        for (uint16_t& v : t.vertex) in.Read(&v);
        // Three whole normals come first, then the three s values, then the three t values, not
        // one full record per corner.
        for (float* n : t.normal) ReadFloats(in, n, 3);
        ReadFloats(in, t.s, 3);
        ReadFloats(in, t.t, 3);
        in.Read(&t.smoothingGroup);
        in.Read(&t.group);
        rawTriangles.push_back(t);
      }
      // For now this counts the file's groups; BuildMesh sets it to 1, the one mesh that holds
      // them all.
      meshCount = in.Read<uint16_t>();
      for (uint32_t i = 0; i < meshCount && !in.Failed(); ++i) {
        sMS3DGroup g{};
        in.Read(&g.flags);
        ReadText(in, g.name, 32);
        const uint16_t count = in.Read<uint16_t>();
        for (uint16_t k = 0; k < count && !in.Failed(); ++k) g.triangles.push_back(in.Read<uint16_t>());
        in.Read(&g.material);
        rawGroups.push_back(std::move(g));
      }
      materialCount = in.Read<uint16_t>();
      for (uint32_t i = 0; i < materialCount && !in.Failed(); ++i) {
        sMS3DMaterial m{};
        ReadText(in, m.name, 32);
        for (float* c : {m.ambient, m.diffuse, m.specular, m.emissive}) ReadFloats(in, c, 4);
        in.Read(&m.shininess);
        in.Read(&m.transparency);
        in.Read(&m.mode);
        ReadText(in, m.texture, 128);
        ReadText(in, m.alphaMap, 128);
        rawMaterials.push_back(m);
      }
      // One check covers all four sections, because a failed read stays recorded in the reader.
      ok = !in.Failed();
    }
    if (ok) {
      for (sMS3DMaterial& m : rawMaterials) {
        // The result is not looked at, so a texture that cannot be found does not fail the load.
        // The handle stays with the raw record until BuildMesh passes it on, so a later failure
        // still releases it.
        if (m.texture[0]) FindTexture(&m.textureHandle, m.texture);
      }
      if (rawMaterials.empty()) {
        sMS3DMaterial m{};
        m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = m.diffuse[3] = 1.0f;  // opaque: the draw blends by alpha
        rawMaterials.push_back(m);
        // The groups' own material numbers would point at nothing, so all are sent to the one
        // added material.
        for (sMS3DGroup& g : rawGroups) g.material = 0;
      }
    }

    // Joints: a file may end right after its materials; one cut short inside the joints fails.
    if (ok && in.Remaining() >= 14) {
      in.Skip(12);
      const uint16_t count = in.Read<uint16_t>();
      for (uint16_t j = 0; j < count && !in.Failed(); ++j) {
        sMS3DJoint joint;
        in.Read(&joint.flags);
        ReadText(in, joint.name, 32);
        ReadText(in, joint.parentName, 32);
        ReadFloats(in, joint.rotation, 3);
        ReadFloats(in, joint.position, 3);
        // Both counts stand before the first key, so they are read together ahead of the two
        // lists.
        const uint16_t rotations = in.Read<uint16_t>();
        const uint16_t positions = in.Read<uint16_t>();
        ReadKeys(in, rotations, &joint.rotationKeys);
        ReadKeys(in, positions, &joint.positionKeys);
        joints.push_back(std::move(joint));
      }
      ok = !in.Failed();
      jointCount = uint32_t(joints.size());
    }

    if (ok) {
      for (sMS3DJoint& joint : joints) {
        if (!joint.parentName[0]) continue;
        // Parents are linked by name and the first joint with that name wins. A name that matches
        // none leaves the joint's parent as it was.
        for (size_t p = 0; p < joints.size(); ++p) {
          if (std::strcmp(joints[p].name, joint.parentName) == 0) {
            joint.parent = int16_t(p);
            break;
          }
        }
      }
      // Vertices, normals, joints and keys must all be turned, and before SetupJoints combines
      // them; one kind left in the file's axes would no longer fit the others.
      for (sMS3DVertex& v : rawVertices) TurnAboutY(v.position);
      for (sMS3DTriangle& t : rawTriangles)
        for (float* n : t.normal) TurnAboutY(n);
      for (sMS3DJoint& joint : joints) {
        TurnAboutY(joint.rotation);
        TurnAboutY(joint.position);
        for (sMS3DKeyframe& k : joint.rotationKeys) TurnAboutY(k.value);
        for (sMS3DKeyframe& k : joint.positionKeys) TurnAboutY(k.value);
      }
      // The box is taken now because SetupJoints moves the vertices into the space of their
      // joints, where their positions no longer describe the model's extent.
      for (const sMS3DVertex& v : rawVertices) AddToBounds({v.position[0], v.position[1], v.position[2]});
      SetupJoints();
      ok = BuildMesh();
      // Needs the mesh and the bone list that BuildMesh has just made.
      if (ok) BoundFirstPose();
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) Clear();
  return ok;
}

// Builds each joint's rest matrix, then takes vertices and normals back through its inverse, so
// that drawing with the rest matrix returns them to their file positions. Must run once per load,
// since a second pass would undo the joints twice.
void cModelMS3D::SetupJoints() {
  for (sMS3DJoint& joint : joints) {
    joint.relative = WithPosition(EulerRotationMatrix(joint.rotation), joint.position);
    // The parent's final matrix is used as it stands, so parents must come before their children
    // in the list. A parent at (0, 10, 0) and an unrotated child offset by (0, 5, 0) put the child
    // at (0, 15, 0).
    joint.final = joint.parent >= 0 ? MultiplyMatrices(joint.relative, joints[size_t(joint.parent)].final)
                                    : joint.relative;
    for (const sMS3DKeyframe& k : joint.positionKeys) totalTime = k.time > totalTime ? k.time : totalTime;
    for (const sMS3DKeyframe& k : joint.rotationKeys) totalTime = k.time > totalTime ? k.time : totalTime;
  }
  std::vector<sMatrix> inverses(joints.size());
  std::vector<uint8_t> invertible(joints.size());
  for (size_t j = 0; j < joints.size(); ++j) invertible[j] = InvertMatrix(joints[j].final, &inverses[j]) != nullptr;
  for (sMS3DVertex& v : rawVertices) {
    // HasBone comes first because the bone number indexes the arrays after it. For a joint at (0,
    // 15, 0) without rotation, a vertex at (1, 16, 0) is stored as (1, 1, 0).
    if (!HasBone(v.bone) || !invertible[size_t(v.bone)]) continue;
    const sVector3 p = TransformCoord({v.position[0], v.position[1], v.position[2]}, inverses[size_t(v.bone)]);
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
  }
  for (sMS3DTriangle& t : rawTriangles) {
    for (int c = 0; c < 3; ++c) {
      if (t.vertex[c] >= rawVertices.size()) continue;
      // Normals belong to triangle corners, so the joint is found through the corner's vertex.
      const int bone = rawVertices[t.vertex[c]].bone;
      if (!HasBone(bone) || !invertible[size_t(bone)]) continue;
      const sVector3 n = TurnNormal({t.normal[c][0], t.normal[c][1], t.normal[c][2]}, inverses[size_t(bone)]);
      t.normal[c][0] = n.x;
      t.normal[c][1] = n.y;
      t.normal[c][2] = n.z;
    }
  }
}

void cModelMS3D::BoundFirstPose() {
  bool keyed = false;
  for (const sMS3DJoint& joint : joints) keyed = keyed || !joint.positionKeys.empty() || !joint.rotationKeys.empty();
  // Without keys every joint stays where it was set up: the box of the file's positions holds.
  if (!keyed) return;
  // The box of the vertices where the first draw puts them, every joint at its first keys (no interval is set
  // yet); the joints are then left as they were set up.
  std::vector<sMatrix> setUp(joints.size());
  // Animate overwrites the final matrices, and a Render without an Update before it must still
  // show the rest pose, so they are kept aside and put back at the end.
  for (size_t j = 0; j < joints.size(); ++j) setUp[j] = joints[j].final;
  Animate(0);
  // The box starts inside out, so the first point added sets both of its corners.
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  const sModelMesh& mesh = meshes[0];
  for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
    const SCENE::sVertex& rest = mesh.vertices[v];
    const int bone = boneIds[v];
    const sVector3 p = HasBone(bone) ? TransformCoord({rest.x, rest.y, rest.z}, joints[size_t(bone)].final)
                                     : sVector3{rest.x, rest.y, rest.z};
    // A vertex whose joint keys send it to no finite place shows nowhere, so it frames nothing.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) AddToBounds(p);
  }
  for (size_t j = 0; j < joints.size(); ++j) joints[j].final = setUp[j];
}

bool cModelMS3D::BuildMesh() {
  meshes = new (std::nothrow) sModelMesh[1]();
  if (!meshes) return false;
  meshCount = 1;
  sModelMesh& mesh = meshes[0];
  const size_t vertexCount = rawVertices.size();
  // Both the count and the index writing below ask this same test, so the storage allocated for a
  // group is filled exactly.
  auto drawable = [&](uint16_t triangle) {
    if (triangle >= rawTriangles.size()) return false;
    const sMS3DTriangle& t = rawTriangles[triangle];
    return t.vertex[0] < vertexCount && t.vertex[1] < vertexCount && t.vertex[2] < vertexCount;
  };
  mesh.groups = new (std::nothrow) sModelIndexGroup[rawGroups.size() + 1]();
  if (!mesh.groups) return false;
  mesh.groupCount = uint32_t(rawGroups.size());
  for (size_t g = 0; g < rawGroups.size(); ++g) {
    const sMS3DGroup& source = rawGroups[g];
    sModelIndexGroup& group = mesh.groups[g];
    std::memcpy(group.name, source.name, sizeof source.name);
    // Copied unchecked, negative values included; Render tests it before use.
    group.material = source.material;
    // Entries that name no triangle, and triangles that name a missing vertex, are left out.
    uint32_t count = 0;
    for (uint16_t t : source.triangles) count += drawable(t);
    if (!AllocateIndices(&group, count, false)) return false;
    group.triangleCount = count;
    uint16_t* out = IndexGroupIndices16(group);
    for (uint16_t t : source.triangles) {
      if (!drawable(t)) continue;
      for (uint16_t v : rawTriangles[t].vertex) *out++ = v;
    }
  }
  rawGroups.clear();

  mesh.vertices = new (std::nothrow) SCENE::sVertex[vertexCount + 1]();
  // Runs parallel to the mesh's vertices, entry v for vertex v, because the mesh vertex has no
  // place for a bone and the raw vertices are dropped below.
  boneIds.reset(new (std::nothrow) int8_t[vertexCount + 1]);
  if (!mesh.vertices || !boneIds) return false;
  mesh.vertexCount = uint32_t(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) {
    const sMS3DVertex& in = rawVertices[v];
    mesh.vertices[v] = {in.position[0], in.position[1], in.position[2], 0, 0, 0, 0, 0};
    boneIds[v] = in.bone;
  }
  rawVertices.clear();
  // Each corner's normal is added to its vertex's and the sum made unit length at once.
  for (const sMS3DTriangle& t : rawTriangles) {
    for (int c = 0; c < 3; ++c) {
      if (t.vertex[c] >= vertexCount) continue;
      SCENE::sVertex& v = mesh.vertices[t.vertex[c]];
      // Making the sum unit length each time lets later corners weigh more: (1, 0, 0) and (0, 1,
      // 0) give (0.71, 0.71, 0), and adding (0, 0, 1) then gives (0.5, 0.5, 0.71). Opposite
      // normals can sum to 0 and are then left so.
      sVector3 n{v.nx + t.normal[c][0], v.ny + t.normal[c][1], v.nz + t.normal[c][2]};
      if (ComputeVec3Length(n) > 0) NormalizeVec3InPlace(n);
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
      // Unlike the normals, these are not combined: the last corner that names the vertex decides.
      v.u = t.s[c];
      v.v = t.t[c];
    }
  }
  rawTriangles.clear();

  materials = new (std::nothrow) sModelMaterial[rawMaterials.size()]();
  if (!materials) return false;
  materialCount = uint32_t(rawMaterials.size());
  for (size_t m = 0; m < rawMaterials.size(); ++m) {
    CopyMaterial(rawMaterials[m], &materials[m]);
    rawMaterials[m].textureHandle = 0;  // the model's material holds the reference now
  }
  rawMaterials.clear();
  return true;
}

void cModelMS3D::CopyMaterial(const sMS3DMaterial& from, sModelMaterial* to) {
  std::memcpy(to->name, from.name, sizeof from.name);
  std::memcpy(to->ambient, from.ambient, sizeof to->ambient);
  std::memcpy(to->diffuse, from.diffuse, sizeof to->diffuse);
  std::memcpy(to->specular, from.specular, sizeof to->specular);
  std::memcpy(to->emissive, from.emissive, sizeof to->emissive);
  to->power = from.shininess;
  to->transparency = from.transparency;
  to->shading = 0;
  // The handle is copied without taking another reference, so the caller must zero the source's
  // handle, or FreeRawData would release it as well.
  to->texture = from.textureHandle;
}

// Computes every keyed joint's final matrix for one moment and draws nothing; Render reads the
// matrices. Joints are handled in list order, so a parent listed earlier already has its new
// matrix when a child uses it.
bool cModelMS3D::Animate(float time) {
  float d;
  if (endTime < time + startTime && !loop) {
    d = endTime;
  } else {
    // With an interval from 10 to 30 and speed 1, time 25 wraps to 5 and gives 15 when looping;
    // without loop the branch above holds it at 30.
    d = std::fmod(time * speed, length) + startTime;
  }
  // Without an interval every joint shows its first keys.
  if (length == 0) d = -INFINITY;
  for (sMS3DJoint& joint : joints) {
    if (joint.positionKeys.empty() && joint.rotationKeys.empty()) continue;
    float position[3] = {0, 0, 0};
    const std::vector<sMS3DKeyframe>& p = joint.positionKeys;
    if (!p.empty()) {
      const size_t i = KeyAtOrAfter(p, d);
      if (i == 0 || i == p.size()) {
        // Before the first key or after the last, the nearest key's value holds.
        std::memcpy(position, p[i == 0 ? 0 : i - 1].value, sizeof position);
      } else {
        // Here the earlier key lies strictly below d and the later one at or above it, so the
        // divisor is positive. Keys at 1 and 3 with d = 1.5 give s = 0.25, and a value going from
        // 0 to 8 stands at 2.
        const float s = (d - p[i - 1].time) / (p[i].time - p[i - 1].time);
        for (int k = 0; k < 3; ++k) position[k] = p[i - 1].value[k] + s * (p[i].value[k] - p[i - 1].value[k]);
      }
    }
    sMatrix rotation = IdentityMatrix();
    const std::vector<sMS3DKeyframe>& r = joint.rotationKeys;
    if (!r.empty()) {
      const size_t i = KeyAtOrAfter(r, d);
      if (i == 0 || i == r.size()) {
        rotation = EulerRotationMatrix(r[i == 0 ? 0 : i - 1].value);
      } else {
        const float s = (d - r[i - 1].time) / (r[i].time - r[i - 1].time);
        // Between keys the rotation is blended as quaternions, since blending the angles or matrix
        // entries would not give an even turn.
        rotation = BuildMatrixFromQuaternion(
            SlerpQuaternions(EulerRotationQuaternion(r[i - 1].value), EulerRotationQuaternion(r[i].value), s));
      }
    }
    // The key transform acts first, then the joint's rest offset, then the parent. Keys are
    // therefore relative to the rest pose: one with zero angles and position leaves the joint
    // where it was set up.
    sMatrix m = MultiplyMatrices(WithPosition(rotation, position), joint.relative);
    if (joint.parent >= 0) m = MultiplyMatrices(m, joints[size_t(joint.parent)].final);
    joint.final = m;
  }
  return true;
}

bool cModelMS3D::Update(float time) {
  Animate(time);
  return Render();
}

bool cModelMS3D::Render() {
  if (!loaded || !meshes) return false;
  const sModelMesh& mesh = meshes[0];
  // The whole vertex array is copied once, so vertices that no group uses hold values too; the
  // loop below rewrites only those the indices name.
  if (copyNeeded) {
    skinned.reset(new (std::nothrow) SCENE::sVertex[mesh.vertexCount + 1]);
    if (!skinned) return false;
    std::memcpy(skinned.get(), mesh.vertices, sizeof(SCENE::sVertex) * mesh.vertexCount);
    copyNeeded = false;
  }
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    const sModelIndexGroup& group = mesh.groups[g];
    const uint16_t* indices = IndexGroupIndices16(group);
    // A shared vertex is worked out once for each corner that names it. That does no harm, as the
    // input is always the untouched rest vertex and never the skinned one.
    for (uint32_t i = 0; i < 3 * group.triangleCount; ++i) {
      const uint16_t v = indices[i];
      const SCENE::sVertex& rest = mesh.vertices[v];
      SCENE::sVertex& out = skinned[v];
      const int bone = boneIds[v];
      if (HasBone(bone)) {
        const sMatrix& m = joints[size_t(bone)].final;
        const sVector3 p = TransformCoord({rest.x, rest.y, rest.z}, m);
        const sVector3 n = TurnNormal({rest.nx, rest.ny, rest.nz}, m);
        out = {p.x, p.y, p.z, n.x, n.y, n.z, rest.u, rest.v};
      } else {
        out = rest;
      }
    }
    // The sign is tested before the cast, which would turn a negative number into a large one. A
    // group without a valid material is still drawn, with no material applied for it.
    if (group.material >= 0 && uint32_t(group.material) < materialCount) {
      ApplyMaterial(materials[group.material], false);
    }
    DrawIndexGroup(group, false, skinned.get(), mesh.vertexCount);
  }
  return true;
}
