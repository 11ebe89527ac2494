// The kind handlers of held buttons, double clicks, list keys and slider moves: the library page switch, the
// pan, zoom and rotation buttons of the panels, the tool dialogs' colour tabs, opening a library entry, the
// Enter key of the file and model lists, and the colour sliders of the dialogs and screens.
#include "app/event_handlers.h"

#include <cmath>
#include <string>

#include "app/commands.h"
#include "app/document_globals.h"
#include "app/documents.h"
#include "app/handler_support.h"
#include "app/helpers.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/list_selection.h"
#include "app/main_screen.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/transitions.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "app/event_pump.h"
#include "app/browser_globals.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"
#include "browser/tool_dialogs.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/render_settings.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "platform/win32/time.h"
#include "ui/button.h"
#include "ui/button_group.h"
#include "ui/list_box.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- library page buttons ----

void CloseLibraryPage(int page) {
  // Any page outside 1 to 3 closes nothing. PressPageButton relies on this, since it passes
  // g_browserPage without a range test.
  switch (page) {
    case 1: CloseAlbumPage(); break;
    case 2: CloseFavouritePage(); break;
    case 3: CloseRecentPage(); break;
    default: break;
  }
}

void ShowLibraryPage(int page) {
  switch (page) {
    case 1: ShowAlbumPage(); break;
    case 2: ShowFavouritePage(); break;
    case 3: ShowRecentPage(); break;
    default: break;
  }
}

// Leaves the old page before entering the new one, so two library pages are not open together. A
// press on the page already showing returns before anything is captured or closed.
void PressPageButton(int control) {
  const int chosen = control - kButtonGroupId;  // 273 albums, 274 favourites, 275 recent
  if (chosen < 1 || chosen > 3) return;
  auto* group = FindWidget<cUiButtonGroup>(g_browserBar, kButtonGroupId, kUiTypeButtonGroup);
  if (!group) return;
  const int current = g_browserPage;
  if (chosen == current) return;
  // Captured while the old page is still open; after the close there would be no old view for the
  // transition to start from.
  CaptureViewTransitionFrom();
  CloseLibraryPage(current);
  CloseToolDialog();
  // The page's close may rebuild the bar's widgets; look the group up again.
  group = FindWidget<cUiButtonGroup>(g_browserBar, kButtonGroupId, kUiTypeButtonGroup);
  // Pages count from 1 and the bar's items from 0, so page 3 is item 2. The range test matters
  // because g_browserPage may name no library page, and current - 1 would then be no item of the
  // group.
  if (group && current >= 1 && current <= 3) {
    group->SetItemChecked(current - 1, false);
    group->SetItemState(current - 1, kUiStateNormal);
  }
  ShowLibraryPage(chosen);
  group = FindWidget<cUiButtonGroup>(g_browserBar, kButtonGroupId, kUiTypeButtonGroup);
  if (group) group->SetItemChecked(chosen - 1, true);
  // The sub-kind follows the direction along the bar: from albums (1) to recent (3) gives 3, and
  // the way back gives 2.
  g_transitionSubKind = chosen > current ? 3 : 2;
  g_transitionDuration = 600;
  RunViewTransition();
}

// ---- pan, zoom and rotation buttons ----

bool ImageRotatedOffAxis() { return g_imageRotation != 0 && g_imageRotation != 180 && g_imageRotation != -180; }

// Chooses between the two ways of panning: true moves the g_panX and g_panY offsets, false moves
// the camera.
bool FlatImageView() { return g_documentKind == kDocImage && g_viewMode != 1; }

// The camera's pan accumulator of one direction gets the step of the document's kind.
void PanCamera(float* accumulator, float sign) {
  if (!g_viewerCamera) return;
  // The step scales with the camera's distance, so a press looks about equally large near and far.
  // At radius 10 an image document moves by 0.5 and a model by 1.0.
  const float f = g_documentKind == kDocImage ? 0.05f : 0.1f;
  *accumulator = sign * std::fabs(g_viewerCamera->radius) * f;
  g_viewerCamera->dirty = true;
}

