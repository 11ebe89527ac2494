// Writes one contact sheet of the skin files: every file of the table at its real size on a checkerboard with its
// name under it (small files also three times enlarged), then a few widgets put together from the nine-patch
// files the way the program stretches them. Before that it prints every text colour the program draws over a
// skin, the skin's average colour where that text sits and their contrast ratio. Usage: skin_sheet [GUI_FOLDER
// [SHEET.png]].
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gui/canvas.h"
#include "gui/contrast.h"
#include "gui/skins.h"

namespace {

// Loads the skin pictures into a map by name, prints a contrast table from them, then composes one
// large RGBA picture and writes it as a PNG. Skins and text reach the sheet through Blend: Stretch
// samples and tints a source rectangle, NinePatch splits a skin into up to nine Stretch calls, and
// cLabels blends font glyphs. The cells are placed before the sheet is allocated, because its
// height depends on them. Painting goes from back to front, as later pixels cover earlier ones.
struct sImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Source-over blending with straight alpha. Pixels outside the target are dropped, so callers may
// draw across its edges. The 127 rounds to the nearest value: 255 at alpha 128 over 0 gives (32640
// + 127) / 255 = 128. The result is marked opaque whatever the target held.
void Blend(sImage& to, int x, int y, const uint8_t* s) {
  if (x < 0 || y < 0 || x >= to.width || y >= to.height) return;
  uint8_t* d = &to.rgba[(size_t(y) * to.width + x) * 4];
  const int a = s[3];
  for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * a + d[c] * (255 - a) + 127) / 255);
  d[3] = 255;
}

// The caller must keep x and y inside the image. The row offset is computed as size_t so that it
// cannot overflow an int on a large picture.
uint8_t* PixelOf(sImage& image, int x, int y) { return &image.rgba[(size_t(y) * image.width + x) * 4]; }

// Source rectangle (sx, sy, sw, sh) stretched over (dx, dy, dw, dh), nearest sample, multiplied by a tint.
void Stretch(sImage& to, const sImage& from, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
             uint32_t tint = 0xFFFFFFFF) {
  // Empty and negative sizes draw nothing. NinePatch relies on this for middle parts that vanish,
  // and it keeps the divisions below from dividing by zero.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // The tint is packed as alpha, red, green, blue from the top byte down, while pixels are stored
  // red first and alpha last.
  const int ta = int(tint >> 24), tr = int(tint >> 16 & 255), tg = int(tint >> 8 & 255), tb = int(tint & 255);
  for (int y = 0; y < dh; ++y) {
    for (int x = 0; x < dw; ++x) {
      // Maps each target pixel back to a source pixel. An 8-pixel source drawn 24 wide uses column
      // 0 for x = 0 to 2 and column 7 for x = 21 to 23. The source rectangle has to lie inside the
      // image.
      const int px = sx + std::min(sw - 1, x * sw / dw), py = sy + std::min(sh - 1, y * sh / dh);
      const uint8_t* s = &from.rgba[(size_t(py) * from.width + px) * 4];
      // 255 leaves a channel unchanged and smaller values darken it, or fade it for alpha: 200
      // under a tint of 0x80 becomes 25600 / 255 = 100.
      const uint8_t t[4] = {uint8_t(s[0] * tr / 255), uint8_t(s[1] * tg / 255), uint8_t(s[2] * tb / 255),
                            uint8_t(s[3] * ta / 255)};
      Blend(to, dx + x, dy + y, t);
    }
  }
}

// The program's nine-patch: corners at source size, edges and centre stretched.
void NinePatch(sImage& to, const sImage& from, int x0, int y0, int x1, int y1, int l, int t, int r, int b,
               uint32_t tint = 0xFFFFFFFF, bool hollow = false) {
  // The four cut positions per axis bound three columns and three rows, first in the source, then
  // in the target. With borders of 8, a panel drawn from x = 20 to 776 is cut at 20, 28, 768 and
  // 776, so the middle column stretches to 740 pixels.
  const int sw = from.width, sh = from.height;
  const int xs[4] = {0, l, sw - r, sw}, ys[4] = {0, t, sh - b, sh};
  const int xd[4] = {x0, x0 + l, x1 - r, x1}, yd[4] = {y0, y0 + t, y1 - b, y1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // A frame leaves its centre out, so what was painted there before stays visible.
      if (hollow && i == 1 && j == 1) continue;
      Stretch(to, from, xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], xd[i], yd[j], xd[i + 1] - xd[i],
              yd[j + 1] - yd[j], tint);
    }
  }
}

