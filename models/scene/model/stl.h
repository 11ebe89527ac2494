// The stereolithography loader: text and binary STL files into one root node with one material and meshes
// of at most 10,000 triangles.
#pragma once

#include "models/scene/model.h"

namespace MODEL {

class cModelSTL : public cModel {
 public:
  ~cModelSTL() override;
  bool Load() override;
  // The first 5 bytes of the open file are "solid".
  bool IsAsciiFile();
  bool ReadFacets(bool text);

 private:
  bool ReadTextFacets();
  bool ReadBinaryFacets(unsigned int count);
  // The facet count of a binary file of exactly that many facets, or -1.
  long long BinaryFacetCount();
  bool LoadBinary();
};

}  // namespace MODEL
