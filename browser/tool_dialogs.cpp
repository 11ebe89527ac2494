// The find, lighting and default-material dialogs of the tool-dialog container: their widgets, their slide in
// from the top-right corner and out again, and their buttons.
#include "browser/tool_dialogs.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/browser_globals.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/find.h"
#include "browser/image_search.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "browser/screen_widgets.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/render_settings.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/input_box.h"
#include "ui/menu.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

// The render settings of the model view, made at start-up with the screen.
extern sRenderSettings* g_renderSettings;

namespace {

// Builds and runs three dialogs that take turns in g_toolDialogContainer, with g_toolDialog
// telling which is open: 2 for find, 3 for lighting, 4 for material. The lighting and material
// dialogs share one builder and one refresh function, both driven by a constant sColourDialog,
// while the find dialog fills a container its caller has already stored. The defaults handlers
// write the globals first and then refresh the widgets from them. Closing only starts a slide and
// puts the dialog on the closing list, so the container and its state stay set for the length of
// the slide.
constexpr int kToolDialogId = 0x2008;
constexpr DWORD kToolSlideMs = 800;
constexpr char kNotFound[] = "抱歉，无法找到指定的项目，请确保名称正确！^_^";

constexpr sButtonColours kFindButtonColours{0x80E0E0E0, 0x80FFFF99, 0x80B0B0B0, 0x80FFFFFF, 0x80FFFFCC};
constexpr sButtonColours kColourButtonColours{0x80E0E0E0, 0x80FFFF99, 0x80B0B09B, 0x80FFFFFF, 0x80FFFFCC};

// The ids, title, tabs and colours that tell the lighting dialog from the material dialog.
struct sColourDialog {
  int state;  // g_toolDialog
  // red is the first of three consecutive slider ids: with 1059 for red, green is 1060 and blue
  // 1061.
  int tabBar, sample, hex, red;
  const char* title;
  const char* tabs[4];
  // Loops over the tabs stop at this count, so the null fourth title of the lighting dialog is
  // never used.
  int tabCount;
};

const sColourDialog kLighting{3, 1056, 1057, 1058, 1059, "设置系统光照参数", {"漫反射光颜色", "环境光颜色", "镜面光颜色", nullptr}, 3};
const sColourDialog kMaterial{4, 1072, 1073, 1074, 1075, "设置默认材质参数",
                              {"漫反射光系数", "环境光系数", "镜面光系数", "放射光系数"}, 4};

// The colour the tab shows.
D3DCOLOR TabColour(const sColourDialog& dialog, int tab) {
  if (dialog.state == 3) {
    switch (tab) {
      case 1: return g_lightAmbientColour;
      case 2: return g_lightSpecularColour;
      // Any index other than 1 or 2 falls back to the diffuse colour, so the function has an
      // answer even when no valid tab is selected.
      default: return g_lightDiffuseColour;
    }
  }
  switch (tab) {
    case 1: return g_matAmbientColour;
    case 2: return g_matSpecularColour;
    case 3: return g_matEmissiveColour;
    default: return g_matDiffuseColour;
  }
}

void AddBackground(cUiContainer* dialog, int width, int height) {
  if (cUiWindow* back = AddWindow(dialog, 512, RECT{0, 0, width, height}, "panel1.png", nullptr, true, nullptr)) {
    back->SetMargins(8, 8, 8, 8);
    // The top byte is alpha: opaque while the library is open, otherwise 0xC0, about three
    // quarters.
    back->SetColor(g_libraryOpen ? 0xFFFFFFFF : 0xC0FFFFFF, true);
  }
}

// Slides the tool dialog in from the top-right corner of the client area, unless it is sliding already.
void SlideIn(cUiContainer* dialog, const RECT& place, int riseAbove) {
  if (dialog->sliding) return;
  dialog->visible = true;
  // The resting place comes first and the point outside the window second. For a client area 1024
  // wide with its top at 0, a riseAbove of 115 gives the outside point (1024, -115).
  dialog->Slide(POINT{place.left, place.top}, POINT{g_clientRect.right, LONG(g_clientRect.top) - riseAbove}, false,
                kToolSlideMs);
}

// Slides the tool dialog out to the top-right corner; the mode function closes it when the slide ends.
void CloseSlide() {
  cUiContainer* dialog = g_toolDialogContainer;
  if (!dialog) return;
  // Half the height matches the riseAbove values used on the way in: 230 gives 115 and 190 gives
  // 95, so a dialog leaves toward the point it came from.
  const LONG height = dialog->rect.bottom - dialog->rect.top;
  dialog->Slide(POINT{g_clientRect.right, LONG(g_clientRect.top) - height / 2}, POINT{dialog->rect.left, dialog->rect.top},
                true, kToolSlideMs);
  AddClosingDialog(dialog);
}

void BuildColourDialog(const sColourDialog& kind) {
  if (g_toolDialog == kind.state) return;
  // A different tool dialog is closed first, since the pointer to it is about to be overwritten.
  if (g_toolDialogContainer) CloseToolDialog();
  auto* dialog = new (std::nothrow) cUiContainer;
  if (!dialog) {
    // The previous dialog is gone by now, so the state has to say that none is open.
    g_toolDialog = 0;
    return;
  }
  g_toolDialogContainer = dialog;
  // Only this rectangle is in client coordinates; the widgets' rectangles below count from the
  // dialog's own top-left corner.
  const RECT place = CentredRect(456, 230);
  AddBackground(dialog, 456, 230);
  const RECT titleRect{128, 10, 328, 40};
  AddRule(dialog, 515, RECT{5, 45, 451, 46}, "dot.png", 0x80909090, kind.title, g_font18, &titleRect);
  if (cUiTabBar* tabs = CreateUiTabBar(kind.tabBar)) {
    const RECT rect{30, 60, 426, 180};
    tabs->Create(g_graphics, g_font12, &rect, nullptr, nullptr, false, false);
    tabs->eventMask = kUiEventPressed;
    tabs->kind = kTabBarLeftColumn;
    tabs->lineLook = true;
    // The tabs take x from 30 to 130, which leaves the panel from 150 on to the sample and
    // sliders.
    tabs->tabWidth = 100;
    tabs->tabHeight = 40;
    tabs->tabSpacing = 0;
    tabs->tabOffsetX = 0;
    tabs->tabOffsetY = 0;
    // Called before the single colours below, so that those assignments have the last word.
    tabs->UseGreyColors();
    tabs->panelColor = 0xE0B0B0B0;
    tabs->lineColor = 0xE0E0E0E0;
    tabs->selectedTextColor = 0xFF000000;
    tabs->tabTextColor = 0xFF333333;
    for (int i = 0; i < kind.tabCount; ++i) tabs->InsertTab(kind.tabs[i], i);
    tabs->SelectFirstTab();
    // The dialog owns the tab bar only once AddChild accepts it; if it refuses, the bar is deleted
    // here.
    if (!dialog->AddChild(tabs)) delete tabs;
  }
  // Tab 0 matches SelectFirstTab above, so the first colour shown belongs to the selected tab.
  const D3DCOLOR colour = TabColour(kind, 0);
  if (cUiWindow* sample = AddWindow(dialog, kind.sample, RECT{150, 85, 355, 95}, "sample.png", nullptr, true, nullptr)) {
    sample->SetColor(colour, true);
  }
  const D3DCOLOR tracks[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int i = 0; i < 3; ++i) {
    // The shift runs 16, 8, 0 for red, green and blue: 0xFF123456 gives 0x12, 0x34 and 0x56. The
    // mask drops the alpha byte.
    const int value = int(colour >> (16 - 8 * i)) & 0xFF;
    AddSlider(dialog, kind.red + i, RECT{150, 113 + 20 * i, 405, 117 + 20 * i}, "slider-track.png", tracks[i], 0, 255,
              value);
  }
  // Made without text; the ShowToolDialogColour call below writes the digits.
  AddLabel(dialog, kind.hex, RECT{325, 75, 405, 105}, nullptr, g_fontArial14, DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
           0xFF000000);
  ShowToolDialogColour(dialog, colour, kind.sample, kind.hex, kind.red);
  AddButton(dialog, 523, RECT{163, 190, 223, 214}, "button1.png", 8, g_font12, "默认", kColourButtonColours);
  if (cUiButton* close = AddButton(dialog, 519, RECT{233, 190, 293, 214}, "button1.png", 8, g_font12, "关闭",
                                   kColourButtonColours)) {
    close->SetDefault(true);
  }
  dialog->messageQueue = g_messageQueue;
  dialog->Register(kToolDialogId, kOrderBack);
  dialog->SetRect(&place);
  dialog->visible = true;
  SlideIn(dialog, place, 115);
  // Set last, after the whole dialog is built; from here on a repeated request for the same dialog
  // returns at the top.
  g_toolDialog = kind.state;
}

// The dialog's colour of the selected tab shown again after its defaults were set.
void ShowSelectedColour(const sColourDialog& kind) {
  if (!g_toolDialogContainer) return;
  // Passing the widget type with the id is what justifies the cast; a null result ends the
  // refresh.
  auto* tabs = static_cast<cUiTabBar*>(FindWidget(g_toolDialogContainer, kind.tabBar, kUiTypeTabBar));
  if (!tabs) return;
  ShowToolDialogColour(g_toolDialogContainer, TabColour(kind, tabs->selectedIndex), kind.sample, kind.hex, kind.red);
}

}  // namespace

