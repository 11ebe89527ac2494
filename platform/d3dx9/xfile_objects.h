// The parsed object behind an ID3DXFileData of this layer, for the mesh loader.
#pragma once

#include "platform/d3dx9.h"
#include "platform/d3dx9/xfile_data.h"

namespace zd3dx {

// Null for an object not made by this layer.
const XData* DataOf(ID3DXFileData* data);

}  // namespace zd3dx
