// Stand-ins for the tool dialogs and the configuration and help screens until their definitions land; each does
// nothing and returns a neutral value.
#include "browser/config_screen.h"
#include "browser/help_screen.h"
#include "browser/tool_dialogs.h"

#define WEAK __attribute__((weak))

WEAK void BuildFindDialog(const char*) {}
WEAK void BuildLightingDialog() {}
WEAK void BuildMaterialDialog() {}
WEAK void OnFindDialogClick(sEvent*) {}
WEAK void OnLightingDialogClick(sEvent*) {}
WEAK void OnMaterialDialogClick(sEvent*) {}
WEAK void ShowToolDialogColour(cUiContainer*, D3DCOLOR, int, int, int) {}
WEAK void ShowSelectedToolDialogColour() {}

WEAK void BuildSystemConfig(sEvent*) {}
WEAK void DrawSystemConfig() {}
WEAK void OnSystemConfigClick(sEvent*) {}
WEAK void BuildColourEditor(D3DCOLOR) {}
WEAK void OnColourEditorClick(sEvent*) {}
WEAK void AppendHex2(char*, int) {}
WEAK D3DCOLOR* StateColourSlot(int) { return nullptr; }

WEAK void ShowHelp(sEvent*) {}
WEAK void DrawHelp() {}
WEAK bool CreateBackdrop() { return false; }
WEAK void AnimateBackdrop(float) {}
WEAK void DestroyBackdrop() {}
WEAK void FreeBackdrop(cSkyDome*) {}
WEAK void SetParticlePointStates() {}
