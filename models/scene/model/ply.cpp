// PLY files: the header's elements and properties, text and binary bodies in either byte order, faces as
// fans, normals from the faces when the file has none, and meshes of at most 10,000 triangles.
#include "models/scene/model/ply.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <algorithm>

#include "models/scene/model_helpers.h"
#include "models/scene/text_reader.h"
#include "models/scene/triangle_meshes.h"
#include "platform/win32/file_open.h"

namespace MODEL {

namespace {

struct sName {
  const char* text;
  int code;
};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

const char* SkipSpacesAndTabs(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

int TypeWidth(int type) {
  switch (type) {
    case kPlyInt8:
    case kPlyUint8:
      return 1;
    case kPlyInt16:
    case kPlyUint16:
      return 2;
    case kPlyInt32:
    case kPlyUint32:
    case kPlyFloat32:
      return 4;
    case kPlyFloat64:
      return 8;
    default:
      return 0;
  }
}

// A value of the type, as read into the machine's order.
double ValueOf(int type, const uint8_t* bytes) {
  auto as = [bytes](auto v) {
    std::memcpy(&v, bytes, sizeof v);
    return double(v);
  };
  switch (type) {
    case kPlyInt8: return as(int8_t{});
    case kPlyUint8: return as(uint8_t{});
    case kPlyInt16: return as(int16_t{});
    case kPlyUint16: return as(uint16_t{});
    case kPlyInt32: return as(int32_t{});
    case kPlyUint32: return as(uint32_t{});
    case kPlyFloat32: return as(float{});
    case kPlyFloat64: return as(double{});
    default: return 0.0;
  }
}

// A value of the type straight from the body, bytes reversed for a big-endian file. The caller has checked
// that the type's width is left.
template <typename T>
T LoadAs(const uint8_t* at, bool swap) {
  T v;
  if (swap) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = at[sizeof(T) - 1 - i];
    std::memcpy(&v, bytes, sizeof(T));
  } else {
    std::memcpy(&v, at, sizeof(T));
  }
  return v;
}

double LoadValue(const uint8_t* at, int type, bool swap) {
  switch (type) {
    case kPlyInt8: return double(int8_t(at[0]));
    case kPlyUint8: return double(at[0]);
    case kPlyInt16: return double(LoadAs<int16_t>(at, swap));
    case kPlyUint16: return double(LoadAs<uint16_t>(at, swap));
    case kPlyInt32: return double(LoadAs<int32_t>(at, swap));
    case kPlyUint32: return double(LoadAs<uint32_t>(at, swap));
    case kPlyFloat32: return double(LoadAs<float>(at, swap));
    case kPlyFloat64: return LoadAs<double>(at, swap);
    default: return 0.0;
  }
}

// A list count or index as the unsigned value of its width; negative and fractional values wrap or truncate
// as a cast of their integer part, and values that are not numbers give 0.
uint64_t AsUnsigned(double value) {
  if (!(value == value)) return 0;
  if (value >= 18446744073709551615.0) return UINT64_MAX;
  return value < 0 ? uint64_t(int64_t(std::max(value, -9.2e18))) : uint64_t(value);
}

// Index types are widened from their own width as unsigned values.
uint32_t AsIndex(int type, double value) {
  const uint64_t wide = AsUnsigned(value);
  switch (TypeWidth(type)) {
    case 1: return uint32_t(wide & 0xFF);
    case 2: return uint32_t(wide & 0xFFFF);
    default: return uint32_t(wide);
  }
}

// An index item straight from the body: integers widened from their width as unsigned values.
uint32_t LoadIndex(const uint8_t* at, int type, bool swap) {
  switch (type) {
    case kPlyInt8:
    case kPlyUint8: return at[0];
    case kPlyInt16:
    case kPlyUint16: return LoadAs<uint16_t>(at, swap);
    case kPlyInt32:
    case kPlyUint32: return LoadAs<uint32_t>(at, swap);
    default: return AsIndex(type, LoadValue(at, type, swap));
  }
}

void StoreVertexField(SCENE::sVertex& v, int id, float value) {
  switch (id) {
    case kPlyX: v.x = value; break;
    case kPlyY: v.y = value; break;
    case kPlyZ: v.z = value; break;
    case kPlyNx: v.nx = value; break;
    case kPlyNy: v.ny = value; break;
    case kPlyNz: v.nz = value; break;
    case kPlyU: v.u = value; break;
    case kPlyV: v.v = value; break;
    default: break;
  }
}

// The bytes a binary record of the element takes at the least: scalars and list counts.
uint64_t MinimumRecordBytes(const sPlyElement& element) {
  uint64_t bytes = 0;
  for (const sPlyProperty& p : element.properties) bytes += TypeWidth(p.list ? p.countType : p.valueType);
  return bytes;
}

struct sFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

const char* ParsePlyType(const char* text, int* type) {
  static const sName kTypes[] = {{"int8", kPlyInt8},     {"uint16", kPlyUint16},   {"int16", kPlyInt16},
                                 {"uint32", kPlyUint32}, {"int32", kPlyInt32},     {"float32", kPlyFloat32},
                                 {"float64", kPlyFloat64}, {"float", kPlyFloat32}, {"uint", kPlyUint32},
                                 {"int", kPlyInt32},     {"uchar", kPlyUint8},     {"char", kPlyInt8},
                                 {"ushort", kPlyUint16}, {"short", kPlyInt16},     {"double", kPlyFloat64}};
  for (const sName& name : kTypes) {
    if (StartsWith(text, name.text)) {
      *type = name.code;
      return text + std::strlen(name.text);
    }
  }
  return SkipToken(text);
}

const char* ParsePlyProperty(const char* text, int* id) {
  static const sName kNames[] = {
      {"vertex_indices", kPlyVertexIndices}, {"material_index", kPlyMaterialIndex},
      {"ambient_red", 16},                   {"ambient_green", 17},
      {"ambient_blue", 18},                  {"ambient_alpha", 19},
      {"diffuse_red", 20},                   {"diffuse_green", 21},
      {"diffuse_blue", 22},                  {"diffuse_alpha", 23},
      {"specular_red", 24},                  {"specular_green", 25},
      {"specular_blue", 26},                 {"specular_alpha", 27},
      {"opacity", kPlyOpacity},              {"specular_power", kPlySpecularPower}};
  for (const sName& name : kNames) {
    if (StartsWith(text, name.text)) {
      *id = name.code;
      return SkipToken(text);
    }
  }
  switch (text[0]) {
    case 'x': *id = kPlyX; break;
    case 'y': *id = kPlyY; break;
    case 'z': *id = kPlyZ; break;
    case 'u': *id = kPlyU; break;
    case 'v': *id = kPlyV; break;
    case 'n':
      if (text[1] == 'x') *id = kPlyNx;
      else if (text[1] == 'y') *id = kPlyNy;
      else if (text[1] == 'z') *id = kPlyNz;
      break;
    default: break;
  }
  return SkipToken(text);
}

const char* ParsePlyElement(const char* text, int* kind) {
  if (StartsWith(text, "face")) *kind = kPlyFace;
  else if (StartsWith(text, "material")) *kind = kPlyMaterial;
  return SkipToken(text);
}

cModelPLY::~cModelPLY() { ClearLoader(); }

void cModelPLY::Clear() {
  ClearLoader();
  ClearModel();
}

void cModelPLY::ClearLoader() {
  elements.clear();
  vertexList.clear();
  vertexList.shrink_to_fit();
  triangleList.clear();
  triangleList.shrink_to_fit();
  faceList_.clear();
  faceList_.shrink_to_fit();
  verticesRead_ = 0;
  body_ = sFileBytes{};
  reader_ = cByteReader{};
}

bool cModelPLY::ReadHeader() {
  char line[128];
  while (std::fgets(line, sizeof line, file)) {
    ReadTrimmedLine(line, file);
    if (StartsWith(line, "end_header")) break;
    if (StartsWith(line, "property")) {
      if (elements.empty()) continue;
      const char* p = SkipSpacesAndTabs(line + 8);
      if (!*p) continue;
      sPlyProperty property{kPlyOtherProperty, kPlyUnknownType, kPlyUnknownType, 0};
      // "uint8" first: "uint" would take it as a 32-bit type.
      auto type = [&](int* out) {
        if (StartsWith(p, "uint8")) {
          *out = kPlyUint8;
          p += 5;
        } else {
          p = ParsePlyType(p, out);
        }
        p = SkipSpacesAndTabs(p);
      };
      if (StartsWith(p, "list")) {
        p = SkipSpacesAndTabs(p + 4);
        type(&property.countType);
        property.list = 1;
      }
      type(&property.valueType);
      if (StartsWith(p, "vertex_index")) property.id = kPlyVertexIndices;
      else ParsePlyProperty(p, &property.id);
      elements.back().properties.push_back(property);
    } else if (StartsWith(line, "element")) {
      const char* p = SkipSpacesAndTabs(line + 7);
      if (!*p) continue;
      sPlyElement element{kPlyOtherElement, 0, {}};
      if (StartsWith(p, "vertex")) {
        element.kind = kPlyVertex;
        p += 6;
      } else {
        p = ParsePlyElement(p, &element.kind);
      }
      element.recordCount = std::atoi(SkipSpacesAndTabs(p));
      elements.push_back(std::move(element));
    } else if (StartsWith(line, "format")) {
      const char* p = SkipSpacesAndTabs(line + 6);
      if (StartsWith(p, "ascii")) formatCode = 0;
      else if (StartsWith(p, "binary_little_endian")) formatCode = 1;
      else if (StartsWith(p, "binary_big_endian")) formatCode = 2;
      else formatCode = 3;
    }
  }
  return true;
}

int cModelPLY::ReadBinaryValue(int type, uint8_t* out) {
  const int width = TypeWidth(type);
  if (width == 0 || !reader_.ReadBytes(out, size_t(width))) return 0;
  if (formatCode == 2) {
    for (int i = 0; i < width / 2; ++i) std::swap(out[i], out[width - 1 - i]);
  }
  return width;
}

void cModelPLY::AddFace(uint32_t* indices, size_t count, bool computeNormals) {
  if (count <= 2) return;
  // Indices stay as read: the vertex element may come later, so they are clamped once all are read.
  const size_t first = triangleList.size();
  triangleList.resize(first + 3 * (count - 2));
  uint32_t* out = triangleList.data() + first;
  for (size_t k = 1; k + 1 < count; ++k, out += 3) {
    out[0] = indices[0];
    out[1] = indices[k];
    out[2] = indices[k + 1];
  }
  triangleTotal += unsigned(count - 2);
  if (computeNormals) faceList_.push_back({first / 3, count - 2});
}

void cModelPLY::FinishFaces(bool computeNormals) {
  if (vertexList.empty()) {
    // No vertex for any index to name: the faces hold no triangle.
    triangleList.clear();
    faceList_.clear();
    triangleTotal = 0;
    return;
  }
  const uint32_t last = uint32_t(vertexList.size() - 1);
  for (uint32_t& index : triangleList) {
    if (index > last) index = last;
  }
  if (!computeNormals) return;
  // A face's normal is (B - A) x (L - A) over its first two and its last vertex, and goes to every vertex
  // of the face: the fan's first two and the third of each of its triangles.
  for (const sPlyFace& face : faceList_) {
    const uint32_t* t = triangleList.data() + 3 * face.firstTriangle;
    const SCENE::sVertex& a = vertexList[t[0]];
    const SCENE::sVertex& b = vertexList[t[1]];
    const SCENE::sVertex& l = vertexList[t[3 * (face.triangleCount - 1) + 2]];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = l.x - a.x, vy = l.y - a.y, vz = l.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    auto add = [&](uint32_t index) {
      SCENE::sVertex& target = vertexList[index];
      target.nx += nx;
      target.ny += ny;
      target.nz += nz;
    };
    add(t[0]);
    add(t[1]);
    for (size_t k = 0; k < face.triangleCount; ++k) add(t[3 * k + 2]);
  }
  faceList_.clear();
  faceList_.shrink_to_fit();
}

bool cModelPLY::ReadTextElement(const sPlyElement& element, bool computeNormals) {
  const bool vertices = element.kind == kPlyVertex;
  const bool faces = element.kind == kPlyFace;
  char line[4096];
  std::vector<uint32_t> indices;
  for (int r = 0; r < element.recordCount; ++r) {
    if (!std::fgets(line, vertices ? 1024 : sizeof line, file)) break;
    ReadTrimmedLine(line, file);
    if (vertices) verticesRead_ = size_t(r) + 1;
    if (!vertices && !faces) continue;
    cTextReader tokens(line, std::strlen(line));
    std::string_view token;
    SCENE::sVertex* v = vertices ? &vertexList[size_t(r)] : nullptr;
    for (const sPlyProperty& p : element.properties) {
      if (!p.list) {
        if (!tokens.NextToken(&token)) break;
        if (v) StoreVertexField(*v, p.id, float(std::atof(token.data())));
        continue;
      }
      if (!tokens.NextToken(&token)) break;
      const long long n = std::atoll(token.data());
      const bool wanted = faces && p.id == kPlyVertexIndices;
      if (wanted) indices.clear();
      // The count is checked against the tokens the line holds, never trusted to bound the loop.
      bool complete = n >= 0;
      for (long long k = 0; complete && k < n; ++k) {
        if (!tokens.NextToken(&token)) complete = false;
        else if (wanted) indices.push_back(uint32_t(std::atoll(token.data())));
      }
      if (wanted && complete) AddFace(indices.data(), indices.size(), computeNormals);
    }
  }
  return !std::feof(file) && !std::ferror(file);
}

bool cModelPLY::ReadBinaryElement(const sPlyElement& element, bool computeNormals) {
  const bool vertices = element.kind == kPlyVertex;
  const bool faces = element.kind == kPlyFace;
  const uint64_t minimum = MinimumRecordBytes(element);
  // Records that take no bytes leave nothing to read.
  if (!vertices && minimum == 0) return true;
  const bool swap = formatCode == 2;
  if (faces && element.recordCount > 0) {
    // Room for a triangle per record the rest of the body can hold; larger faces grow the list.
    const uint64_t records = std::min<uint64_t>(uint64_t(element.recordCount), reader_.Remaining() / minimum);
    triangleList.reserve(triangleList.size() + 3 * records);
  }
  std::vector<uint32_t> indices;
  for (int r = 0; r < element.recordCount; ++r) {
    if (reader_.Remaining() < minimum) return false;
    SCENE::sVertex* v = vertices ? &vertexList[size_t(r)] : nullptr;
    for (const sPlyProperty& p : element.properties) {
      if (!p.list) {
        // Checked per value: list items before it may have used up what the record's minimum left.
        const int width = TypeWidth(p.valueType);
        if (reader_.Remaining() < size_t(width)) return false;
        if (v && width) StoreVertexField(*v, p.id, float(LoadValue(reader_.Current(), p.valueType, swap)));
        reader_.Skip(size_t(width));
        continue;
      }
      uint8_t count[8];
      const uint64_t n = ReadBinaryValue(p.countType, count) ? AsIndex(p.countType, ValueOf(p.countType, count)) : 0;
      const int width = TypeWidth(p.valueType);
      // Items that take no bytes hold nothing; a count past the end of the file ends the reading.
      if (width == 0) continue;
      if (n > reader_.Remaining() / size_t(width)) return false;
      const uint8_t* items = reader_.Current();
      reader_.Skip(n * size_t(width));
      if (!faces || p.id != kPlyVertexIndices) continue;
      indices.resize(n);
      for (uint64_t k = 0; k < n; ++k) indices[k] = LoadIndex(items + k * size_t(width), p.valueType, swap);
      AddFace(indices.data(), indices.size(), computeNormals);
    }
    if (v) verticesRead_ = size_t(r) + 1;
  }
  return !reader_.AtEnd();
}

bool cModelPLY::ReadBody() {
  bool computeNormals = true;
  for (const sPlyElement& e : elements)
    for (const sPlyProperty& p : e.properties)
      if (p.id == kPlyNx) computeNormals = false;

  const bool text = formatCode == 0;
  if (!text) {
    std::fclose(file);
    file = PlatformOpenFile(path, "rb");
    if (!file) return false;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
      ReadTrimmedLine(line, file);
      if (StartsWith(line, "end_header")) break;
    }
    if (!ReadRestOfFile(file, &body_)) return false;
    reader_ = body_.Reader();
  }
  const long start = text ? std::ftell(file) : 0;
  long size = 0;
  if (text && std::fseek(file, 0, SEEK_END) == 0) {
    size = std::ftell(file);
    std::fseek(file, start, SEEK_SET);
  }

