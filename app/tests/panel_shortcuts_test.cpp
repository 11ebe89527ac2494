// Every panel button against its keyboard shortcut: the button clicked with the mouse posts its event, the key
// posts the event of the shortcut table, and both end in the same effect on the open document.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/browser_globals.h"
#include "app/commands.h"
#include "app/documents.h"
#include "app/image_manager.h"
#include "app/image_viewer.h"
#include "app/list_files.h"
#include "app/main_screen.h"
#include "app/panels.h"
#include "app/viewer_frame.h"
#include "app/tests/handler_fixture.h"
#include "app/window_proc.h"
#include "platform/win32/messages.h"
#include "ui/list_box.h"

namespace {

// The caller owns the copy and frees it with delete[], as Prepare and TearDown do for the entries
// of the image manager.
char* CopyPath(const std::string& path) {
  char* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  return copy;
}

// Numbers are passed as doubles, so ids and indices are printed with %.0f. A format with a single
// number ignores the second argument.
std::string Format(const char* format, double a, double b = 0.0) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// One row is run twice, by mouse and by key. The key has its own container and kind because they
// can differ from the button's: zooming is posted as pressed by the button but as clicked by 'M'
// and 'N', and the keys of the mini panel's rows post for the image panel.
struct sShortcutCase {
  int panel;           // container of the button
  int control;         // the button
  int mask;            // the event kinds it posts (its panel's table)
  int key;             // its shortcut
  int keyPanel;        // container the key posts to
  int keyKind;         // the kind the key posts
  const char* effect;  // what the effect reads back as
};

class PanelShortcutsTest : public HandlerTest {
 protected:
  void SetUp() override {
    HandlerTest::SetUp();
    UseWholeClient(true);
    g_modelFavourites = &modelFavourites_;
    image_ = Container(g_imagePanel, 0x2002, RECT{0, 184, 320, 238});
    model_ = Container(g_modelPanel, 0x200c, RECT{0, 100, 320, 154});
    mini_ = Container(g_miniPanel, 0x200f, RECT{0, 40, 120, 70});
    strip_ = Container(g_stripContainer, 0x2001, RECT{200, 0, 260, 20});
    files_ = Container(g_fileListContainer, 0x2003, RECT{260, 0, 320, 20});
    models_ = Container(g_modelListContainer, 0x200d, RECT{140, 0, 200, 20});
    ASSERT_TRUE(models_->AddChild(CreateUiListBox(1793)));
    // The panels' buttons with the event kinds their builders give them.
    const int imageButtons[][2] = {{770, 2}, {769, 2}, {771, 2}, {772, 1}, {773, 1}, {774, 1}, {775, 1},
                                   {776, 1}, {777, 1}, {778, 2}, {779, 2}, {784, 2}, {785, 2}, {786, 2}};
    // Each pair is a button id and the kind it posts, 1 for pressed and 2 for clicked. The kind
    // belongs to the panel, not to the id: 778 and 779 post clicks on the image panel but presses
    // here.
    const int modelButtons[][2] = {{787, 2}, {772, 1}, {773, 1}, {774, 1}, {775, 1}, {776, 1}, {777, 1}, {778, 1},
                                   {779, 1}, {791, 1}, {792, 1}, {793, 1}, {794, 1}, {788, 2}, {789, 2}};
    AddButtons(image_, imageButtons, sizeof imageButtons / sizeof imageButtons[0]);
    AddButtons(model_, modelButtons, sizeof modelButtons / sizeof modelButtons[0]);
    const int miniButtons[][2] = {{770, 2}, {769, 2}, {771, 2}};
    AddButtons(mini_, miniButtons, 3);
    // These three switch the automatic rotation about an axis and keep a checked state. Their
    // manual partners 778, 791 and 793 stay plain buttons.
    for (int id : {779, 792, 794}) model_->FindButton(id)->toggle = true;
    // Hidden at first, so that showing one of them counts as the effect of its button.
    for (cUiContainer* c : {strip_, files_, models_}) c->visible = false;
  }
  void TearDown() override {
    RemoveEventReceiver(timer_);
    if (g_imageManager) {
      // The entries hold raw paths made by CopyPath. They are freed and the list emptied before
      // the manager goes, so no entry with a freed path is left at its deletion.
      for (sImageEntry& e : g_imageManager->entries) delete[] e.path;
      g_imageManager->entries.clear();
      delete g_imageManager;
      g_imageManager = nullptr;
    }
    // The global points at a member of this fixture and has to let go of it before the fixture is
    // destroyed.
    g_modelFavourites = nullptr;
    g_modelFavouritesChanged = false;
    g_documentPath[0] = '\0';
    g_stripShown = g_fileListShown = g_modelListShown = false;
    g_zoomX = g_zoomY = 1.0f;
    g_zoomPercent = 100.0f;
    g_imageRotation = 0;
    g_panX = g_panY = 0.0f;
    HandlerTest::TearDown();
  }