// Shows one colour in three ways: sample, hex digits and sliders. The ids are parameters so that
// dialogs with different numbering can share it, and a widget that is not found is skipped while
// the others are still updated.
void ShowToolDialogColour(cUiContainer* dialog, D3DCOLOR colour, int sampleId, int hexId, int redSliderId) {
  if (!dialog) return;
  if (cUiWindow* sample = FindWidget(dialog, sampleId, kUiTypeWindow)) sample->SetColor(colour, true);
  if (cUiWindow* hex = FindWidget(dialog, hexId, kUiTypeWindow)) {
    // AppendHex2 adds to what is there: the prefix, six digits and the terminator take 9 of the 16
    // bytes. Each channel is masked to a byte because a larger value would add more than two
    // digits.
    char text[16] = "0x";
    AppendHex2(text, int(colour >> 16) & 0xFF);
    AppendHex2(text, int(colour >> 8) & 0xFF);
    AppendHex2(text, int(colour) & 0xFF);
    hex->SetText(text);
  }
  for (int i = 0; i < 3; ++i) {
    if (auto* slider = static_cast<cUiSlider*>(FindWidget(dialog, redSliderId + i, kUiTypeSlider))) {
      slider->SetValue(int(colour >> (16 - 8 * i)) & 0xFF);
    }
  }
}

