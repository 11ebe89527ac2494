// Small writers of 3DS, MD2 and MS3D files for test fixtures and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/scene_model_writers.h"

namespace tools {

using Bytes = std::vector<uint8_t>;

// Turns plain structs into the bytes of 3DS, MD2 and MS3D files, built up from small byte vectors
// that Join concatenates. 3DS is built from the inside out: a chunk's body is finished before
// Chunk3ds puts the id and length in front, so no length needs patching later. MD2 works out its
// offsets from the element counts before writing the header. MS3D is one run of counted records
// without offsets, so there the order of writing is the format. The structs are mostly written as
// given, so indices and counts that belong together must be made to agree by the caller.
inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// T sets the width of the values in the file, so callers name it: Le<uint16_t>({1, 2}) gives four
// bytes and Le<int32_t>({1, 2}) gives eight.
template <typename T>
Bytes Le(std::initializer_list<T> values) {
  Bytes out;
  for (T v : values) AppendLittleEndian(out, v);
  return out;
}

// Adds the terminating zero but no padding, so "wood" takes five bytes.
inline Bytes Cstring(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// ---- 3DS: chunks of id, length (header included) and body ----

inline Bytes Chunk3ds(uint16_t id, const Bytes& body) {
  Bytes out;
  AppendLittleEndian<uint16_t>(out, id);
  // The 6 covers the two bytes of the id and the four of the length itself; an empty body gives
  // length 6.
  AppendLittleEndian<uint32_t>(out, uint32_t(body.size() + 6));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A mesh with its parts in separate lists. Vertices, faces and texture coordinates are counted in
// 16 bits in the file, so a list can hold at most 65535 of them.
struct Object3ds {
  struct Group {
    std::string material;
    // Indices into the object's faces list, not vertex indices.
    std::vector<uint16_t> faces;
  };
  std::string name;
  std::vector<std::array<float, 3>> vertices;       // as in the file (z up)
  std::vector<std::array<uint16_t, 3>> faces;       // as in the file
  std::vector<uint32_t> smoothing;                  // one per face, or none
  std::vector<std::array<float, 2>> texCoords;      // as in the file
  std::vector<Group> groups;
  std::vector<float> localMatrix;                   // 12 floats, or none
};

// Nests the mesh chunk 0x4100 in the object chunk 0x4000, after the name. A list that is empty
// leaves its chunk out altogether instead of writing a count of 0.
inline Bytes ObjectChunk3ds(const Object3ds& o) {
  Bytes mesh;
  if (!o.vertices.empty()) {
    Bytes v = Le<uint16_t>({uint16_t(o.vertices.size())});
    for (const auto& p : o.vertices) v = Join({v, Le<float>({p[0], p[1], p[2]})});
    mesh = Join({mesh, Chunk3ds(0x4110, v)});
  }
  // Groups and smoothing live inside the face chunk, so without faces they are not written either.
  if (!o.faces.empty()) {
    Bytes f = Le<uint16_t>({uint16_t(o.faces.size())});
    // A face record is four 16-bit values: three vertex indices and a flag word, where 7 sets the
    // three edge bits.
    for (const auto& face : o.faces) f = Join({f, Le<uint16_t>({face[0], face[1], face[2], 7})});
    // The sub-chunks must follow the last face record, because a reader finds them by skipping
    // count times 8 bytes.
    for (const auto& g : o.groups) {
      Bytes body = Join({Cstring(g.material), Le<uint16_t>({uint16_t(g.faces.size())})});
      for (uint16_t i : g.faces) body = Join({body, Le<uint16_t>({i})});
      f = Join({f, Chunk3ds(0x4130, body)});
    }
    if (!o.smoothing.empty()) {
      Bytes s;
      for (uint32_t value : o.smoothing) AppendLittleEndian(s, value);
      f = Join({f, Chunk3ds(0x4150, s)});
    }
    mesh = Join({mesh, Chunk3ds(0x4120, f)});
  }
  if (!o.texCoords.empty()) {
    Bytes t = Le<uint16_t>({uint16_t(o.texCoords.size())});
    for (const auto& uv : o.texCoords) t = Join({t, Le<float>({uv[0], uv[1]})});
    mesh = Join({mesh, Chunk3ds(0x4140, t)});
  }
  // Any other number of floats leaves the matrix out.
  if (o.localMatrix.size() == 12) {
    Bytes m;
    for (float f : o.localMatrix) AppendLittleEndian(m, f);
    mesh = Join({mesh, Chunk3ds(0x4160, m)});
  }
  return Chunk3ds(0x4000, Join({Cstring(o.name), Chunk3ds(0x4100, mesh)}));
}

struct Material3ds {
  std::string name;
  std::array<uint8_t, 3> diffuse{150, 150, 150};  // written as 24-bit colour
  std::array<float, 3> ambient{0.1f, 0.2f, 0.3f};  // written as float colour
  int16_t shininess = 50, strength = 100, transparency = 0;  // percentages
  uint16_t shading = 3;
  struct Map {
    uint16_t chunk;  // 0xA200 texture, 0xA210 opacity, 0xA33E mask, ...
    std::string file;
    uint16_t tiling;
  };
  std::vector<Map> maps;
};

// The percentage sits in a chunk of its own inside the chunk `id`: two bytes of value make an
// inner chunk of 8 bytes and an outer one of 14.
inline Bytes Percent3ds(uint16_t id, int16_t percent) { return Chunk3ds(id, Chunk3ds(0x0030, Le<int16_t>({percent}))); }

// Writes the ambient colour as floats (0x0010) and the diffuse colour as bytes (0x0011), so one
// material holds both colour forms.
inline Bytes MaterialChunk3ds(const Material3ds& m) {
  Bytes body = Join({Chunk3ds(0xA000, Cstring(m.name)),
                     Chunk3ds(0xA010, Chunk3ds(0x0010, Le<float>({m.ambient[0], m.ambient[1], m.ambient[2]}))),
                     Chunk3ds(0xA020, Chunk3ds(0x0011, Bytes{m.diffuse[0], m.diffuse[1], m.diffuse[2]})),
                     Percent3ds(0xA040, m.shininess), Percent3ds(0xA041, m.strength),
                     Percent3ds(0xA050, m.transparency), Chunk3ds(0xA100, Le<uint16_t>({m.shading}))});
  // Each map becomes a chunk with its strength, fixed at 100 percent, its file name and its tiling
  // flags.
  for (const auto& map : m.maps)
    body = Join({body, Chunk3ds(map.chunk, Join({Chunk3ds(0x0030, Le<int16_t>({100})),
                                                 Chunk3ds(0xA300, Cstring(map.file)),
                                                 Chunk3ds(0xA351, Le<uint16_t>({map.tiling}))}))});
  return Chunk3ds(0xAFFF, body);
}

// One key of a track. The size of a key in the file depends on splineFlags, so `spline` must hold
// one float for each flag bit set, or the keys after it are read from the wrong place.
struct Key3ds {
  int32_t frame;
  uint16_t splineFlags = 0;
  std::vector<float> spline;  // the floats the flags announce, in file order
  // Three floats for position and scale tracks, four for rotation tracks.
  std::vector<float> values;  // (x, y, z) z up, or (angle, x, y, z)
};

struct Track3ds {
  uint16_t flags = 0;
  std::vector<Key3ds> keys;
};

inline Bytes TrackChunk3ds(uint16_t id, const Track3ds& t) {
  // Flags, eight zero bytes and the key count make 14 bytes. The parentheses in Bytes(8, 0)
  // matter: with braces it would be the two bytes 8 and 0.
  Bytes body = Join({Le<uint16_t>({t.flags}), Bytes(8, 0), Le<uint32_t>({uint32_t(t.keys.size())})});
  // A key takes 6 bytes plus 4 per float: with five spline floats and three values that is 6 + 20
  // + 12 = 38.
  for (const Key3ds& k : t.keys) {
    body = Join({body, Le<int32_t>({k.frame}), Le<uint16_t>({k.splineFlags})});
    for (float f : k.spline) AppendLittleEndian(body, f);
    for (float f : k.values) AppendLittleEndian(body, f);
  }
  return Chunk3ds(id, body);
}

struct Node3ds {
  std::string name;
  // The parent's place in the node list; 0xFFFF stands for no parent.
  uint16_t parent = 0xFFFF;
  std::array<float, 3> pivot{0, 0, 0};  // z up
  Track3ds position, rotation, scale;
  int nodeId = -1;  // written as chunk 0xB030 when not -1
};

inline Bytes NodeChunk3ds(const Node3ds& n) {
  // After the name come two zero flag words and the parent, so "quad" gives a body of 5 + 6 = 11
  // bytes.
  Bytes body = Chunk3ds(0xB010, Join({Cstring(n.name), Le<uint16_t>({0, 0, n.parent})}));
  if (n.nodeId >= 0) body = Join({body, Chunk3ds(0xB030, Le<uint16_t>({uint16_t(n.nodeId)}))});
  body = Join({body, Chunk3ds(0xB013, Le<float>({n.pivot[0], n.pivot[1], n.pivot[2]}))});
  // A track without keys is left out, not written with a count of 0.
  if (!n.position.keys.empty()) body = Join({body, TrackChunk3ds(0xB020, n.position)});
  if (!n.rotation.keys.empty()) body = Join({body, TrackChunk3ds(0xB021, n.rotation)});
  if (!n.scale.keys.empty()) body = Join({body, TrackChunk3ds(0xB022, n.scale)});
  return Chunk3ds(0xB002, body);
}

// A whole file: the main chunk holding the editor chunk (materials, then objects) and the key-frame section.
inline Bytes Build3ds(const std::vector<Object3ds>& objects, const std::vector<Material3ds>& materials = {},
                      const std::vector<Node3ds>& nodes = {}, uint16_t mainId = 0x4D4D) {
  Bytes editor;
  // Materials go before the objects whose face groups refer to them by name.
  for (const auto& m : materials) editor = Join({editor, MaterialChunk3ds(m)});
  for (const auto& o : objects) editor = Join({editor, ObjectChunk3ds(o)});
  Bytes body = Join({Chunk3ds(0x0002, Le<uint32_t>({3})), Chunk3ds(0x3D3D, editor)});
  if (!nodes.empty()) {
    Bytes keyframes;
    for (const auto& n : nodes) keyframes = Join({keyframes, NodeChunk3ds(n)});
    body = Join({body, Chunk3ds(0xB000, keyframes)});
  }
  return Chunk3ds(mainId, body);
}

// ---- MD2 ----

struct Md2Frame {
  // A vertex byte b stands for b * scale + translate on its axis, so 10 with scale 0.5 and no
  // translation is 5.
  std::array<float, 3> scale{1, 1, 1};
  std::array<float, 3> translate{0, 0, 0};
  std::string name;
  std::vector<std::array<uint8_t, 4>> vertices;  // x, y, z, normal index
};

struct Md2Model {
  int32_t version = 8;
  int32_t skinWidth = 256, skinHeight = 128;
  std::vector<std::array<int16_t, 2>> texCoords;
  std::vector<std::array<uint16_t, 6>> triangles;  // 3 vertex indices, 3 texture-coordinate indices
  std::vector<Md2Frame> frames;
  int32_t frameSizeAdjust = 0;  // added to the true frame size in the header
};

// Lays the file out as header, texture coordinates, triangles and frames, without skins or GL
// commands.
inline Bytes BuildMd2(const Md2Model& m) {
  // The first frame sets the vertex count for the whole file, so the other frames should have as
  // many vertices.
  const int32_t vertexCount = m.frames.empty() ? 0 : int32_t(m.frames[0].vertices.size());
  // 40 is six floats (24 bytes) and the 16-byte name; with four vertices a frame takes 56 bytes.
  const int32_t frameSize = 40 + 4 * vertexCount + m.frameSizeAdjust;
  // The header is the 4-byte magic and 16 integers of 4 bytes, 68 in all. With three texture
  // coordinates and two triangles, the triangles start at 80 and the frames at 104.
  const int32_t texOffset = 68;
  const int32_t triOffset = texOffset + int32_t(4 * m.texCoords.size());
  const int32_t frameOffset = triOffset + int32_t(12 * m.triangles.size());
  Bytes frames;
  for (const Md2Frame& f : m.frames) {
    Bytes one = Le<float>({f.scale[0], f.scale[1], f.scale[2], f.translate[0], f.translate[1], f.translate[2]});
    Bytes name(16, 0);
    // A name of 16 characters or more fills the field and leaves no terminating zero.
    std::memcpy(name.data(), f.name.data(), f.name.size() < 16 ? f.name.size() : 16);
    one = Join({one, name});
    for (const auto& v : f.vertices) one.insert(one.end(), v.begin(), v.end());
    // Makes the record as long as the header says, also when frameSizeAdjust is set: -4 cuts off
    // the last vertex, 4 adds four zero bytes. A negative size becomes an empty record.
    one.resize(size_t(frameSize > 0 ? frameSize : 0), 0);
    frames = Join({frames, one});
  }
  const int32_t end = frameOffset + int32_t(frames.size());
  // The skin count is 0, so its offset 68 is also where the texture coordinates start. The GL
  // command count is 0 too, so its offset equals the end of the file, hence `end` twice.
  Bytes out = Join({Bytes{'I', 'D', 'P', '2'},
                    Le<int32_t>({m.version, m.skinWidth, m.skinHeight, frameSize, 0, vertexCount,
                                 int32_t(m.texCoords.size()), int32_t(m.triangles.size()), 0,
                                 int32_t(m.frames.size()), 68, texOffset, triOffset, frameOffset, end, end})});
  for (const auto& t : m.texCoords) out = Join({out, Le<int16_t>({t[0], t[1]})});
  for (const auto& t : m.triangles) out = Join({out, Le<uint16_t>({t[0], t[1], t[2], t[3], t[4], t[5]})});
  return Join({out, frames});
}

// ---- MS3D ----

struct Ms3dVertex {
  std::array<float, 3> position;
  // Index into Ms3dModel::joints; -1, written as 0xFF, means no joint.
  int8_t bone = -1;
};

struct Ms3dTriangle {
  std::array<uint16_t, 3> vertices;
  std::array<std::array<float, 3>, 3> normals;
  // Kept by corner: corner i has the texture coordinate (s[i], t[i]).
  std::array<float, 3> s{0, 0, 0}, t{0, 0, 0};
  // The index of the group that lists this triangle. It is written apart from
  // Ms3dGroup::triangles, so the two have to be kept in step.
  uint8_t group = 0;
};

struct Ms3dGroup {
  std::string name;
  std::vector<uint16_t> triangles;
  // Index into the model's materials, or -1 for none.
  int8_t material = -1;
};

struct Ms3dMaterial {
  std::string name;
  std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular{0, 0, 0, 1},
      emissive{0, 0, 0, 1};
  float shininess = 10, transparency = 1;
  std::string texture;
};

struct Ms3dKey {
  float time;
  std::array<float, 3> value;
};

struct Ms3dJoint {
  // The parent is given by name, not by index; it stays empty for a root.
  std::string name, parent;
  std::array<float, 3> rotation{0, 0, 0}, position{0, 0, 0};
  std::vector<Ms3dKey> rotationKeys, positionKeys;
};

struct Ms3dModel {
  int32_t version = 4;
  std::vector<Ms3dVertex> vertices;
  std::vector<Ms3dTriangle> triangles;
  std::vector<Ms3dGroup> groups;
  std::vector<Ms3dMaterial> materials;
  bool jointSection = true;  // false: the file ends after the materials
  std::vector<Ms3dJoint> joints;
};

// The square (-1, -1) to (1, 1) in z = 0 with both windings (neither is culled), its normals facing the viewer
// once the loader has turned it about y, in one group without material and every vertex on `bone`.
inline Ms3dModel Ms3dSquare(int8_t bone = -1) {
  Ms3dModel m;
  m.vertices = {{{-1, -1, 0}, bone}, {{1, -1, 0}, bone}, {{1, 1, 0}, bone}, {{-1, 1, 0}, bone}};
  const std::array<std::array<float, 3>, 3> facing = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
  // The first element spells out its type so that the others can be plain braces. The last two
  // triangles repeat the first two with their corners in reverse order.
  for (std::array<uint16_t, 3> corners : {std::array<uint16_t, 3>{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}})
    m.triangles.push_back({corners, facing});
  m.groups = {{"square", {0, 1, 2, 3}, -1}};
  return m;
}

// Ms3dSquare on a root joint whose first key moves it 30 along the file's x (2 up by 1 s); no material.
inline Ms3dModel Ms3dMovedSquare() {
  // Puts the vertices on joint 0, which is the single joint added below.
  Ms3dModel m = Ms3dSquare(0);
  Ms3dJoint root;
  root.name = "root";
  root.positionKeys = {{0, {30, 0, 0}}, {1, {30, 2, 0}}};
  m.joints = {root};
  return m;
}

// Pads with zeros and cuts the text to size - 1, so the last byte stays zero: a field of 32 holds
// up to 31 characters. The size must be at least 1.
inline Bytes FixedText(const std::string& text, size_t size) {
  Bytes out(size, 0);
  std::memcpy(out.data(), text.data(), text.size() < size ? text.size() : size - 1);
  return out;
}

inline Bytes BuildMs3d(const Ms3dModel& m) {
  Bytes out = Join({Bytes{'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'}, Le<int32_t>({m.version}),
                    Le<uint16_t>({uint16_t(m.vertices.size())})});
  for (const auto& v : m.vertices)
    out = Join({out, Bytes{0}, Le<float>({v.position[0], v.position[1], v.position[2]}), Bytes{uint8_t(v.bone), 1}});
  out = Join({out, Le<uint16_t>({uint16_t(m.triangles.size())})});
  for (const auto& t : m.triangles) {
    out = Join({out, Le<uint16_t>({0, t.vertices[0], t.vertices[1], t.vertices[2]})});
    for (const auto& n : t.normals) out = Join({out, Le<float>({n[0], n[1], n[2]})});
    // The three s values come first and then the three t values, not pairs. With the smoothing
    // group 1 and the group index, a triangle takes 70 bytes.
    out = Join({out, Le<float>({t.s[0], t.s[1], t.s[2], t.t[0], t.t[1], t.t[2]}), Bytes{1, t.group}});
  }
  out = Join({out, Le<uint16_t>({uint16_t(m.groups.size())})});
  for (const auto& g : m.groups) {
    out = Join({out, Bytes{0}, FixedText(g.name, 32), Le<uint16_t>({uint16_t(g.triangles.size())})});
    for (uint16_t i : g.triangles) out = Join({out, Le<uint16_t>({i})});
    // The material index follows the triangle list, so its place depends on the number of
    // triangles: a group takes 36 + 2n bytes.
    out.push_back(uint8_t(g.material));
  }
  out = Join({out, Le<uint16_t>({uint16_t(m.materials.size())})});
  for (const auto& mat : m.materials) {
    out = Join({out, FixedText(mat.name, 32)});
    // The order of the pointers is the order of the colours in the file; pointers avoid copying
    // the arrays.
    for (const auto* c : {&mat.ambient, &mat.diffuse, &mat.specular, &mat.emissive})
      out = Join({out, Le<float>({(*c)[0], (*c)[1], (*c)[2], (*c)[3]})});
    out = Join({out, Le<float>({mat.shininess, mat.transparency}), Bytes{0}, FixedText(mat.texture, 128),
                FixedText("", 128)});
  }
  // The file then ends right after the materials, without even a joint count of 0.
  if (!m.jointSection) return out;
  out = Join({out, Le<float>({24.0f}), Le<float>({0.0f}), Le<int32_t>({0}), Le<uint16_t>({uint16_t(m.joints.size())})});
  for (const auto& j : m.joints) {
    // Both key counts stand before the first key, so a reader knows where the rotation keys end
    // and the position keys begin. The fixed part takes 93 bytes and each key 16.
    out = Join({out, Bytes{0}, FixedText(j.name, 32), FixedText(j.parent, 32),
                Le<float>({j.rotation[0], j.rotation[1], j.rotation[2], j.position[0], j.position[1], j.position[2]}),
                Le<uint16_t>({uint16_t(j.rotationKeys.size()), uint16_t(j.positionKeys.size())})});
    for (const auto& k : j.rotationKeys) out = Join({out, Le<float>({k.time, k.value[0], k.value[1], k.value[2]})});
    for (const auto& k : j.positionKeys) out = Join({out, Le<float>({k.time, k.value[0], k.value[1], k.value[2]})});
  }
  return out;
}

}  // namespace tools
