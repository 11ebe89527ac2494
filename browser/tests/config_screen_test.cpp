// The configuration and help screens: values applied from the sliders reach "options.dat" (out-of-range ones
// clamped), the colour editor changes one state colour, and the curtains open and close over the cloud sky.
#include "browser/config_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/home_mode.h"
#include "app/main_screen.h"
#include "app/view_geometry.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "app/viewer_frame.h"
#include "browser/help_screen.h"
#include "browser/tests/screens_fixture.h"
#include "engine/font.h"
#include "engine/model_view_camera.h"
#include "engine/sky_dome.h"
#include "engine/timer_task.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3dx9/test_hooks.h"
#include "platform/win32.h"
#include "ui/combo_box.h"
#include "ui/container.h"
#include "ui/slider.h"

namespace screens_test {
namespace {

// Opens the configuration and help screens through their menu handlers, clicks their controls and
// compares globals, widgets, pixels and the options file. A plain red frame stands under the
// screens, so the captured view can be recognised in the curtain. Where the test refuses the
// capture's texture format there is no curtain, and closing finishes within the click. Otherwise
// closing only starts the curtain, and RunFrames has to move the fake clock past its duration
// before the container is gone.
constexpr uint32_t kCaptured = 0xFFFF0000;  // what the view under the screens shows

// The view under the screens: a plain red frame.
bool RedView(bool present) {
  if (!g_graphics->BeginFrame(kCaptured)) return false;
  // Without present the frame is left begun, so the caller can still use what was drawn.
  if (present) g_graphics->EndFrame();
  return true;
}

class ConfigScreenTest : public ScreensTest {
 protected:
  // The base fixture goes first because the windows, cameras and timer made here build on what it
  // sets up.
  void SetUp() override {
    ScreensTest::SetUp();
    fade_ = MakeFadeWindow();
    feedback_ = MakeFeedbackWindow();
    g_viewerCamera = new cModelViewCamera;
    g_backdropCamera = new cModelViewCamera;
    g_slideShowTimer = new cTimerTask;
    g_libraryOpen = false;
    g_configOpen = false;
    g_helpOpen = false;
    g_zoomRunning = false;
    // With a mode function of its own, a test can tell whether a failed opening put the earlier
    // mode back.
    g_modeFunction = RedView;
  }
  // Tests may end with a screen or the colour editor still open, so whatever is left is deleted
  // here. The container goes before its font, and the base fixture comes last.
  void TearDown() override {
    delete g_colourEditor;
    g_colourEditor = nullptr;
    delete g_configContainer;
    g_configContainer = nullptr;
    delete g_configFont;
    g_configFont = nullptr;
    FreeBackdrop(g_skyDome);
    g_skyDome = nullptr;
    delete[] g_savedScreenTitle;
    g_savedScreenTitle = nullptr;
    g_splashTarget = nullptr;
    // The list may still name the editor deleted above, so it is emptied without touching its
    // entries.
    g_closingDialogs.clear();
    g_configOpen = g_helpOpen = g_zoomRunning = false;
    g_overlayShown = false;
    delete g_viewerCamera;
    g_viewerCamera = nullptr;
    delete g_backdropCamera;
    g_backdropCamera = nullptr;
    delete g_slideShowTimer;
    g_slideShowTimer = nullptr;
    g_fadeWindow = nullptr;
    g_feedbackWindow = nullptr;
    delete fade_;
    delete feedback_;
    g_modeFunction = nullptr;
    ScreensTest::TearDown();
  }
  // The cast is unchecked: the id must belong to a slider. Null means no screen is open or the id
  // is absent.
  static cUiSlider* Slider(int id) {
    return g_configContainer ? static_cast<cUiSlider*>(g_configContainer->FindChild(id)) : nullptr;
  }
  // The help screen is closed through this too, since its close button has the same id, 519, and
  // the same handler.
  static void ConfigClick(int control) {
    sEvent e = Click(0x2004, control);
    OnSystemConfigClick(&e);
  }
  // Frames of the open screen for the given milliseconds, 20 ms apart.
  static void RunFrames(bool help, DWORD ms) {
    // The clock moves before each drawing, so the last frame is drawn at the full time: 440 ms
    // gives 22 frames. Times that are no multiple of 20 round up.
    for (DWORD t = 0; t < ms; t += 20) {
      PlatformAdvanceFakeTime(20);
      if (help) DrawHelp();
      else DrawSystemConfig();
    }
  }
  // The file is opened anew at each call, so the text is what is on disk at that moment; a missing
  // file gives "".
  std::string OptionsText() {
    std::ifstream in(std::string(g_programFolder) + "options.dat");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  cUiWindow* fade_ = nullptr;
  cUiWindow* feedback_ = nullptr;
};

TEST_F(ConfigScreenTest, AppliedValuesAreClampedAndLandInTheOptionsFile) {
  // This has to come before the assignments below, because it would overwrite them with the
  // defaults.
  ReadOptions();  // no file: the defaults
  g_moveSpeed = 500;   // beyond the slider's 1 ... 100
  g_slideSpeed = 500;  // below its 2 seconds
  g_backRed = 20;
  // Without a render target there is no capture: the screen fades in and is removed at once on closing.
  D3D9TestRefuseTextureFormats(D3DFMT_A8R8G8B8);
  sEvent menu = Click(0x2000, 1);
  BuildSystemConfig(&menu);
  ASSERT_NE(g_configContainer, nullptr);
  EXPECT_TRUE(g_configOpen);
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_EQ(g_modeFunction, &ConfigModeFrame);
  EXPECT_FALSE(g_viewerCamera->inputEnabled);
  EXPECT_EQ(g_configContainer->containerId, 0x2004);
  for (int id : {1040, 1042, 1043, 1044, 1045, 1085, 1041, 1046, 1047, 1048, 1049, 1087, 525, 519, 523, 522}) {
    EXPECT_NE(g_configContainer->FindChild(id), nullptr) << id;
  }
  // The combo box is kept among the pop-ups, so FindChild in the loop above would not be the way
  // to reach it.
  ASSERT_NE(g_configContainer->FindPopup(1086), nullptr);
  // Building the screen already clamps: 500 becomes 100 here, and 500 ms, less than a second,
  // becomes 2 seconds below.
  EXPECT_EQ(Slider(1040)->GetValue(), 100);
  EXPECT_EQ(Slider(1041)->GetValue(), 2);
  Slider(1042)->SetValue(200);
  Slider(1047)->SetValue(300);  // clamped to 255
  // Nothing is stored before "应用".
  EXPECT_EQ(g_backRed, 20);
  // 522 is the apply button. Only now do the slider values reach the globals, the camera and the
  // timer.
  ConfigClick(522);
  EXPECT_EQ(g_moveSpeed, 100);
  // The speed is scaled down for the camera: 100 on the slider gives 1.0.
  EXPECT_FLOAT_EQ(g_viewerCamera->trackball.panSpeed, 1.0f);
  // The slider counts seconds and the global milliseconds: 2 x 1000 = 2000. The timer's period has
  // to follow at once.
  EXPECT_EQ(g_slideSpeed, 2000);
  EXPECT_EQ(g_slideShowTimer->period, 2000u);
  EXPECT_EQ(g_backRed, 200);
  // Red 200 is 0xC8 in bits 16 to 23 under an opaque alpha; green and blue were not moved, so they
  // come from the globals.
  EXPECT_EQ(g_backColour, 0xFFC80000u | D3DCOLOR(g_backGreen) << 8 | D3DCOLOR(g_backBlue));
  EXPECT_EQ(g_textGreen, 255);
  EXPECT_EQ(g_configContainer->FindChild(1045)->GetColor(true), g_backColour);

  // Without a curtain to wait for, this one click closes the screen, frees its container and sky
  // and gives the camera its input back.
  ConfigClick(519);
  EXPECT_FALSE(g_configOpen);
  EXPECT_EQ(g_configContainer, nullptr);
  EXPECT_EQ(g_skyDome, nullptr);
  EXPECT_EQ(g_modeFunction, &ViewerModeFrame);
  EXPECT_TRUE(g_viewerCamera->inputEnabled);
  EXPECT_EQ(fade_->GetColor(true), 0u);
  // Lines end in carriage return and line feed on disk.
  const std::string options = OptionsText();
  EXPECT_NE(options.find("movespeed 100\r\n"), std::string::npos) << options;
  EXPECT_NE(options.find("slidespeed 2000\r\n"), std::string::npos);
  EXPECT_NE(options.find("backred 200\r\n"), std::string::npos);
  EXPECT_NE(options.find("textgreen 255\r\n"), std::string::npos);
}

TEST_F(ConfigScreenTest, DefaultsTakeEffectAtOnce) {
  D3D9TestRefuseTextureFormats(D3DFMT_A8R8G8B8);
  g_slideSpeed = 9000;
  g_hoverColour = 0xFF123456;
  sEvent menu = Click(0x2000, 1);
  BuildSystemConfig(&menu);
  ASSERT_NE(g_configContainer, nullptr);
  // 523 restores the defaults and applies them in one click; 522 is not needed afterwards.
  ConfigClick(523);
  EXPECT_EQ(g_slideSpeed, 5000);
  EXPECT_EQ(Slider(1041)->GetValue(), 5);
  EXPECT_EQ(g_moveSpeed, 50);
  EXPECT_EQ(g_backColour, 0xFF000000u);
  EXPECT_EQ(g_textColour, 0xFFC0C0C0u);
  // The default text colour 0xFFC0C0C0 has red 0xC0, which is 192 on the slider.
  EXPECT_EQ(Slider(1046)->GetValue(), 192);
  EXPECT_EQ(g_hoverColour, 0xFF00FF00u);
  EXPECT_EQ(g_normalColour, 0x90D0D0D0u);
  EXPECT_EQ(g_pressedColour, 0xFF660033u);
  EXPECT_EQ(g_configContainer->FindChild(1085)->GetColor(true), 0x90D0D0D0u);  // the combo shows "普通"
}

TEST_F(ConfigScreenTest, ColourEditorChangesOnlyTheChosenStateColour) {
  D3D9TestRefuseTextureFormats(D3DFMT_A8R8G8B8);
  // The two state colours differ, so an edit that reached the wrong state would show.
  g_normalColour = 0x90D0D0D0;
  g_hoverColour = 0x8040C020;
  sEvent menu = Click(0x2000, 1);
  BuildSystemConfig(&menu);
  ASSERT_NE(g_configContainer, nullptr);
  auto* combo = static_cast<cUiComboBox*>(g_configContainer->FindPopup(1086));
  ASSERT_NE(combo, nullptr);
  combo->SetSelectedIndex(2);  // "悬浮"
  // The selection is followed by a hand-made event carrying the same index in param1, which is how
  // the handler learns which state was chosen.
  sEvent chosen = Click(0x2004, 1086);
  chosen.param1 = 2;
  OnSystemConfigClick(&chosen);
  EXPECT_EQ(g_configContainer->FindChild(1085)->GetColor(true), 0x8040C020u);

  const struct {
    int button;
    D3DCOLOR hoverAfter;
  } cases[] = {{521, 0x8040C020}, {520, 0x11223344}};  // cancel keeps it, confirm takes the edited colour
  // Cancel must be tried first: it leaves 0x8040C020 in place, and the second round expects the
  // editor to open with that same colour.
  for (const auto& c : cases) {
    ConfigClick(1087);
    ASSERT_NE(g_colourEditor, nullptr);
    EXPECT_FALSE(g_configContainer->enabled);
    EXPECT_TRUE(g_overlayShown);
    EXPECT_EQ(g_colourEditor->containerId, 0x200E);
    // 0x8040C020 splits into alpha 0x80 and red 0x40. The editor also shows transparency, the
    // reverse of alpha: 255 - 128 = 127.
    EXPECT_EQ(static_cast<cUiSlider*>(g_colourEditor->FindChild(1088))->GetValue(), 0x40);
    EXPECT_EQ(static_cast<cUiSlider*>(g_colourEditor->FindChild(1091))->GetValue(), 0x80);
    EXPECT_STREQ(g_colourEditor->FindChild(1097)->GetText(), "0x8040C020");
    EXPECT_STREQ(g_colourEditor->FindChild(1096)->GetText(), "127");  // the transparency
    // The sliders keep the editor's sample up to date; here the sample is set as they would.
    g_colourEditor->FindChild(1092)->SetColor(0x11223344, true);
    // Confirm takes its result from the sample, window 1092, which is why setting that one colour
    // is enough.
    sEvent e = Click(0x200E, c.button);
    OnColourEditorClick(&e);
    EXPECT_EQ(g_hoverColour, c.hoverAfter);
    EXPECT_EQ(g_normalColour, 0x90D0D0D0u);
    EXPECT_TRUE(g_configContainer->enabled);
    EXPECT_FALSE(g_overlayShown);
    ASSERT_FALSE(g_closingDialogs.empty());
    EXPECT_EQ(g_closingDialogs.back(), g_colourEditor);
    // Still sliding in, it ends at once, hidden.
    EXPECT_FALSE(g_colourEditor->visible);
    // The mode function deletes it when its slide has ended.
    g_closingDialogs.clear();
    // No frame is drawn in this test, so the editor is deleted by hand. The list was emptied first
    // and keeps no pointer to it.
    delete g_colourEditor;
    g_colourEditor = nullptr;
  }
  // After confirm the configuration screen's own sample follows the new hover colour, since hover
  // is still the chosen state.
  EXPECT_EQ(g_configContainer->FindChild(1085)->GetColor(true), 0x11223344u);
}

TEST_F(ConfigScreenTest, ConfigurationCurtainsOpenAcrossTheMiddleAndCloseToTheDocument) {
  sEvent menu = Click(0x2000, 1);
  BuildSystemConfig(&menu);
  ASSERT_NE(g_configContainer, nullptr);
  ASSERT_NE(g_splashTarget, nullptr);
  EXPECT_TRUE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 3);
  EXPECT_EQ(g_zoomDuration, 900);  // trunc(768 / 1024 x 1200)
  EXPECT_NE(g_skyDome, nullptr);
  // Half way the halves have moved 192 rows apart each way: the top rows still show the captured view, the
  // middle shows the screen behind.
  RunFrames(false, 440);
  std::vector<uint32_t> pixels = Pixels();
  SaveScreen(pixels, "config-curtain.png");
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  // The captured red 0xFF is expected as 0xC0, so the curtain shows the view darkened. The mask
  // drops alpha, which plays no part in the comparison.
  EXPECT_EQ(pixels[100 * kWidth + 512] & 0xFFFFFF, 0xC00000u);
  EXPECT_NE(pixels[384 * kWidth + 512] & 0xFFFFFF, 0xC00000u);
  // 440 + 500 = 940 ms is past the 900 ms duration, so the opening has ended.
  RunFrames(false, 500);
  EXPECT_FALSE(g_zoomRunning);

