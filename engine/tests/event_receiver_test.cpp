// The receiver registry: insertion order, walks that change the registry, the double-click filter, the three
// routing phases and the active-widget passes, and the drawing passes, with small scripted containers.
#include "engine/event_receiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gui_container.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/time.h"

namespace {

// Drives the global receiver registry and active-widget list with scripted receivers, widgets and
// containers that append a line to this log whenever they are called. A test registers its
// objects, sends a message or runs a walk, then compares the log for who was called, in what order
// and with which parameters, and the two lists for what was left behind. Callbacks in the scripted
// classes change the registry or the active list in the middle of a walk. Registry, active list,
// double-click flag and log are all globals, so the fixture empties them around each test.
std::vector<std::string> g_log;

// Stands in for a non-GUI receiver. The constructor fixes kind and order before registration,
// because AddEventReceiver places an entry by its order and the walks select by kind.
class cTestReceiver : public cEventReceiver {
 public:
  cTestReceiver(std::string name, eReceiverKind k, eReceiverOrder o, bool takes = false)
      : name(std::move(name)), takes(takes) {
    kind = k;
    order = o;
  }
  bool MsgProc(HWND, UINT, WPARAM, LPARAM) override {
    g_log.push_back(name + ".MsgProc");
    return takes;
  }
  void OnFrame() override {
    g_log.push_back(name + ".OnFrame");
    // Runs after the log entry, so a callback that removes receivers still leaves a trace of this
    // call.
    if (onFrame) onFrame();
  }
  std::string name;
  bool takes;
  std::function<void()> onFrame;
};

// The two flags decide which active-widget passes reach the widget and whether it stays listed
// after a mouse message; a widget with neither plays the part of a merely hovered one.
class cTestWidget : public cGuiWidget {
 public:
  explicit cTestWidget(std::string name, bool focus = false, bool isDefault = false)
      : name(std::move(name)), focus(focus), isDefault(isDefault) {}
  bool HasFocus() const override { return focus; }
  bool IsDefault() const override { return isDefault; }
  std::string name;
  bool focus, isDefault;
};

// Logs every call as "container.operation" and, for widget calls, the widget, the message and its parameters.
class cTestContainer : public cGuiContainer {
 public:
  explicit cTestContainer(std::string name) : name(std::move(name)) {}

  bool OnWidgetMessage(cGuiWidget* widget, HWND, UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The cast relies on the tests putting nothing but cTestWidget objects into the active list.
    auto* w = static_cast<cTestWidget*>(widget);
    // The notification state is read during the call, since it holds only while a notification is
    // being delivered. Widget() below must build exactly the same text.
    g_log.push_back(name + ".widget " + w->name + " " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                    std::to_string(lParam) + (IsWidgetNotification() ? " notified" : ""));
    // Called before the return, so a test can edit the active list while the pass over it is still
    // running.
    if (onWidget) onWidget(w);
    return widgetTakes;
  }
  bool RouteToMenus(UINT, WPARAM, LPARAM) override { return Log("menus", takesMenus); }
  bool RouteToComboBoxes(UINT, WPARAM, LPARAM) override { return Log("combos", takesCombos); }
  bool RouteMessage(UINT, WPARAM, LPARAM) override {
    // Runs before anything is logged, so whatever it removes is gone by the time the walk moves on
    // to the next container.
    if (onRoute) onRoute();
    // Listing the widget from inside the routing lets tests tell entries made by the current
    // message from older ones, which the later pass treats differently.
    if (takesRouting && taker) AddActiveWidget(taker, this);
    return Log("route", takesRouting);
  }
  // Returns false on purpose: the drawing test still expects overall success, so this result must
  // not count as a failed pass.
  bool UpdateSlide() override { return Log("slide", false); }
  bool DrawChildren() override { return Log("children", drawChildrenOk); }
  bool DrawPopups() override { return Log("popups", true); }
  bool DrawTooltips() override { return Log("tooltips", true); }

  std::string name;
  bool takesMenus = false, takesCombos = false, takesRouting = false, widgetTakes = false;
  bool drawChildrenOk = true;
  cTestWidget* taker = nullptr;  // appended to the active list when the routing takes a message
  std::function<void()> onRoute;
  std::function<void(cTestWidget*)> onWidget;

