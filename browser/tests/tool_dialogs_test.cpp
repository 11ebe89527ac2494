// The find, lighting and default-material dialogs: what each shows, what their buttons change in the head-light
// and the model's material, and how they slide out.
#include "browser/tool_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/image_search.h"
#include "browser/tests/screens_fixture.h"
#include "engine/font.h"
#include "engine/render_settings.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/slider.h"
#include "ui/tab_bar.h"

// Drives the tool dialogs without a message loop: a test builds a dialog, passes click events
// straight to its handler and reads back the widgets and globals. The fixture adds a feedback
// window and its own render settings to the screen window, and its helpers reach widgets through
// g_toolDialogContainer, with g_toolDialog choosing the handler. A dialog therefore has to be open
// before they are of use. The colour tests compare the packed colours, the float channels and the
// Direct3D structures, since the defaults buttons write all of them. The hex helper is tested
// alone, with no window.
extern sRenderSettings* g_renderSettings;

namespace screens_test {
namespace {

class ToolDialogTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    feedback_ = MakeFeedbackWindow();
    // Hidden at the start, so finding it visible later proves that a failed find showed it.
    feedback_->SetVisible(false);
    InitRenderSettings(settings_);
    g_renderSettings = &settings_;
    // BuildLightingDialog and BuildMaterialDialog return at once when g_toolDialog already holds
    // their state, so a value left by an earlier test would keep them from building.
    g_toolDialog = 0;
    g_libraryOpen = false;
  }
  void TearDown() override {
    // The dialogs go before ScreensTest::TearDown, which deletes the fonts and closes the window
    // their widgets were made with.
    delete g_toolDialogContainer;
    g_toolDialogContainer = nullptr;
    delete g_imageSearchDialog;
    g_imageSearchDialog = nullptr;
    // A dialog being closed is in this list and still in g_toolDialogContainer. It is deleted
    // once, through the global, and the list is only emptied.
    g_closingDialogs.clear();
    g_toolDialog = 0;
    g_feedbackWindow = nullptr;
    delete feedback_;
    g_renderSettings = nullptr;
    g_libraryOpen = false;
    ScreensTest::TearDown();
  }
  // Closes the dialog at once, as the mode function does at the end of its slide.
  void DropDialog() {
    delete g_toolDialogContainer;
    g_toolDialogContainer = nullptr;
    g_toolDialog = 0;
  }
  // A missing dialog, widget or text gives an empty string, so the comparison fails instead of the
  // test crashing.
  static std::string Hex(int id) {
    cUiWindow* w = g_toolDialogContainer ? g_toolDialogContainer->FindChild(id) : nullptr;
    return w && w->GetText() ? w->GetText() : "";
  }
  static int Slider(int id) {
    auto* s = g_toolDialogContainer ? static_cast<cUiSlider*>(g_toolDialogContainer->FindChild(id)) : nullptr;
    // The colour sliders run from 0 to 255, so -1 cannot be mistaken for a real value.
    return s ? s->GetValue() : -1;
  }
  static void SelectTab(int tabBar, int index) {
    auto* tabs = static_cast<cUiTabBar*>(g_toolDialogContainer->FindChild(tabBar));
    ASSERT_NE(tabs, nullptr);
    // The index is written directly, which shows no new colour by itself; the call below refreshes
    // the sample, digits and sliders. A failed ASSERT above leaves only this helper, not the test.
    tabs->selectedIndex = index;
    ShowSelectedToolDialogColour();
  }
  // Hides the base class's Click and picks the handler from g_toolDialog; with no dialog open the
  // click does nothing.
  static void Click(int control) {
    sEvent e = ScreensTest::Click(0x2008, control);
    if (g_toolDialog == 2) OnFindDialogClick(&e);
    if (g_toolDialog == 3) OnLightingDialogClick(&e);
    if (g_toolDialog == 4) OnMaterialDialogClick(&e);
  }

  cUiWindow* feedback_ = nullptr;
  sRenderSettings settings_{};
};

