// The system-configuration screen: the captured view drawn apart like a curtain over the turning cloud sky,
// the sliders of the pan speed, the slide-show interval, the background and text colours and the library cells'
// state colours; the colour editor of one state colour; and the hexadecimal helper of the dialogs.
#include "browser/config_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/helpers.h"
#include "app/home_mode.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/model_viewer.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/view_geometry.h"
#include "app/viewer_frame.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "browser/help_screen.h"
#include "browser/screen_capture.h"
#include "browser/screen_widgets.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/model_view_camera.h"
#include "engine/sky_dome.h"
#include "engine/texture.h"
#include "engine/timer_task.h"
#include "platform/d3dx9.h"
#include "platform/win32.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/slider.h"

namespace {

// Builds, draws and answers the settings screen and the colour editor that opens over it.
// BuildSystemConfig fills g_configContainer with sliders and samples holding the current settings,
// DrawSystemConfig then paints a frame at a time, and OnSystemConfigClick acts on the buttons.
// Moving a slider changes no setting by itself: the globals are written by apply (522) or defaults
// (523), which also pass them on to the camera, the slide-show timer and the library cells. The
// four state colours take another path, from the editor's sample through StateColourSlot straight
// into their globals. With a captured view the closing curtain must run out before the screen is
// torn down; without one the close click does that at once.
constexpr int kEditorId = 0x200E;
constexpr float kDegToRad = 0.0174532925f;
constexpr sButtonColours kScreenButtonColours{0xFFFFFFFF, 0xFFFFFF99, 0xFF909090, 0xFFE0E0E0, 0x80FFFFCC};
constexpr sButtonColours kEditorButtonColours{0xFFE0E0E0, 0xFFFFFF99, 0xFF909090, 0xFFFFFFFF, 0x80FFFFCC};
constexpr D3DCOLOR kRedTrack = 0xFFFF0000;
constexpr D3DCOLOR kGreenTrack = 0xFF00FF00;
constexpr D3DCOLOR kBlueTrack = 0xFF0000FF;

// Alpha is forced to 0xFF and each channel is cut to its low byte, so 192, 192, 192 gives
// 0xFFC0C0C0 and an out-of-range value cannot spill into its neighbour.
D3DCOLOR Pack(int r, int g, int b) { return 0xFF000000u | D3DCOLOR(r & 0xFF) << 16 | D3DCOLOR(g & 0xFF) << 8 | D3DCOLOR(b & 0xFF); }

// Scales 1200 by height over width, so a 1280 by 720 client area gives 675. The test keeps a zero
// width from being divided by and falls back to 1200.
long CurtainDuration() {
  return g_clientWidth > 0 ? long(float(g_clientHeight) / float(g_clientWidth) * 1200.0f) : 1200;
}

// A container without such a window is passed over, so callers need not check that the sample
// exists.
void Tint(cUiContainer* container, int id, D3DCOLOR colour) {
  if (cUiWindow* window = FindWidget(container, id, kUiTypeWindow)) window->SetColor(colour, true);
}

// The cast relies on FindWidget being asked for the slider type; keep the two in step.
void SetSlider(cUiContainer* container, int id, int value) {
  if (auto* slider = static_cast<cUiSlider*>(FindWidget(container, id, kUiTypeSlider))) slider->SetValue(value);
}

// Without the combo the result is -1, which StateColourSlot turns into null, so callers test only
// the slot.
int SelectedState() {
  auto* combo = static_cast<cUiComboBox*>(FindWidget(g_configContainer, 1086, kUiTypeComboBox));
  return combo ? combo->GetSelectedIndex() : -1;
}

void TintStateSample() {
  if (D3DCOLOR* slot = StateColourSlot(SelectedState())) Tint(g_configContainer, 1085, *slot);
}

// The caption and state colours of the cells of the shown library page.
void ColourLibraryCells(bool states) {
  // Colours matter here only while the library's bar exists; without it, or on a page value
  // outside 1 to 3, nothing is touched.
  if (!g_browserBar) return;
  cUiContainer* page = g_browserPage == 1 ? g_albumPage : g_browserPage == 2 ? g_favouritePage
                       : g_browserPage == 3 ? g_recentPage : nullptr;
  if (!page) return;
  SetLibraryTextColour(page);
  // With states false only the caption colour is renewed and the cells keep their state colours.
  if (!states) return;
  for (int row = 0; row < g_libRows; ++row) {
    for (int column = 0; column < g_libCols; ++column) {
      // Cell ids run row by row from 65537: with 5 columns, row 1 and column 2 give 65537 + 5 + 2
      // = 65544. A position without a button is skipped.
      cUiButton* cell = page->FindButton(65537 + row * g_libCols + column);
      if (!cell) continue;
      // The order is that of stateColors: normal, hover, pressed, disabled, then a fixed fifth. It
      // differs from the combo's order in StateColourSlot, and the selected colour goes to
      // checkedColor instead.
      const D3DCOLOR colours[5] = {g_normalColour, g_hoverColour, g_pressedColour, g_disabledColour, 0x80FFFFCC};
      for (int i = 0; i < 5; ++i) cell->stateColors[i] = colours[i];
      cell->checkedColor = g_selectedColour;
    }
  }
}

// Reads the three component globals, so they must be assigned before the call. The packed colour
// goes to the sample on the screen and to g_feedbackWindow when there is one.
void SetBackgroundColour() {
  g_backColour = Pack(g_backRed, g_backGreen, g_backBlue);
  Tint(g_configContainer, 1045, g_backColour);
  if (g_feedbackWindow) g_feedbackWindow->SetColor(g_backColour, true);
}

void SetTextColour() {
  g_textColour = Pack(g_textRed, g_textGreen, g_textBlue);
  Tint(g_configContainer, 1049, g_textColour);
}

// The setting is kept in hundredths: the default 50 becomes a pan speed of 0.5.
void SetPanSpeed() {
  if (g_viewerCamera) g_viewerCamera->trackball.panSpeed = float(g_moveSpeed) / 100.0f;
}

// g_slideSpeed is a thousand times the seconds on the slider, 5 giving 5000, and goes into the
// timer's period unscaled.
void SetSlidePeriod() {
  if (g_slideShowTimer) g_slideShowTimer->period = DWORD(g_slideSpeed);
}

// A slider's value drawn as text (its target while it glides).
int Value(int id) { return SliderValue(g_configContainer, id); }

// Overwrites the text. With components of 0 to 255 it needs 9 bytes: the prefix, six digits and
// the terminator.
void HexOf(char* text, int r, int g, int b) {
  std::strcpy(text, "0x");
  AppendHex2(text, r);
  AppendHex2(text, g);
  AppendHex2(text, b);
}

// Runs as the callback of DrawScreenWidgets. The numbers come from the sliders rather than the
// globals, so they show a choice before it is applied. Positions start from the corner of
// g_clientRect, and a missing font drops only the texts drawn with it.
void DrawTexts() {
  cFont* label = g_configFont;
  cFont* number = g_fontArial14;
  const int cx = int(g_clientRect.left) + g_clientWidth / 2;
  const int cy = int(g_clientRect.top) + g_clientHeight / 2;
  const DWORD right = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  const DWORD left = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  if (label) {
    const struct {
      const char* text;
      int x, y;
    } labels[] = {{"平移速度: ", cx - 350, cy - 160}, {"背景颜色: ", cx - 350, cy - 110},
                  {"图框混和颜色: ", cx - 350, cy + 30}, {"幻灯片速度: ", cx, cy - 160},
                  {"文本颜色: ", cx, cy - 110},       {"当前状态: ", cx, cy + 30}};
    for (const auto& l : labels) label->DrawTextAt(l.x, l.y, 100, 30, l.text, 0xFFC0C0C0, right);
  }
  if (!number) return;
  char text[32];
  const D3DCOLOR red = 0xFFEE0000;
  std::snprintf(text, sizeof text, "%d", Value(1040));
  number->DrawTextAt(cx - 80, cy - 160, 70, 30, text, red, left);
  HexOf(text, Value(1042), Value(1043), Value(1044));
  number->DrawTextAt(cx - 80, cy - 110, 70, 30, text, red, left);
  for (int i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%d", Value(1042 + i));
    // The rows match the sliders: a text 30 high at cy - 80 is centred on cy - 65, the middle of
    // the red slider's Y - 67 to Y - 63.
    number->DrawTextAt(cx - 80, cy - 80 + 30 * i, 70, 30, text, red, left);
  }
  if (const D3DCOLOR* slot = StateColourSlot(SelectedState())) {
    std::strcpy(text, "0x");
    // Starts with the top byte, so alpha is written first: 0x90D0D0D0 reads "0x90D0D0D0". This
    // colour comes from the global, since the screen has no sliders for it.
    for (int shift = 24; shift >= 0; shift -= 8) AppendHex2(text, int(*slot >> shift) & 0xFF);
    number->DrawTextAt(cx - 80, cy + 30, 70, 30, text, red, left);
  }
  std::snprintf(text, sizeof text, "%d secs", Value(1041));
  number->DrawTextAt(cx + 270, cy - 160, 70, 30, text, red, left);
  HexOf(text, Value(1046), Value(1047), Value(1048));
  number->DrawTextAt(cx + 270, cy - 110, 70, 30, text, red, left);
  for (int i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%d", Value(1046 + i));
    number->DrawTextAt(cx + 270, cy - 80 + 30 * i, 70, 30, text, red, left);
  }
}

// The end of the closing curtain: everything the opening made goes.
void TearDownConfig() {
  if (!g_libraryOpen) SetPanSpeed();
  TearDownScreen(&g_configOpen);
}

// Slide takes the destination first and the starting point second. The editor leaves from where it
// stands and stops with its lower edge at the top of the client area; AddClosingDialog then takes
// over the container.
void CloseEditorSlide() {
  cUiContainer* editor = g_colourEditor;
  if (!editor) return;
  const LONG height = editor->rect.bottom - editor->rect.top;
  editor->Slide(POINT{editor->rect.left, LONG(g_clientRect.top) - height}, POINT{editor->rect.left, editor->rect.top},
                true, 500);
  AddClosingDialog(editor);
}

}  // namespace

