// The handlers of the three tables, each in the slot its container, control or effect number gives.
#include "app/commands.h"
#include "app/event_pump.h"
#include "app/file_operations.h"
#include "app/image_cube.h"
#include "app/list_selection.h"
#include "app/main_loop.h"
#include "app/transitions.h"
#include "browser/browser_frame.h"
#include "browser/config_screen.h"
#include "browser/confirm_box.h"
#include "browser/image_search.h"
#include "browser/item_dialogs.h"
#include "browser/pages.h"

// Fills the command, viewer action and transition tables, where an entry's index is the number it
// is called by. SizeHandlerTables must run first, because the assignments below write to slots by
// index and add none. Moving a name within the command or transition list therefore changes which
// number reaches it.
void FillHandlerTables() {
  SizeHandlerTables();
  // Position is the slot: OnToolDialogClick, ninth in the list, lands in slot 8. Too many names
  // would not compile, but too few would leave null handlers at the end.
  const CommandHandler commands[kCommandCount] = {
      OnMainMenuClick,      OnThumbnailClick,     DispatchViewerAction,     OnImageListSelect,
      OnSystemConfigClick,  OnAlbumPageClick,     OnFavouritePageClick,     OnRecentPageClick,
      OnToolDialogClick,    OnBrowserFrameClick,  OnAlbumDialogClick,       OnItemDialogClick,
      OnModelPanelClick,    OnModelListSelect,    OnColourEditorClick,      OnMiniPanelClick,
      OnConfirmClearClick,  OnConfirmClearModelsClick, OnImageSearchDialogClick, OnCubeCloseClick,
  };
  for (int i = 0; i < kCommandCount; ++i) CommandTable[size_t(i)] = commands[i];

  // Slots 3 to 6 stay empty: the move buttons post presses only.
  const struct {
    // These numbers have gaps, so each entry names its slot: ZoomIn is fourth in the list but goes
    // to slot 7.
    int slot;
    // A function that takes no event needs a small lambda to fit this type, as slot 14 shows.
    CommandHandler handler;
  } actions[] = {
      {0, ToggleSlideShow},        {1, ShowPreviousImage},       {2, ShowNextImage},
      {7, ZoomIn},                 {8, ZoomOut},                 {9, RotateImageClockwise},
      {10, RotateImageAnticlockwise}, {11, RecycleCurrentImage}, {12, CopyCurrentImage},
      {13, MoveCurrentImage},      {14, [](sEvent*) { BuildWallpaperDialog(); }},   {15, AddImageToFavourites},
      {16, ToggleFileList},        {17, ToggleThumbnailStrip},
  };
  for (const auto& action : actions) ViewerActionTable[size_t(action.slot)] = action.handler;

  // Numbered by position too, from TransitionFade at 0 to TransitionFlip3D at 16.
  const TransitionStep transitions[kTransitionCount] = {
      TransitionFade,           TransitionWipeDown,        TransitionWipeUp,          TransitionWipeRight,
      TransitionWipeLeft,       TransitionSplitVertical,   TransitionSplitHorizontal, TransitionCombHorizontal,
      TransitionCombVertical,   TransitionStripsHorizontal, TransitionStripsVertical, TransitionIris,
      TransitionDissolve,       TransitionBlindsHorizontal, TransitionBlindsVertical, TransitionSpin,
      TransitionFlip3D,
  };
  for (int i = 0; i < kTransitionCount; ++i) TransitionTable[size_t(i)] = transitions[i];
}
