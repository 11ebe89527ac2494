// LightWave loading: the form, then one node per layer with one mesh per surface of fanned triangles with
// smoothed normals and mapped texture coordinates, the layer hierarchy and the materials.
#include <cmath>
#include <new>

#include "models/scene/lwo/lwo.h"
#include "models/scene/model_helpers.h"

namespace LWO {

namespace {

// Doubles as a marker: the layer Load creates carries this name, and BuildLayer gives a layer
// still named so no node when it made no mesh.
constexpr const char* kDefaultLayerName = "<LWODefault>";
constexpr const char* kDefaultSurfaceName = "LWODefaultSurface";
// One step below the nearest single to pi, 0x40490FDA.
constexpr float kAlmostPi = 3.1415925f;

// Other polygon types get no triangles, yet with three or more corners they still take part in the
// smoothing of their neighbours, because BuildLayer gathers normals before it applies this test.
bool IsDrawnType(uint32_t type) { return type == MakeId("FACE") || type == MakeId("PTCH"); }

}  // namespace

cModelLWO::~cModelLWO() { ClearLoader(); }

void cModelLWO::Clear() {
  ClearLoader();
  ClearModel();
}

// Puts the loading state back to its initial values; Load runs it both before reading and after
// building.
void cModelLWO::ClearLoader() {
  layers.clear();
  currentLayer = nullptr;
  tags.clear();
  tagMap.clear();
  surfaces.clear();
  clips.clear();
  envelopes.clear();
  secondGeneration = false;
  // An attached node belongs to the tree under root, so deleting it here as well would free it
  // twice.
  for (sLayerNode& entry : nodes_) {
    if (!entry.attached) SCENE::DeleteNode(entry.node);
  }
  nodes_.clear();
  defaultSurface_ = -1;
  unnamedLayers_ = 0;
  cornerStart_.clear();
  cornerFace_.clear();
  faceNormals_.clear();
  buildLayer_ = nullptr;
}

bool cModelLWO::IsDefaultLayerName(const std::string& name) { return name == kDefaultLayerName; }

// The order matters: tags are mapped before the layers look up their surfaces, and materials are
// made last because BuildLayer may still append the default surface. Once the form type has been
// read, a failure also clears the half-built model.
bool cModelLWO::Load() {
  if (!renderContext || loaded || !path) return false;
  ClearLoader();
  sFileBytes bytes;
  if (!ReadFileBytes(path, &bytes) || bytes.size < 12) return false;
  cByteReader file = bytes.Reader();
  uint32_t formType = 0;
  if (!ReadFormHeader(file, &formType)) return false;
  // Gives currentLayer a target before the first chunk is read. The pointer stays valid while
  // layers grows, since the vector holds owning pointers and not the layers themselves.
  layers.push_back(std::make_unique<sLayer>());
  layers.back()->name = kDefaultLayerName;
  currentLayer = layers.back().get();
  // The form's data is the rest of the file, whatever its length field says.
  cByteReader form = file.Sub(file.Remaining());
  bool ok = true;
  if (formType == MakeId("LWOB")) {
    ReadLWOB(form);
  } else if (formType == MakeId("LWO2") || formType == MakeId("LXOB")) {
    secondGeneration = true;
    ReadLWO2(form);
  } else {
    ok = false;
  }
  if (ok) {
    MapTagsToSurfaces();
    if (!clips.empty()) ResolveClipReferences();
    for (auto& layer : layers) {
      if (!BuildLayer(layer.get())) {
        ok = false;
        break;
      }
    }
  }
  ok = ok && BuildNodeTree();
  if (ok && !surfaces.empty()) {
    // Material s is made from surface s, the same number BuildLayer stored in each mesh's
    // materialIndex.
    materials = new (std::nothrow) SCENE::sMaterial[surfaces.size()];
    if (materials) {
      materialCount = int(surfaces.size());
      for (size_t s = 0; s < surfaces.size(); ++s) {
        SCENE::InitMaterial(&materials[s]);
        SurfaceToMaterial(surfaces[s], &materials[s]);
      }
    } else {
      ok = false;
    }
  }
  // Has to follow BuildNodeTree, which decides which nodes the tree owns; the rest are freed here.
  ClearLoader();
  if (!ok) {
    ClearModel();
    return false;
  }
  loaded = true;
  return true;
}

// Adds the unit normals of the faces around the point that share the face's smoothing group and
// lie within the angle, each with equal weight whatever its area. With an angle of 0.5 the cosine
// is about 0.88, so a neighbour at dot product 0.9 joins and one at 0.8 does not.
sVector3 cModelLWO::SmoothNormal(int point, int face, float angle) const {
  const int begin = cornerStart_[size_t(point)];
  const int end = cornerStart_[size_t(point) + 1];
  const sVector3 own = faceNormals_[size_t(face)];
  const int group = buildLayer_->faces[size_t(face)].smoothingGroup;
  const float cosine = std::cos(angle);
  sVector3 sum = own;
  bool added = false;
  bool ownSeen = false;
  for (int e = begin; e < end; ++e) {
    const int other = cornerFace_[size_t(e)];
    // The face's own normal already started the sum, so its first entry is passed over; a face
    // that uses the point twice counts again.
    if (other == face && !ownSeen) {
      ownSeen = true;
      continue;
    }
    if (buildLayer_->faces[size_t(other)].smoothingGroup != group) continue;
    const sVector3& n = faceNormals_[size_t(other)];
    // The angle between the normals is at most the smoothing angle; acos falls, so compare cosines.
    const float d = ComputeDotProduct(n, own);
    // From pi upwards all normals in the group join, as the cosine would rise again past pi: an
    // angle of 6.28 would otherwise accept almost nothing. A negative angle accepts none.
    const bool within = angle >= kAlmostPi || (angle >= 0.0f && (d > 1.0f || d >= cosine));
    if (!within) continue;
    sum.x += n.x;
    sum.y += n.y;
    sum.z += n.z;
    added = true;
  }
  if (added) NormalizeVec3InPlace(sum);
  return sum;
}

bool cModelLWO::BuildLayer(sLayer* layer) {
  std::vector<SCENE::sMesh*> made;
  const int pointCount = int(layer->points.size());
  if (!layer->faces.empty() && pointCount > 0) {
    buildLayer_ = layer;
    // Face normals, and the corners of every face of three or more grouped by point.
    const size_t faceCount = layer->faces.size();
    faceNormals_.assign(faceCount, sVector3{0, 0, 0});
    // The extra slot lets point p's corners be the range from cornerStart_[p] up to, not
    // including, cornerStart_[p + 1], even for the last point.
    cornerStart_.assign(size_t(pointCount) + 1, 0);
    for (size_t f = 0; f < faceCount; ++f) {
      const sFace& face = layer->faces[f];
      if (face.indexCount < 3) continue;
      const sVector3& p0 = layer->points[size_t(face.indices[0])];
      const sVector3& p1 = layer->points[size_t(face.indices[1])];
      const sVector3& pn = layer->points[size_t(face.indices[face.indexCount - 1])];
      // Spans the normal from the edges that leave corner 0 towards corner 1 and the last corner.
      // If they are parallel the length is zero and the normal stays zero.
      sVector3 n = ComputeCrossProduct({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {pn.x - p0.x, pn.y - p0.y, pn.z - p0.z});
      if (ComputeVec3Length(n) > 0) NormalizeVec3InPlace(n);
      faceNormals_[f] = n;
      for (int c = 0; c < face.indexCount; ++c) ++cornerStart_[size_t(face.indices[c]) + 1];
    }
    // Turns counts into start offsets. Points with 2, 0 and 3 corners hold 0, 2, 0, 3 before and
    // 0, 2, 2, 5 after, so the middle point's range is empty.
    for (int p = 0; p < pointCount; ++p) cornerStart_[size_t(p) + 1] += cornerStart_[size_t(p)];
    cornerFace_.assign(size_t(cornerStart_[size_t(pointCount)]), 0);
    // A separate write position per point, so that filling does not disturb the starts
    // SmoothNormal relies on.
    std::vector<int> fill(cornerStart_.begin(), cornerStart_.end() - 1);
    for (size_t f = 0; f < faceCount; ++f) {
      const sFace& face = layer->faces[f];
      if (face.indexCount < 3) continue;
      for (int c = 0; c < face.indexCount; ++c) cornerFace_[size_t(fill[size_t(face.indices[c])]++)] = int(f);
    }

    // One face list per surface; faces of an unknown tag go to the default surface.
    std::vector<std::vector<int>> lists(surfaces.size());
    for (size_t f = 0; f < faceCount; ++f) {
      const sFace& face = layer->faces[f];
      if (!IsDrawnType(face.polygonType)) continue;
      const int tag = face.surfaceTag;
      int surface = tag >= 0 && size_t(tag) < tagMap.size() ? tagMap[size_t(tag)] : -1;
      if (surface < 0) {
        // Created at first need and shared by later layers; lists grows with surfaces so that both
        // keep the same numbering.
        if (defaultSurface_ < 0) {
          surfaces.emplace_back();
          surfaces.back().name = kDefaultSurfaceName;
          defaultSurface_ = int(surfaces.size()) - 1;
          lists.emplace_back();
        }
        surface = defaultSurface_;
      }
      if (size_t(surface) >= lists.size()) lists.resize(size_t(surface) + 1);
      lists[size_t(surface)].push_back(int(f));
    }

    for (size_t s = 0; s < lists.size(); ++s) {
      const std::vector<int>& list = lists[s];
      size_t triangles = 0;
      for (int f : list) {
        const int n = layer->faces[size_t(f)].indexCount;
        // A polygon of n corners fans into n - 2 triangles: five corners give 3 triangles and 9
        // vertices.
        if (n >= 3) triangles += size_t(n - 2);
      }
      if (triangles == 0) continue;
      SCENE::sMesh* mesh = new (std::nothrow) SCENE::sMesh;
      if (!mesh) return false;
      SCENE::InitMesh(mesh);
      made.push_back(mesh);
      mesh->materialIndex = int(s);
      mesh->triangleCount = int(triangles);
      mesh->vertices = new (std::nothrow) SCENE::sVertex[triangles * 3];
      if (!mesh->vertices) {
        for (SCENE::sMesh* m : made) SCENE::DeleteMesh(m);
        return false;
      }
      mesh->vertexCount = int(triangles * 3);
      const sSurface& surface = surfaces[s];
      const bool textured = FindSurfaceTexture(layer, surface, list, mesh);
      const sUVChannel* map = textured ? layer->uvMaps[size_t(mesh->auxIndex)].get() : nullptr;
      SCENE::sVertex* out = mesh->vertices;
      for (int f : list) {
        const sFace& face = layer->faces[size_t(f)];
        // Fans around corner 0: a quad becomes 0, 1, 2 and 0, 2, 3. Vertices are not shared
        // between triangles, so each corner can carry its own face's smoothed normal.
        for (int k = 1; k + 1 < face.indexCount; ++k) {
          for (int corner : {0, k, k + 1}) {
            const int p = face.indices[corner];
            const sVector3& position = layer->points[size_t(p)];
            const sVector3 normal = SmoothNormal(p, f, surface.smoothingAngle);
            const float u = map ? map->Value(p, 0) : 0.0f;
            // V is flipped, 0.25 becoming 0.75; a point beyond the map reads 0 and so ends at 1.
            const float v = map ? 1.0f - map->Value(p, 1) : 0.0f;
            *out++ = {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
          }
        }
      }
      sVector3 lo, hi;
      if (ComputeBoundingBox(mesh->vertices, DWORD(mesh->vertexCount), sizeof(SCENE::sVertex), &lo, &hi)) {
        MinVector3(&boundsMin, &lo, &boundsMin);
        MaxVector3(&boundsMax, &hi, &boundsMax);
      }
    }
  }

  // Other layers get a node even without meshes, since child layers may hang from it.
  if (IsDefaultLayerName(layer->name) && made.empty()) return true;
  SCENE::sNode* node = new (std::nothrow) SCENE::sNode;
  if (!node || !SCENE::CreateNode(node, layer->name.c_str(), nullptr)) {
    delete node;
    for (SCENE::sMesh* m : made) SCENE::DeleteMesh(m);
    return false;
  }
  // Recorded before the meshes are added, so ClearLoader still frees the node if adding one fails.
  nodes_.push_back({node, layer->number, layer->parent, false});
  for (SCENE::sMesh* mesh : made) {
    if (!SCENE::AddMesh(node, mesh)) {
      SCENE::DeleteMesh(mesh);
      return false;
    }
    triangleTotal += unsigned(mesh->triangleCount);
  }
  vertexTotal += unsigned(pointCount);
  return true;
}

// Attaches all direct children of key first, then descends into each. The attached flag keeps a
// node from being placed twice, which also ends parent cycles; a layer naming itself as parent is
// skipped.
void cModelLWO::AttachChildLayers(SCENE::sNode* node, uint16_t key, int depth) {
  // A hierarchy deeper than this leaves its lower layers to be placed under the root.
  if (depth >= SCENE::kMaxNodeDepth) return;
  std::vector<size_t> attached;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    sLayerNode& entry = nodes_[i];
    if (entry.attached || entry.parent != key || entry.number == key) continue;
    if (!SCENE::AddChild(node, entry.node)) continue;
    entry.attached = true;
    attached.push_back(i);
  }
  for (size_t i : attached) AttachChildLayers(nodes_[i].node, nodes_[i].number, depth + 1);
}

bool cModelLWO::BuildNodeTree() {
  if (nodes_.empty()) return false;
  root = new (std::nothrow) SCENE::sNode;
  if (!root || !SCENE::CreateNode(root, "<LWORoot>", nullptr)) {
    delete root;
    root = nullptr;
    return false;
  }
  AttachChildLayers(root, 0, 1);
  // Picks up layers with meshes that the walk from key 0 missed, such as those with an unknown
  // parent or in a cycle, and brings their own children along.
  for (sLayerNode& entry : nodes_) {
    if (entry.attached || entry.node->meshCount == 0) continue;
    if (!SCENE::AddChild(root, entry.node)) continue;
    entry.attached = true;
    AttachChildLayers(entry.node, entry.number, 2);
  }
  // Unattached nodes without meshes are freed with the loader's data.
  if (root->childCount == 1) {
    // A lone child takes the root's place. The count is zeroed first so that deleting the old root
    // leaves the child alone, and the parent pointer is reset because it would refer to the freed
    // node.
    SCENE::sNode* only = root->children[0];
    root->childCount = 0;
    SCENE::DeleteNode(root);
    root = only;
    root->parent = nullptr;
  }
  return true;
}

}  // namespace LWO