  ConfigClick(519);
  EXPECT_TRUE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 4);
  ConfigClick(519);  // ignored while the curtain runs
  EXPECT_EQ(g_zoomKind, 4);
  EXPECT_TRUE(g_configOpen);
  // The screen stays open until the closing curtain is through; 960 ms again exceeds its duration.
  RunFrames(false, 960);
  EXPECT_FALSE(g_zoomRunning);
  EXPECT_FALSE(g_configOpen);
  EXPECT_EQ(g_configContainer, nullptr);
  EXPECT_EQ(g_splashTarget, nullptr);
  EXPECT_EQ(g_skyDome, nullptr);
  EXPECT_EQ(g_modeFunction, &ViewerModeFrame);
}

TEST_F(ConfigScreenTest, HelpCurtainOpensSidewaysAndClosesBackToTheLibrary) {
  // This flag decides where closing leads: to the home mode here, to the viewer mode in the tests
  // that leave it false.
  g_libraryOpen = true;
  sEvent menu = Click(0x2000, 4);
  ShowHelp(&menu);
  ASSERT_NE(g_configContainer, nullptr);
  EXPECT_TRUE(g_helpOpen);
  EXPECT_EQ(g_modeFunction, &HelpModeFrame);
  ASSERT_TRUE(g_zoomRunning);
  EXPECT_EQ(g_zoomKind, 5);
  // The whole 1200 ms apply to the 1024 pixels of width, against 900 ms for the 768 rows of the
  // configuration curtain.
  EXPECT_EQ(g_zoomDuration, 1200);
  EXPECT_NE(g_skyDome, nullptr);
  const RECT* close = g_configContainer->FindChild(519)->GetRect();
  EXPECT_EQ(close->left, 824);
  EXPECT_EQ(close->top, 718);
  // After 600 ms each half has moved 256 pixels outward.
  RunFrames(true, 600);
  std::vector<uint32_t> pixels = Pixels();
  SaveScreen(pixels, "help-curtain.png");
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  // With each half 256 pixels outward, the left one ends at column 256 and the right one begins at
  // 768. Columns 200 and 830 are therefore still covered, and 512 lies in the gap.
  EXPECT_EQ(pixels[440 * kWidth + 200] & 0xFFFFFF, 0xC00000u);
  EXPECT_EQ(pixels[440 * kWidth + 830] & 0xFFFFFF, 0xC00000u);
  EXPECT_NE(pixels[440 * kWidth + 512] & 0xFFFFFF, 0xC00000u);
  RunFrames(true, 640);
  EXPECT_FALSE(g_zoomRunning);

  ConfigClick(519);
  EXPECT_EQ(g_zoomKind, 6);
  EXPECT_EQ(g_zoomDuration, 1200);
  RunFrames(true, 1240);
  EXPECT_FALSE(g_helpOpen);
  EXPECT_EQ(g_configContainer, nullptr);
  EXPECT_EQ(g_skyDome, nullptr);
  EXPECT_EQ(g_modeFunction, &HomeModeFrame);
}

TEST_F(ConfigScreenTest, AScreenThatCannotBeBuiltUndoesItsOpeningAndStartsNoCurtain) {
  for (bool help : {false, true}) {
    SCOPED_TRACE(help ? "help" : "configuration");
    // The title is set again in each round, because the check below expects exactly this text
    // after the failed opening.
    SetWindowTextA(g_mainWindow, "Zelmora - /pictures/a.png");
    g_viewerCamera->inputEnabled = true;
    sEvent menu = Click(0x2000, help ? 4 : 1);
    D3DXTestRefuseFonts(true);  // the screen's font cannot be made
    if (help) ShowHelp(&menu);
    else BuildSystemConfig(&menu);
    // Fonts are allowed again before the checks, so the second opening in this round can succeed.
    D3DXTestRefuseFonts(false);
    EXPECT_FALSE(help ? g_helpOpen : g_configOpen);
    EXPECT_EQ(g_configContainer, nullptr);
    EXPECT_EQ(g_configFont, nullptr);
    EXPECT_EQ(g_splashTarget, nullptr);
    EXPECT_FALSE(g_zoomRunning);
    EXPECT_EQ(g_skyDome, nullptr);
    // The mode in force before the attempt is back, so the next frame draws the old view and not a
    // screen without widgets.
    EXPECT_EQ(g_modeFunction, &RedView);
    EXPECT_TRUE(g_viewerCamera->inputEnabled);
    char title[520] = {};
    GetWindowTextA(g_mainWindow, title, sizeof title);
    EXPECT_STREQ(title, "Zelmora - /pictures/a.png");
    // Nothing is left half open: the same screen opens at the next try.
    if (help) ShowHelp(&menu);
    else BuildSystemConfig(&menu);
    EXPECT_TRUE(help ? g_helpOpen : g_configOpen);
    ASSERT_NE(g_configContainer, nullptr);
    EXPECT_TRUE(g_zoomRunning);
    // 1300 ms is longer than both curtains, 900 ms and 1200 ms, so one number serves both rounds.
    RunFrames(help, 1300);
    ConfigClick(519);
    RunFrames(help, 1300);
    EXPECT_FALSE(help ? g_helpOpen : g_configOpen);
    EXPECT_EQ(g_configContainer, nullptr);
    // Closing left a mode of the application in place, while the next round expects to find
    // RedView restored.
    g_modeFunction = RedView;
  }
}

}  // namespace
}  // namespace screens_test
