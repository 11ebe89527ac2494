// Widget look-ups by id and type, the feedback message and the library cell test of the handlers.
#include "app/handler_support.h"

#include "app/document_globals.h"
#include "app/image_manager.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/slider.h"

// Looks widgets up by id for the handlers and returns one only when its type code matches, so the
// static_cast in FindWidget never turns a widget of another kind into the wrong class. The typed
// finders differ only in the class and code they pass on. ShowFeedback stamps the time from which
// the message's fade is measured.
cUiWindow* FindWidgetOfType(cUiContainer* container, int id, int type) {
  if (!container) return nullptr;
  cUiWindow* widget = container->FindAnyChild(id);
  return widget && widget->type == type ? widget : nullptr;
}

cUiButton* FindButtonWidget(cUiContainer* container, int id) {
  return FindWidget<cUiButton>(container, id, kUiTypeButton);
}
cUiMenu* FindMenuWidget(cUiContainer* container, int id) { return FindWidget<cUiMenu>(container, id, kUiTypeMenu); }
cUiListBox* FindListBoxWidget(cUiContainer* container, int id) {
  return FindWidget<cUiListBox>(container, id, kUiTypeListBox);
}
cUiSlider* FindSliderWidget(cUiContainer* container, int id) {
  return FindWidget<cUiSlider>(container, id, kUiTypeSlider);
}

void ShowFeedback(const char* text) {
  if (!g_feedbackWindow) return;
  g_feedbackWindow->SetText(text);
  if (!g_feedbackWindow->IsVisible()) g_feedbackWindow->SetVisible(true);
  g_feedbackTime = PlatformClock();
}

// The range is half open: with g_itemsPerPage at 12, kBrowserCellId + 11 is the last id accepted.
bool IsLibraryCell(int control) { return control >= kBrowserCellId && control < kBrowserCellId + g_itemsPerPage; }

std::string CurrentImagePath() {
  if (!g_imageManager) return "";
  const cImageManager::Position current = g_imageManager->current;
  // An entry may lack a path, and a std::string must not be built from null.
  if (current >= g_imageManager->End() || !g_imageManager->entries[current].path) return "";
  return g_imageManager->entries[current].path;
}