 private:
  bool Log(const char* what, bool result) {
    g_log.push_back(name + "." + what);
    return result;
  }
};

using Log = std::vector<std::string>;

// Builds the log line expected from cTestContainer::OnWidgetMessage; for container "c", widget
// "x", message 512 and parameters 3 and 4 it is "c.widget x 512 3 4".
std::string Widget(const std::string& container, const std::string& widget, UINT msg, WPARAM w = 0, LPARAM l = 0,
                   bool notified = false) {
  return container + ".widget " + widget + " " + std::to_string(msg) + " " + std::to_string(w) + " " +
         std::to_string(l) + (notified ? " notified" : "");
}
// A notification carries zero for both parameters, so a widget told this way never sees the mouse
// point or key of the real message.
std::string Notified(const std::string& container, const std::string& widget, UINT msg) {
  return Widget(container, widget, msg, 0, 0, true);
}

// Names in list order, because the tests check the order of the entries as well as which ones
// remain.
std::vector<std::string> ActiveNames() {
  std::vector<std::string> names;
  for (const sActiveWidget& e : g_activeWidgets) names.push_back(static_cast<cTestWidget*>(e.widget)->name);
  return names;
}

// Cleans up before and after each test. Clearing the lists only drops pointers, so it can run
// after a test's local receivers have already been destroyed.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    // The double-click test freezes the clock; without this the frozen time would carry over into
    // later tests.
    PlatformUseFakeTime(false);
  }
  static void Clean() {
    g_eventReceivers.clear();
    g_activeWidgets.clear();
    g_doubleClickFilterArmed = false;
    g_doubleClickFilterTime = 0;
    g_log.clear();
  }
  static std::vector<cEventReceiver*> Registry() { return g_eventReceivers; }
  static bool Gui(UINT msg, WPARAM w = 0, LPARAM l = 0) { return DispatchGuiMessage(nullptr, msg, w, l); }
};

// A front entry goes to index 0, a middle one just before the first back entry, and a back one to
// the end. From f, m, b1, b2, adding m2 gives f, m, m2, b1, b2, and adding f2 then puts it ahead
// of f.
TEST_F(RegistryTest, InsertionFollowsTheOrderField) {
  cTestReceiver front("f", kReceiverPlain, kOrderFront), middle("m", kReceiverPlain, kOrderMiddle),
      back1("b1", kReceiverPlain, kOrderBack), back2("b2", kReceiverPlain, kOrderBack);
  for (cEventReceiver* r : std::initializer_list<cEventReceiver*>{&front, &middle, &back1, &back2})
    ASSERT_TRUE(AddEventReceiver(r));
  cTestReceiver newMiddle("m2", kReceiverPlain, kOrderMiddle), newFront("f2", kReceiverPlain, kOrderFront);
  ASSERT_TRUE(AddEventReceiver(&newMiddle));
  EXPECT_EQ(Registry(), (std::vector<cEventReceiver*>{&front, &middle, &newMiddle, &back1, &back2}));
  ASSERT_TRUE(AddEventReceiver(&newFront));
  EXPECT_EQ(Registry().front(), &newFront);

  // A duplicate or null is refused without touching the list, so the size stays at the six
  // accepted entries.
  EXPECT_FALSE(AddEventReceiver(&middle));
  EXPECT_FALSE(AddEventReceiver(nullptr));
  EXPECT_EQ(Registry().size(), 6u);

  // Removal closes the gap and keeps the order of the rest; a second removal of the same receiver
  // reports false.
  EXPECT_TRUE(RemoveEventReceiver(&middle));
  EXPECT_FALSE(RemoveEventReceiver(&middle));
  EXPECT_FALSE(RemoveEventReceiver(nullptr));
  EXPECT_EQ(Registry(), (std::vector<cEventReceiver*>{&newFront, &front, &newMiddle, &back1, &back2}));

  // Without a back entry a middle one goes to the end.
  Clean();
  cTestReceiver a("a", kReceiverPlain, kOrderFront), b("b", kReceiverPlain, kOrderMiddle);
  AddEventReceiver(&a);
  AddEventReceiver(&b);
  EXPECT_EQ(Registry(), (std::vector<cEventReceiver*>{&a, &b}));

  // Reserving only raises the capacity; entries already registered keep their places.
  ReserveEventReceivers();
  EXPECT_GE(g_eventReceivers.capacity(), 50u);
  EXPECT_EQ(Registry(), (std::vector<cEventReceiver*>{&a, &b}));
}

