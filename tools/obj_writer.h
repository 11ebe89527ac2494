// Writes OBJ meshes and MTL libraries as text, with the blank of one's choice (a space, a tab, several) between
// each keyword and its arguments and between the arguments, as different modelling tools write them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// One face corner: 1-based indices; 0 leaves the texture or normal index out ("p", "p/t", "p//n", "p/t/n").
struct ObjCorner {
  int position = 0, texture = 0, normal = 0;
};

struct ObjMesh {
  std::string library;   // "mtllib" line when not empty
  std::string material;  // "usemtl" line before the faces when not empty
  std::vector<std::vector<float>> positions, texCoords, normals;
  std::vector<std::vector<ObjCorner>> faces;
};

struct MtlMaterial {
  std::string name;
  std::vector<float> ambient, diffuse;  // "Ka", "Kd" when not empty
  int illum = -1;                       // "illum" when 0 or more
  std::string mapOptions;               // words before the file name, blanks written as `blank`
  std::string diffuseMap;               // "map_Kd" file name when not empty (written as it is, blanks kept)
};

inline std::string ObjNumbers(const std::vector<float>& values, const std::string& blank) {
  std::string out;
  char number[32];
  for (float v : values) {
    std::snprintf(number, sizeof number, "%g", double(v));
    out += blank + number;
  }
  return out;
}

inline std::string BuildObjText(const ObjMesh& mesh, const std::string& blank = " ") {
  std::string out = "# written by the fixture writer\n";
  if (!mesh.library.empty()) out += "mtllib" + blank + mesh.library + "\n";
  for (const auto& p : mesh.positions) out += "v" + ObjNumbers(p, blank) + "\n";
  for (const auto& t : mesh.texCoords) out += "vt" + ObjNumbers(t, blank) + "\n";
  for (const auto& n : mesh.normals) out += "vn" + ObjNumbers(n, blank) + "\n";
  if (!mesh.material.empty()) out += "usemtl" + blank + mesh.material + "\n";
  for (const auto& face : mesh.faces) {
    out += "f";
    for (const ObjCorner& c : face) {
      out += blank + std::to_string(c.position);
      if (c.texture || c.normal) out += "/" + (c.texture ? std::to_string(c.texture) : std::string());
      if (c.normal) out += "/" + std::to_string(c.normal);
    }
    out += "\n";
  }
  return out;
}

inline std::string BuildMtlText(const std::vector<MtlMaterial>& materials, const std::string& blank = " ") {
  std::string out;
  for (const MtlMaterial& m : materials) {
    out += "newmtl" + blank + m.name + "\n";
    if (!m.ambient.empty()) out += "Ka" + ObjNumbers(m.ambient, blank) + "\n";
    if (!m.diffuse.empty()) out += "Kd" + ObjNumbers(m.diffuse, blank) + "\n";
    if (m.illum >= 0) out += "illum" + blank + std::to_string(m.illum) + "\n";
    if (!m.diffuseMap.empty()) {
      std::string options;
      for (char c : m.mapOptions) options += c == ' ' ? blank : std::string(1, c);
      out += "map_Kd" + blank + options + (options.empty() ? "" : blank) + m.diffuseMap + "\n";
    }
  }
  return out;
}

}  // namespace tools
