// The OBJ loader with its MTL material library: positions, texture coordinates and normals welded into one
// vertex list, one mesh with an index group per material.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/mesh/zelmora.h"

struct sOBJTextureMap {
  int kind;  // 1 map_Kd, 2 map_d, 3 map_Ka, 4 map_Ks, 5 map_Ns, 6 bump, 7 disp, 8 refl
  std::string fileName;
  uint8_t clamp = 0;
};

struct sOBJMaterial {
  sOBJMaterial();
  char name[64];
  float Kd[4];
  float Ka[4];
  float Ks[4];
  float Ke[4];
  float Ns;
  int illum;
  std::vector<sOBJTextureMap> maps;
};

// The welded vertices: a growing array in storage that the built mesh takes over (new[]) instead of copying.
class cOBJVertexList {
 public:
  cOBJVertexList() = default;
  cOBJVertexList(const cOBJVertexList&) = delete;
  cOBJVertexList& operator=(const cOBJVertexList&) = delete;
  ~cOBJVertexList() { delete[] data_; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  SCENE::sVertex& operator[](size_t i) { return data_[i]; }
  void reserve(size_t capacity);
  void push_back(const SCENE::sVertex& vertex) {
    if (size_ == capacity_) reserve(capacity_ < 16 ? 16 : capacity_ * 2);
    data_[size_++] = vertex;
  }
  // The storage, for delete[]; the list is empty afterwards. Null when memory runs out.
  SCENE::sVertex* Release();
  void Free();

 private:
  SCENE::sVertex* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

// The welded triangles' indices, 16-bit (held to 0xFFFF) or 32-bit as the mesh takes them, in malloc'd storage
// that an index group takes over instead of copying.
class cOBJIndexList {
 public:
  cOBJIndexList() = default;
  cOBJIndexList(const cOBJIndexList&) = delete;
  cOBJIndexList& operator=(const cOBJIndexList&) = delete;
  ~cOBJIndexList() { Free(); }

  // Empties the list and sets its width; capacity is a first size (it grows past it).
  void Start(bool wide, size_t capacity);
  bool wide() const { return wide_; }
  size_t size() const { return size_; }
  const void* data() const { return data_; }
  // An index that finds no memory is dropped, leaving the list shorter than the triangles read.
  void push_back(uint32_t index) {
    if (size_ == capacity_ && !Grow(capacity_ < 48 ? 48 : capacity_ * 2)) return;
    if (wide_) {
      static_cast<uint32_t*>(data_)[size_++] = index;
    } else {
      static_cast<uint16_t*>(data_)[size_++] = uint16_t(index >= 0xFFFF ? 0xFFFF : index);
    }
  }
  // The storage fitted to the size, for free(); the list is empty afterwards.
  void* Release();
  void Free();

 private:
  bool Grow(size_t capacity);
  void* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
  bool wide_ = false;
};

// The triangles from firstTriangle up to the next run's first use one material.
struct sOBJMaterialRun {
  uint32_t firstTriangle, material;
};

class cModelOBJ : public cZelmora {
 public:
  cModelOBJ() = default;
  ~cModelOBJ() override;

  bool Render() override;
  bool RenderMesh(uint32_t index) override;
  void Clear() override;
  bool Load() override;

  void ClearData();
  // The material of that exact name; -1 for none (an empty name is never found).
  int FindMaterial(const char* name) const;
  void LoadMaterialLibrary(const char* libraryName);
  void ParseMapOptions(sOBJMaterial* material, const char* text, int kind);
  static void CopyMaterial(const sOBJMaterial& source, sModelMaterial* target);
  bool BuildMeshes();

  cOBJVertexList vertexList;
  std::vector<sOBJMaterial> materialList;
  cOBJIndexList indexList;
  std::vector<sOBJMaterialRun> materialRuns;

 private:
  // The material named text (cut to 63 characters), appended with the defaults when it is new.
  int FindOrAddMaterial(const char* text);
};
