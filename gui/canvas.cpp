// The skin painter's canvas.
#include "gui/canvas.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "codecs/png.h"
#include "platform/win32.h"
#include "platform/win32/file_open.h"

namespace skins {

namespace {

// Painting here means evaluating a distance function at each pixel centre, turning the distance
// into coverage in a cMask, and blending a Paint through that coverage into premultiplied float
// pixels. Mask edits return the mask itself, so chained calls apply in the order written and a Cut
// only affects what was added before it. Rgba divides the alpha back out and rounds to bytes, the
// layout WritePng and WriteJpeg take and ReadImage produces. The file functions report failure by
// returning false, with libjpeg errors turned into that result by a jump.
float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

float Smooth(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

// One horizontal then one vertical running-sum box pass of the given radius; edges read as empty.
void BoxPass(std::vector<float>& v, int w, int h, int radius) {
  // The row is copied first because v is overwritten while older input values must still be
  // subtracted from the running sum.
  std::vector<float> line;
  const float scale = 1.0f / float(2 * radius + 1);
  for (int y = 0; y < h; ++y) {
    line.assign(v.begin() + ptrdiff_t(y) * w, v.begin() + ptrdiff_t(y + 1) * w);
    float sum = 0;
    // Starting before the row lets the sum fill up ahead of the first write. With radius 2, the
    // steps x = -2 to 0 add line[0] to line[2], and x = 3 adds line[5] and drops line[0]. The
    // divisor stays 5 at the edges, so a row of ones gives 3/5 at x = 0.
    for (int x = -radius - 1; x < w + radius; ++x) {
      const int in = x + radius;
      const int out = x - radius - 1;
      if (in >= 0 && in < w) sum += line[size_t(in)];
      if (out >= 0 && out < w) sum -= line[size_t(out)];
      if (x >= 0 && x < w) v[size_t(y) * w + x] = sum * scale;
    }
  }
  for (int x = 0; x < w; ++x) {
    line.resize(size_t(h));
    for (int y = 0; y < h; ++y) line[size_t(y)] = v[size_t(y) * w + x];
    float sum = 0;
    for (int y = -radius - 1; y < h + radius; ++y) {
      const int in = y + radius;
      const int out = y - radius - 1;
      if (in >= 0 && in < h) sum += line[size_t(in)];
      if (out >= 0 && out < h) sum -= line[size_t(out)];
      if (y >= 0 && y < h) v[size_t(y) * w + x] = sum * scale;
    }
  }
}

}  // namespace

sColour Rgb(uint32_t rgb, float alpha) {
  return sColour{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                 alpha};
}

sColour Mix(const sColour& a, const sColour& b, float t) {
  return sColour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Paint Solid(sColour c) {
  return [c](float, float) { return c; };
}

Paint VerticalGradient(float y0, sColour c0, float y1, sColour c1) {
  // y0 and y1 must differ, as their difference is the divisor. y0 may be the larger one, since
  // both differences then change sign together.
  return [=](float, float y) { return Mix(c0, c1, Clamp01((y - y0) / (y1 - y0))); };
}

Paint HorizontalGradient(float x0, sColour c0, float x1, sColour c1) {
  return [=](float x, float) { return Mix(c0, c1, Clamp01((x - x0) / (x1 - x0))); };
}

Paint RadialGradient(float cx, float cy, float radius, sColour inner, sColour outer) {
  // Smooth flattens the ramp at both ends: a quarter of the way out the mix is 0.156 rather than
  // 0.25, and from the radius outwards it stays at outer.
  return [=](float x, float y) { return Mix(inner, outer, Smooth(std::hypot(x - cx, y - cy) / radius)); };
}

float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundRectDistance(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  // The half extents are shrunk by r, and the r subtracted at the end grows the shape back with
  // rounded corners. For a square 0..10 with r = 2, hx is 3: the edge point (10, 5) gives 2 - 2 =
  // 0, the corner (10, 10) gives 2.83 - 2 = 0.83, outside, and the centre gives -3 - 2 = -5.
  const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float length = dx * dx + dy * dy;
  // The projection is clamped so that points past either end measure to that end. A segment of
  // zero length counts as the point a, which avoids a division by zero.
  const float t = length > 0 ? Clamp01((px * dx + py * dy) / length) : 0.0f;
  return std::hypot(px - dx * t, py - dy * t);
}

float PolygonDistance(float x, float y, const std::vector<sPoint>& p) {
  float best = 1e9f;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is included. With no
  // points the loop never runs and the result is 1e9, far outside.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    best = std::min(best, SegmentDistance(x, y, p[j].x, p[j].y, p[i].x, p[i].y));
    // Even-odd test: each edge crossed to the right of the point flips inside. Comparing both ends
    // with the same strict > skips horizontal edges, which would divide by zero, and counts a
    // vertex shared by two edges once when the outline passes through it.
    if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
      inside = !inside;
    }
  }
  return inside ? -best : best;
}

float ArcDistance(float x, float y, float cx, float cy, float r, float a0, float a1) {
  const float twoPi = 6.2831853f;
  // atan2 yields -pi..pi, so the angle is turned by whole circles until it lies between a0 and a0
  // + twoPi. For an arc from 3 to 4, a point at -2.5 becomes 3.78 and falls within the sweep.
  float a = std::atan2(y - cy, x - cx);
  while (a < a0) a += twoPi;
  while (a > a0 + twoPi) a -= twoPi;
  // Beyond the sweep the nearer end point counts instead, which gives a stroked arc round caps.
  if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r);
  const float e0 = std::hypot(x - (cx + r * std::cos(a0)), y - (cy + r * std::sin(a0)));
  const float e1 = std::hypot(x - (cx + r * std::cos(a1)), y - (cy + r * std::sin(a1)));
  return std::min(e0, e1);
}