TEST_F(ToolDialogTest, LightingDialogShowsEachTabAndItsDefaultsChangeTheLight) {
  // Three different colours, so a tab that showed the wrong one would be noticed.
  g_lightDiffuseColour = 0xFF123456;
  g_lightAmbientColour = 0xFF0A0B0C;
  g_lightSpecularColour = 0xFF808080;
  BuildLightingDialog();
  ASSERT_NE(g_toolDialogContainer, nullptr);
  // Kept to prove that a second build leaves the same container in place.
  cUiContainer* dialog = g_toolDialogContainer;
  EXPECT_EQ(g_toolDialog, 3);
  EXPECT_EQ(dialog->containerId, 0x2008);
  EXPECT_EQ(dialog->homeRect.left, 284);  // 456 x 230 centred on 1024 x 768
  EXPECT_EQ(dialog->homeRect.top, 269);
  EXPECT_TRUE(dialog->sliding);
  for (int id : {512, 515, 1056, 1057, 1058, 1059, 1060, 1061, 523, 519}) EXPECT_NE(dialog->FindChild(id), nullptr) << id;
  // The diffuse tab first: sample, six hex digits and the three sliders.
  EXPECT_EQ(dialog->FindChild(1057)->GetColor(true), 0xFF123456u);
  EXPECT_EQ(Hex(1058), "0x123456");
  EXPECT_EQ(Slider(1059), 0x12);
  EXPECT_EQ(Slider(1060), 0x34);
  EXPECT_EQ(Slider(1061), 0x56);
  // Asked again while open: nothing changes.
  BuildLightingDialog();
  EXPECT_EQ(g_toolDialogContainer, dialog);

  SelectTab(1056, 1);
  EXPECT_EQ(Hex(1058), "0x0A0B0C");
  // Defaults on the ambient tab show black.
  Click(523);
  // The ambient tab stays selected through the defaults, so the digits turn black although the
  // diffuse colour turned white.
  EXPECT_EQ(Hex(1058), "0x000000");
  EXPECT_EQ(Slider(1059), 0);
  EXPECT_EQ(Slider(1060), 0);
  EXPECT_EQ(Slider(1061), 0);
  EXPECT_EQ(g_lightDiffuseColour, 0xFFFFFFFFu);
  EXPECT_EQ(g_lightAmbientColour, 0xFF000000u);
  EXPECT_EQ(g_lightSpecularColour, 0xFF999999u);
  // The float and packed forms agree: 0.6 * 255 = 153 = 0x99.
  EXPECT_FLOAT_EQ(g_lightSpecularGreen, 0.6f);
  EXPECT_FLOAT_EQ(g_light.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(g_light.Ambient.g, 0.0f);
  EXPECT_FLOAT_EQ(g_light.Ambient.a, 1.0f);
  EXPECT_FLOAT_EQ(g_light.Specular.b, 0.6f);
  SelectTab(1056, 2);
  EXPECT_EQ(Hex(1058), "0x999999");

  // Close slides it out toward the top-right corner and hands it to the closing list.
  dialog->sliding = false;
  Click(519);
  // The flag was cleared by hand just before the click, so true here comes from the close and not
  // from the slide in.
  EXPECT_TRUE(dialog->sliding);
  EXPECT_TRUE(dialog->slideOut);
  EXPECT_EQ(dialog->slideEnd.x, kWidth);
  // Half the dialog's height of 230 above a client area whose top is 0.
  EXPECT_EQ(dialog->slideEnd.y, -115);
  ASSERT_EQ(g_closingDialogs.size(), 1u);
  EXPECT_EQ(g_closingDialogs[0], dialog);
}

TEST_F(ToolDialogTest, MaterialDefaultsResetTheModelsMaterial) {
  g_matDiffuseColour = 0xFF102030;
  g_matEmissiveColour = 0xFF405060;
  // Alpha 0.5 and power 40 differ from the defaults, so the checks below show that these two are
  // reset along with the colours.
  settings_.material.Diffuse = D3DCOLORVALUE{0.1f, 0.2f, 0.3f, 0.5f};
  settings_.material.Power = 40;
  BuildMaterialDialog();
  ASSERT_NE(g_toolDialogContainer, nullptr);
  EXPECT_EQ(g_toolDialog, 4);
  auto* tabs = static_cast<cUiTabBar*>(g_toolDialogContainer->FindChild(1072));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabs.size(), 4u);
  EXPECT_EQ(Hex(1074), "0x102030");
  SelectTab(1072, 3);
  EXPECT_EQ(Hex(1074), "0x405060");
  Click(523);
  EXPECT_EQ(Hex(1074), "0x000000");  // emissive
  SelectTab(1072, 0);
  EXPECT_EQ(Hex(1074), "0xFFFFFF");  // the alpha byte is never shown
  // g_renderSettings points at settings_, so the handler's writes are read here directly.
  const D3DMATERIAL9& m = settings_.material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m.Ambient.g, 1.0f);
  EXPECT_FLOAT_EQ(m.Specular.r, 0.0f);
  EXPECT_FLOAT_EQ(m.Specular.a, 1.0f);
  EXPECT_FLOAT_EQ(m.Emissive.b, 0.0f);
  EXPECT_FLOAT_EQ(m.Power, 0.0f);
  EXPECT_EQ(g_matAmbientColour, 0xFFFFFFFFu);
  EXPECT_EQ(g_matSpecularColour, 0xFF000000u);
  EXPECT_FLOAT_EQ(g_matAmbientBlue, 1.0f);
  EXPECT_FLOAT_EQ(g_matEmissiveRed, 0.0f);
}

