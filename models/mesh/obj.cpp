// OBJ files and their MTL library: the line reader, face corners and fans, welding, materials with their
// map options, the mesh build and the per-material draw.
#include "models/mesh/obj.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/model_helpers.h"
#include "platform/win32/file_open.h"

namespace {

constexpr size_t kObjLine = 8192;
constexpr size_t kMtlLine = 4096;
constexpr size_t kMaxPath = 519;

struct sFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, sFileCloser>;

struct sCorner {
  int64_t position, texture, normal;
};

// One stored triangle: corners as list indices (a position below 0 can never be welded).
struct sTriangle {
  int32_t position[3], texture[3], normal[3];
  bool computeNormals;
};

// Keywords and their arguments are separated by spaces, tabs or both.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipSpaces(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

bool StartsWith(const char* text, const char* word) { return std::strncmp(text, word, std::strlen(word)) == 0; }

// The text past the keyword and the blanks after it, when the line begins with the keyword and a blank; else null.
const char* AfterKeyword(const char* line, const char* keyword) {
  const size_t length = std::strlen(keyword);
  if (std::strncmp(line, keyword, length) != 0 || !IsBlank(line[length])) return nullptr;
  return SkipSpaces(line + length);
}

// A decimal integer as sscanf's %d reads it (blanks, sign, digits), clamped to a range no list reaches.
bool ReadInt(const char** text, int64_t* value) {
  const char* p = *text;
  while (*p == ' ' || *p == '\t') ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v < (int64_t(1) << 40) ? v * 10 + (*p - '0') : v;
  *value = negative ? -v : v;
  *text = p;
  return true;
}

// The number of values a corner token gives, read as "%d//%d" when it holds "//", else as "%d/%d/%d".
int ReadCorner(const char* token, int64_t values[3]) {
  const char* p = token;
  if (!ReadInt(&p, &values[0])) return 0;
  if (std::strstr(token, "//")) {
    if (p[0] != '/' || p[1] != '/') return 1;
    p += 2;
    return ReadInt(&p, &values[1]) ? 2 : 1;
  }
  if (*p != '/') return 1;
  ++p;
  if (!ReadInt(&p, &values[1])) return 1;
  if (*p != '/') return 2;
  ++p;
  return ReadInt(&p, &values[2]) ? 3 : 2;
}

// 1-based indices; a value below 1 counts back from the entries read so far.
int64_t ListIndex(int64_t value, size_t readSoFar) { return value < 1 ? value + int64_t(readSoFar) : value - 1; }

int32_t Narrow(int64_t index) { return index > INT32_MAX ? INT32_MAX : index < -1 ? -1 : int32_t(index); }

void SetColour(float* colour, const char* text) {
  float v[4];
  const int n = std::sscanf(text, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
  if (n < 1 || n > 4) return;
  for (int i = 0; i < n; ++i) colour[i] = v[i];
}

}  // namespace

sOBJMaterial::sOBJMaterial() : name{}, Kd{0.8f, 0.8f, 0.8f, 1}, Ka{0.3f, 0.3f, 0.3f, 1}, Ks{0, 0, 0, 1}, Ke{0, 0, 0, 1}, Ns(0), illum(2) {}

cModelOBJ::~cModelOBJ() { ClearData(); }

void cModelOBJ::ClearData() {
  std::vector<SCENE::sVertex>().swap(vertexList);
  std::vector<sOBJMaterial>().swap(materialList);
  std::vector<uint32_t>().swap(indexList);
  std::vector<uint32_t>().swap(triangleMaterials);
}

void cModelOBJ::Clear() {
  ClearData();
  ClearBase();
}

int cModelOBJ::FindMaterial(const char* name) const {
  if (!name || !*name) return -1;
  for (size_t i = 0; i < materialList.size(); ++i) {
    if (std::strcmp(materialList[i].name, name) == 0) return int(i);
  }
  return -1;
}

int cModelOBJ::FindOrAddMaterial(const char* text) {
  char name[64];
  std::snprintf(name, sizeof name, "%s", text);
  const int found = FindMaterial(name);
  if (found >= 0) return found;
  materialList.emplace_back();
  std::memcpy(materialList.back().name, name, sizeof name);
  return int(materialList.size()) - 1;
}

bool cModelOBJ::Load() {
  if (!CanLoad()) return false;
  ClearData();
  FilePtr file(PlatformOpenFile(path, "rb"));
  if (!file) return false;
  use32BitIndices = DeviceTakes32BitIndices();
  materialList.emplace_back();
  std::strcpy(materialList.back().name, "default");
  uint32_t current = 0;
  std::string library;

  std::vector<sVector3> positions, normals;
  std::vector<float> texcoords;  // u, v pairs
  std::vector<sTriangle> triangles;
  bool badCorner = false;
  std::unique_ptr<char[]> buffer(new char[kObjLine]);
  char* line = buffer.get();
  std::vector<sCorner> corners;
  while (std::fgets(line, int(kObjLine), file.get())) {
    ReadTrimmedLine(line, file.get());
    if (line[0] == 'v' && (line[1] == ' ' || line[1] == '\t')) {
      float v[4] = {0, 0, 0, 0};
      const int n = std::sscanf(line + 2, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
      if (n < 1) continue;
      if (n == 4 && v[3] != 0) {
        v[0] /= v[3];
        v[1] /= v[3];
        v[2] /= v[3];
      }
      positions.push_back({v[0], v[1], -v[2]});
    } else if (line[0] == 'v' && line[1] == 't') {
      float u = 0, v = 0;
      const int n = std::sscanf(line + 2, "%f %f", &u, &v);
      if (n < 1) continue;
      texcoords.push_back(u);
      texcoords.push_back(n == 2 ? 1.0f - v : 0.0f);
    } else if (line[0] == 'v' && line[1] == 'n') {
      float v[3] = {0, 0, 0};
      if (std::sscanf(line + 2, "%f %f %f", &v[0], &v[1], &v[2]) < 1) continue;
      sVector3 n{v[0], v[1], -v[2]};
      NormalizeVec3InPlace(n);  // files may write them at any length; a zero one stays zero
      normals.push_back(n);
    } else if (line[0] == 'f' && (line[1] == ' ' || line[1] == '\t')) {
      // A comment ends the face: its words are neither corners nor the "//" form.
      if (char* hash = std::strchr(line, '#')) *hash = '\0';
      corners.clear();
      bool compute = false;
      char* save = nullptr;
      for (char* token = strtok_r(line + 1, " \t", &save); token; token = strtok_r(nullptr, " \t", &save)) {
        int64_t values[3] = {0, 0, 0};
        const int n = ReadCorner(token, values);
        if (n == 0) continue;
        const bool slashes = std::strstr(token, "//") != nullptr;
        sCorner c{ListIndex(values[0], positions.size()), 0, 0};
        if (slashes) {
          if (n == 2) {
            c.normal = ListIndex(values[1], normals.size());
          } else {
            compute = true;
          }
        } else {
          if (n >= 2) c.texture = ListIndex(values[1], texcoords.size() / 2);
          if (n == 3) {
            c.normal = ListIndex(values[2], normals.size());
          } else {
            compute = true;
          }
        }
        // Relative indices that reach before the first entry: a position fails the load, the others read 0.
        if (c.position < 0) badCorner = true;
        if (c.texture < 0) c.texture = 0;
        if (c.normal < 0) {
          c.normal = 0;
          compute = true;
        }
        corners.push_back(c);
      }
      for (size_t k = 2; k < corners.size(); ++k) {
        const sCorner* stored[3] = {&corners[k], &corners[k - 1], &corners[0]};
        sTriangle t;
        for (int i = 0; i < 3; ++i) {
          t.position[i] = Narrow(stored[i]->position);
          t.texture[i] = Narrow(stored[i]->texture);
          t.normal[i] = Narrow(stored[i]->normal);
        }
        t.computeNormals = compute;
        triangles.push_back(t);
        triangleMaterials.push_back(current);
      }
    } else if (const char* name = AfterKeyword(line, "usemtl")) {
      if (*name) current = uint32_t(FindOrAddMaterial(name));
    } else if (const char* named = AfterKeyword(line, "mtllib")) {
      if (*named) library.assign(named, std::min(std::strlen(named), kMaxPath));
    }
  }
  file.reset();
  faceTotal = uint32_t(triangles.size());
  if (texcoords.empty()) texcoords.assign({0.0f, 0.0f});

  // Welding: each position keeps the first (normal, texture) pair that used it and the vertex made for it.
  struct sFirstUse {
    int32_t normal, texture, vertex;
  };
  std::vector<sFirstUse> firstUse(positions.size(), sFirstUse{0, 0, -1});
  std::vector<uint8_t> computed;
  bool ok = !badCorner;
  vertexList.reserve(positions.size());
  indexList.reserve(triangles.size() * 3);
  for (size_t t = 0; ok && t < triangles.size(); ++t) {
    sTriangle& tri = triangles[t];
    for (int k = 0; k < 3; ++k) {
      if (tri.position[k] < 0 || size_t(tri.position[k]) >= positions.size()) ok = false;
      if (tri.normal[k] < 0 || size_t(tri.normal[k]) >= normals.size()) {
        tri.normal[k] = 0;
        tri.computeNormals = true;
      }
      if (tri.texture[k] < 0 || size_t(tri.texture[k]) >= texcoords.size() / 2) tri.texture[k] = 0;
    }
    if (!ok) break;
    uint32_t made[3];
    for (int k = 0; k < 3; ++k) {
      sFirstUse& use = firstUse[size_t(tri.position[k])];
      if (use.vertex >= 0 && use.normal == tri.normal[k] && use.texture == tri.texture[k]) {
        made[k] = uint32_t(use.vertex);
      } else {
        const sVector3& p = positions[size_t(tri.position[k])];
        const sVector3 n = tri.computeNormals ? sVector3{0, 0, 0} : normals[size_t(tri.normal[k])];
        const float* uv = &texcoords[size_t(tri.texture[k]) * 2];
        vertexList.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv[0], uv[1]});
        computed.push_back(tri.computeNormals ? 1 : 0);
        MinVector3(&boundsMin, &p, &boundsMin);
        MaxVector3(&boundsMax, &p, &boundsMax);
        made[k] = uint32_t(vertexList.size() - 1);
        if (use.vertex < 0) use = {tri.normal[k], tri.texture[k], int32_t(made[k])};
      }
      indexList.push_back(made[k]);
    }
    if (tri.computeNormals) {
      SCENE::sVertex* v[3] = {&vertexList[made[0]], &vertexList[made[1]], &vertexList[made[2]]};
      const sVector3 n = ComputeCrossProduct({v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z},
                                             {v[2]->x - v[0]->x, v[2]->y - v[0]->y, v[2]->z - v[0]->z});
      for (SCENE::sVertex* vertex : v) {
        vertex->nx += n.x;
        vertex->ny += n.y;
        vertex->nz += n.z;
      }
    }
  }
  for (size_t i = 0; ok && i < vertexList.size(); ++i) {
    if (!computed[i]) continue;
    sVector3 n{vertexList[i].nx, vertexList[i].ny, vertexList[i].nz};
    if (ComputeVec3Length(n) > 0) NormalizeVec3InPlace(n);
    vertexList[i].nx = n.x;
    vertexList[i].ny = n.y;
    vertexList[i].nz = n.z;
  }
  ok = ok && !vertexList.empty() && indexList.size() == size_t(faceTotal) * 3;
  if (ok) {
    vertexTotal = uint32_t(vertexList.size());
    faceTotal = uint32_t(indexList.size() / 3);
    if (!library.empty()) LoadMaterialLibrary(library.c_str());
    ok = BuildMeshes();
  }
  if (!ok) {
    Clear();
    return false;
  }
  ClearData();
  return true;
}

