// The system-configuration screen over the turning cloud sky, its colour editor, and the hexadecimal helper
// the dialogs share. The screen lives in g_configContainer (0x2004), the editor in g_colourEditor (0x200E).
#pragma once

#include "platform/d3d9.h"  // D3DCOLOR

struct sEvent;

// Opens the screen; the caller passes the menu event (its time stamp starts the fade without a capture) and
// calls it only while g_configOpen is clear.
void BuildSystemConfig(sEvent* click);
// One frame of the screen, its curtain and, at the end of the closing curtain, its tear-down.
void DrawSystemConfig();
// Clicks of the configuration and help screens: 522 apply, 523 defaults, 519 close, 1086 state chosen,
// 1087 edit.
void OnSystemConfigClick(sEvent* event);
// Opens the editor on the colour; nothing while it exists.
void BuildColourEditor(D3DCOLOR colour);
// The editor's clicks: 520 confirm, 521 cancel.
void OnColourEditorClick(sEvent* event);

// Appends value in upper-case hexadecimal, with a leading 0 below 16 (two digits for a byte).
void AppendHex2(char* text, int value);

// The state colour of index 0 normal, 1 selected, 2 hover, 3 pressed (combo 1086); null for another index.
D3DCOLOR* StateColourSlot(int index);
