// Splitting a triangle list into meshes of at most 10,000 triangles.
#include "models/scene/triangle_meshes.h"

#include <new>

// Frees the node's old meshes and builds new ones, raising meshCount as soon as each mesh is
// stored. If an allocation fails, the count therefore covers exactly the meshes that exist.
// cTriangleWriter later walks the same counts to fill the vertices.
bool MakeTriangleMeshes(SCENE::sNode* node, size_t triangles) {
  if (!node) return false;
  for (int i = 0; i < node->meshCount; ++i) SCENE::DeleteMesh(node->meshes[i]);
  delete[] node->meshes;
  node->meshes = nullptr;
  node->meshCount = 0;
  // Rounds up: 25,000 triangles give 3 meshes, holding 10,000, 10,000 and 5,000.
  const size_t meshes = triangles ? (triangles + kMaxMeshTriangles - 1) / kMaxMeshTriangles : 1;
  if (meshes > size_t(INT32_MAX)) return false;
  node->meshes = new (std::nothrow) SCENE::sMesh*[meshes]();
  if (!node->meshes) return false;
  size_t left = triangles;
  for (size_t k = 0; k < meshes; ++k) {
    SCENE::sMesh* mesh = new (std::nothrow) SCENE::sMesh;
    if (!mesh) return false;
    SCENE::InitMesh(mesh);
    node->meshes[k] = mesh;
    node->meshCount = int(k + 1);
    const size_t count = left < kMaxMeshTriangles ? left : kMaxMeshTriangles;
    left -= count;
    if (!count) continue;
    mesh->vertices = new (std::nothrow) SCENE::sVertex[3 * count];
    if (!mesh->vertices) return false;
    // Set only once the vertex array exists, so the counts do not promise vertices that could not
    // be allocated.
    mesh->triangleCount = int(count);
    mesh->vertexCount = int(3 * count);
  }
  return true;
}
