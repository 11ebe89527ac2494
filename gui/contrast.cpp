// The contrast measure and the table of the texts the program draws over its skins.
#include "gui/contrast.h"

#include <algorithm>
#include <cmath>

namespace skins {

namespace {

double Linear(uint32_t channel) {
  const double c = double(channel & 255) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint32_t Pack(double r, double g, double b) {
  auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

constexpr double kFull = 4.5;

// Who shares a place with a text of the opposite kind.
constexpr const char* kDropListRows =
    "the black rows of the same list: a background that gives black 4.5 gives this colour at most 4.39";
constexpr const char* kDropListHighlight =
    "the black rows of the same list: no background gives this colour and black even 2.4 each";
constexpr const char* kBlackOnPanel =
    "the black labels and the dark red question of the other dialogs on the same panel pixels: light "
    "text needs a dark panel there";
constexpr const char* kSkyHeadings =
    "the pale lines between the headings and the configuration's red figures on the same sky rows need a "
    "near-black sky, where this red reaches at most 3.24";

// clang-format off
const sTextOnSkin kPairs[] = {
    // The light dialog panel: every dialog draws "panel1.png" as a nine-patch at its own size.
    {0xFF000000, "panel1.png", kNinePatch, 400, 230, 10, 100, 10, 300, 40, kFull,
     "album and item dialogs: title", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 400, 230, 10, 20, 60, 70, 140, kFull,
     "album and item dialogs: labels of the name and folder boxes", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 560, 240, 10, 20, 70, 100, 150, kFull,
     "image search dialog: labels of the picture and folder boxes", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 560, 240, 10, 0, 10, 560, 40, kFull,
     "image search dialog: title", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 280, 190, 8, 90, 10, 190, 40, kFull,
     "find dialog: title", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 456, 230, 8, 128, 10, 328, 40, kFull,
     "lighting and material dialogs: title", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 260, 160, 8, 30, 10, 230, 40, kFull,
     "confirmation box and wallpaper dialog: title", nullptr},
    {0xFFC00000, "panel1.png", kNinePatch, 260, 160, 8, 20, 45, 240, 100, kFull,
     "confirmation box: the question", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 476, 280, 8, 10, 50, 100, 200, kFull,
     "colour editor: labels of the components", nullptr},
    {0xFF000000, "panel1.png", kNinePatch, 476, 280, 8, 138, 10, 338, 40, kFull,
     "colour editor: title", nullptr},
    {0xFFE0E0E0, "panel1.png", kNinePatch, 476, 280, 8, 375, 65, 455, 195, 0,
     "colour editor: the component values", kBlackOnPanel},
    {0xFFC0C0C0, "panel1.png", kNinePatch, 280, 190, 8, 80, 104, 200, 116, 0,
     "find dialog: the image search link", kBlackOnPanel},
    {0xFFFFFFFF, "panel1.png", kNinePatch, 260, 160, 8, 25, 70, 235, 82, 0,
     "wallpaper dialog: the three choices", kBlackOnPanel},
    // Fields and buttons on the dialogs.
    {0xFF000000, "inputbox.png", kNinePatch, 240, 24, 4, 6, 4, 234, 20, kFull,
     "input boxes", nullptr},
    {0xFF000000, "combobox.png", kNinePatch, 64, 22, 5, 7, 5, 57, 17, kFull,
     "combo box field", nullptr},
    {0xFF000000, "button1.png", kNinePatch, 60, 24, 8, 8, 6, 52, 18, kFull,
     "dialog and screen buttons", nullptr},
    // The drop list of a combo box, four rows open; its rows scroll, so every colour may sit on every row.
    {0xFF000000, "combobox-list.png", kNinePatch, 64, 90, 5, 7, 5, 57, 85, kFull,
     "drop list: rows", nullptr},
    {0xFFFFFF66, "combobox-list.png", kNinePatch, 64, 90, 5, 7, 5, 57, 85, 4.3,
     "drop list: the row under the pointer (caret)", kDropListRows},
    {0xFFFF3300, "combobox-list.png", kNinePatch, 64, 90, 5, 7, 5, 57, 85, 0,
     "drop list: the chosen row while the pointer is elsewhere", kDropListHighlight},
    // The cloud sky behind the configuration and help screens: boxes relative to the client centre.
    {0xFFC0C0C0, "clouds.jpg", kSkyRows, 0, 0, 0, -350, -160, 100, -80, kFull,
     "configuration screen: the labels of the upper rows", nullptr},
    {0xFFEE0000, "clouds.jpg", kSkyRows, 0, 0, 0, -80, -160, 340, 10, kFull,
     "configuration screen: speeds, colours and components", nullptr},
    {0xFFFFFFC0, "clouds.jpg", kSkyRows, 0, 0, 0, -260, -220, 400, -140, kFull,
     "help screen: the formats", nullptr},
    {0xFFFFFFC0, "clouds.jpg", kSkyRows, 0, 0, 0, -260, -90, 400, -50, kFull,
     "help screen: the mouse and key lines", nullptr},
    {0xFFC00000, "clouds.jpg", kSkyRows, 0, 0, 0, -260, -240, 0, -220, 3.0,
     "help screen: first heading", kSkyHeadings},
    {0xFFC00000, "clouds.jpg", kSkyRows, 0, 0, 0, -260, -110, 0, -90, 3.0,
     "help screen: second heading", kSkyHeadings},
    {0xFFC00000, "clouds.jpg", kSkyRows, 0, 0, 0, -260, -20, 0, 0, 3.0,
     "help screen: third heading", kSkyHeadings},
};
// clang-format on

// Skin column or row under a pixel of a nine-patch drawn at `drawn` pixels from a skin of `size` pixels.
int NinePatchSource(int at, int drawn, int size, int margin) {
  if (at < margin) return at;
  if (at >= drawn - margin) return size - (drawn - at);
  const int inner = size - 2 * margin, stretched = drawn - 2 * margin;
  if (stretched <= 0 || inner <= 0) return std::clamp(at, 0, size - 1);
  return margin + std::min(inner - 1, (at - margin) * inner / stretched);
}

// The dome's v (0 at the zenith, 1 at the horizon) seen through a client pixel at (dx, dy) from the client
// centre: the camera sits on the dome's rim and looks through its centre with a vertical field of view of 45
// degrees. Negative when the pixel looks below the horizon, where there is no dome.
double SkyV(double dx, double dy, int clientHeight) {
  const double focal = clientHeight * 0.5 / std::tan(3.14159265358979 / 8);
  const double x = dx / focal, y = -dy / focal, length = std::sqrt(x * x + y * y + 1);
  // A ray from the rim, direction d, meets the sphere again at height 2 R d_z d_y.
  const double height = 2 * (1 / length) * (y / length);
  if (height < 0) return -1;
  return std::acos(std::min(1.0, height)) / (3.14159265358979 / 2);
}

struct sSum {
  double r = 0, g = 0, b = 0, a = 0;
  void Add(const uint8_t* p) {
    const double alpha = p[3] / 255.0;
    r += p[0] * alpha;
    g += p[1] * alpha;
    b += p[2] * alpha;
    a += alpha;
  }
};

}  // namespace

double RelativeLuminance(uint32_t rgb) {
  return 0.2126 * Linear(rgb >> 16) + 0.7152 * Linear(rgb >> 8) + 0.0722 * Linear(rgb);
}

double ContrastRatio(uint32_t rgb1, uint32_t rgb2) {
  const double a = RelativeLuminance(rgb1), b = RelativeLuminance(rgb2);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

uint32_t OverBackground(uint32_t argb, uint32_t background) {
  const double a = double(argb >> 24) / 255.0;
  auto mix = [&](int shift) {
    return a * double(argb >> shift & 255) + (1 - a) * double(background >> shift & 255);
  };
  return Pack(mix(16), mix(8), mix(0));
}

const sTextOnSkin* TextsOnSkins(size_t* count) {
  *count = sizeof kPairs / sizeof kPairs[0];
  return kPairs;
}

bool SkinRegionOf(const sTextOnSkin& pair, int width, int height, sSkinRegion* out) {
  if (width <= 0 || height <= 0) return false;
  if (pair.place == kNinePatch) {
    const int x0 = std::max(pair.x0, 0), y0 = std::max(pair.y0, 0);
    const int x1 = std::min(pair.x1, pair.width), y1 = std::min(pair.y1, pair.height);
    if (x0 >= x1 || y0 >= y1) return false;
    out->x0 = NinePatchSource(x0, pair.width, width, pair.margin);
    out->y0 = NinePatchSource(y0, pair.height, height, pair.margin);
    out->x1 = NinePatchSource(x1 - 1, pair.width, width, pair.margin) + 1;
    out->y1 = NinePatchSource(y1 - 1, pair.height, height, pair.margin) + 1;
    return true;
  }
  // The rows of the sky behind the text for small, common and large clients; the sky turns under the text, so
  // each row counts over every longitude. The text box's corners and middles bound the rows it reaches.
  if (pair.y0 >= 0) return false;
  double vMin = 2, vMax = -1;
  for (int clientHeight : {600, 768, 1080}) {
    for (int dy : {pair.y0, std::min(pair.y1, 0)}) {
      for (int dx : {pair.x0, (pair.x0 + pair.x1) / 2, pair.x1}) {
        const double v = SkyV(dx, dy, clientHeight);
        if (v < 0) continue;
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
      }
    }
  }
  if (vMax < 0) return false;
  out->x0 = 0;
  out->x1 = width;
  out->y0 = std::clamp(int(std::floor(vMin * height)), 0, height - 1);
  out->y1 = std::clamp(int(std::ceil(vMax * height)), out->y0 + 1, height);
  return true;
}

bool MeasureContrast(const sTextOnSkin& pair, int width, int height, const std::vector<uint8_t>& rgba,
                     sContrast* out) {
  sSkinRegion region;
  if (rgba.size() != size_t(width) * height * 4 || !SkinRegionOf(pair, width, height, &region)) return false;
  sSum sum;
  auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; };
  if (pair.place == kNinePatch) {
    // Every drawn pixel counts once, so the stretched centre weighs as much as it covers.
    for (int y = std::max(pair.y0, 0); y < std::min(pair.y1, pair.height); ++y) {
      const int sy = NinePatchSource(y, pair.height, height, pair.margin);
      for (int x = std::max(pair.x0, 0); x < std::min(pair.x1, pair.width); ++x) {
        sum.Add(pixel(NinePatchSource(x, pair.width, width, pair.margin), sy));
      }
    }
  } else {
    for (int y = region.y0; y < region.y1; ++y) {
      for (int x = region.x0; x < region.x1; ++x) sum.Add(pixel(x, y));
    }
  }
  if (sum.a <= 0) return false;
  out->average = Pack(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a);
  out->text = OverBackground(pair.colour, out->average);
  out->ratio = ContrastRatio(out->text, out->average);
  return true;
}

}  // namespace skins
