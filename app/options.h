// The user's settings, one plain global each, and "options.dat" in the program's folder that keeps them: one
// line per setting, the key, a blank and the value, lines ending in CR LF.
#pragma once

#include <cstdio>

#include "platform/d3d9.h"  // D3DCOLOR

extern int g_moveSpeed;     // pan speed in percent
extern int g_slideSpeed;    // slide-show period, ms
extern int g_cacheTime;     // texture purge interval, ms (10000 to 120000)
extern int g_backRed, g_backGreen, g_backBlue;
extern int g_textRed, g_textGreen, g_textBlue;
extern int g_libRows, g_libCols;  // library page grid
extern int g_thumbnailCount;      // images kept loaded around the current one (3 to 9)
// g_lightDiffuseRed ... g_lightAmbientBlue, the head-light's colours, are declared with the light.
extern D3DCOLOR g_lightDiffuseColour, g_lightAmbientColour, g_lightSpecularColour;
extern float g_matDiffuseRed, g_matDiffuseGreen, g_matDiffuseBlue;
extern float g_matAmbientRed, g_matAmbientGreen, g_matAmbientBlue;
extern float g_matSpecularRed, g_matSpecularGreen, g_matSpecularBlue;
extern float g_matEmissiveRed, g_matEmissiveGreen, g_matEmissiveBlue;
extern D3DCOLOR g_matDiffuseColour, g_matAmbientColour, g_matSpecularColour, g_matEmissiveColour;
// Library cell colours by state.
extern D3DCOLOR g_normalColour, g_selectedColour, g_pressedColour, g_hoverColour, g_disabledColour;
extern bool g_showTooltips;
extern bool g_keepHistory;  // opened files are recorded in the history lists
extern int g_imageEffect;   // image transition choice 0 to 5
// Owned texts, null when unset; SetOptionText replaces one.
extern char* g_lastPath;
extern char* g_lastDir;
extern char* g_lastImage;
extern char* g_lastModel;
extern char* g_lastScreenshot;
extern char* g_lastSavePath;
extern char* g_lastFindTarget;

// Derived by ReadOptions.
extern int g_itemsPerPage;  // g_libRows x g_libCols
extern D3DCOLOR g_backColour;
extern D3DCOLOR g_textColour;
extern int g_transitionEffect;
extern int g_transitionGroup;
// Set once ReadOptions has run: until then the settings are the defaults, and writing them would replace the
// user's file.
extern bool g_optionsRead;

// Reads a line of at most size - 1 bytes, leading and trailing bytes 0 to 32 removed; a longer line is cut and the
// rest of it dropped. An empty result means the line was blank or the file ended: readers stop there.
void ReadTextLine(char* buffer, FILE* file, int size);

void ReadOptions();
// Writes every setting; a file that cannot be written is left as it was.
void WriteOptions();

// Replaces an owned text with a copy of text (null clears it).
void SetOptionText(char*& slot, const char* text);
void FreeOptionTexts();
