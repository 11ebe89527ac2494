// ID3DXSkinInfo: bone names, offset matrices and weights of a loaded mesh, and skinning on the processor.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/com_object.h"
#include "platform/d3dx9/mesh_data.h"

namespace zd3dx {

namespace {

// Skins vertices on the processor by blending bone matrices. The constructor turns the per-bone
// vertex lists into one array grouped by vertex, and UpdateSkinnedMesh walks that array once per
// vertex. The bone data and the grouping stay fixed after construction, while the bone matrices
// come in with each call.
class SkinInfo final : public zd3d::ComObject<ID3DXSkinInfo> {
 public:
  SkinInfo(std::vector<SkinBone> bones, DWORD num_vertices, DWORD fvf)
      : bones_(std::move(bones)), num_vertices_(num_vertices), fvf_(fvf) {
    // Influences by vertex, so each vertex is written once.
    first_.assign(size_t(num_vertices) + 1, 0);
    // A counting sort in two passes: counts go one slot late, so the running sum turns them into
    // start positions. Three vertices with 2, 0 and 1 influences give first_ = {0, 2, 2, 3}. Both
    // passes skip vertex numbers out of range, or the counts and the fill would disagree.
    for (const SkinBone& b : bones_)
      for (DWORD v : b.vertices)
        if (v < num_vertices) ++first_[v + 1];
    for (DWORD v = 0; v < num_vertices; ++v) first_[v + 1] += first_[v];
    influences_.resize(first_.back());
    // A separate write cursor per vertex, so that first_ keeps the start positions.
    std::vector<uint32_t> fill(first_.begin(), first_.end() - 1);
    for (size_t b = 0; b < bones_.size(); ++b)
      for (size_t i = 0; i < bones_[b].vertices.size(); ++i) {
        const DWORD v = bones_[b].vertices[i];
        if (v < num_vertices) influences_[fill[v]++] = {uint32_t(b), bones_[b].weights[i]};
      }
  }

  DWORD GetNumBones() override { return DWORD(bones_.size()); }
  LPCSTR GetBoneName(DWORD bone) override { return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr; }
  LPD3DXMATRIX GetBoneOffsetMatrix(DWORD bone) override {
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
  }
  DWORD GetFVF() override { return fvf_; }

  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX*, LPCVOID src,
                            PVOID dst) override {
    // A null matrix array is accepted only when there are no bones, because then no vertex has an
    // influence to look up.
    if (!src || !dst || (!bone_transforms && !bones_.empty())) return D3DERR_INVALIDCALL;
    DWORD src_fvf = fvf_, dst_fvf = fvf_, src_count = num_vertices_, dst_count = num_vertices_;
    FindLockedVertices(src, &src_fvf, &src_count);
    FindLockedVertices(dst, &dst_fvf, &dst_count);
    const VertexLayout from = LayoutOf(src_fvf), to = LayoutOf(dst_fvf);
    if (!from.valid || !to.valid) return D3DERR_INVALIDCALL;
    const bool normals = from.normal >= 0 && to.normal >= 0;
    // The smallest of the three counts bounds the loop, so neither buffer nor first_ is indexed
    // past its count.
    const DWORD count = std::min({num_vertices_, src_count, dst_count});
    const uint8_t* in = static_cast<const uint8_t*>(src);
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (DWORD v = 0; v < count; ++v) {
      const uint8_t* s = in + size_t(v) * from.stride;
      uint8_t* d = out + size_t(v) * to.stride;
      // Copies are taken before anything is written, so source and destination may be the same
      // buffer in one layout.
      float p[3], n[3] = {0, 0, 0};
      std::memcpy(p, s, 12);
      if (normals) std::memcpy(n, s + from.normal, 12);
      if (first_[v] == first_[v + 1]) {
        std::memmove(d, p, 12);
        if (normals) std::memmove(d + to.normal, n, 12);
        continue;
      }
      float sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
      for (uint32_t k = first_[v]; k < first_[v + 1]; ++k) {
        const D3DXMATRIX& m = bone_transforms[influences_[k].bone];
        const float w = influences_[k].weight;
        for (int c = 0; c < 3; ++c) {
          // Row vector times matrix, with row 3 as the translation; normals leave that row out.
          // Weights are used as given, so two weights of 0.5 average the two bone results.
          sp[c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
          sn[c] += w * (n[0] * m.m[0][c] + n[1] * m.m[1][c] + n[2] * m.m[2][c]);
        }
      }
      std::memcpy(d, sp, 12);
      if (normals) std::memcpy(d + to.normal, sn, 12);
    }
    return D3D_OK;
  }

 private:
  struct Influence {
    uint32_t bone;
    float weight;
  };
  std::vector<SkinBone> bones_;
  DWORD num_vertices_, fvf_;
  std::vector<uint32_t> first_;
  std::vector<Influence> influences_;
};

}  // namespace

ID3DXSkinInfo* CreateSkinInfo(std::vector<SkinBone> bones, DWORD num_vertices, DWORD fvf) {
  return new SkinInfo(std::move(bones), num_vertices, fvf);
}

}  // namespace zd3dx