// Window messages go to input receivers only, GUI messages to containers only, and the frame
// update to everything. The plain receiver would take a message, yet it never appears in the
// MsgProc log.
TEST_F(RegistryTest, EachWalkReachesItsKinds) {
  cTestReceiver plain("plain", kReceiverPlain, kOrderMiddle, true), input1("in1", kReceiverInput, kOrderMiddle, true),
      input2("in2", kReceiverInput, kOrderMiddle, false);
  cTestContainer gui("gui");
  for (cEventReceiver* r : std::initializer_list<cEventReceiver*>{&plain, &input1, &gui, &input2})
    AddEventReceiver(r);

  // The result is true if at least one input receiver took the message: in1 does and in2 does not.
  EXPECT_TRUE(DispatchWindowMessage(nullptr, WM_MOUSEMOVE, 0, 0));
  EXPECT_EQ(g_log, (Log{"in1.MsgProc", "in2.MsgProc"}));  // all input receivers, even after one took it

  g_log.clear();
  EXPECT_FALSE(Gui(WM_KEYDOWN, VK_RETURN));
  EXPECT_EQ(g_log, (Log{"gui.menus", "gui.combos", "gui.route"}));

  g_log.clear();
  UpdateEventReceivers();
  EXPECT_EQ(g_log, (Log{"plain.OnFrame", "in1.OnFrame", "in2.OnFrame"}));  // the container's own OnFrame is a no-op

  input1.takes = false;
  // With in1 no longer taking it, nobody does and the result turns false.
  EXPECT_FALSE(DispatchWindowMessage(nullptr, WM_MOUSEMOVE, 0, 0));
}

// The walk has to follow the live list: late is appended by the first callback and still gets its
// call, and b removes itself while its own OnFrame is running.
TEST_F(RegistryTest, ForwardWalksSurviveReceiversThatChangeTheRegistry) {
  cTestReceiver a("a", kReceiverPlain, kOrderMiddle), b("b", kReceiverPlain, kOrderMiddle),
      c("c", kReceiverPlain, kOrderMiddle), late("late", kReceiverPlain, kOrderBack);
  AddEventReceiver(&a);
  AddEventReceiver(&b);
  AddEventReceiver(&c);
  a.onFrame = [&] { AddEventReceiver(&late); };  // reached in the same walk
  b.onFrame = [&] { RemoveEventReceiver(&b); };
  UpdateEventReceivers();
  EXPECT_EQ(g_log.front(), "a.OnFrame");
  EXPECT_EQ(g_log.back(), "late.OnFrame");
  EXPECT_EQ(Registry(), (std::vector<cEventReceiver*>{&a, &c, &late}));

  // A receiver that removes everything after it ends the walk cleanly.
  g_log.clear();
  // Replaces the first callback, which would add late again. Once c and late are gone the walk
  // must compare its position with the new size, or it would read past the end.
  a.onFrame = [&] {
    RemoveEventReceiver(&c);
    RemoveEventReceiver(&late);
  };
  UpdateEventReceivers();
  EXPECT_EQ(g_log, (Log{"a.OnFrame"}));
}

// Containers are walked from the last registered to the first, so top runs before victim. It
// deletes victim during the routing phase, after victim has already answered the menu and
// combo-box phases; a walk over a stale copy of the list would then call a deleted object.
TEST_F(RegistryTest, ContainersRemovedDuringRoutingAreNotCalled) {
  auto* top = new cTestContainer("top");
  auto* victim = new cTestContainer("victim");
  cTestContainer bottom("bottom");
  AddEventReceiver(&bottom);
  AddEventReceiver(victim);
  AddEventReceiver(top);
  top->onRoute = [&] {
    RemoveEventReceiver(victim);
    delete victim;
  };
  // Top does not take the press, so the walk goes on past the removed entry and must still reach
  // bottom.
  EXPECT_FALSE(Gui(WM_LBUTTONDOWN));
  EXPECT_EQ(g_log, (Log{"top.menus", "victim.menus", "bottom.menus", "top.combos", "victim.combos", "bottom.combos",
                        "top.route", "bottom.route"}));
  // Unregistered before deletion, so that the registry holds no pointer to a deleted container.
  RemoveEventReceiver(top);
  delete top;
}

