// The .x model: the file walked into frames and mesh containers, materials and textures, bone binding, and the
// frame-tree draw with processor skinning.
#include "models/mesh/xmodel.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics.h"
#include "engine/texture_manager.h"
#include "models/scene/model_helpers.h"

// Reads a DirectX .x file into a frame tree and a list of mesh containers, then draws that tree.
// LoadXModel goes through the file twice: the first pass builds frames, meshes, materials and bone
// bindings, and the second records which frames the animation sets name, so it needs the finished
// tree. Frames reach containers through links, so one mesh can hang from several frames while the
// hierarchy alone owns it. Drawing has a fixed order: combined matrices down the tree, bone
// matrices from those, then skinning and drawing. Bones point straight at matrices inside frames,
// so those bindings last only as long as the tree.
cModelX* g_xMesh = nullptr;

namespace {

// Nesting deeper than this in a file is passed over.
constexpr int kMaxObjectDepth = 256;
// Longest texture path, without the terminator, that BuildContainer tries; a longer one counts as
// not found.
constexpr size_t kMaxPath = 519;
// Objects a load may meet through references (frames instanced where they are named, with what they hold).
constexpr uint32_t kMaxReferencedObjects = 1u << 16;

// Names for unnamed Frame and Mesh objects count up for the whole run.
int g_unnamedObjects = 0;

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Takes the pointer by reference and nulls it, so error paths can release the same variable again
// without a double release.
template <typename T>
void ReleaseCom(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A plain byte copy, so sMatrix and D3DMATRIX must agree in size and element order; Skin relies on
// the same match when it casts the bone matrices.
sMatrix ToMatrix(const D3DMATRIX& m) {
  sMatrix out;
  std::memcpy(&out, &m, sizeof out);
  return out;
}

D3DMATRIX ToD3D(const sMatrix& m) {
  D3DMATRIX out;
  std::memcpy(&out, &m, sizeof out);
  return out;
}

// The object's own name; empty when it has none.
std::string OwnName(ID3DXFileData* object) {
  // The first call only asks for the size, which counts the terminator; a size of 1 is therefore
  // an empty name.
  SIZE_T size = 0;
  if (FAILED(object->GetName(nullptr, &size)) || size <= 1) return std::string();
  std::string name(size, '\0');
  if (FAILED(object->GetName(name.data(), &size))) return std::string();
  // Drops the terminator from the string's length; with it left in, comparisons against frame,
  // mesh and bone names would fail.
  name.resize(std::strlen(name.c_str()));
  return name;
}

// Unnamed objects become "$NoName0", "$NoName1" and so on. Each call uses up a number, so two
// unnamed meshes do not share a container in LoadObject, and an unnamed mesh met twice through
// references gets two.
std::string ObjectName(ID3DXFileData* object) {
  std::string name = OwnName(object);
  if (!name.empty()) return name;
  char text[32];
  std::snprintf(text, sizeof text, "$NoName%d", g_unnamedObjects++);
  return text;
}

// Merges the box of the mesh's vertex positions, each placed by `place` when given, into lo and hi.
void MergeMeshBox(ID3DXMesh* mesh, const sMatrix* place, sVector3* lo, sVector3* hi) {
  void* data = nullptr;
  // With no mesh or no lock, lo and hi stay as the caller set them.
  if (!mesh || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (DWORD i = 0, n = mesh->GetNumVertices(); i < n; ++i) {
    sVector3 p;
    // The position is taken from the first bytes of each vertex; the stride comes from the mesh
    // because vertex formats differ between meshes.
    std::memcpy(&p, bytes + size_t(i) * stride, sizeof p);
    if (place) p = TransformCoord(p, *place);
    MinVector3(lo, &p, lo);
    MaxVector3(hi, &p, hi);
  }
  mesh->UnlockVertexBuffer();
}

// Used whole for a mesh without materials, and as the base over which BuildContainer writes the
// colours from the file. The render modes set here stay in both cases.
void SetDefaultMaterial(sRenderSettings* s) {
  InitRenderSettings(*s);
  s->shadeMode = 2;
  s->fillMode = 3;
  s->cullMode = 3;
  s->material.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
  s->material.Ambient = {0.3f, 0.3f, 0.3f, 1.0f};
}

// A file object and the enumeration of path's top-level objects; false (nothing held) when either fails.
bool OpenXFile(const char* path, ID3DXFile** file, ID3DXFileEnumObject** enumeration) {
  *file = nullptr;
  *enumeration = nullptr;
  // The standard templates are known to every file object.
  if (FAILED(D3DXFileCreate(file))) return false;
  // On success the caller owns both objects and has to release them, as Load and LoadXAnimations
  // do.
  if (SUCCEEDED((*file)->CreateEnumObject(path, D3DXF_FILELOAD_FROMFILE, enumeration))) return true;
  ReleaseCom(*file);
  return false;
}

}  // namespace

// Hands the texture handles back to the manager, which must therefore outlive the container;
// handle 0 means no texture.
sXMeshContainer::~sXMeshContainer() {
  if (textures) {
    for (int handle : textureHandles) {
      if (handle) textures->Release(handle);
    }
  }
  ReleaseCom(mesh);
  ReleaseCom(skinnedMesh);
  ReleaseCom(skinInfo);
}

// Call only when Skinned() holds, since skinnedMesh and skinInfo are used unchecked, and after
// UpdateXSkinMatrices. The source mesh is only read, so each pass starts from the unposed vertices
// and deformations do not add up.
void sXMeshContainer::Skin() {
  void* source = nullptr;
  void* target = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &source))) return;
  if (SUCCEEDED(skinnedMesh->LockVertexBuffer(0, &target))) {
    skinInfo->UpdateSkinnedMesh(reinterpret_cast<const D3DXMATRIX*>(boneMatrices.data()), nullptr, source, target);
    skinnedMesh->UnlockVertexBuffer();
  }
  mesh->UnlockVertexBuffer();
}

