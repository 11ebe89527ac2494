// Speed of the Direct3D 9 device on OpenGL against a bare OpenGL program drawing the same pictures: lit triangles
// from a vertex buffer, textured screen quads drawn one by one from memory, blended quads of one texture with no
// state change between draws; also lit triangles from memory and an unchanged state.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bare_gl.h"
#include "platform/d3d9.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/d3d9/tests/hidden_device.h"

namespace {

// Times frames drawn through the Direct3D 9 layer, most of them against a plain OpenGL twin of the
// same scene. A comparing benchmark sets the device state, builds its Bare... counterpart and
// hands two frame functions to CompareFrames, which checks the pictures once and then times the
// two in turn. Vertex, colour and texel generators feed both sides, so a change to one changes
// both pictures alike. The device and the bare context are static and shared, so state left by one
// benchmark is still there for the next: set what a scene depends on, and make the bare context
// current before touching its objects.
constexpr UINT kWidth = 800, kHeight = 600;
constexpr D3DCOLOR kBackground = 0xff202020;
constexpr int kTriangles = 100000;

HiddenDevice& Shared() {
  static HiddenDevice d(kWidth, kHeight);
  return d;
}

bare_gl::Baseline& Bare() {
  static bare_gl::Baseline b{int(kWidth), int(kHeight)};
  return b;
}

// The member order must follow the FVF: position at byte 0, normal at 12, texture coordinates at
// 24, 32 bytes in all.
struct SceneVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1
  float x, y, z, nx, ny, nz, u, v;
};

// 28 bytes: position and rhw at 0, colour at 16, texture coordinates at 20. BareQuadStream::Bind
// repeats these offsets as numbers.
struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