// Does nothing while the find dialog or no dialog is open, so it can be called without checking
// the state first.
void ShowSelectedToolDialogColour() {
  if (g_toolDialog == 3) ShowSelectedColour(kLighting);
  if (g_toolDialog == 4) ShowSelectedColour(kMaterial);
}

// Needs a container already in g_toolDialogContainer and returns without touching anything if
// there is none. Unlike BuildColourDialog it neither sets g_toolDialog nor registers the
// container.
void BuildFindDialog(const char* title) {
  cUiContainer* dialog = g_toolDialogContainer;
  if (!dialog) return;
  const RECT place = CentredRect(280, 190);
  AddBackground(dialog, 280, 190);
  const RECT titleRect{90, 10, 190, 40};
  AddRule(dialog, 515, RECT{5, 45, 275, 46}, "dot1.png", 0x80909090, title, g_font18, &titleRect);
  AddInputBox(dialog, 516, RECT{30, 68, 250, 92}, g_font12, true);
  int textWidth = 0;
  int textHeight = 0;
  const char* searchText = "通过指定图像内容搜索";
  if (g_font12) g_font12->MeasureText(searchText, int(std::strlen(searchText)), textWidth, textHeight);
  // The link is as wide as its text: a text 120 wide would run from 80 to 200. Without a font both
  // sizes stay 0 and the link has no area.
  const int left = (280 - textWidth) / 2;
  if (cUiButton* search = AddButton(dialog, 805, RECT{left, 104, left + textWidth, 104 + textHeight}, nullptr, 0,
                                    g_font12, searchText,
                                    sButtonColours{0xFFC0C0C0, 0xFFF0F0F0, 0xFFA0A0A0, 0xFF909090, 0x80FFFFCC})) {
    search->textLook = true;
  }
  if (cUiButton* start = AddButton(dialog, 518, RECT{145, 150, 205, 174}, "button1.png", 8, g_font12, "开始",
                                   kFindButtonColours)) {
    start->SetDefault(true);
  }
  AddButton(dialog, 519, RECT{75, 150, 135, 174}, "button1.png", 8, g_font12, "关闭", kFindButtonColours);
  dialog->SetRect(&place);
  if (cUiMenu* menu = StyleEditMenu(dialog)) menu->SetColor(g_libraryOpen ? 0xFFFFFFFF : 0xE0E0E0E0, true);
  // A newly built dialog does not carry on from the position an earlier search left behind.
  g_findPosition = 0;
  SlideIn(dialog, place, 95);
}