sXMeshContainer* sXMeshContainer::FindByName(const char* text) {
  for (sXMeshContainer* c = this; c; c = c->next) {
    if (c->name == text) return c;
  }
  return nullptr;
}

// Frees the links but not the containers behind them, which other frames may share and the
// hierarchy owns. Children are freed by recursion, whose depth the loader limits through
// kMaxObjectDepth.
sXFrame::~sXFrame() {
  while (meshLinks) {
    sXMeshLink* next = meshLinks->next;
    delete meshLinks;
    meshLinks = next;
  }
  delete firstChild;
  // Siblings are freed in a loop so a long chain does not nest the destructors.
  sXFrame* sibling = nextSibling;
  nextSibling = nullptr;
  while (sibling) {
    sXFrame* next = sibling->nextSibling;
    // Cut off before the delete, or the sibling's destructor would free the rest of the chain that
    // this loop is still walking.
    sibling->nextSibling = nullptr;
    delete sibling;
    sibling = next;
  }
}

// Recursion goes down and the loop goes across, so stack use follows the depth of the tree, not
// the number of siblings. A frame's whole subtree is searched before its next sibling.
sXFrame* sXFrame::FindByName(const char* text) {
  for (sXFrame* f = this; f; f = f->nextSibling) {
    if (f->name == text) return f;
    if (f->firstChild) {
      if (sXFrame* found = f->firstChild->FindByName(text)) return found;
    }
  }
  return nullptr;
}

// A frame's own matrix has to be finished before its children use it. With plain shifts along x, a
// local 2 under a parent at 5 gives 7, and a child with local 1 then lands at 8.
void sXFrame::UpdateCombined(const sMatrix& parentCombined) {
  for (sXFrame* f = this; f; f = f->nextSibling) {
    f->combined = MultiplyMatrices(f->local, parentCombined);
    if (f->firstChild) f->firstChild->UpdateCombined(f->combined);
  }
}

