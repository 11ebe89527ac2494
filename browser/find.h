// Find by name: the next album, favourite or recent image on the library browser, or the next entry of the
// image or model list over an open document, whose name contains the text of the find dialog.
#pragma once

// One search with the find dialog's text; true when something was found or the text was blank.
bool FindNext();
// One search in one list; the text is trimmed and lower-cased.
bool FindAlbum(const char* text);
bool FindFavourite(const char* text);
bool FindRecent(const char* text);
bool FindInImageList(const char* text);
bool FindInModelList(const char* text);
