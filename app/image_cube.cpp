// The image cube: a library list's pages as grids of thumbnails on the four sides of a box, turned by dragging,
// snapped square by a click, opened by a double click, moved nearer or farther by the wheel.
#include "app/image_cube.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/transition_frames.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/window_proc.h"
#include "browser/album_scan.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/page_turning.h"
#include "browser/pages.h"
#include "engine/graphics.h"
#include "engine/math3d.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/window.h"

// Shows a list's pages on a box of which at most two neighbouring pages are held at a time, in the
// current and next records of g_cubeState. EnterImageCube builds the geometry, loads the first
// page and installs DrawImageCube as the mode function, which then loads further thumbnails a cell
// at a time; LeaveImageCube carries the selection back to the browser. Mouse handlers turn the
// camera and g_cubeState.angle by the same degrees, then shift the records with PageCubeFaces. At
// angles of zero and above the square face belongs to current, below zero to next, and the paging
// code depends on that.
sCubeState g_cubeState = {};
// The cell border drawn once into a texture and reused for each cell; while it is null, cells are
// drawn without a border.
cTexture* g_cubeFrameTarget = nullptr;
// Indexed by face, column and corner. Only the top row is stored; RowTranslation supplies the
// lower ones, for drawing and picking alike.
sCubeVertex g_cubeFaceQuads[4][kCubeMaxColumns][4] = {};
// The whole side of the box for each face, used only as a quick first test when picking and not
// drawn.
sCubeVertex g_cubePanels[4][4] = {};