// The pan limits are reduced by the image rectangle's offset from the client area. With
// g_panLimitRight 200 and the image 50 to the right of the client edge, g_panX may reach 150; from
// 140 a step of 20 stops at 150. The left and top cases test the negated offset against their own
// limits.
void PanImage(int control) {
  const float dx = float(g_imageRect.left - g_clientRect.left);
  const float dy = float(g_imageRect.top - g_clientRect.top);
  switch (control) {
    case 772:
      // At angles other than 0 and 180 degrees the limits are not applied and the navigator frame
      // is not moved; the offset just takes the whole step. The other three directions do the
      // same.
      if (ImageRotatedOffAxis()) {
        g_panX += g_panStepX;
      } else if (const float limit = g_panLimitRight - dx; g_panX < limit) {
        g_panX = std::fmin(g_panX + g_panStepX, limit);
        PlaceNavigatorFrame();
      }
      break;
    case 773:
      if (ImageRotatedOffAxis()) {
        g_panX -= g_panStepX;
      } else if (const float limit = g_panLimitLeft - dx; -g_panX < limit) {
        // The mirrored form of the clamp: with limit 150, step 20 and g_panX at -140, the negated
        // sum 160 passes the limit, so g_panX becomes -150.
        g_panX = -g_panX + g_panStepX > limit ? -limit : g_panX - g_panStepX;
        PlaceNavigatorFrame();
      }
      break;
    case 774:
      if (ImageRotatedOffAxis()) {
        g_panY += g_panStepY;
      } else if (const float limit = g_panLimitBottom - dy; g_panY < limit) {
        g_panY = std::fmin(g_panY + g_panStepY, limit);
        // The clamp comes before the navigator frame is placed, so that the frame is drawn from
        // the final offsets.
        ClampPanOffsets();
        PlaceNavigatorFrame();
      }
      break;
    case 775:
      if (ImageRotatedOffAxis()) {
        g_panY -= g_panStepY;
      } else if (const float limit = g_panLimitTop - dy; -g_panY < limit) {
        g_panY = -g_panY + g_panStepY > limit ? -limit : g_panY - g_panStepY;
        ClampPanOffsets();
        PlaceNavigatorFrame();
      }
      break;
    default: break;
  }
}

// The signs differ between the two paths: 772 raises g_panX for a flat image but gives the camera
// a negative step, and 773 does the opposite.
void PanViewer(int control) {
  if (FlatImageView()) {
    PanImage(control);
    return;
  }
  // Needed although PanCamera tests the camera too: the calls below take the address of a camera
  // member before PanCamera runs.
  if (!g_viewerCamera) return;
  switch (control) {
    case 772: PanCamera(&g_viewerCamera->panX, -1.0f); break;
    case 773: PanCamera(&g_viewerCamera->panX, 1.0f); break;
    case 774: PanCamera(&g_viewerCamera->panY, -1.0f); break;
    case 775: PanCamera(&g_viewerCamera->panY, 1.0f); break;
    default: break;
  }
}

// Unchecks the automatic-rotation toggles among the three that are checked, leaving out `keep`.
void UncheckAutoRotation(int keep) {
  // These are the toggle buttons of the three rotation axes. A keep of 0 matches none of them, so
  // all three are cleared.
  for (int id : {779, 792, 794}) {
    if (id == keep) continue;
    cUiButton* button = FindButtonWidget(g_modelPanel, id);
    if (button && button->checked) SetButtonChecked(false, button);
  }
}

void TurnModel(void (cModelViewCamera::*turn)(float)) {
  // A single turn ends automatic rotation first, even when there is no camera. Each press turns by
  // 45 degrees, so eight presses make a full circle.
  g_autoRotateAxis = 0;
  if (g_viewerCamera) (g_viewerCamera->*turn)(kPi / 4);
  UncheckAutoRotation(0);
}

void ToggleAutoRotation(int axis, int button) {
  // Pressing the button of the running axis stops it; another axis replaces it. With axis 1
  // running, 792 sets axis 2 and unchecks 779. The pressed button's own check mark is not touched
  // here.
  g_autoRotateAxis = g_autoRotateAxis == axis ? 0 : axis;
  UncheckAutoRotation(button);
}

