// Writes the widget gallery: every widget kind in its states over a painted landscape, drawn through the device
// with the skin folder's files, as one PNG. Usage: widget_gallery GUI_FOLDER [GALLERY.png]
#include <cstdio>

#include "tools/widget_gallery.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s GUI_FOLDER [GALLERY.png]\n", argv[0]);
    return 2;
  }
  const char* out = argc > 2 ? argv[2] : "widget_gallery.png";
  if (!gallery::WriteWidgetGallery(argv[1], out)) {
    std::fprintf(stderr, "could not draw the gallery into %s\n", out);
    return 1;
  }
  std::printf("%s\n", out);
  return 0;
}