TEST_F(RegistryTest, DoubleClickFilter) {
  // At 300 ms after arming the counter has wrapped to 44, and only the unsigned difference 44 -
  // 0xFFFFFF00 still gives 300.
  const DWORD armedAt = 0xFFFFFF00u;  // the window spans the wrap of the millisecond counter
  ASSERT_EQ(GetDoubleClickTime(), 500u);
  struct Case {
    DWORD after;
    bool swallowed;
  };
  // The limit is inclusive: 600 ms is swallowed and 601 ms is not, with a system double-click time
  // of 500 ms.
  const Case cases[] = {{0, true}, {300, true}, {600, true}, {601, false}, {700, false}};
  for (const Case& c : cases) {
    PlatformUseFakeTime(true, armedAt + c.after);
    // Armed again for each case because a swallowed double click clears the flag. No container is
    // registered here, so a true result can only come from the filter.
    g_doubleClickFilterArmed = true;
    g_doubleClickFilterTime = armedAt;
    EXPECT_EQ(Gui(WM_LBUTTONDBLCLK), c.swallowed) << c.after;
    EXPECT_EQ(g_doubleClickFilterArmed, !c.swallowed) << c.after;
  }

  // Only the double click is filtered, and a late one reaches the containers with the flag left set.
  cTestContainer container("c");
  AddEventReceiver(&container);
  PlatformUseFakeTime(true, armedAt + 100);
  g_doubleClickFilterArmed = true;
  EXPECT_FALSE(Gui(WM_LBUTTONDOWN));
  EXPECT_TRUE(g_doubleClickFilterArmed);
  g_log.clear();
  // Swallowed before any routing phase starts, hence the empty log.
  EXPECT_TRUE(Gui(WM_LBUTTONDBLCLK));
  EXPECT_TRUE(g_log.empty());
  PlatformUseFakeTime(true, armedAt + 900);
  g_doubleClickFilterArmed = true;
  EXPECT_FALSE(Gui(WM_LBUTTONDBLCLK));
  // One entry for each of the menu, combo-box and routing phases, which shows the late double
  // click was routed normally.
  EXPECT_EQ(g_log.size(), 3u);
  EXPECT_TRUE(g_doubleClickFilterArmed);
}

TEST_F(RegistryTest, OpenMenusComeFirstAndTheirContainersAllHearIt) {
  cTestContainer lower("lower"), upper("upper");
  AddEventReceiver(&lower);
  AddEventReceiver(&upper);
  cTestWidget hovered("hovered"), focused("focused", true), byDefault("default", false, true);
  AddActiveWidget(&hovered, &upper);
  AddActiveWidget(&focused, &lower);
  AddActiveWidget(&byDefault, &upper);
  // Only the lower container takes the press, so both entries in the log show that the walk goes
  // through all containers before the result is used.
  lower.takesMenus = true;

  // A press: nobody else sees it and the active list stays as it was.
  EXPECT_TRUE(Gui(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)));
  EXPECT_EQ(g_log, (Log{"upper.menus", "lower.menus"}));
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"hovered", "focused", "default"}));

  // A move: every active widget hears it without its point; only focused and default ones stay.
  g_log.clear();
  // Now the topmost container takes the message as well, and the lower one must still be asked.
  upper.takesMenus = true;
  EXPECT_TRUE(Gui(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)));
  EXPECT_EQ(g_log, (Log{"upper.menus", "lower.menus", Notified("upper", "hovered", WM_MOUSEMOVE),
                        Notified("lower", "focused", WM_MOUSEMOVE), Notified("upper", "default", WM_MOUSEMOVE)}));
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"focused", "default"}));
  // The notification state has to end with the pass, or later direct calls would look like
  // notifications.
  EXPECT_FALSE(IsWidgetNotification());
}

// A combo box that takes the message keeps it from the routing phase, so "c.route" never shows up.
// Mouse messages also notify the active widgets and drop the hovered one, while a key press leaves
// the list alone.
TEST_F(RegistryTest, ComboBoxesComeSecond) {
  cTestContainer container("c");
  AddEventReceiver(&container);
  cTestWidget hovered("hovered");
  container.takesCombos = true;
  struct Case {
    UINT msg;
    bool notifies;
  };
  const Case cases[] = {{WM_KEYDOWN, false}, {WM_MOUSEMOVE, true}, {WM_LBUTTONDOWN, true}};
  for (const Case& c : cases) {
    g_log.clear();
    g_activeWidgets.clear();
    AddActiveWidget(&hovered, &container);
    EXPECT_TRUE(Gui(c.msg, 1, 2));
    Log expected = {"c.menus", "c.combos"};
    if (c.notifies) expected.push_back(Notified("c", "hovered", c.msg));
    EXPECT_EQ(g_log, expected) << c.msg;
    EXPECT_EQ(g_activeWidgets.empty(), c.notifies) << c.msg;
  }
}

