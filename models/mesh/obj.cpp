// OBJ files and their MTL library: the line reader, face corners and fans, welding, materials with their
// map options, the mesh build and the per-material draw.
#include "models/mesh/obj.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/graphics.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/byte_reader.h"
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
const char* AfterKeyword(const char* line, const char* end, const char* keyword) {
  const size_t length = std::strlen(keyword);
  if (size_t(end - line) <= length || std::memcmp(line, keyword, length) != 0 || !IsBlank(line[length])) return nullptr;
  while (line + length < end && IsBlank(line[length])) ++line;
  return line + length;
}

const char* AfterKeyword(const char* line, const char* keyword) {
  return AfterKeyword(line, line + std::strlen(line), keyword);
}

// Blanks between numbers: what sscanf's " " and "%f" skip.
bool IsScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool IsSign(char c) { return c == '+' || c == '-'; }

// The word at p, letters in either case.
bool WordAt(const char* p, const char* end, const char* word) {
  for (; *word; ++word, ++p) {
    if (p == end || (*p | 0x20) != *word) return false;
  }
  return true;
}

// A decimal without exponent whose digits, trailing zeros dropped, make an integer of at most 2^24 over a power
// of ten of at most 10^10: both are exact floats and their quotient is the correctly rounded value. Past the
// number, or null (value untouched) for any other text.
const char* ScanShortDecimal(const char* p, const char* end, float* value) {
  static const float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  uint64_t digits = 0;
  int count = 0, fraction = 0;
  for (; p < end && IsDigit(*p); ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p, ++count, ++fraction) digits = digits * 10 + uint64_t(*p - '0');
  }
  if (count == 0 || count > 18 || (p < end && (*p | 0x20) == 'e')) return nullptr;
  while (fraction > 0 && digits % 10 == 0) {
    digits /= 10;
    --fraction;
  }
  if (digits > (uint64_t(1) << 24) || fraction > 10) return nullptr;
  *value = float(digits) / kPowers[fraction];
  return p;
}

// One number of the text p..end, as "%f" reads it without a locale: a sign; then decimal digits with a point
// and an "e" exponent (the "e" and its sign are taken even without digits after them), "inf", "infinity" or
// "nan", or a hexadecimal "0x" form with its "p" exponent. Past the number, or null (value untouched) when none.
const char* ScanFloat(const char* p, const char* end, float* value) {
  const char* q = p;
  if (q < end && IsSign(*q)) ++q;
  if (q == end) return nullptr;
  if ((IsDigit(*q) || *q == '.') && !(*q == '0' && end - q >= 2 && (q[1] | 0x20) == 'x')) {
    if (const char* past = ScanShortDecimal(q, end, value)) {
      if (*p == '-') *value = -*value;
      return past;
    }
    float v;
    const std::from_chars_result r = std::from_chars(q, end, v);
    if (r.ec == std::errc::invalid_argument) return nullptr;
    const char* digits = q;
    q = r.ptr;
    if (q < end && (*q | 0x20) == 'e' && std::find_if(digits, q, [](char c) { return (c | 0x20) == 'e'; }) == q) {
      if (++q < end && IsSign(*q)) ++q;  // an exponent without digits
    }
    if (r.ec == std::errc()) {
      *value = *p == '-' ? -v : v;
      return q;
    }
  } else if (WordAt(q, end, "nan")) {
    q += 3;
  } else if (WordAt(q, end, "inf")) {
    q += 3;
    if (q < end && (*q | 0x20) == 'i') {
      if (!WordAt(q, end, "inity")) return nullptr;
      q += 5;
    }
  } else if (end - q >= 2 && q[0] == '0' && (q[1] | 0x20) == 'x') {
    q += 2;
    size_t digits = 0;
    for (; q < end && IsHexDigit(*q); ++q) ++digits;
    if (q < end && *q == '.') {
      for (++q; q < end && IsHexDigit(*q); ++q) ++digits;
    } else if (digits == 0) {
      return nullptr;  // "0x" alone is no number, though "0x." reads 0
    }
    if (digits > 0 && q < end && (*q | 0x20) == 'p') {
      if (++q < end && IsSign(*q)) ++q;
      while (q < end && IsDigit(*q)) ++q;
    }
  } else {
    return nullptr;
  }
  // Infinities, NaNs, hexadecimal forms and values beyond the float range: rare, read by strtof from a copy.
  const std::string copy(p, q);
  *value = std::strtof(copy.c_str(), nullptr);
  return q;
}