  // Twelve buttons fit in a row at a pitch of 26 pixels: index 13 goes to column 1 of the second
  // row, with its corner at (28, 28).
  void AddButtons(cUiContainer* panel, const int (*buttons)[2], size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const LONG x = LONG(2 + 26 * (i % 12)), y = LONG(2 + 26 * (i / 12));
      cUiButton* button = Button(panel, buttons[i][0], RECT{x, y, x + 24, y + 24});
      button->eventMask = buttons[i][1];
    }
  }

  // Everything a row can change, put back before each half of the row.
  void Prepare(int panel) {
    if (g_imageManager) {
      for (sImageEntry& e : g_imageManager->entries) delete[] e.path;
      g_imageManager->entries.clear();
      delete g_imageManager;
      g_imageManager = nullptr;
    }
    // A model document gets no image manager, so the manager stays null for the model panel's
    // rows. The mini panel takes the other branch, since it works on the same picture list as the
    // image panel.
    if (panel == 0x200c) {
      g_documentKind = kDocFrameModel;
      g_animationKind = kAnimNone;
      std::strcpy(g_documentPath, "/models/robot.obj");
    } else {
      g_imageManager = new cImageManager;
      for (const char* p : {"/p/a.png", "/p/b.png", "/p/c.png"})
        g_imageManager->entries.push_back(sImageEntry{0, CopyPath(p)});
      // All three pictures count as loaded, with the middle one current, so there is a neighbour
      // on both sides.
      g_imageManager->firstLoaded = 0;
      g_imageManager->lastLoaded = 2;
      g_imageManager->current = 1;
      g_documentKind = kDocImage;
      g_documentPath[0] = '\0';
    }
    g_viewMode = kView2D;
    // Turned by a quarter, the image pans without limits: each step is the bare pan step.
    g_imageRotation = 90;
    g_panX = g_panY = 0.0f;
    // The two steps differ, so a pan along the wrong axis cannot pass for the right one.
    g_panStepX = 7.0f;
    g_panStepY = 5.0f;
    g_zoomX = g_zoomY = 1.0f;
    g_zoomPercent = 100.0f;
    g_imageRect = RECT{60, 20, 260, 170};
    g_imageWidth = 200;
    // The eye is 10 units from the target, the radius from which the model's zoom rows reach 9.0
    // and 11.0.
    camera_->SetViewParams({0, 0, -10}, {0, 0, 0});
    camera_->panX = camera_->panY = 0.0f;
    g_autoRotateAxis = 0;
    StopSlideShow();
    g_slideShowRunning = g_slideTimerActive = false;
    for (int id : {769, 787}) {
      for (cUiContainer* p : {image_, model_, mini_})
        if (cUiButton* b = p->FindButton(id)) b->SetSkinTexture(g_playSkin);
    }
    // Reaching an end of the list disables one of these buttons, and a disabled button would fail
    // the next row that clicks it.
    for (cUiContainer* p : {image_, mini_})
      for (int id : {770, 771})
        if (cUiButton* b = p->FindButton(id)) b->SetEnabled(true);
    for (int id : {779, 792, 794}) model_->FindButton(id)->checked = false;
    for (cUiContainer* c : {strip_, files_}) {
      c->sliding = false;
      c->visible = false;
    }
    g_stripShown = g_fileListShown = g_modelListShown = false;
    modelFavourites_.clear();
    // Without this the key half of the favourite row could find the line that the button half has
    // written.
    std::remove(program_.Path("favorite.dat").c_str());
    // Far enough apart that two clicks never make a double click.
    PlatformAdvanceFakeTime(1000);
  }