void PressPanelButton(sEvent* event) {
  const bool modelPanel = event->id == 0x200c;
  switch (event->control) {
    case 772: case 773: case 774: case 775: PanViewer(event->control); break;
    case 776:
      if (!modelPanel) {
        ZoomIn(event);
      } else if (g_viewerCamera) {
        // Each press takes a tenth of the present distance, so 10 becomes 9 and then 8.1, and the
        // radius does not cross zero. Zooming out adds a tenth of the new distance: 9 goes back to
        // 9.9, not to 10.
        g_viewerCamera->radius -= std::fabs(g_viewerCamera->radius) * 0.1f;
        g_viewerCamera->dirty = true;
      }
      break;
    case 777:
      if (!modelPanel) {
        ZoomOut(event);
      } else if (g_viewerCamera) {
        g_viewerCamera->radius += std::fabs(g_viewerCamera->radius) * 0.1f;
        g_viewerCamera->dirty = true;
      }
      break;
    default:
      // The turning and automatic-rotation controls are answered for the model panel only.
      if (!modelPanel) break;
      switch (event->control) {
        case 778: TurnModel(&cModelViewCamera::RotateY); break;
        case 779: ToggleAutoRotation(1, 779); break;
        case 791: TurnModel(&cModelViewCamera::RotateZ); break;
        case 792: ToggleAutoRotation(2, 792); break;
        case 793: TurnModel(&cModelViewCamera::RotateX); break;
        case 794: ToggleAutoRotation(3, 794); break;
        default: break;
      }
      break;
  }
}

// ---- colour rows of the tool dialogs ----

// The sample, hex text and three sliders of one colour row of a dialog.
struct sColourRow {
  int sample;
  int hex;
  // In red, green, blue order; ShowColour, SliderColour and StoreColour all depend on it.
  int sliders[3];
};
constexpr sColourRow kLightingRow{1057, 1058, {1059, 1060, 1061}};
constexpr sColourRow kMaterialRow{1073, 1074, {1075, 1076, 1077}};

// "0x" and the bytes of c from bit `firstShift` down to bit 0, eight bits each.
void HexText(char* buffer, D3DCOLOR c, int firstShift) {
  // The helpers append, so the buffer has to start as an empty string. For 0xFF336699 a first
  // shift of 16 writes the bytes 33, 66, 99, and a first shift of 24 puts FF in front.
  buffer[0] = '\0';
  AppendHexPrefix(buffer);
  for (int shift = firstShift; shift >= 0; shift -= 8) AppendHex2(buffer, int((c >> shift) & 0xFF));
}

// Leaves the sliders alone, so it can also run while one of them is being dragged. Widgets that
// are not found are skipped.
void SetRowTexts(cUiContainer* container, const sColourRow& row, D3DCOLOR c) {
  if (cUiWindow* sample = container->FindAnyChild(row.sample)) sample->SetColor(c, true);
  if (cUiWindow* hex = container->FindAnyChild(row.hex)) {
    char buffer[20];
    HexText(buffer, c, 16);
    hex->SetText(buffer);
  }
}

void ShowColour(cUiContainer* container, const sColourRow& row, D3DCOLOR c) {
  SetRowTexts(container, row, c);
  for (int i = 0; i < 3; ++i) {
    // The shifts are 16, 8 and 0 for red, green and blue: 0xFF336699 sets the sliders to 51, 102
    // and 153.
    if (cUiSlider* slider = FindSliderWidget(container, row.sliders[i])) slider->SetValue(int((c >> (16 - 8 * i)) & 0xFF));
  }
}

