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

  std::vector<SCENE::sVertex> vertexList;
  std::vector<sOBJMaterial> materialList;
  std::vector<uint32_t> indexList;
  std::vector<uint32_t> triangleMaterials;

 private:
  // The material named text (cut to 63 characters), appended with the defaults when it is new.
  int FindOrAddMaterial(const char* text);
};