void Frame(IDirect3DDevice9* d, const std::function<void()>& draw) {
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  d->BeginScene();
  draw();
  d->EndScene();
  d->Present(nullptr, nullptr, nullptr, nullptr);
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one frame of the layer and one of the bare program per iteration, alternating so that both see the same
// machine load; the iteration time is the layer's. Counters: both frame times, their ratio, and whether the two
// pictures are identical.
void CompareFrames(benchmark::State& state, const std::function<void()>& layer_frame,
                   const std::function<void()>& bare_frame) {
  // One untimed frame on each side takes the first-use costs out of the timing and leaves a
  // finished picture to compare.
  layer_frame();
  bare_frame();
  std::vector<uint32_t> layer_pixels;
  D3D9TestReadBackBuffer(Shared().device, &layer_pixels, nullptr, nullptr);
  // Vector equality covers size and content, so a single differing pixel makes the counter 0. The
  // reading back stays outside the timed loop.
  const bool identical = layer_pixels == Bare().Pixels();
  double layer = 0, bare = 0;
  for (auto _ : state) {
    const double l = Seconds(layer_frame);
    bare += Seconds(bare_frame);
    layer += l;
    // Manual time: a benchmark that calls this must be registered with UseManualTime, or the bare
    // frame would count in the reported time too.
    state.SetIterationTime(l);
  }
  const double n = double(state.iterations());
  state.counters["layer_ms"] = 1000 * layer / n;
  state.counters["bare_ms"] = 1000 * bare / n;
  // A ratio of the sums, not a mean of ratios: 3 ms against 2 ms per frame gives 1.5.
  state.counters["ratio"] = layer / bare;
  state.counters["identical"] = identical ? 1 : 0;
}

std::vector<SceneVertex> TriangleField() {
  std::vector<SceneVertex> v(size_t(kTriangles) * 3);
  for (int i = 0; i < kTriangles; ++i) {
    // 400 triangles per row and 250 rows, 0.05 apart. Triangle 401 is column 1 of row 1 and starts
    // at (-9.95, -5.95). The whole field lies at z = 20, inside the view, with its normals facing
    // the viewer.
    float x = float(i % 400) / 20.0f - 10.0f, y = float(i / 400) / 20.0f - 6.0f;
    v[size_t(i) * 3] = {x, y, 20, 0, 0, -1, 0, 0};
    v[size_t(i) * 3 + 1] = {x, y + 0.05f, 20, 0, 0, -1, 0, 1};
    v[size_t(i) * 3 + 2] = {x + 0.05f, y, 20, 0, 0, -1, 1, 0};
  }
  return v;
}

// A left-handed perspective for row vectors. 0.3927 is half the vertical field of view in radians,
// about 22.5 degrees, so ys is about 2.414. _33 and _43 map the near plane to depth 0 and the far
// plane to 1: at z = 100, (101.01 - 1.01) / 100 = 1.
D3DMATRIX Projection() {
  D3DMATRIX proj{};
  float ys = 1.0f / std::tan(0.3927f), zn = 1, zf = 100;
  proj._11 = ys * kHeight / kWidth;
  proj._22 = ys;
  proj._33 = zf / (zf - zn);
  proj._34 = 1;
  proj._43 = -zn * zf / (zf - zn);
  return proj;
}

// Not of unit length (about 1.063); BareLit divides by the length itself.
const D3DVECTOR kLightDirection = {0.2f, -0.3f, 1};
const D3DCOLORVALUE kMaterialColour = {0.8f, 0.7f, 0.6f, 1};

// World and view are left alone and count on the device's default identity matrices, which BareLit
// also assumes. A benchmark that changes them must restore them.
void SetLitState(IDirect3DDevice9* d) {
  D3DMATRIX proj = Projection();
  d->SetTransform(D3DTS_PROJECTION, &proj);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = kLightDirection;
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
  D3DMATERIAL9 m{};
  m.Diffuse = m.Ambient = kMaterialColour;
  d->SetMaterial(&m);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With no texture bound the lit colour reaches the target alone, as in the bare fragment shader,
  // although the vertices carry texture coordinates.
  d->SetTexture(0, nullptr);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
}

// The bare program's side of the lit triangles: a static buffer and the lighting shader.
struct BareLit {
  GLuint program = 0, buffer = 0;
  explicit BareLit(const std::vector<SceneVertex>& v) {
    Bare().MakeCurrent();
    program = bare_gl::Program(bare_gl::kLitVertex, bare_gl::kLitFragment);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(SceneVertex)), v.data(), GL_STATIC_DRAW);
    glUseProgram(program);
    const D3DMATRIX proj = Projection();  // world and view are the identity
    // Passed untransposed on purpose: Direct3D stores rows for row vectors, OpenGL reads columns
    // for column vectors, and the two differences cancel.
    glUniformMatrix4fv(glGetUniformLocation(program, "u_wvp"), 1, GL_FALSE, &proj._11);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix3fv(glGetUniformLocation(program, "u_normal"), 1, GL_FALSE, identity);
    // Direct3D 9 puts pixel centres on whole coordinates, OpenGL on halves. Clip space is 2 wide,
    // so half a pixel is 1/800 across and 1/600 down; the y sign is negative because the shader
    // adds it before flipping y.
    glUniform2f(glGetUniformLocation(program, "u_half_pixel"), 1.0f / float(kWidth), -1.0f / float(kHeight));
    const D3DVECTOR& d = kLightDirection;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Negated because the shader takes the dot product with the direction towards the light. For
    // the normal (0, 0, -1) that gives 1 / 1.063, about 0.94.
    glUniform3f(glGetUniformLocation(program, "u_light_dir"), -d.x / len, -d.y / len, -d.z / len);
    glUniform3f(glGetUniformLocation(program, "u_light_diffuse"), 1, 1, 1);
    glUniform3f(glGetUniformLocation(program, "u_ambient"), 0, 0, 0);
    const D3DCOLORVALUE& m = kMaterialColour;
    glUniform3f(glGetUniformLocation(program, "u_mat_ambient"), m.r, m.g, m.b);
    glUniform3f(glGetUniformLocation(program, "u_mat_emissive"), 0, 0, 0);
    glUniform4f(glGetUniformLocation(program, "u_mat_diffuse"), m.r, m.g, m.b, m.a);
  }
  // Object names belong to a context, so the bare one must be current for the deletes to hit the
  // right objects.
  ~BareLit() {
    Bare().MakeCurrent();
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
  }
  // Sets blending, culling, depth and attributes anew per frame, since the quad scenes leave other
  // values in the same context. The uniforms need no repeat: they stay with the program object.
  void Frame() {
    Bare().BeginFrame(kBackground);
    glUseProgram(program);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), nullptr);
    glEnableVertexAttribArray(1);
    // Byte 12 is the normal, just past the three position floats.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SceneVertex), reinterpret_cast<const void*>(12));
    glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
    Bare().EndFrame();
  }
};

