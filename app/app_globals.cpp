// Every global of the application, defined once, with its value at start; the engine and the widgets read some
// of them (graphics, textures, fonts, queue, light, skin folder, image panel).
#include "app/browser_globals.h"
#include "app/document_globals.h"
#include "app/event_pump.h"
#include "app/list_files.h"
#include "app/options.h"
#include "app/screen_globals.h"
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/render_settings.h"
#include "engine/sky_dome.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/model.h"
#include "ui/container.h"

// Engine objects.
cGraphics* g_graphics = nullptr;
cTextureManager* g_textureManager = nullptr;
cTexture* g_currentImage = nullptr;
cMessageQueue* g_messageQueue = nullptr;
cSkyDome* g_skyDome = nullptr;
cFont* g_font14 = nullptr;
cFont* g_font12 = nullptr;
cFont* g_fontArial14 = nullptr;
cFont* g_font18 = nullptr;
cFont* g_font14Bold = nullptr;
cFont* g_font30Bold = nullptr;
cFont* g_configFont = nullptr;
// The empty braces set all fields to zero, and zero is no valid D3DLIGHTTYPE, so the light has to
// be filled in before Direct3D is given it.
D3DLIGHT9 g_light{};
sRenderContext* g_renderContext = nullptr;
cModel* g_sceneModel = nullptr;

// The program, its window and the main loop.
char g_windowTitle[100] = "";
char g_windowClassName[100] = "";
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
char g_programFolder[520] = "";
// The menu code copies this with strcpy into local buffers of the same 520 bytes, so enlarging it
// here means enlarging those buffers too.
char g_skinFolder[520] = "";
int g_skinFolderLength = 0;
ModeFunction g_modeFunction = nullptr;
std::vector<DeferredCall> g_deferredCalls;
float g_frameSeconds = 0.0f;
float g_prevFrameSeconds = 0.0f;
std::vector<cUiContainer*> g_closingDialogs;
std::vector<CommandHandler> CommandTable;
std::vector<CommandHandler> ViewerActionTable;
// Like the two tables above, this starts empty. The order in which static objects of different
// source files are constructed is not fixed in general, so rows should be added at run time and
// not from another file's static initialiser.
std::vector<TransitionStep> TransitionTable;

// Containers and screen windows.
cUiContainer* g_menuContainer = nullptr;
// OpenImageFile makes a new container for an image document and CloseDocument deletes it, so a
// copy of this pointer must not be kept across an open.
cUiContainer* g_stripContainer = nullptr;
cUiContainer* g_imagePanel = nullptr;
cUiContainer* g_fileListContainer = nullptr;
cUiContainer* g_configContainer = nullptr;
cUiContainer* g_albumPage = nullptr;
cUiContainer* g_favouritePage = nullptr;
cUiContainer* g_recentPage = nullptr;
cUiContainer* g_toolDialogContainer = nullptr;
cUiContainer* g_browserBar = nullptr;
cUiContainer* g_albumDialog = nullptr;
cUiContainer* g_itemDialog = nullptr;
cUiContainer* g_modelPanel = nullptr;
cUiContainer* g_modelListContainer = nullptr;
cUiContainer* g_colourEditor = nullptr;
// Opening a document takes a non-null pointer here as the sign of the compact view, so it has to
// return to null when that view ends.
cUiContainer* g_miniPanel = nullptr;
cUiContainer* g_confirmBox = nullptr;
cUiContainer* g_imageSearchDialog = nullptr;
cUiContainer* g_cubeBar = nullptr;
cUiContainer* g_overlayContainer = nullptr;
cUiWindow* g_splashWindow = nullptr;
cUiWindow* g_noticeWindow = nullptr;
cUiWindow* g_headerWindow = nullptr;
cUiWindow* g_feedbackWindow = nullptr;
cUiWindow* g_fadeWindow = nullptr;
cUiWindow* g_imageViewWindow = nullptr;
cUiWindow* g_navigatorWindow = nullptr;
cUiWindow* g_navigatorFrame = nullptr;
cUiScrollBar* g_viewerVScroll = nullptr;
cUiScrollBar* g_viewerHScroll = nullptr;
cModelViewCamera* g_viewerCamera = nullptr;
cModelViewCamera* g_backdropCamera = nullptr;
cModelViewCamera* g_cubeCamera = nullptr;
cTimerTask* g_slideShowTimer = nullptr;
cParticleSystem* g_welcomeParticles = nullptr;
char* g_savedScreenTitle = nullptr;

// Screen state and flags.
int g_viewMode = 0;
int g_viewModeBeforeCompact = 0;
int g_toolDialog = 0;
int g_autoRotateAxis = 0;
// The five zoom values are armed together, as GoHome does with kind 1, phase 1, the clock and
// 1200. A failed open clears the running flag, the kind and the phase again.
bool g_zoomRunning = false;
int g_zoomKind = 0;
int g_zoomPhase = 0;
long g_zoomStart = 0;
long g_zoomDuration = 0;
bool g_windowInactive = false;
bool g_eraseBackground = false;
// Shared by two features: the slide show of an image list and the play state of a model's
// animation. Both open functions clear it, so neither state passes to the next document.
bool g_slideShowRunning = false;
bool g_slideTimerActive = false;
bool g_configOpen = false;
bool g_helpOpen = false;
bool g_libraryOpen = false;
// The wish to see the strip, kept apart from the container's own visible flag. Returning to the
// browser hides the container but leaves this set, so the next image opens with the strip again.
bool g_stripShown = false;
bool g_fileListShown = false;
bool g_modelListShown = false;
bool g_imagePanelShown = false;
bool g_modelPanelShown = false;
bool g_navigatorShown = false;
bool g_compactScrollBars = false;
bool g_fullScreen = false;
bool g_headerShown = true;  // the header bar is drawn outside the compact view
bool g_overlayShown = false;
bool g_overlayFading = false;
bool g_thumbnailsLoading = false;
bool g_cubeActive = false;