void cModelOBJ::LoadMaterialLibrary(const char* libraryName) {
  std::string folder = path ? path : "";
  size_t cut = folder.rfind('\\');
  if (cut == std::string::npos) cut = folder.rfind('/');
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  const std::string full = folder + libraryName;
  if (full.size() > kMaxPath) return;
  FilePtr file(PlatformOpenFile(full.c_str(), "rb"));
  if (!file) return;
  static const struct {
    const char* keyword;
    int kind;
  } kMaps[] = {{"map_Kd", 1}, {"map_d", 2},    {"map_Ka", 3},   {"map_Ks", 4}, {"map_Ns", 5},
               {"bump", 6},   {"map_bump", 6}, {"map_Bump", 6}, {"disp", 7},   {"refl", 8}};
  size_t current = 0;
  char line[kMtlLine];
  while (std::fgets(line, int(sizeof line), file.get())) {
    ReadTrimmedLine(line, file.get());
    sOBJMaterial& m = materialList[current];
    float value = 0;
    const char* text = nullptr;
    if ((text = AfterKeyword(line, "newmtl"))) {
      current = size_t(FindOrAddMaterial(text));
    } else if ((text = AfterKeyword(line, "Ka"))) {
      SetColour(m.Ka, text);
    } else if ((text = AfterKeyword(line, "Kd"))) {
      SetColour(m.Kd, text);
    } else if ((text = AfterKeyword(line, "Ks"))) {
      SetColour(m.Ks, text);
    } else if ((text = AfterKeyword(line, "Ke"))) {
      SetColour(m.Ke, text);
    } else if ((text = AfterKeyword(line, "d")) || (text = AfterKeyword(line, "Tr"))) {
      if (std::sscanf(text, "%f", &value) == 1) m.Ka[3] = m.Kd[3] = m.Ks[3] = m.Ke[3] = value;
    } else if ((text = AfterKeyword(line, "Ns"))) {
      std::sscanf(text, "%f", &m.Ns);
    } else if ((text = AfterKeyword(line, "illum"))) {
      std::sscanf(text, "%d", &m.illum);
    } else {
      for (const auto& map : kMaps) {
        if (!(text = AfterKeyword(line, map.keyword))) continue;
        ParseMapOptions(&m, text, map.kind);
        break;
      }
    }
  }
}

