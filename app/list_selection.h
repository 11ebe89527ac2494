// The two lists beside the open document: the image file list (list box 1792 of g_fileListContainer, item i for
// entry i of g_imageManager) and the model list (list box 1793 of g_modelListContainer, item i for favourite model
// i). Choosing an item makes that file the current image, or opens that model.
#pragma once

struct sEvent;

// Command handlers of the two list containers; the event is not read.
void OnImageListSelect(sEvent* event);
void OnModelListSelect(sEvent* event);
// Applies a new g_thumbnailCount to the image list's window and the thumbnail strip; only with an image open.
void SetThumbnailCount();