void PressColourTab(int control, int tab) {
  cUiContainer* dialog = g_toolDialogContainer;
  if (!dialog) return;
  if (control == 1056) {
    // The order is that of the tabs and must match the targets in MoveLightingSlider; otherwise a
    // slider move would change another colour than the one shown. The material colours below pair
    // with MoveMaterialSlider in the same way.
    const D3DCOLOR colours[3] = {g_lightDiffuseColour, g_lightAmbientColour, g_lightSpecularColour};
    if (tab >= 0 && tab < 3) ShowColour(dialog, kLightingRow, colours[tab]);
  } else if (control == 1072) {
    const D3DCOLOR colours[4] = {g_matDiffuseColour, g_matAmbientColour, g_matSpecularColour, g_matEmissiveColour};
    if (tab >= 0 && tab < 4) ShowColour(dialog, kMaterialRow, colours[tab]);
  }
}

// ---- opening a library entry ----

void ArmOpenZoom() {
  // Called before the open, so the zoom state is already set while the document loads.
  // ZoomTransitionIn follows a successful open, DisarmOpenZoom a failed one.
  g_zoomKind = 0;
  g_zoomPhase = 0;
  g_zoomDuration = 500;
  g_zoomRunning = true;
}

// A failed open leaves no zoom armed: the next open must not shrink the screen, and the screens that wait for
// the zoom to end must not refuse.
void DisarmOpenZoom() {
  g_zoomRunning = false;
  g_zoomKind = 0;
  g_zoomPhase = 0;
}

// The cell keeps no path of its own: the file name is taken from the texture of the cell's
// overlay. Every test comes before the first global is changed, so a cell without an image leaves
// the state as it was.
void OpenAlbumCell(int control) {
  if (!g_albums || g_albums->empty() || !IsLibraryCell(control) || !g_albumPage) return;
  cUiWindow* cell = g_albumPage->FindAnyChild(control);
  if (!cell || !g_textureManager || !cell->overlay) return;
  cTexture* texture = g_textureManager->GetTexture(cell->overlay);
  if (!texture || !texture->fileName || !IsImageFile(texture->fileName)) return;
  // A copy, so the path stays valid even if opening the document releases the texture that holds
  // the name.
  const std::string path = texture->fileName;
  // The list source is set before the open: 1 for an album, 2 for favourites, 4 for recent images.
  g_listSource = 1;
  ArmOpenZoom();
  if (OpenImageFile(path.c_str(), true)) {
    ZoomTransitionIn();
  } else {
    DisarmOpenZoom();
    ReturnToBrowser();
  }
}

// The favourite or recent entry at the selection: the library closes on success, the browser comes back on
// failure, and the model panel stays hidden either way.
void OpenSelectedEntry(const std::string& path, int source) {
  // An entry that is not an image is ignored before the list source or the zoom is touched.
  if (!IsImageFile(path.c_str())) return;
  g_listSource = source;
  ArmOpenZoom();
  if (OpenImageFile(path.c_str(), false)) {
    CloseLibraryBrowser();
    ZoomTransitionIn();
  } else {
    DisarmOpenZoom();
    ReturnToBrowser();
  }
  if (g_modelPanel) g_modelPanel->visible = false;
}

// ---- slider rows ----

// A missing slider counts as 0.
int SliderValue(cUiContainer* container, int id) {
  cUiSlider* slider = FindSliderWidget(container, id);
  return slider ? slider->GetValue() : 0;
}

// Alpha is fixed at FF and each slider gives its low eight bits: 51, 102 and 153 make 0xFF336699.
D3DCOLOR SliderColour(cUiContainer* container, const int ids[3]) {
  return 0xFF000000u | D3DCOLOR(SliderValue(container, ids[0]) & 0xFF) << 16 |
         D3DCOLOR(SliderValue(container, ids[1]) & 0xFF) << 8 | D3DCOLOR(SliderValue(container, ids[2]) & 0xFF);
}

// Needs g_configContainer to exist; OnValueChanged tests it before calling.
void ConfigSample(int sample, const int ids[3]) {
  if (cUiWindow* window = g_configContainer->FindAnyChild(sample)) window->SetColor(SliderColour(g_configContainer, ids), true);
}

