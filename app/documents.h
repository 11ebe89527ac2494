// Opening and closing documents: a model file, or an image file with the list of images around it; the window
// title and the previous / next buttons that follow the list.
#pragma once

class cUiContainer;

bool OpenModelFile(const char* path, bool fromOutside);
bool OpenImageFile(const char* path, bool fromOutside);
void ScanImageFolder(const char* folder);  // folder ends with a backslash; fills g_imageManager
void CloseDocument();
void SetWindowTitle(const char* name);  // null: the product title alone
void UpdatePrevNextButtons(cUiContainer* container);
void ReturnToBrowser();
// Opens a file the person dropped or chose, by its extension, as a new document (g_listSource 0); back to the
// browser when it does not open. An image that cannot be read stays an image: its own message stands, no model
// loader gets it.
void OpenOutsideFile(const char* path);
void OnWindowSize();

// The full path of the open document as its opener got it ("" without one). The window title is not kept in full
// screen, so whoever needs the open file (the same-file test, the model favourite button, the texture dialog's
// folder) reads it here.
extern char g_documentPath[520];

extern int g_imageWidth;  // pixel size of the current image; 1 when unknown or 0
extern int g_imageHeight;
extern float g_imageFileSizeKb;
extern int g_modelVertexCount;  // counts of the model status text
extern int g_modelTriangleCount;
