// ID3DXSprite: batches of textured screen quads drawn through the device's public interface.
#include <cstring>
#include <vector>

#include "platform/d3d9/com_object.h"
#include "platform/d3dx9.h"

namespace {

// Queues textured quads as already transformed screen vertices and draws them later in runs that
// share a texture. Begin saves the device's states and sets the batch's own, Draw only adds to the
// queue, Flush draws and empties it, and End flushes before it restores. Draw and Flush fail
// outside a Begin and End pair. A queued quad holds a texture reference until Flush or the
// destructor gives it back.
struct SpriteVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
// Four floats, a colour and two floats make 16 + 4 + 8 = 28 bytes. The field order must follow the
// FVF, since the device reads these vertices as raw memory.
static_assert(sizeof(SpriteVertex) == 28, "XYZRHW | DIFFUSE | TEX1");
constexpr DWORD kSpriteFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The states a batch sets; Begin saves them and End puts them back.
constexpr D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_LIGHTING,       D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_BLENDOP,
    D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,       D3DRS_ALPHAREF,  D3DRS_ZENABLE,   D3DRS_CULLMODE,
    D3DRS_FILLMODE,       D3DRS_FOGENABLE,
};
// A state added to ApplyStates must also be added to one of these lists, or it would stay changed
// after End. The colour operation of stage 1, the FVF and the texture are saved separately.
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
};
constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER,
};

// The arrays run parallel to the state lists above: entry i holds the value of state i.
struct SavedState {
  DWORD render[std::size(kRenderStates)];
  DWORD stage0[std::size(kStageStates)];
  DWORD stage1_colour_op;
  DWORD sampler[std::size(kSamplerStates)];
  DWORD fvf;
  IDirect3DBaseTexture9* texture;  // held
};

struct Quad {
  IDirect3DTexture9* texture;  // held until drawn
  SpriteVertex corners[4];     // top-left, top-right, bottom-left, bottom-right
};

class Sprite final : public zd3d::ComObject<ID3DXSprite> {
 public:
  explicit Sprite(IDirect3DDevice9* device) : device_(device) {
    device_->AddRef();
    D3DXMatrixIdentity(&transform_);
  }

  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  HRESULT GetTransform(D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    *transform = transform_;
    return D3D_OK;
  }
  // Quads already queued keep their corners; a new transform affects only later calls of Draw.
  HRESULT SetTransform(const D3DXMATRIX* transform) override {
    if (!transform) return D3DERR_INVALIDCALL;
    transform_ = *transform;
    return D3D_OK;
  }