namespace {

// The names are the keys by which the texture manager finds the targets again, so creation,
// deletion and the alive check must use the same one.
constexpr char kFrameTarget[] = "ShadowMap";
constexpr char kSplashTarget[] = "SplashScreen";
constexpr DWORD kCubeFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Three position floats, a 4-byte colour and two texture floats make 12 + 4 + 8 = 24 bytes.
// DrawPrimitiveUP strides by this size, so a field added to the vertex needs a matching format.
static_assert(sizeof(sCubeVertex) == 24, "D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1");
constexpr int kGap = 20;
constexpr long kFadeMs = 800;
constexpr float kDegToRad = float(M_PI) / 180.0f;
// The order is that of a two-triangle strip: the first triangle is TL, TR, BL and the second is
// formed from TR, BL, BR. Reordering the corners would break DrawQuad.
enum : int { kTL = 0, kTR = 1, kBL = 2, kBR = 3 };

// Clamped because the column indexes g_cubeFaceQuads, which has kCubeMaxColumns entries a face.
int Columns() { return g_libCols < 1 ? 1 : g_libCols > kCubeMaxColumns ? kCubeMaxColumns : g_libCols; }
int Rows() { return g_libRows < 1 ? 1 : g_libRows > kCubeMaxColumns ? kCubeMaxColumns : g_libRows; }
// A set page size counts only if it fits the grid: with 4 columns and 3 rows, 10 gives 10, while 0
// or 15 gives 12. The result is at least 1, so callers may divide by it.
int ItemsPerPage() {
  const int cells = Columns() * Rows();
  return g_itemsPerPage > 0 && g_itemsPerPage <= cells ? g_itemsPerPage : cells;
}

// The recent page shows the history newest first: display index d is entry count - 1 - d.
const sListEntry* ListEntry(int index) {
  // Handles only pages 2 and 3; albums are read from g_albums by the callers. An index outside the
  // list gives null.
  if (g_browserPage == 2 && g_favourites && index >= 0 && index < int(g_favourites->size())) {
    return &(*g_favourites)[size_t(index)];
  }
  if (g_browserPage == 3 && g_imageHistory && index >= 0 && index < int(g_imageHistory->size())) {
    // With 5 entries, display index 0 reads element 4 and index 4 reads element 0.
    return &(*g_imageHistory)[g_imageHistory->size() - 1 - size_t(index)];
  }
  return nullptr;
}

// Along a face from its left edge to its right one, seen from outside.
sVector3 FaceRight(int face) {
  switch (face) {
    case 0: return {1, 0, 0};
    case 1: return {0, 0, 1};
    case 2: return {-1, 0, 0};
    default: return {0, 0, -1};
  }
}

// Toward the inside of the box.
sVector3 FaceInward(int face) {
  switch (face) {
    case 0: return {0, 0, 1};
    case 1: return {-1, 0, 0};
    case 2: return {0, 0, -1};
    default: return {1, 0, 0};
  }
}

// A point of a face: across along its right direction, at height y, on its plane at half width b.
sVector3 FacePoint(int face, float across, float y, float b) {
  switch (face) {
    case 0: return {across, y, -b};
    case 1: return {b, y, across};
    case 2: return {across, y, b};
    default: return {-b, y, across};
  }
}

void SetVertex(sCubeVertex* v, const sVector3& p, float u, float tv) {
  v->x = p.x;
  v->y = p.y;
  v->z = p.z;
  // Opaque white leaves the texture unchanged under the modulate stages set in DrawCubeFaces;
  // DrawCubeFace overwrites it to tint the border.
  v->colour = 0xFFFFFFFF;
  v->u = u;
  v->v = tv;
}

void Move(sCubeVertex* v, const sVector3& d, float amount) {
  v->x += d.x * amount;
  v->y += d.y * amount;
  v->z += d.z * amount;
}

// Shrinks a quad within its face plane by the four margins.
void Shrink(sCubeVertex* quad, int face, float left, float top, float right, float bottom) {
  const sVector3 across = FaceRight(face), up{0, 1, 0};
  // Positive margins go inward: left corners move along the face's right direction, right corners
  // against it, and the top goes down because y points up.
  Move(&quad[kTL], across, left);
  Move(&quad[kBL], across, left);
  Move(&quad[kTR], across, -right);
  Move(&quad[kBR], across, -right);
  Move(&quad[kTL], up, -top);
  Move(&quad[kTR], up, -top);
  Move(&quad[kBL], up, bottom);
  Move(&quad[kBR], up, bottom);
}

// Forgets the handles without releasing them, for a record whose references have already been
// given back or moved to the other record.
void ClearSlots(sCubeFace* record) {
  for (int& t : record->textures) t = 0;
}

// Each slot is zeroed after its release, so releasing the same record twice gives nothing back
// twice.
void ReleaseRecord(sCubeFace* record) {
  for (int& t : record->textures) {
    if (t && g_textureManager) g_textureManager->Release(t);
    t = 0;
  }
}

// The previous textures are not released here; the caller must have released them or handed them
// on. With busy set, DrawImageCube goes on to fill the cells one per frame.
void NewRecord(sCubeFace* record, int face, int page, bool busy) {
  record->face = face;
  record->page = page;
  record->loaded = 0;
  record->busy = busy;
  ClearSlots(record);
}

void DeleteTarget(const char* name) {
  if (!g_textureManager) return;
  const int handle = g_textureManager->FindByName(name);
  if (handle) g_textureManager->DeleteTexture(handle);
}

void DeleteSplash() {
  DeleteTarget(kSplashTarget);
  g_splashTarget = nullptr;
}

// The current screen, drawn by the mode function without presenting, into "SplashScreen"; none when the target
// cannot be made or set.
void CaptureSplash() {
  g_splashTarget = nullptr;
  if (!g_graphics || !g_graphics->device || !g_textureManager) return;
  const UINT w = UINT(g_clientWidth > 0 ? g_clientWidth : 1), h = UINT(g_clientHeight > 0 ? g_clientHeight : 1);
  cTexture* target = g_textureManager->GetTexture(g_textureManager->CreateRenderTarget(kSplashTarget, w, h));
  if (!target || !g_graphics->SetRenderTarget(target)) {
    g_graphics->SetRenderTarget(nullptr);
    DeleteTarget(kSplashTarget);
    return;
  }
  if (g_modeFunction) g_modeFunction(false);
  // A mode function called with false may leave its scene open, as DrawImageCube does by skipping
  // EndFrame, so the scene is ended before the target is switched away.
  g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
  g_splashTarget = target;
}

// The viewport the cube takes its input in: the whole client area while it runs, inset otherwise.
void SetCubeViewport() {
  if (!g_cubeCamera) return;
  RECT r = g_clientRect;
  if (!g_cubeActive) r = RECT{r.left + 50, r.top + 35, r.right - 50, r.bottom - 32};
  g_cubeCamera->trackball.windowRect = r;
}

bool InViewport(int x, int y) {
  int left = 0, top = 0, right = 0, bottom = 0;
  GetCubeViewport(&left, &top, &right, &bottom);
  // Right and bottom are exclusive, as is usual for a Windows rectangle.
  return x >= left && x < right && y >= top && y < bottom;
}

sMatrix RowTranslation(int row) {
  sMatrix m = IdentityMatrix();
  // Rows go down, hence the minus: with a cell height of 100, row 2 is moved by -(2 * 120) = -240.
  // Picking uses the same matrix, so hits stay aligned with the picture.
  m.m[3][1] = -float(row * (g_cellHeight + kGap));
  return m;
}

void DrawQuad(const sCubeVertex* quad) {
  g_graphics->device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(sCubeVertex));
}

// Tests the two halves of the quad, split along the TR to BL diagonal, and needs no hit distance.
bool HitQuad(const sRay& ray, const sCubeVertex* quad) {
  const sVector3 tl{quad[kTL].x, quad[kTL].y, quad[kTL].z}, tr{quad[kTR].x, quad[kTR].y, quad[kTR].z};
  const sVector3 bl{quad[kBL].x, quad[kBL].y, quad[kBL].z}, br{quad[kBR].x, quad[kBR].y, quad[kBR].z};
  return IntersectTriangle(ray, tl, tr, bl, nullptr, nullptr, nullptr) ||
         IntersectTriangle(ray, tr, br, bl, nullptr, nullptr, nullptr);
}

// Turns only the camera. Callers update g_cubeState.angle themselves, and the two must stay in
// step because LayoutImageCube restores the view from the angle.
void TurnCamera(int degrees) {
  if (g_cubeCamera && degrees) g_cubeCamera->RotateY(float(degrees) * kDegToRad);
}

// Integer division rounds toward zero: 100 gives 1, -100 gives -1, but 45 and -45 both give 0.
// Callers therefore handle a crossing of zero separately.
int Truncated90(int angle) { return angle / 90; }

