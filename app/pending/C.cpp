// Stand-ins for what the viewer calls of other parts until they are built.
#include "app/main_screen.h"

__attribute__((weak)) sRenderSettings* g_renderSettings = nullptr;