// Both containers would take the press, but lower is never asked to route it. The button listed
// during routing gets no call for this message, and it stays listed although it has neither focus
// nor default status.
TEST_F(RegistryTest, NormalRoutingStopsAtTheTopmostTaker) {
  cTestContainer lower("lower"), upper("upper");
  AddEventReceiver(&lower);
  AddEventReceiver(&upper);
  cTestWidget button("button");
  upper.takesRouting = lower.takesRouting = true;
  upper.taker = &button;
  EXPECT_TRUE(Gui(WM_LBUTTONDOWN));
  EXPECT_EQ(g_log, (Log{"upper.menus", "lower.menus", "upper.combos", "lower.combos", "upper.route"}));
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"button"}));
}

TEST_F(RegistryTest, ActiveWidgetsAfterAContainerTookTheMessage) {
  struct Case {
    UINT msg;
    Log calls;
    std::vector<std::string> remaining;
  };
  // Non-zero parameters make the two kinds of call distinct in the log: a direct one shows 7 and
  // 2621470 (40 x 65536 + 30), a notification shows 0 and 0.
  const WPARAM w = 7;
  const LPARAM l = MAKELPARAM(30, 40);
  // Direct calls go only to widgets of the container that took the message: the focused one for
  // moves, keys and characters, and the default one for key presses. On mouse messages the other
  // widgets without default status are notified, and those without focus are then dropped. Default
  // widgets get no call but stay. Keyboard messages drop nobody, and the entry added during
  // routing is left alone throughout.
  const Case cases[] = {
      {WM_MOUSEMOVE,
       {Widget("taker", "focus", WM_MOUSEMOVE, w, l), Notified("taker", "hover", WM_MOUSEMOVE),
        Notified("other", "otherFocus", WM_MOUSEMOVE), Notified("other", "otherHover", WM_MOUSEMOVE)},
       {"focus", "default", "otherFocus", "new"}},
      {WM_LBUTTONDOWN,
       {Notified("taker", "focus", WM_LBUTTONDOWN), Notified("taker", "hover", WM_LBUTTONDOWN),
        Notified("other", "otherFocus", WM_LBUTTONDOWN), Notified("other", "otherHover", WM_LBUTTONDOWN)},
       {"focus", "default", "otherFocus", "new"}},
      {WM_KEYDOWN,
       {Widget("taker", "focus", WM_KEYDOWN, w, l), Widget("taker", "default", WM_KEYDOWN, w, l)},
       {"focus", "default", "hover", "otherFocus", "otherHover", "new"}},
      {WM_CHAR,
       {Widget("taker", "focus", WM_CHAR, w, l)},
       {"focus", "default", "hover", "otherFocus", "otherHover", "new"}},
  };
  for (const Case& c : cases) {
    // The previous case's containers and widgets were locals of the loop body, so their pointers
    // must go before new ones are registered.
    Clean();
    cTestContainer other("other"), taker("taker");
    AddEventReceiver(&other);
    AddEventReceiver(&taker);
    cTestWidget focus("focus", true), byDefault("default", false, true), hover("hover"), otherFocus("otherFocus", true),
        otherHover("otherHover"), fresh("new");
    AddActiveWidget(&focus, &taker);
    AddActiveWidget(&byDefault, &taker);
    AddActiveWidget(&hover, &taker);
    AddActiveWidget(&otherFocus, &other);
    AddActiveWidget(&otherHover, &other);
    taker.takesRouting = true;
    taker.taker = &fresh;
    EXPECT_TRUE(Gui(c.msg, w, l));
    // The five skipped entries are menus and combos for both containers plus "taker.route"; taker
    // was registered last and is asked first, so other never routes.
    Log calls(g_log.begin() + 5, g_log.end());  // past the three phases
    EXPECT_EQ(calls, c.calls) << c.msg;
    EXPECT_EQ(ActiveNames(), c.remaining) << c.msg;
  }
}