// The text must already be terminated and have room for the digits. 10 appends "0A" and 255
// appends "FF". A negative value also takes the first format, and its zero, eight digits and
// terminator just fill the 10 bytes of digits.
void AppendHex2(char* text, int value) {
  if (!text) return;
  char digits[10];
  std::snprintf(digits, sizeof digits, value < 16 ? "0%x" : "%x", unsigned(value));
  StrToUpper(digits);
  std::strcat(text, digits);
}

// Returns the address of the global itself, so writing through it changes the setting. The
// disabled colour has no index and cannot be edited; in this code only the defaults button sets
// it.
D3DCOLOR* StateColourSlot(int index) {
  switch (index) {
    case 0: return &g_normalColour;
    case 1: return &g_selectedColour;
    case 2: return &g_hoverColour;
    case 3: return &g_pressedColour;
    default: return nullptr;
  }
}

void BuildSystemConfig(sEvent* click) {
  BeginScreenOpening("系统配置", &g_configOpen);
  ClearForScreen(click);

  // BeginScreenOpening has already begun the opening, so a failed container has to be answered by
  // AbandonScreenOpening before leaving.
  if (!MakeScreenContainer()) {
    AbandonScreenOpening(&g_configOpen);
    return;
  }
  cUiContainer* screen = g_configContainer;
  const int W = g_clientWidth;
  const int H = g_clientHeight;
  // Widget places are counted from the container's own corner, so g_clientRect's offset is left
  // out here, unlike in DrawTexts.
  const int X = W / 2;
  const int Y = H / 2;
  AddSlider(screen, 1040, RECT{X - 240, Y - 147, X - 90, Y - 143}, "slider-track.png", 0xFFFFFFFF, 1, 100, g_moveSpeed);
  AddSlider(screen, 1042, RECT{X - 240, Y - 67, X - 90, Y - 63}, "slider-track.png", kRedTrack, 0, 255, g_backRed);
  AddSlider(screen, 1043, RECT{X - 240, Y - 37, X - 90, Y - 33}, "slider-track.png", kGreenTrack, 0, 255, g_backGreen);
  AddSlider(screen, 1044, RECT{X - 240, Y - 7, X - 90, Y - 3}, "slider-track.png", kBlueTrack, 0, 255, g_backBlue);
  if (cUiWindow* sample = AddWindow(screen, 1045, RECT{X - 238, Y - 100, X - 92, Y - 90}, "sample.png", nullptr, true, nullptr)) {
    sample->SetColor(g_backColour, true);
  }
  // The sample starts with the normal colour because the combo below starts at index 0; change
  // both together.
  if (cUiWindow* sample = AddWindow(screen, 1085, RECT{X - 238, Y + 40, X - 92, Y + 50}, "sample.png", nullptr, true, nullptr)) {
    sample->SetColor(g_normalColour, true);
  }
  // The slider works in whole seconds, so the division drops any remainder: 5500 would show as 5.
  // The lowest choice is 2.
  AddSlider(screen, 1041, RECT{X + 110, Y - 147, X + 260, Y - 143}, "slider-track.png", 0xFFFFFFFF, 2, 100,
            g_slideSpeed / 1000);
  AddSlider(screen, 1046, RECT{X + 110, Y - 67, X + 260, Y - 63}, "slider-track.png", kRedTrack, 0, 255, g_textRed);
  AddSlider(screen, 1047, RECT{X + 110, Y - 37, X + 260, Y - 33}, "slider-track.png", kGreenTrack, 0, 255, g_textGreen);
  AddSlider(screen, 1048, RECT{X + 110, Y - 7, X + 260, Y - 3}, "slider-track.png", kBlueTrack, 0, 255, g_textBlue);
  if (cUiWindow* sample = AddWindow(screen, 1049, RECT{X + 112, Y - 100, X + 258, Y - 90}, "sample.png", nullptr, true, nullptr)) {
    sample->SetColor(g_textColour, true);
  }
  if (cUiComboBox* combo = BuildComboBox(1086, g_font12, 5, screen, RECT{X + 112, Y + 34, X + 176, Y + 56})) {
    combo->eventMask = 0x82;
    // The order of the items must stay that of StateColourSlot, because the selected index is
    // passed to it unchanged.
    for (const char* item : {"普通", "选定", "悬浮", "按下"}) combo->AddItem(item, 0);
    combo->SetSelectedIndex(0);
  }
  AddButton(screen, 1087, RECT{X + 196, Y + 34, X + 260, Y + 56}, "button.png", 8, g_font12, "编辑",
            sButtonColours{0xFFFFFFFF, 0xFFFFFF99, 0xFF909090, 0xFFC0C0C0, 0x80FFFFCC});
  AddScreenCloseBar(screen);
  AddButton(screen, 523, RECT{W - 284, H - 50, W - 220, H - 26}, "button1.png", 8, g_font12, "默认", kScreenButtonColours);
  AddButton(screen, 522, RECT{W - 368, H - 50, W - 304, H - 26}, "button1.png", 8, g_font12, "应用", kScreenButtonColours);
  ShowScreenContainer(screen);
  CreateBackdrop();
  g_modeFunction = ConfigModeFrame;
  // The curtain needs the captured view. Without one the screen is simply shown, and closing takes
  // the direct path in OnSystemConfigClick.
  if (g_splashTarget) StartCurtain(3, CurtainDuration());
}

