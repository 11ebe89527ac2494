// Fuzzes the .x parser through ID3DXFile, and the mesh and skin building of every Mesh object it yields.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzz_input_file.h"
#include "platform/d3dx9/mesh_data.h"
#include "platform/d3dx9/xfile_objects.h"

namespace {

// Walks the tree of objects the parser yields, depth first. Each object has its name and bytes
// fetched; a Mesh object is also built into vertex data and skinned with one scaling matrix per
// bone. The entry point parses the file, starts a walk at each top-level object and shares one set
// of visited objects between the walks.
void Visit(ID3DXFileData* data, std::unordered_set<const zd3dx::XData*>* seen) {
  const zd3dx::XData* object = zd3dx::DataOf(data);
  // An object reached a second time is skipped with everything below it, which also ends the
  // recursion if the objects form a cycle.
  if (!object || !seen->insert(object).second) return;
  SIZE_T size = 0;
  const void* bytes = nullptr;
  // Called without a buffer it only reports the size, which the second call then fills.
  data->GetName(nullptr, &size);
  std::vector<char> name(size);
  data->GetName(name.data(), &size);
  data->Lock(&size, &bytes);
  data->Unlock();
  if (object->type->id == TID_D3DRMMesh) {
    zd3dx::MeshData mesh;
    if (SUCCEEDED(zd3dx::BuildMeshData(*object, true, &mesh))) {
      ID3DXSkinInfo* skin = zd3dx::CreateSkinInfo(mesh.bones, mesh.num_vertices, mesh.fvf);
      std::vector<D3DXMATRIX> bones(mesh.bones.size());
      for (D3DXMATRIX& m : bones) D3DXMatrixScaling(&m, 2, 2, 2);
      // As large as the source vertices, since skinning writes whole vertices to it.
      std::vector<uint8_t> out(mesh.vertices.size());
      skin->UpdateSkinnedMesh(bones.data(), nullptr, mesh.vertices.data(), out.data());
      skin->Release();
    }
  }
  SIZE_T children = 0;
  data->GetChildren(&children);
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    if (SUCCEEDED(data->GetChild(i, &child))) {
      Visit(child, seen);
      child->Release();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = WriteFuzzInput(data, size);
  ID3DXFile* file = nullptr;
  if (!path || FAILED(D3DXFileCreate(&file))) return 0;
  // Inputs that begin with a template image register it first, as the model loader does.
  file->RegisterTemplates(data, size);
  ID3DXFileEnumObject* objects = nullptr;
  if (SUCCEEDED(file->CreateEnumObject(path, D3DXF_FILELOAD_FROMFILE, &objects))) {
    // Holds bare addresses, so it must not be kept for the next input, whose objects may reuse
    // them.
    std::unordered_set<const zd3dx::XData*> seen;
    SIZE_T count = 0;
    objects->GetChildren(&count);
    for (SIZE_T i = 0; i < count; ++i) {
      ID3DXFileData* child = nullptr;
      if (SUCCEEDED(objects->GetChild(i, &child))) {
        Visit(child, &seen);
        child->Release();
      }
    }
    objects->Release();
  }
  file->Release();
  return 0;
}