// Keeps the sign and yields a value strictly between -360 and 360: 370 becomes 10, -370 becomes
// -10, and a full turn either way becomes 0.
int Normalised(int angle) {
  while (angle >= 360) angle -= 360;
  while (angle <= -360) angle += 360;
  return angle;
}

// The click's turn: the clicked thumbnail's face seen square, drawn frame by frame inside the handler.
void SnapToSelection() {
  const int ipp = ItemsPerPage();
  const int a = g_cubeState.angle;
  const int p = g_selectedIndex / ipp;
  // The remainder has the sign of the angle: 100 leaves 10, -100 leaves -10. Zero means a face is
  // already square and no turn is needed.
  const int r = a - Truncated90(a) * 90;
  if (r == 0) return;
  // About 5.56 ms for each degree of the remainder, whichever way the box turns: a remainder of 30
  // gives 166 ms even if the turn is 60 degrees.
  const long duration = long(double(r < 0 ? -r : r) * 5.5555553);
  const bool down = p == g_cubeState.current.page;
  // Down means the clicked page is in the current record, so the turn goes to the lower right
  // angle. At 30 that is -30 to reach 0, and a click on the next page turns +60 to reach 90. At
  // -30 the current page turns -60 to reach -90, and the next page +30 to reach 0.
  const int turn = down ? (a > 0 ? -r : -(r + 90)) : (a > 0 ? 90 - r : -r);
  int target = a + turn;
  g_cubeState.angle = target;

  // The steps below are whole degrees scaled by elapsed time and need not add up to the turn. The
  // saved view is restored afterwards and the exact turn applied once, so no rounding error
  // remains.
  if (g_cubeCamera) g_cubeCamera->PushState();
  const long start = PlatformClock();
  int remaining = turn;
  for (;;) {
    const long elapsed = PlatformClock() - start;
    if (elapsed >= duration) break;
    // Signed, and never past what is left of the turn.
    int step = int(double(remaining) * double(elapsed) / double(duration > 0 ? duration : 1));
    if ((turn > 0 && step > remaining) || (turn < 0 && step < remaining)) step = remaining;
    TurnCamera(step);
    remaining -= step;
    DrawImageCube(true);
    Sleep(10);
  }
  if (g_cubeCamera) g_cubeCamera->PopState();
  TurnCamera(turn);
  DrawImageCube(true);

  // The camera is square now; what follows puts the clicked page in the record its angle calls
  // for. Turning up to 90 makes next the current page, while turning down to -90 makes current the
  // next one.
  if (down && a < 0) {
    // A full turn back is the same view as angle 0, where the square face belongs in current. The
    // clicked page is already there, so only the face numbers and the angle are reset.
    if (target == -360) {
      g_cubeState.current.face = 0;
      g_cubeState.next.face = 1;
      target = 0;
    } else {
      PageCubeFaces(false);
    }
  } else if (!down && a > 0) {
    PageCubeFaces(true);
  } else if (!down && a < 0 && target == 0) {
    PageCubeFaces(true);
  }
  g_cubeState.angle = Normalised(target);
}

cUiContainer* ShownPage() {
  switch (g_browserPage) {
    case 1: return g_albumPage;
    case 2: return g_favouritePage;
    case 3: return g_recentPage;
    default: return nullptr;
  }
}

}  // namespace

// Rebuilds the quads from the client and cell sizes, then sets the camera. It must run again when
// either size changes, and g_cubeState.angle must be set beforehand because the camera is turned
// to it.
void LayoutImageCube() {
  const int w = g_clientWidth, h = g_clientHeight;
  const float b = float((w - 100) / 2), d = float((h - 127) / 2);
  const int cols = Columns(), rows = Rows();
  const float cw = float(g_cellWidth), ch = float(g_cellHeight), step = cw + float(kGap);
  const float rowWidth = float(cols) * step - float(kGap);
  const float gridHeight = float(rows) * (ch + float(kGap)) - float(kGap);
  const float top = gridHeight / 2.0f, bottom = top - ch;
  // Where each face's first quad begins, across the face.
  const float firstLeft[4] = {-rowWidth / 2.0f, 15.0f - b, rowWidth / 2.0f, b - 15.0f};
  for (int face = 0; face < 4; ++face) {
    // Across values grow to the right on faces 0 and 1 and shrink on faces 2 and 3.
    const float sign = face < 2 ? 1.0f : -1.0f;
    // All columns the array can hold are filled, though drawing and picking stop at Columns().
    for (int c = 0; c < kCubeMaxColumns; ++c) {
      const float left = firstLeft[face] + sign * float(c) * step, right = left + sign * cw;
      sCubeVertex* quad = g_cubeFaceQuads[face][c];
      SetVertex(&quad[kTL], FacePoint(face, left, top, b), 0, 0);
      SetVertex(&quad[kTR], FacePoint(face, right, top, b), 1, 0);
      SetVertex(&quad[kBL], FacePoint(face, left, bottom, b), 0, 1);
      SetVertex(&quad[kBR], FacePoint(face, right, bottom, b), 1, 1);
    }
    sCubeVertex* panel = g_cubePanels[face];
    SetVertex(&panel[kTL], FacePoint(face, -sign * b, d, b), 0, 0);
    SetVertex(&panel[kTR], FacePoint(face, sign * b, d, b), 1, 0);
    SetVertex(&panel[kBL], FacePoint(face, -sign * b, -d, b), 0, 1);
    SetVertex(&panel[kBR], FacePoint(face, sign * b, -d, b), 1, 1);
  }
  if (!g_cubeCamera) return;
  g_cubeCamera->inputEnabled = false;  // only the cube's own handlers turn it
  // The eye starts on the negative z side, looking straight at face 0, at the same distance
  // OnCubeMouseWheel uses as its near limit.
  g_cubeCamera->SetViewParams({0.0f, 0.0f, -1.5f * g_cubeBaseDistance}, {0.0f, 0.0f, 0.0f});
  g_cubeCamera->Reset();
  SetCubeViewport();
  // After a size change the box keeps the angle it was turned to.
  TurnCamera(g_cubeState.angle);
  g_cubeCamera->dirty = true;
}