// Needs current combined and bone matrices, so UpdateCombined and UpdateXSkinMatrices come first.
// It sets the device's world transform for each mesh and does not put the earlier one back.
void sXFrame::Draw(cGraphics* graphics) {
  IDirect3DDevice9* device = graphics ? graphics->device : nullptr;
  if (!device) return;
  for (sXFrame* f = this; f; f = f->nextSibling) {
    for (sXMeshLink* link = f->meshLinks; link; link = link->next) {
      sXMeshContainer* c = link->container;
      ID3DXMesh* drawn = c->mesh;
      if (c->Skinned()) {
        c->Skin();
        drawn = c->skinnedMesh;
        // The bone matrices already hold the whole placement.
        const D3DMATRIX identity = ToD3D(IdentityMatrix());
        device->SetTransform(D3DTS_WORLD, &identity);
      } else {
        const D3DMATRIX world = ToD3D(f->combined);
        device->SetTransform(D3DTS_WORLD, &world);
      }
      // Subset i of the mesh goes with material i, so settings and texture must be in place before
      // DrawSubset.
      for (uint32_t i = 0; i < c->materialCount; ++i) {
        graphics->ApplyRenderSettings(&c->materials[i]);
        const int handle = c->textureHandles[i];
        // Binding null for a material without a texture keeps the previous material's texture from
        // showing on this subset.
        graphics->SetTexture(handle && c->textures ? c->textures->GetTexture(handle) : nullptr);
        drawn->DrawSubset(i);
      }
    }
    if (f->firstChild) f->firstChild->Draw(graphics);
  }
}

// Frees containers and frames and resets the totals, but keeps the graphics and textures pointers,
// which Load sets again. It works on an empty hierarchy too, so the destructor and Load can both
// call it.
void sXMeshHierarchy::Clear() {
  while (containers) {
    sXMeshContainer* next = containers->next;
    delete containers;
    containers = next;
  }
  delete root;
  root = nullptr;
  // An inverted box: the first point merged replaces both ends. For x = 3, min(FLT_MAX, 3) and
  // max(-FLT_MAX, 3) both give 3.
  boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  vertexTotal = faceTotal = 0;
  loaded = false;
}

