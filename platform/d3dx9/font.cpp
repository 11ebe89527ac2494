// ID3DXFont: glyphs cached in managed atlas textures and drawn through a sprite; its DC measures with
// GetTextExtentPoint32A exactly what DrawTextA lays out.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/d3d9/com_object.h"
#include "platform/d3dx9.h"
#include "platform/d3dx9/font_face.h"
#include "platform/d3dx9/test_hooks.h"
#include "platform/win32/gdi.h"

namespace {

// Creates ID3DXFont objects that lay text out through a FontFace, pack the rendered glyphs into
// texture pages and draw them as sprite quads. A draw runs the layout, then Upload, which places
// new glyphs and refreshes changed pages, then one sprite Draw per visible glyph. Each font
// registers its own HDC in a shared map under a mutex, so GetTextExtentPoint32A reaches the same
// FontFace and measures with the same advances. A glyph's page and position live in the face's
// cached Glyph, so later draws reuse them.
std::atomic<bool> g_refuseFonts{false};  // the test seam

using zd3dx::FontFace;
using zd3dx::Glyph;

// Live font DCs: a DC handle is only honoured while its font exists.
std::mutex g_dc_lock;
// The map is allocated once and never freed, so it still exists if a font is released during
// static destruction. Callers hold g_dc_lock while they use it.
std::unordered_map<HDC, FontFace*>& DeviceContexts() {
  static auto* contexts = new std::unordered_map<HDC, FontFace*>();
  return *contexts;
}

constexpr int kPageSize = 512;

// Glyphs are written to pixels first and reach the texture only when Upload finds the page dirty.
// They fill shelves from left to right: shelf_x and shelf_y give the next free corner,
// shelf_height the tallest entry so far. Starting at 1 leaves an empty border at the top and left.
struct AtlasPage {
  IDirect3DTexture9* texture = nullptr;
  int size = kPageSize;
  std::vector<uint32_t> pixels;
  int shelf_x = 1, shelf_y = 1, shelf_height = 0;
  bool dirty = false;
};

class Font final : public zd3d::ComObject<ID3DXFont> {
 public:
  // Registers a raw pointer to the face, which stays valid because the destructor removes the
  // entry before face_ is destroyed.
  Font(IDirect3DDevice9* device, const D3DXFONT_DESCA& desc, std::unique_ptr<FontFace> face)
      : device_(device), desc_(desc), face_(std::move(face)) {
    device_->AddRef();
    std::lock_guard<std::mutex> hold(g_dc_lock);
    DeviceContexts()[dc()] = face_.get();
  }

  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and has to release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  HRESULT GetDescA(D3DXFONT_DESCA* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
  }
  HDC GetDC() override { return dc(); }