void BuildLightingDialog() { BuildColourDialog(kLighting); }

void BuildMaterialDialog() { BuildColourDialog(kMaterial); }

void OnFindDialogClick(sEvent* event) {
  if (!event) return;
  switch (event->control) {
    case 518:
      if (!FindNext()) {
        // The text is set now: another message may have taken the window since the dialog opened.
        if (g_feedbackWindow) {
          g_feedbackWindow->SetText(kNotFound);
          if (!g_feedbackWindow->IsVisible()) g_feedbackWindow->SetVisible(true);
        }
        // Stamped on every failed find, even when the message is already showing, so its time
        // counts from the latest failure.
        g_feedbackTime = PlatformClock();
      } else {
        // A hit takes down the message that an earlier miss may have left on screen.
        if (g_feedbackWindow && g_feedbackWindow->IsVisible()) g_feedbackWindow->SetVisible(false);
        if (g_browserPage == 2) UpdateFavouriteSelection();
        if (g_browserPage == 3) UpdateRecentSelection();
      }
      break;
    case 519:
      CloseSlide();
      break;
    case 805:
      // The find dialog stays open; the image search is a second dialog with its own pointer,
      // g_imageSearchDialog.
      BuildImageSearchDialog();
      break;
    default:
      break;
  }
}

void OnLightingDialogClick(sEvent* event) {
  if (!event) return;
  if (event->control == 519) {
    CloseSlide();
    return;
  }
  // Only the close and defaults buttons act here; an event from any other control changes nothing.
  if (event->control != 523) return;
  // Each light colour is kept in three forms: float channels, a packed colour and the member of
  // g_light. All three are written together so that they agree.
  g_lightDiffuseRed = g_lightDiffuseGreen = g_lightDiffuseBlue = 1.0f;
  g_lightDiffuseColour = 0xFFFFFFFF;
  g_lightAmbientRed = g_lightAmbientGreen = g_lightAmbientBlue = 0.0f;
  g_lightAmbientColour = 0xFF000000;
  g_lightSpecularRed = g_lightSpecularGreen = g_lightSpecularBlue = 0.6f;
  // The packed form of 0.6 per channel: 0.6 * 255 = 153 = 0x99.
  g_lightSpecularColour = 0xFF999999;
  g_light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  g_light.Ambient = D3DCOLORVALUE{0, 0, 0, 1};
  g_light.Specular = D3DCOLORVALUE{0.6f, 0.6f, 0.6f, 1};
  // Comes last because it reads the packed colours set above; it shows the tab that is selected
  // now, which need not be the diffuse one.
  ShowSelectedColour(kLighting);
}

void OnMaterialDialogClick(sEvent* event) {
  if (!event) return;
  if (event->control == 519) {
    CloseSlide();
    return;
  }
  if (event->control != 523) return;
  g_matDiffuseRed = g_matDiffuseGreen = g_matDiffuseBlue = 1.0f;
  g_matAmbientRed = g_matAmbientGreen = g_matAmbientBlue = 1.0f;
  g_matSpecularRed = g_matSpecularGreen = g_matSpecularBlue = 0.0f;
  g_matEmissiveRed = g_matEmissiveGreen = g_matEmissiveBlue = 0.0f;
  g_matDiffuseColour = g_matAmbientColour = 0xFFFFFFFF;
  g_matSpecularColour = g_matEmissiveColour = 0xFF000000;
  // Without render settings the globals are still reset and the dialog still shows the new
  // colours; only the model's material is left out.
  if (g_renderSettings) {
    D3DMATERIAL9& m = g_renderSettings->material;
    m.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    m.Ambient = D3DCOLORVALUE{1, 1, 1, 1};
    m.Specular = D3DCOLORVALUE{0, 0, 0, 1};
    m.Emissive = D3DCOLORVALUE{0, 0, 0, 1};
    // The power goes through its setter, unlike the four colours, which are written straight into
    // the material.
    g_renderSettings->SetPower(0);
  }
  ShowSelectedColour(kMaterial);
}
