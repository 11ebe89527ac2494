// The table of the skin files and the writer that paints them into a folder.
#include "gui/skins.h"

#include <cstring>

#include "gui/art_paint.h"
#include "gui/canvas.h"

namespace skins {

namespace {

// Lists the skin files as rows of fixed data and turns a row into an image file on disk. SkinFiles
// hands out the whole table and FindSkinFile one row of it; either way the caller gets a pointer
// into kFiles, which it can pass on to WriteSkinFile. There the row supplies everything: size for
// a fresh canvas, painter to fill it, name for the path and, through its ending, the file format.
// Nothing is kept between calls, so files can be written in any order. The short name here, value
// 15 (1 + 2 + 4 + 8), keeps the corner column of the rows narrow.
constexpr uint8_t kAll = kAllCorners;

// Name, size, see-through corners, centre alpha range, seamless across, smallest nine-patch margins, what draws
// it, painter. The sizes are the sizes the widgets lay the files out at (icons at their 24 x 24 slots, the splash
// at 360 x 100, the welcome cells at 75 x 75); nine-patch files are small, with corners inside the margins their
// widgets pass.
const sSkinFile kFiles[] = {
    // clang-format off
    {"arrow-down.png", 8, 6, kBottomLeft | kBottomRight, 128, 255, false, {0, 0, 0, 0},
     "combo box arrow while the list opens downwards, stretched over the arrow button", PaintArrowDown},
    {"arrow-up.png", 8, 6, kTopLeft | kTopRight, 128, 255, false, {0, 0, 0, 0},
     "combo box arrow while the list opens upwards", PaintArrowUp},
    {"back.png", 32, 32, kAll, 200, 255, false, {8, 8, 8, 8},
     "thumbnail strip cell background, nine-patch margins 8", PaintStripBack},
    {"bg.png", 40, 24, kAll, 200, 255, false, {12, 12, 12, 12},
     "library bar's page-button group background, nine-patch margins 12", PaintGroupTrack},
    {"border.png", 32, 32, kAll, 0, 0, false, {8, 8, 8, 8},
     "thumbnail strip button frame (hollow, margins 8) and image cube cell frame (hollow, margins 10)",
     PaintThumbnailFrame},
    {"button-head.png", 32, 22, kLeftCorners, 200, 255, false, {10, 10, 10, 10},
     "first page button of the group, item margins 10", PaintGroupHead},
    {"button-middle.png", 32, 22, kNoCorners, 200, 255, false, {10, 10, 10, 10},
     "inner page buttons of the group, item margins 10", PaintGroupMiddle},
    {"button-tail.png", 32, 22, kRightCorners, 200, 255, false, {10, 10, 10, 10},
     "last page button of the group, item margins 10", PaintGroupTail},
    {"button.png", 32, 24, kAll, 200, 255, false, {8, 8, 8, 8},
     "text and browse buttons (clear, edit, ...), nine-patch margins 8", PaintButton},
    {"button1.png", 48, 24, kAll, 200, 255, false, {8, 8, 8, 8},
     "dialog and screen buttons, nine-patch margins 8 or 12", PaintDialogButton},
    {"close.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image cube close button", PaintClose},
    {"clouds.jpg", 1024, 512, kNoCorners, 255, 255, true, {0, 0, 0, 0},
     "sky dome of the help and configuration backdrops: u round the horizon, v from the zenith down", PaintClouds},
    {"combobox-list.png", 32, 32, kAll, 240, 255, false, {5, 5, 5, 5},
     "combo box drop list, nine-patch margins 5 or 6", PaintComboList},
    {"combobox.png", 32, 24, kAll, 240, 255, false, {5, 5, 5, 5},
     "combo box field, nine-patch margins 5 or 6", PaintComboBox},
    {"copy.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: copy", PaintCopy},
    {"cut.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: cut", PaintCut},
    {"delete.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: to the recycle bin", PaintDelete},
    {"dot.png", 16, 16, kNoCorners, 255, 255, false, {4, 4, 4, 4},
     "plain white: fade and overlay windows, menu and button-group separators, one-pixel rules", PaintWhite},
    {"dot1.png", 64, 2, kNoCorners, 255, 255, false, {0, 0, 0, 0},
     "dialog title rule, fading out at both ends", PaintFadingRule},
    {"dotline.png", 4, 1, kNoCorners, 0, 255, false, {0, 0, 0, 0},
     "dotted rule above the screen buttons, tiled", PaintDottedRule},
    {"down.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: move down", PaintDown},
    {"edit.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: edit the selected entry", PaintEdit},
    {"exit.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: back to the viewer", PaintExit},
    {"favorite.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: add to the favourites", PaintFavorite},
    {"feedback.png", 48, 35, kAll, 200, 255, false, {15, 15, 15, 15},
     "feedback message in the top band, nine-patch margins 15", PaintFeedback},
    {"header.png", 256, 35, kNoCorners, 200, 255, true, {0, 0, 0, 0},
     "top band behind the menu, tiled and scrolled sideways", PaintHeader},
    {"image-magic.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: image cube", PaintImageCube},
    {"inputbox-cursor.png", 2, 16, kNoCorners, 255, 255, false, {0, 0, 0, 0},
     "input box caret, stretched to one pixel's width", PaintCaret},
    {"inputbox.png", 32, 24, kAll, 240, 255, false, {4, 4, 4, 4},
     "input box field, nine-patch margins 4", PaintInputBox},
    {"left.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: move left", PaintLeft},
    {"listback.png", 32, 32, kAll, 200, 255, false, {6, 6, 6, 6},
     "file and model lists, nine-patch margins 6", PaintListBack},
    {"listview.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: file list", PaintListView},
    {"menu-highlight.png", 32, 24, kAll, 200, 255, false, {8, 8, 8, 8},
     "highlighted menu row, nine-patch margins 8", PaintMenuHighlight},
    {"menu-panel.png", 48, 48, kAll, 240, 255, false, {15, 15, 15, 15},
     "menus and edit menus, nine-patch margins 15, shadow in the 5-pixel outer margins", PaintMenuPanel},
    {"mini-panel.png", 120, 120, kAll, 200, 255, false, {0, 0, 0, 0},
     "compact mode's round mini panel, stretched over 120 x 120", PaintMiniPanel},
    {"minus.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: delete the selected entry", PaintMinus},
    {"more.png", 17, 4, kNoCorners, 0, 255, false, {0, 0, 0, 0},
     "browse button overlay, centred at its own size", PaintMore},
    {"next.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and mini panels: next image", PaintNext},
    {"open.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "mini panel: open a file", PaintOpen},
    {"page-down.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: next page", PaintPageDown},
    {"page-up.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: previous page", PaintPageUp},
    {"pane.png", 32, 32, kAll, 0, 0, false, {8, 8, 8, 8},
     "library page cell frame, hollow nine-patch margins 8", PaintPane},
    {"panel.png", 32, 32, kAll, 200, 255, false, {8, 8, 8, 8},
     "image and model panel background, nine-patch margins 8", PaintPanel},
    {"panel1.png", 48, 48, kAll, 240, 255, false, {8, 8, 8, 8},
     "dialog background, nine-patch margins 8 or 10", PaintDialogPanel},
    {"particle.png", 64, 64, kAll, 240, 255, false, {0, 0, 0, 0},
     "welcome swirl's point sprite", PaintParticle},
    {"play.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image, model and mini panels: slide show or animation", PaintPlay},
    {"plus.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "library page: new entry", PaintPlus},
    {"prev.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and mini panels: previous image", PaintPrev},
    {"preview.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: thumbnail strip", PaintPreview},
    {"return.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "mini panel: back to the full view", PaintReturn},
    {"right.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: move right", PaintRight},
    {"rotate-ccw-xaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about X automatically", PaintRotateCcwX},
    {"rotate-ccw-yaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about Y automatically", PaintRotateCcwY},
    {"rotate-ccw-zaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about Z automatically", PaintRotateCcwZ},
    {"rotate-cw-xaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about X by hand", PaintRotateCwX},
    {"rotate-cw-yaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about Y by hand", PaintRotateCwY},
    {"rotate-cw-zaxis.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: turn about Z by hand", PaintRotateCwZ},
    {"rotate-left.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: rotate counter-clockwise", PaintRotateLeft},
    {"rotate-right.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: rotate clockwise", PaintRotateRight},
    {"sample.png", 16, 10, kAll, 255, 255, false, {4, 4, 4, 4},
     "colour samples, tinted with the colour, nine-patch margins 4", PaintColourSample},
    {"scrollbar-thumb.png", 14, 32, kAll, 200, 255, false, {5, 5, 5, 5},
     "vertical scroll bar thumbs of lists and the viewer, nine-patch margins 5 or 6", PaintScrollThumb},
    {"scrollbar-thumb1.png", 32, 14, kAll, 200, 255, false, {6, 6, 6, 6},
     "the viewer's horizontal scroll bar thumb, margins 6", PaintScrollThumb},
    {"shadow.png", 32, 32, kTopRight | kBottomLeft | kBottomRight, 0, 0, false, {1, 1, 11, 11},
     "navigator box: line round the picture and drop shadow, hollow margins 1, 1, 11, 11", PaintNavigatorShadow},
    {"slider-thumb.png", 14, 14, kAll, 240, 255, false, {0, 0, 0, 0},
     "slider thumb, 14 x 14", PaintSliderThumb},
    {"slider-track.png", 32, 4, kNoCorners, 200, 255, false, {2, 2, 2, 2},
     "slider track, tinted per colour, nine-patch margins 2", PaintSliderTrack},
    {"slider-track1.png", 64, 4, kNoCorners, 60, 255, false, {2, 2, 2, 2},
     "the colour editor's transparency track, margins 2", PaintAlphaTrack},
    {"splash.png", 360, 100, kAll, 240, 255, false, {20, 20, 20, 20},
     "loading splash, 360 x 100, nine-patch margins 20", PaintSplash},
    {"stop.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "slide-show and animation buttons while running", PaintStop},
    {"tabbar1.png", 16, 32, kNoCorners, 200, 255, false, {0, 0, 0, 0},
     "library bar, left piece behind the page buttons", PaintBarLeft},
    {"tabbar2.png", 90, 32, kNoCorners, 200, 255, false, {0, 0, 0, 0},
     "library bar, 90-pixel middle piece", PaintBarMiddle},
    {"tabbar3.png", 16, 32, kNoCorners, 200, 255, false, {0, 0, 0, 0},
     "library bar, right piece to the end", PaintBarRight},
    {"texture.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: open a texture", PaintTexture},
    {"tooltip.png", 32, 32, kAll, 200, 255, false, {8, 8, 8, 8},
     "tooltips (margins 8) and the notice window (margins 10)", PaintTooltip},
    {"up.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: move up", PaintUp},
    {"view.png", 8, 8, kNoCorners, 0, 0, false, {1, 1, 1, 1},
     "navigator frame over the part in view, hollow margins 1", PaintViewFrame},
    {"wallpaper.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image panel: set as wallpaper", PaintWallpaper},
    {"welcome.png", 300, 75, kAll, 0, 255, false, {0, 0, 0, 0},
     "welcome emblem: four 75 x 75 cells (pictures, models, albums, favourites)", PaintWelcome},
    {"xfavorite.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "model panel: the favourites", PaintFavourites},
    {"yulan.png", 150, 110, kAll, 240, 255, false, {0, 0, 0, 0},
     "image search preview before a picture is chosen", PaintPreviewPlaceholder},
    {"zoom-in.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: zoom in", PaintZoomIn},
    {"zoom-out.png", 24, 24, kAll, 0, 255, false, {0, 0, 0, 0},
     "image and model panels: zoom out", PaintZoomOut},
    // clang-format on
};

// Compares only the last strlen(tail) characters of s, with case counting: a name in ".JPG" does
// not end with ".jpg". An empty tail matches every string. Both pointers must be non-null, since
// strlen reads them at once.
bool EndsWith(const char* s, const char* tail) {
  // The lengths are unsigned, so a - b would wrap round to a huge number for a name shorter than
  // the tail; the next line therefore compares them before it subtracts.
  const size_t a = std::strlen(s), b = std::strlen(tail);
  // The length test must stay on the left of &&, because it keeps strcmp from being given a
  // pointer before the start of s. For "clouds.jpg" and ".jpg" the lengths are 10 and 4, so the
  // comparison starts at s + 6, which is ".jpg", and the result is true. For "a" the test 1 >= 4
  // fails and strcmp is not called.
  return a >= b && std::strcmp(s + a - b, tail) == 0;
}

}  // namespace

// Writes the number of rows through count without testing it, so the caller must pass a valid
// address. The count is worked out from the array's own size at compile time and so follows the
// table when rows are added or removed; the skin table test, however, expects exactly 81 and has
// to change with it.
const sSkinFile* SkinFiles(size_t* count) {
  *count = sizeof kFiles / sizeof kFiles[0];
  // The array decays to a plain pointer here, so the caller can no longer take its size and must
  // keep to the count. The rows have static storage: the pointer stays good for the whole run and
  // must not be freed.
  return kFiles;
}

// Looks the name up by a linear scan, so it does not depend on the rows being in name order. The
// match is exact, extension and case included, and name must not be null.
const sSkinFile* FindSkinFile(const char* name) {
  // The loop variable has to be a reference. With a copy, the address returned below would point
  // to a local that is gone after the return, and the table test, which expects the very address
  // that SkinFiles gives for the row, would fail.
  for (const sSkinFile& f : kFiles) {
    // The first match wins. If two rows had the same name, the second could be reached only
    // through SkinFiles, so names must stay unique; the table test finds a duplicate because the
    // lookup then returns a different row's address.
    if (std::strcmp(f.name, name) == 0) return &f;
  }
  // An unknown name is an ordinary result, not an error, so callers must test for null before they
  // use the row.
  return nullptr;
}

// Works from the row alone and does not look the name up, so file need not come from kFiles, but
// its painter must not be null. The error pointer may be null when the caller wants no message.
bool WriteSkinFile(const sSkinFile& file, const std::string& folder, std::string* error) {
  // The canvas takes its size from the same row that later gives the writer its width and height.
  // The two must agree, since the writer receives the pixels without any size of their own.
  cCanvas canvas(file.width, file.height);
  // The painter is handed nothing but the canvas, neither the row nor its name. One painter can
  // therefore serve several rows: PaintScrollThumb draws both the 14 x 32 and the 32 x 14 thumb.
  // It has to run before Rgba() is read below.
  file.paint(canvas);
  // The separator is always added, so folder is expected without a trailing slash: "bin/gui" and
  // "dot.png" give "bin/gui/dot.png". An empty folder would give "/dot.png", a path at the root
  // and not in the current directory.
  const std::string path = folder + "/" + file.name;
  // The ending of the name alone picks the format, and whatever is not ".jpg" is written as PNG,
  // even a name in ".jpeg". JPEG stores no alpha, so it suits only a row that is opaque
  // throughout, such as clouds.jpg with no see-through corners and a centre alpha of 255. Rows
  // that need transparency must keep a PNG name.
  const bool ok = EndsWith(file.name, ".jpg") ? WriteJpeg(path, file.width, file.height, canvas.Rgba(), 92)
                                              : WritePng(path, file.width, file.height, canvas.Rgba());
  // Replaces whatever the string held and names the full path, so the message makes sense without
  // the row. On success the string is left as it was, so callers should go by the return value and
  // not by whether the string is empty.
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace skins
