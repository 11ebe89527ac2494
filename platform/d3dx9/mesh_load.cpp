// D3DXLoadMeshFromXof and D3DXLoadSkinMeshFromXof: a Mesh data object read into vertices, fan-triangulated
// faces sorted by material, materials and skin weights.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/d3dx9/mesh_data.h"
#include "platform/d3dx9/xfile_objects.h"

namespace zd3dx {

namespace {

// The loader recognises child objects by these type ids, not by name. Materials are looked for
// inside the material list, and a texture name inside a material; children with other ids are
// passed over.
constexpr GUID kMeshNormals = {0xF6F23F43, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr GUID kMeshTextureCoords = {0xF6F23F40, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr GUID kMeshVertexColors = {0x1630B821, 0x7842, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr GUID kMeshMaterialList = {0xF6F23F42, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr GUID kMaterial = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
constexpr GUID kTextureFilename = {0xA42790E1, 0x7810, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
constexpr GUID kXSkinMeshHeader = {0x3CF169CE, 0xFF7C, 0x44AB, {0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2}};
constexpr GUID kSkinWeights = {0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};

// A split vertex: a file vertex with a normal other than the one it took first (compared bit for bit).
struct DuplicateKey {
  uint32_t vertex;
  // Raw float bits rather than floats, so equality agrees with the hash: 0.0 and -0.0 count as
  // different normals, and a NaN equals itself when its bits match.
  uint32_t normal[3];
  bool operator==(const DuplicateKey& o) const {
    return vertex == o.vertex && normal[0] == o.normal[0] && normal[1] == o.normal[1] && normal[2] == o.normal[2];
  }
};
// The constant widens the product to 64 bits, and the last shift folds high bits into the low ones
// so they still count where size_t is narrower.
struct DuplicateHash {
  size_t operator()(const DuplicateKey& k) const {
    uint64_t h = k.vertex * 0x9E3779B97F4A7C15ull;
    for (uint32_t n : k.normal) h = (h ^ n) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
  }
};

// Takes the first match in child order and ignores later ones of the same type. Callers treat null
// as an optional part being absent.
const XData* FirstChild(const XData& parent, const GUID& type) {
  for (const XChild& c : parent.children)
    if (c.object->type->id == type) return c.object;
  return nullptr;
}

// Faces as corner lists: face f has corners first[f] .. first[f + 1] - 1.
struct Faces {
  // Holds one entry more than there are faces: a triangle followed by a quad gives {0, 3, 7}. A
  // face without corners repeats the previous value.
  std::vector<uint32_t> first;
  std::vector<uint32_t> corners;
};

// `count` MeshFace records from the cursor, each index below `limit`.
bool ReadFaces(XCursor* c, uint32_t count, uint32_t limit, Faces* out) {
  // The leading 0 lets face 0 be measured like the others. Only `first` is reset while corners are
  // appended, so `out` must come in with no corners.
  out->first.assign(1, 0);
  out->first.reserve(size_t(count) + 1);
  for (uint32_t f = 0; f < count; ++f) {
    uint32_t n;
    if (!c->Dword(&n)) return false;
    // A null here ends the read before `corners` is grown to the count the data claims.
    const uint8_t* at = c->Take(size_t(n) * 4);
    if (!at) return false;
    const size_t base = out->corners.size();
    if (n > 0) {
      out->corners.resize(base + n);
      // Copied as bytes because the source pointer carries no promise of uint32_t alignment.
      std::memcpy(out->corners.data() + base, at, size_t(n) * 4);
      // Checking each index here is what lets later code use corners as subscripts without testing
      // them again.
      for (size_t k = base; k < base + n; ++k)
        if (out->corners[k] >= limit) return false;
    }
    // Pushed for empty faces too, so face numbers stay in step with the normal faces and the
    // material indexes.
    out->first.push_back(uint32_t(out->corners.size()));
  }
  return true;
}

// `components` is at most 4. With 3, alpha keeps its preset value of 1.
bool ReadColorValue(XCursor* c, int components, D3DCOLORVALUE* out) {
  float v[4] = {0, 0, 0, 1};
  if (!c->Floats(v, size_t(components))) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

// The cursor moves forward only, so the order of the reads is the order of the fields: diffuse
// with alpha, power, specular, emissive. Ambient is not read and stays zero.
bool ReadMaterial(const XData& data, LoadedMaterial* out) {
  XCursor c(data);
  D3DMATERIAL9& m = out->material;
  m = D3DMATERIAL9{};
  if (!ReadColorValue(&c, 4, &m.Diffuse) || !c.Float(&m.Power) || !ReadColorValue(&c, 3, &m.Specular) ||
      !ReadColorValue(&c, 3, &m.Emissive))
    return false;
  // The texture is optional: a name that cannot be read leaves `texture` empty and the material
  // still loads.
  if (const XData* texture = FirstChild(data, kTextureFilename)) {
    XCursor t(*texture);
    const char* name = nullptr;
    if (t.String(&name) && name) out->texture = name;
  }
  return true;
}

// Takes red, green, blue, alpha and packs them with alpha in the top byte. {1, 0.5, 0, 1} gives
// channels 255, 128, 0 and 255, hence 0xFFFF8000.
D3DCOLOR PackColour(const float rgba[4]) {
  // NaN is replaced first because clamp would let it through, and converting it to an integer is
  // undefined. Adding 0.5 rounds to nearest.
  auto channel = [](float v) { return DWORD(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Neighbour of each face edge (v0 v1, v1 v2, v2 v0) across the same edge of the original vertices, run the
// other way; 0xFFFFFFFF where there is none. Edges are bucketed by their first point and sorted by their second,
// and only a few edges of one pair are tried, so crafted fans and repeated edges stay cheap.
std::vector<DWORD> Adjacency(const std::vector<uint32_t>& indices, const std::vector<uint32_t>& original,
                             uint32_t num_points) {
  const size_t edges = indices.size();
  // Goes through `original` so that the copies of a split vertex count as one point; otherwise
  // triangles on either side of a normal seam would not be neighbours.
  auto point = [&](size_t corner) { return original[indices[corner]]; };
  // Edge e runs from corner e to the next corner of the same triangle, so edge 5 wraps back to
  // corner 3.
  auto next_corner = [](size_t e) { return e % 3 == 2 ? e - 2 : e + 1; };
  std::vector<uint32_t> start(size_t(num_points) + 1, 0);
  // Counts go one slot up, so after the running sum the edges leaving p occupy start[p] up to, but
  // not including, start[p + 1].
  for (size_t e = 0; e < edges; ++e) ++start[point(e) + 1];
  for (uint32_t p = 0; p < num_points; ++p) start[p + 1] += start[p];
  struct Edge {
    uint32_t end;
    uint32_t edge;
  };
  std::vector<Edge> by_start(edges);
  {
    // A copy of the starts serves as write positions, because `start` itself is still needed to
    // find the buckets below.
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < edges; ++e) by_start[fill[point(e)]++] = {point(next_corner(e)), uint32_t(e)};
  }
  // The binary search below needs each bucket ordered by end point. Breaking ties by edge number
  // makes the choice among repeated edges predictable: the lowest triangle comes first.
  for (uint32_t p = 0; p < num_points; ++p)
    if (start[p + 1] - start[p] > 1)
      std::sort(by_start.begin() + start[p], by_start.begin() + start[p + 1],
                [](const Edge& x, const Edge& y) { return x.end < y.end || (x.end == y.end && x.edge < y.edge); });
  std::vector<DWORD> out(edges, 0xFFFFFFFFu);
  for (size_t e = 0; e < edges; ++e) {
    const uint32_t a = point(e), b = point(next_corner(e));
    // An edge from a point to itself has no opposite direction to look for, so it keeps
    // 0xFFFFFFFF.
    if (a == b) continue;
    // The neighbour runs the edge from b to a, so b's bucket is searched for a. With triangles 0 1
    // 2 and 2 1 3, edge 1 runs from 1 to 2; bucket 2 holds edge 3, from 2 to 1, so out[1] becomes
    // triangle 1.
    auto first = by_start.begin() + start[b], last = by_start.begin() + start[b + 1];
    auto it = std::lower_bound(first, last, a, [](const Edge& x, uint32_t end) { return x.end < end; });
    // A triangle that uses a point twice can hold both directions of an edge, so matches in the
    // same triangle are skipped. If eight candidates yield nothing, the edge counts as open.
    for (int tries = 0; it != last && it->end == a && tries < 8; ++it, ++tries)
      if (it->edge / 3 != e / 3) {
        out[e] = it->edge / 3;
        break;
      }
  }
  return out;
}

}  // namespace

// Any early return leaves `valid` false and the stride 0, so callers must check `valid` for an FVF
// they did not build themselves.
VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout l;
  // The upper 16 bits are accepted because they hold the size codes of the texture coordinate
  // sets. Other bits, such as point size, would shift the offsets and are refused.
  const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK |
                      0xFFFF0000u;
  if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || (fvf & ~known)) return l;
  // Positions take three floats, and the rest must be added in the fixed FVF order. Position,
  // normal and one two-float texture set give normal 12, tex[0] 24 and stride 32.
  DWORD at = 12;
  if (fvf & D3DFVF_NORMAL) l.normal = int(at), at += 12;
  if (fvf & D3DFVF_DIFFUSE) l.diffuse = int(at), at += 4;
  if (fvf & D3DFVF_SPECULAR) l.specular = int(at), at += 4;
  l.tex_sets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field can hold up to 15 but the arrays have 8 entries, so this must come before the
  // loop.
  if (l.tex_sets > 8) return l;
  for (int i = 0; i < l.tex_sets; ++i) {
    // Each set has a two-bit code that is not its float count: 0 means two floats, 1 three, 2 four
    // and 3 one.
    static const int kFloats[4] = {2, 3, 4, 1};
    l.tex[i] = int(at);
    l.tex_bytes[i] = kFloats[(fvf >> (16 + 2 * i)) & 3] * 4;
    at += DWORD(l.tex_bytes[i]);
  }
  l.stride = at;
  l.valid = true;
  return l;
}

// A range opens whenever the attribute changes, so unsorted input would give one attribute several
// ranges. Attributes {0, 0, 2} with indices {0,1,2, 2,1,3, 5,6,7} give attribute 0 faces 0 to 1
// and vertices 0 to 3, and attribute 2 face 2 and vertices 5 to 7.
std::vector<D3DXATTRIBUTERANGE> MakeAttributeTable(const std::vector<DWORD>& attributes,
                                                   const std::vector<uint32_t>& indices) {
  std::vector<D3DXATTRIBUTERANGE> table;
  uint32_t lo = 0, hi = 0;
  for (size_t f = 0; f < attributes.size(); ++f) {
    if (table.empty() || table.back().AttribId != attributes[f]) {
      table.push_back({attributes[f], DWORD(f), 0, 0, 0});
      lo = 0xFFFFFFFFu;
      hi = 0;
    }
    D3DXATTRIBUTERANGE& r = table.back();
    ++r.FaceCount;
    for (int k = 0; k < 3; ++k) {
      lo = std::min(lo, indices[f * 3 + k]);
      hi = std::max(hi, indices[f * 3 + k]);
    }
    // The count is the span from lowest to highest index, so vertices in between are included even
    // if this subset does not use them.
    r.VertexStart = lo;
    r.VertexCount = hi - lo + 1;
  }
  return table;
}

// Children are looked up by type, so their order in the file matters only among materials and
// among bones. Mesh vertices below num_points are the file's own, and those from num_points up are
// copies made for extra normals. `out` may be partly filled on failure.
HRESULT BuildMeshData(const XData& mesh, bool want_adjacency, MeshData* out) {
  *out = MeshData();
  XCursor c(mesh);
  uint32_t num_points, num_faces;
  if (!c.Dword(&num_points)) return D3DXERR_INVALIDDATA;
  const uint8_t* positions = c.Take(size_t(num_points) * 12);
  Faces faces;
  if (!positions || !c.Dword(&num_faces) || !ReadFaces(&c, num_faces, num_points, &faces)) return D3DXERR_INVALIDDATA;

  // Normals: each corner names one; a vertex whose corners name different normals is split.
  std::vector<uint32_t> source(num_points);  // the file vertex of each mesh vertex
  // The file's vertices keep their numbers; entries appended later name the file vertex they copy.
  for (uint32_t v = 0; v < num_points; ++v) source[v] = v;
  // Starts as the file's indices; only corners that need a split copy are redirected.
  std::vector<uint32_t> vertex_of_corner = faces.corners;
  std::vector<float> normals;  // 3 per mesh vertex, when the file has them
  const XData* normal_data = FirstChild(mesh, kMeshNormals);
  if (normal_data) {
    XCursor n(*normal_data);
    uint32_t num_normals, num_face_normals;
    Faces normal_faces;
    if (!n.Dword(&num_normals)) return D3DXERR_INVALIDDATA;
    const uint8_t* values = n.Take(size_t(num_normals) * 12);
    // Requiring equal `first` lists means both have the same corners per face, so one corner
    // number k is valid in both.
    if (!values || !n.Dword(&num_face_normals) || num_face_normals != num_faces ||
        !ReadFaces(&n, num_face_normals, num_normals, &normal_faces) || normal_faces.first != faces.first)
      return D3DXERR_INVALIDDATA;
    auto normal_at = [&](uint32_t i, uint32_t* xyz) { std::memcpy(xyz, values + size_t(i) * 12, 12); };
    // Vertices that no face uses keep this zero normal.
    normals.assign(size_t(num_points) * 3, 0.0f);
    std::vector<bool> claimed(num_points, false);  // a vertex takes the normal of its first corner
    std::unordered_map<DuplicateKey, uint32_t, DuplicateHash> duplicates;
    // If a vertex is met with normals A, B, A, B, it keeps A, the second corner creates a copy
    // with B, the third matches the stored A, and the fourth finds the copy in the map.
    for (size_t k = 0; k < faces.corners.size(); ++k) {
      const uint32_t v = faces.corners[k];
      DuplicateKey key{v, {}};
      normal_at(normal_faces.corners[k], key.normal);
      if (!claimed[v]) {
        claimed[v] = true;
        std::memcpy(&normals[size_t(v) * 3], key.normal, 12);
        continue;
      }
      if (std::memcmp(&normals[size_t(v) * 3], key.normal, 12) == 0) continue;
      // The proposed number is the next free vertex. emplace ignores it when the key exists, so
      // `source` and `normals` may grow only when an entry was added.
      auto [it, added] = duplicates.emplace(key, uint32_t(source.size()));
      if (added) {
        source.push_back(v);
        normals.resize(normals.size() + 3);
        std::memcpy(&normals[normals.size() - 3], key.normal, 12);
      }
      vertex_of_corner[k] = it->second;
    }
  }
  const uint32_t num_vertices = uint32_t(source.size());

  const XData* coords_data = FirstChild(mesh, kMeshTextureCoords);
  const uint8_t* coords = nullptr;
  if (coords_data) {
    XCursor t(*coords_data);
    uint32_t count;
    // Coordinates are stored per file vertex, so fewer than num_points is an error, while extra
    // ones are read past and not used.
    if (!t.Dword(&count) || count < num_points || !(coords = t.Take(size_t(count) * 8))) return D3DXERR_INVALIDDATA;
  }
  std::vector<D3DCOLOR> colours;
  if (const XData* colour_data = FirstChild(mesh, kMeshVertexColors)) {
    XCursor t(*colour_data);
    uint32_t count;
    if (!t.Dword(&count)) return D3DXERR_INVALIDDATA;
    // Vertices the list does not mention stay opaque white. If an index is repeated, the last
    // colour wins.
    colours.assign(num_points, 0xFFFFFFFFu);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index;
      float rgba[4];
      if (!t.Dword(&index) || !t.Floats(rgba, 4) || index >= num_points) return D3DXERR_INVALIDDATA;
      colours[index] = PackColour(rgba);
    }
  }

  // Fan triangles (0, i, i + 1) of every face, with the face's material.
  std::vector<DWORD> face_material(num_faces, 0);
  // Without a list, or with one that declares no materials, every face stays in subset 0.
  if (const XData* list = FirstChild(mesh, kMeshMaterialList)) {
    XCursor m(*list);
    uint32_t num_materials, num_indexes;
    if (!m.Dword(&num_materials) || !m.Dword(&num_indexes)) return D3DXERR_INVALIDDATA;
    const uint8_t* indexes = m.Take(size_t(num_indexes) * 4);
    if (!indexes) return D3DXERR_INVALIDDATA;
    if (num_materials > 0) {
      for (const XChild& child : list->children) {
        // Once the declared number is reached, further materials are ignored.
        if (out->materials.size() == num_materials || child.object->type->id != kMaterial) continue;
        out->materials.emplace_back();
        if (!ReadMaterial(*child.object, &out->materials.back())) return D3DXERR_INVALIDDATA;
      }
      // Face indexes are checked against num_materials, while the subsets are sized from the
      // materials read, so the two must agree.
      if (out->materials.size() < num_materials) return D3DXERR_INVALIDDATA;
      for (uint32_t f = 0; f < num_faces; ++f) {
        uint32_t index = 0;
        // A short list repeats its last entry: indexes {0, 2} over five faces give 0, 2, 2, 2, 2.
        // An empty list gives 0.
        if (num_indexes > 0) std::memcpy(&index, indexes + size_t(std::min(f, num_indexes - 1)) * 4, 4);
        if (index >= num_materials) return D3DXERR_INVALIDDATA;
        face_material[f] = index;
      }
    }
  }
  size_t num_triangles = 0;
  for (uint32_t f = 0; f < num_faces; ++f) {
    const uint32_t n = faces.first[f + 1] - faces.first[f];
    // Points and lines give no triangles, and n is unsigned, so n - 2 would wrap for them.
    if (n >= 3) num_triangles += n - 2;
  }
  if (num_vertices == 0 || num_triangles == 0) return D3DXERR_LOADEDMESHASNODATA;
  // Keeps three indices per triangle within 32 bits, the width in which Adjacency stores edge
  // numbers.
  if (num_triangles > 0x3FFFFFFFu) return D3DXERR_INVALIDDATA;

  // Sorted by material: a counting sort keeps the file's order within each subset.
  const size_t num_subsets = std::max<size_t>(out->materials.size(), 1);
  // Becomes the first triangle slot of each subset: 2, 0 and 3 triangles are counted as {0, 2, 0,
  // 3} and summed to {0, 2, 2, 5}.
  std::vector<size_t> subset_start(num_subsets + 1, 0);
  for (uint32_t f = 0; f < num_faces; ++f) {
    const uint32_t n = faces.first[f + 1] - faces.first[f];
    if (n >= 3) subset_start[face_material[f] + 1] += n - 2;
  }
  for (size_t s = 0; s < num_subsets; ++s) subset_start[s + 1] += subset_start[s];
  out->indices.resize(num_triangles * 3);
  out->attributes.resize(num_triangles);
  for (uint32_t f = 0; f < num_faces; ++f) {
    const uint32_t first = faces.first[f], n = faces.first[f + 1] - first;
    // Written as i + 1 < n so that an empty face cannot wrap. A quad a b c d gives a b c, then a c
    // d.
    for (uint32_t i = 1; i + 1 < n; ++i) {
      // Taking a slot moves the subset's start forward, so subset_start no longer holds the starts
      // after this loop.
      const size_t t = subset_start[face_material[f]]++;
      out->indices[t * 3] = vertex_of_corner[first];
      out->indices[t * 3 + 1] = vertex_of_corner[first + i];
      out->indices[t * 3 + 2] = vertex_of_corner[first + i + 1];
      out->attributes[t] = face_material[f];
    }
  }
  out->table = MakeAttributeTable(out->attributes, out->indices);
  // Must follow the sort, as the results are triangle numbers in the final order. `source` maps
  // split copies back, so num_points buckets are enough.
  if (want_adjacency) out->adjacency = Adjacency(out->indices, source, num_points);

  // Vertices: position, normal, diffuse, texture coordinates, copied from the file vertex to its duplicates.
  out->fvf = D3DFVF_XYZ | (normal_data ? D3DFVF_NORMAL : 0) | (colours.empty() ? 0 : D3DFVF_DIFFUSE) |
             (coords ? D3DFVF_TEX1 : 0);
  // The offsets come from the same FVF bits that were set from the data found, so an element is
  // written only when its source array exists. With all of them present the stride is 12 + 12 + 4
  // + 8 = 36.
  const VertexLayout layout = LayoutOf(out->fvf);
  out->num_vertices = num_vertices;
  out->vertices.resize(size_t(num_vertices) * layout.stride);
  for (uint32_t v = 0; v < num_vertices; ++v) {
    uint8_t* at = out->vertices.data() + size_t(v) * layout.stride;
    const uint32_t s = source[v];
    std::memcpy(at, positions + size_t(s) * 12, 12);
    // Normals are indexed by mesh vertex, since they are what sets copies apart; the other
    // elements come from the file vertex s.
    if (layout.normal >= 0) std::memcpy(at + layout.normal, &normals[size_t(v) * 3], 12);
    if (layout.diffuse >= 0) std::memcpy(at + layout.diffuse, &colours[s], 4);
    if (layout.tex_sets > 0) std::memcpy(at + layout.tex[0], coords + size_t(s) * 8, 8);
  }

  // Skin weights, from the file's vertices onto every duplicate of them. Far more influences than any vertex
  // carries would only come from weights repeated onto much-split vertices: such data is refused.
  const uint64_t max_influences = uint64_t(num_vertices) * 64 + 4096;
  // A total over all bones, not a count per bone.
  uint64_t influences = 0;
  std::vector<uint32_t> duplicates_start(size_t(num_points) + 1, 0);
  std::vector<uint32_t> duplicates;
  for (const XChild& child : mesh.children) {
    const GUID& type = child.object->type->id;
    // The header only sets the flag and its contents are not read, so a mesh with a header but no
    // weights still gets skin information, with no bones.
    if (type == kXSkinMeshHeader) out->has_skin = true;
    if (type != kSkinWeights) continue;
    out->has_skin = true;
    // Built once, at the first bone, as lists of copies per file vertex. With four points and
    // vertices 4, 5, 6 copying 1, 3, 1, the starts are {0, 0, 2, 2, 3} and the list is {4, 6, 5}.
    // Without splits it stays empty, which the copy count below relies on.
    if (duplicates.empty() && num_vertices > num_points) {
      for (uint32_t v = num_points; v < num_vertices; ++v) ++duplicates_start[source[v] + 1];
      for (uint32_t p = 0; p < num_points; ++p) duplicates_start[p + 1] += duplicates_start[p];
      std::vector<uint32_t> fill(duplicates_start.begin(), duplicates_start.end() - 1);
      duplicates.resize(num_vertices - num_points);
      for (uint32_t v = num_points; v < num_vertices; ++v) duplicates[fill[source[v]]++] = v;
    }
    XCursor w(*child.object);
    const char* name = nullptr;
    uint32_t count;
    if (!w.String(&name) || !w.Dword(&count)) return D3DXERR_INVALIDDATA;
    // All indices come first, then all weights, then the 16 matrix floats, so the reads must stay
    // in this order.
    const uint8_t* indices = w.Take(size_t(count) * 4);
    const uint8_t* weights = w.Take(size_t(count) * 4);
    SkinBone bone;
    if (!indices || !weights || !w.Floats(&bone.offset._11, 16)) return D3DXERR_INVALIDDATA;
    bone.name = name ? name : "";
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t v;
      float weight;
      std::memcpy(&v, indices + size_t(i) * 4, 4);
      std::memcpy(&weight, weights + size_t(i) * 4, 4);
      if (v >= num_points) return D3DXERR_INVALIDDATA;
      const uint32_t copies = duplicates.empty() ? 0 : duplicates_start[v + 1] - duplicates_start[v];
      // Counted before anything is appended, so the limit stops the bone lists from growing
      // further.
      influences += 1 + copies;
      if (influences > max_influences) return D3DXERR_INVALIDDATA;
      bone.vertices.push_back(v);
      bone.weights.push_back(weight);
      // Each copy gets the full weight, because it is the same point of the surface and must move
      // with the original or the mesh would tear at the seam.
      for (uint32_t k = 0; k < copies; ++k) {
        bone.vertices.push_back(duplicates[duplicates_start[v] + k]);
        bone.weights.push_back(weight);
      }
    }
    out->bones.push_back(std::move(bone));
  }
  return D3D_OK;
}

namespace {

HRESULT LoadFromXof(ID3DXFileData* mesh_data, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                    ID3DXBuffer** materials, ID3DXBuffer** effect_instances, DWORD* num_materials,
                    ID3DXSkinInfo** skin_info, ID3DXMesh** mesh) {
  // Outputs are cleared before the other checks, so a failed load leaves null and 0 in them. The
  // effect instances are never filled in and stay null.
  if (adjacency) *adjacency = nullptr;
  if (materials) *materials = nullptr;
  if (effect_instances) *effect_instances = nullptr;
  if (num_materials) *num_materials = 0;
  if (skin_info) *skin_info = nullptr;
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  const XData* data = mesh_data ? DataOf(mesh_data) : nullptr;
  if (!data || !device) return D3DERR_INVALIDCALL;
  if (data->type->id != TID_D3DRMMesh) return D3DXERR_INVALIDDATA;
  try {
    MeshData built;
    HRESULT hr = BuildMeshData(*data, adjacency != nullptr, &built);
    if (FAILED(hr)) return hr;

    ID3DXBuffer* adjacency_buffer = nullptr;
    ID3DXBuffer* material_buffer = nullptr;
    ID3DXMesh* made = nullptr;
    // Every failure after the first buffer is requested goes through here, so what was already
    // created is released and the caller gets the original error.
    auto fail = [&](HRESULT why) {
      if (adjacency_buffer) adjacency_buffer->Release();
      if (material_buffer) material_buffer->Release();
      if (made) made->Release();
      return why;
    };
    if (adjacency) {
      if (FAILED(hr = CreateBuffer(built.adjacency.size() * sizeof(DWORD), &adjacency_buffer))) return fail(hr);
      // Three entries per triangle, in the same sorted order as the index data given to
      // CreateMesh.
      std::memcpy(adjacency_buffer->GetBufferPointer(), built.adjacency.data(), built.adjacency.size() * 4);
    }
    // Without materials the caller gets a null buffer and a count of 0.
    if (materials && !built.materials.empty()) {
      // The D3DXMATERIAL array, then the texture names it points at, in one buffer.
      size_t bytes = built.materials.size() * sizeof(D3DXMATERIAL);
      // Each name needs its terminator, so "a.bmp" adds 6 bytes; materials without a texture add
      // none.
      for (const LoadedMaterial& m : built.materials) bytes += m.texture.empty() ? 0 : m.texture.size() + 1;
      if (FAILED(hr = CreateBuffer(bytes, &material_buffer))) return fail(hr);
      auto* table = static_cast<D3DXMATERIAL*>(material_buffer->GetBufferPointer());
      char* names = reinterpret_cast<char*>(table + built.materials.size());
      for (size_t i = 0; i < built.materials.size(); ++i) {
        table[i].MatD3D = built.materials[i].material;
        table[i].pTextureFilename = nullptr;
        const std::string& texture = built.materials[i].texture;
        if (texture.empty()) continue;
        std::memcpy(names, texture.c_str(), texture.size() + 1);
        // The pointer leads into this same buffer, so the names last only as long as the caller
        // holds it.
        table[i].pTextureFilename = names;
        names += texture.size() + 1;
      }
    }
    if (FAILED(hr = CreateMesh(device, options, built, &made))) return fail(hr);
    // Moving the bones out leaves the vertex count and FVF intact. The count includes split
    // copies, matching the bones' indices.
    if (skin_info && built.has_skin) *skin_info = CreateSkinInfo(std::move(built.bones), built.num_vertices, built.fvf);
    if (adjacency) *adjacency = adjacency_buffer;
    if (materials) *materials = material_buffer;
    if (num_materials) *num_materials = DWORD(built.materials.size());
    *mesh = made;
    return D3D_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

}  // namespace zd3dx

// Passing null for the skin information drops the bones, but they are still read, so malformed
// skin weights make this load fail too.
HRESULT WINAPI D3DXLoadMeshFromXof(ID3DXFileData* mesh_data, DWORD options, IDirect3DDevice9* device,
                                   ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effect_instances,
                                   DWORD* num_materials, ID3DXMesh** mesh) {
  return zd3dx::LoadFromXof(mesh_data, options, device, adjacency, materials, effect_instances, num_materials,
                            nullptr, mesh);
}

HRESULT WINAPI D3DXLoadSkinMeshFromXof(ID3DXFileData* mesh_data, DWORD options, IDirect3DDevice9* device,
                                       ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                                       ID3DXBuffer** effect_instances, DWORD* num_materials,
                                       ID3DXSkinInfo** skin_info, ID3DXMesh** mesh) {
  // Here the skin output is required, as LoadFromXof takes null to mean that it was not asked for.
  // On success it can still be null, when the mesh has no skin data.
  if (!skin_info) return D3DERR_INVALIDCALL;
  return zd3dx::LoadFromXof(mesh_data, options, device, adjacency, materials, effect_instances, num_materials,
                            skin_info, mesh);
}
