// Small writers of STL, PLY and Terragen files for test fixtures, fuzz seeds and benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tools {

struct StlFacet {
  float normal[3];
  float corners[3][3];
};

template <typename T>
void AppendLittleEndian(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

template <typename T>
void AppendBigEndian(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (size_t i = sizeof(T); i > 0; --i) out.push_back(bytes[i - 1]);
}

// header: up to 80 bytes, zero-padded; count: the facet count written, which may differ from facets.size().
inline std::vector<uint8_t> BuildBinaryStl(const std::vector<StlFacet>& facets, const std::string& header = "",
                                           int64_t count = -1) {
  std::vector<uint8_t> out(80, 0);
  std::memcpy(out.data(), header.data(), header.size() < 80 ? header.size() : 80);
  AppendLittleEndian<uint32_t>(out, uint32_t(count < 0 ? facets.size() : size_t(count)));
  out.reserve(out.size() + 50 * facets.size());
  for (const StlFacet& f : facets) {
    for (float v : f.normal) AppendLittleEndian(out, v);
    for (const auto& corner : f.corners)
      for (float v : corner) AppendLittleEndian(out, v);
    AppendLittleEndian<uint16_t>(out, 0);
  }
  return out;
}

inline std::string BuildTextStl(const std::vector<StlFacet>& facets) {
  std::string out = "solid fixture\n";
  for (const StlFacet& f : facets) {
    out += "  facet normal " + std::to_string(f.normal[0]) + " " + std::to_string(f.normal[1]) + " " +
           std::to_string(f.normal[2]) + "\n    outer loop\n";
    for (const auto& c : f.corners)
      out += "      vertex " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    out += "    endloop\n  endfacet\n";
  }
  return out + "endsolid fixture\n";
}

// One value of a PLY type ("char" ... "double", or their sized names) in either byte order.
inline void AppendPlyValue(std::vector<uint8_t>& out, const std::string& type, double value, bool bigEndian) {
  auto put = [&](auto v) { bigEndian ? AppendBigEndian(out, v) : AppendLittleEndian(out, v); };
  if (type == "char" || type == "int8") put(int8_t(value));
  else if (type == "uchar" || type == "uint8") put(uint8_t(value));
  else if (type == "short" || type == "int16") put(int16_t(value));
  else if (type == "ushort" || type == "uint16") put(uint16_t(value));
  else if (type == "int" || type == "int32") put(int32_t(value));
  else if (type == "uint" || type == "uint32") put(uint32_t(value));
  else if (type == "float" || type == "float32") put(float(value));
  else if (type == "double" || type == "float64") put(double(value));
}

inline void AppendText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// A binary PLY of float x, y, z vertices and triangle faces (uchar count, int indices).
inline std::vector<uint8_t> BuildBinaryPly(const std::vector<float>& xyz, const std::vector<int32_t>& triangles,
                                           bool bigEndian = false) {
  std::vector<uint8_t> out;
  AppendText(out, std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
                      " 1.0\nelement vertex " + std::to_string(xyz.size() / 3) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(triangles.size() / 3) + "\nproperty list uchar int vertex_indices\nend_header\n");
  out.reserve(out.size() + xyz.size() * 4 + triangles.size() / 3 * 13);
  for (float v : xyz) bigEndian ? AppendBigEndian(out, v) : AppendLittleEndian(out, v);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    out.push_back(3);
    for (size_t k = 0; k < 3; ++k)
      bigEndian ? AppendBigEndian(out, triangles[t + k]) : AppendLittleEndian(out, triangles[t + k]);
  }
  return out;
}

// A Terragen file: the given chunks after the two 8-byte words.
inline std::vector<uint8_t> BuildTerragen(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> out;
  AppendText(out, "TERRAGENTERRAIN ");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// An "ALTW" chunk of width x height elevations, padded to 4 bytes.
inline std::vector<uint8_t> TerragenAltw(int16_t heightScale, int16_t baseHeight, const std::vector<int16_t>& elevations) {
  std::vector<uint8_t> out;
  AppendText(out, "ALTW");
  AppendLittleEndian(out, heightScale);
  AppendLittleEndian(out, baseHeight);
  for (int16_t e : elevations) AppendLittleEndian(out, e);
  while (out.size() % 4) out.push_back(0);
  return out;
}

// A chunk of a tag and a 16-bit value ("XPTS", "YPTS", "SIZE"), padded to 4 bytes.
inline std::vector<uint8_t> TerragenU16(const char* tag, uint16_t value) {
  std::vector<uint8_t> out;
  AppendText(out, tag);
  AppendLittleEndian(out, value);
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace tools