// Builds in a set order: load, box, normals, skinned copy, materials. The result is not yet in the
// containers list; LoadObject links it and counts its vertices and faces.
sXMeshContainer* sXMeshHierarchy::BuildContainer(ID3DXFileData* object, const std::string& name,
                                                 const char* modelFolder) {
  IDirect3DDevice9* device = graphics->device;
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materialBuffer = nullptr;
  ID3DXBuffer* effects = nullptr;
  DWORD materialCount = 0;
  ID3DXMesh* mesh = nullptr;
  ID3DXSkinInfo* skin = nullptr;
  // Tried as a skinned mesh first. If that fails, whatever it left is released and the object is
  // loaded as a plain mesh, with skin left null.
  if (FAILED(D3DXLoadSkinMeshFromXof(object, 0, device, &adjacency, &materialBuffer, &effects, &materialCount, &skin,
                                     &mesh))) {
    ReleaseCom(adjacency);
    ReleaseCom(materialBuffer);
    ReleaseCom(effects);
    ReleaseCom(skin);
    materialCount = 0;
    if (FAILED(D3DXLoadMeshFromXof(object, 0, device, &adjacency, &materialBuffer, &effects, &materialCount,
                                   &mesh))) {
      ReleaseCom(adjacency);
      ReleaseCom(materialBuffer);
      ReleaseCom(effects);
      return nullptr;
    }
  }
  ReleaseCom(effects);
  sXMeshContainer* c = new (std::nothrow) sXMeshContainer;
  if (!c) {
    ReleaseCom(mesh);
    ReleaseCom(skin);
    ReleaseCom(adjacency);
    ReleaseCom(materialBuffer);
    return nullptr;
  }
  c->name = name;
  c->textures = textures;
  // From here the container owns mesh and skin, so a later failure deletes c and releases only the
  // remaining buffers by hand.
  c->mesh = mesh;
  c->skinInfo = skin;

  void* vertices = nullptr;
  // The box is in the mesh's own space. If the mesh has no vertices or cannot be locked it stays
  // inverted, and merging it into other bounds changes nothing.
  c->boundsMin = {FLT_MAX, FLT_MAX, FLT_MAX};
  c->boundsMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) {
    D3DXVECTOR3 lo, hi;
    if (mesh->GetNumVertices() > 0 &&
        SUCCEEDED(D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(vertices), mesh->GetNumVertices(),
                                         mesh->GetNumBytesPerVertex(), &lo, &hi))) {
      c->boundsMin = {lo.x, lo.y, lo.z};
      c->boundsMax = {hi.x, hi.y, hi.z};
    }
    mesh->UnlockVertexBuffer();
  }
  // Lighting needs normals, so a mesh without them is cloned into a format that has room for them.
  if (!(mesh->GetFVF() & D3DFVF_NORMAL)) {
    ID3DXMesh* clone = nullptr;
    if (FAILED(mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | D3DFVF_NORMAL, device, &clone))) {
      ReleaseCom(adjacency);
      ReleaseCom(materialBuffer);
      delete c;
      return nullptr;
    }
    // This frees the object the local mesh pointer still names, so only c->mesh may be used from
    // here on.
    ReleaseCom(c->mesh);
    c->mesh = clone;
    // Reads the adjacency data, which is why that buffer is released only afterwards; null is
    // accepted when there is none.
    D3DXComputeNormals(clone, adjacency ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr);
  }
  ReleaseCom(adjacency);
  if (c->skinInfo) {
    c->boneCount = c->skinInfo->GetNumBones();
    // Cloned after normals were added, so that source and target have the same vertex layout for
    // UpdateSkinnedMesh. If the clone fails, the skin is dropped and the mesh is drawn rigid.
    if (FAILED(c->mesh->CloneMeshFVF(c->mesh->GetOptions(), c->mesh->GetFVF(), device, &c->skinnedMesh))) {
      c->skinnedMesh = nullptr;
      ReleaseCom(c->skinInfo);
      c->boneCount = 0;
    }
    // Identity and null are the unbound state; BindBones later fills in the sources it can match.
    // With no bones both lists stay empty and Skinned() is false.
    c->boneMatrices.assign(c->boneCount, IdentityMatrix());
    c->boneSources.assign(c->boneCount, nullptr);
  }

  const D3DXMATERIAL* fileMaterials =
      materialBuffer ? static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer()) : nullptr;
  // Draw runs once per material, so a mesh without materials still gets one default entry to have
  // its subset 0 drawn.
  if (!fileMaterials || materialCount == 0) {
    c->materialCount = 1;
    c->materials.resize(1);
    SetDefaultMaterial(&c->materials[0]);
    c->textureHandles.assign(1, 0);
  } else {
    c->materialCount = materialCount;
    c->materials.resize(materialCount);
    c->textureHandles.assign(materialCount, 0);
    const std::string folder = modelFolder ? modelFolder : "";
    for (DWORD i = 0; i < materialCount; ++i) {
      sRenderSettings& s = c->materials[i];
      SetDefaultMaterial(&s);
      const D3DMATERIAL9& m = fileMaterials[i].MatD3D;
      s.material.Diffuse = m.Diffuse;
      // An .x material carries no ambient colour, so the diffuse one is used for both.
      s.material.Ambient = m.Diffuse;
      s.material.Specular = m.Specular;
      s.material.Emissive = m.Emissive;
      // A power outside 0 to 128, or not a number, is brought into it.
      const float power = m.Power;
      // The negated test also catches a value that is not a number, because every comparison with
      // it is false. So NaN and -5 give 0, 40 stays 40 and 200 gives 128.
      s.material.Power = !(power > 0) ? 0.0f : power > 128 ? 128.0f : power;
      const char* file = fileMaterials[i].pTextureFilename;
      if (!file || !*file || !textures) continue;
      const std::string name(file);
      auto tryLoad = [&](const std::string& candidate) {
        if (candidate.size() > kMaxPath) return 0;
        return textures->LoadTexture(graphics, candidate.c_str(), D3DFMT_UNKNOWN, true);
      };
      // Folder and name are joined as they are, so modelFolder has to end in a separator.
      int handle = tryLoad(folder + name);
      // The second try keeps only the file name, for files that store a path from another machine:
      // with folder "models\", the name "C:\art\wood.bmp" is then tried as "models\wood.bmp". A
      // forward slash is looked for only when there is no backslash.
      const size_t cut = name.find_last_of('\\') != std::string::npos ? name.find_last_of('\\') : name.rfind('/');
      if (!handle && cut != std::string::npos && !folder.empty()) handle = tryLoad(folder + name.substr(cut + 1));
      // Handle 0 after both tries is kept, and the material is drawn untextured.
      c->textureHandles[i] = handle;
    }
  }
  ReleaseCom(materialBuffer);
  return c;
}