  HRESULT Begin(DWORD flags) override {
    // A nested Begin is refused, because a second Save would overwrite the caller's states with
    // those of the batch.
    if (begun_) return D3DERR_INVALIDCALL;
    flags_ = flags;
    // Saving has to come before ApplyStates. The flags are kept so that End and the destructor
    // know whether there is anything to restore.
    if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) Save();
    ApplyStates();
    begun_ = true;
    return D3D_OK;
  }

  HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* centre,
               const D3DXVECTOR3* position, D3DCOLOR colour) override {
    if (!begun_ || !texture) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
    const RECT whole = {0, 0, LONG(desc.Width), LONG(desc.Height)};
    const RECT& r = source ? *source : whole;
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    // The centre is subtracted before the transform, so it is the point of the sprite that lands
    // on the position, and a rotation in the transform turns about the origin. Position 100 with
    // centre 8 and width 16 spans 92 to 108.
    const float ox = (position ? position->x : 0.0f) - (centre ? centre->x : 0.0f);
    const float oy = (position ? position->y : 0.0f) - (centre ? centre->y : 0.0f);
    const float oz = (position ? position->z : 0.0f) - (centre ? centre->z : 0.0f);
    // Coordinates are fractions of the size of level 0: a source from 0 to 40 in a texture 128
    // wide gives u from 0 to 0.3125.
    const float u0 = float(r.left) / desc.Width, u1 = float(r.right) / desc.Width;
    const float v0 = float(r.top) / desc.Height, v1 = float(r.bottom) / desc.Height;
    Quad quad;
    quad.texture = texture;
    const float xs[4] = {ox, ox + w, ox, ox + w}, ys[4] = {oy, oy, oy + h, oy + h};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
      // The transform applies as drawn; -0.5 puts texel centres on the pixel centres of pre-transformed vertices.
      D3DXVECTOR3 p(xs[i], ys[i], oz), t;
      D3DXVec3TransformCoord(&t, &p, &transform_);
      // Depth is written as 0 and rhw as 1 whatever the transform yields; z matters only as input
      // to the transform.
      quad.corners[i] = {t.x - 0.5f, t.y - 0.5f, 0.0f, 1.0f, colour, us[i], vs[i]};
    }
    // The reference is taken after the last check that can reject the call, so a failed Draw
    // leaves the count unchanged.
    texture->AddRef();
    quads_.push_back(quad);
    return D3D_OK;
  }

  HRESULT Flush() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    if (quads_.empty()) return D3D_OK;
    // The engine changes stage and sampler states between flushes inside a batch; ours go back on first.
    ApplyStates();
    HRESULT result = D3D_OK;
    std::vector<SpriteVertex> vertices;
    size_t first = 0;
    while (first < quads_.size()) {  // consecutive quads of one texture in one draw, order kept
      // Textures A, A, B, A give three draws of 12, 6 and 6 vertices. The last A is not merged
      // with the first two, because B may lie beneath it.
      size_t last = first;
      while (last + 1 < quads_.size() && quads_[last + 1].texture == quads_[first].texture) ++last;
      vertices.clear();
      for (size_t i = first; i <= last; ++i) {
        const SpriteVertex* c = quads_[i].corners;
        // Two triangles that share the diagonal from top-right to bottom-left.
        for (int k : {0, 1, 2, 2, 1, 3}) vertices.push_back(c[k]);
      }
      device_->SetTexture(0, quads_[first].texture);
      const HRESULT hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT((last - first + 1) * 2), vertices.data(),
                                                  sizeof(SpriteVertex));
      // A failed draw does not stop the loop: later runs are still tried and the last failure is
      // returned.
      if (FAILED(hr)) result = hr;
      first = last + 1;
    }
    // References go back after the last draw, whether or not the draws succeeded, so a failed
    // batch is not queued again.
    for (Quad& q : quads_) q.texture->Release();
    quads_.clear();
    return result;
  }

  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    // Flush must run while begun_ is still true and before Restore, or it would refuse to draw or
    // would set the batch states again over the restored ones.
    const HRESULT hr = Flush();
    if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) Restore();
    begun_ = false;
    return hr;
  }

  HRESULT OnLostDevice() override { return D3D_OK; }  // nothing of the default pool is held
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Sprite() override {
    // Quads that were never flushed are released without being drawn. The device reference goes
    // last, because Restore still needs the device.
    for (Quad& q : quads_) q.texture->Release();
    if (begun_ && !(flags_ & D3DXSPRITE_DONOTSAVESTATE)) Restore();
    device_->Release();
  }

  void Save() {
    for (size_t i = 0; i < std::size(kRenderStates); ++i) device_->GetRenderState(kRenderStates[i], &saved_.render[i]);
    for (size_t i = 0; i < std::size(kStageStates); ++i)
      device_->GetTextureStageState(0, kStageStates[i], &saved_.stage0[i]);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &saved_.stage1_colour_op);
    for (size_t i = 0; i < std::size(kSamplerStates); ++i)
      device_->GetSamplerState(0, kSamplerStates[i], &saved_.sampler[i]);
    device_->GetFVF(&saved_.fvf);
    // Cleared first, so a failed GetTexture leaves null. On success the call adds a reference,
    // which Restore gives back.
    saved_.texture = nullptr;
    device_->GetTexture(0, &saved_.texture);
  }

  void Restore() {
    for (size_t i = 0; i < std::size(kRenderStates); ++i) device_->SetRenderState(kRenderStates[i], saved_.render[i]);
    for (size_t i = 0; i < std::size(kStageStates); ++i)
      device_->SetTextureStageState(0, kStageStates[i], saved_.stage0[i]);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, saved_.stage1_colour_op);
    for (size_t i = 0; i < std::size(kSamplerStates); ++i)
      device_->SetSamplerState(0, kSamplerStates[i], saved_.sampler[i]);
    device_->SetFVF(saved_.fvf);
    device_->SetTexture(0, saved_.texture);
    // Released only after SetTexture has bound it again, so the saved reference keeps the texture
    // alive until then. Clearing the pointer prevents a second release.
    if (saved_.texture) saved_.texture->Release();
    saved_.texture = nullptr;
  }

  // Text and sprites blend over what is below even in a flags-0 batch, unlit, untested by depth, filtered.
  void ApplyStates() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    // With the reference at 0 and the test at greater, pixels of zero alpha are dropped.
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetRenderState(D3DRS_ALPHAREF, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Texture times vertex colour, for both colour and alpha: a white colour leaves the texture as
    // it is, and a lower alpha in the colour fades the sprite. Stage 1 is disabled to end the
    // chain there.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Clamping keeps filtering at a sprite's edge from picking up texels of the opposite side of
    // the texture.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device_->SetFVF(kSpriteFvf);
  }

  IDirect3DDevice9* device_;
  D3DXMATRIX transform_;
  DWORD flags_ = 0;
  bool begun_ = false;
  SavedState saved_{};
  std::vector<Quad> quads_;
};

}  // namespace

// The sprite takes its own device reference, so the caller may release its own while the sprite
// lives.
HRESULT WINAPI D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite) {
  if (!device || !sprite) return D3DERR_INVALIDCALL;
  *sprite = new Sprite(device);
  return D3D_OK;
}
