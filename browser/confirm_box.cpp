// The small modal box that confirms clearing a whole list of the library: albums or favourite images (0x2010)
// and favourite models (0x2011).
#include "browser/confirm_box.h"

#include "app/browser_globals.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/screen_globals.h"
#include "browser/browser_cells.h"
#include "browser/browser_frame.h"
#include "engine/event_receiver.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/skin_folder.h"

namespace {

// Puts up a yes/no question before a library list is emptied and carries out the answer.
// BuildConfirmBox creates the box under the message id it is given, and the two click handlers
// differ only in the page they enable and the list they clear. Both go through Answer, which
// clears on yes and then, for either button, slides the box away and frees the page behind it.
constexpr int kBoxWidth = 260;
constexpr int kBoxHeight = 160;
constexpr int kNoButton = 521;
constexpr int kYesButton = 520;

void AddAnswer(cUiContainer* box, int id, const RECT& place, const char* text, bool isDefault) {
  cUiButton* button = CreateUiButton(id);
  if (!button) return;
  button->Create(g_graphics, g_font12, &place, SkinFilePath("button1.png").c_str(), nullptr, true, false);
  button->SetMargins(8, 8, 8, 8);
  button->SetText(text);
  button->textFormat = 5;
  button->eventMask = kUiEventClicked;
  const D3DCOLOR colours[5] = {0x80E0E0E0, 0x80FFFF99, 0x80B0B0B0, 0x80FFFFFF, 0x80FFFFCC};
  for (int i = 0; i < 5; ++i) button->stateColors[i] = colours[i];
  if (isDefault) button->SetDefault(true);
  // The box owns the button only once AddChild has accepted it; a refused one has to be deleted
  // here or it would leak.
  if (!box->AddChild(button)) delete button;
}

// Closes the box and gives the screen back; clear() empties the list when the answer was yes.
template <typename Clear>
void Answer(sEvent* event, cUiContainer* page, Clear clear) {
  if (!event || (event->control != kYesButton && event->control != kNoButton)) return;
  // The list is emptied before the page is enabled again, so no click can reach the old entries in
  // between.
  if (event->control == kYesButton) clear();
  if (g_confirmBox) SlideDialogAway(g_confirmBox);
  EnableBehindDialog(page);
  LowerModalShield();
}

}  // namespace

cUiContainer* BuildConfirmBox(int messageId) {
  // An existing box is returned as it is, even when asked for under another message id.
  if (g_confirmBox) return g_confirmBox;
  auto* box = new cUiContainer;
  const int cx = g_clientWidth / 2 + int(g_clientRect.left);
  const int cy = g_clientHeight / 2 + int(g_clientRect.top);
  if (cUiWindow* back = AddPlainWindow(box, 0, RECT{0, 0, kBoxWidth, kBoxHeight}, "panel1.png", nullptr)) {
    back->SetMargins(8, 8, 8, 8);
  }
  // The window itself is a rule one pixel high; its caption is drawn above it through a text
  // rectangle of its own.
  if (cUiWindow* title = AddPlainWindow(box, 0, RECT{5, 45, 255, 46}, "dot1.png", g_font18)) {
    title->SetText("温馨提示");
    const RECT textPlace{30, 10, 230, 40};
    title->SetTextRect(&textPlace);
    title->textFormat = 5;
    title->SetColor(0x80909090, true);
  }
  if (cUiWindow* question = AddPlainWindow(box, 0, RECT{20, 45, 240, 100}, nullptr, g_font12)) {
    question->SetText("确实要删除所有项吗？");
    question->textFormat = 5;
    question->textColor = 0xFFC00000;
  }
  // "No" is the default button, so the destructive answer has to be chosen on purpose.
  AddAnswer(box, kNoButton, RECT{65, 120, 125, 144}, "否", true);
  AddAnswer(box, kYesButton, RECT{135, 120, 195, 144}, "是", false);
  // Centred on the client area: at 800 by 600 with its corner at 0, 0 the box covers 270, 220 to
  // 530, 380.
  const RECT place{cx - kBoxWidth / 2, cy - kBoxHeight / 2, cx + kBoxWidth / 2, cy + kBoxHeight / 2};
  box->SetRect(&place);
  box->Register(messageId, kOrderBack);
  box->visible = true;
  // In from just above the client area.
  box->Slide(POINT{place.left, place.top}, POINT{place.left, g_clientRect.top - kBoxHeight}, false, kDialogSlideMs);
  g_confirmBox = box;
  return box;
}

void OnConfirmClearClick(sEvent* event) {
  cUiContainer* page = g_browserPage == kBrowserPageAlbums ? g_albumPage : g_favouritePage;
  Answer(event, page, [] {
    // On a page other than these two a yes clears nothing, but the box still closes.
    if (g_browserPage == kBrowserPageAlbums) {
      ClearAlbums();
    } else if (g_browserPage == kBrowserPageFavourites) {
      ClearFavourites();
    }
  });
}

void OnConfirmClearModelsClick(sEvent* event) { Answer(event, g_favouritePage, [] { ClearModelFavourites(); }); }