  for (const sPlyElement& element : elements) {
    if (element.kind == kPlyVertex) {
      // Every record takes at least a byte (a line, or its values): a count the rest of the file cannot
      // hold is refused before anything is allocated for it.
      const uint64_t left = text ? uint64_t(size > start ? size - start : 0) : reader_.Remaining();
      const uint64_t perRecord = text ? 1 : std::max<uint64_t>(1, MinimumRecordBytes(element));
      const uint64_t count = element.recordCount > 0 ? uint64_t(element.recordCount) : 0;
      if (count > left / perRecord) return false;
      vertexTotal = unsigned(count);
      vertexList.assign(count, SCENE::sVertex{});
      verticesRead_ = 0;
    }
    const bool more = text ? ReadTextElement(element, computeNormals) : ReadBinaryElement(element, computeNormals);
    if (!more) break;
  }

  // Bounds and indices answer to the last vertex element, the one the meshes are built from.
  for (size_t i = 0; i < verticesRead_ && i < vertexList.size(); ++i)
    AddToBounds({vertexList[i].x, vertexList[i].y, vertexList[i].z});
  FinishFaces(computeNormals);
  if (computeNormals) {
    for (SCENE::sVertex& v : vertexList) {
      sVector3 n{v.nx, v.ny, v.nz};
      NormalizeVec3InPlace(n);
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
    }
  }
  return true;
}

bool cModelPLY::BuildMeshes() {
  const size_t triangles = triangleList.size() / 3;
  if (!MakeTriangleMeshes(root, triangles)) return false;
  cTriangleWriter writer(root);
  const SCENE::sVertex* source = vertexList.data();
  for (size_t t = 0; t < triangles; ++t) {
    SCENE::sVertex* out = writer.Next();
    out[0] = source[triangleList[3 * t]];
    out[1] = source[triangleList[3 * t + 1]];
    out[2] = source[triangleList[3 * t + 2]];
  }
  return true;
}

bool cModelPLY::Load() {
  if (!renderContext || loaded || !path) return false;
  // The working lists grow with what the file holds; running out of memory fails the load like any other
  // allocation.
  try {
    return LoadFile();
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  }
}

bool cModelPLY::LoadFile() {
  ClearLoader();
  formatCode = 3;
  file = PlatformOpenFile(path, "r");
  if (!file) return false;
  char magic[3];
  if (std::fread(magic, 1, 3, file) != 3 ||
      (std::memcmp(magic, "ply", 3) != 0 && std::memcmp(magic, "PLY", 3) != 0))
    return false;
  ReadHeader();
  // A record count that failed the size check also ends the load, and so does a body without a triangle.
  if (formatCode == 3 || !ReadBody() || triangleList.empty()) {
    Clear();
    return false;
  }
  root = new (std::nothrow) SCENE::sNode;
  if (!root) {
    Clear();
    return false;
  }
  SCENE::InitNode(root);
  if (!SCENE::SetName(root, formatCode == 0 ? "<PLYAsciiRoot>" : "<PLYBinaryRoot>") || !BuildMeshes()) {
    Clear();
    return false;
  }
  ClearLoader();
  loaded = true;
  std::fclose(file);
  file = nullptr;
  return true;
}

}  // namespace MODEL