// Draws the skin border into a target of one cell's size. The pointer is published only at the
// end, so any earlier failure leaves it null and DrawCubeFace goes without borders.
void CreateCubeFrameTarget() {
  DeleteTarget(kFrameTarget);
  g_cubeFrameTarget = nullptr;
  if (!g_graphics || !g_graphics->device || !g_textureManager || g_cellWidth <= 0 || g_cellHeight <= 0) return;
  cTexture* target = g_textureManager->GetTexture(
      g_textureManager->CreateRenderTarget(kFrameTarget, UINT(g_cellWidth), UINT(g_cellHeight)));
  if (!target || !g_graphics->SetRenderTarget(target)) {
    g_graphics->SetRenderTarget(nullptr);
    DeleteTarget(kFrameTarget);
    return;
  }
  // The clear colour has zero alpha, so parts the border does not paint stay transparent when the
  // texture is laid over a face.
  if (!g_graphics->BeginFrame(0x00000000)) {
    g_graphics->SetRenderTarget(nullptr);
    DeleteTarget(kFrameTarget);
    return;
  }
  cUiWindow* frame = new (std::nothrow) cUiWindow;
  if (frame) {
    char skin[520];
    std::snprintf(skin, sizeof skin, "%s", g_skinFolder);
    const RECT place{0, 0, g_cellWidth, g_cellHeight};
    if (frame->Create(g_graphics, nullptr, &place, SkinPath("border.png", skin), nullptr, true, true)) {
      frame->SetMargins(10, 10, 10, 10);
      D3DXMATRIX identity;
      D3DXMatrixIdentity(&identity);
      g_graphics->SetTransform2D(identity);
      frame->Draw();
    }
    delete frame;
  }
  // The scene is ended directly instead of through EndFrame, since this picture is not for
  // presenting.
  g_graphics->device->EndScene();
  g_graphics->SetRenderTarget(nullptr);
  g_cubeFrameTarget = target;
}

void EnterImageCube() {
  // Leaving's fade may still draw from the splash target that this capture would reuse.
  if (g_zoomRunning && g_zoomKind == 16) {
    DeleteSplash();
    g_zoomRunning = false;
  }
  cUiContainer* bar = new (std::nothrow) cUiContainer;
  // The old bar is deleted only once the new one exists, so a failed allocation leaves the
  // previous screen in place.
  if (!bar) return;
  delete g_cubeBar;
  g_cubeBar = bar;
  if (cUiButton* close = CreateUiButton(kCubeCloseButton)) {
    char skin[520];
    std::snprintf(skin, sizeof skin, "%s", g_skinFolder);
    const RECT place{0, 0, 24, 24};
    close->Create(g_graphics, nullptr, &place, SkinPath("close.png", skin), nullptr, false, false);
    close->eventMask = kUiEventClicked;
    // A button the bar accepts belongs to the bar; one it refuses is still owned here and must be
    // deleted.
    if (!bar->AddChild(close)) delete close;
  }
  const int w = g_clientWidth, h = g_clientHeight;
  const RECT place{w - 64, h - 34, w - 40, h - 10};
  bar->SetRect(&place);
  bar->Register(0x2013, 1);
  bar->visible = false;

  // The capture has to precede hiding the browser and changing the mode function, because it draws
  // the screen that will fade out.
  CaptureSplash();
  SetBrowserVisible(false);

  NewRecord(&g_cubeState.current, 0, 0, true);
  if (g_pageCount >= 2) {
    NewRecord(&g_cubeState.next, 1, 1, true);
  } else {
    // With a single page both records name face 0, and drawing and picking skip next when the
    // faces are equal. Without busy, its cells are not loaded a second time.
    NewRecord(&g_cubeState.next, 0, 0, false);
  }
  g_cubeState.angle = 0;
  g_cubeState.hoveredFace = 0;
  // Set before LayoutImageCube, which sizes the input viewport by this flag.
  g_cubeActive = true;
  bar->visible = true;
  LayoutImageCube();
  // Picks before the first frame assume the projection the cube is drawn under.
  BuildPerspectiveMatrix(float(M_PI) / 4.0f, float(g_clientWidth) / float(g_clientHeight > 0 ? g_clientHeight : 1),
                         1.0f, 100.0f * g_cubeBaseDistance);
  while (g_cubeState.current.busy) LoadCubeFace(&g_cubeState.current);
  g_modeFunction = DrawImageCube;
  CreateCubeFrameTarget();
  if (g_splashTarget) {
    g_zoomKind = 15;
    g_zoomDuration = kFadeMs;
    g_zoomStart = PlatformClock();
    g_zoomRunning = true;
  }
}