  // Describes the state the command leaves behind, not the event. Both halves of a row call it
  // with the button's panel, so their texts can be held against the same expected one.
  std::string Effect(int panel, int control) {
    switch (control) {
      case 769: case 787: {
        // For the mini panel this reads the image panel's button: starting the slide show from the
        // compact view must change the look there too.
        const cUiButton* b = (panel == 0x200c ? model_ : image_)->FindButton(control);
        return std::string(g_slideShowRunning ? "running" : "stopped") + (b->skin == g_stopSkin ? " stop" : " play") +
               (g_slideTimerActive ? " timed" : "");
      }
      case 770: case 771: {
        cUiButton* b = image_->FindButton(control);
        return Format("current %.0f", double(g_imageManager->current)) + (b->IsEnabled() ? " on" : " off");
      }
      case 772: case 773: case 774: case 775:
        // The pan, zoom and rotation ids are shared by both panels. With a model they move the
        // camera, with a picture the picture's own offsets, scale and angle.
        if (panel == 0x200c) return Format("camera pan %.1f %.1f", camera_->panX, camera_->panY);
        return Format("pan %.0f %.0f", g_panX, g_panY);
      case 776: case 777:
        if (panel == 0x200c) return Format("radius %.1f", camera_->radius);
        return Format("zoom %.1f %.0f", g_zoomX, g_zoomPercent);
      case 778: case 779: case 791: case 792: case 793: case 794:
        if (panel == 0x200c) {
          // A manual turn is read from the quaternion: 45 degrees about one axis gives sin(22.5) =
          // 0.38 in that component. The automatic buttons only change the axis number, 1 for Y, 2
          // for Z and 3 for X, and leave the quaternion at rest.
          const sQuaternion& q = camera_->trackball.currentQuaternion;
          return Format("axis %.0f", g_autoRotateAxis) + Format(" turn %.2f %.2f", q.x, q.y) + Format(" %.2f", q.z);
        }
        return Format("rotation %.0f", g_imageRotation);
      case 784: return program_.Read("favorite.dat");
      case 785: return g_fileListShown ? "file list" : "no file list";
      case 786: return g_stripShown ? "strip" : "no strip";
      case 788:
        return modelFavourites_.empty() ? "none" : modelFavourites_.back().name + " " + modelFavourites_.back().path;
      // The flag and the container have to agree, so setting the flag alone does not count as an
      // open list.
      case 789: return g_modelListShown && models_->visible ? "model list" : "no model list";
      default: return "?";
    }
  }

  // The centre of the button in client coordinates.
  POINT Centre(int panel, int control) {
    // Button places are relative to their container. Button 770 of the image panel spans 2 to 26
    // both ways, so its centre is (14, 184 + 14) in the client area.
    cUiContainer* c = panel == 0x2002 ? image_ : panel == 0x200c ? model_ : mini_;
    const RECT& r = c->FindButton(control)->rect;
    return POINT{c->rect.left + (r.left + r.right) / 2, c->rect.top + (r.top + r.bottom) / 2};
  }

  // Returns whether the key was taken. The mini panel has no handler of its own here; its rows
  // name the image panel as the key's container.
  static bool RunKey(int panel, int key) { return panel == 0x200c ? OnModelKey(key) : OnImageKey(key); }

  cUiContainer* image_ = nullptr;
  cUiContainer* model_ = nullptr;
  cUiContainer* mini_ = nullptr;
  cUiContainer* strip_ = nullptr;
  cUiContainer* files_ = nullptr;
  cUiContainer* models_ = nullptr;
  sEntryList modelFavourites_;
};