// Paints from back to front: sky, widgets, overlay, colour editor, curtain. The overlay thus lies
// over the screen but under the editor, and the curtain covers them all. If BeginFrame fails
// nothing is drawn and EndFrame is not called.
void DrawSystemConfig() {
  if (!g_configContainer || !g_graphics || !g_graphics->BeginFrame(0xFF000000)) return;
  const long now = PlatformClock();
  ApplyHeadLight(g_backdropCamera);
  if (g_skyDome && g_backdropCamera) {
    // Turns by 6 degrees for each second since the previous frame, whatever the frame rate: 0.05
    // seconds give 0.3 degrees, and a full round takes a minute.
    g_backdropCamera->RotateY(kDegToRad * 6.0f * (g_frameSeconds - g_prevFrameSeconds));
    const sMatrix& view = g_backdropCamera->UpdateViewMatrix();
    // The device needs the new view matrix before the dome is drawn, or the sky would lag behind
    // the camera.
    if (g_graphics->device) g_graphics->device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&view));
    g_skyDome->Draw();
  }
  DrawScreenWidgets(DrawTexts);
  if (g_overlayShown) {
    FadeInOverlay();
    if (g_overlayContainer) g_overlayContainer->Render();
  }
  if (g_colourEditor) g_colourEditor->Render();
  // Curtain 3 is the opening started by BuildSystemConfig and 4 the closing one. The tear-down
  // comes after all drawing because it releases what this frame has just used.
  if (DrawScreenCurtain(now, true, 3, 4)) TearDownConfig();
  g_graphics->EndFrame();
}