// The caller guarantees an editor and a control from 1088 to 1091. Only the moved slider's number
// is rewritten, while the sample and the hex text are rebuilt from all four.
void MoveColourEditorSlider(int control) {
  cUiContainer* editor = g_colourEditor;
  const int r = SliderValue(editor, 1088), g = SliderValue(editor, 1089), b = SliderValue(editor, 1090),
            a = SliderValue(editor, 1091);
  const D3DCOLOR c = D3DCOLOR(a & 0xFF) << 24 | D3DCOLOR(r & 0xFF) << 16 | D3DCOLOR(g & 0xFF) << 8 | D3DCOLOR(b & 0xFF);
  // The number windows follow the sliders' order: slider 1088 writes to 1093, slider 1091 to 1096.
  const int valueWindow = control - 1088 + 1093;
  // The alpha number is shown inverted, so slider value 255 reads 0 and 55 reads 200. The sample
  // and the hex text use the value as it is.
  const int shown = control == 1091 ? 255 - a : control == 1088 ? r : control == 1089 ? g : b;
  if (cUiWindow* window = editor->FindAnyChild(valueWindow)) window->SetTextF("%d", shown);
  if (cUiWindow* sample = editor->FindAnyChild(1092)) sample->SetColor(c, true);
  if (cUiWindow* hex = editor->FindAnyChild(1097)) {
    char buffer[20];
    HexText(buffer, c, 24);
    hex->SetText(buffer);
  }
}

// The selected tab of a dialog's tab bar; -1 without the bar.
int SelectedTab(cUiContainer* dialog, int tabBar) {
  auto* bar = FindWidget<cUiTabBar>(dialog, tabBar, kUiTypeTabBar);
  return bar ? bar->selectedIndex : -1;
}

// One colour held twice, as a packed D3DCOLOR and as three floats. StoreColour writes both forms
// together so that they agree.
struct sColourTarget {
  D3DCOLOR* colour;
  float* red;
  float* green;
  float* blue;
};

// The packed colour is opaque; the floats are the slider values divided by 255, so 51 gives 0.2.
void StoreColour(const sColourTarget& target, cUiContainer* dialog, const int ids[3]) {
  *target.colour = SliderColour(dialog, ids);
  *target.red = float(SliderValue(dialog, ids[0])) / 255.0f;
  *target.green = float(SliderValue(dialog, ids[1])) / 255.0f;
  *target.blue = float(SliderValue(dialog, ids[2])) / 255.0f;
}

void MoveLightingSlider() {
  cUiContainer* dialog = g_toolDialogContainer;
  const int tab = SelectedTab(dialog, 1056);
  const sColourTarget targets[3] = {
      {&g_lightDiffuseColour, &g_lightDiffuseRed, &g_lightDiffuseGreen, &g_lightDiffuseBlue},
      {&g_lightAmbientColour, &g_lightAmbientRed, &g_lightAmbientGreen, &g_lightAmbientBlue},
      {&g_lightSpecularColour, &g_lightSpecularRed, &g_lightSpecularGreen, &g_lightSpecularBlue}};
  // SelectedTab gives -1 without a tab bar, so the range must be tested before targets is indexed.
  if (tab < 0 || tab > 2) return;
  // Stored before the SetLight call, which is handed only 1.0f and no colour.
  StoreColour(targets[tab], dialog, kLightingRow.sliders);
  if (tab == 0) SetLightDiffuse(1.0f);
  if (tab == 1) SetLightAmbient(1.0f);
  if (tab == 2) SetLightSpecular(1.0f);
  SetRowTexts(dialog, kLightingRow, *targets[tab].colour);
}