  INT DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR colour) override {
    if (!text || !rect) return 0;
    // A negative count means the text ends at its null terminator.
    const size_t bytes = count < 0 ? std::strlen(text) : size_t(count);
    if (bytes == 0) {
      if (format & DT_CALCRECT) {
        rect->right = rect->left;
        rect->bottom = rect->top;
      }
      return 0;
    }
    const zd3dx::TextLayout layout = face_->Layout(text, bytes, *rect, format);
    // Measuring only: left and top stay put and nothing is uploaded or drawn. Two 20-pixel lines,
    // the wider 90 pixels, at left 10 and top 5 give right 100 and bottom 45.
    if (format & DT_CALCRECT) {
      rect->right = rect->left + layout.width;
      rect->bottom = rect->top + layout.height;
      return layout.height;
    }
    // Has to come before the loop, which reads the page and atlas position that Upload assigns.
    if (!Upload(layout)) return 0;
    ID3DXSprite* batch = sprite;
    if (!batch) {
      // Only the font's own sprite is begun and ended here; a sprite passed in must already be
      // between its Begin and End.
      if (!own_sprite_ && FAILED(D3DXCreateSprite(device_, &own_sprite_))) return 0;
      if (FAILED(own_sprite_->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE))) return 0;
      batch = own_sprite_;
    }
    const bool clip = !(format & DT_NOCLIP);
    for (const zd3dx::PlacedGlyph& placed : layout.glyphs) {
      const Glyph& g = *placed.glyph;
      // Glyphs without a bitmap, such as spaces, keep page -1; the layout has already counted
      // their advance.
      if (g.page < 0) continue;
      LONG x0 = placed.x + g.left, y0 = placed.y + g.top, x1 = x0 + g.width, y1 = y0 + g.height;
      RECT source = {g.atlas_x, g.atlas_y, g.atlas_x + g.width, g.atlas_y + g.height};
      if (clip) {  // whole texels only: glyphs sit on whole pixels before any sprite transform
        const LONG cx0 = std::max(x0, rect->left), cy0 = std::max(y0, rect->top);
        const LONG cx1 = std::min(x1, rect->right), cy1 = std::min(y1, rect->bottom);
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        // The source shrinks by what was cut from each side, so texels are not stretched. A
        // 10-pixel glyph at x 95 against a right edge of 100 loses 5 from source.right.
        source = {source.left + (cx0 - x0), source.top + (cy0 - y0), source.right - (x1 - cx1), source.bottom - (y1 - cy1)};
        x0 = cx0;
        y0 = cy0;
      }
      const D3DXVECTOR3 position(float(x0), float(y0), 0.0f);
      batch->Draw(pages_[size_t(g.page)].texture, &source, nullptr, &position, colour);
    }
    if (!sprite) own_sprite_->End();
    // With DT_VCENTER the result runs from the rectangle's top to the bottom of the text: 20
    // pixels of text in a height of 100 starts at 40 and returns 60.
    if (format & DT_VCENTER) return std::max(1, layout.top - rect->top + layout.height);
    return layout.height;
  }

  // Atlas textures are in the managed pool, which Direct3D restores itself, so only the sprite has
  // to hear of a lost or reset device.
  HRESULT OnLostDevice() override { return own_sprite_ ? own_sprite_->OnLostDevice() : D3D_OK; }
  HRESULT OnResetDevice() override { return own_sprite_ ? own_sprite_->OnResetDevice() : D3D_OK; }

 private:
  ~Font() override {
    {
      std::lock_guard<std::mutex> hold(g_dc_lock);
      DeviceContexts().erase(dc());
    }
    if (own_sprite_) own_sprite_->Release();
    for (AtlasPage& page : pages_)
      if (page.texture) page.texture->Release();
    device_->Release();
  }

  // The handle is just the address of a member, which makes it unique among live fonts; the
  // token's value is not read.
  HDC dc() { return reinterpret_cast<HDC>(&dc_token_); }

  // Places a glyph in a page with a free shelf (a new page when none has room); false when no texture can be made.
  bool Place(Glyph& g) {
    const int w = g.width + 1, h = g.height + 1;  // one texel of space keeps filtering from bleeding
    for (size_t i = 0; i < pages_.size(); ++i) {
      AtlasPage& p = pages_[i];
      // A glyph too wide for the rest of the shelf closes it and opens the next one below.
      if (p.shelf_x + w > p.size) {
        p.shelf_y += p.shelf_height;
        p.shelf_x = 1;
        p.shelf_height = 0;
      }
      if (p.shelf_x + w <= p.size && p.shelf_y + h <= p.size) {
        Copy(g, int(i), p);
        return true;
      }
    }
    // The size doubles until the glyph, its gap and the border fit: a padded side of 600 needs
    // 601, so 512 becomes 1024.
    AtlasPage page;
    while (page.size < std::max(w, h) + 1) page.size *= 2;
    if (FAILED(device_->CreateTexture(UINT(page.size), UINT(page.size), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                      &page.texture, nullptr)) ||
        !page.texture)
      return false;
    // Empty texels are transparent white rather than black, so filtering at a glyph's edge changes
    // alpha but not colour.
    page.pixels.assign(size_t(page.size) * page.size, 0x00FFFFFFu);
    // Growing the vector can move the pages, which is why glyphs store an index and not a pointer.
    pages_.push_back(std::move(page));
    Copy(g, int(pages_.size() - 1), pages_.back());
    return true;
  }

  // The caller has checked that the glyph fits. Coverage becomes alpha over white, so the sprite's
  // colour tints the text.
  void Copy(Glyph& g, int index, AtlasPage& p) {
    g.page = index;
    g.atlas_x = p.shelf_x;
    g.atlas_y = p.shelf_y;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        p.pixels[size_t(g.atlas_y + y) * p.size + g.atlas_x + x] =
            (uint32_t(g.coverage[size_t(y) * g.width + x]) << 24) | 0x00FFFFFFu;
    p.shelf_x += g.width + 1;
    p.shelf_height = std::max(p.shelf_height, g.height + 1);
    p.dirty = true;
  }

  // Every glyph of the layout in an atlas, and the changed pages sent to their textures.
  bool Upload(const zd3dx::TextLayout& layout) {
    for (const zd3dx::PlacedGlyph& placed : layout.glyphs) {
      Glyph& g = *placed.glyph;
      if (g.page < 0 && g.width > 0 && g.height > 0 && !Place(g)) return false;
    }
    for (AtlasPage& p : pages_) {
      if (!p.dirty) continue;
      D3DLOCKED_RECT locked{};
      // A failed lock leaves dirty set, so the next draw tries this page again.
      if (FAILED(p.texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) return false;
      // Rows are copied one at a time because the texture's Pitch may be larger than size * 4.
      for (int y = 0; y < p.size; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, &p.pixels[size_t(y) * p.size],
                    size_t(p.size) * 4);
      p.texture->UnlockRect(0);
      p.dirty = false;
    }
    return true;
  }

  IDirect3DDevice9* device_;
  D3DXFONT_DESCA desc_;
  std::unique_ptr<FontFace> face_;
  std::vector<AtlasPage> pages_;
  ID3DXSprite* own_sprite_ = nullptr;
  int dc_token_ = 0;
};

}  // namespace