void OnSystemConfigClick(sEvent* event) {
  if (!event) return;
  cUiContainer* screen = g_configContainer;
  switch (event->control) {
    case 522:  // apply
      // The help screen shares this handler, so apply and defaults first make sure that the
      // configuration is open.
      if (!g_configOpen) return;
      g_moveSpeed = Value(1040);
      SetPanSpeed();
      g_slideSpeed = Value(1041) * 1000;
      SetSlidePeriod();
      // The components are stored first because SetBackgroundColour packs them from the globals;
      // the text colour below works the same way.
      g_backRed = Value(1042);
      g_backGreen = Value(1043);
      g_backBlue = Value(1044);
      SetBackgroundColour();
      g_textRed = Value(1046);
      g_textGreen = Value(1047);
      g_textBlue = Value(1048);
      SetTextColour();
      ColourLibraryCells(true);
      break;
    case 523:  // defaults
      if (!g_configOpen) return;
      // Slider and global are both set, as moving the slider alone would leave the setting
      // unchanged until apply.
      SetSlider(screen, 1040, 50);
      g_moveSpeed = 50;
      SetPanSpeed();
      SetSlider(screen, 1041, 5);
      g_slideSpeed = 5000;
      SetSlidePeriod();
      for (int id : {1042, 1043, 1044}) SetSlider(screen, id, 0);
      g_backRed = g_backGreen = g_backBlue = 0;
      SetBackgroundColour();
      for (int id : {1046, 1047, 1048}) SetSlider(screen, id, 192);
      g_textRed = g_textGreen = g_textBlue = 192;
      SetTextColour();
      ColourLibraryCells(false);
      g_normalColour = 0x90D0D0D0;
      g_selectedColour = 0xFFFF0000;
      g_pressedColour = 0xFF660033;
      g_hoverColour = 0xFF00FF00;
      g_disabledColour = 0xFFD6D6D6;
      // Must follow the assignments above, since it reads the chosen state's colour from its
      // global.
      TintStateSample();
      break;
    case 1086:  // a state chosen
      // param1 carries the chosen index; one outside 0 to 3 yields no slot and leaves the sample
      // as it is.
      if (D3DCOLOR* slot = StateColourSlot(event->param1)) Tint(screen, 1085, *slot);
      break;
    case 1087: {  // edit
      if (!screen) return;
      // The screen stays disabled while the editor is up. OnColourEditorClick enables it again and
      // takes back the overlay's event receiver and g_overlayShown, so a change to one side needs
      // its counterpart in the other.
      screen->enabled = false;
      const D3DCOLOR* slot = StateColourSlot(SelectedState());
      // With no state selected the editor opens on opaque white.
      const D3DCOLOR colour = slot ? *slot : 0xFFFFFFFF;
      if (g_overlayContainer) {
        AddEventReceiver(g_overlayContainer);
        g_overlayContainer->visible = true;
      }
      BuildColourEditor(colour);
      g_overlayShown = true;
      g_overlayFading = true;
      g_overlayFadeStart = PlatformClock();
      break;
    }
    case 519: {  // close, also of the help screen
      if (g_zoomRunning) return;
      // Remembered before the flags are cleared, because the choice of curtain at the end still
      // depends on which screen was open.
      const bool config = g_configOpen;
      if (!config && !g_helpOpen) return;
      // Without a captured view there is no curtain to wait for, so options, backdrop and
      // container are dealt with here. Otherwise g_configOpen stays set until the closing curtain
      // ends and TearDownConfig runs.
      if (!g_splashTarget) {
        FadeTowardBackground(event->time);
        if (g_fadeWindow) g_fadeWindow->SetColor(0, true);
        if (config) {
          WriteOptions();
          g_configOpen = false;
          FreeBackdrop(g_skyDome);
          g_skyDome = nullptr;
        } else {
          g_helpOpen = false;
          DestroyBackdrop();
        }
        DeleteScreenContainer();
        if (g_backdropCamera) g_backdropCamera->PopState();
        ReturnFromScreen();
        if (!g_libraryOpen) SetProjection(g_documentSize);
      }
      RestoreScreenTitle();
      if (g_splashTarget) StartCurtain(config ? 4 : 6, config ? CurtainDuration() : 1200);
      break;
    }
    default:
      break;
  }
}

