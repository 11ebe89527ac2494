// Selections in the image file list and the model list, and a new thumbnail count applied to the image list.
#include "app/list_selection.h"

#include <ctime>
#include <string>

#include "app/document_globals.h"
#include "app/documents.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_manager.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/thumbnail_strip.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "ui/container.h"
#include "ui/list_box.h"

namespace {

constexpr int kFileListBox = 0x700;
constexpr int kModelListBox = 0x701;
constexpr int kFirstStripCell = 65537;
constexpr int kFirstStripBackground = 66537;

cUiListBox* ListBoxOf(cUiContainer* container, int id) {
  if (!container) return nullptr;
  cUiWindow* widget = container->FindAnyChild(id);
  return widget && widget->type == kUiTypeListBox ? static_cast<cUiListBox*>(widget) : nullptr;
}

// Removes and deletes a widget of the strip, looked up among the normal widgets and then the popups.
void RemoveStripWidget(int id, bool dropOverlay) {
  cUiWindow* widget = g_stripContainer->FindChild(id);
  if (!widget) widget = g_stripContainer->FindPopup(id);
  if (!widget) return;
  // The picture belongs to the image list, which releases it.
  if (dropOverlay) widget->SetOverlayTexture(0);
  g_stripContainer->RemoveChild(widget);
}

// The path of item i of the model list: the list holds the favourite models, item i for entry i; null when the
// item has no entry.
const char* ModelListPath(int index) {
  if (!g_modelFavourites || index < 0 || size_t(index) >= g_modelFavourites->size()) return nullptr;
  return (*g_modelFavourites)[size_t(index)].path.c_str();
}

// The texture of the current entry of the image list; null when it has none.
cTexture* CurrentTexture(cImageManager* images) {
  const cImageManager::Position current = images->current;
  const int handle = current < images->entries.size() ? images->entries[current].textureHandle : 0;
  return g_textureManager ? g_textureManager->GetTexture(handle) : nullptr;
}

// The shown picture follows the current entry of the image list, also when its file could not be loaded (a 1 x 1
// picture then): never a texture that the list's window has let go. The image is laid out again.
void FollowCurrentEntry(cImageManager* images) {
  cTexture* texture = CurrentTexture(images);
  g_currentImage = texture;
  if (texture) {
    g_imageFileSizeKb = float(QueryFileSize(texture->fileName)) / 1024.0f;
    g_imageWidth = texture->width ? int(texture->width) : 1;
    g_imageHeight = texture->height ? int(texture->height) : 1;
  } else {
    g_imageWidth = g_imageHeight = 1;
  }
  SetupImageCamera();
}

}  // namespace

void OnImageListSelect(sEvent*) {
  cUiListBox* list = ListBoxOf(g_fileListContainer, kFileListBox);
  if (!list) return;
  BeginImageTransition();
  sUiListItem* item = list->GetSelectedItem();
  const int selected = list->GetNextSelected(-1);
  cImageManager* images = g_imageManager;
  // Item i stands for entry i of the image list; an item without its entry selects nothing.
  if (!item || !images || selected < 0 || size_t(selected) >= images->entries.size()) {
    CaptureNewImage();
    return;
  }
  const cImageManager::Position index = cImageManager::Position(selected);
  if (images->current != index) {
    images->ReleaseWindow();
    if (!images->LoadWindowAt(index)) {
      // Nothing is loaded now: the picture the window held is no longer the list's to show.
      FollowCurrentEntry(images);
      CaptureNewImage();
      return;
    }
  }
  const char* path = images->entries[index].path;
  AddHistoryEntry(g_imageHistory, item->text, path);
  LayoutThumbnailStrip();
  SetWindowTitle(path);
  FollowCurrentEntry(images);
  if (g_miniPanel) UpdatePrevNextButtons(g_miniPanel);
  UpdatePrevNextButtons(g_imagePanel);
  CaptureNewImage();
}

void OnModelListSelect(sEvent*) {
  cUiListBox* list = ListBoxOf(g_modelListContainer, kModelListBox);
  if (!list || !list->GetSelectedItem()) return;
  const int index = list->GetNextSelected(-1);
  const char* path = ModelListPath(index);
  if (path && IsModelFile(path)) {
    // The opener may refill the list: keep what the history needs first.
    const std::string name = list->GetItemText(index) ? list->GetItemText(index) : "";
    const std::string kept = path;
    if (OpenModelFile(kept.c_str(), false))
      AddHistoryEntry(g_modelHistory, name.c_str(), kept.c_str());
    else
      ReturnToBrowser();
    return;
  }
  ShowFeedback("打开模型文件出错，资源不存在或格式不支持！^_^");
}

void SetThumbnailCount() {
  cUiListBox* list = ListBoxOf(g_fileListContainer, kFileListBox);
  cImageManager* images = g_imageManager;
  if (!list || !images || int(images->windowSize) == g_thumbnailCount || !list->GetSelectedItem()) return;
  const int selected = list->GetNextSelected(-1);
  if (selected < 0 || size_t(selected) >= images->entries.size() || !images->entries[size_t(selected)].path) return;
  const int old = int(images->windowSize);
  images->windowSize = unsigned(g_thumbnailCount);
  images->ReleaseWindow();
  images->Select(images->entries[size_t(selected)].path, g_listSource == 0);
  // A window that could not be found again holds no picture: the one shown has been let go.
  if (CurrentTexture(images) != g_currentImage) FollowCurrentEntry(images);
  if (old > g_thumbnailCount && g_stripContainer) {
    for (int k = g_thumbnailCount; k < old; ++k) {
      RemoveStripWidget(kFirstStripCell + k, true);
      RemoveStripWidget(kFirstStripBackground + k, false);
    }
  }
  LayoutThumbnailStrip();
}