void MoveMaterialSlider() {
  cUiContainer* dialog = g_toolDialogContainer;
  const int tab = SelectedTab(dialog, 1072);
  const sColourTarget targets[4] = {
      {&g_matDiffuseColour, &g_matDiffuseRed, &g_matDiffuseGreen, &g_matDiffuseBlue},
      {&g_matAmbientColour, &g_matAmbientRed, &g_matAmbientGreen, &g_matAmbientBlue},
      {&g_matSpecularColour, &g_matSpecularRed, &g_matSpecularGreen, &g_matSpecularBlue},
      {&g_matEmissiveColour, &g_matEmissiveRed, &g_matEmissiveGreen, &g_matEmissiveBlue}};
  if (tab < 0 || tab > 3) return;
  const sColourTarget& target = targets[tab];
  StoreColour(target, dialog, kMaterialRow.sliders);
  // The colour globals are already stored here; without render settings the material and the row's
  // texts stay as they were.
  if (!g_renderSettings) return;
  D3DMATERIAL9& material = g_renderSettings->material;
  // Same order as targets and the tabs, since one index serves all three.
  D3DCOLORVALUE* components[4] = {&material.Diffuse, &material.Ambient, &material.Specular, &material.Emissive};
  // The material's colours are always opaque.
  *components[tab] = D3DCOLORVALUE{*target.red, *target.green, *target.blue, 1.0f};
  // Specular black, with all three sliders at 0, turns the power down to 0; any other specular
  // colour gets 20.
  if (tab == 2) g_renderSettings->SetPower(*target.colour == 0xFF000000u ? 0.0f : 20.0f);
  SetRowTexts(dialog, kMaterialRow, *target.colour);
}

}  // namespace

void OnButtonPressed(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case 0x2009: PressPageButton(event->control); break;
    case 0x2002: case 0x200c: PressPanelButton(event); break;
    case 0x2008: PressColourTab(event->control, event->param1); break;
    default: break;
  }
}

void OnItemDoubleClick(sEvent* event) {
  if (!event) return;
  switch (event->id) {
    case 0x2005: OpenAlbumCell(event->control); break;
    case 0x2006:
      // The test for a negative selection comes first, because the cast would turn -1 into a huge
      // index.
      if (g_favourites && g_selectedIndex >= 0 && size_t(g_selectedIndex) < g_favourites->size())
        OpenSelectedEntry((*g_favourites)[size_t(g_selectedIndex)].path, 2);
      break;
    case 0x2007:
      // The history is read from its end: with five entries, selection 0 opens element 4 and
      // selection 4 opens element 0.
      if (g_imageHistory && g_selectedIndex >= 0 && size_t(g_selectedIndex) < g_imageHistory->size())
        OpenSelectedEntry((*g_imageHistory)[g_imageHistory->size() - 1 - size_t(g_selectedIndex)].path, 4);
      break;
    default: break;
  }
}

void OnListKey(sEvent* event) {
  if (!event) return;
  if (event->id == 0x2003) {
    // Without the file list's box the key does nothing. The select handler gets a zeroed event, so
    // it has no control or parameter to go by.
    if (FindListBoxWidget(g_fileListContainer, kFileListId)) {
      sEvent blank{};
      OnImageListSelect(&blank);
    }
  } else if (event->id == 0x200d) {
    // Enter on the model list opens its selection exactly as choosing it does.
    sEvent blank{};
    OnModelListSelect(&blank);
  }
}

void OnValueChanged(sEvent* event) {
  if (!event) return;
  const int control = event->control;
  switch (event->id) {
    case 0x200f:
      if (control == 803 || control == 804) PlaceViewerScrollBars();
      break;
    case 0x2004: {
      if (!g_configContainer) break;
      // Each set lists its red, green and blue sliders; the id after the last one is its sample,
      // 1045 and 1049.
      static constexpr int kFirst[3] = {1042, 1043, 1044};
      static constexpr int kSecond[3] = {1046, 1047, 1048};
      if (control >= 1042 && control <= 1044) ConfigSample(1045, kFirst);
      if (control >= 1046 && control <= 1048) ConfigSample(1049, kSecond);
      break;
    }
    case 0x200e:
      // The range test is required, because the editor's number window is computed from the
      // control id.
      if (g_colourEditor && control >= 1088 && control <= 1091) MoveColourEditorSlider(control);
      break;
    case 0x2008:
      // Covers both calls below, which use the dialog without testing it.
      if (!g_toolDialogContainer) break;
      if (control >= 1059 && control <= 1061) MoveLightingSlider();
      if (control >= 1075 && control <= 1077) MoveMaterialSlider();
      break;
    default: break;
  }
}
