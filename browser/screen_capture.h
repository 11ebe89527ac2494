// Captures of the current screen into a named render target, and the blocking fades drawn over them, shared by
// the image search and the configuration and help screens.
#pragma once

#include "platform/d3d9.h"  // D3DCOLOR

class cTexture;

// The render target of the name and the client's size with one frame of the current mode function rendered
// into it (called with false, so that it does not present); null, with no target left, when the target cannot
// be made or set.
cTexture* CaptureModeFrame(const char* name);
// Deletes the capture's render target from the texture manager.
void DeleteCapture(cTexture* capture);
// Draws frames for the duration (clock() ms, from start): the capture (when there is one) over the client
// area and g_fadeWindow above it in the colour's red, green and blue with the alpha alpha(elapsed) gives;
// presents each frame. The fade window keeps the last colour.
void RunScreenFade(cTexture* capture, long start, long duration, D3DCOLOR colour, int (*alpha)(long elapsed));

class cUiContainer;
class cFont;

// Hides the panels over the document while a full-screen sequence runs (the image search, the configuration and
// help screens), noting in g_imagePanelShown and g_modelPanelShown which were shown; the navigator goes off and
// the cursor becomes the arrow. Nothing while the library browser is open.
void HideDocumentPanels();
// Shows again the panels HideDocumentPanels hid, for the document open now. Nothing while the browser is open.
void RestoreDocumentPanels();

// The opening and closing steps the configuration and help screens share.
// The viewer camera stops taking input and the slide show pauses (unless the library browser is open).
void PauseViewer();
// The viewer camera takes input again (for an image document only in the 3D view) and a paused slide show
// restarts.
void ResumeViewer();
// Keeps the window text in g_savedScreenTitle and shows the screen's title.
void SaveScreenTitle(const char* title);
// The title again from g_savedScreenTitle: the document name after the product title and " - ", or the bare
// title; g_savedScreenTitle is freed.
void RestoreScreenTitle();
// Undoes the opening of a screen whose container or font could not be made: the open flag cleared, the browser
// and panels shown, camera and timer resumed, the title restored, the backdrop camera popped and the capture
// deleted; no curtain starts.
void AbandonScreenOpening(bool* openFlag);
// Draws frames for 1500 ms after the start time (timeGetTime ms): g_fadeWindow in the background colour, alpha
// rising to 100.
void FadeTowardBackground(DWORD start);
// Draws the two halves of the capture tinted 0xFFC0C0C0 without blending: apart by off pixels on each side,
// split across the middle (vertical: top and bottom halves) or down it (left and right); closing draws the
// halves coming together from the edges, off pixels of each showing.
void DrawCurtainHalves(cTexture* capture, bool acrossMiddle, bool opening, int off);

struct sEvent;

// The first opening steps of the configuration and help screens: the viewer paused, the backdrop camera's state
// pushed, the window titled, the current view captured into g_splashTarget and the open flag set.
void BeginScreenOpening(const char* title, bool* openFlag);
// The next ones: without a capture the fade toward the background colour from the click's time (now without a
// click); the document's panels and the browser hidden.
void ClearForScreen(sEvent* click);

// The screen itself, shared by the configuration and help screens: g_configContainer, registered as 0x2004,
// and g_configFont, the 14-point 宋体.
// Makes the container and the font; false, with neither left, when one of them could not be made.
bool MakeScreenContainer();
// Deletes the screen's container (hidden first) and font.
void DeleteScreenContainer();
// The dotted rule above the bottom edge and the close button (519) at the right of the line below it.
void AddScreenCloseBar(cUiContainer* screen);
// Places the screen over the client area, hands it the message queue, registers and shows it.
void ShowScreenContainer(cUiContainer* screen);
// The screen's 2D layer, scaled from the client area to the back buffer: the texts drawTexts draws as sprites,
// then the container's widgets, pop-ups and tooltips.
void DrawScreenWidgets(void (*drawTexts)());
// Starts the curtain of the kind (g_zoomKind) for the duration (ms) from now.
void StartCurtain(int kind, long duration);
// One frame of the running curtain at the time now (PlatformClock ms): the opening kind draws the halves of the capture going apart and stops the
// curtain at its end; the closing kind draws them coming together and, at its end, the whole capture, and then
// answers true: the caller tears the screen down. False in every other case.
bool DrawScreenCurtain(long now, bool acrossMiddle, int openingKind, int closingKind);
// Hands back to the document or the library browser once the screen is gone.
void ReturnFromScreen();
// The end of the closing curtain: the backdrop camera popped, the backdrop freed with the document's projection
// restored (the library's perspective while it is open), the capture, container and font deleted, the open
// flag cleared, then back to the document or the library browser.
void TearDownScreen(bool* openFlag);