// Adds one file object to parentFrame, then walks its children. Children of a Frame go under the
// new frame; children of other walked types stay with parentFrame. An unrecognised type adds
// nothing itself, but its children are still visited. An object that fails is passed over and the
// load goes on.
void sXMeshHierarchy::LoadObject(ID3DXFileData* object, sXFrame* parentFrame, const char* modelFolder, int depth,
                                 bool referenced) {
  if (depth >= kMaxObjectDepth) return;
  // A frame given by reference is instanced where it is named, with everything it holds; objects met that way
  // are counted, so references that multiply cannot blow the tree up.
  referenced = referenced || object->IsReference();
  if (referenced) {
    if (referencedLeft == 0) return;
    // The flag is handed down to the children, so a referenced frame holding a matrix and a mesh
    // costs at least 3. When the allowance runs out, further referenced objects are skipped, while
    // directly nested ones still load.
    --referencedLeft;
  }
  GUID type;
  if (FAILED(object->GetType(&type))) return;
  sXFrame* frame = parentFrame;
  if (SameGuid(type, TID_D3DRMFrame)) {
    sXFrame* made = new (std::nothrow) sXFrame;
    if (!made) return;
    made->name = ObjectName(object);
    made->local = made->combined = IdentityMatrix();
    made->parent = parentFrame;
    // New frames go in at the front, so siblings end up in reverse file order: A then B is stored
    // as B, A. Among equal names, FindByName meets the later one first.
    made->nextSibling = parentFrame->firstChild;
    parentFrame->firstChild = made;
    frame = made;
  } else if (SameGuid(type, TID_D3DRMFrameTransformMatrix)) {
    SIZE_T size = 0;
    const void* data = nullptr;
    if (SUCCEEDED(object->Lock(&size, &data))) {
      // 64 bytes are sixteen 4-byte floats; data of another size leaves the frame's local matrix
      // as it was.
      if (size == 64) std::memcpy(&parentFrame->local, data, 64);
      object->Unlock();
    }
  } else if (SameGuid(type, TID_D3DRMMesh)) {
    const std::string name = ObjectName(object);
    // A mesh name already loaded reuses its container, so a mesh instanced in several frames is
    // built and counted once and only gains another link.
    sXMeshContainer* c = containers ? containers->FindByName(name.c_str()) : nullptr;
    if (!c) {
      c = BuildContainer(object, name, modelFolder);
      if (c) {
        c->next = containers;
        containers = c;
        vertexTotal += c->mesh->GetNumVertices();
        faceTotal += c->mesh->GetNumFaces();
      }
    }
    if (c) {
      sXMeshLink* link = new (std::nothrow) sXMeshLink{c, parentFrame->meshLinks};
      if (link) parentFrame->meshLinks = link;
    }
  } else if (SameGuid(type, TID_D3DRMAnimationSet) || SameGuid(type, TID_D3DRMAnimation) ||
             SameGuid(type, TID_D3DRMAnimationKey)) {
    // Returns before the children are walked: animations refer to frames, and following those
    // references would add the frames to the tree again. LoadXAnimations reads these objects
    // instead.
    return;
  }
  SIZE_T children = 0;
  if (FAILED(object->GetChildren(&children))) return;
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    if (FAILED(object->GetChild(i, &child)) || !child) continue;
    LoadObject(child, frame, modelFolder, depth + 1, referenced);
    child->Release();
  }
}

