// A bare OpenGL 3.3 program that draws what the device benchmarks draw, with shaders written for that one state:
// the yardstick for the cost the Direct3D layer adds. Its pictures match the layer's pixel for pixel: it draws
// into an offscreen target of the back buffer's size (rows top first) and blits that to its window, as a program
// whose back buffer outlives window resizes must.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bare_gl {

inline GLuint Program(const char* vertex, const char* fragment) {
  auto compile = [](GLenum kind, const char* body) {
    std::string text = std::string("#version 330 core\n") + body;
    const char* p = text.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      std::fprintf(stderr, "bare gl: shader: %s\n", log);
    }
    return s;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  return p;
}

// Per-vertex lighting by one directional light, no texture: the model viewer's lit triangles.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_wvp;
uniform mat3 u_normal;
uniform vec2 u_half_pixel;
uniform vec3 u_light_dir, u_light_diffuse, u_ambient, u_mat_ambient, u_mat_emissive;
uniform vec4 u_mat_diffuse;
out vec4 v_colour;
void main() {
  vec4 clip = u_wvp * vec4(a_pos, 1.0);
  clip.xy += u_half_pixel * clip.w;
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
  vec3 n = u_normal * a_normal;
  float nl = dot(n, u_light_dir);
  vec3 diffuse = nl > 0.0 ? u_light_diffuse * nl : vec3(0.0);
  v_colour = vec4(clamp(u_mat_emissive + u_mat_ambient * u_ambient + u_mat_diffuse.rgb * diffuse, 0.0, 1.0),
                  clamp(u_mat_diffuse.a, 0.0, 1.0));
}
)";
constexpr const char* kLitFragment = R"(
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";

// Pre-transformed, coloured, textured screen quads: the widgets' quads.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec4 a_pos;
layout(location = 2) in vec4 a_diffuse;
layout(location = 5) in vec2 a_uv;
uniform vec4 u_viewport;
uniform vec2 u_half_pixel;
out vec4 v_diffuse;
out vec2 v_uv;
void main() {
  float w = a_pos.w > 0.0 ? 1.0 / a_pos.w : 1.0;
  vec2 ndc = vec2((a_pos.x - u_viewport.x) * 2.0 / u_viewport.z - 1.0,
                  1.0 - (a_pos.y - u_viewport.y) * 2.0 / u_viewport.w);
  vec4 clip = vec4(ndc * w, a_pos.z * w, w);
  clip.xy += u_half_pixel * clip.w;
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
  v_diffuse = a_diffuse;
  v_uv = a_uv;
}
)";
// Colour: texture times vertex colour; alpha: the texture's alone (TEXTURE_ALPHA) or times the vertex's.
constexpr const char* kQuadFragment = R"(
in vec4 v_diffuse;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
  vec4 tex = texture(u_texture, v_uv);
#ifdef TEXTURE_ALPHA
  o_colour = clamp(vec4(tex.rgb * v_diffuse.rgb, tex.a), 0.0, 1.0);
#else
  o_colour = clamp(tex * v_diffuse, 0.0, 1.0);
#endif
}
)";

struct Baseline {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0, height = 0;
  GLuint fbo = 0, colour = 0, depth = 0, vao = 0;

  Baseline(int w, int h) : width(w), height(h) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("bare gl", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return;
    MakeCurrent();
    SDL_GL_SetSwapInterval(0);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // Stored in the byte order of the window, as the layer keeps its back buffer, so that both present by the
    // same copy and the frames compare the draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, w, h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  ~Baseline() {
    if (context) {
      MakeCurrent();
      glDeleteVertexArrays(1, &vao);
      glDeleteFramebuffers(1, &fbo);
      glDeleteRenderbuffers(1, &depth);
      glDeleteTextures(1, &colour);
      SDL_GL_MakeCurrent(window, nullptr);
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
  }
  bool ok() const { return context != nullptr; }
  void MakeCurrent() {
    if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
  }
  void BeginFrame(uint32_t argb) {
    MakeCurrent();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glClearColor(((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f, (argb & 0xff) / 255.0f,
                 (argb >> 24) / 255.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void EndFrame() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window);
  }
  // The offscreen target, top row first, as 0xAARRGGBB words.
  std::vector<uint32_t> Pixels() {
    MakeCurrent();
    std::vector<uint32_t> p(size_t(width) * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
};

}  // namespace bare_gl