// Only one editor can exist at a time, and its widgets are placed relative to its own corner. The
// colour is split into channels for the sliders and shown whole in sample 1092, which is where
// confirm reads the result.
void BuildColourEditor(D3DCOLOR colour) {
  if (g_colourEditor) return;
  auto* editor = new (std::nothrow) cUiContainer;
  if (!editor) return;
  g_colourEditor = editor;
  if (cUiWindow* back = AddWindow(editor, 512, RECT{0, 0, 476, 280}, "panel1.png", nullptr, true, nullptr)) {
    back->SetMargins(8, 8, 8, 8);
  }
  const RECT titleRect{138, 10, 338, 40};
  AddRule(editor, 515, RECT{5, 45, 471, 46}, "dot1.png", 0x80909090, "编辑颜色", g_font18, &titleRect);
  const char* names[5] = {"组合色：", "红分量：", "绿分量：", "蓝分量：", "透明量："};
  for (int i = 0; i < 5; ++i) {
    AddLabel(editor, 0, RECT{10, 50 + 30 * i, 100, 90 + 30 * i}, names[i], g_font12,
             DT_RIGHT | DT_VCENTER | DT_SINGLELINE, 0xFF000000);
  }
  if (cUiWindow* sample = AddWindow(editor, 1092, RECT{110, 65, 365, 75}, "sample.png", nullptr, true, nullptr)) {
    sample->SetColor(colour, true);
  }
  // Each channel is one byte of the packed colour: 0x90D0D0D0 gives alpha 144 and red, green and
  // blue 208.
  const int red = int(colour >> 16) & 0xFF;
  const int green = int(colour >> 8) & 0xFF;
  const int blue = int(colour) & 0xFF;
  const int alpha = int(colour >> 24) & 0xFF;
  AddSlider(editor, 1088, RECT{110, 98, 365, 102}, "slider-track.png", kRedTrack, 0, 255, red);
  AddSlider(editor, 1089, RECT{110, 128, 365, 132}, "slider-track.png", kGreenTrack, 0, 255, green);
  AddSlider(editor, 1090, RECT{110, 158, 365, 162}, "slider-track.png", kBlueTrack, 0, 255, blue);
  AddSlider(editor, 1091, RECT{110, 188, 365, 192}, "slider-track1.png", 0xFFFFFFFF, 0, 255, alpha);
  char text[16] = "0x";
  AppendHex2(text, alpha);
  AppendHex2(text, red);
  AppendHex2(text, green);
  AppendHex2(text, blue);
  const DWORD left = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  AddLabel(editor, 1097, RECT{375, 65, 455, 75}, text, g_fontArial14, left, 0xFFE0E0E0);
  // The last number is transparency, the complement of alpha: 144 is shown as 111, and an opaque
  // colour as 0.
  const int values[4] = {red, green, blue, 255 - alpha};
  for (int i = 0; i < 4; ++i) {
    std::snprintf(text, sizeof text, "%d", values[i]);
    // Labels 1093 to 1096 stand beside sliders 1088 to 1091, in the same order and 30 apart.
    AddLabel(editor, 1093 + i, RECT{375, 95 + 30 * i, 455, 105 + 30 * i}, text, g_fontArial14, left, 0xFFE0E0E0);
  }
  if (cUiButton* confirm = AddButton(editor, 520, RECT{168, 240, 228, 264}, "button1.png", 8, g_font12, "确认",
                                     kEditorButtonColours)) {
    confirm->SetDefault(true);
  }
  AddButton(editor, 521, RECT{248, 240, 308, 264}, "button1.png", 8, g_font12, "取消", kEditorButtonColours);
  editor->messageQueue = g_messageQueue;
  editor->Register(kEditorId, kOrderBack);
  editor->visible = true;
  const RECT place = CentredRect(476, 280);
  editor->SetRect(&place);
  // Destination first, then the start: the editor drops in from just above the client area to the
  // centre.
  editor->Slide(POINT{place.left, place.top}, POINT{place.left, LONG(g_clientRect.top) - 280}, false, 500);
}

void OnColourEditorClick(sEvent* event) {
  if (!event) return;
  // Confirm copies the sample's colour into the selected state's global, alpha included, and
  // renews the screen's sample. The library cells are not recoloured here; they follow with apply.
  if (event->control == 520 && g_configOpen && g_colourEditor) {
    cUiWindow* editorSample = FindWidget(g_colourEditor, 1092, kUiTypeWindow);
    D3DCOLOR* slot = StateColourSlot(SelectedState());
    if (editorSample && slot && FindWidget(g_configContainer, 1085, kUiTypeWindow)) {
      *slot = editorSample->GetColor(true);
      Tint(g_configContainer, 1085, *slot);
    }
  }
  // From here on confirm and cancel are alike; clicks of the sliders and other controls stop at
  // this line.
  if (event->control != 520 && event->control != 521) return;
  if (g_configOpen && g_configContainer && !g_configContainer->enabled) g_configContainer->enabled = true;
  if (g_overlayContainer) RemoveEventReceiver(g_overlayContainer);
  g_overlayShown = false;
  CloseEditorSlide();
}
