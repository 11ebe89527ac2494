// Building the cModel scene from the COLLADA records: node lookups, transform composition, instance_node
// resolution, the node tree with its mesh copies, material bindings and skins, materials and textures,
// baking of static transforms, and bounds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/collada/dae.h"
#include "models/scene/model_helpers.h"

namespace COLLADA {

namespace {

// instance_node resolution copies no more nodes than this in one load, and instances copy no more
// vertices: a document that names its nodes in a wide web cannot multiply itself without end.
constexpr int kMaxResolvedNodes = 10000;
constexpr int64_t kMaxCopiedVertices = int64_t(1) << 25;

// Depth-first, each node before its children, so with duplicate ids the first one in document
// order wins.
template <typename Match>
sNode* FindNode(const std::vector<std::unique_ptr<sNode>>& list, Match match) {
  for (const auto& node : list) {
    if (match(*node)) return node.get();
    if (sNode* found = FindNode(node->children, match)) return found;
  }
  return nullptr;
}

// Counts a node and its declared descendants. Copies that instance resolution has added are left
// out, so the count does not depend on which nodes were resolved earlier.
int CountNodes(const sNode& node) {
  int count = 1;
  for (const auto& child : node.children) {
    if (!child->instanced) count += CountNodes(*child);
  }
  return count;
}

const char* NameOf(const SCENE::sNode* node) { return node && node->name ? node->name : ""; }

// The array grows by exactly one. The allocation comes before any change, so if it throws, the
// mesh is untouched and the caller still owns the bone; BuildSkin relies on this.
void AppendBone(SCENE::sMesh* mesh, SCENE::sBone* bone) {
  SCENE::sBone** grown = new SCENE::sBone*[size_t(mesh->boneCount) + 1];
  std::copy(mesh->bones, mesh->bones + mesh->boneCount, grown);
  grown[mesh->boneCount] = bone;
  delete[] mesh->bones;
  mesh->bones = grown;
  ++mesh->boneCount;
}

}  // namespace

// Lookups.

sNode* cModelDAE::FindNodeById(const std::string& id) const {
  // Nodes without an id hold an empty string, so an empty search must stop here or it would match
  // the first of them.
  if (id.empty()) return nullptr;
  return FindNode(nodes, [&id](const sNode& node) { return node.id == id; });
}

sNode* cModelDAE::FindNodeBySid(const std::string& sid) const {
  if (sid.empty()) return nullptr;
  return FindNode(nodes, [&sid](const sNode& node) { return node.sid == sid; });
}

void cModelDAE::CollectNodes(SCENE::sNode* node, std::vector<SCENE::sNode*>* list) {
  if (!node || !list) return;
  list->push_back(node);
  for (int i = 0; i < node->childCount; ++i) CollectNodes(node->children[i], list);
}

// Matrices here work on row vectors, with the translation in row 3. The list is walked from last
// to first, so translate, rotate, scale in the document scales a point first and translates it
// last.
sMatrix cModelDAE::ComposeTransforms(const std::vector<sTransform>& transforms) {
  sMatrix m = g_identityMatrix;
  for (auto it = transforms.rbegin(); it != transforms.rend(); ++it) {
    const float* v = it->values;
    sMatrix t = g_identityMatrix;
    switch (it->kind) {
      case kTransformRotate:
        // The fourth value is the angle in degrees: 90 becomes about 1.5708 radians.
        t = BuildMatrixFromQuaternion(
            BuildQuaternionFromAxisAngle({v[0], v[1], v[2]}, v[3] * 3.14159265358979323846f / 180.0f));
        break;
      case kTransformTranslate:
        t.m[3][0] = v[0];
        t.m[3][1] = v[1];
        t.m[3][2] = v[2];
        break;
      case kTransformScale:
        t.m[0][0] = v[0];
        t.m[1][1] = v[1];
        t.m[2][2] = v[2];
        break;
      case kTransformMatrix:
        // The 16 values are copied as they stand, so they must already be in the row-vector
        // layout. BuildAnimation transposes its sampled matrices for this reason before it
        // composes them.
        std::memcpy(&t, v, sizeof t);
        break;
      default:
        // Leaves the switch and the loop step together, so a kind without a case here adds nothing
        // to the product.
        continue;
    }
    MultiplyMatrixInPlace(m, t);
  }
  return m;
}

// The scene tree.

void cModelDAE::ResolveInstanceNodes(sNode* node) {
  struct Walk {
    cModelDAE* loader;
    void Resolve(sNode* d, int depth) {
      for (const std::string& url : d->instanceNodes) {
        sNode* r = loader->FindNodeById(url);
        if (!r) continue;
        // Neither the node itself nor any node above it, and, so that chains through copies end, no node
        // above it carrying the same id.
        bool above = false;
        for (const sNode* a = d; a && !above; a = a->parent) above = a == r || a->id == r->id;
        if (above || depth >= SCENE::kMaxNodeDepth) continue;
        const int count = CountNodes(*r);
        // The budget is compared by subtraction before anything is copied. With 9990 copies made,
        // a subtree of 11 nodes is skipped while a later one of 10 still fits.
        if (count > kMaxResolvedNodes - loader->resolvedCopies_) continue;
        loader->resolvedCopies_ += count;
        auto copy = std::make_unique<sNode>();
        copy->CopyDeclared(*r);
        copy->parent = d;
        // The mark keeps this copy out of later CountNodes results.
        copy->instanced = true;
        d->children.push_back(std::move(copy));
      }
      // This runs after the copies were appended, so instances named inside a copy are resolved
      // too, one level deeper. The depth test above and the copy budget bound that growth.
      for (size_t i = 0; i < d->children.size(); ++i) Resolve(d->children[i].get(), depth + 1);
    }
  };
  if (!node) return;
  // The depth starts at the number of nodes above, so the limit counts from the top of the tree
  // wherever resolution begins.
  int depth = 0;
  for (const sNode* a = node->parent; a; a = a->parent) ++depth;
  Walk{this}.Resolve(node, depth);
}

// Builds the tree top down under root. Every new node is attached to its parent before it is named
// or filled, so after a failure the partial branch hangs from root; only a node that AddChild
// refused is deleted on the spot.
bool cModelDAE::BuildSceneTree() {
  root = new (std::nothrow) SCENE::sNode;
  if (!root) return false;
  SCENE::InitNode(root);
  if (!SCENE::SetName(root, "<RootNode>")) return false;
  if (nodes.empty()) return true;
  // All instances are resolved before the first scene node is built, because BuildNodeTree just
  // follows the children it finds. The entries of visualSceneNodes must be valid indices into
  // nodes.
  for (int32_t index : visualSceneNodes) ResolveInstanceNodes(nodes[size_t(index)].get());
  // Must be set before the loop: BuildNode multiplies each node's matrix by its parent's world
  // matrix, which is how the scene matrix reaches the whole tree.
  root->local = root->world = sceneMatrix;
  for (int32_t index : visualSceneNodes) {
    const sNode* node = nodes[size_t(index)].get();
    SCENE::sNode* scene = new (std::nothrow) SCENE::sNode;
    if (!scene) return false;
    SCENE::InitNode(scene);
    if (!SCENE::AddChild(root, scene)) {
      delete scene;
      return false;
    }
    if (!SCENE::SetName(scene, node->id.c_str()) || !BuildNodeTree(scene, node)) return false;
  }
  return true;
}

bool cModelDAE::BuildNodeTree(SCENE::sNode* scene, const sNode* node) {
  // The node comes before its children, since each child reads the finished world matrix of its
  // parent.
  if (!BuildNode(scene, node)) return false;
  for (const auto& child : node->children) {
    SCENE::sNode* built = new (std::nothrow) SCENE::sNode;
    if (!built) return false;
    SCENE::InitNode(built);
    if (!SCENE::AddChild(scene, built)) {
      delete built;
      return false;
    }
    if (!SCENE::SetName(built, child->id.c_str()) || !BuildNodeTree(built, child.get())) return false;
  }
  return true;
}

bool cModelDAE::BuildNode(SCENE::sNode* scene, const sNode* node) {
  if (!node->transforms.empty()) scene->local = scene->world = ComposeTransforms(node->transforms);
  if (scene->parent) scene->world = MultiplyMatrices(scene->world, scene->parent->world);

  // noted and meshes grow in step: the meshes of each noted geometry form one run, in the same
  // order. The skin loop at the end depends on that.
  std::vector<const sGeometry*> noted;
  std::vector<SCENE::sMesh*> meshes;
  bool ok = true;
  for (const std::string& url : node->instances) {
    const sGeometry* geometry = nullptr;
    // A url may name a geometry directly or a controller. Geometries are tried first; otherwise
    // the first controller with that id leads to the geometry it skins, and the search ends there
    // even if that geometry is not found.
    for (const auto& g : geometries) {
      if (g->node && url == NameOf(g->node)) {
        geometry = g.get();
        break;
      }
    }
    if (!geometry) {
      for (const auto& controller : controllers) {
        if (controller->id != url) continue;
        for (const auto& g : geometries) {
          if (g->node && controller->skinSource == NameOf(g->node)) {
            geometry = g.get();
            break;
          }
        }
        break;
      }
    }
    if (!geometry) continue;
    const SCENE::sNode* source = geometry->node;
    int64_t vertices = 0;
    for (int i = 0; i < source->meshCount; ++i) vertices += source->meshes[i]->vertexCount;
    // An instance over the vertex budget is left out as a whole, and the node's other instances
    // are still tried.
    if (vertices > kMaxCopiedVertices - copiedVertices_) continue;
    copiedVertices_ += vertices;
    noted.push_back(geometry);
    const_cast<sGeometry*>(geometry)->instanceCount++;
    for (int i = 0; ok && i < source->meshCount; ++i) {
      SCENE::sMesh* copy = new (std::nothrow) SCENE::sMesh;
      if (!copy) {
        ok = false;
        break;
      }
      SCENE::InitMesh(copy);
      // Listed before it is filled, so the cleanup below also deletes a copy that failed halfway.
      meshes.push_back(copy);
      if (!SCENE::CopyMesh(copy, source->meshes[i])) {
        ok = false;
        break;
      }
      // Symbols run parallel to the source meshes. A mesh without a symbol, or whose symbol has no
      // usable binding, keeps the materialIndex it has.
      const std::string* symbol =
          size_t(i) < geometry->materialSymbols.size() ? &geometry->materialSymbols[size_t(i)] : nullptr;
      for (const sInstanceMaterial& binding : node->instanceMaterials) {
        if (!symbol || *symbol != binding.symbol) continue;
        auto found = std::find_if(documentMaterials.begin(), documentMaterials.end(),
                                  [&binding](const auto& m) { return m->id == binding.target; });
        if (found != documentMaterials.end()) {
          // The position in documentMaterials also serves as the index into materials, because
          // BuildMaterials creates one entry per document material in the same order.
          copy->materialIndex = int(found - documentMaterials.begin());
          break;
        }
      }
    }
    if (!ok) break;
  }
  // The copies do not belong to the scene node yet, so they must be deleted here.
  if (!ok) {
    for (SCENE::sMesh* mesh : meshes) SCENE::DeleteMesh(mesh);
    return false;
  }
  if (!meshes.empty()) {
    SCENE::sMesh** list = new (std::nothrow) SCENE::sMesh*[meshes.size()];
    if (!list) {
      for (SCENE::sMesh* mesh : meshes) SCENE::DeleteMesh(mesh);
      return true;
    }
    std::copy(meshes.begin(), meshes.end(), list);
    scene->meshes = list;
    scene->meshCount = int(meshes.size());
  }
  // Gives each instance its own run of the node's meshes: geometries with 2 and 3 meshes take 0 to
  // 1 and 2 to 4.
  int first = 0;
  for (const sGeometry* geometry : noted) {
    BuildSkin(scene, geometry, first, geometry->node->meshCount);
    first += geometry->node->meshCount;
  }
  return true;
}

// Adds bones to the meshes first to first + count - 1, which must be the copies of this geometry
// in their source order. Every controller that skins the geometry is applied, and one that lacks a
// needed input or source is passed over.
void cModelDAE::BuildSkin(SCENE::sNode* scene, const sGeometry* geometry, int first, int count) {
  const char* geometryId = NameOf(geometry->node);
  for (const auto& controller : controllers) {
    if (controller->skinSource != geometryId) continue;
    const sInput* joint = nullptr;
    const sInput* invBind = nullptr;
    const sInput* weight = nullptr;
    for (const sInput& input : controller->jointInputs) {
      if (input.semantic == kSemanticJoint) joint = &input;
      if (input.semantic == kSemanticInvBindMatrix) invBind = &input;
    }
    for (const sInput& input : controller->weightInputs) {
      if (input.semantic == kSemanticWeight) {
        weight = &input;
        break;
      }
    }
    if (!joint || !invBind || !weight || !controller->jointSource || !controller->invBindSource ||
        !controller->weightSource)
      continue;
    const sArray* jointArray = controller->jointSource->array.get();
    const sArray* invBindArray = controller->invBindSource->array.get();
    const sArray* weightArray = controller->weightSource->array.get();
    const int64_t jointCount = jointArray ? jointArray->count : 0;
    // Where each vertex's pairs start; a vertex uses only the pairs that lie inside the influences.
    std::vector<int64_t> starts(controller->vcount.size() + 1, 0);
    // Running sum of the pair counts: counts 2, 1, 3 give starts 0, 2, 3, 6, so vertex 1 owns just
    // pair 2.
    for (size_t v = 0; v < controller->vcount.size(); ++v) starts[v + 1] = starts[v] + controller->vcount[v];
    const int64_t pairCount = int64_t(controller->influences.size());

    std::map<int32_t, std::vector<SCENE::sWeight>> lists;  // by joint index, in joint order
    // p numbers the vertices across all meshes of the geometry, while k starts again in each mesh.
    // It advances in the loop header, so a skipped vertex does not shift the position indices of
    // those after it.
    size_t p = 0;
    try {
      for (int m = first; m < first + count && m < scene->meshCount; ++m) {
        SCENE::sMesh* mesh = scene->meshes[m];
        for (int k = 0; k < mesh->vertexCount; ++k, ++p) {
          if (p >= geometry->positionIndices.size()) continue;
          const int32_t position = geometry->positionIndices[p];
          if (position < 0 || size_t(position) >= controller->vcount.size()) continue;
          // vcount may promise more pairs than the influences hold; the cut keeps the index below
          // inside the vector.
          const int64_t end = std::min(starts[size_t(position) + 1], pairCount);
          for (int64_t pair = starts[size_t(position)]; pair < end; ++pair) {
            const auto [jointIndex, weightIndex] = controller->influences[size_t(pair)];
            if (jointIndex < 0 || jointIndex >= jointCount) continue;
            // The second number of a pair selects a weight, not a float, hence the stride. Without
            // an array the weight is -1.
            const float value = weightArray ? weightArray->Value(int64_t(weightIndex) * weight->stride, -1.0f) : -1.0f;
            lists[jointIndex].push_back({k, value});
          }
        }
        for (auto& [jointIndex, list] : lists) {
          // The lists outlive one mesh and are emptied after use, because their vertex numbers are
          // valid for that mesh alone. A joint used by an earlier mesh can therefore be present
          // with nothing in it.
          if (list.empty()) continue;
          auto bone = std::make_unique<SCENE::sBone>();
          SCENE::InitBone(bone.get());
          std::string name = GetSourceName(controller->jointSource, int64_t(joint->stride) * jointIndex);
          sMatrix offset = g_identityMatrix;
          // Each joint's matrix takes 16 values, whatever smaller stride the accessor gives (none at all
          // leaves it at 1).
          const int64_t base = std::max<int64_t>(invBind->stride, 16) * jointIndex;
          // The source stores rows for column vectors, so the copy transposes: value 7 (r = 1, c =
          // 3) lands in m[3][1], the y translation. The fourth source row is not read, and that
          // column stays as in the identity.
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
              offset.m[c][r] = invBindArray ? invBindArray->Value(base + 4 * r + c, -1.0f) : -1.0f;
          // A joint may be named by id or by sid. Scene nodes are named by id, so a match by sid
          // replaces the bone's name with the node's id to keep the two comparable.
          const sNode* jointNode = FindNodeById(name);
          if (!jointNode) {
            jointNode = FindNodeBySid(name);
            if (jointNode) name = jointNode->id;
          }
          bone->offsetMatrix = offset;
          bone->skinMatrix = offset;
          // Starts from the offset matrix and appends the joint's own transform, then each one
          // above it. The scene matrix is not part of this product; TurnStaticSkins adds it.
          for (const sNode* n = jointNode; n; n = n->parent)
            MultiplyMatrixInPlace(bone->skinMatrix, ComposeTransforms(n->transforms));
          if (!SCENE::SetName(bone.get(), name.c_str())) return;
          bone->weights = new SCENE::sWeight[list.size()];
          std::copy(list.begin(), list.end(), bone->weights);
          bone->weightCount = int(list.size());
          AppendBone(mesh, bone.get());
          // Ownership is given up only after AppendBone has stored the pointer; if it throws, the
          // unique_ptr still frees the bone.
          bone.release();
          list.clear();
        }
      }
    } catch (const std::bad_alloc&) {
      return;  // the skin of this geometry ends here
    }
  }
}

// Materials and textures.

void cModelDAE::BuildMaterials() {
  // The scene tree must exist by now, since BindTextures stores texture handles in its meshes.
  if (documentMaterials.empty()) return;
  const size_t count = documentMaterials.size();
  materials = new (std::nothrow) SCENE::sMaterial[count];
  if (!materials) return;
  materialCount = int(count);
  for (size_t j = 0; j < count; ++j) {
    SCENE::sMaterial& out = materials[j];
    SCENE::InitMaterial(&out);
    const sMaterial& material = *documentMaterials[j];
    const sEffect* effect = nullptr;
    for (const auto& e : effects) {
      if (e->id == material.effect) {
        effect = e.get();
        break;
      }
    }
    // A material whose effect is not found gets a fixed grey look. It is left without a name from
    // the document, and no textures are bound for it.
    if (!effect) {
      const float diffuse[4] = {0.6f, 0.6f, 0.6f, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1};
      const float specular[4] = {0.4f, 0.4f, 0.4f, 1};
      std::copy(diffuse, diffuse + 4, out.diffuse);
      std::copy(ambient, ambient + 4, out.ambient);
      std::copy(specular, specular + 4, out.specular);
      out.power = 20.0f;
      continue;
    }
    // Longer ids are cut to leave room for the terminating zero.
    const size_t nameLength = std::min<size_t>(material.id.size(), sizeof out.name - 1);
    std::memcpy(out.name, material.id.data(), nameLength);
    out.name[nameLength] = 0;
    std::copy(effect->diffuse, effect->diffuse + 4, out.diffuse);
    std::copy(effect->ambient, effect->ambient + 4, out.ambient);
    std::copy(effect->specular, effect->specular + 4, out.specular);
    std::copy(effect->emission, effect->emission + 4, out.emissive);
    out.power = effect->shininess;
    // A transparency of 0 leaves the alphas of the colours as read. Otherwise one product replaces
    // all four: a transparent alpha of 1 with transparency 0.5 gives 0.5.
    if (effect->transparency != 0.0f) {
      const float alpha = effect->transparent[3] * effect->transparency;
      out.diffuse[3] = out.ambient[3] = out.specular[3] = out.emissive[3] = alpha;
    }
    if (effect->shading >= kShadingConstant && effect->shading <= kShadingBlinn) out.shading = effect->shading + 1;
    BindTextures(int(j), effect);
  }
}

void cModelDAE::BindTextures(int material, const sEffect* effect) {
  const sNewParam* sampler = nullptr;
  std::string name;
  // The first parameter with a sampler source wins and names the image itself. Without one, the
  // first texture named by the effect is used, diffuse before the others, and no sampler settings
  // are applied.
  for (const sNewParam& param : effect->newParams) {
    if (!param.samplerSource.empty()) {
      sampler = &param;
      name = param.samplerSource;
      break;
    }
  }
  if (!sampler) {
    for (const std::string* texture : {&effect->diffuseTexture, &effect->ambientTexture, &effect->specularTexture,
                                       &effect->emissionTexture, &effect->reflectiveTexture,
                                       &effect->transparentTexture}) {
      if (!texture->empty()) {
        name = *texture;
        break;
      }
    }
  }
  if (name.empty()) return;
  const sImage* image = nullptr;
  for (const auto& i : images) {
    if (i->id == name) {
      image = i.get();
      break;
    }
  }
  if (!image) return;
  std::string file = image->path;
  if (file.compare(0, 7, "file://") == 0) file.erase(0, 7);

  std::vector<SCENE::sNode*> sceneNodes;
  CollectNodes(root, &sceneNodes);
  for (SCENE::sNode* node : sceneNodes) {
    for (int i = 0; i < node->meshCount; ++i) {
      SCENE::sMesh* mesh = node->meshes[i];
      if (mesh->materialIndex != material) continue;
      // Every mesh gets its own lookup and handle, because the texture is kept per mesh and not in
      // the material.
      FindTexture(this, &mesh->texture, file.c_str());
      if (!sampler || !mesh->texture || !renderContext || !renderContext->textures) continue;
      if (cTexture* texture = renderContext->textures->GetTexture(mesh->texture)) {
        // Wrapping and filtering are set on the texture object, so they hold for whatever draws
        // with that object.
        texture->addressU = DWORD(sampler->wrapS);
        texture->addressV = DWORD(sampler->wrapT);
        texture->minFilter = DWORD(sampler->minFilter);
        texture->magFilter = DWORD(sampler->magFilter);
      }
    }
  }
}

// Baking and bounds.

void cModelDAE::BakeStaticTransforms(SCENE::sNode* node) {
  if (!node) return;
  // Each world matrix already contains the matrices above it, so every mesh is transformed once,
  // by its own node. The matrix is not reset afterwards: a second run would move the vertices
  // again.
  if (!IsIdentityMatrix(&node->world)) {
    for (int i = 0; i < node->meshCount; ++i) {
      SCENE::sMesh* mesh = node->meshes[i];
      // Skinned meshes stay in bind space, as their bones' skin matrices do the moving.
      if (mesh->boneCount > 0 || !mesh->vertices) continue;
      for (int k = 0; k < mesh->vertexCount; ++k) {
        SCENE::sVertex& v = mesh->vertices[k];
        const sVector3 position = TransformCoord({v.x, v.y, v.z}, node->world);
        // A w of 0 keeps the translation out of the normal; scaling can still change its length,
        // hence the normalising below.
        const sVector4 n4 = TransformVec4({v.nx, v.ny, v.nz, 0.0f}, node->world);
        sVector3 normal{n4.x, n4.y, n4.z};
        NormalizeVec3InPlace(normal);
        v.x = position.x;
        v.y = position.y;
        v.z = position.z;
        v.nx = normal.x;
        v.ny = normal.y;
        v.nz = normal.z;
      }
    }
  }
  for (int i = 0; i < node->childCount; ++i) BakeStaticTransforms(node->children[i]);
}

// Appends the scene matrix to each bone's skin matrix, which BuildSkin composed from document
// nodes alone. Each call multiplies again, so it must run once per load.
void cModelDAE::TurnStaticSkins(SCENE::sNode* node) {
  std::vector<SCENE::sNode*> sceneNodes;
  CollectNodes(node, &sceneNodes);
  for (SCENE::sNode* n : sceneNodes)
    for (int i = 0; i < n->meshCount; ++i)
      for (int b = 0; b < n->meshes[i]->boneCount; ++b)
        MultiplyMatrixInPlace(n->meshes[i]->bones[b]->skinMatrix, sceneMatrix);
}

void cModelDAE::ComputeBounds(SCENE::sNode* node) {
  if (!node) return;
  // The answer decides which space the vertices are taken to be in, so animations have to be built
  // before the bounds.
  const bool animated = HasAnimation();
  for (int i = 0; i < node->meshCount; ++i) {
    const SCENE::sMesh* mesh = node->meshes[i];
    if (!mesh->vertices) continue;
    // Skinned or animated meshes still hold untransformed vertices and need the world matrix.
    // Static ones are taken as they are, which expects BakeStaticTransforms to have run; baking an
    // animated model would apply the matrix twice here.
    const bool moved = mesh->boneCount > 0 || animated;
    for (int k = 0; k < mesh->vertexCount; ++k) {
      const SCENE::sVertex& v = mesh->vertices[k];
      const sVector3 position{v.x, v.y, v.z};
      AddToBounds(moved ? TransformCoord(position, node->world) : position);
    }
  }
  for (int i = 0; i < node->childCount; ++i) ComputeBounds(node->children[i]);
}

}  // namespace COLLADA