// Stores the address of each matching frame's combined matrix, not a copy, so bones follow later
// UpdateCombined calls without binding again. If two frames share a bone's name, the one visited
// later wins. Bones without a frame keep a null source.
void sXMeshHierarchy::BindBones(sXFrame* frame) {
  for (sXFrame* f = frame; f; f = f->nextSibling) {
    for (sXMeshContainer* c = containers; c; c = c->next) {
      if (!c->skinInfo || c->boneCount == 0) continue;
      for (uint32_t b = 0; b < c->boneCount; ++b) {
        const char* bone = c->skinInfo->GetBoneName(b);
        if (bone && f->name == bone) {
          c->boneSources[b] = &f->combined;
          break;
        }
      }
    }
    if (f->firstChild) BindBones(f->firstChild);
  }
}

// Leaves the combined matrices and skinned copies in model space; DrawXModel recomputes both with
// the world placement before drawing.
void sXMeshHierarchy::ComputeBounds() {
  if (!root) return;
  // The pose of the first draw, in model space: the frames' matrices from the identity, one skinning pass.
  root->UpdateCombined(IdentityMatrix());
  UpdateXSkinMatrices(this);
  // Every skinned copy must be posed before the merge, which reads its vertices.
  for (sXMeshContainer* c = containers; c; c = c->next) {
    if (c->Skinned()) c->Skin();
  }
  std::vector<const sXMeshContainer*> skinnedDone;
  MergeDrawnBounds(root, &skinnedDone);
}

void sXMeshHierarchy::MergeDrawnBounds(const sXFrame* frame, std::vector<const sXMeshContainer*>* skinnedDone) {
  const sMatrix identity = IdentityMatrix();
  for (const sXFrame* f = frame; f; f = f->nextSibling) {
    for (const sXMeshLink* link = f->meshLinks; link; link = link->next) {
      const sXMeshContainer* c = link->container;
      // The stored box serves as it is when the frame's combined matrix is exactly the identity,
      // which saves locking and reading the vertices.
      sVector3 lo = c->boundsMin;
      sVector3 hi = c->boundsMax;
      if (c->Skinned()) {
        // Drawn where its bones put it, whichever frame holds it.
        if (std::find(skinnedDone->begin(), skinnedDone->end(), c) != skinnedDone->end()) continue;
        // The list is shared through the recursion, so a skinned container linked from several
        // frames is measured once, while a rigid one counts at each frame that holds it.
        skinnedDone->push_back(c);
        lo = {FLT_MAX, FLT_MAX, FLT_MAX};
        hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        MergeMeshBox(c->skinnedMesh, nullptr, &lo, &hi);
      } else if (std::memcmp(&f->combined, &identity, sizeof identity) != 0) {
        // Moves every vertex instead of the box's corners, which gives a tighter fit. Points at 1
        // and -1 on the x and y axes, turned 45 degrees, reach only 0.71, while the corners of
        // their box would reach 1.41.
        lo = {FLT_MAX, FLT_MAX, FLT_MAX};
        hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        MergeMeshBox(c->mesh, &f->combined, &lo, &hi);
      }
      MinVector3(&boundsMin, &lo, &boundsMin);
      MaxVector3(&boundsMax, &hi, &boundsMax);
    }
    if (f->firstChild) MergeDrawnBounds(f->firstChild, skinnedDone);
  }
}

