// The application's globals that the engine and the widgets read, for the executables built without the
// application (the tests of the lower areas and the skin tools). The application defines its own.
#include "engine/font.h"
#include "engine/graphics.h"
#include "engine/message_queue.h"
#include "engine/render_settings.h"
#include "engine/sky_dome.h"
#include "engine/texture.h"
#include "engine/texture_manager.h"
#include "models/scene/model.h"

class cUiContainer;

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

D3DLIGHT9 g_light{};
sRenderContext* g_renderContext = nullptr;
cModel* g_sceneModel = nullptr;
float g_lightDiffuseRed = 1.0f, g_lightDiffuseGreen = 1.0f, g_lightDiffuseBlue = 1.0f;
float g_lightSpecularRed = 0.6f, g_lightSpecularGreen = 0.6f, g_lightSpecularBlue = 0.6f;
float g_lightAmbientRed = 1.0f, g_lightAmbientGreen = 0.0f, g_lightAmbientBlue = 0.0f;

char g_skinFolder[520] = "";
cUiContainer* g_imagePanel = nullptr;