// Up to count numbers of p..end, as sscanf reads "%f %f ...": the count read; later values are untouched.
int ScanFloats(const char* p, const char* end, float* values, int count) {
  int n = 0;
  for (; n < count; ++n) {
    while (p < end && IsScanSpace(*p)) ++p;
    const char* next = ScanFloat(p, end, &values[n]);
    if (!next) break;
    p = next;
  }
  return n;
}

int ScanFloats(const char* text, float* values, int count) {
  return ScanFloats(text, text + std::strlen(text), values, count);
}

// A decimal integer as sscanf's %d reads it (blanks, sign, digits), held to a range no list reaches.
bool ReadInt(const char** text, const char* end, int64_t* value) {
  const char* p = *text;
  while (p < end && IsBlank(*p)) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && IsSign(*p)) ++p;
  constexpr uint64_t kMost = uint64_t(1) << 40;
  uint64_t v = 0;
  const char* digits = p;
  for (; p < end && IsDigit(*p); ++p) {
    if (v <= kMost) v = v * 10 + uint64_t(*p - '0');
  }
  if (p == digits) return false;
  if (v > kMost) v = kMost;
  *value = negative ? -int64_t(v) : int64_t(v);
  *text = p;
  return true;
}

// The number of values the corner token..end gives, read as "%d//%d" when it holds "//", else as "%d/%d/%d".
int ReadCorner(const char* token, const char* end, bool slashes, int64_t values[3]) {
  const char* p = token;
  const int most = slashes ? 2 : 3;
  for (int n = 0;;) {
    if (!ReadInt(&p, end, &values[n])) return n;
    if (++n == most) return n;
    const size_t separator = slashes ? 2 : 1;
    if (size_t(end - p) < separator || p[0] != '/' || p[separator - 1] != '/') return n;
    p += separator;
  }
}

// 1-based indices; a value below 1 counts back from the entries read so far.
int64_t ListIndex(int64_t value, size_t readSoFar) { return value < 1 ? value + int64_t(readSoFar) : value - 1; }

int32_t Narrow(int64_t index) { return index > INT32_MAX ? INT32_MAX : index < -1 ? -1 : int32_t(index); }

void SetColour(float* colour, const char* text) {
  float v[4];
  const int n = ScanFloats(text, v, 4);
  if (n < 1) return;
  for (int i = 0; i < n; ++i) colour[i] = v[i];
}

// The lines of a file read whole: each cut to the length of the line buffer (kObjLine - 1 bytes) and at a zero
// byte, then trimmed of the bytes 0x01 to 0x20 at both ends, as ReadTrimmedLine leaves them.
class cLineWalker {
 public:
  cLineWalker(const char* text, size_t size) : next_(text), end_(text + size), zeros_(std::memchr(text, 0, size)) {}
  bool Next(const char** begin, const char** end) {
    if (next_ >= end_) return false;
    const char* b = next_;
    const char* newline = static_cast<const char*>(std::memchr(b, '\n', size_t(end_ - b)));
    const char* e = newline ? newline : end_;
    next_ = newline ? newline + 1 : end_;
    if (size_t(e - b) > kObjLine - 1) e = b + (kObjLine - 1);
    if (zeros_) {
      if (const void* zero = std::memchr(b, 0, size_t(e - b))) e = static_cast<const char*>(zero);
    }
    while (e > b && IsTrimmed(e[-1])) --e;
    while (b < e && IsTrimmed(*b)) ++b;
    *begin = b;
    *end = e;
    return true;
  }