void BM_LitTriangles(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d || !Bare().ok()) {
    state.SkipWithError("no device");
    return;
  }
  const std::vector<SceneVertex> v = TriangleField();
  IDirect3DVertexBuffer9* vb = nullptr;
  const UINT bytes = UINT(v.size() * sizeof(SceneVertex));
  void* p = nullptr;
  // Offset 0 and size 0 lock the whole buffer.
  if (FAILED(d->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                                   D3DPOOL_DEFAULT, &vb, nullptr)) ||
      FAILED(vb->Lock(0, 0, &p, 0))) {
    state.SkipWithError("no vertex buffer");
    return;
  }
  std::memcpy(p, v.data(), bytes);
  vb->Unlock();
  SetLitState(d);
  d->SetStreamSource(0, vb, 0, sizeof(SceneVertex));
  BareLit bare(v);
  CompareFrames(
      state, [&] { Frame(d, [&] { d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kTriangles); }); },
      [&] { bare.Frame(); });
  // Unbound first, so that the shared device does not go on holding the buffer after the release.
  d->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}
BENCHMARK(BM_LitTriangles)->Unit(benchmark::kMillisecond)->UseManualTime();

// Has no bare counterpart: it shows what handing over 300,000 vertices (9.6 MB) per frame costs
// compared with BM_LitTriangles, where they already sit in a buffer.
void BM_LitTrianglesFromMemory(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d) {
    state.SkipWithError("no device");
    return;
  }
  const std::vector<SceneVertex> v = TriangleField();
  SetLitState(d);
  for (auto _ : state)
    Frame(d, [&] { d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTriangles, v.data(), sizeof(SceneVertex)); });
  // kIsRate divides the count by the elapsed time.
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LitTrianglesFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quad i of a screen full of 16 x 14 quads; every third one is translucent.
void ScreenQuad(int i, ScreenVertex q[4]) {
  // Fifty quads of 16 pixels fill the 800-pixel width; 2,000 quads make 40 rows, 560 of the 600
  // lines.
  float x = float(i % 50) * 16, y = float(i / 50) * 14;
  D3DCOLOR c = (i % 3) ? 0xffffffff : 0x80ffffff;
  // The half-pixel shift puts edges between pixel centres: quad 0 runs from -0.5 to 15.5 and
  // covers pixels 0 to 15 exactly. The corners go bottom left, top left, bottom right, top right,
  // a strip whose first triangle is clockwise on screen, so D3DCULL_CCW keeps it.
  q[0] = {x - 0.5f, y + 13.5f, 0, 1, c, 0, 1};
  q[1] = {x - 0.5f, y - 0.5f, 0, 1, c, 0, 0};
  q[2] = {x + 15.5f, y + 13.5f, 0, 1, c, 1, 1};
  q[3] = {x + 15.5f, y - 0.5f, 0, 1, c, 1, 0};
}

