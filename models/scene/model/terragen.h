// The Terragen terrain loader: a height field of two triangles per cell with smoothed normals, scaled by
// the file's point spacing, in one mesh on the root.
#pragma once

#include "models/scene/model.h"

namespace MODEL {

class cTerragen : public cModel {
 public:
  ~cTerragen() override;
  bool Load() override;
};

}  // namespace MODEL
