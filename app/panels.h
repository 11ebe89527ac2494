// The viewer's permanent controls: the main menu bar with its Tools menu tree, the image panel and the model
// panel along the bottom edge, and the round mini panel of the compact view. Every control reports back only by
// events in the message queue. Also the look every application menu shares and the items of the two context
// menus that the handlers build when they are first needed.
#pragma once

class cUiMenu;

// Fill g_menuContainer (made by the main screen), register it with id 0x2000 and show it.
bool BuildMainMenu();
// Fill and register g_imagePanel (id 0x2002); it stays hidden.
bool BuildImagePanel();
// Fill and register g_modelPanel (id 0x200c); the document opener places it.
bool BuildModelPanel();
// Make, fill, place, register and show g_miniPanel (id 0x200f); true at once when it exists.
bool BuildMiniPanel();

// The slide-show look of buttons 769 and 787 and the stop look they swap to (texture handles).
extern int g_playSkin;
extern int g_stopSkin;
// Slot count of the model panel, by which the opener sizes it.
extern int g_modelPanelSlots;

// A hidden menu of that id with the application's menu look: font g_font12, nine-patch skin "menu-panel.png"
// with margins 15, padding 10, 6, 10, 6, outer margins 0, 0, 5, 5, highlight margin 8, separator "dot.png" and
// highlight "menu-highlight.png". Null when it cannot be made.
cUiMenu* CreateApplicationMenu(int id);
// The items of the library pages' item menu 304: "上移", "下移", "编辑", "删除" and "打开" with separators.
bool AppendItemMenuItems(cUiMenu* menu);
// The caption and the four thumbnail counts of the strip's menu 1536, the item of g_thumbnailCount checked.
bool AppendThumbnailCountItems(cUiMenu* menu);