// Overwrites the area with opaque grey squares of 8 pixels, counted from its own corner, so that
// each cell starts with the same square. Clamping to the image comes first because PixelOf needs
// valid positions.
void Checker(sImage& image, int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
      const uint8_t v = ((x - x0) / 8 + (y - y0) / 8) % 2 ? 0x8C : 0xB4;
      uint8_t* p = PixelOf(image, x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
}

// Draws small text with the system's sans-serif font. It owns the FreeType library and face. If no
// font can be opened the face stays null: Width then estimates and Draw does nothing, so the sheet
// is still made, without names.
class cLabels {
 public:
  cLabels() {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions have to run before the match, since they fill in the configured aliases
    // and defaults that FcFontMatch compares.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    // The steps run in order and stop at the first failure. The file name belongs to the matched
    // pattern, which is why that pattern is destroyed after the face has been opened.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && FT_Init_FreeType(&library_) == 0 &&
        FT_New_Face(library_, reinterpret_cast<const char*>(file), 0, &face_) == 0) {
      FT_Set_Pixel_Sizes(face_, 0, 11);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  ~cLabels() {
    // The face goes first, because closing the library also frees the faces it still holds.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  // Sums the advances that Draw moves by, so a cell can be made wide enough for its name. Without
  // a font each byte counts as 6 pixels. Advances come in 1/64 pixel, hence the shift by 6.
  int Width(const std::string& text) {
    int w = 0;
    if (!face_) return int(text.size()) * 6;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0) w += int(face_->glyph->advance.x >> 6);
    }
    return w;
  }

  // Each byte is taken as one character code, so the text should be plain ASCII. A glyph that
  // fails to load is skipped without moving x, just as Width leaves it out.
  void Draw(sImage& image, int x, int baseline, const std::string& text, uint32_t rgb) {
    if (!face_) return;
    for (unsigned char ch : text) {
      if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = face_->glyph->bitmap;
      for (unsigned r = 0; r < bm.rows; ++r) {
        for (unsigned c = 0; c < bm.width; ++c) {
          // The glyph bitmap holds coverage from 0 to 255, which serves as the alpha of the text
          // colour.
          const uint8_t s[4] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), bm.buffer[r * bm.pitch + c]};
          // bitmap_top counts upwards from the baseline, while rows of the sheet count downwards:
          // with a baseline of 100 and a top of 8, the first row lands at 92.
          Blend(image, x + face_->glyph->bitmap_left + int(c), baseline - face_->glyph->bitmap_top + int(r), s);
        }
      }
      x += int(face_->glyph->advance.x >> 6);
    }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

// One line per text colour and skin: the text, the skin's average where it sits, the ratio and the ratio the
// skin must give; a mark where a text cannot be served because it shares its place with an opposite colour.
void PrintContrasts(const std::map<std::string, sImage>& images) {
  size_t count = 0;
  const skins::sTextOnSkin* pairs = skins::TextsOnSkins(&count);
  std::printf("text      skin               average  ratio  need   where\n");
  for (size_t i = 0; i < count; ++i) {
    const skins::sTextOnSkin& p = pairs[i];
    const auto image = images.find(p.skin);
    skins::sContrast c;
    // A skin that was not loaded or cannot be measured still gets its line in the table, and the
    // loop goes on with the next pair.
    if (image == images.end() ||
        !skins::MeasureContrast(p, image->second.width, image->second.height, image->second.rgba, &c)) {
      std::printf("%08X  %-18s (not measured)  %s\n", p.colour, p.skin, p.what);
      continue;
    }
    // The small tolerance keeps rounding from failing a ratio that just meets its need. With a
    // need of 3.0, a ratio of 2.9 is LOW, 3.2 is marked shared because it stays under 4.5, and 4.6
    // gets no mark. The marks do not change the exit status.
    const char* verdict = c.ratio + 1e-9 >= p.need ? (c.ratio >= 4.5 ? "" : " (shared)") : " LOW";
    std::printf("%08X  %-18s %06X  %5.2f  %4.2f   %s%s\n", p.colour, p.skin, c.average, c.ratio, p.need, p.what,
                verdict);
    if (p.sharedWith) std::printf("%45s shares its place with %s\n", "", p.sharedWith);
  }
  // Brings the table out before later messages on stderr when stdout is buffered, for example in a
  // pipe.
  std::fflush(stdout);
}

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "build/bin/gui";
  const std::string out = argc > 2 ? argv[2] : "build/skin-sheet.png";
  size_t count = 0;
  const skins::sSkinFile* files = skins::SkinFiles(&count);

  std::map<std::string, sImage> images;
  for (size_t i = 0; i < count; ++i) {
    sImage image;
    // One unreadable picture ends the run before anything is printed or drawn, as the mock-ups
    // below look their pictures up by name and count on finding them.
    if (!skins::ReadImage(folder + "/" + files[i].name, &image.width, &image.height, &image.rgba)) {
      std::fprintf(stderr, "skin_sheet: cannot read %s/%s\n", folder.c_str(), files[i].name);
      return 1;
    }
    images[files[i].name] = std::move(image);
  }
  PrintContrasts(images);

  cLabels labels;
  const int sheetWidth = 1500, pad = 10, labelHeight = 16;
  // Place the cells in rows; the cloud sky is shown at a quarter of its size.
  struct sCell {
    const char* name;
    // zoom is 1 for real size, 3 for an enlarged copy beside the original, and -4 for a picture
    // shown at a quarter of its size.
    int x, y, w, h, zoom;
  };
  std::vector<sCell> cells;
  int x = pad, y = pad, rowHeight = 0;
  for (size_t i = 0; i < count; ++i) {
    const sImage& image = images[files[i].name];
    const bool big = image.width > 512;
    const int zoom = !big && image.width <= 32 && image.height <= 32 ? 3 : 1;
    // Room for the original, a gap of 6 and the copy three times as large: a 24-pixel icon needs
    // 24 * 4 + 6 = 102. The painting loop below uses the same gap, so the two have to change
    // together.
    const int w = big ? image.width / 4 : image.width * (zoom > 1 ? 1 + zoom : 1) + (zoom > 1 ? 6 : 0);
    const int h = big ? image.height / 4 : image.height * zoom;
    const int cellW = std::max(w, labels.Width(files[i].name)) + 2 * pad;
    // Starts a new row when the cell would pass the right edge. y moves down by the tallest cell
    // of the finished row plus its label line, so rowHeight may be reset only after that.
    if (x + cellW > sheetWidth) {
      x = pad;
      y += rowHeight + labelHeight + pad;
      rowHeight = 0;
    }
    cells.push_back({files[i].name, x, y, w, h, big ? -4 : zoom});
    x += cellW;
    rowHeight = std::max(rowHeight, h);
  }
  // Leaves the last row's labels and some space for the heading, which is drawn just above this
  // position.
  const int mockTop = y + rowHeight + labelHeight + 3 * pad;
  sImage sheet;
  sheet.width = sheetWidth;
  // The mock-ups have fixed offsets, and the lowest of them end 570 pixels below mockTop. One
  // placed deeper than 620 would be cut off by Blend.
  sheet.height = mockTop + 620;
  sheet.rgba.assign(size_t(sheet.width) * sheet.height * 4, 0);
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    sheet.rgba[i] = 0x30;
    sheet.rgba[i + 1] = 0x33;
    sheet.rgba[i + 2] = 0x38;
    sheet.rgba[i + 3] = 255;
  }

  for (const sCell& c : cells) {
    const sImage& image = images[c.name];
    // The checkerboard goes under the whole cell, gap included, so transparent parts of a skin can
    // be told from grey ones.
    Checker(sheet, c.x, c.y, c.x + c.w, c.y + c.h);
    if (c.zoom < 0) {
      Stretch(sheet, image, 0, 0, image.width, image.height, c.x, c.y, c.w, c.h);
    } else {
      Stretch(sheet, image, 0, 0, image.width, image.height, c.x, c.y, image.width, image.height);
      if (c.zoom > 1) {
        const int zx = c.x + image.width + 6;
        Stretch(sheet, image, 0, 0, image.width, image.height, zx, c.y, image.width * c.zoom, image.height * c.zoom);
      }
    }
    labels.Draw(sheet, c.x, c.y + c.h + 12, c.name, 0xE8ECF0);
  }

  // Widgets as the program stretches them, over a dark and a bright backdrop.
  const int top = mockTop;
  for (int yy = top; yy < sheet.height; ++yy) {
    for (int xx = 0; xx < sheetWidth; ++xx) {
      // Runs from dark on the left to bright on the right, so translucent skins can be judged on
      // both. Halfway across, at x = 750, the colour is 125, 135, 130.
      const float t = float(xx) / float(sheetWidth);
      uint8_t* p = PixelOf(sheet, xx, yy);
      p[0] = uint8_t(40 + 170 * t);
      p[1] = uint8_t(60 + 150 * t);
      p[2] = uint8_t(70 + 120 * t);
      p[3] = 255;
    }
  }
  labels.Draw(sheet, pad, top - 6, "put together: panels with icons, a dialog, menu, lists, bars", 0xE8ECF0);
  // Image panel: 18 slots of 42 pixels, icons at inset 9, top 4.
  const char* panelIcons[18] = {"prev.png",        "play.png",     "next.png",    "left.png",     "right.png",
                                "up.png",          "down.png",     "zoom-in.png", "zoom-out.png", "rotate-right.png",
                                "rotate-left.png", "delete.png",   "copy.png",    "cut.png",      "wallpaper.png",
                                "favorite.png",    "listview.png", "preview.png"};
  const int px = 20, py = top + 10;
  // The tint's alpha of 0x80 makes the panel about half transparent, while the icons on it keep
  // their full strength.
  NinePatch(sheet, images["panel.png"], px, py, px + 18 * 42, py + 32, 8, 8, 8, 8, 0x80E0E0E0);
  for (int k = 0; k < 18; ++k) {
    const uint32_t tint = k == 4 ? 0xFF6699FF : k == 1 ? 0xFF00CC00 : 0xFFFFFFFF;
    // A 24-pixel icon in a slot of 42 leaves 9 pixels on each side, and in a height of 32 it
    // leaves 4 above and below.
    Stretch(sheet, images[panelIcons[k]], 0, 0, 24, 24, px + 9 + 42 * k, py + 4, 24, 24, tint);
  }
  const char* modelIcons[8] = {"rotate-cw-yaxis.png",  "rotate-ccw-yaxis.png", "rotate-cw-zaxis.png",
                               "rotate-ccw-zaxis.png", "rotate-cw-xaxis.png",  "rotate-ccw-xaxis.png",
                               "xfavorite.png",        "texture.png"};
  const int mx = px + 18 * 42 + 20;
  NinePatch(sheet, images["panel.png"], mx, py, mx + 8 * 42, py + 32, 8, 8, 8, 8, 0x80E0E0E0);
  for (int k = 0; k < 8; ++k) Stretch(sheet, images[modelIcons[k]], 0, 0, 24, 24, mx + 9 + 42 * k, py + 4, 24, 24);

  // A dialog: panel1, rule, input box with caret, browse button with dots, two dialog buttons.
  const int dx = 20, dy = top + 60;
  NinePatch(sheet, images["panel1.png"], dx, dy, dx + 400, dy + 230, 10, 10, 10, 10, 0xC0FFFFFF);
  // One target row is sampled from a source two rows high, so the rule shows the source's first
  // row.
  Stretch(sheet, images["dot1.png"], 0, 0, 64, 2, dx + 5, dy + 45, 390, 1, 0x80909090);
  NinePatch(sheet, images["inputbox.png"], dx + 80, dy + 68, dx + 320, dy + 92, 4, 4, 4, 4, 0xC0F0F0F0);
  Stretch(sheet, images["inputbox-cursor.png"], 0, 0, 2, 16, dx + 90, dy + 70, 1, 20);
  NinePatch(sheet, images["inputbox.png"], dx + 80, dy + 108, dx + 320, dy + 132, 4, 4, 4, 4, 0x90F0F0F0);
  NinePatch(sheet, images["button.png"], dx + 330, dy + 109, dx + 365, dy + 131, 8, 8, 8, 8, 0xC0E0E0E0);
  // Centred on the button: (35 - 17) / 2 and (22 - 4) / 2 both give 9.
  Stretch(sheet, images["more.png"], 0, 0, 17, 4, dx + 339, dy + 118, 17, 4);
  for (int k = 0; k < 3; ++k) {
    const uint32_t tint = k == 1 ? 0xC0FFFF99 : 0xC0E0E0E0;
    NinePatch(sheet, images["button1.png"], dx + 85 + 60 * k, dy + 190, dx + 135 + 60 * k, dy + 214, 8, 8, 8, 8, tint);
    labels.Draw(sheet, dx + 98 + 60 * k, dy + 206, k == 0 ? "OK" : k == 1 ? "Clear" : "Close", 0x000000);
  }
  labels.Draw(sheet, dx + 170, dy + 30, "Dialog title", 0x000000);
  labels.Draw(sheet, dx + 30, dy + 84, "Name:", 0x000000);
  // Sliders with their thumbs and a colour sample.
  const uint32_t trackTint[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int k = 0; k < 3; ++k) {
    // The track is 4 pixels high with borders of 2, so its middle row is empty and the upper and
    // lower borders meet.
    NinePatch(sheet, images["slider-track.png"], dx + 80, dy + 150 + 12 * k, dx + 300, dy + 154 + 12 * k, 2, 2, 2, 2,
              trackTint[k]);
    // The thumb's top lies 5 pixels above the track, which puts the middle of its 14 rows on the
    // middle of the track.
    Stretch(sheet, images["slider-thumb.png"], 0, 0, 14, 14, dx + 120 + 50 * k, dy + 145 + 12 * k, 14, 14,
            k == 1 ? 0xFFFFFF99 : 0xFFE0E0E0);
  }
  NinePatch(sheet, images["slider-track1.png"], dx + 310, dy + 150, dx + 390, dy + 154, 2, 2, 2, 2);
  NinePatch(sheet, images["sample.png"], dx + 310, dy + 165, dx + 390, dy + 175, 4, 4, 4, 4, 0xFF3A8FD0);

  // A menu with a highlighted row and a separator, and a tooltip.
  const int nx = dx + 430, ny = dy;
  NinePatch(sheet, images["menu-panel.png"], nx, ny, nx + 150, ny + 5 + 6 + 24 * 5 + 6 + 5, 15, 15, 15, 15, 0xFFE0E0E0);
  NinePatch(sheet, images["menu-highlight.png"], nx + 10, ny + 6 + 24, nx + 135, ny + 6 + 48, 8, 8, 8, 8, 0xE0FFFFFF);
  Stretch(sheet, images["dot.png"], 0, 0, 16, 16, nx + 10, ny + 6 + 74, 125, 1, 0xFFFFFFFF);
  const char* items[5] = {"Reset", "Find", "", "Screenshot", "Export"};
  // Rows are 24 pixels high and start 6 below the menu's top. The label of row 1 has its baseline
  // at ny + 46, inside the highlight from ny + 30 to ny + 54.
  for (int k = 0; k < 5; ++k) {
    if (*items[k]) labels.Draw(sheet, nx + 40, ny + 6 + 24 * k + 16, items[k], k == 1 ? 0xFFFFFF : 0x000000);
  }
  NinePatch(sheet, images["tooltip.png"], nx, ny + 180, nx + 110, ny + 204, 8, 8, 8, 8, 0xC0E0E0E0);
  labels.Draw(sheet, nx + 12, ny + 196, "Zoom in (M)", 0xFFFFFF);

  // A list with a scroll bar thumb, a combo box with its arrow, the feedback band and the splash.
  const int lx = nx + 180, ly = dy;
  NinePatch(sheet, images["listback.png"], lx, ly, lx + 125, ly + 230, 6, 6, 6, 6, 0x80E0E0E0);
  // Ends 6 pixels before the list's right edge, as wide as the list's own border.
  NinePatch(sheet, images["scrollbar-thumb.png"], lx + 105, ly + 40, lx + 119, ly + 110, 5, 5, 5, 5, 0x80E0E0E0);
  for (int k = 0; k < 6; ++k)
    labels.Draw(sheet, lx + 10, ly + 22 + 24 * k, "picture-0" + std::to_string(k) + ".jpg",
                k == 2 ? 0xFF3300 : 0x000000);
  const int cx = lx + 150, cy = dy;
  NinePatch(sheet, images["combobox.png"], cx, cy, cx + 65, cy + 24, 6, 6, 6, 6);
  // A black tint multiplies the colours to zero and keeps the alpha, so the arrow's shape comes
  // out black whatever its picture's colour.
  Stretch(sheet, images["arrow-down.png"], 0, 0, 8, 6, cx + 51, cy + 9, 8, 6, 0xFF000000);
  labels.Draw(sheet, cx + 8, cy + 16, "3 x 3", 0x000000);
  NinePatch(sheet, images["combobox-list.png"], cx, cy + 24, cx + 65, cy + 24 + 12 + 80, 6, 6, 6, 6);
  NinePatch(sheet, images["feedback.png"], cx + 90, cy, cx + 400, cy + 35, 15, 15, 15, 15, 0xFFE0E0E0);
  labels.Draw(sheet, cx + 170, cy + 22, "The file cannot be opened", 0xFF0000);
  NinePatch(sheet, images["splash.png"], cx + 90, cy + 60, cx + 450, cy + 160, 20, 20, 20, 20, 0x80FFFFFF);
  labels.Draw(sheet, cx + 230, cy + 115, "Loading ...", 0xFFFFFF);
  // Library bar: the three tab-bar pieces, the page-button group and a strip cell with its frame.
  const int bx = cx + 90, by = cy + 180;
  const int left = 3 * 70 + 20;
  // The left and right pieces are stretched sideways while the middle one keeps its 90 pixels.
  // Together they span 230 + 90 + 200 = 520, the length of the line drawn over them.
  Stretch(sheet, images["tabbar1.png"], 0, 0, 16, 32, bx, by, left, 32, 0xA0FFFFFF);
  Stretch(sheet, images["tabbar2.png"], 0, 0, 90, 32, bx + left, by, 90, 32, 0xA0FFFFFF);
  Stretch(sheet, images["tabbar3.png"], 0, 0, 16, 32, bx + left + 90, by, 200, 32, 0xA0FFFFFF);
  Stretch(sheet, images["dot.png"], 0, 0, 16, 16, bx, by, left + 290, 1, 0x80909090);
  NinePatch(sheet, images["bg.png"], bx + 20, by + 4, bx + 210, by + 28, 12, 12, 12, 12, 0xFFC0C0C0);
  // Three equal buttons with one-pixel gaps: 188 - 2 = 186 gives 62 each, and 3 * 62 + 2 fills the
  // 188 pixels exactly.
  const int gx0 = bx + 21, gx1 = bx + 209, gw = (gx1 - gx0 - 2) / 3;
  const char* parts[3] = {"button-head.png", "button-middle.png", "button-tail.png"};
  for (int k = 0; k < 3; ++k) {
    const int ix = gx0 + k * (gw + 1);
    NinePatch(sheet, images[parts[k]], ix, by + 5, ix + gw, by + 27, 10, 10, 10, 10, k == 0 ? 0xA0909090 : 0xA0E0E0E0);
    labels.Draw(sheet, ix + 14, by + 20, k == 0 ? "Albums" : k == 1 ? "Favourites" : "Recent", 0x000000);
  }
  NinePatch(sheet, images["button.png"], bx + left + 210, by + 4, bx + left + 275, by + 28, 8, 8, 8, 8, 0xFFEEEEEE);
  labels.Draw(sheet, bx + left + 228, by + 20, "Clear", 0x000000);
  // A strip cell and a library cell.
  const int tx = nx, ty = dy + 230 + 20;
  NinePatch(sheet, images["back.png"], tx, ty - 15, tx + 90, ty + 55, 8, 8, 8, 8, 0xA0C0C0C0);
  // Drawn hollow so that the frame does not tint the backing, which must be painted before it.
  NinePatch(sheet, images["border.png"], tx, ty - 15, tx + 90, ty + 55, 8, 8, 8, 8, 0xE0FFCC00, true);
  // The picture fills the inside of the 8-pixel borders: 90 - 16 = 74 by 70 - 16 = 54. The fixed
  // source rectangles here and below need a picture of at least 1024 x 512.
  Stretch(sheet, images["clouds.jpg"], 0, 256, 512, 256, tx + 8, ty - 7, 74, 54);
  NinePatch(sheet, images["pane.png"], tx + 110, ty - 15, tx + 230, ty + 55, 8, 8, 8, 8, 0xFFFFFFFF, true);
  Stretch(sheet, images["clouds.jpg"], 0, 0, 1024, 512, tx + 118, ty - 7, 104, 54);

  // The top band with the menu over it, the compact mode's mini panel and the library page's side buttons.
  const int hy = top + 400;
  // Repeats the band every 256 pixels. Five tiles reach 1280, and the sixth squeezes its whole
  // width into the remaining 220 instead of being cropped.
  for (int hx = 0; hx < sheetWidth; hx += 256) {
    Stretch(sheet, images["header.png"], 0, 0, 256, 35, hx, hy, std::min(256, sheetWidth - hx), 35, 0xA0FFFFFF);
  }
  const char* menu[4] = {"Open", "Home", "Tools", "Help"};
  for (int k = 0; k < 4; ++k) labels.Draw(sheet, sheetWidth - 260 + 55 * k, hy + 22, menu[k], k == 2 ? 0xFF0000 : 0);
  labels.Draw(sheet, 40, hy + 22, "1024 x 768      100%      picture-02.jpg", 0x000000);
  const int ix = 20, iy = hy + 50;
  Stretch(sheet, images["mini-panel.png"], 0, 0, 120, 120, ix, iy, 120, 120, 0xC0E0E0E0);
  const struct {
    const char* name;
    // Edges within the mini panel, not sizes. The play button spans 45 to 75, so its 24-pixel icon
    // is enlarged to 30, while the four around it keep their size.
    int l, t, r, b;
  } mini[5] = {{"prev.png", 8, 48, 32, 72},
               {"play.png", 45, 45, 75, 75},
               {"next.png", 87, 48, 111, 72},
               {"open.png", 48, 87, 72, 111},
               {"return.png", 48, 8, 72, 32}};
  for (const auto& m : mini) {
    Stretch(sheet, images[m.name], 0, 0, 24, 24, ix + m.l, iy + m.t, m.r - m.l, m.b - m.t);
  }
  const char* side[7] = {"edit.png",      "plus.png",        "minus.png", "page-up.png",
                         "page-down.png", "image-magic.png", "exit.png"};
  for (int k = 0; k < 7; ++k) {
    Stretch(sheet, images[side[k]], 0, 0, 24, 24, ix + 160 + 40 * k, iy + 10, 24, 24, k == 2 ? 0xFF6699FF : 0xFFFFFFFF);
  }
  // Takes the eighth place, right after the seven buttons of the loop.
  Stretch(sheet, images["close.png"], 0, 0, 24, 24, ix + 160 + 40 * 7, iy + 10, 24, 24);
  Stretch(sheet, images["welcome.png"], 0, 0, 300, 75, ix + 160, iy + 45, 300, 75);
  for (int k = 0; k < 9; ++k) {
    const int size = 20 + 4 * k;
    // Sizes grow from 20 to 52 pixels. Subtracting half the size centres them on one line, and the
    // k * k term widens the steps as they grow.
    Stretch(sheet, images["particle.png"], 0, 0, 64, 64, ix + 480 + 30 * k + (k * k), iy + 60 - size / 2, size, size);
  }

  // The path is printed once the picture has been written; a failure goes to stderr and gives exit
  // status 1.
  if (!skins::WritePng(out, sheet.width, sheet.height, sheet.rgba)) {
    std::fprintf(stderr, "skin_sheet: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