void LeaveImageCube() {
  CaptureSplash();
  // The textures are released after the capture, which draws the cube with them.
  ReleaseCubeFaces();
  const int cols = Columns(), rows = Rows(), ipp = ItemsPerPage();
  if (cUiContainer* page = ShownPage()) {
    // Clears any check left from before the cube, since the selection may have moved to another
    // cell or page.
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        cUiButton* cell = page->FindButton(kBrowserCellId + r * cols + c);
        if (cell && cell->checked) SetButtonChecked(false, cell);
      }
    }
    if (g_selectedIndex >= 0 && g_selectedIndex / ipp == g_pageIndex) {
      // With 12 items a page, selected index 30 lies on page 2, cell 6. If that page is already
      // shown only the check changes; otherwise the page is switched and refreshed.
      SetButtonChecked(true, page->FindButton(kBrowserCellId + g_selectedIndex % ipp));
    } else if (g_selectedIndex >= 0) {
      g_pageIndex = g_selectedIndex / ipp;
      void (*loadNext)() = nullptr;
      switch (g_browserPage) {
        case 1: RefreshAlbumPage(true, 0); loadNext = LoadNextAlbumThumbnail; break;
        case 2: RefreshFavouritePage(true, 0); loadNext = LoadNextFavouriteThumbnail; break;
        case 3: RefreshRecentPage(0); loadNext = LoadNextRecentThumbnail; break;
        default: break;
      }
      // The whole page at once: one cell per call, and a bound in case the loader never says it is done.
      for (int i = 0; loadNext && g_thumbnailsLoading && i <= 4 * ipp + 8; ++i) loadNext();
    }
  }
  if (g_browserPage == 2) UpdateFavouriteSelection();
  if (g_browserPage == 3) UpdateRecentSelection();
  // Cleared before SetCubeViewport so that the viewport returns to its inset size.
  g_cubeActive = false;
  SetCubeViewport();
  SetBrowserVisible(true);
  g_modeFunction = HomeModeFrame;
  DeleteTarget(kFrameTarget);
  g_cubeFrameTarget = nullptr;
  if (g_splashTarget) {
    g_zoomKind = 16;
    g_zoomDuration = kFadeMs;
    g_zoomStart = PlatformClock();
    g_zoomRunning = true;
  }
}

void OnCubeCloseClick(sEvent* event) {
  if (!event || event->control != kCubeCloseButton) return;
  // The bar is deleted after leaving, because the capture made there still draws it.
  LeaveImageCube();
  delete g_cubeBar;
  g_cubeBar = nullptr;
}

bool DrawImageCube(bool render) {
  const bool entering = g_zoomRunning && g_zoomKind == 15;
  if (!entering) {
    // At most one cell per record is loaded each frame, so a newly shown page fills in while the
    // box stays movable. Loading waits for the entry fade to end.
    if (g_cubeState.current.busy) LoadCubeFace(&g_cubeState.current);
    if (g_cubeState.next.busy) LoadCubeFace(&g_cubeState.next);
  }
  if (!g_graphics || !g_graphics->BeginFrame(g_backColour)) return true;
  // A device loss takes the render targets with it; a pointer to one that went is dropped.
  if (g_cubeFrameTarget) TransitionTargetAlive(&g_cubeFrameTarget, kFrameTarget);
  if (g_splashTarget) TransitionTargetAlive(&g_splashTarget, kSplashTarget);
  DrawCubeFaces(PageListCount(g_browserPage));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  g_graphics->SetTransform2D(identity);
  if (g_cubeBar && g_cubeBar->visible) {
    g_cubeBar->UpdateSlide();
    g_cubeBar->DrawChildren();
    g_cubeBar->DrawPopups();
    g_cubeBar->DrawTooltips();
  }
  if (entering) {
    const long elapsed = PlatformClock() - g_zoomStart;
    if (elapsed < g_zoomDuration && g_splashTarget) {
      // Falls from opaque to clear over the fade: at 200 of 800 ms, 255 - 63 = 192. Once the time
      // is up the target is deleted and the fade stops.
      const DWORD alpha = DWORD(255 - int(255 * elapsed / (g_zoomDuration > 0 ? g_zoomDuration : 1)));
      g_graphics->DrawTexture(g_splashTarget, 0.0f, 0.0f, float(g_clientWidth), float(g_clientHeight),
                              (alpha << 24) | 0xFFFFFF);
    } else {
      DeleteSplash();
      g_zoomRunning = false;
    }
  }
  // Without render the scene stays open, and the caller has to end it, as CaptureSplash does.
  if (render) g_graphics->EndFrame();
  return true;
}

