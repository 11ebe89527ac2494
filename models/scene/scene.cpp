// Scene records: initialisation, copies, tree building and search, and the helpers that free them.
#include "models/scene/scene.h"

#include <cstring>
#include <new>

// IsIdentityMatrix compares raw bytes with this, and the Init functions start their matrices from
// it.
const sMatrix g_identityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

namespace SCENE {

namespace {

// A copy of count records, or null when there are none or no memory.
template <typename T>
T* CopyArray(const T* source, int count) {
  if (!source || count <= 0) return nullptr;
  T* copy = new (std::nothrow) T[size_t(count)];
  // Copies bytes, so for an array of pointers the copy refers to the same records as the source.
  if (copy) std::memcpy(copy, source, sizeof(T) * size_t(count));
  return copy;
}

// Appends item to a pointer array grown by one.
template <typename T>
bool AppendPointer(T**& array, int& count, T* item) {
  // The old array is released only after the new one is filled, so on failure the array and its
  // count are unchanged and the item still belongs to the caller.
  T** grown = new (std::nothrow) T*[size_t(count) + 1];
  if (!grown) return false;
  if (count > 0) std::memcpy(grown, array, sizeof(T*) * size_t(count));
  grown[count] = item;
  delete[] array;
  array = grown;
  ++count;
  return true;
}

// Replaces a channel's keys with a copy; the caller keeps its own array. Null keys change nothing
// and return false, while a count of 0 or less clears the track. The old keys are freed first, so
// keys must not be the channel's own array.
template <typename Key>
bool SetKeys(int count, const Key* keys, int& keyCount, Key*& target) {
  if (!keys) return false;
  delete[] target;
  target = nullptr;
  // Zeroed before the copy, so a failed allocation leaves an empty track, not a count without
  // keys.
  keyCount = 0;
  if (count <= 0) return true;
  target = CopyArray(keys, count);
  if (!target) return false;
  keyCount = count;
  return true;
}

}  // namespace

// Frees the old name before copying, so *name must be null or come from new[], and text must not
// point into the old name. Null text clears the name and succeeds.
bool SetName(char** name, const char* text) {
  if (!name) return false;
  delete[] *name;
  *name = nullptr;
  if (!text) return true;
  const size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return false;
  std::memcpy(copy, text, length + 1);
  *name = copy;
  return true;
}

// Meshes.

void InitMesh(sMesh* mesh) {
  // Overwrites the record without freeing anything, so it is meant for a new mesh or one whose
  // arrays have just been released.
  if (!mesh) return;
  *mesh = sMesh{};
  mesh->materialIndex = 0;
  mesh->auxIndex = -1;
}

void InitBone(sBone* bone) {
  if (!bone) return;
  *bone = sBone{};
  bone->skinMatrix = g_identityMatrix;
  bone->offsetMatrix = g_identityMatrix;
}

// Frees what the bone owns but not the record itself. The reset at the end leaves null pointers,
// so a second call does no harm.
void DestroyBone(sBone* bone) {
  if (!bone) return;
  delete[] bone->name;
  delete[] bone->weights;
  InitBone(bone);
}

// Null entries in the bone array are allowed, which lets this clean up after a CopyMesh that
// stopped halfway. The texture is not released, so the mesh does not own it.
void DestroyMesh(sMesh* mesh) {
  if (!mesh) return;
  delete[] mesh->triangles;
  delete[] mesh->vertices;
  for (int i = 0; i < mesh->boneCount; ++i) {
    if (!mesh->bones[i]) continue;
    DestroyBone(mesh->bones[i]);
    delete mesh->bones[i];
  }
  delete[] mesh->bones;
  InitMesh(mesh);
}

void DestroyMeshEntry(sMesh* mesh) { DestroyMesh(mesh); }

// For meshes made with new; DestroyMesh is the one for a mesh stored inside something else.
void DeleteMesh(sMesh* mesh) {
  if (!mesh) return;
  DestroyMesh(mesh);
  delete mesh;
}

// Gives target its own name and weights. When memory runs out it returns false with target still
// fit for DestroyBone.
bool CopyBone(const sBone* source, sBone* target) {
  if (!source || !target) return false;
  if (source == target) return true;
  delete[] target->name;
  target->name = nullptr;
  delete[] target->weights;
  target->weights = nullptr;
  target->weightCount = 0;
  target->skinMatrix = source->skinMatrix;
  target->offsetMatrix = source->offsetMatrix;
  if (source->name && !SetName(&target->name, source->name)) return false;
  if (source->weights && source->weightCount > 0) {
    target->weights = CopyArray(source->weights, source->weightCount);
    if (!target->weights) return false;
    // Set only once the copy exists, so the count does not promise weights that are missing.
    target->weightCount = source->weightCount;
  }
  return true;
}

bool CopyMesh(sMesh* target, const sMesh* source) {
  if (!target || !source) return false;
  // Without this test DestroyMesh would free the source before it is copied.
  if (target == source) return true;
  DestroyMesh(target);
  target->materialIndex = source->materialIndex;
  target->auxIndex = source->auxIndex;
  target->texture = source->texture;
  // Copied even when there is no triangles array, because a mesh such as the one from cTerragen
  // holds its triangles in the vertices alone.
  target->triangleCount = source->triangleCount;
  if (source->triangles && source->triangleCount > 0) {
    target->triangles = CopyArray(source->triangles, 3 * source->triangleCount);
    if (!target->triangles) return false;
  }
  if (source->vertices && source->vertexCount > 0) {
    target->vertices = CopyArray(source->vertices, source->vertexCount);
    if (!target->vertices) return false;
    target->vertexCount = source->vertexCount;
  }
  if (source->bones && source->boneCount > 0) {
    // The trailing () sets the entries to null, so bones not yet copied are skipped if the mesh is
    // destroyed after a failure.
    target->bones = new (std::nothrow) sBone*[size_t(source->boneCount)]();
    if (!target->bones) return false;
    target->boneCount = source->boneCount;
    for (int i = 0; i < source->boneCount; ++i) {
      if (!source->bones[i]) continue;
      sBone* bone = new (std::nothrow) sBone;
      if (!bone) return false;
      InitBone(bone);
      // Stored before it is filled, so a failed CopyBone leaves the bone where DestroyMesh will
      // free it.
      target->bones[i] = bone;
      if (!CopyBone(source->bones[i], bone)) return false;
    }
  }
  return true;
}

// Nodes.

void InitNode(sNode* node) {
  if (!node) return;
  *node = sNode{};
  node->world = g_identityMatrix;
  node->local = g_identityMatrix;
}

// Resets the node without freeing its old contents, so it must be new or already destroyed. The
// parent is only noted; AddChild is what enters a node into the parent's list.
bool CreateNode(sNode* node, const char* name, sNode* parent) {
  if (!node) return false;
  InitNode(node);
  node->parent = parent;
  return SetName(&node->name, name);
}

// On success the node owns the child and DestroyNode will delete it, so a child must come from new
// and be added to one list only, once. On failure it stays with the caller.
bool AddChild(sNode* node, sNode* child) {
  if (!node || !child) return false;
  if (!AppendPointer(node->children, node->childCount, child)) return false;
  child->parent = node;
  return true;
}

// Ownership passes on success, as with AddChild; Load in cTerragen deletes the mesh itself when
// this fails.
bool AddMesh(sNode* node, sMesh* mesh) {
  if (!node || !mesh) return false;
  return AppendPointer(node->meshes, node->meshCount, mesh);
}

// Searches depth first, a node before its children, so the first of several equal names wins. Case
// matters.
sNode* FindNode(sNode* root, const char* name) {
  if (!root || !name) return nullptr;
  if (root->name && std::strcmp(root->name, name) == 0) return root;
  for (int i = 0; i < root->childCount; ++i) {
    if (sNode* found = FindNode(root->children[i], name)) return found;
  }
  return nullptr;
}

// Frees the whole subtree with its meshes but not the node record, and does not remove the node
// from its parent's list.
void DestroyNode(sNode* node) {
  if (!node) return;
  delete[] node->name;
  for (int i = 0; i < node->childCount; ++i) DeleteNode(node->children[i]);
  delete[] node->children;
  for (int i = 0; i < node->meshCount; ++i) DeleteMesh(node->meshes[i]);
  delete[] node->meshes;
  InitNode(node);
}

void DeleteNode(sNode* node) {
  if (!node) return;
  DestroyNode(node);
  delete node;
}

// Materials.

void InitMaterial(sMaterial* material) {
  if (!material) return;
  *material = sMaterial{};
  // Alpha starts at 1 in the four colours, so a material that sets none is opaque.
  material->diffuse[3] = material->ambient[3] = material->specular[3] = material->emissive[3] = 1.0f;
  material->power = 1.0f;
  material->shading = 2;
  material->twoSided = 0;
}

// Animations.

bool SetPositionKeys(int count, sAnimChannel* channel, const sVectorKey* keys) {
  return channel && SetKeys(count, keys, channel->positionKeyCount, channel->positionKeys);
}

bool SetRotationKeys(int count, sAnimChannel* channel, const sQuatKey* keys) {
  return channel && SetKeys(count, keys, channel->rotationKeyCount, channel->rotationKeys);
}

bool SetScaleKeys(int count, sAnimChannel* channel, const sVectorKey* keys) {
  return channel && SetKeys(count, keys, channel->scaleKeyCount, channel->scaleKeys);
}

// Releases the name and the three key tracks; the channel record itself is left to the caller.
void DestroyAnimChannel(sAnimChannel* channel) {
  if (!channel) return;
  delete[] channel->name;
  delete[] channel->positionKeys;
  delete[] channel->rotationKeys;
  delete[] channel->scaleKeys;
  *channel = sAnimChannel{};
}

// Takes over the channel records but copies the array of pointers, so the caller still frees its
// own array. The old channels are deleted first and must not appear in the new list. If the copy
// fails, the new records remain the caller's.
bool SetChannels(sAnimation* animation, sAnimChannel** channels, int count) {
  if (!animation || !channels) return false;
  for (int i = 0; i < animation->channelCount; ++i) {
    DestroyAnimChannel(animation->channels[i]);
    delete animation->channels[i];
  }
  delete[] animation->channels;
  animation->channels = nullptr;
  animation->channelCount = 0;
  if (count <= 0) return true;
  animation->channels = CopyArray(channels, count);
  if (!animation->channels) return false;
  animation->channelCount = count;
  return true;
}

void InitAnimation(sAnimation* animation) {
  if (!animation) return;
  *animation = sAnimation{};
  // A duration that is not positive makes Animate stay at time 0 until a loader sets a real one.
  animation->duration = -1.0;
}

void DestroyAnimation(sAnimation* animation) {
  if (!animation) return;
  delete[] animation->name;
  for (int i = 0; i < animation->channelCount; ++i) {
    DestroyAnimChannel(animation->channels[i]);
    delete animation->channels[i];
  }
  delete[] animation->channels;
  InitAnimation(animation);
}

// Polygons.

sPolygon::sPolygon(const sPolygon& other) { *this = other; }

sPolygon::~sPolygon() { delete[] indices; }

// Gives each polygon its own index array, since the destructor frees it. The copy constructor
// calls this too, so indices must already be null or owned when the delete runs.
sPolygon& sPolygon::operator=(const sPolygon& other) {
  if (this == &other) return *this;
  delete[] indices;
  indices = CopyArray(other.indices, other.indexCount);
  // Follows the copy: if memory ran out, the polygon is empty instead of having a count with no
  // indices.
  indexCount = indices ? other.indexCount : 0;
  return *this;
}

}  // namespace SCENE