TEST_F(RegistryTest, ActiveWidgetsWhenNobodyTookTheMessage) {
  cTestContainer container("c");
  AddEventReceiver(&container);
  cTestWidget focus("focus", true), byDefault("default", false, true), hover("hover");
  struct Case {
    UINT msg;
    bool widgetTakes;
    bool result;
    Log calls;
    std::vector<std::string> remaining;
  };
  // Without a taker both the focused and the default widget get the real message, moves included,
  // and one of them taking it does not keep it from the other. Hovered widgets are notified and
  // dropped on mouse messages only.
  const Case cases[] = {
      {WM_KEYDOWN, true, true, {Widget("c", "focus", WM_KEYDOWN, 3, 4), Widget("c", "default", WM_KEYDOWN, 3, 4)},
       {"focus", "default", "hover"}},
      {WM_MOUSEMOVE, false, false,
       {Widget("c", "focus", WM_MOUSEMOVE, 3, 4), Widget("c", "default", WM_MOUSEMOVE, 3, 4),
        Notified("c", "hover", WM_MOUSEMOVE)},
       {"focus", "default"}},
      {WM_MOUSELEAVE, false, false,
       {Widget("c", "focus", WM_MOUSELEAVE, 3, 4), Widget("c", "default", WM_MOUSELEAVE, 3, 4),
        Notified("c", "hover", WM_MOUSELEAVE)},
       {"focus", "default"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    g_activeWidgets.clear();
    AddActiveWidget(&focus, &container);
    AddActiveWidget(&byDefault, &container);
    AddActiveWidget(&hover, &container);
    container.widgetTakes = c.widgetTakes;
    EXPECT_EQ(Gui(c.msg, 3, 4), c.result) << c.msg;
    // A single container leaves three phase entries to skip: menus, combos and route.
    Log calls(g_log.begin() + 3, g_log.end());
    EXPECT_EQ(calls, c.calls) << c.msg;
    EXPECT_EQ(ActiveNames(), c.remaining) << c.msg;
  }

  // Empty registry: nothing handles anything.
  Clean();
  EXPECT_FALSE(Gui(WM_LBUTTONDOWN));
}

// The first widget's call removes the second before its turn. The pass must neither call the
// removed entry nor jump over the third one, which has moved up a place.
TEST_F(RegistryTest, ActiveWidgetsRemovedByAnotherEntryAreSkipped) {
  cTestContainer container("c");
  AddEventReceiver(&container);
  cTestWidget first("first"), second("second"), third("third");
  AddActiveWidget(&first, &container);
  AddActiveWidget(&second, &container);
  AddActiveWidget(&third, &container);
  container.onWidget = [&](cTestWidget* w) {
    if (w == &first) RemoveActiveWidget(&second, &container);
  };
  EXPECT_FALSE(Gui(WM_MOUSEMOVE));
  EXPECT_EQ(Log(g_log.begin() + 3, g_log.end()),
            (Log{Notified("c", "first", WM_MOUSEMOVE), Notified("c", "third", WM_MOUSEMOVE)}));
  // None of the three has focus or default status, so the mouse message clears out the survivors
  // as well.
  EXPECT_TRUE(g_activeWidgets.empty());
}

// An entry is identified by widget and container together. After the adds the list is y/a, x/b,
// x/a: the repeated x/a moved to the end instead of doubling, and the null container was ignored.
// Removing x/a leaves x/b in place, and y/b matches nothing.
TEST_F(RegistryTest, ActiveListKeepsOnePairPerWidgetAndContainer) {
  cTestContainer a("a"), b("b");
  cTestWidget x("x"), y("y");
  AddActiveWidget(&x, &a);
  AddActiveWidget(&y, &a);
  AddActiveWidget(&x, &b);
  AddActiveWidget(&x, &a);  // moves to the end
  AddActiveWidget(&y, nullptr);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"y", "x", "x"}));
  EXPECT_EQ(g_activeWidgets.back().container, &a);
  RemoveActiveWidget(&x, &a);
  RemoveActiveWidget(&y, &b);  // not there
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"y", "x"}));
}

// Each pass finishes over all containers before the next begins, so popups and tooltips of an
// earlier container land above the children of a later one. The camera sits at the front of the
// registry but is no container and is passed over.
TEST_F(RegistryTest, DrawingPassesRunOverAllContainersInRegistryOrder) {
  cTestContainer first("first"), second("second");
  cTestReceiver camera("camera", kReceiverInput, kOrderFront);
  AddEventReceiver(&first);
  AddEventReceiver(&camera);
  AddEventReceiver(&second);
  EXPECT_TRUE(RenderGuiContainers());
  EXPECT_EQ(g_log, (Log{"first.slide", "second.slide", "first.children", "second.children", "first.popups",
                        "second.popups", "first.tooltips", "second.tooltips"}));

  g_log.clear();
  first.drawChildrenOk = false;  // stops its pass; the next pass starts again from the first container
  // One failed pass makes the whole result false, even though the popup and tooltip passes still
  // run for both containers.
  EXPECT_FALSE(RenderGuiContainers());
  EXPECT_EQ(g_log, (Log{"first.slide", "second.slide", "first.children", "first.popups", "second.popups",
                        "first.tooltips", "second.tooltips"}));
}

}  // namespace
