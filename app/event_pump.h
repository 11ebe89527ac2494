// The event pump and the handler tables: once per frame pass every queued widget or shortcut event goes, by its
// kind, to a kind handler or, for clicks, to the handler of the posting container in CommandTable; clicks on the
// image panel go on to ViewerActionTable. TransitionTable holds the image transition effects.
#pragma once

#include <vector>

struct sEvent;

using CommandHandler = void (*)(sEvent* event);
using TransitionStep = void (*)();  // one call draws one frame of the effect

constexpr int kCommandCount = 20;       // index: container id - 0x2000
constexpr int kViewerActionCount = 18;  // index: control id - 769
constexpr int kTransitionCount = 17;    // index: effect number - 1
constexpr int kFirstContainerId = 0x2000;
// Message ids of the widget containers the window procedure and their builders both name.
constexpr int kMenuBarId = 0x2000;
constexpr int kStripId = 0x2001;
constexpr int kImagePanelId = 0x2002;
constexpr int kConfigId = 0x2004;
constexpr int kBrowserBarId = 0x2009;
constexpr int kModelPanelId = 0x200c;
constexpr int kMiniPanelId = 0x200f;
constexpr int kFirstViewerControl = 769;
constexpr int kFileListId = 0x700;

extern std::vector<CommandHandler> CommandTable;
extern std::vector<CommandHandler> ViewerActionTable;
extern std::vector<TransitionStep> TransitionTable;

// Gives the three tables their sizes, every slot empty, for start-up to fill.
void SizeHandlerTables();
// Takes every event queued when it starts (and those posted meanwhile before the last) and routes it.
void PumpEvents();
// CommandTable's entry for the image panel: the control's entry of ViewerActionTable.
void DispatchViewerAction(sEvent* event);