constexpr int kQuadTextures = 4;
constexpr UINT kQuadTextureSide = 64;
// Texture of quad i: a text run or a widget skin changes it every few quads.
int QuadTexture(int i) { return (i / 7) % kQuadTextures; }
// Gives 0x50, 0x80, 0xB0 and 0xE0 for the four textures; a fifth would overflow the byte and wrap
// to 0x10.
uint8_t TextureByte(int t) { return uint8_t(0x50 + 0x30 * t); }

// The bare program's quads from memory: a streaming buffer written front to back, the vertex offset passed as
// the first vertex of each draw. Made and dropped with the bare program's context current.
struct BareQuadStream {
  static constexpr GLsizei kStride = sizeof(ScreenVertex);
  GLuint buffer = 0;
  // 4 MiB hold 37,449 quads of 112 bytes, about 18 frames of 2,000 quads between restarts.
  size_t size = 4u << 20, head = 0;

  // Not a constructor, because the stream is a member and would be constructed before its owner's
  // body makes the context current.
  void Init() {
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
  }
  void Destroy() { glDeleteBuffers(1, &buffer); }
  // The buffer must be bound before the pointers are set, as each pointer records the buffer bound
  // at that moment. Draw relies on this binding still being in place.
  void Bind() {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, nullptr);
    // The vertex array object is shared with BareLit, which enables attribute 1; the quad shaders
    // do not read it.
    glDisableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // A D3DCOLOR lies in memory as blue, green, red, alpha; GL_BGRA puts the channels in order and
    // GL_TRUE scales them to 0..1.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(16));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(20));
  }
  void Draw(const ScreenVertex q[4]) {
    const size_t bytes = 4 * sizeof(ScreenVertex);
    // Rounded up to a whole vertex so that the division in the draw call is exact: 112 bytes in is
    // vertex 4.
    size_t at = (head + kStride - 1) / kStride * kStride;
    if (at + bytes > size) {
      // Respecifying the storage lets pending draws keep the old contents while writing restarts
      // at 0. Without it, the unsynchronised map below could overwrite vertices the GPU has yet to
      // read.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
      at = 0;
    }
    // Unsynchronised mapping skips the wait for the GPU. It holds only because a range is written
    // once between two respecifications.
    void* dst = glMapBufferRange(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    std::memcpy(dst, q, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    head = at + bytes;
    glDrawArrays(GL_TRIANGLE_STRIP, GLint(at / kStride), 4);
  }
};

// The bare program's side of the quads: the stream and one program per alpha operation.
struct BareQuads {
  GLuint programs[2] = {0, 0};  // alpha modulated, texture alpha
  GLuint textures[kQuadTextures] = {};
  BareQuadStream stream;

  BareQuads() {
    Bare().MakeCurrent();
    for (int i = 0; i < 2; ++i) {
      // Program() puts the #version line in front of this text, so the define lands after it, as
      // GLSL requires.
      std::string fragment = std::string(i ? "#define TEXTURE_ALPHA\n" : "") + bare_gl::kQuadFragment;
      programs[i] = bare_gl::Program(bare_gl::kQuadVertex, fragment.c_str());
      glUseProgram(programs[i]);
      // Uniforms belong to one program, so both programs need their own copies.
      glUniform4f(glGetUniformLocation(programs[i], "u_viewport"), 0, 0, float(kWidth), float(kHeight));
      glUniform2f(glGetUniformLocation(programs[i], "u_half_pixel"), 1.0f / float(kWidth), -1.0f / float(kHeight));
      glUniform1i(glGetUniformLocation(programs[i], "u_texture"), 0);
    }
    glGenTextures(kQuadTextures, textures);
    std::vector<uint8_t> texels(size_t(kQuadTextureSide) * kQuadTextureSide * 4);
    for (int t = 0; t < kQuadTextures; ++t) {
      // One byte fills all four channels, so the textures are translucent as well as grey, and
      // channel order does not matter.
      std::memset(texels.data(), TextureByte(t), texels.size());
      glBindTexture(GL_TEXTURE_2D, textures[t]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadTextureSide, kQuadTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                   texels.data());
      // Only level 0 is uploaded; limiting the chain to it keeps the texture complete without
      // mipmaps.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    stream.Init();
  }
  ~BareQuads() {
    Bare().MakeCurrent();
    glDeleteProgram(programs[0]);
    glDeleteProgram(programs[1]);
    glDeleteTextures(kQuadTextures, textures);
    stream.Destroy();
  }
  void Frame(int quads) {
    Bare().BeginFrame(kBackground);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    // The vertex shader flips y to store the top row first, which turns the clockwise strip
    // counter-clockwise here. Changing the flip or the corner order means changing this too.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    stream.Bind();
    // 0 is never the name of a generated texture or program, so the first quad binds both; later
    // quads bind only on a change.
    GLuint bound_texture = 0, bound_program = 0;
    for (int i = 0; i < quads; ++i) {
      ScreenVertex q[4];
      ScreenQuad(i, q);
      const GLuint t = textures[QuadTexture(i)];
      if (t != bound_texture) glBindTexture(GL_TEXTURE_2D, bound_texture = t);
      // Index 1 takes the texture's alpha alone and serves the opaque quads, matching
      // D3DTOP_SELECTARG1 on the layer's side; translucent ones multiply the two alphas.
      const GLuint p = programs[q[0].colour >> 24 == 0xff ? 1 : 0];
      if (p != bound_program) glUseProgram(bound_program = p);
      stream.Draw(q);
    }
    Bare().EndFrame();
  }
};

void BM_TexturedScreenQuads(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d || !Bare().ok()) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DTexture9* textures[kQuadTextures] = {};
  for (int i = 0; i < kQuadTextures; ++i) {
    d->CreateTexture(kQuadTextureSide, kQuadTextureSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &textures[i],
                     nullptr);
    D3DLOCKED_RECT lr;
    textures[i]->LockRect(0, &lr, nullptr, 0);
    // Fills whole rows by pitch, including any padding after the 64 texels.
    std::memset(lr.pBits, TextureByte(i), size_t(lr.Pitch) * kQuadTextureSide);
    textures[i]->UnlockRect(0);
  }
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  const int quads = int(state.range(0));
  BareQuads bare;
  CompareFrames(
      state,
      [&] {
        Frame(d, [&] {
          for (int i = 0; i < quads; ++i) {
            ScreenVertex q[4];
            ScreenQuad(i, q);
            // What a text run and widget skins set for each quad: texture, stage operations, address mode.
            d->SetTexture(0, textures[QuadTexture(i)]);
            // Set again for each quad even when nothing changed, so the layer's handling of
            // redundant calls is part of its time, whereas the bare side skips them.
            d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            d->SetTextureStageState(0, D3DTSS_ALPHAOP, q[0].colour >> 24 == 0xff ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
            d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex));
          }
        });
      },
      [&] { bare.Frame(quads); });
  d->SetTexture(0, nullptr);
  for (IDirect3DTexture9* t : textures) t->Release();
}
// The run with 0 quads times just the clear and present; subtracting it from the 2,000-quad run
// leaves the cost of the quads.
BENCHMARK(BM_TexturedScreenQuads)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime();

