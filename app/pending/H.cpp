// Stand-in for the render settings of the model view until the screen creation that makes them lands.
#include "engine/render_settings.h"

__attribute__((weak)) sRenderSettings* g_renderSettings = nullptr;
