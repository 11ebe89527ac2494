// Widget making shared by the search dialog, the tool dialogs, the configuration screen, the colour editor and
// the help screen: each widget is made from the skin folder's files, added to its container and deleted again
// when the container refuses it.
#pragma once

#include "platform/d3d9.h"  // D3DCOLOR, RECT

class cFont;
class cUiButton;
class cUiContainer;
class cUiInputBox;
class cUiMenu;
class cUiSlider;
class cUiWindow;

// The five colours of a button: normal, hover, pressed, disabled and default.
struct sButtonColours {
  D3DCOLOR normal;
  D3DCOLOR hover;
  D3DCOLOR pressed;
  D3DCOLOR disabled;
  D3DCOLOR byDefault;
};

// The skin folder's path of a skin file (null for none), in a static buffer valid until the next call.
const char* SkinFile(const char* name);

// A plain window; skin and overlay are names in the skin folder, or null. Null when it could not be made or
// added.
cUiWindow* AddWindow(cUiContainer* container, int id, const RECT& place, const char* skin, const char* overlay,
                     bool ninePatch, cFont* font);
// A 1-pixel rule of the skin tinted with the colour; with a title, the title drawn in the font, centred in the
// text rectangle (relative to the container).
cUiWindow* AddRule(cUiContainer* container, int id, const RECT& place, const char* skin, D3DCOLOR colour,
                   const char* title, cFont* font, const RECT* textRect);
// A text line without skin: the text in the format (DT_ flags) and colour.
cUiWindow* AddLabel(cUiContainer* container, int id, const RECT& place, const char* text, cFont* font,
                    DWORD format, D3DCOLOR textColour);
// A skinned button posting clicks only, nine-patch with equal skin margins, its text centred.
cUiButton* AddButton(cUiContainer* container, int id, const RECT& place, const char* skin, int margins, cFont* font,
                     const char* text, const sButtonColours& colours);
// A slider with the 14 x 14 thumb, the nine-patch track tinted with the colour, range and value.
cUiSlider* AddSlider(cUiContainer* container, int id, const RECT& place, const char* track, D3DCOLOR tint,
                     int minimum, int maximum, int value);
// An input box with the input skin, text margins 8, the caret image and its focused and unfocused backgrounds.
cUiInputBox* AddInputBox(cUiContainer* container, int id, const RECT& place, cFont* font, bool focus);

// The window of the container with that id among the widgets, then the pop-ups, when it has the type.
cUiWindow* FindWidget(cUiContainer* container, int id, int type);
// The slider's value (its target while it glides); 0 for a missing slider.
int SliderValue(cUiContainer* container, int id);
// The rectangle of width x height centred on the client area (the centre rounded toward zero).
RECT CentredRect(int width, int height);
// The skin folder's picture as the widget's overlay, replacing (and releasing) the one it had.
void SetOverlaySkin(cUiWindow* widget, const char* name);
// Makes the dialog's edit menu (of its input boxes) with the dialogs' look: skin margins 15, default padding,
// outer margins 0, 0, 5, 5 and highlight margin 8. Returns the menu, null when none could be made.
cUiMenu* StyleEditMenu(cUiContainer* dialog);