// Drops the old content first, so a failed load leaves the hierarchy empty. It returns false for
// null arguments, a file that cannot be opened or no memory for the top frame; single objects that
// fail are skipped.
bool sXMeshHierarchy::Load(cGraphics* graphicsObject, const char* path, const char* modelFolder,
                           cTextureManager* textureManager) {
  Clear();
  if (!graphicsObject || !path) return false;
  graphics = graphicsObject;
  textures = textureManager;
  referencedLeft = kMaxReferencedObjects;
  ID3DXFile* file = nullptr;
  ID3DXFileEnumObject* enumeration = nullptr;
  if (!OpenXFile(path, &file, &enumeration)) return false;
  // A stand-by parent for the file's top-level objects, since LoadObject always needs a frame to
  // attach to.
  sXFrame* top = new (std::nothrow) sXFrame;
  if (!top) {
    enumeration->Release();
    file->Release();
    return false;
  }
  top->local = top->combined = IdentityMatrix();
  SIZE_T count = 0;
  enumeration->GetChildren(&count);
  for (SIZE_T i = 0; i < count; ++i) {
    ID3DXFileData* object = nullptr;
    if (FAILED(enumeration->GetChild(i, &object)) || !object) continue;
    LoadObject(object, top, modelFolder, 0);
    object->Release();
  }
  enumeration->Release();
  file->Release();
  // The extra frame stays as root only if meshes hang directly from it or it has no children;
  // otherwise its children become the root chain.
  if (top->meshLinks || !top->firstChild) {
    top->name = "%ROOT%";
    root = top;
  } else {
    root = top->firstChild;
    // Detached before the delete, or the destructor would free the whole tree; the parent pointers
    // are cleared for the same reason, as they name the frame about to go.
    top->firstChild = nullptr;
    for (sXFrame* f = root; f; f = f->nextSibling) f->parent = nullptr;
    delete top;
  }
  // Binding comes before the bounds, because measuring skinned meshes needs their bone sources.
  BindBones(root);
  ComputeBounds();
  loaded = true;
  return true;
}

void cModelX::Clear() {
  hierarchy.Clear();
  // The sets hold frame pointers into the tree just freed, so both have to go together.
  animationSets.clear();
  graphics = nullptr;
  textures = nullptr;
  loaded = false;
}

// Opens the file again and looks for animation sets among its top-level objects. The hierarchy
// must already be loaded, since each frame name is looked up there. Only the link from animation
// to frame is recorded.
bool LoadXAnimations(cModelX* model, const char* path) {
  ID3DXFile* file = nullptr;
  ID3DXFileEnumObject* enumeration = nullptr;
  if (!OpenXFile(path, &file, &enumeration)) return false;
  SIZE_T count = 0;
  enumeration->GetChildren(&count);
  for (SIZE_T i = 0; i < count; ++i) {
    ID3DXFileData* object = nullptr;
    GUID type;
    if (FAILED(enumeration->GetChild(i, &object)) || !object) continue;
    if (SUCCEEDED(object->GetType(&type)) && SameGuid(type, TID_D3DRMAnimationSet)) {
      sXAnimationSet set;
      set.name = OwnName(object);
      // OwnName with a fixed substitute is used here, so unnamed sets do not advance the counter
      // behind the generated frame and mesh names.
      if (set.name.empty()) set.name = "$NoName$";
      SIZE_T animations = 0;
      object->GetChildren(&animations);
      for (SIZE_T a = 0; a < animations; ++a) {
        ID3DXFileData* animation = nullptr;
        if (FAILED(object->GetChild(a, &animation)) || !animation) continue;
        GUID animationType;
        if (SUCCEEDED(animation->GetType(&animationType)) && SameGuid(animationType, TID_D3DRMAnimation)) {
          // The frame an animation drives is the reference among its children.
          SIZE_T parts = 0;
          animation->GetChildren(&parts);
          for (SIZE_T p = 0; p < parts; ++p) {
            ID3DXFileData* part = nullptr;
            GUID partType;
            if (FAILED(animation->GetChild(p, &part)) || !part) continue;
            if (SUCCEEDED(part->GetType(&partType)) && SameGuid(partType, TID_D3DRMFrame)) {
              const std::string name = OwnName(part);
              sXFrame* frame = model->hierarchy.root ? model->hierarchy.root->FindByName(name.c_str()) : nullptr;
              // A name that is not in the tree is still kept, with a null frame, so users of the
              // list must check the pointer.
              set.animations.push_back({name, frame});
            }
            part->Release();
          }
        }
        animation->Release();
      }
      model->animationSets.push_back(std::move(set));
    }
    object->Release();
  }
  enumeration->Release();
  file->Release();
  return true;
}