TEST_F(ToolDialogTest, FindDialogLooksByTheBrowserAndReportsAFailedFindInItsOwnWords) {
  const struct {
    bool library;
    D3DCOLOR background;
  } cases[] = {{true, 0xFFFFFFFF}, {false, 0xC0FFFFFF}};
  for (const auto& c : cases) {
    g_libraryOpen = c.library;
    // BuildFindDialog only fills a container that is already there, so the test makes it and sets
    // the state itself, unlike with the two colour dialogs.
    g_toolDialogContainer = new cUiContainer;
    g_toolDialog = 2;
    // Any value but 0 would do; the build has to reset it.
    g_findPosition = 7;
    BuildFindDialog("查找图像");
    cUiContainer* dialog = g_toolDialogContainer;
    EXPECT_EQ(g_findPosition, 0);
    EXPECT_EQ(dialog->FindChild(512)->GetColor(true), c.background);
    EXPECT_STREQ(dialog->FindChild(515)->GetText(), "查找图像");
    // (1024 - 280) / 2 = 372 across and (768 - 190) / 2 = 289 down.
    EXPECT_EQ(dialog->homeRect.left, 372);
    EXPECT_EQ(dialog->homeRect.top, 289);
    // The image-search link is exactly its text, centred.
    cUiWindow* link = dialog->FindChild(805);
    ASSERT_NE(link, nullptr);
    int w = 0, h = 0;
    const char* linkText = "通过指定图像内容搜索";
    ASSERT_TRUE(g_font12->MeasureText(linkText, int(std::strlen(linkText)), w, h));
    // With a width of 0 the checks of the link's place below would prove very little.
    ASSERT_GT(w, 0);
    EXPECT_EQ(link->GetRect()->bottom - link->GetRect()->top, h);
    EXPECT_EQ(link->GetRect()->left, (280 - w) / 2);
    EXPECT_EQ(link->GetRect()->right - link->GetRect()->left, w);
    // The next pass overwrites the container pointer, so this dialog is deleted first.
    DropDialog();
  }
  g_libraryOpen = true;
  g_toolDialogContainer = new cUiContainer;
  g_toolDialog = 2;
  BuildFindDialog("查找专题");
  // A text no album name holds, on the album page.
  sAlbumList albums{sAlbum{"风景", "/pictures/", 0, 0.0f}};
  // The album list is a local of this test, so the global is put back right after the click,
  // before any check.
  sAlbumList* const keptAlbums = g_albums;
  const int keptPage = g_browserPage;
  g_albums = &albums;
  g_browserPage = kBrowserPageAlbums;
  g_toolDialogContainer->FindChild(516)->SetText("海边");
  // A message shown meanwhile does not stand in for the not-found text.
  feedback_->SetText("没有找到匹配图像或者操作已被取消。");
  feedback_->SetVisible(false);
  Click(518);
  g_albums = keptAlbums;
  g_browserPage = keptPage;
  EXPECT_TRUE(feedback_->IsVisible());
  EXPECT_STREQ(feedback_->GetText(), "抱歉，无法找到指定的项目，请确保名称正确！^_^");
  // The link opens the image-search dialog beside the find dialog, once.
  Click(805);
  ASSERT_NE(g_imageSearchDialog, nullptr);
  cUiContainer* search = g_imageSearchDialog;
  // The second click has to leave the same dialog in place rather than build another.
  Click(805);
  EXPECT_EQ(g_imageSearchDialog, search);
  EXPECT_NE(g_toolDialogContainer, nullptr);
  EXPECT_EQ(g_toolDialog, 2);
}

TEST(AppendHex2, TwoUpperCaseDigitsForAByte) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0x00"}, {9, "0x09"}, {15, "0x0F"}, {16, "0x10"}, {171, "0xAB"}, {255, "0xFF"}, {0xABC, "0xABC"}};
  for (const auto& c : cases) {
    // The helper appends, so every case starts again from the bare prefix. The 0xABC case shows
    // that two digits are a minimum and not a cut.
    char text[16] = "0x";
    AppendHex2(text, c.value);
    EXPECT_STREQ(text, c.text) << c.value;
  }
}

}  // namespace
}  // namespace screens_test