void DrawCubeFaces(int count) {
  if (!g_graphics || !g_graphics->device || !g_cubeCamera) return;
  IDirect3DDevice9* device = g_graphics->device;
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The projection the picks assume: a quarter turn of view over the client's aspect.
  const float aspect = float(g_clientWidth) / float(g_clientHeight > 0 ? g_clientHeight : 1);
  // The field of view is pi/4, or 45 degrees. EnterImageCube builds the same projection, and the
  // two must agree for picks to land on what is drawn.
  g_projectionMatrix = BuildPerspectiveMatrix(float(M_PI) / 4.0f, aspect, 1.0f, 100.0f * g_cubeBaseDistance);
  device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&g_projectionMatrix));
  const sMatrix& view = g_cubeCamera->UpdateViewMatrix();
  device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&view));
  device->SetFVF(kCubeFvf);
  // Colour and alpha are both texture times vertex colour, which lets one border texture serve the
  // normal, hover and selected tints.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  DrawCubeFace(&g_cubeState.current, count);
  if (g_cubeState.next.face != g_cubeState.current.face) DrawCubeFace(&g_cubeState.next, count);
  // The last row's translation, the last texture and the lighting switch are undone here so they
  // do not carry over into later drawing.
  const sMatrix identity = IdentityMatrix();
  device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&identity));
  g_graphics->SetTexture(nullptr);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void DrawCubeFace(sCubeFace* record, int count) {
  if (!record || !g_graphics || !g_graphics->device) return;
  IDirect3DDevice9* device = g_graphics->device;
  const int cols = Columns(), rows = Rows(), ipp = ItemsPerPage();
  const int face = record->face & 3;
  int e = record->page * ipp;
  const int s = g_cellWidth - 12, v = g_cellHeight - 12;
  for (int r = 0; r < rows; ++r) {
    const sMatrix world = RowTranslation(r);
    device->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&world));
    for (int c = 0; c < cols; ++c) {
      // Stops at the end of the list or of the page, so a short last page leaves its remaining
      // cells empty.
      if (e >= count || r * cols + c >= ipp) return;
      const sCubeVertex* quad = g_cubeFaceQuads[face][c];
      sCubeVertex frame[4];
      // The stored quad is shared by all rows, so the shift and tint go on a copy.
      std::memcpy(frame, quad, sizeof frame);
      D3DCOLOR colour = g_normalColour;
      // Selection wins over hover. Hover must also match the face on which the pointer was found.
      if (e == g_selectedIndex) {
        colour = g_selectedColour;
      } else if (e == g_hoverIndex && face == g_cubeState.hoveredFace) {
        colour = g_hoverColour;
      }
      for (sCubeVertex& vertex : frame) {
        // Pushes the border 2 units into the box so the thumbnail, left on the face plane, lies in
        // front of it.
        Move(&vertex, FaceInward(face), 2.0f);
        vertex.colour = colour;
      }
      if (g_cubeFrameTarget) {
        g_graphics->SetTexture(g_cubeFrameTarget);
        DrawQuad(frame);
      }
      cTexture* thumbnail = g_textureManager ? g_textureManager->GetTexture(record->textures[r * cols + c]) : nullptr;
      if (thumbnail && thumbnail->deviceTexture && thumbnail->width > 0 && thumbnail->height > 0) {
        const int w = int(thumbnail->width), h = int(thumbnail->height);
        int mx = 0, my = 0;
        // A picture smaller than the box both ways keeps its size and is centred; a larger one is
        // scaled to fit. For s = 108 and v = 88, a 200 x 100 picture is 54 high, so my = (88 - 54)
        // / 2 = 17.
        if (w < s && h < v) {
          mx = (s - w) / 2;
          my = (v - h) / 2;
        } else if (long(w) * v > long(h) * s) {
          my = (v - int(long(h) * s / w)) / 2;  // as wide as the cell: bands above and below
        } else {
          // The taller case: a 100 x 200 picture in the same 108 x 88 box becomes 44 wide, so mx =
          // (108 - 44) / 2 = 32. An equal aspect also comes here and gets a margin of 0.
          mx = (s - int(long(w) * v / h)) / 2;
        }
        sCubeVertex picture[4];
        std::memcpy(picture, quad, sizeof picture);
        Shrink(picture, face, 8.0f + float(mx), 8.0f + float(my), 8.0f + float(mx), 8.0f + float(my));
        g_graphics->SetTexture(thumbnail);
        DrawQuad(picture);
      }
      ++e;
    }
  }
}

void LoadCubeFace(sCubeFace* record) {
  if (!record) return;
  const int ipp = ItemsPerPage();
  // Busy is cleared by the call after the last cell, so a page of 12 takes 13 calls.
  if (record->loaded >= ipp || record->loaded >= kCubeMaxCells) {
    record->busy = false;
    return;
  }
  int& slot = record->textures[record->loaded];
  if (slot && g_textureManager) g_textureManager->Release(slot);
  slot = 0;
  // Cells beyond the end of the list keep handle 0 but are still counted, which lets a short page
  // finish.
  const int entry = record->page * ipp + record->loaded;
  if (entry >= 0 && entry < PageListCount(g_browserPage)) {
    if (g_browserPage == 1) {
      sAlbum& album = (*g_albums)[size_t(entry)];
      // An album with no image count yet is scanned, others go straight to their thumbnail. Both
      // calls receive the record while loaded still names the cell being filled.
      if (album.imageCount == 0) {
        ScanAlbumForCube(&album, record);
      } else {
        LoadAlbumThumbnailForCube(&album, record);
      }
    } else if (const sListEntry* item = ListEntry(entry)) {
      if (g_textureManager) slot = g_textureManager->LoadTexture(g_graphics, item->path.c_str(), D3DFMT_A8R8G8B8, false);
    }
  }
  ++record->loaded;
}

