// Album folders: counting their images, finding the picture of an album's cell or cube face, and the per-frame
// loader that fills the cells of a freshly turned page one cell per frame.
#pragma once

struct sAlbum;
struct sCubeFace;

// Counts the folder's supported images into the album (image count, size in KB); with loadPicture also makes
// the first image that loads the overlay of album page cell cellIndex.
void ScanAlbumFolder(sAlbum* album, int cellIndex, bool loadPicture);
// Makes the first image of the folder that loads the overlay of the cell; counts nothing.
void LoadAlbumThumbnail(sAlbum* album, int cellIndex);
// As ScanAlbumFolder, the picture going into the face's next texture slot.
void ScanAlbumForCube(sAlbum* album, sCubeFace* face);
// Stores the first image of the folder that loads in the face's next texture slot; counts nothing.
void LoadAlbumThumbnailForCube(sAlbum* album, sCubeFace* face);
// Fill the next cell of the current page, or end the loading (g_thumbnailsLoading, g_nextThumbnail).
void LoadNextAlbumThumbnail();
void LoadNextFavouriteThumbnail();
void LoadNextRecentThumbnail();
