// The content-based image search: its dialog, and the search itself, which runs as a mode function in one
// call: it lists the pictures of a folder tree into "images.log", compares each one's colour histogram with
// the index picture's and opens the matches, closest first, as an image document.
#pragma once

#include <cstdio>
#include <vector>

struct sEvent;
class cHistogramRGB;
class cLogger;

// One match of a search.
struct sSearchHit {
  double distance;  // CompareHistograms of the index picture and this one
  char* path;       // new[], owned by the hit list
};

constexpr double kSearchMatchDistance = 0.05;  // at most this far is alike

// The index picture's path taken from the dialog (new[]); freed once the index histogram is built.
extern char* g_searchImagePath;

// Called after each redraw of the progress box with the phase (0 collecting, 1 comparing) and the number of
// files listed or compared so far; null (the default) calls nothing. Lets a test act in the middle of a search.
using SearchProgressHook = void (*)(int phase, unsigned done);
extern SearchProgressHook g_searchProgressHook;

// Builds, shows and slides in the dialog; nothing when it exists.
void BuildImageSearchDialog();
// The dialog's clicks (container 0x2012), by control id.
void OnImageSearchDialogClick(sEvent* event);
// The open-file dialog for the index picture (button 810).
void BrowseSearchImage();
// The mode function of a search: collects, compares and shows in this one call; always true.
bool RunImageSearch(bool draw);
// Writes the path of every picture of the folder tree to the log, one a line, and counts them; directory
// links are not followed. False when cancelled.
bool CollectImageFiles(const char* folder, cLogger* log, unsigned* count);
// Compares each listed picture with the index and appends those alike to the hits.
void CompareImages(const cHistogramRGB* index, std::vector<sSearchHit>* hits, FILE* list, int count);
// Opens the hits, in their order, as an image document; false when the document could not be set up.
bool ShowSearchResults(std::vector<sSearchHit>* hits);
// The order the results are shown in: ascending distance by a selection sort (the first of equal smallest
// distances is taken).
void SortSearchHits(std::vector<sSearchHit>* hits);