// Shifts the two-page window by one. With pages 4 and 5 on faces 0 and 1, forward gives pages 5
// and 6 on faces 1 and 2. Backward does nothing when current is page 0, and forward at the last
// page does nothing when there are only two.
void PageCubeFaces(bool forward) {
  sCubeFace& current = g_cubeState.current;
  sCubeFace& next = g_cubeState.next;
  if (forward) {
    if (next.page < g_pageCount - 1) {
      ReleaseRecord(&current);
      current = next;
      // The handles now belong to current, so next forgets them without a release. Masking with 3
      // wraps face 3 round to 0.
      NewRecord(&next, (current.face + 1) & 3, current.page + 1, true);
    } else if (g_pageCount >= 3) {
      // Both records now hold the last page: the current one gives its own textures back first.
      ReleaseRecord(&current);
      current = next;
      // Copying the record duplicated the handles but not their references. One more is taken for
      // each, so that both records can release theirs later.
      for (int t : current.textures) {
        if (t && g_textureManager) g_textureManager->AddRef(t);
      }
    }
  } else if (current.page >= 1) {
    ReleaseRecord(&next);
    next = current;
    // Adding 3 and masking steps one face back: 0 becomes 3 and 2 becomes 1.
    NewRecord(&current, (next.face + 3) & 3, next.page - 1, true);
  }
}

// Sets face numbers only, leaving pages and textures alone. It expects an angle from Normalised,
// since -360 itself would give face -1.
void SetCubeFaceFromAngle(int angle) {
  if (g_pageCount < 3) return;
  const int q = Truncated90(angle);
  int face = 0;
  // Division gives 0 for this range, the same as for 0 to 89, so it is handled apart. Below it,
  // -90 gives face 2, -180 face 1 and -270 face 0, with next on the following face.
  if (angle < 0 && angle > -90) {
    face = 3;
  } else if (angle < 0) {
    face = q + 3;
  } else {
    face = q % 4;
  }
  if (face == g_cubeState.current.face) return;
  g_cubeState.current.face = face;
  g_cubeState.next.face = face == 3 ? 0 : face + 1;
}

void ReleaseCubeFaces() {
  ReleaseRecord(&g_cubeState.current);
  ReleaseRecord(&g_cubeState.next);
}

// A hit writes the list index to the selection or the hover; a miss leaves both as they were.
bool PickCubeThumbnail(int x, int y, sCubeFace* record, bool click) {
  if (!record || !g_cubeCamera) return false;
  const int face = record->face & 3;
  const sMatrix& view = g_cubeCamera->UpdateViewMatrix();
  // The panel is tested first without a world matrix, so a point off this side skips the cells.
  if (!HitQuad(BuildPickRay(g_currentClientRect, x, y, view, nullptr), g_cubePanels[face])) return false;
  const int cols = Columns(), rows = Rows(), ipp = ItemsPerPage(), count = PageListCount(g_browserPage);
  int e = record->page * ipp;
  for (int r = 0; r < rows; ++r) {
    const sMatrix world = RowTranslation(r);
    // The ray is built with the row's own matrix, which lets the stored top-row quads stand for
    // every row.
    const sRay ray = BuildPickRay(g_currentClientRect, x, y, view, &world);
    for (int c = 0; c < cols; ++c, ++e) {
      if (e >= count || r * cols + c >= ipp) return false;
      if (!HitQuad(ray, g_cubeFaceQuads[face][c])) continue;
      if (click) {
        g_selectedIndex = e;
      } else {
        g_hoverIndex = e;
      }
      return true;
    }
  }
  return false;
}

bool PickCubeFaces(int x, int y, bool click) {
  g_cubeState.hoveredFace = 0;
  sCubeFace& current = g_cubeState.current;
  sCubeFace& next = g_cubeState.next;
  // Current is tried first and wins if both faces would be hit. The face found is kept for drawing
  // the hover and for OnCubeDoubleClick, which uses it to choose the record.
  if (PickCubeThumbnail(x, y, &current, click)) {
    g_cubeState.hoveredFace = current.face;
    return true;
  }
  if (next.face != current.face && PickCubeThumbnail(x, y, &next, click)) {
    g_cubeState.hoveredFace = next.face;
    return true;
  }
  return false;
}