// The per-draw cost alone: 2,000 blended quads per frame, each its own draw from memory, one 64 x 64 texture set
// once and no state changed between draws (lighting, depth and culling off). Each quad has one colour of its own.
constexpr int kBlendedQuads = 2000;

void BlendedQuad(int i, ScreenVertex q[4]) {
  ScreenQuad(i, q);
  // Alpha cycles through 0x40, 0x70, 0xA0 and 0xD0, so no quad is opaque. The colour is a
  // multiplicative hash whose unsigned product may wrap; the shift applies before the mask. Quad 1
  // gets 0x709E3779.
  const D3DCOLOR c = D3DCOLOR(0x40 + 0x30 * (i % 4)) << 24 | D3DCOLOR(i * 2654435761u >> 8 & 0xffffff);
  for (int k = 0; k < 4; ++k) q[k].colour = c;
}

// Texel (x, y) of the quads' texture: alpha and colour vary across; down, the colour changes at row 32 alone, as
// the quads' pixel centres fall on the boundaries of rows 16 and 48, where two programs may round apart.
uint32_t BlendedTexel(UINT x, UINT y) { return (x * 4) << 24 | (y / 32 * 0x80) << 16 | (x * 3) << 8 | 0x80; }

// The bare program's side: one program, one texture, the stream.
struct BareBlendedQuads {
  GLuint program = 0, texture = 0;
  BareQuadStream stream;