void D3DXTestRefuseFonts(bool on) { g_refuseFonts = on; }

HRESULT WINAPI D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font) {
  if (!device || !desc || !font) return D3DERR_INVALIDCALL;
  if (g_refuseFonts) return D3DERR_NOTAVAILABLE;
  D3DXFONT_DESCA copy = *desc;
  copy.FaceName[31] = 0;
  std::unique_ptr<FontFace> face = FontFace::Create(copy);
  if (!face) return D3DERR_NOTAVAILABLE;
  *font = new Font(device, copy, std::move(face));
  return D3D_OK;
}

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mip_levels,
                               BOOL italic, DWORD charset, DWORD output_precision, DWORD quality,
                               DWORD pitch_and_family, LPCSTR face, ID3DXFont** font) {
  if (!face) return D3DERR_INVALIDCALL;
  D3DXFONT_DESCA desc{};
  desc.Height = height;
  desc.Width = width;
  desc.Weight = weight;
  desc.MipLevels = mip_levels;
  desc.Italic = italic;
  desc.CharSet = BYTE(charset);
  desc.OutputPrecision = BYTE(output_precision);
  desc.Quality = BYTE(quality);
  desc.PitchAndFamily = BYTE(pitch_and_family);
  std::strncpy(desc.FaceName, face, 31);
  return D3DXCreateFontIndirectA(device, &desc, font);
}

// The lock is held throughout, so the font cannot unregister and free its face during the
// measurement. The text counts as a single line, and a count of 0 still reports the cell height.
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  if (!hdc || !size || count < 0 || (!text && count > 0)) return FALSE;
  std::lock_guard<std::mutex> hold(g_dc_lock);
  auto found = DeviceContexts().find(hdc);
  if (found == DeviceContexts().end()) return FALSE;
  size->cx = count ? found->second->MeasureLine(text, size_t(count)) : 0;
  size->cy = found->second->cell_height();
  return TRUE;
}