// The open document.
int g_documentKind = kDocNone;
int g_animationKind = kAnimNone;
int g_listSource = 0;
ContentDrawFunction g_contentDraw = nullptr;
cImageManager* g_imageManager = nullptr;
// g_frameModel is defined with the mesh models (models/mesh/zelmora.cpp).
CRITICAL_SECTION* g_documentLock = nullptr;
// OnWindowSize hands this to SetProjection when no library, configuration or help screen is open;
// OpenModelFile sets it to the model's radius.
float g_documentSize = 0.0f;
int g_modelTexture = 0;
bool g_documentLoading = false;

// The library browser and its lists.
int g_browserPage = 0;
int g_selectedIndex = 0;
// Counts from zero. A cell's place in the whole list is page index times items per page plus cell:
// page 1 with 4 per page and cell 2 is entry 6.
int g_pageIndex = 0;
int g_pageCount = 0;
int g_findPosition = 0;
int g_nextThumbnail = 0;
char* g_savedTitle = nullptr;
int g_cellWidth = 0;
int g_cellHeight = 0;
bool g_albumsChanged = false;
bool g_favouritesChanged = false;
bool g_modelFavouritesChanged = false;
sAlbumList* g_albums = nullptr;
sEntryList* g_favourites = nullptr;
sEntryList* g_modelFavourites = nullptr;
sEntryList* g_imageHistory = nullptr;
sEntryList* g_modelHistory = nullptr;

// Settings, at their values before "options.dat" is read.
int g_moveSpeed = 50;
int g_slideSpeed = 5000;
// CloseDocument sets the texture manager's purge interval to 0 for one purge and then restores it
// from this value.
int g_cacheTime = 30000;
int g_backRed = 0, g_backGreen = 0, g_backBlue = 0;
int g_textRed = 192, g_textGreen = 192, g_textBlue = 192;
int g_libRows = 2, g_libCols = 2;
// The strip menu offers 3, 5, 7 and 9. An odd count gives the strip a true middle cell: 5 / 2 is
// 2, with two cells on each side.
int g_thumbnailCount = 5;
float g_lightDiffuseRed = 1.0f, g_lightDiffuseGreen = 1.0f, g_lightDiffuseBlue = 1.0f;
float g_lightAmbientRed = 1.0f, g_lightAmbientGreen = 0.0f, g_lightAmbientBlue = 0.0f;
// 0.6 of 255 is 153, or 0x99, which is the byte repeated in g_lightSpecularColour below; a change
// to one form needs the same change in the other.
float g_lightSpecularRed = 0.6f, g_lightSpecularGreen = 0.6f, g_lightSpecularBlue = 0.6f;
D3DCOLOR g_lightDiffuseColour = 0xFFFFFFFF, g_lightAmbientColour = 0xFF000000, g_lightSpecularColour = 0xFF999999;
float g_matDiffuseRed = 1.0f, g_matDiffuseGreen = 1.0f, g_matDiffuseBlue = 1.0f;
float g_matAmbientRed = 1.0f, g_matAmbientGreen = 1.0f, g_matAmbientBlue = 1.0f;
float g_matSpecularRed = 0.0f, g_matSpecularGreen = 0.0f, g_matSpecularBlue = 0.0f;
float g_matEmissiveRed = 0.0f, g_matEmissiveGreen = 0.0f, g_matEmissiveBlue = 0.0f;
D3DCOLOR g_matDiffuseColour = 0xFFFFFFFF, g_matAmbientColour = 0xFFFFFFFF;
D3DCOLOR g_matSpecularColour = 0xFF000000, g_matEmissiveColour = 0xFF000000;
// The top byte is alpha: 0x90 is 144 of 255, so the normal colour is partly transparent where
// blending is on, while the other four are opaque.
D3DCOLOR g_normalColour = 0x90D0D0D0, g_selectedColour = 0xFFFF0000, g_pressedColour = 0xFF660033;
D3DCOLOR g_hoverColour = 0xFF00FF00, g_disabledColour = 0xFFD6D6D6;
bool g_showTooltips = true;
bool g_keepHistory = true;
int g_imageEffect = 0;
char* g_lastPath = nullptr;
char* g_lastDir = nullptr;
char* g_lastImage = nullptr;
char* g_lastModel = nullptr;
char* g_lastScreenshot = nullptr;
char* g_lastSavePath = nullptr;
char* g_lastFindTarget = nullptr;
// The product of the starting g_libRows and g_libCols. It has to be worked out again when either
// changes, because page and cell numbers are found by dividing by it.
int g_itemsPerPage = 2 * 2;
D3DCOLOR g_backColour = 0xFF000000;
// The packed form of g_textRed, g_textGreen and g_textBlue: 192 is 0xC0, with full alpha in front.
D3DCOLOR g_textColour = 0xFFC0C0C0;
int g_transitionEffect = 0;
int g_transitionGroup = 0;
bool g_optionsRead = false;
