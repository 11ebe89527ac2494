// Opening a model file or an image file with the list of images around it, closing whatever is open, the window
// title, and the previous / next buttons that follow the image list.
#include "app/documents.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/image_cube.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/panels.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/view_modes.h"
#include "app/viewer_frame.h"
#include "app/welcome.h"
#include "browser/browser_frame.h"
#include "browser/item_dialogs.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "engine/timer_task.h"
#include "engine/event_receiver.h"
#include "models/mesh/md3.h"
#include "models/mesh/mesh_formats.h"
#include "models/mesh/model_ms3d.h"
#include "models/mesh/xmodel.h"
#include "models/mesh/zelmora.h"
#include "models/scene/model.h"
#include "models/scene/scene_formats.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/window.h"

// Emptied by CloseDocument and filled near the end of a successful open, so a failed open leaves
// it empty.
char g_documentPath[520] = "";
// Width and height start at 1, and OpenImageFile also turns a zero into 1, so a ratio of the two
// never divides by zero.
int g_imageWidth = 1;
int g_imageHeight = 1;
float g_imageFileSizeKb = 0.0f;
int g_modelVertexCount = 0;
int g_modelTriangleCount = 0;

namespace {

constexpr char kProductTitle[] = "Zelmora";
constexpr char kModelOpenFailed[] = "抱歉，打开模型文件出错！^_^";
constexpr char kImageOpenFailed[] = "抱歉，打开图像文件出错！^_^";
constexpr size_t kPathBuffer = 520;

// Control ids of the viewer's panels, menus and lists.
constexpr int kSlideShowButton = 769;
constexpr int kPreviousButton = 770;
constexpr int kNextButton = 771;
constexpr int kModelPanelBackground = 768;
constexpr int kAnimationButton = 787;
constexpr int kModelTextureButton = 790;
constexpr int kAutoRotateButtons[] = {779, 792, 794};
constexpr int kToolsMenu = 1280;
constexpr int kViewModeItem = 1286;
constexpr int kExportItem = 1288;
constexpr int kFileList = 1792;
constexpr int kModelList = 1793;
constexpr int kRecentModelsCombo = 268;
constexpr int kFavouriteModelsCombo = 269;
constexpr int kFirstThumbnailButton = 65537;

// Holds g_documentLock for the lifetime of the guard (no lock before start-up has made it).
class cDocumentLock {
 public:
  // A critical section may be entered again by the thread that holds it, so a nested open on the
  // same thread does not block itself. The destructor tests the pointer anew, so g_documentLock
  // must not change while a guard lives.
  cDocumentLock() {
    if (g_documentLock) EnterCriticalSection(g_documentLock);
  }
  ~cDocumentLock() {
    if (g_documentLock) LeaveCriticalSection(g_documentLock);
  }
  // A copied guard would leave the critical section a second time, so copying is ruled out.
  cDocumentLock(const cDocumentLock&) = delete;
  cDocumentLock& operator=(const cDocumentLock&) = delete;
};

// The position after the last separator of path (either kind), or null without one.
const char* AfterLastSeparator(const char* path) {
  // Keeps the last match of either kind: "C:/pics\a.jpg" gives "a.jpg". A path that ends in a
  // separator gives an empty name, not null.
  const char* name = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// path's folder with its trailing separator into folder (520 bytes); "" without a separator.
void FolderOf(const char* path, char* folder) {
  // The search runs on the copy, so the offset fits this buffer even when a long path was cut.
  // "C:\pics\a.jpg" becomes "C:\pics\"; the separator stays because callers append file names
  // directly.
  std::snprintf(folder, kPathBuffer, "%s", path);
  const char* name = AfterLastSeparator(folder);
  folder[name ? size_t(name - folder) : 0] = '\0';
}

cUiButton* FindButton(cUiContainer* container, int id) {
  return FindWidget<cUiButton>(container, id, kUiTypeButton);
}
cUiListBox* FindListBox(cUiContainer* container, int id) {
  return FindWidget<cUiListBox>(container, id, kUiTypeListBox);
}

void SetVisible(cUiContainer* container, bool visible) {
  if (container) container->visible = visible;
}

void SetToolsItemsEnabled(bool enabled) {
  cUiMenu* menu = FindWidget<cUiMenu>(g_menuContainer, kToolsMenu, kUiTypeMenu);
  // Both entries are switched on for an image document and off for a model. A missing menu or item
  // is passed over.
  for (int id : {kViewModeItem, kExportItem}) {
    sUiMenuItem* item = menu ? menu->FindItemById(id) : nullptr;
    if (!item) continue;
    if (enabled)
      item->flags |= kUiMenuItemEnabled;
    else
      item->flags &= ~unsigned(kUiMenuItemEnabled);
  }
}

// A failed open leaves no document and disarms the zoom its caller armed, so that the next open does not
// shrink the screen unasked and the screens that wait for the zoom to end do not refuse.
void DisarmZoom() {
  g_zoomRunning = false;
  g_zoomKind = 0;
  g_zoomPhase = 0;
  if (g_splashTarget && g_textureManager) g_textureManager->DeleteTexture(g_splashTarget->handle);
  // The pointer is cleared even without a texture manager, so nothing later uses a texture that
  // has been deleted.
  g_splashTarget = nullptr;
}

void FailOpen(int previousKind, const char* message) {
  if (previousKind != kDocNone) SetWindowTitle(nullptr);
  // The close has to come before g_documentKind is reset, because that value decides which objects
  // CloseDocument frees. It also frees an image manager or strip that a broken-off open has
  // already made.
  CloseDocument();
  g_animationKind = kAnimNone;
  g_documentKind = kDocNone;
  g_documentLoading = false;
  DisarmZoom();
  ShowFeedback(message);
}

// ---- models ----

enum eModelFamily { kFamilyMesh, kFamilyScene, kFamilyX, kFamilyMd3 };

struct sModelRow {
  const char* key;  // compared with the first characters of the extension, without regard to case
  eModelFamily family;
  int animationKind;
};

// The whole dispatch, in test order: the first row whose key begins the extension wins.
constexpr sModelRow kModelRows[] = {
    {"3ds", kFamilyMesh, kAnimNone},  {"prj", kFamilyMesh, kAnimNone},  {"obj", kFamilyMesh, kAnimNone},
    {"lwo", kFamilyScene, kAnimNone}, {"lxo", kFamilyScene, kAnimNone}, {"ms3d", kFamilyMesh, kAnimMs3d},
    {"x", kFamilyX, kAnimNone},       {"md2", kFamilyMesh, kAnimMd2},   {"md3", kFamilyMd3, kAnimNone},
    {"b3d", kFamilyScene, kAnimB3d},  {"stl", kFamilyScene, kAnimNone}, {"ply", kFamilyScene, kAnimNone},
    {"dae", kFamilyScene, kAnimDae},  {"ter", kFamilyScene, kAnimNone},
};

// Just the key's length is compared, so "OBJ" and "objx" both match "obj", and the key "x" takes
// any extension that begins with x. A new key that begins with an existing one has to stand before
// it in the table.
const sModelRow* FindModelRow(const char* extension) {
  for (const sModelRow& row : kModelRows)
    if (strncasecmp(extension, row.key, std::strlen(row.key)) == 0) return &row;
  return nullptr;
}

// The key comes from kModelRows, not from the file name, so an exact comparison is enough. The
// table ends at a row with a null extension; a key it lacks gives null and the open fails.
cZelmora* CreateMeshModel(const char* key) {
  for (const sMeshModelFormat* f = g_meshModelFormats; f->extension; ++f)
    if (std::strcmp(f->extension, key) == 0) return f->create();
  return nullptr;
}

cModel* CreateSceneModel(const char* key) {
  for (const sSceneModelFormat* f = g_sceneModelFormats; f->extension; ++f)
    if (std::strcmp(f->extension, key) == 0) return f->create();
  return nullptr;
}

// Deleting null does nothing, so this may be called with any mix of loaded and empty globals. Each
// pointer is cleared because later code tests it to see what is open.
void DestroyModels() {
  delete g_sceneModel;
  g_sceneModel = nullptr;
  delete g_frameModel;
  g_frameModel = nullptr;
  delete g_md3Player;
  g_md3Player = nullptr;
  delete g_md3Model;
  g_md3Model = nullptr;
  delete g_xMesh;
  g_xMesh = nullptr;
}

// What a loaded model gives the viewer.
struct sLoadedModel {
  sVector3 centre{};
  float radius = 0.0f;
  unsigned vertices = 0;
  unsigned triangles = 0;
  const char* titleName = nullptr;
  ContentDrawFunction draw = nullptr;
};

// Creates the row's object in its global and loads path into it; false (object destroyed) on any failure.
bool LoadModel(const sModelRow& row, const char* path, sLoadedModel* out) {
  bool ok = false;
  switch (row.family) {
    case kFamilyMesh:
      // The kind is set before loading, so that after a failure CloseDocument takes its branch for
      // models and not the one for image lists.
      g_documentKind = kDocFrameModel;
      g_frameModel = CreateMeshModel(row.key);
      // The load and measuring functions take no object: they work on the global, which therefore
      // has to be assigned first. The chain stops at the first failure, so nothing is measured
      // that was not loaded.
      ok = g_frameModel && LoadZelmoraModel(path) && GetZelmoraCenterRadius(&out->centre, &out->radius);
      if (ok) {
        out->vertices = g_frameModel->vertexTotal, out->triangles = g_frameModel->faceTotal;
        out->titleName = g_frameModel->path ? g_frameModel->path : path;
        out->draw = DrawFrameModel;
      }
      break;
    case kFamilyScene:
      g_documentKind = kDocSceneModel;
      g_sceneModel = CreateSceneModel(row.key);
      ok = g_sceneModel && LoadSceneModel(path) && GetSceneModelCenterRadius(&out->centre, &out->radius);
      if (ok) {
        out->vertices = g_sceneModel->vertexTotal, out->triangles = g_sceneModel->triangleTotal;
        out->titleName = g_sceneModel->path ? g_sceneModel->path : path;
        out->draw = DrawSceneModel;
      }
      break;
    case kFamilyX: {
      g_documentKind = kDocXMesh;
      g_xMesh = new (std::nothrow) cModelX;
      char folder[kPathBuffer];
      FolderOf(path, folder);
      ok = g_xMesh && LoadXModel(path, folder) &&
           GetXCenterRadius(&out->centre.x, &out->centre.y, &out->centre.z, &out->radius);
      if (ok) {
        out->vertices = g_xMesh->hierarchy.vertexTotal, out->triangles = g_xMesh->hierarchy.faceTotal;
        out->titleName = path;
        out->draw = DrawXMesh;
      }
      break;
    }
    case kFamilyMd3:
      // One extension covers two kinds of document, and the path decides between them. The
      // animation kind is set here for that reason, and OpenModelFile does not copy it from the
      // row for this family.
      if (IsMd3PlayerModel(path)) {
        g_documentKind = kDocMd3Player;
        g_animationKind = kAnimMd3Player;
        g_md3Player = new (std::nothrow) cModelMD3Character;
        if (g_md3Player) g_md3Player->Reset();
        ok = g_md3Player && LoadMD3Character(path) && GetMD3CharacterCenterRadius(&out->centre, &out->radius);
        if (ok) {
          out->vertices = g_md3Player->vertexTotal, out->triangles = g_md3Player->triangleTotal;
          out->titleName = path;
        }
      } else {
        g_documentKind = kDocMd3;
        g_md3Model = new (std::nothrow) cModelMD3;
        ok = g_md3Model && g_md3Model->Load(g_graphics, g_md3Model, path, g_textureManager) &&
             GetMD3CenterRadius(&out->centre, &out->radius);
        if (ok) {
          out->vertices = g_md3Model->vertexTotal, out->triangles = g_md3Model->triangleTotal;
          out->titleName = g_md3Model->path ? g_md3Model->path : path;
        }
      }
      out->draw = DrawMd3Model;
      break;
  }
  // Clears all five globals, so a half-loaded object does not stay behind for the draw callbacks.
  if (!ok) DestroyModels();
  return ok;
}

// Whether the loaded model has an animation to play; clears g_animationKind when it has none.
bool AnimationAvailable() {
  bool available = false;
  switch (g_animationKind) {
    case kAnimMs3d:
      // The cast is unchecked. It relies on the "ms3d" row being the one that sets this kind, and
      // on that format's create function returning a cModelMS3D. A total time below 1 counts as no
      // animation.
      available = static_cast<cModelMS3D*>(g_frameModel)->totalTime >= 1.0f;
      break;
    case kAnimB3d:
    case kAnimDae:
      available = g_sceneModel->HasAnimation();
      break;
    case kAnimMd2:
      // Each mesh is one frame, so a single mesh is a still model.
      available = g_frameModel->meshCount > 1;
      break;
    case kAnimMd3Player:
      available = true;
      break;
    default:
      break;
  }
  // The panel layout and the play button read g_animationKind, so a file that could hold an
  // animation but has none must not keep its kind.
  if (!available) g_animationKind = kAnimNone;
  return available;
}

void SetBackgroundSlots(int slots) {
  cUiWindow* background = g_modelPanel ? g_modelPanel->FindAnyChild(kModelPanelBackground) : nullptr;
  // The strip behind the buttons is as wide as the slots in use and 32 high: 5 slots of 40 would
  // give 200 by 32.
  RECT rect{0, 0, slots * g_panelButtonSlot, 32};
  if (background) background->SetRect(&rect);
}

// The animation button in slot 0 only with an animation, the texture button only for MD2 and MS3D with one.
void LayOutModelPanel(bool animated) {
  if (!g_modelPanel) return;
  cUiButton* animation = FindButton(g_modelPanel, kAnimationButton);
  if (animation) {
    animation->SetSkinTexture(g_playSkin);
    animation->SetEnabled(animated);
  }
  cUiWindow* texture = g_modelPanel->FindAnyChild(kModelTextureButton);
  // The button's position records whether the buttons are already shifted to make room for it.
  // Reading it here keeps a second animated model from shifting them again, and a still model from
  // shifting them back twice.
  bool inSlotZero = animation && animation->GetRect()->left == g_panelButtonInset;
  if (g_animationKind != kAnimNone) {
    // Counts the slots left out of the background. An animated MD2 hides none; an animated B3D
    // hides the texture button, so it gets one slot less. A model without animation loses both and
    // takes the branch below.
    int hidden = 0;
    if (animation && animation->IsEnabled()) {
      if (!inSlotZero) g_modelPanel->OffsetChildren(g_panelButtonSlot, 0);
      animation->SetVisible(true);
    } else {
      hidden = 1;
    }
    if (g_animationKind == kAnimMd2 || g_animationKind == kAnimMs3d) {
      if (texture) texture->SetVisible(true);
    } else {
      if (texture) texture->SetVisible(false);
      ++hidden;
    }
    SetBackgroundSlots(g_modelPanelSlots - hidden);
  } else {
    if (inSlotZero) g_modelPanel->OffsetChildren(-g_panelButtonSlot, 0);
    if (animation) animation->SetVisible(false);
    if (texture) texture->SetVisible(false);
    SetBackgroundSlots(g_modelPanelSlots - 2);
  }
  cUiWindow* background = g_modelPanel->FindAnyChild(kModelPanelBackground);
  int w = background ? background->Width() : 0;
  // Centres the panel by its background, which is why the background is sized first. In a client
  // area 800 wide, a background of 400 leaves a margin of 200, so the panel runs from 200 to 600;
  // it is 32 high and ends 4 above the bottom.
  int margin = (g_clientWidth - w) / 2;
  RECT place{g_clientRect.left + margin, g_clientRect.bottom - 36, g_clientRect.right - margin,
             g_clientRect.bottom - 4};
  g_modelPanel->SetRect(&place);
}

void AddModelHistory(const char* path) {
  const char* name = nullptr;
  if (g_listSource == 3 || g_listSource == 5) {
    // A model opened from the favourites or the history keeps the name selected in that combo box,
    // which may differ from its file name. Without a selection the name is null.
    cUiComboBox* combo = FindWidget<cUiComboBox>(
        g_browserBar, g_listSource == 3 ? kFavouriteModelsCombo : kRecentModelsCombo, kUiTypeComboBox);
    if (!combo) return;
    sUiListItem* item = combo->GetSelectedItem();
    name = item ? item->text : nullptr;
  } else {
    name = AfterLastSeparator(path);
    // A path without a separator gives no name, and no history entry is made.
    if (!name) return;
  }
  AddHistoryEntry(g_modelHistory, name, path);
}

// List box 1793: one item per favourite model; the item data is the entry's index in g_modelFavourites.
void FillModelList() {
  if (!g_modelListContainer) return;
  if (cUiListBox* list = FindListBox(g_modelListContainer, kModelList)) {
    list->Clear();
    if (g_modelFavourites)
      for (size_t i = 0; i < g_modelFavourites->size(); ++i)
        list->AddItem((*g_modelFavourites)[i].name.c_str(), int(i));
    list->SelectIndex(-1);
  }
  g_modelListContainer->visible = g_modelListShown;
}

// ---- images ----

// List box 1792: item i stands for entry i of the image list; its data is the entry's index.
void FillFileList() {
  cUiListBox* list = FindListBox(g_fileListContainer, kFileList);
  if (!list) return;
  list->Clear();
  const std::vector<sImageEntry>& entries = g_imageManager->entries;
  // Favourites and history carry their own names, so the text comes from the source list and not
  // from the paths. The order has to match the one ScanImageFolder uses, with the history read
  // from back to front, or a name would stand beside the wrong image.
  if (g_listSource == 2 || g_listSource == 4) {
    const sEntryList* source = g_listSource == 2 ? g_favourites : g_imageHistory;
    if (source) {
      if (g_listSource == 2)
        for (const sListEntry& e : *source) list->AddItem(e.name.c_str(), 0);
      else
        for (auto e = source->rbegin(); e != source->rend(); ++e) list->AddItem(e->name.c_str(), 0);
    }
    // The items were added with data 0 and get their index now. The loop stops at the shorter of
    // the two lists, so a difference in length does not read past either.
    for (size_t i = 0; i < entries.size() && int(i) < list->Count(); ++i) list->SetItemData(int(i), int(i));
  } else {
    for (size_t i = 0; i < entries.size(); ++i) {
      const char* name = AfterLastSeparator(entries[i].path);
      if (!name) continue;
      std::string text(name);
      size_t dot = text.rfind('.');
      // Only the last extension is cut: "a.b.jpg" is listed as "a.b".
      if (dot != std::string::npos) text.resize(dot);
      list->AddItem(text.c_str(), int(i));
    }
  }
}

void SelectCurrentInFileList(const char* path) {
  cUiListBox* list = FindListBox(g_fileListContainer, kFileList);
  if (!list) return;
  int current = int(g_imageManager->Current());
  // Uses the image list's position as the item number, so it has to run after FillFileList has put
  // the items in the same order.
  list->SetSelection(current);
  const char* text = list->IsValidIndex(current) ? list->GetItemText(current) : nullptr;
  // The history takes the name shown in the list box; a position without an item adds no entry.
  if (text) AddHistoryEntry(g_imageHistory, text, path);
}

}  // namespace

bool OpenModelFile(const char* path, bool fromOutside) {
  if (!path) return false;
  // The document already open is not loaded again and counts as a success. This also keeps its
  // camera and animation as they are.
  if (g_documentKind != kDocNone && std::strcmp(g_documentPath, path) == 0) return true;
  cDocumentLock lock;
  // Saved now because the kind is overwritten below, while the failure path and the filling of the
  // model list still need to know what was open before.
  int previousKind = g_documentKind;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return true;

  g_documentLoading = true;
  // Runs while the old document still exists, so the transition can start from what is on screen.
  if (fromOutside) ZoomTransitionOut();
  // CloseDocument reads the old g_documentKind to choose what to free and g_slideShowRunning to
  // stop the timer. Both may be changed only after this call.
  CloseDocument();
  g_slideShowRunning = false;
  g_documentKind = kDocFrameModel;
  g_animationKind = kAnimNone;
  g_autoRotateAxis = 0;

  const sModelRow* row = FindModelRow(dot + 1);
  sLoadedModel model;
  if (!row) {
    FailOpen(previousKind, kModelOpenFailed);
    return false;
  }
  if (row->family != kFamilyMd3) g_animationKind = row->animationKind;
  if (!LoadModel(*row, path, &model)) {
    FailOpen(previousKind, kModelOpenFailed);
    return false;
  }

  // AnimationAvailable runs first, as the argument, and may clear g_animationKind, which
  // LayOutModelPanel then reads. The model has to be loaded by now, because the check reads its
  // frames or its time.
  LayOutModelPanel(AnimationAvailable());
  AddModelHistory(path);
  g_contentDraw = model.draw;
  g_modelVertexCount = int(model.vertices);
  g_modelTriangleCount = int(model.triangles);
  std::snprintf(g_documentPath, sizeof g_documentPath, "%s", path);

  CloseLibraryBrowser();
  SetWindowTitle(model.titleName);
  // A flat or single-point model can have a radius near zero, which would put the camera on its
  // centre; the lower limit keeps some distance.
  float radius = model.radius < kMinModelRadius ? kMinModelRadius : model.radius;
  if (g_viewerCamera) {
    g_viewerCamera->inputEnabled = true;
    // The camera stands 2.2 radii in front of the centre, toward negative z: a centre at z 5 and a
    // radius of 10 put the eye at z -17.
    sVector3 eye{model.centre.x, model.centre.y, model.centre.z - 2.2f * radius};
    g_viewerCamera->SetViewParams(eye, model.centre);
  }
  SetProjection(radius);
  // From one model to the next the list still holds its items. It needs filling after an image,
  // whose opening clears it, or after the start.
  if (previousKind == kDocNone || previousKind == kDocImage) FillModelList();

  // Kept so that OnWindowSize can fit the projection again without asking the model for its
  // radius.
  g_documentSize = radius;
  SetVisible(g_modelPanel, true);
  SetVisible(g_imagePanel, false);
  g_documentLoading = false;
  // A model is not shown in the compact view, so the menu bar and the header come back and the
  // mini panel is hidden, though not deleted.
  if (g_miniPanel) {
    SetVisible(g_menuContainer, true);
    SetVisible(g_miniPanel, false);
    g_headerShown = true;
  }
  SetToolsItemsEnabled(false);
  // The rotation axis was set to 0 above, so a button still checked from the last model would show
  // a rotation that no longer runs.
  for (int id : kAutoRotateButtons)
    if (cUiButton* button = FindButton(g_modelPanel, id); button && button->checked)
      button->SetChecked(false, kUiStateNormal);
  return true;
}

void ScanImageFolder(const char* folder) {
  if (!g_imageManager) return;
  // The favourites and the history name their files themselves, so the folder is not read for
  // these two sources.
  if (g_listSource == 2) {
    if (g_favourites)
      for (const sListEntry& e : *g_favourites) g_imageManager->AddFile(e.path.c_str());
    return;
  }
  if (g_listSource == 4) {
    if (g_imageHistory)
      for (auto e = g_imageHistory->rbegin(); e != g_imageHistory->rend(); ++e)
        g_imageManager->AddFile(e->path.c_str());
    return;
  }
  // The folder must end in a separator, because the pattern is just appended: "C:\pics\" becomes
  // "C:\pics\*.*".
  if (!folder) return;
  char pattern[kPathBuffer];
  // snprintf returns the length it needed, so a result of 520 or more means the text was cut. Such
  // a folder is left out here, and such a file below, because a cut path would name something
  // else.
  if (std::snprintf(pattern, sizeof pattern, "%s*.*", folder) >= int(sizeof pattern)) return;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    // Skips subfolders together with the entries "." and "..", so the list holds the images of
    // this one folder.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char path[kPathBuffer];
    if (std::snprintf(path, sizeof path, "%s%s", folder, found.cFileName) >= int(sizeof path)) continue;
    if (IsImageFile(path)) g_imageManager->AddFile(path);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// CloseDocument empties g_documentPath before path is read again, so path must not point into that
// buffer. Unlike a model, an image that is already open is loaded anew.
bool OpenImageFile(const char* path, bool fromOutside) {
  if (!path) return false;
  cDocumentLock lock;
  int previousKind = g_documentKind;
  g_documentLoading = true;
  ZoomTransitionOut();

  // The cube's faces and bar are released before the new image is loaded, and the frame function
  // goes back to the home mode so that the cube's is not called without them.
  if (g_cubeActive) {
    ReleaseCubeFaces();
    delete g_cubeBar;
    g_cubeBar = nullptr;
    SetBrowserVisible(true);
    g_modeFunction = HomeModeFrame;
    g_cubeActive = false;
  }
  if (fromOutside) CloseLibraryBrowser();
  // Coming from a model, the list of models is hidden and emptied; OpenModelFile fills it again
  // when the next model follows an image.
  if (previousKind != kDocNone && previousKind != kDocImage && g_modelListContainer) {
    g_modelListContainer->visible = false;
    if (cUiListBox* list = FindListBox(g_modelListContainer, kModelList)) list->Clear();
  }
  // The slide show flag is cleared after this call, because CloseDocument uses it to decide
  // whether the timer has to be stopped.
  CloseDocument();
  g_slideShowRunning = false;
  g_autoRotateAxis = 0;
  g_animationKind = kAnimNone;

  g_stripContainer = new (std::nothrow) cUiContainer;
  g_imageManager = new (std::nothrow) cImageManager;
  // If just one of the two could be made, FailOpen still frees it through CloseDocument.
  if (!g_stripContainer || !g_imageManager) {
    FailOpen(previousKind, kImageOpenFailed);
    return false;
  }
  if (cUiButton* play = FindButton(g_imagePanel, kSlideShowButton)) play->SetSkinTexture(g_playSkin);

  char folder[kPathBuffer];
  FolderOf(path, folder);
  if (g_graphics && g_textureManager) {
    g_imageManager->graphics = g_graphics;
    g_imageManager->textureManager = g_textureManager;
    // The manager's window is as wide as the strip, and it has to be set before an image is
    // selected, since the textures are loaded for that window.
    g_imageManager->windowSize = unsigned(g_thumbnailCount);
  }
  ScanImageFolder(folder);
  if (g_listSource != 0 && g_listSource != 1)
    g_imageManager->LoadWindowAt(g_selectedIndex < 0 ? g_imageManager->End() : size_t(g_selectedIndex));
  else
    g_imageManager->Select(path, true);

  // Nothing to show (no listed entry for the file, or a file that cannot be read as an image): a failed open.
  cImageManager::Position current = g_imageManager->Current();
  // The comparison with End comes first, because End is no valid index into the entries.
  cTexture* texture = current != g_imageManager->End() && g_textureManager
                          ? g_textureManager->GetTexture(g_imageManager->entries[current].textureHandle)
                          : nullptr;
  if (!texture) {
    FailOpen(previousKind, kImageOpenFailed);
    return false;
  }

  LayoutThumbnailStrip();
  // Hidden for now; the strip is shown further down if its flag is set and the compact view is
  // off.
  g_stripContainer->visible = false;
  FillFileList();
  SelectCurrentInFileList(path);

  g_imageWidth = texture->width ? int(texture->width) : 1;
  g_imageHeight = texture->height ? int(texture->height) : 1;
  std::snprintf(g_documentPath, sizeof g_documentPath, "%s", path);
  SetWindowTitle(path);
  // The size in bytes divided by 1024: a file of 1536 bytes gives 1.5.
  g_imageFileSizeKb = float(QueryFileSize(path)) / 1024.0f;
  SetupImageCamera();

  // The normal view shows the image panel and whichever lists were left on. The compact view shows
  // the mini panel alone and hides the menu bar and the header.
  if (!g_miniPanel) {
    if (g_fileListShown) SetVisible(g_fileListContainer, true);
    if (g_stripShown) g_stripContainer->visible = true;
    SetVisible(g_imagePanel, true);
  } else {
    if (cUiButton* play = FindButton(g_miniPanel, kSlideShowButton)) play->SetSkinTexture(g_playSkin);
    g_miniPanel->visible = true;
    SetVisible(g_menuContainer, false);
    UpdatePrevNextButtons(g_miniPanel);
    g_headerShown = false;
  }
  // Updated in the compact view as well, so the buttons are right when that view is left.
  UpdatePrevNextButtons(g_imagePanel);
  SetVisible(g_modelPanel, false);
  // Set late: until here g_documentKind still tells of the previous document, and a failure above
  // leaves through FailOpen, which resets it.
  g_documentKind = kDocImage;
  g_documentLoading = false;
  SetToolsItemsEnabled(true);
  g_contentDraw = DrawImageDocument;
  return true;
}

void UpdatePrevNextButtons(cUiContainer* container) {
  if (!container || !g_imageManager) return;
  cUiButton* next = FindButton(container, kNextButton);
  cUiButton* previous = FindButton(container, kPreviousButton);
  // During a slide show both buttons are off, so the show alone moves the list. Callers run this
  // again after the show has ended to switch them back on.
  if (g_slideShowRunning) {
    if (next) next->SetEnabled(false);
    if (previous) previous->SetEnabled(false);
    return;
  }
  size_t count = g_imageManager->entries.size();
  cImageManager::Position current = g_imageManager->Current();
  // With 5 images, position 4 has no next one. The count is tested first: for an empty list count
  // - 1 would wrap round to a huge number.
  if (next) next->SetEnabled(!(count < 2 || current == count - 1));
  if (previous) previous->SetEnabled(!(count < 2 || current == 0));
  if (cUiButton* play = FindButton(container, kSlideShowButton)) play->SetEnabled(count >= 2);
}

// Frees what g_documentKind names and does not change that value, so callers set it afterwards. It
// may be called twice in a row: each pointer is tested or cleared, and deleting null does nothing.
void CloseDocument() {
  if (g_toolDialogContainer) CloseToolDialog();
  if (g_modelTexture) {
    if (g_textureManager) g_textureManager->Release(g_modelTexture);
    g_modelTexture = 0;
  }
  g_documentPath[0] = '\0';
  if (g_documentKind == kDocImage) {
    if (g_stripContainer) {
      for (int i = 0; i < g_thumbnailCount; ++i)
        if (cUiWindow* cell = g_stripContainer->FindAnyChild(kFirstThumbnailButton + i)) cell->overlay = 0;
      g_stripContainer->visible = false;
      delete g_stripContainer;
      g_stripContainer = nullptr;
    }
    if (g_fileListContainer) {
      g_fileListContainer->visible = false;
      if (cUiListBox* list = FindListBox(g_fileListContainer, kFileList)) list->Clear();
    }
    delete g_imageManager;
    g_imageManager = nullptr;
    if (g_textureManager) {
      // With an interval of 0 the purge need not wait for unused textures to age, so it comes
      // after the image manager has been deleted. The user's cache time is then put back for
      // normal running.
      g_textureManager->purgeInterval = 0;
      g_textureManager->Purge();
      g_textureManager->purgeInterval = DWORD(g_cacheTime);
    }
    if (g_slideShowRunning) {
      g_slideTimerActive = false;
      if (g_slideShowTimer) {
        g_slideShowTimer->enabled = false;
        RemoveEventReceiver(g_slideShowTimer);
      }
    }
    g_navigatorShown = false;
    // The texture may have gone with the purge, so the pointer must not outlive it.
    g_currentImage = nullptr;
    g_contentDraw = nullptr;
    return;
  }
  DestroyModels();
  // An open whose objects could not all be made leaves the image list behind: free it with the rest.
  delete g_stripContainer;
  g_stripContainer = nullptr;
  delete g_imageManager;
  g_imageManager = nullptr;
  if (g_textureManager) {
    // The loop goes over the addresses of the two globals, so clearing the target clears the
    // globals themselves and not copies of them.
    for (cTexture** target : {&g_transitionFrom, &g_transitionTo}) {
      if (*target) g_textureManager->DeleteTexture((*target)->handle);
      *target = nullptr;
    }
  }
  g_contentDraw = nullptr;
}

void SetWindowTitle(const char* name) {
  // In full screen the title is left unchanged.
  if (g_fullScreen) return;
  const char* product = g_windowTitle[0] ? g_windowTitle : kProductTitle;
  char title[kPathBuffer];
  // Null gives the product name alone; a name is put behind it, as in "Zelmora - a.jpg" when
  // g_windowTitle is empty. A title too long for the buffer is cut.
  if (name)
    std::snprintf(title, sizeof title, "%s - %s", product, name);
  else
    std::snprintf(title, sizeof title, "%s", product);
  SetWindowTextA(g_mainWindow, title);
}

void ReturnToBrowser() {
  if (g_messageQueue) {
    // Events still waiting were meant for the document that failed to open, so they are dropped
    // before the browser comes up.
    g_messageQueue->Clear();
    g_messageQueue->ResetReadPosition();
  }
  // The compact view is left first, so that whatever panels it brings back are hidden by the lines
  // below.
  if (g_miniPanel) LeaveCompactMode();
  SetVisible(g_imagePanel, false);
  // The flag itself stays set, so the file list returns with the next image.
  if (g_fileListShown) SetVisible(g_fileListContainer, false);
  if (g_stripShown) SetVisible(g_stripContainer, false);
  SetVisible(g_modelPanel, false);
  if (g_modelListShown) SetVisible(g_modelListContainer, false);
  OpenLibraryBrowser();
  ShowWelcomeScreen();
  g_modeFunction = HomeModeFrame;
}

void OpenOutsideFile(const char* path) {
  // Has to be set before either open, because the scan of images and the model history both read
  // it; an old value would list the favourites or take a name from a combo box. A file that is
  // neither an image nor a model is ignored.
  g_listSource = 0;
  if (IsImageFile(path)) {
    if (!OpenImageFile(path, true)) ReturnToBrowser();
  } else if (IsModelFile(path)) {
    if (!OpenModelFile(path, true)) ReturnToBrowser();
  }
}

void OnWindowSize() {
  GetClientRect(g_mainWindow, &g_currentClientRect);
  // The client rectangle is stored in any case, but while one of these screens is open the
  // projection is not fitted to the document.
  if (g_libraryOpen || g_configOpen || g_helpOpen) return;
  SetProjection(g_documentSize);
}
