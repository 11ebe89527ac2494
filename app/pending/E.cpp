// Stand-ins for what the handlers use of other parts until those define it.
#include "app/handler_support.h"

__attribute__((weak)) sRenderSettings* g_renderSettings = nullptr;
