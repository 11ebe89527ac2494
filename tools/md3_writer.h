// Writes MD3 meshes for the tests and the fuzzing seeds: the header, frames, tags and surfaces with their
// shaders, triangles, texture coordinates and frame-by-frame vertices, offsets filled in.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tools {

struct Md3TagLayout {
  std::string name;
  std::array<float, 3> origin{};
  std::array<float, 9> axis{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
};

struct Md3SurfaceLayout {
  std::string name = "surface";
  int frames = 1;
  // frames x vertices of (x, y, z in file units of 1/64, normal low byte, normal high byte)
  std::vector<std::array<int, 5>> vertices;
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<std::array<float, 2>> texCoords;  // one per vertex of a frame
};

struct Md3Layout {
  int version = 15;
  int frames = 1;
  std::vector<Md3TagLayout> tags;  // frames x tags per frame, frame by frame
  int tagsPerFrame = 0;
  std::vector<Md3SurfaceLayout> surfaces;
};

inline std::vector<uint8_t> BuildMd3(const Md3Layout& layout) {
  std::vector<uint8_t> out;
  auto put = [&out](const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
  };
  auto i32 = [&put](int32_t v) { put(&v, 4); };
  auto f32 = [&put](float v) { put(&v, 4); };
  auto name = [&put](const std::string& text, size_t size) {
    std::vector<char> field(size, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), size));
    put(field.data(), size);
  };
  auto patch = [&out](size_t at, int32_t v) { std::memcpy(&out[at], &v, 4); };

  put("IDP3", 4);
  i32(layout.version);
  name("model", 64);
  i32(0);
  i32(layout.frames);
  i32(layout.tagsPerFrame);
  i32(int32_t(layout.surfaces.size()));
  i32(0);
  const size_t offsets = out.size();
  for (int i = 0; i < 4; ++i) i32(0);
  patch(offsets, int32_t(out.size()));
  for (int f = 0; f < layout.frames; ++f) {
    for (int i = 0; i < 10; ++i) f32(0);
    name("frame", 16);
  }
  patch(offsets + 4, int32_t(out.size()));
  for (const Md3TagLayout& tag : layout.tags) {
    name(tag.name, 64);
    for (float v : tag.origin) f32(v);
    for (float v : tag.axis) f32(v);
  }
  patch(offsets + 8, int32_t(out.size()));
  for (const Md3SurfaceLayout& s : layout.surfaces) {
    const size_t start = out.size();
    const int perFrame = s.frames ? int(s.vertices.size()) / s.frames : 0;
    put("IDP3", 4);
    name(s.name, 64);
    i32(0);
    i32(s.frames);
    i32(1);
    i32(perFrame);
    i32(int32_t(s.triangles.size()));
    const size_t fields = out.size();
    for (int i = 0; i < 5; ++i) i32(0);
    name("shader", 64);
    i32(0);
    patch(fields, int32_t(out.size() - start));
    for (const auto& t : s.triangles) put(t.data(), 12);
    patch(fields + 8, int32_t(out.size() - start));
    for (const auto& t : s.texCoords) put(t.data(), 8);
    patch(fields + 12, int32_t(out.size() - start));
    for (const auto& v : s.vertices) {
      const int16_t xyz[3] = {int16_t(v[0]), int16_t(v[1]), int16_t(v[2])};
      put(xyz, 6);
      const uint8_t normal[2] = {uint8_t(v[3]), uint8_t(v[4])};
      put(normal, 2);
    }
    patch(fields + 16, int32_t(out.size() - start));
  }
  patch(offsets + 12, int32_t(out.size()));
  return out;
}

}  // namespace tools