float cMask::At(int x, int y) const {
  // Reading outside the mask is allowed and gives empty; Shifted relies on this, as do Fill and
  // Clip when the mask is smaller than the canvas. Value makes no such check.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
  return value_[size_t(y) * width_ + x];
}

cMask& cMask::Add(const Distance& shape) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      float& v = Value(x, y);
      // Taking the maximum rather than the sum keeps overlapping shapes within 0..1 and makes
      // adding the same shape twice harmless.
      v = std::max(v, Coverage(shape(float(x) + 0.5f, float(y) + 0.5f)));
    }
  }
  return *this;
}

cMask& cMask::AddStroke(const Distance& shape, float width) {
  // The band reaches half the width to each side of the outline: with width 4, a point 2 pixels
  // away gets distance 0 and so coverage 0.5. This also gives thickness to unsigned distances such
  // as segments and arcs.
  return Add([&](float x, float y) { return std::fabs(shape(x, y)) - width * 0.5f; });
}

cMask& cMask::Cut(const Distance& shape) {
  for (int y = 0; y < height_; ++y) {
    // Cutting scales what is there, so a value of 0.8 under half coverage keeps 0.4 and soft edges
    // stay soft.
    for (int x = 0; x < width_; ++x) Value(x, y) *= 1.0f - Coverage(shape(float(x) + 0.5f, float(y) + 0.5f));
  }
  return *this;
}

cMask& cMask::CutStroke(const Distance& shape, float width) {
  return Cut([&](float x, float y) { return std::fabs(shape(x, y)) - width * 0.5f; });
}

cMask& cMask::Union(const cMask& other) {
  // Values are paired by index, so rows line up only when both masks have the same width; the
  // second bound stops at the end of the shorter one.
  for (size_t i = 0; i < value_.size() && i < other.value_.size(); ++i)
    value_[i] = std::max(value_[i], other.value_[i]);
  return *this;
}

cMask& cMask::Scale(float factor) {
  for (float& v : value_) v = Clamp01(v * factor);
  return *this;
}

cMask& cMask::Blur(int radius) {
  if (radius > 0) {
    // Each pass spreads values by radius pixels, so the blur reaches 3 * radius in all and fades
    // towards the mask's borders.
    for (int pass = 0; pass < 3; ++pass) BoxPass(value_, width_, height_, radius);
  }
  return *this;
}

cMask cMask::Shifted(int dx, int dy) const {
  cMask out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) out.Value(x, y) = At(x - dx, y - dy);
  }
  return out;
}

void cCanvas::Fill(const cMask& mask, const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float m = mask.At(x, y);
      if (m <= 0) continue;
      const sColour c = paint(float(x) + 0.5f, float(y) + 0.5f);
      // The paint's colour is straight, so it is multiplied by a here before it joins the
      // premultiplied pixel. Opaque white at half coverage over opaque black gives colour 0.5 and
      // alpha 1.
      const float a = Clamp01(c.a) * m;
      sPixel& p = pixel_[size_t(y) * width_ + x];
      p.r = c.r * a + p.r * (1 - a);
      p.g = c.g * a + p.g * (1 - a);
      p.b = c.b * a + p.b * (1 - a);
      p.a = a + p.a * (1 - a);
    }
  }
}

void cCanvas::FillShape(const Distance& shape, const Paint& paint) {
  cMask mask(width_, height_);
  Fill(mask.Add(shape), paint);
}

void cCanvas::StrokeShape(const Distance& shape, float width, sColour colour) {
  cMask mask(width_, height_);
  Fill(mask.AddStroke(shape, width), colour);
}

void cCanvas::Set(const Paint& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const sColour c = paint(float(x) + 0.5f, float(y) + 0.5f);
      const float a = Clamp01(c.a);
      pixel_[size_t(y) * width_ + x] = sPixel{c.r * a, c.g * a, c.b * a, a};
    }
  }
}

void cCanvas::Draw(const cCanvas& other, int left, int top) {
  for (int y = 0; y < other.height_; ++y) {
    for (int x = 0; x < other.width_; ++x) {
      const int tx = left + x, ty = top + y;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      const sPixel& s = other.pixel_[size_t(y) * other.width_ + x];
      sPixel& p = pixel_[size_t(ty) * width_ + tx];
      // The source is already premultiplied, so it is added as it stands; multiplying by s.a again
      // would darken its soft edges.
      p.r = s.r + p.r * (1 - s.a);
      p.g = s.g + p.g * (1 - s.a);
      p.b = s.b + p.b * (1 - s.a);
      p.a = s.a + p.a * (1 - s.a);
    }
  }
}