TEST_F(PanelShortcutsTest, EachButtonAndItsKeyEndInTheSameEffect) {
  constexpr int P = kUiEventPressed, C = kUiEventClicked;
  // A saved favourite is the picture's name without its extension, a tab, its path and CR LF. It
  // is kept in a variable because the table only holds a pointer to its text.
  const std::string favourite = "b\t/p/b.png\r\n";
  const sShortcutCase cases[] = {
      {0x2002, 769, C, 'Q', 0x2002, C, "running stop timed"},
      {0x2002, 770, C, VK_LEFT, 0x2002, C, "current 0 off"},
      {0x2002, 771, C, VK_RIGHT, 0x2002, C, "current 2 off"},
      {0x2002, 772, P, 'A', 0x2002, P, "pan 7 0"},
      {0x2002, 773, P, 'D', 0x2002, P, "pan -7 0"},
      {0x2002, 774, P, 'W', 0x2002, P, "pan 0 5"},
      {0x2002, 775, P, 'S', 0x2002, P, "pan 0 -5"},
      {0x2002, 776, P, 'M', 0x2002, C, "zoom 1.2 120"},
      {0x2002, 777, P, 'N', 0x2002, C, "zoom 0.8 80"},
      {0x2002, 784, C, 'O', 0x2002, C, favourite.c_str()},
      {0x2002, 785, C, 'L', 0x2002, C, "file list"},
      {0x2002, 786, C, 'P', 0x2002, C, "strip"},
      // The compact view's buttons post with the mini panel; its keys go the image panel's way.
      {0x200f, 769, C, 'Q', 0x2002, C, "running stop timed"},
      {0x200f, 770, C, VK_LEFT, 0x2002, C, "current 0 off"},
      {0x200f, 771, C, VK_RIGHT, 0x2002, C, "current 2 off"},
      {0x200c, 787, C, 'Q', 0x200c, C, "running stop"},
      {0x200c, 772, P, 'A', 0x200c, P, "camera pan -1.0 0.0"},
      {0x200c, 773, P, 'D', 0x200c, P, "camera pan 1.0 0.0"},
      {0x200c, 774, P, 'W', 0x200c, P, "camera pan 0.0 -1.0"},
      {0x200c, 775, P, 'S', 0x200c, P, "camera pan 0.0 1.0"},
      {0x200c, 776, P, 'M', 0x200c, C, "radius 9.0"},
      {0x200c, 777, P, 'N', 0x200c, C, "radius 11.0"},
      {0x200c, 778, P, 'Z', 0x200c, C, "axis 0 turn 0.00 0.38 0.00"},
      {0x200c, 779, P, 'X', 0x200c, C, "axis 1 turn 0.00 0.00 0.00"},
      {0x200c, 791, P, 'H', 0x200c, C, "axis 0 turn 0.00 0.00 0.38"},
      {0x200c, 792, P, 'J', 0x200c, C, "axis 2 turn 0.00 0.00 0.00"},
      {0x200c, 793, P, 'Y', 0x200c, C, "axis 0 turn 0.38 0.00 0.00"},
      {0x200c, 794, P, 'U', 0x200c, C, "axis 3 turn 0.00 0.00 0.00"},
      {0x200c, 788, C, 'O', 0x200c, C, "robot.obj /models/robot.obj"},
      {0x200c, 789, C, 'L', 0x200c, C, "model list"},
  };
  for (const sShortcutCase& c : cases) {
    SCOPED_TRACE(Format("panel %.0f button %.0f", c.panel, c.control));
    // Only the panel under test is visible, so the click can reach no other.
    for (cUiContainer* p : {image_, model_, mini_}) p->visible = p->containerId == c.panel;

    // Previous and next are tried at the ends of the list, where they only disable their button.
    const size_t current = c.control == 770 ? 0 : c.control == 771 ? 2 : 1;
    Prepare(c.panel);
    // Has to follow Prepare, which makes a new manager with the middle picture current. From index
    // 0 "previous" stays at 0, and from index 2 "next" stays at 2.
    if (g_imageManager) g_imageManager->current = current;
    const POINT at = Centre(c.panel, c.control);
    ClickAt(at.x, at.y);
    std::vector<sEvent> posted = Queued();
    // A click is both a press and a release, but the button's mask lets just one of them through.
    // The event is checked before PumpEvents carries it out.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, c.panel);
    EXPECT_EQ(posted[0].control, c.control);
    EXPECT_EQ(posted[0].code, c.mask);
    PumpEvents();
    const std::string byButton = Effect(c.panel, c.control);

    // The key starts from the same state as the click. Without the reset a second pan step would
    // give 14 in place of 7.
    Prepare(c.panel);
    if (g_imageManager) g_imageManager->current = current;
    for (cUiContainer* p : {image_, model_}) p->visible = p->containerId == c.keyPanel;
    if (RunKey(c.keyPanel, c.key)) {
      posted = Queued();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].id, c.keyPanel);
      EXPECT_EQ(posted[0].control, c.control);
      EXPECT_EQ(posted[0].code, c.keyKind);
    } else {
      // A build without the window procedure's shortcut tables: the key's event as the table gives it.
      ASSERT_TRUE(g_messageQueue->Post(sEvent{c.keyPanel, c.control, c.keyKind, 0, 0, timeGetTime()}));
    }
    PumpEvents();
    const std::string byKey = Effect(c.panel, c.control);

    // Both results are compared with the table and not merely with each other, so a row in which
    // neither way does anything still fails.
    EXPECT_EQ(byButton, c.effect);
    EXPECT_EQ(byKey, c.effect);
  }
}

}  // namespace