  BareBlendedQuads() {
    Bare().MakeCurrent();
    program = bare_gl::Program(bare_gl::kQuadVertex, bare_gl::kQuadFragment);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "u_viewport"), 0, 0, float(kWidth), float(kHeight));
    glUniform2f(glGetUniformLocation(program, "u_half_pixel"), 1.0f / float(kWidth), -1.0f / float(kHeight));
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    std::vector<uint32_t> texels(size_t(kQuadTextureSide) * kQuadTextureSide);
    for (UINT y = 0; y < kQuadTextureSide; ++y)
      for (UINT x = 0; x < kQuadTextureSide; ++x) texels[y * kQuadTextureSide + x] = BlendedTexel(x, y);
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadTextureSide, kQuadTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    stream.Init();
  }
  ~BareBlendedQuads() {
    Bare().MakeCurrent();
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);
    stream.Destroy();
  }
  // Program, texture and state are set once ahead of the loop, which leaves only the buffer write
  // and the draw to repeat, as on the layer's side.
  void Frame() {
    Bare().BeginFrame(kBackground);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    stream.Bind();
    for (int i = 0; i < kBlendedQuads; ++i) {
      ScreenVertex q[4];
      BlendedQuad(i, q);
      stream.Draw(q);
    }
    Bare().EndFrame();
  }
};

void BM_BlendedQuadsOneTexture(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d || !Bare().ok()) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DTexture9* texture = nullptr;
  D3DLOCKED_RECT lr;
  if (FAILED(d->CreateTexture(kQuadTextureSide, kQuadTextureSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                              nullptr)) ||
      FAILED(texture->LockRect(0, &lr, nullptr, 0))) {
    state.SkipWithError("no texture");
    return;
  }
  for (UINT y = 0; y < kQuadTextureSide; ++y) {
    // Rows are stepped by the pitch, which may be larger than 64 x 4 bytes.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch);
    for (UINT x = 0; x < kQuadTextureSide; ++x) row[x] = BlendedTexel(x, y);
  }
  texture->UnlockRect(0);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // Point sampling, to pick the same texels as GL_NEAREST in BareBlendedQuads; otherwise the
  // pictures could not match.
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  d->SetTexture(0, texture);
  BareBlendedQuads bare;
  CompareFrames(
      state,
      [&] {
        Frame(d, [&] {
          for (int i = 0; i < kBlendedQuads; ++i) {
            ScreenVertex q[4];
            BlendedQuad(i, q);
            d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ScreenVertex));
          }
        });
      },
      [&] { bare.Frame(); });
  d->SetTexture(0, nullptr);
  // Depth testing goes back on because the other benchmarks use the shared device without setting
  // it themselves.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  texture->Release();
}
BENCHMARK(BM_BlendedQuadsOneTexture)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UnchangedSetRenderState(benchmark::State& state) {
  IDirect3DDevice9* d = Shared().device;
  if (!d) {
    state.SkipWithError("no device");
    return;
  }
  // Sets the value once beforehand, so that even the first timed call changes nothing.
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  for (auto _ : state) benchmark::DoNotOptimize(d->SetRenderState(D3DRS_LIGHTING, TRUE));
}
BENCHMARK(BM_UnchangedSetRenderState);

}  // namespace
