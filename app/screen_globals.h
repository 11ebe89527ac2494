// The application's screen: the program and its window, the main loop's state, the widget containers, the
// screen windows, the cameras and the screen flags. Plain globals, created at start-up and freed at exit.
#pragma once

#include <vector>

#include "platform/win32/types.h"
#include "ui/skin_folder.h"  // g_skinFolder

class cModelViewCamera;
class cParticleSystem;
class cTimerTask;
class cUiContainer;
class cUiScrollBar;
class cUiWindow;

// The program and its window.
extern char g_windowTitle[100];      // string resource 103
extern char g_windowClassName[100];  // string resource 109
extern HINSTANCE g_instance;
extern HWND g_mainWindow;
// The program's folder with its trailing separator, kept apart from the skin folder so that the data files are
// named from it alone, whatever g_skinFolder holds at the time.
extern char g_programFolder[520];
extern int g_skinFolderLength;  // length of g_skinFolder once "gui/" is appended

// The main loop. The current screen is the mode function, called once per frame pass with true; false ends the
// program. Captures call it with false to draw a frame without presenting it.
using ModeFunction = bool (*)(bool draw);
using DeferredCall = void (*)();
extern ModeFunction g_modeFunction;
extern std::vector<DeferredCall> g_deferredCalls;  // run once at the start of the next frame pass
extern float g_frameSeconds;                        // clock() x 0.001 of the latest pass that advanced it
extern float g_prevFrameSeconds;
extern std::vector<cUiContainer*> g_closingDialogs;  // containers whose closing slide or fade runs

// Widget containers; each posts its message id, the command table's index plus 0x2000.
extern cUiContainer* g_menuContainer;        // 0x2000
extern cUiContainer* g_stripContainer;       // 0x2001
extern cUiContainer* g_imagePanel;           // 0x2002, also declared by the widget containers
extern cUiContainer* g_fileListContainer;    // 0x2003
extern cUiContainer* g_configContainer;      // 0x2004
extern cUiContainer* g_albumPage;            // 0x2005
extern cUiContainer* g_favouritePage;        // 0x2006
extern cUiContainer* g_recentPage;           // 0x2007
extern cUiContainer* g_toolDialogContainer;  // 0x2008
extern cUiContainer* g_browserBar;           // 0x2009
extern cUiContainer* g_albumDialog;          // 0x200A
extern cUiContainer* g_itemDialog;           // 0x200B
extern cUiContainer* g_modelPanel;           // 0x200C
extern cUiContainer* g_modelListContainer;   // 0x200D
extern cUiContainer* g_colourEditor;         // 0x200E
extern cUiContainer* g_miniPanel;            // 0x200F
extern cUiContainer* g_confirmBox;           // 0x2010 and 0x2011
extern cUiContainer* g_imageSearchDialog;    // 0x2012
extern cUiContainer* g_cubeBar;              // 0x2013
extern cUiContainer* g_overlayContainer;     // the modal shield behind dialogs; no id

// Screen windows, and the viewer's two scroll bars that belong to no container.
extern cUiWindow* g_splashWindow;
extern cUiWindow* g_noticeWindow;
extern cUiWindow* g_headerWindow;
extern cUiWindow* g_feedbackWindow;
extern cUiWindow* g_fadeWindow;
extern cUiWindow* g_imageViewWindow;
extern cUiWindow* g_navigatorWindow;
extern cUiWindow* g_navigatorFrame;
extern cUiScrollBar* g_viewerVScroll;
extern cUiScrollBar* g_viewerHScroll;

extern cModelViewCamera* g_viewerCamera;
extern cModelViewCamera* g_backdropCamera;  // turns the cloud sky behind the configuration and help screens
extern cModelViewCamera* g_cubeCamera;
extern cTimerTask* g_slideShowTimer;
extern cParticleSystem* g_welcomeParticles;  // null when there is none
extern char* g_savedScreenTitle;              // window text kept while the configuration or help screen shows

// View state of the open document and the screen.
extern int g_viewMode;               // 0 flat image, 1 lit slab under the viewer camera, 2 compact
extern int g_viewModeBeforeCompact;  // the mode the compact view returns to
extern int g_toolDialog;             // 0 none, 1 wallpaper, 2 find, 3 lighting, 4 material
extern int g_autoRotateAxis;         // 0 off, 1 about Y, 2 about Z, 3 about X

// The one running screen sequence. Kinds: 0 zoom of an opened document, 1 viewer to home screen, 2 home screen
// to viewer, 3 and 4 configuration screen opening and closing, 5 and 6 help screen opening and closing, 15
// entering the image cube, 16 leaving it.
extern bool g_zoomRunning;
extern int g_zoomKind;
extern int g_zoomPhase;
extern long g_zoomStart;     // clock() ms
extern long g_zoomDuration;  // ms

// Screen flags, all false at start.
extern bool g_windowInactive;  // minimised, deactivated or opening a dropped file: the loop idles
extern bool g_eraseBackground;
extern bool g_slideShowRunning;  // for a model document: its animation plays
extern bool g_slideTimerActive;
extern bool g_configOpen;
extern bool g_helpOpen;
extern bool g_libraryOpen;
extern bool g_stripShown;
extern bool g_fileListShown;
extern bool g_modelListShown;
extern bool g_imagePanelShown;
extern bool g_modelPanelShown;
extern bool g_navigatorShown;
extern bool g_compactScrollBars;
extern bool g_fullScreen;
extern bool g_headerShown;
extern bool g_overlayShown;
extern bool g_overlayFading;
extern bool g_thumbnailsLoading;
extern bool g_cubeActive;