bool LoadXModel(const char* path, const char* modelFolder) {
  cModelX* model = g_xMesh;
  if (!model || !g_graphics || !path) return false;
  // The previous model is dropped before the new file is opened, so after a failure there is
  // nothing to draw.
  model->Clear();
  model->graphics = g_graphics;
  model->textures = g_textureManager;
  if (!model->hierarchy.Load(g_graphics, path, modelFolder, g_textureManager)) return false;
  if (!LoadXAnimations(model, path)) {
    model->Clear();
    return false;
  }
  model->loaded = true;
  return true;
}

// Run after UpdateCombined, whose results it reads through boneSources. The offset takes a vertex
// into the bone's space and the frame's matrix places it from there: with a bone at rest at x = 5
// the offset is -5, so a vertex at 6 becomes 1, and with the bone now at 8 it lands at 9.
void UpdateXSkinMatrices(sXMeshHierarchy* hierarchy) {
  for (sXMeshContainer* c = hierarchy->containers; c; c = c->next) {
    if (!c->skinInfo) continue;
    for (uint32_t b = 0; b < c->boneCount; ++b) {
      const sMatrix* source = c->boneSources[b];
      const D3DXMATRIX* offset = c->skinInfo->GetBoneOffsetMatrix(b);
      // A bone without a source or offset gets the identity, which leaves its vertices where the
      // mesh has them.
      c->boneMatrices[b] = source && offset ? MultiplyMatrices(ToMatrix(*offset), *source) : IdentityMatrix();
    }
  }
}

// Works from the box measured at load, in model space, so the current world transform plays no
// part. The centre is written only when x, y and z are all given.
bool GetXCenterRadius(float* x, float* y, float* z, float* radius) {
  const cModelX* model = g_xMesh;
  if (!model || !model->loaded) return false;
  sVector3 centre;
  BoxCenterRadius(model->hierarchy.boundsMin, model->hierarchy.boundsMax, &centre, radius);
  if (x && y && z) {
    *x = centre.x;
    *y = centre.y;
    *z = centre.z;
  }
  return true;
}

bool DrawXModel() {
  cModelX* model = g_xMesh;
  if (!model || !model->loaded || !model->hierarchy.root) return false;
  IDirect3DDevice9* device = model->graphics ? model->graphics->device : nullptr;
  if (!device) return false;
  D3DMATRIX world;
  // The caller's world transform places the model: it acts as the parent of the root frames and so
  // reaches rigid and skinned meshes alike. It has to be set before each call, since Draw
  // overwrites it.
  device->GetTransform(D3DTS_WORLD, &world);
  model->hierarchy.root->UpdateCombined(ToMatrix(world));
  UpdateXSkinMatrices(&model->hierarchy);
  model->hierarchy.root->Draw(model->graphics);
  return true;
}