void cModelOBJ::ParseMapOptions(sOBJMaterial* material, const char* text, int kind) {
  sOBJTextureMap* map = nullptr;
  for (sOBJTextureMap& m : material->maps) {
    if (m.kind == kind) map = &m;
  }
  if (!map) {
    material->maps.push_back({kind, std::string(), 0});
    map = &material->maps.back();
  }
  while (*text == '-') {
    float a, b, c;
    char word[4] = {};
    int used = 0;
    bool read = false;
    if (AfterKeyword(text, "-s") || AfterKeyword(text, "-o")) {
      read = std::sscanf(text, "%*s %f %f %f%n", &a, &b, &c, &used) == 3;
    } else if (AfterKeyword(text, "-mm")) {
      read = std::sscanf(text, "%*s %f %f%n", &a, &b, &used) == 2;
    } else if (AfterKeyword(text, "-bm")) {
      read = std::sscanf(text, "%*s %f%n", &a, &used) == 1;
    } else if (AfterKeyword(text, "-clamp")) {
      read = std::sscanf(text, "%*s %3s%n", word, &used) == 1;
      if (read) map->clamp = StartsWith(word, "on") ? 1 : 0;
    }
    if (!read || used <= 0) break;
    text = SkipSpaces(text + used);
  }
  map->fileName = text;
}

