// The dialog that adds and edits albums, favourite images and favourite models: a name field and a folder or
// file field with a browse button; its handlers, the list edits of a confirmed dialog, and the pickers.
#pragma once

#include "platform/win32/types.h"

class cUiContainer;
struct sEvent;

// Builds, registers and shows a dialog (message id 0x200A for g_albumDialog, 0x200B for g_itemDialog); null when
// it cannot be built. The caller stores it.
cUiContainer* BuildItemDialog(int messageId, bool editMode);
void OnAlbumDialogClick(sEvent* event);  // g_albumDialog
void OnItemDialogClick(sEvent* event);   // g_itemDialog
// Apply the dialog to the list for the button clicked; false when the name is empty or an input is missing.
bool ApplyAlbumDialog(int buttonId);
bool ApplyFavouriteDialog(int buttonId);
bool ApplyModelFavouriteDialog(int buttonId);
// Empties the name and the folder or file input.
void ClearItemDialogInputs(cUiContainer* dialog);
// The open-file picker for the dialog's file input; images or models.
void BrowseItemFile(cUiContainer* dialog, bool images);
// The folder picker for the album dialog's folder input.
void BrowseAlbumFolder();
// The folder picker's callback: centres the picker and starts it in the folder used last.
int CALLBACK CenterFolderDialog(HWND window, UINT message, LPARAM parameter, LPARAM data);
// Deletes the tool dialog when it exists and enables the item dialogs again.
void CloseToolDialog();