void OnCubeMouseMove(int x, int y, bool leftButton) {
  if (!InViewport(x, y)) return;
  if (!leftButton) {
    PickCubeFaces(x, y, false);
    return;
  }
  if (g_pageCount < 2) return;
  const int a = g_cubeState.angle;
  // Half a degree per pixel, positive when dragging left: from 100 to 80 gives 10. A one-pixel
  // move gives 0 and leaves the drag point in place, so slow movement adds up.
  int s = -((x - g_dragX) / 2);
  if (s == 0) return;
  sCubeFace& current = g_cubeState.current;
  sCubeFace& next = g_cubeState.next;
  if (s > 0) {
    // Staying below 90 means one move crosses at most one right angle, so a single call of
    // PageCubeFaces is enough.
    if (s > 89) s = 89;
    if (next.page == g_pageCount - 1) {
      // The angle at which the last page stands square. With 6 pages it is on face 1, at 90; with
      // 5 it is on face 0, reached from 270 upward at 360, or from below at 0.
      int limit = ((g_pageCount - 1) % 4) * 90;
      if (a == limit) return;
      if (a >= 0) {
        if (a >= 270 && limit == 0) limit = 360;
        if (a + s > limit) s = limit - a;
      } else if (limit == 0 && a + s > 0) {
        s = -a;
      }
    }
  } else {
    if (s < -89) s = -89;
    // Page 0 is on face 0, square at 0 and at -360. From 30 a move of -45 is cut to -30, and from
    // -300 a move of -89 is cut to -60.
    if (current.page == 0) {
      if (a == 0) return;
      if (a < 0 && a + s < -360) s = -360 - a;
      if (a > 0 && a + s < 0) s = -a;
    }
  }
  if (s == 0) return;
  TurnCamera(s);
  const int turned = a + s;
  const int before = Truncated90(a), after = Truncated90(turned);
  const int angle = Normalised(turned);
  // Passing a right angle changes the quotient: 80 to 100 goes from 0 to 1 and pages forward. The
  // quotients use the angle before normalising, so 350 to 365 counts as 3 to 4.
  if (after > before) {
    PageCubeFaces(true);
    SetCubeFaceFromAngle(angle);
  } else if (after < before) {
    PageCubeFaces(false);
    SetCubeFaceFromAngle(angle);
  } else if (a < 0 && turned >= 0) {
    PageCubeFaces(true);
  } else if (a >= 0 && turned < 0 && current.page > 0) {
    PageCubeFaces(false);
  }
  g_cubeState.angle = angle;
  g_dragX = x;
  g_dragY = y;
}

void OnCubeLeftButtonDown(int x, int y) {
  // Recorded even outside the viewport, since both dragging and OnCubeDoubleClick start from this
  // point.
  g_dragX = x;
  g_dragY = y;
  if (!InViewport(x, y)) return;
  // The snap runs to its end inside this call, drawing its own frames, and returns at once if a
  // face is already square.
  if (PickCubeFaces(x, y, true)) SnapToSelection();
}

bool OnCubeDoubleClick(int x, int y) {
  (void)x;
  (void)y;
  // Uses the point of the last button press in place of the arguments. The pick is repeated
  // because the first click may have turned the box, and it sets the selection and face read
  // below.
  if (!InViewport(g_dragX, g_dragY) || !PickCubeFaces(g_dragX, g_dragY, true)) return false;
  std::string file;
  int source = 0;
  if (g_browserPage == 1) {
    // The picture the album's cell shows; a cell without one opens nothing.
    sCubeFace& record =
        g_cubeState.current.face == g_cubeState.hoveredFace ? g_cubeState.current : g_cubeState.next;
    cTexture* texture = g_textureManager
                            ? g_textureManager->GetTexture(record.textures[g_selectedIndex % ItemsPerPage()])
                            : nullptr;
    if (!texture || !texture->fileName) return false;
    file = texture->fileName;
    source = 1;
  } else if (const sListEntry* entry = ListEntry(g_selectedIndex)) {
    file = entry->path;
    source = g_browserPage == 2 ? 2 : 4;
  } else {
    return false;
  }
  // Checked before any state changes, so a file that is not an image leaves the cube as it was.
  if (!IsImageFile(file.c_str())) return false;
  g_listSource = source;
  g_zoomKind = 0;
  g_zoomPhase = 0;
  g_zoomDuration = 500;
  g_zoomRunning = true;
  char path[520];
  std::snprintf(path, sizeof path, "%s", file.c_str());
  const bool album = source == 1;
  const bool opened = OpenImageFile(path, album);
  if (opened) {
    // Only lists other than albums close the browser here.
    if (!album) CloseLibraryBrowser();
    ZoomTransitionIn();
  } else {
    // The armed zoom goes with the failed open.
    ReturnToBrowser();
    g_zoomRunning = false;
    g_zoomKind = 0;
    g_zoomPhase = 0;
  }
  if (g_modelPanel) g_modelPanel->visible = false;
  // Also true when the open failed: the double click was handled, and the browser has been brought
  // back.
  return true;
}

void OnCubeMouseWheel(int delta) {
  if (!g_cubeCamera) return;
  const int notches = delta / 120;
  float radius = g_cubeCamera->radius;
  // A step is 12 percent of the present distance, clamped to the limits. With a base distance of
  // 400 the range is 600 to 1000: from 600 a step out gives 672, and from 950 it stops at 1000.
  const float step = 0.12f * radius;
  const float nearest = 1.5f * g_cubeBaseDistance, farthest = 2.5f * g_cubeBaseDistance;
  if (notches < 0) {
    if (radius > nearest) radius = radius - step < nearest ? nearest : radius - step;
  } else if (radius < farthest) {
    radius = radius + step > farthest ? farthest : radius + step;
  }
  g_cubeCamera->radius = radius;
  // Marks the camera as changed, because the radius was written directly.
  g_cubeCamera->dirty = true;
}