void cModelOBJ::CopyMaterial(const sOBJMaterial& source, sModelMaterial* target) {
  std::memcpy(target->name, source.name, sizeof target->name);
  std::memcpy(target->ambient, source.Ka, sizeof target->ambient);
  std::memcpy(target->diffuse, source.Kd, sizeof target->diffuse);
  std::memcpy(target->emissive, source.Ke, sizeof target->emissive);
  if (source.illum == 2) {
    std::memcpy(target->specular, source.Ks, sizeof target->specular);
    target->power = source.Ns;
  } else {
    target->specular[0] = target->specular[1] = target->specular[2] = 0;
    target->specular[3] = 1.0f;
    target->power = 0;
  }
}

bool cModelOBJ::BuildMeshes() {
  const size_t count = materialList.size();
  materials = new (std::nothrow) sModelMaterial[count]();
  if (!materials) return false;
  materialCount = uint32_t(count);
  for (size_t i = 0; i < count; ++i) {
    const sOBJMaterial& source = materialList[i];
    if (source.illum != 0) CopyMaterial(source, &materials[i]);
    for (int kind = 1; kind <= 8 && !materials[i].texture; ++kind) {
      for (const sOBJTextureMap& map : source.maps) {
        if (map.kind != kind || map.fileName.empty()) continue;
        FindTexture(&materials[i].texture, map.fileName.c_str());
        if (!materials[i].texture) continue;
        if (map.clamp && textures) {
          if (cTexture* texture = textures->GetTexture(materials[i].texture)) {
            texture->addressU = texture->addressV = D3DTADDRESS_BORDER;
            texture->borderColor = 0;
          }
        }
        break;
      }
    }
  }

  meshes = new (std::nothrow) sModelMesh[1]();
  if (!meshes) return false;
  meshCount = 1;
  sModelMesh& mesh = meshes[0];
  mesh.indices32 = use32BitIndices ? 1 : 0;
  mesh.groups = new (std::nothrow) sModelIndexGroup[count]();
  if (!mesh.groups) return false;
  mesh.groupCount = uint32_t(count);
  std::vector<uint32_t> perMaterial(count, 0);
  const uint32_t triangles = uint32_t(indexList.size() / 3);
  for (uint32_t t = 0; t < triangles; ++t) {
    const uint32_t m = count == 1 ? 0 : triangleMaterials[t];
    if (m < count) ++perMaterial[m];
  }
  for (size_t g = 0; g < count; ++g) {
    sModelIndexGroup& group = mesh.groups[g];
    std::memcpy(group.name, materialList[g].name, sizeof group.name);
    group.material = int(g);
    if (perMaterial[g] == 0) continue;
    if (!AllocateIndices(&group, perMaterial[g], use32BitIndices)) return false;
    group.triangleCount = perMaterial[g];
  }
  std::vector<uint32_t> filled(count, 0);
  for (uint32_t t = 0; t < triangles; ++t) {
    const uint32_t m = count == 1 ? 0 : triangleMaterials[t];
    if (m >= count) continue;
    sModelIndexGroup& group = mesh.groups[m];
    for (int k = 0; k < 3; ++k) {
      const uint32_t index = indexList[size_t(t) * 3 + size_t(k)];
      const uint32_t at = filled[m] * 3 + uint32_t(k);
      if (use32BitIndices) {
        IndexGroupIndices32(group)[at] = index;
      } else {
        IndexGroupIndices16(group)[at] = uint16_t(index >= 0xFFFF ? 0xFFFF : index);
      }
    }
    ++filled[m];
  }
  mesh.vertices = new (std::nothrow) SCENE::sVertex[vertexList.size()];
  if (!mesh.vertices) return false;
  std::memcpy(mesh.vertices, vertexList.data(), vertexList.size() * sizeof(SCENE::sVertex));
  mesh.vertexCount = uint32_t(vertexList.size());
  return true;
}

bool cModelOBJ::Render() { return RenderMesh(0); }

bool cModelOBJ::RenderMesh(uint32_t index) {
  if (!loaded || index >= meshCount || !graphics || !graphics->device) return false;
  const sModelMesh& mesh = meshes[index];
  graphics->device->SetFVF(SCENE::kVertexFvf);
  for (uint32_t g = 0; g < mesh.groupCount; ++g) {
    const sModelIndexGroup& group = mesh.groups[g];
    if (group.triangleCount == 0) continue;
    if (group.material >= 0 && uint32_t(group.material) < materialCount) {
      ApplyMaterial(materials[group.material], true);
    } else {
      graphics->SetTexture(nullptr);
    }
    DrawIndexGroup(group, mesh.indices32 != 0, mesh.vertices, mesh.vertexCount);
  }
  return true;
}