void cCanvas::Clip(const cMask& mask) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float m = mask.At(x, y);
      sPixel& p = pixel_[size_t(y) * width_ + x];
      // Colour is scaled along with alpha to keep the pixel premultiplied.
      p.r *= m;
      p.g *= m;
      p.b *= m;
      p.a *= m;
    }
  }
}

std::vector<uint8_t> cCanvas::Rgba() const {
  std::vector<uint8_t> out(pixel_.size() * 4);
  auto byte = [](float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); };
  for (size_t i = 0; i < pixel_.size(); ++i) {
    const sPixel& p = pixel_[i];
    // The last traces of blurred shadows round to nothing, so that corners meant to be clear are.
    const float a = p.a < 3.0f / 255.0f ? 0.0f : Clamp01(p.a);
    // Dividing by alpha restores the straight colour: 0.25 at alpha 0.5 becomes 0.5, stored as
    // 128. Where alpha is zero, k is zero too, so clear pixels come out as black.
    const float k = a > 0 ? 1.0f / a : 0.0f;
    out[i * 4 + 0] = byte(p.r * k);
    out[i * 4 + 1] = byte(p.g * k);
    out[i * 4 + 2] = byte(p.b * k);
    out[i * 4 + 3] = byte(a);
  }
  return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
  std::vector<uint8_t> bgra(rgba.size());
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // 32-bit Windows bitmaps store blue first, so red and blue change places.
    bgra[i] = rgba[i + 2];
    bgra[i + 1] = rgba[i + 1];
    bgra[i + 2] = rgba[i];
    bgra[i + 3] = rgba[i + 3];
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  return SavePng(path.c_str(), &header, bgra.data(), width * 4);
}

namespace {

struct sJpegError {
  // This must stay the first member: OnJpegError casts the library's pointer to the manager back
  // to the whole struct.
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default handler ends the process; the jump
// lands in the setjmp of the calling file function instead.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<sJpegError*>(info->err)->jump, 1); }

// Each libjpeg sequence runs in a frame of its own below the one that holds the jump buffer.
void CompressRows(jpeg_compress_struct* info, const std::vector<uint8_t>& rgb, int width) {
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + size_t(info->next_scanline) * width * 3);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
}

void DecompressRows(jpeg_decompress_struct* info, std::vector<uint8_t>* rgba) {
  jpeg_read_header(info, TRUE);
  // jpeg_read_header picks a default output space, so this comes after it, and before
  // jpeg_start_decompress acts on it. The three-byte row buffer depends on it.
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  const size_t w = info->output_width;
  std::vector<uint8_t> row(w * 3);
  // Filling with 255 makes every pixel opaque, as the loop below writes only the three colour
  // bytes.
  rgba->assign(w * info->output_height * 4, 255);
  while (info->output_scanline < info->output_height) {
    // The row number is taken before the read, which advances output_scanline.
    const size_t y = info->output_scanline;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(info, rows, 1);
    for (size_t x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) (*rgba)[(y * w + x) * 4 + c] = row[x * 3 + c];
    }
  }
  jpeg_finish_decompress(info);
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  // The comparison is case-sensitive, so ".PNG" does not match ".png".
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The jump buffer's frame changes no local between setjmp and longjmp.
bool CompressFile(FILE* file, const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  jpeg_compress_struct info{};
  sJpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // The jump target is set before jpeg_create_compress, which can itself raise an error. The
  // zeroed info lets the destroy call work even then.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality comes after because
  // it replaces the default quantisation tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  CompressRows(&info, rgb, width);
  jpeg_destroy_compress(&info);
  return true;
}

bool DecompressFile(FILE* file, int* width, int* height, std::vector<uint8_t>* rgba) {
  jpeg_decompress_struct info{};
  sJpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  // On an error in here width and height keep their old values, but rgba may already be resized
  // and partly filled.
  DecompressRows(&info, rgba);
  *width = int(info.output_width);
  *height = int(info.output_height);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, int quality) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    // Alpha is dropped without blending, so pixels that Rgba made clear turn black in the JPEG.
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  FILE* file = PlatformOpenFile(path.c_str(), "wb");
  if (!file) return false;
  bool ok = CompressFile(file, rgb, width, height, quality);
  // Buffered data may only reach the disk on closing, so a failure here also counts as a failed
  // write.
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

bool ReadImage(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba) {
  FILE* file = PlatformOpenFile(path.c_str(), "rb");
  if (!file) return false;
  bool ok = false;
  if (EndsWith(path, ".png")) {
    sPngImage image{};
    image.loaded = LoadPng(&image, file);
    if (image.loaded) {
      *width = int(image.width);
      *height = int(image.height);
      // The pixels are copied out before FreePng releases the image.
      rgba->assign(image.pixels, image.pixels + image.byteSize);
      ok = true;
    }
    FreePng(&image);
  } else if (EndsWith(path, ".jpg")) {
    ok = DecompressFile(file, width, height, rgba);
  }
  std::fclose(file);
  return ok;
}

}  // namespace skins
