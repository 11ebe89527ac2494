// The container's edit menu: a popup menu of four edit commands for its input boxes.
#include <algorithm>
#include <new>

#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "ui/container.h"
#include "ui/menu.h"
#include "ui/skin_folder.h"

void cUiContainer::CreateEditMenu() {
  // The old menu may still sit among the popups: it leaves them before it goes.
  if (editMenu) {
    RemoveActiveWidget(editMenu, this);
    popups.erase(std::remove(popups.begin(), popups.end(), editMenu), popups.end());
  }
  delete editMenu;
  editMenu = new (std::nothrow) cUiMenu;
  if (!editMenu) return;
  const std::string panel = SkinFilePath("menu-panel.png");
  editMenu->Create(g_graphics, g_font12, nullptr, panel.c_str(), nullptr, true, false);
  editMenu->kind = kUiMenuPopup;
  static const char* const kTexts[] = {"全选", "剪切", "复制", "粘贴"};
  for (int i = 0; i < 4; ++i) editMenu->InsertItem(int(editMenu->items.size()), i, kTexts[i], false);
  editMenu->SetHighlightSkin(SkinFilePath("menu-highlight.png").c_str());
  editMenu->SetVisible(false);
}