 private:
  static bool IsTrimmed(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
  }
  const char* next_;
  const char* end_;
  const void* zeros_;
};

// The file's lists and the welding of stored triangles into the model's vertex and index lists: each position
// keeps the first (normal, texture) pair that used it and the vertex made for it.
class cWelder {
 public:
  cWelder(cModelOBJ* model, size_t positionLines) : model_(model), firstUse_(positionLines, sFirstUse{0, 0, -1}) {
    positions.reserve(positionLines);
    model->vertexList.reserve(positionLines);
    computed_.reserve(positionLines);
  }

  // Welds one triangle, its normal and texture indices checked against the counts given; false when a corner
  // names no position.
  bool Weld(sTriangle tri, size_t normalCount, size_t texcoordCount) {
    for (int k = 0; k < 3; ++k) {
      if (tri.position[k] < 0 || size_t(tri.position[k]) >= positions.size()) return false;
      if (tri.normal[k] < 0 || size_t(tri.normal[k]) >= normalCount) {
        tri.normal[k] = 0;
        tri.computeNormals = true;
      }
      if (tri.texture[k] < 0 || size_t(tri.texture[k]) >= texcoordCount) tri.texture[k] = 0;
    }
    cOBJVertexList& vertices = model_->vertexList;
    uint32_t made[3];
    for (int k = 0; k < 3; ++k) {
      if (size_t(tri.position[k]) >= firstUse_.size()) firstUse_.resize(positions.size(), sFirstUse{0, 0, -1});
      sFirstUse& use = firstUse_[size_t(tri.position[k])];
      if (use.vertex >= 0 && use.normal == tri.normal[k] && use.texture == tri.texture[k]) {
        made[k] = uint32_t(use.vertex);
      } else {
        const sVector3& p = positions[size_t(tri.position[k])];
        const sVector3 n = tri.computeNormals ? sVector3{0, 0, 0} : normals[size_t(tri.normal[k])];
        const float* uv = &texcoords[size_t(tri.texture[k]) * 2];
        vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uv[0], uv[1]});
        computed_.push_back(tri.computeNormals ? 1 : 0);
        MinVector3(&model_->boundsMin, &p, &model_->boundsMin);
        MaxVector3(&model_->boundsMax, &p, &model_->boundsMax);
        made[k] = uint32_t(vertices.size() - 1);
        if (use.vertex < 0) use = {tri.normal[k], tri.texture[k], int32_t(made[k])};
      }
      model_->indexList.push_back(made[k]);
    }
    if (tri.computeNormals) {
      SCENE::sVertex* v[3] = {&vertices[made[0]], &vertices[made[1]], &vertices[made[2]]};
      const sVector3 n = ComputeCrossProduct({v[1]->x - v[0]->x, v[1]->y - v[0]->y, v[1]->z - v[0]->z},
                                             {v[2]->x - v[0]->x, v[2]->y - v[0]->y, v[2]->z - v[0]->z});
      for (SCENE::sVertex* vertex : v) {
        vertex->nx += n.x;
        vertex->ny += n.y;
        vertex->nz += n.z;
      }
    }
    return true;
  }

  // The summed face normals of the vertices whose normals are computed, made unit length.
  void NormaliseComputedNormals() {
    cOBJVertexList& vertices = model_->vertexList;
    for (size_t i = 0; i < vertices.size(); ++i) {
      if (!computed_[i]) continue;
      sVector3 n{vertices[i].nx, vertices[i].ny, vertices[i].nz};
      if (ComputeVec3Length(n) > 0) NormalizeVec3InPlace(n);
      vertices[i].nx = n.x;
      vertices[i].ny = n.y;
      vertices[i].nz = n.z;
    }
  }

  std::vector<sVector3> positions, normals;
  std::vector<float> texcoords;  // u, v pairs

 private:
  struct sFirstUse {
    int32_t normal, texture, vertex;
  };
  cModelOBJ* model_;
  std::vector<sFirstUse> firstUse_;
  std::vector<uint8_t> computed_;
};

}  // namespace

