// B3D files: the header and chunk readers (TEXS, BRUS, NODE, MESH, VRTS, TRIS, KEYS, ANIM, BONE) that fill the
// node tree and the loader's working data.
#include "models/scene/model/b3d.h"

#include <cstring>
#include <new>

#include "models/scene/model_helpers.h"

namespace MODEL {

namespace {

constexpr int kTextureNameCapacity = 1024;
// ReadBRUS copies sizeof material.name bytes out of a buffer of this size, so it must not be
// smaller than that field.
constexpr int kBrushNameCapacity = 64;
constexpr int kNodeNameCapacity = 512;
constexpr int kMaxTexCoordSets = 8;
// ReadVRTS reads one set into an array of four floats, so raising this limit means enlarging that
// array too.
constexpr int kMaxTexCoordSetSize = 4;

bool TagIs(const char tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

}  // namespace

cModelB3D::cModelB3D() {
  length = 1.0;
  frameCount = 1;
}

// Only the loader's own data is freed here; the base destructor then runs ClearModel for the tree
// and the rest.
cModelB3D::~cModelB3D() { ClearLoader(); }

void cModelB3D::Clear() {
  ClearLoader();
  ClearModel();
}

// Frees whatever the loader still owns. BuildModel empties channels and animationList when the
// model takes them over, so they are not freed twice.
void cModelB3D::ClearLoader() {
  for (char* name : textureNames) delete[] name;
  textureNames.clear();
  for (sB3DBrush* brush : brushes) delete brush;
  brushes.clear();
  for (SCENE::sAnimChannel* channel : channels) {
    SCENE::DestroyAnimChannel(channel);
    delete channel;
  }
  channels.clear();
  for (SCENE::sAnimation* animation : animationList) {
    SCENE::DestroyAnimation(animation);
    delete animation;
  }
  animationList.clear();
  vertices.clear();
  vertices.shrink_to_fit();
}

// A string longer than the buffer is cut but still consumed to its terminator, so the next field
// is read from the right place: with capacity 64, a name of 100 characters stores 63 and moves the
// cursor 101 bytes.
bool cModelB3D::ReadString(cByteReader& in, char* buffer, int capacity) {
  int stored = 0;
  for (;;) {
    uint8_t byte = 0;
    if (!in.Read(&byte)) break;  // the end ends the string
    if (byte == 0) break;
    if (stored < capacity - 1) buffer[stored++] = char(byte);
  }
  buffer[stored] = '\0';
  return !in.Failed();
}

// Reads one chunk header from in; false at the end or when the header does not fit. The chunk's cursor is cut
// to what its parent holds, so a length that overstates the data cannot read a neighbour's bytes; a chunk cut
// short by the end of the file is read as far as it goes. An entry that does not fit in its chunk ends that
// chunk's loop only: the enclosing loop goes on at the next chunk.
static bool ReadChunk(cByteReader& in, char tag[4], cByteReader* chunk) {
  if (in.AtEnd()) return false;
  int32_t length = 0;
  if (!in.ReadBytes(tag, 4) || !in.Read(&length)) return false;
  // A negative length would step back onto the same header for ever: the level ends there.
  if (length < 0) return false;
  *chunk = in.Sub(size_t(length));
  return true;
}

void cModelB3D::ReadTEXS(cByteReader in) {
  char name[kTextureNameCapacity];
  while (!in.AtEnd()) {
    ReadString(in, name, kTextureNameCapacity);
    // An entry cut short is dropped, and the names read before it stay.
    if (in.Failed() || !in.Skip(28)) {
      return;
    }
    if (!name[0]) continue;
    const size_t size = std::strlen(name) + 1;
    char* copy = new (std::nothrow) char[size];
    if (!copy) continue;
    std::memcpy(copy, name, size);
    // The position in this list is what a brush's textureId is matched against in BindTextures.
    textureNames.push_back(copy);
  }
}

// The chunk opens with one texture count that applies to each brush in it. A brush is filled as a
// local and copied to the heap only once it has been read whole, so the early returns have nothing
// to free.
void cModelB3D::ReadBRUS(cByteReader in) {
  int32_t textureCount = 0;
  if (!in.Read(&textureCount)) {
    return;
  }
  while (!in.AtEnd()) {
    sB3DBrush brush;
    SCENE::InitMaterial(&brush.material);
    brush.textureId = -1;
    char name[kBrushNameCapacity];
    ReadString(in, name, kBrushNameCapacity);
    float colour[4] = {};
    float shininess = 0;
    int32_t blend = 0, fx = 0;
    if (in.Failed() || !in.ReadBytes(colour, sizeof colour) || !in.Read(&shininess) || !in.Read(&blend) ||
        !in.Read(&fx)) {
      return;
    }
    std::memcpy(brush.material.name, name, sizeof brush.material.name);
    SCENE::sMaterial& m = brush.material;
    for (int i = 0; i < 4; ++i) m.diffuse[i] = colour[i];
    // One value drives both the strength and the sharpness of the highlight: 0.5 gives a grey
    // specular of 0.5 and a power of 64.
    m.specular[0] = m.specular[1] = m.specular[2] = shininess;
    m.specular[3] = colour[3];
    m.power = shininess * 128.0f;
    // With bit 0x1 set the ambient colour is full white; otherwise it repeats the diffuse colour.
    for (int i = 0; i < 4; ++i) m.ambient[i] = (fx & 0x1) ? 1.0f : colour[i];
    m.twoSided = (fx & 0x10) ? 1 : 0;
    if (textureCount > 0) {
      int32_t textureId = 0;
      // Only the first texture id is kept, but the others must be stepped over to reach the next
      // brush: a count of 3 reads 4 bytes and skips 8.
      if (!in.Read(&textureId) || !in.Skip(size_t(textureCount - 1) * 4)) {
        return;
      }
      brush.textureId = textureId;
    }
    sB3DBrush* kept = new (std::nothrow) sB3DBrush(brush);
    if (kept) brushes.push_back(kept);
  }
}

void cModelB3D::ReadNODE(SCENE::sNode* parent, cByteReader in, int depth) {
  // Nodes nested past the limit are passed over with everything inside them.
  if (depth >= SCENE::kMaxNodeDepth) return;
  SCENE::sNode* node = new (std::nothrow) SCENE::sNode;
  if (!node) return;
  SCENE::InitNode(node);
  // The node joins the tree before its data is read, so from here the tree owns it, and the early
  // return below leaves a node without its sub-chunks rather than a leak.
  if (!SCENE::AddChild(parent, node)) {
    delete node;
    return;
  }
  char name[kNodeNameCapacity];
  ReadString(in, name, kNodeNameCapacity);
  SCENE::SetName(node, name);
  float position[3] = {}, scale[3] = {}, rotation[4] = {};
  if (in.Failed() || !in.ReadBytes(position, sizeof position) || !in.ReadBytes(scale, sizeof scale) ||
      !in.ReadBytes(rotation, sizeof rotation)) {
    return;
  }
  // The file stores w first. Negating w alone gives the inverse rotation, since (x, y, z, -w) and
  // (-x, -y, -z, w) are the same rotation; ReadKEYS converts its keys the same way, and the two
  // must agree.
  const sQuaternion q{rotation[1], rotation[2], rotation[3], -rotation[0]};
  sMatrix translation = g_identityMatrix;
  translation.m[3][0] = position[0];
  translation.m[3][1] = position[1];
  translation.m[3][2] = position[2];
  // Vectors are rows here, with the translation in the last row, so the leftmost matrix applies
  // first: scale, then rotate, then translate.
  node->local = MultiplyMatrices(
      MultiplyMatrices(BuildScalingMatrix(scale[0], scale[1], scale[2]), BuildMatrixFromQuaternion(q)),
      translation);
  // This must be set before the chunk loop, because child nodes read there multiply by it. A node
  // moved 2 along x under a parent moved 10 ends up at 12.
  node->world = MultiplyMatrices(node->local, parent->world);

  SCENE::sAnimChannel* channel = nullptr;
  char tag[4];
  cByteReader chunk;
  while (ReadChunk(in, tag, &chunk)) {
    if (TagIs(tag, "NODE")) {
      ReadNODE(node, chunk, depth + 1);
    } else if (TagIs(tag, "KEYS")) {
      // One channel serves all KEYS chunks of the node, so positions and rotations stored in
      // separate chunks come together in it.
      if (!channel) {
        channel = new (std::nothrow) SCENE::sAnimChannel{};
        if (channel) {
          // Ties the channel to this very node, so MapAnimationTargets needs no search by name.
          channel->node = node;
          if (SCENE::SetName(channel, node->name)) {
            // The list owns the channel until BuildModel hands it to the animation.
            channels.push_back(channel);
          } else {
            delete channel;
            channel = nullptr;
          }
        }
      }
      ReadKEYS(channel, chunk);
    } else if (TagIs(tag, "BONE")) {
      ReadBONE(node, chunk);
    } else if (TagIs(tag, "MESH")) {
      ReadMESH(node, chunk);
    } else if (TagIs(tag, "ANIM")) {
      ReadANIM(chunk);
    }
  }
}

void cModelB3D::ReadMESH(SCENE::sNode* node, cByteReader in) {
  // These 4 bytes are not used; the material index comes from each TRIS chunk.
  if (!in.Skip(4)) {
    return;
  }
  char tag[4];
  cByteReader chunk;
  while (ReadChunk(in, tag, &chunk)) {
    if (TagIs(tag, "VRTS")) {
      ReadVRTS(chunk);
    } else if (TagIs(tag, "TRIS")) {
      // Each TRIS chunk becomes a mesh of its own on the node, with ids into the loader's vertex
      // list, so the vertices have to be read first.
      ReadTRIS(node, chunk);
    }
  }
}

void cModelB3D::ReadVRTS(cByteReader in) {
  int32_t flags = 0, sets = 0, size = 0;
  if (!in.Read(&flags) || !in.Read(&sets) || !in.Read(&size)) {
    return;
  }
  vertexFlags = flags;
  setCount = sets;
  setSize = size;
  if (sets < 0 || sets > kMaxTexCoordSets || size < 0 || size > kMaxTexCoordSetSize) return;
  // Positions are always present, so this is at least 12 and the division below is never by zero.
  // Flags 3 with one set of two floats gives 12 + 12 + 16 + 8 = 48 bytes.
  const size_t bytesPerVertex =
      12 + ((flags & 0x1) ? 12 : 0) + ((flags & 0x2) ? 16 : 0) + size_t(sets) * size_t(size) * 4;
  vertices.reserve(vertices.size() + in.Remaining() / bytesPerVertex);
  while (!in.AtEnd()) {
    sB3DVertex vertex{};
    bool ok = in.ReadBytes(vertex.position, sizeof vertex.position);
    if (ok && (flags & 0x1)) {
      ok = in.ReadBytes(vertex.normal, sizeof vertex.normal);
      vertex.hasNormal = true;
    }
    // The 16 bytes that go with this flag are passed over and not kept.
    if (ok && (flags & 0x2)) ok = in.Skip(16);
    if (ok && sets > 0) {
      float first[4] = {};
      // Only the first set is kept, and only its first two floats; a set of one float leaves v at
      // 0.
      ok = in.ReadBytes(first, size_t(size) * 4) && in.Skip(size_t(sets - 1) * size_t(size) * 4);
      vertex.u = first[0];
      vertex.v = first[1];
    }
    if (!ok) {
      // A vertex cut short is dropped, while the whole ones before it remain.
      return;
    }
    vertices.push_back(vertex);
    ++vertexTotal;
  }
}

int cModelB3D::ReadTRIS(SCENE::sNode* node, cByteReader in) {
  if (vertices.empty()) return 0;
  SCENE::sMesh* mesh = new (std::nothrow) SCENE::sMesh;
  if (!mesh) return 0;
  SCENE::InitMesh(mesh);
  if (!SCENE::AddMesh(node, mesh)) {
    delete mesh;
    return 0;
  }
  int32_t brush = 0;
  if (!in.Read(&brush)) {
    return 0;
  }
  mesh->materialIndex = brush;
  // Three 4-byte ids per triangle, rounded down: 30 bytes give 2 triangles and leave 6 bytes
  // unread. The ids are stored unchecked; TriangleInRange tests them before they are used as
  // indices.
  const size_t count = in.Remaining() / 12;
  if (count == 0) return 0;
  mesh->triangles = new (std::nothrow) int32_t[count * 3];
  if (!mesh->triangles) return 0;
  in.ReadBytes(mesh->triangles, count * 12);
  mesh->triangleCount = int(count);
  // Three vertices per triangle, because BuildNode later gives each corner its own vertex.
  mesh->vertexCount = int(count * 3);
  triangleTotal += unsigned(count);
  return int(count);
}

// The flags say which parts each key holds: 0x1 position, 0x2 scale, 0x4 rotation, in that order
// after the frame number. Flags 5 makes an entry of 4 + 12 + 16 = 32 bytes.
void cModelB3D::ReadKEYS(SCENE::sAnimChannel* channel, cByteReader in) {
  if (!channel) return;
  int32_t flags = 0;
  if (!in.Read(&flags)) {
    return;
  }
  if (!(flags & 0x7)) return;
  std::vector<SCENE::sVectorKey> positions, scales;
  std::vector<SCENE::sQuatKey> rotations;
  while (!in.AtEnd()) {
    int32_t frame = 0;
    float position[3], scale[3], rotation[4];
    const bool ok = in.Read(&frame) && (!(flags & 0x1) || in.ReadBytes(position, sizeof position)) &&
                    (!(flags & 0x2) || in.ReadBytes(scale, sizeof scale)) &&
                    (!(flags & 0x4) || in.ReadBytes(rotation, sizeof rotation));
    // Leaving before the pushes keeps a half-read key out of all three lists.
    if (!ok) {
      break;
    }
    // Frames count from 1, so frame 1 is time 0 and frame 26 is time 25; lower numbers are held at
    // 0. The time stays in frames until BuildModel scales it to seconds.
    const double time = frame < 1 ? 0.0 : double(frame) - 1.0;
    if (flags & 0x1) positions.push_back({time, position[0], position[1], position[2]});
    if (flags & 0x2) scales.push_back({time, scale[0], scale[1], scale[2]});
    if (flags & 0x4) rotations.push_back({time, rotation[1], rotation[2], rotation[3], -rotation[0]});
  }
  // Only the kinds found here are set, so a chunk with rotations alone leaves positions from an
  // earlier chunk in place.
  if (!positions.empty()) SCENE::SetPositionKeys(int(positions.size()), channel, positions.data());
  if (!scales.empty()) SCENE::SetScaleKeys(int(scales.size()), channel, scales.data());
  if (!rotations.empty()) SCENE::SetRotationKeys(int(rotations.size()), channel, rotations.data());
}

void cModelB3D::ReadANIM(cByteReader in) {
  SCENE::sAnimation* animation = new (std::nothrow) SCENE::sAnimation;
  if (!animation) return;
  SCENE::InitAnimation(animation);
  // Added before its fields are read, so even a cut-short chunk counts as an animation when
  // BuildModel checks that there is exactly one.
  animationList.push_back(animation);
  int32_t flags = 0, frames = 0;
  float fps = 0;
  if (!in.Read(&flags) || !in.Read(&frames) || !in.Read(&fps)) {
    return;
  }
  // Avoids a division by zero: 120 frames with no rate given last 2 seconds.
  if (fps == 0) fps = 60;
  frameCount = frames;
  animation->duration = double(frames) / double(fps);
  if (animation->duration > length) length = animation->duration;
}

// The file lists vertices per bone, while this records the bone on each vertex; BuildNode turns
// that back into weight lists once the corners have their final indices.
void cModelB3D::ReadBONE(SCENE::sNode* bone, cByteReader in) {
  // Whole pairs only: a length that is not a multiple of 8 leaves its last bytes unread.
  const size_t pairs = in.Remaining() / 8;
  for (size_t i = 0; i < pairs; ++i) {
    int32_t id = in.Read<int32_t>();
    const float weight = in.Read<float>();
    // Written as a negated test so that a NaN weight is skipped as well.
    if (id < 0 || size_t(id) >= vertices.size() || !(weight > 0)) continue;
    sB3DVertex& vertex = vertices[size_t(id)];
    // The first kB3DMaxBones weights are kept and further ones dropped, without rescaling the
    // rest.
    if (vertex.boneCount >= kB3DMaxBones) continue;
    vertex.boneNodes[vertex.boneCount] = bone;
    vertex.boneWeights[vertex.boneCount] = weight;
    ++vertex.boneCount;
  }
}

// Needs a path, a render context and a model not yet loaded, which LoadSceneModel arranges. The
// chunks fill the tree and the working lists first; the build then depends on the order of the
// calls at the end.
bool cModelB3D::Load() {
  if (!renderContext || loaded || !path) return false;
  ClearLoader();
  sFileBytes bytes;
  if (!ReadFileBytes(path, &bytes)) return false;
  cByteReader file = bytes.Reader();
  int32_t declared = 0;
  if (!file.StartsWith("BB3D", 4) || !file.Skip(4) || !file.Read(&declared)) return false;

  // A stand-by parent, so that a file with several top-level nodes still forms one tree.
  root = new (std::nothrow) SCENE::sNode;
  if (!root || !SCENE::CreateNode(root, "<B3DRoot>", nullptr)) {
    delete root;
    root = nullptr;
    Clear();
    return false;
  }
  // The header's length covers the version and the chunks; a file shorter than it loads what it holds.
  cByteReader body = file.Sub(declared > 0 ? size_t(declared) : 0);
  if (body.Skip(4)) {
    char tag[4];
    cByteReader chunk;
    while (ReadChunk(body, tag, &chunk)) {
      if (TagIs(tag, "TEXS")) {
        ReadTEXS(chunk);
      } else if (TagIs(tag, "BRUS")) {
        ReadBRUS(chunk);
      } else if (TagIs(tag, "NODE")) {
        ReadNODE(root, chunk, 1);
      }
    }
  }

  if (root->childCount == 1) {
    SCENE::sNode* only = root->children[0];
    // Hides the child from DeleteNode, which would otherwise free the node that is about to become
    // the root.
    root->childCount = 0;
    SCENE::DeleteNode(root);
    root = only;
    root->parent = nullptr;
  }
  // Normals come first because they need the triangle ids, which BuildModel frees. Bounds come
  // after it because they read the vertices it creates.
  ComputeNormals(root);
  if (!BuildModel(root)) {
    Clear();
    return false;
  }
  ComputeBounds(root);
  ClearLoader();
  loaded = true;
  return true;
}

}  // namespace MODEL
