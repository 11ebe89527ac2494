// Writes small 3DS, MD2 and MS3D files to fuzz/seeds/{model_3ds,md2,ms3d}/. From the repository's root:
//   c++ -std=c++20 -I. tools/mesh_model_seeds.cpp -o /tmp/seeds && /tmp/seeds
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/seed_file.h"
#include "tools/mesh_model_writers.h"

namespace {

// Fills in small models by hand, turns them into bytes with the Build functions and passes those
// to SaveSeed with a directory and a file name. There is one function per format, and they share
// no state, so their order in main is free. The 3DS and MS3D functions reuse one model for several
// files, with and without its animation data.
void Save3ds() {
  tools::Object3ds quad;
  quad.name = "quad";
  quad.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad.faces = {{2, 3, 0}, {1, 2, 0}};
  quad.smoothing = {1, 2};
  quad.groups = {{"wood", {0, 1}}};
  quad.localMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0};
  tools::Material3ds wood;
  wood.name = "wood";
  wood.maps = {{0xA200, "wood.png", 0x2}, {0xA33E, "mask.png", 0}};
  tools::Node3ds parent, child;
  parent.name = "quad";
  // 0x1F has five bits set, so five spline floats stand before the values (1, 2, 3); the frame 0
  // key has no bits and no floats.
  parent.position.keys = {{0, 0, {}, {0, 0, 0}}, {10, 0x1F, {1, 2, 0.5f, 0.5f, -0.5f}, {1, 2, 3}}};
  parent.rotation.flags = 0x3;
  parent.rotation.keys = {{0, 0, {}, {0, 0, 0, 1}}, {5, 0, {}, {1.5f, 0, 1, 0}}, {9, 0x01, {0.3f}, {1, 1, 0, 0}}};
  parent.scale.keys = {{0, 0, {}, {2, 2, 2}}};
  child.name = "quad";
  // The index of the first node in the list given to Build3ds. Both nodes name the same object, so
  // quad appears twice, once below the other.
  child.parent = 0;
  child.pivot = {0.5f, 0, 0};
  tools::SaveSeed("model_3ds", "animated.3ds", tools::Build3ds({quad}, {wood}, {parent, child}));
  // With an empty node list Build3ds leaves out the key-frame section.
  tools::SaveSeed("model_3ds", "plain.prj", tools::Build3ds({quad}, {wood}, {}, 0xC23D));
}

void SaveMd2() {
  tools::Md2Model m;
  m.texCoords = {{0, 0}, {64, 32}, {255, 127}};
  // Three vertex indices, then three texture-coordinate indices: vertex 3 uses texture coordinate
  // 0.
  m.triangles = {{0, 1, 2, 0, 1, 2}, {2, 1, 3, 2, 1, 0}};
  for (const char* name : {"stand01", "run1", "run2"}) {
    tools::Md2Frame f;
    f.name = name;
    f.scale = {0.5f, 0.5f, 0.5f};
    // MD2's normal table has 162 entries, so 161 is the last one and 200 lies past it.
    f.vertices = {{0, 0, 0, 0}, {10, 0, 0, 5}, {0, 10, 0, 161}, {0, 0, 10, 200}};
    m.frames.push_back(f);
  }
  tools::SaveSeed("md2", "three_frames.md2", tools::BuildMd2(m));
}

void SaveMs3d() {
  tools::Ms3dModel m;
  m.vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{0, 1, 0}, -1}, {{1, 1, 0}, 1}};
  m.triangles = {{{0, 1, 2}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, {0, 1, 0}, {0, 0, 1}, 0},
                 {{2, 1, 3}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, {0, 1, 1}, {1, 0, 1}, 0}};
  m.groups = {{"body", {0, 1}, 0}};
  m.materials.resize(1);
  m.materials[0].name = "skin";
  m.materials[0].texture = "skin.png";
  tools::Ms3dJoint root, arm;
  root.name = "root";
  root.positionKeys = {{0, {0, 0, 0}}, {2, {4, 0, 0}}};
  root.rotationKeys = {{0, {0, 0, 0}}, {2, {0, 1.5f, 0}}};
  arm.name = "arm";
  // Joints refer to their parent by name, so this must match root.name.
  arm.parent = "root";
  arm.position = {1, 0, 0};
  arm.rotationKeys = {{1, {0.5f, 0, 0}}};
  m.joints = {root, arm};
  tools::SaveSeed("ms3d", "two_joints.ms3d", tools::BuildMs3d(m));
  // The joints stay in the model, but BuildMs3d returns before it reaches them; the vertices still
  // carry their joint numbers.
  m.jointSection = false;
  tools::SaveSeed("ms3d", "no_joints.ms3d", tools::BuildMs3d(m));
  tools::SaveSeed("ms3d", "bare_square.ms3d", tools::BuildMs3d(tools::Ms3dSquare()));
  tools::SaveSeed("ms3d", "moved_square.ms3d", tools::BuildMs3d(tools::Ms3dMovedSquare()));
}

}  // namespace

int main() {
  Save3ds();
  SaveMd2();
  SaveMs3d();
}