void cOBJVertexList::reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  SCENE::sVertex* grown = new SCENE::sVertex[capacity];
  if (size_) std::memcpy(grown, data_, size_ * sizeof(SCENE::sVertex));
  delete[] data_;
  data_ = grown;
  capacity_ = capacity;
}

SCENE::sVertex* cOBJVertexList::Release() {
  SCENE::sVertex* taken = data_ ? data_ : new (std::nothrow) SCENE::sVertex[1];
  data_ = nullptr;
  size_ = capacity_ = 0;
  return taken;
}

void cOBJVertexList::Free() {
  delete[] data_;
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void cOBJIndexList::Start(bool wide, size_t capacity) {
  Free();
  wide_ = wide;
  Grow(capacity);
}

bool cOBJIndexList::Grow(size_t capacity) {
  const size_t width = wide_ ? sizeof(uint32_t) : sizeof(uint16_t);
  if (capacity <= capacity_ || capacity > SIZE_MAX / width) return false;
  void* grown = std::realloc(data_, capacity * width);
  if (!grown) return false;
  data_ = grown;
  capacity_ = capacity;
  return true;
}

void* cOBJIndexList::Release() {
  void* taken = data_;
  if (taken && size_ < capacity_) {
    const size_t width = wide_ ? sizeof(uint32_t) : sizeof(uint16_t);
    if (void* fitted = std::realloc(taken, (size_ ? size_ : 1) * width)) taken = fitted;
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
  return taken;
}

void cOBJIndexList::Free() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

sOBJMaterial::sOBJMaterial() : name{}, Kd{0.8f, 0.8f, 0.8f, 1}, Ka{0.3f, 0.3f, 0.3f, 1}, Ks{0, 0, 0, 1}, Ke{0, 0, 0, 1}, Ns(0), illum(2) {}

cModelOBJ::~cModelOBJ() { ClearData(); }

void cModelOBJ::ClearData() {
  vertexList.Free();
  std::vector<sOBJMaterial>().swap(materialList);
  indexList.Free();
  std::vector<sOBJMaterialRun>().swap(materialRuns);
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
  sFileBytes bytes;
  {
    FilePtr file(PlatformOpenFile(path, "rb"));
    if (!file || !ReadRestOfFile(file.get(), &bytes)) return false;
  }
  use32BitIndices = DeviceTakes32BitIndices();
  materialList.emplace_back();
  std::strcpy(materialList.back().name, "default");
  uint32_t current = 0;
  std::string library;
  const char* text = reinterpret_cast<const char*>(bytes.data.get());

  // A first look at the start of every line counts the lines of each list (at least as many as give entries):
  // the lists are sized once, and a list without any line is known to stay empty while the faces are read.
  size_t counts[4] = {};  // positions, texture coordinates, normals, faces
  for (const char *p = text, *end = text + bytes.size; p < end;) {
    while (p < end && *p != '\n' && static_cast<unsigned char>(*p) - 1u < 0x20u) ++p;
    if (end - p >= 2) {
      if (p[0] == 'v') {
        if (IsBlank(p[1])) {
          ++counts[0];
        } else if (p[1] == 't' || p[1] == 'n') {
          ++counts[p[1] == 't' ? 1 : 2];
        }
      } else if (p[0] == 'f' && IsBlank(p[1])) {
        ++counts[3];
      }
    }
    const void* newline = std::memchr(p, '\n', size_t(end - p));
    p = newline ? static_cast<const char*>(newline) + 1 : end;
  }
  cWelder weld(this, counts[0]);
  weld.normals.reserve(counts[2]);
  weld.texcoords.reserve(counts[1] == 0 ? 2 : counts[1] * 2);
  // Without any "vt" line the list is the single (0, 0) entry from the start.
  if (counts[1] == 0) weld.texcoords.assign({0.0f, 0.0f});
  size_t texcoordsRead = 0;
  indexList.Start(use32BitIndices, counts[3] * 3);

  // Triangles are welded as they are read while their corners name entries already read (or lists that stay
  // empty); from the first one that names a later entry on, they wait for the end of the file, in order.
  std::vector<sTriangle> waiting;
  size_t triangleCount = 0;
  bool badCorner = false;
  std::vector<sCorner> corners;
  const char *b, *e;
  for (cLineWalker lines(text, bytes.size); lines.Next(&b, &e);) {
    const size_t length = size_t(e - b);
    if (length >= 2 && b[0] == 'v' && IsBlank(b[1])) {
      float v[4] = {0, 0, 0, 0};
      const int n = ScanFloats(b + 2, e, v, 4);
      if (n < 1) continue;
      if (n == 4 && v[3] != 0) {
        v[0] /= v[3];
        v[1] /= v[3];
        v[2] /= v[3];
      }
      weld.positions.push_back({v[0], v[1], -v[2]});
    } else if (length >= 2 && b[0] == 'v' && b[1] == 't') {
      float uv[2] = {0, 0};
      const int n = ScanFloats(b + 2, e, uv, 2);
      if (n < 1) continue;
      weld.texcoords.push_back(uv[0]);
      weld.texcoords.push_back(n == 2 ? 1.0f - uv[1] : 0.0f);
      ++texcoordsRead;
    } else if (length >= 2 && b[0] == 'v' && b[1] == 'n') {
      float v[3] = {0, 0, 0};
      if (ScanFloats(b + 2, e, v, 3) < 1) continue;
      sVector3 n{v[0], v[1], -v[2]};
      NormalizeVec3InPlace(n);  // files may write them at any length; a zero one stays zero
      weld.normals.push_back(n);
    } else if (length >= 2 && b[0] == 'f' && IsBlank(b[1])) {
      // A comment ends the face: its words are neither corners nor the "//" form.
      if (const void* hash = std::memchr(b, '#', length)) e = static_cast<const char*>(hash);
      corners.clear();
      bool compute = false;
      for (const char* p = b + 1; p < e;) {
        while (p < e && IsBlank(*p)) ++p;
        const char* token = p;
        bool slashes = false;  // the token holds "//"
        int64_t values[3] = {0, 0, 0};
        int n = 1;
        // The usual corner, a position index alone, is read at once; the other forms are looked over first.
        const char* after = p;
        if (ReadInt(&after, e, &values[0]) && (after == e || IsBlank(*after))) {
          p = after;
        } else {
          for (; p < e && !IsBlank(*p); ++p) slashes = slashes || (p[0] == '/' && p + 1 < e && p[1] == '/');
          if (token == p) break;
          values[0] = 0;
          n = ReadCorner(token, p, slashes, values);
          if (n == 0) continue;
        }
        sCorner c{ListIndex(values[0], weld.positions.size()), 0, 0};
        if (slashes) {
          if (n == 2) {
            c.normal = ListIndex(values[1], weld.normals.size());
          } else {
            compute = true;
          }
        } else {
          if (n >= 2) c.texture = ListIndex(values[1], texcoordsRead);
          if (n == 3) {
            c.normal = ListIndex(values[2], weld.normals.size());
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
        bool ready = waiting.empty();
        for (int i = 0; i < 3; ++i) {
          t.position[i] = Narrow(stored[i]->position);
          t.texture[i] = Narrow(stored[i]->texture);
          t.normal[i] = Narrow(stored[i]->normal);
          ready = ready && stored[i]->position >= 0 && size_t(stored[i]->position) < weld.positions.size() &&
                  (counts[1] == 0 || size_t(stored[i]->texture) < texcoordsRead) &&
                  (counts[2] == 0 || size_t(stored[i]->normal) < weld.normals.size());
        }
        t.computeNormals = compute;
        if (ready) {
          weld.Weld(t, counts[2] == 0 ? 0 : weld.normals.size(), counts[1] == 0 ? 1 : texcoordsRead);
        } else {
          waiting.push_back(t);
        }
        if (materialRuns.empty() || materialRuns.back().material != current) {
          materialRuns.push_back({uint32_t(triangleCount), current});
        }
        ++triangleCount;
      }
    } else if (const char* name = AfterKeyword(b, e, "usemtl")) {
      if (name < e) current = uint32_t(FindOrAddMaterial(std::string(name, e).c_str()));
    } else if (const char* named = AfterKeyword(b, e, "mtllib")) {
      if (named < e) library.assign(named, std::min(size_t(e - named), kMaxPath));
    }
  }
  bytes = sFileBytes();
  faceTotal = uint32_t(triangleCount);
  if (weld.texcoords.empty()) weld.texcoords.assign({0.0f, 0.0f});

  bool ok = !badCorner;
  for (size_t t = 0; ok && t < waiting.size(); ++t) {
    ok = weld.Weld(waiting[t], weld.normals.size(), weld.texcoords.size() / 2);
  }
  std::vector<sTriangle>().swap(waiting);
  weld.NormaliseComputedNormals();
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
      if (ScanFloats(text, &value, 1) == 1) m.Ka[3] = m.Kd[3] = m.Ks[3] = m.Ke[3] = value;
    } else if ((text = AfterKeyword(line, "Ns"))) {
      ScanFloats(text, &m.Ns, 1);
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
  // The end of run r's triangles.
  auto runEnd = [&](size_t r) {
    return std::min(r + 1 < materialRuns.size() ? materialRuns[r + 1].firstTriangle : triangles, triangles);
  };
  for (size_t r = 0; r < materialRuns.size(); ++r) {
    const uint32_t m = count == 1 ? 0 : materialRuns[r].material;
    const uint32_t first = materialRuns[r].firstTriangle;
    if (m < count && first < runEnd(r)) perMaterial[m] += runEnd(r) - first;
  }
  const size_t width = use32BitIndices ? sizeof(uint32_t) : sizeof(uint16_t);
  const uint8_t* source = static_cast<const uint8_t*>(indexList.data());
  std::vector<uint32_t> filled(count, 0);
  for (size_t g = 0; g < count; ++g) {
    sModelIndexGroup& group = mesh.groups[g];
    std::memcpy(group.name, materialList[g].name, sizeof group.name);
    group.material = int(g);
    if (perMaterial[g] == 0) continue;
    if (perMaterial[g] == triangles) {
      group.indices = indexList.Release();  // every triangle's: the list is the group's
      if (!group.indices) return false;
    } else if (!AllocateIndices(&group, perMaterial[g], use32BitIndices)) {
      return false;
    }
    group.triangleCount = perMaterial[g];
  }
  for (size_t r = 0; source && r < materialRuns.size(); ++r) {
    const uint32_t m = count == 1 ? 0 : materialRuns[r].material;
    const uint32_t first = materialRuns[r].firstTriangle;
    if (m >= count || first >= runEnd(r) || perMaterial[m] == triangles) continue;
    const uint32_t n = runEnd(r) - first;
    uint8_t* target = static_cast<uint8_t*>(mesh.groups[m].indices);
    std::memcpy(target + size_t(filled[m]) * 3 * width, source + size_t(first) * 3 * width, size_t(n) * 3 * width);
    filled[m] += n;
  }
  mesh.vertexCount = uint32_t(vertexList.size());
  mesh.vertices = vertexList.Release();
  if (!mesh.vertices) return false;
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
