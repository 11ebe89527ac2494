// Three of the tool dialogs in g_toolDialogContainer: find (g_toolDialog 2), lighting (3) and default material
// (4); how they are built and slid in, and what their buttons do.
#pragma once

#include "platform/d3d9.h"  // D3DCOLOR

struct sEvent;
class cUiContainer;

// Fills g_toolDialogContainer, which the opener has created, registered and shown; nothing without it.
void BuildFindDialog(const char* title);
// Create the container themselves; nothing when the same dialog is already up.
void BuildLightingDialog();
void BuildMaterialDialog();
// Clicks of each dialog, by control id (reached through the tool dialog's command entry).
void OnFindDialogClick(sEvent* event);
void OnLightingDialogClick(sEvent* event);
void OnMaterialDialogClick(sEvent* event);

// A colour tab's colour in the lighting or material dialog of the container: the sample tinted, the hex text
// "0x" + RRGGBB and the red, green and blue sliders moved to the colour's bytes. The ids are those of the
// sample, the hex window and the red slider (green and blue follow it); a missing widget is skipped.
void ShowToolDialogColour(cUiContainer* dialog, D3DCOLOR colour, int sampleId, int hexId, int redSliderId);
// Shows the colour of the selected tab of the dialog open in g_toolDialogContainer (lighting or material).
void ShowSelectedToolDialogColour();
